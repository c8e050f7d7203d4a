#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/transform_2d.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector4i.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

#include <charconv>
#include <cmath>
#include <initializer_list>

const char *JSON::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

void JSON::_add_indent(String &r_out, const String &p_indent, int p_size) {
	for (int i = 0; i < p_size; i++) {
		r_out += p_indent;
	}
}

// Same escapes as the shared JSON escaping, except that a vertical tab is
// written as \u000b: the reader has no \v escape, so this keeps it readable.
void JSON::_append_escaped(String &r_out, const String &p_str) {
	const int len = p_str.length();
	const char32_t *s = p_str.get_data();
	int run_start = 0;
	for (int i = 0; i < len; i++) {
		const char *rep = nullptr;
		switch (s[i]) {
			case '\\':
				rep = "\\\\";
				break;
			case '\b':
				rep = "\\b";
				break;
			case '\f':
				rep = "\\f";
				break;
			case '\n':
				rep = "\\n";
				break;
			case '\r':
				rep = "\\r";
				break;
			case '\t':
				rep = "\\t";
				break;
			case '\v':
				rep = "\\u000b";
				break;
			case '"':
				rep = "\\\"";
				break;
			default:
				break;
		}
		if (rep) {
			if (i > run_start) {
				r_out.append_utf32(s + run_start, i - run_start);
			}
			r_out += rep;
			run_start = i + 1;
		}
	}
	if (run_start == 0) {
		r_out += p_str;
	} else if (run_start < len) {
		r_out.append_utf32(s + run_start, len - run_start);
	}
}

// The text String::num gives a finite value with p_decimals (at least one) decimals:
// fixed notation, trailing zeros cut down to one decimal; written straight into r_out.
static void _append_fixed(String &r_out, double p_num, int p_decimals) {
	char buf[400];
	const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), p_num, std::chars_format::fixed, MIN(p_decimals, 32));
	if (unlikely(res.ec != std::errc())) {
		r_out += String::num(p_num, p_decimals);
		return;
	}
	int len = int(res.ptr - buf);
	while (len > 0 && buf[len - 1] == '0') {
		len--;
	}
	if (buf[len - 1] == '.') {
		len++;
	}
	r_out.append_ascii(buf, len);
}

// Entries of a dictionary in key order, as the sorted output wants them.
namespace {
struct JSONEntryComparator {
	_FORCE_INLINE_ bool operator()(const KeyValue<Variant, Variant> *p_a, const KeyValue<Variant, Variant> *p_b) const;
};
} // namespace

namespace {
struct JSONKeyComparator {
	_FORCE_INLINE_ bool operator()(const Variant &p_a, const Variant &p_b) const {
		const Variant::Type ta = p_a.get_type();
		const Variant::Type tb = p_b.get_type();
		const bool a_str = ta == Variant::STRING || ta == Variant::STRING_NAME;
		const bool b_str = tb == Variant::STRING || tb == Variant::STRING_NAME;
		if (a_str && b_str) {
			// Names compare by code point, not by their interned pointers.
			return String(p_a) < String(p_b);
		}
		return p_a < p_b;
	}
};

bool JSONEntryComparator::operator()(const KeyValue<Variant, Variant> *p_a, const KeyValue<Variant, Variant> *p_b) const {
	return JSONKeyComparator()(p_a->key, p_b->key);
}
} // namespace

