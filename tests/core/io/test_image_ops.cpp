// Image operations: mipmaps, resampling and transforms, colour and compositing,
// analysis and metrics.

#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

void register_image_classes() {
	static bool done = false;
	if (!done) {
		done = true;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Image>();
	}
}

Vector<uint8_t> bytes_of(const std::vector<int> &p_values) {
	Vector<uint8_t> v;
	for (int b : p_values) {
		v.push_back(uint8_t(b));
	}
	return v;
}

std::vector<int> to_std(const Vector<uint8_t> &p_data, int64_t p_from = 0, int64_t p_count = -1) {
	std::vector<int> out;
	const int64_t end = p_count < 0 ? p_data.size() : p_from + p_count;
	for (int64_t i = p_from; i < end; i++) {
		out.push_back(p_data[i]);
	}
	return out;
}

Ref<Image> make(int p_w, int p_h, Image::Format p_format, const std::vector<int> &p_bytes, bool p_mipmaps = false) {
	return Image::create_from_data(p_w, p_h, p_mipmaps, p_format, bytes_of(p_bytes));
}

// Level bytes of an image with mipmaps.
std::vector<int> level_bytes(const Ref<Image> &p_img, int p_level) {
	int64_t ofs = 0;
	int64_t size = 0;
	p_img->get_mipmap_range(p_level, ofs, size);
	return to_std(p_img->get_data(), ofs, size);
}

// A width x height image of one format where every byte counts up from p_first.
Ref<Image> ramp(int p_w, int p_h, Image::Format p_format, int p_first = 1) {
	std::vector<int> values;
	const int64_t size = Image::get_image_data_size(p_w, p_h, p_format);
	for (int64_t i = 0; i < size; i++) {
		values.push_back(int((p_first + i) & 0xFF));
	}
	return make(p_w, p_h, p_format, values);
}

class ImageOpsTest : public ::testing::Test {
protected:
	void SetUp() override { register_image_classes(); }
};

/* Mipmap generation */

TEST_F(ImageOpsTest, MipmapChainLayoutAndAverages) {
	Ref<Image> rgba = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(rgba->generate_mipmaps(), OK);
	EXPECT_EQ(rgba->get_data_size(), 84);
	EXPECT_EQ(rgba->get_mipmap_count(), 2);

	// 5 x 3: column 4 and row 2 are never read; level 2 counts each pixel twice.
	Ref<Image> odd = make(5, 3, Image::FORMAT_L8, { 0, 4, 8, 12, 200, 4, 8, 12, 16, 200, 200, 200, 200, 200, 200 });
	ASSERT_EQ(odd->generate_mipmaps(), OK);
	EXPECT_EQ(level_bytes(odd, 1), std::vector<int>({ 4, 12 }));
	EXPECT_EQ(level_bytes(odd, 2), std::vector<int>({ 8 }));

	Ref<Image> column = make(1, 8, Image::FORMAT_L8, { 0, 10, 20, 30, 40, 50, 60, 70 });
	ASSERT_EQ(column->generate_mipmaps(), OK);
	EXPECT_EQ(level_bytes(column, 1), std::vector<int>({ 5, 25, 45, 65 }));
	EXPECT_EQ(level_bytes(column, 2), std::vector<int>({ 15, 55 }));
	EXPECT_EQ(level_bytes(column, 3), std::vector<int>({ 35 }));
}

TEST_F(ImageOpsTest, ByteMeanRoundsHalfUp) {
	const std::vector<std::vector<int>> blocks = { { 1, 2, 2, 2 }, { 0, 0, 1, 1 }, { 0, 0, 0, 1 }, { 255, 255, 255, 254 } };
	const int expected[] = { 2, 1, 0, 255 };
	for (size_t i = 0; i < blocks.size(); i++) {
		Ref<Image> img = make(2, 2, Image::FORMAT_L8, blocks[i]);
		img->generate_mipmaps();
		EXPECT_EQ(level_bytes(img, 1), std::vector<int>({ expected[i] }));
	}
}

TEST_F(ImageOpsTest, RenormalisedNormalMapMipmaps) {
	Ref<Image> mixed = make(2, 2, Image::FORMAT_RGB8, { 255, 128, 128, 255, 128, 128, 128, 255, 128, 128, 255, 128 });
	Ref<Image> plain = mixed->duplicate();
	mixed->generate_mipmaps(true);
	plain->generate_mipmaps(false);
	EXPECT_EQ(level_bytes(mixed, 1), std::vector<int>({ 217, 217, 128 }));
	EXPECT_EQ(level_bytes(plain, 1), std::vector<int>({ 192, 192, 128 }));

	// Each level is renormalised from the one above it, and the write-back truncates.
	std::vector<int> flat;
	for (int i = 0; i < 64; i++) {
		flat.insert(flat.end(), { 128, 128, 255 });
	}
	Ref<Image> normal = make(8, 8, Image::FORMAT_RGB8, flat);
	normal->generate_mipmaps(true);
	const std::vector<int> level1 = level_bytes(normal, 1);
	EXPECT_EQ(std::vector<int>(level1.begin(), level1.begin() + 3), std::vector<int>({ 127, 127, 254 }));
	const std::vector<int> level2 = level_bytes(normal, 2);
	EXPECT_EQ(std::vector<int>(level2.begin(), level2.begin() + 3), std::vector<int>({ 126, 126, 254 }));
	EXPECT_EQ(level_bytes(normal, 3), std::vector<int>({ 125, 125, 254 }));

	Ref<Image> alpha = make(2, 2, Image::FORMAT_RGBA8, { 255, 128, 128, 0, 255, 128, 128, 1, 128, 255, 128, 1, 128, 255, 128, 1 });
	alpha->generate_mipmaps(true);
	EXPECT_EQ(level_bytes(alpha, 1), std::vector<int>({ 217, 217, 128, 1 }));
}

TEST_F(ImageOpsTest, RenormaliseIsIgnoredWithoutThreeChannels) {
	const Image::Format formats[] = { Image::FORMAT_RG8, Image::FORMAT_RF, Image::FORMAT_RGBE9995 };
	for (Image::Format f : formats) {
		Ref<Image> a = ramp(4, 2, f, 60);
		Ref<Image> b = a->duplicate();
		a->generate_mipmaps(true);
		b->generate_mipmaps(false);
		EXPECT_EQ(to_std(a->get_data()), to_std(b->get_data()));
	}
}

