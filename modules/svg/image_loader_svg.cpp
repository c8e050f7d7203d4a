#include "modules/svg/image_loader_svg.h"

#include "core/math/math_funcs.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

HashMap<Color, Color> ImageLoaderSVG::forced_colors;

namespace {

constexpr int MAX_DIMENSION = 16384;

// Cairo draws premultiplied BGRA words; the image wants straight RGBA bytes.
void unpremultiply_to_rgba(uint8_t *p_pixels, int64_t p_count) {
	for (int64_t i = 0; i < p_count; i++) {
		uint8_t *p = p_pixels + i * 4;
		uint32_t word;
		memcpy(&word, p, 4);
		const uint32_t a = word >> 24;
		uint32_t r = (word >> 16) & 0xFF;
		uint32_t g = (word >> 8) & 0xFF;
		uint32_t b = word & 0xFF;
		if (a != 255 && a != 0) {
			r = (r * 255 + a / 2) / a;
			g = (g * 255 + a / 2) / a;
			b = (b * 255 + a / 2) / a;
		}
		p[0] = uint8_t(r);
		p[1] = uint8_t(g);
		p[2] = uint8_t(b);
		p[3] = uint8_t(a);
	}
}

// Size the document asks for: its width and height, else its view box, else its drawing.
bool intrinsic_size(RsvgHandle *p_handle, double &r_width, double &r_height) {
	if (rsvg_handle_get_intrinsic_size_in_pixels(p_handle, &r_width, &r_height)) {
		return true;
	}
	gboolean has_width = FALSE;
	gboolean has_height = FALSE;
	gboolean has_viewbox = FALSE;
	RsvgLength w;
	RsvgLength h;
	RsvgRectangle viewbox;
	rsvg_handle_get_intrinsic_dimensions(p_handle, &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
	if (has_viewbox) {
		r_width = viewbox.width;
		r_height = viewbox.height;
		return true;
	}
	RsvgRectangle ink;
	RsvgRectangle logical;
	if (rsvg_handle_get_geometry_for_layer(p_handle, nullptr, &viewbox, &ink, &logical, nullptr)) {
		r_width = logical.x + logical.width;
		r_height = logical.y + logical.height;
		return true;
	}
	return false;
}

} // namespace

void ImageLoaderSVG::set_forced_colors(const HashMap<Color, Color> &p_colors) {
	if (&p_colors == &forced_colors) {
		return;
	}
	forced_colors.clear();
	forced_colors.reserve(p_colors.size());
	for (const KeyValue<Color, Color> &E : p_colors) {
		forced_colors.insert(E.key, E.value);
	}
}

void ImageLoaderSVG::_replace_color_property(const HashMap<Color, Color> &p_color_map, const String &p_prefix, String &r_string) {
	const int prefix_len = p_prefix.length();
	int i = r_string.find(p_prefix);
	while (i != -1) {
		const int start = i + prefix_len;
		const int end = r_string.find("\"", start);
		if (end == -1) {
			ERR_PRINT(vformat("Malformed SVG string after property \"%s\".", p_prefix));
			return;
		}
		const String value = r_string.substr(start, end - start);
		if (value != "none" && !value.begins_with("url(")) {
			const Color color = Color::html_is_valid(value) ? Color::html(value) : Color::named(value);
			const HashMap<Color, Color>::ConstIterator found = p_color_map.find(color);
			if (found) {
				r_string = r_string.left(start) + "#" + found->value.to_html(false) + r_string.substr(end);
			}
		}
		i = r_string.find(p_prefix, start);
	}
}

Error ImageLoaderSVG::create_image_from_utf8_buffer(Ref<Image> p_image, const uint8_t *p_buffer, int p_buffer_size, float p_scale) {
	ERR_FAIL_COND_V_MSG(Math::is_zero_approx(p_scale), ERR_INVALID_PARAMETER, "ImageLoaderSVG: Can't load SVG with a scale of 0.");
	if (p_buffer == nullptr || p_buffer_size <= 0) {
		return ERR_INVALID_DATA;
	}

	RsvgHandle *handle = rsvg_handle_new_from_data(p_buffer, gsize(p_buffer_size), nullptr);
	if (handle == nullptr) {
		return ERR_INVALID_DATA;
	}
	double fw = 0.0;
	double fh = 0.0;
	if (!intrinsic_size(handle, fw, fh) || !(fw > 0.0) || !(fh > 0.0)) {
		g_object_unref(handle);
		return ERR_INVALID_DATA;
	}
	int width = MAX(1, int(Math::round(fw * p_scale)));
	int height = MAX(1, int(Math::round(fh * p_scale)));
	if (width > MAX_DIMENSION || height > MAX_DIMENSION) {
		WARN_PRINT(vformat(String::utf8("ImageLoaderSVG: Target canvas dimensions %d×%d (with scale %.2f) exceed the max supported dimensions %d×%d. The target canvas will be scaled down."), width, height, p_scale, MAX_DIMENSION, MAX_DIMENSION));
		width = MIN(width, MAX_DIMENSION);
		height = MIN(height, MAX_DIMENSION);
	}

	Vector<uint8_t> buffer;
	cairo_surface_t *surface = nullptr;
	if (buffer.resize(int64_t(width) * height * 4) == OK) {
		surface = cairo_image_surface_create_for_data(buffer.ptrw(), CAIRO_FORMAT_ARGB32, width, height, width * 4);
	}
	if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
		if (surface) {
			cairo_surface_destroy(surface);
		}
		g_object_unref(handle);
		ERR_FAIL_V_MSG(FAILED, "ImageLoaderSVG: Couldn't set target on ThorVG canvas.");
	}
	memset(buffer.ptrw(), 0, buffer.size());
	cairo_t *cr = cairo_create(surface);
	if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
		cairo_destroy(cr);
		cairo_surface_destroy(surface);
		g_object_unref(handle);
		ERR_FAIL_V_MSG(FAILED, "ImageLoaderSVG: Couldn't insert ThorVG picture on canvas.");
	}
	// The drawing fills the whole canvas, each axis scaled on its own.
	cairo_scale(cr, double(width) / fw, double(height) / fh);
	const RsvgRectangle viewport = { 0.0, 0.0, fw, fh };
	const gboolean drawn = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
	cairo_destroy(cr);
	g_object_unref(handle);
	if (!drawn) {
		cairo_surface_destroy(surface);
		ERR_FAIL_V_MSG(FAILED, "ImageLoaderSVG: Couldn't draw ThorVG pictures on canvas.");
	}
	cairo_surface_flush(surface);
	const bool synced = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
	cairo_surface_destroy(surface);
	ERR_FAIL_COND_V_MSG(!synced, FAILED, "ImageLoaderSVG: Couldn't sync ThorVG canvas.");

	unpremultiply_to_rgba(buffer.ptrw(), int64_t(width) * height);
	p_image->set_data(width, height, false, Image::FORMAT_RGBA8, buffer);
	return OK;
}

