// Pixel access and conversion between the uncompressed formats of Image. Conversions
// inside one format family run as typed loops over raw components; only conversions
// across families go through Color.

#include "core/io/image.h"

#include "core/variant/variant.h"

/* Value mappings */

// 8-bit write: truncation of the clamped product, never rounding (NaN stores 0).
static _FORCE_INLINE_ uint8_t _to_u8(float p_c) {
	const double v = double(p_c) * 255.0;
	if (!(v > 0.0)) {
		return 0;
	}
	if (v >= 255.0) {
		return 255;
	}
	return uint8_t(v);
}

// Truncation of p_c * p_max clamped to 0 .. p_max (NaN stores 0).
static _FORCE_INLINE_ uint32_t _to_bits(float p_c, uint32_t p_max) {
	const double v = double(p_c) * double(p_max);
	if (!(v > 0.0)) {
		return 0;
	}
	if (v >= double(p_max)) {
		return p_max;
	}
	return uint32_t(v);
}

static _FORCE_INLINE_ float _from_u8(uint32_t p_v) {
	return float(p_v / 255.0);
}

static _FORCE_INLINE_ float _as_float(uint32_t p_bits) {
	float f;
	memcpy(&f, &p_bits, sizeof(f));
	return f;
}

static _FORCE_INLINE_ uint32_t _as_bits(float p_f) {
	uint32_t b;
	memcpy(&b, &p_f, sizeof(b));
	return b;
}

uint32_t Image::encode_rgbe9995(float p_r, float p_g, float p_b) {
	const float max_value = 65408.0f; // 511 / 512 * 2^16, the largest encodable value.
	// Written so that NaN clamps to 0.
	const float r = p_r > 0.0f ? MIN(p_r, max_value) : 0.0f;
	const float g = p_g > 0.0f ? MIN(p_g, max_value) : 0.0f;
	const float b = p_b > 0.0f ? MIN(p_b, max_value) : 0.0f;

	const float m = MAX(r, MAX(g, MAX(b, 1.0f / 65536.0f)));
	// The power of two that puts m's leading 9 bits at the bottom of the mantissa;
	// the addition carries once more when those bits would round up.
	const float p = _as_float((_as_bits(m) + 0x07804000u) & 0x7F800000u);

	return (_as_bits(b + p) << 18) | (_as_bits(g + p) << 9) | ((_as_bits(p) << 4) + 0x10000000u) | (_as_bits(r + p) & 0x1FFu);
}

static _FORCE_INLINE_ uint16_t _read16(const uint8_t *p_ptr) {
	return uint16_t(p_ptr[0] | (p_ptr[1] << 8));
}

static _FORCE_INLINE_ void _write16(uint8_t *p_ptr, uint16_t p_v) {
	p_ptr[0] = uint8_t(p_v & 0xFF);
	p_ptr[1] = uint8_t(p_v >> 8);
}

static _FORCE_INLINE_ uint32_t _read32(const uint8_t *p_ptr) {
	return uint32_t(p_ptr[0]) | (uint32_t(p_ptr[1]) << 8) | (uint32_t(p_ptr[2]) << 16) | (uint32_t(p_ptr[3]) << 24);
}

static _FORCE_INLINE_ void _write32(uint8_t *p_ptr, uint32_t p_v) {
	p_ptr[0] = uint8_t(p_v & 0xFF);
	p_ptr[1] = uint8_t((p_v >> 8) & 0xFF);
	p_ptr[2] = uint8_t((p_v >> 16) & 0xFF);
	p_ptr[3] = uint8_t(p_v >> 24);
}

static _FORCE_INLINE_ float _readf(const uint8_t *p_ptr) {
	return _as_float(_read32(p_ptr));
}

static _FORCE_INLINE_ void _writef(uint8_t *p_ptr, float p_v) {
	_write32(p_ptr, _as_bits(p_v));
}

