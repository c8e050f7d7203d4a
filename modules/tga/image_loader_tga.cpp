#include "modules/tga/image_loader_tga.h"

#include "core/error/error_macros.h"
#include "core/io/file_access_memory.h"

// The in-memory header record is the minimum file length, not the 18 bytes on disk.
static_assert(sizeof(ImageLoaderTGA::tga_header_s) == 24);

Error ImageLoaderTGA::tga_rle_decode(const uint8_t *p_compressed_buffer, size_t p_compressed_size, size_t p_pixel_size, uint8_t *p_uncompressed_buffer, size_t p_output_size) {
	size_t output_pos = 0;
	size_t compressed_pos = 0;

	while (output_pos < p_output_size) {
		if (compressed_pos >= p_compressed_size) {
			return ERR_PARSE_ERROR;
		}
		const uint8_t c = p_compressed_buffer[compressed_pos];
		const size_t count = (c & 0x7f) + 1;
		if (output_pos + count * p_pixel_size > p_output_size) {
			return ERR_PARSE_ERROR;
		}

		if (c & 0x80) {
			if (compressed_pos + 1 + p_pixel_size > p_compressed_size) {
				return ERR_PARSE_ERROR;
			}
			const uint8_t *pixel = p_compressed_buffer + compressed_pos + 1;
			for (size_t i = 0; i < count; i++) {
				for (size_t j = 0; j < p_pixel_size; j++) {
					p_uncompressed_buffer[output_pos + j] = pixel[j];
				}
				output_pos += p_pixel_size;
			}
			compressed_pos += 1 + p_pixel_size;
		} else {
			const size_t run = count * p_pixel_size;
			if (compressed_pos + 1 + run > p_compressed_size) {
				return ERR_PARSE_ERROR;
			}
			const uint8_t *src = p_compressed_buffer + compressed_pos + 1;
			for (size_t i = 0; i < run; i++) {
				p_uncompressed_buffer[output_pos + i] = src[i];
			}
			output_pos += run;
			compressed_pos += 1 + run;
		}
	}
	return OK;
}

Error ImageLoaderTGA::tga_pixels_to_image(Ref<Image> p_image, const uint8_t *p_buffer, size_t p_input_size, const tga_header_s &p_header, const uint8_t *p_palette, size_t p_palette_size, bool p_is_monochrome) {
	const uint64_t width = p_header.image_width;
	const uint64_t height = p_header.image_height;
	const bool top_to_bottom = (p_header.image_descriptor & 0x20) != 0;
	const bool right_to_left = (p_header.image_descriptor & 0x10) != 0;
	const bool has_alpha_bits = (p_header.image_descriptor & 0x0f) != 0;
	const bool is_mapped = (p_header.image_type & ~8) == TGA_TYPE_INDEXED;
	const uint64_t pixel_size = p_header.pixel_depth / 8;

	Vector<uint8_t> image_data;
	const Error err = image_data.resize((int64_t)(width * height * 4));
	if (err != OK) {
		return err;
	}
	uint8_t *out = image_data.ptrw();

	size_t i = 0;
	for (uint64_t row = 0; row < height; row++) {
		const uint64_t y = top_to_bottom ? row : height - 1 - row;
		for (uint64_t col = 0; col < width; col++) {
			const uint64_t x = right_to_left ? width - 1 - col : col;
			if (i + pixel_size > p_input_size) {
				return ERR_PARSE_ERROR;
			}
			const uint8_t *s = p_buffer + i;
			uint8_t r = 0, g = 0, b = 0, a = 0xff;
			switch (p_header.pixel_depth) {
				case 8: {
					if (p_is_monochrome) {
						r = g = b = s[0];
					} else if (is_mapped) {
						if (p_header.color_map_depth != 24) {
							return ERR_INVALID_DATA;
						}
						// An index past the stored map would read outside it.
						const size_t index = s[0];
						if (index * 3 + 3 > p_palette_size) {
							return ERR_INVALID_DATA;
						}
						r = p_palette[index * 3 + 2];
						g = p_palette[index * 3 + 1];
						b = p_palette[index * 3 + 0];
					} else {
						return ERR_INVALID_DATA;
					}
				} break;
				case 16: {
					const uint32_t v = (uint32_t)s[0] + ((uint32_t)s[1] << 8);
					r = (uint8_t)(((v >> 10) & 0x1f) << 3);
					g = (uint8_t)(((v >> 5) & 0x1f) << 3);
					b = (uint8_t)((v & 0x1f) << 3);
					a = has_alpha_bits ? (uint8_t)(0xff * ((v >> 15) & 1)) : 0xff;
				} break;
				case 24: {
					r = s[2];
					g = s[1];
					b = s[0];
				} break;
				case 32: {
					r = s[2];
					g = s[1];
					b = s[0];
					a = s[3];
				} break;
				default:
					return ERR_INVALID_DATA;
			}
			uint8_t *px = out + (y * width + x) * 4;
			px[0] = r;
			px[1] = g;
			px[2] = b;
			px[3] = a;
			i += pixel_size;
		}
	}

	p_image->initialize_data((int)width, (int)height, false, Image::FORMAT_RGBA8, image_data);
	return OK;
}

