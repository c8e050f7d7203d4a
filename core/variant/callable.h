#pragma once

// Callable: something that can be called — a named method of an object (standard), a custom
// callable object (bound/unbound arguments, method pointers, lambdas), or nothing (null).
// Signal: one signal of one object, as a value. Both are two words and live inline in a Variant.

#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"

#include <atomic>

class Array;
class Object;
class Variant;
class CallableCustom;

class Callable {
	alignas(8) StringName method;
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

public:
	struct CallError {
		enum Error {
			CALL_OK,
			CALL_ERROR_INVALID_METHOD,
			CALL_ERROR_INVALID_ARGUMENT, // `argument` is the index, `expected` the Variant type.
			CALL_ERROR_TOO_MANY_ARGUMENTS, // `expected` is the number of arguments.
			CALL_ERROR_TOO_FEW_ARGUMENTS, // `expected` is the number of arguments.
			CALL_ERROR_INSTANCE_IS_NULL,
			CALL_ERROR_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		int argument = 0;
		int expected = 0;
	};

	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	Variant callv(const Array &p_arguments) const;

	template <typename... VarArgs>
	void call_deferred(VarArgs... p_args) const;

	template <typename... VarArgs>
	Variant call(VarArgs... p_args) const;

	Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	_FORCE_INLINE_ bool is_null() const {
		return method == StringName() && object == 0;
	}
	_FORCE_INLINE_ bool is_custom() const {
		return method == StringName() && custom != nullptr;
	}
	_FORCE_INLINE_ bool is_standard() const {
		return method != StringName();
	}
	bool is_valid() const;

	template <typename... VarArgs>
	Callable bind(VarArgs... p_args) const;
	Callable bindv(const Array &p_arguments) const;
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	Callable unbind(int p_argcount) const;

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	void get_bound_arguments_ref(Vector<Variant> &r_arguments) const; // Internal engine use, the exposed one is below.
	Array get_bound_arguments() const;
	int get_unbound_arguments_count() const;

	uint32_t hash() const;

	// The callable that signal connections are recorded under: bound and unbound callables count as their inner one.
	const Callable *comparison_base() const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	bool operator<(const Callable &p_callable) const;

	void operator=(const Callable &p_callable);

	operator String() const;

	static Callable create(const Variant &p_variant, const StringName &p_method);

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

// The interface of every custom callable. Counted by the Callables that hold it.
class CallableCustom {
	friend class Callable;
	std::atomic<uint32_t> ref_count{ 1 };
	bool referenced = false;

	// Increments unless the count already reached zero (the object is being destroyed).
	bool _ref();
	// Decrements; true when the count reached zero.
	bool _unref();

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	// All objects of one kind answer the same functions; their identity tells kinds apart.
	virtual CompareEqualFunc equal_function() const = 0;
	virtual CompareLessFunc less_function() const = 0;
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *comparison_base() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom() {}
	virtual ~CallableCustom() {}
};

class Signal {
	alignas(8) StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const {
		return object.is_null() && name == StringName();
	}
	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_name() const;

	bool operator==(const Signal &p_signal) const;
	bool operator!=(const Signal &p_signal) const;
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	Error emit(const Variant **p_arguments, int p_argcount) const;
	Error connect(const Callable &p_callable, uint32_t p_flags = 0) const;
	void disconnect(const Callable &p_callable) const;
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;

	Array get_connections() const;
	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

// The two-argument predicate that the custom sorts and searches of Array build over a Callable.
struct CallableSortPredicate {
	const Callable *func = nullptr;

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};

// The variadic deferred call needs the complete Variant; the dependent parameter V defers
// that need to the point of use, where variant.h is included.
template <typename V, typename... VarArgs>
void _callable_call_deferred(const Callable &p_callable, VarArgs... p_args) {
	V args[sizeof...(p_args) + 1] = { p_args..., V() }; // +1 keeps the array non-empty.
	const V *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	p_callable.call_deferredp(sizeof...(p_args) == 0 ? nullptr : argptrs, int(sizeof...(p_args)));
}

template <typename... VarArgs>
void Callable::call_deferred(VarArgs... p_args) const {
	_callable_call_deferred<Variant>(*this, p_args...);
}
