// Data model of Image: format tables, level sizes and offsets, initialisers, the
// dictionary form, X PixMap text and the codec slots with the operations built on them.

#include "core/io/image.h"

#include "core/io/image_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <cstring>

/* Codec slots: all empty until a module fills them. */

Image::ImageMemLoadFunc Image::png_load_hook = nullptr;
Image::ImageMemLoadFunc Image::jpg_load_hook = nullptr;
Image::ImageMemLoadFunc Image::webp_load_hook = nullptr;
Image::ImageMemLoadFunc Image::_bmp_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_tga_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_dds_mem_loader_func = nullptr;
Image::ImageMemLoadFunc Image::_ktx_mem_loader_func = nullptr;
Image::ScalableImageMemLoadFunc Image::_svg_scalable_mem_loader_func = nullptr;

Image::PackFunc Image::png_pack_hook = nullptr;
Image::UnpackPtrFunc Image::png_unpack_hook = nullptr;
Image::UnpackFunc Image::png_unpack_vector_hook = nullptr;
Image::PackFunc Image::webp_lossless_pack_hook = nullptr;
Image::LossyPackFunc Image::webp_lossy_pack_hook = nullptr;
Image::UnpackFunc Image::webp_unpack_hook = nullptr;
Image::UnpackFunc Image::basis_universal_unpacker = nullptr;
Image::UnpackPtrFunc Image::basis_universal_unpacker_ptr = nullptr;

Image::SaveFunc Image::png_save_hook = nullptr;
Image::SaveBufferFunc Image::png_save_buffer_hook = nullptr;
Image::SaveJPGFunc Image::jpg_save_hook = nullptr;
Image::SaveJPGBufferFunc Image::jpg_save_buffer_hook = nullptr;
Image::SaveWebPFunc Image::webp_save_hook = nullptr;
Image::SaveWebPBufferFunc Image::webp_save_buffer_hook = nullptr;
Image::SaveFunc Image::dds_save_hook = nullptr;
Image::SaveBufferFunc Image::dds_save_buffer_hook = nullptr;
Image::SaveEXRFunc Image::exr_save_hook = nullptr;
Image::SaveEXRBufferFunc Image::exr_save_buffer_hook = nullptr;

Image::CompressChannelsFunc Image::_image_compress_bc_func = nullptr;
Image::CompressFunc Image::_image_compress_etc1_func = nullptr;
Image::CompressChannelsFunc Image::_image_compress_etc2_func = nullptr;
Image::CompressChannelsFunc Image::_image_compress_bptc_func = nullptr;
Image::CompressASTCFunc Image::_image_compress_astc_func = nullptr;
Image::CompressGPUFunc Image::_image_compress_bc_gpu_func = nullptr;
Image::CompressGPUFunc Image::_image_compress_bptc_gpu_func = nullptr;

Image::DecompressFunc Image::_image_decompress_bc_func = nullptr;
Image::DecompressFunc Image::_image_decompress_bptc_func = nullptr;
Image::DecompressFunc Image::_image_decompress_etc1_func = nullptr;
Image::DecompressFunc Image::_image_decompress_etc2_func = nullptr;
Image::DecompressFunc Image::_image_decompress_astc_func = nullptr;

/* Per-format tables, indexed by the format. */

#define IMAGE_CHECK_TABLE(m_table) static_assert(sizeof(m_table) / sizeof(m_table[0]) == Image::FORMAT_MAX, #m_table " needs one entry per format")

static const char *format_names[] = {
	"Lum8",
	"LumAlpha8",
	"Red8",
	"RedGreen",
	"RGB8",
	"RGBA8",
	"RGBA4444",
	"RGBA5551", // The historical name of FORMAT_RGB565; stored files depend on it.
	"RFloat",
	"RGFloat",
	"RGBFloat",
	"RGBAFloat",
	"RHalf",
	"RGHalf",
	"RGBHalf",
	"RGBAHalf",
	"RGBE9995",
	"DXT1 RGB8",
	"DXT3 RGBA8",
	"DXT5 RGBA8",
	"RGTC Red8",
	"RGTC RedGreen8",
	"BPTC_RGBA",
	"BPTC_RGBF",
	"BPTC_RGBFU",
	"ETC",
	"ETC2_R11",
	"ETC2_R11S",
	"ETC2_RG11",
	"ETC2_RG11S",
	"ETC2_RGB8",
	"ETC2_RGBA8",
	"ETC2_RGB8A1",
	"ETC2_RA_AS_RG",
	"FORMAT_DXT5_RA_AS_RG",
	"ASTC_4x4",
	"ASTC_4x4_HDR",
	"ASTC_8x8",
	"ASTC_8x8_HDR",
};

static const uint8_t format_bytes_per_pixel[] = {
	1, 2, 1, 2, 3, 4, 2, 2, // 8-bit and packed 16-bit.
	4, 8, 12, 16, // Float.
	2, 4, 6, 8, // Half.
	4, // RGBE9995.
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 // Blocks.
};

static const uint8_t format_size_shift[] = {
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
	1, // DXT1
	0, 0, // DXT3, DXT5
	1, // RGTC_R
	0, // RGTC_RG
	0, 0, 0, // BPTC
	1, // ETC
	1, 1, // ETC2_R11, ETC2_R11S
	0, 0, // ETC2_RG11, ETC2_RG11S
	1, // ETC2_RGB8
	0, // ETC2_RGBA8
	1, // ETC2_RGB8A1
	0, 0, // ETC2_RA_AS_RG, DXT5_RA_AS_RG
	0, 0, // ASTC_4x4, ASTC_4x4_HDR
	2, // ASTC_8x8
	0, // ASTC_8x8_HDR: 64 bytes per 8 x 8 block as stored in an Image.
};

