#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/jpg/image_loader_libjpeg_turbo.h"
#include "modules/jpg/register_types.h"

#include "test_error_capture.h"
#include "test_largest_allocation.h"
#include "tests/core/io/test_resource_fs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

using resource_test::MemTree;
using resource_test::MemTreeScope;

namespace {

Ref<Image> gradient(int p_w, int p_h, Image::Format p_format) {
	Ref<Image> img = Image::create_empty(p_w, p_h, false, p_format);
	for (int y = 0; y < p_h; y++) {
		for (int x = 0; x < p_w; x++) {
			img->set_pixel(x, y, Color(x / float(p_w), y / float(p_h), 0.5f, 1.0f));
		}
	}
	return img;
}

// A greyscale JPEG made with the library directly: the engine only writes colour ones,
// sequential and Huffman-coded.
Vector<uint8_t> grey_jpeg(int p_w, int p_h, bool p_progressive = false, bool p_arithmetic = false) {
	jpeg_compress_struct info;
	jpeg_error_mgr err;
	info.err = jpeg_std_error(&err);
	jpeg_create_compress(&info);
	unsigned char *out = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&info, &out, &size);
	info.image_width = p_w;
	info.image_height = p_h;
	info.input_components = 1;
	info.in_color_space = JCS_GRAYSCALE;
	jpeg_set_defaults(&info);
	if (p_progressive) {
		jpeg_simple_progression(&info);
	}
	info.arith_code = p_arithmetic;
	jpeg_start_compress(&info, TRUE);
	std::vector<uint8_t> row(p_w, 128);
	while (info.next_scanline < info.image_height) {
		JSAMPROW r = row.data();
		jpeg_write_scanlines(&info, &r, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	Vector<uint8_t> v;
	v.resize((int64_t)size);
	memcpy(v.ptrw(), out, size);
	free(out);
	return v;
}

class JPGTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { initialize_jpg_module(INITIALIZATION_LEVEL_SCENE); }
	static void TearDownTestSuite() { uninitialize_jpg_module(INITIALIZATION_LEVEL_SCENE); }
};

TEST_F(JPGTest, ColourAndGreyImagesRoundTrip) {
	for (Image::Format format : { Image::FORMAT_RGB8, Image::FORMAT_RGBA8, Image::FORMAT_L8 }) {
		SCOPED_TRACE(format);
		Ref<Image> src = gradient(32, 16, format);
		const Vector<uint8_t> jpg = src->save_jpg_to_buffer(0.9f);
		ASSERT_FALSE(jpg.is_empty());
		EXPECT_EQ(src->get_format(), format);
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_jpg_from_buffer(jpg), OK);
		// Always written as colour, so always read back as colour.
		EXPECT_EQ(back->get_format(), Image::FORMAT_RGB8);
		EXPECT_EQ(back->get_width(), 32);
		EXPECT_EQ(back->get_height(), 16);
		const Color expected = src->get_pixel(20, 8);
		const Color got = back->get_pixel(20, 8);
		EXPECT_NEAR(got.r, expected.r, 0.06f);
		EXPECT_NEAR(got.g, expected.g, 0.06f);
	}

	Ref<Image> grey;
	grey.instantiate();
	ASSERT_EQ(grey->load_jpg_from_buffer(grey_jpeg(8, 8)), OK);
	EXPECT_EQ(grey->get_format(), Image::FORMAT_L8);
	EXPECT_NEAR(grey->get_data()[0], 128, 2);
}

TEST_F(JPGTest, QualityOutsideTheLibraryRangeIsRefused) {
	struct Case {
		float quality;
		bool ok;
	};
	const Case cases[] = { { 0.75f, true }, { 1.0f, true }, { 0.01f, true }, { 0.005f, false }, { 1.01f, false }, { -1.0f, false } };
	Ref<Image> src = gradient(8, 8, Image::FORMAT_RGB8);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.quality);
		ErrorCapture capture;
		const Vector<uint8_t> out = src->save_jpg_to_buffer(c.quality);
		EXPECT_EQ(!out.is_empty(), c.ok);
		if (!c.ok) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().message, "Couldn't set jpg quality");
		}
	}
}

TEST_F(JPGTest, BadStreamsFailAndLeaveTheImage) {
	const Vector<uint8_t> good = gradient(16, 16, Image::FORMAT_RGB8)->save_jpg_to_buffer(0.8f);
	Vector<uint8_t> truncated = good;
	truncated.resize(good.size() / 3);
	Vector<uint8_t> not_jpeg;
	for (uint8_t b : { 0x89, 0x50, 0x4e, 0x47, 1, 2, 3 }) {
		not_jpeg.push_back(b);
	}
	// The same stream claiming 12-bit samples.
	Vector<uint8_t> twelve_bit = good;
	for (int64_t i = 0; i + 4 < twelve_bit.size(); i++) {
		if (twelve_bit[i] == 0xff && twelve_bit[i + 1] == 0xc0) {
			twelve_bit.edit[i + 4] = 12;
			break;
		}
	}
	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
		Error expected;
	};
	const Case cases[] = {
		{ "not a JPEG", not_jpeg, ERR_FILE_CORRUPT },
		{ "12-bit", twelve_bit, ERR_UNAVAILABLE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> img = Image::create_empty(1, 1, false, Image::FORMAT_L8);
		EXPECT_EQ(ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(img, c.bytes.ptr(), (int)c.bytes.size()), c.expected);
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
		EXPECT_EQ(img->get_width(), 1);
	}
	// A truncated stream decodes what is there; it must not read past the buffer.
	Ref<Image> img;
	img.instantiate();
	ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(img, truncated.ptr(), (int)truncated.size());

	ErrorCapture capture;
	Ref<Image> target = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	EXPECT_EQ(target->load_jpg_from_buffer(not_jpeg), ERR_PARSE_ERROR);
	EXPECT_EQ(target->get_width(), 2);
}

