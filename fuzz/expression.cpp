// Feeds arbitrary text to the expression parser and, for texts without calls, to the
// evaluator. The first byte holds the flags: bit 0 reads the rest as UTF-8 instead of
// one character per byte, bit 1 executes a text that parsed. Checks what the parser
// and evaluator promise: no crash, hang, stack exhaustion or leak on any input, a
// parse that fails always leaves a message, and a failed execution always leaves one.

#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
	StringName::setup();
	Variant::register_types();
	ClassDB::register_class<Expression>();
	return true;
}

// Calls may reach any method of a value (one that allocates without bound, one that
// prints) and string formatting may pad without bound: only texts free of both run.
bool safe_to_execute(const String &p_text) {
	for (int i = 0; i < p_text.length(); i++) {
		if (p_text[i] == '(' || p_text[i] == '%') {
			return false;
		}
	}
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
	const char *text_bytes = (const char *)p_data + 1;
	const int text_size = (int)(p_size - 1);

	String text;
	if (flags & 1) {
		text.append_utf8(text_bytes, text_size);
	} else {
		text.append_latin1(text_bytes, text_size);
	}

	PackedStringArray names;
	names.push_back("a");
	names.push_back("b");
	Array inputs;
	inputs.push_back(3);
	inputs.push_back("text");

	Ref<Expression> expression;
	expression.instantiate();
	const Error err = expression->parse(text, names);
	if (err != OK) {
		if (err != ERR_INVALID_PARAMETER || expression->get_error_text().is_empty()) {
			abort();
		}
		return 0;
	}

	if ((flags & 2) && safe_to_execute(text)) {
		expression->execute(inputs, nullptr, false);
		if (expression->has_execute_failed() && expression->get_error_text().is_empty()) {
			abort();
		}
		// The tree survives an execution: a second run behaves the same.
		const bool failed = expression->has_execute_failed();
		expression->execute(inputs, nullptr, false);
		if (expression->has_execute_failed() != failed) {
			abort();
		}
	}
	return 0;
}
