#include "core/io/file_access_memory.h"
#include "core/io/image.h"
#include "modules/ktx/register_types.h"
#include "modules/ktx/texture_loader_ktx.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes &b, uint32_t v, bool p_big = false) {
	for (int i = 0; i < 4; i++) {
		b.push_back(uint8_t(p_big ? v >> (24 - 8 * i) : v >> (8 * i)));
	}
}

void put64(Bytes &b, uint64_t v) {
	put32(b, uint32_t(v));
	put32(b, uint32_t(v >> 32));
}

struct KTX1 {
	uint32_t gl_format = 0x8058;
	uint32_t type_size = 1;
	uint32_t width = 2;
	uint32_t height = 2;
	uint32_t depth = 0;
	uint32_t layers = 0;
	uint32_t faces = 1;
	bool big_endian = false;
	std::vector<Bytes> levels;

	Bytes build() const {
		Bytes b = { 0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A };
		const uint32_t fields[13] = { 0x04030201, 0, type_size, 0, gl_format, 0, width, height, depth, layers, faces, uint32_t(levels.size()), 4 };
		for (uint32_t f : fields) {
			put32(b, f, big_endian);
		}
		put32(b, 0); // key/value data
		for (const Bytes &level : levels) {
			put32(b, uint32_t(level.size()), big_endian);
			b.insert(b.end(), level.begin(), level.end());
			while (b.size() % 4) {
				b.push_back(0);
			}
		}
		return b;
	}
};

struct KTX2 {
	uint32_t vk_format = 41;
	uint32_t width = 2;
	uint32_t height = 2;
	uint32_t depth = 0;
	uint32_t layers = 0;
	uint32_t faces = 1;
	uint32_t supercompression = 0;
	uint8_t color_model = 1;
	uint8_t first_channel = 0;
	uint32_t samples = 1;
	std::vector<Bytes> levels; // stored form
	std::vector<uint64_t> uncompressed; // defaults to the stored sizes

	Bytes build() const {
		Bytes b = { 0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A };
		const uint32_t header[9] = { vk_format, 1, width, height, depth, layers, faces, uint32_t(levels.size()), supercompression };
		for (uint32_t f : header) {
			put32(b, f);
		}
		const uint32_t dfd_ofs = 80 + 24 * uint32_t(levels.size());
		const uint32_t dfd_size = 4 + 24 + 16 * samples;
		put32(b, dfd_ofs);
		put32(b, dfd_size);
		put32(b, 0);
		put32(b, 0);
		put64(b, 0);
		put64(b, 0);
		uint64_t ofs = dfd_ofs + dfd_size;
		for (size_t i = 0; i < levels.size(); i++) {
			put64(b, ofs);
			put64(b, levels[i].size());
			put64(b, i < uncompressed.size() ? uncompressed[i] : levels[i].size());
			ofs += levels[i].size();
		}
		put32(b, dfd_size);
		put32(b, 0);
		put32(b, 2 | ((24 + 16 * samples) << 16));
		put32(b, color_model);
		put32(b, 0);
		put32(b, 0);
		put32(b, 0);
		for (uint32_t s = 0; s < samples; s++) {
			put32(b, uint32_t(s ? 15 : first_channel) << 24); // a second slice carries alpha
			put32(b, 0);
			put32(b, 0);
			put32(b, 0);
		}
		for (const Bytes &level : levels) {
			b.insert(b.end(), level.begin(), level.end());
		}
		return b;
	}
};

Bytes seq(size_t n, uint8_t seed = 1) {
	Bytes out(n);
	for (size_t i = 0; i < n; i++) {
		out[i] = uint8_t(seed + i * 7);
	}
	return out;
}

Ref<Image> load(const Bytes &p_file, Error *r_error = nullptr) {
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_block(const_cast<uint8_t *>(p_file.data()), p_file.size());
	return load_from_file_access(f, r_error);
}

Bytes image_bytes(const Ref<Image> &p_img) {
	return Bytes(p_img->ptr(), p_img->ptr() + p_img->get_data_size());
}

TEST(KTX, KTX2BlockFormatWithMipmaps) {
	KTX2 k;
	k.vk_format = 145; // BC7
	k.width = 8;
	k.height = 8;
	k.levels = { seq(64, 1), seq(16, 2), seq(16, 3), seq(16, 4) };
	Error err = FAILED;
	Ref<Image> img = load(k.build(), &err);
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_BPTC_RGBA);
	EXPECT_TRUE(img->has_mipmaps());
	Bytes all;
	for (const Bytes &l : k.levels) {
		all.insert(all.end(), l.begin(), l.end());
	}
	EXPECT_EQ(image_bytes(img), all);
}

