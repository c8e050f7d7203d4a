#include "modules/hdr/image_loader_hdr.h"

#include "core/error/error_macros.h"

#include <bit>
#include <cmath>

// Packs three floats into the shared-exponent word: 9-bit mantissas rounded by the
// float additions, the exponent taken from the largest channel.
static uint32_t _encode_rgbe9995(float p_r, float p_g, float p_b) {
	const float max_value = 65408.0f;
	const float r = p_r > 0.0f ? (p_r < max_value ? p_r : max_value) : 0.0f;
	const float g = p_g > 0.0f ? (p_g < max_value ? p_g : max_value) : 0.0f;
	const float b = p_b > 0.0f ? (p_b < max_value ? p_b : max_value) : 0.0f;
	const float min_exponent = 1.0f / 65536.0f;
	float m = b > min_exponent ? b : min_exponent;
	m = g > m ? g : m;
	m = r > m ? r : m;
	const float p = std::bit_cast<float>((std::bit_cast<uint32_t>(m) + 0x07804000u) & 0x7f800000u);
	return (std::bit_cast<uint32_t>(b + p) << 18) | (std::bit_cast<uint32_t>(g + p) << 9) | ((std::bit_cast<uint32_t>(p) << 4) + 0x10000000u) | (std::bit_cast<uint32_t>(r + p) & 0x1ff);
}

static float _srgb_to_linear(float p_c) {
	return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : std::pow((p_c + 0.055f) * (float)(1.0 / 1.055), 2.4f);
}

// Decodes one run-length scanline's four channel planes into every fourth byte.
static Error _decode_rle_scanline(const Ref<FileAccess> &f, uint8_t *p_line, int p_width) {
	for (int channel = 0; channel < 4; channel++) {
		int ptr = 0;
		while (ptr < p_width) {
			const int count = f->get_8();
			if (count > 128) {
				const int run = count - 128;
				ERR_FAIL_COND_V_MSG(ptr + run > p_width, ERR_FILE_CORRUPT, "Invalid decoded scanline length, corrupt HDR.");
				const uint8_t value = f->get_8();
				for (int i = 0; i < run; i++) {
					p_line[(ptr++) * 4 + channel] = value;
				}
			} else {
				// A zero count makes no progress; past the end of the file every count is zero.
				ERR_FAIL_COND_V_MSG(count == 0 || ptr + count > p_width, ERR_FILE_CORRUPT, "Invalid decoded scanline length, corrupt HDR.");
				uint8_t literal[128];
				f->get_buffer(literal, count);
				for (int i = 0; i < count; i++) {
					p_line[(ptr++) * 4 + channel] = literal[i];
				}
			}
		}
	}
	return OK;
}

Error ImageLoaderHDR::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const String header = f->read_token();
	ERR_FAIL_COND_V_MSG(header != "#?RADIANCE" && header != "#?RGBE", ERR_FILE_UNRECOGNIZED, "Unsupported header information in HDR: " + header + ".");

	while (true) {
		const String line = f->get_line();
		ERR_FAIL_COND_V(f->eof_reached(), ERR_FILE_UNRECOGNIZED);
		if (line.is_empty()) {
			break;
		}
		if (line.begins_with("FORMAT=")) {
			ERR_FAIL_COND_V_MSG(line != "FORMAT=32-bit_rle_rgbe", ERR_FILE_UNRECOGNIZED, "Only 32-bit_rle_rgbe is supported for HDR files.");
		} else if (!line.begins_with("#")) {
			WARN_PRINT("Ignoring unsupported header information in HDR: " + line + ".");
		}
	}

	ERR_FAIL_COND_V(f->read_token() != "-Y", ERR_FILE_CORRUPT);
	const int64_t height = f->read_token().to_int();
	ERR_FAIL_COND_V(f->read_token() != "+X", ERR_FILE_CORRUPT);
	const int64_t width = f->get_line().to_int();

	// The size comes from the file: only what an Image can hold, and only what the rest
	// of the file can describe (a run-length scanline needs at least a 4-byte marker and
	// one 2-byte run per 127 values of each channel), is allocated.
	ERR_FAIL_COND_V_MSG(width <= 0 || height <= 0 || width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || width * height > (int64_t)Image::MAX_PIXELS, ERR_FILE_CORRUPT,
			vformat("Invalid HDR image size %dx%d.", width, height));
	const bool run_length = width >= 8 && width <= 32767;
	const uint64_t min_scanline = run_length ? 4 + 8 * (uint64_t)((width + 126) / 127) : (uint64_t)width * 4;
	const uint64_t position = f->get_position();
	const uint64_t remaining = f->get_length() > position ? f->get_length() - position : 0;
	ERR_FAIL_COND_V_MSG(remaining < min_scanline * (uint64_t)height, ERR_FILE_CORRUPT, "HDR pixel data is shorter than the image size requires.");

	Vector<uint8_t> imgdata;
	Error err = imgdata.resize(height * width * 4);
	ERR_FAIL_COND_V(err != OK, err);
	uint8_t *w = imgdata.ptrw();

	if (!run_length) {
		f->get_buffer(w, (uint64_t)(height * width * 4));
	} else {
		for (int64_t j = 0; j < height; ++j) {
			uint8_t *line = &w[width * j * 4];
			const uint8_t c1 = f->get_8();
			const uint8_t c2 = f->get_8();
			const uint8_t len = f->get_8();
			if (c1 != 2 || c2 != 2 || (len & 0x80)) {
				// A flat scanline: the three bytes are its first pixel's mantissas.
				line[0] = c1;
				line[1] = c2;
				line[2] = len;
				line[3] = f->get_8();
				f->get_buffer(line + 4, (uint64_t)(width * 4 - 4));
				continue;
			}
			const int scanline_length = ((int)len << 8) | f->get_8();
			ERR_FAIL_COND_V_MSG(scanline_length != width, ERR_FILE_CORRUPT, "Invalid decoded scanline length, corrupt HDR.");
			err = _decode_rle_scanline(f, line, (int)width);
			if (err != OK) {
				return err;
			}
		}
	}

	const bool force_linear = (p_flags & FLAG_FORCE_LINEAR) != 0;
	for (int64_t i = 0; i < width * height; i++) {
		uint8_t *ptr = &w[i * 4];
		const int e = ptr[3];
		uint32_t word;
		if (!force_linear && e >= 113 && e <= 143) {
			// Same value, re-biased: m / 256 * 2^(e - 128) with 9-bit mantissas.
			word = ((uint32_t)ptr[0] * 2) | (((uint32_t)ptr[1] * 2) << 9) | (((uint32_t)ptr[2] * 2) << 18) | ((uint32_t)(e - 113) << 27);
		} else {
			const double exp = std::pow(2.0, e - 128.0);
			float r = (float)(ptr[0] * exp / 255.0);
			float g = (float)(ptr[1] * exp / 255.0);
			float b = (float)(ptr[2] * exp / 255.0);
			if (force_linear) {
				r = _srgb_to_linear(r);
				g = _srgb_to_linear(g);
				b = _srgb_to_linear(b);
			}
			word = _encode_rgbe9995(r, g, b);
		}
		ptr[0] = word & 0xff;
		ptr[1] = (word >> 8) & 0xff;
		ptr[2] = (word >> 16) & 0xff;
		ptr[3] = (word >> 24) & 0xff;
	}

	p_image->set_data((int)width, (int)height, false, Image::FORMAT_RGBE9995, imgdata);
	return OK;
}

void ImageLoaderHDR::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("hdr");
}