TEST_F(ImageOpsTest, FloatHalfAndSharedExponentAverages) {
	Ref<Image> rf = Image::create_empty(2, 2, false, Image::FORMAT_RF);
	Ref<Image> rh = Image::create_empty(2, 2, false, Image::FORMAT_RH);
	Ref<Image> rgbe = Image::create_empty(2, 2, false, Image::FORMAT_RGBE9995);
	const float values[] = { 1, 2, 3, 4.5f };
	for (int i = 0; i < 4; i++) {
		rf->set_pixel(i % 2, i / 2, Color(values[i], 0, 0));
		rh->set_pixel(i % 2, i / 2, Color(values[i], 0, 0));
		rgbe->set_pixel(i % 2, i / 2, Color(1, 0.5f, 0));
	}
	rf->generate_mipmaps();
	rh->generate_mipmaps();
	rgbe->generate_mipmaps();
	float v;
	memcpy(&v, rf->get_data().ptr() + 16, 4);
	EXPECT_EQ(v, 2.625f);
	EXPECT_EQ(Image::half_to_float(uint16_t(rh->get_data()[8] | (rh->get_data()[9] << 8))), 2.625f);
	const std::vector<int> top = level_bytes(rgbe, 0);
	EXPECT_EQ(level_bytes(rgbe, 1), std::vector<int>(top.begin(), top.begin() + 4));
}

TEST_F(ImageOpsTest, MipmapsOfTinyAndRepeatedRuns) {
	Ref<Image> one = make(1, 1, Image::FORMAT_RGB8, { 1, 2, 3 });
	EXPECT_EQ(one->generate_mipmaps(), OK);
	EXPECT_TRUE(one->has_mipmaps());
	EXPECT_EQ(one->get_mipmap_count(), 0);
	EXPECT_EQ(one->get_data_size(), 3);

	Ref<Image> img = ramp(6, 5, Image::FORMAT_RGBA8);
	img->generate_mipmaps();
	const std::vector<int> once = to_std(img->get_data());
	img->generate_mipmaps();
	EXPECT_EQ(to_std(img->get_data()), once);

	// The packed 5-6-5 words get a field-wise mean, so the levels hold defined values.
	Ref<Image> rgb565 = make(2, 2, Image::FORMAT_RGB565, { 0x1F, 0xF8, 0x1F, 0xF8, 0x00, 0x00, 0x00, 0x00 });
	EXPECT_EQ(rgb565->generate_mipmaps(), OK);
	EXPECT_EQ(level_bytes(rgb565, 1), std::vector<int>({ 0x10, 0x80 })); // Red 16, blue 16.
}

TEST_F(ImageOpsTest, MipmapRefusals) {
	struct Case {
		Ref<Image> img;
		Error err;
		const char *message;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ empty, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_RGBA4444), ERR_UNAVAILABLE, "Cannot generate mipmaps from RGBA4444 format." },
	};
	for (const Case &c : cases) {
		const int64_t size = c.img->get_data_size();
		ErrorCapture capture;
		EXPECT_EQ(c.img->generate_mipmaps(), c.err);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_FALSE(c.img->has_mipmaps());
		EXPECT_EQ(c.img->get_data_size(), size);
	}
}

/* Resizing */

struct ResizeCase {
	const char *name;
	std::vector<int> source;
	int new_width;
	Image::Interpolation interpolation;
	std::vector<int> expected;
};

TEST_F(ImageOpsTest, ResizeKernelsOnARow) {
	const ResizeCase cases[] = {
		{ "nearest up", { 10, 20 }, 4, Image::INTERPOLATE_NEAREST, { 10, 10, 20, 20 } },
		{ "nearest down", { 10, 20, 30, 40 }, 2, Image::INTERPOLATE_NEAREST, { 20, 40 } },
		{ "bilinear up", { 0, 255 }, 4, Image::INTERPOLATE_BILINEAR, { 0, 63, 191, 255 } },
		{ "bilinear down floors", { 0, 100, 200, 255 }, 2, Image::INTERPOLATE_BILINEAR, { 50, 227 } },
		{ "trilinear enlarging is bilinear", { 0, 255 }, 4, Image::INTERPOLATE_TRILINEAR, { 0, 63, 191, 255 } },
		{ "cubic up", { 0, 255 }, 4, Image::INTERPOLATE_CUBIC, { 0, 52, 203, 255 } },
	};
	for (const ResizeCase &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> img = make(int(c.source.size()), 1, Image::FORMAT_L8, c.source);
		img->resize(c.new_width, 1, c.interpolation);
		EXPECT_EQ(img->get_size(), Size2i(c.new_width, 1));
		EXPECT_EQ(to_std(img->get_data()), c.expected);
	}
}

TEST_F(ImageOpsTest, CubicOvershootAtTheTopLeftEdges) {
	Ref<Image> img = make(2, 2, Image::FORMAT_L8, { 200, 200, 200, 200 });
	img->resize(4, 4, Image::INTERPOLATE_CUBIC);
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 209, 205, 205, 205, 205, 200, 200, 200, 205, 200, 200, 200, 205, 200, 200, 200 }));
}

TEST_F(ImageOpsTest, LanczosKeepsUniformImagesInEveryFamily) {
	const Image::Format formats[] = { Image::FORMAT_RGBA8, Image::FORMAT_RGF, Image::FORMAT_RGBAH };
	for (Image::Format f : formats) {
		Ref<Image> img = Image::create_empty(7, 5, false, f);
		img->fill(Color(0.6f, 0.2f, 0.4f, 1.0f));
		const Color expected = img->get_pixel(0, 0);
		for (Size2i size : { Size2i(3, 2), Size2i(16, 11) }) {
			Ref<Image> r = img->duplicate();
			r->resize(size.x, size.y, Image::INTERPOLATE_LANCZOS);
			for (int y = 0; y < size.y; y++) {
				for (int x = 0; x < size.x; x++) {
					const Color c = r->get_pixel(x, y);
					ASSERT_NEAR(c.r, expected.r, 1e-3);
					ASSERT_NEAR(c.g, expected.g, 1e-3);
				}
			}
		}
	}
}

TEST_F(ImageOpsTest, BilinearFloatAndHalfInterpolate) {
	Ref<Image> rf = Image::create_empty(2, 1, false, Image::FORMAT_RF);
	rf->set_pixel(1, 0, Color(1, 0, 0));
	rf->resize(4, 1);
	EXPECT_EQ(rf->get_pixel(1, 0).r, 0.25f);
	EXPECT_EQ(rf->get_pixel(3, 0).r, 1.0f);
	Ref<Image> rh = Image::create_empty(2, 1, false, Image::FORMAT_RH);
	rh->set_pixel(1, 0, Color(1, 0, 0));
	rh->resize(4, 1);
	EXPECT_EQ(rh->get_pixel(2, 0).r, 0.75f);
}

