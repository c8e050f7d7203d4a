#pragma once

// Scalar math shared by the value types: tolerances, positive modulo, snapping, easing,
// interpolation kernels, primes and the engine-wide random generator.

#include "core/error/error_macros.h"
#include "core/math/math_defs.h"
#include "core/math/random_pcg.h"
#include "core/typedefs.h"

#include <cfloat>
#include <cmath>

class Math {
	static RandomPCG default_rand;

public:
	static constexpr double PI = 3.1415926535897932384626433833;
	static constexpr double TAU = 6.2831853071795864769252867666;
	static constexpr double SQRT12 = 0.7071067811865475244008443621048490;

	static _ALWAYS_INLINE_ double sin(double p_x) { return ::sin(p_x); }
	static _ALWAYS_INLINE_ float sin(float p_x) { return ::sinf(p_x); }
	static _ALWAYS_INLINE_ double cos(double p_x) { return ::cos(p_x); }
	static _ALWAYS_INLINE_ float cos(float p_x) { return ::cosf(p_x); }
	static _ALWAYS_INLINE_ double tan(double p_x) { return ::tan(p_x); }
	static _ALWAYS_INLINE_ float tan(float p_x) { return ::tanf(p_x); }
	static _ALWAYS_INLINE_ double atan(double p_x) { return ::atan(p_x); }
	static _ALWAYS_INLINE_ float atan(float p_x) { return ::atanf(p_x); }
	static _ALWAYS_INLINE_ double atan2(double p_y, double p_x) { return ::atan2(p_y, p_x); }
	static _ALWAYS_INLINE_ float atan2(float p_y, float p_x) { return ::atan2f(p_y, p_x); }
	static _ALWAYS_INLINE_ double sqrt(double p_x) { return ::sqrt(p_x); }
	static _ALWAYS_INLINE_ float sqrt(float p_x) { return ::sqrtf(p_x); }
	static _ALWAYS_INLINE_ double fmod(double p_x, double p_y) { return ::fmod(p_x, p_y); }
	static _ALWAYS_INLINE_ float fmod(float p_x, float p_y) { return ::fmodf(p_x, p_y); }
	static _ALWAYS_INLINE_ double floor(double p_x) { return ::floor(p_x); }
	static _ALWAYS_INLINE_ float floor(float p_x) { return ::floorf(p_x); }
	static _ALWAYS_INLINE_ double ceil(double p_x) { return ::ceil(p_x); }
	static _ALWAYS_INLINE_ float ceil(float p_x) { return ::ceilf(p_x); }
	// Halves go away from zero.
	static _ALWAYS_INLINE_ double round(double p_x) { return ::round(p_x); }
	static _ALWAYS_INLINE_ float round(float p_x) { return ::roundf(p_x); }
	static _ALWAYS_INLINE_ double pow(double p_x, double p_y) { return ::pow(p_x, p_y); }
	static _ALWAYS_INLINE_ float pow(float p_x, float p_y) { return ::powf(p_x, p_y); }
	static _ALWAYS_INLINE_ double log(double p_x) { return ::log(p_x); }
	static _ALWAYS_INLINE_ float log(float p_x) { return ::logf(p_x); }
	static _ALWAYS_INLINE_ double exp(double p_x) { return ::exp(p_x); }
	static _ALWAYS_INLINE_ float exp(float p_x) { return ::expf(p_x); }

	// Arc sine and cosine with the argument limited to [-1, 1], so rounding never gives NaN.
	static _ALWAYS_INLINE_ double asin(double p_x) { return p_x < -1 ? (-PI / 2) : (p_x > 1 ? (PI / 2) : ::asin(p_x)); }
	static _ALWAYS_INLINE_ float asin(float p_x) { return p_x < -1 ? (-(float)PI / 2) : (p_x > 1 ? ((float)PI / 2) : ::asinf(p_x)); }
	static _ALWAYS_INLINE_ double acos(double p_x) { return p_x < -1 ? PI : (p_x > 1 ? 0 : ::acos(p_x)); }
	static _ALWAYS_INLINE_ float acos(float p_x) { return p_x < -1 ? (float)PI : (p_x > 1 ? 0 : ::acosf(p_x)); }

