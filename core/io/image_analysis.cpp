// Channel detection, the compression slots and the read-only analysis of Image:
// alpha, invisibility, signed values, the used rectangle, difference metrics and the
// roughness adjustment of mipmaps from a normal map.

#include "core/io/image.h"

#include "core/config/project_settings.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cmath>

/* Compression */

Error Image::compress(CompressMode p_mode, CompressSource p_source, ASTCFormat p_astc_format) {
	ERR_FAIL_INDEX_V_MSG(p_mode, COMPRESS_MAX, ERR_INVALID_PARAMETER, "Invalid compress mode.");
	ERR_FAIL_INDEX_V_MSG(p_source, COMPRESS_SOURCE_MAX, ERR_INVALID_PARAMETER, "Invalid compress source.");
	return compress_from_channels(p_mode, detect_used_channels(p_source), p_astc_format);
}

// The setting is defined by the rendering server; without it (no rendering server
// yet, or no settings at all) its documented default applies.
static bool _compress_with_gpu() {
	static const char *setting = "rendering/textures/vram_compression/compress_with_gpu";
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps == nullptr || !ps->has_setting(setting)) {
		return true;
	}
	return ps->get_setting_with_override(setting).booleanize();
}

Error Image::compress_from_channels(CompressMode p_mode, UsedChannels p_channels, ASTCFormat p_astc_format) {
	ERR_FAIL_COND_V(data.is_empty(), ERR_INVALID_DATA);

	if (_compress_with_gpu()) {
		if (p_mode == COMPRESS_S3TC && _image_compress_bc_gpu_func) {
			if (_image_compress_bc_gpu_func(this, p_channels) == OK) {
				return OK;
			}
		} else if (p_mode == COMPRESS_BPTC && format >= FORMAT_RF && format <= FORMAT_RGBE9995 && _image_compress_bptc_gpu_func) {
			if (_image_compress_bptc_gpu_func(this, p_channels) == OK) {
				return OK;
			}
		}
	}

	switch (p_mode) {
		case COMPRESS_S3TC: {
			ERR_FAIL_NULL_V(_image_compress_bc_func, ERR_UNAVAILABLE);
			_image_compress_bc_func(this, p_channels);
		} break;
		case COMPRESS_ETC: {
			ERR_FAIL_NULL_V(_image_compress_etc1_func, ERR_UNAVAILABLE);
			_image_compress_etc1_func(this);
		} break;
		case COMPRESS_ETC2: {
			ERR_FAIL_NULL_V(_image_compress_etc2_func, ERR_UNAVAILABLE);
			_image_compress_etc2_func(this, p_channels);
		} break;
		case COMPRESS_BPTC: {
			ERR_FAIL_NULL_V(_image_compress_bptc_func, ERR_UNAVAILABLE);
			_image_compress_bptc_func(this, p_channels);
		} break;
		case COMPRESS_ASTC: {
			ERR_FAIL_NULL_V(_image_compress_astc_func, ERR_UNAVAILABLE);
			_image_compress_astc_func(this, p_astc_format);
		} break;
		default: {
			ERR_FAIL_V(ERR_INVALID_PARAMETER);
		} break;
	}
	return OK;
}