TEST_F(ImageOpsTest, TrilinearUsesTheMipmapChain) {
	Ref<Image> img = ramp(256, 256, Image::FORMAT_L8);
	img->generate_mipmaps();
	const std::vector<int> level2 = level_bytes(img, 2);

	Ref<Image> quarter = img->duplicate();
	quarter->resize(64, 64, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(level_bytes(quarter, 0), level2);
	EXPECT_TRUE(quarter->has_mipmaps());

	// Between two levels the result differs from a plain bilinear reduction of level 0.
	Ref<Image> tri = img->duplicate();
	Ref<Image> bi = img->duplicate();
	tri->resize(192, 192, Image::INTERPOLATE_TRILINEAR);
	bi->resize(192, 192, Image::INTERPOLATE_BILINEAR);
	EXPECT_NE(level_bytes(tri, 0), level_bytes(bi, 0));

	// Without mipmaps trilinear is bilinear.
	Ref<Image> flat_tri = ramp(16, 16, Image::FORMAT_RGB8);
	Ref<Image> flat_bi = flat_tri->duplicate();
	flat_tri->resize(5, 5, Image::INTERPOLATE_TRILINEAR);
	flat_bi->resize(5, 5, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(to_std(flat_tri->get_data()), to_std(flat_bi->get_data()));
}

TEST_F(ImageOpsTest, TrilinearBlendWeight) {
	// 4 x 4 level 0 of 0 and a 2 x 2 level 1 of 255: reducing to 3 x 3 gives s = 0.75,
	// level 0.415, so the result is 255 * (256 - 149) / 256, floored.
	std::vector<int> bytes(16, 0);
	bytes.insert(bytes.end(), { 255, 255, 255, 255, 255 });
	Ref<Image> img = make(4, 4, Image::FORMAT_L8, bytes, true);
	img->resize(3, 3, Image::INTERPOLATE_TRILINEAR);
	EXPECT_EQ(img->get_data()[0], (255 * (256 - 149)) >> 8);
}

TEST_F(ImageOpsTest, ResizeKeepsMipmapStateAndSameSizeIsANoOp) {
	Ref<Image> img = ramp(8, 8, Image::FORMAT_RGBA8);
	img->generate_mipmaps();
	img->ptrw()[img->get_mipmap_offset(1)] = 7; // A chain that no longer matches level 0.
	img->resize(8, 8);
	EXPECT_EQ(img->get_data()[img->get_mipmap_offset(1)], 7);

	img->resize(4, 2);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(4, 2, Image::FORMAT_RGBA8, true));
}

TEST_F(ImageOpsTest, ResizeRefusals) {
	struct Case {
		Ref<Image> img;
		int width;
		int height;
		const char *message;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ empty, 2, 2, "Cannot resize image before creating it, use set_data() first." },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), 2, 2, "Cannot resize in compressed image formats." },
		{ ramp(2, 2, Image::FORMAT_L8), 0, 10, "Image width must be greater than 0." },
		{ ramp(2, 2, Image::FORMAT_L8), 10, -1, "Image height must be greater than 0." },
		{ ramp(2, 2, Image::FORMAT_L8), 16777217, 1, "Image width cannot be greater than 16777216 pixels." },
		{ ramp(2, 2, Image::FORMAT_L8), 1, 16777217, "Image height cannot be greater than 16777216 pixels." },
		{ ramp(2, 2, Image::FORMAT_L8), 65536, 65536, "Too many pixels for image, maximum is 268435456 pixels." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		const std::vector<int> before = to_std(c.img->get_data());
		const Size2i size = c.img->get_size();
		ErrorCapture capture;
		c.img->resize(c.width, c.height);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(c.img->get_size(), size);
		EXPECT_EQ(to_std(c.img->get_data()), before);
	}
}

TEST_F(ImageOpsTest, PackedFormatsResizeThroughTheirColours) {
	Ref<Image> img = make(2, 1, Image::FORMAT_RGBA4444, { 0x0F, 0xF0, 0xFF, 0x0F });
	Ref<Image> nearest = img->duplicate();
	nearest->resize(4, 1, Image::INTERPOLATE_NEAREST);
	EXPECT_EQ(to_std(nearest->get_data()), std::vector<int>({ 0x0F, 0xF0, 0x0F, 0xF0, 0xFF, 0x0F, 0xFF, 0x0F }));

	img->resize(1, 1, Image::INTERPOLATE_BILINEAR);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA4444);
	const Color c = img->get_pixel(0, 0);
	EXPECT_GT(c.r, 0.4f);
	EXPECT_GT(c.g, 0.4f);
	EXPECT_EQ(c.a, 1.0f);
}

TEST_F(ImageOpsTest, ResizeToPowerOfTwo) {
	struct Case {
		int w;
		int h;
		bool square;
		Size2i expected;
	};
	const Case cases[] = {
		{ 100, 30, false, Size2i(128, 32) },
		{ 100, 30, true, Size2i(128, 128) },
		{ 64, 64, false, Size2i(64, 64) },
		{ 64, 32, true, Size2i(64, 64) },
		{ 1, 3, false, Size2i(1, 4) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(c.w, c.h, false, Image::FORMAT_L8);
		img->resize_to_po2(c.square);
		EXPECT_EQ(img->get_size(), c.expected);
	}
	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_ETC)->resize_to_po2(true);
	EXPECT_EQ(capture.last().message, "Cannot resize in compressed image formats.");
}

/* Halving and cropping */

TEST_F(ImageOpsTest, ShrinkHalvesOrDropsTheTopLevel) {
	Ref<Image> odd = ramp(5, 3, Image::FORMAT_L8);
	odd->shrink_x2();
	EXPECT_EQ(odd->get_size(), Size2i(2, 1));
	EXPECT_EQ(to_std(odd->get_data()), std::vector<int>({ (1 + 2 + 6 + 7 + 2) >> 2, (3 + 4 + 8 + 9 + 2) >> 2 }));

	Ref<Image> mipped = ramp(8, 8, Image::FORMAT_RGBA8);
	mipped->generate_mipmaps();
	const std::vector<int> level1 = level_bytes(mipped, 1);
	mipped->shrink_x2();
	EXPECT_EQ(mipped->get_size(), Size2i(4, 4));
	EXPECT_TRUE(mipped->has_mipmaps());
	EXPECT_EQ(level_bytes(mipped, 0), level1);
	EXPECT_EQ(mipped->get_data_size(), Image::get_image_data_size(4, 4, Image::FORMAT_RGBA8, true));

	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT5);
	dxt->shrink_x2();
	EXPECT_EQ(dxt->get_size(), Size2i(4, 4));
	EXPECT_EQ(dxt->get_data_size(), Image::get_image_data_size(4, 4, Image::FORMAT_DXT5, true));

	Ref<Image> packed = make(2, 2, Image::FORMAT_RGBA4444, { 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00 });
	packed->shrink_x2();
	EXPECT_EQ(to_std(packed->get_data()), std::vector<int>({ 0x88, 0x88 }));
}

