#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/math/vector2.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cfloat>

// Packs four channels, the first in the highest bits, each rounded to the width of C; the
// truncating cast keeps out-of-range channels wrapping the way they always have.
template <typename P, typename C>
static _FORCE_INLINE_ P _pack_channels(float p_c0, float p_c1, float p_c2, float p_c3) {
	constexpr int bits = sizeof(C) * 8;
	constexpr float scale = (float)((1u << bits) - 1);
	P c = (C)Math::truncate_to_int32(Math::round(p_c0 * scale));
	c <<= bits;
	c |= (C)Math::truncate_to_int32(Math::round(p_c1 * scale));
	c <<= bits;
	c |= (C)Math::truncate_to_int32(Math::round(p_c2 * scale));
	c <<= bits;
	c |= (C)Math::truncate_to_int32(Math::round(p_c3 * scale));
	return c;
}

uint32_t Color::to_argb32() const {
	return _pack_channels<uint32_t, uint8_t>(a, r, g, b);
}

uint32_t Color::to_abgr32() const {
	return _pack_channels<uint32_t, uint8_t>(a, b, g, r);
}

uint32_t Color::to_rgba32() const {
	return _pack_channels<uint32_t, uint8_t>(r, g, b, a);
}

uint64_t Color::to_abgr64() const {
	return _pack_channels<uint64_t, uint16_t>(a, b, g, r);
}

uint64_t Color::to_argb64() const {
	return _pack_channels<uint64_t, uint16_t>(a, r, g, b);
}

uint64_t Color::to_rgba64() const {
	return _pack_channels<uint64_t, uint16_t>(r, g, b, a);
}

static String _to_hex(float p_val) {
	int v = Math::truncate_to_int32(Math::round(p_val * 255.0f));
	v = CLAMP(v, 0, 255);
	static const char digits[] = "0123456789abcdef";
	const char32_t text[3] = { (char32_t)digits[(v >> 4) & 0xF], (char32_t)digits[v & 0xF], 0 };
	return String(text);
}

String Color::to_html(bool p_alpha) const {
	String txt;
	txt += _to_hex(r);
	txt += _to_hex(g);
	txt += _to_hex(b);
	if (p_alpha) {
		txt += _to_hex(a);
	}
	return txt;
}

float Color::get_h() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	float delta = max - min;

	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta; // Between yellow and magenta.
	} else if (g == max) {
		h = 2 + (b - r) / delta; // Between cyan and yellow.
	} else {
		h = 4 + (r - g) / delta; // Between magenta and cyan.
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}

	return h;
}

float Color::get_s() const {
	float min = MIN(r, g);
	min = MIN(min, b);
	float max = MAX(r, g);
	max = MAX(max, b);

	float delta = max - min;

	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	float max = MAX(r, g);
	max = MAX(max, b);
	return max;
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	int i;
	float f, p, q, t;
	a = p_alpha;

	if (p_s == 0.0f) {
		// Achromatic (gray).
		r = g = b = p_v;
		return;
	}

	p_h *= 6.0f;
	p_h = Math::fmod(p_h, 6.0f);
	i = Math::truncate_to_int32(Math::floor(p_h));

	f = p_h - i;
	p = p_v * (1.0f - p_s);
	q = p_v * (1.0f - p_s * f);
	t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0: // Red is the dominant color.
			r = p_v;
			g = t;
			b = p;
			break;
		case 1: // Green is the dominant color.
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3: // Blue is the dominant color.
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default: // (5) Red is the dominant color.
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) && Math::is_same(a, p_color.a);
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	return Color(
			Vector2::clamp_of(r, p_min.r, p_max.r),
			Vector2::clamp_of(g, p_min.g, p_max.g),
			Vector2::clamp_of(b, p_min.b, p_max.b),
			Vector2::clamp_of(a, p_min.a, p_max.a));
}

void Color::invert() {
	r = 1.0f - r;
	g = 1.0f - g;
	b = 1.0f - b;
}

Color Color::inverted() const {
	Color c = *this;
	c.invert();
	return c;
}

Color Color::hex(uint32_t p_hex) {
	float a = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float b = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float g = (p_hex & 0xFF) / 255.0f;
	p_hex >>= 8;
	float r = (p_hex & 0xFF) / 255.0f;

	return Color(r, g, b, a);
}

