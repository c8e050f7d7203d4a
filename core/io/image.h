#pragma once

// A raster in main memory: one picture in one of the pixel formats below, optionally
// followed by its complete mipmap chain, held in one copy-on-write byte vector.
// Codec modules plug into the class through the static function slots; an empty slot
// is a supported configuration and every operation built on it degrades gracefully.

#include "core/error/error_list.h"
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

#include <cstring>

class Image : public Resource {
	ZVCLASS(Image, Resource);

public:
	enum {
		MAX_WIDTH = (1 << 24), // Keeps pixel offsets of one row inside 32 bits for any format.
		MAX_HEIGHT = (1 << 24),
		MAX_PIXELS = 268435456,
	};

	enum Format {
		FORMAT_L8, // Luminance.
		FORMAT_LA8, // Luminance and alpha.
		FORMAT_R8,
		FORMAT_RG8,
		FORMAT_RGB8,
		FORMAT_RGBA8,
		FORMAT_RGBA4444,
		FORMAT_RGB565,
		FORMAT_RF, // 32-bit floats.
		FORMAT_RGF,
		FORMAT_RGBF,
		FORMAT_RGBAF,
		FORMAT_RH, // 16-bit half floats.
		FORMAT_RGH,
		FORMAT_RGBH,
		FORMAT_RGBAH,
		FORMAT_RGBE9995,
		FORMAT_DXT1, // Block-compressed formats from here on.
		FORMAT_DXT3,
		FORMAT_DXT5,
		FORMAT_RGTC_R,
		FORMAT_RGTC_RG,
		FORMAT_BPTC_RGBA,
		FORMAT_BPTC_RGBF,
		FORMAT_BPTC_RGBFU,
		FORMAT_ETC,
		FORMAT_ETC2_R11,
		FORMAT_ETC2_R11S,
		FORMAT_ETC2_RG11,
		FORMAT_ETC2_RG11S,
		FORMAT_ETC2_RGB8,
		FORMAT_ETC2_RGBA8,
		FORMAT_ETC2_RGB8A1,
		FORMAT_ETC2_RA_AS_RG,
		FORMAT_DXT5_RA_AS_RG,
		FORMAT_ASTC_4x4,
		FORMAT_ASTC_4x4_HDR,
		FORMAT_ASTC_8x8,
		FORMAT_ASTC_8x8_HDR,
		FORMAT_MAX
	};

	enum Interpolation {
		INTERPOLATE_NEAREST,
		INTERPOLATE_BILINEAR,
		INTERPOLATE_CUBIC,
		INTERPOLATE_TRILINEAR,
		INTERPOLATE_LANCZOS,
	};

	enum AlphaMode {
		ALPHA_NONE,
		ALPHA_BIT,
		ALPHA_BLEND
	};

	enum CompressMode {
		COMPRESS_S3TC,
		COMPRESS_ETC,
		COMPRESS_ETC2,
		COMPRESS_BPTC,
		COMPRESS_ASTC,
		COMPRESS_MAX,
	};

	enum CompressSource {
		COMPRESS_SOURCE_GENERIC,
		COMPRESS_SOURCE_SRGB,
		COMPRESS_SOURCE_NORMAL,
		COMPRESS_SOURCE_MAX,
	};

	enum UsedChannels {
		USED_CHANNELS_L,
		USED_CHANNELS_LA,
		USED_CHANNELS_R,
		USED_CHANNELS_RG,
		USED_CHANNELS_RGB,
		USED_CHANNELS_RGBA,
	};

	enum ASTCFormat {
		ASTC_FORMAT_4x4,
		ASTC_FORMAT_8x8,
	};

	enum SliceCheck {
		VALIDATE_3D_OK,
		VALIDATE_3D_EMPTY_IMAGE,
		VALIDATE_3D_MISSING_IMAGES,
		VALIDATE_3D_TOO_MANY_IMAGES,
		VALIDATE_3D_SIZE_MISMATCH,
		VALIDATE_3D_FORMAT_MISMATCH,
		VALIDATE_3D_HAS_MIPMAPS,
	};

