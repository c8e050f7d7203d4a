// Mipmap generation, resampling and the geometric transforms of Image. Every kernel is
// compiled per component type (byte, float, half) and channel count, and the format is
// decided once per call, never per pixel.

#include "core/io/image.h"

#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

#include <cmath>

/* Component access per family */

template <typename T>
static _FORCE_INLINE_ float _comp_to_float(T p_v) {
	if constexpr (std::is_same_v<T, uint16_t>) {
		return Image::half_to_float(p_v);
	} else {
		return float(p_v);
	}
}

static _FORCE_INLINE_ Color _decode_rgbe(const uint8_t *p_ptr) {
	uint32_t v;
	memcpy(&v, p_ptr, 4);
	return Color::from_rgbe9995(v);
}

/* Level halving */

template <typename T, int C, bool RENORMALIZE>
static void _halve_level(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const int dst_w = MAX(p_width >> 1, 1);
	const int dst_h = MAX(p_height >> 1, 1);
	const int64_t right = p_width == 1 ? 0 : C;
	const int64_t down = p_height == 1 ? 0 : int64_t(p_width) * C;

	for (int y = 0; y < dst_h; y++) {
		const T *row_up = src + int64_t(y) * 2 * p_width * C;
		const T *row_down = row_up + down;
		T *out = dst + int64_t(y) * dst_w * C;
		for (int x = 0; x < dst_w; x++) {
			const T *ul = row_up + int64_t(x) * 2 * C;
			const T *ur = ul + right;
			const T *ll = row_down + int64_t(x) * 2 * C;
			const T *lr = ll + right;
			for (int c = 0; c < C; c++) {
				if constexpr (std::is_same_v<T, uint8_t>) {
					out[c] = T((uint32_t(ul[c]) + ur[c] + ll[c] + lr[c] + 2) >> 2);
				} else if constexpr (std::is_same_v<T, float>) {
					out[c] = (((ul[c] + ur[c]) + ll[c]) + lr[c]) * 0.25f;
				} else {
					const float v = (((Image::half_to_float(ul[c]) + Image::half_to_float(ur[c])) + Image::half_to_float(ll[c])) + Image::half_to_float(lr[c])) * 0.25f;
					out[c] = Image::float_to_half(v);
				}
			}
			if constexpr (RENORMALIZE) {
				float v[3];
				for (int c = 0; c < 3; c++) {
					if constexpr (std::is_same_v<T, uint8_t>) {
						v[c] = float(out[c] / 255.0) * 2.0f - 1.0f;
					} else {
						v[c] = _comp_to_float(out[c]);
					}
				}
				const float n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
				if (n == 0.0f) {
					v[0] = v[1] = v[2] = 0.0f;
				} else {
					const float len = std::sqrt(n);
					for (int c = 0; c < 3; c++) {
						v[c] /= len;
					}
				}
				for (int c = 0; c < 3; c++) {
					if constexpr (std::is_same_v<T, uint8_t>) {
						const float b = ((v[c] + 1.0f) * 0.5f) * 255.0f;
						out[c] = uint8_t(CLAMP(std::trunc(b), 0.0f, 255.0f));
					} else if constexpr (std::is_same_v<T, float>) {
						out[c] = v[c];
					} else {
						out[c] = Image::float_to_half(v[c]);
					}
				}
			}
			out += C;
		}
	}
}

static void _halve_level_rgbe9995(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dst_w = MAX(p_width >> 1, 1);
	const int dst_h = MAX(p_height >> 1, 1);
	const int64_t right = p_width == 1 ? 0 : 4;
	const int64_t down = p_height == 1 ? 0 : int64_t(p_width) * 4;
	for (int y = 0; y < dst_h; y++) {
		const uint8_t *row_up = p_src + int64_t(y) * 2 * p_width * 4;
		const uint8_t *row_down = row_up + down;
		uint8_t *out = p_dst + int64_t(y) * dst_w * 4;
		for (int x = 0; x < dst_w; x++) {
			const uint8_t *ul = row_up + int64_t(x) * 8;
			const uint8_t *ll = row_down + int64_t(x) * 8;
			const Color sum = ((_decode_rgbe(ul) + _decode_rgbe(ul + right)) + _decode_rgbe(ll)) + _decode_rgbe(ll + right);
			const uint32_t word = Image::encode_rgbe9995(sum.r * 0.25f, sum.g * 0.25f, sum.b * 0.25f);
			memcpy(out, &word, 4);
			out += 4;
		}
	}
}

