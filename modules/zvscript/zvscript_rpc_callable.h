#pragma once

// The callable a script instance hands out for its own member functions that carry a
// remote-call configuration: local calls reach the method, remote calls the node's RPC.

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/callable.h"

// The node's remote call. Stands in until the scene tree's Node exists: the scene module
// sets it at start-up; unset, remote calls report ERR_UNCONFIGURED.
struct ZVScriptRPCNodeBridge {
	static inline Error (*rpcp)(Object *p_node, int p_peer_id, const StringName &p_method, const Variant **p_arguments, int p_argcount) = nullptr;
};

class ZVScriptRPCCallable : public CallableCustom {
	Object *object = nullptr;
	Object *node = nullptr; // The same object when it is a Node.
	ObjectID object_id; // Kept so that the validity test still answers once the object is gone.
	StringName method;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc equal_function() const override;
	CompareLessFunc less_function() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	ZVScriptRPCCallable(Object *p_object, const StringName &p_method);
	virtual ~ZVScriptRPCCallable() override = default;
};
