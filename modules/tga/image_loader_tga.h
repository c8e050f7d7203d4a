#pragma once

// Reads Truevision TGA files (grey, true-colour and colour-mapped, raw or run-length
// encoded) into RGBA8 images.

#include "core/io/image_loader.h"

class ImageLoaderTGA : public ImageFormatLoader {
	ZVCLASS(ImageLoaderTGA, ImageFormatLoader);

public:
	enum tga_type_e : int32_t {
		TGA_TYPE_NO_DATA = 0,
		TGA_TYPE_INDEXED = 1,
		TGA_TYPE_RGB = 2,
		TGA_TYPE_MONOCHROME = 3,
		TGA_TYPE_RLE_INDEXED = 9,
		TGA_TYPE_RLE_RGB = 10,
		TGA_TYPE_RLE_MONOCHROME = 11,
	};

	// The 18-byte file header, read field by field.
	struct tga_header_s {
		uint8_t id_length = 0;
		uint8_t color_map_type = 0;
		tga_type_e image_type = TGA_TYPE_NO_DATA;
		uint16_t first_color_entry = 0;
		uint16_t color_map_length = 0;
		uint8_t color_map_depth = 0;
		uint16_t x_origin = 0;
		uint16_t y_origin = 0;
		uint16_t image_width = 0;
		uint16_t image_height = 0;
		uint8_t pixel_depth = 0;
		uint8_t image_descriptor = 0;
	};

	static Error tga_rle_decode(const uint8_t *p_compressed_buffer, size_t p_compressed_size, size_t p_pixel_size, uint8_t *p_uncompressed_buffer, size_t p_output_size);
	static Error tga_pixels_to_image(Ref<Image> p_image, const uint8_t *p_buffer, size_t p_input_size, const tga_header_s &p_header, const uint8_t *p_palette, size_t p_palette_size, bool p_is_monochrome);

	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> f, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderTGA();
};
