#pragma once

// The constructor classes behind the constructor table. Each class gives one constructor
// in its three calling forms (dynamic, validated, pointer) plus its argument types and
// count. Arguments declared int travel as int64_t and float as double; the math types
// narrow them when they build their 32-bit components.

#include "core/math/math_funcs.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

// Empties every list. Registration starts with it, so registering twice does not duplicate entries.
void clear_constructors();

struct Variant::ConstructorRecord {
	void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	Variant::Type (*get_argument_type)(int) = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

template <typename T>
void Variant::add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));

	ConstructorRecord record;
	record.construct = &T::construct;
	record.validated_construct = &T::validated_construct;
	record.ptr_construct = &T::ptr_construct;
	record.get_argument_type = &T::get_argument_type;
	record.argument_count = T::get_argument_count();
	record.arg_names = arg_names;
	_append_constructor(T::get_base_type(), record);
}

/* Payload access per carried type */

// Reads, converts and writes one type's value inside a Variant.
template <typename T>
struct VariantConstructAccess;

// The result keeps its payload when it already holds the type (no pool or heap traffic);
// otherwise it takes a fresh one.
#define CONSTRUCT_ACCESS(m_type, m_var_type, m_getter)                                           \
	template <>                                                                                   \
	struct VariantConstructAccess<m_type> {                                                       \
		static constexpr Variant::Type TYPE = m_var_type;                                         \
		static _FORCE_INLINE_ const m_type &get(const Variant *v) { return *m_getter(v); }       \
		static _FORCE_INLINE_ m_type convert(const Variant &v) { return v.operator m_type(); }    \
		static _FORCE_INLINE_ void set(Variant *v, const m_type &p_value) {                      \
			if (v->get_type() == TYPE) {                                                          \
				*m_getter(v) = p_value;                                                           \
			} else {                                                                              \
				*v = Variant(p_value);                                                            \
			}                                                                                     \
		}                                                                                         \
	};

CONSTRUCT_ACCESS(bool, Variant::BOOL, VariantInternal::get_bool)
CONSTRUCT_ACCESS(int64_t, Variant::INT, VariantInternal::get_int)
CONSTRUCT_ACCESS(double, Variant::FLOAT, VariantInternal::get_float)
CONSTRUCT_ACCESS(String, Variant::STRING, VariantInternal::get_string)
CONSTRUCT_ACCESS(Vector2, Variant::VECTOR2, VariantInternal::get_vector2)
CONSTRUCT_ACCESS(Vector2i, Variant::VECTOR2I, VariantInternal::get_vector2i)
CONSTRUCT_ACCESS(Rect2, Variant::RECT2, VariantInternal::get_rect2)
CONSTRUCT_ACCESS(Rect2i, Variant::RECT2I, VariantInternal::get_rect2i)
CONSTRUCT_ACCESS(Vector3, Variant::VECTOR3, VariantInternal::get_vector3)
CONSTRUCT_ACCESS(Vector3i, Variant::VECTOR3I, VariantInternal::get_vector3i)
CONSTRUCT_ACCESS(Transform2D, Variant::TRANSFORM2D, VariantInternal::get_transform2d)
CONSTRUCT_ACCESS(Vector4, Variant::VECTOR4, VariantInternal::get_vector4)
CONSTRUCT_ACCESS(Vector4i, Variant::VECTOR4I, VariantInternal::get_vector4i)
CONSTRUCT_ACCESS(Plane, Variant::PLANE, VariantInternal::get_plane)
CONSTRUCT_ACCESS(Quaternion, Variant::QUATERNION, VariantInternal::get_quaternion)
CONSTRUCT_ACCESS(::AABB, Variant::AABB, VariantInternal::get_aabb)
CONSTRUCT_ACCESS(Basis, Variant::BASIS, VariantInternal::get_basis)
CONSTRUCT_ACCESS(Transform3D, Variant::TRANSFORM3D, VariantInternal::get_transform)
CONSTRUCT_ACCESS(Projection, Variant::PROJECTION, VariantInternal::get_projection)
CONSTRUCT_ACCESS(Color, Variant::COLOR, VariantInternal::get_color)
CONSTRUCT_ACCESS(StringName, Variant::STRING_NAME, VariantInternal::get_string_name)
CONSTRUCT_ACCESS(NodePath, Variant::NODE_PATH, VariantInternal::get_node_path)
CONSTRUCT_ACCESS(::RID, Variant::RID, VariantInternal::get_rid)
CONSTRUCT_ACCESS(Callable, Variant::CALLABLE, VariantInternal::get_callable)
CONSTRUCT_ACCESS(Signal, Variant::SIGNAL, VariantInternal::get_signal)
CONSTRUCT_ACCESS(Dictionary, Variant::DICTIONARY, VariantInternal::get_dictionary)
CONSTRUCT_ACCESS(Array, Variant::ARRAY, VariantInternal::get_array)

