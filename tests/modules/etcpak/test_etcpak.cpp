#include "core/io/image.h"
#include "modules/etcpak/etc_blocks.h"
#include "modules/etcpak/image_decompress_etcpak.h"
#include "modules/etcpak/register_types.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Px = std::vector<uint8_t>;

// Builds a 64-bit block field by field; stored big-endian.
struct Block64 {
	uint64_t bits = 0;
	Block64 &set(int p_high, int p_low, uint64_t p_value) {
		const uint64_t mask = ((uint64_t(1) << (p_high - p_low + 1)) - 1) << p_low;
		bits = (bits & ~mask) | ((p_value << p_low) & mask);
		return *this;
	}
	// Two-bit index of pixel (x, y): high bit in the upper half of the low word.
	Block64 &index(int p_x, int p_y, int p_value) {
		const int bit = p_x * 4 + p_y;
		set(bit + 16, bit + 16, (p_value >> 1) & 1);
		return set(bit, bit, p_value & 1);
	}
	// Three-bit EAC index of pixel (x, y).
	Block64 &eac_index(int p_x, int p_y, int p_value) {
		const int bit = 45 - (p_x * 4 + p_y) * 3;
		return set(bit + 2, bit, p_value);
	}
	std::vector<uint8_t> bytes() const {
		std::vector<uint8_t> out(8);
		for (int i = 0; i < 8; i++) {
			out[i] = uint8_t(bits >> (56 - 8 * i));
		}
		return out;
	}
};

Px pixel(const uint8_t *p_out, int p_x, int p_y, int p_pitch = 16) {
	const uint8_t *p = p_out + p_y * p_pitch + p_x * 4;
	return Px(p, p + 4);
}

TEST(ETCBlocks, IndividualAndDifferentialModes) {
	uint8_t out[64];
	{
		// Individual: two 4-bit colours, side by side; table 0 is {2, 8}.
		Block64 b;
		b.set(63, 60, 8).set(59, 56, 2).set(55, 52, 4).set(51, 48, 4).set(47, 44, 0).set(43, 40, 15);
		b.index(0, 0, 0).index(1, 0, 1).index(0, 1, 2).index(1, 1, 3).index(3, 3, 1);
		etc_rgb_decode_block(b.bytes().data(), out, 16);
		EXPECT_EQ(pixel(out, 0, 0), (Px{ 138, 70, 2, 255 }));
		EXPECT_EQ(pixel(out, 1, 0), (Px{ 144, 76, 8, 255 }));
		EXPECT_EQ(pixel(out, 0, 1), (Px{ 134, 66, 0, 255 })); // -2 clamps blue at 0
		EXPECT_EQ(pixel(out, 1, 1), (Px{ 128, 60, 0, 255 }));
		EXPECT_EQ(pixel(out, 3, 3), (Px{ 42, 76, 255, 255 })); // right half: second colour, clamped
	}
	{
		// Differential with flip: top and bottom halves, second colour = first + delta.
		Block64 b;
		b.set(33, 33, 1).set(32, 32, 1);
		b.set(63, 59, 16).set(58, 56, 7); // red 16, delta -1
		b.set(55, 51, 8).set(50, 48, 3); // green 8, delta +3
		b.set(47, 43, 0).set(42, 40, 0);
		b.set(39, 37, 7).set(36, 34, 1); // tables {47, 183} and {5, 17}
		b.index(3, 0, 0).index(0, 3, 3);
		etc_rgb_decode_block(b.bytes().data(), out, 16);
		EXPECT_EQ(pixel(out, 3, 0), (Px{ 132 + 47, 66 + 47, 47, 255 }));
		EXPECT_EQ(pixel(out, 0, 3), (Px{ 123 - 17, 90 - 17, 0, 255 }));
	}
}

