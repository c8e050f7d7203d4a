#include "core/io/compression.h"
#include "core/io/fastlz.h"

#include <benchmark/benchmark.h>

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <random>
#include <vector>

// Round trips (compress, then decompress) of 1 MiB of word-like data, through the engine's
// front end and through each library called directly; the rate counts source bytes.

typedef std::vector<uint8_t> Bytes;

static const Bytes &sample() {
	static Bytes data = []() {
		static const char *words[] = { "position ", "rotation ", "scale ", "visible ", "name = ", "\"Node3D\"\n", "0.5, ", "1.0, " };
		std::mt19937 rng(17);
		Bytes d;
		while (d.size() < (1u << 20)) {
			if (rng() % 6 == 0) {
				d.push_back(uint8_t(rng()));
				continue;
			}
			for (const char *w = words[rng() % 8]; *w; w++) {
				d.push_back(uint8_t(*w));
			}
		}
		d.resize(1u << 20);
		return d;
	}();
	return data;
}

static void engine_round_trip(benchmark::State &state, Compression::Mode p_mode) {
	const Bytes &src = sample();
	Bytes packed(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), p_mode)));
	Bytes out(src.size());
	int64_t packed_size = 0;
	for (auto _ : state) {
		packed_size = Compression::compress(packed.data(), src.data(), int64_t(src.size()), p_mode);
		const int64_t size = Compression::decompress(out.data(), int64_t(out.size()), packed.data(), packed_size, p_mode);
		if (size != int64_t(src.size())) {
			state.SkipWithError("round trip failed");
			break;
		}
		benchmark::DoNotOptimize(out.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
	state.counters["ratio"] = double(packed_size) / double(src.size());
}

static void BM_Engine_FastLZ(benchmark::State &state) {
	engine_round_trip(state, Compression::MODE_FASTLZ);
}
BENCHMARK(BM_Engine_FastLZ);

static void BM_Engine_Deflate(benchmark::State &state) {
	engine_round_trip(state, Compression::MODE_DEFLATE);
}
BENCHMARK(BM_Engine_Deflate);

static void BM_Engine_GZip(benchmark::State &state) {
	engine_round_trip(state, Compression::MODE_GZIP);
}
BENCHMARK(BM_Engine_GZip);

static void BM_Engine_Zstd(benchmark::State &state) {
	engine_round_trip(state, Compression::MODE_ZSTD);
}
BENCHMARK(BM_Engine_Zstd);

// The FastLZ coder called directly, without the front end's checks.
static void BM_Direct_FastLZ(benchmark::State &state) {
	const Bytes &src = sample();
	Bytes packed(size_t(fastlz_bound(int64_t(src.size()))));
	Bytes out(src.size());
	for (auto _ : state) {
		const int size = fastlz_compress(src.data(), int(src.size()), packed.data());
		benchmark::DoNotOptimize(fastlz_decompress(packed.data(), size, out.data(), int(out.size())));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Direct_FastLZ);

// zlib's one-call helpers, default level, zlib wrapper.
static void BM_Direct_Deflate(benchmark::State &state) {
	const Bytes &src = sample();
	Bytes packed(compressBound(uLong(src.size())));
	Bytes out(src.size());
	for (auto _ : state) {
		uLongf packed_size = uLongf(packed.size());
		compress2(packed.data(), &packed_size, src.data(), uLong(src.size()), Z_DEFAULT_COMPRESSION);
		uLongf out_size = uLongf(out.size());
		benchmark::DoNotOptimize(uncompress(out.data(), &out_size, packed.data(), packed_size));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Direct_Deflate);

static void BM_Direct_Zstd(benchmark::State &state) {
	const Bytes &src = sample();
	Bytes packed(ZSTD_compressBound(src.size()));
	Bytes out(src.size());
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	for (auto _ : state) {
		const size_t packed_size = ZSTD_compress(packed.data(), packed.size(), src.data(), src.size(), 3);
		benchmark::DoNotOptimize(ZSTD_decompressDCtx(dctx, out.data(), out.size(), packed.data(), packed_size));
	}
	ZSTD_freeDCtx(dctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Direct_Zstd);

// Brotli is decode-only in the engine: decoding alone, both ways.
static const Bytes &brotli_sample() {
	static Bytes packed = []() {
		const Bytes &src = sample();
		Bytes p(BrotliEncoderMaxCompressedSize(src.size()));
		size_t size = p.size();
		BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, src.size(), src.data(), &size, p.data());
		p.resize(size);
		return p;
	}();
	return packed;
}

static void BM_Engine_BrotliDecode(benchmark::State &state) {
	const Bytes &packed = brotli_sample();
	Bytes out(sample().size());
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_Engine_BrotliDecode);

static void BM_Engine_BrotliDecodeDynamic(benchmark::State &state) {
	const Bytes &packed = brotli_sample();
	for (auto _ : state) {
		Vector<uint8_t> out;
		benchmark::DoNotOptimize(Compression::decompress_dynamic(&out, -1, packed.data(), int64_t(packed.size()), Compression::MODE_BROTLI));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sample().size()));
}
BENCHMARK(BM_Engine_BrotliDecodeDynamic);

static void BM_Direct_BrotliDecode(benchmark::State &state) {
	const Bytes &packed = brotli_sample();
	Bytes out(sample().size());
	for (auto _ : state) {
		size_t size = out.size();
		benchmark::DoNotOptimize(BrotliDecoderDecompress(packed.size(), packed.data(), &size, out.data()));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_Direct_BrotliDecode);

// The growing decoder against the fixed-size one, GZip.
static void BM_Engine_GZipDecodeDynamic(benchmark::State &state) {
	const Bytes &src = sample();
	Bytes packed(size_t(Compression::get_max_compressed_buffer_size(int64_t(src.size()), Compression::MODE_GZIP)));
	const int64_t packed_size = Compression::compress(packed.data(), src.data(), int64_t(src.size()), Compression::MODE_GZIP);
	for (auto _ : state) {
		Vector<uint8_t> out;
		benchmark::DoNotOptimize(Compression::decompress_dynamic(&out, -1, packed.data(), packed_size, Compression::MODE_GZIP));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Engine_GZipDecodeDynamic);
