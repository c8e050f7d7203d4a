// Image data model, pixel access and conversion, and the codec and compression slots.

#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

void register_image_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
	}
}

Vector<uint8_t> bytes_of(std::initializer_list<int> p_values) {
	Vector<uint8_t> v;
	for (int b : p_values) {
		v.push_back(uint8_t(b));
	}
	return v;
}

std::vector<int> to_std(const Vector<uint8_t> &p_data) {
	std::vector<int> out;
	for (int64_t i = 0; i < p_data.size(); i++) {
		out.push_back(p_data[i]);
	}
	return out;
}

Ref<Image> make(int p_w, int p_h, Image::Format p_format, std::initializer_list<int> p_bytes, bool p_mipmaps = false) {
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, bytes_of(p_bytes));
}

uint16_t word16(const Ref<Image> &p_img, int p_ofs = 0) {
	return uint16_t(p_img->get_data()[p_ofs] | (p_img->get_data()[p_ofs + 1] << 8));
}

uint32_t word32(const Ref<Image> &p_img, int p_ofs = 0) {
	const Vector<uint8_t> d = p_img->get_data();
	return uint32_t(d[p_ofs]) | (uint32_t(d[p_ofs + 1]) << 8) | (uint32_t(d[p_ofs + 2]) << 16) | (uint32_t(d[p_ofs + 3]) << 24);
}

class ImageTest : public ::testing::Test {
protected:
	void SetUp() override { register_image_classes(); }
};

/* Sizes and levels */

struct SizeCase {
	int width;
	int height;
	Image::Format format;
	bool mipmaps;
	int64_t size;
	int required_mipmaps;
};

TEST_F(ImageTest, DataSizeAndRequiredMipmapsFollowTheBlockRule) {
	const SizeCase cases[] = {
		{ 1, 1, Image::FORMAT_RGBA8, true, 4, 0 },
		{ 256, 256, Image::FORMAT_RGBA8, true, 349524, 8 },
		{ 256, 1, Image::FORMAT_RGBA8, true, 4 * (256 + 128 + 64 + 32 + 16 + 8 + 4 + 2 + 1), 8 },
		{ 5, 3, Image::FORMAT_RGB8, false, 45, 2 },
		{ 5, 3, Image::FORMAT_DXT1, false, 16, 2 },
		{ 1, 1, Image::FORMAT_DXT1, false, 8, 0 },
		{ 4, 4, Image::FORMAT_DXT1, true, 24, 2 }, // 4x4, 2x2 and 1x1 each take a whole block.
		{ 8, 8, Image::FORMAT_ASTC_8x8, false, 16, 3 },
		{ 1, 1, Image::FORMAT_ASTC_8x8, false, 16, 0 },
		{ 8, 8, Image::FORMAT_ASTC_8x8_HDR, false, 64, 3 },
		{ 3, 3, Image::FORMAT_RGBAF, true, 16 * (9 + 1), 1 },
	};
	for (const SizeCase &c : cases) {
		SCOPED_TRACE(S(Image::get_format_name(c.format)) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
		EXPECT_EQ(Image::get_image_data_size(c.width, c.height, c.format, c.mipmaps), c.size);
		EXPECT_EQ(Image::get_image_required_mipmaps(c.width, c.height, c.format), c.required_mipmaps);
		Ref<Image> img = Image::create_empty(c.width, c.height, c.mipmaps, c.format);
		EXPECT_EQ(img->get_data_size(), c.size);
		EXPECT_EQ(img->get_mipmap_count(), c.mipmaps ? c.required_mipmaps : 0);
	}
}

TEST_F(ImageTest, MipmapOffsetsAndDimensions) {
	Ref<Image> img = Image::create_empty(256, 256, true, Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_mipmap_offset(0), 0);
	EXPECT_EQ(img->get_mipmap_offset(1), 262144);
	EXPECT_EQ(img->get_mipmap_offset(8), 349520);

	int w = 0;
	int h = 0;
	EXPECT_EQ(Image::get_level_offset_and_dimensions(256, 256, Image::FORMAT_RGBA8, 2, w, h), 262144 + 65536);
	EXPECT_EQ(w, 64);
	EXPECT_EQ(h, 64);
	EXPECT_EQ(Image::get_level_offset_and_dimensions(10, 6, Image::FORMAT_RGBA8, 0, w, h), 0);
	EXPECT_EQ(w, 10);
	EXPECT_EQ(h, 6);

	// Per-image levels of a block format never report less than one block.
	Ref<Image> dxt = Image::create_empty(16, 16, true, Image::FORMAT_DXT1);
	int64_t ofs = 0;
	int64_t size = 0;
	dxt->get_mipmap_range_and_dimensions(4, ofs, size, w, h);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(size, 8);
	for (int level = 0; level <= dxt->get_mipmap_count(); level++) {
		EXPECT_EQ(dxt->get_mipmap_offset(level), Image::get_level_offset(16, 16, Image::FORMAT_DXT1, level));
	}
	dxt->get_mipmap_range(-1, ofs, size);
	EXPECT_EQ(ofs, 0);
	EXPECT_EQ(size, 0);
}

TEST_F(ImageTest, MipmapOffsetOutsideTheChainIsAnIndexError) {
	Ref<Image> img = Image::create_empty(1, 1, true, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	EXPECT_EQ(img->get_mipmap_offset(0), 0);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(img->get_mipmap_offset(1), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last().error.find("p_mipmap"), std::string::npos);
	EXPECT_NE(capture.last().error.find("get_mipmap_count() + 1"), std::string::npos);
	EXPECT_EQ(img->get_mipmap_offset(-1), -1);
}

/* Format tables */

TEST_F(ImageTest, FormatTablesForSelectedFormats) {
	struct Row {
		Image::Format format;
		const char *name;
		int bytes;
		int shift;
		int block;
		uint32_t mask;
	};
	const Row rows[] = {
		{ Image::FORMAT_L8, "Lum8", 1, 0, 1, 7 },
		{ Image::FORMAT_LA8, "LumAlpha8", 2, 0, 1, 15 },
		{ Image::FORMAT_RG8, "RedGreen", 2, 0, 1, 3 },
		{ Image::FORMAT_RGB565, "RGBA5551", 2, 0, 1, 7 },
		{ Image::FORMAT_RGBAF, "RGBAFloat", 16, 0, 1, 15 },
		{ Image::FORMAT_RGBH, "RGBHalf", 6, 0, 1, 7 },
		{ Image::FORMAT_RGBE9995, "RGBE9995", 4, 0, 1, 7 },
		{ Image::FORMAT_DXT1, "DXT1 RGB8", 1, 1, 4, 7 },
		{ Image::FORMAT_RGTC_RG, "RGTC RedGreen8", 1, 0, 4, 3 },
		{ Image::FORMAT_ETC2_RGB8A1, "ETC2_RGB8A1", 1, 1, 4, 15 },
		{ Image::FORMAT_DXT5_RA_AS_RG, "FORMAT_DXT5_RA_AS_RG", 1, 0, 4, 3 },
		{ Image::FORMAT_ASTC_8x8, "ASTC_8x8", 1, 2, 8, 15 },
		{ Image::FORMAT_ASTC_8x8_HDR, "ASTC_8x8_HDR", 1, 0, 8, 15 },
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(S(Image::get_format_name(r.format)), r.name);
		EXPECT_EQ(Image::get_format_bytes_per_pixel(r.format), r.bytes);
		EXPECT_EQ(Image::get_format_size_shift(r.format), r.shift);
		EXPECT_EQ(Image::get_format_block_dimension(r.format), r.block);
		EXPECT_EQ(Image::get_format_component_mask(r.format), r.mask);
		int mw = 0;
		int mh = 0;
		Image::get_format_minimum_dimensions(r.format, mw, mh);
		EXPECT_EQ(mw, r.block);
		EXPECT_EQ(mh, r.block);
	}
	EXPECT_FALSE(Image::is_format_compressed(Image::FORMAT_RGBE9995));
	EXPECT_TRUE(Image::is_format_compressed(Image::FORMAT_DXT1));
}

TEST_F(ImageTest, UnknownFormatsGetNeutralAnswers) {
	for (int value : { -1, 39, 1000 }) {
		SCOPED_TRACE(value);
		const Image::Format f = Image::Format(value);
		ErrorCapture capture;
		EXPECT_EQ(Image::get_format_bytes_per_pixel(f), 0);
		EXPECT_EQ(Image::get_format_size_shift(f), 0);
		EXPECT_EQ(Image::get_format_block_dimension(f), 1);
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(Image::get_format_component_mask(f), 15u);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Unhandled format.");
		EXPECT_EQ(S(Image::get_format_name(f)), "");
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_NE(capture.last().error.find("p_format"), std::string::npos);
		EXPECT_NE(capture.last().error.find("FORMAT_MAX"), std::string::npos);
	}
}

/* Initialisation */

TEST_F(ImageTest, InitialisationChecksReportAndKeepTheImage) {
	struct Case {
		int width;
		int height;
		int format;
		const char *message;
	};
	const Case cases[] = {
		{ 0, 0, 99, "The Image width specified (0 pixels) must be greater than 0 pixels." },
		{ 1, -3, 5, "The Image height specified (-3 pixels) must be greater than 0 pixels." },
		{ 16777217, 1, 5, "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 1, 16777217, 5, "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels." },
		{ 16384, 16385, 5, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 65536, 65536, 5, "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels." },
		{ 2, 2, 39, "The Image format specified (39) is out of range. See Image's Format enum." },
		{ 2, 2, -1, "The Image format specified (-1) is out of range. See Image's Format enum." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		Ref<Image> img = make(1, 1, Image::FORMAT_L8, { 42 });
		ErrorCapture capture;
		img->initialize_data(c.width, c.height, false, Image::Format(c.format));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		img->initialize_data(c.width, c.height, false, Image::Format(c.format), Vector<uint8_t>());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 42 }));
		EXPECT_EQ(img->get_width(), 1);
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);

		// The constructors and factories still give an Image, an empty one.
		Ref<Image> created = Image::create_empty(c.width, c.height, true, Image::Format(c.format));
		ASSERT_TRUE(created.is_valid());
		EXPECT_TRUE(created->is_empty());
		Image constructed(c.width, c.height, true, Image::Format(c.format));
		EXPECT_TRUE(constructed.is_empty());
		EXPECT_TRUE(constructed.has_mipmaps());
	}
}

