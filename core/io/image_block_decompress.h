#pragma once

// The loop shared by the software block decoders: walks every level of a 4 x 4
// block-compressed image and hands each block to a decoder that writes 4 x 4 pixels.
// Blocks cut by the right or bottom edge of a level go through a scratch block, so
// only the pixels inside the level are written.

#include "core/error/error_macros.h"
#include "core/io/image.h"
#include "core/os/os.h"

#include <chrono>
#include <cstring>

// The engine's tick clock; a steady clock stands in before the OS layer exists.
inline uint64_t image_block_decompress_ticks_msec() {
	if (OS::get_singleton()) {
		return OS::get_singleton()->get_ticks_msec();
	}
	return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// p_decode(source block, destination, destination row pitch in bytes). Returns false, with
// the image left as it was, when the source data is shorter than its format needs.
template <typename DecodeBlock>
bool image_decompress_blocks(const Image *p_image, Image::Format p_target, int p_block_bytes, int p_pixel_bytes, Vector<uint8_t> &r_dst, DecodeBlock p_decode) {
	const int width = p_image->get_width();
	const int height = p_image->get_height();
	const Image::Format source_format = p_image->get_format();
	const bool mipmaps = p_image->has_mipmaps();
	const int64_t source_size = p_image->get_data_size();
	ERR_FAIL_COND_V_MSG(source_size < Image::get_image_data_size(width, height, source_format, mipmaps), false, "Image data is shorter than its size and format need.");

	const int64_t dst_size = Image::get_image_data_size(width, height, p_target, mipmaps);
	ERR_FAIL_COND_V(r_dst.resize(dst_size) != OK, false);
	const uint8_t *src = p_image->ptr();
	uint8_t *dst = r_dst.ptrw();

	const int levels = p_image->get_mipmap_count();
	for (int i = 0; i <= levels; i++) {
		const int64_t src_ofs = Image::get_level_offset(width, height, source_format, i);
		int w = 0;
		int h = 0;
		const int64_t dst_ofs = Image::get_level_offset_and_dimensions(width, height, p_target, i, w, h);
		const uint8_t *block = src + src_ofs;
		uint8_t *level = dst + dst_ofs;
		const int64_t pitch = int64_t(w) * p_pixel_bytes;
		const int blocks_x = (w + 3) / 4;
		const int blocks_y = (h + 3) / 4;
		for (int by = 0; by < blocks_y; by++) {
			const int rows = MIN(4, h - by * 4);
			for (int bx = 0; bx < blocks_x; bx++) {
				const int cols = MIN(4, w - bx * 4);
				uint8_t *out = level + int64_t(by) * 4 * pitch + int64_t(bx) * 4 * p_pixel_bytes;
				if (rows == 4 && cols == 4) {
					p_decode(block, out, (int)pitch);
				} else {
					uint8_t scratch[4 * 4 * 16];
					p_decode(block, scratch, 4 * p_pixel_bytes);
					for (int y = 0; y < rows; y++) {
						memcpy(out + y * pitch, scratch + y * 4 * p_pixel_bytes, size_t(cols) * p_pixel_bytes);
					}
				}
				block += p_block_bytes;
			}
		}
	}
	return true;
}