	// Codec slots. Sizes are 32-bit signed; -1 lets a decoder find the end of the
	// stream from its own structure (built-in data compiled into the program).
	typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_data, int p_size);
	typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_data, int p_size, float p_scale);

	typedef Error (*SaveFunc)(const String &p_path, const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*SaveBufferFunc)(const Ref<Image> &p_img);
	typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
	typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
	typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, const bool p_lossy, const float p_quality);
	typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, const bool p_lossy, const float p_quality);
	typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
	typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);

	typedef Vector<uint8_t> (*PackFunc)(const Ref<Image> &p_img);
	typedef Vector<uint8_t> (*LossyPackFunc)(const Ref<Image> &p_img, float p_quality);
	typedef Ref<Image> (*UnpackFunc)(const Vector<uint8_t> &p_buffer);
	typedef Ref<Image> (*UnpackPtrFunc)(const uint8_t *p_data, int p_size);

	// Compressors replace the image's format and data in place.
	typedef void (*CompressChannelsFunc)(Image *p_image, UsedChannels p_channels);
	typedef void (*CompressFunc)(Image *p_image);
	typedef void (*CompressASTCFunc)(Image *p_image, ASTCFormat p_format);
	typedef Error (*CompressGPUFunc)(Image *p_image, UsedChannels p_channels);
	typedef void (*DecompressFunc)(Image *p_image);

	// Memory loaders.
	static ImageMemLoadFunc png_load_hook;
	static ImageMemLoadFunc jpg_load_hook;
	static ImageMemLoadFunc webp_load_hook;
	static ImageMemLoadFunc _bmp_mem_loader_func;
	static ImageMemLoadFunc _tga_mem_loader_func;
	static ImageMemLoadFunc _dds_mem_loader_func;
	static ImageMemLoadFunc _ktx_mem_loader_func;
	static ScalableImageMemLoadFunc _svg_scalable_mem_loader_func;

	// Packers and unpackers of the compact forms inside texture resources.
	static PackFunc png_pack_hook;
	static UnpackPtrFunc png_unpack_hook;
	static UnpackFunc png_unpack_vector_hook;
	static PackFunc webp_lossless_pack_hook;
	static LossyPackFunc webp_lossy_pack_hook;
	static UnpackFunc webp_unpack_hook;
	static UnpackFunc basis_universal_unpacker;
	static UnpackPtrFunc basis_universal_unpacker_ptr;

	// Savers.
	static SaveFunc png_save_hook;
	static SaveBufferFunc png_save_buffer_hook;
	static SaveJPGFunc jpg_save_hook;
	static SaveJPGBufferFunc jpg_save_buffer_hook;
	static SaveWebPFunc webp_save_hook;
	static SaveWebPBufferFunc webp_save_buffer_hook;
	static SaveFunc dds_save_hook;
	static SaveBufferFunc dds_save_buffer_hook;
	static SaveEXRFunc exr_save_hook;
	static SaveEXRBufferFunc exr_save_buffer_hook;

	// Block compressors (nothing in the run-time fills these) and decompressors.
	static CompressChannelsFunc _image_compress_bc_func;
	static CompressFunc _image_compress_etc1_func;
	static CompressChannelsFunc _image_compress_etc2_func;
	static CompressChannelsFunc _image_compress_bptc_func;
	static CompressASTCFunc _image_compress_astc_func;
	static CompressGPUFunc _image_compress_bc_gpu_func;
	static CompressGPUFunc _image_compress_bptc_gpu_func;

	static DecompressFunc _image_decompress_bc_func;
	static DecompressFunc _image_decompress_bptc_func;
	static DecompressFunc _image_decompress_etc1_func;
	static DecompressFunc _image_decompress_etc2_func;
	static DecompressFunc _image_decompress_astc_func;

