#pragma once

// Objects named in a text are created through the class registry: the text fuzzers
// pass over any input that names one, keeping to values that own nothing outside
// themselves.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool fuzz_text_names_object(const uint8_t *p_data, size_t p_size) {
	static const char object_word[] = "Object";
	for (size_t i = 0; i + sizeof(object_word) - 1 <= p_size; i++) {
		if (memcmp(p_data + i, object_word, sizeof(object_word) - 1) == 0) {
			return true;
		}
	}
	return false;
}
