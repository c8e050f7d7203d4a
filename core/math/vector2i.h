#pragma once

// Two-component 32-bit integer vector: grid cells and pixel sizes. Arithmetic wraps in
// two's complement without a report.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"

class String;
struct Vector2;

struct Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			union {
				int32_t x;
				int32_t width;
			};
			union {
				int32_t y;
				int32_t height;
			};
		};
		int32_t coord[2];
	};

	// Wrapping arithmetic, done on unsigned values so that overflow is defined.
	static _ALWAYS_INLINE_ int32_t wrap_add(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a + (uint32_t)p_b); }
	static _ALWAYS_INLINE_ int32_t wrap_sub(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a - (uint32_t)p_b); }
	static _ALWAYS_INLINE_ int32_t wrap_mul(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a * (uint32_t)p_b); }
	static _ALWAYS_INLINE_ int32_t wrap_neg(int32_t p_a) { return (int32_t)(0u - (uint32_t)p_a); }
	// Truncating division; a zero divisor is reported and gives 0 instead of trapping,
	// and the most negative value divided by -1 wraps to itself.
	static _ALWAYS_INLINE_ int32_t safe_div(int32_t p_a, int32_t p_b) {
		if (unlikely(p_b == 0)) {
			ERR_PRINT("Division by zero error.");
			return 0;
		}
		if (unlikely(p_b == -1)) {
			return wrap_neg(p_a);
		}
		return p_a / p_b;
	}
	static _ALWAYS_INLINE_ int32_t safe_mod(int32_t p_a, int32_t p_b) {
		if (unlikely(p_b == 0)) {
			ERR_PRINT("Modulo by zero error.");
			return 0;
		}
		if (unlikely(p_b == -1)) {
			return 0;
		}
		return p_a % p_b;
	}
	static _ALWAYS_INLINE_ int32_t snap_int(int32_t p_value, int32_t p_step) {
		return Math::truncate_to_int32(Math::snapped((double)p_value, (double)p_step));
	}
	static _ALWAYS_INLINE_ int32_t clamp_int(int32_t p_value, int32_t p_min, int32_t p_max) {
		return p_value < p_min ? p_min : (p_value < p_max ? p_value : p_max);
	}
	static _ALWAYS_INLINE_ int32_t sign_int(int32_t p_value) {
		return p_value > 0 ? 1 : (p_value < 0 ? -1 : 0);
	}

	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 2);
		return coord[p_axis];
	}

	_FORCE_INLINE_ Vector2i::Axis min_axis_index() const { return x < y ? Vector2i::AXIS_X : Vector2i::AXIS_Y; }
	_FORCE_INLINE_ Vector2i::Axis max_axis_index() const { return y > x ? Vector2i::AXIS_Y : Vector2i::AXIS_X; }

	Vector2i min(const Vector2i &p_v) const { return Vector2i(MIN(x, p_v.x), MIN(y, p_v.y)); }
	Vector2i mini(int32_t p_s) const { return Vector2i(MIN(x, p_s), MIN(y, p_s)); }
	Vector2i max(const Vector2i &p_v) const { return Vector2i(MAX(x, p_v.x), MAX(y, p_v.y)); }
	Vector2i maxi(int32_t p_s) const { return Vector2i(MAX(x, p_s), MAX(y, p_s)); }

	_FORCE_INLINE_ Vector2i operator+(const Vector2i &p_v) const { return Vector2i(wrap_add(x, p_v.x), wrap_add(y, p_v.y)); }
	_FORCE_INLINE_ void operator+=(const Vector2i &p_v) { *this = *this + p_v; }
	_FORCE_INLINE_ Vector2i operator-(const Vector2i &p_v) const { return Vector2i(wrap_sub(x, p_v.x), wrap_sub(y, p_v.y)); }
	_FORCE_INLINE_ void operator-=(const Vector2i &p_v) { *this = *this - p_v; }
	_FORCE_INLINE_ Vector2i operator*(const Vector2i &p_v) const { return Vector2i(wrap_mul(x, p_v.x), wrap_mul(y, p_v.y)); }
	_FORCE_INLINE_ void operator*=(const Vector2i &p_v) { *this = *this * p_v; }
	_FORCE_INLINE_ Vector2i operator*(int32_t p_s) const { return Vector2i(wrap_mul(x, p_s), wrap_mul(y, p_s)); }
	_FORCE_INLINE_ void operator*=(int32_t p_s) { *this = *this * p_s; }
	_FORCE_INLINE_ Vector2i operator/(const Vector2i &p_v) const { return Vector2i(safe_div(x, p_v.x), safe_div(y, p_v.y)); }
	_FORCE_INLINE_ void operator/=(const Vector2i &p_v) { *this = *this / p_v; }
	_FORCE_INLINE_ Vector2i operator/(int32_t p_s) const { return Vector2i(safe_div(x, p_s), safe_div(y, p_s)); }
	_FORCE_INLINE_ void operator/=(int32_t p_s) { *this = *this / p_s; }
	_FORCE_INLINE_ Vector2i operator%(const Vector2i &p_v) const { return Vector2i(safe_mod(x, p_v.x), safe_mod(y, p_v.y)); }
	_FORCE_INLINE_ void operator%=(const Vector2i &p_v) { *this = *this % p_v; }
	_FORCE_INLINE_ Vector2i operator%(int32_t p_s) const { return Vector2i(safe_mod(x, p_s), safe_mod(y, p_s)); }
	_FORCE_INLINE_ void operator%=(int32_t p_s) { *this = *this % p_s; }
	_FORCE_INLINE_ Vector2i operator-() const { return Vector2i(wrap_neg(x), wrap_neg(y)); }

	_FORCE_INLINE_ bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	_FORCE_INLINE_ bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	_FORCE_INLINE_ bool operator<(const Vector2i &p_v) const { return (x == p_v.x) ? (y < p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator>(const Vector2i &p_v) const { return (x == p_v.x) ? (y > p_v.y) : (x > p_v.x); }
	_FORCE_INLINE_ bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// Squares in 64 bits; the sum wraps in 64 bits when several components are extreme.
	_FORCE_INLINE_ int64_t length_squared() const { return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y)); }
	_FORCE_INLINE_ double length() const { return Math::sqrt((double)length_squared()); }
	_FORCE_INLINE_ int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	float aspect() const { return (float)x / (float)y; }
	Vector2i sign() const { return Vector2i(sign_int(x), sign_int(y)); }
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const {
		return Vector2i(clamp_int(x, p_min.x, p_max.x), clamp_int(y, p_min.y, p_max.y));
	}
	Vector2i clampi(int32_t p_min, int32_t p_max) const {
		return Vector2i(clamp_int(x, p_min, p_max), clamp_int(y, p_min, p_max));
	}
	Vector2i snapped(const Vector2i &p_step) const { return Vector2i(snap_int(x, p_step.x), snap_int(y, p_step.y)); }
	Vector2i snappedi(int32_t p_step) const { return Vector2i(snap_int(x, p_step), snap_int(y, p_step)); }

	operator String() const;
	operator Vector2() const;

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
};

_FORCE_INLINE_ Vector2i operator*(int32_t p_scalar, const Vector2i &p_vector) {
	return p_vector * p_scalar;
}

typedef Vector2i Size2i;
typedef Vector2i Point2i;
