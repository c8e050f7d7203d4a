#include "modules/webp/webp_common.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"

#include <webp/decode.h>
#include <webp/encode.h>

#include <cstring>

namespace WebPCommon {

// Settings are defined by the rendering server; without project settings their
// defaults apply.
static Variant _get_setting(const char *p_name, const Variant &p_default) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps == nullptr || !ps->has_setting(p_name)) {
		return p_default;
	}
	return ps->get_setting_with_override(p_name);
}

static float _clampf(float p_value, float p_min, float p_max) {
	if (!(p_value >= p_min)) {
		return p_min;
	}
	return p_value > p_max ? p_max : p_value;
}

Vector<uint8_t> _webp_lossy_pack(const Ref<Image> &p_image, float p_quality) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	return _webp_packer(p_image, _clampf(p_quality * 100.0f, 0.0f, 100.0f), false);
}

Vector<uint8_t> _webp_lossless_pack(const Ref<Image> &p_image) {
	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	const float factor = (float)(double)_get_setting("rendering/textures/webp_compression/lossless_compression_factor", 25.0);
	return _webp_packer(p_image, _clampf(factor, 0.0f, 100.0f), true);
}

Vector<uint8_t> _webp_packer(const Ref<Image> &p_image, float p_quality, bool p_lossless) {
	int64_t method = (int64_t)_get_setting("rendering/textures/webp_compression/compression_method", 2);
	method = method < 0 ? 0 : (method > 6 ? 6 : method);

	ERR_FAIL_COND_V(p_image.is_null() || p_image->is_empty(), Vector<uint8_t>());
	Ref<Image> img = p_image->duplicate();
	ERR_FAIL_COND_V(img.is_null(), Vector<uint8_t>());
	if (img->is_compressed()) {
		const Error error = img->decompress();
		ERR_FAIL_COND_V_MSG(error != OK, Vector<uint8_t>(), "Couldn't decompress image.");
	}
	if (img->detect_alpha() != Image::ALPHA_NONE) {
		img->convert(Image::FORMAT_RGBA8);
	} else {
		img->convert(Image::FORMAT_RGB8);
	}
	ERR_FAIL_COND_V(img->get_format() != Image::FORMAT_RGB8 && img->get_format() != Image::FORMAT_RGBA8, Vector<uint8_t>());

	const Size2i s(img->get_width(), img->get_height());
	WebPConfig config;
	WebPPicture pic;
	if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) {
		ERR_FAIL_V(Vector<uint8_t>());
	}

	WebPMemoryWriter wrt;
	if (p_lossless) {
		config.lossless = 1;
		config.exact = 1;
	}
	config.method = (int)method;
	config.quality = p_quality;
	config.use_sharp_yuv = 1;
	pic.use_argb = 1;
	pic.width = s.width;
	pic.height = s.height;
	pic.writer = WebPMemoryWrite;
	pic.custom_ptr = &wrt;
	WebPMemoryWriterInit(&wrt);

	const uint8_t *r = img->ptr();
	bool success_import = false;
	if (img->get_format() == Image::FORMAT_RGB8) {
		success_import = WebPPictureImportRGB(&pic, r, 3 * s.width);
	} else {
		success_import = WebPPictureImportRGBA(&pic, r, 4 * s.width);
	}
	bool success_encode = false;
	if (success_import) {
		success_encode = WebPEncode(&config, &pic);
	}
	WebPPictureFree(&pic);

	if (!success_import || !success_encode) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V_MSG(Vector<uint8_t>(), "WebP packing failed.");
	}

	Vector<uint8_t> dst;
	if (dst.resize((int64_t)wrt.size) != OK) {
		WebPMemoryWriterClear(&wrt);
		ERR_FAIL_V(Vector<uint8_t>());
	}
	memcpy(dst.ptrw(), wrt.mem, wrt.size);
	WebPMemoryWriterClear(&wrt);
	return dst;
}

