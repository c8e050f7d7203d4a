#pragma once

// Method binders: the registry's description of one bound native method, and the
// three ways of calling it (Variant arguments, pre-checked Variants, raw pointers).
// The typed binders keep one class per signature: the member-function pointer is
// stored as a pointer to a member of Object, so the owning class is not part of
// the binder's type and only recorded in `instance_class`.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/binder_common.h"
#include "core/variant/type_info.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>
#include <utility>

class MethodBind {
	int method_id = 0;
	uint32_t hint_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName instance_class;
	Vector<Variant> default_arguments;
	int default_argument_count = 0;
	int argument_count = 0;

	bool static_method = false;
	bool const_method = false;
	bool returns_value = false;
	bool returns_raw_object = false;

	Variant::Type *argument_types = nullptr;

	// Ids are handed out in construction order from 0; registration is
	// single-threaded, the atomic only keeps a stray concurrent binder harmless.
	static inline std::atomic<int32_t> method_id_counter = 0;

protected:
	friend class ClassDB;

	// The answers every concrete binder gives. The base answers neutrally (no type,
	// an empty description, a refused fast call) so a hand-written binder only needs
	// `call`.
	virtual Variant::Type compute_argument_type(int p_argument) const;
	virtual PropertyInfo compute_argument_info(int p_argument) const;

	void _set_const(bool p_const) { const_method = p_const; }
	void _set_static(bool p_static) { static_method = p_static; }
	void _set_returns(bool p_returns) { returns_value = p_returns; }
	// Builds the type table from compute_argument_type: call once the binder has
	// its concrete type.
	void set_argument_count(int p_count);
	// For binders that build their table from their own records.
	void _set_argument_types(int p_count, Variant::Type *p_types);

public:
	_FORCE_INLINE_ const Vector<Variant> &get_default_arguments() const { return default_arguments; }
	_FORCE_INLINE_ int get_default_argument_count() const { return default_argument_count; }
	void set_default_arguments(const Vector<Variant> &p_defargs);
	bool has_default_argument(int p_arg) const;
	Variant get_default_argument(int p_arg) const;

	_FORCE_INLINE_ int get_argument_count() const { return argument_count; }
	// -1 for the return type; NIL outside the table.
	_FORCE_INLINE_ Variant::Type get_argument_type(int p_argument) const {
		if (argument_types == nullptr || p_argument < -1 || p_argument >= argument_count) {
			return Variant::NIL;
		}
		return argument_types[p_argument + 1];
	}
	_FORCE_INLINE_ const Variant::Type *get_argument_types() const { return argument_types; }
	_FORCE_INLINE_ int get_method_id() const { return method_id; }
	_FORCE_INLINE_ bool is_const() const { return const_method; }
	_FORCE_INLINE_ bool is_static() const { return static_method; }
	_FORCE_INLINE_ bool has_return() const { return returns_value; }
	virtual bool is_vararg() const { return false; }

	void set_returns_raw_object(bool p_returns) { returns_raw_object = p_returns; }
	_FORCE_INLINE_ bool returns_raw_object_pointer() const { return returns_raw_object; }

	void set_hint_flags(uint32_t p_hint) { hint_flags = p_hint; }
	uint32_t get_hint_flags() const;

	void set_name(const StringName &p_name) { name = p_name; }
	_FORCE_INLINE_ StringName get_name() const { return name; }
	void set_instance_class(const StringName &p_class) { instance_class = p_class; }
	_FORCE_INLINE_ StringName get_instance_class() const { return instance_class; }

	// Declared arguments only (0 .. count - 1); the return value through get_return_info.
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_info() const { return compute_argument_info(-1); }
	// The signature hash that tells apart methods of one name.
	uint32_t get_hash() const;

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const = 0;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const;

	// Used by the binder factories right after construction.
	void _setup(bool p_const, bool p_returns, bool p_static, int p_argument_count);

	MethodBind();
	virtual ~MethodBind();

	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};

/* Type descriptions of parameters and results */

template <typename T, typename = void>
struct _MBHasTypeInfo : std::false_type {};
template <typename T>
struct _MBHasTypeInfo<T, std::void_t<decltype(sizeof(GetTypeInfo<T>))>> : std::true_type {};

template <typename T>
struct _MBIsRef : std::false_type {};
template <typename T>
struct _MBIsRef<Ref<T>> : std::true_type {
	typedef T type;
};

template <typename T>
struct _MBIsTypedArray : std::false_type {};
template <typename T>
struct _MBIsTypedArray<TypedArray<T>> : std::true_type {};

template <typename T>
struct MethodBindTypeInfo {
	typedef std::remove_cv_t<std::remove_reference_t<T>> Plain;

