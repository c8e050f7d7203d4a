#include "modules/svg/image_loader_svg.h"

#include "core/math/math_funcs.h"

#include <cairo.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <librsvg/rsvg.h>

HashMap<Color, Color> ImageLoaderSVG::forced_colors;

namespace {

constexpr int MAX_DIMENSION = 16384;

// 16.16 factors that undo premultiplication by each alpha: 255 / a, rounded (1.0 for 255).
struct Unpremultiply {
	uint32_t factor[256];
	Unpremultiply() {
		factor[0] = 0;
		for (uint32_t a = 1; a < 256; a++) {
			factor[a] = ((255u << 16) + a / 2) / a;
		}
	}
};

inline uint32_t unpremultiply_word(uint32_t p_word, const Unpremultiply &p_table) {
	const uint32_t a = p_word >> 24;
	const uint32_t f = p_table.factor[a];
	const uint32_t r = MIN((((p_word >> 16) & 0xFF) * f + 0x8000) >> 16, 255u);
	const uint32_t g = MIN((((p_word >> 8) & 0xFF) * f + 0x8000) >> 16, 255u);
	const uint32_t b = MIN(((p_word & 0xFF) * f + 0x8000) >> 16, 255u);
	return r | (g << 8) | (b << 16) | (a << 24);
}

// Cairo draws premultiplied BGRA words; the image wants straight RGBA bytes. Runs of
// empty or opaque pixels, the bulk of most drawings, are handled four at a time.
void unpremultiply_to_rgba(uint8_t *p_pixels, int64_t p_count) {
	static const Unpremultiply table;
	int64_t i = 0;
#ifdef __SSE2__
	const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
	const __m128i green_alpha = _mm_set1_epi32(int(0xFF00FF00u));
	const __m128i low = _mm_set1_epi32(0xFF);
	for (; i + 4 <= p_count; i += 4) {
		__m128i *at = reinterpret_cast<__m128i *>(p_pixels + i * 4);
		const __m128i v = _mm_loadu_si128(at);
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF) {
			continue; // Transparent black reads the same either way.
		}
		if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, alpha), alpha)) == 0xFFFF) {
			const __m128i swapped = _mm_or_si128(_mm_and_si128(v, green_alpha), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low), _mm_slli_epi32(_mm_and_si128(v, low), 16)));
			_mm_storeu_si128(at, swapped);
			continue;
		}
		for (int k = 0; k < 4; k++) {
			uint32_t word;
			memcpy(&word, p_pixels + (i + k) * 4, 4);
			word = unpremultiply_word(word, table);
			memcpy(p_pixels + (i + k) * 4, &word, 4);
		}
	}
#endif
	for (; i < p_count; i++) {
		uint32_t word;
		memcpy(&word, p_pixels + i * 4, 4);
		word = unpremultiply_word(word, table);
		memcpy(p_pixels + i * 4, &word, 4);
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
