#pragma once

// Four-component float vector: homogeneous coordinates and the columns of a Projection.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector4i.h"

class String;

struct Vector4 {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			float x;
			float y;
			float z;
			float w;
		};
		float coord[4];
	};

	_FORCE_INLINE_ float &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}
	_FORCE_INLINE_ const float &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}

	// Scans in axis order: the last of equal minima and the first of equal maxima win;
	// a NaN component is never taken.
	Vector4::Axis min_axis_index() const {
		uint32_t min_index = 0;
		float min_value = x;
		for (uint32_t i = 1; i < 4; i++) {
			if (coord[i] <= min_value) {
				min_index = i;
				min_value = coord[i];
			}
		}
		return Vector4::Axis(min_index);
	}
	Vector4::Axis max_axis_index() const {
		uint32_t max_index = 0;
		float max_value = x;
		for (uint32_t i = 1; i < 4; i++) {
			if (coord[i] > max_value) {
				max_index = i;
				max_value = coord[i];
			}
		}
		return Vector4::Axis(max_index);
	}

	Vector4 min(const Vector4 &p_v) const {
		return Vector4(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z, w < p_v.w ? w : p_v.w);
	}
	Vector4 minf(float p_s) const { return Vector4(x < p_s ? x : p_s, y < p_s ? y : p_s, z < p_s ? z : p_s, w < p_s ? w : p_s); }
	Vector4 max(const Vector4 &p_v) const {
		return Vector4(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z, w > p_v.w ? w : p_v.w);
	}
	Vector4 maxf(float p_s) const { return Vector4(x > p_s ? x : p_s, y > p_s ? y : p_s, z > p_s ? z : p_s, w > p_s ? w : p_s); }

	_FORCE_INLINE_ float length_squared() const { return dot(*this); }
	bool is_equal_approx(const Vector4 &p_vec4) const {
		return Math::is_equal_approx(x, p_vec4.x) && Math::is_equal_approx(y, p_vec4.y) && Math::is_equal_approx(z, p_vec4.z) && Math::is_equal_approx(w, p_vec4.w);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	bool is_same(const Vector4 &p_v) const {
		return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z) && Math::is_same(w, p_v.w);
	}
	float length() const { return Math::sqrt(length_squared()); }
	void normalize() {
		float lengthsq = length_squared();
		if (lengthsq == 0) {
			x = y = z = w = 0;
		} else {
			float length = Math::sqrt(lengthsq);
			x /= length;
			y /= length;
			z /= length;
			w /= length;
		}
	}
	Vector4 normalized() const {
		Vector4 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (float)NORMALIZED_EPSILON); }

	float distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	float distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	Vector4 direction_to(const Vector4 &p_to) const {
		Vector4 ret(p_to.x - x, p_to.y - y, p_to.z - z, p_to.w - w);
		ret.normalize();
		return ret;
	}

	Vector4 abs() const { return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	Vector4 sign() const { return Vector4(Vector2::sign_of(x), Vector2::sign_of(y), Vector2::sign_of(z), Vector2::sign_of(w)); }
	Vector4 floor() const { return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w)); }
	Vector4 ceil() const { return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w)); }
	Vector4 round() const { return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w)); }
	Vector4 lerp(const Vector4 &p_to, float p_weight) const {
		return Vector4(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight), Math::lerp(w, p_to.w, p_weight));
	}
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight) const {
		return Vector4(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
				Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
				Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight),
				Math::cubic_interpolate(w, p_b.w, p_pre_a.w, p_post_b.w, p_weight));
	}
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, float p_weight,
			float p_b_t, float p_pre_a_t, float p_post_b_t) const {
		return Vector4(Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(w, p_b.w, p_pre_a.w, p_post_b.w, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
	}

	Vector4 posmod(float p_mod) const {
		return Vector4(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod), Math::fposmod(w, p_mod));
	}
	Vector4 posmodv(const Vector4 &p_modv) const {
		return Vector4(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z), Math::fposmod(w, p_modv.w));
	}
	Vector4 snapped(const Vector4 &p_step) const {
		return Vector4(Vector2::snap_of(x, p_step.x), Vector2::snap_of(y, p_step.y), Vector2::snap_of(z, p_step.z), Vector2::snap_of(w, p_step.w));
	}
	Vector4 snappedf(float p_step) const {
		return Vector4(Vector2::snap_of(x, p_step), Vector2::snap_of(y, p_step), Vector2::snap_of(z, p_step), Vector2::snap_of(w, p_step));
	}
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const {
		return Vector4(Vector2::clamp_of(x, p_min.x, p_max.x), Vector2::clamp_of(y, p_min.y, p_max.y),
				Vector2::clamp_of(z, p_min.z, p_max.z), Vector2::clamp_of(w, p_min.w, p_max.w));
	}
	Vector4 clampf(float p_min, float p_max) const {
		return Vector4(Vector2::clamp_of(x, p_min, p_max), Vector2::clamp_of(y, p_min, p_max),
				Vector2::clamp_of(z, p_min, p_max), Vector2::clamp_of(w, p_min, p_max));
	}

	Vector4 inverse() const { return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w); }
	_FORCE_INLINE_ float dot(const Vector4 &p_vec4) const { return x * p_vec4.x + y * p_vec4.y + z * p_vec4.z + w * p_vec4.w; }

	_FORCE_INLINE_ void operator+=(const Vector4 &p_vec4) {
		x += p_vec4.x;
		y += p_vec4.y;
		z += p_vec4.z;
		w += p_vec4.w;
	}
	_FORCE_INLINE_ void operator-=(const Vector4 &p_vec4) {
		x -= p_vec4.x;
		y -= p_vec4.y;
		z -= p_vec4.z;
		w -= p_vec4.w;
	}
	_FORCE_INLINE_ void operator*=(const Vector4 &p_vec4) {
		x *= p_vec4.x;
		y *= p_vec4.y;
		z *= p_vec4.z;
		w *= p_vec4.w;
	}
	_FORCE_INLINE_ void operator/=(const Vector4 &p_vec4) {
		x /= p_vec4.x;
		y /= p_vec4.y;
		z /= p_vec4.z;
		w /= p_vec4.w;
	}
	_FORCE_INLINE_ void operator*=(float p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	// Division by a scalar multiplies by its reciprocal.
	_FORCE_INLINE_ void operator/=(float p_s) { *this *= 1.0f / p_s; }
	_FORCE_INLINE_ Vector4 operator+(const Vector4 &p_vec4) const { return Vector4(x + p_vec4.x, y + p_vec4.y, z + p_vec4.z, w + p_vec4.w); }
	_FORCE_INLINE_ Vector4 operator-(const Vector4 &p_vec4) const { return Vector4(x - p_vec4.x, y - p_vec4.y, z - p_vec4.z, w - p_vec4.w); }
	_FORCE_INLINE_ Vector4 operator*(const Vector4 &p_vec4) const { return Vector4(x * p_vec4.x, y * p_vec4.y, z * p_vec4.z, w * p_vec4.w); }
	_FORCE_INLINE_ Vector4 operator/(const Vector4 &p_vec4) const { return Vector4(x / p_vec4.x, y / p_vec4.y, z / p_vec4.z, w / p_vec4.w); }
	_FORCE_INLINE_ Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
	_FORCE_INLINE_ Vector4 operator*(float p_s) const { return Vector4(x * p_s, y * p_s, z * p_s, w * p_s); }
	_FORCE_INLINE_ Vector4 operator/(float p_s) const { return *this * (1.0f / p_s); }

	_FORCE_INLINE_ bool operator==(const Vector4 &p_vec4) const { return x == p_vec4.x && y == p_vec4.y && z == p_vec4.z && w == p_vec4.w; }
	_FORCE_INLINE_ bool operator!=(const Vector4 &p_vec4) const { return x != p_vec4.x || y != p_vec4.y || z != p_vec4.z || w != p_vec4.w; }
	_FORCE_INLINE_ bool operator<(const Vector4 &p_v) const { return compare_components<ComponentOrder::LESS>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>(const Vector4 &p_v) const { return compare_components<ComponentOrder::GREATER>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator<=(const Vector4 &p_v) const { return compare_components<ComponentOrder::LESS_EQUAL>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>=(const Vector4 &p_v) const { return compare_components<ComponentOrder::GREATER_EQUAL>(coord, p_v.coord); }

	operator String() const;
	explicit operator Vector4i() const {
		return Vector4i(Math::truncate_to_int32(x), Math::truncate_to_int32(y), Math::truncate_to_int32(z), Math::truncate_to_int32(w));
	}

	constexpr Vector4() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4(float p_x, float p_y, float p_z, float p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
};

_FORCE_INLINE_ Vector4 operator*(float p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}

inline Vector4i::operator Vector4() const {
	return Vector4((float)x, (float)y, (float)z, (float)w);
}