	static PropertyInfo info() {
		if constexpr (std::is_same_v<Plain, Variant>) {
			return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
		} else if constexpr (std::is_pointer_v<Plain> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Plain>>>) {
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, std::remove_cv_t<std::remove_pointer_t<Plain>>::get_class_static());
		} else if constexpr (_MBIsRef<Plain>::value) {
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(_MBIsRef<Plain>::type::get_class_static()));
		} else if constexpr (std::is_same_v<Plain, ObjectID>) {
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_OBJECTID);
		} else if constexpr (std::is_same_v<Plain, Error>) {
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, StringName("Error"));
		} else if constexpr (_MBHasTypeInfo<Plain>::value) {
			return GetTypeInfo<Plain>::type_property_info();
		} else if constexpr (std::is_enum_v<Plain>) {
			// An enumeration without a registered description: an int of no named enum.
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM);
		} else {
			static_assert(_MBHasTypeInfo<Plain>::value, "No type description for this parameter type.");
			return PropertyInfo();
		}
	}

	static Variant::Type type() {
		if constexpr (std::is_same_v<Plain, Variant>) {
			return Variant::NIL;
		} else if constexpr ((std::is_pointer_v<Plain> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Plain>>>) || _MBIsRef<Plain>::value) {
			return Variant::OBJECT;
		} else if constexpr (std::is_same_v<Plain, ObjectID> || std::is_same_v<Plain, Error> || std::is_enum_v<Plain>) {
			return Variant::INT;
		} else {
			return GetTypeInfo<Plain>::VARIANT_TYPE;
		}
	}
};

/* Native values behind pointers (the pointer call form) */

template <typename T, typename = void>
struct PtrToArg {
	// Value types: the native value itself.
	static _FORCE_INLINE_ const T &convert(const void *p_ptr) { return *reinterpret_cast<const T *>(p_ptr); }
	static _FORCE_INLINE_ void encode(const T &p_value, void *p_ptr) { *reinterpret_cast<T *>(p_ptr) = p_value; }
};

template <>
struct PtrToArg<bool> {
	static _FORCE_INLINE_ bool convert(const void *p_ptr) { return *reinterpret_cast<const uint8_t *>(p_ptr) != 0; }
	static _FORCE_INLINE_ void encode(bool p_value, void *p_ptr) { *reinterpret_cast<uint8_t *>(p_ptr) = p_value ? 1 : 0; }
};

// Integers and enumerations travel as 64-bit integers.
template <typename T>
struct PtrToArg<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return static_cast<T>(*reinterpret_cast<const int64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(T p_value, void *p_ptr) { *reinterpret_cast<int64_t *>(p_ptr) = static_cast<int64_t>(p_value); }
};

template <typename T>
struct PtrToArg<T, std::enable_if_t<std::is_floating_point_v<T>>> {
	static _FORCE_INLINE_ T convert(const void *p_ptr) { return static_cast<T>(*reinterpret_cast<const double *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(T p_value, void *p_ptr) { *reinterpret_cast<double *>(p_ptr) = static_cast<double>(p_value); }
};

template <>
struct PtrToArg<ObjectID> {
	static _FORCE_INLINE_ ObjectID convert(const void *p_ptr) { return ObjectID(*reinterpret_cast<const uint64_t *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const ObjectID &p_value, void *p_ptr) { *reinterpret_cast<uint64_t *>(p_ptr) = uint64_t(p_value); }
};

template <typename T>
struct PtrToArg<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *convert(const void *p_ptr) { return p_ptr == nullptr ? nullptr : *reinterpret_cast<T *const *>(p_ptr); }
	static _FORCE_INLINE_ void encode(T *p_value, void *p_ptr) { *reinterpret_cast<T **>(p_ptr) = p_value; }
};

// References: the slot holds the object pointer of a Ref.
template <typename T>
struct PtrToArg<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> convert(const void *p_ptr) {
		if (p_ptr == nullptr) {
			return Ref<T>();
		}
		return Ref<T>(Object::cast_to<T>(*reinterpret_cast<Object *const *>(p_ptr)));
	}
	static _FORCE_INLINE_ void encode(const Ref<T> &p_value, void *p_ptr) {
		*reinterpret_cast<Ref<RefCounted> *>(p_ptr) = p_value;
	}
};

template <typename T>
struct PtrToArg<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> convert(const void *p_ptr) { return TypedArray<T>(*reinterpret_cast<const Array *>(p_ptr)); }
	static _FORCE_INLINE_ void encode(const TypedArray<T> &p_value, void *p_ptr) { *reinterpret_cast<Array *>(p_ptr) = p_value; }
};

template <typename P>
using PtrToArgFor = PtrToArg<std::remove_cv_t<std::remove_reference_t<P>>>;

/* Typed binders */

