#pragma once

// The built-in method table of the value types and the machinery that fills it.
// Every method is one record holding three entry points made from one generic
// invoker per signature (the bound operation is a template argument, so each call
// form compiles down to a direct call):
// - call: Variant arguments, converted to the declared types, defaults filled in;
// - validated_call: Variants already of the declared types, read from their payload;
// - ptrcall: raw typed values behind untyped pointers.
//
// Registration (inside the register_*_builtin_methods() steps):
//   bind_method(Vector2, length, sarray(), varray());
//   bind_methodv(String, "find", static_cast<int (String::*)(const String &, int) const>(&String::find), sarray(), varray(0));
// A method name may be given bare (find) or quoted ("find").
// The binding macros take the plain names bind_method, bind_function...: include this
// header only where built-in methods are registered, never beside ClassDB::bind_method.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/binder_common.h"
#include "core/variant/type_info.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

struct BuiltinMethodInfo {
	void (*call)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedBuiltInMethod validated_call = nullptr;
	Variant::PTRBuiltInMethod ptrcall = nullptr;

	Vector<Variant> default_arguments;
	Vector<String> argument_names;

	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	Variant::Type (*get_argument_type)(int p_arg) = nullptr;

	// The description that method listings hand out.
	MethodInfo get_method_info(const StringName &p_name) const;
	MethodInfo to_method_info(const StringName &p_name) const { return get_method_info(p_name); }
};

// The four per-type tables (VARIANT_MAX entries each while registered, null otherwise).
struct VariantBuiltinConstantData {
	HashMap<StringName, int64_t> integer_values; // Nothing fills it; the lookups still read it first.
	HashMap<StringName, Variant> variant_values;
};

struct VariantBuiltinEnumData {
	HashMap<StringName, HashMap<StringName, int32_t>> enums;
	HashMap<StringName, StringName> enum_of_value;
};

extern AHashMap<StringName, BuiltinMethodInfo> *builtin_method_info;
extern List<StringName> *builtin_method_names;
extern VariantBuiltinConstantData *builtin_constants;
extern VariantBuiltinEnumData *builtin_enums;

void add_type_constant(Variant::Type p_type, const StringName &p_constant_name, const Variant &p_constant_value);
void add_type_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration_name, int32_t p_enum_value);

// The registration steps, run in this order by register_builtin_methods().
void register_string_builtin_methods();
void register_math_builtin_methods();
void register_misc_builtin_methods();
void register_array_builtin_methods();
void register_builtin_constants();

/* Argument lists */

template <typename... VarArgs>
Vector<String> sarray(VarArgs... p_args) {
	Vector<String> ret;
	(ret.push_back(String(p_args)), ...);
	return ret;
}

template <typename... VarArgs>
Vector<Variant> varray(VarArgs... p_args) {
	Vector<Variant> ret;
	(ret.push_back(Variant(p_args)), ...);
	return ret;
}

/* Types of values */

template <typename T>
using _VCPlain = std::remove_cv_t<std::remove_reference_t<T>>;

template <typename T>
struct _VCIsTypedArray : std::false_type {};
template <typename T>
struct _VCIsTypedArray<TypedArray<T>> : std::true_type {};

template <typename T>
constexpr bool _vc_is_object_ptr() {
	if constexpr (std::is_pointer_v<T>) {
		return std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;
	} else {
		return false;
	}
}

// The Variant type a native parameter or result is declared as.
template <typename TArg>
constexpr Variant::Type _vc_type_of() {
	using T = _VCPlain<TArg>;
	if constexpr (std::is_same_v<T, Variant>) {
		return Variant::NIL;
	} else if constexpr (std::is_same_v<T, bool>) {
		return Variant::BOOL;
	} else if constexpr (std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, ObjectID>) {
		return Variant::INT;
	} else if constexpr (std::is_floating_point_v<T>) {
		return Variant::FLOAT;
	} else if constexpr (_vc_is_object_ptr<T>()) {
		return Variant::OBJECT;
	} else if constexpr (_VCIsTypedArray<T>::value) {
		return Variant::ARRAY;
	} else {
		return GetTypeInfo<T>::VARIANT_TYPE;
	}
}

// Where a value of the storage type T lives inside a Variant of its type.
template <typename T>
struct _VCPayload;

#define VC_PAYLOAD(m_type, m_getter)                                                                 \
	template <>                                                                                      \
	struct _VCPayload<m_type> {                                                                      \
		static _FORCE_INLINE_ m_type *ptr(Variant *v) { return VariantInternal::m_getter(v); }       \
		static _FORCE_INLINE_ const m_type *ptr(const Variant *v) { return VariantInternal::m_getter(v); } \
	};

