#pragma once

// Calls of native methods with Variant arguments: each Variant is converted to the
// parameter's native type (a value that does not fit gives that conversion's fallback,
// never a call error), missing trailing arguments come from the method's default
// values, and a native result is turned back into a Variant.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <type_traits>
#include <utility>

/* Variant to native */

template <typename T, typename = void>
struct VariantCaster {
	// Every value type with a conversion operator on Variant: bool, integers of each
	// width, float, double, strings, names, paths, math types, RID, containers, packed arrays.
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return p_variant.operator T(); }
};

template <>
struct VariantCaster<Variant> {
	static _FORCE_INLINE_ const Variant &cast(const Variant &p_variant) { return p_variant; }
};

// Enumerations: the integer reading, its low 32 bits as the enumeration's value.
template <typename T>
struct VariantCaster<T, std::enable_if_t<std::is_enum_v<T>>> {
	static _FORCE_INLINE_ T cast(const Variant &p_variant) { return static_cast<T>(static_cast<int32_t>(p_variant.operator int64_t())); }
};

// Object pointers: only an object still registered in the object database, and only
// when it is of the parameter's class; a freed object is never handed over.
template <typename T>
struct VariantCaster<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ T *cast(const Variant &p_variant) { return Object::cast_to<std::remove_cv_t<T>>(p_variant.get_validated_object()); }
};

// References: the live object of the parameter's class, referenced; empty otherwise.
template <typename T>
struct VariantCaster<Ref<T>> {
	static _FORCE_INLINE_ Ref<T> cast(const Variant &p_variant) { return Ref<T>(p_variant); }
};

// Typed arrays: shared when typed the same way, else a new typed array that takes the
// elements through the element checks.
template <typename T>
struct VariantCaster<TypedArray<T>> {
	static _FORCE_INLINE_ TypedArray<T> cast(const Variant &p_variant) { return TypedArray<T>(p_variant.operator Array()); }
};

// Parameters taken by constant reference convert as their plain type.
template <typename P>
using VariantCasterFor = VariantCaster<std::remove_cv_t<std::remove_reference_t<P>>>;

/* Native to Variant */

template <typename T, typename = void>
struct VariantReturn {
	static _FORCE_INLINE_ Variant make(const T &p_value) { return Variant(p_value); }
};

template <typename T>
struct VariantReturn<T, std::enable_if_t<std::is_enum_v<T>>> {
	static _FORCE_INLINE_ Variant make(T p_value) { return Variant(int64_t(p_value)); }
};

template <typename T>
struct VariantReturn<T *, std::enable_if_t<std::is_base_of_v<Object, std::remove_cv_t<T>>>> {
	static _FORCE_INLINE_ Variant make(const T *p_value) { return Variant(static_cast<const Object *>(p_value)); }
};

template <typename T>
struct VariantReturn<Ref<T>> {
	static _FORCE_INLINE_ Variant make(const Ref<T> &p_value) { return p_value.operator Variant(); }
};

template <typename T>
struct VariantReturn<TypedArray<T>> {
	static _FORCE_INLINE_ Variant make(const TypedArray<T> &p_value) { return Variant(static_cast<const Array &>(p_value)); }
};

template <typename R>
using VariantReturnFor = VariantReturn<std::remove_cv_t<std::remove_reference_t<R>>>;

/* Calls */

// Converts the chosen values (one pointer per parameter, already in parameter order)
// straight into the call; only by-value and converted parameters make temporaries.
template <typename... P, typename F, size_t... Is>
_FORCE_INLINE_ decltype(auto) _call_with_converted_args(const F &p_func, const Variant *const *p_values, std::index_sequence<Is...>) {
	(void)p_values; // Unused for a method without parameters.
	return p_func(VariantCasterFor<P>::cast(*p_values[Is])...);
}

