#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/tga/image_loader_tga.h"
#include "modules/tga/register_types.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TGASpec {
	uint8_t id_length = 0;
	uint8_t color_map_type = 0;
	uint8_t image_type = 2;
	uint16_t color_map_length = 0;
	uint8_t color_map_depth = 0;
	uint16_t width = 1;
	uint16_t height = 1;
	uint8_t depth = 24;
	uint8_t descriptor = 0;
	std::vector<uint8_t> color_map;
	std::vector<uint8_t> data;
};

std::vector<uint8_t> build_tga(const TGASpec &p) {
	std::vector<uint8_t> b = { p.id_length, p.color_map_type, p.image_type, 0, 0,
		(uint8_t)(p.color_map_length & 0xff), (uint8_t)(p.color_map_length >> 8), p.color_map_depth,
		0, 0, 0, 0,
		(uint8_t)(p.width & 0xff), (uint8_t)(p.width >> 8), (uint8_t)(p.height & 0xff), (uint8_t)(p.height >> 8),
		p.depth, p.descriptor };
	b.insert(b.end(), p.id_length, 'i');
	b.insert(b.end(), p.color_map.begin(), p.color_map.end());
	b.insert(b.end(), p.data.begin(), p.data.end());
	return b;
}

using Px = std::vector<uint8_t>;

class TGATest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_tga_module(INITIALIZATION_LEVEL_SCENE); }
	static void TearDownTestSuite() { uninitialize_tga_module(INITIALIZATION_LEVEL_SCENE); }

	static Error load(const std::vector<uint8_t> &p_bytes, Ref<Image> &r_image) {
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_block(const_cast<uint8_t *>(p_bytes.data()), p_bytes.size());
		r_image.instantiate();
		Ref<ImageLoaderTGA> loader;
		loader.instantiate();
		return loader->load_image(r_image, f, 0, 1.0f);
	}
	static Px pixel(const Ref<Image> &p_img, int p_x, int p_y) {
		const uint8_t *p = p_img->ptr() + (p_y * p_img->get_width() + p_x) * 4;
		return { p[0], p[1], p[2], p[3] };
	}
};

TEST_F(TGATest, MinimumLengthIsTheInMemoryHeader) {
	TGASpec s;
	s.data = { 1, 2, 3 };
	ErrorCapture capture;
	Ref<Image> img;
	EXPECT_EQ(load(build_tga(s), img), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Condition \"src_image_len < (int64_t)sizeof(tga_header_s)\" is true. Returning: ERR_FILE_CORRUPT");
	s.id_length = 3;
	ASSERT_EQ(load(build_tga(s), img), OK);
	EXPECT_EQ(pixel(img, 0, 0), (Px{ 3, 2, 1, 255 }));
}

TEST_F(TGATest, StorageOrderFollowsTheDescriptor) {
	struct Case {
		uint8_t descriptor;
		int x;
		int y;
	};
	const Case cases[] = { { 0x00, 0, 1 }, { 0x10, 1, 1 }, { 0x20, 0, 0 }, { 0x30, 1, 0 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.descriptor);
		TGASpec s;
		s.id_length = 8;
		s.width = 2;
		s.height = 2;
		s.depth = 32;
		s.descriptor = c.descriptor;
		s.data = { 9, 8, 7, 6 };
		s.data.resize(16, 0);
		Ref<Image> img;
		ASSERT_EQ(load(build_tga(s), img), OK);
		EXPECT_EQ(pixel(img, c.x, c.y), (Px{ 7, 8, 9, 6 }));
	}
}

TEST_F(TGATest, SixteenBitPixels) {
	struct Case {
		uint16_t value;
		uint8_t descriptor;
		Px expected;
	};
	const Case cases[] = {
		{ 0xFFFF, 0x01, { 248, 248, 248, 255 } },
		{ 0xFFFF, 0x00, { 248, 248, 248, 255 } },
		{ 0x7FFF, 0x01, { 248, 248, 248, 0 } },
		{ 0x7C00, 0x00, { 248, 0, 0, 255 } },
	};
	for (const Case &c : cases) {
		TGASpec s;
		s.id_length = 6;
		s.depth = 16;
		s.descriptor = c.descriptor;
		s.data = { (uint8_t)(c.value & 0xff), (uint8_t)(c.value >> 8) };
		Ref<Image> img;
		ASSERT_EQ(load(build_tga(s), img), OK);
		EXPECT_EQ(pixel(img, 0, 0), c.expected);
	}
}

