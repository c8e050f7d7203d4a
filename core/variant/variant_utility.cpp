#include "core/variant/variant_utility.h"

#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"

// Filled once at start-up and cleared once at shut-down; only read in between, from any
// thread, so no lock.
static AHashMap<StringName, Variant::UtilityFunctionInfo> utility_function_table;
static Vector<StringName> utility_function_name_list;

void Variant::register_utility_function(const String &p_name, const Vector<String> &p_argnames, const UtilityFunctionInfo &p_traits) {
	String name = p_name;
	if (name.begins_with("_")) {
		// Names that clash with a C++ keyword or macro are passed with an underscore.
		name = name.substr(1);
	}
	StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionInfo bfi = p_traits;
	const Vector<String> &argnames = p_argnames;
	bfi.argnames = argnames;
	if (!bfi.is_vararg) {
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}
	if (bfi.get_argument_type == nullptr) {
		// A record without its type function answers Nil (any value) for every index.
		bfi.get_argument_type = [](int) { return Variant::NIL; };
	}

	utility_function_table.insert(sname, bfi);
	utility_function_name_list.push_back(sname);
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}

	if (unlikely(!bfi->is_vararg && p_argcount < bfi->argcount)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}
	if (unlikely(!bfi->is_vararg && p_argcount > bfi->argcount)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}

	bfi->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table.has(p_name);
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->ptrcall : nullptr;
}

Variant::UtilityCategory Variant::get_utility_function_type(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->category : UTILITY_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return info;
	}

	info.name = String(p_name);
	if (bfi->has_result && bfi->return_type == Variant::NIL) {
		info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	info.return_info.type = bfi->return_type;
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		PropertyInfo arg;
		arg.type = bfi->get_argument_type(i);
		arg.name = bfi->argnames[i];
		info.args.push_back(arg);
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->get_argument_type(p_arg) : Variant::NIL;
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return String();
	}
	ERR_FAIL_INDEX_V(p_arg, bfi->argnames.size(), String());
	ERR_FAIL_COND_V(bfi->is_vararg, String());
	return bfi->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->has_result : false;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->is_vararg : false;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionInfo *bfi = utility_function_table.getptr(p_name);
	ERR_FAIL_NULL_V(bfi, 0);

	// The calling signature only: native extensions compare it to refuse a changed one.
	uint32_t hash = hash_murmur3_add32(bfi->is_vararg);
	hash = hash_murmur3_add32(bfi->has_result, hash);
	if (bfi->has_result) {
		hash = hash_murmur3_add32(bfi->return_type, hash);
	}
	hash = hash_murmur3_add32(bfi->argcount, hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_add32(bfi->get_argument_type(i), hash);
	}
	return hash_fmix32(hash);
}

int Variant::get_utility_function_count() {
	return utility_function_name_list.size();
}

const Vector<StringName> &Variant::get_utility_function_names() {
	return utility_function_name_list;
}

void unregister_all_utility_functions() {
	utility_function_table.clear();
	utility_function_name_list.clear();
}
