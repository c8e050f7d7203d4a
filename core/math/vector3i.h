#pragma once

// Three-component 32-bit integer vector: grid coordinates. Arithmetic wraps in two's
// complement without a report.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;
struct Vector3;

struct Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3];
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}
	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 3);
		return coord[p_axis];
	}

	Vector3i::Axis min_axis_index() const { return x < y ? (x < z ? Vector3i::AXIS_X : Vector3i::AXIS_Z) : (y < z ? Vector3i::AXIS_Y : Vector3i::AXIS_Z); }
	Vector3i::Axis max_axis_index() const { return y > x ? (z > y ? Vector3i::AXIS_Z : Vector3i::AXIS_Y) : (z > x ? Vector3i::AXIS_Z : Vector3i::AXIS_X); }

	Vector3i min(const Vector3i &p_v) const { return Vector3i(MIN(x, p_v.x), MIN(y, p_v.y), MIN(z, p_v.z)); }
	Vector3i mini(int32_t p_s) const { return Vector3i(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s)); }
	Vector3i max(const Vector3i &p_v) const { return Vector3i(MAX(x, p_v.x), MAX(y, p_v.y), MAX(z, p_v.z)); }
	Vector3i maxi(int32_t p_s) const { return Vector3i(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s)); }

	// Squares in 64 bits; the sum wraps in 64 bits when several components are extreme.
	_FORCE_INLINE_ int64_t length_squared() const { return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z)); }
	_FORCE_INLINE_ double length() const { return Math::sqrt((double)length_squared()); }
	_FORCE_INLINE_ int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	_FORCE_INLINE_ Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }
	_FORCE_INLINE_ Vector3i sign() const { return Vector3i(Vector2i::sign_int(x), Vector2i::sign_int(y), Vector2i::sign_int(z)); }
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const {
		return Vector3i(Vector2i::clamp_int(x, p_min.x, p_max.x), Vector2i::clamp_int(y, p_min.y, p_max.y), Vector2i::clamp_int(z, p_min.z, p_max.z));
	}
	Vector3i clampi(int32_t p_min, int32_t p_max) const {
		return Vector3i(Vector2i::clamp_int(x, p_min, p_max), Vector2i::clamp_int(y, p_min, p_max), Vector2i::clamp_int(z, p_min, p_max));
	}
	Vector3i snapped(const Vector3i &p_step) const {
		return Vector3i(Vector2i::snap_int(x, p_step.x), Vector2i::snap_int(y, p_step.y), Vector2i::snap_int(z, p_step.z));
	}
	Vector3i snappedi(int32_t p_step) const {
		return Vector3i(Vector2i::snap_int(x, p_step), Vector2i::snap_int(y, p_step), Vector2i::snap_int(z, p_step));
	}

	_FORCE_INLINE_ Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Vector2i::wrap_add(x, p_v.x), Vector2i::wrap_add(y, p_v.y), Vector2i::wrap_add(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Vector2i::wrap_sub(x, p_v.x), Vector2i::wrap_sub(y, p_v.y), Vector2i::wrap_sub(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Vector2i::wrap_mul(x, p_v.x), Vector2i::wrap_mul(y, p_v.y), Vector2i::wrap_mul(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector3i operator*(int32_t p_s) const { return Vector3i(Vector2i::wrap_mul(x, p_s), Vector2i::wrap_mul(y, p_s), Vector2i::wrap_mul(z, p_s)); }
	_FORCE_INLINE_ Vector3i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	_FORCE_INLINE_ Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Vector2i::safe_div(x, p_v.x), Vector2i::safe_div(y, p_v.y), Vector2i::safe_div(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector3i operator/(int32_t p_s) const { return Vector3i(Vector2i::safe_div(x, p_s), Vector2i::safe_div(y, p_s), Vector2i::safe_div(z, p_s)); }
	_FORCE_INLINE_ Vector3i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	_FORCE_INLINE_ Vector3i operator%(const Vector3i &p_v) const { return Vector3i(Vector2i::safe_mod(x, p_v.x), Vector2i::safe_mod(y, p_v.y), Vector2i::safe_mod(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator%=(const Vector3i &p_v) { return *this = *this % p_v; }
	_FORCE_INLINE_ Vector3i operator%(int32_t p_s) const { return Vector3i(Vector2i::safe_mod(x, p_s), Vector2i::safe_mod(y, p_s), Vector2i::safe_mod(z, p_s)); }
	_FORCE_INLINE_ Vector3i &operator%=(int32_t p_s) { return *this = *this % p_s; }
	_FORCE_INLINE_ Vector3i operator-() const { return Vector3i(Vector2i::wrap_neg(x), Vector2i::wrap_neg(y), Vector2i::wrap_neg(z)); }

	_FORCE_INLINE_ bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	_FORCE_INLINE_ bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	_FORCE_INLINE_ bool operator<(const Vector3i &p_v) const { return compare_components<ComponentOrder::LESS>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>(const Vector3i &p_v) const { return compare_components<ComponentOrder::GREATER>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator<=(const Vector3i &p_v) const { return compare_components<ComponentOrder::LESS_EQUAL>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>=(const Vector3i &p_v) const { return compare_components<ComponentOrder::GREATER_EQUAL>(coord, p_v.coord); }

	operator String() const;
	operator Vector3() const;

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar, const Vector3i &p_vector) {
	return p_vector * p_scalar;
}
