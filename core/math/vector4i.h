#pragma once

// Four-component 32-bit integer vector. Arithmetic wraps in two's complement without a report.

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/math/vector2i.h"

class String;
struct Vector4;

struct Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4];
	};

	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}
	_FORCE_INLINE_ int32_t &operator[](int p_axis) {
		DEV_ASSERT((unsigned int)p_axis < 4);
		return coord[p_axis];
	}

	// Scans in axis order: the last of equal minima and the first of equal maxima win.
	Vector4i::Axis min_axis_index() const {
		uint32_t min_index = 0;
		int32_t min_value = x;
		for (uint32_t i = 1; i < 4; i++) {
			if (coord[i] <= min_value) {
				min_index = i;
				min_value = coord[i];
			}
		}
		return Vector4i::Axis(min_index);
	}
	Vector4i::Axis max_axis_index() const {
		uint32_t max_index = 0;
		int32_t max_value = x;
		for (uint32_t i = 1; i < 4; i++) {
			if (coord[i] > max_value) {
				max_index = i;
				max_value = coord[i];
			}
		}
		return Vector4i::Axis(max_index);
	}

	Vector4i min(const Vector4i &p_v) const { return Vector4i(MIN(x, p_v.x), MIN(y, p_v.y), MIN(z, p_v.z), MIN(w, p_v.w)); }
	Vector4i mini(int32_t p_s) const { return Vector4i(MIN(x, p_s), MIN(y, p_s), MIN(z, p_s), MIN(w, p_s)); }
	Vector4i max(const Vector4i &p_v) const { return Vector4i(MAX(x, p_v.x), MAX(y, p_v.y), MAX(z, p_v.z), MAX(w, p_v.w)); }
	Vector4i maxi(int32_t p_s) const { return Vector4i(MAX(x, p_s), MAX(y, p_s), MAX(z, p_s), MAX(w, p_s)); }

	// Squares in 64 bits; the sum wraps in 64 bits when several components are extreme.
	_FORCE_INLINE_ int64_t length_squared() const { return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z) + (uint64_t)((int64_t)w * w)); }
	_FORCE_INLINE_ double length() const { return Math::sqrt((double)length_squared()); }
	_FORCE_INLINE_ int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	_FORCE_INLINE_ Vector4i abs() const { return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w)); }
	_FORCE_INLINE_ Vector4i sign() const {
		return Vector4i(Vector2i::sign_int(x), Vector2i::sign_int(y), Vector2i::sign_int(z), Vector2i::sign_int(w));
	}
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const {
		return Vector4i(Vector2i::clamp_int(x, p_min.x, p_max.x), Vector2i::clamp_int(y, p_min.y, p_max.y),
				Vector2i::clamp_int(z, p_min.z, p_max.z), Vector2i::clamp_int(w, p_min.w, p_max.w));
	}
	Vector4i clampi(int32_t p_min, int32_t p_max) const {
		return Vector4i(Vector2i::clamp_int(x, p_min, p_max), Vector2i::clamp_int(y, p_min, p_max),
				Vector2i::clamp_int(z, p_min, p_max), Vector2i::clamp_int(w, p_min, p_max));
	}
	Vector4i snapped(const Vector4i &p_step) const {
		return Vector4i(Vector2i::snap_int(x, p_step.x), Vector2i::snap_int(y, p_step.y), Vector2i::snap_int(z, p_step.z), Vector2i::snap_int(w, p_step.w));
	}
	Vector4i snappedi(int32_t p_step) const {
		return Vector4i(Vector2i::snap_int(x, p_step), Vector2i::snap_int(y, p_step), Vector2i::snap_int(z, p_step), Vector2i::snap_int(w, p_step));
	}

	_FORCE_INLINE_ Vector4i operator+(const Vector4i &p_v) const {
		return Vector4i(Vector2i::wrap_add(x, p_v.x), Vector2i::wrap_add(y, p_v.y), Vector2i::wrap_add(z, p_v.z), Vector2i::wrap_add(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector4i operator-(const Vector4i &p_v) const {
		return Vector4i(Vector2i::wrap_sub(x, p_v.x), Vector2i::wrap_sub(y, p_v.y), Vector2i::wrap_sub(z, p_v.z), Vector2i::wrap_sub(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector4i operator*(const Vector4i &p_v) const {
		return Vector4i(Vector2i::wrap_mul(x, p_v.x), Vector2i::wrap_mul(y, p_v.y), Vector2i::wrap_mul(z, p_v.z), Vector2i::wrap_mul(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector4i operator*(int32_t p_s) const {
		return Vector4i(Vector2i::wrap_mul(x, p_s), Vector2i::wrap_mul(y, p_s), Vector2i::wrap_mul(z, p_s), Vector2i::wrap_mul(w, p_s));
	}
	_FORCE_INLINE_ Vector4i &operator*=(int32_t p_s) { return *this = *this * p_s; }
	_FORCE_INLINE_ Vector4i operator/(const Vector4i &p_v) const {
		return Vector4i(Vector2i::safe_div(x, p_v.x), Vector2i::safe_div(y, p_v.y), Vector2i::safe_div(z, p_v.z), Vector2i::safe_div(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector4i operator/(int32_t p_s) const {
		return Vector4i(Vector2i::safe_div(x, p_s), Vector2i::safe_div(y, p_s), Vector2i::safe_div(z, p_s), Vector2i::safe_div(w, p_s));
	}
	_FORCE_INLINE_ Vector4i &operator/=(int32_t p_s) { return *this = *this / p_s; }
	_FORCE_INLINE_ Vector4i operator%(const Vector4i &p_v) const {
		return Vector4i(Vector2i::safe_mod(x, p_v.x), Vector2i::safe_mod(y, p_v.y), Vector2i::safe_mod(z, p_v.z), Vector2i::safe_mod(w, p_v.w));
	}
	_FORCE_INLINE_ Vector4i &operator%=(const Vector4i &p_v) { return *this = *this % p_v; }
	_FORCE_INLINE_ Vector4i operator%(int32_t p_s) const {
		return Vector4i(Vector2i::safe_mod(x, p_s), Vector2i::safe_mod(y, p_s), Vector2i::safe_mod(z, p_s), Vector2i::safe_mod(w, p_s));
	}
	_FORCE_INLINE_ Vector4i &operator%=(int32_t p_s) { return *this = *this % p_s; }
	_FORCE_INLINE_ Vector4i operator-() const {
		return Vector4i(Vector2i::wrap_neg(x), Vector2i::wrap_neg(y), Vector2i::wrap_neg(z), Vector2i::wrap_neg(w));
	}

	_FORCE_INLINE_ bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	_FORCE_INLINE_ bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
	_FORCE_INLINE_ bool operator<(const Vector4i &p_v) const { return compare_components<ComponentOrder::LESS>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>(const Vector4i &p_v) const { return compare_components<ComponentOrder::GREATER>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator<=(const Vector4i &p_v) const { return compare_components<ComponentOrder::LESS_EQUAL>(coord, p_v.coord); }
	_FORCE_INLINE_ bool operator>=(const Vector4i &p_v) const { return compare_components<ComponentOrder::GREATER_EQUAL>(coord, p_v.coord); }

	operator String() const;
	operator Vector4() const;

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
};

_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar, const Vector4i &p_vector) {
	return p_vector * p_scalar;
}