static const uint8_t format_block_dimension[] = {
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
	4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
	8, 8 // ASTC 8x8 and its HDR form.
};

static const uint8_t format_component_mask[] = {
	7, 15, 1, 3, 7, 15, 15, 7, // L8 .. RGB565
	1, 3, 7, 15, // Float.
	1, 3, 7, 15, // Half.
	7, // RGBE9995
	7, 15, 15, // DXT1, DXT3, DXT5
	1, 3, // RGTC
	15, 7, 7, // BPTC
	7, // ETC
	1, 1, 3, 3, // ETC2 R11, R11S, RG11, RG11S
	7, 15, 15, // ETC2 RGB8, RGBA8, RGB8A1
	3, 3, // RA_AS_RG forms
	15, 15, 15, 15 // ASTC
};

IMAGE_CHECK_TABLE(format_names);
IMAGE_CHECK_TABLE(format_bytes_per_pixel);
IMAGE_CHECK_TABLE(format_size_shift);
IMAGE_CHECK_TABLE(format_block_dimension);
IMAGE_CHECK_TABLE(format_component_mask);
#undef IMAGE_CHECK_TABLE

int Image::get_format_bytes_per_pixel(Format p_format) {
	if ((uint32_t)p_format >= FORMAT_MAX) {
		return 0;
	}
	return format_bytes_per_pixel[p_format];
}

int Image::get_format_size_shift(Format p_format) {
	if ((uint32_t)p_format >= FORMAT_MAX) {
		return 0;
	}
	return format_size_shift[p_format];
}

int Image::get_format_block_dimension(Format p_format) {
	if ((uint32_t)p_format >= FORMAT_MAX) {
		return 1;
	}
	return format_block_dimension[p_format];
}

void Image::get_format_minimum_dimensions(Format p_format, int &r_w, int &r_h) {
	const int block = get_format_block_dimension(p_format);
	r_w = block;
	r_h = block;
}

uint32_t Image::get_format_component_mask(Format p_format) {
	if ((uint32_t)p_format >= FORMAT_MAX) {
		ERR_FAIL_V_MSG(15, "Unhandled format.");
	}
	return format_component_mask[p_format];
}

String Image::get_format_name(Format p_format) {
	ERR_FAIL_INDEX_V(p_format, FORMAT_MAX, String());
	return format_names[p_format];
}

/* Level sizes */

// Bytes of one w x h level: dimensions rounded up to whole blocks.
static _FORCE_INLINE_ int64_t _level_size(int p_width, int p_height, int p_bpp, int p_shift, int p_block) {
	int64_t bw = p_width;
	int64_t bh = p_height;
	if (p_block > 1) {
		bw = ((bw + p_block - 1) / p_block) * p_block;
		bh = ((bh + p_block - 1) / p_block) * p_block;
	}
	return (bw * bh * p_bpp) >> p_shift;
}

int64_t Image::measure_mipmap_chain(int p_width, int p_height, Format p_format, int p_mipmaps, int *r_levels, int *r_width, int *r_height) {
	const int bpp = get_format_bytes_per_pixel(p_format);
	const int shift = get_format_size_shift(p_format);
	const int block = get_format_block_dimension(p_format);

	int w = p_width;
	int h = p_height;
	int64_t total = 0;
	int i = 0;
	while (true) {
		total += _level_size(w, h, bpp, shift, block);
		if (p_mipmaps < 0 && w <= 1 && h <= 1) {
			break;
		}
		w = MAX(w >> 1, 1);
		h = MAX(h >> 1, 1);
		if (r_width) {
			*r_width = w;
		}
		if (r_height) {
			*r_height = h;
		}
		if (p_mipmaps >= 0 && i == p_mipmaps) {
			break;
		}
		i++;
	}
	if (r_levels) {
		*r_levels = i;
	}
	return total;
}

int64_t Image::get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps) {
	return measure_mipmap_chain(p_width, p_height, p_format, p_mipmaps ? -1 : 0);
}

int Image::get_image_required_mipmaps(int p_width, int p_height, Format p_format) {
	int levels = 0;
	measure_mipmap_chain(p_width, p_height, p_format, -1, &levels);
	return levels;
}

int64_t Image::get_level_offset(int p_width, int p_height, Format p_format, int p_mipmap) {
	if (p_mipmap <= 0) {
		return 0;
	}
	return measure_mipmap_chain(p_width, p_height, p_format, p_mipmap - 1);
}

int64_t Image::get_level_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height) {
	if (p_mipmap <= 0) {
		r_width = p_width;
		r_height = p_height;
		return 0;
	}
	return measure_mipmap_chain(p_width, p_height, p_format, p_mipmap - 1, nullptr, &r_width, &r_height);
}

