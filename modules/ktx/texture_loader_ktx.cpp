#include "modules/ktx/texture_loader_ktx.h"

#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"

#include <zstd.h>

#include <cstring>

namespace {

const uint8_t KTX1_IDENTIFIER[12] = { 0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A };
const uint8_t KTX2_IDENTIFIER[12] = { 0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A };

enum {
	KTX1_HEADER_SIZE = 64,
	KTX2_HEADER_SIZE = 80,
	KTX2_LEVEL_ENTRY_SIZE = 24,
	KTX2_SUPERCOMPRESSION_NONE = 0,
	KTX2_SUPERCOMPRESSION_BASIS_LZ = 1,
	KTX2_SUPERCOMPRESSION_ZSTD = 2,
	DFD_MODEL_ETC1S = 163,
	DFD_MODEL_UASTC = 166,
	DFD_TRANSFER_SRGB = 2,
};

struct FormatEntry {
	uint32_t value;
	Image::Format format;
	bool srgb;
};

const FormatEntry gl_formats[] = {
	{ 0x1909, Image::FORMAT_L8, false },
	{ 0x190A, Image::FORMAT_LA8, false },
	{ 0x8051, Image::FORMAT_RGB8, false },
	{ 0x8056, Image::FORMAT_RGBA4444, false },
	{ 0x8058, Image::FORMAT_RGBA8, false },
	{ 0x8229, Image::FORMAT_R8, false },
	{ 0x822B, Image::FORMAT_RG8, false },
	{ 0x822D, Image::FORMAT_RH, false },
	{ 0x822E, Image::FORMAT_RF, false },
	{ 0x822F, Image::FORMAT_RGH, false },
	{ 0x8230, Image::FORMAT_RGF, false },
	{ 0x8232, Image::FORMAT_R8, false },
	{ 0x83F0, Image::FORMAT_DXT1, false },
	{ 0x83F1, Image::FORMAT_DXT1, false },
	{ 0x83F2, Image::FORMAT_DXT3, false },
	{ 0x83F3, Image::FORMAT_DXT5, false },
	{ 0x8814, Image::FORMAT_RGBAF, false },
	{ 0x8815, Image::FORMAT_RGBF, false },
	{ 0x881A, Image::FORMAT_RGBAH, false },
	{ 0x881B, Image::FORMAT_RGBH, false },
	{ 0x8C3D, Image::FORMAT_RGBE9995, false },
	{ 0x8C41, Image::FORMAT_RGB8, true },
	{ 0x8C43, Image::FORMAT_RGBA8, true },
	{ 0x8D62, Image::FORMAT_RGB565, false },
	{ 0x8D64, Image::FORMAT_ETC, false },
	{ 0x8DBB, Image::FORMAT_RGTC_R, false },
	{ 0x8DBD, Image::FORMAT_RGTC_RG, false },
	{ 0x8E8C, Image::FORMAT_BPTC_RGBA, false },
	{ 0x8E8F, Image::FORMAT_BPTC_RGBFU, false },
	{ 0x9270, Image::FORMAT_ETC2_R11, false },
	{ 0x9272, Image::FORMAT_ETC2_RG11, false },
	{ 0x9274, Image::FORMAT_ETC2_RGB8, false },
	{ 0x9278, Image::FORMAT_ETC2_RGBA8, false },
	// ASTC maps by colour space: linear to the HDR formats, sRGB to LDR, without conversion.
	{ 0x93B0, Image::FORMAT_ASTC_4x4_HDR, false },
	{ 0x93B7, Image::FORMAT_ASTC_8x8_HDR, false },
	{ 0x93D0, Image::FORMAT_ASTC_4x4, false },
	{ 0x93D7, Image::FORMAT_ASTC_8x8, false },
};

const FormatEntry vk_formats[] = {
	{ 2, Image::FORMAT_RGBA4444, false },
	{ 4, Image::FORMAT_RGB565, false },
	{ 9, Image::FORMAT_L8, false },
	{ 13, Image::FORMAT_R8, false },
	{ 16, Image::FORMAT_LA8, false },
	{ 20, Image::FORMAT_RG8, false },
	{ 27, Image::FORMAT_RGB8, false },
	{ 29, Image::FORMAT_RGB8, true },
	{ 41, Image::FORMAT_RGBA8, false },
	{ 43, Image::FORMAT_RGBA8, true },
	{ 76, Image::FORMAT_RH, false },
	{ 83, Image::FORMAT_RGH, false },
	{ 90, Image::FORMAT_RGBH, false },
	{ 97, Image::FORMAT_RGBAH, false },
	{ 100, Image::FORMAT_RF, false },
	{ 103, Image::FORMAT_RGF, false },
	{ 106, Image::FORMAT_RGBF, false },
	{ 109, Image::FORMAT_RGBAF, false },
	{ 123, Image::FORMAT_RGBE9995, false },
	{ 131, Image::FORMAT_DXT1, false },
	{ 133, Image::FORMAT_DXT1, false },
	{ 135, Image::FORMAT_DXT3, false },
	{ 137, Image::FORMAT_DXT5, false },
	{ 139, Image::FORMAT_RGTC_R, false },
	{ 141, Image::FORMAT_RGTC_RG, false },
	{ 143, Image::FORMAT_BPTC_RGBFU, false },
	{ 144, Image::FORMAT_BPTC_RGBF, false },
	{ 145, Image::FORMAT_BPTC_RGBA, false },
	{ 147, Image::FORMAT_ETC2_RGB8, false },
	{ 151, Image::FORMAT_ETC2_RGBA8, false },
	{ 153, Image::FORMAT_ETC2_R11, false },
	{ 155, Image::FORMAT_ETC2_RG11, false },
	{ 157, Image::FORMAT_ASTC_4x4_HDR, false },
	{ 158, Image::FORMAT_ASTC_4x4, false },
	{ 171, Image::FORMAT_ASTC_8x8_HDR, false },
	{ 172, Image::FORMAT_ASTC_8x8, false },
};

template <size_t N>
const FormatEntry *find_format(const FormatEntry (&p_table)[N], uint32_t p_value) {
	for (const FormatEntry &e : p_table) {
		if (e.value == p_value) {
			return &e;
		}
	}
	return nullptr;
}

// Bounds-checked little-endian reads; a read past the end yields 0 and marks the reader bad.
struct Reader {
	const uint8_t *data = nullptr;
	uint64_t size = 0;
	bool swap = false;
	bool bad = false;

