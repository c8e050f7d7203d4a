#pragma once

// Two-component float vector: 2D positions, sizes, directions and texture coordinates.

#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;

struct Vector2 {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			union {
				float x;
				float width;
			};
			union {
				float y;
				float height;
			};
		};
		float coord[2];
	};

	_FORCE_INLINE_ float &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}
	_FORCE_INLINE_ const float &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}

	// Ties: the maximum goes to the first axis, the minimum to the last.
	_FORCE_INLINE_ Vector2::Axis max_axis_index() const { return y > x ? Vector2::AXIS_Y : Vector2::AXIS_X; }
	_FORCE_INLINE_ Vector2::Axis min_axis_index() const { return x < y ? Vector2::AXIS_X : Vector2::AXIS_Y; }

	void normalize() {
		float l = x * x + y * y;
		if (l != 0) {
			l = Math::sqrt(l);
			x /= l;
			y /= l;
		}
	}
	Vector2 normalized() const {
		Vector2 v = *this;
		v.normalize();
		return v;
	}
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (float)NORMALIZED_EPSILON); }

	float length() const { return Math::sqrt(x * x + y * y); }
	float length_squared() const { return x * x + y * y; }
	Vector2 limit_length(float p_len = 1.0f) const {
		const float l = length();
		Vector2 v = *this;
		if (l > 0 && p_len < l) {
			v /= l;
			v *= p_len;
		}
		return v;
	}

	Vector2 min(const Vector2 &p_v) const { return Vector2(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y); }
	Vector2 minf(float p_s) const { return Vector2(x < p_s ? x : p_s, y < p_s ? y : p_s); }
	Vector2 max(const Vector2 &p_v) const { return Vector2(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y); }
	Vector2 maxf(float p_s) const { return Vector2(x > p_s ? x : p_s, y > p_s ? y : p_s); }

	float distance_to(const Vector2 &p_v) const { return Math::sqrt((x - p_v.x) * (x - p_v.x) + (y - p_v.y) * (y - p_v.y)); }
	float distance_squared_to(const Vector2 &p_v) const { return (x - p_v.x) * (x - p_v.x) + (y - p_v.y) * (y - p_v.y); }
	float angle_to(const Vector2 &p_v) const { return Math::atan2(cross(p_v), dot(p_v)); }
	float angle_to_point(const Vector2 &p_v) const { return (p_v - *this).angle(); }
	_FORCE_INLINE_ Vector2 direction_to(const Vector2 &p_to) const {
		Vector2 ret(p_to.x - x, p_to.y - y);
		ret.normalize();
		return ret;
	}

	float dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
	float cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }
	Vector2 posmod(float p_mod) const { return Vector2(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod)); }
	Vector2 posmodv(const Vector2 &p_modv) const { return Vector2(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y)); }
	Vector2 project(const Vector2 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	_FORCE_INLINE_ Vector2 lerp(const Vector2 &p_to, float p_weight) const {
		return Vector2(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight));
	}
	_FORCE_INLINE_ Vector2 slerp(const Vector2 &p_to, float p_weight) const {
		float start_length_sq = length_squared();
		float end_length_sq = p_to.length_squared();
		if (unlikely(start_length_sq == 0.0f || end_length_sq == 0.0f)) {
			// Zero-length vectors have no angle, so the best we can do is a linear blend.
			return lerp(p_to, p_weight);
		}
		float start_length = Math::sqrt(start_length_sq);
		float result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
		float angle = angle_to(p_to);
		return rotated(angle * p_weight) * (result_length / start_length);
	}
	_FORCE_INLINE_ Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight) const {
		return Vector2(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
				Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight));
	}
	_FORCE_INLINE_ Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, float p_weight,
			float p_b_t, float p_pre_a_t, float p_post_b_t) const {
		return Vector2(Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
	}
	_FORCE_INLINE_ Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const {
		return Vector2(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
				Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
	}
	_FORCE_INLINE_ Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, float p_t) const {
		return Vector2(Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
				Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t));
	}

	Vector2 move_toward(const Vector2 &p_to, float p_delta) const {
		Vector2 v = *this;
		Vector2 vd = p_to - v;
		float len = vd.length();
		return len <= p_delta || len < (float)APPROX_EPSILON ? p_to : v + vd / len * p_delta;
	}

	Vector2 slide(const Vector2 &p_normal) const { return *this - p_normal * dot(p_normal); }
	Vector2 bounce(const Vector2 &p_normal) const { return -reflect(p_normal); }
	Vector2 reflect(const Vector2 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }

	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
	bool is_same(const Vector2 &p_v) const { return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y); }

	Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	void operator+=(const Vector2 &p_v) {
		x += p_v.x;
		y += p_v.y;
	}
	Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	void operator-=(const Vector2 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
	}
	Vector2 operator*(const Vector2 &p_v1) const { return Vector2(x * p_v1.x, y * p_v1.y); }
	Vector2 operator*(float p_rvalue) const { return Vector2(x * p_rvalue, y * p_rvalue); }
	void operator*=(float p_rvalue) {
		x *= p_rvalue;
		y *= p_rvalue;
	}
	void operator*=(const Vector2 &p_rvalue) { *this = *this * p_rvalue; }
	Vector2 operator/(const Vector2 &p_v1) const { return Vector2(x / p_v1.x, y / p_v1.y); }
	Vector2 operator/(float p_rvalue) const { return Vector2(x / p_rvalue, y / p_rvalue); }
	void operator/=(float p_rvalue) {
		x /= p_rvalue;
		y /= p_rvalue;
	}
	void operator/=(const Vector2 &p_rvalue) { *this = *this / p_rvalue; }
	Vector2 operator-() const { return Vector2(-x, -y); }

	bool operator==(const Vector2 &p_vec2) const { return x == p_vec2.x && y == p_vec2.y; }
	bool operator!=(const Vector2 &p_vec2) const { return x != p_vec2.x || y != p_vec2.y; }
	bool operator<(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y < p_vec2.y) : (x < p_vec2.x); }
	bool operator>(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y > p_vec2.y) : (x > p_vec2.x); }
	bool operator<=(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y <= p_vec2.y) : (x < p_vec2.x); }
	bool operator>=(const Vector2 &p_vec2) const { return x == p_vec2.x ? (y >= p_vec2.y) : (x > p_vec2.x); }

	float angle() const { return Math::atan2(y, x); }
	static Vector2 from_angle(float p_angle) { return Vector2(Math::cos(p_angle), Math::sin(p_angle)); }

	_FORCE_INLINE_ Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }

	Vector2 rotated(float p_by) const {
		float sine = Math::sin(p_by);
		float cosi = Math::cos(p_by);
		return Vector2(x * cosi - y * sine, x * sine + y * cosi);
	}
	_FORCE_INLINE_ Vector2 orthogonal() const { return Vector2(y, -x); }

	static _ALWAYS_INLINE_ float sign_of(float p_v) { return p_v > 0 ? 1.0f : (p_v < 0 ? -1.0f : 0.0f); }
	static _ALWAYS_INLINE_ float clamp_of(float p_v, float p_min, float p_max) { return p_min > p_v ? p_min : (p_max < p_v ? p_max : p_v); }
	static _ALWAYS_INLINE_ float snap_of(float p_v, float p_step) { return (float)Math::snapped((double)p_v, (double)p_step); }

	Vector2 sign() const { return Vector2(sign_of(x), sign_of(y)); }
	Vector2 floor() const { return Vector2(Math::floor(x), Math::floor(y)); }
	Vector2 ceil() const { return Vector2(Math::ceil(x), Math::ceil(y)); }
	Vector2 round() const { return Vector2(Math::round(x), Math::round(y)); }
	Vector2 snapped(const Vector2 &p_step) const { return Vector2(snap_of(x, p_step.x), snap_of(y, p_step.y)); }
	Vector2 snappedf(float p_step) const { return Vector2(snap_of(x, p_step), snap_of(y, p_step)); }
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const {
		return Vector2(clamp_of(x, p_min.x, p_max.x), clamp_of(y, p_min.y, p_max.y));
	}
	Vector2 clampf(float p_min, float p_max) const { return Vector2(clamp_of(x, p_min, p_max), clamp_of(y, p_min, p_max)); }
	float aspect() const { return width / height; }

	operator String() const;
	explicit operator Vector2i() const { return Vector2i(Math::truncate_to_int32(x), Math::truncate_to_int32(y)); }

	constexpr Vector2() :
			x(0), y(0) {}
	constexpr Vector2(float p_x, float p_y) :
			x(p_x), y(p_y) {}
};

_FORCE_INLINE_ Vector2 operator*(float p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}

inline Vector2i::operator Vector2() const {
	return Vector2((float)x, (float)y);
}

typedef Vector2 Size2;
typedef Vector2 Point2;