// One pixel of an uncompressed format; false for a block format.
static bool _read_pixel(Image::Format p_format, const uint8_t *p_ptr, uint32_t p_ofs, Color &r_color) {
	const uint8_t *p = p_ptr + uint64_t(p_ofs) * Image::get_format_bytes_per_pixel(p_format);
	switch (p_format) {
		case Image::FORMAT_L8: {
			const float l = _from_u8(p[0]);
			r_color = Color(l, l, l, 1);
		} break;
		case Image::FORMAT_LA8: {
			const float l = _from_u8(p[0]);
			r_color = Color(l, l, l, _from_u8(p[1]));
		} break;
		case Image::FORMAT_R8:
			r_color = Color(_from_u8(p[0]), 0, 0, 1);
			break;
		case Image::FORMAT_RG8:
			r_color = Color(_from_u8(p[0]), _from_u8(p[1]), 0, 1);
			break;
		case Image::FORMAT_RGB8:
			r_color = Color(_from_u8(p[0]), _from_u8(p[1]), _from_u8(p[2]), 1);
			break;
		case Image::FORMAT_RGBA8:
			r_color = Color(_from_u8(p[0]), _from_u8(p[1]), _from_u8(p[2]), _from_u8(p[3]));
			break;
		case Image::FORMAT_RGBA4444: {
			const uint16_t u = _read16(p);
			r_color = Color(float(((u >> 12) & 0xF) / 15.0), float(((u >> 8) & 0xF) / 15.0), float(((u >> 4) & 0xF) / 15.0), float((u & 0xF) / 15.0));
		} break;
		case Image::FORMAT_RGB565: {
			const uint16_t u = _read16(p);
			r_color = Color(float(((u >> 11) & 0x1F) / 31.0), float(((u >> 5) & 0x3F) / 63.0), float((u & 0x1F) / 31.0), 1);
		} break;
		case Image::FORMAT_RF:
			r_color = Color(_readf(p), 0, 0, 1);
			break;
		case Image::FORMAT_RGF:
			r_color = Color(_readf(p), _readf(p + 4), 0, 1);
			break;
		case Image::FORMAT_RGBF:
			r_color = Color(_readf(p), _readf(p + 4), _readf(p + 8), 1);
			break;
		case Image::FORMAT_RGBAF:
			r_color = Color(_readf(p), _readf(p + 4), _readf(p + 8), _readf(p + 12));
			break;
		case Image::FORMAT_RH:
			r_color = Color(Image::half_to_float(_read16(p)), 0, 0, 1);
			break;
		case Image::FORMAT_RGH:
			r_color = Color(Image::half_to_float(_read16(p)), Image::half_to_float(_read16(p + 2)), 0, 1);
			break;
		case Image::FORMAT_RGBH:
			r_color = Color(Image::half_to_float(_read16(p)), Image::half_to_float(_read16(p + 2)), Image::half_to_float(_read16(p + 4)), 1);
			break;
		case Image::FORMAT_RGBAH:
			r_color = Color(Image::half_to_float(_read16(p)), Image::half_to_float(_read16(p + 2)), Image::half_to_float(_read16(p + 4)), Image::half_to_float(_read16(p + 6)));
			break;
		case Image::FORMAT_RGBE9995:
			r_color = Color::from_rgbe9995(_read32(p));
			break;
		default:
			return false;
	}
	return true;
}