TEST(KTX, SRGBAndASTCMapping) {
	KTX1 k;
	k.gl_format = 0x8C43; // GL_SRGB8_ALPHA8
	k.levels = { { 0, 64, 128, 255, 255, 200, 10, 7, 1, 2, 3, 4, 5, 6, 7, 8 } };
	Ref<Image> img = load(k.build());
	ASSERT_TRUE(img.is_valid());
	Vector<uint8_t> raw;
	raw.resize(16);
	memcpy(raw.ptrw(), k.levels[0].data(), 16);
	Ref<Image> expected = Image::create_from_data(2, 2, false, Image::FORMAT_RGBA8, raw);
	expected->srgb_to_linear();
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(image_bytes(img), image_bytes(expected));
	EXPECT_NE(image_bytes(img), k.levels[0]);

	// Linear ASTC becomes the HDR format, without conversion.
	KTX1 astc;
	astc.gl_format = 0x93B0;
	astc.width = 4;
	astc.height = 4;
	astc.levels = { seq(16) };
	img = load(astc.build());
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_format(), Image::FORMAT_ASTC_4x4_HDR);
	EXPECT_EQ(image_bytes(img), astc.levels[0]);
}

TEST(KTX, BigEndianComponentsAreSwapped) {
	KTX1 k;
	k.gl_format = 0x822D; // GL_R16F
	k.type_size = 2;
	k.width = 2;
	k.height = 1;
	k.big_endian = true;
	k.levels = { { 0x3C, 0x00, 0xC0, 0x00 } }; // 1.0 and -2.0, big-endian halves
	Ref<Image> img = load(k.build());
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(img->get_format(), Image::FORMAT_RH);
	EXPECT_FLOAT_EQ(img->get_pixel(0, 0).r, 1.0f);
	EXPECT_FLOAT_EQ(img->get_pixel(1, 0).r, -2.0f);
}

