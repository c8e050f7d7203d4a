#include "core/io/image.h"
#include "modules/astcenc/image_decompress_astcenc.h"
#include "modules/astcenc/register_types.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A constant-colour (void-extent) block with UNORM16 components: the same for every block size.
void put_constant_block(uint8_t *p_dst, uint16_t p_r, uint16_t p_g, uint16_t p_b, uint16_t p_a) {
	const uint8_t header[8] = { 0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
	memcpy(p_dst, header, 8);
	const uint16_t c[4] = { p_r, p_g, p_b, p_a };
	for (int i = 0; i < 4; i++) {
		p_dst[8 + i * 2] = uint8_t(c[i]);
		p_dst[9 + i * 2] = uint8_t(c[i] >> 8);
	}
}

Ref<Image> constant_image(int p_width, int p_height, bool p_mipmaps, Image::Format p_format) {
	Vector<uint8_t> data;
	data.resize(Image::get_image_data_size(p_width, p_height, p_format, p_mipmaps));
	for (int64_t ofs = 0; ofs + 16 <= data.size(); ofs += 16) {
		put_constant_block(data.ptrw() + ofs, 0xFFFF, 0x0000, 0x8080, 0xFFFF);
	}
	return Image::create_from_data(p_width, p_height, p_mipmaps, p_format, data);
}

class AstcencTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_astcenc_module(INITIALIZATION_LEVEL_SCENE); }
};

TEST_F(AstcencTest, LdrAndHdrTargets) {
	struct Case {
		Image::Format source;
		Image::Format target;
	};
	const Case cases[] = {
		{ Image::FORMAT_ASTC_4x4, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_ASTC_8x8, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_ASTC_4x4_HDR, Image::FORMAT_RGBAH },
		{ Image::FORMAT_ASTC_8x8_HDR, Image::FORMAT_RGBAH },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.source).utf8().get_data());
		Ref<Image> img = constant_image(16, 8, true, c.source);
		ASSERT_EQ(img->decompress(), OK);
		EXPECT_EQ(img->get_format(), c.target);
		EXPECT_TRUE(img->has_mipmaps());
		EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(16, 8, c.target, true));
		const Color first = img->get_pixel(0, 0);
		const Color last = img->get_pixel(15, 7);
		EXPECT_NEAR(first.r, 1.0f, 0.002f);
		EXPECT_NEAR(first.g, 0.0f, 0.002f);
		EXPECT_NEAR(first.b, 0.502f, 0.004f);
		EXPECT_NEAR(first.a, 1.0f, 0.002f);
		EXPECT_EQ(first, last);
		// The smallest level is decoded too.
		const Ref<Image> tail = img->get_mipmap_image(img->get_mipmap_count());
		EXPECT_EQ(tail->get_pixel(0, 0), first);
	}
}

TEST_F(AstcencTest, MisalignedLevelStaysCompressed) {
	// 6 x 6 with mipmaps: the 1 x 1 level would start at byte 180 of the RGBA8 data.
	Ref<Image> img = constant_image(6, 6, true, Image::FORMAT_ASTC_4x4);
	ErrorCapture errors;
	EXPECT_EQ(img->decompress(), OK);
	EXPECT_TRUE(errors.has("Condition \"dst_ofs % 8 != 0\" is true."));
	EXPECT_EQ(img->get_format(), Image::FORMAT_ASTC_4x4);

	Ref<Image> flat = constant_image(6, 6, false, Image::FORMAT_ASTC_4x4);
	ASSERT_EQ(flat->decompress(), OK);
	EXPECT_EQ(flat->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(flat->get_pixel(5, 5).r, 1.0f);
}

TEST_F(AstcencTest, NonASTCFormatIsRefused) {
	Vector<uint8_t> data;
	data.resize(8);
	Ref<Image> img = Image::create_from_data(4, 4, false, Image::FORMAT_DXT1, data);
	ErrorCapture errors;
	_decompress_astc(img.ptr());
	EXPECT_TRUE(errors.has("astcenc: Cannot decompress Image with a non-ASTC format: DXT1 RGB8."));
	EXPECT_EQ(img->get_format(), Image::FORMAT_DXT1);
}

} // namespace
