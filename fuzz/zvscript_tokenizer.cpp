// Feeds arbitrary text to the ZVScript text tokenizer, in line mode or in multiline mode
// (first byte, bit 0). Checks what it promises: every input ends in an end-of-file token,
// without a crash, hang or stack exhaustion.

#include "modules/zvscript/zvscript_tokenizer.h"
#include "fuzz/fuzz_setup.h"

#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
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
	String text;
	text.append_utf8((const char *)p_data + 1, (int)(p_size - 1));

	ZVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(text);
	tokenizer.set_multiline_mode(p_data[0] & 1);
	// Every character yields at most a few tokens: far more means a loop that makes no progress.
	const int64_t bound = 8 * (int64_t)text.length() + 64;
	for (int64_t i = 0;; i++) {
		if (i > bound) {
			abort();
		}
		if (tokenizer.scan().type == ZVScriptTokenizer::Token::TK_EOF) {
			break;
		}
	}
	// Further scans keep answering the end.
	if (tokenizer.scan().type != ZVScriptTokenizer::Token::TK_EOF) {
		abort();
	}
	return 0;
}