bool Image::has_power_of_two_size() const {
	return width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

int Image::get_mipmap_count() const {
	if (!mipmaps) {
		return 0;
	}
	return get_image_required_mipmaps(width, height, format);
}

void Image::get_mipmap_range_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const {
	int w = width;
	int h = height;
	if (p_mipmap < 0) {
		r_ofs = 0;
		r_size = 0;
		r_w = w;
		r_h = h;
		return;
	}
	const int bpp = get_format_bytes_per_pixel(format);
	const int shift = get_format_size_shift(format);
	const int block = get_format_block_dimension(format);
	int min_w = 1;
	int min_h = 1;
	get_format_minimum_dimensions(format, min_w, min_h);

	int64_t ofs = 0;
	for (int i = 0; i < p_mipmap; i++) {
		ofs += _level_size(w, h, bpp, shift, block);
		w = MAX(w >> 1, min_w);
		h = MAX(h >> 1, min_h);
	}
	r_ofs = ofs;
	r_size = _level_size(w, h, bpp, shift, block);
	r_w = w;
	r_h = h;
}

void Image::get_mipmap_range(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const {
	int w = 0;
	int h = 0;
	get_mipmap_range_and_dimensions(p_mipmap, r_ofs, r_size, w, h);
}

int64_t Image::get_mipmap_offset(int p_mipmap) const {
	ERR_FAIL_INDEX_V(p_mipmap, get_mipmap_count() + 1, -1);
	int64_t ofs = 0;
	int64_t size = 0;
	get_mipmap_range(p_mipmap, ofs, size);
	return ofs;
}

bool Image::has_decompressor_for(const String &p_family) {
	if (p_family == "astc") {
		return _image_decompress_astc_func != nullptr;
	}
	if (p_family == "bptc") {
		return _image_decompress_bptc_func != nullptr;
	}
	if (p_family == "etc2") {
		return _image_decompress_etc2_func != nullptr;
	}
	if (p_family == "s3tc") {
		return _image_decompress_bc_func != nullptr;
	}
	return false;
}

/* 3D slices */

Image::SliceCheck Image::check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images) {
	int64_t index = 0;
	int64_t consumed = 0;
	int w = p_width;
	int h = p_height;
	int d = p_depth;
	const int64_t count = p_images.size();

	while (true) {
		for (int i = 0; i < d; i++) {
			if (index >= count) {
				return VALIDATE_3D_MISSING_IMAGES;
			}
			const Ref<Image> &img = p_images[index];
			if (img.is_null() || img->is_empty()) {
				return VALIDATE_3D_EMPTY_IMAGE;
			}
			if (img->get_format() != p_format) {
				return VALIDATE_3D_FORMAT_MISMATCH;
			}
			if (img->get_width() != w || img->get_height() != h) {
				return VALIDATE_3D_SIZE_MISMATCH;
			}
			index++;
			if (img->has_mipmaps()) {
				return VALIDATE_3D_HAS_MIPMAPS;
			}
		}
		consumed += d;
		if (!p_mipmaps || (w <= 1 && h <= 1 && d <= 1)) {
			return count > consumed ? VALIDATE_3D_TOO_MANY_IMAGES : VALIDATE_3D_OK;
		}
		w = MAX(w >> 1, 1);
		h = MAX(h >> 1, 1);
		d = MAX(d >> 1, 1);
	}
}

String Image::get_3d_check_text(SliceCheck p_result) {
	switch (p_result) {
		case VALIDATE_3D_OK:
			return "Ok";
		case VALIDATE_3D_EMPTY_IMAGE:
			return "Empty Image found";
		case VALIDATE_3D_MISSING_IMAGES:
			return "Missing Images";
		case VALIDATE_3D_TOO_MANY_IMAGES:
			return "Too many Images";
		case VALIDATE_3D_SIZE_MISMATCH:
			return "Image size mismatch";
		case VALIDATE_3D_FORMAT_MISMATCH:
			return "Image format mismatch";
		case VALIDATE_3D_HAS_MIPMAPS:
			return "Image has included mipmaps";
	}
	return String();
}

/* Initialisation */

// The checks both initialisers share; false after a report.
static bool _validate_new_image(int p_width, int p_height, Image::Format p_format) {
	ERR_FAIL_COND_V_MSG(p_width <= 0, false, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", p_width));
	ERR_FAIL_COND_V_MSG(p_height <= 0, false, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", p_height));
	ERR_FAIL_COND_V_MSG(p_width > Image::MAX_WIDTH, false, vformat("The Image width specified (%d pixels) cannot be greater than %d pixels.", p_width, (int)Image::MAX_WIDTH));
	ERR_FAIL_COND_V_MSG(p_height > Image::MAX_HEIGHT, false, vformat("The Image height specified (%d pixels) cannot be greater than %d pixels.", p_height, (int)Image::MAX_HEIGHT));
	ERR_FAIL_COND_V_MSG((int64_t)p_width * p_height > Image::MAX_PIXELS, false, vformat("Too many pixels for Image. Maximum is %dx%d = %d pixels.", (int)Image::MAX_WIDTH, (int)Image::MAX_HEIGHT, (int)Image::MAX_PIXELS));
	ERR_FAIL_INDEX_V_MSG(p_format, Image::FORMAT_MAX, false, vformat("The Image format specified (%d) is out of range. See Image's Format enum.", (int)p_format));
	return true;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	if (!_validate_new_image(p_width, p_height, p_format)) {
		return;
	}
	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (data.size() != size) {
		data.resize(size);
	}
	if (size > 0) {
		memset(data.ptrw(), 0, size);
	}
	width = p_width;
	height = p_height;
	mipmaps = p_use_mipmaps;
	format = p_format;
}

void Image::initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	if (!_validate_new_image(p_width, p_height, p_format)) {
		return;
	}
	const int64_t size = get_image_data_size(p_width, p_height, p_format, p_use_mipmaps);
	if (unlikely(p_data.size() != size)) {
		String description;
		if (p_use_mipmaps) {
			const int count = get_image_required_mipmaps(p_width, p_height, p_format);
			description = count == 1 ? String("with 1 mipmap") : vformat("with %d mipmaps", count);
		} else {
			description = "without mipmaps";
		}
		const String shape = vformat("%dx%dx%d (%s)", p_width, p_height, get_format_bytes_per_pixel(p_format), get_format_name(p_format) + " " + description);
		ERR_FAIL_MSG(vformat("Expected Image data size of %s = %d bytes, got %d bytes instead.", shape, size, p_data.size()));
	}
	height = p_height;
	width = p_width;
	format = p_format;
	data = p_data;
	mipmaps = p_use_mipmaps;
}

void Image::set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
}

Ref<Image> Image::create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format);
	return image;
}

