#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/svg/image_loader_svg.h"
#include "modules/svg/register_types.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string rect_svg(int p_width, int p_height, const std::string &p_fill) {
	return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(p_width) + "\" height=\"" + std::to_string(p_height) + "\"><rect width=\"" + std::to_string(p_width) + "\" height=\"" + std::to_string(p_height) + "\" " + p_fill + "/></svg>";
}

Error render(const std::string &p_svg, float p_scale, Ref<Image> &r_image) {
	r_image.instantiate();
	return ImageLoaderSVG::create_image_from_utf8_buffer(r_image, (const uint8_t *)p_svg.data(), (int)p_svg.size(), p_scale);
}

std::vector<uint8_t> pixel(const Ref<Image> &p_img, int p_x, int p_y) {
	const uint8_t *p = p_img->ptr() + (p_y * p_img->get_width() + p_x) * 4;
	return std::vector<uint8_t>(p, p + 4);
}

HashMap<Color, Color> red_to_blue() {
	HashMap<Color, Color> map;
	map.insert(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
	return map;
}

TEST(ImageLoaderSVG, ScaleAndSize) {
	struct Case {
		float scale;
		int width;
		int height;
	};
	const Case cases[] = { { 1.0f, 100, 50 }, { 1.5f, 150, 75 }, { 0.001f, 1, 1 }, { -1.0f, 1, 1 }, { 0.05f, 5, 3 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.scale);
		Ref<Image> img;
		ASSERT_EQ(render(rect_svg(100, 50, "fill=\"red\""), c.scale, img), OK);
		EXPECT_EQ(img->get_width(), c.width);
		EXPECT_EQ(img->get_height(), c.height);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
		EXPECT_FALSE(img->has_mipmaps());
	}

	ErrorCapture errors;
	Ref<Image> img;
	EXPECT_EQ(render(rect_svg(100, 50, ""), 0.0f, img), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.has("ImageLoaderSVG: Can't load SVG with a scale of 0."));
	EXPECT_TRUE(img->is_empty());
}

TEST(ImageLoaderSVG, OversizedCanvasIsClampedPerAxis) {
	ErrorCapture errors;
	Ref<Image> img;
	ASSERT_EQ(render(rect_svg(1000, 100, "fill=\"red\""), 20.0f, img), OK);
	EXPECT_EQ(img->get_width(), 16384);
	EXPECT_EQ(img->get_height(), 2000);
	EXPECT_TRUE(errors.has("ImageLoaderSVG: Target canvas dimensions 20000×2000 (with scale 20.00) exceed the max supported dimensions 16384×16384. The target canvas will be scaled down."));
	// The drawing is stretched to fill the clamped canvas.
	EXPECT_EQ(pixel(img, 16383, 1999), (std::vector<uint8_t>{ 255, 0, 0, 255 }));
}

TEST(ImageLoaderSVG, PixelsAreStraightRGBA) {
	Ref<Image> img;
	ASSERT_EQ(render("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"><rect width=\"2\" height=\"2\" fill=\"#00ff80\"/><rect x=\"2\" width=\"2\" height=\"2\" fill=\"#ff0000\" fill-opacity=\"0.5\"/></svg>", 1.0f, img), OK);
	EXPECT_EQ(pixel(img, 0, 0), (std::vector<uint8_t>{ 0, 255, 128, 255 }));
	const std::vector<uint8_t> half = pixel(img, 3, 1);
	EXPECT_EQ(half[0], 255);
	EXPECT_EQ(half[1], 0);
	EXPECT_NEAR(half[3], 128, 1);

	// A view box alone gives the size.
	ASSERT_EQ(render("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 6\"><rect width=\"8\" height=\"6\"/></svg>", 2.0f, img), OK);
	EXPECT_EQ(img->get_width(), 16);
	EXPECT_EQ(img->get_height(), 12);
}

TEST(ImageLoaderSVG, NotAnSVGDocument) {
	const char *inputs[] = { "hello, world", "<html><body/></html>", "<svg" };
	for (const char *text : inputs) {
		SCOPED_TRACE(text);
		ErrorCapture errors;
		Ref<Image> img;
		EXPECT_EQ(render(text, 1.0f, img), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.empty());
	}
}

TEST(ImageLoaderSVG, ColorPass) {
	const HashMap<Color, Color> map = red_to_blue();
	struct Case {
		const char *prefix;
		const char *input;
		const char *output;
	};
	const Case cases[] = {
		{ "fill=\"", "<a fill=\"red\"/><b fill=\"#f00\"/><c fill=\"#ff0000\"/>", "<a fill=\"#0000ff\"/><b fill=\"#0000ff\"/><c fill=\"#0000ff\"/>" },
		{ "fill=\"", "<a fill=\"none\"/><b fill=\"url(#g)\"/><c fill=\"green\"/>", "<a fill=\"none\"/><b fill=\"url(#g)\"/><c fill=\"green\"/>" },
		{ "stroke=\"", "<a stroke-width=\"2\" stroke=\"red\"/>", "<a stroke-width=\"2\" stroke=\"#0000ff\"/>" },
		{ "stop-color=\"", "<stop stop-color=\"#FF0000\"/>", "<stop stop-color=\"#0000ff\"/>" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input);
		String text = String::utf8(c.input);
		ImageLoaderSVG::_replace_color_property(map, String::utf8(c.prefix), text);
		EXPECT_EQ(text, String::utf8(c.output));
	}

	// A value without its closing quote stops the pass; earlier replacements stay.
	ErrorCapture errors;
	String text = "<a fill=\"red\"/><b fill=\"red";
	ImageLoaderSVG::_replace_color_property(map, "fill=\"", text);
	EXPECT_EQ(text, "<a fill=\"#0000ff\"/><b fill=\"red");
	EXPECT_TRUE(errors.has("Malformed SVG string after property \"fill=\"\"."));

	// An unknown name is reported by the colour parser and matched as opaque black.
	errors.clear();
	HashMap<Color, Color> black;
	black.insert(Color(0, 0, 0, 1), Color(1, 1, 1, 1));
	text = "<a fill=\"notacolour\"/>";
	ImageLoaderSVG::_replace_color_property(black, "fill=\"", text);
	EXPECT_EQ(text, "<a fill=\"#ffffff\"/>");
	EXPECT_FALSE(errors.empty());
}

TEST(ImageLoaderSVG, LoaderFlagsAndSlots) {
	initialize_svg_module(INITIALIZATION_LEVEL_SCENE);
	ASSERT_NE(Image::_svg_scalable_mem_loader_func, nullptr);
	Ref<ImageLoaderSVG> loader;
	loader.instantiate();
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "svg");

	const std::string svg = rect_svg(2, 2, "fill=\"red\"");
	auto load = [&](uint32_t p_flags) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_block((uint8_t *)svg.data(), svg.size());
		Ref<Image> img;
		img.instantiate();
		EXPECT_EQ(loader->load_image(img, f, p_flags, 1.0f), OK);
		return img;
	};
	EXPECT_EQ(pixel(load(ImageFormatLoader::FLAG_CONVERT_COLORS), 0, 0), (std::vector<uint8_t>{ 255, 0, 0, 255 })); // no forced colours yet
	ImageLoaderSVG::set_forced_colors(red_to_blue());
	EXPECT_EQ(pixel(load(ImageFormatLoader::FLAG_CONVERT_COLORS), 0, 0), (std::vector<uint8_t>{ 0, 0, 255, 255 }));
	EXPECT_EQ(pixel(load(ImageFormatLoader::FLAG_NONE), 0, 0), (std::vector<uint8_t>{ 255, 0, 0, 255 }));
	ImageLoaderSVG::set_forced_colors(HashMap<Color, Color>());

	// Linear output converts the colour bytes, not alpha.
	const std::string grey = rect_svg(1, 1, "fill=\"#808080\"");
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_block((uint8_t *)grey.data(), grey.size());
	Ref<Image> img;
	img.instantiate();
	ASSERT_EQ(loader->load_image(img, f, ImageFormatLoader::FLAG_FORCE_LINEAR, 1.0f), OK);
	EXPECT_LT(pixel(img, 0, 0)[0], 128);
	EXPECT_EQ(pixel(img, 0, 0)[3], 255);

	// The memory loader behind Image.
	Ref<Image> from_string;
	from_string.instantiate();
	EXPECT_EQ(from_string->load_svg_from_string(String::utf8(svg.c_str()), 2.0f), OK);
	EXPECT_EQ(from_string->get_width(), 4);
	ErrorCapture errors;
	EXPECT_TRUE(load_mem_svg((const uint8_t *)"nope", 4, 1.0f).is_null());
	EXPECT_TRUE(errors.has("ImageLoaderSVG: Failed to create SVG from buffer, error code 30."));
	uninitialize_svg_module(INITIALIZATION_LEVEL_SCENE);
}

} // namespace
