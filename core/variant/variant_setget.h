#pragma once

// The per-type access tables behind Variant's named, indexed and keyed access, and
// the small payload helpers their accessors share.

#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <cmath>

struct VariantMemberAccessors {
	void (*setter)(Variant *base, const Variant *value, bool &valid) = nullptr;
	void (*getter)(const Variant *base, Variant *member) = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

struct VariantIndexedAccessors {
	void (*setter)(Variant *base, int64_t index, const Variant *value, bool *valid, bool *oob) = nullptr;
	void (*getter)(const Variant *base, int64_t index, Variant *value, bool *oob) = nullptr;
	Variant::ValidatedIndexedSetter validated_setter = nullptr;
	Variant::ValidatedIndexedGetter validated_getter = nullptr;
	Variant::PTRIndexedSetter ptr_setter = nullptr;
	Variant::PTRIndexedGetter ptr_getter = nullptr;
	uint64_t (*get_indexed_size)(const Variant *base) = nullptr;
	Variant::Type index_type = Variant::NIL;
	uint32_t index_usage = 6; // PROPERTY_USAGE_DEFAULT
	bool valid = false;
};

struct VariantKeyedAccessors {
	Variant::ValidatedKeyedSetter setter = nullptr;
	Variant::ValidatedKeyedGetter getter = nullptr;
	Variant::ValidatedKeyedChecker checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool valid = false;
};

// The three tables: filled once at start-up (register_setget_tables), read-only after.
extern VariantIndexedAccessors variant_indexed_setters_getters[Variant::VARIANT_MAX];
extern VariantKeyedAccessors variant_keyed_setters_getters[Variant::VARIANT_MAX];

void register_member_table();
void register_indexed_table();
void register_keyed_table();

// Payload access of a C++ value type held by a Variant; the caller knows the type.
template <typename T>
struct VariantPayload;

#define SETGET_PAYLOAD(m_type, m_vtype, m_getter)                                                  \
	template <>                                                                                    \
	struct VariantPayload<m_type> {                                                                \
		static constexpr Variant::Type TYPE = Variant::m_vtype;                                    \
		static _FORCE_INLINE_ m_type *ptr(Variant *v) { return VariantInternal::m_getter(v); }     \
		static _FORCE_INLINE_ const m_type *ptr(const Variant *v) { return VariantInternal::m_getter(v); } \
	};

SETGET_PAYLOAD(String, STRING, get_string)
SETGET_PAYLOAD(Vector2, VECTOR2, get_vector2)
SETGET_PAYLOAD(Vector2i, VECTOR2I, get_vector2i)
SETGET_PAYLOAD(Rect2, RECT2, get_rect2)
SETGET_PAYLOAD(Rect2i, RECT2I, get_rect2i)
SETGET_PAYLOAD(Vector3, VECTOR3, get_vector3)
SETGET_PAYLOAD(Vector3i, VECTOR3I, get_vector3i)
SETGET_PAYLOAD(Transform2D, TRANSFORM2D, get_transform2d)
SETGET_PAYLOAD(Vector4, VECTOR4, get_vector4)
SETGET_PAYLOAD(Vector4i, VECTOR4I, get_vector4i)
SETGET_PAYLOAD(Plane, PLANE, get_plane)
SETGET_PAYLOAD(Quaternion, QUATERNION, get_quaternion)
SETGET_PAYLOAD(::AABB, AABB, get_aabb)
SETGET_PAYLOAD(Basis, BASIS, get_basis)
SETGET_PAYLOAD(Transform3D, TRANSFORM3D, get_transform)
SETGET_PAYLOAD(Projection, PROJECTION, get_projection)
SETGET_PAYLOAD(Color, COLOR, get_color)
SETGET_PAYLOAD(Dictionary, DICTIONARY, get_dictionary)
SETGET_PAYLOAD(Array, ARRAY, get_array)
SETGET_PAYLOAD(PackedByteArray, PACKED_BYTE_ARRAY, get_byte_array)
SETGET_PAYLOAD(PackedInt32Array, PACKED_INT32_ARRAY, get_int32_array)
SETGET_PAYLOAD(PackedInt64Array, PACKED_INT64_ARRAY, get_int64_array)
SETGET_PAYLOAD(PackedFloat32Array, PACKED_FLOAT32_ARRAY, get_float32_array)
SETGET_PAYLOAD(PackedFloat64Array, PACKED_FLOAT64_ARRAY, get_float64_array)
SETGET_PAYLOAD(PackedStringArray, PACKED_STRING_ARRAY, get_string_array)
SETGET_PAYLOAD(PackedVector2Array, PACKED_VECTOR2_ARRAY, get_vector2_array)
SETGET_PAYLOAD(PackedVector3Array, PACKED_VECTOR3_ARRAY, get_vector3_array)
SETGET_PAYLOAD(PackedColorArray, PACKED_COLOR_ARRAY, get_color_array)
SETGET_PAYLOAD(PackedVector4Array, PACKED_VECTOR4_ARRAY, get_vector4_array)

#undef SETGET_PAYLOAD

// Gives the result the type T (releasing what it held) and writes the value.
template <typename T>
_FORCE_INLINE_ void setget_write_result(Variant *r_ret, const T &p_value) {
	if (VariantInternal::get_type(r_ret) != VariantPayload<T>::TYPE) {
		VariantInternal::initialize(r_ret, VariantPayload<T>::TYPE);
	}
	*VariantPayload<T>::ptr(r_ret) = p_value;
}

// Numbers are built in place: going through a temporary Variant costs a stalled
// 16-byte reload of the payload on the hot path of the script VM.
_FORCE_INLINE_ void setget_write_result_float(Variant *r_ret, double p_value) {
	if (VariantInternal::get_type(r_ret) != Variant::FLOAT) {
		r_ret->~Variant();
		memnew_placement(r_ret, Variant(p_value));
		return;
	}
	*VariantInternal::get_float(r_ret) = p_value;
}

_FORCE_INLINE_ void setget_write_result_int(Variant *r_ret, int64_t p_value) {
	if (VariantInternal::get_type(r_ret) != Variant::INT) {
		r_ret->~Variant();
		memnew_placement(r_ret, Variant(p_value));
		return;
	}
	*VariantInternal::get_int(r_ret) = p_value;
}

// Truncation toward zero that stays defined for values a 32- or 64-bit integer cannot
// hold: a NaN, an infinity or an out-of-range value gives the smallest integer.
_FORCE_INLINE_ int32_t setget_double_to_int32(double p_value) {
	if (!(p_value > -2147483649.0 && p_value < 2147483648.0)) {
		return INT32_MIN;
	}
	return (int32_t)p_value;
}

_FORCE_INLINE_ int64_t setget_double_to_int64(double p_value) {
	if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
		return INT64_MIN;
	}
	return (int64_t)p_value;
}
