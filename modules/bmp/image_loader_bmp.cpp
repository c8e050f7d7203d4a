#include "modules/bmp/image_loader_bmp.h"

#include "core/error/error_macros.h"
#include "core/io/file_access_memory.h"

#include <bit>

// Offsets derive from mask widths, up to 48 for hostile masks: shift in range only.
static uint32_t _shift_down(uint32_t p_value, uint32_t p_offset) {
	return p_offset >= 32 ? 0 : p_value >> p_offset;
}

static uint8_t _scale_channel(uint32_t p_value, uint8_t p_max) {
	// A mask without bits has no range to scale from; malformed masks can also give
	// values above their maximum, which must not wrap in the 8-bit result.
	if (p_max == 0) {
		return 0;
	}
	const float scaled = (float)p_value * 255.0f / (float)p_max + 0.5f;
	return scaled >= 255.0f ? 255 : (uint8_t)scaled;
}

Error ImageLoaderBMP::convert_to_image(Ref<Image> p_image, const uint8_t *p_buffer, uint64_t p_buffer_size, const uint8_t *p_color_buffer, uint32_t p_color_table_size, const bmp_header_s &p_header) {
	if (p_buffer == nullptr || p_buffer_size == 0) {
		return FAILED;
	}

	const uint64_t width = p_header.bmp_info_header.bmp_width;
	const uint64_t height = p_header.bmp_info_header.bmp_height;
	const uint32_t bits_per_pixel = p_header.bmp_info_header.bmp_bit_count;

	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_BUG, "Couldn't parse the BMP image data.");
	// The sizes come from the file: refuse what no Image can hold before allocating.
	if (width > (uint64_t)Image::MAX_WIDTH || height > (uint64_t)Image::MAX_HEIGHT || width * height > (uint64_t)Image::MAX_PIXELS) {
		ERR_FAIL_V_MSG(ERR_INVALID_DATA, vformat("BMP dimensions %dx%d are beyond the image limits.", (int64_t)width, (int64_t)height));
	}

	const uint64_t line_width = (((width * bits_per_pixel + 7) / 8) + 3) & ~(uint64_t)3;
	// A bit count of 0 stores rows of no bytes: any size would fit in no data at all.
	ERR_FAIL_COND_V(line_width == 0, ERR_FILE_CORRUPT);
	// The first row decoded is the last one stored; every other row lies before it.
	ERR_FAIL_COND_V((height - 1) * line_width + line_width > p_buffer_size, ERR_FILE_CORRUPT);

	Vector<uint8_t> data;
	const Error err = data.resize_zeroed((int64_t)(width * height * 4));
	if (err != OK) {
		return err;
	}
	uint8_t *out = data.ptrw();

	const bool indexed = bits_per_pixel <= 8;
	const bmp_header_s::bmp_bitfield_s &bf = p_header.bmp_bitfield;

	for (uint64_t y = 0; y < height; y++) {
		const uint8_t *line = p_buffer + (height - 1 - y) * line_width;
		uint8_t *row = out + y * width * 4;
		for (uint64_t i = 0; i < width; i++) {
			uint8_t *px = row + i * 4;
			if (indexed) {
				uint32_t index = 0;
				switch (bits_per_pixel) {
					case 1:
						index = (line[i / 8] >> (7 - (i % 8))) & 1;
						break;
					case 2:
						index = (line[i / 4] >> (6 - 2 * (i % 4))) & 3;
						break;
					case 4:
						index = (i % 2 == 0) ? (line[i / 2] >> 4) : (line[i / 2] & 0x0f);
						break;
					case 8:
						index = line[i];
						break;
					default:
						// Other counts carry no pixels: they stay zero.
						continue;
				}
				if (index >= p_color_table_size) {
					continue;
				}
				const uint8_t *entry = p_color_buffer + index * 4;
				px[0] = entry[2];
				px[1] = entry[1];
				px[2] = entry[0];
				px[3] = 0xff;
				continue;
			}
			switch (bits_per_pixel) {
				case 16: {
					const uint32_t v = (uint32_t)line[i * 2] | ((uint32_t)line[i * 2 + 1] << 8);
					px[0] = _scale_channel(_shift_down(v & bf.red_mask, bf.red_offset) & 0xff, bf.red_max);
					px[1] = _scale_channel(_shift_down(v & bf.green_mask, bf.green_offset) & 0xff, bf.green_max);
					px[2] = _scale_channel(v & (bf.blue_mask & 0xff), bf.blue_max);
					px[3] = bf.alpha_mask_width == 0 ? 0xff : (uint8_t)(0x100 - (_shift_down(v & bf.alpha_mask, bf.alpha_offset) & 0xff));
				} break;
				case 24: {
					const uint8_t *s = line + i * 3;
					px[0] = s[2];
					px[1] = s[1];
					px[2] = s[0];
					px[3] = 0xff;
				} break;
				case 32: {
					const uint8_t *s = line + i * 4;
					px[0] = s[2];
					px[1] = s[1];
					px[2] = s[0];
					px[3] = s[3];
				} break;
				default:
					break;
			}
		}
	}

	p_image->set_data((int)width, (int)height, false, Image::FORMAT_RGBA8, data);
	return OK;
}

