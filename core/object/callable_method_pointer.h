#pragma once

// Callables made from engine member functions and plain functions, without registering
// anything in the class registry. A method callable keeps the target's raw pointer and
// its ObjectID but not the target itself: every call first asks the object database
// whether the id still names a live object.

#include "core/object/object.h"
#include "core/variant/binder_common.h"
#include "core/variant/callable.h"

#include <type_traits>

// One hash, one equality and one ordering for the whole family, over the raw words of
// each callable's bound data, so callables of different template instances compare.
class CallableCustomMethodPointerBase : public CallableCustom {
	uint32_t *comparison_words = nullptr;
	uint32_t comparison_word_count = 0;
	uint32_t hash_value = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

protected:
	// Called once by each maker, after the bound data is filled in.
	void _setup(uint32_t *p_base_ptr, uint32_t p_byte_size);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc equal_function() const override;
	CompareLessFunc less_function() const override;
	StringName get_method() const override;
};

// Checks the argument count before converting: the conversions read exactly one
// argument per parameter, so a shorter list is refused with call error 4.
_FORCE_INLINE_ bool _method_pointer_check_argcount(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
	if (p_argcount < p_expected) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = p_expected;
		return false;
	}
	return true;
}

template <typename T, typename R, typename... P>
class CallableCustomMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		R (T::*method)(P...);
	} data;
	static_assert(sizeof(Data) % 4 == 0, "The comparison words cover the whole record.");

public:
	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return ObjectID(data.object_id);
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return sizeof...(P);
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), "Invalid Object id '" + String::num_uint64(data.object_id) + "', can't call method.");
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_method_pointer_check_argcount(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		// The stored pointer, not the looked-up one: both name the same live object.
		call_with_variant_args_ret(data.instance, data.method, p_arguments, r_return_value);
	}

	CallableCustomMethodPointer(T *p_instance, R (T::*p_method)(P...)) {
		memset(&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.method = p_method;
		data.object_id = uint64_t(p_instance->get_instance_id());
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

template <typename T, typename R, typename... P>
class CallableCustomMethodPointerC : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		R (T::*method)(P...) const;
	} data;
	static_assert(sizeof(Data) % 4 == 0, "The comparison words cover the whole record.");

public:
	ObjectID get_object() const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return ObjectID();
		}
		return ObjectID(data.object_id);
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return sizeof...(P);
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), "Invalid Object id '" + String::num_uint64(data.object_id) + "', can't call method.");
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_method_pointer_check_argcount(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		call_with_variant_args_retc(static_cast<const T *>(data.instance), data.method, p_arguments, r_return_value);
	}

	CallableCustomMethodPointerC(T *p_instance, R (T::*p_method)(P...) const) {
		memset(&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.method = p_method;
		data.object_id = uint64_t(p_instance->get_instance_id());
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
	struct Data {
		R (*function)(P...);
	} data;
	static_assert(sizeof(Data) % 4 == 0, "The comparison words cover the whole record.");

public:
	bool is_valid() const override {
		return true;
	}

	ObjectID get_object() const override {
		return ObjectID();
	}

	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return sizeof...(P);
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_method_pointer_check_argcount(p_argcount, int(sizeof...(P)), r_call_error)) {
			return;
		}
		call_with_variant_args_static_ret(data.function, p_arguments, r_return_value);
	}

	CallableCustomStaticMethodPointer(R (*p_function)(P...)) {
		memset(&data, 0, sizeof(Data));
		data.function = p_function;
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

// T, R and P... come from the member-function pointer (so an instance of a derived class
// binds a base-class method). The instance must be a live object; a null one is refused.
template <typename T, typename R, typename... P>
Callable make_method_callable(std::type_identity_t<T> *p_instance, R (T::*p_method)(P...)) {
	// No object to read an identifier from: nothing to call.
	ERR_FAIL_NULL_V(p_instance, Callable());
	typedef CallableCustomMethodPointer<T, R, P...> CCMP;
	CCMP *ccmp = memnew(CCMP(p_instance, p_method));
	return Callable(ccmp);
}

template <typename T, typename R, typename... P>
Callable make_method_callable(std::type_identity_t<T> *p_instance, R (T::*p_method)(P...) const) {
	// No object to read an identifier from: nothing to call.
	ERR_FAIL_NULL_V(p_instance, Callable());
	typedef CallableCustomMethodPointerC<T, R, P...> CCMP;
	CCMP *ccmp = memnew(CCMP(p_instance, p_method));
	return Callable(ccmp);
}

template <typename R, typename... P>
Callable make_static_method_callable(R (*p_function)(P...)) {
	typedef CallableCustomStaticMethodPointer<R, P...> CCMP;
	CCMP *ccmp = memnew(CCMP(p_function));
	return Callable(ccmp);
}

// The short forms engine code writes: callable_mp(this, &Class::method).
#define callable_mp(I, M) make_method_callable(I, M)
#define callable_mp_static(M) make_static_method_callable(M)