void JSON::_stringify(String &r_out, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, HashSet<uint64_t> &p_markers, bool p_full_precision) {
	if (p_cur_indent > MAX_DEPTH) {
		r_out += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";

	switch (p_var.get_type()) {
		case Variant::NIL:
			r_out += "null";
			return;
		case Variant::BOOL:
			r_out += bool(p_var) ? "true" : "false";
			return;
		case Variant::INT:
			r_out += String::num_int64(int64_t(p_var));
			return;
		case Variant::FLOAT: {
			const double num = p_var;
			if (num == 0.0) {
				// Both zeros: a negative zero would otherwise read back as an integer-looking "-0".
				r_out += "0.0";
				return;
			}
			if (!std::isfinite(num)) {
				r_out += String::num(num);
				return;
			}
			const int magnitude = int(std::floor(std::log10(std::fabs(num))));
			const int decimals = MAX(1, (p_full_precision ? 17 : 14) - magnitude);
			_append_fixed(r_out, num, decimals);
			return;
		}
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::ARRAY: {
			const Array a = p_var;
			// A packed array converts to a fresh Array, so it can never be circular.
			const uint64_t id = a.identity();
			if (p_markers.has(id)) {
				r_out += "\"[...]\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			if (a.is_empty()) {
				r_out += "[]";
				return;
			}
			r_out += "[";
			r_out += end_statement;
			p_markers.insert(id);
			bool first = true;
			for (const Variant &var : a) {
				if (first) {
					first = false;
				} else {
					r_out += ",";
					r_out += end_statement;
				}
				_add_indent(r_out, p_indent, p_cur_indent + 1);
				_stringify(r_out, var, p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}
			r_out += end_statement;
			_add_indent(r_out, p_indent, p_cur_indent);
			r_out += "]";
			p_markers.erase(id);
			return;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_var;
			const uint64_t id = d.identity();
			if (p_markers.has(id)) {
				r_out += "\"{...}\"";
				ERR_FAIL_MSG("Converting circular structure to JSON.");
			}
			r_out += "{";
			r_out += end_statement;
			p_markers.insert(id);

			// The entries themselves, not copies of the keys: no second lookup per value.
			LocalVector<const KeyValue<Variant, Variant> *> entries;
			entries.reserve(d.size());
			for (const KeyValue<Variant, Variant> &entry : d) {
				entries.push_back(&entry);
			}
			if (p_sort_keys && entries.size() > 1) {
				SortArray<const KeyValue<Variant, Variant> *, JSONEntryComparator> sorter;
				sorter.sort(entries.ptr(), entries.size());
			}

			bool first_key = true;
			for (const KeyValue<Variant, Variant> *entry : entries) {
				if (first_key) {
					first_key = false;
				} else {
					r_out += ",";
					r_out += end_statement;
				}
				_add_indent(r_out, p_indent, p_cur_indent + 1);
				if (entry->key.get_type() == Variant::STRING && p_cur_indent + 1 <= MAX_DEPTH) {
					// What the general path writes for a text key, without wrapping it again.
					r_out += "\"";
					_append_escaped(r_out, *VariantInternal::get_string(&entry->key));
					r_out += "\"";
				} else {
					_stringify(r_out, String(entry->key), p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
				}
				r_out += colon;
				_stringify(r_out, entry->value, p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
			}

			r_out += end_statement;
			_add_indent(r_out, p_indent, p_cur_indent);
			r_out += "}";
			p_markers.erase(id);
			return;
		}
		default:
			r_out += "\"";
			if (p_var.get_type() == Variant::STRING) {
				_append_escaped(r_out, *VariantInternal::get_string(&p_var));
			} else {
				_append_escaped(r_out, String(p_var));
			}
			r_out += "\"";
			return;
	}
}

static _FORCE_INLINE_ int _hex_digit_value(char32_t c) {
	if (c >= '0' && c <= '9') {
		return int(c - '0');
	}
	if (c >= 'a' && c <= 'f') {
		return int(c - 'a' + 10);
	}
	if (c >= 'A' && c <= 'F') {
		return int(c - 'A' + 10);
	}
	return -1;
}

// Reads the four hex digits after "\u" starting at p_str[r_index]; r_index ends on the last digit.
static Error _read_utf16_unit(const char32_t *p_str, int &r_index, int p_len, char32_t &r_unit, String &r_err_str) {
	char32_t res = 0;
	for (int j = 0; j < 4; j++) {
		if (r_index + 1 >= p_len || p_str[r_index + 1] == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		r_index++;
		const int v = _hex_digit_value(p_str[r_index]);
		if (v < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		res = (res << 4) | char32_t(v);
	}
	r_unit = res;
	return OK;
}

static _FORCE_INLINE_ bool _is_ascii_letter(char32_t c) {
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static _FORCE_INLINE_ bool _is_ascii_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

// Reads the common short numbers directly: at most 15 digits and a decimal exponent
// within 22, so that the digits and the power of ten are exact doubles and one
// multiplication or division rounds correctly, giving the very value the general
// reader computes. False, nothing read, for anything else.
static bool _read_short_number(const char32_t *p_start, const char32_t *p_limit, double &r_value, const char32_t *&r_end) {
	static constexpr double POWERS_OF_TEN[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
		1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
	const char32_t *p = p_start;
	const bool negative = p < p_limit && *p == '-';
	if (negative) {
		p++;
	}
	uint64_t mantissa = 0;
	int digits = 0;
	int exponent = 0;
	while (p < p_limit && _is_ascii_digit(*p)) {
		mantissa = mantissa * 10 + uint64_t(*p - '0');
		digits++;
		p++;
	}
	if (digits == 0) {
		return false;
	}
	if (p < p_limit && *p == '.') {
		p++;
		if (p >= p_limit || !_is_ascii_digit(*p)) {
			return false;
		}
		while (p < p_limit && _is_ascii_digit(*p)) {
			mantissa = mantissa * 10 + uint64_t(*p - '0');
			digits++;
			exponent--;
			p++;
		}
	}
	if (digits > 15) {
		return false;
	}
	if (p < p_limit && (*p == 'e' || *p == 'E')) {
		p++;
		bool exponent_negative = false;
		if (p < p_limit && (*p == '+' || *p == '-')) {
			exponent_negative = *p == '-';
			p++;
		}
		int value = 0;
		int exponent_digits = 0;
		while (p < p_limit && _is_ascii_digit(*p)) {
			if (++exponent_digits > 3) {
				return false;
			}
			value = value * 10 + int(*p - '0');
			p++;
		}
		if (exponent_digits == 0) {
			return false;
		}
		exponent += exponent_negative ? -value : value;
	}
	if (exponent < -22 || exponent > 22) {
		return false;
	}
	double value = double(mantissa);
	if (exponent < 0) {
		value /= POWERS_OF_TEN[-exponent];
	} else {
		value *= POWERS_OF_TEN[exponent];
	}
	r_value = negative ? -value : value;
	r_end = p;
	return true;
}

Error JSON::_get_token(const char32_t *p_str, int &index, int p_len, Token &r_token, int &line, String &r_err_str) {
	if (p_len <= 0) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}

	// The text is read up to its terminating code point 0; index never passes it.
	while (true) {
		const char32_t c = index < p_len ? p_str[index] : 0;
		switch (c) {
			case 0:
				r_token.type = TK_EOF;
				r_token.value = Variant();
				return OK;
			case '\n':
				line++;
				index++;
				continue;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				r_token.value = Variant();
				index++;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				r_token.value = Variant();
				index++;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				r_token.value = Variant();
				index++;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				r_token.value = Variant();
				index++;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				r_token.value = Variant();
				index++;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				r_token.value = Variant();
				index++;
				return OK;
			case '"': {
				index++;
				String str;
				while (true) {
					const char32_t ch = index < p_len ? p_str[index] : 0;
					if (ch == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					} else if (ch == '"') {
						index++;
						break;
					} else if (ch == '\\') {
						index++;
						const char32_t next = index < p_len ? p_str[index] : 0;
						if (next == 0) {
							r_err_str = "Unterminated string";
							return ERR_PARSE_ERROR;
						}
						char32_t res = 0;
						switch (next) {
							case 'b':
								res = 8;
								break;
							case 't':
								res = 9;
								break;
							case 'n':
								res = 10;
								break;
							case 'f':
								res = 12;
								break;
							case 'r':
								res = 13;
								break;
							case '"':
							case '\\':
							case '/':
								res = next;
								break;
							case 'u': {
								char32_t unit = 0;
								Error err = _read_utf16_unit(p_str, index, p_len, unit, r_err_str);
								if (err != OK) {
									return err;
								}
								if (unit >= 0xD800 && unit <= 0xDBFF) {
									// A lead surrogate must be followed directly by its trail.
									if (index + 2 >= p_len || p_str[index + 1] != '\\' || p_str[index + 2] != 'u') {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									index += 2;
									char32_t trail = 0;
									err = _read_utf16_unit(p_str, index, p_len, trail, r_err_str);
									if (err != OK) {
										return err;
									}
									if (trail < 0xDC00 || trail > 0xDFFF) {
										r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
										return ERR_PARSE_ERROR;
									}
									res = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
								} else if (unit >= 0xDC00 && unit <= 0xDFFF) {
									r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
									return ERR_PARSE_ERROR;
								} else {
									res = unit;
								}
							} break;
							default:
								r_err_str = "Invalid escape sequence";
								return ERR_PARSE_ERROR;
						}
						str += res;
						index++;
					} else {
						// A run of plain characters goes in with one append (checked as
						// one character at a time would be).
						const int run_start = index;
						while (index < p_len) {
							const char32_t rc = p_str[index];
							if (rc == '"' || rc == '\\' || rc == 0) {
								break;
							}
							if (rc == '\n') {
								line++;
							}
							index++;
						}
						str.append_utf32(p_str + run_start, index - run_start);
					}
				}
				r_token.type = TK_STRING;
				r_token.value = str;
				return OK;
			}
			default: {
				if (c <= 32) {
					index++;
					continue;
				}
				if (c == '-' || (c >= '0' && c <= '9')) {
					const char32_t *start = &p_str[index];
					const char32_t *end = start;
					double number = 0.0;
					if (!_read_short_number(start, p_str + p_len, number, end)) {
						number = String::to_float(start, &end);
					}
					if (end <= start) {
						// Nothing readable after the sign: the enclosing construct reports the error at the same spot.
						number = -0.0;
						end = start;
					}
					index += int(end - start);
					r_token.type = TK_NUMBER;
					r_token.value = number;
					return OK;
				}
				if (_is_ascii_letter(c)) {
					const int id_start = index;
					while (index < p_len && _is_ascii_letter(p_str[index])) {
						index++;
					}
					r_token.type = TK_IDENTIFIER;
					r_token.value = String(p_str + id_start, index - id_start);
					return OK;
				}
				r_err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
			}
		}
	}
}

Error JSON::_parse_value(Variant &value, Token &token, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	if (p_depth > MAX_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	if (token.type == TK_CURLY_BRACKET_OPEN) {
		Dictionary d;
		Error err = _parse_object(d, p_str, index, p_len, line, p_depth + 1, r_err_str);
		if (err) {
			return err;
		}
		value = d;
	} else if (token.type == TK_BRACKET_OPEN) {
		Array a;
		Error err = _parse_array(a, p_str, index, p_len, line, p_depth + 1, r_err_str);
		if (err) {
			return err;
		}
		value = a;
	} else if (token.type == TK_IDENTIFIER) {
		const String id = token.value;
		if (id == "true") {
			value = true;
		} else if (id == "false") {
			value = false;
		} else if (id == "null") {
			value = Variant();
		} else {
			r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
			return ERR_PARSE_ERROR;
		}
	} else if (token.type == TK_NUMBER || token.type == TK_STRING) {
		value = token.value;
	} else {
		r_err_str = vformat("Expected value, got '%s'", String(tk_name[token.type]));
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error JSON::_parse_array(Array &array, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;

	while (index < p_len) {
		Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TK_BRACKET_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		Variant v;
		err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
		if (err) {
			return err;
		}
		array.push_back(v);
		need_comma = true;
	}

	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_object(Dictionary &object, const char32_t *p_str, int &index, int p_len, int &line, int p_depth, String &r_err_str) {
	bool at_key = true;
	String key;
	Token token;
	bool need_comma = false;

	while (index < p_len) {
		if (at_key) {
			Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != TK_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				need_comma = false;
				continue;
			}

			if (token.type != TK_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}

			key = token.value;
			err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TK_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = _get_token(p_str, index, p_len, token, line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant v;
			err = _parse_value(v, token, p_str, index, p_len, line, p_depth, r_err_str);
			if (err) {
				return err;
			}
			object[key] = v;
			need_comma = true;
			at_key = true;
		}
	}

	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_json.get_data();
	int idx = 0;
	const int len = p_json.length();
	Token token;
	r_err_line = 0;

	Error err = _get_token(str, idx, len, token, r_err_line, r_err_str);
	if (err) {
		return err;
	}

	err = _parse_value(r_ret, token, str, idx, len, r_err_line, 0, r_err_str);

	// Trailing whitespace is fine, anything else after the value is not.
	if (err == OK && idx < len) {
		err = _get_token(str, idx, len, token, r_err_line, r_err_str);
		if (err || token.type != TK_EOF) {
			r_err_str = "Expected 'EOF'";
			r_ret = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	return err;
}

Error JSON::parse(const String &p_json_string, bool p_keep_text) {
	Error err = _parse_string(p_json_string, data, err_str, err_line);
	if (err == OK) {
		err_line = 0;
	}
	if (p_keep_text) {
		text = p_json_string;
	}
	return err;
}

String JSON::get_parsed_text() const {
	return text;
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<uint64_t> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	Error error = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	text.clear();
}

/* Typed encoding */

static Array _args_of(std::initializer_list<Variant> p_values) {
	Array args;
	for (const Variant &v : p_values) {
		args.push_back(v);
	}
	return args;
}

static Dictionary _typed_dict(Variant::Type p_type, const Array &p_args) {
	Dictionary ret;
	ret["type"] = Variant::get_type_name(p_type);
	ret["args"] = p_args;
	return ret;
}

static _FORCE_INLINE_ Variant _rv(real_t p_value) {
	return double(p_value);
}

static _FORCE_INLINE_ Variant _iv(int64_t p_value) {
	return p_value;
}

// The components of every vector in a packed array, flattened in order.
template <typename T, int N>
static Array _packed_real_args(const Variant &p_packed) {
	const Vector<T> arr = p_packed;
	Array args;
	for (const T &v : arr) {
		for (int i = 0; i < N; i++) {
			args.push_back(_rv(v[i]));
		}
	}
	return args;
}

bool JSON::_encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerTypeSpec &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return true;
	}
	if (p_type.script.get_type() != Variant::NIL) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		const Ref<Script> script = p_type.script;
		const String path = script.is_valid() ? script->get_path() : String();
		ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
		r_dict[p_key] = path;
		return true;
	}
	if (p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		r_dict[p_key] = String(p_type.class_name);
		return true;
	}
	r_dict[p_key] = Variant::get_type_name(p_type.builtin_type);
	return true;
}

bool JSON::_decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerTypeSpec &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		r_type = ContainerTypeSpec();
		return true;
	}
	const String type_name = p_dict[p_key];
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin < Variant::VARIANT_MAX && builtin != Variant::OBJECT && (builtin != Variant::NIL || type_name == "Nil")) {
		r_type = ContainerTypeSpec(builtin);
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type = ContainerTypeSpec(Variant::OBJECT, type_name);
		return true;
	}
	if (type_name.begins_with("res://")) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		ERR_FAIL_COND_V_MSG(!ResourceLoader::exists(type_name, "Script"), false, vformat("Invalid script path \"%s\".", type_name));
		const Ref<Script> script = ResourceLoader::load(type_name, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
		ERR_FAIL_COND_V_MSG(script.is_null(), false, vformat("Can't load script at path \"%s\".", type_name));
		r_type = ContainerTypeSpec(Variant::OBJECT, script->get_instance_base_type(), script);
		return true;
	}
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
	return false;
}

// Values without nested engine values: kept out of the recursive step so its frame stays small.
static _NO_INLINE_ Variant _encode_flat(const Variant &p_variant) {
	switch (p_variant.get_type()) {
		case Variant::VECTOR2: {
			const Vector2 v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(v.x), _rv(v.y) }));
		}
		case Variant::VECTOR2I: {
			const Vector2i v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _iv(v.x), _iv(v.y) }));
		}
		case Variant::RECT2: {
			const Rect2 r = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(r.position.x), _rv(r.position.y), _rv(r.size.x), _rv(r.size.y) }));
		}
		case Variant::RECT2I: {
			const Rect2i r = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _iv(r.position.x), _iv(r.position.y), _iv(r.size.x), _iv(r.size.y) }));
		}
		case Variant::VECTOR3: {
			const Vector3 v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(v.x), _rv(v.y), _rv(v.z) }));
		}
		case Variant::VECTOR3I: {
			const Vector3i v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _iv(v.x), _iv(v.y), _iv(v.z) }));
		}
		case Variant::TRANSFORM2D: {
			const Transform2D t = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(t.columns[0].x), _rv(t.columns[0].y), _rv(t.columns[1].x), _rv(t.columns[1].y), _rv(t.columns[2].x), _rv(t.columns[2].y) }));
		}
		case Variant::VECTOR4: {
			const Vector4 v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(v.x), _rv(v.y), _rv(v.z), _rv(v.w) }));
		}
		case Variant::VECTOR4I: {
			const Vector4i v = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _iv(v.x), _iv(v.y), _iv(v.z), _iv(v.w) }));
		}
		case Variant::PLANE: {
			const Plane p = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(p.normal.x), _rv(p.normal.y), _rv(p.normal.z), _rv(p.d) }));
		}
		case Variant::QUATERNION: {
			const Quaternion q = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(q.x), _rv(q.y), _rv(q.z), _rv(q.w) }));
		}
		case Variant::AABB: {
			const ::AABB b = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ _rv(b.position.x), _rv(b.position.y), _rv(b.position.z), _rv(b.size.x), _rv(b.size.y), _rv(b.size.z) }));
		}
		case Variant::BASIS:
		case Variant::TRANSFORM3D: {
			Transform3D t;
			if (p_variant.get_type() == Variant::BASIS) {
				t.basis = p_variant;
			} else {
				t = p_variant;
			}
			Array args;
			for (int c = 0; c < 3; c++) {
				for (int r = 0; r < 3; r++) {
					args.push_back(_rv(t.basis.rows[r][c]));
				}
			}
			if (p_variant.get_type() == Variant::TRANSFORM3D) {
				args.push_back(_rv(t.origin.x));
				args.push_back(_rv(t.origin.y));
				args.push_back(_rv(t.origin.z));
			}
			return _typed_dict(p_variant.get_type(), args);
		}
		case Variant::PROJECTION: {
			const Projection p = p_variant;
			Array args;
			for (int c = 0; c < 4; c++) {
				args.push_back(_rv(p.columns[c].x));
				args.push_back(_rv(p.columns[c].y));
				args.push_back(_rv(p.columns[c].z));
				args.push_back(_rv(p.columns[c].w));
			}
			return _typed_dict(p_variant.get_type(), args);
		}
		case Variant::COLOR: {
			const Color c = p_variant;
			return _typed_dict(p_variant.get_type(), _args_of({ double(c.r), double(c.g), double(c.b), double(c.a) }));
		}

		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL: {
			Dictionary ret;
			ret["type"] = Variant::get_type_name(p_variant.get_type());
			return ret;
		}

		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			// Each element converts to the plain int, float or String it stands for.
			const Array elements = p_variant;
			Array args;
			for (const Variant &v : elements) {
				args.push_back(v);
			}
			return _typed_dict(p_variant.get_type(), args);
		}
		case Variant::PACKED_VECTOR2_ARRAY:
			return _typed_dict(p_variant.get_type(), _packed_real_args<Vector2, 2>(p_variant));
		case Variant::PACKED_VECTOR3_ARRAY:
			return _typed_dict(p_variant.get_type(), _packed_real_args<Vector3, 3>(p_variant));
		case Variant::PACKED_COLOR_ARRAY: {
			const PackedColorArray arr = p_variant;
			Array args;
			for (const Color &c : arr) {
				args.push_back(double(c.r));
				args.push_back(double(c.g));
				args.push_back(double(c.b));
				args.push_back(double(c.a));
			}
			return _typed_dict(p_variant.get_type(), args);
		}
		case Variant::PACKED_VECTOR4_ARRAY:
			return _typed_dict(p_variant.get_type(), _packed_real_args<Vector4, 4>(p_variant));
		default:
			return Variant();
	}
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	switch (p_variant.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_variant;
		case Variant::INT:
			return "i:" + String(p_variant);
		case Variant::FLOAT:
			return "f:" + String(p_variant);
		case Variant::STRING:
			return "s:" + String(p_variant);
		case Variant::STRING_NAME:
			return "sn:" + String(p_variant);
		case Variant::NODE_PATH:
			return "np:" + String(p_variant);

		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::RID:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return _encode_flat(p_variant);
		case Variant::OBJECT: {
			ERR_FAIL_COND_V(!p_full_objects, Variant());
			ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, Variant(), "Variant is too deep. Bailing.");
			const Object *obj = p_variant.get_validated_object();
			if (obj == nullptr) {
				return Variant();
			}
			ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());

			List<PropertyInfo> prop_list;
			obj->get_property_list(&prop_list);
			Array props;
			for (const PropertyInfo &pi : prop_list) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				Variant value;
				if (pi.name == "script") {
					// A script travels as its resource path.
					const Ref<Script> script = obj->get_script();
					if (script.is_valid()) {
						const String path = script->get_path();
						ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
						value = path;
					}
				} else {
					value = obj->get(pi.name);
				}
				props.push_back(pi.name);
				props.push_back(_from_native(value, p_full_objects, p_depth + 1));
			}

			Dictionary ret;
			ret["type"] = obj->get_class();
			ret["props"] = props;
			return ret;
		}

		case Variant::DICTIONARY: {
			const Dictionary dict = p_variant;
			Dictionary ret;
			ret["type"] = Variant::get_type_name(p_variant.get_type());
			if (!_encode_container_type(ret, "key_type", dict.get_key_type_spec(), p_full_objects)) {
				return Variant();
			}
			if (!_encode_container_type(ret, "value_type", dict.get_value_type_spec(), p_full_objects)) {
				return Variant();
			}
			Array args;
			ret["args"] = args;
			ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
			for (const KeyValue<Variant, Variant> &kv : dict) {
				args.push_back(_from_native(kv.key, p_full_objects, p_depth + 1));
				args.push_back(_from_native(kv.value, p_full_objects, p_depth + 1));
			}
			return ret;
		}

		case Variant::ARRAY: {
			const Array arr = p_variant;
			Variant ret;
			Array args;
			if (arr.is_typed()) {
				Dictionary d;
				d["type"] = Variant::get_type_name(p_variant.get_type());
				if (!_encode_container_type(d, "elem_type", arr.element_type(), p_full_objects)) {
					return Variant();
				}
				d["args"] = args;
				ret = d;
			} else {
				ret = args;
			}
			ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
			for (const Variant &v : arr) {
				args.push_back(_from_native(v, p_full_objects, p_depth + 1));
			}
			return ret;
		}

		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type %s.", Variant::get_type_name(p_variant.get_type())));
	}
}

