#pragma once

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

// Records a movie as one AVI file: a JPEG image per frame, a block of 32-bit PCM audio per
// frame, and an index at the end.
class MovieWriterMJPEG : public MovieWriter {
	ZVCLASS(MovieWriterMJPEG, MovieWriter);

	uint32_t mix_rate = 48000;
	int speaker_mode = 0;
	String base_path;
	uint32_t frame_count = 0;
	uint32_t fps = 0;
	float quality = 0.75f;

	uint32_t audio_block_size = 0;
	Vector<uint32_t> jpg_frame_sizes;

	uint64_t total_frames_ofs = 0;
	uint64_t total_frames_ofs2 = 0;
	uint64_t total_frames_ofs3 = 0;
	uint64_t total_audio_frames_ofs4 = 0;
	uint64_t movi_data_ofs = 0;

	Ref<FileAccess> f;

public:
	uint32_t get_audio_mix_rate() const override { return mix_rate; }
	int get_audio_speaker_mode() const override { return speaker_mode; }
	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	MovieWriterMJPEG();
};
