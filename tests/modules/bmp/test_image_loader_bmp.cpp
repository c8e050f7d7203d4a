#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/bmp/image_loader_bmp.h"
#include "modules/bmp/register_types.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Bytes {
	std::vector<uint8_t> v;
	Bytes &u8(uint8_t p) {
		v.push_back(p);
		return *this;
	}
	Bytes &u16(uint16_t p) { return u8(p & 0xff).u8(p >> 8); }
	Bytes &u32(uint32_t p) { return u16(p & 0xffff).u16(p >> 16); }
	Bytes &raw(std::initializer_list<uint8_t> p) {
		v.insert(v.end(), p);
		return *this;
	}
};

struct BMPSpec {
	uint32_t width = 1;
	uint32_t height = 1;
	uint16_t bits = 24;
	uint32_t compression = 0;
	uint32_t header_size = 40;
	uint16_t planes = 1;
	std::vector<uint32_t> masks; // red, green, blue, alpha when compression is 3
	std::vector<uint8_t> palette; // blue, green, red, reserved per entry
	std::vector<uint8_t> pixels; // stored rows, bottom row first, padded
};

std::vector<uint8_t> build_bmp(const BMPSpec &p) {
	const uint32_t table_offset = 14 + p.header_size;
	// Bit-field masks follow the info header; the pixel rows come after them.
	const uint32_t masks_end = 54 + 4 * (uint32_t)p.masks.size();
	const uint32_t data_offset = std::max(table_offset + (uint32_t)p.palette.size(), masks_end);
	Bytes b;
	b.raw({ 'B', 'M' }).u32(data_offset + (uint32_t)p.pixels.size()).u32(0).u32(data_offset);
	b.u32(p.header_size).u32(p.width).u32(p.height).u16(p.planes).u16(p.bits).u32(p.compression);
	b.u32(0).u32(0).u32(0).u32(0).u32(0);
	for (uint32_t m : p.masks) {
		b.u32(m);
	}
	while (b.v.size() < table_offset) {
		b.u8(0);
	}
	b.v.insert(b.v.end(), p.palette.begin(), p.palette.end());
	while (b.v.size() < data_offset) {
		b.u8(0);
	}
	b.v.insert(b.v.end(), p.pixels.begin(), p.pixels.end());
	return b.v;
}

class BMPTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_bmp_module(INITIALIZATION_LEVEL_SCENE); }
	static void TearDownTestSuite() { uninitialize_bmp_module(INITIALIZATION_LEVEL_SCENE); }

	static Error load(const std::vector<uint8_t> &p_bytes, Ref<Image> &r_image) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_block(const_cast<uint8_t *>(p_bytes.data()), p_bytes.size());
		r_image.instantiate();
		Ref<ImageLoaderBMP> loader;
		loader.instantiate();
		return loader->load_image(r_image, f, 0, 1.0f);
	}
	static std::vector<uint8_t> pixel(const Ref<Image> &p_img, int p_x, int p_y) {
		const uint8_t *p = p_img->ptr() + (p_y * p_img->get_width() + p_x) * 4;
		return { p[0], p[1], p[2], p[3] };
	}
};

using Px = std::vector<uint8_t>;

TEST_F(BMPTest, TwentyFourBitRowsArePaddedAndStoredBottomUp) {
	BMPSpec s;
	s.width = 3;
	s.height = 2;
	// Bottom row (output row 1): blue, green, red per pixel, 9 bytes padded to 12.
	s.pixels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,
		10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0 };
	Ref<Image> img;
	ASSERT_EQ(load(build_bmp(s), img), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(pixel(img, 0, 1), (Px{ 3, 2, 1, 255 }));
	EXPECT_EQ(pixel(img, 2, 1), (Px{ 9, 8, 7, 255 }));
	EXPECT_EQ(pixel(img, 0, 0), (Px{ 12, 11, 10, 255 }));
}