static bool _write_pixel(Image::Format p_format, uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	uint8_t *p = p_ptr + uint64_t(p_ofs) * Image::get_format_bytes_per_pixel(p_format);
	switch (p_format) {
		case Image::FORMAT_L8:
			p[0] = _to_u8(p_color.get_v());
			break;
		case Image::FORMAT_LA8:
			p[0] = _to_u8(p_color.get_v());
			p[1] = _to_u8(p_color.a);
			break;
		case Image::FORMAT_R8:
			p[0] = _to_u8(p_color.r);
			break;
		case Image::FORMAT_RG8:
			p[0] = _to_u8(p_color.r);
			p[1] = _to_u8(p_color.g);
			break;
		case Image::FORMAT_RGB8:
			p[0] = _to_u8(p_color.r);
			p[1] = _to_u8(p_color.g);
			p[2] = _to_u8(p_color.b);
			break;
		case Image::FORMAT_RGBA8:
			p[0] = _to_u8(p_color.r);
			p[1] = _to_u8(p_color.g);
			p[2] = _to_u8(p_color.b);
			p[3] = _to_u8(p_color.a);
			break;
		case Image::FORMAT_RGBA4444: {
			const uint32_t u = (_to_bits(p_color.r, 15) << 12) | (_to_bits(p_color.g, 15) << 8) | (_to_bits(p_color.b, 15) << 4) | _to_bits(p_color.a, 15);
			_write16(p, uint16_t(u));
		} break;
		case Image::FORMAT_RGB565: {
			const uint32_t u = (_to_bits(p_color.r, 31) << 11) | (_to_bits(p_color.g, 63) << 5) | _to_bits(p_color.b, 31);
			_write16(p, uint16_t(u));
		} break;
		case Image::FORMAT_RF:
			_writef(p, p_color.r);
			break;
		case Image::FORMAT_RGF:
			_writef(p, p_color.r);
			_writef(p + 4, p_color.g);
			break;
		case Image::FORMAT_RGBF:
			_writef(p, p_color.r);
			_writef(p + 4, p_color.g);
			_writef(p + 8, p_color.b);
			break;
		case Image::FORMAT_RGBAF:
			_writef(p, p_color.r);
			_writef(p + 4, p_color.g);
			_writef(p + 8, p_color.b);
			_writef(p + 12, p_color.a);
			break;
		case Image::FORMAT_RH:
			_write16(p, Image::float_to_half(p_color.r));
			break;
		case Image::FORMAT_RGH:
			_write16(p, Image::float_to_half(p_color.r));
			_write16(p + 2, Image::float_to_half(p_color.g));
			break;
		case Image::FORMAT_RGBH:
			_write16(p, Image::float_to_half(p_color.r));
			_write16(p + 2, Image::float_to_half(p_color.g));
			_write16(p + 4, Image::float_to_half(p_color.b));
			break;
		case Image::FORMAT_RGBAH:
			_write16(p, Image::float_to_half(p_color.r));
			_write16(p + 2, Image::float_to_half(p_color.g));
			_write16(p + 4, Image::float_to_half(p_color.b));
			_write16(p + 6, Image::float_to_half(p_color.a));
			break;
		case Image::FORMAT_RGBE9995:
			_write32(p, Image::encode_rgbe9995(p_color.r, p_color.g, p_color.b));
			break;
		default:
			return false;
	}
	return true;
}

Color Image::_get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const {
	Color c;
	if (!_read_pixel(format, p_ptr, p_ofs, c)) {
		ERR_FAIL_V_MSG(Color(0, 0, 0, 1), "Can't get_pixel() on compressed image, sorry.");
	}
	return c;
}

void Image::_set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color) {
	if (!_write_pixel(format, p_ptr, p_ofs, p_color)) {
		ERR_FAIL_MSG("Can't set_pixel() on compressed image, sorry.");
	}
}

Color Image::get_pixel(int p_x, int p_y) const {
	ERR_FAIL_INDEX_V(p_x, width, Color());
	ERR_FAIL_INDEX_V(p_y, height, Color());
	const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
	return _get_color_at_ofs(data.ptr(), ofs);
}

void Image::set_pixel(int p_x, int p_y, const Color &p_color) {
	ERR_FAIL_INDEX(p_x, width);
	ERR_FAIL_INDEX(p_y, height);
	const uint32_t ofs = uint32_t(p_y) * uint32_t(width) + uint32_t(p_x);
	_set_color_at_ofs(data.ptrw(), ofs, p_color);
}

/* Direct conversion inside a family */

struct Format8Traits {
	int channels;
	bool gray;
	bool alpha;
};

static constexpr Format8Traits format8_traits[6] = {
	{ 1, true, false }, // L8
	{ 2, true, true }, // LA8
	{ 1, false, false }, // R8
	{ 2, false, false }, // RG8
	{ 3, false, false }, // RGB8
	{ 4, false, true }, // RGBA8
};

