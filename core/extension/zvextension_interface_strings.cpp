#include "core/extension/zvextension.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/ustring.h"

#include <cstring>

// Interface functions that build strings from UTF-16, UTF-32 and wide character
// buffers, read them back out, and reach a string's code points in place.
//
// On this platform `wchar_t` holds 32-bit code points, so "wide" texts are read
// and written as UTF-32: reading them as 16-bit units would split every character.

static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide texts are handled as UTF-32 here.");

// Units up to the first zero, looking at no more than p_max units (negative: no limit).
template <typename C>
static int64_t _zvext_units_until_zero(const C *p_text, int64_t p_max) {
	int64_t n = 0;
	while ((p_max < 0 || n < p_max) && p_text[n] != 0) {
		n++;
	}
	return n;
}

// The string functions index with 32-bit positions: longer inputs are cut there.
static int _zvext_clamp_len(int64_t p_len) {
	return (int)MIN(p_len, (int64_t)INT32_MAX - 1);
}

static Error _zvext_append_utf16(String *r_dest, const char16_t *p_contents, int64_t p_size, bool p_default_little_endian) {
	if (p_contents == nullptr) {
		return OK;
	}
	const int64_t len = p_size < 0 ? _zvext_units_until_zero(p_contents, -1) : p_size;
	if (len == 0) {
		return OK;
	}
	return r_dest->append_utf16(p_contents, _zvext_clamp_len(len), p_default_little_endian);
}

// Code points up to a zero unit, never past p_size units when p_size is not negative.
static void _zvext_append_utf32(String *r_dest, const char32_t *p_contents, int64_t p_size) {
	if (p_contents == nullptr) {
		return;
	}
	const int64_t len = _zvext_units_until_zero(p_contents, p_size);
	r_dest->append_utf32(p_contents, _zvext_clamp_len(len));
}

static void zvextension_string_new_with_utf16_chars(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf16(dest, p_contents, -1, true);
}

static void zvextension_string_new_with_utf32_chars(ZVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf32(dest, p_contents, -1);
}

static void zvextension_string_new_with_wide_chars(ZVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf32(dest, reinterpret_cast<const char32_t *>(p_contents), -1);
}

static ZVExtensionInt zvextension_string_new_with_utf16_chars_and_len2(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, ZVExtensionInt p_size, ZVExtensionBool p_default_little_endian) {
	String *dest = memnew_placement(r_dest, String);
	return (ZVExtensionInt)_zvext_append_utf16(dest, p_contents, p_size, p_default_little_endian);
}

static void zvextension_string_new_with_utf16_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, ZVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf16(dest, p_contents, p_size, true);
}

static void zvextension_string_new_with_utf32_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, ZVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf32(dest, p_contents, p_size);
}

static void zvextension_string_new_with_wide_chars_and_len(ZVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, ZVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	_zvext_append_utf32(dest, reinterpret_cast<const char32_t *>(p_contents), p_size);
}

// Copies at most the maximum count (no terminator) and answers the full length.
template <typename C>
static ZVExtensionInt _zvext_copy_out(const C *p_units, int64_t p_length, C *r_text, ZVExtensionInt p_max_write_length) {
	if (r_text && p_max_write_length > 0 && p_length > 0) {
		memcpy(r_text, p_units, MIN(p_length, p_max_write_length) * sizeof(C));
	}
	return p_length;
}

static ZVExtensionInt zvextension_string_to_utf16_chars(ZVExtensionConstStringPtr p_self, char16_t *r_text, ZVExtensionInt p_max_write_length) {
	const Char16String cs = reinterpret_cast<const String *>(p_self)->utf16();
	return _zvext_copy_out(cs.get_data(), cs.length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_utf32_chars(ZVExtensionConstStringPtr p_self, char32_t *r_text, ZVExtensionInt p_max_write_length) {
	const String *self = reinterpret_cast<const String *>(p_self);
	return _zvext_copy_out(self->get_data(), self->length(), r_text, p_max_write_length);
}

static ZVExtensionInt zvextension_string_to_wide_chars(ZVExtensionConstStringPtr p_self, wchar_t *r_text, ZVExtensionInt p_max_write_length) {
	return zvextension_string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
}

// Indices 0 to the length are valid: the terminator may be addressed.
static char32_t *zvextension_string_operator_index(ZVExtensionStringPtr p_self, ZVExtensionInt p_index) {
	String *self = reinterpret_cast<String *>(p_self);
	if (p_index < 0 || p_index > self->length()) {
		return nullptr;
	}
	// An empty string has no storage to point into.
	if (self->size() == 0) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

static const char32_t *zvextension_string_operator_index_const(ZVExtensionConstStringPtr p_self, ZVExtensionInt p_index) {
	const String *self = reinterpret_cast<const String *>(p_self);
	if (p_index < 0 || p_index > self->length()) {
		return nullptr;
	}
	if (self->size() == 0) {
		return nullptr;
	}
	return self->ptr() + p_index;
}

static void zvextension_string_operator_plus_eq_wcstr(ZVExtensionStringPtr p_self, const wchar_t *p_b) {
	_zvext_append_utf32(reinterpret_cast<String *>(p_self), reinterpret_cast<const char32_t *>(p_b), -1);
}

static void zvextension_string_operator_plus_eq_c32str(ZVExtensionStringPtr p_self, const char32_t *p_b) {
	_zvext_append_utf32(reinterpret_cast<String *>(p_self), p_b, -1);
}

// The size counts code points with the terminator, which the library writes itself.
static ZVExtensionInt zvextension_string_resize(ZVExtensionStringPtr p_self, ZVExtensionInt p_size) {
	String *self = reinterpret_cast<String *>(p_self);
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	if (p_size == self->size()) {
		return OK;
	}
	// Positions are 32-bit.
	ERR_FAIL_COND_V(p_size >= INT32_MAX, ERR_OUT_OF_MEMORY);
	return (ZVExtensionInt)self->resize(p_size);
}

#define REGISTER_INTERFACE_FUNC(m_name) ZVExtension::register_interface_function(#m_name, (ZVExtensionInterfaceFunctionPtr)&zvextension_##m_name)

void zvextension_setup_strings_interface() {
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf16_chars_and_len2);
	REGISTER_INTERFACE_FUNC(string_new_with_utf32_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_wide_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_to_utf16_chars);
	REGISTER_INTERFACE_FUNC(string_to_utf32_chars);
	REGISTER_INTERFACE_FUNC(string_to_wide_chars);
	REGISTER_INTERFACE_FUNC(string_operator_index);
	REGISTER_INTERFACE_FUNC(string_operator_index_const);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_wcstr);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_c32str);
	REGISTER_INTERFACE_FUNC(string_resize);
}
