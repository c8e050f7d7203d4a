// Reads arbitrary bytes through the typed stream layer of a StreamPeerBuffer:
// fixed-width values, strings and encoded Variants, in both byte orders. Every
// read must stay within the data, and a decoded Variant must encode again.

#include "core/io/stream_peer.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	set_print_error_enabled(false);
	StringName::setup();
	fuzz_register_value_types();
	return 0;
}

// The next length prefix as the stream would read it, without consuming it.
static int64_t _peek_prefix(StreamPeerBuffer *p_buf) {
	const int pos = p_buf->get_position();
	const int32_t n = p_buf->get_32();
	p_buf->seek(pos);
	return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size < 2 || p_size > 65536) {
		return 0;
	}
	Ref<StreamPeerBuffer> buf;
	buf.instantiate();
	Vector<uint8_t> bytes;
	bytes.resize((int64_t)p_size - 1);
	memcpy(bytes.ptrw(), p_data + 1, p_size - 1);
	buf->set_data_array(bytes);
	buf->set_big_endian(p_data[0] & 0x80);

	uint8_t op = p_data[0];
	for (int step = 0; step < 64 && buf->get_available_bytes() > 0; step++) {
		const int before = buf->get_position();
		// A length prefix asks for that many bytes up front; far larger than what is
		// left would only measure the allocator, so such reads are skipped.
		const bool has_prefix = buf->get_available_bytes() >= 4;
		const bool prefix_sane = has_prefix && _peek_prefix(buf.ptr()) <= buf->get_available_bytes() + 64;
		switch (op % 12) {
			case 0:
				buf->get_u8();
				break;
			case 1:
				buf->get_16();
				break;
			case 2:
				buf->get_u32();
				break;
			case 3:
				buf->get_64();
				break;
			case 4:
				buf->get_half();
				break;
			case 5:
				buf->get_float();
				break;
			case 6:
				buf->get_double();
				break;
			case 7:
				if (prefix_sane) {
					buf->get_string();
				}
				break;
			case 8:
				if (prefix_sane) {
					buf->get_utf8_string();
				}
				break;
			case 9:
				if (prefix_sane) {
					const Variant v = buf->get_var();
					Ref<StreamPeerBuffer> out;
					out.instantiate();
					out->put_var(v);
					if (out->get_size() < 4) {
						abort();
					}
				}
				break;
			case 10: {
				uint8_t tmp[16];
				int got = -1;
				buf->get_partial_data(tmp, (op >> 4) + 1, got);
				if (got < 0 || got > (op >> 4) + 1) {
					abort();
				}
			} break;
			case 11:
				buf->seek(buf->get_position() / 2);
				break;
		}
		if (buf->get_position() < 0 || buf->get_position() > buf->get_size()) {
			abort();
		}
		// Guarantee progress so the loop ends.
		if (buf->get_position() <= before && op % 12 != 11) {
			buf->get_u8();
		}
		op = (uint8_t)(op * 31 + 7);
	}
	return 0;
}
