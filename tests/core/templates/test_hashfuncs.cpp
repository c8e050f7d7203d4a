#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(HashFuncs, FastRemainderMatchesModuloAtEveryPrime) {
	for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
		const uint32_t p = PRIME_CAPACITIES[i];
		const uint64_t m = PRIME_CAPACITY_MULTIPLIERS[i];
		const uint32_t samples[] = { 0, p - 1, p, p + 1, 0xFFFFFFFFU, 0x80000000U, 12345678U, p * 2 + 3 };
		for (uint32_t n : samples) {
			EXPECT_EQ(fast_remainder(n, m, p), n % p) << "n=" << n << " p=" << p;
		}
	}
}

TEST(HashFuncs, PrimeTableEndsAndMultipliers) {
	EXPECT_EQ(PRIME_CAPACITIES[0], 5u);
	EXPECT_EQ(PRIME_CAPACITIES[2], 23u);
	EXPECT_EQ(PRIME_CAPACITIES[28], 1610612741u);
	EXPECT_EQ(PRIME_CAPACITY_MULTIPLIERS[0], 0x3333333333333334ULL);
	EXPECT_EQ(PRIME_CAPACITY_MULTIPLIERS[1], 0x13B13B13B13B13B2ULL);
	EXPECT_EQ(PRIME_CAPACITY_MULTIPLIERS[2], 0x0B21642C8590B217ULL);
	EXPECT_EQ(PRIME_CAPACITY_MULTIPLIERS[28], 0x00000002AAAAAA88ULL);
	for (int i = 1; i < HASH_TABLE_SIZE_MAX; i++) {
		EXPECT_GT(PRIME_CAPACITIES[i], PRIME_CAPACITIES[i - 1]);
	}
}

TEST(HashFuncs, IntegerPrimitives) {
	EXPECT_EQ(hash_uint64_to_32(0), 0x2AEAA2ABu);
	EXPECT_EQ(hash_fmix32(0), 0u);
	EXPECT_EQ(hash_fmix32(1), 0x514E28B7u); // The MurmurHash3 finaliser's known value for 1.
	EXPECT_EQ(hash_pair(0, 0), hash_uint64_to_32(0));
	EXPECT_EQ(hash_pair(1, 2), hash_uint64_to_32(0x0000000100000002ULL));
	EXPECT_NE(hash_pair(1, 2), hash_pair(2, 1));
	// A 64-bit word is its low half, then its high half.
	EXPECT_EQ(hash_murmur3_add64(0x1122334455667788ULL, 7), hash_murmur3_add32(0x11223344, hash_murmur3_add32(0x55667788, 7)));
}

TEST(HashFuncs, Djb2XorDiffersFromAdditiveDjb2) {
	EXPECT_EQ(hash_djb2_xor(""), 5381u);
	EXPECT_EQ(hash_djb2_xor("ab"), 5860902u);
	EXPECT_EQ(String::hash("ab"), 5863208u);
	// Bytes are taken unsigned.
	EXPECT_EQ(hash_djb2_xor("\xff"), (5381u * 33u) ^ 0xFFu);
	EXPECT_EQ(DefaultHasher::hash(CharString()), 5381u);
}

