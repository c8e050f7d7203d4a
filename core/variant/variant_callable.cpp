#include "core/variant/variant_callable.h"

#include "core/templates/hashfuncs.h"

bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t VariantCallable::hash() const {
	return stored_hash;
}

String VariantCallable::get_as_text() const {
	return vformat("%s::%s", Variant::get_type_name(base.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::equal_function() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::less_function() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(base.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// The stored value stays as it was, even for methods that change their base.
	Variant v = base;
	v.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(base.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(base.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_base, const StringName &p_method) :
		base(p_base), method(p_method) {
	// The method's signature hash, mixed in as a 64-bit value (low half first, high half 0).
	const uint64_t method_hash = Variant::get_builtin_method_hash(base.get_type(), method);
	stored_hash = hash_murmur3_add64(method_hash, base.hash());
}