TEST_F(ImageOpsTest, ShrinkRefusals) {
	struct Case {
		Ref<Image> img;
		const char *condition;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ empty, "Condition \"data.is_empty()\" is true." },
		{ ramp(1, 8, Image::FORMAT_L8), "Condition \"data.is_empty() || new_data.is_empty()\" is true." },
		{ Image::create_empty(8, 8, false, Image::FORMAT_DXT1), "Condition \"is_compressed()\" is true." },
	};
	for (const Case &c : cases) {
		const Size2i size = c.img->get_size();
		ErrorCapture capture;
		c.img->shrink_x2();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.condition);
		EXPECT_EQ(c.img->get_size(), size);
	}

	// A 1 x 1 image with mipmaps has no level to move up: the level query reports.
	Ref<Image> one = make(1, 1, Image::FORMAT_L8, { 3 }, true);
	ErrorCapture capture;
	one->shrink_x2();
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(to_std(one->get_data()), std::vector<int>({ 3 }));
}

TEST_F(ImageOpsTest, CropFromPointReachesBeyondTheImage) {
	Ref<Image> img = ramp(4, 4, Image::FORMAT_L8);
	img->crop_from_point(2, 2, 4, 4);
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 11, 12, 0, 0, 15, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));

	Ref<Image> same = ramp(3, 2, Image::FORMAT_RGB8);
	same->generate_mipmaps();
	same->ptrw()[18] = 99; // Only a regeneration would touch the chain.
	same->crop(3, 2);
	EXPECT_EQ(same->get_data()[18], 99);
	same->crop(2, 2);
	EXPECT_TRUE(same->has_mipmaps());
	EXPECT_EQ(same->get_data_size(), Image::get_image_data_size(2, 2, Image::FORMAT_RGB8, true));
}

TEST_F(ImageOpsTest, CropRefusals) {
	struct Case {
		int x, y, w, h;
		const char *message;
	};
	const Case cases[] = {
		{ -1, 0, 1, 1, "Start x position cannot be smaller than 0." },
		{ 0, -1, 1, 1, "Start y position cannot be smaller than 0." },
		{ 0, 0, 0, 1, "Width of image must be greater than 0." },
		{ 0, 0, 1, 0, "Height of image must be greater than 0." },
		{ 16777216, 0, 1, 1, "End x position cannot be greater than 16777216." },
		{ 0, 2147483647, 1, 1, "End y position cannot be greater than 16777216." },
	};
	for (const Case &c : cases) {
		Ref<Image> img = ramp(2, 2, Image::FORMAT_L8);
		ErrorCapture capture;
		img->crop_from_point(c.x, c.y, c.w, c.h);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(img->get_size(), Size2i(2, 2));
	}
	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->crop(2, 2);
	EXPECT_EQ(capture.last().message, "Cannot crop in compressed image formats.");
	// Inside the position limits but above the pixel limit: the image stays as it was.
	Ref<Image> img = ramp(2, 2, Image::FORMAT_L8);
	img->crop(16777216, 17);
	EXPECT_EQ(img->get_size(), Size2i(2, 2));
}

/* Rotations and flips */

TEST_F(ImageOpsTest, QuarterTurns) {
	struct Case {
		int w, h;
		ClockDirection dir;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 2, 2, CLOCKWISE, { 3, 1, 4, 2 } },
		{ 2, 2, COUNTERCLOCKWISE, { 2, 4, 1, 3 } },
		{ 2, 1, CLOCKWISE, { 1, 2 } },
		{ 2, 1, COUNTERCLOCKWISE, { 2, 1 } },
		{ 3, 2, CLOCKWISE, { 4, 1, 5, 2, 6, 3 } },
		{ 3, 3, CLOCKWISE, { 7, 4, 1, 8, 5, 2, 9, 6, 3 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = ramp(c.w, c.h, Image::FORMAT_L8);
		img->rotate_90(c.dir);
		EXPECT_EQ(img->get_size(), Size2i(c.h, c.w));
		EXPECT_EQ(to_std(img->get_data()), c.expected);
	}
}

TEST_F(ImageOpsTest, FourQuarterTurnsRestoreAnyImage) {
	for (Size2i size : { Size2i(5, 5), Size2i(4, 4), Size2i(3, 7), Size2i(8, 3), Size2i(1, 6) }) {
		Ref<Image> img = ramp(size.x, size.y, Image::FORMAT_RGBAF);
		const std::vector<int> before = to_std(img->get_data());
		for (int i = 0; i < 4; i++) {
			img->rotate_90(CLOCKWISE);
		}
		EXPECT_EQ(to_std(img->get_data()), before);
		img->rotate_90(COUNTERCLOCKWISE);
		img->rotate_90(CLOCKWISE);
		EXPECT_EQ(to_std(img->get_data()), before);
	}
}

TEST_F(ImageOpsTest, HalfTurnAndFlips) {
	Ref<Image> row = ramp(3, 1, Image::FORMAT_RGB8);
	Ref<Image> flipped = row->duplicate();
	row->rotate_180();
	flipped->flip_x();
	EXPECT_EQ(to_std(row->get_data()), std::vector<int>({ 7, 8, 9, 4, 5, 6, 1, 2, 3 }));
	EXPECT_EQ(to_std(flipped->get_data()), to_std(row->get_data()));

	Ref<Image> column = ramp(1, 3, Image::FORMAT_L8);
	column->flip_y();
	EXPECT_EQ(to_std(column->get_data()), std::vector<int>({ 3, 2, 1 }));

	Ref<Image> grid = ramp(2, 3, Image::FORMAT_LA8);
	grid->flip_y();
	EXPECT_EQ(to_std(grid->get_data()), std::vector<int>({ 9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4 }));

	Ref<Image> one = make(1, 1, Image::FORMAT_L8, { 5 });
	one->flip_x();
	one->flip_y();
	EXPECT_EQ(to_std(one->get_data()), std::vector<int>({ 5 }));
}

TEST_F(ImageOpsTest, TransformsRegenerateMipmaps) {
	void (Image::*ops[])() = { &Image::rotate_180, &Image::flip_x, &Image::flip_y };
	for (auto op : ops) {
		Ref<Image> img = ramp(4, 2, Image::FORMAT_L8);
		img->generate_mipmaps();
		(img.ptr()->*op)();
		Ref<Image> expected = img->get_mipmap_image(0);
		expected->generate_mipmaps();
		EXPECT_EQ(to_std(img->get_data()), to_std(expected->get_data()));
	}
	Ref<Image> img = ramp(4, 2, Image::FORMAT_L8);
	img->generate_mipmaps();
	img->rotate_90(CLOCKWISE);
	EXPECT_TRUE(img->has_mipmaps());
	EXPECT_EQ(img->get_data_size(), Image::get_image_data_size(2, 4, Image::FORMAT_L8, true));
}

TEST_F(ImageOpsTest, TransformRefusalsOnCompressedImages) {
	ErrorCapture capture;
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->rotate_90(CLOCKWISE);
	EXPECT_EQ(capture.last().message, "Cannot rotate in compressed image formats.");
	dxt->rotate_180();
	EXPECT_EQ(capture.last().message, "Cannot rotate in compressed image formats.");
	dxt->flip_x();
	EXPECT_EQ(capture.last().message, "Cannot flip_x in compressed image formats.");
	dxt->flip_y();
	EXPECT_EQ(capture.last().message, "Cannot flip_y in compressed image formats.");
	Ref<Image> empty;
	empty.instantiate();
	empty->rotate_90(CLOCKWISE);
	EXPECT_EQ(capture.last().message, "The Image width specified (0 pixels) must be greater than 0 pixels.");
	EXPECT_EQ(capture.count(), 5u);
}

TEST_F(ImageOpsTest, ClearMipmaps) {
	Ref<Image> img = Image::create_empty(256, 256, true, Image::FORMAT_RGBA8);
	img->clear_mipmaps();
	EXPECT_EQ(img->get_data_size(), 262144);
	EXPECT_FALSE(img->has_mipmaps());
	Ref<Image> dxt = Image::create_empty(8, 8, true, Image::FORMAT_DXT1);
	dxt->clear_mipmaps();
	EXPECT_EQ(dxt->get_data_size(), 32);
}

TEST_F(ImageOpsTest, NormalizeNormals) {
	Ref<Image> img = make(3, 1, Image::FORMAT_RGB8, { 255, 128, 128, 128, 128, 255, 128, 128, 128 });
	img->normalize_normals();
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 254, 127, 127, 127, 127, 254, 201, 201, 201 }));

	Ref<Image> rgbf = Image::create_empty(1, 1, false, Image::FORMAT_RGBF);
	rgbf->set_pixel(0, 0, Color(0.5f, 0.5f, 0.5f));
	rgbf->normalize_normals();
	EXPECT_EQ(rgbf->get_pixel(0, 0), Color(0.5f, 0.5f, 0.5f, 1));
}

