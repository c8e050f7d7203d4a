#include "core/io/image.h"
#include "modules/bcdec/bc_blocks.h"
#include "modules/bcdec/image_decompress_bcdec.h"
#include "modules/bcdec/register_types.h"
#include "modules/dds/image_saver_dds.h"
#include "modules/dds/texture_loader_dds.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Packs fields into a 128-bit block from its lowest bit up, as the BPTC readers consume them.
struct BlockWriter {
	uint8_t bytes[16] = {};
	int pos = 0;
	void put(uint32_t p_value, int p_bits) {
		for (int i = 0; i < p_bits; i++, pos++) {
			if ((p_value >> i) & 1) {
				bytes[pos >> 3] |= uint8_t(1 << (pos & 7));
			}
		}
	}
};

void put_u16(uint8_t *p, uint16_t v) {
	p[0] = uint8_t(v);
	p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t *p, uint32_t v) {
	for (int i = 0; i < 4; i++) {
		p[i] = uint8_t(v >> (8 * i));
	}
}

// A BC1 block with the given endpoints and one 2-bit index per pixel, row-major.
std::vector<uint8_t> bc1_block(uint16_t p_c0, uint16_t p_c1, const int (&p_indices)[16]) {
	std::vector<uint8_t> b(8);
	put_u16(&b[0], p_c0);
	put_u16(&b[2], p_c1);
	uint32_t bits = 0;
	for (int i = 0; i < 16; i++) {
		bits |= uint32_t(p_indices[i]) << (2 * i);
	}
	put_u32(&b[4], bits);
	return b;
}

// A BC4 block with the given endpoints and one 3-bit index per pixel, row-major.
std::vector<uint8_t> bc4_block(uint8_t p_a0, uint8_t p_a1, const int (&p_indices)[16]) {
	std::vector<uint8_t> b(8);
	b[0] = p_a0;
	b[1] = p_a1;
	uint64_t bits = 0;
	for (int i = 0; i < 16; i++) {
		bits |= uint64_t(p_indices[i]) << (3 * i);
	}
	for (int i = 0; i < 6; i++) {
		b[2 + i] = uint8_t(bits >> (8 * i));
	}
	return b;
}

std::vector<uint8_t> rgba(const uint8_t *p_pixels, int p_index) {
	return std::vector<uint8_t>(p_pixels + p_index * 4, p_pixels + p_index * 4 + 4);
}

using Px = std::vector<uint8_t>;

class BCDecTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_bcdec_module(INITIALIZATION_LEVEL_SCENE); }
};

