// Feeds arbitrary bytes to the binary value decoder. The first byte says whether
// objects are allowed; the rest is the encoded value. Checks what the decoder
// promises: no crash, hang, over-read or unbounded allocation on any input, a consumed
// length within the buffer's bounds (padding aside), and that every decoded value
// encodes again into bytes that decode back, and that the form keeps its length from
// the first re-encoding on (objects come back as new stand-ins with new identifiers).

#include "core/io/marshalls.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool encode_to(const Variant &p_value, std::vector<uint8_t> &r_out) {
	int len = 0;
	if (encode_variant(p_value, nullptr, len) != OK) {
		return false;
	}
	r_out.assign(len, 0);
	int written = 0;
	if (encode_variant(p_value, r_out.data(), written) != OK || written != len) {
		abort();
	}
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	const bool allow_objects = p_data[0] & 1;

	// An exact heap copy, so any read past the end is caught.
	const size_t size = p_size - 1;
	uint8_t *buf = (uint8_t *)malloc(size ? size : 1);
	memcpy(buf, p_data + 1, size);

	Variant value;
	int used = 0;
	Error err = decode_variant(value, buf, (int)size, &used, allow_objects);
	free(buf);
	if (err != OK) {
		return 0;
	}
	// Only a packed byte array's padding may lie beyond the end.
	if (used < 4 || used % 4 || (size_t)used > ((size + 3) & ~(size_t)3)) {
		abort();
	}

	// A null object in the input comes back as Nil, which may merge dictionary keys,
	// so the form is stable only from the first re-encoding on.
	std::vector<uint8_t> first;
	if (!encode_to(value, first)) {
		// A full object re-created from the input may legitimately not encode again.
		return 0;
	}
	std::vector<uint8_t> previous = first;
	for (int round = 0; round < 2; round++) {
		Variant back;
		int back_used = 0;
		if (decode_variant(back, previous.data(), (int)previous.size(), &back_used, allow_objects) != OK || back_used != (int)previous.size()) {
			abort();
		}
		std::vector<uint8_t> next;
		if (!encode_to(back, next) || (round > 0 && next.size() != previous.size())) {
			abort();
		}
		previous = next;
	}
	return 0;
}