Color Color::hex64(uint64_t p_hex) {
	float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	float r = (p_hex & 0xFFFF) / 65535.0f;

	return Color(r, g, b, a);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	float r = p_rgbe & 0x1ff;
	float g = (p_rgbe >> 9) & 0x1ff;
	float b = (p_rgbe >> 18) & 0x1ff;
	float e = (p_rgbe >> 27);
	float m = Math::pow(2.0f, e - 15.0f - 9.0f);

	float rd = r * m;
	float gd = g * m;
	float bd = b * m;

	return Color(rd, gd, bd, 1.0f);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color((float)p_r8 / 255.0f, (float)p_g8 / 255.0f, (float)p_b8 / 255.0f, (float)p_a8 / 255.0f);
}

// Value of one hexadecimal digit, or -1.
static int _parse_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return (int)(p_char - '0');
	} else if (p_char >= 'a' && p_char <= 'f') {
		return (int)(p_char + 10 - 'a');
	} else if (p_char >= 'A' && p_char <= 'F') {
		return (int)(p_char + 10 - 'A');
	}
	return -1;
}

Color Color::html(const String &p_rgba) {
	String color = p_rgba;
	if (color.length() == 0) {
		return Color();
	}
	if (color[0] == '#') {
		color = color.substr(1);
	}

	// Three or four digits mean one digit per channel.
	const int len = color.length();
	const bool is_shorthand = len < 5;
	bool alpha = false;

	if (len == 8) {
		alpha = true;
	} else if (len == 6) {
		alpha = false;
	} else if (len == 4) {
		alpha = true;
	} else if (len == 3) {
		alpha = false;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const int channels = alpha ? 4 : 3;
	const int digits = is_shorthand ? 1 : 2;
	float values[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
	for (int i = 0; i < channels; i++) {
		int value = 0;
		for (int j = 0; j < digits; j++) {
			int digit = _parse_hex_digit(color[i * digits + j]);
			if (digit < 0) {
				ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
			}
			value = value * 16 + digit;
		}
		values[i] = is_shorthand ? (float)value / 15.0f : (float)value / 255.0f;
	}

	return Color(values[0], values[1], values[2], values[3]);
}

bool Color::html_is_valid(const String &p_color) {
	String color = p_color;

	if (color.length() == 0) {
		return false;
	}
	if (color[0] == '#') {
		color = color.substr(1);
	}

	// Check if the amount of hex digits is valid.
	int len = color.length();
	if (!(len == 3 || len == 4 || len == 6 || len == 8)) {
		return false;
	}

	// Check if each hex digit is valid.
	for (int i = 0; i < len; i++) {
		if (_parse_hex_digit(color[i]) == -1) {
			return false;
		}
	}

	return true;
}

namespace {
struct NamedColor {
	const char *name;
	uint8_t r, g, b, a;
};

// Sorted by name with the underscores ignored, so a binary search over the names without
// underscores finds an entry.
const NamedColor named_colors[] = {
	{ "ALICE_BLUE", 240, 248, 255, 255 },
	{ "ANTIQUE_WHITE", 250, 235, 215, 255 },
	{ "AQUA", 0, 255, 255, 255 },
	{ "AQUAMARINE", 127, 255, 212, 255 },
	{ "AZURE", 240, 255, 255, 255 },
	{ "BEIGE", 245, 245, 220, 255 },
	{ "BISQUE", 255, 228, 196, 255 },
	{ "BLACK", 0, 0, 0, 255 },
	{ "BLANCHED_ALMOND", 255, 235, 205, 255 },
	{ "BLUE", 0, 0, 255, 255 },
	{ "BLUE_VIOLET", 138, 43, 226, 255 },
	{ "BROWN", 165, 42, 42, 255 },
	{ "BURLYWOOD", 222, 184, 135, 255 },
	{ "CADET_BLUE", 95, 158, 160, 255 },
	{ "CHARTREUSE", 127, 255, 0, 255 },
	{ "CHOCOLATE", 210, 105, 30, 255 },
	{ "CORAL", 255, 127, 80, 255 },
	{ "CORNFLOWER_BLUE", 100, 149, 237, 255 },
	{ "CORNSILK", 255, 248, 220, 255 },
	{ "CRIMSON", 220, 20, 60, 255 },
	{ "CYAN", 0, 255, 255, 255 },
	{ "DARK_BLUE", 0, 0, 139, 255 },
	{ "DARK_CYAN", 0, 139, 139, 255 },
	{ "DARK_GOLDENROD", 184, 134, 11, 255 },
	{ "DARK_GRAY", 169, 169, 169, 255 },
	{ "DARK_GREEN", 0, 100, 0, 255 },
	{ "DARK_KHAKI", 189, 183, 107, 255 },
	{ "DARK_MAGENTA", 139, 0, 139, 255 },
	{ "DARK_OLIVE_GREEN", 85, 107, 47, 255 },
	{ "DARK_ORANGE", 255, 140, 0, 255 },
	{ "DARK_ORCHID", 153, 50, 204, 255 },
	{ "DARK_RED", 139, 0, 0, 255 },
	{ "DARK_SALMON", 233, 150, 122, 255 },
	{ "DARK_SEA_GREEN", 143, 188, 143, 255 },
	{ "DARK_SLATE_BLUE", 72, 61, 139, 255 },
	{ "DARK_SLATE_GRAY", 47, 79, 79, 255 },
	{ "DARK_TURQUOISE", 0, 206, 209, 255 },
	{ "DARK_VIOLET", 148, 0, 211, 255 },
	{ "DEEP_PINK", 255, 20, 147, 255 },
	{ "DEEP_SKY_BLUE", 0, 191, 255, 255 },
	{ "DIM_GRAY", 105, 105, 105, 255 },
	{ "DODGER_BLUE", 30, 144, 255, 255 },
	{ "FIREBRICK", 178, 34, 34, 255 },
	{ "FLORAL_WHITE", 255, 250, 240, 255 },
	{ "FOREST_GREEN", 34, 139, 34, 255 },
	{ "FUCHSIA", 255, 0, 255, 255 },
	{ "GAINSBORO", 220, 220, 220, 255 },
	{ "GHOST_WHITE", 248, 248, 255, 255 },
	{ "GOLD", 255, 215, 0, 255 },
	{ "GOLDENROD", 218, 165, 32, 255 },
	{ "GRAY", 190, 190, 190, 255 },
	{ "GREEN", 0, 255, 0, 255 },
	{ "GREEN_YELLOW", 173, 255, 47, 255 },
	{ "HONEYDEW", 240, 255, 240, 255 },
	{ "HOT_PINK", 255, 105, 180, 255 },
	{ "INDIAN_RED", 205, 92, 92, 255 },
	{ "INDIGO", 75, 0, 130, 255 },
	{ "IVORY", 255, 255, 240, 255 },
	{ "KHAKI", 240, 230, 140, 255 },
	{ "LAVENDER", 230, 230, 250, 255 },
	{ "LAVENDER_BLUSH", 255, 240, 245, 255 },
	{ "LAWN_GREEN", 124, 252, 0, 255 },
	{ "LEMON_CHIFFON", 255, 250, 205, 255 },
	{ "LIGHT_BLUE", 173, 216, 230, 255 },
	{ "LIGHT_CORAL", 240, 128, 128, 255 },
	{ "LIGHT_CYAN", 224, 255, 255, 255 },
	{ "LIGHT_GOLDENROD", 250, 250, 210, 255 },
	{ "LIGHT_GRAY", 211, 211, 211, 255 },
	{ "LIGHT_GREEN", 144, 238, 144, 255 },
	{ "LIGHT_PINK", 255, 182, 193, 255 },
	{ "LIGHT_SALMON", 255, 160, 122, 255 },
	{ "LIGHT_SEA_GREEN", 32, 178, 170, 255 },
	{ "LIGHT_SKY_BLUE", 135, 206, 250, 255 },
	{ "LIGHT_SLATE_GRAY", 119, 136, 153, 255 },
	{ "LIGHT_STEEL_BLUE", 176, 196, 222, 255 },
	{ "LIGHT_YELLOW", 255, 255, 224, 255 },
	{ "LIME", 0, 255, 0, 255 },
	{ "LIME_GREEN", 50, 205, 50, 255 },
	{ "LINEN", 250, 240, 230, 255 },
	{ "MAGENTA", 255, 0, 255, 255 },
	{ "MAROON", 176, 48, 96, 255 },
	{ "MEDIUM_AQUAMARINE", 102, 205, 170, 255 },
	{ "MEDIUM_BLUE", 0, 0, 205, 255 },
	{ "MEDIUM_ORCHID", 186, 85, 211, 255 },
	{ "MEDIUM_PURPLE", 147, 112, 219, 255 },
	{ "MEDIUM_SEA_GREEN", 60, 179, 113, 255 },
	{ "MEDIUM_SLATE_BLUE", 123, 104, 238, 255 },
	{ "MEDIUM_SPRING_GREEN", 0, 250, 154, 255 },
	{ "MEDIUM_TURQUOISE", 72, 209, 204, 255 },
	{ "MEDIUM_VIOLET_RED", 199, 21, 133, 255 },
	{ "MIDNIGHT_BLUE", 25, 25, 112, 255 },
	{ "MINT_CREAM", 245, 255, 250, 255 },
	{ "MISTY_ROSE", 255, 228, 225, 255 },
	{ "MOCCASIN", 255, 228, 181, 255 },
	{ "NAVAJO_WHITE", 255, 222, 173, 255 },
	{ "NAVY_BLUE", 0, 0, 128, 255 },
	{ "OLD_LACE", 253, 245, 230, 255 },
	{ "OLIVE", 128, 128, 0, 255 },
	{ "OLIVE_DRAB", 107, 142, 35, 255 },
	{ "ORANGE", 255, 165, 0, 255 },
	{ "ORANGE_RED", 255, 69, 0, 255 },
	{ "ORCHID", 218, 112, 214, 255 },
	{ "PALE_GOLDENROD", 238, 232, 170, 255 },
	{ "PALE_GREEN", 152, 251, 152, 255 },
	{ "PALE_TURQUOISE", 175, 238, 238, 255 },
	{ "PALE_VIOLET_RED", 219, 112, 147, 255 },
	{ "PAPAYA_WHIP", 255, 239, 213, 255 },
	{ "PEACH_PUFF", 255, 218, 185, 255 },
	{ "PERU", 205, 133, 63, 255 },
	{ "PINK", 255, 192, 203, 255 },
	{ "PLUM", 221, 160, 221, 255 },
	{ "POWDER_BLUE", 176, 224, 230, 255 },
	{ "PURPLE", 160, 32, 240, 255 },
	{ "REBECCA_PURPLE", 102, 51, 153, 255 },
	{ "RED", 255, 0, 0, 255 },
	{ "ROSY_BROWN", 188, 143, 143, 255 },
	{ "ROYAL_BLUE", 65, 105, 225, 255 },
	{ "SADDLE_BROWN", 139, 69, 19, 255 },
	{ "SALMON", 250, 128, 114, 255 },
	{ "SANDY_BROWN", 244, 164, 96, 255 },
	{ "SEA_GREEN", 46, 139, 87, 255 },
	{ "SEASHELL", 255, 245, 238, 255 },
	{ "SIENNA", 160, 82, 45, 255 },
	{ "SILVER", 192, 192, 192, 255 },
	{ "SKY_BLUE", 135, 206, 235, 255 },
	{ "SLATE_BLUE", 106, 90, 205, 255 },
	{ "SLATE_GRAY", 112, 128, 144, 255 },
	{ "SNOW", 255, 250, 250, 255 },
	{ "SPRING_GREEN", 0, 255, 127, 255 },
	{ "STEEL_BLUE", 70, 130, 180, 255 },
	{ "TAN", 210, 180, 140, 255 },
	{ "TEAL", 0, 128, 128, 255 },
	{ "THISTLE", 216, 191, 216, 255 },
	{ "TOMATO", 255, 99, 71, 255 },
	{ "TRANSPARENT", 255, 255, 255, 0 },
	{ "TURQUOISE", 64, 224, 208, 255 },
	{ "VIOLET", 238, 130, 238, 255 },
	{ "WEB_GRAY", 128, 128, 128, 255 },
	{ "WEB_GREEN", 0, 128, 0, 255 },
	{ "WEB_MAROON", 128, 0, 0, 255 },
	{ "WEB_PURPLE", 128, 0, 128, 255 },
	{ "WHEAT", 245, 222, 179, 255 },
	{ "WHITE", 255, 255, 255, 255 },
	{ "WHITE_SMOKE", 245, 245, 245, 255 },
	{ "YELLOW", 255, 255, 0, 255 },
	{ "YELLOW_GREEN", 154, 205, 50, 255 },
};

const int NAMED_COLOR_COUNT = sizeof(named_colors) / sizeof(named_colors[0]);
} // namespace

int Color::find_named_color(const String &p_name) {
	String name = p_name;
	// Normalize name.
	name = name.remove_chars(" -_'.");
	name = name.to_upper();

	// Built on the first lookup and only read afterwards; the static initialisation is
	// thread-safe.
	static const Vector<String> keys = []() {
		Vector<String> k;
		k.resize(NAMED_COLOR_COUNT);
		for (int i = 0; i < NAMED_COLOR_COUNT; i++) {
			k.ptrw()[i] = String(named_colors[i].name).remove_char('_');
		}
		return k;
	}();

	int lo = 0;
	int hi = NAMED_COLOR_COUNT - 1;
	while (lo <= hi) {
		int mid = lo + (hi - lo) / 2;
		const String &key = keys[mid];
		if (key == name) {
			return mid;
		}
		if (key < name) {
			lo = mid + 1;
		} else {
			hi = mid - 1;
		}
	}
	return -1;
}

Color Color::named(const String &p_name) {
	int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return get_named_color(idx);
}

Color Color::named(const String &p_name, const Color &p_default) {
	int idx = find_named_color(p_name);
	if (idx == -1) {
		return p_default;
	}
	return get_named_color(idx);
}

int Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return named_colors[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	const NamedColor &c = named_colors[p_idx];
	return Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	} else {
		return named(p_string, p_default);
	}
}

Color::Color(const String &p_code) {
	if (html_is_valid(p_code)) {
		*this = html(p_code);
	} else {
		*this = named(p_code);
	}
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}

// OKLab-based hue, saturation and lightness (OKHSL) and value (OKHSV). The gamut
// computations approximate the sRGB gamut boundary in OKLab: a polynomial first guess of
// the maximum saturation per hue refined by one Halley step, the cusp of the gamut
// triangle, and the intersection of a line with the boundary.
namespace {

struct OkLab {
	float L, a, b;
};
struct OkRGB {
	float r, g, b;
};
struct OkLC {
	float L, C;
};
struct OkST {
	float S, T;
};
struct OkCs {
	float C_0, C_mid, C_max;
};
struct OkHSx {
	float h, s, x;
};

const float OK_PI = 3.14159265358979323846f;

OkLab linear_srgb_to_oklab(OkRGB c) {
	float l = 0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b;
	float m = 0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b;
	float s = 0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b;

	float l_ = cbrtf(l);
	float m_ = cbrtf(m);
	float s_ = cbrtf(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

OkRGB oklab_to_linear_srgb(OkLab c) {
	float l_ = c.L + 0.3963377774f * c.a + 0.2158037573f * c.b;
	float m_ = c.L - 0.1055613458f * c.a - 0.0638541728f * c.b;
	float s_ = c.L - 0.0894841775f * c.a - 1.2914855480f * c.b;

	float l = l_ * l_ * l_;
	float m = m_ * m_ * m_;
	float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

// Maximum saturation S = C/L for a hue (a, b normalised) such that the colour stays in the
// sRGB gamut.
float compute_max_saturation(float a, float b) {
	// Which component goes below zero first decides the polynomial and the weights.
	float k0, k1, k2, k3, k4, wl, wm, ws;

	if (-1.88170328f * a - 0.80936493f * b > 1) {
		// Red component.
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * a - 1.19445276f * b > 1) {
		// Green component.
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		// Blue component.
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	// First guess from the polynomial.
	float S = k0 + k1 * a + k2 * b + k3 * a * a + k4 * a * b;

	// One Halley step on the component's value as a function of S.
	float k_l = +0.3963377774f * a + 0.2158037573f * b;
	float k_m = -0.1055613458f * a - 0.0638541728f * b;
	float k_s = -0.0894841775f * a - 1.2914855480f * b;

	{
		float l_ = 1.f + S * k_l;
		float m_ = 1.f + S * k_m;
		float s_ = 1.f + S * k_s;

		float l = l_ * l_ * l_;
		float m = m_ * m_ * m_;
		float s = s_ * s_ * s_;

		float l_dS = 3.f * k_l * l_ * l_;
		float m_dS = 3.f * k_m * m_ * m_;
		float s_dS = 3.f * k_s * s_ * s_;

		float l_dS2 = 6.f * k_l * k_l * l_;
		float m_dS2 = 6.f * k_m * k_m * m_;
		float s_dS2 = 6.f * k_s * k_s * s_;

		float f = wl * l + wm * m + ws * s;
		float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
		float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

		S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	}

	return S;
}

// The point of the gamut triangle with the largest chroma for a hue.
OkLC find_cusp(float a, float b) {
	float S_cusp = compute_max_saturation(a, b);

	// Scale so that the brightest component is exactly 1.
	OkRGB rgb_at_max = oklab_to_linear_srgb({ 1, S_cusp * a, S_cusp * b });
	float L_cusp = cbrtf(1.f / MAX(MAX(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	float C_cusp = L_cusp * S_cusp;

	return { L_cusp, C_cusp };
}

// Where the line from (L0, 0) to (L1, C1) leaves the gamut, as a fraction t of the line.
float find_gamut_intersection(float a, float b, float L1, float C1, float L0, OkLC cusp) {
	float t;
	if (((L1 - L0) * cusp.C - (cusp.L - L0) * C1) <= 0.f) {
		// Lower half: the triangle edge is exact.
		t = cusp.C * L0 / (C1 * cusp.L + cusp.C * (L0 - L1));
	} else {
		// Upper half: intersect the triangle edge, then refine with one Halley step per
		// component.
		t = cusp.C * (L0 - 1.f) / (C1 * (cusp.L - 1.f) + cusp.C * (L0 - L1));

		float dL = L1 - L0;
		float dC = C1;

		float k_l = +0.3963377774f * a + 0.2158037573f * b;
		float k_m = -0.1055613458f * a - 0.0638541728f * b;
		float k_s = -0.0894841775f * a - 1.2914855480f * b;

		float l_dt = dL + dC * k_l;
		float m_dt = dL + dC * k_m;
		float s_dt = dL + dC * k_s;

		float L = L0 * (1.f - t) + t * L1;
		float C = t * C1;

		float l_ = L + C * k_l;
		float m_ = L + C * k_m;
		float s_ = L + C * k_s;

		float l = l_ * l_ * l_;
		float m = m_ * m_ * m_;
		float s = s_ * s_ * s_;

		float ldt = 3 * l_dt * l_ * l_;
		float mdt = 3 * m_dt * m_ * m_;
		float sdt = 3 * s_dt * s_ * s_;

		float ldt2 = 6 * l_dt * l_dt * l_;
		float mdt2 = 6 * m_dt * m_dt * m_;
		float sdt2 = 6 * s_dt * s_dt * s_;

		float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s - 1;
		float r1 = 4.0767416621f * ldt - 3.3077115913f * mdt + 0.2309699292f * sdt;
		float r2 = 4.0767416621f * ldt2 - 3.3077115913f * mdt2 + 0.2309699292f * sdt2;

		float u_r = r1 / (r1 * r1 - 0.5f * r * r2);
		float t_r = -r * u_r;

		float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s - 1;
		float g1 = -1.2684380046f * ldt + 2.6097574011f * mdt - 0.3413193965f * sdt;
		float g2 = -1.2684380046f * ldt2 + 2.6097574011f * mdt2 - 0.3413193965f * sdt2;

		float u_g = g1 / (g1 * g1 - 0.5f * g * g2);
		float t_g = -g * u_g;

		float b0 = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s - 1;
		float b1 = -0.0041960863f * ldt - 0.7034186147f * mdt + 1.7076147010f * sdt;
		float b2 = -0.0041960863f * ldt2 - 0.7034186147f * mdt2 + 1.7076147010f * sdt2;

		float u_b = b1 / (b1 * b1 - 0.5f * b0 * b2);
		float t_b = -b0 * u_b;

		t_r = u_r >= 0.f ? t_r : FLT_MAX;
		t_g = u_g >= 0.f ? t_g : FLT_MAX;
		t_b = u_b >= 0.f ? t_b : FLT_MAX;

		t += MIN(t_r, MIN(t_g, t_b));
	}

	return t;
}

// Lightness estimate that matches perceived lightness better (and maps to [0, 1]).
float toe(float x) {
	const float k_1 = 0.206f;
	const float k_2 = 0.03f;
	const float k_3 = (1.f + k_1) / (1.f + k_2);
	return 0.5f * (k_3 * x - k_1 + sqrtf((k_3 * x - k_1) * (k_3 * x - k_1) + 4 * k_2 * k_3 * x));
}

float toe_inv(float x) {
	const float k_1 = 0.206f;
	const float k_2 = 0.03f;
	const float k_3 = (1.f + k_1) / (1.f + k_2);
	return (x * x + k_1 * x) / (k_3 * (x + k_2));
}

OkST to_ST(OkLC cusp) {
	float L = cusp.L;
	float C = cusp.C;
	return { C / L, C / (1 - L) };
}

// A smooth approximation of the saturation and "tint" where chroma is halfway, per hue.
OkST get_ST_mid(float a_, float b_) {
	float S = 0.11516993f + 1.f / (+7.44778970f + 4.15901240f * b_ + a_ * (-2.19557347f + 1.75198401f * b_ + a_ * (-2.13704948f - 10.02301043f * b_ + a_ * (-4.24894561f + 5.38770819f * b_ + 4.69891013f * a_))));

	float T = 0.11239642f + 1.f / (+1.61320320f - 0.68124379f * b_ + a_ * (+0.40370612f + 0.90148123f * b_ + a_ * (-0.27087943f + 0.61223990f * b_ + a_ * (+0.00299215f - 0.45399568f * b_ - 0.14661872f * a_))));

	return { S, T };
}

// The three chroma anchors of OKHSL's saturation scale at a lightness and hue.
OkCs get_Cs(float L, float a_, float b_) {
	OkLC cusp = find_cusp(a_, b_);

	float C_max = find_gamut_intersection(a_, b_, L, 1, L, cusp);
	OkST ST_max = to_ST(cusp);

	// Scale factor to compensate for the curved part of the gamut shape.
	float k = C_max / MIN((L * ST_max.S), (1 - L) * ST_max.T);

	float C_mid;
	{
		OkST ST_mid = get_ST_mid(a_, b_);

		// Use a soft minimum function, instead of a sharp triangle shape, to get a smooth value
		// for chroma.
		float C_a = L * ST_mid.S;
		float C_b = (1.f - L) * ST_mid.T;
		C_mid = 0.9f * k * sqrtf(sqrtf(1.f / (1.f / (C_a * C_a * C_a * C_a) + 1.f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// For C_0, the shape is independent of hue, so ST are constant. Values picked to
		// roughly be the average values of ST.
		float C_a = L * 0.4f;
		float C_b = (1.f - L) * 0.8f;

		// Use a soft minimum function, instead of a sharp triangle shape, to get a smooth
		// value for chroma.
		C_0 = sqrtf(1.f / (1.f / (C_a * C_a) + 1.f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

float srgb_transfer_function(float a) {
	return .0031308f >= a ? 12.92f * a : 1.055f * powf(a, .4166666666666667f) - .055f;
}

float srgb_transfer_function_inv(float a) {
	return .04045f < a ? powf((a + .055f) / 1.055f, 2.4f) : a / 12.92f;
}

OkRGB okhsl_to_srgb(OkHSx hsl) {
	float h = hsl.h;
	float s = hsl.s;
	float l = hsl.x;

	if (l == 1.0f) {
		return { 1.f, 1.f, 1.f };
	} else if (l == 0.f) {
		return { 0.f, 0.f, 0.f };
	}

	float a_ = cosf(2.f * OK_PI * h);
	float b_ = sinf(2.f * OK_PI * h);
	float L = toe_inv(l);

	OkCs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	// Interpolate the three anchors so that s = 0.8 lands on C_mid.
	float mid = 0.8f;
	float mid_inv = 1.25f;

	float C, t, k_0, k_1, k_2;

	if (s < mid) {
		t = mid_inv * s;

		k_1 = mid * C_0;
		k_2 = (1.f - k_1 / C_mid);

		C = t * k_1 / (1.f - k_2 * t);
	} else {
		t = (s - mid) / (1 - mid);

		k_0 = C_mid;
		k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		k_2 = (1.f - (k_1) / (C_max - C_mid));

		C = k_0 + t * k_1 / (1.f - k_2 * t);
	}

	OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		srgb_transfer_function(rgb.r),
		srgb_transfer_function(rgb.g),
		srgb_transfer_function(rgb.b),
	};
}

OkHSx srgb_to_okhsl(OkRGB rgb) {
	OkLab lab = linear_srgb_to_oklab({ srgb_transfer_function_inv(rgb.r),
			srgb_transfer_function_inv(rgb.g),
			srgb_transfer_function_inv(rgb.b) });

	float C = sqrtf(lab.a * lab.a + lab.b * lab.b);
	float a_ = lab.a / C;
	float b_ = lab.b / C;

	float L = lab.L;
	float h = 0.5f + 0.5f * atan2f(-lab.b, -lab.a) / OK_PI;

	OkCs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	// Inverse of the interpolation in okhsl_to_srgb.
	float mid = 0.8f;
	float mid_inv = 1.25f;

	float s;
	if (C < C_mid) {
		float k_1 = mid * C_0;
		float k_2 = (1.f - k_1 / C_mid);

		float t = C / (k_1 + k_2 * C);
		s = t * mid;
	} else {
		float k_0 = C_mid;
		float k_1 = (1.f - mid) * C_mid * C_mid * mid_inv * mid_inv / C_0;
		float k_2 = (1.f - (k_1) / (C_max - C_mid));

		float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = mid + (1.f - mid) * t;
	}

	float l = toe(L);
	return { h, s, l };
}

OkRGB okhsv_to_srgb(OkHSx hsv) {
	float h = hsv.h;
	float s = hsv.s;
	float v = hsv.x;

	float a_ = cosf(2.f * OK_PI * h);
	float b_ = sinf(2.f * OK_PI * h);

	OkLC cusp = find_cusp(a_, b_);
	OkST ST_max = to_ST(cusp);
	float S_max = ST_max.S;
	float T_max = ST_max.T;
	float S_0 = 0.5f;
	float k = 1 - S_0 / S_max;

	// First the colour in L_v, C_v without the curved lightness correction.
	float L_v = 1 - s * S_0 / (S_0 + T_max - T_max * k * s);
	float C_v = s * T_max * S_0 / (S_0 + T_max - T_max * k * s);

	float L = v * L_v;
	float C = v * C_v;

	if (L == 0.0f) {
		return { 0.f, 0.f, 0.f }; // Black: the corrections below would divide zero by zero.
	}

	// Then compensate for both the toe and the curved top part of the triangle.
	float L_vt = toe_inv(L_v);
	float C_vt = C_v * L_vt / L_v;

	float L_new = toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	OkRGB rgb_scale = oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	float scale_L = cbrtf(1.f / MAX(MAX(rgb_scale.r, rgb_scale.g), MAX(rgb_scale.b, 0.f)));

	L = L * scale_L;
	C = C * scale_L;

	OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return {
		srgb_transfer_function(rgb.r),
		srgb_transfer_function(rgb.g),
		srgb_transfer_function(rgb.b),
	};
}

// A NaN component gives 0; the others are limited to [0, 1].
float ok_component(float p_value) {
	if (std::isnan(p_value)) {
		return 0.0f;
	}
	return CLAMP(p_value, 0.0f, 1.0f);
}

} // namespace

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	OkRGB c = okhsl_to_srgb({ p_h, p_s, p_l });
	Color color = Color(c.r, c.g, c.b, p_alpha).clamp();
	r = color.r;
	g = color.g;
	b = color.b;
	a = color.a;
}

void Color::set_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	OkRGB c = okhsv_to_srgb({ p_h, p_s, p_v });
	Color color = Color(c.r, c.g, c.b, p_alpha).clamp();
	r = color.r;
	g = color.g;
	b = color.b;
	a = color.a;
}

float Color::get_ok_hsl_h() const {
	return ok_component(srgb_to_okhsl({ r, g, b }).h);
}

float Color::get_ok_hsl_s() const {
	return ok_component(srgb_to_okhsl({ r, g, b }).s);
}

float Color::get_ok_hsl_l() const {
	return ok_component(srgb_to_okhsl({ r, g, b }).x);
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_ok_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}