// A size in the frame header is checked against what the stream can describe before the
// rows are allocated, and the library's own whole-image buffers are bounded as well.
TEST_F(JPGTest, DeclaredSizesTheStreamCannotHoldAreRefusedBeforeAllocating) {
	// The frame header of a small stream made to claim another size.
	const auto claiming = [](Vector<uint8_t> p_jpeg, int p_w, int p_h) {
		for (int64_t i = 0; i + 8 < p_jpeg.size(); i++) {
			if (p_jpeg[i] == 0xff && (p_jpeg[i + 1] == 0xc0 || p_jpeg[i + 1] == 0xc2 || p_jpeg[i + 1] == 0xca)) {
				p_jpeg.edit[i + 5] = uint8_t(p_h >> 8);
				p_jpeg.edit[i + 6] = uint8_t(p_h);
				p_jpeg.edit[i + 7] = uint8_t(p_w >> 8);
				p_jpeg.edit[i + 8] = uint8_t(p_w);
				return p_jpeg;
			}
		}
		ADD_FAILURE() << "no frame header";
		return p_jpeg;
	};
	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
	};
	const Case refused[] = {
		{ "progressive", claiming(grey_jpeg(16, 16, true), 4097, 63232) },
		{ "sequential", claiming(gradient(16, 16, Image::FORMAT_RGB8)->save_jpg_to_buffer(0.8f), 16384, 16384) },
		// No bit floor per block: only the library's memory limit stops this one.
		{ "progressive arithmetic", claiming(grey_jpeg(16, 16, true, true), 12000, 12000) },
	};
	for (const Case &c : refused) {
		SCOPED_TRACE(c.name);
		ASSERT_LT(c.bytes.size(), 1024);
		Ref<Image> img;
		img.instantiate();
		LargestAllocation largest;
		EXPECT_EQ(ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(img, c.bytes.ptr(), (int)c.bytes.size()), ERR_FILE_CORRUPT);
		EXPECT_TRUE(img->is_empty());
		if (LargestAllocation::available()) {
			EXPECT_LT(largest.get(), (size_t)16 << 20);
		}
	}

	// Plain images of either kind take well over a bit per block, and load.
	const Case loaded[] = {
		{ "progressive", grey_jpeg(1024, 1024, true) },
		{ "sequential", grey_jpeg(1024, 1024) },
		{ "progressive arithmetic", grey_jpeg(512, 512, true, true) },
	};
	for (const Case &c : loaded) {
		SCOPED_TRACE(c.name);
		Ref<Image> img;
		img.instantiate();
		ASSERT_EQ(ImageLoaderLibJPEGTurbo::jpeg_buffer_to_image(img, c.bytes.ptr(), (int)c.bytes.size()), OK);
		EXPECT_EQ(img->get_format(), Image::FORMAT_L8);
		EXPECT_NEAR(img->get_data()[img->get_data().size() - 1], 128, 2);
	}
}

TEST_F(JPGTest, FileLoaderAndSaver) {
	MemTreeScope tree;
	Ref<ImageLoaderLibJPEGTurbo> loader;
	loader.instantiate();
	List<String> exts;
	loader->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 2);
	EXPECT_EQ(exts.front()->get(), "jpg");
	EXPECT_EQ(exts.back()->get(), "jpeg");

	Ref<Image> src = gradient(8, 8, Image::FORMAT_RGB8);
	ASSERT_EQ(src->save_jpg("res://a.jpg", 0.8f), OK);
	Ref<FileAccess> f = FileAccess::open("res://a.jpg", FileAccess::READ);
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(loader->load_image(img, f, 0, 1.0f), OK);
	EXPECT_EQ(img->get_width(), 8);

	{
		ErrorCapture capture;
		EXPECT_EQ(src->save_jpg("res://b.jpg", 0.0f), FAILED);
		EXPECT_TRUE(MemTree::get().has("res://b.jpg"));
		EXPECT_TRUE(MemTree::get().bytes("res://b.jpg").empty());
	}

	MemTree::get().put("res://empty.jpg", "");
	ErrorCapture capture;
	f = FileAccess::open("res://empty.jpg", FileAccess::READ);
	EXPECT_EQ(loader->load_image(img, f, 0, 1.0f), ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.last().error, "Condition \"src_image_len == 0\" is true. Returning: ERR_FILE_CORRUPT");
}

} // namespace