	static _ALWAYS_INLINE_ double abs(double p_x) { return ::fabs(p_x); }
	static _ALWAYS_INLINE_ float abs(float p_x) { return ::fabsf(p_x); }
	static _ALWAYS_INLINE_ int32_t abs(int32_t p_x) { return p_x < 0 ? (int32_t)(0u - (uint32_t)p_x) : p_x; }
	static _ALWAYS_INLINE_ int64_t abs(int64_t p_x) { return p_x < 0 ? (int64_t)(0ull - (uint64_t)p_x) : p_x; }

	static _ALWAYS_INLINE_ bool is_nan(double p_x) { return std::isnan(p_x); }
	static _ALWAYS_INLINE_ bool is_nan(float p_x) { return std::isnan(p_x); }
	static _ALWAYS_INLINE_ bool is_inf(double p_x) { return std::isinf(p_x); }
	static _ALWAYS_INLINE_ bool is_inf(float p_x) { return std::isinf(p_x); }
	static _ALWAYS_INLINE_ bool is_finite(double p_x) { return std::isfinite(p_x); }
	static _ALWAYS_INLINE_ bool is_finite(float p_x) { return std::isfinite(p_x); }
	// Exactly equal, or both NaN: the identity comparison of the value types.
	static _ALWAYS_INLINE_ bool is_same(float p_a, float p_b) { return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b)); }

	static _ALWAYS_INLINE_ double deg_to_rad(double p_y) { return p_y * (PI / 180.0); }
	static _ALWAYS_INLINE_ float deg_to_rad(float p_y) { return p_y * (float)(PI / 180.0); }
	static _ALWAYS_INLINE_ double rad_to_deg(double p_y) { return p_y * (180.0 / PI); }
	static _ALWAYS_INLINE_ float rad_to_deg(float p_y) { return p_y * (float)(180.0 / PI); }

	// Truncation towards zero as the processor does it: NaN and values outside the
	// 32-bit range give -2147483648 instead of undefined behaviour.
	static _ALWAYS_INLINE_ int32_t truncate_to_int32(double p_x) {
		if (!(p_x > -2147483649.0 && p_x < 2147483648.0)) {
			return INT32_MIN;
		}
		return (int32_t)p_x;
	}
	// The same for 64 bits: NaN and out-of-range values give the smallest 64-bit value.
	static _ALWAYS_INLINE_ int64_t truncate_to_int64(double p_x) {
		if (!(p_x >= -9223372036854775808.0 && p_x < 9223372036854775808.0)) {
			return INT64_MIN;
		}
		return (int64_t)p_x;
	}

	// Approximate comparison; the tolerance scales with the first operand only.
	static _ALWAYS_INLINE_ bool is_equal_approx(float p_a, float p_b) {
		if (p_a == p_b) {
			return true; // Also catches two equal infinities.
		}
		float tolerance = (float)APPROX_EPSILON * abs(p_a);
		if (tolerance < (float)APPROX_EPSILON) {
			tolerance = (float)APPROX_EPSILON;
		}
		return abs(p_a - p_b) < tolerance;
	}
	static _ALWAYS_INLINE_ bool is_equal_approx(double p_a, double p_b) {
		if (p_a == p_b) {
			return true;
		}
		double tolerance = APPROX_EPSILON * abs(p_a);
		if (tolerance < APPROX_EPSILON) {
			tolerance = APPROX_EPSILON;
		}
		return abs(p_a - p_b) < tolerance;
	}
	static _ALWAYS_INLINE_ bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
		if (p_a == p_b) {
			return true;
		}
		return abs(p_a - p_b) < p_tolerance;
	}
	static _ALWAYS_INLINE_ bool is_zero_approx(float p_x) { return abs(p_x) < (float)APPROX_EPSILON; }
	static _ALWAYS_INLINE_ bool is_zero_approx(double p_x) { return abs(p_x) < APPROX_EPSILON; }

	static _ALWAYS_INLINE_ float fposmod(float p_x, float p_y) {
		float value = fmod(p_x, p_y);
		if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
			value += p_y;
		}
		value += 0.0f; // Turns -0.0 into +0.0.
		return value;
	}
	static _ALWAYS_INLINE_ double fposmod(double p_x, double p_y) {
		double value = fmod(p_x, p_y);
		if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
			value += p_y;
		}
		value += 0.0;
		return value;
	}
	static int64_t posmod(int64_t p_x, int64_t p_y);

	static double snapped(double p_value, double p_step);
	static double ease(double p_x, double p_c);
	static int step_decimals(double p_step);
	static int step_decimals_for_display(double p_step);
	static uint32_t larger_prime(uint32_t p_val);

	static _ALWAYS_INLINE_ float lerp(float p_from, float p_to, float p_weight) { return p_from + (p_to - p_from) * p_weight; }
	static _ALWAYS_INLINE_ double lerp(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }

	// Catmull-Rom through pre, from, to and post.
	static _ALWAYS_INLINE_ float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
		return 0.5f *
				((p_from * 2.0f) +
						(p_to - p_pre) * p_weight +
						(2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) +
						(3.0f * p_from - p_pre - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
	}
	static _ALWAYS_INLINE_ double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
		return 0.5 *
				((p_from * 2.0) +
						(p_to - p_pre) * p_weight +
						(2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * (p_weight * p_weight) +
						(3.0 * p_from - p_pre - 3.0 * p_to + p_post) * (p_weight * p_weight * p_weight));
	}

	// Barry-Goldman form with key times: "to" at p_to_t, "pre" at p_pre_t, "post" at p_post_t.
	static _ALWAYS_INLINE_ float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight,
			float p_to_t, float p_pre_t, float p_post_t) {
		float t = 0.0f + p_to_t * p_weight;
		float a1 = lerp(p_pre, p_from, p_pre_t == 0 ? 0.0f : (t - p_pre_t) / -p_pre_t);
		float a2 = lerp(p_from, p_to, p_to_t == 0 ? 0.5f : t / p_to_t);
		float a3 = lerp(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0f : (t - p_to_t) / (p_post_t - p_to_t));
		float b1 = lerp(a1, a2, p_to_t - p_pre_t == 0 ? 0.0f : (t - p_pre_t) / (p_to_t - p_pre_t));
		float b2 = lerp(a2, a3, p_post_t == 0 ? 1.0f : t / p_post_t);
		return lerp(b1, b2, p_to_t == 0 ? 0.5f : t / p_to_t);
	}
	static _ALWAYS_INLINE_ double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight,
			double p_to_t, double p_pre_t, double p_post_t) {
		double t = 0.0 + p_to_t * p_weight;
		double a1 = lerp(p_pre, p_from, p_pre_t == 0 ? 0.0 : (t - p_pre_t) / -p_pre_t);
		double a2 = lerp(p_from, p_to, p_to_t == 0 ? 0.5 : t / p_to_t);
		double a3 = lerp(p_to, p_post, p_post_t - p_to_t == 0 ? 1.0 : (t - p_to_t) / (p_post_t - p_to_t));
		double b1 = lerp(a1, a2, p_to_t - p_pre_t == 0 ? 0.0 : (t - p_pre_t) / (p_to_t - p_pre_t));
		double b2 = lerp(a2, a3, p_post_t == 0 ? 1.0 : t / p_post_t);
		return lerp(b1, b2, p_to_t == 0 ? 0.5 : t / p_to_t);
	}

	static _ALWAYS_INLINE_ float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
		float omt = 1.0f - p_t;
		float omt2 = omt * omt;
		float omt3 = omt2 * omt;
		float t2 = p_t * p_t;
		float t3 = t2 * p_t;
		return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0f + p_control_2 * omt * t2 * 3.0f + p_end * t3;
	}
	static _ALWAYS_INLINE_ double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		double omt = 1.0 - p_t;
		double omt2 = omt * omt;
		double omt3 = omt2 * omt;
		double t2 = p_t * p_t;
		double t3 = t2 * p_t;
		return p_start * omt3 + p_control_1 * omt2 * p_t * 3.0 + p_control_2 * omt * t2 * 3.0 + p_end * t3;
	}
	static _ALWAYS_INLINE_ float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
		float omt = 1.0f - p_t;
		float omt2 = omt * omt;
		float t2 = p_t * p_t;
		return (p_control_1 - p_start) * 3.0f * omt2 + (p_control_2 - p_control_1) * 6.0f * omt * p_t + (p_end - p_control_2) * 3.0f * t2;
	}
	static _ALWAYS_INLINE_ double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t) {
		double omt = 1.0 - p_t;
		double omt2 = omt * omt;
		double t2 = p_t * p_t;
		return (p_control_1 - p_start) * 3.0 * omt2 + (p_control_2 - p_control_1) * 6.0 * omt * p_t + (p_end - p_control_2) * 3.0 * t2;
	}

	// The engine-wide generator.
	static uint32_t rand();
	static float randf();
	static double randfn(double p_mean, double p_deviation);
	static int32_t random_int_range(int32_t p_from, int32_t p_to);
	static double random_float_range(double p_from, double p_to);
	static float random_float32_range(float p_from, float p_to);
	static void seed(uint64_t p_seed);
	static void randomize();
	static uint32_t rand_from_seed(uint64_t *p_seed);
};

