#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/dds/dds_enums.h"
#include "modules/dds/image_saver_dds.h"
#include "modules/dds/register_types.h"
#include "modules/dds/texture_loader_dds.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct DDSSpec {
	uint32_t flags = 0x1007;
	uint32_t width = 4;
	uint32_t height = 4;
	uint32_t pitch = 0;
	uint32_t depth = 1;
	uint32_t mipmaps = 1;
	uint32_t pf_flags = 0;
	uint32_t fourcc = 0;
	uint32_t bits = 0;
	uint32_t masks[4] = { 0, 0, 0, 0 };
	uint32_t caps2 = 0;
	std::vector<uint32_t> dx10; // dxgi, dimension, misc, array size, misc2
	std::vector<uint8_t> data;
};

std::vector<uint8_t> build_dds(const DDSSpec &p) {
	std::vector<uint32_t> words(32, 0);
	words[0] = DDS_MAGIC;
	words[1] = 124;
	words[2] = p.flags;
	words[3] = p.height;
	words[4] = p.width;
	words[5] = p.pitch;
	words[6] = p.depth;
	words[7] = p.mipmaps;
	words[19] = 32;
	words[20] = p.pf_flags;
	words[21] = p.fourcc;
	words[22] = p.bits;
	for (int i = 0; i < 4; i++) {
		words[23 + i] = p.masks[i];
	}
	words[28] = p.caps2;
	words.insert(words.end(), p.dx10.begin(), p.dx10.end());
	std::vector<uint8_t> out(words.size() * 4);
	memcpy(out.data(), words.data(), out.size());
	out.insert(out.end(), p.data.begin(), p.data.end());
	return out;
}

Ref<Image> load_bytes(const std::vector<uint8_t> &p_bytes) {
	return load_mem_dds(p_bytes.data(), (int)p_bytes.size());
}

std::vector<uint8_t> sequence(size_t p_count, uint8_t p_seed = 1) {
	std::vector<uint8_t> out(p_count);
	for (size_t i = 0; i < p_count; i++) {
		out[i] = (uint8_t)(p_seed + i * 13);
	}
	return out;
}

class DDSTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		initialize_dds_module(INITIALIZATION_LEVEL_SCENE);
	}
	static void TearDownTestSuite() { uninitialize_dds_module(INITIALIZATION_LEVEL_SCENE); }
};

TEST_F(DDSTest, SavedImagesLoadBack) {
	struct Case {
		Image::Format saved;
		bool mipmaps;
		Image::Format loaded;
	};
	const Case cases[] = {
		{ Image::FORMAT_RGB8, false, Image::FORMAT_RGB8 },
		{ Image::FORMAT_RGBA8, true, Image::FORMAT_RGBA8 },
		{ Image::FORMAT_RG8, false, Image::FORMAT_LA8 },
		{ Image::FORMAT_R8, false, Image::FORMAT_L8 },
		{ Image::FORMAT_RGBA4444, true, Image::FORMAT_RGBA4444 },
		{ Image::FORMAT_RGB565, false, Image::FORMAT_RGB565 },
		{ Image::FORMAT_RGBAH, true, Image::FORMAT_RGBAH },
		{ Image::FORMAT_RGBF, false, Image::FORMAT_RGBF },
		{ Image::FORMAT_RGBE9995, false, Image::FORMAT_RGBE9995 },
		{ Image::FORMAT_DXT1, true, Image::FORMAT_DXT1 },
		{ Image::FORMAT_DXT5, false, Image::FORMAT_DXT5 },
		{ Image::FORMAT_BPTC_RGBA, true, Image::FORMAT_BPTC_RGBA },
		{ Image::FORMAT_BPTC_RGBFU, false, Image::FORMAT_BPTC_RGBFU },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Image::get_format_name(c.saved).utf8().get_data());
		const int64_t size = Image::get_image_data_size(8, 4, c.saved, c.mipmaps);
		std::vector<uint8_t> bytes = sequence((size_t)size);
		Vector<uint8_t> data;
		data.resize(size);
		memcpy(data.ptrw(), bytes.data(), bytes.size());
		Ref<Image> src = Image::create_from_data(8, 4, c.mipmaps, c.saved, data);
		const Vector<uint8_t> dds = src->save_dds_to_buffer();
		ASSERT_FALSE(dds.is_empty());

		ErrorCapture capture;
		Ref<Image> back;
		back.instantiate();
		ASSERT_EQ(back->load_dds_from_buffer(dds), OK);
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(back->get_format(), c.loaded);
		EXPECT_EQ(back->has_mipmaps(), c.mipmaps);
		EXPECT_EQ(back->get_data(), src->get_data());
	}
}

