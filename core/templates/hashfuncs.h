#pragma once

// Hash primitives shared by the hashed containers and by code that hashes its own
// records, the default hasher and comparator per key type, and the prime capacities
// of the open-addressing tables with their division-free remainder.

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/pair.h"
#include "core/templates/rid.h"
#include "core/typedefs.h"

#include <bit>
#include <type_traits>

// Starting state of every MurmurHash3 chain unless the caller passes its own.
#define MURMUR3_DEFAULT_SEED 0x7F07C65

// Containers mark empty slots with hash 0, so no stored key ever carries it.
constexpr uint32_t EMPTY_SLOT = 0;

constexpr int HASH_TABLE_SIZE_MAX = 29;

// Prime table sizes, each roughly double the previous one.
inline constexpr uint32_t PRIME_CAPACITIES[HASH_TABLE_SIZE_MAX] = {
	5,
	13,
	23,
	47,
	97,
	193,
	389,
	769,
	1543,
	3079,
	6151,
	12289,
	24593,
	49157,
	98317,
	196613,
	393241,
	786433,
	1572869,
	3145739,
	6291469,
	12582917,
	25165843,
	50331653,
	100663319,
	201326611,
	402653189,
	805306457,
	1610612741,
};

constexpr uint64_t _prime_capacity_multiplier(uint32_t p_prime) {
	return UINT64_MAX / p_prime + 1;
}

// M = floor((2^64 - 1) / p) + 1 for each prime: lets fast_remainder replace a division.
inline constexpr uint64_t PRIME_CAPACITY_MULTIPLIERS[HASH_TABLE_SIZE_MAX] = {
	_prime_capacity_multiplier(PRIME_CAPACITIES[0]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[1]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[2]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[3]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[4]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[5]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[6]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[7]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[8]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[9]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[10]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[11]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[12]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[13]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[14]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[15]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[16]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[17]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[18]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[19]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[20]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[21]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[22]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[23]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[24]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[25]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[26]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[27]),
	_prime_capacity_multiplier(PRIME_CAPACITIES[28]),
};

static_assert(PRIME_CAPACITY_MULTIPLIERS[0] == 0x3333333333333334ULL);
static_assert(PRIME_CAPACITY_MULTIPLIERS[28] == 0x00000002AAAAAA88ULL);

// n mod p for any 32-bit n, with M and p taken from the same table index.
_ALWAYS_INLINE_ uint32_t fast_remainder(uint32_t p_n, uint64_t p_multiplier, uint32_t p_prime) {
	const uint64_t lowbits = p_multiplier * p_n;
	return (uint32_t)(((unsigned __int128)lowbits * p_prime) >> 64);
}

// The hash an open-addressing table stores for p_key: never EMPTY_SLOT, which marks a
// free slot.
template <typename Hasher, typename K>
_ALWAYS_INLINE_ uint32_t hash_table_key_hash(const K &p_key) {
	uint32_t hash = Hasher::hash(p_key);
	if (unlikely(hash == EMPTY_SLOT)) {
		hash = EMPTY_SLOT + 1;
	}
	return hash;
}

// How far slot p_pos lies past the home slot of p_hash in a prime-sized table. Both
// positions are below the capacity: (pos - home) mod capacity needs no second remainder.
_ALWAYS_INLINE_ uint32_t prime_table_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
	const uint32_t original_pos = fast_remainder(p_hash, p_capacity_inv, p_capacity);
	return p_pos >= original_pos ? p_pos - original_pos : p_pos + p_capacity - original_pos;
}

_ALWAYS_INLINE_ uint32_t _hash_rotl32(uint32_t p_x, int p_r) {
	return (p_x << p_r) | (p_x >> (32 - p_r));
}

// MurmurHash3 finaliser.
_ALWAYS_INLINE_ uint32_t hash_fmix32(uint32_t p_h) {
	p_h ^= p_h >> 16;
	p_h *= 0x85EBCA6B;
	p_h ^= p_h >> 13;
	p_h *= 0xC2B2AE35;
	p_h ^= p_h >> 16;
	return p_h;
}