TEST_F(TGATest, ColourMappedAndGreyPixels) {
	TGASpec mapped;
	mapped.color_map_type = 1;
	mapped.image_type = 1;
	mapped.color_map_length = 2;
	mapped.color_map_depth = 24;
	mapped.width = 2;
	mapped.depth = 8;
	mapped.descriptor = 0x20;
	mapped.color_map = { 1, 2, 3, 4, 5, 6 };
	mapped.data = { 1, 0 };
	mapped.id_length = 4;
	Ref<Image> img;
	ASSERT_EQ(load(build_tga(mapped), img), OK);
	EXPECT_EQ(pixel(img, 0, 0), (Px{ 6, 5, 4, 255 }));
	EXPECT_EQ(pixel(img, 1, 0), (Px{ 3, 2, 1, 255 }));

	// An index past a short colour map must not read outside it.
	mapped.data = { 2, 0 };
	EXPECT_EQ(load(build_tga(mapped), img), ERR_INVALID_DATA);

	TGASpec grey;
	grey.image_type = 3;
	grey.depth = 8;
	grey.id_length = 6;
	grey.data = { 77 };
	ASSERT_EQ(load(build_tga(grey), img), OK);
	EXPECT_EQ(pixel(img, 0, 0), (Px{ 77, 77, 77, 255 }));
}

TEST_F(TGATest, RunLengthPackets) {
	TGASpec s;
	s.image_type = 10;
	s.width = 7;
	s.descriptor = 0x20;
	// A run of 4 copies of one pixel, then 3 raw pixels.
	s.data = { 0x83, 1, 2, 3, 0x02, 10, 11, 12, 20, 21, 22, 30, 31, 32 };
	Ref<Image> img;
	ASSERT_EQ(load(build_tga(s), img), OK);
	for (int x = 0; x < 4; x++) {
		EXPECT_EQ(pixel(img, x, 0), (Px{ 3, 2, 1, 255 }));
	}
	EXPECT_EQ(pixel(img, 4, 0), (Px{ 12, 11, 10, 255 }));
	EXPECT_EQ(pixel(img, 6, 0), (Px{ 32, 31, 30, 255 }));

	// A run that would pass the end of the image.
	s.data = { 0x87, 1, 2, 3, 0, 0, 0, 0, 0, 0 };
	EXPECT_EQ(load(build_tga(s), img), ERR_PARSE_ERROR);
}

TEST_F(TGATest, HeaderAndDataFaults) {
	TGASpec base;
	base.id_length = 6;
	base.data = { 1, 2, 3 };

	TGASpec no_data = base;
	no_data.image_type = 0;
	TGASpec long_map = base;
	long_map.image_type = 1;
	long_map.color_map_type = 1;
	long_map.color_map_depth = 24;
	long_map.color_map_length = 257;
	long_map.depth = 8;
	long_map.color_map.resize(257 * 3);
	TGASpec map16 = long_map;
	map16.color_map_length = 2;
	map16.color_map_depth = 16;
	map16.color_map.resize(4);
	TGASpec map_type0 = long_map;
	map_type0.color_map_type = 0;
	map_type0.color_map_length = 2;
	map_type0.color_map.clear();
	TGASpec truecolour_with_map = base;
	truecolour_with_map.color_map_type = 1;
	TGASpec depth15 = base;
	depth15.depth = 15;
	TGASpec truncated = base;
	truncated.width = 3;
	// Claims 65535 x 65535 pixels with 6 bytes of data: refused without allocating.
	TGASpec huge = base;
	huge.width = 65535;
	huge.height = 65535;
	TGASpec huge_rle = huge;
	huge_rle.image_type = 10;
	huge_rle.data = { 0xff, 1, 2, 3 };

	struct Case {
		const char *name;
		TGASpec spec;
		Error expected;
	};
	const Case cases[] = {
		{ "image type 0", no_data, FAILED },
		{ "257 map entries", long_map, FAILED },
		{ "16-bit map entries", map16, FAILED },
		{ "mapped image without map", map_type0, FAILED },
		{ "true colour with a map", truecolour_with_map, FAILED },
		{ "15-bit depth", depth15, FAILED },
		{ "truncated pixels", truncated, ERR_PARSE_ERROR },
		{ "huge raw", huge, ERR_PARSE_ERROR },
		{ "huge run-length", huge_rle, ERR_PARSE_ERROR },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Ref<Image> img;
		EXPECT_EQ(load(build_tga(c.spec), img), c.expected);
		EXPECT_TRUE(capture.empty());
		EXPECT_TRUE(img->is_empty());
	}
}

TEST_F(TGATest, MemoryLoaderSlot) {
	TGASpec s;
	s.id_length = 3;
	s.data = { 1, 2, 3 };
	std::vector<uint8_t> bytes = build_tga(s);
	Vector<uint8_t> buffer;
	buffer.resize((int64_t)bytes.size());
	memcpy(buffer.ptrw(), bytes.data(), bytes.size());
	Ref<Image> img;
	img.instantiate();
	ASSERT_EQ(img->load_tga_from_buffer(buffer), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);

	buffer.edit[2] = 0;
	ErrorCapture capture;
	EXPECT_EQ(img->load_tga_from_buffer(buffer), ERR_PARSE_ERROR);
	EXPECT_TRUE(capture.has("Failed to load TGA image."));
}

} // namespace
