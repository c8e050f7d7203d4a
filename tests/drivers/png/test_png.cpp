#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"

#include "test_error_capture.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

using resource_test::MemTree;
using resource_test::MemTreeScope;

namespace {

Ref<Image> make_image(int p_w, int p_h, Image::Format p_format, uint8_t p_seed) {
	Vector<uint8_t> data;
	data.resize(Image::get_image_data_size(p_w, p_h, p_format, false));
	for (int64_t i = 0; i < data.size(); i++) {
		data.edit[i] = (uint8_t)(p_seed + i * 37);
	}
	return Image::create_from_data(p_w, p_h, false, p_format, data);
}

Vector<uint8_t> to_vector(const std::vector<uint8_t> &p_bytes) {
	Vector<uint8_t> v;
	v.resize((int64_t)p_bytes.size());
	if (!p_bytes.empty()) {
		memcpy(v.ptrw(), p_bytes.data(), p_bytes.size());
	}
	return v;
}

// Writes a PNG through libpng directly, for layouts the codec itself never writes.
std::vector<uint8_t> write_with_libpng(png_uint_32 p_format, int p_w, int p_h, const void *p_pixels, const void *p_colormap = nullptr, int p_colormap_entries = 0) {
	png_image img;
	memset(&img, 0, sizeof(img));
	img.version = PNG_IMAGE_VERSION;
	img.width = p_w;
	img.height = p_h;
	img.format = p_format;
	img.colormap_entries = p_colormap_entries;
	png_alloc_size_t size = 0;
	EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, p_pixels, 0, p_colormap));
	std::vector<uint8_t> out(size);
	EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, p_pixels, 0, p_colormap));
	out.resize(size);
	return out;
}

class PNGTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		// The constructors fill the Image slots.
		memdelete(memnew(ImageLoaderPNG));
		memdelete(memnew(ResourceSaverPNG));
	}
};

TEST_F(PNGTest, EightBitFormatsRoundTripExactly) {
	for (Image::Format format : { Image::FORMAT_L8, Image::FORMAT_LA8, Image::FORMAT_RGB8, Image::FORMAT_RGBA8 }) {
		SCOPED_TRACE(format);
		Ref<Image> src = make_image(5, 3, format, 11);
		const Vector<uint8_t> png = src->save_png_to_buffer();
		ASSERT_FALSE(png.is_empty());
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_png_from_buffer(png), OK);
		EXPECT_EQ(back->get_format(), format);
		EXPECT_EQ(back->get_width(), 5);
		EXPECT_EQ(back->get_height(), 3);
		EXPECT_FALSE(back->has_mipmaps());
		EXPECT_EQ(back->get_data(), src->get_data());
	}
}