// Slab clipping of the segment p_from..p_to against the box at p_position with extent
// p_size, one axis at a time; the 2D and 3D boxes share it. On a hit, r_point gets the
// entry point and r_normal the outward normal of the face entered.
template <int N, typename V>
bool box_intersects_segment(const V &p_position, const V &p_size, const V &p_from, const V &p_to, V *r_point, V *r_normal) {
	float min = 0, max = 1;
	int axis = 0;
	float sign = 0;

	for (int i = 0; i < N; i++) {
		float seg_from = p_from[i];
		float seg_to = p_to[i];
		float box_begin = p_position[i];
		float box_end = box_begin + p_size[i];
		float cmin, cmax;
		float csign;

		if (seg_from < seg_to) {
			if (seg_from > box_end || seg_to < box_begin) {
				return false;
			}
			float length = seg_to - seg_from;
			cmin = (seg_from < box_begin) ? ((box_begin - seg_from) / length) : 0;
			cmax = (seg_to > box_end) ? ((box_end - seg_from) / length) : 1;
			csign = -1.0f;
		} else {
			if (seg_to > box_end || seg_from < box_begin) {
				return false;
			}
			float length = seg_to - seg_from;
			cmin = (seg_from > box_end) ? (box_end - seg_from) / length : 0;
			cmax = (seg_to < box_begin) ? (box_begin - seg_from) / length : 1;
			csign = 1.0f;
		}

		if (cmin > min) {
			min = cmin;
			axis = i;
			sign = csign;
		}
		if (cmax < max) {
			max = cmax;
		}
		if (max < min) {
			return false;
		}
	}

	V rel = p_to - p_from;

	if (r_normal) {
		V normal;
		normal[axis] = sign;
		*r_normal = normal;
	}

	if (r_point) {
		*r_point = p_from + rel * min;
	}

	return true;
}

