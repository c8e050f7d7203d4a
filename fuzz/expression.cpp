// Feeds arbitrary text to the expression parser and, for texts whose calls and
// formatting are bounded, to the evaluator. The first byte holds the flags: bit 0 reads the rest as UTF-8 instead of
// one character per byte, bit 1 executes a text that parsed. Checks what the parser
// and evaluator promise: no crash, hang, stack exhaustion or leak on any input, a
// parse that fails always leaves a message, and a failed execution always leaves one.

#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "fuzz/fuzz_setup.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool set_up() {
	set_print_error_enabled(false); // The reports would flood the output.
	StringName::setup();
	fuzz_register_value_types();
	ClassDB::register_class<Expression>();
	return true;
}

// Calls run when they name functions, constructors and methods whose work is bounded by
// their input (none that prints, repeats, pads or sizes a container by a number), and
// string formatting runs when no number in the text has more than three digits, so that
// no field width pads without bound.
bool safe_call_name(const String &p_name) {
	static const char *const allowed[] = {
		"abs", "absf", "absi", "sign", "signf", "signi", "sin", "cos", "tan", "asin", "acos", "atan", "atan2",
		"sinh", "cosh", "tanh", "sqrt", "fmod", "fposmod", "posmod", "floor", "floorf", "floori", "ceil", "ceilf",
		"ceili", "round", "roundf", "roundi", "exp", "log", "is_nan", "is_inf", "is_finite", "is_equal_approx",
		"is_zero_approx", "ease", "step_decimals", "snapped", "snappedf", "snappedi", "lerp", "lerpf",
		"lerp_angle", "inverse_lerp", "remap", "smoothstep", "move_toward", "deg_to_rad", "rad_to_deg",
		"linear_to_db", "db_to_linear", "wrap", "wrapi", "wrapf", "max", "maxi", "maxf", "min", "mini", "minf",
		"clamp", "clampi", "clampf", "nearest_po2", "pingpong", "typeof", "str", "type_string", "len", "is_same",
		"hash", "int", "float", "bool", "String", "StringName", "NodePath", "Vector2", "Vector2i", "Vector3",
		"Vector3i", "Vector4", "Vector4i", "Color", "Rect2", "Rect2i", "Quaternion", "Basis", "Transform2D",
		"AABB", "Plane", "Array", "Dictionary", "length", "to_upper", "to_lower", "substr", "find", "begins_with",
		"ends_with", "split", "strip_edges", "normalized", "dot", "cross", "keys", "values", "size", "has",
		"is_empty", "get", "to_int", "to_float", "md5_text", "reverse", "format",
	};
	for (const char *name : allowed) {
		if (p_name == name) {
			return true;
		}
	}
	return false;
}

bool safe_to_execute(const String &p_text) {
	bool formats = false;
	int longest_number = 0;
	int digits = 0;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		digits = is_digit(c) ? digits + 1 : 0;
		longest_number = MAX(longest_number, digits);
		formats = formats || c == '%';
		if (c != '(') {
			continue;
		}
		int end = i;
		while (end > 0 && (p_text[end - 1] == ' ' || p_text[end - 1] == '\t')) {
			end--;
		}
		int start = end;
		while (start > 0 && is_ascii_identifier_char(p_text[start - 1])) {
			start--;
		}
		// A bracket after no name groups; after a name it calls.
		if (start < end && !safe_call_name(p_text.substr(start, end - start))) {
			return false;
		}
	}
	return !formats || longest_number <= 3;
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
