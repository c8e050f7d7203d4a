#pragma once

// Colour as red, green, blue and alpha floats. Channels are nominally in [0, 1] but
// nothing limits them; only the operations that say so clamp.

#include "core/math/math_funcs.h"

class String;

struct Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4];
	};

	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;
	String to_html(bool p_alpha = true) const;
	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	void set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	bool operator==(const Color &p_color) const { return (r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a); }
	bool operator!=(const Color &p_color) const { return (r != p_color.r || g != p_color.g || b != p_color.b || a != p_color.a); }

	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	void operator+=(const Color &p_color) {
		r = r + p_color.r;
		g = g + p_color.g;
		b = b + p_color.b;
		a = a + p_color.a;
	}
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	void operator-=(const Color &p_color) {
		r = r - p_color.r;
		g = g - p_color.g;
		b = b - p_color.b;
		a = a - p_color.a;
	}
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	void operator*=(const Color &p_color) {
		r = r * p_color.r;
		g = g * p_color.g;
		b = b * p_color.b;
		a = a * p_color.a;
	}
	void operator*=(float p_scalar) {
		r = r * p_scalar;
		g = g * p_scalar;
		b = b * p_scalar;
		a = a * p_scalar;
	}
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	void operator/=(const Color &p_color) {
		r = r / p_color.r;
		g = g / p_color.g;
		b = b / p_color.b;
		a = a / p_color.a;
	}
	void operator/=(float p_scalar) {
		r = r / p_scalar;
		g = g / p_scalar;
		b = b / p_scalar;
		a = a / p_scalar;
	}

	bool is_equal_approx(const Color &p_color) const;
	bool is_same(const Color &p_color) const;

	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	void invert();
	Color inverted() const;

	_FORCE_INLINE_ float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

	_FORCE_INLINE_ Color lerp(const Color &p_to, float p_weight) const {
		Color res = *this;
		res.r = Math::lerp(res.r, p_to.r, p_weight);
		res.g = Math::lerp(res.g, p_to.g, p_weight);
		res.b = Math::lerp(res.b, p_to.b, p_weight);
		res.a = Math::lerp(res.a, p_to.a, p_weight);
		return res;
	}

	_FORCE_INLINE_ Color darkened(float p_amount) const {
		Color res = *this;
		res.r = res.r * (1.0f - p_amount);
		res.g = res.g * (1.0f - p_amount);
		res.b = res.b * (1.0f - p_amount);
		return res;
	}

	_FORCE_INLINE_ Color lightened(float p_amount) const {
		Color res = *this;
		res.r = res.r + (1.0f - res.r) * p_amount;
		res.g = res.g + (1.0f - res.g) * p_amount;
		res.b = res.b + (1.0f - res.b) * p_amount;
		return res;
	}

	// Source-over compositing of p_over on top of this colour.
	_FORCE_INLINE_ Color blend(const Color &p_over) const {
		Color res;
		float sa = 1.0f - p_over.a;
		res.a = a * sa + p_over.a;
		if (res.a == 0) {
			return Color(0, 0, 0, 0);
		} else {
			res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
			res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
			res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
		}
		return res;
	}

	_FORCE_INLINE_ Color srgb_to_linear() const {
		return Color(
				r < 0.04045f ? r * 0.07739938f : Math::pow((float)(((double)r + 0.055) * 0.94786729857819907), 2.4f),
				g < 0.04045f ? g * 0.07739938f : Math::pow((float)(((double)g + 0.055) * 0.94786729857819907), 2.4f),
				b < 0.04045f ? b * 0.07739938f : Math::pow((float)(((double)b + 0.055) * 0.94786729857819907), 2.4f),
				a);
	}
	_FORCE_INLINE_ Color linear_to_srgb() const {
		return Color(
				r < 0.0031308f ? 12.92f * r : (float)(1.055 * (double)Math::pow(r, 0.41666666f) - 0.055),
				g < 0.0031308f ? 12.92f * g : (float)(1.055 * (double)Math::pow(g, 0.41666666f) - 0.055),
				b < 0.0031308f ? 12.92f * b : (float)(1.055 * (double)Math::pow(b, 0.41666666f) - 0.055),
				a);
	}

	static Color hex(uint32_t p_hex);
	static Color hex64(uint64_t p_hex);
	static Color html(const String &p_rgba);
	static bool html_is_valid(const String &p_color);
	static Color named(const String &p_name);
	static Color named(const String &p_name, const Color &p_default);
	static int find_named_color(const String &p_name);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);
	static Color from_string(const String &p_string, const Color &p_default);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_rgbe9995(uint32_t p_rgbe);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);

	// Lexicographic: r, then g, then b, then a.
	_FORCE_INLINE_ bool operator<(const Color &p_color) const {
		if (r == p_color.r) {
			if (g == p_color.g) {
				if (b == p_color.b) {
					return (a < p_color.a);
				} else {
					return (b < p_color.b);
				}
			} else {
				return g < p_color.g;
			}
		} else {
			return r < p_color.r;
		}
	}

	operator String() const;

	// 8-bit forms of the channels, for the script members.
	_FORCE_INLINE_ int32_t get_r8() const { return Math::truncate_to_int32(Math::round(r * 255.0f)); }
	_FORCE_INLINE_ int32_t get_g8() const { return Math::truncate_to_int32(Math::round(g * 255.0f)); }
	_FORCE_INLINE_ int32_t get_b8() const { return Math::truncate_to_int32(Math::round(b * 255.0f)); }
	_FORCE_INLINE_ int32_t get_a8() const { return Math::truncate_to_int32(Math::round(a * 255.0f)); }
	_FORCE_INLINE_ void set_r8(int32_t r8) { r = (float)r8 / 255.0f; }
	_FORCE_INLINE_ void set_g8(int32_t g8) { g = (float)g8 / 255.0f; }
	_FORCE_INLINE_ void set_b8(int32_t b8) { b = (float)b8 / 255.0f; }
	_FORCE_INLINE_ void set_a8(int32_t a8) { a = (float)a8 / 255.0f; }

	_FORCE_INLINE_ void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	_FORCE_INLINE_ void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	_FORCE_INLINE_ void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }
	_FORCE_INLINE_ void set_ok_hsl_h(float p_h) { set_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a); }
	_FORCE_INLINE_ void set_ok_hsl_s(float p_s) { set_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a); }
	_FORCE_INLINE_ void set_ok_hsl_l(float p_l) { set_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a); }

	constexpr Color() :
			r(0), g(0), b(0), a(1) {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(float p_r, float p_g, float p_b) :
			r(p_r), g(p_g), b(p_b), a(1) {}

	// HTML code when valid, else a named colour (reporting an unknown name).
	Color(const String &p_code);
};

_FORCE_INLINE_ Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}