#undef CONSTRUCT_ACCESS

// A packed array result always gets a holder of its own: another value may share the old one.
#define CONSTRUCT_ACCESS_PACKED(m_type, m_var_type, m_getter)                                  \
	template <>                                                                                 \
	struct VariantConstructAccess<m_type> {                                                     \
		static constexpr Variant::Type TYPE = m_var_type;                                       \
		static _FORCE_INLINE_ const m_type &get(const Variant *v) { return *m_getter(v); }     \
		static _FORCE_INLINE_ m_type convert(const Variant &v) { return v.operator m_type(); }  \
		static _FORCE_INLINE_ void set(Variant *v, const m_type &p_value) { *v = Variant(p_value); } \
	};

CONSTRUCT_ACCESS_PACKED(PackedByteArray, Variant::PACKED_BYTE_ARRAY, VariantInternal::get_byte_array)
CONSTRUCT_ACCESS_PACKED(PackedInt32Array, Variant::PACKED_INT32_ARRAY, VariantInternal::get_int32_array)
CONSTRUCT_ACCESS_PACKED(PackedInt64Array, Variant::PACKED_INT64_ARRAY, VariantInternal::get_int64_array)
CONSTRUCT_ACCESS_PACKED(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY, VariantInternal::get_float32_array)
CONSTRUCT_ACCESS_PACKED(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY, VariantInternal::get_float64_array)
CONSTRUCT_ACCESS_PACKED(PackedStringArray, Variant::PACKED_STRING_ARRAY, VariantInternal::get_string_array)
CONSTRUCT_ACCESS_PACKED(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY, VariantInternal::get_vector2_array)
CONSTRUCT_ACCESS_PACKED(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY, VariantInternal::get_vector3_array)
CONSTRUCT_ACCESS_PACKED(PackedColorArray, Variant::PACKED_COLOR_ARRAY, VariantInternal::get_color_array)
CONSTRUCT_ACCESS_PACKED(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY, VariantInternal::get_vector4_array)

#undef CONSTRUCT_ACCESS_PACKED

// An argument declared Nil: any value, taken as it is.
template <>
struct VariantConstructAccess<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ const Variant &get(const Variant *v) { return *v; }
	static _FORCE_INLINE_ const Variant &convert(const Variant &v) { return v; }
};

template <typename... P>
_FORCE_INLINE_ Variant::Type _construct_argument_type(int p_arg) {
	static constexpr Variant::Type types[] = { VariantConstructAccess<P>::TYPE..., Variant::NIL };
	if (p_arg < 0 || p_arg >= int(sizeof...(P))) {
		return Variant::NIL;
	}
	return types[p_arg];
}

/* How a value is built from its arguments */

// By default the value type's own constructor (or conversion) does it.
template <typename T, typename... P>
struct VariantConstructBuild {
	static _FORCE_INLINE_ T build(const P &...p_args) { return T(p_args...); }
};

template <>
struct VariantConstructBuild<bool, int64_t> {
	static _FORCE_INLINE_ bool build(int64_t p_from) { return p_from != 0; }
};

template <>
struct VariantConstructBuild<bool, double> {
	// NaN is not zero, so it is true.
	static _FORCE_INLINE_ bool build(double p_from) { return p_from != 0.0; }
};

template <>
struct VariantConstructBuild<int64_t, double> {
	// NaN and out-of-range values give the smallest 64-bit integer instead of undefined behaviour.
	static _FORCE_INLINE_ int64_t build(double p_from) { return Math::truncate_to_int64(p_from); }
};

template <>
struct VariantConstructBuild<int64_t, bool> {
	static _FORCE_INLINE_ int64_t build(bool p_from) { return p_from ? 1 : 0; }
};

template <>
struct VariantConstructBuild<double, int64_t> {
	static _FORCE_INLINE_ double build(int64_t p_from) { return (double)p_from; }
};

template <>
struct VariantConstructBuild<double, bool> {
	static _FORCE_INLINE_ double build(bool p_from) { return p_from ? 1.0 : 0.0; }
};

template <>
struct VariantConstructBuild<Plane, Vector3, Vector3> {
	// Through a point: d is that point's distance along the normal.
	static _FORCE_INLINE_ Plane build(const Vector3 &p_normal, const Vector3 &p_point) { return Plane(p_normal, p_normal.dot(p_point)); }
};