Image::UsedChannels Image::detect_used_channels(CompressSource p_source) const {
	ERR_FAIL_COND_V(data.is_empty(), USED_CHANNELS_RGBA);
	ERR_FAIL_COND_V(is_compressed(), USED_CHANNELS_RGBA);

	if (p_source == COMPRESS_SOURCE_NORMAL) {
		return USED_CHANNELS_RG;
	}
	if (format == FORMAT_L8) {
		return USED_CHANNELS_L;
	}
	if (format == FORMAT_R8 || format == FORMAT_RF || format == FORMAT_RH) {
		return USED_CHANNELS_R;
	}

	// Formats whose alpha can still decide the answer once the colour is settled.
	const bool alpha_format = format == FORMAT_RGBA8 || format == FORMAT_RGBA4444 || format == FORMAT_RGBAF || format == FORMAT_RGBAH;

	bool r = false;
	bool g = false;
	bool b = false;
	bool a = false;
	bool c = false;

	const uint8_t *src = data.ptr();
	const uint32_t pixels = uint32_t(width) * uint32_t(height);
	for (uint32_t i = 0; i < pixels; i++) {
		const Color col = _get_color_at_ofs(src, i);
		if (double(col.r) > 0.001) {
			r = true;
		}
		if (double(col.g) > 0.001) {
			g = true;
		}
		if (double(col.b) > 0.001) {
			b = true;
		}
		if (double(col.a) < 0.999) {
			a = true;
		}
		if (!(col.r == col.g) || !(col.r == col.b) || !(col.g == col.b)) {
			c = true;
		}
		if (r && g && b && c) {
			if (!alpha_format) {
				return a ? USED_CHANNELS_RGBA : USED_CHANNELS_RGB;
			}
			if (a) {
				return USED_CHANNELS_RGBA;
			}
		}
	}

	if (!c) {
		return a ? USED_CHANNELS_LA : USED_CHANNELS_L;
	}
	if (a) {
		return USED_CHANNELS_RGBA;
	}
	if (b || p_source == COMPRESS_SOURCE_SRGB) {
		return USED_CHANNELS_RGB;
	}
	if (g) {
		return USED_CHANNELS_RG;
	}
	return USED_CHANNELS_R;
}

Error Image::decompress() {
	DecompressFunc func = nullptr;
	if ((format >= FORMAT_DXT1 && format <= FORMAT_RGTC_RG) || format == FORMAT_DXT5_RA_AS_RG) {
		func = _image_decompress_bc_func;
	} else if (format >= FORMAT_BPTC_RGBA && format <= FORMAT_BPTC_RGBFU) {
		func = _image_decompress_bptc_func;
	} else if (format == FORMAT_ETC) {
		func = _image_decompress_etc1_func;
	} else if (format >= FORMAT_ETC2_R11 && format <= FORMAT_ETC2_RA_AS_RG) {
		func = _image_decompress_etc2_func;
	} else if (format >= FORMAT_ASTC_4x4 && format <= FORMAT_ASTC_8x8_HDR) {
		func = _image_decompress_astc_func;
	}
	if (func == nullptr) {
		return ERR_UNAVAILABLE;
	}
	func(this);
	return OK;
}

/* Alpha and visibility */

Image::AlphaMode Image::detect_alpha() const {
	if (data.is_empty()) {
		return ALPHA_NONE;
	}
	if (format == FORMAT_RGBA8 || format == FORMAT_LA8) {
		const int ps = get_format_bytes_per_pixel(format);
		const int64_t pixels = MIN(get_image_data_size(width, height, format, false), int64_t(data.size())) / ps;
		const uint8_t *src = data.ptr() + (ps - 1);
		bool bit = false;
		for (int64_t i = 0; i < pixels; i++) {
			const uint8_t alpha = src[i * ps];
			if (alpha <= 1) {
				bit = true;
			} else if (alpha <= 253) {
				return ALPHA_BLEND;
			}
		}
		return bit ? ALPHA_BIT : ALPHA_NONE;
	}
	if (format == FORMAT_DXT3 || format == FORMAT_DXT5) {
		return ALPHA_BLEND;
	}
	return ALPHA_NONE;
}

