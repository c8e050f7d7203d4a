#pragma once

// The property records that describe the argument and result types of bound methods:
// an enumeration is an int naming its enum, a typed array names its element type, a
// pointer to a native structure is an int naming the pointed-to type, and every other
// value type is described by its Variant type alone.

#include "core/input/input_enums.h"
#include "core/math/layout_enums.h"
#include "core/math/math_defs.h"
#include "core/object/object.h"
#include "core/os/key_location.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <type_traits>

// "A::B" and "N::A::B" both give "A.B"; empty parts ("A::::B") are dropped.
inline String _enum_qualified_name_to_class_info_name(const String &p_qualified_name) {
	const Vector<String> parts = p_qualified_name.split("::", false);
	if (parts.size() > 2) {
		return parts[parts.size() - 2] + "." + parts[parts.size() - 1];
	}
	return String(".").join(parts);
}

template <typename T, typename = void>
struct GetTypeInfo;

// Value types: the Variant type alone.
#define MAKE_TYPE_INFO(m_type, m_var_type)                                                      \
	template <>                                                                                 \
	struct GetTypeInfo<m_type> {                                                                \
		static constexpr Variant::Type VARIANT_TYPE = m_var_type;                               \
		static inline PropertyInfo type_property_info() {                                       \
			return PropertyInfo(VARIANT_TYPE, String());                                        \
		}                                                                                       \
	};                                                                                          \
	template <>                                                                                 \
	struct GetTypeInfo<const m_type &> {                                                        \
		static constexpr Variant::Type VARIANT_TYPE = m_var_type;                               \
		static inline PropertyInfo type_property_info() {                                       \
			return PropertyInfo(VARIANT_TYPE, String());                                        \
		}                                                                                       \
	};

MAKE_TYPE_INFO(bool, Variant::BOOL)
MAKE_TYPE_INFO(uint8_t, Variant::INT)
MAKE_TYPE_INFO(int8_t, Variant::INT)
MAKE_TYPE_INFO(uint16_t, Variant::INT)
MAKE_TYPE_INFO(int16_t, Variant::INT)
MAKE_TYPE_INFO(uint32_t, Variant::INT)
MAKE_TYPE_INFO(int32_t, Variant::INT)
MAKE_TYPE_INFO(uint64_t, Variant::INT)
MAKE_TYPE_INFO(int64_t, Variant::INT)
MAKE_TYPE_INFO(char16_t, Variant::INT)
MAKE_TYPE_INFO(char32_t, Variant::INT)
MAKE_TYPE_INFO(float, Variant::FLOAT)
MAKE_TYPE_INFO(double, Variant::FLOAT)

MAKE_TYPE_INFO(String, Variant::STRING)
MAKE_TYPE_INFO(Vector2, Variant::VECTOR2)
MAKE_TYPE_INFO(Vector2i, Variant::VECTOR2I)
MAKE_TYPE_INFO(Rect2, Variant::RECT2)
MAKE_TYPE_INFO(Rect2i, Variant::RECT2I)
MAKE_TYPE_INFO(Vector3, Variant::VECTOR3)
MAKE_TYPE_INFO(Vector3i, Variant::VECTOR3I)
MAKE_TYPE_INFO(Transform2D, Variant::TRANSFORM2D)
MAKE_TYPE_INFO(Vector4, Variant::VECTOR4)
MAKE_TYPE_INFO(Vector4i, Variant::VECTOR4I)
MAKE_TYPE_INFO(Plane, Variant::PLANE)
MAKE_TYPE_INFO(Quaternion, Variant::QUATERNION)
MAKE_TYPE_INFO(::AABB, Variant::AABB)
MAKE_TYPE_INFO(Basis, Variant::BASIS)
MAKE_TYPE_INFO(Transform3D, Variant::TRANSFORM3D)
MAKE_TYPE_INFO(Projection, Variant::PROJECTION)
MAKE_TYPE_INFO(Color, Variant::COLOR)
MAKE_TYPE_INFO(StringName, Variant::STRING_NAME)
MAKE_TYPE_INFO(NodePath, Variant::NODE_PATH)
MAKE_TYPE_INFO(::RID, Variant::RID)
MAKE_TYPE_INFO(Callable, Variant::CALLABLE)
MAKE_TYPE_INFO(Signal, Variant::SIGNAL)
MAKE_TYPE_INFO(Dictionary, Variant::DICTIONARY)
MAKE_TYPE_INFO(Array, Variant::ARRAY)
MAKE_TYPE_INFO(PackedByteArray, Variant::PACKED_BYTE_ARRAY)
MAKE_TYPE_INFO(PackedInt32Array, Variant::PACKED_INT32_ARRAY)
MAKE_TYPE_INFO(PackedInt64Array, Variant::PACKED_INT64_ARRAY)
MAKE_TYPE_INFO(PackedFloat32Array, Variant::PACKED_FLOAT32_ARRAY)
MAKE_TYPE_INFO(PackedFloat64Array, Variant::PACKED_FLOAT64_ARRAY)
MAKE_TYPE_INFO(PackedStringArray, Variant::PACKED_STRING_ARRAY)
MAKE_TYPE_INFO(PackedVector2Array, Variant::PACKED_VECTOR2_ARRAY)
MAKE_TYPE_INFO(PackedVector3Array, Variant::PACKED_VECTOR3_ARRAY)
MAKE_TYPE_INFO(PackedColorArray, Variant::PACKED_COLOR_ARRAY)
MAKE_TYPE_INFO(PackedVector4Array, Variant::PACKED_VECTOR4_ARRAY)