// One MurmurHash3 body step; chains feed each result in as the next state.
_ALWAYS_INLINE_ uint32_t hash_murmur3_add32(uint32_t p_in, uint32_t p_seed = MURMUR3_DEFAULT_SEED) {
	p_in *= 0xCC9E2D51;
	p_in = _hash_rotl32(p_in, 15);
	p_in *= 0x1B873593;

	p_seed ^= p_in;
	p_seed = _hash_rotl32(p_seed, 13);
	p_seed = p_seed * 5 + 0xE6546B64;
	return p_seed;
}

_ALWAYS_INLINE_ uint32_t hash_murmur3_add64(uint64_t p_in, uint32_t p_seed = MURMUR3_DEFAULT_SEED) {
	p_seed = hash_murmur3_add32((uint32_t)(p_in & 0xFFFFFFFF), p_seed);
	return hash_murmur3_add32((uint32_t)(p_in >> 32), p_seed);
}

// Zero of either sign hashes as 0 and every NaN as the quiet NaN, so keys that
// compare equal hash alike.
_ALWAYS_INLINE_ uint32_t _hash_canonical_float_bits(float p_in) {
	if (p_in == 0.0f) {
		return 0;
	}
	if (p_in != p_in) {
		return 0x7FC00000;
	}
	return std::bit_cast<uint32_t>(p_in);
}

_ALWAYS_INLINE_ uint64_t _hash_canonical_double_bits(double p_in) {
	if (p_in == 0.0) {
		return 0;
	}
	if (p_in != p_in) {
		return 0x7FF8000000000000ULL;
	}
	return std::bit_cast<uint64_t>(p_in);
}

_ALWAYS_INLINE_ uint32_t hash_murmur3_add_float(float p_in, uint32_t p_seed = MURMUR3_DEFAULT_SEED) {
	return hash_murmur3_add32(_hash_canonical_float_bits(p_in), p_seed);
}

_ALWAYS_INLINE_ uint32_t hash_murmur3_add_double(double p_in, uint32_t p_seed = MURMUR3_DEFAULT_SEED) {
	return hash_murmur3_add64(_hash_canonical_double_bits(p_in), p_seed);
}

// MurmurHash3 x86 32-bit over a byte buffer.
inline uint32_t hash_murmur3_buffer(const void *p_key, int p_length, uint32_t p_seed = MURMUR3_DEFAULT_SEED) {
	const uint8_t *data = (const uint8_t *)p_key;
	const int nblocks = p_length / 4;
	uint32_t h = p_seed;

	for (int i = 0; i < nblocks; i++) {
		uint32_t k;
		memcpy(&k, data + i * 4, sizeof(k)); // Unaligned read; little-endian host.
		h = hash_murmur3_add32(k, h);
	}

	const uint8_t *tail = data + nblocks * 4;
	uint32_t k1 = 0;
	switch (p_length & 3) {
		case 3:
			k1 ^= (uint32_t)tail[2] << 16;
			[[fallthrough]];
		case 2:
			k1 ^= (uint32_t)tail[1] << 8;
			[[fallthrough]];
		case 1:
			k1 ^= tail[0];
			k1 *= 0xCC9E2D51;
			k1 = _hash_rotl32(k1, 15);
			k1 *= 0x1B873593;
			h ^= k1;
	}

	h ^= (uint32_t)p_length;
	return hash_fmix32(h);
}

// 64-bit to 32-bit integer hash.
_ALWAYS_INLINE_ uint32_t hash_uint64_to_32(uint64_t p_int) {
	uint64_t v = p_int;
	v = (~v) + (v << 18); // v * 0x3FFFF - 1
	v = v ^ (v >> 31);
	v = v * 21;
	v = v ^ (v >> 11);
	v = v + (v << 6); // v * 65
	v = v ^ (v >> 22);
	return (uint32_t)v;
}

// djb2 combining each byte by exclusive-or (the String hashes add it instead).
_ALWAYS_INLINE_ uint32_t hash_djb2_xor(const char *p_cstr) {
	const uint8_t *chr = (const uint8_t *)p_cstr;
	uint32_t hash = 5381;
	uint32_t c;
	while ((c = *chr++)) {
		hash = (hash * 33) ^ c;
	}
	return hash;
}

_ALWAYS_INLINE_ uint32_t hash_pair(uint32_t p_first, uint32_t p_second) {
	return hash_uint64_to_32(((uint64_t)p_first << 32) | p_second);
}