bool Image::is_invisible() const {
	const int64_t len = MIN(get_image_data_size(width, height, format, false), int64_t(data.size()));
	if (len == 0) {
		return true;
	}
	const uint8_t *src = data.ptr();
	switch (format) {
		case FORMAT_LA8: {
			for (int64_t i = 1; i < len; i += 2) {
				if (src[i] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA8: {
			for (int64_t i = 3; i < len; i += 4) {
				if (src[i] != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBA4444: {
			// The alpha nibble is the low nibble of the little-endian word's first byte.
			for (int64_t i = 0; i + 1 < len; i += 2) {
				if ((src[i] & 0x0F) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAH: {
			for (int64_t i = 6; i + 1 < len; i += 8) {
				const uint16_t v = uint16_t(src[i] | (src[i + 1] << 8));
				if ((v & 0x7FFF) != 0) {
					return false;
				}
			}
		} break;
		case FORMAT_RGBAF: {
			for (int64_t i = 12; i + 3 < len; i += 16) {
				uint32_t v;
				memcpy(&v, src + i, 4);
				if ((v & 0x7FFFFFFFu) != 0) {
					return false;
				}
			}
		} break;
		default:
			return false;
	}
	return true;
}

bool Image::detect_signed(bool p_include_mipmaps) const {
	ERR_FAIL_COND_V(is_compressed(), false);

	const int ps = get_format_bytes_per_pixel(format);
	const int64_t level0 = int64_t(width) * height * ps;
	const int64_t bytes = MIN(p_include_mipmaps ? int64_t(data.size()) : level0, int64_t(data.size()));
	const uint8_t *src = data.ptr();

	if (format >= FORMAT_RH && format <= FORMAT_RGBAH) {
		const int64_t count = bytes / 2;
		for (int64_t i = 0; i < count; i++) {
			const uint16_t v = uint16_t(src[i * 2] | (src[i * 2 + 1] << 8));
			if ((v & 0x8000) && (v & 0x7FFF)) {
				return true;
			}
		}
	} else if (format >= FORMAT_RF && format <= FORMAT_RGBAF) {
		const int64_t count = bytes / 4;
		for (int64_t i = 0; i < count; i++) {
			uint32_t v;
			memcpy(&v, src + i * 4, 4);
			if ((v & 0x80000000u) && (v & 0x7FFFFFFFu)) {
				return true;
			}
		}
	}
	return false;
}

Rect2i Image::get_used_rect() const {
	if (format != FORMAT_LA8 && format != FORMAT_RGBA8 && format != FORMAT_RGBAF && format != FORMAT_RGBAH && format != FORMAT_RGBA4444 && format != FORMAT_RGB565) {
		return Rect2i(0, 0, width, height);
	}
	if (data.is_empty()) {
		return Rect2i();
	}

	int minx = 0xFFFFFF;
	int miny = 0xFFFFFF;
	int maxx = -1;
	int maxy = -1;
	const uint8_t *src = data.ptr();
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (!(_get_color_at_ofs(src, uint32_t(y) * uint32_t(width) + uint32_t(x)).a > 0)) {
				continue;
			}
			minx = MIN(minx, x);
			miny = MIN(miny, y);
			maxx = MAX(maxx, x);
			maxy = MAX(maxy, y);
		}
	}
	if (maxx == -1) {
		return Rect2i();
	}
	return Rect2i(minx, miny, maxx - minx + 1, maxy - miny + 1);
}

/* Metrics */

// Rounds half away from zero and clamps to a byte; NaN counts as 0.
static _FORCE_INLINE_ int _metric_quantize(float p_c) {
	const float v = Math::round(p_c * 255.0f);
	if (!(v > 0.0f)) {
		return 0;
	}
	if (v >= 255.0f) {
		return 255;
	}
	return int(v);
}

static _FORCE_INLINE_ int _metric_luma(const Color &p_c) {
	return (13938 * _metric_quantize(p_c.r) + 46869 * _metric_quantize(p_c.g) + 4729 * _metric_quantize(p_c.b) + 32768) >> 16;
}

Dictionary Image::compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric) {
	Dictionary result;
	result["max"] = INFINITY;
	result["mean"] = INFINITY;
	result["mean_squared"] = INFINITY;
	result["root_mean_squared"] = INFINITY;
	result["peak_snr"] = 0.0;

	ERR_FAIL_COND_V(p_compared_image.is_null(), result);

	// Work on copies: decompression must not touch either input.
	Ref<Image> compared_image;
	compared_image.instantiate();
	compared_image->_copy_internals_from(*p_compared_image.ptr());
	Ref<Image> source_image;
	source_image.instantiate();
	source_image->_copy_internals_from(*this);

	if (source_image->is_compressed()) {
		const Error err = source_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}
	if (compared_image->is_compressed()) {
		const Error err = compared_image->decompress();
		ERR_FAIL_COND_V(err != OK, result);
	}

	ERR_FAIL_COND_V_MSG(source_image->format >= FORMAT_RH && source_image->format <= FORMAT_RGBE9995, result, "Metrics on HDR images are not supported.");
	ERR_FAIL_COND_V_MSG(compared_image->format >= FORMAT_RH && compared_image->format <= FORMAT_RGBE9995, result, "Metrics on HDR images are not supported.");

	const int w = MIN(source_image->width, compared_image->width);
	const int h = MIN(source_image->height, compared_image->height);

	double hist[256] = {};
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const Color a = source_image->get_pixel(x, y);
			const Color b = compared_image->get_pixel(x, y);
			if (p_luma_metric) {
				ERR_FAIL_COND_V_MSG(a.r > 1, Dictionary(), "Can't compare HDR colors.");
				ERR_FAIL_COND_V_MSG(b.r > 1, Dictionary(), "Can't compare HDR colors.");
				hist[ABS(_metric_luma(a) - _metric_luma(b))] += 1;
			} else {
				for (int c = 0; c < 4; c++) {
					ERR_FAIL_COND_V_MSG(a[c] > 1, Dictionary(), "Can't compare HDR colors.");
					ERR_FAIL_COND_V_MSG(b[c] > 1, Dictionary(), "Can't compare HDR colors.");
					hist[ABS(_metric_quantize(a[c]) - _metric_quantize(b[c]))] += 1;
				}
			}
		}
	}

	const double n = 4.0 * double(w) * double(h);
	double max_diff = 0;
	double total = 0;
	double squares = 0;
	for (int i = 0; i < 256; i++) {
		if (hist[i] != 0) {
			max_diff = i;
		}
		total += hist[i] * i;
		squares += hist[i] * i * i;
	}

	const double mean = CLAMP(total / n, 0.0, 255.0);
	const double mean_squared = CLAMP(squares / n, 0.0, 65025.0);
	const double root_mean_squared = std::sqrt(mean_squared);
	const double peak_snr = root_mean_squared != 0 ? CLAMP(20.0 * std::log10(255.0 / root_mean_squared), 0.0, 500.0) : 1e10;

	result["max"] = max_diff;
	result["mean"] = mean;
	result["mean_squared"] = mean_squared;
	result["root_mean_squared"] = root_mean_squared;
	result["peak_snr"] = peak_snr;
	return result;
}

void Image::reduce_to_used_channels() {
	switch (detect_used_channels(COMPRESS_SOURCE_GENERIC)) {
		case USED_CHANNELS_L:
			convert(FORMAT_L8);
			break;
		case USED_CHANNELS_LA:
			convert(FORMAT_LA8);
			break;
		case USED_CHANNELS_R:
			convert(FORMAT_R8);
			break;
		case USED_CHANNELS_RG:
			convert(FORMAT_RG8);
			break;
		case USED_CHANNELS_RGB:
			convert(FORMAT_RGB8);
			break;
		case USED_CHANNELS_RGBA:
			convert(FORMAT_RGBA8);
			break;
	}
}

/* Roughness mipmaps */

Error Image::generate_mipmap_roughness(int p_roughness_channel, const Ref<Image> &p_normal_map) {
	ERR_FAIL_COND_V_MSG(p_normal_map.is_null() || p_normal_map->is_empty(), ERR_INVALID_PARAMETER, "Must provide a valid normal map for roughness mipmaps");
	// The levels are rewritten in place, never created: without them there is nothing
	// to adjust and nothing that may be written.
	ERR_FAIL_COND_V_MSG(!mipmaps, ERR_UNCONFIGURED, "Roughness mipmaps need an image that already holds its mipmaps.");

	Ref<Image> nm;
	nm.instantiate();
	nm->_copy_internals_from(*p_normal_map.ptr());
	if (nm->is_compressed()) {
		nm->decompress();
	}

	const int nw = nm->width;
	const int nh = nm->height;
	// Summed-area table of the decoded normals: each box average is then constant time.
	LocalVector<double> table;
	table.resize(uint32_t(nw) * uint32_t(nh) * 3);
	for (int y = 0; y < nh; y++) {
		double row[3] = { 0, 0, 0 };
		for (int x = 0; x < nw; x++) {
			const Color c = nm->get_pixel(x, y);
			const double nx = double(c.r) * 2.0 - 1.0;
			const double ny = double(c.g) * 2.0 - 1.0;
			const double nz = std::sqrt(MAX(0.0, 1.0 - (nx * nx + ny * ny)));
			row[0] += nx;
			row[1] += ny;
			row[2] += nz;
			const uint32_t idx = (uint32_t(y) * nw + x) * 3;
			for (int k = 0; k < 3; k++) {
				table[idx + k] = row[k] + (y > 0 ? table[idx - uint32_t(nw) * 3 + k] : 0.0);
			}
		}
	}

	auto at = [&](int p_x, int p_y, int p_k) -> double {
		return table[(uint32_t(p_y) * nw + p_x) * 3 + p_k];
	};

	const int levels = get_image_required_mipmaps(width, height, format);
	uint8_t *base = data.ptrw();

	for (int i = 1; i <= levels; i++) {
		int64_t ofs = 0;
		int64_t size = 0;
		int lw = 0;
		int lh = 0;
		get_mipmap_range_and_dimensions(i, ofs, size, lw, lh);
		uint8_t *level = base + ofs;

		for (int y = 0; y < lh; y++) {
			const int from_y = int(int64_t(y) * nh / lh);
			// A box never ends before it starts, even for a normal map smaller than the level.
			const int to_y = MAX(from_y, MIN(int(int64_t(y + 1) * nh / lh) - 1, nh - 1));
			for (int x = 0; x < lw; x++) {
				const int from_x = int(int64_t(x) * nw / lw);
				const int to_x = MAX(from_x, MIN(int(int64_t(x + 1) * nw / lw) - 1, nw - 1));

				double sum[3];
				for (int k = 0; k < 3; k++) {
					double s = at(to_x, to_y, k);
					if (from_y > 0) {
						s -= at(to_x, from_y - 1, k);
					}
					if (from_x > 0) {
						s -= at(from_x - 1, to_y, k);
					}
					if (from_x > 0 && from_y > 0) {
						s += at(from_x - 1, from_y - 1, k);
					}
					sum[k] = s;
				}
				const double area = double(to_x - from_x + 1) * double(to_y - from_y + 1);
				const float ax = float(sum[0] / area);
				const float ay = float(sum[1] / area);
				const float az = float(sum[2] / area);
				const float r = std::sqrt(ax * ax + ay * ay + az * az);

				const uint32_t idx = uint32_t(y) * uint32_t(lw) + uint32_t(x);
				Color c = _get_color_at_ofs(level, idx);
				float roughness = 0;
				switch (p_roughness_channel) {
					case 0:
					case 1:
					case 2:
					case 3:
						roughness = c[p_roughness_channel];
						break;
					case 4:
						roughness = c.get_v();
						break;
					default:
						break;
				}

				float variance = 0;
				if (r < 1.0f) {
					const float r2 = r * r;
					const float kappa = (3.0f * r - r * r2) / (1.0f - r2);
					variance = 0.25f / kappa;
				}
				const float limit = MIN(3.0f * variance, 0.16000001f);
				roughness = std::sqrt(roughness * roughness + limit);

				switch (p_roughness_channel) {
					case 0:
					case 1:
					case 2:
					case 3:
						c[p_roughness_channel] = roughness;
						break;
					case 4:
						c.r = roughness;
						c.g = roughness;
						c.b = roughness;
						break;
					default:
						break;
				}
				_set_color_at_ofs(level, idx, c);
			}
		}
	}
	return OK;
}