VC_PAYLOAD(String, get_string)
VC_PAYLOAD(Vector2, get_vector2)
VC_PAYLOAD(Vector2i, get_vector2i)
VC_PAYLOAD(Rect2, get_rect2)
VC_PAYLOAD(Rect2i, get_rect2i)
VC_PAYLOAD(Vector3, get_vector3)
VC_PAYLOAD(Vector3i, get_vector3i)
VC_PAYLOAD(Transform2D, get_transform2d)
VC_PAYLOAD(Vector4, get_vector4)
VC_PAYLOAD(Vector4i, get_vector4i)
VC_PAYLOAD(Plane, get_plane)
VC_PAYLOAD(Quaternion, get_quaternion)
VC_PAYLOAD(::AABB, get_aabb)
VC_PAYLOAD(Basis, get_basis)
VC_PAYLOAD(Transform3D, get_transform)
VC_PAYLOAD(Projection, get_projection)
VC_PAYLOAD(Color, get_color)
VC_PAYLOAD(StringName, get_string_name)
VC_PAYLOAD(NodePath, get_node_path)
VC_PAYLOAD(::RID, get_rid)
VC_PAYLOAD(Callable, get_callable)
VC_PAYLOAD(Signal, get_signal)
VC_PAYLOAD(Dictionary, get_dictionary)
VC_PAYLOAD(Array, get_array)
VC_PAYLOAD(PackedByteArray, get_byte_array)
VC_PAYLOAD(PackedInt32Array, get_int32_array)
VC_PAYLOAD(PackedInt64Array, get_int64_array)
VC_PAYLOAD(PackedFloat32Array, get_float32_array)
VC_PAYLOAD(PackedFloat64Array, get_float64_array)
VC_PAYLOAD(PackedStringArray, get_string_array)
VC_PAYLOAD(PackedVector2Array, get_vector2_array)
VC_PAYLOAD(PackedVector3Array, get_vector3_array)
VC_PAYLOAD(PackedColorArray, get_color_array)
VC_PAYLOAD(PackedVector4Array, get_vector4_array)

#undef VC_PAYLOAD

// Validated form: an argument read straight from its Variant's payload.
template <typename TArg>
_FORCE_INLINE_ decltype(auto) _vc_validated_arg(const Variant *p_arg) {
	using T = _VCPlain<TArg>;
	if constexpr (std::is_same_v<T, Variant>) {
		return *p_arg;
	} else if constexpr (std::is_same_v<T, bool>) {
		return *VariantInternal::get_bool(p_arg);
	} else if constexpr (std::is_same_v<T, ObjectID>) {
		return ObjectID(uint64_t(*VariantInternal::get_int(p_arg)));
	} else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
		return static_cast<T>(*VariantInternal::get_int(p_arg));
	} else if constexpr (std::is_floating_point_v<T>) {
		return static_cast<T>(*VariantInternal::get_float(p_arg));
	} else if constexpr (_vc_is_object_ptr<T>()) {
		using O = std::remove_cv_t<std::remove_pointer_t<T>>;
		return Object::cast_to<O>(const_cast<Object *>(VariantInternal::get_object(p_arg)));
	} else if constexpr (_VCIsTypedArray<T>::value) {
		return T(*VariantInternal::get_array(p_arg));
	} else {
		return static_cast<const T &>(*_VCPayload<T>::ptr(p_arg));
	}
}

// Validated form: a result assigned into the payload of a Variant already of its type.
template <typename TRet, typename V>
_FORCE_INLINE_ void _vc_validated_ret(Variant *r_ret, V &&p_value) {
	using T = _VCPlain<TRet>;
	if constexpr (std::is_same_v<T, Variant>) {
		*r_ret = std::forward<V>(p_value);
	} else if constexpr (std::is_same_v<T, bool>) {
		*VariantInternal::get_bool(r_ret) = p_value;
	} else if constexpr (std::is_same_v<T, ObjectID>) {
		*VariantInternal::get_int(r_ret) = int64_t(uint64_t(p_value));
	} else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
		*VariantInternal::get_int(r_ret) = static_cast<int64_t>(p_value);
	} else if constexpr (std::is_floating_point_v<T>) {
		*VariantInternal::get_float(r_ret) = static_cast<double>(p_value);
	} else if constexpr (_vc_is_object_ptr<T>()) {
		VariantInternal::object_assign(r_ret, static_cast<const Object *>(p_value));
	} else if constexpr (_VCIsTypedArray<T>::value) {
		*VariantInternal::get_array(r_ret) = p_value;
	} else {
		*_VCPayload<T>::ptr(r_ret) = std::forward<V>(p_value);
	}
}