// Hasher used when a container names none; chosen by the key's type.
struct DefaultHasher {
	static _FORCE_INLINE_ uint32_t hash(const String &p_string) { return p_string.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const StringName &p_string_name) { return p_string_name.hash(); }
	static _FORCE_INLINE_ uint32_t hash(const CharString &p_char_string) { return hash_djb2_xor(p_char_string.get_data()); }
	static _FORCE_INLINE_ uint32_t hash(const NodePath &p_path) { return p_path.hash(); }

	static _FORCE_INLINE_ uint32_t hash(double p_double) { return hash_murmur3_add_double(p_double, MURMUR3_DEFAULT_SEED); }

	// Integers, character types and enumerations: up to 32 bits through the finaliser,
	// 64-bit values through the 64-to-32 hash.
	template <typename T>
		requires(std::is_integral_v<T> || std::is_enum_v<T>)
	static _FORCE_INLINE_ uint32_t hash(const T p_value) {
		if constexpr (std::is_integral_v<T> && sizeof(T) > sizeof(uint32_t)) {
			return hash_uint64_to_32((uint64_t)p_value);
		} else {
			return hash_fmix32((uint32_t)p_value);
		}
	}

	template <typename T>
	static _FORCE_INLINE_ uint32_t hash(const T *p_pointer) { return hash_uint64_to_32((uint64_t)(uintptr_t)p_pointer); }

	static _FORCE_INLINE_ uint32_t hash(const RID &p_rid) { return hash_uint64_to_32(p_rid.get_id()); }

