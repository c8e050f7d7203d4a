#pragma once

// Helpers shared by the math tests: text of the value types and approximate comparisons.

#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

inline std::string to_std(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

template <typename T>
inline std::string text_of(const T &p_value) {
	return to_std(String(p_value));
}

// Bit-exact float comparison (distinguishes +0 and -0).
inline bool same_bits(float p_a, float p_b) {
	uint32_t a, b;
	memcpy(&a, &p_a, sizeof(a));
	memcpy(&b, &p_b, sizeof(b));
	return a == b;
}

// Component-wise closeness for any type with is_equal_approx, printing the text forms.
template <typename T>
inline ::testing::AssertionResult approx(const T &p_actual, const T &p_expected) {
	if (p_actual.is_equal_approx(p_expected)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text_of(p_actual) << ", expected " << text_of(p_expected);
}

template <typename T>
inline ::testing::AssertionResult exact(const T &p_actual, const T &p_expected) {
	if (p_actual == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "got " << text_of(p_actual) << ", expected " << text_of(p_expected);
}