TEST_F(DDSTest, SavedRGB8IsStoredAsBGRWithMasks) {
	Vector<uint8_t> data;
	for (uint8_t b : { 1, 2, 3 }) {
		data.push_back(b);
	}
	Ref<Image> src = Image::create_from_data(1, 1, false, Image::FORMAT_RGB8, data);
	const Vector<uint8_t> dds = save_dds_buffer(src);
	ASSERT_EQ(dds.size(), 128 + 3);
	uint32_t words[32];
	memcpy(words, dds.ptr(), 128);
	EXPECT_EQ(words[2], 0x0008100Fu);
	EXPECT_EQ(words[20], 0x40u);
	EXPECT_EQ(words[22], 24u);
	EXPECT_EQ(words[23], 0xff0000u);
	EXPECT_EQ(words[27], 0x8u);
	EXPECT_EQ(dds[128], 3);
	EXPECT_EQ(dds[130], 1);
}

TEST_F(DDSTest, FormatsWithoutARowAreRefused) {
	for (Image::Format f : { Image::FORMAT_RGBH, Image::FORMAT_ETC2_RGB8, Image::FORMAT_ASTC_8x8_HDR }) {
		ErrorCapture capture;
		Ref<Image> img = Image::create_empty(8, 8, false, f);
		EXPECT_TRUE(save_dds_buffer(img).is_empty());
		EXPECT_FALSE(capture.empty());
	}
}

