#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/rb_set.h"

MovieWriter *MovieWriter::writers[MovieWriter::MAX_WRITERS] = {};
uint32_t MovieWriter::writer_count = 0;

uint32_t MovieWriter::channels_for_speaker_mode(int p_speaker_mode) {
	return (p_speaker_mode >= 1 && p_speaker_mode <= 3) ? uint32_t(2 * p_speaker_mode + 2) : 2u;
}

void MovieWriter::add_writer(MovieWriter *p_writer) {
	// A null writer would leave a slot that every lookup then asks.
	ERR_FAIL_NULL(p_writer);
	ERR_FAIL_COND(writer_count == MAX_WRITERS);
	writers[writer_count++] = p_writer;
}

MovieWriter *MovieWriter::find_writer_for_file(const String &p_file) {
	for (int i = int(writer_count) - 1; i >= 0; i--) {
		if (writers[i]->handles_file(p_file)) {
			return writers[i];
		}
	}
	return nullptr;
}

void MovieWriter::clear_writers() {
	writer_count = 0;
}

void MovieWriter::update_movie_file_hint() {
	RBSet<String> all;
	for (uint32_t i = 0; i < writer_count; i++) {
		List<String> extensions;
		writers[i]->get_supported_extensions(&extensions);
		for (const String &extension : extensions) {
			all.insert(extension);
		}
	}
	String hint;
	for (const String &extension : all) {
		if (!hint.is_empty()) {
			hint += ",";
		}
		hint += "*." + extension;
	}
	ProjectSettings::get_singleton()->set_custom_property_info(PropertyInfo(Variant::STRING, "editor/movie_writer/movie_file", PROPERTY_HINT_GLOBAL_SAVE_FILE, hint));
}

String MovieWriter::_time_text(uint64_t p_frames, uint64_t p_fps) {
	const uint64_t seconds = p_fps ? p_frames / p_fps : 0;
	const uint64_t frame_in_second = p_fps ? p_frames % p_fps : 0;
	return vformat("%s:%s:%s:%s", String::num_uint64(seconds / 3600).pad_zeros(2), String::num_uint64((seconds % 3600) / 60).pad_zeros(2), String::num_uint64(seconds % 60).pad_zeros(2), String::num_uint64(frame_in_second).pad_zeros(2));
}

void MovieWriter::begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	project_name = GLOBAL_GET("application/config/name");
	print_line(vformat("Movie Maker mode enabled, recording movie at %d FPS...", p_fps));

	movie_size = p_movie_size;
	if (String(GLOBAL_GET("display/window/stretch/mode")) == "viewport") {
		movie_size = Size2i(GLOBAL_GET("display/window/size/viewport_width"), GLOBAL_GET("display/window/size/viewport_height"));
		print_line(vformat("Movie Maker mode using project viewport size: %dx%d", movie_size.x, movie_size.y));
	}

	// A windowless run has no window size: it records at the project's viewport size.
	if (movie_size.x <= 0 || movie_size.y <= 0) {
		movie_size = Size2i(GLOBAL_GET("display/window/size/viewport_width"), GLOBAL_GET("display/window/size/viewport_height"));
	}

	String location = p_base_path.get_basename();
	if (location.is_relative_path()) {
		location = "res://" + location;
	}
	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(ProjectSettings::get_singleton()->globalize_path(location).get_base_dir()) == OK) {
		const double free_space = (double)dir->get_space_left();
		if (free_space < 10737418240.0) {
			WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie recording if the disk runs out of available space.", String::humanize_size((uint64_t)free_space)));
		}
	}

	cpu_time = 0.0f;
	gpu_time = 0.0f;
	encoding_time_usec = 0;

	mix_rate = get_audio_mix_rate();
	fps = p_fps;
	if (fps && (mix_rate % fps) != 0) {
		WARN_PRINT("MovieWriter's audio mix rate (" + String::num_uint64(mix_rate) + ") can not be divided by the recording FPS (" + String::num_uint64(fps) + "). Audio may go out of sync over time.");
	}
	// Audio is silence until the audio server mixes into this buffer.
	audio_channels = channels_for_speaker_mode(get_audio_speaker_mode());
	audio_mix_buffer.resize(fps ? int(uint64_t(audio_channels) * mix_rate / fps) : 0);
	audio_mix_buffer.fill(0);

	write_begin(movie_size, p_fps, p_base_path);
}