template <typename F, typename... P, size_t... Is>
_FORCE_INLINE_ decltype(auto) _mb_ptrcall_args(const F &p_func, const void **p_args, std::index_sequence<Is...>) {
	(void)p_args;
	return p_func(PtrToArgFor<P>::convert(p_args[Is])...);
}

// The shared body of the six families: CONST / STATIC pick the kind of callee and R
// (void for none) the result.
template <bool CONST, bool STATIC, typename R, typename... P>
class MethodBindTyped : public MethodBind {
public:
	typedef std::conditional_t<STATIC, R (*)(P...), std::conditional_t<CONST, R (Object::*)(P...) const, R (Object::*)(P...)>> Callee;

private:
	Callee method;

	static constexpr int ARG_COUNT = int(sizeof...(P));

	template <typename... Args>
	_FORCE_INLINE_ R _invoke(Object *p_object, Args &&...p_args) const {
		if constexpr (STATIC) {
			(void)p_object;
			return method(std::forward<Args>(p_args)...);
		} else {
			return (p_object->*method)(std::forward<Args>(p_args)...);
		}
	}

	template <size_t... Is>
	static PropertyInfo _arg_info(int p_arg, std::index_sequence<Is...>) {
		PropertyInfo info;
		((p_arg == int(Is) ? (void)(info = MethodBindTypeInfo<P>::info()) : (void)0), ...);
		return info;
	}

	template <size_t... Is>
	static Variant::Type _arg_type(int p_arg, std::index_sequence<Is...>) {
		Variant::Type type = Variant::NIL;
		((p_arg == int(Is) ? (void)(type = MethodBindTypeInfo<P>::type()) : (void)0), ...);
		return type;
	}

protected:
	virtual Variant::Type compute_argument_type(int p_argument) const override {
		if (p_argument >= 0 && p_argument < ARG_COUNT) {
			return _arg_type(p_argument, std::index_sequence_for<P...>{});
		}
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return MethodBindTypeInfo<R>::type();
		}
	}

	virtual PropertyInfo compute_argument_info(int p_argument) const override {
		if (p_argument >= 0 && p_argument < ARG_COUNT) {
			return _arg_info(p_argument, std::index_sequence_for<P...>{});
		}
		if constexpr (std::is_void_v<R>) {
			return PropertyInfo();
		} else {
			return MethodBindTypeInfo<R>::info();
		}
	}

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		Variant ret;
		const Variant *values[ARG_COUNT + 1]; // +1 keeps the array non-empty.
		if (!_choose_variant_args<ARG_COUNT>(p_args, p_arg_count, get_default_arguments(), values, r_error)) {
			// More parameters missing than the defaults cover: code 4, nothing called.
			return ret;
		}
		r_error.error = Callable::CallError::CALL_OK;
		_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return _invoke(p_object, std::forward<decltype(p_converted)>(p_converted)...); }, values, ret);
		return ret;
	}

	// The caller guarantees the argument types; the result replaces the return value.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		if constexpr (std::is_void_v<R>) {
			Variant unused;
			_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return _invoke(p_object, std::forward<decltype(p_converted)>(p_converted)...); }, p_args, unused);
		} else {
			if constexpr (std::is_same_v<std::remove_cv_t<std::remove_reference_t<R>>, Variant>) {
				_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return _invoke(p_object, std::forward<decltype(p_converted)>(p_converted)...); }, p_args, *r_ret);
			} else {
				Variant result;
				_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return _invoke(p_object, std::forward<decltype(p_converted)>(p_converted)...); }, p_args, result);
				*r_ret = result;
			}
		}
	}

	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		auto invoker = [&](auto &&...p_converted) -> R { return _invoke(p_object, std::forward<decltype(p_converted)>(p_converted)...); };
		if constexpr (std::is_void_v<R>) {
			(void)r_ret;
			_mb_ptrcall_args<decltype(invoker), P...>(invoker, p_args, std::index_sequence_for<P...>{});
		} else {
			PtrToArgFor<R>::encode(_mb_ptrcall_args<decltype(invoker), P...>(invoker, p_args, std::index_sequence_for<P...>{}), r_ret);
		}
	}

	explicit MethodBindTyped(Callee p_method) :
			method(p_method) {}
};