// The packed 16-bit formats average field by field, rounding half up like the bytes.
template <bool IS_4444>
static void _halve_level_packed16(const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	const int dst_w = MAX(p_width >> 1, 1);
	const int dst_h = MAX(p_height >> 1, 1);
	const int64_t right = p_width == 1 ? 0 : 1;
	const int64_t down = p_height == 1 ? 0 : int64_t(p_width);
	const uint16_t *src = reinterpret_cast<const uint16_t *>(p_src);
	uint16_t *dst = reinterpret_cast<uint16_t *>(p_dst);

	static constexpr int shifts_4444[4] = { 12, 8, 4, 0 };
	static constexpr int masks_4444[4] = { 0xF, 0xF, 0xF, 0xF };
	static constexpr int shifts_565[3] = { 11, 5, 0 };
	static constexpr int masks_565[3] = { 0x1F, 0x3F, 0x1F };

	for (int y = 0; y < dst_h; y++) {
		const uint16_t *row_up = src + int64_t(y) * 2 * p_width;
		const uint16_t *row_down = row_up + down;
		for (int x = 0; x < dst_w; x++) {
			const uint16_t q[4] = { row_up[x * 2], row_up[x * 2 + right], row_down[x * 2], row_down[x * 2 + right] };
			uint32_t word = 0;
			const int fields = IS_4444 ? 4 : 3;
			for (int f = 0; f < fields; f++) {
				const int shift = IS_4444 ? shifts_4444[f] : shifts_565[f];
				const int mask = IS_4444 ? masks_4444[f] : masks_565[f];
				uint32_t sum = 2;
				for (int k = 0; k < 4; k++) {
					sum += (q[k] >> shift) & mask;
				}
				word |= (sum >> 2) << shift;
			}
			dst[int64_t(y) * dst_w + x] = uint16_t(word);
		}
	}
}