template <>
struct VariantConstructBuild<Quaternion, Basis> {
	static _FORCE_INLINE_ Quaternion build(const Basis &p_basis) { return p_basis.get_quaternion(); }
};

template <>
struct VariantConstructBuild<Color, Color, double> {
	static _FORCE_INLINE_ Color build(const Color &p_color, double p_alpha) {
		Color c = p_color;
		c.a = (float)p_alpha;
		return c;
	}
};

template <>
struct VariantConstructBuild<Color, String, double> {
	static _FORCE_INLINE_ Color build(const String &p_code, double p_alpha) {
		Color c = Color(p_code);
		c.a = (float)p_alpha;
		return c;
	}
};

/* Generic families: default, copy, convert and components */

template <typename T, typename... P>
class VariantConstructor {
	template <size_t... Is>
	static _FORCE_INLINE_ T _build_converted(const Variant **p_args, std::index_sequence<Is...>) {
		(void)p_args;
		return VariantConstructBuild<T, P...>::build(VariantConstructAccess<P>::convert(*p_args[Is])...);
	}
	template <size_t... Is>
	static _FORCE_INLINE_ T _build_validated(const Variant **p_args, std::index_sequence<Is...>) {
		(void)p_args;
		return VariantConstructBuild<T, P...>::build(VariantConstructAccess<P>::get(p_args[Is])...);
	}
	template <size_t... Is>
	static _FORCE_INLINE_ T _build_ptr(const void **p_args, std::index_sequence<Is...>) {
		(void)p_args;
		return VariantConstructBuild<T, P...>::build(*reinterpret_cast<const P *>(p_args[Is])...);
	}

public:
	// The value is built before the result is touched, so a result that is also an argument stays readable.
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		const T value = _build_converted(p_args, std::index_sequence_for<P...>{});
		VariantConstructAccess<T>::set(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _build_validated(p_args, std::index_sequence_for<P...>{});
		VariantConstructAccess<T>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, T(_build_ptr(p_args, std::index_sequence_for<P...>{})));
	}
	static int get_argument_count() { return int(sizeof...(P)); }
	static Variant::Type get_argument_type(int p_arg) { return _construct_argument_type<P...>(p_arg); }
	static Variant::Type get_base_type() { return VariantConstructAccess<T>::TYPE; }
};

template <typename T>
class VariantConstructNoArgs {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		(void)p_args;
		r_error.error = Callable::CallError::CALL_OK;
		VariantConstructAccess<T>::set(&r_ret, T());
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		VariantConstructAccess<T>::set(r_ret, T());
	}
	static void ptr_construct(void *base, const void **p_args) {
		(void)p_args;
		memnew_placement(base, T());
	}
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return VariantConstructAccess<T>::TYPE; }
};

/* Nil */

class VariantConstructNoArgsNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		(void)p_args;
		r_ret.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		r_ret->clear();
	}
	static void ptr_construct(void *base, const void **p_args) {
		(void)base;
		(void)p_args;
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::NIL; }
};

class VariantConstructorNil {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
			return;
		}
		r_ret.clear();
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		r_ret->clear();
	}
	static void ptr_construct(void *base, const void **p_args) {
		(void)p_args;
		memnew_placement(base, Variant);
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::NIL; }
};

/* int and float from text */

template <typename T>
class VariantConstructorFromString {
	static _FORCE_INLINE_ T _parse(const String &p_text) {
		if constexpr (std::is_same_v<T, double>) {
			return p_text.to_float();
		} else {
			return p_text.to_int();
		}
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type arg_type = p_args[0]->get_type();
		if (arg_type != Variant::STRING && arg_type != Variant::STRING_NAME) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::STRING;
			return;
		}
		const T value = _parse(p_args[0]->operator String());
		VariantConstructAccess<T>::set(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _parse(*VariantInternal::get_string(p_args[0]));
		VariantConstructAccess<T>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		*reinterpret_cast<T *>(base) = _parse(*reinterpret_cast<const String *>(p_args[0]));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::STRING;
	}
	static Variant::Type get_base_type() { return VariantConstructAccess<T>::TYPE; }
};

/* Object */

// A null object: type Object, no pointer, identifier 0; the old value (and its reference) is dropped.
_FORCE_INLINE_ void _construct_null_object(Variant *r_ret) {
	*r_ret = Variant((const Object *)nullptr);
}