TEST_F(ImageTest, DataOfTheWrongSizeNamesTheExpectedShape) {
	struct Case {
		int width;
		bool mipmaps;
		const char *message;
	};
	const Case cases[] = {
		{ 4, false, "Expected Image data size of 4x4x4 (RGBA8 without mipmaps) = 64 bytes, got 65 bytes instead." },
		{ 2, true, "Expected Image data size of 2x2x4 (RGBA8 with 1 mipmap) = 20 bytes, got 65 bytes instead." },
		{ 4, true, "Expected Image data size of 4x4x4 (RGBA8 with 2 mipmaps) = 84 bytes, got 65 bytes instead." },
	};
	Vector<uint8_t> wrong;
	wrong.resize(65);
	for (const Case &c : cases) {
		Ref<Image> img = make(1, 1, Image::FORMAT_R8, { 7 });
		ErrorCapture capture;
		img->set_data(c.width, c.width, c.mipmaps, Image::FORMAT_RGBA8, wrong);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(img->get_format(), Image::FORMAT_R8);
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 7 }));
	}
}

TEST_F(ImageTest, DataIsSharedUntilWritten) {
	Ref<Image> a = make(2, 1, Image::FORMAT_L8, { 1, 2 });
	Vector<uint8_t> held = a->get_data();
	Ref<Image> b = a->duplicate();
	ASSERT_TRUE(b.is_valid());
	EXPECT_EQ(b->get_data().ptr(), a->get_data().ptr());

	b->set_pixel(0, 0, Color(1, 1, 1));
	EXPECT_EQ(b->get_data()[0], 255);
	EXPECT_EQ(a->get_data()[0], 1);
	EXPECT_EQ(held[0], 1);

	a->ptrw()[1] = 9;
	EXPECT_EQ(held[1], 2);
	EXPECT_EQ(a->get_data()[1], 9);

	Ref<Image> c;
	c.instantiate();
	c->copy_internals_from(a);
	EXPECT_EQ(c->get_data().ptr(), a->get_data().ptr());
	EXPECT_EQ(c->get_size(), Size2i(2, 1));
}

TEST_F(ImageTest, CopyFromNullReportsAndKeeps) {
	Ref<Image> a = make(1, 1, Image::FORMAT_L8, { 3 });
	ErrorCapture capture;
	a->copy_internals_from(Ref<Image>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot copy image internals: invalid Image object.");
	EXPECT_EQ(a->get_data()[0], 3);
}

TEST_F(ImageTest, PowerOfTwoSize) {
	EXPECT_TRUE(Image::create_empty(64, 1, false, Image::FORMAT_L8)->has_power_of_two_size());
	EXPECT_FALSE(Image::create_empty(64, 3, false, Image::FORMAT_L8)->has_power_of_two_size());
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_FALSE(empty->has_power_of_two_size());
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(empty->ptr(), nullptr);
}

/* Dictionary form */

TEST_F(ImageTest, DictionaryFormRoundTrips) {
	Ref<Image> a = make(2, 1, Image::FORMAT_RGB565, { 1, 2, 3, 4 });
	const Dictionary d = a->_get_data();
	const Array keys = d.keys();
	ASSERT_EQ(keys.size(), 5);
	const char *order[] = { "width", "height", "format", "mipmaps", "data" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(S(keys[i]), order[i]);
	}
	EXPECT_EQ(S(d["format"]), "RGBA5551");

	Ref<Image> b;
	b.instantiate();
	b->_set_data(d);
	EXPECT_EQ(b->get_format(), Image::FORMAT_RGB565);
	EXPECT_EQ(b->get_width(), 2);
	EXPECT_EQ(to_std(b->get_data()), std::vector<int>({ 1, 2, 3, 4 }));
}

TEST_F(ImageTest, DictionaryFormRefusesMissingKeysAndUnknownNames) {
	Dictionary good = make(1, 1, Image::FORMAT_L8, { 5 })->_get_data();
	for (const char *key : { "width", "height", "format", "mipmaps", "data" }) {
		SCOPED_TRACE(key);
		Dictionary d = good.duplicate();
		d.erase(key);
		Ref<Image> img = make(1, 1, Image::FORMAT_R8, { 9 });
		ErrorCapture capture;
		img->_set_data(d);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, std::string("Condition \"!p_data.has(\"") + key + "\")\" is true.");
		EXPECT_EQ(img->get_format(), Image::FORMAT_R8);
	}

	Dictionary lower = good.duplicate();
	lower["format"] = "rgba5551";
	Ref<Image> img = make(1, 1, Image::FORMAT_R8, { 9 });
	ErrorCapture capture;
	img->_set_data(lower);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ddformat == FORMAT_MAX\" is true.");
	EXPECT_EQ(img->get_format(), Image::FORMAT_R8);
}

/* 3D slices */

