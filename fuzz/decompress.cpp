// Feeds arbitrary bytes to every decoder of the compression front end. The first byte
// picks the mode (0 FastLZ, 1 Deflate, 2 zstd, 3 GZip, 4 Brotli) and, in its high bits,
// the output room; the rest is the compressed data. Checks what the decoders promise:
// no crash, no access outside the buffers, results within the room and the limit, an
// empty vector on failure; and that data the front end compresses come back unchanged.

#include "core/io/compression.h"
#include "core/io/fastlz.h"
#include "core/string/print_string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool quiet = (set_print_error_enabled(false), true); // The reports would flood the output.
	(void)quiet;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	const Compression::Mode mode = Compression::Mode((p_data[0] & 7) % 5);
	// Rooms from tiny (the FastLZ scratch path) to 1 MiB.
	static const int64_t rooms[] = { 0, 5, 16, 300, 4096, 65536, 1 << 20, 1 << 20 };
	const int64_t room = rooms[p_data[0] >> 5];
	const uint8_t *src = p_data + 1;
	const int64_t src_size = int64_t(p_size - 1);

	// Exactly the room, so that the sanitizer sees any write past it.
	std::vector<uint8_t> out(static_cast<size_t>(room));
	const int64_t size = Compression::decompress(out.data(), room, src, src_size, mode);
	if (size > room) {
		abort();
	}

	if (mode == Compression::MODE_FASTLZ) {
		if (fastlz_decompress(src, int(src_size), out.data(), int(room)) > room) {
			abort();
		}
	}

	if (mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP || mode == Compression::MODE_BROTLI) {
		// A limit keeps decompression bombs in check.
		const int64_t limit = 4 << 20;
		Vector<uint8_t> grown;
		const int status = Compression::decompress_dynamic(&grown, limit, src, src_size, mode);
		if (status != 0 && grown.size() != 0) {
			abort();
		}
		if (grown.size() > limit) {
			abort();
		}
		// Both decoders agree on data that fit the fixed room.
		if (status == 0 && size >= 0 && grown.size() <= room && mode != Compression::MODE_BROTLI) {
			if (size != grown.size() || memcmp(out.data(), grown.ptr(), size_t(size)) != 0) {
				abort();
			}
		}
	}

	if (mode != Compression::MODE_BROTLI && src_size > 0) {
		const int64_t bound = Compression::get_max_compressed_buffer_size(src_size, mode);
		std::vector<uint8_t> packed(static_cast<size_t>(bound));
		const int64_t packed_size = Compression::compress(packed.data(), src, src_size, mode);
		if (packed_size <= 0 || packed_size > bound) {
			abort();
		}
		std::vector<uint8_t> back(static_cast<size_t>(src_size));
		if (Compression::decompress(back.data(), src_size, packed.data(), packed_size, mode) != src_size || memcmp(back.data(), src, size_t(src_size)) != 0) {
			abort();
		}
	}
	return 0;
}