// Variant form: a result wrapped in a new Variant of the return type.
template <typename TRet, typename V>
_FORCE_INLINE_ Variant _vc_make_variant(V &&p_value) {
	using T = _VCPlain<TRet>;
	if constexpr (std::is_same_v<T, Variant>) {
		return Variant(std::forward<V>(p_value));
	} else if constexpr (std::is_same_v<T, bool>) {
		return Variant(bool(p_value));
	} else if constexpr (std::is_same_v<T, ObjectID>) {
		return Variant(p_value);
	} else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
		return Variant(static_cast<int64_t>(p_value));
	} else if constexpr (std::is_floating_point_v<T>) {
		return Variant(static_cast<double>(p_value));
	} else {
		return VariantReturnFor<T>::make(p_value);
	}
}

/* The generic invoker */

enum class BuiltinCallee {
	MEMBER, // R (T::*)(P...) [const]
	FUNCTION, // R (*)(T *p_self, P...)
	STATIC, // R (*)(P...)
};

template <typename T, auto F, BuiltinCallee KIND, bool CONST, typename R, typename... P>
struct BuiltinMethodInvoker {
	typedef T BaseType;
	static constexpr int ARG_COUNT = int(sizeof...(P));
	static constexpr bool IS_CONST = CONST && KIND != BuiltinCallee::STATIC;
	static constexpr bool IS_STATIC = KIND == BuiltinCallee::STATIC;
	static constexpr bool HAS_RETURN = !std::is_void_v<R>;
	static constexpr bool IS_VARARG = false;

	static _FORCE_INLINE_ Variant::Type get_base_type() { return _vc_type_of<T>(); }
	static Variant::Type get_return_type() {
		if constexpr (HAS_RETURN) {
			return _vc_type_of<R>();
		} else {
			return Variant::NIL;
		}
	}

	template <typename... A>
	static _FORCE_INLINE_ R invoke(T *p_self, A &&...p_args) {
		if constexpr (KIND == BuiltinCallee::MEMBER) {
			return (p_self->*F)(std::forward<A>(p_args)...);
		} else if constexpr (KIND == BuiltinCallee::FUNCTION) {
			return F(p_self, std::forward<A>(p_args)...);
		} else {
			(void)p_self;
			return F(std::forward<A>(p_args)...);
		}
	}

	static _FORCE_INLINE_ T *_base(Variant *p_base) {
		if constexpr (KIND == BuiltinCallee::STATIC) {
			(void)p_base;
			return nullptr;
		} else {
			return _VCPayload<T>::ptr(p_base);
		}
	}