	// Value types of float components: each component in declaration order, then the finaliser.
	static _FORCE_INLINE_ uint32_t hash(const Vector2 &p_vec) {
		uint32_t h = hash_murmur3_add_float(p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_vec.y, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector3 &p_vec) {
		uint32_t h = hash_murmur3_add_float(p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_vec.y, h);
		h = hash_murmur3_add_float(p_vec.z, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector4 &p_vec) {
		uint32_t h = hash_murmur3_add_float(p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_vec.y, h);
		h = hash_murmur3_add_float(p_vec.z, h);
		h = hash_murmur3_add_float(p_vec.w, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Quaternion &p_quat) {
		uint32_t h = hash_murmur3_add_float(p_quat.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_quat.y, h);
		h = hash_murmur3_add_float(p_quat.z, h);
		h = hash_murmur3_add_float(p_quat.w, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Color &p_color) {
		uint32_t h = hash_murmur3_add_float(p_color.r, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_color.g, h);
		h = hash_murmur3_add_float(p_color.b, h);
		h = hash_murmur3_add_float(p_color.a, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Rect2 &p_rect) {
		uint32_t h = hash_murmur3_add_float(p_rect.position.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_rect.position.y, h);
		h = hash_murmur3_add_float(p_rect.size.x, h);
		h = hash_murmur3_add_float(p_rect.size.y, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Plane &p_plane) {
		uint32_t h = hash_murmur3_add_float(p_plane.normal.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add_float(p_plane.normal.y, h);
		h = hash_murmur3_add_float(p_plane.normal.z, h);
		h = hash_murmur3_add_float(p_plane.d, h);
		return hash_fmix32(h);
	}

	// Value types of 32-bit integer components.
	static _FORCE_INLINE_ uint32_t hash(const Vector2i &p_vec) {
		uint32_t h = hash_murmur3_add32((uint32_t)p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add32((uint32_t)p_vec.y, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector3i &p_vec) {
		uint32_t h = hash_murmur3_add32((uint32_t)p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add32((uint32_t)p_vec.y, h);
		h = hash_murmur3_add32((uint32_t)p_vec.z, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Vector4i &p_vec) {
		uint32_t h = hash_murmur3_add32((uint32_t)p_vec.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add32((uint32_t)p_vec.y, h);
		h = hash_murmur3_add32((uint32_t)p_vec.z, h);
		h = hash_murmur3_add32((uint32_t)p_vec.w, h);
		return hash_fmix32(h);
	}
	static _FORCE_INLINE_ uint32_t hash(const Rect2i &p_rect) {
		uint32_t h = hash_murmur3_add32((uint32_t)p_rect.position.x, MURMUR3_DEFAULT_SEED);
		h = hash_murmur3_add32((uint32_t)p_rect.position.y, h);
		h = hash_murmur3_add32((uint32_t)p_rect.size.x, h);
		h = hash_murmur3_add32((uint32_t)p_rect.size.y, h);
		return hash_fmix32(h);
	}

	template <typename F, typename S>
	static _FORCE_INLINE_ uint32_t hash(const Pair<F, S> &p_pair) {
		return hash_pair(DefaultHasher::hash(p_pair.first), DefaultHasher::hash(p_pair.second));
	}
};

// Key equality used with DefaultHasher: the type's equality operator, except that
// floating-point keys count +0 and -0 as equal and any NaN as equal to any NaN.
template <typename T>
struct DefaultComparator {
	static _FORCE_INLINE_ bool compare(const T &p_lhs, const T &p_rhs) { return p_lhs == p_rhs; }
};

template <>
struct DefaultComparator<float> {
	static _FORCE_INLINE_ bool compare(float p_lhs, float p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};

template <>
struct DefaultComparator<double> {
	static _FORCE_INLINE_ bool compare(double p_lhs, double p_rhs) { return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs); }
};

// Float components count as equal when equal (+0 == -0) or both NaN.
_ALWAYS_INLINE_ bool _hash_float_component_equal(float p_lhs, float p_rhs) {
	return p_lhs == p_rhs || (p_lhs != p_lhs && p_rhs != p_rhs);
}

template <>
struct DefaultComparator<Vector2> {
	static _FORCE_INLINE_ bool compare(const Vector2 &p_lhs, const Vector2 &p_rhs) {
		return _hash_float_component_equal(p_lhs.x, p_rhs.x) && _hash_float_component_equal(p_lhs.y, p_rhs.y);
	}
};

template <>
struct DefaultComparator<Vector3> {
	static _FORCE_INLINE_ bool compare(const Vector3 &p_lhs, const Vector3 &p_rhs) {
		return _hash_float_component_equal(p_lhs.x, p_rhs.x) && _hash_float_component_equal(p_lhs.y, p_rhs.y) && _hash_float_component_equal(p_lhs.z, p_rhs.z);
	}
};

template <>
struct DefaultComparator<Vector4> {
	static _FORCE_INLINE_ bool compare(const Vector4 &p_lhs, const Vector4 &p_rhs) {
		return _hash_float_component_equal(p_lhs.x, p_rhs.x) && _hash_float_component_equal(p_lhs.y, p_rhs.y) && _hash_float_component_equal(p_lhs.z, p_rhs.z) && _hash_float_component_equal(p_lhs.w, p_rhs.w);
	}
};

template <>
struct DefaultComparator<Quaternion> {
	static _FORCE_INLINE_ bool compare(const Quaternion &p_lhs, const Quaternion &p_rhs) {
		return _hash_float_component_equal(p_lhs.x, p_rhs.x) && _hash_float_component_equal(p_lhs.y, p_rhs.y) && _hash_float_component_equal(p_lhs.z, p_rhs.z) && _hash_float_component_equal(p_lhs.w, p_rhs.w);
	}
};

template <>
struct DefaultComparator<Color> {
	static _FORCE_INLINE_ bool compare(const Color &p_lhs, const Color &p_rhs) {
		return _hash_float_component_equal(p_lhs.r, p_rhs.r) && _hash_float_component_equal(p_lhs.g, p_rhs.g) && _hash_float_component_equal(p_lhs.b, p_rhs.b) && _hash_float_component_equal(p_lhs.a, p_rhs.a);
	}
};

template <>
struct DefaultComparator<Rect2> {
	static _FORCE_INLINE_ bool compare(const Rect2 &p_lhs, const Rect2 &p_rhs) {
		return DefaultComparator<Vector2>::compare(p_lhs.position, p_rhs.position) && DefaultComparator<Vector2>::compare(p_lhs.size, p_rhs.size);
	}
};

template <>
struct DefaultComparator<Plane> {
	static _FORCE_INLINE_ bool compare(const Plane &p_lhs, const Plane &p_rhs) {
		return DefaultComparator<Vector3>::compare(p_lhs.normal, p_rhs.normal) && _hash_float_component_equal(p_lhs.d, p_rhs.d);
	}
};
