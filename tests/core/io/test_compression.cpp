#include "core/io/compression.h"
#include "core/io/fastlz.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>
// For reading frame headers in the window test.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Compressible but not trivial: words with random choices, some random bytes between.
Bytes make_data(size_t p_size, uint32_t p_seed = 3) {
	static const char *words[] = { "alpha ", "beta ", "gamma ", "delta ", "zeta\n", "theta ", "iota " };
	std::mt19937 rng(p_seed);
	Bytes data;
	data.reserve(p_size);
	while (data.size() < p_size) {
		if (rng() % 8 == 0) {
			data.push_back(uint8_t(rng()));
			continue;
		}
		for (const char *w = words[rng() % 7]; *w && data.size() < p_size; w++) {
			data.push_back(uint8_t(*w));
		}
	}
	return data;
}

Bytes compress(const Bytes &p_data, Compression::Mode p_mode) {
	const int64_t bound = Compression::get_max_compressed_buffer_size(int64_t(p_data.size()), p_mode);
	EXPECT_GT(bound, 0);
	Bytes out(size_t(bound > 0 ? bound : 0));
	const int64_t size = Compression::compress(out.data(), p_data.data(), int64_t(p_data.size()), p_mode);
	EXPECT_GT(size, 0);
	EXPECT_LE(size, bound);
	out.resize(size_t(size > 0 ? size : 0));
	return out;
}

Bytes brotli_encode(const Bytes &p_data) {
	Bytes out(BrotliEncoderMaxCompressedSize(p_data.size()));
	size_t size = out.size();
	EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, p_data.size(), p_data.data(), &size, out.data()));
	out.resize(size);
	return out;
}

// Decompress of a mode's own compressed form, whatever the mode.
Bytes encode(const Bytes &p_data, Compression::Mode p_mode) {
	return p_mode == Compression::MODE_BROTLI ? brotli_encode(p_data) : compress(p_data, p_mode);
}

const char *FASTLZ_COMPRESS_LIMIT = "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *FASTLZ_DECOMPRESS_LIMIT = "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *ZLIB_COMPRESS_LIMIT = "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *ZLIB_DECOMPRESS_LIMIT = "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";

// Puts the engine-wide settings back after each test that changes them.
class CompressionSettings : public testing::Test {
protected:
	bool ldm = Compression::zstd_long_distance_matching;
	int zstd_level = Compression::zstd_compression_level;
	int window = Compression::zstd_window_log_size;
	int zlib_level = Compression::zlib_compression_level;
	int gzip_level = Compression::gzip_compression_level;

	void TearDown() override {
		Compression::zstd_long_distance_matching = ldm;
		Compression::zstd_compression_level = zstd_level;
		Compression::zstd_window_log_size = window;
		Compression::zlib_compression_level = zlib_level;
		Compression::gzip_compression_level = gzip_level;
	}
};

void expect_report(const ErrorCapture &p_capture, const char *p_function, const std::string &p_error, const std::string &p_message = "") {
	ASSERT_EQ(p_capture.count(), 1u);
	EXPECT_EQ(p_capture.last().function, p_function);
	EXPECT_EQ(p_capture.last().file, "core/io/compression.cpp");
	EXPECT_EQ(p_capture.last().error, p_error);
	EXPECT_EQ(p_capture.last().message, p_message);
	EXPECT_EQ(p_capture.last().type, ERR_HANDLER_ERROR);
}

} // namespace

TEST(Compression, InitialSettings) {
	EXPECT_FALSE(Compression::zstd_long_distance_matching);
	EXPECT_EQ(Compression::zstd_compression_level, 3);
	EXPECT_EQ(Compression::zstd_window_log_size, 27);
	EXPECT_EQ(Compression::zlib_compression_level, -1);
	EXPECT_EQ(Compression::gzip_compression_level, -1);
	EXPECT_EQ(Compression::chunk_size, 16384);
	EXPECT_EQ(int(Compression::MODE_FASTLZ), 0);
	EXPECT_EQ(int(Compression::MODE_BROTLI), 4);
}

class CompressionRoundTrip : public testing::TestWithParam<Compression::Mode> {};

