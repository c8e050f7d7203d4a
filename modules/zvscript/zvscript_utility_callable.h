#pragma once

// A utility function used as a value: the language's own or an engine global one.

#include "core/variant/callable.h"
#include "modules/zvscript/zvscript_utility_functions.h"

class ZVScriptUtilityCallable : public CallableCustom {
	StringName function_name;
	enum Type {
		TYPE_INVALID,
		TYPE_GLOBAL,
		TYPE_ZVSCRIPT,
	};
	Type type = TYPE_INVALID;
	ZVScriptUtilityFunctions::FunctionPtr zvscript_function = nullptr;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc equal_function() const override { return compare_equal; }
	CompareLessFunc less_function() const override { return compare_less; }
	bool is_valid() const override { return type != TYPE_INVALID; }
	StringName get_method() const override { return function_name; }
	ObjectID get_object() const override { return ObjectID(); }
	int get_argument_count(bool &r_is_valid) const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;

	ZVScriptUtilityCallable(const StringName &p_function_name);
};