TEST_F(DDSTest, HandMadeLayoutsConvert) {
	struct Case {
		const char *name;
		DDSSpec spec;
		Image::Format format;
		std::vector<uint8_t> first_pixel;
	};
	DDSSpec bgra;
	bgra.width = bgra.height = 1;
	bgra.pf_flags = DDPF_RGB | DDPF_ALPHAPIXELS;
	bgra.bits = 32;
	bgra.masks[0] = 0xff0000;
	bgra.masks[1] = 0xff00;
	bgra.masks[2] = 0xff;
	bgra.masks[3] = 0xff000000;
	bgra.data = { 1, 2, 3, 4 };

	DDSSpec lum;
	lum.width = lum.height = 1;
	lum.bits = 8;
	lum.masks[0] = 0xff;
	lum.data = { 9 };

	DDSSpec dx10_rg;
	dx10_rg.width = dx10_rg.height = 1;
	dx10_rg.pf_flags = DDPF_FOURCC;
	dx10_rg.fourcc = DDFCC_DX10;
	dx10_rg.dx10 = { DXGI_R8G8_UNORM, DX10D_2D, 0, 1, 0 };
	dx10_rg.data = { 5, 6 };

	DDSSpec b2gr3;
	b2gr3.width = b2gr3.height = 1;
	b2gr3.pf_flags = DDPF_RGB;
	b2gr3.bits = 8;
	b2gr3.masks[0] = 0xe0;
	b2gr3.masks[1] = 0x1c;
	b2gr3.masks[2] = 0x3;
	b2gr3.data = { 0xff };

	DDSSpec bgr10a2;
	bgr10a2.width = bgr10a2.height = 1;
	bgr10a2.pf_flags = DDPF_RGB | DDPF_ALPHAPIXELS;
	bgr10a2.bits = 32;
	bgr10a2.masks[0] = 0x3ff00000;
	bgr10a2.masks[1] = 0xffc00;
	bgr10a2.masks[2] = 0x3ff;
	bgr10a2.masks[3] = 0xc0000000;
	bgr10a2.data = { 0xff, 0x03, 0x00, 0xc0 }; // blue all ones, alpha 3

	DDSSpec la4;
	la4.width = la4.height = 1;
	la4.pf_flags = DDPF_ALPHAPIXELS;
	la4.bits = 8;
	la4.masks[0] = 0xf;
	la4.masks[3] = 0xf0;
	la4.data = { 0x2f };

	const Case cases[] = {
		{ "BGRA8", bgra, Image::FORMAT_RGBA8, { 3, 2, 1, 4 } },
		{ "8-bit luminance", lum, Image::FORMAT_L8, { 9 } },
		{ "DX10 R8G8", dx10_rg, Image::FORMAT_LA8, { 5, 6 } },
		{ "B2GR3", b2gr3, Image::FORMAT_RGB8, { 0xe0, 0xe0, 0xc0 } },
		{ "BGR10A2", bgr10a2, Image::FORMAT_RGBA8, { 0, 0, 0xff, 0xff } },
		{ "GRAYSCALE_ALPHA_4", la4, Image::FORMAT_LA8, { 0xff, 0x22 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<Image> img = load_bytes(build_dds(c.spec));
		ASSERT_TRUE(img.is_valid());
		EXPECT_EQ(img->get_format(), c.format);
		std::vector<uint8_t> first(img->ptr(), img->ptr() + c.first_pixel.size());
		EXPECT_EQ(first, c.first_pixel);
	}
}

TEST_F(DDSTest, MipmapCountFlagAndCutBlocks) {
	DDSSpec dxt5;
	dxt5.width = dxt5.height = 128;
	dxt5.pf_flags = DDPF_FOURCC;
	dxt5.fourcc = DDFCC_DXT5;
	dxt5.mipmaps = 8;
	dxt5.flags |= DDSD_MIPMAPCOUNT;
	dxt5.data.resize((size_t)Image::get_image_data_size(128, 128, Image::FORMAT_DXT5, true));
	Ref<Image> img = load_bytes(build_dds(dxt5));
	ASSERT_TRUE(img.is_valid());
	EXPECT_TRUE(img->has_mipmaps());
	dxt5.flags &= ~DDSD_MIPMAPCOUNT;
	img = load_bytes(build_dds(dxt5));
	ASSERT_TRUE(img.is_valid());
	EXPECT_FALSE(img->has_mipmaps());

	// 7 x 7 with three levels: 2 x 2, 1 x 1 and 1 x 1 blocks; a warning per dimension.
	DDSSpec dxt1;
	dxt1.width = dxt1.height = 7;
	dxt1.pf_flags = DDPF_FOURCC;
	dxt1.fourcc = DDFCC_DXT1;
	dxt1.mipmaps = 3;
	dxt1.flags |= DDSD_MIPMAPCOUNT;
	dxt1.data.resize((4 + 1 + 1) * 8);
	ErrorCapture capture;
	img = load_bytes(build_dds(dxt1));
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_data_size(), 48);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, ": DDS width '7' is not divisible by 4. This is not allowed as per the DDS specification, attempting to load anyway.");
	EXPECT_EQ(capture.errors[0].type, ERR_HANDLER_WARNING);
}