TEST_P(CompressionRoundTrip, DecompressGivesBackTheSource) {
	const Compression::Mode mode = GetParam();
	for (size_t size : { size_t(1), size_t(5), size_t(15), size_t(16), size_t(17), size_t(1000), size_t(65536), size_t(300000) }) {
		SCOPED_TRACE(size);
		const Bytes data = make_data(size);
		const Bytes packed = compress(data, mode);
		Bytes out(size);
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(out.data(), int64_t(size), packed.data(), int64_t(packed.size()), mode), int64_t(size));
		EXPECT_TRUE(out == data);
		EXPECT_TRUE(capture.empty());
	}
}

TEST_P(CompressionRoundTrip, EmptySource) {
	const Compression::Mode mode = GetParam();
	Bytes packed(size_t(Compression::get_max_compressed_buffer_size(0, mode)));
	const int64_t size = Compression::compress(packed.data(), nullptr, 0, mode);
	ASSERT_GT(size, 0); // Even nothing has a header (FastLZ: 16 zero bytes).
	uint8_t out[1];
	EXPECT_EQ(Compression::decompress(out, 0, packed.data(), size, mode), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CompressionRoundTrip,
		testing::Values(Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP));

TEST(Compression, FastLZPadsShortSourcesTo16Bytes) {
	const uint8_t five[5] = { 'h', 'e', 'l', 'l', 'o' };
	uint8_t padded[16] = { 'h', 'e', 'l', 'l', 'o' };
	uint8_t expected[66];
	const int expected_size = fastlz_compress(padded, 16, expected);

	uint8_t packed[66];
	ASSERT_EQ(Compression::compress(packed, five, 5, Compression::MODE_FASTLZ), expected_size);
	EXPECT_EQ(memcmp(packed, expected, size_t(expected_size)), 0);

	uint8_t out[5] = {};
	EXPECT_EQ(Compression::decompress(out, 5, packed, expected_size, Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(memcmp(out, five, 5), 0);
	// With room for all of it, the padding comes back too.
	uint8_t all[16];
	EXPECT_EQ(Compression::decompress(all, 16, packed, expected_size, Compression::MODE_FASTLZ), 16);
	EXPECT_EQ(memcmp(all, padded, 16), 0);
}

TEST(Compression, FastLZDamagedDataGivesZeroWithoutReport) {
	const uint8_t damaged[] = { 0x00, 'a', 0x20, 0x40 }; // A match reaching before the start.
	ErrorCapture capture;
	uint8_t out[64];
	EXPECT_EQ(Compression::decompress(out, 64, damaged, sizeof(damaged), Compression::MODE_FASTLZ), 0);
	// The short-capacity path fails the same way instead of handing out scratch bytes.
	EXPECT_EQ(Compression::decompress(out, 5, damaged, sizeof(damaged), Compression::MODE_FASTLZ), 0);
	EXPECT_TRUE(capture.empty());
}

TEST(Compression, MaxCompressedBufferSize) {
	const struct {
		Compression::Mode mode;
		int64_t size;
		int64_t expected;
	} cases[] = {
		{ Compression::MODE_FASTLZ, 0, 66 },
		{ Compression::MODE_FASTLZ, 1000, 1060 },
		{ Compression::MODE_FASTLZ, 100000, 106000 },
		{ Compression::MODE_FASTLZ, 2100000000, 2226000000 },
		{ Compression::MODE_ZSTD, 0, int64_t(ZSTD_compressBound(0)) },
		{ Compression::MODE_ZSTD, 100000, int64_t(ZSTD_compressBound(100000)) },
		{ Compression::MODE_ZSTD, 3000000000, int64_t(ZSTD_compressBound(3000000000)) },
		// zlib's bound of a default-level stream, plus the wrapper: 6 bytes zlib, 18 gzip.
		{ Compression::MODE_DEFLATE, 100000, int64_t(compressBound(100000)) },
		{ Compression::MODE_GZIP, 100000, int64_t(compressBound(100000)) + 12 },
	};
	ErrorCapture capture;
	for (const auto &c : cases) {
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(c.size, c.mode), c.expected) << c.mode << " " << c.size;
	}
	EXPECT_TRUE(capture.empty());
}

TEST(Compression, SizeLimitsOf32BitCoders) {
	uint8_t buffer[64] = {};
	const struct {
		const char *function;
		Compression::Mode mode;
		const char *error;
		const char *message;
	} cases[] = {
		{ "get_max_compressed_buffer_size", Compression::MODE_FASTLZ, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", FASTLZ_COMPRESS_LIMIT },
		{ "get_max_compressed_buffer_size", Compression::MODE_DEFLATE, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", ZLIB_COMPRESS_LIMIT },
		{ "get_max_compressed_buffer_size", Compression::MODE_GZIP, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", ZLIB_COMPRESS_LIMIT },
		{ "compress", Compression::MODE_FASTLZ, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", FASTLZ_COMPRESS_LIMIT },
		{ "compress", Compression::MODE_DEFLATE, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", ZLIB_COMPRESS_LIMIT },
		{ "compress", Compression::MODE_GZIP, "Condition \"p_src_size > 2147483647\" is true. Returning: -1", ZLIB_COMPRESS_LIMIT },
		{ "decompress", Compression::MODE_FASTLZ, "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1", FASTLZ_DECOMPRESS_LIMIT },
		{ "decompress", Compression::MODE_DEFLATE, "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1", ZLIB_DECOMPRESS_LIMIT },
		{ "decompress", Compression::MODE_GZIP, "Condition \"p_dst_max_size > 2147483647\" is true. Returning: -1", ZLIB_DECOMPRESS_LIMIT },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.mode));
		ErrorCapture capture;
		// The sizes are refused before any byte is touched.
		const int64_t size = 2147483648;
		int64_t result;
		if (std::string(c.function) == "compress") {
			result = Compression::compress(buffer, buffer, size, c.mode);
		} else if (std::string(c.function) == "decompress") {
			result = Compression::decompress(buffer, size, buffer, 16, c.mode);
		} else {
			result = Compression::get_max_compressed_buffer_size(size, c.mode);
		}
		EXPECT_EQ(result, -1);
		expect_report(capture, c.function, c.error, c.message);
	}
	// Exactly 2,147,483,647 is still allowed.
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(2147483647, Compression::MODE_FASTLZ), 2147483647 + int64_t(2147483647) * 6 / 100);
}

TEST(Compression, BadModesAreRefused) {
	uint8_t buffer[64] = {};
	for (int mode : { 5, 100, -1 }) {
		SCOPED_TRACE(mode);
		const Compression::Mode m = Compression::Mode(mode);
		{
			ErrorCapture capture;
			EXPECT_EQ(Compression::compress(buffer, buffer, 16, m), -1);
			expect_report(capture, "compress", "Method/function failed. Returning: -1");
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(Compression::get_max_compressed_buffer_size(16, m), -1);
			expect_report(capture, "get_max_compressed_buffer_size", "Method/function failed. Returning: -1");
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(Compression::decompress(buffer, 64, buffer, 16, m), -1);
			expect_report(capture, "decompress", "Method/function failed. Returning: -1");
		}
	}
}

TEST(Compression, BrotliIsDecompressionOnly) {
	uint8_t buffer[64] = {};
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::compress(buffer, buffer, 16, Compression::MODE_BROTLI), -1);
		expect_report(capture, "compress", "Method/function failed. Returning: -1", "Only brotli decompression is supported.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(16, Compression::MODE_BROTLI), -1);
		expect_report(capture, "get_max_compressed_buffer_size", "Method/function failed. Returning: -1", "Only brotli decompression is supported.");
	}
	const Bytes data = make_data(50000);
	const Bytes packed = brotli_encode(data);
	Bytes out(data.size());
	EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI), int64_t(data.size()));
	EXPECT_TRUE(out == data);

	// Too little room, or damaged data: the one-shot decoder fails.
	for (const Bytes &src : { packed, Bytes(packed.begin(), packed.begin() + packed.size() / 2) }) {
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(out.data(), int64_t(src.size() == packed.size() ? out.size() - 1 : out.size()), src.data(), int64_t(src.size()), Compression::MODE_BROTLI), -1);
		expect_report(capture, "decompress", "Condition \"res != BROTLI_DECODER_RESULT_SUCCESS\" is true. Returning: -1");
	}
}

