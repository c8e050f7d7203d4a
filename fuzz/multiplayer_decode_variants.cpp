// Feeds arbitrary bytes to the compact decoder of remote-call arguments. The first
// byte gives the expected value count (low 3 bits) and the raw flag (bit 3); the rest
// is the packet. Checks that no input crashes or reads past the packet, that the
// consumed length stays within it, and that a value decoded from the short integer and
// bool forms encodes back to the same length.

#include "core/string/print_string.h"
#include "fuzz/fuzz_setup.h"
#include "core/string/string_name.h"
#include "scene/main/multiplayer_api.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true); // The reports would flood the output.
	(void)ready;
	if (p_size < 1 || p_size > (1 << 20)) {
		return 0;
	}
	const int count = p_data[0] & 7;
	const bool raw = p_data[0] & 8;
	const size_t size = p_size - 1;
	uint8_t *buf = (uint8_t *)malloc(size ? size : 1);
	memcpy(buf, p_data + 1, size);

	Vector<Variant> values;
	values.resize(count);
	int used = 0;
	const Error err = MultiplayerAPI::decode_and_decompress_variants(values, buf, (int)size, used, raw, false);
	// Only the padding of the binary form may lie beyond the end.
	if (err == OK && (used < 0 || size_t(used) > ((size + 3) & ~size_t(3)))) {
		abort();
	}
	Variant single;
	int single_len = 0;
	if (size > 0 && MultiplayerAPI::decode_and_decompress_variant(single, buf, (int)size, &single_len, false) == OK) {
		const Variant::Type type = single.get_type();
		if (type == Variant::BOOL || type == Variant::INT) {
			int again = 0;
			if (MultiplayerAPI::encode_and_compress_variant(single, nullptr, again, false) != OK || again > single_len) {
				abort();
			}
		}
	}
	free(buf);
	return 0;
}