/* Fills */

TEST_F(ImageOpsTest, FillWritesLevelZeroOnly) {
	Ref<Image> img = Image::create_empty(3, 3, true, Image::FORMAT_RGBA8);
	img->fill(Color(1, 0.5f, 0, 1));
	std::vector<int> expected;
	for (int i = 0; i < 9; i++) {
		expected.insert(expected.end(), { 255, 127, 0, 255 });
	}
	EXPECT_EQ(level_bytes(img, 0), expected);
	EXPECT_EQ(level_bytes(img, 1), std::vector<int>(4, 0));

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	empty->fill(Color(1, 1, 1));
	EXPECT_TRUE(capture.empty());
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->fill(Color(1, 1, 1));
	EXPECT_EQ(capture.last().message, "Cannot fill in compressed image formats.");
}

TEST_F(ImageOpsTest, FillRectNormalisesAndClips) {
	struct Case {
		Rect2i rect;
		Rect2i filled;
	};
	const Case cases[] = {
		{ Rect2i(8, 8, -4, -4), Rect2i(4, 4, 4, 4) },
		{ Rect2i(-5, 0, 5, 10), Rect2i() },
		{ Rect2i(7, -2, 10, 4), Rect2i(7, 0, 3, 2) },
		{ Rect2i(-1, 3, 20, 2), Rect2i(0, 3, 10, 2) },
	};
	for (const Case &c : cases) {
		Ref<Image> img = Image::create_empty(10, 10, false, Image::FORMAT_L8);
		img->fill_rect(c.rect, Color(1, 1, 1));
		for (int y = 0; y < 10; y++) {
			for (int x = 0; x < 10; x++) {
				ASSERT_EQ(img->get_data()[y * 10 + x], c.filled.has_point(Point2i(x, y)) ? 255 : 0) << x << "," << y;
			}
		}
	}
	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->fill_rect(Rect2i(0, 0, 1, 1), Color());
	EXPECT_EQ(capture.last().message, "Cannot fill rect in compressed image formats.");
}

/* Blits and blends */

TEST_F(ImageOpsTest, BlitRectClipsBothImages) {
	Ref<Image> src = ramp(4, 4, Image::FORMAT_L8);
	Ref<Image> dst = make(4, 4, Image::FORMAT_L8, std::vector<int>(16, 99));
	dst->blit_rect(src, Rect2i(-2, -2, 4, 4), Point2i(0, 0));
	EXPECT_EQ(to_std(dst->get_data()), std::vector<int>({ 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 1, 2, 99, 99, 5, 6 }));

	Ref<Image> dst2 = make(4, 1, Image::FORMAT_L8, std::vector<int>(4, 0));
	dst2->blit_rect(ramp(4, 1, Image::FORMAT_L8), Rect2i(0, 0, 4, 1), Point2i(-1, 0));
	EXPECT_EQ(to_std(dst2->get_data()), std::vector<int>({ 2, 3, 4, 0 }));

	Ref<Image> self = ramp(4, 1, Image::FORMAT_L8);
	self->blit_rect(self, Rect2i(0, 0, 3, 1), Point2i(1, 0));
	EXPECT_EQ(to_std(self->get_data()), std::vector<int>({ 1, 1, 2, 3 }));
}