TEST_F(ImageTest, ThreeDimensionalSliceChecks) {
	auto slices = [](int p_count, int p_first_w) {
		Vector<Ref<Image>> list;
		const int sizes[] = { p_first_w, p_first_w, p_first_w, p_first_w, 4, 4, 2, 1, 1 };
		for (int i = 0; i < p_count; i++) {
			list.push_back(Image::create_empty(sizes[i], sizes[i], false, Image::FORMAT_RGBA8));
		}
		return list;
	};
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, slices(8, 8)), Image::VALIDATE_3D_OK);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, slices(9, 8)), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, slices(7, 8)), Image::VALIDATE_3D_MISSING_IMAGES);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, false, slices(5, 8)), Image::VALIDATE_3D_TOO_MANY_IMAGES);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, slices(8, 6)), Image::VALIDATE_3D_SIZE_MISMATCH);
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGB8, 8, 8, 4, true, slices(8, 8)), Image::VALIDATE_3D_FORMAT_MISMATCH);

	Vector<Ref<Image>> with_null = slices(8, 8);
	with_null.set(2, Ref<Image>());
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, with_null), Image::VALIDATE_3D_EMPTY_IMAGE);
	Vector<Ref<Image>> with_mips = slices(8, 8);
	with_mips.set(0, Image::create_empty(8, 8, true, Image::FORMAT_RGBA8));
	EXPECT_EQ(Image::check_3d_slices(Image::FORMAT_RGBA8, 8, 8, 4, true, with_mips), Image::VALIDATE_3D_HAS_MIPMAPS);

	EXPECT_EQ(S(Image::get_3d_check_text(Image::VALIDATE_3D_OK)), "Ok");
	EXPECT_EQ(S(Image::get_3d_check_text(Image::VALIDATE_3D_HAS_MIPMAPS)), "Image has included mipmaps");
	EXPECT_EQ(S(Image::get_3d_check_text(Image::SliceCheck(77))), "");
}

/* X PixMap text */

TEST_F(ImageTest, XpmWithMagentaBecomesTransparentRgba) {
	const char *xpm[] = {
		"3 2 2 1",
		"a c #FF00FF",
		"b\tc\t#102030",
		"abb",
		"bab",
	};
	Image img(xpm);
	ASSERT_EQ(img.get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img.get_size(), Size2i(3, 2));
	EXPECT_FALSE(img.has_mipmaps());
	EXPECT_EQ(to_std(img.get_data()), std::vector<int>({ 0, 0, 0, 0, 16, 32, 48, 255, 16, 32, 48, 255, 16, 32, 48, 255, 0, 0, 0, 0, 16, 32, 48, 255 }));
}

TEST_F(ImageTest, XpmWithoutMagentaIsRgbAndKeysCanBeLonger) {
	const char *xpm[] = {
		"2 1 2 2",
		"..  c #ff0000",
		"#a c #00fF0", // A short colour keeps the parts it has.
		"#a..",
	};
	Image img(xpm);
	ASSERT_EQ(img.get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(to_std(img.get_data()), std::vector<int>({ 0, 255, 0, 255, 0, 0 }));
}

TEST_F(ImageTest, XpmUnknownKeyKeepsEarlierRows) {
	const char *xpm[] = {
		"2 2 1 1",
		"x c #010203",
		"xx",
		"xy",
	};
	ErrorCapture capture;
	Image img(xpm);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"colorptr\" is null.");
	EXPECT_EQ(to_std(img.get_data()), std::vector<int>({ 1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0, 0 }));
}

TEST_F(ImageTest, XpmShortPixelLineIsAnUnknownKeyNotAnOverRead) {
	const char *xpm[] = {
		"4 1 1 2",
		"ab c #FFFFFF",
		"ab", // Two pixels short.
	};
	ErrorCapture capture;
	Image img(xpm);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"colorptr\" is null.");
	EXPECT_EQ(img.get_data()[0], 255);
}

TEST_F(ImageTest, XpmHeaderLimits) {
	struct Case {
		const char *header;
		const char *condition;
	};
	const Case cases[] = {
		{ "1 1 32767 1", "Condition \"colormap_size > 32766\" is true." },
		{ "1 1 1 6", "Condition \"pixelchars > 5\" is true." },
		{ "32768 1 1 1", "Condition \"size_width > 32767\" is true." },
		{ "1 32768 1 1", "Condition \"size_height > 32767\" is true." },
		{ "1 1 0 1", "Condition \"colormap_size < 1\" is true." },
		{ "1 1 1 0", "Condition \"pixelchars < 1\" is true." },
		{ "4294967297 1 1 1", "Condition \"size_width > 32767\" is true." }, // Does not wrap to 1.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.header);
		const char *xpm[] = { c.header, "a c #000000", "a" };
		ErrorCapture capture;
		Image img(xpm);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_TRUE(img.is_empty());
	}

	// A size the initialiser refuses ends after the colour lines.
	const char *zero[] = { "0 1 1 1", "a c #000000" };
	ErrorCapture capture;
	Image img(zero);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The Image width specified (0 pixels) must be greater than 0 pixels.");
	EXPECT_TRUE(img.is_empty());
}

/* Pixel values */

struct ByteWriteCase {
	float value;
	int stored;
};

TEST_F(ImageTest, EightBitWritesTruncateAndClamp) {
	const ByteWriteCase cases[] = { { 0.5f, 127 }, { 1.5f, 255 }, { -0.2f, 0 }, { 0.999f, 254 }, { 1.0f, 255 }, { NAN, 0 } };
	for (const ByteWriteCase &c : cases) {
		SCOPED_TRACE(c.value);
		Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_RGBA8);
		img->set_pixel(0, 0, Color(c.value, c.value, c.value, c.value));
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ c.stored, c.stored, c.stored, c.stored }));
	}
}

TEST_F(ImageTest, GrayWritesStoreTheLargestChannel) {
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
	img->set_pixel(0, 0, Color(0.2f, 0.9f, 0.4f, 1));
	EXPECT_EQ(img->get_data()[0], 229);
	const Color c = img->get_pixel(0, 0);
	EXPECT_EQ(c, Color(float(229 / 255.0), float(229 / 255.0), float(229 / 255.0), 1));

	Ref<Image> la = Image::create_empty(1, 1, false, Image::FORMAT_LA8);
	la->set_pixel(0, 0, Color(1, 0, 0, 0.5f));
	EXPECT_EQ(to_std(la->get_data()), std::vector<int>({ 255, 127 }));
}