Ref<Image> Image::create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	Ref<Image> image;
	image.instantiate();
	image->initialize_data(p_width, p_height, p_use_mipmaps, p_format, p_data);
	return image;
}

Image::Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format) {
	mipmaps = p_use_mipmaps;
	initialize_data(p_width, p_height, p_use_mipmaps, p_format);
}

Image::Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data) {
	mipmaps = p_mipmaps;
	initialize_data(p_width, p_height, p_mipmaps, p_format, p_data);
}

void Image::copy_internals_from(const Ref<Image> &p_src) {
	ERR_FAIL_COND_MSG(p_src.is_null(), "Cannot copy image internals: invalid Image object.");
	_copy_internals_from(*p_src.ptr());
}

Ref<Resource> Image::_duplicate(const DuplicationOptions &p_params) const {
	(void)p_params; // The five fields are the whole state; the data stays shared until written.
	Ref<Image> copy;
	copy.instantiate();
	copy->_copy_internals_from(*this);
	return copy;
}

/* Dictionary form */

Dictionary Image::_get_data() const {
	Dictionary d;
	d["width"] = width;
	d["height"] = height;
	d["format"] = get_format_name(format);
	d["mipmaps"] = mipmaps;
	d["data"] = data;
	return d;
}

void Image::_set_data(const Dictionary &p_data) {
	ERR_FAIL_COND(!p_data.has("width"));
	ERR_FAIL_COND(!p_data.has("height"));
	ERR_FAIL_COND(!p_data.has("format"));
	ERR_FAIL_COND(!p_data.has("mipmaps"));
	ERR_FAIL_COND(!p_data.has("data"));

	const int dwidth = p_data["width"];
	const int dheight = p_data["height"];
	const String dformat = p_data["format"];
	const bool dmipmaps = p_data["mipmaps"];
	const Vector<uint8_t> ddata = p_data["data"];

	Format ddformat = FORMAT_MAX;
	for (int i = 0; i < FORMAT_MAX; i++) {
		if (dformat == format_names[i]) {
			ddformat = Format(i);
			break;
		}
	}
	ERR_FAIL_COND(ddformat == FORMAT_MAX);

	initialize_data(dwidth, dheight, dmipmaps, ddformat, ddata);
}

/* X PixMap text */

static _FORCE_INLINE_ int _xpm_hex_digit(char c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

// The key of a colour or pixel: up to p_chars characters from p_from, never past the
// line's terminator.
static String _xpm_key(const char *p_line, size_t p_len, size_t p_from, int p_chars) {
	if (p_from >= p_len) {
		return String();
	}
	const size_t n = MIN((size_t)p_chars, p_len - p_from);
	return String::utf8(p_line + p_from, (int)n);
}

Image::Image(const char **p_xpm) {
	width = 0;
	height = 0;
	mipmaps = false;
	format = FORMAT_L8;

	ERR_FAIL_NULL(p_xpm);

	int size_width = 0;
	int size_height = 0;
	int pixelchars = 0;
	int colormap_size = 0;
	bool has_alpha = false;
	int pixel_size = 3;
	uint8_t *data_write = nullptr;
	HashMap<String, Color> colormap;

	enum Status {
		READING_HEADER,
		READING_COLORS,
		READING_PIXELS,
		DONE
	};
	Status status = READING_HEADER;
	int line = 0;

	while (status != DONE) {
		const char *line_ptr = p_xpm[line];
		ERR_FAIL_NULL(line_ptr);
		const size_t line_len = strlen(line_ptr);

		switch (status) {
			case READING_HEADER: {
				const String header = String::utf8(line_ptr, (int)MIN(line_len, (size_t)INT32_MAX)).replace("\t", " ");
				const Vector<String> fields = header.split(" ", false);
				// Clamped to the int range so that huge numbers fail the limits below
				// instead of wrapping around into plausible sizes.
				auto field = [&](int p_index) -> int {
					return p_index < fields.size() ? (int)CLAMP(fields[p_index].to_int(), (int64_t)INT32_MIN, (int64_t)INT32_MAX) : 0;
				};
				size_width = field(0);
				size_height = field(1);
				colormap_size = field(2);
				pixelchars = field(3);

				ERR_FAIL_COND(colormap_size > 32766);
				ERR_FAIL_COND(pixelchars > 5);
				ERR_FAIL_COND(size_width > 32767);
				ERR_FAIL_COND(size_height > 32767);
				// Without a colour line or a key character the table can never be read.
				ERR_FAIL_COND(colormap_size < 1);
				ERR_FAIL_COND(pixelchars < 1);
				status = READING_COLORS;
			} break;
			case READING_COLORS: {
				const String key = _xpm_key(line_ptr, line_len, 0, pixelchars);
				const char *p = line_ptr + MIN(line_len, (size_t)pixelchars);
				while (*p == ' ' || *p == '\t') {
					p++;
				}
				if (*p == 'c') {
					p++;
					while (*p == ' ' || *p == '\t') {
						p++;
					}
					if (*p == '#') {
						p++;
						uint8_t col[3] = { 0, 0, 0 };
						for (int i = 0; i < 6; i++) {
							const int v = _xpm_hex_digit(*p);
							if (v < 0) {
								break;
							}
							col[i >> 1] = (uint8_t)((i & 1) ? (col[i >> 1] << 4) | v : v);
							p++;
						}
						if (col[0] == 255 && col[1] == 0 && col[2] == 255) {
							colormap[key] = Color(0, 0, 0, 0);
							has_alpha = true;
						} else {
							colormap[key] = Color(col[0] / 255.0, col[1] / 255.0, col[2] / 255.0, 1);
						}
					}
				}
				if (line == colormap_size) {
					status = READING_PIXELS;
					initialize_data(size_width, size_height, false, has_alpha ? FORMAT_RGBA8 : FORMAT_RGB8);
					if (data.is_empty()) {
						return; // The size was refused and reported.
					}
					data_write = data.ptrw();
					pixel_size = has_alpha ? 4 : 3;
				}
			} break;
			case READING_PIXELS: {
				const int y = line - colormap_size - 1;
				for (int x = 0; x < size_width; x++) {
					const String key = _xpm_key(line_ptr, line_len, (size_t)x * pixelchars, pixelchars);
					const Color *colorptr = colormap.getptr(key);
					ERR_FAIL_NULL(colorptr);
					uint8_t pixel[4];
					for (uint32_t i = 0; i < 4; i++) {
						pixel[i] = (uint8_t)CLAMP((*colorptr)[i] * 255, 0, 255);
					}
					const int64_t ofs = ((int64_t)y * size_width + x) * pixel_size;
					memcpy(&data_write[ofs], pixel, pixel_size);
				}
				if (y == size_height - 1) {
					status = DONE;
				}
			} break;
			case DONE:
				break;
		}
		line++;
	}
}

/* Codec slots */

Error Image::_load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader) {
	const int buffer_size = (int)p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_loader, ERR_INVALID_PARAMETER);

	Ref<Image> image = p_loader(p_array.ptr(), buffer_size);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);

	copy_internals_from(image);
	return OK;
}