private:
	Format format = FORMAT_L8;
	Vector<uint8_t> data;
	int width = 0;
	int height = 0;
	bool mipmaps = false;

	void _copy_internals_from(const Image &p_image) {
		format = p_image.format;
		width = p_image.width;
		height = p_image.height;
		mipmaps = p_image.mipmaps;
		data = p_image.data;
	}

	Error _load_from_buffer(const Vector<uint8_t> &p_array, ImageMemLoadFunc p_loader);
	// A reference for the codec slots. An Image that no reference owns yet (one on the
	// stack) is represented by a shallow copy, so the temporary reference never frees it.
	Ref<Image> _self_ref() const;

	void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
	Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;

	Vector2i _get_size_bind() const { return get_size(); }
	void _rotate_90_bind(ClockDirection p_direction) { rotate_90(p_direction); }

protected:
	static void _bind_methods();

public:
	// Exact binary16 to binary32 conversion (subnormals normalised, infinities and NaNs kept).
	static _FORCE_INLINE_ float half_to_float(uint16_t p_half) {
		const uint32_t sign = uint32_t(p_half & 0x8000u) << 16;
		uint32_t exponent = (p_half >> 10) & 0x1Fu;
		uint32_t mantissa = p_half & 0x3FFu;
		uint32_t bits;
		if (exponent == 0) {
			if (mantissa == 0) {
				bits = sign;
			} else {
				exponent = 113;
				while (!(mantissa & 0x400u)) {
					mantissa <<= 1;
					exponent--;
				}
				bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
			}
		} else if (exponent == 31) {
			bits = sign | 0x7F800000u | (mantissa << 13);
		} else {
			bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
		}
		float f;
		memcpy(&f, &bits, sizeof(f));
		return f;
	}

	// Truncating binary32 to binary16: no rounding and no subnormals, which keeps
	// stored halves identical across every writer of the engine.
	static _FORCE_INLINE_ uint16_t float_to_half(float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, sizeof(bits));
		const uint32_t sign = bits >> 31;
		const uint32_t exponent = (bits >> 23) & 0xFFu;
		const uint32_t mantissa = bits & 0x7FFFFFu;
		if (exponent >= 143) {
			return uint16_t((sign << 15) | 0x7C00u | ((exponent == 255 && mantissa != 0) ? 0x3FFu : 0u));
		}
		if (exponent <= 112) {
			return 0;
		}
		return uint16_t((sign << 15) | ((exponent - 112) << 10) | (mantissa >> 13));
	}

	// Shared-exponent encoding of the RGBE9995 format; alpha is not stored.
	static uint32_t encode_rgbe9995(float p_r, float p_g, float p_b);

	// Chain measure shared by the static size functions: sums the level sizes up to
	// and including p_mipmaps (the whole chain down to 1 x 1 when negative).
	static int64_t measure_mipmap_chain(int p_width, int p_height, Format p_format, int p_mipmaps, int *r_levels = nullptr, int *r_width = nullptr, int *r_height = nullptr);

	/* Queries */

	int get_width() const { return width; }
	int get_height() const { return height; }
	Size2i get_size() const { return Size2i(width, height); }
	bool has_mipmaps() const { return mipmaps; }
	Format get_format() const { return format; }
	bool is_empty() const { return data.is_empty(); }
	bool is_compressed() const { return is_format_compressed(format); }
	bool has_power_of_two_size() const;
	Vector<uint8_t> get_data() const { return data; }
	int64_t get_data_size() const { return data.size(); }
	const uint8_t *ptr() const { return data.ptr(); }
	uint8_t *ptrw() { return data.ptrw(); }

	int get_mipmap_count() const;
	int64_t get_mipmap_offset(int p_mipmap) const;
	void get_mipmap_range(int p_mipmap, int64_t &r_ofs, int64_t &r_size) const;
	void get_mipmap_range_and_dimensions(int p_mipmap, int64_t &r_ofs, int64_t &r_size, int &r_w, int &r_h) const;

	/* Per-format tables and size functions */

	static int get_format_bytes_per_pixel(Format p_format);
	static int get_format_pixel_size(Format p_format) { return get_format_bytes_per_pixel(p_format); }
	static int get_format_size_shift(Format p_format);
	static int get_format_block_dimension(Format p_format);
	static void get_format_minimum_dimensions(Format p_format, int &r_w, int &r_h);
	static uint32_t get_format_component_mask(Format p_format);
	static String get_format_name(Format p_format);
	static bool is_format_compressed(Format p_format) { return p_format > FORMAT_RGBE9995; }

	static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
	static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
	static int64_t get_level_offset(int p_width, int p_height, Format p_format, int p_mipmap);
	static int64_t get_level_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap, int &r_width, int &r_height);

	static bool has_decompressor_for(const String &p_family);

	static SliceCheck check_3d_slices(Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const Vector<Ref<Image>> &p_images);
	static String get_3d_check_text(SliceCheck p_result);

	/* Initialisation */

	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	// Parses X PixMap text: a table of NUL-terminated lines (header, colours, pixel rows).
	void initialize_data(const char **p_xpm);

	void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

	static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	static Ref<Image> create(int p_width, int p_height, bool p_use_mipmaps, Format p_format) { return create_empty(p_width, p_height, p_use_mipmaps, p_format); }
	static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

	void copy_internals_from(const Ref<Image> &p_src);

	virtual Ref<Resource> _duplicate(const DuplicationOptions &p_params) const override;

	Dictionary _get_data() const;
	void _set_data(const Dictionary &p_data);

	/* Pixel access and conversion */

	Color get_pixel(int p_x, int p_y) const;
	Color get_pixelv(const Point2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
	void set_pixel(int p_x, int p_y, const Color &p_color);
	void set_pixelv(const Point2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }

	void convert(Format p_new_format);
	void convert_rgba8_to_bgra8();
	void convert_ra_rgba8_to_rg();
	void convert_rg_to_ra_rgba8();
	Ref<Image> get_mipmap_image(int p_mipmap) const;
	void clear_pixels();

	/* Resizing and transforms */

	void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
	void shrink_x2();
	void crop(int p_width, int p_height);
	void crop_from_point(int p_x, int p_y, int p_width, int p_height);
	void rotate_90(ClockDirection p_direction);
	void rotate_180();
	void flip_x();
	void flip_y();
	void clear_mipmaps();
	void normalize_normals();

	/* Mipmaps */

	Error generate_mipmaps(bool p_renormalize = false);
	Error generate_mipmap_roughness(int p_roughness_channel, const Ref<Image> &p_normal_map);

	/* Colour and compositing */

	void fill(const Color &p_color);
	void fill_rect(const Rect2i &p_rect, const Color &p_color);
	void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Point2i &p_dest);
	void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect, const Point2i &p_dest);
	Ref<Image> get_region(const Rect2i &p_region) const;
	void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
	void srgb_to_linear();
	void linear_to_srgb();
	Ref<Image> rgbe_to_srgb();
	void premultiply_alpha();
	void fix_alpha_edges();
	void normal_map_to_xy();
	void bump_map_to_normal_map(float p_bump_scale = 1.0);

	/* Analysis */

	AlphaMode detect_alpha() const;
	bool is_invisible() const;
	bool detect_signed(bool p_include_mipmaps) const;
	Rect2i get_used_rect() const;
	Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);
	void reduce_to_used_channels();

	/* Compression */

	Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
	UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
	Error decompress();

	/* Codecs */

	Error load(const String &p_path);
	static Ref<Image> load_from_file(const String &p_path);

	Error save_png(const String &p_path) const;
	Error save_jpg(const String &p_path, float p_quality = 0.75) const;
	Error save_exr(const String &p_path, bool p_grayscale = false) const;
	Error save_dds(const String &p_path) const;
	Error save_webp(const String &p_path, const bool p_lossy = false, const float p_quality = 0.75f) const;
	Vector<uint8_t> save_png_to_buffer() const;
	Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
	Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
	Vector<uint8_t> save_dds_to_buffer() const;
	Vector<uint8_t> save_webp_to_buffer(const bool p_lossy = false, const float p_quality = 0.75f) const;

	Error load_png_from_buffer(const Vector<uint8_t> &p_array);
	Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
	Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
	Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
	Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
	Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
	Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
	Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);

	/* Construction */

	Image() {}
	Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
	Image(int p_width, int p_height, bool p_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
	explicit Image(const char **p_xpm);
	// Tries the PNG, JPEG and WebP memory loaders in turn.
	explicit Image(const uint8_t *p_mem_png_jpg, int p_len = -1);

	~Image() {}
};
