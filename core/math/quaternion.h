#pragma once

// Rotation as a unit quaternion: (x, y, z) the vector part, w the scalar part.

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"

class String;

struct Quaternion {
	union {
		struct {
			float x;
			float y;
			float z;
			float w;
		};
		float components[4];
	};

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	_FORCE_INLINE_ float length_squared() const { return dot(*this); }
	bool is_equal_approx(const Quaternion &p_quaternion) const;
	bool is_finite() const;
	float length() const;
	void normalize();
	Quaternion normalized() const;
	bool is_normalized() const;
	Quaternion inverse() const;
	Quaternion log() const;
	Quaternion exp() const;
	_FORCE_INLINE_ float dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	float angle_to(const Quaternion &p_to) const;

	Vector3 get_euler(EulerOrder p_order = EulerOrder::YXZ) const;
	static Quaternion from_euler(const Vector3 &p_euler);

	Quaternion slerp(const Quaternion &p_to, float p_weight) const;
	Quaternion slerpni(const Quaternion &p_to, float p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, float p_weight,
			float p_b_t, float p_pre_a_t, float p_post_b_t) const;

	Vector3 get_axis() const;
	float get_angle() const;

	void operator*=(const Quaternion &p_q);
	Quaternion operator*(const Quaternion &p_q) const;

	_FORCE_INLINE_ void operator+=(const Quaternion &p_q) {
		x += p_q.x;
		y += p_q.y;
		z += p_q.z;
		w += p_q.w;
	}
	_FORCE_INLINE_ void operator-=(const Quaternion &p_q) {
		x -= p_q.x;
		y -= p_q.y;
		z -= p_q.z;
		w -= p_q.w;
	}
	_FORCE_INLINE_ void operator*=(float p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	_FORCE_INLINE_ void operator/=(float p_s) { *this *= 1.0f / p_s; }
	_FORCE_INLINE_ Quaternion operator+(const Quaternion &p_q2) const {
		const Quaternion &q1 = *this;
		return Quaternion(q1.x + p_q2.x, q1.y + p_q2.y, q1.z + p_q2.z, q1.w + p_q2.w);
	}
	_FORCE_INLINE_ Quaternion operator-(const Quaternion &p_q2) const {
		const Quaternion &q1 = *this;
		return Quaternion(q1.x - p_q2.x, q1.y - p_q2.y, q1.z - p_q2.z, q1.w - p_q2.w);
	}
	_FORCE_INLINE_ Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	_FORCE_INLINE_ Quaternion operator*(float p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	_FORCE_INLINE_ Quaternion operator/(float p_s) const { return *this * (1.0f / p_s); }

	_FORCE_INLINE_ bool operator==(const Quaternion &p_quaternion) const {
		return x == p_quaternion.x && y == p_quaternion.y && z == p_quaternion.z && w == p_quaternion.w;
	}
	_FORCE_INLINE_ bool operator!=(const Quaternion &p_quaternion) const { return !(*this == p_quaternion); }
	bool is_same(const Quaternion &p_q) const {
		return Math::is_same(x, p_q.x) && Math::is_same(y, p_q.y) && Math::is_same(z, p_q.z) && Math::is_same(w, p_q.w);
	}

	operator String() const;

	constexpr Quaternion() :
			x(0), y(0), z(0), w(1) {}
	constexpr Quaternion(float p_x, float p_y, float p_z, float p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}

	// The axis need not be unit length: its length is divided out. A zero axis gives (0, 0, 0, 0).
	Quaternion(const Vector3 &p_axis, float p_angle);

	// The shortest rotation taking one direction to the other.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);
};

_FORCE_INLINE_ Quaternion operator*(float p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}
