#include "core/io/fastlz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Data shapes that drive the coder down its different paths.
enum class Shape {
	ZEROS, // One long match: level 1 splits it, level 2 uses long length runs.
	RANDOM, // No matches: literal runs only, the worst case for the bound.
	TEXT, // Short and medium matches at near distances.
	FAR, // Random blocks repeated 20,000 bytes later: only level 2 can reach them.
};

Bytes make_data(Shape p_shape, size_t p_size, uint32_t p_seed = 1) {
	Bytes data(p_size);
	std::mt19937 rng(p_seed);
	switch (p_shape) {
		case Shape::ZEROS:
			break;
		case Shape::RANDOM:
			for (uint8_t &b : data) {
				b = uint8_t(rng());
			}
			break;
		case Shape::TEXT: {
			static const char *words[] = { "engine ", "scene ", "node ", "resource ", "texture ", "mesh ", "the ", "of ", "\n" };
			size_t i = 0;
			while (i < p_size) {
				const char *w = words[rng() % 9];
				for (size_t k = 0; w[k] && i < p_size; k++) {
					data[i++] = uint8_t(w[k]);
				}
			}
		} break;
		case Shape::FAR:
			for (size_t i = 0; i < p_size; i++) {
				data[i] = i >= 20000 ? data[i - 20000] : uint8_t(rng());
			}
			break;
	}
	return data;
}

Bytes compress_level(int p_level, const Bytes &p_data) {
	Bytes out(size_t(fastlz_bound(int64_t(p_data.size()))));
	const int size = p_level == 0 ? fastlz_compress(p_data.data(), int(p_data.size()), out.data()) : fastlz_compress_level(p_level, p_data.data(), int(p_data.size()), out.data());
	EXPECT_GE(size, 0);
	out.resize(size_t(size));
	return out;
}

} // namespace