#define LOAD_ARGS()                                  \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"]

#define LOAD_ARGS_CHECK_SIZE(m_size)                 \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"];                \
	ERR_FAIL_COND_V(args.size() != (m_size), Variant())

#define LOAD_ARGS_CHECK_FACTOR(m_factor)             \
	ERR_FAIL_COND_V(!dict.has("args"), Variant()); \
	const Array args = dict["args"];                \
	ERR_FAIL_COND_V(args.size() % (m_factor) != 0, Variant())

static _FORCE_INLINE_ real_t _rf(const Variant &p_value) {
	return real_t(double(p_value));
}

static _FORCE_INLINE_ int32_t _ri(const Variant &p_value) {
	return int32_t(int64_t(p_value));
}

// Rebuilds packed vectors from flattened components; p_args holds a whole number of vectors.
template <typename T, int N>
static Vector<T> _unpack_real_args(const Array &p_args) {
	Vector<T> ret;
	ret.resize(p_args.size() / N);
	T *w = ret.ptrw();
	for (int i = 0; i < ret.size(); i++) {
		for (int j = 0; j < N; j++) {
			w[i][j] = _rf(p_args[i * N + j]);
		}
	}
	return ret;
}

static _NO_INLINE_ Variant _decode_flat(const Dictionary &dict, Variant::Type type) {
	switch (type) {
		case Variant::VECTOR2: {
			LOAD_ARGS_CHECK_SIZE(2);
			return Vector2(_rf(args[0]), _rf(args[1]));
		}
		case Variant::VECTOR2I: {
			LOAD_ARGS_CHECK_SIZE(2);
			return Vector2i(_ri(args[0]), _ri(args[1]));
		}
		case Variant::RECT2: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Rect2(_rf(args[0]), _rf(args[1]), _rf(args[2]), _rf(args[3]));
		}
		case Variant::RECT2I: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Rect2i(_ri(args[0]), _ri(args[1]), _ri(args[2]), _ri(args[3]));
		}
		case Variant::VECTOR3: {
			LOAD_ARGS_CHECK_SIZE(3);
			return Vector3(_rf(args[0]), _rf(args[1]), _rf(args[2]));
		}
		case Variant::VECTOR3I: {
			LOAD_ARGS_CHECK_SIZE(3);
			return Vector3i(_ri(args[0]), _ri(args[1]), _ri(args[2]));
		}
		case Variant::TRANSFORM2D: {
			LOAD_ARGS_CHECK_SIZE(6);
			Transform2D t;
			t.columns[0] = Vector2(_rf(args[0]), _rf(args[1]));
			t.columns[1] = Vector2(_rf(args[2]), _rf(args[3]));
			t.columns[2] = Vector2(_rf(args[4]), _rf(args[5]));
			return t;
		}
		case Variant::VECTOR4: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Vector4(_rf(args[0]), _rf(args[1]), _rf(args[2]), _rf(args[3]));
		}
		case Variant::VECTOR4I: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Vector4i(_ri(args[0]), _ri(args[1]), _ri(args[2]), _ri(args[3]));
		}
		case Variant::PLANE: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Plane(_rf(args[0]), _rf(args[1]), _rf(args[2]), _rf(args[3]));
		}
		case Variant::QUATERNION: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Quaternion(_rf(args[0]), _rf(args[1]), _rf(args[2]), _rf(args[3]));
		}
		case Variant::AABB: {
			LOAD_ARGS_CHECK_SIZE(6);
			return ::AABB(Vector3(_rf(args[0]), _rf(args[1]), _rf(args[2])), Vector3(_rf(args[3]), _rf(args[4]), _rf(args[5])));
		}
		case Variant::BASIS: {
			LOAD_ARGS_CHECK_SIZE(9);
			Basis b;
			for (int c = 0; c < 3; c++) {
				for (int r = 0; r < 3; r++) {
					b.rows[r][c] = _rf(args[c * 3 + r]);
				}
			}
			return b;
		}
		case Variant::TRANSFORM3D: {
			LOAD_ARGS_CHECK_SIZE(12);
			Transform3D t;
			for (int c = 0; c < 3; c++) {
				for (int r = 0; r < 3; r++) {
					t.basis.rows[r][c] = _rf(args[c * 3 + r]);
				}
			}
			t.origin = Vector3(_rf(args[9]), _rf(args[10]), _rf(args[11]));
			return t;
		}
		case Variant::PROJECTION: {
			LOAD_ARGS_CHECK_SIZE(16);
			Projection p;
			for (int c = 0; c < 4; c++) {
				p.columns[c] = Vector4(_rf(args[c * 4 + 0]), _rf(args[c * 4 + 1]), _rf(args[c * 4 + 2]), _rf(args[c * 4 + 3]));
			}
			return p;
		}
		case Variant::COLOR: {
			LOAD_ARGS_CHECK_SIZE(4);
			return Color(float(double(args[0])), float(double(args[1])), float(double(args[2])), float(double(args[3])));
		}

		case Variant::RID:
			return ::RID();
		case Variant::CALLABLE:
			return Callable();
		case Variant::SIGNAL:
			return Signal();

		case Variant::PACKED_BYTE_ARRAY: {
			LOAD_ARGS();
			PackedByteArray ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, uint8_t(int64_t(args[i])));
			}
			return ret;
		}
		case Variant::PACKED_INT32_ARRAY: {
			LOAD_ARGS();
			PackedInt32Array ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, int32_t(int64_t(args[i])));
			}
			return ret;
		}
		case Variant::PACKED_INT64_ARRAY: {
			LOAD_ARGS();
			PackedInt64Array ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, int64_t(args[i]));
			}
			return ret;
		}
		case Variant::PACKED_FLOAT32_ARRAY: {
			LOAD_ARGS();
			PackedFloat32Array ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, float(double(args[i])));
			}
			return ret;
		}
		case Variant::PACKED_FLOAT64_ARRAY: {
			LOAD_ARGS();
			PackedFloat64Array ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, double(args[i]));
			}
			return ret;
		}
		case Variant::PACKED_STRING_ARRAY: {
			LOAD_ARGS();
			PackedStringArray ret;
			ret.resize(args.size());
			for (int i = 0; i < args.size(); i++) {
				ret.set(i, String(args[i]));
			}
			return ret;
		}
		case Variant::PACKED_VECTOR2_ARRAY: {
			LOAD_ARGS_CHECK_FACTOR(2);
			return _unpack_real_args<Vector2, 2>(args);
		}
		case Variant::PACKED_VECTOR3_ARRAY: {
			LOAD_ARGS_CHECK_FACTOR(3);
			return _unpack_real_args<Vector3, 3>(args);
		}
		case Variant::PACKED_COLOR_ARRAY: {
			LOAD_ARGS_CHECK_FACTOR(4);
			PackedColorArray ret;
			ret.resize(args.size() / 4);
			for (int i = 0; i < ret.size(); i++) {
				ret.set(i, Color(float(double(args[i * 4 + 0])), float(double(args[i * 4 + 1])), float(double(args[i * 4 + 2])), float(double(args[i * 4 + 3]))));
			}
			return ret;
		}
		case Variant::PACKED_VECTOR4_ARRAY: {
			LOAD_ARGS_CHECK_FACTOR(4);
			return _unpack_real_args<Vector4, 4>(args);
		}

		default:
			return Variant();
	}
}