TEST_F(ImageTest, ReadsFillMissingChannels) {
	struct Case {
		Image::Format format;
		std::initializer_list<int> bytes;
		Color expected;
	};
	const Case cases[] = {
		{ Image::FORMAT_R8, { 255 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RG8, { 0, 255 }, Color(0, 1, 0, 1) },
		{ Image::FORMAT_RGB8, { 0, 0, 255 }, Color(0, 0, 1, 1) },
		{ Image::FORMAT_LA8, { 255, 0 }, Color(1, 1, 1, 0) },
		{ Image::FORMAT_RGBA4444, { 0x0F, 0xF0 }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGB565, { 0xE0, 0x07 }, Color(0, 1, 0, 1) },
		{ Image::FORMAT_RH, { 0x00, 0x3C }, Color(1, 0, 0, 1) },
		{ Image::FORMAT_RGF, { 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40 }, Color(1, 2, 0, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(S(Image::get_format_name(c.format)));
		Ref<Image> img = Image::create_from_data(1, 1, false, c.format, bytes_of(c.bytes));
		EXPECT_EQ(img->get_pixel(0, 0), c.expected);
		EXPECT_EQ(img->get_pixelv(Point2i(0, 0)), c.expected);
	}
}

TEST_F(ImageTest, PackedSixteenBitWords) {
	Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_RGBA4444);
	img->set_pixel(0, 0, Color(1, 0.5f, 0, 1));
	EXPECT_EQ(word16(img), 0xF70F);

	// Byte and nibble values survive a read and write; 5-bit red and blue lose one on
	// 1 to 16 and the even values 18 to 30, while 6-bit green always survives.
	Ref<Image> rgb565 = Image::create_empty(1, 1, false, Image::FORMAT_RGB565);
	for (int v = 0; v < 32; v++) {
		SCOPED_TRACE(v);
		rgb565->set_data(1, 1, false, Image::FORMAT_RGB565, bytes_of({ (v << 5 | v) & 0xFF, (v << 3) | (v >> 3) }));
		const uint16_t before = word16(rgb565);
		rgb565->set_pixel(0, 0, rgb565->get_pixel(0, 0));
		const uint16_t after = word16(rgb565);
		const bool lowered = (v >= 1 && v <= 16) || (v >= 18 && v <= 30 && v % 2 == 0);
		const int expected = lowered ? v - 1 : v;
		EXPECT_EQ(after >> 11, expected);
		EXPECT_EQ(after & 0x1F, expected);
		EXPECT_EQ((after >> 5) & 0x3F, (before >> 5) & 0x3F);
	}
	for (int v = 0; v < 256; v++) {
		Ref<Image> rgba = make(1, 1, Image::FORMAT_RGBA8, { v, v, v, v });
		rgba->set_pixel(0, 0, rgba->get_pixel(0, 0));
		ASSERT_EQ(rgba->get_data()[0], v);
	}
}

TEST_F(ImageTest, HalfWritesTruncateWithoutSubnormals) {
	struct Case {
		float value;
		uint16_t half;
	};
	const Case cases[] = {
		{ 65536.0f, 0x7C00 },
		{ 65519.0f, 0x7BFF },
		{ -0.00001f, 0x0000 },
		{ NAN, 0x7FFF },
		{ -INFINITY, 0xFC00 },
		{ 0.1f, 0x2E66 },
		{ -2.0f, 0xC000 },
		{ 0.00006103515625f, 0x0400 }, // The smallest normal half.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_RH);
		img->set_pixel(0, 0, Color(c.value, 0, 0, 1));
		EXPECT_EQ(word16(img), c.half);
	}
}

TEST_F(ImageTest, HalfReadsAreExact) {
	struct Case {
		uint16_t half;
		float value;
	};
	const Case cases[] = {
		{ 0x0001, 5.9604644775390625e-08f }, // Subnormal: 2^-24.
		{ 0x03FF, 6.097555160522461e-05f },
		{ 0x8000, -0.0f },
		{ 0x7BFF, 65504.0f },
		{ 0xFC00, -INFINITY },
		{ 0x3555, 0.333251953125f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.half);
		EXPECT_EQ(Image::half_to_float(c.half), c.value);
		EXPECT_EQ(std::signbit(Image::half_to_float(c.half)), std::signbit(c.value));
	}
	EXPECT_TRUE(std::isnan(Image::half_to_float(0x7E00)));
}

TEST_F(ImageTest, SharedExponentEncoding) {
	struct Case {
		Color color;
		uint32_t word;
		Color read;
	};
	const Case cases[] = {
		{ Color(1, 1, 1, 0.3f), 0x84020100u, Color(1, 1, 1, 1) },
		{ Color(0, 0, 0, 1), 0u, Color(0, 0, 0, 1) },
		{ Color(100000, 1, 0, 1), 0xF80001FFu, Color(65408, 0, 0, 1) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_RGBE9995);
		img->set_pixel(0, 0, c.color);
		EXPECT_EQ(word32(img), c.word);
		EXPECT_EQ(img->get_pixel(0, 0), c.read);
	}
}

TEST_F(ImageTest, CompressedAndOutsidePixelsReport) {
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ErrorCapture capture;
	EXPECT_EQ(dxt->get_pixel(1, 1), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't get_pixel() on compressed image, sorry.");
	dxt->set_pixel(1, 1, Color(1, 1, 1));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().message, "Can't set_pixel() on compressed image, sorry.");
	EXPECT_EQ(to_std(dxt->get_data()), std::vector<int>(8, 0));

	Ref<Image> img = make(2, 1, Image::FORMAT_L8, { 1, 2 });
	capture.clear();
	img->get_pixel(2, 0);
	img->set_pixel(0, -1, Color(1, 1, 1));
	img->get_pixelv(Point2i(0, 1));
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 1, 2 }));
}

/* Conversion */

struct ConvertCase {
	Image::Format from;
	std::initializer_list<int> bytes;
	Image::Format to;
	std::initializer_list<int> expected;
};

TEST_F(ImageTest, ConvertInsideTheEightBitFamily) {
	const ConvertCase cases[] = {
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_L8, { 54 } },
		{ Image::FORMAT_RGB8, { 0, 255, 0 }, Image::FORMAT_L8, { 182 } },
		{ Image::FORMAT_RGB8, { 0, 0, 255 }, Image::FORMAT_LA8, { 18, 255 } },
		{ Image::FORMAT_RGB8, { 77, 77, 77 }, Image::FORMAT_L8, { 77 } },
		{ Image::FORMAT_R8, { 255 }, Image::FORMAT_L8, { 54 } },
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_RG8, { 255, 0 } },
		{ Image::FORMAT_RGB8, { 255, 0, 0 }, Image::FORMAT_RGBA8, { 255, 0, 0, 255 } },
		{ Image::FORMAT_L8, { 100 }, Image::FORMAT_RG8, { 100, 100 } },
		{ Image::FORMAT_LA8, { 10, 20 }, Image::FORMAT_RGBA8, { 10, 10, 10, 20 } },
		{ Image::FORMAT_LA8, { 10, 20 }, Image::FORMAT_L8, { 10 } },
		{ Image::FORMAT_RGBA8, { 255, 0, 0, 9 }, Image::FORMAT_LA8, { 54, 9 } },
		{ Image::FORMAT_RG8, { 1, 2 }, Image::FORMAT_RGBA8, { 1, 2, 0, 255 } },
		{ Image::FORMAT_RGBA8, { 1, 2, 3, 4 }, Image::FORMAT_R8, { 1 } },
	};
	for (const ConvertCase &c : cases) {
		SCOPED_TRACE(S(Image::get_format_name(c.from)) + " to " + S(Image::get_format_name(c.to)));
		Ref<Image> img = Image::create_from_data(1, 1, false, c.from, bytes_of(c.bytes));
		img->convert(c.to);
		EXPECT_EQ(img->get_format(), c.to);
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>(c.expected));
	}
}

TEST_F(ImageTest, ConvertFloatAndHalfFamiliesByPosition) {
	Ref<Image> rgf = Image::create_empty(1, 1, false, Image::FORMAT_RGF);
	rgf->set_pixel(0, 0, Color(0.25f, 0.5f, 0, 1));
	rgf->convert(Image::FORMAT_RGBAF);
	EXPECT_EQ(rgf->get_pixel(0, 0), Color(0.25f, 0.5f, 0, 1));

	Ref<Image> rgbah = Image::create_empty(1, 1, false, Image::FORMAT_RGBAH);
	rgbah->set_pixel(0, 0, Color(0.1f, 0.2f, 0.3f, 0.4f));
	const uint16_t red = word16(rgbah);
	rgbah->convert(Image::FORMAT_RH);
	EXPECT_EQ(rgbah->get_data_size(), 2);
	EXPECT_EQ(word16(rgbah), red);

	Ref<Image> rh = Image::create_empty(1, 1, false, Image::FORMAT_RH);
	rh->convert(Image::FORMAT_RGBAH);
	EXPECT_EQ(word16(rh, 6), 0x3C00); // A missing alpha becomes one.
}

TEST_F(ImageTest, ConvertAcrossFamiliesUsesThePixelRules) {
	Ref<Image> rgbf = Image::create_empty(1, 1, false, Image::FORMAT_RGBF);
	rgbf->set_pixel(0, 0, Color(1, 0, 0, 1));
	rgbf->convert(Image::FORMAT_L8);
	EXPECT_EQ(to_std(rgbf->get_data()), std::vector<int>({ 255 })); // Largest channel, not luma.

	Ref<Image> rgba = make(1, 1, Image::FORMAT_RGBA8, { 255, 255, 255, 255 });
	rgba->convert(Image::FORMAT_RGBE9995);
	EXPECT_EQ(word32(rgba), 0x84020100u);

	Ref<Image> half = make(1, 1, Image::FORMAT_L8, { 51 });
	half->convert(Image::FORMAT_RGBH);
	EXPECT_EQ(half->get_pixel(0, 0).r, Image::half_to_float(Image::float_to_half(0.2f)));
}

TEST_F(ImageTest, ConvertKeepsEveryMipmapLevel) {
	Ref<Image> img = Image::create_empty(4, 2, true, Image::FORMAT_RGB8);
	uint8_t *w = img->ptrw();
	for (int64_t i = 0; i < img->get_data_size(); i += 3) {
		w[i] = 255; // Pure red in every level.
	}
	img->convert(Image::FORMAT_LA8);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_mipmap_count(), 2);
	const std::vector<int> expected = { 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255, 54, 255 };
	EXPECT_EQ(to_std(img->get_data()), expected);
}

