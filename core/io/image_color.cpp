// Colour operations and compositing of Image: fills, blits and blends, regions,
// colour adjustment, sRGB conversions, premultiplication, edge bleeding and the
// normal-map helpers.

#include "core/io/image.h"

#include "core/variant/variant.h"

#include <cmath>

/* Fills */

// Replicates the first pixel over p_count pixels with copies that double in length,
// so the format's colour conversion is paid once.
static void _replicate_first_pixel(uint8_t *p_ptr, int64_t p_count, int p_ps) {
	int64_t n = 1;
	while (n * 2 <= p_count) {
		memcpy(p_ptr + n * p_ps, p_ptr, n * p_ps);
		n *= 2;
	}
	if (p_count > n) {
		memcpy(p_ptr + n * p_ps, p_ptr, (p_count - n) * p_ps);
	}
}

void Image::fill(const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill in compressed image formats.");

	uint8_t *p = data.ptrw();
	_set_color_at_ofs(p, 0, p_color);
	_replicate_first_pixel(p, int64_t(width) * height, get_format_bytes_per_pixel(format));
}

void Image::fill_rect(const Rect2i &p_rect, const Color &p_color) {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot fill rect in compressed image formats.");

	// Non-negative size first, then the part inside the image; touching is no overlap.
	int64_t x0 = p_rect.position.x;
	int64_t y0 = p_rect.position.y;
	int64_t w = p_rect.size.x;
	int64_t h = p_rect.size.y;
	if (w < 0) {
		x0 += w;
		w = -w;
	}
	if (h < 0) {
		y0 += h;
		h = -h;
	}
	const int64_t x1 = MIN(x0 + w, int64_t(width));
	const int64_t y1 = MIN(y0 + h, int64_t(height));
	x0 = MAX(x0, int64_t(0));
	y0 = MAX(y0, int64_t(0));
	if (x1 <= x0 || y1 <= y0) {
		return;
	}
	const int64_t rw = x1 - x0;
	const int64_t rh = y1 - y0;

	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *p = data.ptrw();
	uint8_t *first = p + (y0 * width + x0) * ps;
	_set_color_at_ofs(first, 0, p_color);

	if (rw == width) {
		_replicate_first_pixel(first, rw * rh, ps);
	} else {
		_replicate_first_pixel(first, rw, ps);
		for (int64_t y = 1; y < rh; y++) {
			memcpy(first + y * width * ps, first, rw * ps);
		}
	}
}

/* Blits and blends */

// Clips a source rectangle and a destination position against both images; false when
// nothing is left to copy.
static bool _clip_blit(const Rect2i &p_src_rect, const Point2i &p_dest, int p_src_w, int p_src_h, int p_dst_w, int p_dst_h, Rect2i &r_src, Point2i &r_dest) {
	int64_t sx = p_src_rect.position.x;
	int64_t sy = p_src_rect.position.y;
	int64_t sw = p_src_rect.size.x;
	int64_t sh = p_src_rect.size.y;
	int64_t dx = p_dest.x;
	int64_t dy = p_dest.y;

	if (sx < 0) {
		dx -= sx;
		sw += sx;
		sx = 0;
	}
	if (sy < 0) {
		dy -= sy;
		sh += sy;
		sy = 0;
	}
	if (dx < 0) {
		sx -= dx;
		sw += dx;
		dx = 0;
	}
	if (dy < 0) {
		sy -= dy;
		sh += dy;
		dy = 0;
	}
	sw = MIN(sw, MIN(int64_t(p_src_w) - sx, int64_t(p_dst_w) - dx));
	sh = MIN(sh, MIN(int64_t(p_src_h) - sy, int64_t(p_dst_h) - dy));
	if (sw <= 0 || sh <= 0) {
		return false;
	}
	r_src = Rect2i(int(sx), int(sy), int(sw), int(sh));
	r_dest = Point2i(int(dx), int(dy));
	return true;
}