TEST(Compression, NegativeSizesAreRefused) {
	uint8_t buffer[64] = {};
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::compress(buffer, buffer, -1, Compression::MODE_FASTLZ), -1);
		expect_report(capture, "compress", "Condition \"p_src_size < 0\" is true. Returning: -1");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::get_max_compressed_buffer_size(-1, Compression::MODE_ZSTD), -1);
		expect_report(capture, "get_max_compressed_buffer_size", "Condition \"p_src_size < 0\" is true. Returning: -1");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(buffer, 64, buffer, -1, Compression::MODE_DEFLATE), -1);
		expect_report(capture, "decompress", "Condition \"p_src_size < 0\" is true. Returning: -1");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(buffer, -1, buffer, 16, Compression::MODE_FASTLZ), -1);
		expect_report(capture, "decompress", "Condition \"p_dst_max_size < 0\" is true. Returning: -1");
	}
}

TEST(Compression, DeflateWithTooLittleRoomFails) {
	const Bytes data = make_data(10000);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		const Bytes packed = compress(data, mode);
		Bytes out(data.size() - 1);
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), mode), -1);
		expect_report(capture, "decompress", "Condition \"err != 1\" is true. Returning: -1");
	}
}

TEST(Compression, DeflateDamagedOrTruncatedFails) {
	const Bytes data = make_data(10000);
	for (Compression::Mode mode : { Compression::MODE_DEFLATE, Compression::MODE_GZIP }) {
		SCOPED_TRACE(mode);
		const Bytes packed = compress(data, mode);
		Bytes out(data.size());
		{
			ErrorCapture capture;
			EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size() - 1), mode), -1);
			expect_report(capture, "decompress", "Condition \"err != 1\" is true. Returning: -1");
		}
		Bytes damaged = packed;
		damaged[packed.size() - 2] ^= 0x55; // Inside the checksum.
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), damaged.data(), int64_t(damaged.size()), mode), -1);
		expect_report(capture, "decompress", "Condition \"err != 1\" is true. Returning: -1");
	}
	// The wrappers are not interchangeable.
	const Bytes gzip = compress(data, Compression::MODE_GZIP);
	Bytes out(data.size());
	ErrorCapture capture;
	EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), gzip.data(), int64_t(gzip.size()), Compression::MODE_DEFLATE), -1);
}

