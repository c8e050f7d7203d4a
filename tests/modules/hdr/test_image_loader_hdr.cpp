#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/hdr/image_loader_hdr.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> bytes_of(const std::string &p_text) {
	return std::vector<uint8_t>(p_text.begin(), p_text.end());
}

std::vector<uint8_t> hdr_file(const std::string &p_header, const std::vector<uint8_t> &p_pixels) {
	std::vector<uint8_t> out = bytes_of(p_header);
	out.insert(out.end(), p_pixels.begin(), p_pixels.end());
	return out;
}

std::vector<uint8_t> flat_pixels(int p_count, std::vector<uint8_t> p_pixel) {
	std::vector<uint8_t> out;
	for (int i = 0; i < p_count; i++) {
		out.insert(out.end(), p_pixel.begin(), p_pixel.end());
	}
	return out;
}

class HDRTest : public ::testing::Test {
protected:
	static Error load(const std::vector<uint8_t> &p_bytes, Ref<Image> &r_image, uint32_t p_flags = 0) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_block(const_cast<uint8_t *>(p_bytes.data()), p_bytes.size());
		r_image.instantiate();
		Ref<ImageLoaderHDR> loader;
		loader.instantiate();
		return loader->load_image(r_image, f, p_flags, 1.0f);
	}
	static uint32_t word(const Ref<Image> &p_img, int p_index) {
		uint32_t w;
		memcpy(&w, p_img->ptr() + p_index * 4, 4);
		return w;
	}
};

TEST_F(HDRTest, FlatPixelsTakeTheFastPathOrTheFloatPath) {
	const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n# comment\n\n-Y 1 +X 2\n";
	const std::vector<uint8_t> pixels = { 128, 64, 0, 128, 0, 0, 0, 0 };
	Ref<Image> img;
	ASSERT_EQ(load(hdr_file(header, pixels), img), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBE9995);
	EXPECT_EQ(img->get_width(), 2);
	EXPECT_EQ(word(img, 0), 256u | 128u << 9 | 0u << 18 | 15u << 27);
	// e = 0 is below the fast range: the value packs to zero mantissas, smallest exponent.
	EXPECT_EQ(word(img, 1) & 0x7ffffff, 0u);

	ASSERT_EQ(load(hdr_file(header, pixels), img, ImageFormatLoader::FLAG_FORCE_LINEAR), OK);
	const Color c = Color::from_rgbe9995(word(img, 0));
	// 128 / 255 and 64 / 255 taken as sRGB and made linear.
	EXPECT_NEAR(c.r, 0.2158605f, 2e-3f);
	EXPECT_NEAR(c.g, 0.0512694f, 1e-3f);
	EXPECT_EQ(c.b, 0.0f);
}

TEST_F(HDRTest, RunLengthScanlinesDecodeAndNarrowImagesAreFlat) {
	const int width = 16;
	std::vector<uint8_t> line = { 2, 2, 0, (uint8_t)width };
	// Red: a run of 16; green: 16 literals; blue: a run of 16 zeros; exponent: a run of 128.
	line.insert(line.end(), { 128 + 16, 200 });
	line.push_back(16);
	for (int i = 0; i < 16; i++) {
		line.push_back((uint8_t)(i * 8));
	}
	line.insert(line.end(), { 128 + 16, 0, 128 + 16, 128 });
	Ref<Image> img;
	ASSERT_EQ(load(hdr_file("#?RGBE\n\n-Y 1 +X 16\n", line), img), OK);
	for (int x = 0; x < width; x++) {
		EXPECT_EQ(word(img, x), 400u | (uint32_t)(x * 16) << 9 | 15u << 27);
	}

	// A 4-pixel-wide image is read flat even when its bytes look run-length encoded.
	const std::vector<uint8_t> narrow = { 2, 2, 0, 4, 10, 10, 10, 128, 10, 10, 10, 128, 10, 10, 10, 128 };
	ASSERT_EQ(load(hdr_file("#?RGBE\n\n-Y 1 +X 4\n", narrow), img), OK);
	EXPECT_EQ(word(img, 0) & 0x7ffffff, 0u);
	EXPECT_EQ(word(img, 1), 20u | 20u << 9 | 20u << 18 | 15u << 27);
}

