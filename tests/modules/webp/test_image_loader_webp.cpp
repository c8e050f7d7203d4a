#include "core/io/image.h"
#include "modules/webp/image_loader_webp.h"
#include "modules/webp/register_types.h"
#include "modules/webp/webp_common.h"

#include "test_error_capture.h"
#include "test_largest_allocation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class WebPTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_webp_module(INITIALIZATION_LEVEL_SCENE); }
	static void TearDownTestSuite() { uninitialize_webp_module(INITIALIZATION_LEVEL_SCENE); }
};

Ref<Image> pattern(int p_w, int p_h, Image::Format p_format) {
	Vector<uint8_t> data;
	data.resize(Image::get_image_data_size(p_w, p_h, p_format, false));
	for (int64_t i = 0; i < data.size(); i++) {
		data.edit[i] = (uint8_t)(i * 29 + 7);
	}
	return Image::create_from_data(p_w, p_h, false, p_format, data);
}

TEST_F(WebPTest, LosslessKeepsEveryByteIncludingUnderTransparency) {
	Ref<Image> src = pattern(5, 4, Image::FORMAT_RGBA8);
	// One fully transparent pixel with a colour that exact mode must keep.
	src->set_pixel(0, 0, Color(1, 0, 0, 0));
	const Vector<uint8_t> webp = src->save_webp_to_buffer(false);
	ASSERT_GT(webp.size(), 12);
	EXPECT_EQ(memcmp(webp.ptr(), "RIFF", 4), 0);
	EXPECT_EQ(memcmp(webp.ptr() + 8, "WEBP", 4), 0);
	Ref<Image> back = Image::webp_unpack_hook(webp);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(back->get_data(), src->get_data());
}

TEST_F(WebPTest, FormatsFollowAlpha) {
	struct Case {
		Image::Format source;
		bool transparent;
		Image::Format decoded;
	};
	const Case cases[] = {
		{ Image::FORMAT_L8, false, Image::FORMAT_RGB8 },
		{ Image::FORMAT_LA8, true, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RGBA8, false, Image::FORMAT_RGB8 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		Ref<Image> src = Image::create_empty(4, 4, false, c.source);
		src->fill(Color(0.5, 0.5, 0.5, c.transparent ? 0.5 : 1.0));
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_webp_from_buffer(src->save_webp_to_buffer(false)), OK);
		EXPECT_EQ(back->get_format(), c.decoded);
		EXPECT_EQ(src->get_format(), c.source);
	}
}

TEST_F(WebPTest, LossyQualityIsClampedAndChecked) {
	Ref<Image> src = pattern(8, 8, Image::FORMAT_RGB8);
	for (float q : { 1.5f, -0.2f, 0.75f }) {
		SCOPED_TRACE(q);
		EXPECT_FALSE(WebPCommon::_webp_lossy_pack(src, q).is_empty());
	}
	ErrorCapture capture;
	EXPECT_TRUE(src->save_webp_to_buffer(true, 5.0f).is_empty());
	EXPECT_TRUE(capture.has("The WebP lossy quality was set to"));
}

TEST_F(WebPTest, TooWideImagesCannotBeEncoded) {
	Ref<Image> wide = Image::create_empty(16384, 1, false, Image::FORMAT_RGB8);
	ErrorCapture capture;
	EXPECT_TRUE(wide->save_webp_to_buffer(false).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "WebP packing failed.");
}

TEST_F(WebPTest, UnpackRefusesBadBuffers) {
	const Vector<uint8_t> good = pattern(4, 4, Image::FORMAT_RGB8)->save_webp_to_buffer(false);
	Vector<uint8_t> short_buffer = good;
	short_buffer.resize(11);
	Vector<uint8_t> wrong_tag = good;
	wrong_tag.edit[0] = 'X';
	Vector<uint8_t> broken = good;
	broken.resize(good.size() - 8);
	Vector<uint8_t> scrambled = good;
	for (int64_t i = 20; i < scrambled.size(); i++) {
		scrambled.edit[i] = 0xA5;
	}
	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ "empty", Vector<uint8_t>() },
		{ "short", short_buffer },
		{ "tag", wrong_tag },
		{ "truncated", broken },
		{ "scrambled", scrambled },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(Image::webp_unpack_hook(c.bytes).is_null());
		EXPECT_FALSE(capture.empty());
	}

	// Loading from a buffer does not test the tag: libwebp decides alone.
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(img.ptr(), wrong_tag.ptr(), (int)wrong_tag.size()), ERR_FILE_CORRUPT);
	EXPECT_TRUE(img->is_empty());
	ErrorCapture capture;
	EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(nullptr, good.ptr(), (int)good.size()), ERR_INVALID_PARAMETER);
}

// A size declared in the header is checked against what the stream can describe before
// anything of that size is allocated; plain images of large sizes and little data still load.
TEST_F(WebPTest, DeclaredSizesTheStreamCannotHoldAreRefusedBeforeAllocating) {
	// A lossless header claiming 16384x16384, and one byte of data.
	const uint8_t lossless[] = { 'R', 'I', 'F', 'F', 18, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 6, 0, 0, 0, 0x2f, 0xff, 0xff, 0xff, 0x0f, 0 };
	// A real lossy frame whose header is made to claim 16383x16383.
	Vector<uint8_t> lossy = pattern(16, 16, Image::FORMAT_RGB8)->save_webp_to_buffer(true, 0.5f);
	ASSERT_GT(lossy.size(), 30);
	ASSERT_EQ(memcmp(lossy.ptr() + 12, "VP8 ", 4), 0);
	for (int at : { 26, 28 }) {
		lossy.edit[at] = 0xff;
		lossy.edit[at + 1] = 0x3f;
	}
	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
	};
	Vector<uint8_t> lossless_bytes;
	lossless_bytes.resize(sizeof(lossless));
	memcpy(lossless_bytes.ptrw(), lossless, sizeof(lossless));
	const Case cases[] = { { "lossless", lossless_bytes }, { "lossy", lossy } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		Ref<Image> img;
		img.instantiate();
		LargestAllocation largest;
		EXPECT_EQ(WebPCommon::webp_load_image_from_buffer(img.ptr(), c.bytes.ptr(), (int)c.bytes.size()), ERR_FILE_CORRUPT);
		EXPECT_TRUE(img->is_empty());
		if (LargestAllocation::available()) {
			EXPECT_LT(largest.get(), (size_t)16 << 20);
		}
	}

	for (bool is_lossy : { false, true }) {
		SCOPED_TRACE(is_lossy);
		Ref<Image> plain = Image::create_empty(is_lossy ? 1024 : 2048, 1024, false, Image::FORMAT_RGB8);
		plain->fill(Color(0.25, 0.5, 0.75));
		const Vector<uint8_t> webp = plain->save_webp_to_buffer(is_lossy, 0.75f);
		ASSERT_FALSE(webp.is_empty());
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_webp_from_buffer(webp), OK);
		EXPECT_EQ(back->get_width(), plain->get_width());
		EXPECT_EQ(back->get_height(), 1024);
	}
}

} // namespace