TEST(ETCBlocks, ETC2Modes) {
	uint8_t out[64];
	{
		// T mode: the red sum leaves the 5-bit range (0 + -3).
		Block64 b;
		b.set(33, 33, 1);
		b.set(63, 61, 0).set(60, 59, 0).set(58, 58, 1).set(57, 56, 1); // red 1
		b.set(55, 52, 2).set(51, 48, 3); // green 2, blue 3
		b.set(47, 44, 4).set(43, 40, 5).set(39, 36, 6);
		b.set(35, 34, 1).set(32, 32, 0); // distance 11
		b.index(0, 0, 0).index(1, 0, 1).index(2, 0, 2).index(3, 0, 3);
		etc_rgb_decode_block(b.bytes().data(), out, 16);
		EXPECT_EQ(pixel(out, 0, 0), (Px{ 17, 34, 51, 255 }));
		EXPECT_EQ(pixel(out, 1, 0), (Px{ 79, 96, 113, 255 }));
		EXPECT_EQ(pixel(out, 2, 0), (Px{ 68, 85, 102, 255 }));
		EXPECT_EQ(pixel(out, 3, 0), (Px{ 57, 74, 91, 255 }));
	}
	{
		// H mode: red stays in range, the green sum does not (0 + -4).
		Block64 b;
		b.set(33, 33, 1);
		b.set(63, 63, 0).set(62, 59, 8).set(58, 56, 3); // red 8, green high bits 3
		b.set(55, 53, 0).set(52, 52, 0).set(51, 51, 0).set(50, 50, 1).set(49, 47, 1); // green 6, blue 1
		b.set(46, 43, 2).set(42, 39, 4).set(38, 35, 6);
		b.set(34, 34, 0).set(32, 32, 0); // first colour larger: distance index 1 -> 6
		b.index(0, 0, 0).index(1, 0, 1).index(2, 0, 2).index(3, 0, 3);
		etc_rgb_decode_block(b.bytes().data(), out, 16);
		EXPECT_EQ(pixel(out, 0, 0), (Px{ 142, 108, 23, 255 }));
		EXPECT_EQ(pixel(out, 1, 0), (Px{ 130, 96, 11, 255 }));
		EXPECT_EQ(pixel(out, 2, 0), (Px{ 40, 74, 108, 255 }));
		EXPECT_EQ(pixel(out, 3, 0), (Px{ 28, 62, 96, 255 }));
	}
	{
		// Planar: red and green in range, the blue sum is not (0 + -4). Red ramps along x.
		Block64 b;
		b.set(33, 33, 1);
		b.set(62, 57, 0); // red origin
		b.set(56, 56, 1).set(54, 49, 63); // green origin 127 -> 255
		b.set(48, 48, 0).set(47, 45, 0).set(44, 43, 0).set(42, 42, 1).set(41, 39, 0); // blue origin 0
		b.set(38, 34, 31).set(32, 32, 1); // red at x = 4: 63 -> 255
		b.set(31, 25, 127).set(24, 19, 0).set(18, 13, 0).set(12, 6, 0).set(5, 0, 0);
		etc_rgb_decode_block(b.bytes().data(), out, 16);
		EXPECT_EQ(pixel(out, 0, 0), (Px{ 0, 255, 0, 255 }));
		EXPECT_EQ(pixel(out, 1, 0), (Px{ 64, 255, 0, 255 }));
		EXPECT_EQ(pixel(out, 3, 0), (Px{ 191, 255, 0, 255 }));
		EXPECT_EQ(pixel(out, 0, 3), (Px{ 0, 64, 0, 255 })); // green falls to 0 along y
	}
}

TEST(ETCBlocks, EACChannels) {
	uint8_t out[64];
	// Base 128, multiplier 1, table 0 {-3, -6, -9, -15, 2, 5, 8, 14}.
	Block64 r;
	r.set(63, 56, 128).set(55, 52, 1).set(51, 48, 0);
	r.eac_index(0, 0, 4).eac_index(1, 0, 3).eac_index(0, 1, 7);
	eac_r11_decode_block(r.bytes().data(), out, 16);
	EXPECT_EQ(pixel(out, 0, 0), (Px{ 130, 0, 0, 255 })); // (1024 + 4 + 16) >> 3
	EXPECT_EQ(pixel(out, 1, 0), (Px{ 113, 0, 0, 255 })); // (1024 + 4 - 120) >> 3
	EXPECT_EQ(pixel(out, 0, 1), (Px{ 142, 0, 0, 255 }));

	// Multiplier 0 keeps the modifier unscaled; base 0 clamps at 0.
	Block64 g;
	g.set(63, 56, 0).set(55, 52, 0).set(51, 48, 0);
	g.eac_index(0, 0, 7).eac_index(1, 0, 3);
	std::vector<uint8_t> rg = r.bytes();
	const std::vector<uint8_t> gb = g.bytes();
	rg.insert(rg.end(), gb.begin(), gb.end());
	eac_rg11_decode_block(rg.data(), out, 16);
	EXPECT_EQ(pixel(out, 0, 0), (Px{ 130, 2, 0, 255 })); // (0 + 4 + 14) >> 3
	EXPECT_EQ(pixel(out, 1, 0), (Px{ 113, 0, 0, 255 }));

	// Eight-bit alpha: base + modifier * multiplier, clamped.
	Block64 a;
	a.set(63, 56, 250).set(55, 52, 15).set(51, 48, 0);
	a.eac_index(0, 0, 7).eac_index(1, 0, 3);
	Block64 color;
	color.set(63, 60, 15).set(55, 52, 15).set(47, 44, 15);
	std::vector<uint8_t> rgba = a.bytes();
	const std::vector<uint8_t> cb = color.bytes();
	rgba.insert(rgba.end(), cb.begin(), cb.end());
	etc2_rgba_decode_block(rgba.data(), out, 16);
	EXPECT_EQ(pixel(out, 0, 0), (Px{ 255, 255, 255, 255 }));
	EXPECT_EQ(pixel(out, 1, 0), (Px{ 255, 255, 255, 25 })); // 250 - 15 * 15
}

class ETCPakTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_etcpak_module(INITIALIZATION_LEVEL_SCENE); }
};

TEST_F(ETCPakTest, TargetFormatsAndEdges) {
	struct Case {
		Image::Format source;
		int block_bytes;
	};
	const Case cases[] = {
		{ Image::FORMAT_ETC, 8 },
		{ Image::FORMAT_ETC2_RGB8, 8 },
		{ Image::FORMAT_ETC2_R11, 8 },
		{ Image::FORMAT_ETC2_RG11, 16 },
		{ Image::FORMAT_ETC2_RGBA8, 16 },
		{ Image::FORMAT_ETC2_RA_AS_RG, 16 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.source).utf8().get_data());
		Vector<uint8_t> data;
		data.resize(Image::get_image_data_size(5, 3, c.source, true));
		memset(data.ptrw(), 0x33, data.size());
		Ref<Image> img = Image::create_from_data(5, 3, true, c.source, data);
		ASSERT_EQ(img->decompress(), OK);
		EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
		EXPECT_TRUE(img->has_mipmaps());
		EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(5, 3, Image::FORMAT_RGBA8, true));
		if (c.source == Image::FORMAT_ETC2_R11 || c.source == Image::FORMAT_ETC2_RG11) {
			EXPECT_EQ(img->ptr()[2], 0);
			EXPECT_EQ(img->ptr()[3], 255);
		}
	}
}

TEST_F(ETCPakTest, RedAlphaBecomesRedGreen) {
	Block64 a;
	a.set(63, 56, 90);
	Block64 color;
	color.set(63, 60, 15);
	std::vector<uint8_t> block = a.bytes();
	const std::vector<uint8_t> cb = color.bytes();
	block.insert(block.end(), cb.begin(), cb.end());
	Vector<uint8_t> data;
	data.resize(16);
	memcpy(data.ptrw(), block.data(), 16);
	Ref<Image> img = Image::create_from_data(4, 4, false, Image::FORMAT_ETC2_RA_AS_RG, data);
	ASSERT_EQ(img->decompress(), OK);
	EXPECT_EQ(Px(img->ptr(), img->ptr() + 4), (Px{ 255, 90, 0, 255 }));
}

TEST_F(ETCPakTest, FormatsWithoutDecoderStayCompressed) {
	const Image::Format formats[] = { Image::FORMAT_ETC2_R11S, Image::FORMAT_ETC2_RG11S, Image::FORMAT_ETC2_RGB8A1 };
	for (Image::Format f : formats) {
		Vector<uint8_t> data;
		data.resize(Image::get_image_data_size(4, 4, f, false));
		Ref<Image> img = Image::create_from_data(4, 4, false, f, data);
		img->set_path_cache("res://t.etc");
		ErrorCapture errors;
		EXPECT_EQ(img->decompress(), OK);
		EXPECT_TRUE(errors.has(("etcpak: Can't decompress image res://t.etc with an unknown format: " + Image::get_format_name(f) + ".").utf8().get_data()));
		EXPECT_EQ(img->get_format(), f);
	}
}

} // namespace
