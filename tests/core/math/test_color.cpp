#include "core/math/color.h"
#include "core/math/random_pcg.h"

#include "math_test_utils.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MathColor, HtmlParsing) {
	struct Case {
		const char *code;
		Color expected;
	} cases[] = {
		{ "#ff0000", Color(1, 0, 0, 1) },
		{ "f00", Color(1, 0, 0, 1) },
		{ "#f008", Color(1, 0, 0, 8 / 15.0f) },
		{ "#ff000080", Color(1, 0, 0, 128 / 255.0f) },
		{ "#ff00", Color(1, 1, 0, 0) }, // Four digits: r, g, b, a.
		{ "#ABCDEF", Color(0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1) },
		{ "", Color() },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(exact(Color::html(c.code), c.expected)) << c.code;
	}
	EXPECT_TRUE(capture.empty());
}

TEST(MathColor, HtmlParsingFailures) {
	const char *bad[] = { "ff00000", "#", "#gg0000", "#fg0000", "#ff00g0", "#fff0000g", "12345" };
	for (const char *code : bad) {
		ErrorCapture capture;
		EXPECT_TRUE(exact(Color::html(code), Color())) << code;
		ASSERT_EQ(capture.count(), 1u) << code;
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
		EXPECT_EQ(capture.last().message, std::string("Invalid color code: ") + code + ".");
	}
}

TEST(MathColor, HtmlValidity) {
	struct Case {
		const char *code;
		bool valid;
	} cases[] = {
		{ "#FFF", true },
		{ "abcdef01", true },
		{ "#abcd", true },
		{ "#ff00000", false },
		{ "", false },
		{ "#", false },
		{ "#ffg", false },
		{ "##fff", false },
		{ "fff ", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Color::html_is_valid(c.code), c.valid) << c.code;
	}
}

TEST(MathColor, HtmlOutput) {
	EXPECT_EQ(to_std(Color(1, 0.5f, 0, 1).to_html()), "ff8000ff"); // 127.5 goes to 128.
	EXPECT_EQ(to_std(Color(1, 0.5f, 0, 1).to_html(false)), "ff8000");
	EXPECT_EQ(to_std(Color(2, -1, 0.2f, 0).to_html()), "ff003300");
	EXPECT_EQ(to_std(Color(NAN, 0, 0, 1).to_html(false)), "000000");
}

TEST(MathColor, PackedForms) {
	EXPECT_EQ(Color(1, 0, 0, 1).to_rgba32(), 0xFF0000FFu);
	EXPECT_EQ(Color(1, 0, 0, 1).to_argb32(), 0xFFFF0000u);
	EXPECT_EQ(Color(1, 0, 0, 1).to_abgr32(), 0xFF0000FFu);
	EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 0.8f).to_abgr32(), 0xCC996633u);
	EXPECT_EQ(Color(2, 0, 0, 1).to_rgba32(), 0xFE0000FFu); // 510 keeps its low byte.
	EXPECT_EQ(Color(1.5f, 0, 0, 1).to_rgba32() >> 24, 127u);
	EXPECT_EQ(Color(1, 0, 0, 1).to_rgba64(), 0xFFFF00000000FFFFull);
	EXPECT_EQ(Color(1, 0, 0, 1).to_argb64(), 0xFFFFFFFF00000000ull);
	EXPECT_EQ(Color(1, 0, 0, 1).to_abgr64(), 0xFFFF00000000FFFFull);

	EXPECT_TRUE(exact(Color::hex(0x80FF00FF), Color(128 / 255.0f, 1, 0, 1)));
	EXPECT_TRUE(exact(Color::hex64(0x8000FFFF0000FFFFull), Color(0x8000 / 65535.0f, 1, 0, 1)));
	EXPECT_EQ(Color::hex(0x12345678).to_rgba32(), 0x12345678u);
	EXPECT_TRUE(exact(Color::from_rgba8(300, 0, 255), Color(300 / 255.0f, 0, 1, 1)));
	EXPECT_TRUE(exact(Color::from_rgbe9995((24u << 27) | 1u | (2u << 9) | (3u << 18)), Color(1, 2, 3, 1)));
	EXPECT_TRUE(exact(Color::from_rgbe9995((23u << 27) | 1u), Color(0.5f, 0, 0, 1)));
}