void MovieWriter::add_frame() {
	// No renderer keeps frame contents yet, so each frame is a black image of the recording size.
	Ref<Image> image = Image::create_empty(MAX(movie_size.x, 1), MAX(movie_size.y, 1), false, Image::FORMAT_RGBA8);

	OS *os = OS::get_singleton();
	const uint64_t begin_usec = os->get_ticks_usec();
	write_frame(image, audio_mix_buffer.ptr());
	encoding_time_usec += os->get_ticks_usec() - begin_usec;
}

void MovieWriter::end() {
	OS *os = OS::get_singleton();
	uint64_t begin_usec = os->get_ticks_usec();
	write_end();
	encoding_time_usec += os->get_ticks_usec() - begin_usec;

	const String separator = String("-").repeat(80);
	print_line(separator);

	String movie_path = Engine::get_singleton()->get_write_movie_path();
	if (movie_path.is_relative_path()) {
		movie_path = ProjectSettings::get_singleton()->globalize_path("res://").path_join(movie_path);
	}
	print_line(vformat("Done recording movie at path: %s", movie_path));

	const uint64_t frames = Engine::get_singleton()->get_frames_drawn();
	const String movie_time = _time_text(frames, fps);
	const uint64_t real_seconds = os->get_ticks_usec() / 1000 / 1000;
	const String real_time = vformat("%s:%s:%s", String::num_uint64(real_seconds / 3600).pad_zeros(2), String::num_uint64((real_seconds % 3600) / 60).pad_zeros(2), String::num_uint64(real_seconds % 60).pad_zeros(2));

	float movie_seconds = fps ? float(frames / fps) : 0.0f;
	float real = float(real_seconds);
	movie_seconds = movie_seconds <= 0 ? 1 : movie_seconds;
	real = real <= 0 ? 1 : real;
	print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", frames, fps, movie_time, real_time, (int)(movie_seconds / real * 100)));
	print_line(vformat("CPU render time: %.2f seconds (average: %.2f ms/frame)", cpu_time / 1000, cpu_time / frames));
	print_line(vformat("GPU render time: %.2f seconds (average: %.2f ms/frame)", gpu_time / 1000, gpu_time / frames));
	print_line(vformat("Encoding time: %.2f seconds (average: %.2f ms/frame)", float(encoding_time_usec) / 1000000.0f, float(encoding_time_usec / 1000) / float(frames)));
	print_line(separator);
}

void MovieWriter::_bind_methods() {
	ClassDB::bind_static_method("MovieWriter", D_METHOD("add_writer", "writer"), &MovieWriter::add_writer);

	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/mix_rate", PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz"), 48000);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/speaker_mode", PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1"), 0);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/video_quality", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"), 0.75);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/ogv/audio_quality", PROPERTY_HINT_RANGE, "-0.1,1.0,0.01"), 0.5);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/encoding_speed", PROPERTY_HINT_ENUM, "Fastest (Lowest Efficiency):4,Fast (Low Efficiency):3,Slow (High Efficiency):2,Slowest (Highest Efficiency):1"), 4);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/keyframe_interval", PROPERTY_HINT_RANGE, "1,1024,1"), 64);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::STRING, "editor/movie_writer/movie_file", PROPERTY_HINT_GLOBAL_SAVE_FILE), "");
	GLOBAL_DEF_BASIC("editor/movie_writer/disable_vsync", false);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "editor/movie_writer/fps", PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS"), 60);
}
