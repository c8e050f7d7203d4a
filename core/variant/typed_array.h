#pragma once

// Arrays of one kind, as engine interfaces take and return them: an Array that is
// typed right after construction. A class T gives objects of T; a value type gives
// that Variant type; Variant itself gives an untyped array.

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

// The element type that a C++ type stands for in a typed container.
template <typename T, typename = void>
struct ContainerElementType {
	// Classes: objects of that class (or a class derived from it).
	static constexpr Variant::Type type = Variant::OBJECT;
	static const StringName &class_name() { return T::get_class_static(); }
};

#define MAKE_CONTAINER_ELEMENT_TYPE(m_type, m_variant_type)                          \
	template <>                                                                      \
	struct ContainerElementType<m_type> {                                           \
		static constexpr Variant::Type type = m_variant_type;                        \
		static const StringName &class_name() {                                      \
			static const StringName empty;                                           \
			return empty;                                                            \
		}                                                                            \
	};

MAKE_CONTAINER_ELEMENT_TYPE(Variant, Variant::NIL)
MAKE_CONTAINER_ELEMENT_TYPE(bool, Variant::BOOL)
MAKE_CONTAINER_ELEMENT_TYPE(uint8_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(int8_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(uint16_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(int16_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(uint32_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(int32_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(uint64_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(int64_t, Variant::INT)
MAKE_CONTAINER_ELEMENT_TYPE(float, Variant::FLOAT)
MAKE_CONTAINER_ELEMENT_TYPE(double, Variant::FLOAT)
MAKE_CONTAINER_ELEMENT_TYPE(String, Variant::STRING)
MAKE_CONTAINER_ELEMENT_TYPE(Vector2, Variant::VECTOR2)
MAKE_CONTAINER_ELEMENT_TYPE(Vector2i, Variant::VECTOR2I)
MAKE_CONTAINER_ELEMENT_TYPE(Rect2, Variant::RECT2)
MAKE_CONTAINER_ELEMENT_TYPE(Rect2i, Variant::RECT2I)
MAKE_CONTAINER_ELEMENT_TYPE(Vector3, Variant::VECTOR3)
MAKE_CONTAINER_ELEMENT_TYPE(Vector3i, Variant::VECTOR3I)
MAKE_CONTAINER_ELEMENT_TYPE(Transform2D, Variant::TRANSFORM2D)
MAKE_CONTAINER_ELEMENT_TYPE(Vector4, Variant::VECTOR4)
MAKE_CONTAINER_ELEMENT_TYPE(Vector4i, Variant::VECTOR4I)
MAKE_CONTAINER_ELEMENT_TYPE(Plane, Variant::PLANE)
MAKE_CONTAINER_ELEMENT_TYPE(Quaternion, Variant::QUATERNION)
MAKE_CONTAINER_ELEMENT_TYPE(::AABB, Variant::AABB)
MAKE_CONTAINER_ELEMENT_TYPE(Basis, Variant::BASIS)
MAKE_CONTAINER_ELEMENT_TYPE(Transform3D, Variant::TRANSFORM3D)
MAKE_CONTAINER_ELEMENT_TYPE(Projection, Variant::PROJECTION)
MAKE_CONTAINER_ELEMENT_TYPE(Color, Variant::COLOR)
MAKE_CONTAINER_ELEMENT_TYPE(StringName, Variant::STRING_NAME)
MAKE_CONTAINER_ELEMENT_TYPE(NodePath, Variant::NODE_PATH)
MAKE_CONTAINER_ELEMENT_TYPE(::RID, Variant::RID)
MAKE_CONTAINER_ELEMENT_TYPE(Callable, Variant::CALLABLE)
MAKE_CONTAINER_ELEMENT_TYPE(Signal, Variant::SIGNAL)
MAKE_CONTAINER_ELEMENT_TYPE(Dictionary, Variant::DICTIONARY)
MAKE_CONTAINER_ELEMENT_TYPE(Array, Variant::ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedStringArray, Variant::PACKED_STRING_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
MAKE_CONTAINER_ELEMENT_TYPE(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY)

#undef MAKE_CONTAINER_ELEMENT_TYPE

template <typename T>
class TypedArray : public Array {
	_FORCE_INLINE_ void _make_typed() {
		set_typed(ContainerElementType<T>::type, ContainerElementType<T>::class_name(), Variant());
	}

public:
	// Shares the array when it is typed the same way, else copies it in with the
	// element checks (reporting what does not fit).
	_FORCE_INLINE_ void operator=(const Array &p_array) {
		if (is_same_typed(p_array)) {
			Array::operator=(p_array);
		} else {
			TypedArray<T> converted(p_array);
			Array::operator=(converted);
		}
	}
	_FORCE_INLINE_ TypedArray(const TypedArray<T> &p_array) :
			Array(p_array) {}
	_FORCE_INLINE_ TypedArray(const Array &p_array) {
		_make_typed();
		if (is_same_typed(p_array)) {
			Array::operator=(p_array);
		} else {
			assign(p_array);
		}
	}
	_FORCE_INLINE_ TypedArray(std::initializer_list<Variant> p_init) {
		_make_typed();
		assign(Array(p_init));
	}
	_FORCE_INLINE_ TypedArray() {
		_make_typed();
	}
};