TEST_F(CompressionSettings, ZlibLevelsAndWrappers) {
	const Bytes data = make_data(100000);
	// -1 is zlib's default level: the same bytes zlib itself writes with its defaults.
	Bytes reference(compressBound(uLong(data.size())));
	uLongf reference_size = uLongf(reference.size());
	ASSERT_EQ(compress2(reference.data(), &reference_size, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION), Z_OK);
	reference.resize(reference_size);
	const Bytes deflate = compress(data, Compression::MODE_DEFLATE);
	EXPECT_TRUE(deflate == reference);
	EXPECT_EQ(deflate[0], 0x78); // zlib header: deflate, 32 KiB window.

	const Bytes gzip = compress(data, Compression::MODE_GZIP);
	ASSERT_GT(gzip.size(), 18u);
	EXPECT_EQ(gzip[0], 0x1f);
	EXPECT_EQ(gzip[1], 0x8b);
	EXPECT_EQ(gzip[2], 0x08);
	// Same deflate data inside both wrappers (2-byte zlib header, 10-byte gzip header).
	EXPECT_TRUE(std::equal(deflate.begin() + 2, deflate.end() - 4, gzip.begin() + 10));

	// Each wrapper has its own level setting.
	Compression::zlib_compression_level = 1;
	const Bytes fast = compress(data, Compression::MODE_DEFLATE);
	EXPECT_TRUE(compress(data, Compression::MODE_GZIP) == gzip);
	EXPECT_GT(fast.size(), deflate.size());
	Compression::gzip_compression_level = 0; // Stored blocks.
	EXPECT_GT(compress(data, Compression::MODE_GZIP).size(), data.size());

	// A level zlib refuses makes the set-up fail, without a report.
	Compression::zlib_compression_level = 12;
	ErrorCapture capture;
	Bytes out(200000);
	EXPECT_EQ(Compression::compress(out.data(), data.data(), int64_t(data.size()), Compression::MODE_DEFLATE), -1);
	EXPECT_TRUE(capture.empty());
}

TEST_F(CompressionSettings, ZstdLevelAndLongDistanceWindow) {
	const Bytes data = make_data(1 << 20);
	const Bytes level3 = compress(data, Compression::MODE_ZSTD);
	Compression::zstd_compression_level = 19;
	const Bytes level19 = compress(data, Compression::MODE_ZSTD);
	EXPECT_LT(level19.size(), level3.size());

	// The window setting only counts together with long-distance matching.
	auto window_of = [](const Bytes &p_frame) {
		ZSTD_frameHeader header;
		EXPECT_EQ(ZSTD_getFrameHeader(&header, p_frame.data(), p_frame.size()), 0u);
		return header.windowSize;
	};
	Compression::zstd_compression_level = 3;
	Compression::zstd_window_log_size = 12;
	const Bytes plain = compress(data, Compression::MODE_ZSTD);
	EXPECT_GT(window_of(plain), 4096u);
	Compression::zstd_long_distance_matching = true;
	const Bytes long_distance = compress(data, Compression::MODE_ZSTD);
	EXPECT_EQ(window_of(long_distance), 4096u);

	// Both decode whatever the settings: a changed setting brings a new context.
	for (bool ldm : { true, false, true }) {
		Compression::zstd_long_distance_matching = ldm;
		for (const Bytes *frame : { &plain, &long_distance }) {
			Bytes out(data.size());
			EXPECT_EQ(Compression::decompress(out.data(), int64_t(out.size()), frame->data(), int64_t(frame->size()), Compression::MODE_ZSTD), int64_t(data.size()));
			EXPECT_TRUE(out == data);
		}
	}
}