	// Integer parameters of every width read the 64-bit integer first and keep its low
	// bits, so a float argument beyond 32 bits wraps like an int argument would.
	template <typename A>
	static _FORCE_INLINE_ decltype(auto) _arg(const Variant &p_value) {
		using Plain = std::remove_cv_t<std::remove_reference_t<A>>;
		if constexpr (std::is_integral_v<Plain> && !std::is_same_v<Plain, bool> && !std::is_same_v<Plain, int64_t>) {
			return static_cast<Plain>(p_value.operator int64_t());
		} else {
			return VariantCasterFor<A>::cast(p_value);
		}
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _call(Variant *p_base, const Variant *const *p_values, Variant &r_ret, std::index_sequence<Is...>) {
		(void)p_values;
		T *self = _base(p_base);
		if constexpr (HAS_RETURN) {
			r_ret = _vc_make_variant<R>(invoke(self, _arg<P>(*p_values[Is])...));
		} else {
			invoke(self, _arg<P>(*p_values[Is])...);
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (!HAS_RETURN) {
			r_ret.clear();
		}
		r_error.error = Callable::CallError::CALL_OK;
		const Variant *values[ARG_COUNT + 1]; // +1 keeps the array non-empty.
		if constexpr (ARG_COUNT > 0) {
			if (likely(p_argcount >= ARG_COUNT)) {
				for (int i = 0; i < ARG_COUNT; i++) {
					values[i] = p_args[i];
				}
			} else if (!_choose_variant_args<ARG_COUNT>(p_args, p_argcount, p_defvals, values, r_error)) {
				return;
			}
		} else {
			(void)p_args;
			(void)p_argcount;
			(void)p_defvals;
		}
		_call(p_base, values, r_ret, std::index_sequence_for<P...>{});
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _validated(Variant *p_base, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) {
		(void)p_args;
		T *self = _base(p_base);
		if constexpr (HAS_RETURN) {
			_vc_validated_ret<R>(r_ret, invoke(self, _vc_validated_arg<P>(p_args[Is])...));
		} else {
			(void)r_ret;
			invoke(self, _vc_validated_arg<P>(p_args[Is])...);
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		(void)p_argcount;
		_validated(p_base, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	template <size_t... Is>
	static _FORCE_INLINE_ void _ptr(void *p_base, const void **p_args, void *r_ret, std::index_sequence<Is...>) {
		(void)p_args;
		T *self = static_cast<T *>(p_base);
		if constexpr (HAS_RETURN) {
			PtrToArgFor<R>::encode(invoke(self, PtrToArgFor<P>::convert(p_args[Is])...), r_ret);
		} else {
			(void)r_ret;
			invoke(self, PtrToArgFor<P>::convert(p_args[Is])...);
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		(void)p_argcount;
		_ptr(p_base, p_args, r_ret, std::index_sequence_for<P...>{});
	}

	static Variant::Type get_argument_type(int p_arg) {
		if constexpr (ARG_COUNT > 0) {
			static constexpr Variant::Type types[ARG_COUNT] = { _vc_type_of<P>()... };
			if (p_arg >= 0 && p_arg < ARG_COUNT) {
				return types[p_arg];
			}
		}
		(void)p_arg;
		return Variant::NIL;
	}
};

// Picks the invoker from the shape of the bound function.
template <typename T, auto F, BuiltinCallee KIND, bool FUNC_CONST, typename Sig>
struct _VCInvokerFor;

template <typename T, auto F, typename C, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...)> {
	typedef BuiltinMethodInvoker<T, F, BuiltinCallee::MEMBER, false, R, P...> type;
};
template <typename T, auto F, typename C, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...) const> {
	typedef BuiltinMethodInvoker<T, F, BuiltinCallee::MEMBER, true, R, P...> type;
};
template <typename T, auto F, bool FUNC_CONST, typename R, typename S, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::FUNCTION, FUNC_CONST, R (*)(S *, P...)> {
	typedef BuiltinMethodInvoker<T, F, BuiltinCallee::FUNCTION, FUNC_CONST, R, P...> type;
};
template <typename T, auto F, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::STATIC, false, R (*)(P...)> {
	typedef BuiltinMethodInvoker<T, F, BuiltinCallee::STATIC, false, R, P...> type;
};

// noexcept makes no difference to a call.
template <typename T, auto F, typename C, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...) noexcept> : _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...)> {};
template <typename T, auto F, typename C, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...) const noexcept> : _VCInvokerFor<T, F, BuiltinCallee::MEMBER, false, R (C::*)(P...) const> {};
template <typename T, auto F, bool FUNC_CONST, typename R, typename S, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::FUNCTION, FUNC_CONST, R (*)(S *, P...) noexcept> : _VCInvokerFor<T, F, BuiltinCallee::FUNCTION, FUNC_CONST, R (*)(S *, P...)> {};
template <typename T, auto F, typename R, typename... P>
struct _VCInvokerFor<T, F, BuiltinCallee::STATIC, false, R (*)(P...) noexcept> : _VCInvokerFor<T, F, BuiltinCallee::STATIC, false, R (*)(P...)> {};

template <typename T, auto F, BuiltinCallee KIND, bool FUNC_CONST = false>
using BuiltinMethodFor = typename _VCInvokerFor<T, F, KIND, FUNC_CONST, decltype(F)>::type;

/* Variable-argument methods */

typedef void (*BuiltinVarargFunction)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);

// Writes a Variant result as the raw value of p_type (converted first) for the pointer form.
void _vc_encode_ptr_result(const Variant &p_value, Variant::Type p_type, void *r_ret);
// Wraps a raw base value of p_type in a Variant for the pointer form.
Variant _vc_decode_ptr_base(const void *p_base, Variant::Type p_type);

template <typename T, BuiltinVarargFunction F, bool HAS_RET, Variant::Type RET, int FIXED, Variant::Type FIXED_TYPE>
struct BuiltinVarargInvoker {
	typedef T BaseType;
	static constexpr int ARG_COUNT = FIXED;
	static constexpr bool IS_CONST = true;
	static constexpr bool IS_STATIC = false;
	static constexpr bool HAS_RETURN = HAS_RET;
	static constexpr bool IS_VARARG = true;

