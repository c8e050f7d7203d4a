// Feeds arbitrary bytes to the reader of tokenized ZVScript files and, when they load, to
// the parser. With the first byte's bit 0 set, the rest is read as source text instead,
// written to the tokenized form (plain or compressed by bit 1) and read back, which must
// succeed. Checks: no crash, hang or leak, and a parse that succeeds records no error.

#include "modules/zvscript/zvscript_parser.h"
#include "fuzz/fuzz_setup.h"
#include "modules/zvscript/zvscript_tokenizer_buffer.h"

#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
	set_print_line_enabled(false);
	StringName::setup();
	fuzz_register_value_types();
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = set_up();
	(void)ready;
	if (p_size < 1 || p_size > (1 << 16)) {
		return 0;
	}
	const uint8_t flags = p_data[0];
	Vector<uint8_t> bytes;
	if (flags & 1) {
		String text;
		text.append_utf8((const char *)p_data + 1, (int)(p_size - 1));
		bytes = ZVScriptTokenizerBuffer::parse_code_string(text, (flags & 2) ? ZVScriptTokenizerBuffer::STORE_ZSTD : ZVScriptTokenizerBuffer::STORE_PLAIN);
		ZVScriptTokenizerBuffer check;
		if (bytes.is_empty() || check.set_code_buffer(bytes) != OK) {
			abort();
		}
	} else {
		if (p_size > 1) {
			bytes.resize(p_size - 1);
			memcpy(bytes.ptrw(), p_data + 1, p_size - 1);
		}
	}

	ZVScriptParser parser;
	const Error err = parser.parse_binary(bytes, "res://fuzz.zvc");
	if (err == OK && !parser.get_errors().is_empty()) {
		abort();
	}
	return 0;
}
