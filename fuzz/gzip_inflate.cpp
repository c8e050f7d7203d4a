// Feeds arbitrary bytes to the decompressing stream peer in pieces, in both
// containers and with small rings. Checks: no crash, no over-read, no output
// beyond what the ring may hold, and errors only of the documented kinds.

#include "core/io/stream_peer_gzip.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 2 || p_size > (1 << 20)) {
		return 0;
	}
	const bool zlib_format = p_data[0] & 1;
	const int buffer_size = 1025 + (p_data[0] >> 1) * 97;
	const int piece = 1 + p_data[1];
	p_data += 2;
	p_size -= 2;

	Ref<StreamPeerGZIP> gz;
	gz.instantiate();
	if (gz->start_decompression(zlib_format, buffer_size) != OK) {
		abort();
	}
	uint8_t out[4096];
	size_t at = 0;
	// Each round either takes input or the ring is drained; stalls end the loop.
	for (int round = 0; round < 100000 && at < p_size; round++) {
		int sent = 0;
		const int n = (int)((p_size - at) < (size_t)piece ? (p_size - at) : (size_t)piece);
		const Error err = gz->put_partial_data(p_data + at, n, sent);
		if (err != OK) {
			if (err != FAILED) {
				abort();
			}
			break;
		}
		at += sent;
		int got = 0;
		if (gz->get_available_bytes() >= buffer_size * 2) {
			abort(); // The ring never holds more than its capacity.
		}
		gz->get_partial_data(out, sizeof(out), got);
		if (sent == 0 && got == 0) {
			break; // The stream ended; the rest is not taken.
		}
	}
	gz->clear();
	return 0;
}