// Decodes after the features are known. The size comes from the stream, so only what an
// Image can hold, and what the stream can describe, is allocated.
static Error _decode(const uint8_t *p_buffer, size_t p_size, const WebPBitstreamFeatures &p_features, Vector<uint8_t> &r_data, Image::Format &r_format) {
	if (p_features.width <= 0 || p_features.height <= 0 || (int64_t)p_features.width * p_features.height > (int64_t)Image::MAX_PIXELS) {
		return ERR_FILE_CORRUPT;
	}
	// A lossy frame codes the prediction modes of each 16x16 macroblock with fixed
	// probabilities, more than a bit per macroblock: a stream cannot describe more
	// macroblocks than eight per byte.
	const uint64_t macroblocks = (uint64_t)((p_features.width + 15) / 16) * (uint64_t)((p_features.height + 15) / 16);
	if (p_features.format == 1 && macroblocks > 8 * (uint64_t)p_size) {
		return ERR_FILE_CORRUPT;
	}

	WebPDecoderConfig config;
	if (!WebPInitDecoderConfig(&config)) {
		return ERR_BUG;
	}
	// The library allocates the pixels only once the stream's headers have been read. A
	// lossless stream may take no bits at all per pixel, so its headers are the only check
	// of a size it declares.
	const int channels = p_features.has_alpha ? 4 : 3;
	config.output.colorspace = p_features.has_alpha ? MODE_RGBA : MODE_RGB;
	if (WebPDecode(p_buffer, p_size, &config) != VP8_STATUS_OK) {
		WebPFreeDecBuffer(&config.output);
		return ERR_FILE_CORRUPT;
	}
	const WebPRGBABuffer &decoded = config.output.u.RGBA;
	const size_t pitch = (size_t)p_features.width * channels;
	if (config.output.width != p_features.width || config.output.height != p_features.height || decoded.stride < 0 || (size_t)decoded.stride < pitch) {
		WebPFreeDecBuffer(&config.output);
		return ERR_FILE_CORRUPT;
	}
	if (r_data.resize((int64_t)(pitch * p_features.height)) != OK) {
		WebPFreeDecBuffer(&config.output);
		return ERR_OUT_OF_MEMORY;
	}
	uint8_t *dst = r_data.ptrw();
	for (int y = 0; y < p_features.height; y++) {
		memcpy(dst + (size_t)y * pitch, decoded.rgba + (size_t)y * decoded.stride, pitch);
	}
	WebPFreeDecBuffer(&config.output);
	r_format = p_features.has_alpha ? Image::FORMAT_RGBA8 : Image::FORMAT_RGB8;
	return OK;
}

Ref<Image> _webp_unpack(const Vector<uint8_t> &p_buffer) {
	const int size = p_buffer.size() > INT32_MAX ? INT32_MAX : (int)p_buffer.size();
	ERR_FAIL_COND_V(size <= 0, Ref<Image>());
	const uint8_t *r = p_buffer.ptr();
	ERR_FAIL_COND_V(size < 12, Ref<Image>());
	ERR_FAIL_COND_V(r[0] != 'R' || r[1] != 'I' || r[2] != 'F' || r[3] != 'F' || r[8] != 'W' || r[9] != 'E' || r[10] != 'B' || r[11] != 'P', Ref<Image>());

	WebPBitstreamFeatures features;
	if (WebPGetFeatures(r, (size_t)size, &features) != VP8_STATUS_OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), "Error unpacking WebP image.");
	}
	Vector<uint8_t> dst_image;
	Image::Format format = Image::FORMAT_RGB8;
	const Error err = _decode(r, (size_t)size, features, dst_image, format);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), "Failed decoding WebP image.");
	return memnew(Image(features.width, features.height, false, format, dst_image));
}

Error webp_load_image_from_buffer(Image *p_image, const uint8_t *p_buffer, int p_buffer_len) {
	ERR_FAIL_NULL_V(p_image, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_buffer == nullptr || p_buffer_len <= 0, ERR_FILE_CORRUPT);

	WebPBitstreamFeatures features;
	if (WebPGetFeatures(p_buffer, (size_t)p_buffer_len, &features) != VP8_STATUS_OK) {
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	Vector<uint8_t> dst_image;
	Image::Format format = Image::FORMAT_RGB8;
	const Error err = _decode(p_buffer, (size_t)p_buffer_len, features, dst_image, format);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CORRUPT, "Failed decoding WebP image.");
	p_image->set_data(features.width, features.height, false, format, dst_image);
	return OK;
}

} // namespace WebPCommon
