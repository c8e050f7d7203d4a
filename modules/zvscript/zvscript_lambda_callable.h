#pragma once

// The callables a lambda expression evaluates to: one without self, one bound to an object.

#include "core/variant/callable.h"
#include "modules/zvscript/zvscript.h"

class ZVScriptLambdaCallable : public CallableCustom {
	ZVScript::UpdatableFuncPtr function;
	Ref<ZVScript> script;
	uint32_t h = 0;
	Vector<Variant> captures;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	bool is_valid() const override;
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc equal_function() const override { return compare_equal; }
	CompareLessFunc less_function() const override { return compare_less; }
	ObjectID get_object() const override;
	StringName get_method() const override;
	int get_argument_count(bool &r_is_valid) const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;

	ZVScriptLambdaCallable(Ref<ZVScript> p_script, ZVScriptFunction *p_function, const Vector<Variant> &p_captures);
};

class ZVScriptLambdaSelfCallable : public CallableCustom {
	ZVScript::UpdatableFuncPtr function;
	Ref<RefCounted> reference;
	Object *object = nullptr;
	uint32_t h = 0;
	Vector<Variant> captures;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	bool is_valid() const override;
	uint32_t hash() const override { return h; }
	String get_as_text() const override;
	CompareEqualFunc equal_function() const override { return compare_equal; }
	CompareLessFunc less_function() const override { return compare_less; }
	ObjectID get_object() const override;
	StringName get_method() const override;
	int get_argument_count(bool &r_is_valid) const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;

	ZVScriptLambdaSelfCallable(Ref<RefCounted> p_self, ZVScriptFunction *p_function, const Vector<Variant> &p_captures);
	ZVScriptLambdaSelfCallable(Object *p_self, ZVScriptFunction *p_function, const Vector<Variant> &p_captures);
};