TEST_F(BMPTest, PixelLayoutsDecode) {
	struct Case {
		const char *name;
		BMPSpec spec;
		Px first;
		Px second;
	};
	BMPSpec bits32;
	bits32.width = 2;
	bits32.bits = 32;
	bits32.pixels = { 1, 2, 3, 0, 4, 5, 6, 200 };

	BMPSpec bits16;
	bits16.width = 2;
	bits16.bits = 16;
	bits16.pixels = { 0xff, 0xff, 0x1f, 0x00 }; // 0xFFFF, then blue 31 without alpha bit

	BMPSpec bits565;
	bits565.width = 2;
	bits565.bits = 16;
	bits565.compression = 3;
	bits565.masks = { 0xF800, 0x07E0, 0x001F, 0 };
	bits565.pixels = { 0xe0, 0x07, 0x20, 0x00 }; // green 63, then green 1

	BMPSpec bits4;
	bits4.width = 2;
	bits4.bits = 4;
	bits4.palette.resize(16 * 4);
	bits4.palette[1 * 4 + 0] = 10; // entry 1: blue 10, reserved byte ignored
	bits4.palette[1 * 4 + 3] = 99;
	bits4.palette[2 * 4 + 2] = 20; // entry 2: red 20
	bits4.pixels = { 0x12, 0, 0, 0 };

	BMPSpec bits1;
	bits1.width = 2;
	bits1.bits = 1;
	bits1.palette = { 0, 0, 0, 0, 255, 255, 255, 0 };
	bits1.pixels = { 0x80, 0, 0, 0 };

	const Case cases[] = {
		{ "32-bit keeps its fourth byte as alpha", bits32, { 3, 2, 1, 0 }, { 6, 5, 4, 200 } },
		{ "16-bit defaults: one alpha bit and 5-5-5", bits16, { 255, 255, 255, 255 }, { 0, 0, 255, 0 } },
		{ "16-bit 5-6-5 bit fields", bits565, { 0, 255, 0, 255 }, { 0, 4, 0, 255 } },
		{ "4-bit reads the high nibble first", bits4, { 0, 0, 10, 255 }, { 20, 0, 0, 255 } },
		{ "1-bit reads the top bit first", bits1, { 255, 255, 255, 255 }, { 0, 0, 0, 255 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> img;
		ASSERT_EQ(load(build_bmp(c.spec), img), OK);
		EXPECT_EQ(pixel(img, 0, 0), c.first);
		EXPECT_EQ(pixel(img, 1, 0), c.second);
	}
}

TEST_F(BMPTest, HeaderFaults) {
	BMPSpec core;
	core.header_size = 12;
	core.pixels = { 1, 2, 3, 0 };
	BMPSpec planes;
	planes.planes = 2;
	planes.pixels = { 1, 2, 3, 0 };
	BMPSpec rle;
	rle.bits = 8;
	rle.compression = 1;
	rle.palette.resize(256 * 4);
	rle.pixels = { 1, 2, 3, 0 };
	BMPSpec top_down;
	top_down.height = (uint32_t)-2;
	top_down.pixels = { 1, 2, 3, 0 };
	BMPSpec truncated;
	truncated.width = 4;
	truncated.height = 4;
	truncated.pixels = std::vector<uint8_t>(40, 0);
	// Rows of a zero bit count hold no bytes: such a header must not size an image.
	BMPSpec zero_bits;
	zero_bits.width = 16384;
	zero_bits.height = 16384;
	zero_bits.bits = 0;
	zero_bits.palette.resize(4);
	zero_bits.pixels = { 1, 2, 3, 0 };
	BMPSpec huge_size_field;
	huge_size_field.pixels = { 1, 2, 3, 0 };

	std::vector<uint8_t> short_file(54, 0);
	short_file[0] = 'B';
	short_file[1] = 'M';
	std::vector<uint8_t> swapped = build_bmp(planes);
	swapped[0] = 'M';
	swapped[1] = 'B';
	std::vector<uint8_t> huge = build_bmp(huge_size_field);
	huge[2] = huge[3] = huge[4] = huge[5] = 0xff;

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		Error expected;
		const char *message; // the one report expected, or null
		bool silent; // no report at all
	};
	const Case cases[] = {
		{ "54 bytes", short_file, ERR_INVALID_DATA, nullptr, true },
		{ "MB signature", swapped, ERR_INVALID_DATA, nullptr, true },
		{ "core header", build_bmp(core), ERR_FILE_CORRUPT, "Couldn't parse the BMP info header. The file is likely corrupt: ", false },
		{ "planes", build_bmp(planes), ERR_FILE_CORRUPT, "Couldn't parse the BMP planes. The file is likely corrupt: ", false },
		{ "run-length", build_bmp(rle), ERR_UNAVAILABLE, "RLE compressed BMP files are not yet supported: ", false },
		{ "negative height", build_bmp(top_down), ERR_INVALID_DATA, nullptr, false },
		{ "rows beyond the data", build_bmp(truncated), ERR_FILE_CORRUPT, nullptr, false },
		{ "file size claims 4 GiB", huge, OK, nullptr, true },
		{ "zero bit count", build_bmp(zero_bits), ERR_FILE_CORRUPT, nullptr, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Ref<Image> img;
		EXPECT_EQ(load(c.bytes, img), c.expected);
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().message, c.message);
		}
		if (c.silent) {
			EXPECT_TRUE(capture.empty());
		}
	}
}

TEST_F(BMPTest, MemoryLoaderSlot) {
	BMPSpec s;
	s.pixels = { 1, 2, 3, 0 };
	std::vector<uint8_t> bytes = build_bmp(s);
	Vector<uint8_t> buffer;
	buffer.resize((int64_t)bytes.size());
	memcpy(buffer.ptrw(), bytes.data(), bytes.size());
	Ref<Image> img;
	img.instantiate();
	ASSERT_EQ(img->load_bmp_from_buffer(buffer), OK);
	EXPECT_EQ(img->get_width(), 1);

	ErrorCapture capture;
	buffer.edit[0] = 'X';
	EXPECT_EQ(img->load_bmp_from_buffer(buffer), ERR_PARSE_ERROR);
	EXPECT_TRUE(capture.has("Failed to load BMP image."));
	EXPECT_EQ(img->get_width(), 1);
}

} // namespace