TEST(BCBlocks, BC1Palettes) {
	uint8_t out[64];
	// Red and blue endpoints, c0 > c1: four opaque colours.
	const int four[16] = { 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
	bc1_decode_block(bc1_block(0xF800, 0x001F, four).data(), out, 16);
	EXPECT_EQ(rgba(out, 0), (Px{ 255, 0, 0, 255 }));
	EXPECT_EQ(rgba(out, 1), (Px{ 0, 0, 255, 255 }));
	EXPECT_EQ(rgba(out, 2), (Px{ 170, 0, 85, 255 }));
	EXPECT_EQ(rgba(out, 3), (Px{ 85, 0, 170, 255 }));
	EXPECT_EQ(rgba(out, 15), (Px{ 0, 0, 255, 255 }));

	// c0 <= c1: three colours and transparent black.
	bc1_decode_block(bc1_block(0x001F, 0xF800, four).data(), out, 16);
	EXPECT_EQ(rgba(out, 2), (Px{ 127, 0, 127, 255 }));
	EXPECT_EQ(rgba(out, 3), (Px{ 0, 0, 0, 0 }));
}

TEST(BCBlocks, BC2AndBC3Alpha) {
	const int zeros[16] = {};
	const std::vector<uint8_t> color = bc1_block(0x001F, 0xF800, zeros); // c0 < c1 still decodes opaque here.
	uint8_t out[64];

	std::vector<uint8_t> bc2(16, 0);
	bc2[0] = 0x50; // Pixel 0 alpha 0, pixel 1 alpha 5.
	bc2[7] = 0xF0; // Pixel 15 alpha 15.
	memcpy(&bc2[8], color.data(), 8);
	bc2_decode_block(bc2.data(), out, 16);
	EXPECT_EQ(rgba(out, 0), (Px{ 0, 0, 255, 0 }));
	EXPECT_EQ(out[1 * 4 + 3], 85);
	EXPECT_EQ(out[15 * 4 + 3], 255);

	const int alpha_indices[16] = { 0, 1, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	std::vector<uint8_t> bc3 = bc4_block(200, 100, alpha_indices);
	bc3.insert(bc3.end(), color.begin(), color.end());
	bc3_decode_block(bc3.data(), out, 16);
	EXPECT_EQ(out[0 * 4 + 3], 200);
	EXPECT_EQ(out[1 * 4 + 3], 100);
	EXPECT_EQ(out[2 * 4 + 3], 185); // (6 * 200 + 100) / 7
	EXPECT_EQ(out[3 * 4 + 3], 114); // (200 + 6 * 100) / 7
	EXPECT_EQ(rgba(out, 4), (Px{ 0, 0, 255, 200 }));
}

TEST(BCBlocks, BC4AndBC5Channels) {
	const int indices[16] = { 0, 1, 2, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
	uint8_t out[32];
	// a0 <= a1: six interpolated values, then 0 and 255.
	bc4_decode_block(bc4_block(50, 100, indices).data(), out, 4);
	EXPECT_EQ(out[0], 50);
	EXPECT_EQ(out[1], 100);
	EXPECT_EQ(out[2], 60); // (4 * 50 + 100) / 5
	EXPECT_EQ(out[3], 90);
	EXPECT_EQ(out[4], 0);
	EXPECT_EQ(out[5], 255);

	std::vector<uint8_t> bc5 = bc4_block(10, 20, indices);
	const std::vector<uint8_t> green = bc4_block(30, 40, indices);
	bc5.insert(bc5.end(), green.begin(), green.end());
	bc5_decode_block(bc5.data(), out, 8);
	EXPECT_EQ((Px{ out[0], out[1], out[2], out[3] }), (Px{ 10, 30, 20, 40 }));
	// The pitch moves to the next row: pixel (0, 1) takes index 6, zero in both channels.
	EXPECT_EQ((Px{ out[8], out[9], out[10], out[11] }), (Px{ 0, 0, 255, 255 }));
}

TEST(BCBlocks, BC7Modes) {
	uint8_t out[64];
	{
		// Mode 6: one subset, 7-bit RGBA endpoints with a p-bit each, 4-bit indices.
		BlockWriter w;
		w.put(1 << 6, 7);
		const uint32_t e0[4] = { 127, 0, 64, 127 };
		const uint32_t e1[4] = { 0, 127, 64, 0 };
		for (int c = 0; c < 4; c++) {
			w.put(e0[c], 7);
			w.put(e1[c], 7);
		}
		w.put(1, 1); // p-bit of endpoint 0
		w.put(0, 1);
		w.put(0, 3); // pixel 0, the anchor
		w.put(15, 4);
		w.put(8, 4);
		bc7_decode_block(w.bytes, out, 16);
		EXPECT_EQ(rgba(out, 0), (Px{ 255, 1, 129, 255 }));
		EXPECT_EQ(rgba(out, 1), (Px{ 0, 254, 128, 0 }));
		// Weight 34 of 64: (30 * 255 + 32) >> 6 = 120.
		EXPECT_EQ(rgba(out, 2), (Px{ 120, 135, 128, 120 }));
	}
	{
		// Mode 5 with rotation 1: the alpha result and the red result trade places.
		BlockWriter w;
		w.put(1 << 5, 6);
		w.put(1, 2); // rotation
		for (int c = 0; c < 3; c++) {
			w.put(c == 0 ? 127 : 0, 7);
			w.put(c == 0 ? 127 : 0, 7);
		}
		w.put(16, 8);
		w.put(16, 8);
		bc7_decode_block(w.bytes, out, 16);
		EXPECT_EQ(rgba(out, 5), (Px{ 16, 0, 0, 255 }));
	}
	{
		// Mode 1: two subsets of partition 13 (top half 0, bottom half 1), shared p-bits.
		BlockWriter w;
		w.put(1 << 1, 2);
		w.put(13, 6);
		const uint32_t values[3][4] = { { 63, 63, 0, 0 }, { 0, 0, 63, 63 }, { 0, 0, 0, 0 } };
		for (int c = 0; c < 3; c++) {
			for (int e = 0; e < 4; e++) {
				w.put(values[c][e], 6);
			}
		}
		w.put(1, 1);
		w.put(1, 1);
		bc7_decode_block(w.bytes, out, 16);
		// Seven-bit endpoints widen by repeating their top bit: 0 with p-bit 1 becomes 2.
		EXPECT_EQ(rgba(out, 0), (Px{ 255, 2, 2, 255 }));
		EXPECT_EQ(rgba(out, 15), (Px{ 2, 255, 2, 255 }));
	}
	{
		// No mode bit at all: the reserved mode decodes to transparent black.
		const uint8_t reserved[16] = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
		memset(out, 0xAB, sizeof(out));
		bc7_decode_block(reserved, out, 16);
		EXPECT_EQ(std::vector<uint8_t>(out, out + 64), std::vector<uint8_t>(64, 0));
	}
}

TEST(BCBlocks, BC6HSignedness) {
	// Mode 11 (code 00011): one region, plain 10-bit endpoints.
	auto block = [](uint32_t p_w, uint32_t p_x) {
		BlockWriter w;
		w.put(0x03, 5);
		for (int c = 0; c < 3; c++) {
			w.put(p_w, 10);
		}
		for (int c = 0; c < 3; c++) {
			w.put(p_x, 10);
		}
		w.put(0, 3); // pixel 0 takes endpoint 0
		w.put(15, 4); // pixel 1 endpoint 1
		std::vector<uint8_t> out(16);
		memcpy(out.data(), w.bytes, 16);
		return out;
	};
	uint16_t out[48];
	const std::vector<uint8_t> b = block(0x3FF, 0);
	bc6h_decode_block(b.data(), (uint8_t *)out, 24, false);
	EXPECT_EQ(out[0], 0x7BFF); // The largest value becomes the largest finite half.
	EXPECT_EQ(out[3], 0);
	bc6h_decode_block(b.data(), (uint8_t *)out, 24, true);
	EXPECT_EQ(out[0], 0x805D); // All ones is -1 in signed data: a tiny negative half.
	EXPECT_EQ(out[3], 0);
	EXPECT_FLOAT_EQ(Image::half_to_float(out[0]), -Image::half_to_float(0x005D));

	const std::vector<uint8_t> mid = block(0x200, 0x100);
	bc6h_decode_block(mid.data(), (uint8_t *)out, 24, false);
	EXPECT_EQ(out[0], ((((0x200 << 16) + 0x8000) >> 10) * 31) >> 6);
	bc6h_decode_block(mid.data(), (uint8_t *)out, 24, true);
	EXPECT_NE(out[0] & 0x8000, 0); // 0x200 is the most negative 10-bit value.

	// Reserved mode codes decode to zero.
	const uint8_t reserved[16] = { 0x13 };
	bc6h_decode_block(reserved, (uint8_t *)out, 24, false);
	EXPECT_EQ(std::vector<uint16_t>(out, out + 48), std::vector<uint16_t>(48, 0));
}

// One BC1 block per level block position, each a solid colour, so every output pixel
// tells which block it came from.
Ref<Image> solid_dxt1(int p_width, int p_height, bool p_mipmaps, std::vector<uint16_t> *r_colors) {
	const int64_t size = Image::get_image_data_size(p_width, p_height, Image::FORMAT_DXT1, p_mipmaps);
	Vector<uint8_t> data;
	data.resize(size);
	const int zeros[16] = {};
	for (int64_t b = 0; b < size / 8; b++) {
		const uint16_t color = uint16_t(0x0841 * (b + 1)); // distinct, c0 > c1 = 0
		r_colors->push_back(color);
		const std::vector<uint8_t> block = bc1_block(color, 0, zeros);
		memcpy(data.ptrw() + b * 8, block.data(), 8);
	}
	return Image::create_from_data(p_width, p_height, p_mipmaps, Image::FORMAT_DXT1, data);
}

Px expand565(uint16_t c) {
	const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
	return Px{ uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2)), 255 };
}

TEST_F(BCDecTest, EdgeBlocksAndMipmaps) {
	std::vector<uint16_t> colors;
	Ref<Image> img = solid_dxt1(6, 6, true, &colors);
	ASSERT_EQ(colors.size(), 6u); // 2 x 2, 1 x 1 and 1 x 1 blocks
	ASSERT_EQ(img->decompress(), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(6, 6, Image::FORMAT_RGBA8, true));

	Ref<Image> level0 = img->get_mipmap_image(0);
	const uint8_t *p = level0->ptr();
	auto at = [&](int x, int y) { return rgba(p, y * 6 + x); };
	EXPECT_EQ(at(0, 0), expand565(colors[0]));
	EXPECT_EQ(at(3, 3), expand565(colors[0]));
	EXPECT_EQ(at(4, 0), expand565(colors[1]));
	EXPECT_EQ(at(5, 3), expand565(colors[1]));
	EXPECT_EQ(at(0, 5), expand565(colors[2]));
	EXPECT_EQ(at(5, 5), expand565(colors[3]));

	int w = 0, h = 0;
	const int64_t ofs1 = Image::get_level_offset_and_dimensions(6, 6, Image::FORMAT_RGBA8, 1, w, h);
	EXPECT_EQ(w, 3);
	EXPECT_EQ(rgba(img->ptr() + ofs1, 8), expand565(colors[4]));
	const int64_t ofs2 = Image::get_level_offset_and_dimensions(6, 6, Image::FORMAT_RGBA8, 2, w, h);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(ofs2 + 4, img->get_data_size());
	EXPECT_EQ(rgba(img->ptr() + ofs2, 0), expand565(colors[5]));

	// Without mipmaps the flag stays off.
	colors.clear();
	Ref<Image> flat = solid_dxt1(5, 3, false, &colors);
	ASSERT_EQ(flat->decompress(), OK);
	EXPECT_FALSE(flat->has_mipmaps());
	EXPECT_EQ(flat->get_data_size(), 5 * 3 * 4);
	EXPECT_EQ(rgba(flat->ptr(), 2 * 5 + 4), expand565(colors[1]));
}

TEST_F(BCDecTest, TargetFormats) {
	struct Case {
		Image::Format source;
		Image::Format target;
		int block_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_DXT1, Image::FORMAT_RGBA8, 8 },
		{ Image::FORMAT_DXT3, Image::FORMAT_RGBA8, 16 },
		{ Image::FORMAT_DXT5, Image::FORMAT_RGBA8, 16 },
		{ Image::FORMAT_DXT5_RA_AS_RG, Image::FORMAT_RGBA8, 16 },
		{ Image::FORMAT_RGTC_R, Image::FORMAT_R8, 8 },
		{ Image::FORMAT_RGTC_RG, Image::FORMAT_RG8, 16 },
		{ Image::FORMAT_BPTC_RGBA, Image::FORMAT_RGBA8, 16 },
		{ Image::FORMAT_BPTC_RGBF, Image::FORMAT_RGBH, 16 },
		{ Image::FORMAT_BPTC_RGBFU, Image::FORMAT_RGBH, 16 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.source).utf8().get_data());
		Vector<uint8_t> data;
		data.resize(Image::get_image_data_size(8, 4, c.source, false));
		ASSERT_EQ(data.size(), 2 * c.block_bytes);
		memset(data.ptrw(), 0x5A, data.size());
		Ref<Image> img = Image::create_from_data(8, 4, false, c.source, data);
		ASSERT_EQ(img->decompress(), OK);
		EXPECT_EQ(img->get_format(), c.target);
		EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(8, 4, c.target, false));
	}
}