	bool has(uint64_t p_ofs, uint64_t p_len) const { return p_ofs <= size && p_len <= size - p_ofs; }
	uint32_t u32(uint64_t p_ofs) {
		if (!has(p_ofs, 4)) {
			bad = true;
			return 0;
		}
		uint32_t v;
		memcpy(&v, data + p_ofs, 4);
		return swap ? __builtin_bswap32(v) : v;
	}
	uint64_t u64(uint64_t p_ofs) { return uint64_t(u32(p_ofs)) | (uint64_t(u32(p_ofs + 4)) << 32); }
};

// What both container versions reduce to before the shared checks.
struct Texture {
	uint32_t width = 0;
	uint32_t height = 0;
	uint32_t depth = 0;
	uint32_t layers = 0;
	uint32_t faces = 1;
	uint32_t levels = 1;
	bool array = false;
	bool cubemap = false;
	int dimensions = 2;
	// Byte range of each level's image (layer 0, face 0) within `data`.
	Vector<uint64_t> offsets;
	Vector<uint64_t> sizes;
	Vector<uint8_t> data;
};

// Width, height, depth, layers, faces and levels: six consecutive words in both versions.
void read_shape(Reader &r, uint64_t p_ofs, Texture &t) {
	t.width = r.u32(p_ofs);
	t.height = r.u32(p_ofs + 4);
	t.depth = r.u32(p_ofs + 8);
	t.layers = r.u32(p_ofs + 12);
	t.faces = r.u32(p_ofs + 16);
	t.levels = MAX(r.u32(p_ofs + 20), 1u);
	t.dimensions = t.depth > 0 ? 3 : (t.height > 0 ? 2 : 1);
	t.array = t.layers > 0;
	t.cubemap = t.faces == 6;
}

// KTX 1: header, key/value data, then per level a 32-bit image size and the images,
// each level padded to 4 bytes.
bool parse_ktx1(Reader &r, const Vector<uint8_t> &p_file, Texture &t, uint32_t &r_gl_format) {
	const uint32_t endianness = r.u32(12);
	if (endianness == 0x01020304) {
		r.swap = true;
	} else if (endianness != 0x04030201) {
		return false;
	}
	const uint32_t type_size = r.u32(20);
	r_gl_format = r.u32(28);
	read_shape(r, 36, t);
	const uint32_t kv_bytes = r.u32(60);
	if (r.bad || t.faces == 0 || t.levels > 32) {
		return false;
	}
	uint64_t ofs = uint64_t(KTX1_HEADER_SIZE) + kv_bytes;
	for (uint32_t i = 0; i < t.levels; i++) {
		const uint32_t image_size = r.u32(ofs);
		if (r.bad || !r.has(ofs + 4, image_size)) {
			return false;
		}
		t.offsets.push_back(ofs + 4);
		t.sizes.push_back(image_size);
		ofs += 4 + ((uint64_t(image_size) + 3) & ~uint64_t(3));
	}
	t.data = p_file;
	if (r.swap && (type_size == 2 || type_size == 4)) {
		// Big-endian files store their texel components in their own byte order.
		uint8_t *w = t.data.ptrw();
		for (int i = 0; i < t.offsets.size(); i++) {
			for (uint64_t b = 0; b + type_size <= t.sizes[i]; b += type_size) {
				uint8_t *p = w + t.offsets[i] + b;
				if (type_size == 2) {
					std::swap(p[0], p[1]);
				} else {
					std::swap(p[0], p[3]);
					std::swap(p[1], p[2]);
				}
			}
		}
	}
	return true;
}

// Number of colour components a Basis Universal KTX2 texture carries, from its data format descriptor.
uint32_t basis_components(Reader &r, uint64_t p_dfd_ofs, uint32_t p_model) {
	const uint32_t block_size = r.u32(p_dfd_ofs + 8) >> 16;
	const uint32_t samples = block_size >= 24 ? (block_size - 24) / 16 : 0;
	if (samples == 0) {
		return 0;
	}
	const uint32_t first = (r.u32(p_dfd_ofs + 4 + 24) >> 24) & 15; // channel of sample 0
	if (p_model == DFD_MODEL_UASTC) {
		static const uint32_t uastc[16] = { 3, 0, 0, 4, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }; // RGB, RGBA, RRR, RRRG
		return uastc[first];
	}
	// ETC1S: one slice of RGB or RRR, and optionally a second of AAA or GGG.
	const uint32_t base = first == 3 ? 1 : (first == 0 ? 3 : 0);
	return samples >= 2 && base ? base + 1 : base;
}

} // namespace

