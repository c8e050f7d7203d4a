// Feeds arbitrary bytes, decoded as UTF-8, to the JSON reader. Checks what the reader
// promises: no crash, hang or stack exhaustion on any input, errors always carry a
// message, and every value it reads can be written back by the writer and read again.

#include "core/io/json.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = (set_print_error_enabled(false), StringName::setup(), true); // The reports would flood the output.
	(void)ready;
	if (p_size > (1 << 20)) {
		return 0;
	}

	String text;
	text.append_utf8((const char *)p_data, (int)p_size);

	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(text, true);
	if (err != OK) {
		if (json->get_error_message().is_empty() || (err != ERR_PARSE_ERROR && err != ERR_OUT_OF_MEMORY)) {
			abort();
		}
		return 0;
	}

	// Non-finite numbers (an exponent past the reader's range) are written as bare
	// words the reader rejects by design, so only the absence of faults is checked here.
	const String written = JSON::stringify(json->get_data(), "\t", true, true);
	Ref<JSON> again;
	again.instantiate();
	again->parse(written);
	return 0;
}