Error ImageLoaderBMP::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t /*p_flags*/, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	bmp_header_s bmp_header;
	if (f->get_length() <= 54) {
		return ERR_INVALID_DATA;
	}

	bmp_header.bmp_file_header.bmp_signature = f->get_16();
	if (bmp_header.bmp_file_header.bmp_signature != BITMAP_SIGNATURE) {
		return ERR_INVALID_DATA;
	}

	bmp_header.bmp_file_header.bmp_file_size = f->get_32();
	bmp_header.bmp_file_header.bmp_file_padding = f->get_32();
	bmp_header.bmp_file_header.bmp_file_offset = f->get_32();

	bmp_header.bmp_info_header.bmp_header_size = f->get_32();
	ERR_FAIL_COND_V_MSG(bmp_header.bmp_info_header.bmp_header_size < BITMAP_INFO_HEADER_MIN_SIZE, ERR_FILE_CORRUPT,
			vformat("Couldn't parse the BMP info header. The file is likely corrupt: %s", f->get_path()));

	bmp_header.bmp_info_header.bmp_width = f->get_32();
	bmp_header.bmp_info_header.bmp_height = f->get_32();
	bmp_header.bmp_info_header.bmp_planes = f->get_16();
	ERR_FAIL_COND_V_MSG(bmp_header.bmp_info_header.bmp_planes != 1, ERR_FILE_CORRUPT,
			vformat("Couldn't parse the BMP planes. The file is likely corrupt: %s", f->get_path()));

	bmp_header.bmp_info_header.bmp_bit_count = f->get_16();
	bmp_header.bmp_info_header.bmp_compression = f->get_32();
	bmp_header.bmp_info_header.bmp_size_image = f->get_32();
	bmp_header.bmp_info_header.bmp_pixels_per_meter_x = f->get_32();
	bmp_header.bmp_info_header.bmp_pixels_per_meter_y = f->get_32();
	bmp_header.bmp_info_header.bmp_colors_used = f->get_32();
	bmp_header.bmp_info_header.bmp_important_colors = f->get_32();

	switch (bmp_header.bmp_info_header.bmp_compression) {
		case BI_BITFIELDS: {
			bmp_header_s::bmp_bitfield_s &bf = bmp_header.bmp_bitfield;
			bf.red_mask = (uint16_t)f->get_32();
			bf.green_mask = (uint16_t)f->get_32();
			bf.blue_mask = (uint16_t)f->get_32();
			bf.alpha_mask = (uint16_t)f->get_32();

			bf.red_mask_width = (uint16_t)std::popcount(bf.red_mask);
			bf.green_mask_width = (uint16_t)std::popcount(bf.green_mask);
			bf.blue_mask_width = (uint16_t)std::popcount(bf.blue_mask);
			bf.alpha_mask_width = (uint16_t)std::popcount(bf.alpha_mask);

			bf.red_offset = (uint8_t)(bf.green_mask_width + bf.blue_mask_width);
			bf.green_offset = (uint8_t)bf.blue_mask_width;
			bf.alpha_offset = (uint8_t)(bf.red_mask_width + bf.green_mask_width + bf.blue_mask_width);

			bf.red_max = (uint8_t)((1u << bf.red_mask_width) - 1);
			bf.green_max = (uint8_t)((1u << bf.green_mask_width) - 1);
			bf.blue_max = (uint8_t)((1u << bf.blue_mask_width) - 1);
		} break;
		case BI_RLE8:
		case BI_RLE4:
		case BI_CMYKRLE8:
		case BI_CMYKRLE4: {
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, vformat("RLE compressed BMP files are not yet supported: %s", f->get_path()));
		} break;
		default:
			break;
	}

	// The colour table follows the info header, whatever its declared size.
	f->seek(BITMAP_FILE_HEADER_SIZE + (uint64_t)bmp_header.bmp_info_header.bmp_header_size);

	const uint16_t bits = bmp_header.bmp_info_header.bmp_bit_count;
	uint32_t color_table_size = 0;
	Vector<uint8_t> bmp_color_table;
	if (bits <= 8) {
		color_table_size = 1u << bits;
		const Error err = bmp_color_table.resize_zeroed(color_table_size * 4);
		ERR_FAIL_COND_V(err != OK, err);
		f->get_buffer(bmp_color_table.ptrw(), color_table_size * 4);
	}

	f->seek(bmp_header.bmp_file_header.bmp_file_offset);

	// The header's file size can claim far more than the file holds: never allocate
	// beyond the bytes that are really there.
	uint64_t bmp_buffer_size = (uint32_t)(bmp_header.bmp_file_header.bmp_file_size - bmp_header.bmp_file_header.bmp_file_offset);
	const uint64_t length = f->get_length();
	const uint64_t position = f->get_position();
	const uint64_t available = length > position ? length - position : 0;
	if (bmp_buffer_size > available) {
		bmp_buffer_size = available;
	}

	Vector<uint8_t> bmp_buffer;
	Error err = bmp_buffer.resize_zeroed((int64_t)bmp_buffer_size);
	if (err != OK) {
		return err;
	}
	if (bmp_buffer_size > 0) {
		f->get_buffer(bmp_buffer.ptrw(), bmp_buffer_size);
	}

	return convert_to_image(p_image, bmp_buffer.ptr(), bmp_buffer_size, bmp_color_table.ptr(), color_table_size, bmp_header);
}

void ImageLoaderBMP::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("bmp");
}

static Ref<Image> _bmp_mem_loader_func(const uint8_t *p_bmp, int p_size) {
	ERR_FAIL_COND_V(p_bmp == nullptr || p_size < 0, Ref<Image>());
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	Error open_memfile_error = memfile->open_block(const_cast<uint8_t *>(p_bmp), (uint64_t)p_size);
	ERR_FAIL_COND_V_MSG(open_memfile_error, Ref<Image>(), "Could not create memfile for BMP image buffer.");

	Ref<Image> img;
	img.instantiate();
	Ref<ImageLoaderBMP> loader;
	loader.instantiate();
	Error load_error = loader->load_image(img, memfile, ImageFormatLoader::FLAG_NONE, 1.0f);
	ERR_FAIL_COND_V_MSG(load_error, Ref<Image>(), "Failed to load BMP image.");
	return img;
}

ImageLoaderBMP::ImageLoaderBMP() {
	Image::_bmp_mem_loader_func = _bmp_mem_loader_func;
}