TEST_F(DDSTest, CubeMapsAndArraysHaveLayers) {
	DDSSpec cube;
	cube.width = cube.height = 1;
	cube.bits = 8;
	cube.masks[0] = 0xff;
	cube.caps2 = DDSC2_CUBEMAP;
	cube.data = { 10, 11, 12, 13, 14, 15 };
	std::vector<uint8_t> bytes = build_dds(cube);

	Ref<Image> first = load_bytes(bytes);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_data()[0], 10);

	DDSShape shape;
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_block(bytes.data(), bytes.size());
	EXPECT_EQ(_dds_load_images_from_buffer(f, "cube.dds", &shape).size(), 6);
	EXPECT_EQ(shape.type, (uint32_t)DDST_CUBEMAP);

	// A DX10 array of two cube maps: 12 layers.
	cube.pf_flags = DDPF_FOURCC;
	cube.fourcc = DDFCC_DX10;
	cube.dx10 = { DXGI_R8_UNORM, DX10D_2D, 0, 2, 0 };
	cube.data.resize(12);
	bytes = build_dds(cube);
	f.instantiate();
	f->open_block(bytes.data(), bytes.size());
	EXPECT_EQ(_dds_load_images_from_buffer(f, "cube.dds", &shape).size(), 12);
	EXPECT_EQ(shape.type, (uint32_t)(DDST_CUBEMAP | DDST_ARRAY));
}

TEST_F(DDSTest, BadFilesAreRefused) {
	DDSSpec ok;
	ok.width = ok.height = 1;
	ok.bits = 8;
	ok.masks[0] = 0xff;
	ok.data = { 1 };

	std::vector<uint8_t> magic = build_dds(ok);
	magic[0] = 'X';
	DDSSpec fourcc = ok;
	fourcc.pf_flags = DDPF_FOURCC;
	fourcc.fourcc = PF_FOURCC("XYZW");
	DDSSpec masks = ok;
	masks.masks[0] = 0x0f;
	DDSSpec pitch;
	pitch.pf_flags = DDPF_FOURCC;
	pitch.fourcc = DDFCC_DXT1;
	pitch.flags |= DDSD_LINEARSIZE;
	pitch.pitch = 16;
	pitch.data.resize(8);
	DDSSpec nonzero_pitch = pitch;
	nonzero_pitch.flags &= ~DDSD_LINEARSIZE;
	nonzero_pitch.pitch = 8;
	DDSSpec truncated = ok;
	truncated.width = 64;
	DDSSpec huge = ok;
	huge.width = huge.height = 0x7fffffff;
	DDSSpec many_layers = ok;
	many_layers.caps2 = DDSC2_VOLUME;
	many_layers.depth = 0xffffffff;

	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		const char *message;
	};
	const Case cases[] = {
		{ "magic", magic, "Invalid or unsupported DDS texture file ''." },
		{ "FourCC", build_dds(fourcc), "Unrecognized or unsupported FourCC in DDS ''." },
		{ "masks", build_dds(masks), "Unrecognized or unsupported color layout in DDS ''." },
		{ "linear size", build_dds(pitch), "DDS header flags specify that a linear size of the top-level image is present, but the specified size does not match the expected value." },
		{ "pitch without flag", build_dds(nonzero_pitch), "DDS header flags specify that no linear size will given for the top-level image, but a non-zero linear size value is present in the header." },
		{ "truncated", build_dds(truncated), nullptr },
		{ "huge", build_dds(huge), nullptr },
		{ "many layers", build_dds(many_layers), nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(load_bytes(c.bytes).is_null());
		ASSERT_FALSE(capture.empty());
		if (c.message) {
			EXPECT_EQ(capture.errors[0].message, c.message);
		}
		EXPECT_EQ(capture.last().message, "Failed to load DDS image.");
	}

	ErrorCapture capture;
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(img->load_dds_from_buffer(Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(load_mem_dds(nullptr, 4).is_null());
}

TEST_F(DDSTest, LoaderTypeQueries) {
	Ref<ResourceFormatDDS> loader;
	loader.instantiate();
	EXPECT_EQ(loader->get_resource_type("res://a.DDS"), "Texture");
	EXPECT_EQ(loader->get_resource_type("res://a.png"), "");
	List<String> exts;
	loader->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 1);
	EXPECT_EQ(exts.front()->get(), "dds");
}

} // namespace