// Picks one value per parameter: the caller's argument i while there is one, else the
// default that belongs to parameter i (the defaults fill from the end). False, with
// call error 4 and the parameter count expected, when some parameter has neither.
template <int P_COUNT>
_FORCE_INLINE_ bool _choose_variant_args(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, const Variant **r_values, Callable::CallError &r_error) {
	const int default_count = p_defvals.size();
	if (P_COUNT - p_argcount > default_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = P_COUNT;
		return false;
	}
	for (int i = 0; i < P_COUNT; i++) {
		if (i < p_argcount) {
			r_values[i] = p_args[i];
		} else {
			r_values[i] = &p_defvals[default_count - P_COUNT + i];
		}
	}
	return true;
}

// Calls a method without a result with Variant arguments and the method's default
// values; extra arguments are ignored, too few for the defaults to cover fail with
// call error 4 and nothing is called.
template <typename T, typename... P>
void call_with_variant_arguments(T *p_instance, void (T::*p_method)(P...), const Variant **p_args, int p_argcount, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	r_error.error = Callable::CallError::CALL_OK;
	constexpr int P_COUNT = int(sizeof...(P));
	const Variant *values[P_COUNT + 1]; // +1 keeps the array non-empty.
	if (!_choose_variant_args<P_COUNT>(p_args, p_argcount, p_defvals, values, r_error)) {
		return;
	}
	_call_with_converted_args<P...>([&](auto &&...p_converted) { (p_instance->*p_method)(std::forward<decltype(p_converted)>(p_converted)...); }, values, std::index_sequence_for<P...>{});
}

// The const-method form (the binders of const methods without a result).
template <typename T, typename... P>
void call_with_variant_arguments(T *p_instance, void (T::*p_method)(P...) const, const Variant **p_args, int p_argcount, Callable::CallError &r_error, const Vector<Variant> &p_defvals) {
	r_error.error = Callable::CallError::CALL_OK;
	constexpr int P_COUNT = int(sizeof...(P));
	const Variant *values[P_COUNT + 1];
	if (!_choose_variant_args<P_COUNT>(p_args, p_argcount, p_defvals, values, r_error)) {
		return;
	}
	_call_with_converted_args<P...>([&](auto &&...p_converted) { (p_instance->*p_method)(std::forward<decltype(p_converted)>(p_converted)...); }, values, std::index_sequence_for<P...>{});
}

// Calls a member function or plain function with exactly the given converted arguments
// (the caller guarantees at least as many arguments as parameters) and stores a result,
// when there is one, in r_ret; a function without a result leaves r_ret untouched.
template <typename R, typename... P, typename F>
_FORCE_INLINE_ void _call_converted_store(const F &p_func, const Variant **p_args, Variant &r_ret) {
	if constexpr (std::is_void_v<R>) {
		_call_with_converted_args<P...>(p_func, p_args, std::index_sequence_for<P...>{});
		(void)r_ret;
	} else {
		r_ret = VariantReturnFor<R>::make(_call_with_converted_args<P...>(p_func, p_args, std::index_sequence_for<P...>{}));
	}
}

template <typename T, typename R, typename... P>
void call_with_variant_args_ret(T *p_instance, R (T::*p_method)(P...), const Variant **p_args, Variant &r_ret) {
	_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return (p_instance->*p_method)(std::forward<decltype(p_converted)>(p_converted)...); }, p_args, r_ret);
}

template <typename T, typename R, typename... P>
void call_with_variant_args_retc(const T *p_instance, R (T::*p_method)(P...) const, const Variant **p_args, Variant &r_ret) {
	_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return (p_instance->*p_method)(std::forward<decltype(p_converted)>(p_converted)...); }, p_args, r_ret);
}

template <typename R, typename... P>
void call_with_variant_args_static_ret(R (*p_function)(P...), const Variant **p_args, Variant &r_ret) {
	_call_converted_store<R, P...>([&](auto &&...p_converted) -> R { return p_function(std::forward<decltype(p_converted)>(p_converted)...); }, p_args, r_ret);
}