#undef MAKE_TYPE_INFO

// Enumerations: an int whose class name is the enumeration's (rewritten) name.
#define MAKE_ENUM_TYPE_INFO(m_enum)                                                                         \
	template <>                                                                                             \
	struct GetTypeInfo<m_enum> {                                                                            \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                         \
		static inline PropertyInfo type_property_info() {                                                   \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),                       \
					PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM,                                  \
					StringName(_enum_qualified_name_to_class_info_name(String(#m_enum))));                 \
		}                                                                                                   \
	};                                                                                                      \
	template <>                                                                                             \
	struct GetTypeInfo<const m_enum &> : public GetTypeInfo<m_enum> {};

// Bit fields: the same, flagged as a set of bits rather than a choice of one value.
#define MAKE_BITFIELD_TYPE_INFO(m_enum)                                                                     \
	template <>                                                                                             \
	struct GetTypeInfo<m_enum> {                                                                            \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                         \
		static inline PropertyInfo type_property_info() {                                                   \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),                       \
					PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD,                              \
					StringName(_enum_qualified_name_to_class_info_name(String(#m_enum))));                 \
		}                                                                                                   \
	};                                                                                                      \
	template <>                                                                                             \
	struct GetTypeInfo<const m_enum &> : public GetTypeInfo<m_enum> {};

MAKE_ENUM_TYPE_INFO(EulerOrder)
MAKE_ENUM_TYPE_INFO(ClockDirection)
MAKE_ENUM_TYPE_INFO(PropertyHint)
MAKE_ENUM_TYPE_INFO(MIDIMessage)
MAKE_ENUM_TYPE_INFO(KeyLocation)
MAKE_ENUM_TYPE_INFO(MouseButton)
MAKE_ENUM_TYPE_INFO(Key)
MAKE_ENUM_TYPE_INFO(JoyButton)
MAKE_ENUM_TYPE_INFO(JoyAxis)
MAKE_BITFIELD_TYPE_INFO(KeyModifierMask)
MAKE_BITFIELD_TYPE_INFO(MouseButtonMask)
MAKE_ENUM_TYPE_INFO(Orientation)

// Pointers to native structures: an int carrying the pointed-to type's name.
#define MAKE_PTRARG_TYPE_INFO(m_type)                                                                              \
	template <>                                                                                                    \
	struct GetTypeInfo<m_type *> {                                                                                 \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                                \
		static inline PropertyInfo type_property_info() {                                                          \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, String(#m_type));            \
		}                                                                                                          \
	};                                                                                                             \
	template <>                                                                                                    \
	struct GetTypeInfo<const m_type *> : public GetTypeInfo<m_type *> {};

// The audio frame is defined by the audio server; a pointer to it only needs its name.
struct AudioFrame;

MAKE_PTRARG_TYPE_INFO(void)
MAKE_PTRARG_TYPE_INFO(AudioFrame)

// Byte buffers and counts that overridables read or write through: the hint names the
// pointed-to type as the native side declares it.
#define MAKE_RAW_PTR_TYPE_INFO(m_ptr_type, m_hint)                                                       \
	template <>                                                                                          \
	struct GetTypeInfo<m_ptr_type> {                                                                     \
		static constexpr Variant::Type VARIANT_TYPE = Variant::INT;                                      \
		static inline PropertyInfo type_property_info() {                                                \
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, String(m_hint));   \
		}                                                                                                \
	};

MAKE_RAW_PTR_TYPE_INFO(uint8_t *, "uint8_t")
MAKE_RAW_PTR_TYPE_INFO(const uint8_t *, "const uint8_t")
MAKE_RAW_PTR_TYPE_INFO(const uint8_t **, "const uint8_t *")
MAKE_RAW_PTR_TYPE_INFO(int32_t *, "int32_t")

// The name a typed array gives its element type: the Variant type name of a value
// type, the registered class name of an object type.
template <typename T>
inline String _typed_array_element_name() {
	if constexpr (std::is_base_of_v<Object, T>) {
		return String(T::get_class_static());
	} else {
		return Variant::get_type_name(GetTypeInfo<T>::VARIANT_TYPE);
	}
}

template <typename T>
struct GetTypeInfo<TypedArray<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::ARRAY;
	static inline PropertyInfo type_property_info() {
		return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, _typed_array_element_name<T>());
	}
};

template <typename T>
struct GetTypeInfo<const TypedArray<T> &> : public GetTypeInfo<TypedArray<T>> {};

// The record of a native type.
template <typename T>
inline PropertyInfo type_property_info() {
	return GetTypeInfo<T>::type_property_info();
}