TEST_F(ImageOpsTest, BlitRefusals) {
	Ref<Image> dst = ramp(2, 2, Image::FORMAT_L8);
	Ref<Image> empty;
	empty.instantiate();
	ErrorCapture capture;
	dst->blit_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Cannot blit_rect an image: invalid source Image object.");
	dst->blit_rect(empty, Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().error, "Condition \"srcdsize == 0\" is true.");
	empty->blit_rect(dst, Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().error, "Condition \"dsize == 0\" is true.");
	dst->blit_rect(ramp(2, 2, Image::FORMAT_R8), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().error, "Condition \"format != p_src->format\" is true.");
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->blit_rect(dxt, Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Cannot blit_rect in compressed image formats.");

	dst->blit_rect_mask(dst, Ref<Image>(), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Cannot blit_rect_mask an image: invalid mask Image object.");
	dst->blit_rect_mask(dst, ramp(3, 2, Image::FORMAT_L8), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Source image width is different from mask width.");
	dst->blend_rect_mask(dst, ramp(2, 1, Image::FORMAT_L8), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Source image height is different from mask height.");
	dst->blend_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Cannot blend_rect an image: invalid source Image object.");
	dst->blend_rect_mask(Ref<Image>(), dst, Rect2i(0, 0, 1, 1), Point2i());
	EXPECT_EQ(capture.last().message, "Cannot blend_rect_mask an image: invalid source Image object.");
	EXPECT_EQ(capture.count(), 10u);
	EXPECT_EQ(to_std(dst->get_data()), std::vector<int>({ 1, 2, 3, 4 }));
}

TEST_F(ImageOpsTest, MaskedBlitCopiesWhereTheMaskIsVisible) {
	Ref<Image> src = ramp(2, 2, Image::FORMAT_L8, 10);
	Ref<Image> mask = make(2, 2, Image::FORMAT_LA8, { 0, 255, 0, 0, 0, 1, 0, 0 });
	Ref<Image> dst = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	dst->blit_rect_mask(src, mask, Rect2i(0, 0, 2, 2), Point2i());
	EXPECT_EQ(to_std(dst->get_data()), std::vector<int>({ 10, 0, 12, 0 }));

	// A mask without alpha reads alpha 1 and selects everything.
	Ref<Image> all = Image::create_empty(2, 2, false, Image::FORMAT_L8);
	all->blit_rect_mask(src, Image::create_empty(2, 2, false, Image::FORMAT_L8), Rect2i(0, 0, 2, 2), Point2i());
	EXPECT_EQ(to_std(all->get_data()), std::vector<int>({ 10, 11, 12, 13 }));
}

TEST_F(ImageOpsTest, BlendRectComposesOver) {
	Ref<Image> src = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	src->set_pixel(0, 0, Color(1, 0, 0, 0.5f));
	src->set_pixel(1, 0, Color(1, 0, 0, 0.5f));
	src->set_pixel(2, 0, Color(1, 1, 1, 0));
	Ref<Image> dst = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	dst->set_pixel(0, 0, Color(0, 0, 1, 1));
	dst->set_pixel(1, 0, Color(0, 0, 1, 0));
	dst->set_pixel(2, 0, Color(0.25f, 0.25f, 0.25f, 0.25f));
	dst->blend_rect(src, Rect2i(0, 0, 3, 1), Point2i());
	EXPECT_EQ(dst->get_pixel(0, 0), Color(0.5f, 0, 0.5f, 1));
	EXPECT_EQ(dst->get_pixel(1, 0), Color(1, 0, 0, 0.5f));
	EXPECT_EQ(dst->get_pixel(2, 0), Color(0.25f, 0.25f, 0.25f, 0.25f));

	// The mask only selects; transparent source pixels are still skipped.
	Ref<Image> masked = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	masked->blend_rect_mask(src, Image::create_empty(3, 1, false, Image::FORMAT_L8), Rect2i(0, 0, 3, 1), Point2i());
	EXPECT_EQ(masked->get_pixel(0, 0), Color(1, 0, 0, 0.5f));
	EXPECT_EQ(masked->get_pixel(2, 0), Color(0, 0, 0, 0));
	Ref<Image> hidden = Image::create_empty(3, 1, false, Image::FORMAT_RGBAF);
	hidden->blend_rect_mask(src, Image::create_empty(3, 1, false, Image::FORMAT_LA8), Rect2i(0, 0, 3, 1), Point2i());
	EXPECT_EQ(hidden->get_pixel(0, 0), Color(0, 0, 0, 0));
}

TEST_F(ImageOpsTest, GetRegion) {
	Ref<Image> img = ramp(3, 3, Image::FORMAT_L8);
	Ref<Image> region = img->get_region(Rect2i(1, 1, 3, 2));
	EXPECT_EQ(region->get_size(), Size2i(3, 2));
	EXPECT_EQ(to_std(region->get_data()), std::vector<int>({ 5, 6, 0, 8, 9, 0 }));

	ErrorCapture capture;
	Ref<Image> bad = img->get_region(Rect2i(0, 0, 0, 2));
	ASSERT_TRUE(bad.is_valid());
	EXPECT_TRUE(bad->is_empty());
	EXPECT_EQ(capture.last().error, "Condition \"dsize == 0\" is true.");
}

/* Colour adjustment */

TEST_F(ImageOpsTest, AdjustBrightnessContrastSaturation) {
	struct Case {
		std::vector<int> pixel;
		float b, c, s;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ { 255, 0, 0 }, 1, 1, 0, { 85, 85, 85 } },
		{ { 100, 100, 100 }, 2, 1, 1, { 200, 200, 200 } },
		{ { 10, 200, 30 }, 1, 0, 1, { 127, 127, 127 } },
		{ { 10, 200, 30 }, 1, 1, 1, { 9, 200, 29 } },
	};
	for (const Case &c : cases) {
		Ref<Image> img = make(1, 1, Image::FORMAT_RGB8, c.pixel);
		img->adjust_bcs(c.b, c.c, c.s);
		EXPECT_EQ(to_std(img->get_data()), c.expected);
	}
	Ref<Image> mipped = make(2, 1, Image::FORMAT_L8, { 100, 100, 100 }, true);
	mipped->adjust_bcs(2, 1, 1);
	EXPECT_EQ(to_std(mipped->get_data()), std::vector<int>({ 200, 200, 200 }));
	ErrorCapture capture;
	Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->adjust_bcs(1, 1, 1);
	EXPECT_EQ(capture.last().message, "Cannot adjust_bcs in compressed image formats.");
}

TEST_F(ImageOpsTest, SrgbTables) {
	const int decoding[][2] = { { 12, 0 }, { 13, 1 }, { 64, 13 }, { 128, 55 }, { 188, 128 }, { 254, 252 }, { 255, 255 } };
	const int encoding[][2] = { { 1, 12 }, { 2, 21 }, { 13, 63 }, { 64, 137 }, { 128, 187 }, { 200, 229 }, { 254, 254 }, { 255, 255 } };
	for (const auto &e : decoding) {
		Ref<Image> img = make(1, 1, Image::FORMAT_RGBA8, { e[0], e[0], e[0], 128 });
		img->srgb_to_linear();
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ e[1], e[1], e[1], 128 }));
	}
	for (const auto &e : encoding) {
		Ref<Image> img = make(1, 1, Image::FORMAT_RGB8, { e[0], 0, e[0] });
		img->linear_to_srgb();
		EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ e[1], 0, e[1] }));
	}
	ErrorCapture capture;
	Ref<Image> f = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	f->srgb_to_linear();
	f->linear_to_srgb();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGB8 && format != FORMAT_RGBA8\" is true.");
}

TEST_F(ImageOpsTest, RgbeToSrgb) {
	Ref<Image> img = Image::create_empty(2, 1, true, Image::FORMAT_RGBE9995);
	img->set_pixel(0, 0, Color(1, 1, 1));
	img->set_pixel(1, 0, Color(0.5f, 0.25f, 0));
	Ref<Image> srgb = img->rgbe_to_srgb();
	ASSERT_TRUE(srgb.is_valid());
	EXPECT_EQ(srgb->get_format(), Image::FORMAT_RGB8);
	EXPECT_TRUE(srgb->has_mipmaps());
	EXPECT_EQ(level_bytes(srgb, 0), std::vector<int>({ 255, 255, 255, 187, 136, 0 }));

	ErrorCapture capture;
	EXPECT_TRUE(make(1, 1, Image::FORMAT_L8, { 1 })->rgbe_to_srgb().is_null());
	EXPECT_EQ(capture.last().error, "Condition \"format != FORMAT_RGBE9995\" is true. Returning: Ref<Image>()");
}