// Halves one level of any uncompressed format; false when the format has no routine.
static bool _halve_any(Image::Format p_format, bool p_renormalize, const uint8_t *p_src, uint8_t *p_dst, int p_width, int p_height) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			_halve_level<uint8_t, 1, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			_halve_level<uint8_t, 2, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGB8:
			if (p_renormalize) {
				_halve_level<uint8_t, 3, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<uint8_t, 3, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RGBA8:
			if (p_renormalize) {
				_halve_level<uint8_t, 4, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<uint8_t, 4, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RGBA4444:
			_halve_level_packed16<true>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGB565:
			_halve_level_packed16<false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RF:
			_halve_level<float, 1, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGF:
			_halve_level<float, 2, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGBF:
			if (p_renormalize) {
				_halve_level<float, 3, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<float, 3, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RGBAF:
			if (p_renormalize) {
				_halve_level<float, 4, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<float, 4, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RH:
			_halve_level<uint16_t, 1, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGH:
			_halve_level<uint16_t, 2, false>(p_src, p_dst, p_width, p_height);
			break;
		case Image::FORMAT_RGBH:
			if (p_renormalize) {
				_halve_level<uint16_t, 3, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<uint16_t, 3, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RGBAH:
			if (p_renormalize) {
				_halve_level<uint16_t, 4, true>(p_src, p_dst, p_width, p_height);
			} else {
				_halve_level<uint16_t, 4, false>(p_src, p_dst, p_width, p_height);
			}
			break;
		case Image::FORMAT_RGBE9995:
			_halve_level_rgbe9995(p_src, p_dst, p_width, p_height);
			break;
		default:
			return false;
	}
	return true;
}

Error Image::generate_mipmaps(bool p_renormalize) {
	ERR_FAIL_COND_V_MSG(is_compressed(), ERR_UNAVAILABLE, "Cannot generate mipmaps from compressed image formats.");
	ERR_FAIL_COND_V_MSG(format == FORMAT_RGBA4444, ERR_UNAVAILABLE, "Cannot generate mipmaps from RGBA4444 format.");
	ERR_FAIL_COND_V_MSG(width == 0 || height == 0, ERR_UNCONFIGURED, "Cannot generate mipmaps with width or height equal to 0.");

	const int64_t size = get_image_data_size(width, height, format, true);
	data.resize(size);
	uint8_t *wp = data.ptrw();

	const int levels = get_image_required_mipmaps(width, height, format);
	int64_t prev_ofs = 0;
	int prev_w = width;
	int prev_h = height;
	for (int i = 1; i <= levels; i++) {
		int64_t ofs = 0;
		int64_t level_size = 0;
		int w = 0;
		int h = 0;
		get_mipmap_range_and_dimensions(i, ofs, level_size, w, h);
		_halve_any(format, p_renormalize, wp + prev_ofs, wp + ofs, prev_w, prev_h);
		prev_ofs = ofs;
		prev_w = w;
		prev_h = h;
	}

	mipmaps = true;
	return OK;
}

/* Resampling kernels */

template <int PS>
static void _resample_nearest(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	LocalVector<uint32_t> columns;
	columns.resize(p_dst_w);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		columns[x] = uint32_t((x + 0.5) * p_src_w / p_dst_w);
	}
	for (uint32_t y = 0; y < p_dst_h; y++) {
		const uint32_t sy = uint32_t((y + 0.5) * p_src_h / p_dst_h);
		const uint8_t *src_row = p_src + uint64_t(sy) * p_src_w * PS;
		uint8_t *dst_row = p_dst + uint64_t(y) * p_dst_w * PS;
		for (uint32_t x = 0; x < p_dst_w; x++) {
			memcpy(dst_row + uint64_t(x) * PS, src_row + uint64_t(columns[x]) * PS, PS);
		}
	}
}

struct BilinearTap {
	uint32_t lo;
	uint32_t hi;
	uint32_t frac;
};

// Positions in fixed point with 8 fraction bits.
static _FORCE_INLINE_ BilinearTap _bilinear_tap(uint32_t p_dst, uint32_t p_src_size, uint32_t p_dst_size) {
	const uint32_t f = uint32_t((p_dst + 0.5) * p_src_size * 256 / p_dst_size);
	BilinearTap t;
	t.lo = f >= 128 ? (f - 128) >> 8 : 0;
	t.hi = MIN((f + 128) >> 8, p_src_size - 1);
	t.frac = ((f & 255) + 128) & 255;
	return t;
}

template <typename T, int C>
static void _resample_bilinear(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	LocalVector<BilinearTap> columns;
	columns.resize(p_dst_w);
	for (uint32_t x = 0; x < p_dst_w; x++) {
		columns[x] = _bilinear_tap(x, p_src_w, p_dst_w);
	}
	for (uint32_t y = 0; y < p_dst_h; y++) {
		const BilinearTap ty = _bilinear_tap(y, p_src_h, p_dst_h);
		const T *row0 = src + uint64_t(ty.lo) * p_src_w * C;
		const T *row1 = src + uint64_t(ty.hi) * p_src_w * C;
		T *out = dst + uint64_t(y) * p_dst_w * C;
		for (uint32_t x = 0; x < p_dst_w; x++) {
			const BilinearTap &tx = columns[x];
			const T *p00 = row0 + uint64_t(tx.lo) * C;
			const T *p10 = row0 + uint64_t(tx.hi) * C;
			const T *p01 = row1 + uint64_t(tx.lo) * C;
			const T *p11 = row1 + uint64_t(tx.hi) * C;
			for (int c = 0; c < C; c++) {
				if constexpr (std::is_same_v<T, uint8_t>) {
					const int32_t a = int32_t(p00[c]) << 8;
					const int32_t b = int32_t(p10[c]) << 8;
					const int32_t cc = int32_t(p01[c]) << 8;
					const int32_t d = int32_t(p11[c]) << 8;
					const int32_t fx = int32_t(tx.frac);
					const int32_t fy = int32_t(ty.frac);
					const int32_t up = a + (((b - a) * fx) >> 8);
					const int32_t down = cc + (((d - cc) * fx) >> 8);
					const int32_t v = up + (((down - up) * fy) >> 8);
					out[c] = uint8_t(v >> 8);
				} else {
					const float tfx = tx.frac * 0.00390625f;
					const float tfy = ty.frac * 0.00390625f;
					const float a = _comp_to_float(p00[c]);
					const float b = _comp_to_float(p10[c]);
					const float cc = _comp_to_float(p01[c]);
					const float d = _comp_to_float(p11[c]);
					const float up = a + (b - a) * tfx;
					const float down = cc + (d - cc) * tfx;
					const float v = up + (down - up) * tfy;
					if constexpr (std::is_same_v<T, float>) {
						out[c] = v;
					} else {
						out[c] = Image::float_to_half(v);
					}
				}
			}
			out += C;
		}
	}
}

static _FORCE_INLINE_ double _cubic_weight(double p_t) {
	const double u = std::fabs(p_t);
	if (u <= 1.0) {
		return ((1.5 * u - 2.5) * u) * u + 1.0;
	}
	if (u < 2.0) {
		return (((-0.5 * u + 2.5) * u) - 4.0) * u + 2.0;
	}
	return 0.0;
}

// 8-bit store of a filtered value: nearest integer, ties to even, clamped.
static _FORCE_INLINE_ uint8_t _store_u8_rounded(float p_v) {
	const float r = std::nearbyint(p_v);
	if (!(r > 0.0f)) {
		return 0;
	}
	if (r >= 255.0f) {
		return 255;
	}
	return uint8_t(r);
}

template <typename T, int C>
static void _resample_cubic(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);
	const double scale_x = double(p_src_w) / p_dst_w;
	const double scale_y = double(p_src_h) / p_dst_h;
	const int64_t max_x = int64_t(p_src_w) - 1;
	const int64_t max_y = int64_t(p_src_h) - 1;

	for (uint32_t y = 0; y < p_dst_h; y++) {
		const double sy = (y + 0.5) * scale_y - 0.5;
		const int64_t oy = int64_t(sy); // Truncation toward zero, not floor.
		const double dy = sy - oy;
		for (uint32_t x = 0; x < p_dst_w; x++) {
			const double sx = (x + 0.5) * scale_x - 0.5;
			const int64_t ox = int64_t(sx);
			const double dx = sx - ox;

			double sum[C] = {};
			for (int n = -1; n <= 2; n++) {
				const int64_t row = CLAMP(oy + n, int64_t(0), max_y);
				const double wy = _cubic_weight(dy - n);
				for (int m = -1; m <= 2; m++) {
					const int64_t col = CLAMP(ox + m, int64_t(0), max_x);
					const double weight = _cubic_weight(m - dx) * wy;
					const T *p = src + (uint64_t(row) * p_src_w + uint64_t(col)) * C;
					for (int c = 0; c < C; c++) {
						sum[c] += double(_comp_to_float(p[c])) * weight;
					}
				}
			}

			T *out = dst + (uint64_t(y) * p_dst_w + x) * C;
			for (int c = 0; c < C; c++) {
				if constexpr (std::is_same_v<T, uint8_t>) {
					out[c] = _store_u8_rounded(float(sum[c]));
				} else if constexpr (std::is_same_v<T, float>) {
					out[c] = float(sum[c]);
				} else {
					out[c] = Image::float_to_half(float(sum[c]));
				}
			}
		}
	}
}

static _FORCE_INLINE_ float _lanczos_weight(float p_t) {
	if (std::fabs(p_t) >= 3.0f) {
		return 0.0f;
	}
	const float pi = 3.1415927f;
	const float a = p_t * pi;
	const float s1 = a == 0.0f ? 1.0f : std::sin(a) / a;
	const float b = (p_t / 3.0f) * pi;
	const float s2 = b == 0.0f ? 1.0f : std::sin(b) / b;
	return s2 * s1;
}

template <typename T, int C>
static void _resample_lanczos(const uint8_t *p_src, uint8_t *p_dst, uint32_t p_src_w, uint32_t p_src_h, uint32_t p_dst_w, uint32_t p_dst_h) {
	const T *src = reinterpret_cast<const T *>(p_src);
	T *dst = reinterpret_cast<T *>(p_dst);

	// Horizontal pass into a float buffer of source rows by destination columns.
	LocalVector<float> buffer;
	buffer.resize(uint64_t(p_src_h) * p_dst_w * C);
	{
		const float scale = float(p_src_w) / float(p_dst_w);
		const float f = MAX(scale, 1.0f); // A wider kernel only when shrinking.
		const int32_t half = int32_t(3.0f * f);
		LocalVector<float> weights;
		weights.resize(uint32_t(2 * half + 2));
		for (uint32_t x = 0; x < p_dst_w; x++) {
			const float cx = (x + 0.5f) * scale;
			const int32_t start = MAX(int32_t(0), int32_t(cx) - half + 1);
			const int32_t end = MIN(int32_t(p_src_w) - 1, int32_t(cx) + half);
			float total = 0.0f;
			for (int32_t i = start; i <= end; i++) {
				const float k = _lanczos_weight((i + 0.5f - cx) / f);
				weights[uint32_t(i - start)] = k;
				total += k;
			}
			for (uint32_t y = 0; y < p_src_h; y++) {
				const T *row = src + uint64_t(y) * p_src_w * C;
				float acc[C] = {};
				for (int32_t i = start; i <= end; i++) {
					const float k = weights[uint32_t(i - start)];
					for (int c = 0; c < C; c++) {
						acc[c] += k * _comp_to_float(row[uint64_t(i) * C + c]);
					}
				}
				float *out = buffer.ptr() + (uint64_t(y) * p_dst_w + x) * C;
				for (int c = 0; c < C; c++) {
					out[c] = acc[c] / total;
				}
			}
		}
	}

	// Vertical pass from the buffer into the destination.
	{
		const float scale = float(p_src_h) / float(p_dst_h);
		const float f = MAX(scale, 1.0f);
		const int32_t half = int32_t(3.0f * f);
		LocalVector<float> weights;
		weights.resize(uint32_t(2 * half + 2));
		for (uint32_t y = 0; y < p_dst_h; y++) {
			const float cy = (y + 0.5f) * scale;
			const int32_t start = MAX(int32_t(0), int32_t(cy) - half + 1);
			const int32_t end = MIN(int32_t(p_src_h) - 1, int32_t(cy) + half);
			float total = 0.0f;
			for (int32_t j = start; j <= end; j++) {
				const float k = _lanczos_weight((j + 0.5f - cy) / f);
				weights[uint32_t(j - start)] = k;
				total += k;
			}
			for (uint32_t x = 0; x < p_dst_w; x++) {
				float acc[C] = {};
				for (int32_t j = start; j <= end; j++) {
					const float k = weights[uint32_t(j - start)];
					const float *in = buffer.ptr() + (uint64_t(j) * p_dst_w + x) * C;
					for (int c = 0; c < C; c++) {
						acc[c] += k * in[c];
					}
				}
				T *out = dst + (uint64_t(y) * p_dst_w + x) * C;
				for (int c = 0; c < C; c++) {
					const float v = acc[c] / total;
					if constexpr (std::is_same_v<T, uint8_t>) {
						out[c] = _store_u8_rounded(v);
					} else if constexpr (std::is_same_v<T, float>) {
						out[c] = v;
					} else {
						out[c] = Image::float_to_half(v);
					}
				}
			}
		}
	}
}

// Trilinear blend: p_fine (level mip1) into p_coarse (level mip2), in place.
template <typename T>
static void _blend_levels(const uint8_t *p_fine, uint8_t *p_coarse, uint64_t p_components, float p_weight) {
	uint32_t wq = uint16_t(int32_t(p_weight * 256.0f));
	wq = MIN(wq, 256u);
	const T *fine = reinterpret_cast<const T *>(p_fine);
	T *coarse = reinterpret_cast<T *>(p_coarse);
	for (uint64_t i = 0; i < p_components; i++) {
		if constexpr (std::is_same_v<T, uint8_t>) {
			coarse[i] = uint8_t((uint32_t(coarse[i]) * (256 - wq) + uint32_t(fine[i]) * wq) >> 8);
		} else if constexpr (std::is_same_v<T, float>) {
			coarse[i] = (coarse[i] * float(256 - wq) + fine[i] * float(wq)) / 256.0f;
		} else {
			const float v = (Image::half_to_float(coarse[i]) * float(256 - wq) + Image::half_to_float(fine[i]) * float(wq)) / 256.0f;
			coarse[i] = Image::float_to_half(v);
		}
	}
}

typedef void (*ResampleFunc)(const uint8_t *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);

#define IMAGE_KERNEL_WRAPPER(m_name)                                                                                   \
	template <typename T, int C>                                                                                       \
	struct m_name##_k {                                                                                                \
		static void run(const uint8_t *s, uint8_t *d, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {            \
			m_name<T, C>(s, d, sw, sh, dw, dh);                                                                        \
		}                                                                                                              \
	};

IMAGE_KERNEL_WRAPPER(_resample_bilinear)
IMAGE_KERNEL_WRAPPER(_resample_cubic)
IMAGE_KERNEL_WRAPPER(_resample_lanczos)
#undef IMAGE_KERNEL_WRAPPER

// The kernel instance of a family kernel for a format; null for the formats outside
// the three families.
template <template <typename, int> class K>
static ResampleFunc _family_kernel(Image::Format p_format) {
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return &K<uint8_t, 1>::run;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
			return &K<uint8_t, 2>::run;
		case Image::FORMAT_RGB8:
			return &K<uint8_t, 3>::run;
		case Image::FORMAT_RGBA8:
			return &K<uint8_t, 4>::run;
		case Image::FORMAT_RF:
			return &K<float, 1>::run;
		case Image::FORMAT_RGF:
			return &K<float, 2>::run;
		case Image::FORMAT_RGBF:
			return &K<float, 3>::run;
		case Image::FORMAT_RGBAF:
			return &K<float, 4>::run;
		case Image::FORMAT_RH:
			return &K<uint16_t, 1>::run;
		case Image::FORMAT_RGH:
			return &K<uint16_t, 2>::run;
		case Image::FORMAT_RGBH:
			return &K<uint16_t, 3>::run;
		case Image::FORMAT_RGBAH:
			return &K<uint16_t, 4>::run;
		default:
			return nullptr;
	}
}