TEST_F(PNGTest, OtherFormatsFollowAlphaDetectionAndTheSourceKeepsItsFormat) {
	// Alpha detection looks at 8-bit alpha only, so a float image is written as RGB.
	Ref<Image> src = Image::create_empty(2, 2, false, Image::FORMAT_RGBAF);
	src->fill(Color(1.0f, 0.0f, 0.0f, 0.5f));
	ASSERT_EQ(src->detect_alpha(), Image::ALPHA_NONE);
	Vector<uint8_t> png;
	ASSERT_EQ(PNGDriverCommon::image_to_png(src, png), OK);
	EXPECT_EQ(src->get_format(), Image::FORMAT_RGBAF);
	Ref<Image> back;
	back.instantiate();
	ASSERT_EQ(PNGDriverCommon::png_to_image(png.ptr(), png.size(), false, back), OK);
	EXPECT_EQ(back->get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(back->get_data()[0], 255);
	EXPECT_EQ(back->get_data()[1], 0);
}

TEST_F(PNGTest, SixteenBitAndPaletteFilesLoadAsEightBit) {
	const uint16_t rgba16[4] = { 65535, 0, 32768, 65535 };
	std::vector<uint8_t> png16 = write_with_libpng(PNG_FORMAT_LINEAR_RGB_ALPHA, 1, 1, rgba16);
	Ref<Image> img;
	img.instantiate();
	ASSERT_EQ(img->load_png_from_buffer(to_vector(png16)), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_data()[0], 255);
	EXPECT_EQ(img->get_data()[3], 255);

	// Two palette entries, one of them half transparent: a palette file with transparency.
	const uint8_t colormap[8] = { 255, 0, 0, 255, 0, 0, 255, 128 };
	const uint8_t indices[2] = { 0, 1 };
	std::vector<uint8_t> pal = write_with_libpng(PNG_FORMAT_RGBA_COLORMAP, 2, 1, indices, colormap, 2);
	ASSERT_EQ(img->load_png_from_buffer(to_vector(pal)), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_data()[0], 255);
	EXPECT_EQ(img->get_data()[7], 128);

	const uint8_t grey[2] = { 10, 200 };
	std::vector<uint8_t> g = write_with_libpng(PNG_FORMAT_GRAY, 2, 1, grey);
	ASSERT_EQ(img->load_png_from_buffer(to_vector(g)), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
}

TEST_F(PNGTest, CorruptAndTruncatedStreamsFailAndLeaveTheImage) {
	std::vector<uint8_t> good;
	{
		const Vector<uint8_t> v = make_image(8, 8, Image::FORMAT_RGB8, 3)->save_png_to_buffer();
		good.assign(v.ptr(), v.ptr() + v.size());
	}
	std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
	std::vector<uint8_t> garbage = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	// A valid header claiming 2^31 - 1 pixels each way must not allocate for them.
	std::vector<uint8_t> huge = good;
	huge[16] = 0x7f;
	huge[17] = 0xff;
	huge[18] = 0xff;
	huge[19] = 0xff;
	for (const std::vector<uint8_t> *bytes : { &truncated, &garbage, &huge }) {
		Ref<Image> img = make_image(1, 1, Image::FORMAT_L8, 77);
		ErrorCapture capture;
		EXPECT_EQ(PNGDriverCommon::png_to_image(bytes->data(), bytes->size(), false, img), ERR_FILE_CORRUPT);
		EXPECT_FALSE(capture.empty());
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
		EXPECT_EQ(img->get_data()[0], 77);
	}
}

TEST_F(PNGTest, EncodingAppendsAfterExistingBytes) {
	Vector<uint8_t> buffer;
	buffer.push_back(0xAB);
	ASSERT_EQ(PNGDriverCommon::image_to_png(make_image(3, 3, Image::FORMAT_RGBA8, 1), buffer), OK);
	ASSERT_GT(buffer.size(), 9);
	EXPECT_EQ(buffer[0], 0xAB);
	const uint8_t signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
	EXPECT_EQ(memcmp(buffer.ptr() + 1, signature, 8), 0);
}

TEST_F(PNGTest, PackedFormRoundTripsAndRejectsBadTags) {
	Ref<Image> src = make_image(4, 2, Image::FORMAT_LA8, 9);
	const Vector<uint8_t> packed = Image::png_pack_hook(src);
	ASSERT_GT(packed.size(), 4);
	EXPECT_EQ(memcmp(packed.ptr(), "PNG ", 4), 0);
	Ref<Image> back = Image::png_unpack_vector_hook(packed);
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_data(), src->get_data());

	const uint8_t short_data[3] = { 'P', 'N', 'G' };
	const uint8_t wrong_tag[5] = { 'P', 'N', 'G', '_', 0 };
	const uint8_t garbage[8] = { 'P', 'N', 'G', ' ', 1, 2, 3, 4 };
	struct Case {
		const uint8_t *data;
		int size;
		const char *condition;
	};
	const Case cases[] = {
		{ short_data, 3, "Condition \"p_size < 4\" is true. Returning: Ref<Image>()" },
		{ wrong_tag, 5, "Condition \"p_png[3] != ' '\" is true. Returning: Ref<Image>()" },
		{ garbage, 8, nullptr },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(Image::png_unpack_hook(c.data, c.size).is_null());
		ASSERT_FALSE(capture.empty());
		if (c.condition) {
			EXPECT_EQ(capture.errors[0].error, c.condition);
		}
	}
}

TEST_F(PNGTest, BuiltInImagesPassMinusOneAsTheirSize) {
	const Vector<uint8_t> png = make_image(2, 2, Image::FORMAT_RGB8, 5)->save_png_to_buffer();
	Image img(png.ptr(), -1);
	EXPECT_EQ(img.get_format(), Image::FORMAT_RGB8);
	EXPECT_EQ(img.get_width(), 2);
}

TEST_F(PNGTest, CompressedImageThatCannotBeDecompressedIsRefused) {
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	ErrorCapture capture;
	Vector<uint8_t> out;
	EXPECT_EQ(PNGDriverCommon::image_to_png(dxt, out), FAILED);
	EXPECT_TRUE(out.is_empty());
	EXPECT_TRUE(dxt->save_png_to_buffer().is_empty());
	EXPECT_TRUE(capture.has("Can't convert image to PNG."));
}

TEST_F(PNGTest, FileLoaderAndSaverThroughFiles) {
	MemTreeScope tree;
	Ref<Image> src = make_image(3, 2, Image::FORMAT_RGB8, 21);
	ASSERT_EQ(src->save_png("res://out.png"), OK);
	ASSERT_TRUE(MemTree::get().has("res://out.png"));

	Ref<ImageLoaderPNG> loader;
	loader.instantiate();
	ImageLoader::clear_loaders();
	ImageLoader::add_loader(loader);
	Ref<Image> back;
	back.instantiate();
	EXPECT_EQ(ImageLoader::load_image("res://out.png", back), OK);
	EXPECT_EQ(back->get_data(), src->get_data());

	MemTree::get().put("res://empty.png", "");
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image("res://empty.png", back, Ref<FileAccess>(), ImageFormatLoader::FLAG_FORCE_LINEAR), ERR_FILE_CORRUPT);
	EXPECT_EQ(back->get_data(), src->get_data());
	ImageLoader::clear_loaders();
}

TEST_F(PNGTest, SaverRecognizesOnlyImageTextures) {
	Ref<ResourceSaverPNG> saver;
	saver.instantiate();
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_FALSE(saver->recognize(plain));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
	List<String> exts;
	saver->get_recognized_extensions(plain, &exts);
	EXPECT_TRUE(exts.is_empty());

	ErrorCapture capture;
	EXPECT_EQ(saver->save(plain, "res://x.png"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Can't save invalid texture as PNG.");

	Ref<ImageLoaderPNG> loader;
	loader.instantiate();
	exts.clear();
	loader->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(exts.front()->get(), "png");
}

} // namespace