TEST(KTX, Refusals) {
	struct Case {
		const char *name;
		Bytes file;
		const char *message;
	};
	KTX1 padded;
	padded.gl_format = 0x8051; // GL_RGB8, 3 x 1: rows padded to 12 bytes
	padded.width = 3;
	padded.height = 1;
	padded.levels = { seq(12) };
	KTX1 cube;
	cube.faces = 6;
	cube.levels = { seq(16) };
	KTX1 array;
	array.layers = 2;
	array.levels = { seq(32) };
	KTX2 volume;
	volume.depth = 2;
	volume.levels = { seq(32) };
	KTX1 line;
	line.height = 0;
	line.levels = { seq(8) };
	KTX1 gl_unknown;
	gl_unknown.gl_format = 0x1234;
	gl_unknown.levels = { seq(16) };
	KTX2 vk_unorm;
	vk_unorm.vk_format = 37; // RGBA8 UNORM is not in the table
	vk_unorm.levels = { seq(16) };
	KTX2 undefined;
	undefined.vk_format = 0;
	undefined.levels = { seq(16) };
	KTX2 basis;
	basis.vk_format = 0;
	basis.supercompression = 1;
	basis.color_model = 163;
	basis.samples = 2;
	basis.first_channel = 0;
	basis.levels = { seq(16) };
	KTX2 uastc_bad;
	uastc_bad.vk_format = 0;
	uastc_bad.color_model = 166;
	uastc_bad.first_channel = 9;
	uastc_bad.levels = { seq(16) };
	KTX1 short_level;
	short_level.levels = { seq(16) };
	Bytes truncated = short_level.build();
	truncated.resize(truncated.size() - 4);
	KTX2 huge;
	huge.width = 1 << 20;
	huge.height = 1 << 20;
	huge.levels = { seq(16) };
	Bytes wrong_magic = short_level.build();
	wrong_magic[5] = '2';

	const Case cases[] = {
		{ "padded rows", padded.build(), "Unsupported padded KTX texture file." },
		{ "cube map", cube.build(), "Unsupported cube map KTX texture file." },
		{ "array", array.build(), "Unsupported array KTX texture file." },
		{ "3D", volume.build(), "Unsupported non-2D KTX texture file." },
		{ "1D", line.build(), "Unsupported non-2D KTX texture file." },
		{ "GL format", gl_unknown.build(), "Unsupported format 4660 of KTX1 texture file." },
		{ "Vulkan format", vk_unorm.build(), "Unsupported format 37 of KTX2 texture file." },
		{ "undefined format", undefined.build(), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file." },
		{ "Basis content", basis.build(), "Failed to transcode KTX2 texture file: Basis Universal content is not supported." },
		{ "Basis components", uastc_bad.build(), "Invalid components of KTX2 texture file." },
		{ "truncated level", truncated, "Invalid or unsupported KTX texture file." },
		{ "more pixels than data", huge.build(), "Invalid or unsupported KTX texture file." },
		{ "not KTX", wrong_magic, "Invalid or unsupported KTX texture file." },
		{ "tiny", Bytes(10, 0xAB), "Invalid or unsupported KTX texture file." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture errors;
		Error err = ERR_BUG;
		EXPECT_TRUE(load(c.file, &err).is_null());
		EXPECT_EQ(err, ERR_BUG); // left as the caller set it
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().message, c.message);
		EXPECT_EQ(errors.last().error, "Method/function failed. Returning: Ref<Resource>()");
	}
}

TEST(KTX, ZeroWidthLevelHoldsNoBytesAndIsRefused) {
	// A level of no bytes: nothing is copied, and the image it would make is refused.
	KTX1 zero;
	zero.width = 0;
	zero.levels = { Bytes() };
	ErrorCapture errors;
	Error err = ERR_BUG;
	EXPECT_TRUE(load(zero.build(), &err).is_null());
	ASSERT_GE(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Invalid KTX texture file.");
}

TEST(KTX, MismatchedLaterLevelKeepsTheFirst) {
	KTX2 k;
	k.width = 4;
	k.height = 4;
	k.levels = { seq(64), seq(15), seq(4), seq(4) };
	Ref<Image> img = load(k.build());
	ASSERT_TRUE(img.is_valid());
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(image_bytes(img), k.levels[0]);

	// A chain that stops before 1 x 1 is valid KTX; the image keeps its first level.
	k.levels = { seq(64), seq(16) };
	img = load(k.build());
	ASSERT_TRUE(img.is_valid());
	EXPECT_FALSE(img->has_mipmaps());
	EXPECT_EQ(image_bytes(img), k.levels[0]);
}

TEST(KTX, ZstdSupercompression) {
	const Bytes level = seq(4 * 4 * 4);
	Bytes packed(ZSTD_compressBound(level.size()));
	packed.resize(ZSTD_compress(packed.data(), packed.size(), level.data(), level.size(), 3));
	KTX2 k;
	k.width = 4;
	k.height = 4;
	k.supercompression = 2;
	k.levels = { packed };
	k.uncompressed = { level.size() };
	Ref<Image> img = load(k.build());
	ASSERT_TRUE(img.is_valid());
	EXPECT_EQ(image_bytes(img), level);

	// A stream that declares another size than the level's is refused before inflating.
	Bytes small_level(level.begin(), level.begin() + 16);
	Bytes other(ZSTD_compressBound(16));
	other.resize(ZSTD_compress(other.data(), other.size(), small_level.data(), 16, 3));
	k.levels = { other };
	ErrorCapture errors;
	EXPECT_TRUE(load(k.build()).is_null());
	EXPECT_TRUE(errors.has("Invalid KTX texture file."));
}

TEST(KTX, LoaderAndMemorySlot) {
	initialize_ktx_module(INITIALIZATION_LEVEL_SCENE);
	ASSERT_NE(Image::_ktx_mem_loader_func, nullptr);
	KTX2 k;
	k.levels = { seq(16) };
	const Bytes file = k.build();
	Vector<uint8_t> buffer;
	buffer.resize(file.size());
	memcpy(buffer.ptrw(), file.data(), file.size());
	Ref<Image> img;
	img.instantiate();
	EXPECT_EQ(img->load_ktx_from_buffer(buffer), OK);
	EXPECT_EQ(img->get_format(), Image::FORMAT_RGBA8);
	EXPECT_EQ(image_bytes(img), k.levels[0]);

	ResourceFormatKTX loader;
	List<String> extensions;
	loader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "ktx");
	EXPECT_EQ(extensions.back()->get(), "ktx2");
	EXPECT_EQ(loader.get_resource_type("res://a.KTX2"), "ImageTexture");
	EXPECT_EQ(loader.get_resource_type("res://a.png"), "");
	Error err = OK;
	EXPECT_TRUE(loader.load("/nonexistent/zalvo/a.ktx", "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	uninitialize_ktx_module(INITIALIZATION_LEVEL_SCENE);
}

} // namespace