TEST(FastLZ, BoundIsSixPercentAndAtLeast66) {
	const struct {
		int64_t size;
		int64_t bound;
	} cases[] = {
		{ 0, 66 }, { 1, 66 }, { 62, 66 }, { 100, 106 }, { 1000, 1060 }, { 100000, 106000 }, { 2100000000, 2226000000 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(fastlz_bound(c.size), c.bound) << c.size;
	}
}

// level 0 stands for the automatic choice.
class FastLZRoundTrip : public testing::TestWithParam<std::tuple<int, Shape>> {};

TEST_P(FastLZRoundTrip, DecodesWhatItEncodesWithinTheBound) {
	const int level = std::get<0>(GetParam());
	const Shape shape = std::get<1>(GetParam());
	for (size_t size : { size_t(1), size_t(3), size_t(12), size_t(13), size_t(16), size_t(100), size_t(4096), size_t(65535), size_t(65536), size_t(300000) }) {
		SCOPED_TRACE(size);
		const Bytes data = make_data(shape, size);
		const Bytes packed = compress_level(level, data);
		ASSERT_FALSE(packed.empty());
		EXPECT_LE(int64_t(packed.size()), fastlz_bound(int64_t(size)));

		// The level is in the top three bits of the first byte.
		const int expected_level = level != 0 ? level : (size < 65536 ? 1 : 2);
		EXPECT_EQ((packed[0] >> 5) + 1, expected_level);

		Bytes out(size);
		EXPECT_EQ(fastlz_decompress(packed.data(), int(packed.size()), out.data(), int(out.size())), int(size));
		EXPECT_TRUE(out == data);

		// One byte too little room fails instead of writing past it.
		Bytes tight(size - 1);
		EXPECT_EQ(fastlz_decompress(packed.data(), int(packed.size()), tight.data(), int(tight.size())), 0);
	}
}

INSTANTIATE_TEST_SUITE_P(LevelsAndShapes, FastLZRoundTrip,
		testing::Combine(testing::Values(0, 1, 2), testing::Values(Shape::ZEROS, Shape::RANDOM, Shape::TEXT, Shape::FAR)));

TEST(FastLZ, RepetitiveDataShrinks) {
	const Bytes zeros = make_data(Shape::ZEROS, 100000);
	EXPECT_LT(compress_level(1, zeros).size(), 2000u);
	EXPECT_LT(compress_level(2, zeros).size(), 1000u);
	// Only level 2 reaches back 20,000 bytes.
	const Bytes far = make_data(Shape::FAR, 100000);
	EXPECT_GT(compress_level(1, far).size(), 95000u);
	EXPECT_LT(compress_level(2, far).size(), 25000u);
}

TEST(FastLZ, CompressRefusesBadArguments) {
	uint8_t in[32] = {};
	uint8_t out[128];
	EXPECT_EQ(fastlz_compress_level(3, in, 32, out), 0);
	EXPECT_EQ(fastlz_compress_level(0, in, 32, out), 0);
	EXPECT_EQ(fastlz_compress_level(1, in, 0, out), 0);
	EXPECT_EQ(fastlz_compress_level(1, in, -5, out), 0);
	EXPECT_EQ(fastlz_compress(nullptr, 32, out), 0);
}

// Streams written by hand from the format, so the decoder reads what other coders write.
TEST(FastLZ, DecodesHandWrittenStreams) {
	struct Case {
		const char *name;
		Bytes stream;
		std::string expected;
	};
	std::vector<Case> cases = {
		{ "level 1 literals", { 0x02, 'a', 'b', 'c' }, "abc" },
		// Match of 6 bytes (code 6 - 2 = 4) from distance 3 (stored as 2).
		{ "level 1 short match", { 0x02, 'a', 'b', 'c', 0x80, 0x02 }, "abcabcabc" },
		// Code 7 takes a length byte: 10 + 9 = 19 bytes from distance 1; then literals again.
		{ "level 1 long match", { 0x00, 'x', 0xE0, 10, 0x00, 0x01, 'y', 'z' }, std::string(20, 'x') + "yz" },
		{ "level 2 literals", { 0x22, 'a', 'b', 'c' }, "abc" },
		// Level 2 lengths continue while the byte is 255: 6 + 255 + 4 + 3 = 268 bytes.
		{ "level 2 long match", { 0x20, 'q', 0xE0, 255, 4, 0x00 }, std::string(269, 'q') },
		{ "level 2 match then literal", { 0x21, 'h', 'i', 0x20, 0x01, 0x00, '!' }, "hihih!" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes out(c.expected.size() + 10);
		const int size = fastlz_decompress(c.stream.data(), int(c.stream.size()), out.data(), int(out.size()));
		ASSERT_EQ(size, int(c.expected.size()));
		EXPECT_EQ(std::string(out.begin(), out.begin() + size), c.expected);
	}
}

TEST(FastLZ, DecodesLevel2FarMatches) {
	// 9,000 literal bytes, then 5 bytes copied from 9,000 back: beyond the near range, so
	// the near offset holds the 8,191 escape and a 16-bit big-endian remainder follows.
	Bytes stream;
	Bytes expected;
	for (int run = 0; run < 9000 / 30; run++) {
		stream.push_back(29);
		for (int i = 0; i < 30; i++) {
			const uint8_t b = uint8_t(run * 7 + i);
			stream.push_back(b);
			expected.push_back(b);
		}
	}
	stream[0] |= 0x20;
	const uint32_t d = 9000 - 1 - 8191;
	stream.push_back((3 << 5) | 31);
	stream.push_back(255);
	stream.push_back(uint8_t(d >> 8));
	stream.push_back(uint8_t(d & 255));
	for (int i = 0; i < 5; i++) {
		expected.push_back(expected[expected.size() - 9000]);
	}
	Bytes out(expected.size());
	ASSERT_EQ(fastlz_decompress(stream.data(), int(stream.size()), out.data(), int(out.size())), int(expected.size()));
	EXPECT_TRUE(out == expected);
}

TEST(FastLZ, RejectsDamagedStreams) {
	struct Case {
		const char *name;
		Bytes stream;
	};
	const std::vector<Case> cases = {
		{ "level 3 marker", { 0x42, 'a', 'b', 'c' } },
		{ "level 8 marker", { 0xE2, 'a', 'b', 'c' } },
		{ "literal run past the end", { 0x05, 'a', 'b' } },
		{ "match before the output start", { 0x00, 'a', 0x20, 0x05 } },
		{ "level marker without its literal byte", { 0x20 } },
		{ "level 1 length byte missing", { 0x00, 'a', 0xE0 } },
		{ "offset byte missing", { 0x00, 'a', 0x20 } },
		{ "level 2 length run cut", { 0x20, 'a', 0xE0, 255, 255 } },
		{ "level 2 far offset cut", { 0x20, 'a', 0x3F, 255, 0x00 } },
		{ "level 2 far match before start", { 0x20, 'a', 0x3F, 255, 0x00, 0x00 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		uint8_t out[64];
		EXPECT_EQ(fastlz_decompress(c.stream.data(), int(c.stream.size()), out, sizeof(out)), 0);
	}
	uint8_t out[4];
	const uint8_t ok[] = { 0x02, 'a', 'b', 'c' };
	EXPECT_EQ(fastlz_decompress(ok, 0, out, 4), 0);
	EXPECT_EQ(fastlz_decompress(ok, -1, out, 4), 0);
	EXPECT_EQ(fastlz_decompress(ok, 4, out, -1), 0);
	EXPECT_EQ(fastlz_decompress(nullptr, 4, out, 4), 0);
}

// Every prefix and every single-byte change of real streams: the decoder may succeed or
// fail, but stays inside its buffers (the sanitizer checks) and never exceeds the room.
TEST(FastLZ, SurvivesTruncationAndCorruption) {
	for (int level : { 1, 2 }) {
		SCOPED_TRACE(level);
		const Bytes data = make_data(Shape::TEXT, 3000, 7);
		const Bytes packed = compress_level(level, data);
		Bytes out(data.size());
		for (size_t cut = 0; cut < packed.size(); cut++) {
			const int size = fastlz_decompress(packed.data(), int(cut), out.data(), int(out.size()));
			ASSERT_LE(size, int(data.size()));
			// What a prefix decodes to is a prefix of the data.
			EXPECT_TRUE(std::equal(out.begin(), out.begin() + size, data.begin()));
		}
		std::mt19937 rng(level);
		for (int trial = 0; trial < 2000; trial++) {
			Bytes damaged = packed;
			damaged[rng() % damaged.size()] = uint8_t(rng());
			const int size = fastlz_decompress(damaged.data(), int(damaged.size()), out.data(), int(out.size()));
			ASSERT_GE(size, 0);
			ASSERT_LE(size, int(data.size()));
		}
	}
}
