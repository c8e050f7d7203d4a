#include "modules/jpg/movie_writer_mjpeg.h"

#include "core/config/project_settings.h"

MovieWriterMJPEG::MovieWriterMJPEG() {
	mix_rate = GLOBAL_GET("editor/movie_writer/mix_rate");
	speaker_mode = GLOBAL_GET("editor/movie_writer/speaker_mode");
	quality = GLOBAL_GET("editor/movie_writer/video_quality");
}

bool MovieWriterMJPEG::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "avi";
}

void MovieWriterMJPEG::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("avi");
}

Error MovieWriterMJPEG::write_begin(const Size2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
	base_path = p_base_path.get_basename();
	if (base_path.is_relative_path()) {
		base_path = "res://" + base_path;
	}
	base_path += ".avi";

	f = FileAccess::open(base_path, FileAccess::WRITE_READ);
	fps = p_fps;
	ERR_FAIL_COND_V(f.is_null(), ERR_CANT_OPEN);

	const uint32_t channels = channels_for_speaker_mode(speaker_mode);
	const uint32_t block_align = channels * 4;
	audio_block_size = (fps ? mix_rate / fps : 0) * block_align;
	frame_count = 0;
	jpg_frame_sizes.clear();

	auto store_code = [this](const char *p_code) {
		f->store_buffer((const uint8_t *)p_code, 4);
	};

	store_code("RIFF");
	f->store_32(0); // Whole file size, at the end.
	store_code("AVI ");
	store_code("LIST");
	f->store_32(300);
	store_code("hdrl");
	store_code("avih");
	f->store_32(56);

	f->store_32(fps ? 1000000 / fps : 0);
	f->store_32(7000); // Maximum bytes per second.
	f->store_32(0); // Padding granularity.
	f->store_32(16); // An index follows.
	total_frames_ofs = f->get_position();
	f->store_32(0);
	f->store_32(0); // Initial frames.
	f->store_32(2); // Video and audio.
	f->store_32(0); // Suggested buffer size.
	f->store_32(p_movie_size.width);
	f->store_32(p_movie_size.height);
	for (int i = 0; i < 4; i++) {
		f->store_32(0);
	}

	store_code("LIST");
	f->store_32(132);
	store_code("strl");
	store_code("strh");
	f->store_32(48);
	store_code("vids");
	store_code("MJPG");
	f->store_32(0); // Flags.
	f->store_16(0); // Priority.
	f->store_16(0); // Language.
	f->store_32(0); // Initial frames.
	f->store_32(1); // Scale.
	f->store_32(fps); // Rate.
	f->store_32(0); // Start.
	total_frames_ofs2 = f->get_position();
	f->store_32(0);
	f->store_32(0); // Suggested buffer size.
	f->store_32(0); // Quality.
	f->store_32(0); // Sample size.

	store_code("strf");
	f->store_32(40);
	f->store_32(40);
	f->store_32(p_movie_size.width);
	f->store_32(p_movie_size.height);
	f->store_16(1); // Planes.
	f->store_16(24); // Bits per pixel.
	store_code("MJPG");
	f->store_32(((p_movie_size.width * 24 / 8 + 3) & 0xFFFFFFFC) * p_movie_size.height);
	for (int i = 0; i < 4; i++) {
		f->store_32(0);
	}

	store_code("LIST");
	f->store_32(16);
	store_code("odml");
	store_code("dmlh");
	f->store_32(4);
	total_frames_ofs3 = f->get_position();
	f->store_32(0);

	store_code("LIST");
	f->store_32(84);
	store_code("strl");
	store_code("strh");
	f->store_32(48);
	store_code("auds");
	f->store_32(0); // Handler.
	f->store_32(0); // Flags.
	f->store_16(0); // Priority.
	f->store_16(0); // Language.
	f->store_32(0); // Initial frames.
	f->store_32(block_align); // Scale.
	f->store_32(mix_rate * block_align); // Rate.
	f->store_32(0); // Start.
	total_audio_frames_ofs4 = f->get_position();
	f->store_32(0);
	f->store_32(12288); // Suggested buffer size.
	f->store_32(0xFFFFFFFF); // Quality.
	f->store_32(block_align); // Sample size.

	store_code("strf");
	f->store_32(16);
	f->store_16(1); // PCM.
	f->store_16(channels);
	f->store_32(mix_rate);
	f->store_32(mix_rate * block_align);
	f->store_16(block_align);
	f->store_16(32);

	store_code("LIST");
	movi_data_ofs = f->get_position();
	f->store_32(0);
	store_code("movi");
	return OK;
}

Error MovieWriterMJPEG::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f.is_null(), ERR_UNCONFIGURED);

	// A frame that does not encode becomes an empty chunk rather than a gap in the stream.
	const Vector<uint8_t> jpg = p_image.is_valid() ? p_image->save_jpg_to_buffer(quality) : Vector<uint8_t>();
	uint32_t size = jpg.size();

	f->store_buffer((const uint8_t *)"00db", 4);
	f->store_32(size);
	f->store_buffer(jpg.ptr(), size);
	if (size & 1) {
		f->store_8(0);
		size++;
	}
	jpg_frame_sizes.push_back(size);

	f->store_buffer((const uint8_t *)"01wb", 4);
	f->store_32(audio_block_size);
	f->store_buffer((const uint8_t *)p_audio_data, audio_block_size);

	frame_count++;
	return OK;
}

void MovieWriterMJPEG::write_end() {
	if (f.is_null()) {
		return;
	}
	f->store_buffer((const uint8_t *)"idx1", 4);
	f->store_32(32 * frame_count);
	uint32_t ofs = 4;
	uint32_t all_data_size = 0;
	for (uint32_t i = 0; i < frame_count; i++) {
		f->store_buffer((const uint8_t *)"00db", 4);
		f->store_32(16);
		f->store_32(ofs);
		f->store_32(jpg_frame_sizes[i]);
		ofs += jpg_frame_sizes[i] + 8;

		f->store_buffer((const uint8_t *)"01wb", 4);
		f->store_32(16);
		f->store_32(ofs);
		f->store_32(audio_block_size);
		ofs += audio_block_size + 8;
		all_data_size += jpg_frame_sizes[i] + audio_block_size;
	}

	const uint32_t file_size = (uint32_t)f->get_position();
	f->seek(4);
	f->store_32(file_size - 8);
	f->seek(total_frames_ofs);
	f->store_32(frame_count);
	f->seek(total_frames_ofs2);
	f->store_32(frame_count);
	f->seek(total_frames_ofs3);
	f->store_32(frame_count);
	f->seek(total_audio_frames_ofs4);
	f->store_32(fps ? frame_count * mix_rate / fps : 0);
	f->seek(movi_data_ofs);
	f->store_32(all_data_size + 4 + 16 * frame_count);

	f.unref();
}
