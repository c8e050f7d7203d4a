#include "drivers/png/png_driver_common.h"

#include "core/error/error_macros.h"

#include <png.h>

#include <cstring>

namespace PNGDriverCommon {

// libpng keeps going after warnings; only its error bit means failure.
static bool check_error(const png_image &p_image) {
	const png_uint_32 failed = PNG_IMAGE_FAILED(p_image);
	if (failed & PNG_IMAGE_ERROR) {
		return true;
	}
	return false;
}

// Reports the failed libpng call with libpng's own text.
#define PNG_FAIL_ON_ERROR(m_image, m_retval)                                            \
	if (check_error(m_image)) {                                                         \
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"check_error(png_img)\" is true. Returning: " _STR(m_retval), (m_image).message); \
		return m_retval;                                                                \
	} else                                                                              \
		((void)0)

Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image) {
	ERR_FAIL_COND_V(p_image.is_null(), ERR_INVALID_PARAMETER);
	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;

	const int begin_ok = png_image_begin_read_from_memory(&png_img, p_source, p_size);
	PNG_FAIL_ON_ERROR(png_img, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(!begin_ok, ERR_FILE_CORRUPT);

	// 8 bits per channel, palettes expanded, channels in RGB(A) order.
	png_img.format &= ~(PNG_FORMAT_FLAG_LINEAR | PNG_FORMAT_FLAG_COLORMAP | PNG_FORMAT_FLAG_BGR | PNG_FORMAT_FLAG_AFIRST);

	Image::Format dest_format;
	switch (png_img.format) {
		case PNG_FORMAT_GRAY:
			dest_format = Image::FORMAT_L8;
			break;
		case PNG_FORMAT_GA:
			dest_format = Image::FORMAT_LA8;
			break;
		case PNG_FORMAT_RGB:
			dest_format = Image::FORMAT_RGB8;
			break;
		case PNG_FORMAT_RGBA:
			dest_format = Image::FORMAT_RGBA8;
			break;
		default:
			png_image_free(&png_img);
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Unsupported png format.");
	}

	if (!p_force_linear) {
		png_img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
	}

	// The row and buffer sizes come from the file's header: compute them in 64 bits
	// and refuse what no Image could hold before allocating anything.
	const uint64_t channels = (uint64_t)(png_img.format & 3) + 1;
	const uint64_t stride = (uint64_t)png_img.width * channels;
	const uint64_t total = stride * (uint64_t)png_img.height;
	if (png_img.width == 0 || png_img.height == 0 || png_img.width > (png_uint_32)Image::MAX_WIDTH || png_img.height > (png_uint_32)Image::MAX_HEIGHT || (uint64_t)png_img.width * png_img.height > (uint64_t)Image::MAX_PIXELS) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("PNG dimensions %dx%d are out of range.", (int64_t)png_img.width, (int64_t)png_img.height));
	}

	// Deflate packs at most 1032 bytes into one, so a stream of known size cannot hold
	// more rows (each with its filter byte, at the smallest depth of 1 bit per pixel)
	// than that: refuse before allocating for them.
	const uint64_t filtered = ((uint64_t)png_img.width / 8 + 2) * (uint64_t)png_img.height;
	if (p_size < SIZE_MAX / 2 && filtered / 1032 > (uint64_t)p_size) {
		png_image_free(&png_img);
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("PNG dimensions %dx%d are out of range.", (int64_t)png_img.width, (int64_t)png_img.height));
	}

	Vector<uint8_t> buffer;
	const Error err = buffer.resize((int64_t)total);
	if (err != OK) {
		png_image_free(&png_img);
		return err;
	}

	const int finish_ok = png_image_finish_read(&png_img, nullptr, buffer.ptrw(), (png_int_32)stride, nullptr);
	PNG_FAIL_ON_ERROR(png_img, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(!finish_ok, ERR_FILE_CORRUPT);

	p_image->set_data(png_img.width, png_img.height, false, dest_format, buffer);
	return OK;
}

Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &r_buffer) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), FAILED);
	Ref<Image> source_image = p_image->duplicate();
	ERR_FAIL_COND_V(source_image.is_null(), FAILED);

	if (source_image->is_compressed()) {
		source_image->decompress();
	}
	ERR_FAIL_COND_V(source_image->is_compressed(), FAILED);

	png_image png_img;
	memset(&png_img, 0, sizeof(png_img));
	png_img.version = PNG_IMAGE_VERSION;
	png_img.width = source_image->get_width();
	png_img.height = source_image->get_height();

	switch (source_image->get_format()) {
		case Image::FORMAT_L8:
			png_img.format = PNG_FORMAT_GRAY;
			break;
		case Image::FORMAT_LA8:
			png_img.format = PNG_FORMAT_GA;
			break;
		case Image::FORMAT_RGB8:
			png_img.format = PNG_FORMAT_RGB;
			break;
		case Image::FORMAT_RGBA8:
			png_img.format = PNG_FORMAT_RGBA;
			break;
		default:
			if (source_image->detect_alpha() != Image::ALPHA_NONE) {
				source_image->convert(Image::FORMAT_RGBA8);
				png_img.format = PNG_FORMAT_RGBA;
			} else {
				source_image->convert(Image::FORMAT_RGB8);
				png_img.format = PNG_FORMAT_RGB;
			}
	}

	// Only level 0 is written; the packed rows of the chain follow it in memory.
	const Vector<uint8_t> image_data = source_image->get_data();
	const uint64_t channels = (uint64_t)(png_img.format & 3) + 1;
	ERR_FAIL_COND_V((uint64_t)image_data.size() < (uint64_t)png_img.width * png_img.height * channels, FAILED);

	const int64_t offset = r_buffer.size();
	size_t png_size_estimate = PNG_IMAGE_PNG_SIZE_MAX(png_img);
	size_t compressed_size = png_size_estimate;

	Error err = r_buffer.resize(offset + (int64_t)png_size_estimate);
	ERR_FAIL_COND_V(err != OK, err);

	int success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + offset, &compressed_size, 0, image_data.ptr(), 0, nullptr);
	if (check_error(png_img)) {
		r_buffer.resize(offset);
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"check_error(png_img)\" is true. Returning: FAILED", png_img.message);
		return FAILED;
	}
	if (!success) {
		// libpng told us the size it needs: try once more with exactly that.
		if (compressed_size <= png_size_estimate) {
			r_buffer.resize(offset);
			ERR_FAIL_COND_V(compressed_size <= png_size_estimate, FAILED);
		}
		png_size_estimate = compressed_size;
		err = r_buffer.resize(offset + (int64_t)png_size_estimate);
		ERR_FAIL_COND_V(err != OK, err);
		success = png_image_write_to_memory(&png_img, r_buffer.ptrw() + offset, &compressed_size, 0, image_data.ptr(), 0, nullptr);
		if (check_error(png_img) || !success) {
			r_buffer.resize(offset);
			_report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"check_error(png_img) || !success\" is true. Returning: FAILED", png_img.message);
			return FAILED;
		}
	}

	return r_buffer.resize(offset + (int64_t)compressed_size);
}

} // namespace PNGDriverCommon