// Frees a plain (not reference-counted) object unless it was handed over.
struct _JSONObjectGuard {
	Object *obj = nullptr;
	~_JSONObjectGuard() {
		if (obj) {
			memdelete(obj);
		}
	}
};

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
		case Variant::NIL:
		case Variant::BOOL:
			return p_json;
		case Variant::STRING: {
			const String s = p_json;
			if (s.begins_with("i:")) {
				return s.substr(2).to_int();
			} else if (s.begins_with("f:")) {
				return s.substr(2).to_float();
			} else if (s.begins_with("s:")) {
				return s.substr(2);
			} else if (s.begins_with("sn:")) {
				return StringName(s.substr(3));
			} else if (s.begins_with("np:")) {
				return NodePath(s.substr(3));
			}
			ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
			return Variant();
		}
		case Variant::ARRAY: {
			const Array src = p_json;
			Array ret;
			ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
			ret.resize(src.size());
			for (int i = 0; i < src.size(); i++) {
				ret[i] = _to_native(src[i], p_allow_objects, p_depth + 1);
			}
			return ret;
		}
		case Variant::DICTIONARY: {
			const Dictionary dict = p_json;
			ERR_FAIL_COND_V(!dict.has("type"), Variant());
			const String type_name = dict["type"];
			Variant::Type type = Variant::get_type_by_name(type_name);
			if (type == Variant::NIL && type_name != "Nil") {
				type = Variant::VARIANT_MAX;
			}

			switch (type) {
				case Variant::NIL:
				case Variant::BOOL:
					ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_name));
					return Variant();
				case Variant::INT:
				case Variant::FLOAT:
				case Variant::STRING:
				case Variant::STRING_NAME:
				case Variant::NODE_PATH:
					ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_name));
					return Variant();

				case Variant::VECTOR2:
				case Variant::VECTOR2I:
				case Variant::RECT2:
				case Variant::RECT2I:
				case Variant::VECTOR3:
				case Variant::VECTOR3I:
				case Variant::TRANSFORM2D:
				case Variant::VECTOR4:
				case Variant::VECTOR4I:
				case Variant::PLANE:
				case Variant::QUATERNION:
				case Variant::AABB:
				case Variant::BASIS:
				case Variant::TRANSFORM3D:
				case Variant::PROJECTION:
				case Variant::COLOR:
				case Variant::RID:
				case Variant::CALLABLE:
				case Variant::SIGNAL:
				case Variant::PACKED_BYTE_ARRAY:
				case Variant::PACKED_INT32_ARRAY:
				case Variant::PACKED_INT64_ARRAY:
				case Variant::PACKED_FLOAT32_ARRAY:
				case Variant::PACKED_FLOAT64_ARRAY:
				case Variant::PACKED_STRING_ARRAY:
				case Variant::PACKED_VECTOR2_ARRAY:
				case Variant::PACKED_VECTOR3_ARRAY:
				case Variant::PACKED_COLOR_ARRAY:
				case Variant::PACKED_VECTOR4_ARRAY:
					return _decode_flat(dict, type);
				case Variant::DICTIONARY: {
					LOAD_ARGS_CHECK_FACTOR(2);
					ContainerTypeSpec key_type;
					ContainerTypeSpec value_type;
					if (!_decode_container_type(dict, "key_type", key_type, p_allow_objects)) {
						return Variant();
					}
					if (!_decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
						return Variant();
					}
					Dictionary ret;
					if (key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL) {
						ret.set_typed(key_type, value_type);
					}
					ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
					for (int i = 0; i < args.size() / 2; i++) {
						const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
						const Variant key = _to_native(args[i * 2 + 0], p_allow_objects, p_depth + 1);
						// Through the checked setter, so a typed dictionary keeps only matching entries.
						ret.set(key, value);
					}
					return ret;
				}
				case Variant::ARRAY: {
					LOAD_ARGS();
					ContainerTypeSpec elem_type;
					if (!_decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
						return Variant();
					}
					Array ret;
					if (elem_type.builtin_type != Variant::NIL) {
						ret.set_typed(elem_type);
					}
					ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
					ret.resize(args.size());
					for (int i = 0; i < args.size(); i++) {
						// Through the checked setter, so a typed array keeps only matching elements.
						ret.set(i, _to_native(args[i], p_allow_objects, p_depth + 1));
					}
					return ret;
				}

				default: {
					// "Object" or a class name.
					if (!ClassDB::class_exists(type_name)) {
						ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_name));
					}
					ERR_FAIL_COND_V(!p_allow_objects, Variant());
					ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, Variant(), "Variant is too deep. Bailing.");
					ERR_FAIL_COND_V(!dict.has("props"), Variant());
					const Array props = dict["props"];
					ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
					ERR_FAIL_COND_V(!ClassDB::can_instantiate(dict["type"]), Variant());

					Object *obj = ClassDB::instantiate(dict["type"]);
					ERR_FAIL_NULL_V(obj, Variant());

					// A counted instance dies with its last reference; a plain one through the guard.
					Ref<RefCounted> ref;
					_JSONObjectGuard guard;
					if (obj->is_ref_counted()) {
						ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));
					} else {
						guard.obj = obj;
					}

					for (int i = 0; i < props.size() / 2; i++) {
						const StringName name = props[i * 2];
						const Variant value = _to_native(props[i * 2 + 1], p_allow_objects, p_depth + 1);
						if (name == "script" && value.get_type() != Variant::NIL) {
							const String path = value;
							ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), Variant(), vformat("Invalid script path \"%s\".", path));
							const Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
							ERR_FAIL_COND_V_MSG(script.is_null(), Variant(), vformat("Can't load script at path \"%s\".", path));
							obj->set_script(script);
						} else {
							obj->set(name, value);
						}
					}

					if (ref.is_valid()) {
						return ref;
					}
					guard.obj = nullptr;
					return obj;
				}
			}
		}
		default:
			ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}
}