TEST_F(ImageOpsTest, PremultiplyAlpha) {
	Ref<Image> img = make(3, 1, Image::FORMAT_RGBA8, { 200, 100, 50, 128, 255, 255, 255, 255, 1, 1, 1, 1 });
	img->premultiply_alpha();
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 100, 50, 25, 128, 255, 255, 255, 255, 1, 1, 1, 1 }));
	Ref<Image> rgb = make(1, 1, Image::FORMAT_RGB8, { 9, 9, 9 });
	rgb->premultiply_alpha();
	EXPECT_EQ(to_std(rgb->get_data()), std::vector<int>({ 9, 9, 9 }));
}

TEST_F(ImageOpsTest, FixAlphaEdgesBleedsFromTheNearestOpaquePixel) {
	// Row: opaque red, alpha 19, alpha 20 (blue), then far pixels with nothing in reach.
	std::vector<int> bytes = { 255, 0, 0, 255, 0, 9, 0, 19, 0, 0, 255, 20 };
	for (int i = 0; i < 5; i++) {
		bytes.insert(bytes.end(), { 0, 0, 0, 0 });
	}
	bytes.insert(bytes.end(), { 7, 7, 7, 0 });
	Ref<Image> img = make(9, 1, Image::FORMAT_RGBA8, bytes);
	img->fix_alpha_edges();
	const std::vector<int> out = to_std(img->get_data());
	EXPECT_EQ(std::vector<int>(out.begin() + 4, out.begin() + 8), std::vector<int>({ 255, 0, 0, 19 })); // Tie: the earlier wins.
	EXPECT_EQ(std::vector<int>(out.begin() + 8, out.begin() + 12), std::vector<int>({ 0, 0, 255, 20 }));
	EXPECT_EQ(std::vector<int>(out.begin() + 12, out.begin() + 16), std::vector<int>({ 0, 0, 255, 0 }));
	EXPECT_EQ(std::vector<int>(out.begin() + 32, out.end()), std::vector<int>({ 7, 7, 7, 0 }));
}

TEST_F(ImageOpsTest, NormalMapHelpers) {
	Ref<Image> img = make(1, 1, Image::FORMAT_RGBA8, { 10, 20, 30, 40 });
	img->normal_map_to_xy();
	EXPECT_EQ(img->get_format(), Image::FORMAT_LA8);
	EXPECT_EQ(to_std(img->get_data()), std::vector<int>({ 20, 10 }));

	Ref<Image> bump = make(3, 2, Image::FORMAT_L8, std::vector<int>(7, 90), true);
	bump->bump_map_to_normal_map();
	EXPECT_EQ(bump->get_format(), Image::FORMAT_RGBA8);
	EXPECT_FALSE(bump->has_mipmaps());
	std::vector<int> flat;
	for (int i = 0; i < 6; i++) {
		flat.insert(flat.end(), { 127, 127, 255, 255 });
	}
	EXPECT_EQ(to_std(bump->get_data()), flat);

	// A step up to the right tilts the normal left.
	Ref<Image> step = make(2, 1, Image::FORMAT_L8, { 0, 255 });
	step->bump_map_to_normal_map(1.0f);
	EXPECT_EQ(to_std(step->get_data()), std::vector<int>({ 37, 127, 217, 255, 217, 127, 217, 255 }));

	ErrorCapture capture;
	Ref<Image> empty;
	empty.instantiate();
	empty->bump_map_to_normal_map();
	EXPECT_EQ(capture.last().error, "Parameter \"rp\" is null.");
	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	dxt->normal_map_to_xy();
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

/* Analysis */

TEST_F(ImageOpsTest, DetectAlpha) {
	struct Case {
		Ref<Image> img;
		Image::AlphaMode expected;
	};
	Ref<Image> rgbaf = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	rgbaf->set_pixel(0, 0, Color(1, 1, 1, 0.5f));
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ make(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 254 }), Image::ALPHA_NONE },
		{ make(3, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1 }), Image::ALPHA_BIT },
		{ make(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 0, 0, 0, 0, 128 }), Image::ALPHA_BLEND },
		{ make(2, 1, Image::FORMAT_LA8, { 0, 1, 0, 2 }), Image::ALPHA_BLEND },
		{ make(2, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0 }, true), Image::ALPHA_NONE }, // Mipmaps are not looked at.
		{ rgbaf, Image::ALPHA_NONE },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT5), Image::ALPHA_BLEND },
		{ Image::create_empty(4, 4, false, Image::FORMAT_DXT1), Image::ALPHA_NONE },
		{ empty, Image::ALPHA_NONE },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].img->detect_alpha(), cases[i].expected) << i;
	}
}

TEST_F(ImageOpsTest, IsInvisible) {
	struct Case {
		Ref<Image> img;
		bool expected;
	};
	Ref<Image> empty;
	empty.instantiate();
	const Case cases[] = {
		{ empty, true },
		{ make(2, 1, Image::FORMAT_RGBA8, { 9, 9, 9, 0, 9, 9, 9, 0 }), true },
		{ make(2, 1, Image::FORMAT_RGBA8, { 9, 9, 9, 0, 9, 9, 9, 1 }), false },
		{ make(1, 1, Image::FORMAT_RGB8, { 0, 0, 0 }), false },
		{ make(1, 1, Image::FORMAT_RGBAH, { 0, 0x3C, 0, 0x3C, 0, 0x3C, 0x00, 0x80 }), true },
		{ make(1, 1, Image::FORMAT_RGBAF, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80 }), true },
		{ make(1, 1, Image::FORMAT_RGBA4444, { 0xF0, 0xFF }), true },
		{ make(1, 1, Image::FORMAT_RGBA4444, { 0x01, 0x00 }), false },
		{ make(1, 1, Image::FORMAT_LA8, { 255, 0 }), true },
	};
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(cases[i].img->is_invisible(), cases[i].expected) << i;
	}
}

TEST_F(ImageOpsTest, DetectSigned) {
	Ref<Image> zero = Image::create_empty(2, 1, false, Image::FORMAT_RF);
	zero->set_pixel(0, 0, Color(-0.0f, 0, 0));
	EXPECT_FALSE(zero->detect_signed(true));
	zero->set_pixel(1, 0, Color(-0.5f, 0, 0));
	EXPECT_TRUE(zero->detect_signed(false));

	Ref<Image> mipped = Image::create_empty(2, 1, true, Image::FORMAT_RGH);
	const uint8_t neg[] = { 0x00, 0xBC }; // -1.0 as a half, in the last level only.
	memcpy(mipped->ptrw() + mipped->get_mipmap_offset(1), neg, 2);
	EXPECT_FALSE(mipped->detect_signed(false));
	EXPECT_TRUE(mipped->detect_signed(true));

	Ref<Image> nan = make(1, 1, Image::FORMAT_RF, { 0, 0, 0xC0, 0xFF });
	EXPECT_TRUE(nan->detect_signed(false));
	EXPECT_FALSE(make(1, 1, Image::FORMAT_L8, { 0 })->detect_signed(true));
	ErrorCapture capture;
	EXPECT_FALSE(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_signed(true));
	EXPECT_EQ(capture.last().error, "Condition \"is_compressed()\" is true. Returning: false");
}