Error ImageLoaderTGA::load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t /*p_flags*/, float /*p_scale*/) {
	ERR_FAIL_COND_V(f.is_null(), ERR_INVALID_PARAMETER);
	const int64_t src_image_len = (int64_t)f->get_length();
	ERR_FAIL_COND_V(src_image_len == 0, ERR_FILE_CORRUPT);
	ERR_FAIL_COND_V(src_image_len < (int64_t)sizeof(tga_header_s), ERR_FILE_CORRUPT);

	tga_header_s tga_header;
	tga_header.id_length = f->get_8();
	tga_header.color_map_type = f->get_8();
	tga_header.image_type = (tga_type_e)f->get_8();
	tga_header.first_color_entry = f->get_16();
	tga_header.color_map_length = f->get_16();
	tga_header.color_map_depth = f->get_8();
	tga_header.x_origin = f->get_16();
	tga_header.y_origin = f->get_16();
	tga_header.image_width = f->get_16();
	tga_header.image_height = f->get_16();
	tga_header.pixel_depth = f->get_8();
	tga_header.image_descriptor = f->get_8();

	const int base_type = tga_header.image_type & ~8;
	const bool is_encoded = tga_header.image_type == TGA_TYPE_RLE_INDEXED || tga_header.image_type == TGA_TYPE_RLE_RGB || tga_header.image_type == TGA_TYPE_RLE_MONOCHROME;
	const bool is_monochrome = base_type == TGA_TYPE_MONOCHROME;
	const bool is_mapped = base_type == TGA_TYPE_INDEXED;
	const uint64_t color_map_size = tga_header.color_map_type ? (uint64_t)tga_header.color_map_length * (tga_header.color_map_depth >> 3) : 0;
	const uint64_t header_end = f->get_position();
	const uint64_t remaining = (uint64_t)src_image_len > header_end ? (uint64_t)src_image_len - header_end : 0;

	bool bad = tga_header.image_type == TGA_TYPE_NO_DATA;
	if (is_mapped) {
		bad = bad || tga_header.color_map_length > 256 || tga_header.color_map_depth != 24 || tga_header.color_map_type != 1;
	} else {
		bad = bad || tga_header.color_map_type != 0;
	}
	bad = bad || remaining < (uint64_t)tga_header.id_length + color_map_size;
	bad = bad || tga_header.image_width == 0 || tga_header.image_height == 0;
	bad = bad || (tga_header.pixel_depth != 8 && tga_header.pixel_depth != 16 && tga_header.pixel_depth != 24 && tga_header.pixel_depth != 32);
	if (bad) {
		return FAILED;
	}

	f->seek(f->get_position() + tga_header.id_length);

	Vector<uint8_t> palette;
	if (is_mapped) {
		const Error err = palette.resize((int64_t)color_map_size);
		if (err != OK) {
			return err;
		}
		const uint64_t got = f->get_buffer(palette.ptrw(), color_map_size);
		if (got != color_map_size) {
			return ERR_PARSE_ERROR;
		}
	}

	const uint64_t position = f->get_position();
	const uint64_t pixel_data_len = (uint64_t)src_image_len > position ? (uint64_t)src_image_len - position : 0;
	Vector<uint8_t> src_image;
	Error err = src_image.resize((int64_t)pixel_data_len);
	if (err != OK) {
		return err;
	}
	uint64_t got = pixel_data_len ? f->get_buffer(src_image.ptrw(), pixel_data_len) : 0;
	if (got == UINT64_MAX) {
		got = 0;
	}

	const uint64_t pixel_size = tga_header.pixel_depth >> 3;
	const uint64_t pixel_count = (uint64_t)tga_header.image_width * tga_header.image_height;
	// Refuse data that cannot cover the image before allocating for it: raw pixels
	// need their bytes, and one run packet of (1 + pixel size) bytes yields at most 128 pixels.
	const uint64_t covered = is_encoded ? got / (1 + pixel_size) * 128 + 128 : got / pixel_size;
	if (covered < pixel_count) {
		return ERR_PARSE_ERROR;
	}

	if (is_encoded) {
		const uint64_t buffer_size = pixel_count * pixel_size;
		Vector<uint8_t> uncompressed;
		err = uncompressed.resize((int64_t)buffer_size);
		if (err != OK) {
			return err;
		}
		err = tga_rle_decode(src_image.ptr(), got, pixel_size, uncompressed.ptrw(), buffer_size);
		if (err != OK) {
			return err;
		}
		return tga_pixels_to_image(p_image, uncompressed.ptr(), buffer_size, tga_header, palette.ptr(), palette.size(), is_monochrome);
	}
	return tga_pixels_to_image(p_image, src_image.ptr(), got, tga_header, palette.ptr(), palette.size(), is_monochrome);
}

void ImageLoaderTGA::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("tga");
}

static Ref<Image> _tga_mem_loader_func(const uint8_t *p_tga, int p_size) {
	ERR_FAIL_COND_V(p_tga == nullptr || p_size < 0, Ref<Image>());
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	Error open_memfile_error = memfile->open_block(const_cast<uint8_t *>(p_tga), (uint64_t)p_size);
	ERR_FAIL_COND_V_MSG(open_memfile_error, Ref<Image>(), "Could not create memfile for TGA image buffer.");

	Ref<Image> img;
	img.instantiate();
	Ref<ImageLoaderTGA> loader;
	loader.instantiate();
	Error load_error = loader->load_image(img, memfile, ImageFormatLoader::FLAG_NONE, 1.0f);
	ERR_FAIL_COND_V_MSG(load_error, Ref<Image>(), "Failed to load TGA image.");
	return img;
}

ImageLoaderTGA::ImageLoaderTGA() {
	Image::_tga_mem_loader_func = _tga_mem_loader_func;
}