template <typename... P>
using MethodBindT = MethodBindTyped<false, false, void, P...>;
template <typename... P>
using MethodBindTC = MethodBindTyped<true, false, void, P...>;
template <typename R, typename... P>
using MethodBindTR = MethodBindTyped<false, false, R, P...>;
template <typename R, typename... P>
using MethodBindTRC = MethodBindTyped<true, false, R, P...>;
template <typename... P>
using MethodBindTS = MethodBindTyped<false, true, void, P...>;
template <typename R, typename... P>
using MethodBindTRS = MethodBindTyped<false, true, R, P...>;

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...)) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to Object classes.");
	MethodBind *bind = memnew(MethodBindT<P...>(static_cast<void (Object::*)(P...)>(p_method)));
	bind->_setup(false, false, false, int(sizeof...(P)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename... P>
MethodBind *create_method_bind(void (T::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to Object classes.");
	MethodBind *bind = memnew(MethodBindTC<P...>(static_cast<void (Object::*)(P...) const>(p_method)));
	bind->_setup(true, false, false, int(sizeof...(P)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to Object classes.");
	typedef MethodBindTR<R, P...> Bind;
	MethodBind *bind = memnew(Bind(static_cast<R (Object::*)(P...)>(p_method)));
	bind->_setup(false, true, false, int(sizeof...(P)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	static_assert(std::is_base_of_v<Object, T>, "Bound methods belong to Object classes.");
	typedef MethodBindTRC<R, P...> Bind;
	MethodBind *bind = memnew(Bind(static_cast<R (Object::*)(P...) const>(p_method)));
	bind->_setup(true, true, false, int(sizeof...(P)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename... P>
MethodBind *create_static_method_bind(void (*p_function)(P...)) {
	MethodBind *bind = memnew(MethodBindTS<P...>(p_function));
	bind->_setup(false, false, true, int(sizeof...(P)));
	return bind;
}

template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
	typedef MethodBindTRS<R, P...> Bind;
	MethodBind *bind = memnew(Bind(p_function));
	bind->_setup(false, true, true, int(sizeof...(P)));
	return bind;
}

/* Vararg binders */

// Reports a typed fast call on a vararg binder (the binder can't describe fixed slots).
void _method_bind_vararg_refused(const char *p_function, const char *p_message);

template <typename Derived, typename T, typename R, bool RETURNS>
class MethodBindVarArgBase : public MethodBind {
protected:
	typedef std::conditional_t<RETURNS, R, void> Result;
	Result (T::*method)(const Variant **, int, Callable::CallError &);
	MethodInfo method_info;

	static PropertyInfo _return_info() {
		if constexpr (!RETURNS) {
			return PropertyInfo();
		} else if constexpr (std::is_same_v<R, Variant>) {
			return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
		} else {
			return MethodBindTypeInfo<R>::info();
		}
	}

public:
	virtual PropertyInfo compute_argument_info(int p_argument) const override {
		if (p_argument < 0) {
			return _return_info();
		}
		if (p_argument < method_info.args.size()) {
			return method_info.args[p_argument];
		}
		return PropertyInfo(Variant::NIL, "arg_" + String::num_int64(p_argument), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}

	virtual Variant::Type compute_argument_type(int p_argument) const override {
		return compute_argument_info(p_argument).type;
	}

	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		(void)p_object;
		(void)p_args;
		(void)r_ret;
		_method_bind_vararg_refused("validated_call", "Validated call can't be used with vararg methods. This is a bug.");
	}

	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		(void)p_object;
		(void)p_args;
		(void)r_ret;
		_method_bind_vararg_refused("ptrcall", "ptrcall can't be used with vararg methods. This is a bug.");
	}

	virtual bool is_vararg() const override { return true; }

	const MethodInfo &get_method_info() const { return method_info; }

	MethodBindVarArgBase(Result (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_method_info, bool p_return_nil_is_variant) :
			method(p_method),
			method_info(p_method_info) {
		const int count = method_info.args.size();
		Variant::Type *types = memnew_arr(Variant::Type, count + 1);
		if (types != nullptr) {
			types[0] = _return_info().type;
			for (int i = 0; i < count; i++) {
				types[i + 1] = method_info.args[i].type;
			}
		}
		_set_argument_types(count, types);
		if (p_return_nil_is_variant) {
			method_info.return_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		_set_returns(RETURNS);
		set_instance_class(T::get_class_static());
	}
};

template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false> {
	typedef MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false> Base;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		(static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error);
		return Variant();
	}

	MethodBindVarArgT(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) :
			Base(p_method, p_info, p_return_nil_is_variant) {}
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true> {
	typedef MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true> Base;

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		if constexpr (std::is_enum_v<R>) {
			return Variant(int64_t((static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error)));
		} else {
			return Variant((static_cast<T *>(p_object)->*Base::method)(p_args, p_arg_count, r_error));
		}
	}

	MethodBindVarArgTR(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) :
			Base(p_method, p_info, p_return_nil_is_variant) {}
};

template <typename T>
MethodBind *create_vararg_method_bind(void (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	return memnew(MethodBindVarArgT<T>(p_method, p_info, p_return_nil_is_variant));
}

template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	typedef MethodBindVarArgTR<T, R> Bind;
	return memnew(Bind(p_method, p_info, p_return_nil_is_variant));
}
