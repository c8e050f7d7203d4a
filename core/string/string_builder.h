#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

// Collects pieces of text and joins them in one allocation. String pieces are
// shared, C-string pieces kept by pointer: their bytes must outlive the builder.
class StringBuilder {
	int32_t string_length = 0;

	LocalVector<String> strings;
	LocalVector<const char *> c_strings;

	// One entry per appended piece, in order: -1 for a String piece, else the
	// byte length of a C-string piece.
	LocalVector<int32_t> appended_strings;

public:
	StringBuilder &append(const String &p_string);
	StringBuilder &append(const char *p_cstring);

	_FORCE_INLINE_ StringBuilder &operator+(const String &p_string) { return append(p_string); }
	_FORCE_INLINE_ StringBuilder &operator+(const char *p_cstring) { return append(p_cstring); }
	_FORCE_INLINE_ void operator+=(const String &p_string) { append(p_string); }
	_FORCE_INLINE_ void operator+=(const char *p_cstring) { append(p_cstring); }

	_FORCE_INLINE_ int num_strings_appended() const { return (int)appended_strings.size(); }
	_FORCE_INLINE_ int32_t get_string_length() const { return string_length; }

	String as_string() const;

	_FORCE_INLINE_ operator String() const { return as_string(); }

	StringBuilder() = default;
};
