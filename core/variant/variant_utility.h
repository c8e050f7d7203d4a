#pragma once

// The global utility functions (sin, lerp, print, type_convert, ...) that scripts, the
// expression evaluator and native extensions call by name, and the record that the
// registry keeps for each of them.

#include "core/variant/variant.h"

struct Variant::UtilityFunctionInfo {
	UtilityFunction call = nullptr;
	ValidatedUtilityFunction validated_call = nullptr;
	PTRUtilityFunction ptrcall = nullptr;
	// Empty for functions without arguments and for every vararg function.
	Vector<String> argnames;
	bool is_vararg = false;
	bool has_result = false;
	// For a vararg function a declared figure that is reported and hashed, never checked.
	int32_t argcount = 0;
	// Nil (any value) for an index outside the declared arguments.
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;
	// Nil is "any value" when has_result is set, "no result" otherwise.
	Variant::Type return_type = Variant::NIL;
	UtilityCategory category = UTILITY_MATH;
};
