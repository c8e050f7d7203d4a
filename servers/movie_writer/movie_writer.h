#pragma once

#include "core/io/image.h"
#include "core/math/vector2i.h"
#include "core/object/object.h"
#include "core/templates/list.h"

// Offline movie capture: at the end of every frame the main window's image and one
// frame's worth of audio go to a writer chosen by the movie path. Writers register here;
// the registry does not own them.
class MovieWriter : public Object {
	ZVCLASS(MovieWriter, Object);

	uint64_t fps = 0;
	uint64_t mix_rate = 0;
	uint32_t audio_channels = 0;
	float cpu_time = 0.0f;
	float gpu_time = 0.0f;
	uint64_t encoding_time_usec = 0;
	String project_name;
	Size2i movie_size;
	Vector<int32_t> audio_mix_buffer;

	static constexpr int MAX_WRITERS = 8;
	static MovieWriter *writers[MAX_WRITERS];
	static uint32_t writer_count;

	static String _time_text(uint64_t p_frames, uint64_t p_fps);

protected:
	static void _bind_methods();

public:
	virtual uint32_t get_audio_mix_rate() const { return 48000; }
	// 0 stereo, 1 surround 3.1, 2 surround 5.1, 3 surround 7.1.
	virtual int get_audio_speaker_mode() const { return 0; }
	virtual Error write_begin(const Size2i & /*p_movie_size*/, uint32_t /*p_fps*/, const String & /*p_base_path*/) { return ERR_UNCONFIGURED; }
	virtual Error write_frame(const Ref<Image> & /*p_image*/, const int32_t * /*p_audio_data*/) { return ERR_UNCONFIGURED; }
	virtual void write_end() {}
	virtual bool handles_file(const String & /*p_path*/) const { return false; }
	virtual void get_supported_extensions(List<String> * /*r_extensions*/) const {}

	static void add_writer(MovieWriter *p_writer);
	static MovieWriter *find_writer_for_file(const String &p_file);
	static void update_movie_file_hint();
	static void clear_writers();

	// Speaker mode to interleaved channel count.
	static uint32_t channels_for_speaker_mode(int p_speaker_mode);

	void begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
	void add_frame();
	void end();

	uint64_t get_fps() const { return fps; }
	uint64_t get_mix_rate() const { return mix_rate; }
	uint32_t get_audio_channels() const { return audio_channels; }
	const Vector<int32_t> &get_audio_mix_buffer() const { return audio_mix_buffer; }
};
