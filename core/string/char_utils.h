#pragma once

// Character classes and simple case mappings on single code points.
// The Unicode tables come from scripts/gen_unicode_tables.py.

#include <cstddef>

#include "core/string/char_range.inc"

// Bisection over a sorted table of inclusive ranges.
template <size_t N>
constexpr bool _is_in_char_ranges(char32_t p_char, const CharRange (&p_ranges)[N]) {
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t mid = low + (high - low) / 2;
		if (p_char < p_ranges[mid].start) {
			high = mid;
		} else if (p_char > p_ranges[mid].end) {
			low = mid + 1;
		} else {
			return true;
		}
	}
	return false;
}

// Bisection over a sorted case-mapping table; unmapped code points map to themselves.
template <size_t N>
constexpr char32_t _find_case_pair(char32_t p_char, const CaseMapPair (&p_pairs)[N]) {
	size_t low = 0;
	size_t high = N;
	while (low < high) {
		const size_t mid = low + (high - low) / 2;
		if (p_char < p_pairs[mid].from) {
			high = mid;
		} else if (p_char > p_pairs[mid].from) {
			low = mid + 1;
		} else {
			return p_pairs[mid].to;
		}
	}
	return p_char;
}

// Simple upper-case mapping (lower -> upper); a character without one maps to itself.
constexpr char32_t _find_upper(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'a' && p_char <= 'z') ? char32_t(p_char - ('a' - 'A')) : p_char;
	}
	return _find_case_pair(p_char, caps_table);
}

// Simple lower-case mapping (upper -> lower); a character without one maps to itself.
constexpr char32_t _find_lower(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'A' && p_char <= 'Z') ? char32_t(p_char + ('a' - 'A')) : p_char;
	}
	return _find_case_pair(p_char, reverse_caps_table);
}

// ASCII classes.

constexpr bool is_digit(char32_t c) {
	return c >= '0' && c <= '9';
}

constexpr bool is_hex_digit(char32_t c) {
	return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool is_binary_digit(char32_t c) {
	return c == '0' || c == '1';
}

constexpr bool is_ascii_upper_case(char32_t c) {
	return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_lower_case(char32_t c) {
	return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_alphabet_char(char32_t c) {
	return is_ascii_upper_case(c) || is_ascii_lower_case(c);
}

constexpr bool is_ascii_alphanumeric_char(char32_t c) {
	return is_ascii_alphabet_char(c) || is_digit(c);
}

constexpr bool is_underscore(char32_t c) {
	return c == '_';
}

constexpr bool is_ascii_identifier_char(char32_t c) {
	return is_ascii_alphanumeric_char(c) || is_underscore(c);
}

// Unicode classes.

// XID_Start plus "_".
constexpr bool is_unicode_identifier_start(char32_t c) {
	return _is_in_char_ranges(c, xid_start);
}

// XID_Continue.
constexpr bool is_unicode_identifier_continue(char32_t c) {
	return _is_in_char_ranges(c, xid_continue);
}

// Derived property Uppercase.
constexpr bool is_unicode_upper_case(char32_t c) {
	return _is_in_char_ranges(c, uppercase_letter);
}

// Derived property Lowercase.
constexpr bool is_unicode_lower_case(char32_t c) {
	return _is_in_char_ranges(c, lowercase_letter);
}

// Derived property Alphabetic.
constexpr bool is_unicode_letter(char32_t c) {
	return _is_in_char_ranges(c, unicode_letter);
}

// C0 and C1 control codes and DEL.
constexpr bool is_control(char32_t c) {
	return c <= 0x1f || (c >= 0x7f && c <= 0x9f);
}

// 9 to 13, space, U+0085, U+00A0, U+1680, U+2000 to U+200B, U+2028, U+2029, U+202F, U+205F and U+3000.
constexpr bool is_whitespace(char32_t c) {
	return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
constexpr bool is_linebreak(char32_t c) {
	return (c >= 0x0a && c <= 0x0d) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Unicode punctuation (general category P) and the ASCII symbols.
constexpr bool is_punct(char32_t c) {
	return _is_in_char_ranges(c, punctuation);
}
