// Feeds arbitrary text to the ZVScript parser. Checks what it promises: no crash, hang,
// stack exhaustion or leak; a failed parse always leaves an error; the same text gives the
// same errors on a second parse; and the parser's own consistency checks never fire.

#include "modules/zvscript/zvscript_parser.h"
#include "fuzz/fuzz_setup.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool parser_bug = false;

void watch_errors(void *, const char *, const char *, int, const char *p_error, const char *p_message, bool, ErrorHandlerType) {
	for (const char *text : { p_error, p_message }) {
		if (text != nullptr && (strstr(text, "Parser bug") != nullptr || strstr(text, "parser bug") != nullptr)) {
			parser_bug = true;
		}
	}
}

ErrorHandlerList handler;

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
	set_print_line_enabled(false);
	StringName::setup();
	fuzz_register_value_types();
	handler.errfunc = watch_errors;
	add_error_handler(&handler);
	return true;
}

String error_list(const ZVScriptParser &p_parser) {
	String out;
	for (const ZVScriptParser::ParserError &error : p_parser.get_errors()) {
		out += String::num_int64(error.line) + ":" + String::num_int64(error.column) + " " + error.message + "\n";
	}
	return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	static bool ready = set_up();
	(void)ready;
	if (p_size > (1 << 16)) {
		return 0;
	}
	String text;
	text.append_utf8((const char *)p_data, (int)p_size);

	parser_bug = false;
	ZVScriptParser parser;
	const Error err = parser.parse(text, "res://fuzz.zv");
	if (parser_bug) {
		abort();
	}
	if ((err != OK) != !parser.get_errors().is_empty() || parser.get_tree() == nullptr) {
		abort();
	}
	const String first = error_list(parser);
	parser.parse(text, "res://fuzz.zv");
	if (error_list(parser) != first) {
		abort();
	}
	return 0;
}
