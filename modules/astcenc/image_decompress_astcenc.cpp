#include "modules/astcenc/image_decompress_astcenc.h"

#include "core/io/image_block_decompress.h"
#include "core/string/print_string.h"

#include <astcenc.h>

void _decompress_astc(Image *p_image) {
	const uint64_t start = image_block_decompress_ticks_msec();
	const Image::Format format = p_image->get_format();

	bool hdr = false;
	unsigned int block = 4;
	switch (format) {
		case Image::FORMAT_ASTC_4x4:
			break;
		case Image::FORMAT_ASTC_4x4_HDR:
			hdr = true;
			break;
		case Image::FORMAT_ASTC_8x8:
			block = 8;
			break;
		case Image::FORMAT_ASTC_8x8_HDR:
			block = 8;
			hdr = true;
			break;
		default:
			ERR_FAIL_MSG(vformat("astcenc: Cannot decompress Image with a non-ASTC format: %s.", Image::get_format_name(format)));
	}

	const astcenc_profile profile = hdr ? ASTCENC_PRF_HDR : ASTCENC_PRF_LDR;
	astcenc_config config;
	astcenc_error status = astcenc_config_init(profile, block, block, 1, 60.0f, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Configuration initialization failed: %s.", astcenc_get_error_string(status)));

	astcenc_context *context = nullptr;
	status = astcenc_context_alloc(&config, 1, &context);
	ERR_FAIL_COND_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: Context allocation failed: %s.", astcenc_get_error_string(status)));

	const Image::Format target = hdr ? Image::FORMAT_RGBAH : Image::FORMAT_RGBA8;
	const int width = p_image->get_width();
	const int height = p_image->get_height();
	const bool mipmaps = p_image->has_mipmaps();
	const int64_t source_size = p_image->get_data_size();
	if (source_size < Image::get_image_data_size(width, height, format, mipmaps)) {
		astcenc_context_free(context);
		ERR_FAIL_MSG("Image data is shorter than its size and format need.");
	}
	Vector<uint8_t> dst;
	if (dst.resize(Image::get_image_data_size(width, height, target, mipmaps)) != OK) {
		astcenc_context_free(context);
		ERR_FAIL_MSG("astcenc: Out of memory.");
	}
	// The levels a failing level leaves unwritten stay zero.
	memset(dst.ptrw(), 0, dst.size());

	const int levels = mipmaps ? Image::get_image_required_mipmaps(width, height, target) : 0;
	const uint8_t *src = p_image->ptr();
	for (int i = 0; i <= levels; i++) {
		const int64_t src_ofs = Image::get_level_offset(width, height, format, i);
		const int64_t src_end = i < levels ? Image::get_level_offset(width, height, format, i + 1) : source_size;
		int w = 0;
		int h = 0;
		const int64_t dst_ofs = Image::get_level_offset_and_dimensions(width, height, target, i, w, h);
		if (dst_ofs % 8 != 0) {
			astcenc_context_free(context);
			ERR_FAIL_COND(dst_ofs % 8 != 0);
		}
		void *slice = dst.ptrw() + dst_ofs;
		astcenc_image image;
		image.dim_x = (unsigned int)w;
		image.dim_y = (unsigned int)h;
		image.dim_z = 1;
		image.data_type = hdr ? ASTCENC_TYPE_F16 : ASTCENC_TYPE_U8;
		image.data = &slice;
		const astcenc_swizzle swizzle = { ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A };
		status = astcenc_decompress_image(context, src + src_ofs, size_t(src_end - src_ofs), &image, &swizzle, 0);
		ERR_BREAK_MSG(status != ASTCENC_SUCCESS, vformat("astcenc: ASTC decompression failed: %s.", astcenc_get_error_string(status)));
		astcenc_decompress_reset(context);
	}
	astcenc_context_free(context);

	p_image->set_data(width, height, mipmaps, target, dst);
	print_verbose(vformat("astcenc: Decompression took %d ms.", (int64_t)(image_block_decompress_ticks_msec() - start)));
}