static ResampleFunc _nearest_kernel(Image::Format p_format) {
	switch (Image::get_format_bytes_per_pixel(p_format)) {
		case 1:
			return &_resample_nearest<1>;
		case 2:
			return &_resample_nearest<2>;
		case 3:
			return &_resample_nearest<3>;
		case 4:
			return &_resample_nearest<4>;
		case 6:
			return &_resample_nearest<6>;
		case 8:
			return &_resample_nearest<8>;
		case 12:
			return &_resample_nearest<12>;
		case 16:
			return &_resample_nearest<16>;
		default:
			return nullptr;
	}
}

static bool _is_family_format(Image::Format p_format) {
	return p_format <= Image::FORMAT_RGBA8 || (p_format >= Image::FORMAT_RF && p_format <= Image::FORMAT_RGBAH);
}

void Image::resize(int p_width, int p_height, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(data.is_empty(), "Cannot resize image before creating it, use set_data() first.");
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Image width must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Image height must be greater than 0.");
	ERR_FAIL_COND_MSG(p_width > MAX_WIDTH, vformat("Image width cannot be greater than %d pixels.", (int)MAX_WIDTH));
	ERR_FAIL_COND_MSG(p_height > MAX_HEIGHT, vformat("Image height cannot be greater than %d pixels.", (int)MAX_HEIGHT));
	ERR_FAIL_COND_MSG((int64_t)p_width * p_height > MAX_PIXELS, vformat("Too many pixels for image, maximum is %d pixels.", (int)MAX_PIXELS));

	if (p_width == width && p_height == height) {
		return;
	}

	if (!_is_family_format(format) && p_interpolation >= INTERPOLATE_BILINEAR && p_interpolation <= INTERPOLATE_LANCZOS) {
		// The packed formats have no filter of their own: filter their colours as floats.
		Ref<Image> work;
		work.instantiate();
		work->_copy_internals_from(*this);
		work->convert(FORMAT_RGBAF);
		work->resize(p_width, p_height, p_interpolation);
		work->convert(format);
		_copy_internals_from(*work.ptr());
		return;
	}

	const bool had_mipmaps = mipmaps;
	Ref<Image> dst = memnew(Image(p_width, p_height, false, format));
	ERR_FAIL_COND(dst->is_empty());
	Ref<Image> dst2;

	int mip1 = 0;
	int mip2 = 0;
	float mip1_weight = 0.0f;
	bool trilinear = false;
	if (p_interpolation == INTERPOLATE_TRILINEAR) {
		const float s = (float(p_width) / float(width) + float(p_height) / float(height)) * 0.5f;
		if (s < 1.0f) {
			trilinear = true;
			const float level = std::log(1.0f / s) / 0.6931472f;
			const int mip_count = get_mipmap_count();
			mip1 = CLAMP(int(std::floor(level)), 0, mip_count);
			mip2 = CLAMP(int(std::ceil(level)), 0, mip_count);
			mip1_weight = 1.0f - (level - mip1);
			if (mip1 != mip2) {
				dst2 = memnew(Image(p_width, p_height, false, format));
				ERR_FAIL_COND(dst2->is_empty());
			}
		}
	}

	const uint8_t *src = data.ptr();
	uint32_t src_w = uint32_t(width);
	uint32_t src_h = uint32_t(height);
	if (trilinear) {
		int64_t ofs = 0;
		int64_t size = 0;
		int w = 0;
		int h = 0;
		get_mipmap_range_and_dimensions(mip1, ofs, size, w, h);
		src += ofs;
		src_w = uint32_t(w);
		src_h = uint32_t(h);
	}

	uint8_t *dst_ptr = dst->data.ptrw();
	ResampleFunc kernel = nullptr;
	switch (p_interpolation) {
		case INTERPOLATE_NEAREST:
			kernel = _nearest_kernel(format); // A whole-pixel copy suits every uncompressed format.
			break;
		case INTERPOLATE_BILINEAR:
		case INTERPOLATE_TRILINEAR:
			kernel = _family_kernel<_resample_bilinear_k>(format);
			break;
		case INTERPOLATE_CUBIC:
			kernel = _family_kernel<_resample_cubic_k>(format);
			break;
		case INTERPOLATE_LANCZOS:
			kernel = _family_kernel<_resample_lanczos_k>(format);
			break;
	}
	// An unknown interpolation has no kernel: the new size keeps a zeroed level 0.
	if (kernel) {
		kernel(src, dst_ptr, src_w, src_h, uint32_t(p_width), uint32_t(p_height));
	}

	if (dst2.is_valid() && kernel) {
		int64_t ofs = 0;
		int64_t size = 0;
		int w = 0;
		int h = 0;
		get_mipmap_range_and_dimensions(mip2, ofs, size, w, h);
		uint8_t *dst2_ptr = dst2->data.ptrw();
		_family_kernel<_resample_bilinear_k>(format)(data.ptr() + ofs, dst2_ptr, uint32_t(w), uint32_t(h), uint32_t(p_width), uint32_t(p_height));

		const uint64_t bytes = uint64_t(dst->data.size());
		if (format <= FORMAT_RGBA8) {
			_blend_levels<uint8_t>(dst_ptr, dst2_ptr, bytes, mip1_weight);
		} else if (format <= FORMAT_RGBAF) {
			_blend_levels<float>(dst_ptr, dst2_ptr, bytes / 4, mip1_weight);
		} else {
			_blend_levels<uint16_t>(dst_ptr, dst2_ptr, bytes / 2, mip1_weight);
		}
		dst->data = dst2->data;
	}

	if (had_mipmaps) {
		dst->generate_mipmaps(false);
	}
	_copy_internals_from(*dst.ptr());
}

