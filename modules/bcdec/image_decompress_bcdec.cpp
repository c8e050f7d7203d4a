#include "modules/bcdec/image_decompress_bcdec.h"

#include "core/io/image_block_decompress.h"
#include "core/string/print_string.h"
#include "modules/bcdec/bc_blocks.h"

void image_decompress_bcdec(Image *p_image) {
	const uint64_t start = image_block_decompress_ticks_msec();
	const Image::Format source_format = p_image->get_format();

	Image::Format target = Image::FORMAT_RGBA8;
	int block_bytes = 16;
	int pixel_bytes = 4;
	void (*decode)(const uint8_t *, uint8_t *, int) = nullptr;
	bool bc6_signed = false;
	switch (source_format) {
		case Image::FORMAT_DXT1:
			decode = bc1_decode_block;
			block_bytes = 8;
			break;
		case Image::FORMAT_DXT3:
			decode = bc2_decode_block;
			break;
		case Image::FORMAT_DXT5:
		case Image::FORMAT_DXT5_RA_AS_RG:
			decode = bc3_decode_block;
			break;
		case Image::FORMAT_RGTC_R:
			decode = bc4_decode_block;
			target = Image::FORMAT_R8;
			block_bytes = 8;
			pixel_bytes = 1;
			break;
		case Image::FORMAT_RGTC_RG:
			decode = bc5_decode_block;
			target = Image::FORMAT_RG8;
			pixel_bytes = 2;
			break;
		case Image::FORMAT_BPTC_RGBA:
			decode = bc7_decode_block;
			break;
		case Image::FORMAT_BPTC_RGBF:
		case Image::FORMAT_BPTC_RGBFU:
			target = Image::FORMAT_RGBH;
			pixel_bytes = 6;
			bc6_signed = source_format == Image::FORMAT_BPTC_RGBF;
			break;
		default:
			ERR_FAIL_MSG("bcdec: Can't decompress unknown format: " + Image::get_format_name(source_format) + ".");
	}

	Vector<uint8_t> dst;
	bool done;
	if (decode) {
		done = image_decompress_blocks(p_image, target, block_bytes, pixel_bytes, dst, decode);
	} else {
		done = image_decompress_blocks(p_image, target, block_bytes, pixel_bytes, dst, [bc6_signed](const uint8_t *p_src, uint8_t *p_dst, int p_pitch) {
			bc6h_decode_block(p_src, p_dst, p_pitch, bc6_signed);
		});
	}
	if (!done) {
		return;
	}
	const int width = p_image->get_width();
	const int height = p_image->get_height();
	const int mipmap_count = p_image->get_mipmap_count();
	p_image->set_data(width, height, p_image->has_mipmaps(), target, dst);
	if (source_format == Image::FORMAT_DXT5_RA_AS_RG) {
		p_image->convert_ra_rgba8_to_rg();
	}
	print_verbose(vformat("bcdec: Decompression of a %dx%d %s image with %d mipmaps took %d ms.", width, height, Image::get_format_name(source_format), mipmap_count, (int64_t)(image_block_decompress_ticks_msec() - start)));
}
