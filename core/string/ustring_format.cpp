// printf-like formatting over dynamic values, and placeholder substitution.

#include "core/string/ustring.h"

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <climits>
#include <cmath>

namespace {

// Pads to the width and puts the sign either in front of the padding or just before
// the digits.
String _pad_and_sign(const String &p_digits, int p_width, bool p_left_justified, bool p_zero_padded, const char *p_sign) {
	const int digits_len = p_digits.length();
	const String pad_char = p_zero_padded ? "0" : " ";
	const int pad_to = p_sign ? p_width - 1 : p_width;
	String str = p_left_justified ? p_digits.rpad(pad_to, pad_char) : p_digits.lpad(pad_to, pad_char);
	if (p_sign) {
		if (p_left_justified || p_zero_padded) {
			str = str.insert(0, p_sign);
		} else {
			str = str.insert(str.length() - digits_len, p_sign);
		}
	}
	return str;
}

// Adds a decimal digit to a width or precision without overflowing on absurd input.
int _append_digit(int p_value, int p_digit) {
	if (p_value > (INT_MAX - p_digit) / 10) {
		return INT_MAX;
	}
	return p_value * 10 + p_digit;
}

bool _is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// The digits of a non-negative value with the decimal count, padded to exactly that
// many decimals when finite.
String _float_digits(double p_magnitude, int p_decimals) {
	String str = String::num(p_magnitude, p_decimals);
	if (std::isfinite(p_magnitude)) {
		str = str.pad_decimals(p_decimals);
	}
	return str;
}

} // namespace