static _FORCE_INLINE_ uint8_t _luma8(uint32_t p_r, uint32_t p_g, uint32_t p_b) {
	return uint8_t((13938 * p_r + 46869 * p_g + 4729 * p_b + 32768) >> 16);
}

template <int S, int D>
static void _convert_8bit(const uint8_t *p_src, uint8_t *p_dst, uint64_t p_pixels) {
	constexpr Format8Traits st = format8_traits[S];
	constexpr Format8Traits dt = format8_traits[D];
	constexpr int s_colors = st.gray ? 1 : (st.alpha ? st.channels - 1 : st.channels);
	constexpr int d_colors = dt.gray ? 1 : (dt.alpha ? dt.channels - 1 : dt.channels);

	for (uint64_t i = 0; i < p_pixels; i++) {
		const uint8_t *s = p_src + i * st.channels;
		uint8_t *d = p_dst + i * dt.channels;
		if constexpr (dt.gray) {
			if constexpr (st.gray) {
				d[0] = s[0];
			} else {
				const uint32_t r = s[0];
				const uint32_t g = s_colors > 1 ? s[s_colors > 1 ? 1 : 0] : 0;
				const uint32_t b = s_colors > 2 ? s[s_colors > 2 ? 2 : 0] : 0;
				d[0] = _luma8(r, g, b);
			}
		} else {
			for (int c = 0; c < d_colors; c++) {
				if constexpr (st.gray) {
					d[c] = s[0];
				} else {
					d[c] = c < s_colors ? s[c] : 0;
				}
			}
		}
		if constexpr (dt.alpha) {
			if constexpr (st.alpha) {
				d[dt.channels - 1] = s[st.channels - 1];
			} else {
				d[dt.channels - 1] = 255;
			}
		}
	}
}

template <int S>
static void _convert_8bit_to(int p_dst, const uint8_t *p_src, uint8_t *p_dst_ptr, uint64_t p_pixels) {
	switch (p_dst) {
		case 0:
			_convert_8bit<S, 0>(p_src, p_dst_ptr, p_pixels);
			break;
		case 1:
			_convert_8bit<S, 1>(p_src, p_dst_ptr, p_pixels);
			break;
		case 2:
			_convert_8bit<S, 2>(p_src, p_dst_ptr, p_pixels);
			break;
		case 3:
			_convert_8bit<S, 3>(p_src, p_dst_ptr, p_pixels);
			break;
		case 4:
			_convert_8bit<S, 4>(p_src, p_dst_ptr, p_pixels);
			break;
		case 5:
			_convert_8bit<S, 5>(p_src, p_dst_ptr, p_pixels);
			break;
	}
}

static void _convert_8bit_dispatch(int p_src, int p_dst, const uint8_t *p_src_ptr, uint8_t *p_dst_ptr, uint64_t p_pixels) {
	switch (p_src) {
		case 0:
			_convert_8bit_to<0>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
		case 1:
			_convert_8bit_to<1>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
		case 2:
			_convert_8bit_to<2>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
		case 3:
			_convert_8bit_to<3>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
		case 4:
			_convert_8bit_to<4>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
		case 5:
			_convert_8bit_to<5>(p_dst, p_src_ptr, p_dst_ptr, p_pixels);
			break;
	}
}

// Float and half families: components by position; missing colour is 0 and a missing
// alpha (always the fourth component) is one.
template <typename T>
static void _convert_components(const uint8_t *p_src, uint8_t *p_dst, uint64_t p_pixels, int p_src_channels, int p_dst_channels, T p_one) {
	const T *s = reinterpret_cast<const T *>(p_src);
	T *d = reinterpret_cast<T *>(p_dst);
	for (uint64_t i = 0; i < p_pixels; i++) {
		for (int c = 0; c < p_dst_channels; c++) {
			if (c < p_src_channels) {
				d[c] = s[c];
			} else {
				d[c] = c == 3 ? p_one : T(0);
			}
		}
		s += p_src_channels;
		d += p_dst_channels;
	}
}

