#pragma once

// Basic definitions shared by every part of the engine: integer types, inlining hints,
// small numeric helpers and bit tricks that the containers depend on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#ifndef _ALWAYS_INLINE_
#define _ALWAYS_INLINE_ __attribute__((always_inline)) inline
#endif

#ifndef _FORCE_INLINE_
#ifdef DEV_ENABLED
#define _FORCE_INLINE_ inline
#else
#define _FORCE_INLINE_ _ALWAYS_INLINE_
#endif
#endif

#ifndef _NO_INLINE_
#define _NO_INLINE_ __attribute__((noinline))
#endif

#ifndef likely
#define likely(x) __builtin_expect(!!(x), 1)
#define unlikely(x) __builtin_expect(!!(x), 0)
#endif

#ifndef _STR
#define _STR(m_x) #m_x
#define _MKSTR(m_x) _STR(m_x)
#endif

// Components of the math value types are 32-bit floats.
typedef float real_t;

#ifndef ABS
#define ABS(m_v) (((m_v) < 0) ? (-(m_v)) : (m_v))
#endif

#ifndef SIGN
#define SIGN(m_v) (((m_v) == 0) ? (0.0f) : (((m_v) < 0) ? (-1.0f) : (+1.0f)))
#endif

#ifndef MIN
#define MIN(m_a, m_b) (((m_a) < (m_b)) ? (m_a) : (m_b))
#endif

#ifndef MAX
#define MAX(m_a, m_b) (((m_a) > (m_b)) ? (m_a) : (m_b))
#endif

#ifndef CLAMP
#define CLAMP(m_a, m_min, m_max) (((m_a) < (m_min)) ? (m_min) : (((m_a) > (m_max)) ? m_max : m_a))
#endif

#ifndef SWAP
#define SWAP(m_x, m_y) std::swap((m_x), (m_y))
#endif

// Smallest power of two that is >= x (0 stays 0).
constexpr uint32_t next_power_of_2(uint32_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	return ++x;
}

constexpr uint64_t next_power_of_2(uint64_t x) {
	if (x == 0) {
		return 0;
	}
	--x;
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	x |= x >> 32;
	return ++x;
}

// Largest power of two that is <= x.
constexpr uint32_t previous_power_of_2(uint32_t x) {
	x |= x >> 1;
	x |= x >> 2;
	x |= x >> 4;
	x |= x >> 8;
	x |= x >> 16;
	return x - (x >> 1);
}

// The power of two nearest to x (ties go up).
constexpr uint32_t closest_power_of_2(uint32_t x) {
	const uint32_t nx = next_power_of_2(x);
	const uint32_t px = previous_power_of_2(x);
	return (nx - x) > (x - px) ? px : nx;
}

// Position of the single set bit of a power of two, -1 for values that are not one.
constexpr int get_shift_from_power_of_2(unsigned int p_bits) {
	for (unsigned int i = 0; i < 32; i++) {
		if (p_bits == (unsigned int)(1u << i)) {
			return (int)i;
		}
	}
	return -1;
}

template <typename T>
constexpr bool is_power_of_2(T x) {
	return x && ((x & (x - 1)) == 0);
}

// Number of bits needed to hold values up to and including p_number.
template <typename T>
constexpr T nearest_shift(T p_number) {
	for (int i = (sizeof(T) * 8 - 1); i >= 0; i--) {
		if (p_number & ((T)1 << i)) {
			return i + 1;
		}
	}
	return 0;
}

constexpr uint16_t BSWAP16(uint16_t x) {
	return __builtin_bswap16(x);
}
constexpr uint32_t BSWAP32(uint32_t x) {
	return __builtin_bswap32(x);
}
constexpr uint64_t BSWAP64(uint64_t x) {
	return __builtin_bswap64(x);
}

// Default ordering used by the sorters and ordered containers.
template <typename T>
struct Comparator {
	_ALWAYS_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return (p_a < p_b); }
};

// Used to count the arguments of a call at compile time.
#ifndef ARRAY_SIZE
#define ARRAY_SIZE(m_arr) (sizeof(m_arr) / sizeof((m_arr)[0]))
#endif

#define ZALVO_VERSION_MAJOR 4
#define ZALVO_VERSION_MINOR 5
#define ZALVO_VERSION_PATCH 1
