#include "core/string/string_builder.h"

#include <cstring>

StringBuilder &StringBuilder::append(const String &p_string) {
	if (p_string.is_empty()) {
		return *this;
	}
	// The total is a 32-bit count of characters; refuse what would overflow it.
	ERR_FAIL_COND_V(p_string.length() > INT32_MAX - 1 - string_length, *this);

	strings.push_back(p_string);
	appended_strings.push_back(-1);
	string_length += p_string.length();
	return *this;
}

StringBuilder &StringBuilder::append(const char *p_cstring) {
	ERR_FAIL_NULL_V(p_cstring, *this);

	const size_t len = strlen(p_cstring);
	ERR_FAIL_COND_V(len > (size_t)(INT32_MAX - 1 - string_length), *this);

	c_strings.push_back(p_cstring);
	appended_strings.push_back((int32_t)len);
	string_length += (int32_t)len;
	return *this;
}

String StringBuilder::as_string() const {
	if (string_length == 0) {
		return String();
	}

	String string;
	ERR_FAIL_COND_V(string.resize(string_length + 1) != OK, String());
	char32_t *buffer = string.ptrw();

	int current_position = 0;
	int string_elem = 0;
	int c_string_elem = 0;

	for (uint32_t i = 0; i < appended_strings.size(); i++) {
		if (appended_strings[i] == -1) {
			const String &s = strings[string_elem];
			memcpy(buffer + current_position, s.ptr(), s.length() * sizeof(char32_t));
			current_position += s.length();
			string_elem++;
		} else {
			// Widened as Latin-1: every byte becomes the code point of the same value.
			const uint8_t *s = (const uint8_t *)c_strings[c_string_elem];
			for (int32_t j = 0; j < appended_strings[i]; j++) {
				buffer[current_position + j] = s[j];
			}
			current_position += appended_strings[i];
			c_string_elem++;
		}
	}

	buffer[current_position] = 0;
	return string;
}