Error Image::load_png_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, png_load_hook);
}

Error Image::load_jpg_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, jpg_load_hook);
}

Error Image::load_webp_from_buffer(const Vector<uint8_t> &p_array) {
	return _load_from_buffer(p_array, webp_load_hook);
}

Error Image::load_tga_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_tga_mem_loader_func, ERR_UNAVAILABLE, "The TGA module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_tga_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _tga_mem_loader_func);
}

Error Image::load_bmp_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_bmp_mem_loader_func, ERR_UNAVAILABLE, "The BMP module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_bmp_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _bmp_mem_loader_func);
}

Error Image::load_dds_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_dds_mem_loader_func, ERR_UNAVAILABLE, "The DDS module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_dds_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _dds_mem_loader_func);
}

Error Image::load_ktx_from_buffer(const Vector<uint8_t> &p_array) {
	ERR_FAIL_NULL_V_MSG(_ktx_mem_loader_func, ERR_UNAVAILABLE, "The KTX module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_ktx_enabled=yes` SCons option.");
	return _load_from_buffer(p_array, _ktx_mem_loader_func);
}

Error Image::load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale) {
	ERR_FAIL_NULL_V_MSG(_svg_scalable_mem_loader_func, ERR_UNAVAILABLE, "The SVG module isn't enabled. Recompile the Zalvo editor or export template binary with the `module_svg_enabled=yes` SCons option.");
	const int buffer_size = (int)p_array.size();
	ERR_FAIL_COND_V(buffer_size == 0, ERR_INVALID_PARAMETER);

	Ref<Image> image = _svg_scalable_mem_loader_func(p_array.ptr(), buffer_size, p_scale);
	ERR_FAIL_COND_V(image.is_null(), ERR_PARSE_ERROR);

	copy_internals_from(image);
	return OK;
}

Error Image::load_svg_from_string(const String &p_svg_str, float p_scale) {
	const CharString utf8 = p_svg_str.utf8();
	Vector<uint8_t> buffer;
	buffer.resize(utf8.length());
	if (utf8.length() > 0) {
		memcpy(buffer.ptrw(), utf8.get_data(), utf8.length());
	}
	return load_svg_from_buffer(buffer, p_scale);
}

Image::Image(const uint8_t *p_mem_png_jpg, int p_len) {
	width = 0;
	height = 0;
	mipmaps = false;
	format = FORMAT_L8;

	if (png_load_hook) {
		copy_internals_from(png_load_hook(p_mem_png_jpg, p_len));
		if (!data.is_empty()) {
			return;
		}
	}
	if (jpg_load_hook) {
		copy_internals_from(jpg_load_hook(p_mem_png_jpg, p_len));
		if (!data.is_empty()) {
			return;
		}
	}
	if (webp_load_hook) {
		copy_internals_from(webp_load_hook(p_mem_png_jpg, p_len));
	}
}

Ref<Image> Image::_self_ref() const {
	if (is_referenced()) {
		return Ref<Image>(const_cast<Image *>(this));
	}
	Ref<Image> copy;
	copy.instantiate();
	copy->_copy_internals_from(*this);
	return copy;
}