TEST_F(ImageTest, ConvertRefusals) {
	Ref<Image> img = make(1, 1, Image::FORMAT_L8, { 5 });
	ErrorCapture capture;
	img->convert(Image::FORMAT_L8);
	Ref<Image> empty;
	empty.instantiate();
	empty->convert(Image::FORMAT_RGBA8);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(empty->get_format(), Image::FORMAT_L8);

	for (int bad : { 39, -1 }) {
		img->convert(Image::Format(bad));
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().message, "The Image format specified (" + std::to_string(bad) + ") is out of range. See Image's Format enum.");
	}
	img->convert(Image::FORMAT_DXT1);
	EXPECT_EQ(capture.last().message, "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->convert(Image::FORMAT_RGBA8);
	EXPECT_EQ(capture.last().message, "Cannot convert to (or from) compressed formats. Use compress() and decompress() instead.");
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

TEST_F(ImageTest, ChannelShuffles) {
	struct Case {
		void (Image::*op)();
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ &Image::convert_ra_rgba8_to_rg, { 10, 40, 0, 255, 50, 80, 0, 255 } },
		{ &Image::convert_rg_to_ra_rgba8, { 10, 0, 0, 20, 50, 0, 0, 60 } },
		{ &Image::convert_rgba8_to_bgra8, { 30, 20, 10, 40, 70, 60, 50, 80 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make(2, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40, 50, 60, 70, 80 });
		(img.ptr()->*c.op)();
		EXPECT_EQ(to_std(img->get_data()), c.expected);

		Ref<Image> rgb = make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
		ErrorCapture capture;
		(rgb.ptr()->*c.op)();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGBA8\" is true.");
	}
}

TEST_F(ImageTest, MipmapImageAndClearPixels) {
	Ref<Image> img = make(2, 2, Image::FORMAT_L8, { 1, 2, 3, 4, 9 }, true);
	Ref<Image> level1 = img->get_mipmap_image(1);
	ASSERT_TRUE(level1.is_valid());
	EXPECT_EQ(level1->get_size(), Size2i(1, 1));
	EXPECT_FALSE(level1->has_mipmaps());
	EXPECT_EQ(to_std(level1->get_data()), std::vector<int>({ 9 }));

	ErrorCapture capture;
	EXPECT_TRUE(img->get_mipmap_image(2).is_null());
	EXPECT_EQ(capture.count(), 1u);

	Vector<uint8_t> held = img->get_data();
	img->clear_pixels();
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>(5, 0));
	EXPECT_EQ(held[0], 1);
	EXPECT_TRUE(img->has_mipmaps());
}

/* Codec slots */

// Saves every slot a test may fill and empties them again afterwards.
class ImageSlotTest : public ImageTest {
protected:
	Image::ImageMemLoadFunc png_load = nullptr, jpg_load = nullptr, webp_load = nullptr, tga_load = nullptr;
	Image::ScalableImageMemLoadFunc svg_load = nullptr;
	Image::SaveFunc png_save = nullptr;
	Image::SaveWebPFunc webp_save = nullptr;
	Image::SaveWebPBufferFunc webp_save_buffer = nullptr;
	Image::SaveJPGBufferFunc jpg_save_buffer = nullptr;

	void SetUp() override {
		ImageTest::SetUp();
		png_load = Image::png_load_hook;
		jpg_load = Image::jpg_load_hook;
		webp_load = Image::webp_load_hook;
		tga_load = Image::_tga_mem_loader_func;
		svg_load = Image::_svg_scalable_mem_loader_func;
		png_save = Image::png_save_hook;
		webp_save = Image::webp_save_hook;
		webp_save_buffer = Image::webp_save_buffer_hook;
		jpg_save_buffer = Image::jpg_save_buffer_hook;
		Image::png_load_hook = nullptr;
		Image::jpg_load_hook = nullptr;
		Image::webp_load_hook = nullptr;
		Image::_tga_mem_loader_func = nullptr;
		Image::_svg_scalable_mem_loader_func = nullptr;
		Image::png_save_hook = nullptr;
		Image::webp_save_hook = nullptr;
		Image::webp_save_buffer_hook = nullptr;
		Image::jpg_save_buffer_hook = nullptr;
		calls.clear();
	}
	void TearDown() override {
		Image::png_load_hook = png_load;
		Image::jpg_load_hook = jpg_load;
		Image::webp_load_hook = webp_load;
		Image::_tga_mem_loader_func = tga_load;
		Image::_svg_scalable_mem_loader_func = svg_load;
		Image::png_save_hook = png_save;
		Image::webp_save_hook = webp_save;
		Image::webp_save_buffer_hook = webp_save_buffer;
		Image::jpg_save_buffer_hook = jpg_save_buffer;
	}

public:
	static std::vector<std::string> calls;

	static Ref<Image> reject(const uint8_t *, int p_size) {
		calls.push_back("reject " + std::to_string(p_size));
		return Ref<Image>();
	}
	static Ref<Image> accept(const uint8_t *p_data, int p_size) {
		calls.push_back("accept " + std::to_string(p_size));
		return make(1, 1, Image::FORMAT_L8, { p_data[0] });
	}
	static Ref<Image> accept_svg(const uint8_t *p_data, int p_size, float p_scale) {
		calls.push_back("svg " + std::to_string(p_size) + " " + std::to_string(p_scale));
		return make(1, 1, Image::FORMAT_R8, { p_data[0] });
	}
	static Error save_path(const String &p_path, const Ref<Image> &p_img) {
		calls.push_back("save " + S(p_path) + " " + std::to_string(p_img->get_width()));
		return ERR_BUG;
	}
	static Error save_webp_file(const String &, const Ref<Image> &, bool p_lossy, float p_quality) {
		calls.push_back(std::string("webp ") + (p_lossy ? "lossy " : "lossless ") + std::to_string(p_quality));
		return OK;
	}
	static Vector<uint8_t> save_webp_buffer(const Ref<Image> &, bool, float p_quality) {
		calls.push_back("webp buffer " + std::to_string(p_quality));
		return bytes_of({ 1, 2 });
	}
	static Vector<uint8_t> save_jpg_buffer(const Ref<Image> &p_img, float p_quality) {
		calls.push_back("jpg " + std::to_string(p_quality) + " " + std::to_string(p_img->get_width()));
		return bytes_of({ 3 });
	}
};

std::vector<std::string> ImageSlotTest::calls;

TEST_F(ImageSlotTest, EmptySaveSlotsAreUnavailableWithoutReports) {
	Ref<Image> img = make(1, 1, Image::FORMAT_L8, { 1 });
	ErrorCapture capture;
	EXPECT_EQ(img->save_png("user://a.png"), ERR_UNAVAILABLE);
	EXPECT_EQ(img->save_jpg("user://a.jpg"), ERR_UNAVAILABLE);
	EXPECT_EQ(img->save_exr("user://a.exr"), ERR_UNAVAILABLE);
	EXPECT_EQ(img->save_dds("user://a.dds"), ERR_UNAVAILABLE);
	EXPECT_EQ(img->save_webp("user://a.webp", true, 5.0f), ERR_UNAVAILABLE);
	EXPECT_TRUE(img->save_png_to_buffer().is_empty());
	EXPECT_TRUE(img->save_jpg_to_buffer().is_empty());
	EXPECT_TRUE(img->save_exr_to_buffer(true).is_empty());
	EXPECT_TRUE(img->save_dds_to_buffer().is_empty());
	EXPECT_TRUE(img->save_webp_to_buffer(true, -1.0f).is_empty());
	EXPECT_TRUE(capture.empty());
}

