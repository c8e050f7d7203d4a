#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/fastlz.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

// The one zstd decompression context, reused while the settings it was made for hold.
static Mutex zstd_mutex;
static ZSTD_DCtx *current_zstd_d_ctx = nullptr;
static bool current_zstd_long_distance_matching = false;
static int current_zstd_window_log_size = 0;

// zlib streams of the whole-buffer operations allocate through the engine.
static voidpf _zlib_alloc(voidpf /*p_opaque*/, uInt p_items, uInt p_size) {
	// Both factors are 32-bit: the product cannot wrap in 64 bits.
	return Memory::alloc_static_cleared(size_t(uint64_t(p_items) * uint64_t(p_size)));
}

static void _zlib_free(voidpf /*p_opaque*/, voidpf p_address) {
	Memory::free_static(p_address);
}

// zlib counts input in 32 bits; anything beyond that is never reached.
static uInt _zlib_avail(int64_t p_size) {
	return p_size > int64_t(UINT32_MAX) ? uInt(UINT32_MAX) : uInt(p_size);
}

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_FASTLZ:
		case MODE_DEFLATE:
		case MODE_ZSTD:
		case MODE_GZIP:
			break;
		case MODE_BROTLI:
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		default:
			ERR_FAIL_V(-1);
	}
	ERR_FAIL_COND_V(p_src_size < 0, -1);

	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			if (p_src_size < 16) {
				// The coder is never given fewer than 16 bytes: pad with zeros.
				uint8_t src[16] = {};
				if (p_src_size > 0) {
					memcpy(src, p_src, size_t(p_src_size));
				}
				return fastlz_compress(src, 16, p_dst);
			}
			return fastlz_compress(p_src, int(p_src_size), p_dst);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
			const int level = p_mode == MODE_DEFLATE ? zlib_compression_level : gzip_compression_level;

			z_stream strm = {};
			strm.zalloc = _zlib_alloc;
			strm.zfree = _zlib_free;
			strm.opaque = Z_NULL;
			int err = deflateInit2(&strm, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong room = deflateBound(&strm, uLong(p_src_size));
			strm.avail_in = uInt(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(room);
			strm.next_out = p_dst;
			err = deflate(&strm, Z_FINISH);
			const int64_t written = int64_t(room) - int64_t(strm.avail_out);
			deflateEnd(&strm);
			// A stream that did not end is not a compressed buffer.
			if (err != Z_STREAM_END) {
				return -1;
			}
			return written;
		}
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			if (cctx == nullptr) {
				return -1;
			}
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_compression_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			// The context's own parameters (level, long distance, window) drive this call.
			const size_t ret = ZSTD_compress2(cctx, p_dst, ZSTD_compressBound(size_t(p_src_size)), p_src, size_t(p_src_size));
			ZSTD_freeCCtx(cctx);
			return int64_t(ret);
		}
		default:
			break;
	}
	return -1;
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_FASTLZ:
		case MODE_DEFLATE:
		case MODE_ZSTD:
		case MODE_GZIP:
			break;
		case MODE_BROTLI:
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		default:
			ERR_FAIL_V(-1);
	}
	ERR_FAIL_COND_V(p_src_size < 0, -1);

	switch (p_mode) {
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			return fastlz_bound(p_src_size);
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
			z_stream strm = {};
			strm.zalloc = _zlib_alloc;
			strm.zfree = _zlib_free;
			strm.opaque = Z_NULL;
			int err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
			if (err != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			deflateEnd(&strm);
			return int64_t(bound);
		}
		case MODE_ZSTD:
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		default:
			break;
	}
	return -1;
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_FASTLZ:
		case MODE_DEFLATE:
		case MODE_ZSTD:
		case MODE_GZIP:
		case MODE_BROTLI:
			break;
		default:
			ERR_FAIL_V(-1);
	}
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	ERR_FAIL_COND_V(p_dst_max_size < 0, -1);

	switch (p_mode) {
		case MODE_BROTLI: {
			size_t ret_size = size_t(p_dst_max_size);
			const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &ret_size, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int64_t(ret_size);
		}
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			// The decoder's length is an int too; a longer input cannot fit the output anyway.
			const int src_size = p_src_size > 2147483647 ? 2147483647 : int(p_src_size);
			if (p_dst_max_size < 16) {
				// Short buffers were compressed padded to 16 bytes.
				uint8_t dst[16] = {};
				const int ret = fastlz_decompress(p_src, src_size, dst, 16);
				// Damaged data give 0 here as on the long path, never the scratch bytes.
				const int64_t ret_size = MIN(int64_t(ret), p_dst_max_size);
				if (ret_size > 0) {
					memcpy(p_dst, dst, size_t(ret_size));
				}
				return ret_size;
			}
			return fastlz_decompress(p_src, src_size, p_dst, int(p_dst_max_size));
		}
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;

			z_stream strm = {};
			strm.zalloc = _zlib_alloc;
			strm.zfree = _zlib_free;
			strm.opaque = Z_NULL;
			strm.avail_in = 0;
			strm.next_in = Z_NULL;
			int err = inflateInit2(&strm, window_bits);
			ERR_FAIL_COND_V(err != Z_OK, -1);

			strm.avail_in = _zlib_avail(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(p_dst_max_size);
			strm.next_out = p_dst;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != Z_STREAM_END, -1);
			return total;
		}
		case MODE_ZSTD: {
			MutexLock lock(zstd_mutex);
			if (current_zstd_d_ctx == nullptr || current_zstd_long_distance_matching != zstd_long_distance_matching || current_zstd_window_log_size != zstd_window_log_size) {
				if (current_zstd_d_ctx != nullptr) {
					ZSTD_freeDCtx(current_zstd_d_ctx);
				}
				current_zstd_d_ctx = ZSTD_createDCtx();
				if (current_zstd_d_ctx == nullptr) {
					return -1;
				}
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(current_zstd_d_ctx, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				current_zstd_long_distance_matching = zstd_long_distance_matching;
				current_zstd_window_log_size = zstd_window_log_size;
			}
			const size_t ret = ZSTD_decompressDCtx(current_zstd_d_ctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
			return int64_t(ret);
		}
		default:
			break;
	}
	return -1;
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_NULL_V(p_dst_vect, Z_ERRNO);
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);
	// A zero step would never make room for output.
	const int64_t chunk = MAX(chunk_size, 1);

	if (p_mode == MODE_BROTLI) {
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		ERR_FAIL_NULL_V(state, Z_DATA_ERROR);

		p_dst_vect->clear();
		const uint8_t *next_in = p_src;
		size_t avail_in = size_t(p_src_size);
		uint8_t *next_out = nullptr;
		size_t avail_out = 0;
		size_t total_out = 0;
		BrotliDecoderResult ret;
		do {
			if (p_dst_vect->resize(p_dst_vect->size() + chunk) != OK) {
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_MEM_ERROR;
			}
			next_out = p_dst_vect->ptrw() + total_out;
			avail_out += size_t(chunk);
			ret = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, &total_out);
			if (ret == BROTLI_DECODER_RESULT_ERROR) {
				WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_DATA_ERROR;
			}
			if (p_max_dst_size >= 0 && total_out > uint64_t(p_max_dst_size)) {
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_BUF_ERROR;
			}
			// All the input was given at once: asking for more means it was cut short.
			if (ret == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_BUF_ERROR;
			}
		} while (ret != BROTLI_DECODER_RESULT_SUCCESS);

		if (uint64_t(p_dst_vect->size()) > total_out) {
			p_dst_vect->resize(int64_t(total_out));
		}
		BrotliDecoderDestroyInstance(state);
		return Z_OK;
	}

	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);

	const int window_bits = p_mode == MODE_DEFLATE ? 15 : 15 + 16;
	z_stream strm = {};
	strm.zalloc = Z_NULL;
	strm.zfree = Z_NULL;
	strm.opaque = Z_NULL;
	strm.avail_in = 0;
	strm.next_in = Z_NULL;
	int err = inflateInit2(&strm, window_bits);
	ERR_FAIL_COND_V(err != Z_OK, -1);

	strm.avail_in = _zlib_avail(p_src_size);
	strm.next_in = const_cast<Bytef *>(p_src);

	p_dst_vect->clear();
	int64_t out_mark = 0;
	int ret = Z_OK;
	do {
		if (p_dst_vect->resize(p_dst_vect->size() + chunk) != OK) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_MEM_ERROR;
		}
		strm.next_out = p_dst_vect->ptrw() + out_mark;
		strm.avail_out = uInt(chunk);

		// Fill this step's room. Stops at the stream's end too: data after the end would
		// otherwise be offered again forever without progress.
		do {
			ret = inflate(&strm, Z_SYNC_FLUSH);
			switch (ret) {
				case Z_NEED_DICT:
					ret = Z_DATA_ERROR;
					[[fallthrough]];
				case Z_DATA_ERROR:
				case Z_MEM_ERROR:
				case Z_STREAM_ERROR:
				case Z_BUF_ERROR:
					if (strm.msg) {
						WARN_PRINT(strm.msg);
					}
					inflateEnd(&strm);
					p_dst_vect->clear();
					return ret;
				default:
					break;
			}
		} while (ret != Z_STREAM_END && strm.avail_out > 0 && strm.avail_in > 0);

		out_mark += chunk;

		if (p_max_dst_size >= 0 && uint64_t(strm.total_out) > uint64_t(p_max_dst_size)) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
	} while (ret != Z_STREAM_END);

	if (uint64_t(p_dst_vect->size()) > uint64_t(strm.total_out)) {
		p_dst_vect->resize(int64_t(strm.total_out));
	}
	inflateEnd(&strm);
	return Z_OK;
}