TEST(Compression, ZstdErrorsAreNegativeLibraryCodes) {
	const Bytes data = make_data(10000);
	const Bytes packed = compress(data, Compression::MODE_ZSTD);
	Bytes out(data.size());
	ErrorCapture capture;
	const int64_t small = Compression::decompress(out.data(), int64_t(out.size() - 1), packed.data(), int64_t(packed.size()), Compression::MODE_ZSTD);
	EXPECT_LT(small, 0);
	EXPECT_EQ(ZSTD_getErrorCode(size_t(small)), ZSTD_error_dstSize_tooSmall);
	const uint8_t garbage[] = "this is not a zstd frame at all";
	EXPECT_LT(Compression::decompress(out.data(), int64_t(out.size()), garbage, sizeof(garbage), Compression::MODE_ZSTD), 0);
	EXPECT_LT(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size() / 2), Compression::MODE_ZSTD), 0);
	EXPECT_TRUE(capture.empty());
}

TEST(Compression, ZstdDecompressionFromManyThreads) {
	const Bytes data = make_data(200000);
	const Bytes packed = compress(data, Compression::MODE_ZSTD);
	std::atomic<int> failures = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			Bytes out(data.size());
			for (int i = 0; i < 20; i++) {
				const int64_t size = Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_ZSTD);
				if (size != int64_t(data.size()) || out != data) {
					failures++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(failures, 0);
}

// decompress_dynamic over the three modes it supports.
class CompressionDynamic : public testing::TestWithParam<Compression::Mode> {};

TEST_P(CompressionDynamic, GrowsToTheDecompressedSizeWithinTheLimit) {
	const Compression::Mode mode = GetParam();
	const struct {
		size_t size;
		int64_t limit;
		int expected;
	} cases[] = {
		{ 100000, -1, Z_OK },
		{ 100000, 50000, Z_BUF_ERROR },
		{ 100000, 100000, Z_OK },
		{ 100000, 99999, Z_BUF_ERROR },
		{ 16384, 16384, Z_OK },
		{ 16385, 16384, Z_BUF_ERROR },
		{ 1, 0, Z_BUF_ERROR },
		{ 1, 1, Z_OK },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.size) + " limit " + std::to_string(c.limit));
		const Bytes data = make_data(c.size);
		const Bytes packed = encode(data, mode);
		Vector<uint8_t> out;
		out.push_back(42); // Whatever was there goes.
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress_dynamic(&out, c.limit, packed.data(), int64_t(packed.size()), mode), c.expected);
		EXPECT_TRUE(capture.empty());
		if (c.expected == Z_OK) {
			ASSERT_EQ(out.size(), int64_t(c.size));
			EXPECT_EQ(memcmp(out.ptr(), data.data(), c.size), 0);
		} else {
			EXPECT_EQ(out.size(), 0);
		}
	}
}

TEST_P(CompressionDynamic, TruncatedInputEndsWithBufError) {
	const Compression::Mode mode = GetParam();
	const Bytes data = make_data(50000);
	const Bytes packed = encode(data, mode);
	for (size_t cut : { size_t(1), packed.size() / 2, packed.size() - 1 }) {
		SCOPED_TRACE(cut);
		Vector<uint8_t> out;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(cut), mode), Z_BUF_ERROR);
		EXPECT_EQ(out.size(), 0);
	}
}