TEST(MathColor, NamedColors) {
	EXPECT_EQ(Color::get_named_color_count(), 146);
	EXPECT_EQ(to_std(Color::get_named_color_name(0)), "ALICE_BLUE");
	EXPECT_EQ(to_std(Color::get_named_color_name(145)), "YELLOW_GREEN");
	// Every table name finds itself, so the table is sorted as the lookup expects.
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		EXPECT_EQ(Color::find_named_color(Color::get_named_color_name(i)), i) << to_std(Color::get_named_color_name(i));
		EXPECT_EQ(Color::get_named_color(i).a, to_std(Color::get_named_color_name(i)) == "TRANSPARENT" ? 0.0f : 1.0f);
	}
	struct Case {
		const char *name;
		int r, g, b, a;
	} values[] = {
		{ "GRAY", 190, 190, 190, 255 },
		{ "GREEN", 0, 255, 0, 255 },
		{ "MAROON", 176, 48, 96, 255 },
		{ "PURPLE", 160, 32, 240, 255 },
		{ "WEB_GRAY", 128, 128, 128, 255 },
		{ "WEB_GREEN", 0, 128, 0, 255 },
		{ "WEB_MAROON", 128, 0, 0, 255 },
		{ "WEB_PURPLE", 128, 0, 128, 255 },
		{ "LIGHT_GOLDENROD", 250, 250, 210, 255 },
		{ "NAVY_BLUE", 0, 0, 128, 255 },
		{ "TRANSPARENT", 255, 255, 255, 0 },
		{ "REBECCA_PURPLE", 102, 51, 153, 255 },
		{ "DARK_SLATE_GRAY", 47, 79, 79, 255 },
		{ "CORNFLOWER_BLUE", 100, 149, 237, 255 },
		{ "PAPAYA_WHIP", 255, 239, 213, 255 },
	};
	for (const Case &c : values) {
		EXPECT_TRUE(exact(Color::named(c.name), Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f))) << c.name;
	}
}