TEST(HashFuncs, Murmur3BufferKnownValues) {
	struct Case {
		const char *text;
		uint32_t seed;
		uint32_t expected;
	};
	const Case cases[] = {
		{ "", 0, 0 },
		{ "", 1, 0x514E28B7u },
		{ "a", 0x9747B28C, 0x7FA09EA6u },
		{ "abc", 0x9747B28C, 0xC84A62DDu },
		{ "aaaa", 0x9747B28C, 0x5A97808Au },
		{ "Hello, world!", 0x9747B28C, 0x24884CBAu },
		{ "The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CDu },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(hash_murmur3_buffer(c.text, (int)strlen(c.text), c.seed), c.expected) << c.text;
	}
}

TEST(HashFuncs, SixteenByteIdentifierIsFourStepsThenLengthAndFinaliser) {
	uint8_t id[16];
	for (int i = 0; i < 16; i++) {
		id[i] = (uint8_t)(i * 17 + 3);
	}
	uint32_t h = MURMUR3_DEFAULT_SEED;
	for (int i = 0; i < 4; i++) {
		uint32_t word;
		memcpy(&word, id + i * 4, 4);
		h = hash_murmur3_add32(word, h);
	}
	h ^= 16;
	EXPECT_EQ(hash_murmur3_buffer(id, 16), hash_fmix32(h));
}

TEST(HashFuncs, FloatsHashByCanonicalBits) {
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	const double dnan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(hash_murmur3_add_float(0.0f), hash_murmur3_add_float(-0.0f));
	EXPECT_EQ(hash_murmur3_add_float(0.0f), hash_murmur3_add32(0));
	EXPECT_EQ(hash_murmur3_add_float(fnan), hash_murmur3_add32(0x7FC00000));
	EXPECT_EQ(hash_murmur3_add_float(-fnan), hash_murmur3_add_float(fnan));
	EXPECT_EQ(hash_murmur3_add_double(0.0), hash_murmur3_add_double(-0.0));
	EXPECT_EQ(hash_murmur3_add_double(dnan), hash_murmur3_add64(0x7FF8000000000000ULL));
	EXPECT_EQ(hash_murmur3_add_double(-dnan), hash_murmur3_add_double(dnan));
	EXPECT_NE(hash_murmur3_add_double(1.0), hash_murmur3_add_double(-1.0));
	EXPECT_EQ(hash_murmur3_add_float(1.5f), hash_murmur3_add32(std::bit_cast<uint32_t>(1.5f)));
}

enum class Color8 : uint8_t {
	RED = 200,
};

TEST(HashFuncs, DefaultHasherPerKeyType) {
	EXPECT_EQ(DefaultHasher::hash(0), 0u);
	EXPECT_EQ(DefaultHasher::hash((int8_t)-1), hash_fmix32(0xFFFFFFFFu));
	EXPECT_EQ(DefaultHasher::hash((uint16_t)513), hash_fmix32(513));
	EXPECT_EQ(DefaultHasher::hash(U'x'), hash_fmix32(U'x'));
	EXPECT_EQ(DefaultHasher::hash(Color8::RED), hash_fmix32(200));
	EXPECT_EQ(DefaultHasher::hash((int64_t)0), 0x2AEAA2ABu);
	EXPECT_EQ(DefaultHasher::hash((uint64_t)0x123456789ULL), hash_uint64_to_32(0x123456789ULL));
	EXPECT_EQ(DefaultHasher::hash((int64_t)-5), hash_uint64_to_32((uint64_t)-5));
	int x = 0;
	EXPECT_EQ(DefaultHasher::hash(&x), hash_uint64_to_32((uint64_t)(uintptr_t)&x));
	EXPECT_EQ(DefaultHasher::hash(2.5), hash_murmur3_add_double(2.5, MURMUR3_DEFAULT_SEED));
	EXPECT_EQ(DefaultHasher::hash(String("ab")), String("ab").hash());
	EXPECT_EQ(DefaultHasher::hash(String()), 5381u);
	EXPECT_EQ(DefaultHasher::hash(NodePath()), 0u);
	EXPECT_EQ(DefaultHasher::hash(Pair<int, int>(3, 4)), hash_pair(hash_fmix32(3), hash_fmix32(4)));
}

TEST(HashFuncs, FloatComparatorTreatsZerosAndNaNsAsEqual) {
	const double dnan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_TRUE(DefaultComparator<double>::compare(0.0, -0.0));
	EXPECT_TRUE(DefaultComparator<double>::compare(dnan, -dnan));
	EXPECT_FALSE(DefaultComparator<double>::compare(dnan, 1.0));
	EXPECT_FALSE(DefaultComparator<double>::compare(1.0, 2.0));
	EXPECT_TRUE(DefaultComparator<float>::compare(NAN, NAN));
	EXPECT_TRUE(DefaultComparator<float>::compare(0.0f, -0.0f));
}

TEST(HashFuncs, DoubleKeysFoundAcrossZeroSignsAndNaNs) {
	HashMap<double, int> map;
	map[std::numeric_limits<double>::quiet_NaN()] = 1;
	map[0.0] = 2;
	EXPECT_EQ(map.size(), 2u);
	const double other_nan = -std::nan("42");
	ASSERT_TRUE(map.has(other_nan));
	EXPECT_EQ(map[other_nan], 1);
	ASSERT_TRUE(map.has(-0.0));
	map[-0.0] = 3;
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[0.0], 3);
}

