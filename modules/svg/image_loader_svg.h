#pragma once

// Rasterises SVG documents into RGBA8 images at a chosen scale, optionally recolouring
// the document's colour attributes first.

#include "core/io/image_loader.h"
#include "core/templates/hash_map.h"

class ImageLoaderSVG : public ImageFormatLoader {
	ZVCLASS(ImageLoaderSVG, ImageFormatLoader);

	static HashMap<Color, Color> forced_colors;

public:
	static void set_forced_colors(const HashMap<Color, Color> &p_colors);

	static void _replace_color_property(const HashMap<Color, Color> &p_color_map, const String &p_prefix, String &r_string);

	static Error create_image_from_utf8_buffer(Ref<Image> p_image, const uint8_t *p_buffer, int p_buffer_size, float p_scale);
	static Error create_image_from_utf8_buffer(Ref<Image> p_image, const Vector<uint8_t> &p_buffer, float p_scale, bool p_upsample);
	static Error create_image_from_svg_text(Ref<Image> p_image, const String &p_string, float p_scale, bool p_upsample, const HashMap<Color, Color> &p_color_map);

	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;

	ImageLoaderSVG();
};

Ref<Image> load_mem_svg(const uint8_t *p_svg, int p_size, float p_scale);