TEST(MathColor, NameMatching) {
	const char *spellings[] = { "Alice Blue", "alice-blue", "alice_blue", "ALICEBLUE", "alice.blue", "'alice' blue" };
	for (const char *s : spellings) {
		EXPECT_EQ(Color::find_named_color(s), 0) << s;
	}
	EXPECT_EQ(Color::find_named_color("sea green"), Color::find_named_color("SEA_GREEN"));
	EXPECT_NE(Color::find_named_color("seashell"), Color::find_named_color("sea green"));
	EXPECT_EQ(Color::find_named_color("navy"), -1);
	EXPECT_EQ(Color::find_named_color(""), -1);
	EXPECT_TRUE(exact(Color::named("dark slate gray"), Color::named("DARK_SLATE_GRAY")));
	EXPECT_TRUE(exact(Color::named("Navy Blue"), Color(0, 0, 128 / 255.0f, 1)));

	ErrorCapture capture;
	EXPECT_TRUE(exact(Color::named("navy"), Color()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.last().message, "Invalid color name: navy.");

	capture.clear();
	EXPECT_TRUE(exact(Color::from_string("navy", Color(1, 1, 1, 1)), Color(1, 1, 1, 1)));
	EXPECT_TRUE(exact(Color::named("navy", Color(0.5f, 0.5f, 0.5f)), Color(0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(exact(Color::from_string("#0f0", Color()), Color(0, 1, 0, 1)));
	EXPECT_TRUE(exact(Color::from_string("green", Color()), Color(0, 1, 0, 1)));
	EXPECT_TRUE(exact(Color::from_string("web_green", Color()), Color(0, 128 / 255.0f, 0, 1)));
	EXPECT_TRUE(capture.empty());

	EXPECT_TRUE(exact(Color(String("#00f")), Color(0, 0, 1, 1)));
	EXPECT_TRUE(exact(Color(String("red")), Color(1, 0, 0, 1)));
	EXPECT_TRUE(exact(Color(String("bogus")), Color()));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid color name: bogus.");
}

TEST(MathColor, NamedIndexErrors) {
	ErrorCapture capture;
	EXPECT_EQ(to_std(Color::get_named_color_name(146)), "");
	EXPECT_TRUE(exact(Color::get_named_color(-1), Color()));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_idx = 146 is out of bounds (get_named_color_count() = 146).");
	EXPECT_EQ(capture.errors[1].error, "Index p_idx = -1 is out of bounds (get_named_color_count() = 146).");
}

TEST(MathColor, HSV) {
	EXPECT_FLOAT_EQ(Color(1, 0, 0).get_h(), 0.0f);
	EXPECT_FLOAT_EQ(Color(0, 0, 1).get_h(), 2.0f / 3.0f);
	EXPECT_FLOAT_EQ(Color(1, 0, 0.5f).get_h(), 11.0f / 12.0f);
	EXPECT_FLOAT_EQ(Color(0.5f, 0.5f, 0.5f).get_h(), 0.0f);
	EXPECT_FLOAT_EQ(Color(0, 0, 0).get_s(), 0.0f);
	EXPECT_FLOAT_EQ(Color(1, 0.5f, 0.5f).get_s(), 0.5f);
	EXPECT_FLOAT_EQ(Color(0.2f, 0.7f, 0.4f).get_v(), 0.7f);

	struct Case {
		float h, s, v;
		Color expected;
	} cases[] = {
		{ 1.0f, 1, 1, Color(1, 0, 0) }, // fmod(6, 6) = 0.
		{ -0.1f, 1, 1, Color(1, 0, 0.6f) }, // A negative sector index takes the last case.
		{ -0.5f, 1, 1, Color(1, 0, 1) },
		{ 1.0f / 3.0f, 1, 1, Color(0, 1, 0) },
		{ 0.5f, 0.5f, 0.8f, Color(0.4f, 0.8f, 0.8f) },
		{ 0.3f, 0, 0.25f, Color(0.25f, 0.25f, 0.25f) },
	};
	for (const Case &c : cases) {
		Color color = Color::from_hsv(c.h, c.s, c.v, 0.5f);
		EXPECT_TRUE(approx(color, Color(c.expected.r, c.expected.g, c.expected.b, 0.5f))) << c.h;
	}
	Color keep(0.2f, 0.4f, 0.6f, 0.3f);
	keep.set_h(0.0f);
	EXPECT_FLOAT_EQ(keep.a, 0.3f);
	EXPECT_FLOAT_EQ(keep.get_v(), 0.6f);
	EXPECT_NEAR(keep.get_h(), 0.0f, 1e-6);
}

TEST(MathColor, OkHsl) {
	// Pure sRGB red: hue about 29.23 degrees, on the gamut edge, lightness about 0.568.
	const Color red(1, 0, 0);
	EXPECT_NEAR(red.get_ok_hsl_h(), 0.0812f, 2e-3);
	EXPECT_NEAR(red.get_ok_hsl_s(), 1.0f, 2e-3);
	EXPECT_NEAR(red.get_ok_hsl_l(), 0.568f, 2e-3);
	EXPECT_NEAR(Color(1, 1, 1).get_ok_hsl_l(), 1.0f, 1e-3);
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_l(), 0.0f);
	EXPECT_NEAR(Color(0.5f, 0.5f, 0.5f).get_ok_hsl_s(), 0.0f, 1e-5);
	// Black has no chroma at all: the NaN components read as 0.
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_s(), 0.0f);
	EXPECT_EQ(Color(0, 0, 0).get_ok_hsl_h(), 0.0f);

	EXPECT_TRUE(exact(Color::from_ok_hsl(0.3f, 0.5f, 1.0f, 2.0f), Color(1, 1, 1, 1))); // Alpha clamped too.
	EXPECT_TRUE(exact(Color::from_ok_hsl(0.3f, 0.5f, 0.0f), Color(0, 0, 0, 1)));
	const float hues[] = { 0.05f, 0.3f, 0.55f, 0.8f };
	for (float h : hues) {
		Color c = Color::from_ok_hsl(h, 0.6f, 0.55f);
		EXPECT_NEAR(c.get_ok_hsl_h(), h, 1e-3) << h;
		EXPECT_NEAR(c.get_ok_hsl_s(), 0.6f, 1e-3) << h;
		EXPECT_NEAR(c.get_ok_hsl_l(), 0.55f, 1e-3) << h;
	}
	Color member(0.2f, 0.5f, 0.3f, 0.7f);
	member.set_ok_hsl_l(0.8f);
	EXPECT_NEAR(member.get_ok_hsl_l(), 0.8f, 1e-3);
	EXPECT_FLOAT_EQ(member.a, 0.7f);
}

TEST(MathColor, OkHsv) {
	EXPECT_TRUE(approx(Color::from_ok_hsv(0.4f, 0.0f, 1.0f), Color(1, 1, 1)));
	EXPECT_TRUE(exact(Color::from_ok_hsv(0.4f, 1.0f, 0.0f), Color(0, 0, 0))); // Black, not NaN.
	// Full saturation and value sit on the gamut boundary: one channel at the maximum.
	const float hues[] = { 0.0812f, 0.4f, 0.7f };
	for (float h : hues) {
		Color c = Color::from_ok_hsv(h, 1.0f, 1.0f);
		EXPECT_NEAR(MAX(MAX(c.r, c.g), c.b), 1.0f, 2e-3) << h;
		EXPECT_NEAR(c.get_ok_hsl_h(), h, 1e-3) << h;
	}
	const Color red = Color::from_ok_hsv(0.0812f, 1.0f, 1.0f);
	EXPECT_NEAR(red.r, 1.0f, 2e-3);
	EXPECT_NEAR(red.g, 0.0f, 2e-2);
	EXPECT_NEAR(red.b, 0.0f, 2e-2);
}

TEST(MathColor, Arithmetic) {
	EXPECT_TRUE(approx(Color(1, 0, 0, 1).blend(Color(0, 0, 1, 0.5f)), Color(0.5f, 0, 0.5f, 1)));
	EXPECT_TRUE(exact(Color(1, 0, 0, 0).blend(Color(0, 1, 0, 0)), Color(0, 0, 0, 0)));
	EXPECT_TRUE(approx(Color(0.2f, 0.4f, 0.6f, 0.5f).lerp(Color(0.4f, 0.8f, 1, 1), 0.5f), Color(0.3f, 0.6f, 0.8f, 0.75f)));
	EXPECT_TRUE(approx(Color(0.2f, 0.4f, 0.6f, 0.5f).darkened(0.5f), Color(0.1f, 0.2f, 0.3f, 0.5f)));
	EXPECT_TRUE(approx(Color(0.2f, 0.4f, 0.6f, 0.5f).lightened(0.5f), Color(0.6f, 0.7f, 0.8f, 0.5f)));
	EXPECT_TRUE(approx(Color(0.2f, 0.4f, 0.6f, 0.5f).inverted(), Color(0.8f, 0.6f, 0.4f, 0.5f)));
	EXPECT_TRUE(approx(-Color(0.2f, 0.4f, 0.6f, 0.25f), Color(0.8f, 0.6f, 0.4f, 0.75f)));
	EXPECT_TRUE(exact(Color(-1, 2, 0.5f, 3).clamp(), Color(0, 1, 0.5f, 1)));
	Color nan_channel = Color(NAN, 0, 0, 0).clamp();
	EXPECT_TRUE(std::isnan(nan_channel.r));
	EXPECT_FLOAT_EQ(Color(1, 1, 1).get_luminance(), 1.0f);
	EXPECT_FLOAT_EQ(Color(0, 1, 0).get_luminance(), 0.7152f);
	EXPECT_TRUE(exact(Color(1, 2, 3, 4) * 2.0f, Color(2, 4, 6, 8)));
	EXPECT_TRUE(exact(Color(1, 2, 3, 4) / Color(1, 2, 3, 4), Color(1, 1, 1, 1)));
	EXPECT_TRUE(exact(Color(1, 2, 3, 4) - Color(1, 1, 1, 1), Color(0, 1, 2, 3)));
	EXPECT_TRUE(Color(0.1f, 0.5f, 0, 0) < Color(0.1f, 0.6f, 0, 0));
	EXPECT_FALSE(Color(0.2f, 0, 0, 0) < Color(0.1f, 1, 1, 1));
	EXPECT_TRUE(Color(0, 0, 0, 0.5f) < Color(0, 0, 0, 0.6f));
	EXPECT_TRUE(Color(NAN, 0, 0, 1).is_same(Color(NAN, 0, 0, 1)));
	EXPECT_FALSE(Color(NAN, 0, 0, 1) == Color(NAN, 0, 0, 1));
}

TEST(MathColor, TransferFunctions) {
	// The threshold values take the power branches.
	const float at_threshold = Color(0.0031308f, 0, 0).linear_to_srgb().r;
	EXPECT_FLOAT_EQ(at_threshold, (float)(1.055 * (double)powf(0.0031308f, 0.41666666f) - 0.055));
	EXPECT_FLOAT_EQ(Color(0.003f, 0, 0).linear_to_srgb().r, 0.003f * 12.92f);
	const float srgb_threshold = Color(0.04045f, 0, 0).srgb_to_linear().r;
	EXPECT_FLOAT_EQ(srgb_threshold, powf((float)((0.04045f + 0.055) * 0.94786729857819907), 2.4f));
	EXPECT_FLOAT_EQ(Color(0.04f, 0, 0).srgb_to_linear().r, 0.04f * 0.07739938f);
	const Color c(0.1f, 0.5f, 0.9f, 0.3f);
	const Color back = c.srgb_to_linear().linear_to_srgb();
	EXPECT_NEAR(back.r, c.r, 1e-5);
	EXPECT_NEAR(back.g, c.g, 1e-5);
	EXPECT_NEAR(back.b, c.b, 1e-5);
	EXPECT_EQ(c.srgb_to_linear().a, 0.3f);
}

TEST(MathColor, ArbitraryTextNeverBreaksParsing) {
	// Random mixes of digits, hex letters, separators and non-ASCII code points.
	const char32_t alphabet[] = { '#', '0', '9', 'a', 'f', 'F', 'g', 'G', ' ', '-', '_', '.', '\'', 'x', 'e', 0xE9, 0x4E2D, 0x1F600 };
	RandomPCG rng(31337);
	ErrorCapture capture;
	for (int i = 0; i < 400; i++) {
		const int length = rng.random_int_range(0, 10);
		String text;
		for (int j = 0; j < length; j++) {
			text += alphabet[rng.random_int_range(0, (int)(sizeof(alphabet) / sizeof(alphabet[0])) - 1)];
		}
		const bool valid = Color::html_is_valid(text);
		const size_t before = capture.count();
		const Color parsed = Color::html(text);
		if (valid) {
			EXPECT_EQ(capture.count(), before) << to_std(text);
			EXPECT_TRUE(parsed == parsed.clamp()) << to_std(text);
		} else if (text.length() > 0) {
			EXPECT_EQ(capture.count(), before + 1) << to_std(text);
			EXPECT_TRUE(exact(parsed, Color())) << to_std(text);
		}
		(void)Color::from_string(text, Color(0.5f, 0.5f, 0.5f));
		(void)Color::find_named_color(text);
	}
}

TEST(MathColor, TextForm) {
	EXPECT_EQ(text_of(Color()), "(0.0, 0.0, 0.0, 1.0)");
	EXPECT_EQ(text_of(Color(1, 0, 0, 1)), "(1.0, 0.0, 0.0, 1.0)");
	EXPECT_EQ(text_of(Color(0.5f, 0.25f, 1.0f / 3.0f, 1)), "(0.5, 0.25, 0.3333, 1.0)");
}

} // namespace
