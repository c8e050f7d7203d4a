// Feeds arbitrary bytes, in arbitrary chunk sizes, to a PacketPeerStream and takes
// packets and Variants out: frames must be cut exactly, and nothing may be read
// outside the buffers whatever the length prefixes say.

#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Hands out the input a few bytes per read.
class ChunkStream : public StreamPeer {
public:
	const uint8_t *data = nullptr;
	int size = 0;
	int pos = 0;
	int chunk = 1;

	Error put_data(const uint8_t *, int) override { return OK; }
	Error put_partial_data(const uint8_t *, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return OK;
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		get_partial_data(p_buffer, p_bytes, got);
		return got == p_bytes ? OK : ERR_UNAVAILABLE;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const int n = MIN(MIN(p_bytes, chunk), size - pos);
		if (n > 0) {
			memcpy(p_buffer, data + pos, n);
			pos += n;
		}
		r_received = MAX(n, 0);
		return OK;
	}
	int get_available_bytes() const override { return size - pos; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	set_print_error_enabled(false);
	StringName::setup();
	fuzz_register_value_types();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2 || p_size > 200000) {
		return 0;
	}
	Ref<ChunkStream> stream;
	stream.instantiate();
	stream->data = p_data + 2;
	stream->size = (int)p_size - 2;
	stream->chunk = 1 + p_data[0] * 37;

	Ref<PacketPeerStream> pps;
	pps.instantiate();
	if (p_data[1] & 1) {
		pps->set_input_buffer_max_size(p_data[1] * 16);
	}
	pps->set_stream_peer(stream);

	for (int i = 0; i < 4096; i++) {
		const int count = pps->get_available_packet_count();
		if (count < 0) {
			abort();
		}
		if (count == 0) {
			if (stream->get_available_bytes() == 0) {
				break;
			}
			continue;
		}
		if (p_data[1] & 2) {
			Variant v;
			pps->get_var(v);
		} else {
			const uint8_t *packet = nullptr;
			int size = -1;
			if (pps->get_packet(&packet, size) != OK) {
				abort(); // a counted frame must be returned
			}
			if (size < 0 || size > pps->get_input_buffer_max_size() + 4) {
				abort();
			}
			// Touch every byte so the sanitizer sees any read outside the buffer.
			uint8_t sum = 0;
			for (int j = 0; j < size; j++) {
				sum = (uint8_t)(sum ^ packet[j]);
			}
			if (size == 0 && sum != 0) {
				abort();
			}
		}
	}
	return 0;
}
