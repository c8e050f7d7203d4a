#pragma once

#include "core/templates/vector.h"
#include "core/typedefs.h"

// Whole-buffer compression in the engine's five formats. Stateless apart from the
// engine-wide settings below and one cached zstd decompression context.
class Compression {
public:
	// The values equal the compression constants of FileAccess.
	enum Mode : int32_t {
		MODE_FASTLZ,
		MODE_DEFLATE,
		MODE_ZSTD,
		MODE_GZIP,
		MODE_BROTLI, // Decompression only.
	};

	// Engine-wide settings: the project settings copy their values here once the
	// project is loaded, on the main thread, before anything else compresses.
	static inline bool zstd_long_distance_matching = false;
	static inline int zstd_compression_level = 3;
	static inline int zstd_window_log_size = 27;
	static inline int zlib_compression_level = -1; // -1: zlib's default level.
	static inline int gzip_compression_level = -1;
	// Growth step of the output of decompress_dynamic.
	static inline int chunk_size = 16384;

	// Returns the compressed size, or -1 (for zstd, the library's negative error code).
	// p_dst must hold get_max_compressed_buffer_size(p_src_size, p_mode) bytes.
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
	// The largest output compress can produce for p_src_size bytes, or -1.
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode);
	// For callers that know the decompressed size: returns the decompressed size, -1 on
	// failure (zstd: the library's negative error code; FastLZ: 0 for damaged data).
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
	// For callers that do not know the decompressed size (Deflate, GZip and Brotli only):
	// p_dst_vect grows as needed up to p_max_dst_size bytes (negative: no limit).
	// Returns 0 with exactly the decompressed bytes, or a zlib status code (-1 start
	// failure or unsupported mode, -3 bad data, -4 out of memory, -5 truncated input or
	// output over the limit) with the vector emptied.
	static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);
};