TEST_F(ImageSlotTest, SaveSlotsGetTheirArgumentsAndResults) {
	Image::png_save_hook = &save_path;
	Image::jpg_save_buffer_hook = &save_jpg_buffer;
	Ref<Image> img = Image::create_empty(3, 1, false, Image::FORMAT_RGB8);
	EXPECT_EQ(img->save_png("user://p.png"), ERR_BUG);
	EXPECT_EQ(to_std(img->save_jpg_to_buffer(0.5f)), std::vector<int>({ 3 }));

	// An Image no reference owns is handed over as a copy and survives the call.
	Image local(2, 1, false, Image::FORMAT_L8);
	EXPECT_EQ(local.save_png("user://l.png"), ERR_BUG);
	EXPECT_EQ(local.get_width(), 2);
	EXPECT_EQ(calls, std::vector<std::string>({ "save user://p.png 3", "jpg 0.500000 3", "save user://l.png 2" }));
}

TEST_F(ImageSlotTest, WebPQualityIsCheckedOnlyForLossyWithASaver) {
	Image::webp_save_hook = &save_webp_file;
	Image::webp_save_buffer_hook = &save_webp_buffer;
	Ref<Image> img = make(1, 1, Image::FORMAT_L8, { 1 });
	ErrorCapture capture;
	EXPECT_EQ(img->save_webp("user://w.webp", true, 5.0f), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "The WebP lossy quality was set to 5.000000, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).");
	EXPECT_TRUE(img->save_webp_to_buffer(true, NAN).is_empty());
	EXPECT_EQ(capture.count(), 2u);

	EXPECT_EQ(img->save_webp("user://w.webp", true, 0.0f), OK);
	EXPECT_EQ(img->save_webp("user://w.webp", true, 1.0f), OK);
	EXPECT_EQ(img->save_webp("user://w.webp", false, 5.0f), OK);
	EXPECT_EQ(img->save_webp_to_buffer(false, -3.0f).size(), 2);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(calls, std::vector<std::string>({ "webp lossy 0.000000", "webp lossy 1.000000", "webp lossless 5.000000", "webp buffer -3.000000" }));
}

