#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"

MovieWriterPNGWAV::MovieWriterPNGWAV() {
	mix_rate = GLOBAL_GET("editor/movie_writer/mix_rate");
	speaker_mode = GLOBAL_GET("editor/movie_writer/speaker_mode");
}

String MovieWriterPNGWAV::_frame_path(const String &p_base, uint32_t p_frame) const {
	return p_base + String::num_uint64(p_frame % 100000000).pad_zeros(8) + ".png";
}

bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
	return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
	r_extensions->push_back("png");
}

Error MovieWriterPNGWAV::write_begin(const Size2i &, uint32_t p_fps, const String &p_base_path) {
	base_path = p_base_path.get_basename();
	if (base_path.is_relative_path()) {
		base_path = "res://" + base_path;
	}

	{
		Ref<DirAccess> d = DirAccess::open(base_path.get_base_dir());
		ERR_FAIL_COND_V(d.is_null(), FAILED);
		// Images of an earlier recording into the same path go first, up to the first gap.
		const String file = base_path.get_file();
		for (uint32_t i = 0;; i++) {
			if (d->remove(_frame_path(file, i)) != OK) {
				break;
			}
		}
	}

	f_wav = FileAccess::open(base_path + ".wav", FileAccess::WRITE_READ);
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_CANT_OPEN);

	fps = p_fps;
	const uint32_t channels = channels_for_speaker_mode(speaker_mode);

	f_wav->store_buffer((const uint8_t *)"RIFF", 4);
	f_wav->store_32(36);
	f_wav->store_buffer((const uint8_t *)"WAVE", 4);
	f_wav->store_buffer((const uint8_t *)"fmt ", 4);
	f_wav->store_32(16);
	f_wav->store_16(1);
	f_wav->store_16(channels);
	f_wav->store_32(mix_rate);
	f_wav->store_32(mix_rate * channels * 4);
	f_wav->store_16(channels * 4);
	f_wav->store_16(32);
	f_wav->store_buffer((const uint8_t *)"data", 4);
	f_wav->store_32(0);

	audio_block_size = (fps ? mix_rate / fps : 0) * channels * 4;
	wav_data_size_pos = (uint32_t)f_wav->get_position();
	return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
	ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);

	if (p_image.is_valid() && !p_image->is_empty()) {
		const Vector<uint8_t> png = p_image->save_png_to_buffer();
		Ref<FileAccess> fi = FileAccess::open(_frame_path(base_path, frame_count), FileAccess::WRITE);
		// A frame image that cannot be created is reported; the sound track goes on.
		if (fi.is_valid()) {
			fi->store_buffer(png.ptr(), png.size());
		} else {
			ERR_PRINT("Can't create the movie frame image: " + _frame_path(base_path, frame_count));
		}
	}
	f_wav->store_buffer((const uint8_t *)p_audio_data, audio_block_size);
	frame_count++;
	return OK;
}

void MovieWriterPNGWAV::write_end() {
	if (f_wav.is_null()) {
		return;
	}
	const uint32_t data_length = (uint32_t)(f_wav->get_position() - wav_data_size_pos);
	f_wav->seek(4);
	f_wav->store_32(data_length + 36);
	f_wav->seek(40);
	f_wav->store_32(data_length);
	f_wav->flush();
}