static int _next_power_of_2(int p_v) {
	if (p_v <= 0) {
		return 0;
	}
	uint32_t v = uint32_t(p_v) - 1;
	v |= v >> 1;
	v |= v >> 2;
	v |= v >> 4;
	v |= v >> 8;
	v |= v >> 16;
	return int(MIN(int64_t(v) + 1, int64_t(INT32_MAX)));
}

void Image::resize_to_po2(bool p_square, Interpolation p_interpolation) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot resize in compressed image formats.");

	int w = _next_power_of_2(width);
	int h = _next_power_of_2(height);
	if (p_square) {
		w = h = MAX(w, h);
	}
	if (w == width && h == height) {
		return;
	}
	resize(w, h, p_interpolation);
}

void Image::shrink_x2() {
	ERR_FAIL_COND(data.is_empty());

	Vector<uint8_t> new_data;
	if (mipmaps) {
		// A 1 x 1 image with mipmaps has no level 1: the offset query reports it.
		const int64_t ofs = get_mipmap_offset(1);
		if (ofs < 0) {
			return;
		}
		new_data.resize(data.size() - ofs);
		ERR_FAIL_COND(new_data.is_empty());
		memcpy(new_data.ptrw(), data.ptr() + ofs, new_data.size());
	} else {
		ERR_FAIL_COND(is_compressed());
		const int ps = get_format_bytes_per_pixel(format);
		new_data.resize(int64_t(width / 2) * int64_t(height / 2) * ps);
		ERR_FAIL_COND(data.is_empty() || new_data.is_empty());
		_halve_any(format, false, data.ptr(), new_data.ptrw(), width, height);
	}

	width = MAX(width / 2, 1);
	height = MAX(height / 2, 1);
	data = new_data;
}