TEST_P(CompressionDynamic, DamagedInputWarnsAndEmpties) {
	const Compression::Mode mode = GetParam();
	const Bytes data = make_data(50000);
	Bytes damaged = encode(data, mode);
	// The first bytes hold the header and block types: damage there is always detected.
	for (size_t i = 0; i < 4; i++) {
		damaged[i] ^= 0xff;
	}
	Vector<uint8_t> out;
	ErrorCapture capture;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, damaged.data(), int64_t(damaged.size()), mode), Z_DATA_ERROR);
	EXPECT_EQ(out.size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.last().function, "decompress_dynamic");
	if (mode == Compression::MODE_BROTLI) {
		// The decoder's own text for the error it met.
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		size_t avail_in = damaged.size();
		const uint8_t *next_in = damaged.data();
		Bytes room(data.size());
		size_t avail_out = room.size();
		uint8_t *next_out = room.data();
		EXPECT_EQ(BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr), BROTLI_DECODER_RESULT_ERROR);
		EXPECT_EQ(capture.last().error, BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
		BrotliDecoderDestroyInstance(state);
	} else {
		EXPECT_EQ(capture.last().error, "incorrect header check");
	}
}

TEST_P(CompressionDynamic, DataAfterTheStreamIsIgnored) {
	const Compression::Mode mode = GetParam();
	const Bytes data = make_data(40000);
	Bytes packed = encode(data, mode);
	// Without stopping at the stream's end, zlib would be handed these bytes forever.
	packed.insert(packed.end(), 100, 0xAB);
	Vector<uint8_t> out;
	ErrorCapture capture;
	const int status = Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(packed.size()), mode);
	EXPECT_EQ(status, Z_OK);
	ASSERT_EQ(out.size(), int64_t(data.size()));
	EXPECT_EQ(memcmp(out.ptr(), data.data(), data.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CompressionDynamic, testing::Values(Compression::MODE_DEFLATE, Compression::MODE_GZIP, Compression::MODE_BROTLI));

TEST(Compression, DynamicRefusals) {
	const uint8_t src[16] = { 1, 2, 3 };
	Vector<uint8_t> out;
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, src, 0, Compression::MODE_GZIP), -3);
		expect_report(capture, "decompress_dynamic", "Condition \"p_src_size <= 0\" is true. Returning: (-3)");
	}
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_ZSTD, Compression::Mode(7) }) {
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress_dynamic(&out, -1, src, 16, mode), -1);
		expect_report(capture, "decompress_dynamic", "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(Compression::decompress_dynamic(nullptr, -1, src, 16, Compression::MODE_GZIP), -1);
		expect_report(capture, "decompress_dynamic", "Parameter \"p_dst_vect\" is null.");
	}
}

// Hostile inputs: a sweep of prefixes and byte changes of real data through every
// decoder, with room for the true size. Results may be failures; the sanitizers check
// that nothing is read or written out of bounds and nothing hangs.
TEST(Compression, SurvivesDamagedInputInEveryMode) {
	const Bytes data = make_data(4000, 11);
	std::mt19937 rng(5);
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		SCOPED_TRACE(mode);
		const Bytes packed = encode(data, mode);
		ErrorCapture capture; // Keeps the expected reports quiet and out of other tests.
		for (int trial = 0; trial < 300; trial++) {
			Bytes damaged = packed;
			if (trial % 3 == 0) {
				damaged.resize(rng() % packed.size() + 1);
			} else {
				for (int k = 0; k < 1 + trial % 4; k++) {
					damaged[rng() % damaged.size()] = uint8_t(rng());
				}
			}
			Bytes out(data.size());
			const int64_t size = Compression::decompress(out.data(), int64_t(out.size()), damaged.data(), int64_t(damaged.size()), mode);
			ASSERT_LE(size, int64_t(data.size()));
			if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP || mode == Compression::MODE_BROTLI) {
				Vector<uint8_t> grown;
				const int status = Compression::decompress_dynamic(&grown, 100000, damaged.data(), int64_t(damaged.size()), mode);
				ASSERT_TRUE(status == Z_OK || grown.size() == 0);
				ASSERT_LE(grown.size(), 100000);
			}
		}
	}
}

TEST(Compression, DynamicBombStopsAtTheLimit) {
	// 64 MiB of zeros compress to about 64 KiB; the limit stops the growth early.
	const size_t size = size_t(64) << 20;
	Bytes zeros(size);
	for (Compression::Mode mode : { Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		SCOPED_TRACE(mode);
		const Bytes packed = encode(zeros, mode);
		ASSERT_LT(packed.size(), size / 100);
		Vector<uint8_t> out;
		EXPECT_EQ(Compression::decompress_dynamic(&out, 1 << 20, packed.data(), int64_t(packed.size()), mode), Z_BUF_ERROR);
		EXPECT_EQ(out.size(), 0);
	}
}
