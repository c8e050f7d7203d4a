#include "platform/android/api/java_class_wrapper.h"

#include "core/object/class_db.h"

// A call by name that no bound method answers: the bridge has nothing behind it.
static Variant _unbound_call(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (ClassDB::has_method(p_object->get_class_name(), p_method)) {
		return p_object->Object::callp(p_method, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_OK;
	return Variant();
}

Variant JavaClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return _unbound_call(this, p_method, p_args, p_argcount, r_error);
}

void JavaClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class_name"), &JavaClass::get_java_class_name);
	ClassDB::bind_method(D_METHOD("get_java_method_list"), &JavaClass::get_java_method_list);
	ClassDB::bind_method(D_METHOD("get_java_parent_class"), &JavaClass::get_java_parent_class);
}

Variant JavaObject::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return _unbound_call(this, p_method, p_args, p_argcount, r_error);
}

void JavaObject::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class"), &JavaObject::get_java_class);
}

JavaClassWrapper *JavaClassWrapper::singleton = nullptr;

void JavaClassWrapper::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wrap", "name"), &JavaClassWrapper::wrap);
	ClassDB::bind_method(D_METHOD("get_exception"), &JavaClassWrapper::get_exception);
}

JavaClassWrapper::JavaClassWrapper() {
	singleton = this;
}

JavaClassWrapper::~JavaClassWrapper() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