void Image::crop(int p_width, int p_height) {
	crop_from_point(0, 0, p_width, p_height);
}

void Image::crop_from_point(int p_x, int p_y, int p_width, int p_height) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot crop in compressed image formats.");
	ERR_FAIL_COND_MSG(p_x < 0, "Start x position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_y < 0, "Start y position cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_width <= 0, "Width of image must be greater than 0.");
	ERR_FAIL_COND_MSG(p_height <= 0, "Height of image must be greater than 0.");
	ERR_FAIL_COND_MSG(int64_t(p_x) + p_width > MAX_WIDTH, vformat("End x position cannot be greater than %d.", (int)MAX_WIDTH));
	ERR_FAIL_COND_MSG(int64_t(p_y) + p_height > MAX_HEIGHT, vformat("End y position cannot be greater than %d.", (int)MAX_HEIGHT));

	if (p_x == 0 && p_y == 0 && p_width == width && p_height == height) {
		return;
	}

	const bool had_mipmaps = mipmaps;
	Ref<Image> dst = memnew(Image(p_width, p_height, false, format));
	// A rectangle above the pixel limit was reported by the new image; keep ours.
	ERR_FAIL_COND(dst->is_empty());

	const int ps = get_format_bytes_per_pixel(format);
	if (p_x < width && p_y < height) {
		const int copy_w = MIN(p_width, width - p_x);
		const int copy_h = MIN(p_height, height - p_y);
		const uint8_t *src = data.ptr();
		uint8_t *out = dst->data.ptrw();
		for (int j = 0; j < copy_h; j++) {
			memcpy(out + int64_t(j) * p_width * ps, src + (int64_t(p_y + j) * width + p_x) * ps, int64_t(copy_w) * ps);
		}
	}

	if (had_mipmaps) {
		dst->generate_mipmaps(false);
	}
	_copy_internals_from(*dst.ptr());
}