void Image::convert(Format p_new_format) {
	ERR_FAIL_INDEX_MSG(p_new_format, FORMAT_MAX, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", (int)p_new_format));

	if (data.is_empty() || p_new_format == format) {
		return;
	}

	ERR_FAIL_COND_MSG(is_format_compressed(format) || is_format_compressed(p_new_format), "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");

	Ref<Image> new_img = memnew(Image(width, height, mipmaps, p_new_format));
	ERR_FAIL_COND(new_img->is_empty());

	const int levels = get_mipmap_count() + 1;
	const uint8_t *src = data.ptr();
	uint8_t *dst = new_img->data.ptrw();

	const bool src_8bit = format <= FORMAT_RGBA8;
	const bool dst_8bit = p_new_format <= FORMAT_RGBA8;
	const bool src_float = format >= FORMAT_RF && format <= FORMAT_RGBAF;
	const bool dst_float = p_new_format >= FORMAT_RF && p_new_format <= FORMAT_RGBAF;
	const bool src_half = format >= FORMAT_RH && format <= FORMAT_RGBAH;
	const bool dst_half = p_new_format >= FORMAT_RH && p_new_format <= FORMAT_RGBAH;

	for (int i = 0; i < levels; i++) {
		int64_t ofs = 0;
		int64_t size = 0;
		int w = 0;
		int h = 0;
		get_mipmap_range_and_dimensions(i, ofs, size, w, h);
		int64_t dst_ofs = 0;
		int64_t dst_size = 0;
		new_img->get_mipmap_range(i, dst_ofs, dst_size);
		const uint64_t pixels = uint64_t(w) * uint64_t(h);

		if (src_8bit && dst_8bit) {
			_convert_8bit_dispatch(format, p_new_format, src + ofs, dst + dst_ofs, pixels);
		} else if (src_float && dst_float) {
			_convert_components<float>(src + ofs, dst + dst_ofs, pixels, format - FORMAT_RF + 1, p_new_format - FORMAT_RF + 1, 1.0f);
		} else if (src_half && dst_half) {
			_convert_components<uint16_t>(src + ofs, dst + dst_ofs, pixels, format - FORMAT_RH + 1, p_new_format - FORMAT_RH + 1, uint16_t(0x3C00));
		} else {
			for (uint64_t px = 0; px < pixels; px++) {
				Color c;
				_read_pixel(format, src + ofs, uint32_t(px), c);
				_write_pixel(p_new_format, dst + dst_ofs, uint32_t(px), c);
			}
		}
	}

	_copy_internals_from(*new_img.ptr());
}

/* Channel shuffles of RGBA8 */

void Image::convert_rgba8_to_bgra8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *p = w + i * 4;
		SWAP(p[0], p[2]);
	}
}

void Image::convert_ra_rgba8_to_rg() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *p = w + i * 4;
		p[1] = p[3];
		p[2] = 0;
		p[3] = 255;
	}
}

void Image::convert_rg_to_ra_rgba8() {
	ERR_FAIL_COND(format != FORMAT_RGBA8);
	ERR_FAIL_COND(data.is_empty());
	uint8_t *w = data.ptrw();
	const int64_t pixels = data.size() / 4;
	for (int64_t i = 0; i < pixels; i++) {
		uint8_t *p = w + i * 4;
		p[3] = p[1];
		p[1] = 0;
		p[2] = 0;
	}
}

Ref<Image> Image::get_mipmap_image(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, Ref<Image>());
	int64_t ofs = 0;
	int64_t size = 0;
	int w = 0;
	int h = 0;
	get_mipmap_range_and_dimensions(p_mipmap, ofs, size, w, h);

	Vector<uint8_t> level;
	level.resize(size);
	memcpy(level.ptrw(), data.ptr() + ofs, size);
	return memnew(Image(w, h, false, format, level));
}

void Image::clear_pixels() {
	if (data.is_empty()) {
		return;
	}
	memset(data.ptrw(), 0, data.size());
}
