#include "modules/zvscript/zvscript_rpc_callable.h"

#include "core/object/object.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

TEST(ZVScriptRPCCallable, IdentityTextAndCalls) {
	Object *object = memnew(Object);
	ErrorCapture capture;
	ZVScriptRPCCallable *jump = memnew(ZVScriptRPCCallable(object, "jump"));
	// Not a node: reported, but still usable for local calls.
	EXPECT_TRUE(capture.has("RPC can only be defined on class that extends Node."));
	ZVScriptRPCCallable *same = memnew(ZVScriptRPCCallable(object, "jump"));
	ZVScriptRPCCallable *other = memnew(ZVScriptRPCCallable(object, "run"));

	EXPECT_EQ(jump->hash(), same->hash());
	EXPECT_NE(jump->hash(), other->hash());
	EXPECT_TRUE(jump->equal_function()(jump, same));
	EXPECT_FALSE(jump->equal_function()(jump, other));
	EXPECT_EQ(jump->less_function()(jump, other), jump->hash() < other->hash());
	EXPECT_EQ(jump->get_as_text(), "Object::jump (rpc)");
	EXPECT_EQ(jump->get_method(), StringName("jump"));
	EXPECT_EQ(jump->get_object(), object->get_instance_id());

	Variant result;
	Callable::CallError call_error;
	jump->call(nullptr, 0, result, call_error);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// Remote calls need a node.
	EXPECT_EQ(jump->rpc(1, nullptr, 0, call_error), ERR_UNCONFIGURED);
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	const Callable a(jump);
	const Callable b(same);
	EXPECT_TRUE(a == b);
	memdelete(other);
	memdelete(object);
	EXPECT_FALSE(a.is_valid());
}

TEST(ZVScriptRPCCallable, NullObject) {
	ErrorCapture capture;
	ZVScriptRPCCallable *empty = memnew(ZVScriptRPCCallable(nullptr, "jump"));
	EXPECT_TRUE(capture.has("Parameter \"p_object\" is null."));
	EXPECT_EQ(empty->hash(), 0u);
	EXPECT_TRUE(empty->get_object().is_null());
	memdelete(empty);
}