/* Rotations and flips */

static _FORCE_INLINE_ void _swap_pixels(uint8_t *p_a, uint8_t *p_b, int p_ps) {
	uint8_t spare[16];
	memcpy(spare, p_a, p_ps);
	memcpy(p_a, p_b, p_ps);
	memcpy(p_b, spare, p_ps);
}

void Image::rotate_90(ClockDirection p_direction) {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}

	const int64_t w = width;
	const int64_t h = height;
	const int ps = get_format_bytes_per_pixel(format);
	const bool clockwise = p_direction == CLOCKWISE;
	// Destination index i (width h, height w) takes the old pixel src(i).
	auto src_index = [&](int64_t i) -> int64_t {
		const int64_t x = i % h;
		const int64_t y = i / h;
		return clockwise ? (h - 1 - x) * w + y : (w - 1 - y) + x * w;
	};

	uint8_t *p = data.ptrw();
	if (w == h) {
		// Closed four-cycles through one spare pixel; an odd centre stays.
		const int64_t n = w;
		uint8_t spare[16];
		for (int64_t r = 0; r < n / 2; r++) {
			for (int64_t c = 0; c < (n + 1) / 2; c++) {
				int64_t k = r * n + c;
				memcpy(spare, p + k * ps, ps);
				for (int step = 0; step < 3; step++) {
					const int64_t s = src_index(k);
					memcpy(p + k * ps, p + s * ps, ps);
					k = s;
				}
				memcpy(p + k * ps, spare, ps);
			}
		}
	} else {
		// General permutation: one pass through a copy is linear in the pixel count,
		// where following the permutation's cycles in place can be quadratic.
		const Vector<uint8_t> old = data;
		const uint8_t *o = old.ptr();
		p = data.ptrw();
		const int64_t total = w * h;
		for (int64_t i = 0; i < total; i++) {
			memcpy(p + i * ps, o + src_index(i) * ps, ps);
		}
	}

	width = int(h);
	height = int(w);

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::rotate_180() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot rotate in compressed image formats.");
	ERR_FAIL_COND_MSG(width <= 0, vformat("The Image width specified (%d pixels) must be greater than 0 pixels.", width));
	ERR_FAIL_COND_MSG(height <= 0, vformat("The Image height specified (%d pixels) must be greater than 0 pixels.", height));

	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}

	const int ps = get_format_bytes_per_pixel(format);
	uint8_t *p = data.ptrw();
	int64_t front = 0;
	int64_t back = int64_t(width) * height - 1;
	while (front < back) {
		_swap_pixels(p + front * ps, p + back * ps, ps);
		front++;
		back--;
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::flip_x() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_x in compressed image formats.");

	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}

	if (!data.is_empty()) {
		const int ps = get_format_bytes_per_pixel(format);
		uint8_t *p = data.ptrw();
		for (int y = 0; y < height; y++) {
			uint8_t *row = p + int64_t(y) * width * ps;
			for (int x = 0; x < width / 2; x++) {
				_swap_pixels(row + int64_t(x) * ps, row + int64_t(width - 1 - x) * ps, ps);
			}
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::flip_y() {
	ERR_FAIL_COND_MSG(is_compressed(), "Cannot flip_y in compressed image formats.");

	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}

	if (!data.is_empty()) {
		const int ps = get_format_bytes_per_pixel(format);
		const int64_t row_bytes = int64_t(width) * ps;
		uint8_t *p = data.ptrw();
		for (int y = 0; y < height / 2; y++) {
			uint8_t *top = p + int64_t(y) * row_bytes;
			uint8_t *bottom = p + int64_t(height - 1 - y) * row_bytes;
			for (int64_t x = 0; x < width; x++) {
				_swap_pixels(top + x * ps, bottom + x * ps, ps);
			}
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(false);
	}
}

void Image::clear_mipmaps() {
	if (!mipmaps || data.is_empty()) {
		return;
	}
	data.resize(get_image_data_size(width, height, format, false));
	mipmaps = false;
}

void Image::normalize_normals() {
	const bool had_mipmaps = mipmaps;
	if (had_mipmaps) {
		clear_mipmaps();
	}

	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			Color c = get_pixel(x, y);
			float v[3] = { float(c.r * 2.0 - 1.0), float(c.g * 2.0 - 1.0), float(c.b * 2.0 - 1.0) };
			const float n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
			if (n == 0.0f) {
				v[0] = v[1] = v[2] = 0.0f;
			} else {
				const float len = std::sqrt(n);
				for (int k = 0; k < 3; k++) {
					v[k] /= len;
				}
			}
			c.r = float(v[0] * 0.5 + 0.5);
			c.g = float(v[1] * 0.5 + 0.5);
			c.b = float(v[2] * 0.5 + 0.5);
			set_pixel(x, y, c);
		}
	}

	if (had_mipmaps) {
		generate_mipmaps(true);
	}
}