static _FORCE_INLINE_ Color _blend_over(const Color &p_src, const Color &p_dst) {
	const float a = p_src.a + p_dst.a * (1.0f - p_src.a);
	if (a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	Color out;
	out.a = a;
	for (int i = 0; i < 3; i++) {
		out[i] = (p_src[i] * p_src.a + p_dst[i] * p_dst.a * (1.0f - p_src.a)) / a;
	}
	return out;
}

void Image::blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	Rect2i src_rect;
	Point2i dest;
	if (!_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, src_rect, dest)) {
		return;
	}

	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *dst = data.ptrw();
	// Read after the write pointer: a blit from this very image sees the unique buffer.
	const uint8_t *src = p_src->data.ptr();
	const int64_t row_bytes = int64_t(src_rect.size.x) * ps;
	for (int y = 0; y < src_rect.size.y; y++) {
		const uint8_t *s = src + (int64_t(src_rect.position.y + y) * p_src->width + src_rect.position.x) * ps;
		uint8_t *d = dst + (int64_t(dest.y + y) * width + dest.x) * ps;
		memmove(d, s, row_bytes);
	}
}

void Image::blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blit_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blit_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot blit_rect in compressed image formats.");

	Rect2i src_rect;
	Point2i dest;
	if (!_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, src_rect, dest)) {
		return;
	}

	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *dst = data.ptrw();
	const uint8_t *src = p_src->data.ptr();
	for (int y = 0; y < src_rect.size.y; y++) {
		for (int x = 0; x < src_rect.size.x; x++) {
			const int sx = src_rect.position.x + x;
			const int sy = src_rect.position.y + y;
			// NaN counts as visible, like any alpha that is not 0.
			if (p_mask->get_pixel(sx, sy).a == 0.0f) {
				continue;
			}
			const uint8_t *s = src + (int64_t(sy) * p_src->width + sx) * ps;
			uint8_t *d = dst + (int64_t(dest.y + y) * width + dest.x + x) * ps;
			memmove(d, s, ps);
		}
	}
}

void Image::blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect an image: invalid source Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(format != p_src->format);

	Rect2i src_rect;
	Point2i dest;
	if (!_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, src_rect, dest)) {
		return;
	}

	for (int y = 0; y < src_rect.size.y; y++) {
		for (int x = 0; x < src_rect.size.x; x++) {
			const Color sc = p_src->get_pixel(src_rect.position.x + x, src_rect.position.y + y);
			if (sc.a == 0.0f) {
				continue;
			}
			const int dx = dest.x + x;
			const int dy = dest.y + y;
			set_pixel(dx, dy, _blend_over(sc, get_pixel(dx, dy)));
		}
	}
}

void Image::blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot blend_rect_mask an image: invalid source Image object.");
	ERR_FAIL_COND_MSG(p_mask.is_null(), "Cannot blend_rect_mask an image: invalid mask Image object.");
	const int64_t dsize = data.size();
	const int64_t srcdsize = p_src->data.size();
	const int64_t maskdsize = p_mask->data.size();
	ERR_FAIL_COND(dsize == 0);
	ERR_FAIL_COND(srcdsize == 0);
	ERR_FAIL_COND(maskdsize == 0);
	ERR_FAIL_COND_MSG(p_src->width != p_mask->width, "Source image width is different from mask width.");
	ERR_FAIL_COND_MSG(p_src->height != p_mask->height, "Source image height is different from mask height.");
	ERR_FAIL_COND(format != p_src->format);

	Rect2i src_rect;
	Point2i dest;
	if (!_clip_blit(p_src_rect, p_dest, p_src->width, p_src->height, width, height, src_rect, dest)) {
		return;
	}

	for (int y = 0; y < src_rect.size.y; y++) {
		for (int x = 0; x < src_rect.size.x; x++) {
			const int sx = src_rect.position.x + x;
			const int sy = src_rect.position.y + y;
			if (p_mask->get_pixel(sx, sy).a == 0.0f) {
				continue;
			}
			const Color sc = p_src->get_pixel(sx, sy);
			if (sc.a == 0.0f) {
				continue;
			}
			const int dx = dest.x + x;
			const int dy = dest.y + y;
			set_pixel(dx, dy, _blend_over(sc, get_pixel(dx, dy)));
		}
	}
}

