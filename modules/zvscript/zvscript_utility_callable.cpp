#include "modules/zvscript/zvscript_utility_callable.h"

bool ZVScriptUtilityCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool ZVScriptUtilityCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

String ZVScriptUtilityCallable::get_as_text() const {
	String scope;
	switch (type) {
		case TYPE_INVALID:
			scope = "<invalid scope>";
			break;
		case TYPE_GLOBAL:
			scope = "@GlobalScope";
			break;
		case TYPE_ZVSCRIPT:
			scope = "@ZVScript";
			break;
	}
	return vformat("%s::%s", scope, function_name);
}

int ZVScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (type) {
		case TYPE_GLOBAL:
			r_is_valid = true;
			return Variant::get_utility_function_argument_count(function_name);
		case TYPE_ZVSCRIPT:
			r_is_valid = true;
			return ZVScriptUtilityFunctions::get_function_argument_count(function_name);
		default:
			r_is_valid = false;
			return 0;
	}
}

void ZVScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (type) {
		case TYPE_GLOBAL:
			Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
			break;
		case TYPE_ZVSCRIPT: {
			// The implementations read their declared arguments unchecked: refuse short calls here.
			const MethodInfo info = ZVScriptUtilityFunctions::get_function_info(function_name);
			const int required = info.args.size() - info.default_args.size();
			if (p_argcount < required) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_call_error.expected = required;
				r_return_value = Variant();
				return;
			}
			r_call_error.error = Callable::CallError::CALL_OK;
			zvscript_function(&r_return_value, p_arguments, p_argcount, r_call_error);
		} break;
		case TYPE_INVALID:
			r_return_value = vformat(R"(Trying to call invalid utility function "%s".)", function_name);
			r_call_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			r_call_error.argument = 0;
			r_call_error.expected = 0;
			break;
	}
}

ZVScriptUtilityCallable::ZVScriptUtilityCallable(const StringName &p_function_name) :
		function_name(p_function_name) {
	if (ZVScriptUtilityFunctions::function_exists(p_function_name)) {
		type = TYPE_ZVSCRIPT;
		zvscript_function = ZVScriptUtilityFunctions::get_function(p_function_name);
	} else if (Variant::has_utility_function(p_function_name)) {
		type = TYPE_GLOBAL;
	} else {
		ERR_PRINT(vformat(R"(Unknown utility function "%s".)", p_function_name));
	}
	h = p_function_name.hash();
}