class VariantConstructNoArgsObject {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		(void)p_args;
		_construct_null_object(&r_ret);
		r_error.error = Callable::CallError::CALL_OK;
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		_construct_null_object(r_ret);
	}
	static void ptr_construct(void *base, const void **p_args) {
		(void)p_args;
		*reinterpret_cast<Object **>(base) = nullptr;
	}
	static int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

class VariantConstructorObject {
	// Refers to the argument's object, taking a reference when it is counted.
	static _FORCE_INLINE_ void _refer(Variant *r_ret, const Variant *p_from) {
		if (r_ret == p_from) {
			return;
		}
		if (r_ret->get_type() != Variant::OBJECT) {
			_construct_null_object(r_ret);
		}
		VariantInternal::object_assign(r_ret, p_from);
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type arg_type = p_args[0]->get_type();
		if (arg_type == Variant::NIL) {
			_construct_null_object(&r_ret);
			r_error.error = Callable::CallError::CALL_OK;
		} else if (arg_type == Variant::OBJECT) {
			_refer(&r_ret, p_args[0]);
			r_error.error = Callable::CallError::CALL_OK;
		} else {
			r_ret.clear();
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::OBJECT;
		}
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		if (p_args[0]->get_type() == Variant::OBJECT) {
			_refer(r_ret, p_args[0]);
		} else {
			_construct_null_object(r_ret);
		}
	}
	static void ptr_construct(void *base, const void **p_args) {
		*reinterpret_cast<Object **>(base) = *reinterpret_cast<Object *const *>(p_args[0]);
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::OBJECT;
	}
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

class VariantConstructorNilObject {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::NIL;
		}
		_construct_null_object(&r_ret);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		(void)p_args;
		_construct_null_object(r_ret);
	}
	static void ptr_construct(void *base, const void **p_args) {
		(void)p_args;
		*reinterpret_cast<Object **>(base) = nullptr;
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::NIL;
	}
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

/* Callable(object, method) and Signal(object, signal) */

// The stored identifier of an Object value (0 for anything else).
_FORCE_INLINE_ ObjectID _construct_object_id(const Variant *p_value) {
	if (p_value->get_type() == Variant::OBJECT) {
		return VariantInternal::get_object_id(p_value);
	}
	return ObjectID();
}

template <typename T>
class VariantConstructorCallableArgs {
public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		ObjectID object_id;
		const Variant::Type object_type = p_args[0]->get_type();
		if (object_type == Variant::OBJECT) {
			object_id = VariantInternal::get_object_id(p_args[0]);
		} else if (object_type != Variant::NIL) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::OBJECT;
			return;
		}

		StringName method;
		const Variant::Type method_type = p_args[1]->get_type();
		if (method_type == Variant::STRING_NAME) {
			method = *VariantInternal::get_string_name(p_args[1]);
		} else if (method_type == Variant::STRING) {
			method = StringName(*VariantInternal::get_string(p_args[1]));
		} else {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 1;
			r_error.expected = Variant::STRING_NAME;
			return;
		}

		const T value = T(object_id, method);
		VariantConstructAccess<T>::set(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = T(_construct_object_id(p_args[0]), *VariantInternal::get_string_name(p_args[1]));
		VariantConstructAccess<T>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, T(*reinterpret_cast<Object *const *>(p_args[0]), *reinterpret_cast<const StringName *>(p_args[1])));
	}
	static int get_argument_count() { return 2; }
	static Variant::Type get_argument_type(int p_arg) {
		return p_arg == 0 ? Variant::OBJECT : (p_arg == 1 ? Variant::STRING_NAME : Variant::NIL);
	}
	static Variant::Type get_base_type() { return VariantConstructAccess<T>::TYPE; }
};

/* Typed containers */

class VariantConstructorTypedDictionary {
	static _FORCE_INLINE_ bool _check(const Variant **p_args, int p_index, Variant::Type p_type, Callable::CallError &r_error) {
		if (p_args[p_index]->get_type() == p_type) {
			return true;
		}
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_index;
		r_error.expected = p_type;
		return false;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (!_check(p_args, 0, Variant::DICTIONARY, r_error) || !_check(p_args, 1, Variant::INT, r_error) || !_check(p_args, 2, Variant::STRING_NAME, r_error) || !_check(p_args, 4, Variant::INT, r_error) || !_check(p_args, 5, Variant::STRING_NAME, r_error)) {
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Dictionary value(*VariantInternal::get_dictionary(p_args[0]),
				(uint32_t)*VariantInternal::get_int(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3],
				(uint32_t)*VariantInternal::get_int(p_args[4]), *VariantInternal::get_string_name(p_args[5]), *p_args[6]);
		VariantConstructAccess<Dictionary>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, Dictionary(*reinterpret_cast<const Dictionary *>(p_args[0]),
									   (uint32_t)*reinterpret_cast<const int64_t *>(p_args[1]), *reinterpret_cast<const StringName *>(p_args[2]), *reinterpret_cast<const Variant *>(p_args[3]),
									   (uint32_t)*reinterpret_cast<const int64_t *>(p_args[4]), *reinterpret_cast<const StringName *>(p_args[5]), *reinterpret_cast<const Variant *>(p_args[6])));
	}
	static int get_argument_count() { return 7; }
	static Variant::Type get_argument_type(int p_arg) {
		return _construct_argument_type<Dictionary, int64_t, StringName, Variant, int64_t, StringName, Variant>(p_arg);
	}
	static Variant::Type get_base_type() { return Variant::DICTIONARY; }
};