TEST_F(ImageSlotTest, BufferLoadsCheckSizeSlotAndResult) {
	Ref<Image> img = make(1, 1, Image::FORMAT_L8, { 77 });
	ErrorCapture capture;

	EXPECT_EQ(img->load_png_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(img->load_jpg_from_buffer(bytes_of({ 1 })), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Parameter \"p_loader\" is null.");

	EXPECT_EQ(img->load_tga_from_buffer(Vector<uint8_t>()), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Parameter \"_tga_mem_loader_func\" is null.");
	EXPECT_EQ(capture.last().message, "The TGA module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	EXPECT_EQ(img->load_svg_from_string("<svg/>"), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.last().error, "Parameter \"_svg_scalable_mem_loader_func\" is null.");
	EXPECT_EQ(img->load_ktx_from_buffer(bytes_of({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(img->load_dds_from_buffer(bytes_of({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(img->load_bmp_from_buffer(bytes_of({ 1 })), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 7u);

	Image::webp_load_hook = &reject;
	EXPECT_EQ(img->load_webp_from_buffer(bytes_of({ 1, 2 })), ERR_PARSE_ERROR);
	EXPECT_EQ(capture.last().error, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR");
	EXPECT_EQ(img->get_data()[0], 77);

	Image::_tga_mem_loader_func = &accept;
	EXPECT_EQ(img->load_tga_from_buffer(bytes_of({ 5, 6, 7 })), OK);
	EXPECT_EQ(img->get_data()[0], 5);
	EXPECT_EQ(calls, std::vector<std::string>({ "reject 2", "accept 3" }));
}

TEST_F(ImageSlotTest, SvgLoadsPassTheScaleAndCheckTheSize) {
	Image::_svg_scalable_mem_loader_func = &accept_svg;
	Ref<Image> img;
	img.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(img->load_svg_from_string(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(img->load_svg_from_string(String::utf8("é"), 2.5f), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_R8);
	EXPECT_EQ(img->get_data()[0], 0xC3); // The text goes as UTF-8 without a terminator.
	EXPECT_EQ(calls, std::vector<std::string>({ "svg 2 2.500000" }));
}

TEST_F(ImageSlotTest, EncodedBufferConstructorTriesPngJpegWebP) {
	const uint8_t encoded[] = { 42, 0, 0 };
	{
		Image none(encoded, 3);
		EXPECT_TRUE(none.is_empty());
	}

	Image::png_load_hook = &reject;
	Image::jpg_load_hook = &accept;
	Image::webp_load_hook = &reject;
	ErrorCapture capture;
	Image img(encoded, -1);
	EXPECT_EQ(img.get_data()[0], 42);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot copy image internals: invalid Image object.");
	EXPECT_EQ(calls, std::vector<std::string>({ "reject -1", "accept -1" }));
}

TEST_F(ImageSlotTest, LoadFromFileReportsTheLoaderError) {
	ErrorCapture capture;
	EXPECT_TRUE(Image::load_from_file("res://missing/none.unknownext").is_null());
	EXPECT_TRUE(capture.has("Failed to load image. Error "));
}

/* Compression slots */

class ImageCompressTest : public ImageTest {
protected:
	Image::CompressChannelsFunc bc = nullptr, etc2 = nullptr, bptc = nullptr;
	Image::CompressFunc etc1 = nullptr;
	Image::CompressASTCFunc astc = nullptr;
	Image::CompressGPUFunc bc_gpu = nullptr, bptc_gpu = nullptr;
	Image::DecompressFunc dec_bc = nullptr, dec_bptc = nullptr, dec_etc1 = nullptr, dec_etc2 = nullptr, dec_astc = nullptr;

	void SetUp() override {
		ImageTest::SetUp();
		bc = Image::_image_compress_bc_func;
		etc1 = Image::_image_compress_etc1_func;
		etc2 = Image::_image_compress_etc2_func;
		bptc = Image::_image_compress_bptc_func;
		astc = Image::_image_compress_astc_func;
		bc_gpu = Image::_image_compress_bc_gpu_func;
		bptc_gpu = Image::_image_compress_bptc_gpu_func;
		dec_bc = Image::_image_decompress_bc_func;
		dec_bptc = Image::_image_decompress_bptc_func;
		dec_etc1 = Image::_image_decompress_etc1_func;
		dec_etc2 = Image::_image_decompress_etc2_func;
		dec_astc = Image::_image_decompress_astc_func;
		Image::_image_compress_bc_func = nullptr;
		Image::_image_compress_etc1_func = nullptr;
		Image::_image_compress_etc2_func = nullptr;
		Image::_image_compress_bptc_func = nullptr;
		Image::_image_compress_astc_func = nullptr;
		Image::_image_compress_bc_gpu_func = nullptr;
		Image::_image_compress_bptc_gpu_func = nullptr;
		Image::_image_decompress_bc_func = nullptr;
		Image::_image_decompress_bptc_func = nullptr;
		Image::_image_decompress_etc1_func = nullptr;
		Image::_image_decompress_etc2_func = nullptr;
		Image::_image_decompress_astc_func = nullptr;
		log.clear();
		gpu_result = OK;
	}
	void TearDown() override {
		Image::_image_compress_bc_func = bc;
		Image::_image_compress_etc1_func = etc1;
		Image::_image_compress_etc2_func = etc2;
		Image::_image_compress_bptc_func = bptc;
		Image::_image_compress_astc_func = astc;
		Image::_image_compress_bc_gpu_func = bc_gpu;
		Image::_image_compress_bptc_gpu_func = bptc_gpu;
		Image::_image_decompress_bc_func = dec_bc;
		Image::_image_decompress_bptc_func = dec_bptc;
		Image::_image_decompress_etc1_func = dec_etc1;
		Image::_image_decompress_etc2_func = dec_etc2;
		Image::_image_decompress_astc_func = dec_astc;
	}

public:
	static std::vector<std::string> log;
	static Error gpu_result;

	static void rec_channels(Image *, Image::UsedChannels p_channels) { log.push_back("cpu " + std::to_string(p_channels)); }
	static void rec_plain(Image *) { log.push_back("etc1"); }
	static void rec_astc(Image *, Image::ASTCFormat p_format) { log.push_back("astc " + std::to_string(p_format)); }
	static Error rec_gpu(Image *, Image::UsedChannels p_channels) {
		log.push_back("gpu " + std::to_string(p_channels));
		return gpu_result;
	}
	static void rec_decompress(Image *p_image) { log.push_back("decompress " + S(Image::get_format_name(p_image->get_format()))); }
};

std::vector<std::string> ImageCompressTest::log;
Error ImageCompressTest::gpu_result = OK;

TEST_F(ImageCompressTest, EmptyCompressorSlotsNameTheirSlot) {
	const char *slots[] = { "_image_compress_bc_func", "_image_compress_etc1_func", "_image_compress_etc2_func", "_image_compress_bptc_func", "_image_compress_astc_func" };
	Ref<Image> img = make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	for (int mode = 0; mode < 5; mode++) {
		ErrorCapture capture;
		EXPECT_EQ(img->compress(Image::CompressMode(mode)), ERR_UNAVAILABLE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, std::string("Parameter \"") + slots[mode] + "\" is null.");
	}
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGB8);
}

TEST_F(ImageCompressTest, CompressChecksModeSourceAndData) {
	Ref<Image> img = make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	ErrorCapture capture;
	for (int mode : { -1, 5 }) {
		EXPECT_EQ(img->compress(Image::CompressMode(mode)), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().message, "Invalid compress mode.");
	}
	for (int source : { -1, 3 }) {
		EXPECT_EQ(img->compress(Image::COMPRESS_S3TC, Image::CompressSource(source)), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last().message, "Invalid compress source.");
		EXPECT_NE(capture.last().error.find("COMPRESS_SOURCE_MAX"), std::string::npos);
	}
	EXPECT_EQ(img->compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_RGB), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: ERR_INVALID_PARAMETER");

	capture.clear();
	Ref<Image> empty;
	empty.instantiate();
	EXPECT_EQ(empty->compress(Image::COMPRESS_ETC2), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"data.is_empty()\" is true. Returning: USED_CHANNELS_RGBA");
	EXPECT_EQ(capture.errors[1].error, "Condition \"data.is_empty()\" is true. Returning: ERR_INVALID_DATA");
}

TEST_F(ImageCompressTest, CompressorsGetTheirArgumentsAndGpuFallsBack) {
	Image::_image_compress_bc_func = &rec_channels;
	Image::_image_compress_etc1_func = &rec_plain;
	Image::_image_compress_bptc_func = &rec_channels;
	Image::_image_compress_astc_func = &rec_astc;
	Image::_image_compress_bc_gpu_func = &rec_gpu;
	Image::_image_compress_bptc_gpu_func = &rec_gpu;

	Ref<Image> img = make(1, 1, Image::FORMAT_RGB8, { 200, 100, 50 });
	EXPECT_EQ(img->compress(Image::COMPRESS_S3TC), OK);
	gpu_result = ERR_BUG;
	EXPECT_EQ(img->compress(Image::COMPRESS_S3TC), OK);
	EXPECT_EQ(img->compress(Image::COMPRESS_BPTC), OK); // 8-bit data skips the GPU path.
	EXPECT_EQ(img->compress(Image::COMPRESS_ETC, Image::COMPRESS_SOURCE_NORMAL), OK);
	EXPECT_EQ(img->compress(Image::COMPRESS_ASTC, Image::COMPRESS_SOURCE_GENERIC, Image::ASTC_FORMAT_8x8), OK);

	Ref<Image> hdr = Image::create_empty(1, 1, false, Image::FORMAT_RGBAH);
	EXPECT_EQ(hdr->compress_from_channels(Image::COMPRESS_BPTC, Image::USED_CHANNELS_RGBA), OK);
	EXPECT_EQ(log, std::vector<std::string>({ "gpu 4", "gpu 4", "cpu 4", "cpu 4", "etc1", "astc 1", "gpu 5", "cpu 5" }));
}

TEST_F(ImageCompressTest, DecompressRoutesByFamily) {
	Ref<Image> plain = make(1, 1, Image::FORMAT_L8, { 1 });
	ErrorCapture capture;
	EXPECT_EQ(plain->decompress(), ERR_UNAVAILABLE);
	EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->decompress(), ERR_UNAVAILABLE);
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(Image::has_decompressor_for("s3tc"));

	Image::_image_decompress_bc_func = &rec_decompress;
	Image::_image_decompress_etc2_func = &rec_decompress;
	Image::_image_decompress_astc_func = &rec_decompress;
	EXPECT_TRUE(Image::has_decompressor_for("s3tc"));
	EXPECT_TRUE(Image::has_decompressor_for("etc2"));
	EXPECT_TRUE(Image::has_decompressor_for("astc"));
	EXPECT_FALSE(Image::has_decompressor_for("bptc"));
	EXPECT_FALSE(Image::has_decompressor_for("rgtc"));

	const Image::Format formats[] = { Image::FORMAT_DXT5_RA_AS_RG, Image::FORMAT_RGTC_RG, Image::FORMAT_ETC2_RA_AS_RG, Image::FORMAT_ASTC_8x8_HDR, Image::FORMAT_ETC, Image::FORMAT_BPTC_RGBA };
	for (Image::Format f : formats) {
		Image::create_empty(8, 8, false, f)->decompress();
	}
	EXPECT_EQ(log, std::vector<std::string>({ "decompress FORMAT_DXT5_RA_AS_RG", "decompress RGTC RedGreen8", "decompress ETC2_RA_AS_RG", "decompress ASTC_8x8_HDR" }));
}

/* Channel detection */

struct ChannelCase {
	const char *name;
	Image::Format format;
	std::vector<Color> pixels;
	Image::CompressSource source;
	Image::UsedChannels expected;
};

TEST_F(ImageTest, DetectUsedChannels) {
	const Color grey(0.5f, 0.5f, 0.5f, 1);
	const ChannelCase cases[] = {
		{ "opaque grey", Image::FORMAT_RGBA8, { grey, grey }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ "grey with half alpha", Image::FORMAT_RGBA8, { grey, Color(0.5f, 0.5f, 0.5f, 0.5f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ "red and green", Image::FORMAT_RGB8, { Color(1, 0, 0), Color(0, 0.5f, 0) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG },
		{ "red and green as sRGB", Image::FORMAT_RGB8, { Color(1, 0, 0), Color(0, 0.5f, 0) }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB },
		{ "red only", Image::FORMAT_RGB8, { Color(1, 0, 0), Color(0.2f, 0, 0) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ "all colours, opaque RGB8", Image::FORMAT_RGB8, { Color(1, 0.5f, 0.2f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB },
		{ "alpha after colour settles", Image::FORMAT_RGBA8, { Color(1, 0.5f, 0.2f), Color(0, 0, 0, 0.5f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA },
		{ "normal source", Image::FORMAT_RGBA8, { grey }, Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG },
		{ "R8 without scan", Image::FORMAT_R8, { Color(0, 0, 0) }, Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_R },
		{ "RF without scan", Image::FORMAT_RF, { Color(5, 0, 0) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ "RH without scan", Image::FORMAT_RH, { Color(5, 0, 0) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ "L8", Image::FORMAT_L8, { Color(1, 1, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L },
		{ "LA8 is never colour", Image::FORMAT_LA8, { Color(1, 0, 0, 0.5f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
		{ "float near thresholds", Image::FORMAT_RGBAF, { Color(0.001f, 0.0f, 0.0f, 0.999f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ "float below threshold", Image::FORMAT_RGBAF, { Color(0.0009f, 0.0f, 0.0f, 1) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R },
		{ "float alpha below", Image::FORMAT_RGBAF, { Color(0.5f, 0.5f, 0.5f, 0.998f) }, Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_LA },
	};
	for (const ChannelCase &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> img = Image::create_empty(int(c.pixels.size()), 1, false, c.format);
		for (size_t i = 0; i < c.pixels.size(); i++) {
			img->set_pixel(int(i), 0, c.pixels[i]);
		}
		EXPECT_EQ(img->detect_used_channels(c.source), c.expected);
	}
}

TEST_F(ImageTest, DetectUsedChannelsIgnoresMipmapsAndRefusesCompressed) {
	Ref<Image> img = make(2, 1, Image::FORMAT_RGBA8, { 100, 100, 100, 255, 100, 100, 100, 255, 255, 0, 0, 0 }, true);
	EXPECT_EQ(img->detect_used_channels(), Image::USED_CHANNELS_L);

	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ErrorCapture capture;
	EXPECT_EQ(dxt->detect_used_channels(), Image::USED_CHANNELS_RGBA);
	EXPECT_EQ(capture.last().error, "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");
}

} // namespace

namespace {

/* Script interface */

TEST_F(ImageTest, ScriptInterfaceDeclaresArgumentsAndDefaults) {
	struct Row {
		const char *name;
		int arguments;
		std::vector<Variant> defaults;
		bool is_static;
	};
	const Row rows[] = {
		{ "get_size", 0, {}, false },
		{ "convert", 1, {}, false },
		{ "resize_to_po2", 2, { false, int(Image::INTERPOLATE_BILINEAR) }, false },
		{ "resize", 3, { int(Image::INTERPOLATE_BILINEAR) }, false },
		{ "generate_mipmaps", 1, { false }, false },
		{ "create", 4, {}, true },
		{ "create_empty", 4, {}, true },
		{ "create_from_data", 5, {}, true },
		{ "load_from_file", 1, {}, true },
		{ "save_jpg", 2, { 0.75 }, false },
		{ "save_jpg_to_buffer", 1, { 0.75 }, false },
		{ "save_exr", 2, { false }, false },
		{ "save_webp", 3, { false, 0.75 }, false },
		{ "save_webp_to_buffer", 2, { false, 0.75 }, false },
		{ "detect_used_channels", 1, { int(Image::COMPRESS_SOURCE_GENERIC) }, false },
		{ "compress", 3, { int(Image::COMPRESS_SOURCE_GENERIC), int(Image::ASTC_FORMAT_4x4) }, false },
		{ "compress_from_channels", 3, { int(Image::ASTC_FORMAT_4x4) }, false },
		{ "rotate_90", 1, {}, false },
		{ "bump_map_to_normal_map", 1, { 1.0 }, false },
		{ "compute_image_metrics", 2, {}, false },
		{ "blend_rect_mask", 4, {}, false },
		{ "copy_from", 1, {}, false },
		{ "_set_data", 1, {}, false },
		{ "set_pixel", 3, {}, false },
		{ "adjust_bcs", 3, {}, false },
		{ "load_ktx_from_buffer", 1, {}, false },
		{ "load_svg_from_string", 2, { 1.0 }, false },
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		MethodBind *bind = ClassDB::get_method("Image", r.name);
		ASSERT_NE(bind, nullptr);
		EXPECT_EQ(bind->get_argument_count(), r.arguments);
		EXPECT_EQ(bind->is_static(), r.is_static);
		ASSERT_EQ(bind->get_default_argument_count(), int(r.defaults.size()));
		for (size_t i = 0; i < r.defaults.size(); i++) {
			EXPECT_EQ(bind->get_default_arguments()[i], r.defaults[i]);
		}
	}
	for (const char *absent : { "crop_from_point", "normalize_normals", "detect_signed", "generate_mipmap_roughness", "get_mipmap_image" }) {
		EXPECT_FALSE(ClassDB::has_method("Image", absent)) << absent;
	}
}

TEST_F(ImageTest, ScriptInterfaceConstantsEnumsAndProperty) {
	struct Constant {
		const char *name;
		const char *enumeration;
		int64_t value;
	};
	const Constant constants[] = {
		{ "MAX_WIDTH", "", 16777216 },
		{ "MAX_HEIGHT", "", 16777216 },
		{ "FORMAT_L8", "Format", 0 },
		{ "FORMAT_RGB565", "Format", 7 },
		{ "FORMAT_ASTC_8x8_HDR", "Format", 38 },
		{ "FORMAT_MAX", "Format", 39 },
		{ "INTERPOLATE_LANCZOS", "Interpolation", 4 },
		{ "ALPHA_BLEND", "AlphaMode", 2 },
		{ "COMPRESS_MAX", "CompressMode", 5 },
		{ "USED_CHANNELS_RGBA", "UsedChannels", 5 },
		{ "COMPRESS_SOURCE_NORMAL", "CompressSource", 2 },
		{ "ASTC_FORMAT_8x8", "ASTCFormat", 1 },
	};
	for (const Constant &c : constants) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Image", c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(S(String(ClassDB::get_integer_constant_enum("Image", c.name))), c.enumeration);
	}
	EXPECT_FALSE(ClassDB::has_integer_constant("Image", "COMPRESS_SOURCE_MAX"));
	EXPECT_FALSE(ClassDB::has_integer_constant("Image", "MAX_PIXELS"));

	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("Image", "data", &info));
	EXPECT_EQ(info.type, Variant::DICTIONARY);
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(S(String(ClassDB::get_property_setter("Image", "data"))), "_set_data");
	EXPECT_EQ(S(String(ClassDB::get_property_getter("Image", "data"))), "_get_data");

	// The property carries the dictionary form through the generic setter and getter.
	Ref<Image> img = make(1, 1, Image::FORMAT_LA8, { 3, 4 });
	Ref<Image> copy;
	copy.instantiate();
	copy->set("data", img->get("data"));
	EXPECT_EQ(copy->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(to_std(copy->get_data()), std::vector<int>({ 3, 4 }));
}

} // namespace

namespace {

/* Loading files through the loader registry */

// Reads one byte as a 1 x 1 L8 image; a zero byte is a corrupt file.
class ByteImageLoader : public ImageFormatLoader {
	ZVCLASS(ByteImageLoader, ImageFormatLoader);

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, uint32_t, float) override {
		const uint8_t b = p_file->get_8();
		if (b == 0) {
			return ERR_FILE_CORRUPT;
		}
		p_image->set_data(1, 1, false, Image::FORMAT_L8, bytes_of({ b }));
		return OK;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("byteimg"); }
};

class ImageFileTest : public ImageTest {
protected:
	resource_test::MemTreeScope *tree = nullptr;
	Ref<ByteImageLoader> loader;

	void SetUp() override {
		ImageTest::SetUp();
		tree = new resource_test::MemTreeScope();
		loader.instantiate();
		ImageLoader::add_loader(loader);
		resource_test::MemTree::get().put_bytes("res://a.byteimg", { 42 });
		resource_test::MemTree::get().put_bytes("res://bad.byteimg", { 0 });
	}
	void TearDown() override {
		ImageLoader::remove_loader(loader);
		delete tree;
	}
};

TEST_F(ImageFileTest, LoadReplacesTheImageThroughTheRegistry) {
	Ref<Image> img = make(2, 1, Image::FORMAT_RG8, { 1, 2, 3, 4 });
	EXPECT_EQ(img->load("res://a.byteimg"), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 42 }));

	// An Image that no reference owns loads through a copy and keeps living.
	Image local;
	EXPECT_EQ(local.load("res://a.byteimg"), OK);
	EXPECT_EQ(to_std(local.get_data()), std::vector<int>({ 42 }));

	ErrorCapture capture;
	EXPECT_EQ(img->load("res://bad.byteimg"), ERR_FILE_CORRUPT);
}

TEST_F(ImageFileTest, LoadFromFileReturnsNullOnError) {
	Ref<Image> img = Image::load_from_file("res://a.byteimg");
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_data()[0], 42);

	ErrorCapture capture;
	EXPECT_TRUE(Image::load_from_file("res://bad.byteimg").is_null());
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<Image>()");
	EXPECT_EQ(capture.last().message, "Failed to load image. Error 16");
	resource_test::MemTree::get().put_bytes("res://other.unknownext", { 42 });
	EXPECT_TRUE(Image::load_from_file("res://other.unknownext").is_null());
	EXPECT_EQ(capture.last().message, "Failed to load image. Error 15");
}

} // namespace