TEST_F(BCDecTest, FloatFormatsPickTheirSignedness) {
	// Mode 11 with every endpoint bit set: -1 when signed, the largest value when not.
	BlockWriter w;
	w.put(0x03, 5);
	for (int i = 0; i < 6; i++) {
		w.put(0x3FF, 10);
	}
	Vector<uint8_t> data;
	data.resize(16);
	memcpy(data.ptrw(), w.bytes, 16);
	const struct {
		Image::Format format;
		uint16_t half;
	} cases[] = { { Image::FORMAT_BPTC_RGBF, 0x805D }, { Image::FORMAT_BPTC_RGBFU, 0x7BFF } };
	for (const auto &c : cases) {
		Ref<Image> img = Image::create_from_data(4, 4, false, c.format, data);
		ASSERT_EQ(img->decompress(), OK);
		ASSERT_EQ(img->get_format(), Image::FORMAT_RGBH);
		uint16_t first;
		memcpy(&first, img->ptr(), 2);
		EXPECT_EQ(first, c.half);
	}
}

TEST_F(BCDecTest, RedAlphaBecomesRedGreen) {
	const int zeros[16] = {};
	std::vector<uint8_t> block = bc4_block(77, 0, zeros);
	const std::vector<uint8_t> color = bc1_block(0xF800, 0, zeros);
	block.insert(block.end(), color.begin(), color.end());
	Vector<uint8_t> data;
	data.resize(16);
	memcpy(data.ptrw(), block.data(), 16);
	Ref<Image> img = Image::create_from_data(4, 4, false, Image::FORMAT_DXT5_RA_AS_RG, data);
	ASSERT_EQ(img->decompress(), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba(img->ptr(), 7), (Px{ 255, 77, 0, 255 }));
}