// Returns the image through r_image; the Ref<Resource> result only gives the failure
// reports their return text.
static Ref<Resource> _load_ktx(Ref<FileAccess> p_file, Error *r_error, Ref<Image> &r_image) {
	const uint64_t length = p_file->get_length();
	Vector<uint8_t> file;
	if (length < KTX1_HEADER_SIZE || length > uint64_t(INT32_MAX) || file.resize(int64_t(length)) != OK) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
	}
	p_file->seek(0);
	if (p_file->get_buffer(file.ptrw(), length) != length) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
	}
	Reader r;
	r.data = file.ptr();
	r.size = length;

	Texture t;
	Image::Format format = Image::FORMAT_MAX;
	bool srgb = false;
	const bool ktx1 = memcmp(file.ptr(), KTX1_IDENTIFIER, 12) == 0;
	const bool ktx2 = memcmp(file.ptr(), KTX2_IDENTIFIER, 12) == 0;
	uint32_t gl_format = 0;
	uint32_t vk_format = 0;
	uint32_t supercompression = 0;
	uint64_t dfd_ofs = 0;
	if (ktx1) {
		if (!parse_ktx1(r, file, t, gl_format)) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
		}
	} else if (ktx2) {
		if (length < KTX2_HEADER_SIZE) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
		}
		vk_format = r.u32(12);
		read_shape(r, 20, t);
		supercompression = r.u32(44);
		dfd_ofs = r.u32(48);
		if (t.faces == 0 || t.levels > 32 || !r.has(KTX2_HEADER_SIZE, uint64_t(t.levels) * KTX2_LEVEL_ENTRY_SIZE)) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
		}
		if (supercompression != KTX2_SUPERCOMPRESSION_NONE && supercompression != KTX2_SUPERCOMPRESSION_ZSTD && supercompression != KTX2_SUPERCOMPRESSION_BASIS_LZ) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
		}
		for (uint32_t i = 0; i < t.levels; i++) {
			const uint64_t entry = KTX2_HEADER_SIZE + uint64_t(i) * KTX2_LEVEL_ENTRY_SIZE;
			const uint64_t ofs = r.u64(entry);
			const uint64_t len = r.u64(entry + 8);
			if (!r.has(ofs, len)) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
			}
			t.offsets.push_back(ofs);
			t.sizes.push_back(len);
		}
	} else {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
	}

	if (t.dimensions != 2) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported non-2D KTX texture file.");
	}
	if (t.cubemap || t.faces != 1) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported cube map KTX texture file.");
	}
	if (t.array) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported array KTX texture file.");
	}
	if (t.width > uint32_t(Image::MAX_WIDTH) || t.height > uint32_t(Image::MAX_HEIGHT) || uint64_t(t.width) * t.height > uint64_t(Image::MAX_PIXELS)) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
	}

	if (ktx1) {
		const FormatEntry *e = find_format(gl_formats, gl_format);
		if (!e) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported format " + String::num_uint64(gl_format) + " of KTX1 texture file.");
		}
		format = e->format;
		srgb = e->srgb;
	} else {
		if (vk_format == 0) {
			const uint32_t model = r.u32(dfd_ofs + 4 + 8) & 0xFF;
			const bool basis = supercompression == KTX2_SUPERCOMPRESSION_BASIS_LZ || model == DFD_MODEL_UASTC;
			if (!basis) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid VK_FORMAT_UNDEFINED of KTX2 texture file.");
			}
			const uint32_t components = basis_components(r, dfd_ofs, model);
			if (components == 0 || components > 4) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid components of KTX2 texture file.");
			}
			// This build carries no Basis Universal transcoder.
			ERR_FAIL_V_MSG(Ref<Resource>(), "Failed to transcode KTX2 texture file: Basis Universal content is not supported.");
		}
		if (supercompression == KTX2_SUPERCOMPRESSION_BASIS_LZ) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid or unsupported KTX texture file.");
		}
		const FormatEntry *e = find_format(vk_formats, vk_format);
		if (!e) {
			ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported format " + String::num_uint64(vk_format) + " of KTX2 texture file.");
		}
		format = e->format;
		srgb = e->srgb;
	}

	// Level check: each level must be exactly what the Image layout expects.
	const int bpp = Image::get_format_bytes_per_pixel(format);
	const int shift = Image::get_format_size_shift(format);
	const int block = Image::get_format_block_dimension(format);
	int min_w = 1;
	int min_h = 1;
	Image::get_format_minimum_dimensions(format, min_w, min_h);
	int64_t w = t.width;
	int64_t h = t.height;
	int levels = (int)t.levels;
	Vector<int64_t> expected;
	for (int i = 0; i < levels; i++) {
		const int64_t bw = ((w + block - 1) / block) * block;
		const int64_t bh = ((h + block - 1) / block) * block;
		const int64_t size = (bpp * bw * bh) >> shift;
		uint64_t stored = t.sizes[i];
		if (ktx2 && supercompression == KTX2_SUPERCOMPRESSION_ZSTD) {
			stored = r.u64(KTX2_HEADER_SIZE + uint64_t(i) * KTX2_LEVEL_ENTRY_SIZE + 16);
		}
		if (stored != uint64_t(size)) {
			if (i == 0) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Unsupported padded KTX texture file.");
			}
			levels = 1;
			break;
		}
		expected.push_back(size);
		w = MAX(w / 2, (int64_t)min_w);
		h = MAX(h / 2, (int64_t)min_h);
	}
	// An Image holds either one level or the whole chain down to 1 x 1: a file with a
	// shorter (or longer) chain keeps its first level, as a mismatched level does.
	if (levels > 1 && levels != Image::get_image_required_mipmaps(int(t.width), int(t.height), format) + 1) {
		levels = 1;
	}

	int64_t total = 0;
	for (int i = 0; i < levels; i++) {
		total += expected[i];
	}
	Vector<uint8_t> data;
	if (data.resize(total) != OK) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
	}
	uint8_t *dst = data.ptrw();
	const uint8_t *src = ktx1 ? t.data.ptr() : file.ptr();
	for (int i = 0; i < levels; i++) {
		if (ktx2 && supercompression == KTX2_SUPERCOMPRESSION_ZSTD) {
			// The stream must declare exactly the level's size before anything is inflated.
			const unsigned long long declared = ZSTD_getFrameContentSize(src + t.offsets[i], t.sizes[i]);
			if (declared != (unsigned long long)expected[i]) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
			}
			const size_t got = ZSTD_decompress(dst, size_t(expected[i]), src + t.offsets[i], t.sizes[i]);
			if (ZSTD_isError(got) || got != size_t(expected[i])) {
				ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
			}
		} else if (expected[i] > 0) {
			memcpy(dst, src + t.offsets[i], size_t(expected[i]));
		}
		dst += expected[i];
	}

	Ref<Image> img = memnew(Image(int(t.width), int(t.height), levels != 1, format, data));
	if (img->is_empty()) {
		ERR_FAIL_V_MSG(Ref<Resource>(), "Invalid KTX texture file.");
	}
	if (srgb) {
		img->srgb_to_linear();
	}
	if (r_error) {
		*r_error = OK;
	}
	r_image = img;
	return img;
}