Error ImageLoaderSVG::create_image_from_utf8_buffer(Ref<Image> p_image, const Vector<uint8_t> &p_buffer, float p_scale, bool p_upsample) {
	(void)p_upsample; // Kept for callers; rendering is the same either way.
	return create_image_from_utf8_buffer(p_image, p_buffer.ptr(), (int)p_buffer.size(), p_scale);
}

Error ImageLoaderSVG::create_image_from_svg_text(Ref<Image> p_image, const String &p_string, float p_scale, bool p_upsample, const HashMap<Color, Color> &p_color_map) {
	String svg = p_string;
	if (!p_color_map.is_empty()) {
		_replace_color_property(p_color_map, "stop-color=\"", svg);
		_replace_color_property(p_color_map, "fill=\"", svg);
		_replace_color_property(p_color_map, "stroke=\"", svg);
	}
	const CharString utf8 = svg.utf8();
	Vector<uint8_t> bytes;
	bytes.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(bytes.ptrw(), utf8.get_data(), utf8.length());
	}
	return create_image_from_utf8_buffer(p_image, bytes, p_scale, p_upsample);
}

Error ImageLoaderSVG::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, uint32_t p_flags, float p_scale) {
	const uint64_t remaining = p_fileaccess->get_length() - p_fileaccess->get_position();
	const Vector<uint8_t> bytes = p_fileaccess->get_buffer(int64_t(remaining));
	String svg;
	const Error decoded = svg.parse_utf8((const char *)bytes.ptr(), (int)bytes.size());
	if (decoded != OK) {
		return decoded;
	}
	const HashMap<Color, Color> no_colors;
	const HashMap<Color, Color> &colors = (p_flags & FLAG_CONVERT_COLORS) ? forced_colors : no_colors;
	const Error err = create_image_from_svg_text(p_image, svg, p_scale, false, colors);
	if (err != OK) {
		return err;
	}
	if (p_image->is_empty()) {
		return ERR_INVALID_DATA;
	}
	if (p_flags & FLAG_FORCE_LINEAR) {
		p_image->srgb_to_linear();
	}
	return OK;
}

void ImageLoaderSVG::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("svg");
}

ImageLoaderSVG::ImageLoaderSVG() {
	Image::_svg_scalable_mem_loader_func = load_mem_svg;
}

Ref<Image> load_mem_svg(const uint8_t *p_svg, int p_size, float p_scale) {
	Ref<Image> img;
	img.instantiate();
	const Error err = ImageLoaderSVG::create_image_from_utf8_buffer(img, p_svg, p_size, p_scale);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), vformat("ImageLoaderSVG: Failed to create SVG from buffer, error code %d.", err));
	return img;
}