	static _FORCE_INLINE_ Variant::Type get_base_type() { return _vc_type_of<T>(); }
	static Variant::Type get_return_type() { return RET; }

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		(void)p_defvals;
		F(p_base, p_args, p_argcount, r_ret, r_error);
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError ce;
		F(p_base, p_args, p_argcount, *r_ret, ce);
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		LocalVector<Variant> args;
		LocalVector<const Variant *> argptrs;
		if (p_argcount > 0) {
			args.resize(p_argcount);
			argptrs.resize(p_argcount);
			for (int i = 0; i < p_argcount; i++) {
				args[i] = *static_cast<const Variant *>(p_args[i]);
				argptrs[i] = &args[i];
			}
		}
		Variant base = _vc_decode_ptr_base(p_base, get_base_type());
		Variant ret;
		Callable::CallError ce;
		F(&base, p_argcount > 0 ? argptrs.ptr() : nullptr, p_argcount, ret, ce);
		if constexpr (HAS_RET) {
			_vc_encode_ptr_result(ret, RET, r_ret);
		} else {
			(void)r_ret;
		}
	}

	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return FIXED > 0 ? FIXED_TYPE : Variant::NIL;
	}
};

/* Registration */

// Reduces a method name given to a binding macro to the name itself ("find" or find -> find).
String _vc_method_name(const char *p_stringified);
// The report of a second registration of one name (the first one stays).
void _vc_report_duplicate();

template <typename M>
void register_builtin_method(const char *p_stringified_name, const Vector<String> &p_argnames, const Vector<Variant> &p_def_args) {
	const StringName name = StringName(_vc_method_name(p_stringified_name));
	const Variant::Type type = M::get_base_type();

	if (unlikely(builtin_method_info[type].has(name))) {
		_vc_report_duplicate();
		return;
	}

	BuiltinMethodInfo imi;
	imi.call = M::call;
	imi.validated_call = M::validated_call;
	imi.ptrcall = M::ptrcall;
	imi.default_arguments = p_def_args;
	imi.argument_names = p_argnames;
	imi.is_const = M::IS_CONST;
	imi.is_static = M::IS_STATIC;
	imi.has_return_type = M::HAS_RETURN;
	imi.is_vararg = M::IS_VARARG;
	imi.return_type = M::get_return_type();
	imi.argument_count = M::ARG_COUNT;
	imi.get_argument_type = M::get_argument_type;

	builtin_method_info[type].insert(name, imi);
	builtin_method_names[type].push_back(name);
}


#define bind_method(m_type, m_method, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, &m_type::m_method, BuiltinCallee::MEMBER>>(#m_method, m_arg_names, m_default_args)

#define bind_methodv(m_type, m_name, m_method, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, m_method, BuiltinCallee::MEMBER>>(#m_name, m_arg_names, m_default_args)

#define bind_static_method(m_type, m_method, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, &m_type::m_method, BuiltinCallee::STATIC>>(#m_method, m_arg_names, m_default_args)

#define bind_static_methodv(m_type, m_name, m_method, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, m_method, BuiltinCallee::STATIC>>(#m_name, m_arg_names, m_default_args)

#define bind_function(m_type, m_name, m_function, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, m_function, BuiltinCallee::FUNCTION, true>>(#m_name, m_arg_names, m_default_args)

#define bind_functionnc(m_type, m_name, m_function, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, m_function, BuiltinCallee::FUNCTION, false>>(#m_name, m_arg_names, m_default_args)

#define bind_static_function(m_type, m_name, m_function, m_arg_names, m_default_args) \
	register_builtin_method<BuiltinMethodFor<m_type, m_function, BuiltinCallee::STATIC>>(#m_name, m_arg_names, m_default_args)

#define bind_custom(m_type, m_name, m_function, m_has_return, m_return_type) \
	register_builtin_method<BuiltinVarargInvoker<m_type, m_function, m_has_return, m_return_type, 0, Variant::NIL>>(#m_name, sarray(), varray())

#define bind_custom1(m_type, m_name, m_function, m_arg_type, m_arg_name) \
	register_builtin_method<BuiltinVarargInvoker<m_type, m_function, false, Variant::NIL, 1, m_arg_type>>(#m_name, sarray(m_arg_name), varray())