#undef LOAD_ARGS
#undef LOAD_ARGS_CHECK_SIZE
#undef LOAD_ARGS_CHECK_FACTOR

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}

/* Registration */

void JSON::_bind_methods() {
	const StringName cls = get_class_static();

	// Arguments are registered without names.
	ClassDB::bind_method(D_METHOD("parse"), &JSON::parse, DEFVAL(false));
	ClassDB::bind_static_method(cls, D_METHOD("stringify"), &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method(cls, D_METHOD("parse_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);
	ClassDB::bind_static_method(cls, D_METHOD("from_native"), &JSON::from_native, DEFVAL(false));
	ClassDB::bind_static_method(cls, D_METHOD("to_native"), &JSON::to_native, DEFVAL(false));

	ClassDB::add_property(cls, PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

/* Resource format */

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String & /*p_original_path*/, Error *r_error, bool /*p_use_sub_threads*/, float * /*r_progress*/, CacheMode /*p_cache_mode*/) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(FileAccess::get_file_as_string(p_path));
	if (err != OK) {
		const String err_text = "Error parsing JSON file at '" + p_path + "', on line " + String::num_int64(json->get_error_line()) + ": " + json->get_error_message();
		if (r_error) {
			*r_error = err;
		}
		ERR_PRINT(err_text);
		return Ref<Resource>();
	}

	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "json") {
		return "JSON";
	}
	return String();
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String & /*p_path*/) const {
	return -1;
}

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t /*p_flags*/) {
	Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	const String source = json->get_parsed_text().is_empty() ? JSON::stringify(json->get_data(), "\t", false, true) : json->get_parsed_text();

	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));

	file->store_string(source);
	if (file->get_error() != OK && file->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	Ref<JSON> json = p_resource;
	if (json.is_valid()) {
		p_extensions->push_back("json");
	}
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class_name() == "JSON";
}