TEST_F(ImageOpsTest, UsedRect) {
	Ref<Image> img = Image::create_empty(10, 10, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(img->get_used_rect(), Rect2i());
	img->set_pixel(2, 3, Color(0, 0, 0, 0.1f));
	img->set_pixel(5, 7, Color(0, 0, 0, 1));
	EXPECT_EQ(img->get_used_rect(), Rect2i(2, 3, 4, 5));
	EXPECT_EQ(Image::create_empty(10, 10, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 10, 10));
	EXPECT_EQ(Image::create_empty(3, 2, false, Image::FORMAT_RGB565)->get_used_rect(), Rect2i(0, 0, 3, 2));
	Ref<Image> empty;
	empty.instantiate();
	empty->set_data(1, 1, false, Image::FORMAT_RGBA8, bytes_of({ 0, 0, 0, 0 }));
	EXPECT_EQ(empty->get_used_rect(), Rect2i());
}

TEST_F(ImageOpsTest, MetricsOfIdenticalAndDifferentImages) {
	Ref<Image> img = ramp(4, 4, Image::FORMAT_RGBA8);
	Dictionary same = img->compute_image_metrics(img, false);
	EXPECT_EQ(double(same["max"]), 0.0);
	EXPECT_EQ(double(same["mean"]), 0.0);
	EXPECT_EQ(double(same["mean_squared"]), 0.0);
	EXPECT_EQ(double(same["root_mean_squared"]), 0.0);
	EXPECT_EQ(double(same["peak_snr"]), 1e10);

	Ref<Image> red = make(1, 1, Image::FORMAT_RGBA8, { 255, 0, 0, 255 });
	Ref<Image> black = make(1, 1, Image::FORMAT_RGBA8, { 0, 0, 0, 255 });
	Dictionary d = red->compute_image_metrics(black, false);
	EXPECT_EQ(double(d["max"]), 255.0);
	EXPECT_EQ(double(d["mean"]), 63.75);
	EXPECT_EQ(double(d["mean_squared"]), 16256.25);
	EXPECT_EQ(double(d["root_mean_squared"]), 127.5);
	EXPECT_NEAR(double(d["peak_snr"]), 20 * std::log10(2.0), 1e-12);

	Dictionary luma = red->compute_image_metrics(black, true);
	EXPECT_EQ(double(luma["max"]), 54.0);
	EXPECT_EQ(double(luma["mean"]), 13.5);
}

TEST_F(ImageOpsTest, MetricsRefusals) {
	Ref<Image> img = ramp(2, 2, Image::FORMAT_RGBA8);
	ErrorCapture capture;
	Dictionary none = img->compute_image_metrics(Ref<Image>(), false);
	EXPECT_EQ(capture.last().error, "Condition \"p_compared_image.is_null()\" is true. Returning: result");
	EXPECT_TRUE(std::isinf(double(none["max"])));
	EXPECT_TRUE(std::isinf(double(none["root_mean_squared"])));
	EXPECT_EQ(double(none["peak_snr"]), 0.0);

	Ref<Image> hdr = Image::create_empty(1, 1, false, Image::FORMAT_RGBAF);
	hdr->set_pixel(0, 0, Color(0.5f, 1.5f, 0, 1));
	EXPECT_TRUE(hdr->compute_image_metrics(hdr, false).is_empty());
	EXPECT_EQ(capture.last().message, "Can't compare HDR colors.");
	EXPECT_EQ(hdr->compute_image_metrics(hdr, true).size(), 5);

	Ref<Image> half = Image::create_empty(1, 1, false, Image::FORMAT_RH);
	EXPECT_EQ(half->compute_image_metrics(img, false).size(), 5);
	EXPECT_EQ(capture.last().message, "Metrics on HDR images are not supported.");

	Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
	EXPECT_EQ(dxt->compute_image_metrics(img, false).size(), 5);
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: result");
	EXPECT_EQ(dxt->get_format(), Image::FORMAT_DXT1);
}

TEST_F(ImageOpsTest, RoughnessMipmapsFromANormalMap) {
	Ref<Image> flat = Image::create_empty(4, 4, false, Image::FORMAT_RGBAF);
	flat->fill(Color(0.5f, 0.5f, 1, 1));
	Ref<Image> img = Image::create_empty(4, 4, true, Image::FORMAT_RGBA8);
	img->fill(Color(0.2f, 0.4f, 0.6f, 1));
	img->generate_mipmaps();
	const std::vector<int> before = to_std(img->get_data());
	EXPECT_EQ(img->generate_mipmap_roughness(1, flat), OK);
	EXPECT_EQ(to_std(img->get_data()), before);

	// Opposite normals average to a short vector: roughness grows to the cap 0.4.
	Ref<Image> bumpy = make(2, 1, Image::FORMAT_RGB8, { 0, 128, 128, 255, 128, 128 });
	Ref<Image> rough = Image::create_empty(2, 2, true, Image::FORMAT_L8);
	EXPECT_EQ(rough->generate_mipmap_roughness(4, bumpy), OK);
	EXPECT_EQ(level_bytes(rough, 0), std::vector<int>(4, 0));
	EXPECT_EQ(level_bytes(rough, 1), std::vector<int>({ 102 }));

	ErrorCapture capture;
	EXPECT_EQ(img->generate_mipmap_roughness(0, Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Must provide a valid normal map for roughness mipmaps");
	Ref<Image> no_mips = Image::create_empty(4, 4, false, Image::FORMAT_RGBA8);
	EXPECT_EQ(no_mips->generate_mipmap_roughness(0, flat), ERR_UNCONFIGURED);
	EXPECT_EQ(no_mips->get_data_size(), 64);
}

TEST_F(ImageOpsTest, ReduceToUsedChannels) {
	Ref<Image> grey = make(2, 1, Image::FORMAT_RGBA8, { 50, 50, 50, 255, 90, 90, 90, 255 });
	grey->reduce_to_used_channels();
	EXPECT_EQ(grey->get_format(), Image::FORMAT_L8);
	EXPECT_EQ(to_std(grey->get_data()), std::vector<int>({ 50, 90 }));

	Ref<Image> rg = make(1, 1, Image::FORMAT_RGBA8, { 50, 90, 0, 255 });
	rg->reduce_to_used_channels();
	EXPECT_EQ(rg->get_format(), Image::FORMAT_RG8);
}

} // namespace
