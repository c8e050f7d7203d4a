#include "zvscript_rpc_callable.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/templates/hashfuncs.h"

bool ZVScriptRPCCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

bool ZVScriptRPCCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

uint32_t ZVScriptRPCCallable::hash() const {
	return h;
}

String ZVScriptRPCCallable::get_as_text() const {
	if (object == nullptr) {
		return "::" + String(method) + " (rpc)";
	}
	String class_name = object->get_class();
	const Ref<Script> script = object->get_script();
	if (script.is_valid()) {
		if (!script->get_global_name().is_empty()) {
			class_name += "(" + script->get_global_name() + ")";
		} else {
			const String path = script->get_path();
			if (path.begins_with("res://") && !path.contains("::")) {
				class_name += "(" + path.get_file() + ")";
			}
		}
	}
	return class_name + "::" + String(method) + " (rpc)";
}

CallableCustom::CompareEqualFunc ZVScriptRPCCallable::equal_function() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc ZVScriptRPCCallable::less_function() const {
	return compare_less;
}

StringName ZVScriptRPCCallable::get_method() const {
	return method;
}

ObjectID ZVScriptRPCCallable::get_object() const {
	return object_id;
}

void ZVScriptRPCCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	r_return_value = object->callp(method, p_arguments, p_argcount, r_call_error);
}

Error ZVScriptRPCCallable::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (node == nullptr || ZVScriptRPCNodeBridge::rpcp == nullptr) {
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return ERR_UNCONFIGURED;
	}

	r_call_error.error = Callable::CallError::CALL_OK;
	return ZVScriptRPCNodeBridge::rpcp(node, p_peer_id, method, p_arguments, p_argcount);
}

int ZVScriptRPCCallable::get_argument_count(bool &r_is_valid) const {
	return object->get_method_argument_count(method, &r_is_valid);
}

ZVScriptRPCCallable::ZVScriptRPCCallable(Object *p_object, const StringName &p_method) {
	ERR_FAIL_NULL(p_object);
	object = p_object;
	object_id = p_object->get_instance_id();
	method = p_method;

	// The method name's hash, mixed with the object's identity.
	h = method.hash();
	h = hash_murmur3_add64((uint64_t)object_id, h);

	if (p_object->is_class("Node")) {
		node = p_object;
	}
	ERR_FAIL_NULL_MSG(node, "RPC can only be defined on class that extends Node.");
}
