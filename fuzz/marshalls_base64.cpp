// Feeds arbitrary text to the script-facing base64 readers. Checks what they promise:
// no crash, over-read or over-write on any input (unpadded text, stray characters,
// characters above 127), and that decoded bytes encode back to text that decodes to
// the same bytes.

#include "core/core_bind.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	// The reports would flood the output.
	static bool ready = (set_print_error_enabled(false), StringName::setup(), fuzz_register_value_types(), true);
	(void)ready;
	if (p_size > (1 << 16)) {
		return 0;
	}

	static CoreBind::Marshalls *marshalls = memnew(CoreBind::Marshalls);

	String text;
	text.append_utf8((const char *)p_data, (int)p_size);

	const Vector<uint8_t> raw = marshalls->base64_to_raw(text);
	marshalls->base64_to_utf8(text);
	// Objects are never allowed here: decoding them would create instances.
	marshalls->base64_to_variant(text, false);

	if (!raw.is_empty()) {
		const String again = marshalls->raw_to_base64(raw);
		if (marshalls->base64_to_raw(again) != raw) {
			abort();
		}
	}
	return 0;
}
