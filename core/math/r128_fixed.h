#pragma once

// Signed 128-bit fixed-point number: 64 integer bits and 64 fraction bits, in two's
// complement. Used where float and double lose too much precision (the 3D Delaunay
// circumspheres). Every operation saturates at the ends of the range instead of
// wrapping, so degenerate geometry yields huge but ordered values, never undefined
// behaviour.

#include "core/typedefs.h"

#include <cmath>

struct R128 {
	typedef unsigned __int128 U128;
	typedef __int128 S128;

	// Raw bits; value = (signed) bits / 2^64.
	U128 bits = 0;

	static constexpr U128 MAX_BITS = (((U128)1) << 127) - 1;
	static constexpr U128 MIN_BITS = ((U128)1) << 127;

	_FORCE_INLINE_ S128 as_signed() const { return (S128)bits; }
	_FORCE_INLINE_ bool is_negative() const { return (bits >> 127) != 0; }
	_FORCE_INLINE_ bool is_zero() const { return bits == 0; }

	static _FORCE_INLINE_ R128 from_bits(U128 p_bits) {
		R128 r;
		r.bits = p_bits;
		return r;
	}
	static _FORCE_INLINE_ R128 max_value() { return from_bits(MAX_BITS); }
	static _FORCE_INLINE_ R128 min_value() { return from_bits(MIN_BITS); }

	// Magnitude with the given sign applied, saturated to the range.
	static R128 from_magnitude(U128 p_magnitude, bool p_negative) {
		if (p_negative) {
			if (p_magnitude >= MIN_BITS) {
				return min_value();
			}
			return from_bits(~p_magnitude + 1);
		}
		if (p_magnitude > MAX_BITS) {
			return max_value();
		}
		return from_bits(p_magnitude);
	}

	_FORCE_INLINE_ U128 magnitude() const { return is_negative() ? (~bits + 1) : bits; }

	// Truncates toward zero below 2^-64; NaN gives 0, out-of-range values saturate.
	static R128 from_double(double p_value) {
		if (std::isnan(p_value)) {
			return R128();
		}
		const bool negative = p_value < 0.0;
		const double a = negative ? -p_value : p_value;
		if (a >= 9223372036854775808.0) { // 2^63
			return negative ? min_value() : max_value();
		}
		const double ip = std::floor(a);
		const double frac = a - ip; // Exact: both have at most 53 significant bits.
		const U128 mag = (((U128)(uint64_t)ip) << 64) | (U128)(uint64_t)std::ldexp(frac, 64);
		return from_magnitude(mag, negative);
	}

	double to_double() const {
		const U128 mag = magnitude();
		const double v = (double)(uint64_t)(mag >> 64) + std::ldexp((double)(uint64_t)mag, -64);
		return is_negative() ? -v : v;
	}

	R128 operator-() const {
		if (bits == MIN_BITS) {
			return max_value();
		}
		return from_bits(~bits + 1);
	}

	R128 operator+(const R128 &p_b) const {
		const U128 sum = bits + p_b.bits;
		// Overflow only when both operands share a sign that the sum lacks.
		if (is_negative() == p_b.is_negative() && from_bits(sum).is_negative() != is_negative()) {
			return is_negative() ? min_value() : max_value();
		}
		return from_bits(sum);
	}

	R128 operator-(const R128 &p_b) const {
		const U128 diff = bits - p_b.bits;
		if (is_negative() != p_b.is_negative() && from_bits(diff).is_negative() != is_negative()) {
			return is_negative() ? min_value() : max_value();
		}
		return from_bits(diff);
	}

	// Rounded to the nearest 2^-64.
	R128 operator*(const R128 &p_b) const {
		const bool negative = is_negative() != p_b.is_negative();
		const U128 a = magnitude();
		const U128 b = p_b.magnitude();
		const uint64_t a0 = (uint64_t)a, a1 = (uint64_t)(a >> 64);
		const uint64_t b0 = (uint64_t)b, b1 = (uint64_t)(b >> 64);
		const U128 t0 = (U128)a0 * b0;
		const U128 t1 = (U128)a0 * b1;
		const U128 t2 = (U128)a1 * b0;
		const U128 t3 = (U128)a1 * b1;
		// Bits 64..127 of the 256-bit product, with the carries into bit 128.
		const U128 mid = (t0 >> 64) + (uint64_t)t1 + (uint64_t)t2;
		// Bits 128..255.
		const U128 high = (t1 >> 64) + (t2 >> 64) + t3 + (mid >> 64);
		if ((high >> 64) != 0) {
			return from_magnitude(MIN_BITS, negative); // Saturates either way.
		}
		U128 result = (high << 64) | (uint64_t)mid;
		if ((uint64_t)t0 >> 63) {
			if (result == ~(U128)0) {
				return from_magnitude(MIN_BITS, negative);
			}
			result++;
		}
		return from_magnitude(result, negative);
	}

	// Truncated toward zero. Division by zero saturates with the sign of the dividend
	// (zero divided by zero gives zero).
	R128 operator/(const R128 &p_b) const {
		const bool negative = is_negative() != p_b.is_negative();
		const U128 a = magnitude();
		const U128 d = p_b.magnitude();
		if (d == 0) {
			if (a == 0) {
				return R128();
			}
			return is_negative() ? min_value() : max_value();
		}
		// quotient = (a * 2^64) / d = (a / d) * 2^64 + ((a % d) * 2^64) / d.
		const U128 q1 = a / d;
		if ((q1 >> 63) != 0) {
			return from_magnitude(MIN_BITS, negative);
		}
		U128 rem = a % d;
		uint64_t q2 = 0;
		if ((d >> 64) == 0) {
			// The shifted remainder still fits in 128 bits.
			q2 = (uint64_t)((rem << 64) / d);
		} else {
			for (int i = 63; i >= 0; i--) {
				const bool carry = (rem >> 127) != 0;
				rem <<= 1;
				if (carry || rem >= d) {
					rem -= d;
					q2 |= ((uint64_t)1) << i;
				}
			}
		}
		return from_magnitude((q1 << 64) | q2, negative);
	}

	_FORCE_INLINE_ bool operator<(const R128 &p_b) const { return as_signed() < p_b.as_signed(); }
	_FORCE_INLINE_ bool operator>(const R128 &p_b) const { return as_signed() > p_b.as_signed(); }
	_FORCE_INLINE_ bool operator<=(const R128 &p_b) const { return as_signed() <= p_b.as_signed(); }
	_FORCE_INLINE_ bool operator>=(const R128 &p_b) const { return as_signed() >= p_b.as_signed(); }
	_FORCE_INLINE_ bool operator==(const R128 &p_b) const { return bits == p_b.bits; }
	_FORCE_INLINE_ bool operator!=(const R128 &p_b) const { return bits != p_b.bits; }

	R128() {}
	explicit R128(double p_value) { *this = from_double(p_value); }
};
