#include "modules/zvscript/zvscript_lambda_callable.h"

namespace {

// The per-block step of the 32-bit murmur hash over the callable's own address.
uint32_t address_hash(const void *p_self) {
	const uint64_t a = (uint64_t)(uintptr_t)p_self;
	uint32_t h = 0x7F07C65;
	for (uint32_t k : { uint32_t(a), uint32_t(a >> 32) }) {
		k *= 0xcc9e2d51;
		k = (k << 15) | (k >> 17);
		k *= 0x1b873593;
		h ^= k;
		h = (h << 13) | (h >> 19);
		h = h * 5 + 0xe6546b64;
	}
	return h;
}

// Runs the record with the captures in front of the caller's arguments.
void call_with_captures(ZVScriptFunction *p_function, ZVScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	const int captures_amount = p_captures.size();
	if (captures_amount == 0) {
		r_return_value = p_function->call(p_instance, p_arguments, p_argcount, r_call_error);
		return;
	}
	static const Variant nil;
	Vector<const Variant *> args;
	args.resize(p_argcount + captures_amount);
	for (int i = 0; i < captures_amount; i++) {
		args.edit[i] = &p_captures[i];
		if (p_captures[i].get_type() == Variant::OBJECT) {
			bool was_freed = false;
			p_captures[i].get_validated_object_with_check(was_freed);
			if (was_freed) {
				ERR_PRINT(vformat("Lambda capture at index %d was freed. Passed \"null\" instead.", i));
				args.edit[i] = &nil;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		args.edit[i + captures_amount] = p_arguments[i];
	}
	r_return_value = p_function->call(p_instance, args.ptrw(), args.size(), r_call_error);
	switch (r_call_error.error) {
		case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
			r_call_error.argument -= captures_amount;
			break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			r_call_error.expected -= captures_amount;
			break;
		default:
			break;
	}
}

} // namespace

bool ZVScriptLambdaCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool ZVScriptLambdaCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

bool ZVScriptLambdaCallable::is_valid() const {
	return function != nullptr;
}

String ZVScriptLambdaCallable::get_as_text() const {
	if (function == nullptr) {
		return "<invalid lambda>";
	}
	if (function->get_name() != StringName()) {
		return String(function->get_name()) + "(lambda)";
	}
	return "(anonymous lambda)";
}

StringName ZVScriptLambdaCallable::get_method() const {
	return function == nullptr ? StringName() : function->get_name();
}

ObjectID ZVScriptLambdaCallable::get_object() const {
	return script.is_valid() ? script->get_instance_id() : ObjectID();
}

int ZVScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	if (function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return function->argument_count - captures.size();
}

void ZVScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (function == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	call_with_captures(function, nullptr, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

ZVScriptLambdaCallable::ZVScriptLambdaCallable(Ref<ZVScript> p_script, ZVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	script = p_script;
	captures = p_captures;
	h = address_hash(this);
}

bool ZVScriptLambdaSelfCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

bool ZVScriptLambdaSelfCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

bool ZVScriptLambdaSelfCallable::is_valid() const {
	return CallableCustom::is_valid() && function != nullptr;
}

String ZVScriptLambdaSelfCallable::get_as_text() const {
	if (function == nullptr) {
		return "<invalid self lambda>";
	}
	if (function->get_name() != StringName()) {
		return String(function->get_name()) + "(self lambda)";
	}
	return "(anonymous self lambda)";
}

StringName ZVScriptLambdaSelfCallable::get_method() const {
	return function == nullptr ? StringName() : function->get_name();
}

ObjectID ZVScriptLambdaSelfCallable::get_object() const {
	return object ? object->get_instance_id() : ObjectID();
}

int ZVScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	if (function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return function->argument_count - captures.size();
}

void ZVScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (function == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	// Only an instance of this language carries the members the record addresses.
	ScriptInstance *si = object ? object->get_script_instance() : nullptr;
	ZVScriptInstance *instance = si && si->get_language() == ZVScriptLanguage::get_singleton() ? static_cast<ZVScriptInstance *>(si) : nullptr;
	call_with_captures(function, instance, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

ZVScriptLambdaSelfCallable::ZVScriptLambdaSelfCallable(Ref<RefCounted> p_self, ZVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	reference = p_self;
	object = p_self.ptr();
	captures = p_captures;
	h = address_hash(this);
}

ZVScriptLambdaSelfCallable::ZVScriptLambdaSelfCallable(Object *p_self, ZVScriptFunction *p_function, const Vector<Variant> &p_captures) :
		function(p_function) {
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	object = p_self;
	captures = p_captures;
	h = address_hash(this);
}
