#pragma once

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

// The built-in movie writer: one numbered PNG image per frame and one WAV file of 32-bit
// integer PCM for the whole sound track.
class MovieWriterPNGWAV : public MovieWriter {
	ZVCLASS(MovieWriterPNGWAV, MovieWriter);

	uint32_t mix_rate = 48000;
	int speaker_mode = 0;
	String base_path;
	uint32_t frame_count = 0;
	uint32_t fps = 0;
	uint32_t audio_block_size = 0;
	Ref<FileAccess> f_wav;
	uint32_t wav_data_size_pos = 0;

	String _frame_path(const String &p_base, uint32_t p_frame) const;

public:
	uint32_t get_audio_mix_rate() const override { return mix_rate; }
	int get_audio_speaker_mode() const override { return speaker_mode; }
	Error write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
	Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
	void write_end() override;
	bool handles_file(const String &p_path) const override;
	void get_supported_extensions(List<String> *r_extensions) const override;

	MovieWriterPNGWAV();
};