Ref<Image> load_from_file_access(Ref<FileAccess> p_file, Error *r_error) {
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Image>());
	Ref<Image> image;
	_load_ktx(p_file, r_error, image);
	return image;
}

Ref<Image> _ktx_mem_loader_func(const uint8_t *p_data, int p_size) {
	ERR_FAIL_NULL_V(p_data, Ref<Image>());
	ERR_FAIL_COND_V(p_size <= 0, Ref<Image>());
	Ref<FileAccessMemory> f;
	f.instantiate();
	ERR_FAIL_COND_V(f->open_block(const_cast<uint8_t *>(p_data), (uint64_t)p_size) != OK, Ref<Image>());
	Error err = ERR_FILE_CORRUPT;
	Ref<Image> img = load_from_file_access(f, &err);
	ERR_FAIL_COND_V(err, Ref<Image>());
	return img;
}

Ref<Resource> ResourceFormatKTX::load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), "Unable to open KTX texture file '" + p_path + "'.");
	Error load_err = ERR_FILE_CORRUPT;
	Ref<Image> img = load_from_file_access(f, &load_err);
	if (img.is_null()) {
		return Ref<Resource>();
	}
	// Stands in until the texture resources exist: the file reads, but no texture can be
	// made of it yet.
	if (r_error) {
		*r_error = ERR_UNAVAILABLE;
	}
	return Ref<Resource>();
}

void ResourceFormatKTX::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("ktx");
	p_extensions->push_back("ktx2");
}

bool ResourceFormatKTX::handles_type(const String &p_type) const {
	return ClassDB::is_parent_class(p_type, "Texture2D");
}

String ResourceFormatKTX::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "ktx" || extension == "ktx2") {
		return "ImageTexture";
	}
	return "";
}

ResourceFormatKTX::ResourceFormatKTX() {
	Image::_ktx_mem_loader_func = _ktx_mem_loader_func;
}