Error Image::load(const String &p_path) {
	const String path = ResourceUID::ensure_path(p_path);
	if (is_referenced()) {
		return ImageLoader::load_image(path, Ref<Image>(this));
	}
	Ref<Image> target = _self_ref();
	const Error err = ImageLoader::load_image(path, target);
	_copy_internals_from(*target.ptr());
	return err;
}

Ref<Image> Image::load_from_file(const String &p_path) {
	Ref<Image> image;
	image.instantiate();
	const Error err = ImageLoader::load_image(ResourceUID::ensure_path(p_path), image);
	if (err != OK) {
		ERR_FAIL_V_MSG(Ref<Image>(), vformat("Failed to load image. Error %d", (int)err));
	}
	return image;
}

// Savers hand the slot a reference of their own to this Image.
#define IMAGE_SELF_REF _self_ref()

Error Image::save_png(const String &p_path) const {
	if (png_save_hook == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return png_save_hook(p_path, IMAGE_SELF_REF);
}

Vector<uint8_t> Image::save_png_to_buffer() const {
	if (png_save_buffer_hook == nullptr) {
		return Vector<uint8_t>();
	}
	return png_save_buffer_hook(IMAGE_SELF_REF);
}

Error Image::save_jpg(const String &p_path, float p_quality) const {
	if (jpg_save_hook == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return jpg_save_hook(p_path, IMAGE_SELF_REF, p_quality);
}

Vector<uint8_t> Image::save_jpg_to_buffer(float p_quality) const {
	if (jpg_save_buffer_hook == nullptr) {
		return Vector<uint8_t>();
	}
	return jpg_save_buffer_hook(IMAGE_SELF_REF, p_quality);
}

Error Image::save_exr(const String &p_path, bool p_grayscale) const {
	if (exr_save_hook == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return exr_save_hook(p_path, IMAGE_SELF_REF, p_grayscale);
}

Vector<uint8_t> Image::save_exr_to_buffer(bool p_grayscale) const {
	if (exr_save_buffer_hook == nullptr) {
		return Vector<uint8_t>();
	}
	return exr_save_buffer_hook(IMAGE_SELF_REF, p_grayscale);
}

Error Image::save_dds(const String &p_path) const {
	if (dds_save_hook == nullptr) {
		return ERR_UNAVAILABLE;
	}
	return dds_save_hook(p_path, IMAGE_SELF_REF);
}

Vector<uint8_t> Image::save_dds_to_buffer() const {
	if (dds_save_buffer_hook == nullptr) {
		return Vector<uint8_t>();
	}
	return dds_save_buffer_hook(IMAGE_SELF_REF);
}

// NaN fails both comparisons and so counts as out of range.
static _FORCE_INLINE_ bool _webp_quality_valid(float p_quality) {
	return p_quality >= 0.0f && p_quality <= 1.0f;
}

Error Image::save_webp(const String &p_path, const bool p_lossy, const float p_quality) const {
	if (webp_save_hook == nullptr) {
		return ERR_UNAVAILABLE;
	}
	if (p_lossy && !_webp_quality_valid(p_quality)) {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	}
	return webp_save_hook(p_path, IMAGE_SELF_REF, p_lossy, p_quality);
}

Vector<uint8_t> Image::save_webp_to_buffer(const bool p_lossy, const float p_quality) const {
	if (webp_save_buffer_hook == nullptr) {
		return Vector<uint8_t>();
	}
	if (p_lossy && !_webp_quality_valid(p_quality)) {
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("The WebP lossy quality was set to %f, which is not valid. WebP lossy quality must be between 0.0 and 1.0 (inclusive).", p_quality));
	}
	return webp_save_buffer_hook(IMAGE_SELF_REF, p_lossy, p_quality);
}

#undef IMAGE_SELF_REF

/* Script interface */

void Image::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Image::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Image::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Image::_get_size_bind);
	ClassDB::bind_method(D_METHOD("has_mipmaps"), &Image::has_mipmaps);
	ClassDB::bind_method(D_METHOD("get_format"), &Image::get_format);
	ClassDB::bind_method(D_METHOD("get_data"), &Image::get_data);
	ClassDB::bind_method(D_METHOD("get_data_size"), &Image::get_data_size);

	ClassDB::bind_method(D_METHOD("convert"), &Image::convert);

	ClassDB::bind_method(D_METHOD("get_mipmap_count"), &Image::get_mipmap_count);
	ClassDB::bind_method(D_METHOD("get_mipmap_offset"), &Image::get_mipmap_offset);

	ClassDB::bind_method(D_METHOD("resize_to_po2"), &Image::resize_to_po2, DEFVAL(false), DEFVAL((int)INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("resize"), &Image::resize, DEFVAL((int)INTERPOLATE_BILINEAR));
	ClassDB::bind_method(D_METHOD("shrink_x2"), &Image::shrink_x2);

	ClassDB::bind_method(D_METHOD("crop"), &Image::crop);
	ClassDB::bind_method(D_METHOD("flip_x"), &Image::flip_x);
	ClassDB::bind_method(D_METHOD("flip_y"), &Image::flip_y);
	ClassDB::bind_method(D_METHOD("generate_mipmaps"), &Image::generate_mipmaps, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("clear_mipmaps"), &Image::clear_mipmaps);

	const StringName cls = get_class_static();
	ClassDB::bind_static_method(cls, D_METHOD("create"), &Image::create);
	ClassDB::bind_static_method(cls, D_METHOD("create_empty"), &Image::create_empty);
	ClassDB::bind_static_method(cls, D_METHOD("create_from_data"), &Image::create_from_data);
	ClassDB::bind_method(D_METHOD("set_data"), &Image::set_data);

	ClassDB::bind_method(D_METHOD("is_empty"), &Image::is_empty);

	ClassDB::bind_method(D_METHOD("load"), &Image::load);
	ClassDB::bind_static_method(cls, D_METHOD("load_from_file"), &Image::load_from_file);
	ClassDB::bind_method(D_METHOD("save_png"), &Image::save_png);
	ClassDB::bind_method(D_METHOD("save_png_to_buffer"), &Image::save_png_to_buffer);
	ClassDB::bind_method(D_METHOD("save_jpg"), &Image::save_jpg, DEFVAL(0.75));
	ClassDB::bind_method(D_METHOD("save_jpg_to_buffer"), &Image::save_jpg_to_buffer, DEFVAL(0.75));
	ClassDB::bind_method(D_METHOD("save_exr"), &Image::save_exr, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("save_exr_to_buffer"), &Image::save_exr_to_buffer, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("save_dds"), &Image::save_dds);
	ClassDB::bind_method(D_METHOD("save_dds_to_buffer"), &Image::save_dds_to_buffer);
	ClassDB::bind_method(D_METHOD("save_webp"), &Image::save_webp, DEFVAL(false), DEFVAL(0.75f));
	ClassDB::bind_method(D_METHOD("save_webp_to_buffer"), &Image::save_webp_to_buffer, DEFVAL(false), DEFVAL(0.75f));

	ClassDB::bind_method(D_METHOD("detect_alpha"), &Image::detect_alpha);
	ClassDB::bind_method(D_METHOD("is_invisible"), &Image::is_invisible);

	ClassDB::bind_method(D_METHOD("detect_used_channels"), &Image::detect_used_channels, DEFVAL((int)COMPRESS_SOURCE_GENERIC));
	ClassDB::bind_method(D_METHOD("compress"), &Image::compress, DEFVAL((int)COMPRESS_SOURCE_GENERIC), DEFVAL((int)ASTC_FORMAT_4x4));
	ClassDB::bind_method(D_METHOD("compress_from_channels"), &Image::compress_from_channels, DEFVAL((int)ASTC_FORMAT_4x4));
	ClassDB::bind_method(D_METHOD("decompress"), &Image::decompress);
	ClassDB::bind_method(D_METHOD("is_compressed"), &Image::is_compressed);

	ClassDB::bind_method(D_METHOD("rotate_90"), &Image::_rotate_90_bind);
	ClassDB::bind_method(D_METHOD("rotate_180"), &Image::rotate_180);

	ClassDB::bind_method(D_METHOD("fix_alpha_edges"), &Image::fix_alpha_edges);
	ClassDB::bind_method(D_METHOD("premultiply_alpha"), &Image::premultiply_alpha);
	ClassDB::bind_method(D_METHOD("srgb_to_linear"), &Image::srgb_to_linear);
	ClassDB::bind_method(D_METHOD("linear_to_srgb"), &Image::linear_to_srgb);
	ClassDB::bind_method(D_METHOD("normal_map_to_xy"), &Image::normal_map_to_xy);
	ClassDB::bind_method(D_METHOD("rgbe_to_srgb"), &Image::rgbe_to_srgb);
	ClassDB::bind_method(D_METHOD("bump_map_to_normal_map"), &Image::bump_map_to_normal_map, DEFVAL(1.0));

	ClassDB::bind_method(D_METHOD("compute_image_metrics"), &Image::compute_image_metrics);

	ClassDB::bind_method(D_METHOD("blit_rect"), &Image::blit_rect);
	ClassDB::bind_method(D_METHOD("blit_rect_mask"), &Image::blit_rect_mask);
	ClassDB::bind_method(D_METHOD("blend_rect"), &Image::blend_rect);
	ClassDB::bind_method(D_METHOD("blend_rect_mask"), &Image::blend_rect_mask);
	ClassDB::bind_method(D_METHOD("fill"), &Image::fill);
	ClassDB::bind_method(D_METHOD("fill_rect"), &Image::fill_rect);

	ClassDB::bind_method(D_METHOD("get_used_rect"), &Image::get_used_rect);
	ClassDB::bind_method(D_METHOD("get_region"), &Image::get_region);

	ClassDB::bind_method(D_METHOD("copy_from"), &Image::copy_internals_from);

	ClassDB::bind_method(D_METHOD("_set_data"), &Image::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &Image::_get_data);

	ClassDB::bind_method(D_METHOD("get_pixelv"), &Image::get_pixelv);
	ClassDB::bind_method(D_METHOD("get_pixel"), &Image::get_pixel);
	ClassDB::bind_method(D_METHOD("set_pixelv"), &Image::set_pixelv);
	ClassDB::bind_method(D_METHOD("set_pixel"), &Image::set_pixel);

	ClassDB::bind_method(D_METHOD("adjust_bcs"), &Image::adjust_bcs);

	ClassDB::bind_method(D_METHOD("load_png_from_buffer"), &Image::load_png_from_buffer);
	ClassDB::bind_method(D_METHOD("load_jpg_from_buffer"), &Image::load_jpg_from_buffer);
	ClassDB::bind_method(D_METHOD("load_webp_from_buffer"), &Image::load_webp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_tga_from_buffer"), &Image::load_tga_from_buffer);
	ClassDB::bind_method(D_METHOD("load_bmp_from_buffer"), &Image::load_bmp_from_buffer);
	ClassDB::bind_method(D_METHOD("load_ktx_from_buffer"), &Image::load_ktx_from_buffer);
	ClassDB::bind_method(D_METHOD("load_dds_from_buffer"), &Image::load_dds_from_buffer);

	ClassDB::bind_method(D_METHOD("load_svg_from_buffer"), &Image::load_svg_from_buffer, DEFVAL(1.0));
	ClassDB::bind_method(D_METHOD("load_svg_from_string"), &Image::load_svg_from_string, DEFVAL(1.0));

	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data", "_get_data");

	ClassDB::bind_integer_constant(cls, StringName(), "MAX_WIDTH", MAX_WIDTH);
	ClassDB::bind_integer_constant(cls, StringName(), "MAX_HEIGHT", MAX_HEIGHT);

	static const char *const format_constant_names[FORMAT_MAX + 1] = {
		"FORMAT_L8", "FORMAT_LA8", "FORMAT_R8", "FORMAT_RG8", "FORMAT_RGB8", "FORMAT_RGBA8",
		"FORMAT_RGBA4444", "FORMAT_RGB565", "FORMAT_RF", "FORMAT_RGF", "FORMAT_RGBF", "FORMAT_RGBAF",
		"FORMAT_RH", "FORMAT_RGH", "FORMAT_RGBH", "FORMAT_RGBAH", "FORMAT_RGBE9995",
		"FORMAT_DXT1", "FORMAT_DXT3", "FORMAT_DXT5", "FORMAT_RGTC_R", "FORMAT_RGTC_RG",
		"FORMAT_BPTC_RGBA", "FORMAT_BPTC_RGBF", "FORMAT_BPTC_RGBFU", "FORMAT_ETC",
		"FORMAT_ETC2_R11", "FORMAT_ETC2_R11S", "FORMAT_ETC2_RG11", "FORMAT_ETC2_RG11S",
		"FORMAT_ETC2_RGB8", "FORMAT_ETC2_RGBA8", "FORMAT_ETC2_RGB8A1", "FORMAT_ETC2_RA_AS_RG",
		"FORMAT_DXT5_RA_AS_RG", "FORMAT_ASTC_4x4", "FORMAT_ASTC_4x4_HDR", "FORMAT_ASTC_8x8",
		"FORMAT_ASTC_8x8_HDR", "FORMAT_MAX"
	};
	const StringName format_enum = "Format";
	for (int i = 0; i <= FORMAT_MAX; i++) {
		ClassDB::bind_integer_constant(cls, format_enum, format_constant_names[i], i);
	}

	const StringName interpolation_enum = "Interpolation";
	ClassDB::bind_integer_constant(cls, interpolation_enum, "INTERPOLATE_NEAREST", INTERPOLATE_NEAREST);
	ClassDB::bind_integer_constant(cls, interpolation_enum, "INTERPOLATE_BILINEAR", INTERPOLATE_BILINEAR);
	ClassDB::bind_integer_constant(cls, interpolation_enum, "INTERPOLATE_CUBIC", INTERPOLATE_CUBIC);
	ClassDB::bind_integer_constant(cls, interpolation_enum, "INTERPOLATE_TRILINEAR", INTERPOLATE_TRILINEAR);
	ClassDB::bind_integer_constant(cls, interpolation_enum, "INTERPOLATE_LANCZOS", INTERPOLATE_LANCZOS);

	const StringName alpha_enum = "AlphaMode";
	ClassDB::bind_integer_constant(cls, alpha_enum, "ALPHA_NONE", ALPHA_NONE);
	ClassDB::bind_integer_constant(cls, alpha_enum, "ALPHA_BIT", ALPHA_BIT);
	ClassDB::bind_integer_constant(cls, alpha_enum, "ALPHA_BLEND", ALPHA_BLEND);

	const StringName compress_enum = "CompressMode";
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_S3TC", COMPRESS_S3TC);
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_ETC", COMPRESS_ETC);
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_ETC2", COMPRESS_ETC2);
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_BPTC", COMPRESS_BPTC);
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_ASTC", COMPRESS_ASTC);
	ClassDB::bind_integer_constant(cls, compress_enum, "COMPRESS_MAX", COMPRESS_MAX);

	const StringName channels_enum = "UsedChannels";
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_L", USED_CHANNELS_L);
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_LA", USED_CHANNELS_LA);
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_R", USED_CHANNELS_R);
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_RG", USED_CHANNELS_RG);
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_RGB", USED_CHANNELS_RGB);
	ClassDB::bind_integer_constant(cls, channels_enum, "USED_CHANNELS_RGBA", USED_CHANNELS_RGBA);

	const StringName source_enum = "CompressSource";
	ClassDB::bind_integer_constant(cls, source_enum, "COMPRESS_SOURCE_GENERIC", COMPRESS_SOURCE_GENERIC);
	ClassDB::bind_integer_constant(cls, source_enum, "COMPRESS_SOURCE_SRGB", COMPRESS_SOURCE_SRGB);
	ClassDB::bind_integer_constant(cls, source_enum, "COMPRESS_SOURCE_NORMAL", COMPRESS_SOURCE_NORMAL);

	const StringName astc_enum = "ASTCFormat";
	ClassDB::bind_integer_constant(cls, astc_enum, "ASTC_FORMAT_4x4", ASTC_FORMAT_4x4);
	ClassDB::bind_integer_constant(cls, astc_enum, "ASTC_FORMAT_8x8", ASTC_FORMAT_8x8);
}
