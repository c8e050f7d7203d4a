#pragma once

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/typed_array.h"

// The Java bridge exists on this platform only so that scripts written for phones load and
// run: every operation answers empty and does nothing.

class JNISingleton : public Object {
	ZVCLASS(JNISingleton, Object);
};

class JavaClass : public RefCounted {
	ZVCLASS(JavaClass, RefCounted);

protected:
	static void _bind_methods();

public:
	// Methods that are not bound answer Nil without an error.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	String get_java_class_name() const { return String(); }
	TypedArray<Dictionary> get_java_method_list() const { return TypedArray<Dictionary>(); }
	Ref<JavaClass> get_java_parent_class() const { return Ref<JavaClass>(); }
};

class JavaObject : public RefCounted {
	ZVCLASS(JavaObject, RefCounted);

protected:
	static void _bind_methods();

public:
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	Ref<JavaClass> get_java_class() const { return Ref<JavaClass>(); }
};

class JavaClassWrapper : public Object {
	ZVCLASS(JavaClassWrapper, Object);

	static JavaClassWrapper *singleton;
	Ref<JavaObject> exception;

protected:
	static void _bind_methods();

public:
	static JavaClassWrapper *get_singleton() { return singleton; }

	Ref<JavaClass> wrap(const String & /*p_class*/) { return Ref<JavaClass>(); }
	Ref<JavaObject> get_exception() { return exception; }

	JavaClassWrapper();
	virtual ~JavaClassWrapper();
};
