#pragma once

// Three-component float vector: 3D positions, directions, normals, scales and Euler angles.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2.h"
#include "core/math/vector3i.h"

class String;
struct Basis;

struct Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			float x;
			float y;
			float z;
		};
		float coord[3];
	};

	_FORCE_INLINE_ const float &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}
	_FORCE_INLINE_ float &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}

	// Ties: the minimum goes to the last tied axis, the maximum to the first.
	_FORCE_INLINE_ Vector3::Axis min_axis_index() const {
		return x < y ? (x < z ? Vector3::AXIS_X : Vector3::AXIS_Z) : (y < z ? Vector3::AXIS_Y : Vector3::AXIS_Z);
	}
	_FORCE_INLINE_ Vector3::Axis max_axis_index() const {
		return y > x ? (z > y ? Vector3::AXIS_Z : Vector3::AXIS_Y) : (z > x ? Vector3::AXIS_Z : Vector3::AXIS_X);
	}

	Vector3 min(const Vector3 &p_v) const { return Vector3(x < p_v.x ? x : p_v.x, y < p_v.y ? y : p_v.y, z < p_v.z ? z : p_v.z); }
	Vector3 minf(float p_s) const { return Vector3(x < p_s ? x : p_s, y < p_s ? y : p_s, z < p_s ? z : p_s); }
	Vector3 max(const Vector3 &p_v) const { return Vector3(x > p_v.x ? x : p_v.x, y > p_v.y ? y : p_v.y, z > p_v.z ? z : p_v.z); }
	Vector3 maxf(float p_s) const { return Vector3(x > p_s ? x : p_s, y > p_s ? y : p_s, z > p_s ? z : p_s); }

	_FORCE_INLINE_ float length() const { return Math::sqrt(x * x + y * y + z * z); }
	_FORCE_INLINE_ float length_squared() const { return x * x + y * y + z * z; }

	_FORCE_INLINE_ void normalize() {
		float lengthsq = length_squared();
		if (lengthsq == 0) {
			x = y = z = 0;
		} else {
			float length = Math::sqrt(lengthsq);
			x /= length;
			y /= length;
			z /= length;
		}
	}
	_FORCE_INLINE_ Vector3 normalized() const {
		Vector3 v = *this;
		v.normalize();
		return v;
	}
	_FORCE_INLINE_ bool is_normalized() const { return Math::is_equal_approx(length_squared(), 1.0f, (float)NORMALIZED_EPSILON); }
	_FORCE_INLINE_ Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	Vector3 limit_length(float p_len = 1.0f) const {
		const float l = length();
		Vector3 v = *this;
		if (l > 0 && p_len < l) {
			v /= l;
			v *= p_len;
		}
		return v;
	}

	Vector3 snapped(const Vector3 &p_step) const {
		return Vector3(Vector2::snap_of(x, p_step.x), Vector2::snap_of(y, p_step.y), Vector2::snap_of(z, p_step.z));
	}
	Vector3 snappedf(float p_step) const {
		return Vector3(Vector2::snap_of(x, p_step), Vector2::snap_of(y, p_step), Vector2::snap_of(z, p_step));
	}

	// These need Basis and live with it.
	void rotate(const Vector3 &p_axis, float p_angle);
	Vector3 rotated(const Vector3 &p_axis, float p_angle) const;
	Vector3 slerp(const Vector3 &p_to, float p_weight) const;
	Basis outer(const Vector3 &p_with) const;

	_FORCE_INLINE_ Vector3 lerp(const Vector3 &p_to, float p_weight) const {
		return Vector3(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight));
	}
	_FORCE_INLINE_ Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight) const {
		return Vector3(Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
				Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
				Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight));
	}
	_FORCE_INLINE_ Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, float p_weight,
			float p_b_t, float p_pre_a_t, float p_post_b_t) const {
		return Vector3(Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
				Math::cubic_interpolate_in_time(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
	}
	_FORCE_INLINE_ Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const {
		return Vector3(Math::bezier_interpolate(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
				Math::bezier_interpolate(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
				Math::bezier_interpolate(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
	}
	_FORCE_INLINE_ Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, float p_t) const {
		return Vector3(Math::bezier_derivative(x, p_control_1.x, p_control_2.x, p_end.x, p_t),
				Math::bezier_derivative(y, p_control_1.y, p_control_2.y, p_end.y, p_t),
				Math::bezier_derivative(z, p_control_1.z, p_control_2.z, p_end.z, p_t));
	}

	Vector3 move_toward(const Vector3 &p_to, float p_delta) const {
		Vector3 v = *this;
		Vector3 vd = p_to - v;
		float len = vd.length();
		return len <= p_delta || len < (float)APPROX_EPSILON ? p_to : v + vd / len * p_delta;
	}

	// Octahedral packing of unit vectors (mesh vertex compression).
	Vector2 octahedron_encode() const {
		Vector3 n = *this;
		n /= Math::abs(n.x) + Math::abs(n.y) + Math::abs(n.z);
		Vector2 o;
		if (n.z >= 0.0f) {
			o.x = n.x;
			o.y = n.y;
		} else {
			o.x = (1.0f - Math::abs(n.y)) * (n.x >= 0.0f ? 1.0f : -1.0f);
			o.y = (1.0f - Math::abs(n.x)) * (n.y >= 0.0f ? 1.0f : -1.0f);
		}
		o.x = o.x * 0.5f + 0.5f;
		o.y = o.y * 0.5f + 0.5f;
		return o;
	}
	static Vector3 octahedron_decode(const Vector2 &p_oct) {
		Vector2 f(p_oct.x * 2.0f - 1.0f, p_oct.y * 2.0f - 1.0f);
		Vector3 n(f.x, f.y, 1.0f - Math::abs(f.x) - Math::abs(f.y));
		const float t = Vector2::clamp_of(-n.z, 0.0f, 1.0f);
		n.x += n.x >= 0 ? -t : t;
		n.y += n.y >= 0 ? -t : t;
		return n.normalized();
	}
	Vector2 octahedron_tangent_encode(float p_sign) const {
		const float bias = 1.0f / 32767.0f;
		Vector2 res = octahedron_encode();
		res.y = res.y > bias ? res.y : bias; // A NaN also becomes the bound.
		res.y = res.y * 0.5f + 0.5f;
		res.y = p_sign >= 0.0f ? res.y : 1 - res.y;
		return res;
	}
	static Vector3 octahedron_tangent_decode(const Vector2 &p_oct, float *r_sign) {
		Vector2 oct_compressed = p_oct;
		oct_compressed.y = oct_compressed.y * 2 - 1;
		*r_sign = oct_compressed.y >= 0.0f ? 1.0f : -1.0f;
		oct_compressed.y = Math::abs(oct_compressed.y);
		return octahedron_decode(oct_compressed);
	}

	_FORCE_INLINE_ Vector3 cross(const Vector3 &p_with) const {
		return Vector3((y * p_with.z) - (z * p_with.y), (z * p_with.x) - (x * p_with.z), (x * p_with.y) - (y * p_with.x));
	}
	_FORCE_INLINE_ float dot(const Vector3 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z; }

	_FORCE_INLINE_ Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }
	_FORCE_INLINE_ Vector3 floor() const { return Vector3(Math::floor(x), Math::floor(y), Math::floor(z)); }
	_FORCE_INLINE_ Vector3 sign() const { return Vector3(Vector2::sign_of(x), Vector2::sign_of(y), Vector2::sign_of(z)); }
	_FORCE_INLINE_ Vector3 ceil() const { return Vector3(Math::ceil(x), Math::ceil(y), Math::ceil(z)); }
	_FORCE_INLINE_ Vector3 round() const { return Vector3(Math::round(x), Math::round(y), Math::round(z)); }
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const {
		return Vector3(Vector2::clamp_of(x, p_min.x, p_max.x), Vector2::clamp_of(y, p_min.y, p_max.y), Vector2::clamp_of(z, p_min.z, p_max.z));
	}
	Vector3 clampf(float p_min, float p_max) const {
		return Vector3(Vector2::clamp_of(x, p_min, p_max), Vector2::clamp_of(y, p_min, p_max), Vector2::clamp_of(z, p_min, p_max));
	}

	_FORCE_INLINE_ float distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	_FORCE_INLINE_ float distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }

	_FORCE_INLINE_ Vector3 posmod(float p_mod) const { return Vector3(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod)); }
	_FORCE_INLINE_ Vector3 posmodv(const Vector3 &p_modv) const {
		return Vector3(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z));
	}
	_FORCE_INLINE_ Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }

	_FORCE_INLINE_ float angle_to(const Vector3 &p_to) const { return Math::atan2(cross(p_to).length(), dot(p_to)); }
	_FORCE_INLINE_ float signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
		Vector3 cross_to = cross(p_to);
		float unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
		float sign = cross_to.dot(p_axis);
		return (sign < 0) ? -unsigned_angle : unsigned_angle;
	}
	_FORCE_INLINE_ Vector3 direction_to(const Vector3 &p_to) const {
		Vector3 ret(p_to.x - x, p_to.y - y, p_to.z - z);
		ret.normalize();
		return ret;
	}

	_FORCE_INLINE_ Vector3 slide(const Vector3 &p_normal) const { return *this - p_normal * dot(p_normal); }
	_FORCE_INLINE_ Vector3 bounce(const Vector3 &p_normal) const { return -reflect(p_normal); }
	_FORCE_INLINE_ Vector3 reflect(const Vector3 &p_normal) const { return p_normal * 2.0f * dot(p_normal) - *this; }

	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }
	bool is_same(const Vector3 &p_v) const { return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z); }

	// A unit vector perpendicular to this one.
	Vector3 get_any_perpendicular() const {
		ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
		// The auxiliary axis is the one least aligned with this vector, for precision.
		return cross((Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z)) ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
	}

	_FORCE_INLINE_ Vector3 &operator+=(const Vector3 &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	_FORCE_INLINE_ Vector3 &operator-=(const Vector3 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	_FORCE_INLINE_ Vector3 &operator*=(const Vector3 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		z *= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	_FORCE_INLINE_ Vector3 &operator/=(const Vector3 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
		z /= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	_FORCE_INLINE_ Vector3 &operator*=(float p_scalar) {
		x *= p_scalar;
		y *= p_scalar;
		z *= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator*(float p_scalar) const { return Vector3(x * p_scalar, y * p_scalar, z * p_scalar); }
	_FORCE_INLINE_ Vector3 &operator/=(float p_scalar) {
		x /= p_scalar;
		y /= p_scalar;
		z /= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator/(float p_scalar) const { return Vector3(x / p_scalar, y / p_scalar, z / p_scalar); }
	_FORCE_INLINE_ Vector3 operator-() const { return Vector3(-x, -y, -z); }

	_FORCE_INLINE_ bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	_FORCE_INLINE_ bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	_FORCE_INLINE_ bool operator<(const Vector3 &p_v) const { return compare_components<ComponentOrder::LESS>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator<=(const Vector3 &p_v) const { return compare_components<ComponentOrder::LESS_EQUAL>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>(const Vector3 &p_v) const { return compare_components<ComponentOrder::GREATER>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>=(const Vector3 &p_v) const { return compare_components<ComponentOrder::GREATER_EQUAL>(coord, p_v.coord); }

	operator String() const;
	explicit operator Vector3i() const { return Vector3i(Math::truncate_to_int32(x), Math::truncate_to_int32(y), Math::truncate_to_int32(z)); }

	constexpr Vector3() :
			x(0), y(0), z(0) {}
	constexpr Vector3(float p_x, float p_y, float p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

_FORCE_INLINE_ Vector3 operator*(float p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}

inline Vector3i::operator Vector3() const {
	return Vector3((float)x, (float)y, (float)z);
}
