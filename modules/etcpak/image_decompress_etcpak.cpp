#include "modules/etcpak/image_decompress_etcpak.h"

#include "core/io/image_block_decompress.h"
#include "core/string/print_string.h"
#include "modules/etcpak/etc_blocks.h"

void _decompress_etc(Image *p_image) {
	const uint64_t start = image_block_decompress_ticks_msec();
	const Image::Format source_format = p_image->get_format();

	int block_bytes = 8;
	void (*decode)(const uint8_t *, uint8_t *, int) = nullptr;
	switch (source_format) {
		case Image::FORMAT_ETC:
		case Image::FORMAT_ETC2_RGB8:
			decode = etc_rgb_decode_block;
			break;
		case Image::FORMAT_ETC2_R11:
			decode = eac_r11_decode_block;
			break;
		case Image::FORMAT_ETC2_RG11:
			decode = eac_rg11_decode_block;
			block_bytes = 16;
			break;
		case Image::FORMAT_ETC2_RGBA8:
		case Image::FORMAT_ETC2_RA_AS_RG:
			decode = etc2_rgba_decode_block;
			block_bytes = 16;
			break;
		default:
			ERR_FAIL_MSG(vformat("etcpak: Can't decompress image %s with an unknown format: %s.", p_image->get_path(), Image::get_format_name(source_format)));
	}

	Vector<uint8_t> dst;
	if (!image_decompress_blocks(p_image, Image::FORMAT_RGBA8, block_bytes, 4, dst, decode)) {
		return;
	}
	const int width = p_image->get_width();
	const int height = p_image->get_height();
	const int mipmap_count = p_image->get_mipmap_count();
	p_image->set_data(width, height, p_image->has_mipmaps(), Image::FORMAT_RGBA8, dst);
	if (source_format == Image::FORMAT_ETC2_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}
	print_verbose(vformat("etcpak: Decompression of %dx%d %s image %s with %d mipmaps took %d ms.", width, height, Image::get_format_name(source_format), p_image->get_path(), mipmap_count, (int64_t)(image_block_decompress_ticks_msec() - start)));
}