TEST_F(BCDecTest, BlocksSurviveTheDDSRoundTrip) {
	// A DXT1 and a BC7 texture written as DDS files and read back decode to the same pixels.
	std::vector<uint16_t> colors;
	const Ref<Image> dxt1 = solid_dxt1(8, 8, true, &colors);
	BlockWriter w;
	w.put(1 << 6, 7);
	for (int c = 0; c < 4; c++) {
		w.put(c == 1 ? 0 : 127, 7);
		w.put(c == 1 ? 0 : 127, 7);
	}
	w.put(1, 1);
	w.put(1, 1);
	Vector<uint8_t> bc7_data;
	bc7_data.resize(16);
	memcpy(bc7_data.ptrw(), w.bytes, 16);
	const Ref<Image> bc7 = Image::create_from_data(4, 4, false, Image::FORMAT_BPTC_RGBA, bc7_data);

	for (const Ref<Image> &original : { dxt1, bc7 }) {
		const Vector<uint8_t> file = save_dds_buffer(original);
		ASSERT_FALSE(file.is_empty());
		Ref<Image> loaded = load_mem_dds(file.ptr(), (int)file.size());
		ASSERT_TRUE(loaded.is_valid());
		ASSERT_EQ(loaded->get_format(), original->get_format());
		Ref<Image> expected = original->duplicate();
		ASSERT_EQ(expected->decompress(), OK);
		ASSERT_EQ(loaded->decompress(), OK);
		EXPECT_EQ(loaded->get_data(), expected->get_data());
	}
	Ref<Image> magenta = bc7->duplicate();
	magenta->decompress();
	EXPECT_EQ(rgba(magenta->ptr(), 9), (Px{ 255, 1, 255, 255 })); // the p-bit lifts green to 1
}

TEST_F(BCDecTest, UnknownFormatIsRefused) {
	Vector<uint8_t> data;
	data.resize(8);
	Ref<Image> img = Image::create_from_data(4, 4, false, Image::FORMAT_ETC, data);
	ErrorCapture errors;
	image_decompress_bcdec(img.ptr());
	EXPECT_TRUE(errors.has("bcdec: Can't decompress unknown format: ETC."));
	EXPECT_EQ(img->get_format(), Image::FORMAT_ETC);
	EXPECT_EQ(img->get_data_size(), 8);
}

} // namespace