Ref<Image> Image::get_region(const Rect2i &p_region) const {
	Ref<Image> img = memnew(Image(p_region.size.x, p_region.size.y, mipmaps, format));
	img->blit_rect(_self_ref(), p_region, Point2i(0, 0));
	return img;
}

/* Colour adjustment */

void Image::adjust_bcs(float p_brightness, float p_contrast, float p_saturation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot adjust_bcs in compressed image formats.");
	if (data.is_empty()) {
		return;
	}

	uint8_t *p = data.ptrw();
	const int64_t pixels = data.size() / get_format_bytes_per_pixel(format);
	for (int64_t i = 0; i < pixels; i++) {
		Color c = _get_color_at_ofs(p, uint32_t(i));
		float rgb[3];
		for (int k = 0; k < 3; k++) {
			rgb[k] = (c[k] * p_brightness - 0.5f) * p_contrast + 0.5f;
		}
		const float mean = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
		for (int k = 0; k < 3; k++) {
			c[k] = (rgb[k] - mean) * p_saturation + mean;
		}
		_set_color_at_ofs(p, uint32_t(i), c);
	}
}

/* sRGB tables */

struct SRGBTables {
	uint8_t to_linear[256];
	uint8_t to_srgb[256];

	SRGBTables() {
		for (int i = 0; i < 256; i++) {
			const double v = i / 255.0;
			const double d = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
			to_linear[i] = uint8_t(CLAMP(255.0 * d, 0.0, 255.0));
			const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
			to_srgb[i] = uint8_t(CLAMP(255.0 * e, 0.0, 255.0));
		}
		to_srgb[255] = 255;
	}
};

static const SRGBTables &_srgb_tables() {
	static const SRGBTables tables;
	return tables;
}

static void _apply_rgb_table(uint8_t *p_ptr, int64_t p_bytes, int p_ps, const uint8_t *p_table) {
	for (int64_t i = 0; i + 2 < p_bytes; i += p_ps) {
		p_ptr[i] = p_table[p_ptr[i]];
		p_ptr[i + 1] = p_table[p_ptr[i + 1]];
		p_ptr[i + 2] = p_table[p_ptr[i + 2]];
	}
}

void Image::srgb_to_linear() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	_apply_rgb_table(data.ptrw(), data.size(), get_format_bytes_per_pixel(format), _srgb_tables().to_linear);
}

void Image::linear_to_srgb() {
	if (data.is_empty()) {
		return;
	}
	ERR_FAIL_COND(format != FORMAT_RGB8 && format != FORMAT_RGBA8);
	_apply_rgb_table(data.ptrw(), data.size(), get_format_bytes_per_pixel(format), _srgb_tables().to_srgb);
}

Ref<Image> Image::rgbe_to_srgb() {
	if (data.is_empty()) {
		return Ref<Image>();
	}
	ERR_FAIL_COND_V(format != FORMAT_RGBE9995, Ref<Image>());

	Ref<Image> new_image = create_empty(width, height, false, FORMAT_RGB8);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			for (int k = 0; k < 3; k++) {
				const float v = c[k];
				c[k] = v < 0.0031308f ? 12.92f * v : float(1.055 * double(std::pow(v, 0.41666666f)) - 0.055);
			}
			new_image->set_pixel(x, y, c);
		}
	}
	if (mipmaps) {
		new_image->generate_mipmaps(false);
	}
	return new_image;
}

/* Alpha */