TEST_F(HDRTest, HeaderWarningsAndFailures) {
	{
		ErrorCapture capture;
		Ref<Image> img;
		ASSERT_EQ(load(hdr_file("#?RADIANCE\nGAMMA=2.2\nEXPOSURE=1\n\n-Y 1 +X 1\n", { 1, 2, 3, 128 }), img), OK);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Ignoring unsupported header information in HDR: GAMMA=2.2.");
		EXPECT_EQ(capture.errors[0].type, ERR_HANDLER_WARNING);
	}
	struct Case {
		const char *name;
		std::string header;
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "magic", "#?RADIANCEX\n\n-Y 1 +X 1\n", ERR_FILE_UNRECOGNIZED, "Unsupported header information in HDR: #?RADIANCEX." },
		{ "xyze", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n", ERR_FILE_UNRECOGNIZED, "Only 32-bit_rle_rgbe is supported for HDR files." },
		{ "no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", ERR_FILE_UNRECOGNIZED, nullptr },
		{ "+Y", "#?RADIANCE\n\n+Y 1 +X 1\n", ERR_FILE_CORRUPT, nullptr },
		{ "carriage returns", "#?RADIANCE\r\nFORMAT=32-bit_rle_rgbe\r\n\r\n-Y 1 +X 1\r\n", ERR_FILE_CORRUPT, nullptr },
		{ "zero width", "#?RADIANCE\n\n-Y 1 +X 0\n", ERR_FILE_CORRUPT, nullptr },
		{ "huge size", "#?RADIANCE\n\n-Y 16384 +X 16384\n", ERR_FILE_CORRUPT, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Ref<Image> img;
		EXPECT_EQ(load(hdr_file(c.header, { 1, 2, 3, 128 }), img), c.expected);
		EXPECT_TRUE(img->is_empty());
		ASSERT_FALSE(capture.empty());
		if (c.message) {
			EXPECT_EQ(capture.last().message, c.message);
		}
	}
}

TEST_F(HDRTest, CorruptRunLengthScanlines) {
	const std::string header = "#?RADIANCE\n\n-Y 1 +X 8\n";
	struct Case {
		const char *name;
		std::vector<uint8_t> data;
	};
	std::vector<uint8_t> wrong_length = { 2, 2, 0, 9 };
	wrong_length.resize(64, 0x81);
	std::vector<uint8_t> overlong_run = { 2, 2, 0, 8, 128 + 9, 1 };
	overlong_run.resize(64, 0x81);
	std::vector<uint8_t> zero_count = { 2, 2, 0, 8, 0 };
	zero_count.resize(64, 0);
	std::vector<uint8_t> ends_early = { 2, 2, 0, 8, 128 + 8, 1, 128 + 8, 1, 128 + 8, 1 };
	ends_early.resize(36, 0);
	const Case cases[] = {
		{ "length other than the width", wrong_length },
		{ "run past the scanline", overlong_run },
		{ "zero count", zero_count },
		{ "end of file", ends_early },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Ref<Image> img;
		EXPECT_EQ(load(hdr_file(header, c.data), img), ERR_FILE_CORRUPT);
		ASSERT_FALSE(capture.empty());
		EXPECT_EQ(capture.last().message, "Invalid decoded scanline length, corrupt HDR.");
		EXPECT_TRUE(img->is_empty());
	}
	// The flat form of the same width.
	Ref<Image> img;
	EXPECT_EQ(load(hdr_file(header, flat_pixels(8, { 1, 2, 3, 128 })), img), OK);
}

} // namespace