// Sends the keys 0 and 1 to hash values 0 and 1, which the containers both store as 1.
struct ZeroOneHasher {
	static uint32_t hash(int p_key) { return (uint32_t)p_key; }
};

TEST(HashFuncs, ZeroHashIsStoredAsOneAndKeysStayDistinct) {
	HashMap<int, int, ZeroOneHasher> map;
	map.insert(0, 10);
	map.insert(1, 11);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[0], 10);
	EXPECT_EQ(map[1], 11);
	EXPECT_TRUE(map.erase(0));
	EXPECT_FALSE(map.has(0));
	EXPECT_EQ(map[1], 11);
}

} // namespace

namespace {

TEST(HashFuncs, FloatVectorKeysCompareByComponent) {
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	const Vector2 a(0.0f, -0.0f);
	const Vector2 b(-0.0f, 0.0f);
	EXPECT_EQ(DefaultHasher::hash(a), DefaultHasher::hash(b));
	EXPECT_TRUE(DefaultComparator<Vector2>::compare(a, b));

	uint32_t expected = hash_murmur3_add_float(1.0f, MURMUR3_DEFAULT_SEED);
	expected = hash_fmix32(hash_murmur3_add_float(2.0f, expected));
	EXPECT_EQ(DefaultHasher::hash(Vector2(1.0f, 2.0f)), expected);
	EXPECT_NE(DefaultHasher::hash(Vector2(1.0f, 2.0f)), DefaultHasher::hash(Vector2(2.0f, 1.0f)));

	HashMap<Vector2, int> map;
	map[Vector2(fnan, 1.0f)] = 7;
	map[a] = 8;
	ASSERT_TRUE(map.has(Vector2(-std::nanf("3"), 1.0f)));
	EXPECT_EQ(map[Vector2(-std::nanf("3"), 1.0f)], 7);
	EXPECT_EQ(map[b], 8);
	EXPECT_EQ(map.size(), 2u);
	EXPECT_FALSE(map.has(Vector2(fnan, 2.0f)));

	HashMap<Color, int> colors;
	colors[Color(1, 0, 0, 1)] = 1;
	colors[Color(-0.0f, 0, 0, 1)] = 2;
	EXPECT_EQ(colors[Color(0, -0.0f, 0, 1)], 2);
	EXPECT_EQ(colors.size(), 2u);

	EXPECT_EQ(DefaultHasher::hash(Vector3(0.0f, 1.0f, -0.0f)), DefaultHasher::hash(Vector3(-0.0f, 1.0f, 0.0f)));
	EXPECT_TRUE(DefaultComparator<Rect2>::compare(Rect2(0.0f, fnan, 1, 1), Rect2(-0.0f, fnan, 1, 1)));
	EXPECT_FALSE(DefaultComparator<Plane>::compare(Plane(Vector3(0, 1, 0), 1), Plane(Vector3(0, 1, 0), 2)));
}

TEST(HashFuncs, IntegerVectorKeysAndIdentifiers) {
	uint32_t expected = hash_murmur3_add32((uint32_t)-1, MURMUR3_DEFAULT_SEED);
	expected = hash_murmur3_add32(5, expected);
	EXPECT_EQ(DefaultHasher::hash(Vector2i(-1, 5)), hash_fmix32(expected));
	EXPECT_NE(DefaultHasher::hash(Vector3i(1, 2, 3)), DefaultHasher::hash(Vector3i(3, 2, 1)));

	HashSet<Vector2i> cells;
	for (int y = -20; y < 20; y++) {
		for (int x = -20; x < 20; x++) {
			cells.insert(Vector2i(x, y));
		}
	}
	EXPECT_EQ(cells.size(), 1600u);
	EXPECT_TRUE(cells.has(Vector2i(-20, 19)));
	EXPECT_FALSE(cells.has(Vector2i(20, 0)));

	EXPECT_EQ(DefaultHasher::hash(RID()), 0x2AEAA2ABu);
}

} // namespace