void Image::premultiply_alpha() {
	if (format != FORMAT_RGBA8 || data.is_empty()) {
		return;
	}
	uint8_t *p = data.ptrw();
	const int64_t pixels = int64_t(width) * height;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = p + i * 4;
		const uint32_t a = px[3];
		for (int k = 0; k < 3; k++) {
			px[k] = uint8_t((px[k] * a + 255) >> 8);
		}
	}
}

void Image::fix_alpha_edges() {
	if (format != FORMAT_RGBA8 || data.is_empty()) {
		return;
	}

	// Reads come from the untouched copy so changed pixels never feed their neighbours.
	const Vector<uint8_t> original = data;
	const uint8_t *src = original.ptr();
	uint8_t *dst = data.ptrw();

	const int alpha_threshold = 20;
	const int max_distance = 4;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const int64_t idx = (int64_t(y) * width + x) * 4;
			if (src[idx + 3] >= alpha_threshold) {
				continue;
			}
			int closest = INT32_MAX;
			const uint8_t *best = nullptr;
			const int from_y = MAX(0, y - max_distance);
			const int to_y = MIN(height - 1, y + max_distance);
			const int from_x = MAX(0, x - max_distance);
			const int to_x = MIN(width - 1, x + max_distance);
			for (int ky = from_y; ky <= to_y; ky++) {
				for (int kx = from_x; kx <= to_x; kx++) {
					const uint8_t *candidate = src + (int64_t(ky) * width + kx) * 4;
					if (candidate[3] < alpha_threshold) {
						continue;
					}
					const int dist = (kx - x) * (kx - x) + (ky - y) * (ky - y);
					if (dist < closest) {
						closest = dist;
						best = candidate;
					}
				}
			}
			if (best) {
				dst[idx] = best[0];
				dst[idx + 1] = best[1];
				dst[idx + 2] = best[2];
			}
		}
	}
}

/* Normal maps */

void Image::normal_map_to_xy() {
	convert(FORMAT_RGBA8);
	if (format != FORMAT_RGBA8 || data.is_empty()) {
		return; // The conversion reported why, or there is nothing to do.
	}
	uint8_t *p = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *px = p + i * 4;
		const uint8_t r = px[0];
		const uint8_t g = px[1];
		px[0] = g;
		px[1] = g;
		px[2] = g;
		px[3] = r;
	}
	convert(FORMAT_LA8);
}

void Image::bump_map_to_normal_map(float p_bump_scale) {
	ERR_FAIL_COND(is_compressed());
	clear_mipmaps();
	convert(FORMAT_RF);

	Vector<uint8_t> result_image;
	result_image.resize(int64_t(width) * height * 4);
	{
		const uint8_t *rp = data.ptr();
		ERR_FAIL_NULL(rp);
		uint8_t *wp = result_image.ptrw();

		auto height_at = [&](int p_x, int p_y) -> float {
			float v;
			memcpy(&v, rp + (int64_t(p_y) * width + p_x) * 4, 4);
			return v;
		};

		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const float here = height_at(x, y);
				const float right = height_at((x + 1) % width, y);
				const float below = height_at(x, (y + 1) % height);
				const float gx = (right - here) * p_bump_scale;
				const float gy = (here - below) * p_bump_scale;
				const float len = std::sqrt(gx * gx + gy * gy + 1.0f);
				const float n[3] = { -gx / len, -gy / len, 1.0f / len };
				uint8_t *out = wp + (int64_t(y) * width + x) * 4;
				for (int k = 0; k < 3; k++) {
					const double v = std::trunc(double(n[k]) * 127.5 + 127.5);
					out[k] = v > 0.0 ? uint8_t(MIN(v, 255.0)) : 0; // NaN heights give 0.
				}
				out[3] = 255;
			}
		}
	}

	format = FORMAT_RGBA8;
	data = result_image;
	mipmaps = false;
}