class VariantConstructorTypedArray {
	static _FORCE_INLINE_ void _fail(int p_index, Variant::Type p_expected, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = p_index;
		r_error.expected = p_expected;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			_fail(0, Variant::ARRAY, r_error);
			return;
		}
		if (p_args[1]->get_type() != Variant::INT) {
			_fail(1, Variant::INT, r_error);
			return;
		}
		// Unlike the typed dictionary, a String class name is accepted (and interned).
		StringName class_name;
		const Variant::Type class_name_type = p_args[2]->get_type();
		if (class_name_type == Variant::STRING_NAME) {
			class_name = *VariantInternal::get_string_name(p_args[2]);
		} else if (class_name_type == Variant::STRING) {
			class_name = StringName(*VariantInternal::get_string(p_args[2]));
		} else {
			_fail(2, Variant::STRING_NAME, r_error);
			return;
		}

		const Array value(*VariantInternal::get_array(p_args[0]), (uint32_t)*VariantInternal::get_int(p_args[1]), class_name, *p_args[3]);
		VariantConstructAccess<Array>::set(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Array value(*VariantInternal::get_array(p_args[0]), (uint32_t)*VariantInternal::get_int(p_args[1]), *VariantInternal::get_string_name(p_args[2]), *p_args[3]);
		VariantConstructAccess<Array>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, Array(*reinterpret_cast<const Array *>(p_args[0]), (uint32_t)*reinterpret_cast<const int64_t *>(p_args[1]), *reinterpret_cast<const StringName *>(p_args[2]), *reinterpret_cast<const Variant *>(p_args[3])));
	}
	static int get_argument_count() { return 4; }
	static Variant::Type get_argument_type(int p_arg) {
		return _construct_argument_type<Array, int64_t, StringName, Variant>(p_arg);
	}
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

/* Arrays and packed arrays */

template <typename T>
class VariantConstructorToArray {
	static Array _build(const T &p_from) {
		Array array;
		const int size = (int)p_from.size();
		array.resize(size);
		const auto *r = p_from.ptr();
		for (int i = 0; i < size; i++) {
			array[i] = Variant(r[i]);
		}
		return array;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != VariantConstructAccess<T>::TYPE) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = VariantConstructAccess<T>::TYPE;
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const Array value = _build(VariantConstructAccess<T>::get(p_args[0]));
		VariantConstructAccess<Array>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, Array(_build(*reinterpret_cast<const T *>(p_args[0]))));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return VariantConstructAccess<T>::TYPE;
	}
	static Variant::Type get_base_type() { return Variant::ARRAY; }
};

template <typename T>
class VariantConstructorFromArray {
	static T _build(const Array &p_from) {
		T packed;
		const int size = p_from.size();
		packed.resize(size);
		typedef std::remove_cv_t<std::remove_reference_t<decltype(packed[0])>> E;
		E *w = packed.ptrw();
		for (int i = 0; i < size; i++) {
			// The element conversion of a Variant: a byte keeps the low 8 bits, strings take the text form.
			w[i] = p_from[i].operator E();
		}
		return packed;
	}

public:
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::ARRAY) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
			r_error.argument = 0;
			r_error.expected = Variant::ARRAY;
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = _build(*VariantInternal::get_array(p_args[0]));
		VariantConstructAccess<T>::set(r_ret, value);
	}
	static void ptr_construct(void *base, const void **p_args) {
		memnew_placement(base, T(_build(*reinterpret_cast<const Array *>(p_args[0]))));
	}
	static int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int p_arg) {
		(void)p_arg;
		return Variant::ARRAY;
	}
	static Variant::Type get_base_type() { return VariantConstructAccess<T>::TYPE; }
};