String String::sprintf(const Array &p_values, bool *r_error) const {
	static const char *const not_enough_arguments = "not enough arguments for format string";

	bool dummy_error = false;
	bool &error = r_error ? *r_error : dummy_error;
	error = true;

	String formatted;
	const char32_t *self = get_data();
	const int len = length();
	const int value_count = p_values.size();
	int value_index = 0;
	bool in_format = false;

	// Conversion state, reset at every "%".
	int min_chars = 0;
	int min_decimals = 6;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool in_decimals = false;
	bool as_unsigned = false;

	for (int i = 0; i < len; i++) {
		const char32_t c = self[i];

		if (!in_format) {
			if (c == '%') {
				in_format = true;
				min_chars = 0;
				min_decimals = 6;
				pad_with_zeros = false;
				left_justified = false;
				show_sign = false;
				in_decimals = false;
				as_unsigned = false;
			} else {
				formatted += c;
			}
			continue;
		}

		switch (c) {
			case '%': {
				formatted += "%";
				in_format = false;
			} break;
			case 'd':
			case 'o':
			case 'x':
			case 'X': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const Variant &value_v = p_values[value_index];
				if (!_is_number(value_v)) {
					return "a number is required";
				}
				const int64_t value = value_v;
				int base = 10;
				bool capitalize = false;
				if (c == 'o') {
					base = 8;
				} else if (c == 'x') {
					base = 16;
				} else if (c == 'X') {
					base = 16;
					capitalize = true;
				}

				String digits;
				if (as_unsigned) {
					if (base == 16 && value < 0 && value >= INT32_MIN) {
						digits = String::num_uint64((uint64_t)(uint32_t)value, base, capitalize);
					} else {
						digits = String::num_uint64((uint64_t)value, base, capitalize);
					}
				} else {
					// The magnitude as unsigned, so the smallest value has one too.
					const uint64_t magnitude = value < 0 ? (uint64_t)0 - (uint64_t)value : (uint64_t)value;
					digits = String::num_uint64(magnitude, base, capitalize);
				}

				const bool negative = value < 0 && !as_unsigned;
				const char *sign = negative ? "-" : (show_sign ? "+" : nullptr);
				formatted += _pad_and_sign(digits, min_chars, left_justified, pad_with_zeros, sign);
				value_index++;
				in_format = false;
			} break;
			case 'f': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const Variant &value_v = p_values[value_index];
				if (!_is_number(value_v)) {
					return "a number is required";
				}
				const double value = value_v;
				const bool negative = std::signbit(value);
				const bool finite = std::isfinite(value);
				const String digits = _float_digits(std::fabs(value), min_decimals);
				const char *sign = negative ? "-" : (show_sign ? "+" : nullptr);
				formatted += _pad_and_sign(digits, min_chars, left_justified, pad_with_zeros && finite, sign);
				value_index++;
				in_format = false;
			} break;
			case 'v': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const Variant &value_v = p_values[value_index];
				int count;
				switch (value_v.get_type()) {
					case Variant::VECTOR2:
					case Variant::VECTOR2I:
						count = 2;
						break;
					case Variant::VECTOR3:
					case Variant::VECTOR3I:
						count = 3;
						break;
					case Variant::VECTOR4:
					case Variant::VECTOR4I:
						count = 4;
						break;
					default:
						return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}
				const Vector4 vec = value_v;
				String str = "(";
				for (int j = 0; j < count; j++) {
					const double component = vec[j];
					const bool negative = component < 0;
					const bool finite = std::isfinite(component);
					const String digits = _float_digits(std::fabs(component), min_decimals);
					str += _pad_and_sign(digits, min_chars, left_justified, pad_with_zeros && finite, negative ? "-" : nullptr);
					if (j < count - 1) {
						str += ", ";
					}
				}
				str += ")";
				formatted += str;
				value_index++;
				in_format = false;
			} break;
			case 's': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const String str = p_values[value_index];
				formatted += left_justified ? str.rpad(min_chars) : str.lpad(min_chars);
				value_index++;
				in_format = false;
			} break;
			case 'c': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const Variant &value_v = p_values[value_index];
				String str;
				if (_is_number(value_v)) {
					const int32_t code = value_v;
					if (code < 0) {
						return "unsigned integer is lower than minimum";
					} else if (code >= 0xd800 && code <= 0xdfff) {
						return "unsigned integer is invalid Unicode character";
					} else if (code > 0x10ffff) {
						return "unsigned integer is greater than maximum";
					}
					str = String::chr((char32_t)code);
				} else if (value_v.get_type() == Variant::STRING) {
					str = value_v;
					if (str.length() != 1) {
						return "%c requires number or single-character string";
					}
				} else {
					return "%c requires number or single-character string";
				}
				formatted += left_justified ? str.rpad(min_chars) : str.lpad(min_chars);
				value_index++;
				in_format = false;
			} break;
			case '-': {
				left_justified = true;
			} break;
			case '+': {
				show_sign = true;
			} break;
			case 'u': {
				as_unsigned = true;
			} break;
			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int n = (int)(c - '0');
				if (in_decimals) {
					min_decimals = _append_digit(min_decimals, n);
				} else if (c == '0' && min_chars == 0) {
					if (left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						pad_with_zeros = true;
					}
				} else {
					min_chars = _append_digit(min_chars, n);
				}
			} break;
			case '.': {
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0;
			} break;
			case '*': {
				if (value_index >= value_count) {
					return not_enough_arguments;
				}
				const Variant &value_v = p_values[value_index];
				switch (value_v.get_type()) {
					case Variant::INT:
					case Variant::FLOAT:
					case Variant::VECTOR2:
					case Variant::VECTOR2I:
					case Variant::VECTOR3:
					case Variant::VECTOR3I:
					case Variant::VECTOR4:
					case Variant::VECTOR4I:
						break;
					default:
						return "* wants number or vector";
				}
				const int size = value_v;
				if (in_decimals) {
					min_decimals = size;
				} else {
					min_chars = size;
				}
				value_index++;
			} break;
			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != value_count) {
		return "not all arguments converted during string formatting";
	}

	error = false;
	return formatted;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;

	if (p_values.get_type() == Variant::ARRAY) {
		const Array values_arr = p_values;
		const bool numbered = p_placeholder.contains("_");
		for (int i = 0; i < values_arr.size(); i++) {
			const Variant &element = values_arr[i];
			if (element.get_type() == Variant::ARRAY) {
				const Array pair = element;
				if (pair.size() == 2) {
					const String key = pair[0];
					const String val = pair[1];
					new_string = new_string.replace(p_placeholder.replace("_", key), val);
				} else {
					_report_error(FUNCTION_STR, __FILE__, __LINE__, vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
				}
			} else {
				const String val = element;
				if (numbered) {
					new_string = new_string.replace(p_placeholder.replace("_", int_to_string(i)), val);
				} else {
					new_string = new_string.replace_first(p_placeholder, val);
				}
			}
		}
	} else if (p_values.get_type() == Variant::DICTIONARY) {
		const Dictionary d = p_values;
		const Array keys = d.keys();
		const Array values = d.values();
		for (int i = 0; i < keys.size(); i++) {
			const String key = keys[i];
			const String val = values[i];
			new_string = new_string.replace(p_placeholder.replace("_", key), val);
		}
	} else if (p_values.get_type() == Variant::OBJECT) {
		Object *obj = p_values.get_validated_object();
		ERR_FAIL_NULL_V(obj, new_string);

		List<PropertyInfo> props;
		obj->get_property_list(&props);
		for (const PropertyInfo &pi : props) {
			const String val = obj->get(pi.name);
			new_string = new_string.replace(p_placeholder.replace("_", pi.name), val);
		}
	} else {
		_report_error(FUNCTION_STR, __FILE__, __LINE__, "Invalid type: use Array, Dictionary or Object.");
	}

	return new_string;
}