// How the vector types order themselves: component by component, the first unequal one
// deciding with the strict comparison; only the last component may decide with equality.
enum class ComponentOrder {
	LESS,
	LESS_EQUAL,
	GREATER,
	GREATER_EQUAL,
};

template <ComponentOrder ORDER, typename T, int N>
_FORCE_INLINE_ bool compare_components(const T (&p_a)[N], const T (&p_b)[N]) {
	constexpr bool greater = ORDER == ComponentOrder::GREATER || ORDER == ComponentOrder::GREATER_EQUAL;
	for (int i = 0; i < N - 1; i++) {
		if (!(p_a[i] == p_b[i])) {
			return greater ? p_a[i] > p_b[i] : p_a[i] < p_b[i];
		}
	}
	const T &a = p_a[N - 1];
	const T &b = p_b[N - 1];
	switch (ORDER) {
		case ComponentOrder::LESS:
			return a < b;
		case ComponentOrder::LESS_EQUAL:
			return a <= b;
		case ComponentOrder::GREATER:
			return a > b;
		case ComponentOrder::GREATER_EQUAL:
			return a >= b;
	}
	return false;
}

// Nearest point to p_point on the segment p_a..p_b (CAPPED) or on the line through them,
// in 2D or 3D. A segment whose squared length is below p_length_squared_floor gives p_a.
template <bool CAPPED, typename V>
V closest_point_on_segment(const V &p_point, const V &p_a, const V &p_b, float p_length_squared_floor) {
	const V p = p_point - p_a;
	const V n = p_b - p_a;
	const float l2 = n.length_squared();
	if (l2 < p_length_squared_floor) {
		return p_a; // Both points are the same, just give any.
	}
	const float d = n.dot(p) / l2;
	if constexpr (CAPPED) {
		if (d <= 0.0f) {
			return p_a;
		} else if (d >= 1.0f) {
			return p_b;
		}
	}
	return p_a + n * d;
}
