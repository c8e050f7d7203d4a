#pragma once

// Direct access to a Variant's payload for the engine's own call and container paths:
// no type checks, the caller knows the type.

#include "core/variant/variant.h"

class VariantInternal {
public:
	static _FORCE_INLINE_ Variant::Type get_type(const Variant *v) { return v->type; }

	// Turns a Nil value into the default value of the type, in place.
	static _FORCE_INLINE_ void initialize(Variant *v, Variant::Type p_type) {
		v->clear();
		switch (p_type) {
			case Variant::NIL:
				break;
			case Variant::BOOL:
				*v = false;
				break;
			case Variant::INT:
				*v = int64_t(0);
				break;
			case Variant::FLOAT:
				*v = 0.0;
				break;
			case Variant::COLOR:
				*v = Color(0, 0, 0, 1);
				break;
			case Variant::QUATERNION:
				*v = Quaternion(0, 0, 0, 1);
				break;
			default:
				if ((uint32_t)p_type < (uint32_t)Variant::VARIANT_MAX) {
					// The in-place types start all zero; the others get their empty value.
					v->type = p_type;
					memset(v->_data._mem, 0, sizeof(v->_data._mem));
					if (Variant::needs_release(p_type)) {
						v->type = Variant::NIL;
						_init_release_type(v, p_type);
					}
				}
		}
	}

	static _FORCE_INLINE_ void clear(Variant *v) { v->clear(); }

	static _FORCE_INLINE_ bool *get_bool(Variant *v) { return &v->_data._bool; }
	static _FORCE_INLINE_ const bool *get_bool(const Variant *v) { return &v->_data._bool; }
	static _FORCE_INLINE_ int64_t *get_int(Variant *v) { return &v->_data._int; }
	static _FORCE_INLINE_ const int64_t *get_int(const Variant *v) { return &v->_data._int; }
	static _FORCE_INLINE_ double *get_float(Variant *v) { return &v->_data._float; }
	static _FORCE_INLINE_ const double *get_float(const Variant *v) { return &v->_data._float; }
	static _FORCE_INLINE_ String *get_string(Variant *v) { return &v->_as<String>(); }
	static _FORCE_INLINE_ const String *get_string(const Variant *v) { return &v->_as<String>(); }
	static _FORCE_INLINE_ Vector2 *get_vector2(Variant *v) { return &v->_as<Vector2>(); }
	static _FORCE_INLINE_ const Vector2 *get_vector2(const Variant *v) { return &v->_as<Vector2>(); }
	static _FORCE_INLINE_ Vector2i *get_vector2i(Variant *v) { return &v->_as<Vector2i>(); }
	static _FORCE_INLINE_ const Vector2i *get_vector2i(const Variant *v) { return &v->_as<Vector2i>(); }
	static _FORCE_INLINE_ Rect2 *get_rect2(Variant *v) { return &v->_as<Rect2>(); }
	static _FORCE_INLINE_ const Rect2 *get_rect2(const Variant *v) { return &v->_as<Rect2>(); }
	static _FORCE_INLINE_ Rect2i *get_rect2i(Variant *v) { return &v->_as<Rect2i>(); }
	static _FORCE_INLINE_ const Rect2i *get_rect2i(const Variant *v) { return &v->_as<Rect2i>(); }
	static _FORCE_INLINE_ Vector3 *get_vector3(Variant *v) { return &v->_as<Vector3>(); }
	static _FORCE_INLINE_ const Vector3 *get_vector3(const Variant *v) { return &v->_as<Vector3>(); }
	static _FORCE_INLINE_ Vector3i *get_vector3i(Variant *v) { return &v->_as<Vector3i>(); }
	static _FORCE_INLINE_ const Vector3i *get_vector3i(const Variant *v) { return &v->_as<Vector3i>(); }
	static _FORCE_INLINE_ Vector4 *get_vector4(Variant *v) { return &v->_as<Vector4>(); }
	static _FORCE_INLINE_ const Vector4 *get_vector4(const Variant *v) { return &v->_as<Vector4>(); }
	static _FORCE_INLINE_ Vector4i *get_vector4i(Variant *v) { return &v->_as<Vector4i>(); }
	static _FORCE_INLINE_ const Vector4i *get_vector4i(const Variant *v) { return &v->_as<Vector4i>(); }
	static _FORCE_INLINE_ Transform2D *get_transform2d(Variant *v) { return v->_data._transform2d; }
	static _FORCE_INLINE_ const Transform2D *get_transform2d(const Variant *v) { return v->_data._transform2d; }
	static _FORCE_INLINE_ Plane *get_plane(Variant *v) { return &v->_as<Plane>(); }
	static _FORCE_INLINE_ const Plane *get_plane(const Variant *v) { return &v->_as<Plane>(); }
	static _FORCE_INLINE_ Quaternion *get_quaternion(Variant *v) { return &v->_as<Quaternion>(); }
	static _FORCE_INLINE_ const Quaternion *get_quaternion(const Variant *v) { return &v->_as<Quaternion>(); }
	static _FORCE_INLINE_ ::AABB *get_aabb(Variant *v) { return v->_data._aabb; }
	static _FORCE_INLINE_ const ::AABB *get_aabb(const Variant *v) { return v->_data._aabb; }
	static _FORCE_INLINE_ Basis *get_basis(Variant *v) { return v->_data._basis; }
	static _FORCE_INLINE_ const Basis *get_basis(const Variant *v) { return v->_data._basis; }
	static _FORCE_INLINE_ Transform3D *get_transform(Variant *v) { return v->_data._transform3d; }
	static _FORCE_INLINE_ const Transform3D *get_transform(const Variant *v) { return v->_data._transform3d; }
	static _FORCE_INLINE_ Projection *get_projection(Variant *v) { return v->_data._projection; }
	static _FORCE_INLINE_ const Projection *get_projection(const Variant *v) { return v->_data._projection; }
	static _FORCE_INLINE_ Color *get_color(Variant *v) { return &v->_as<Color>(); }
	static _FORCE_INLINE_ const Color *get_color(const Variant *v) { return &v->_as<Color>(); }
	static _FORCE_INLINE_ StringName *get_string_name(Variant *v) { return &v->_as<StringName>(); }
	static _FORCE_INLINE_ const StringName *get_string_name(const Variant *v) { return &v->_as<StringName>(); }
	static _FORCE_INLINE_ NodePath *get_node_path(Variant *v) { return &v->_as<NodePath>(); }
	static _FORCE_INLINE_ const NodePath *get_node_path(const Variant *v) { return &v->_as<NodePath>(); }
	static _FORCE_INLINE_ ::RID *get_rid(Variant *v) { return &v->_as<::RID>(); }
	static _FORCE_INLINE_ const ::RID *get_rid(const Variant *v) { return &v->_as<::RID>(); }
	static _FORCE_INLINE_ Callable *get_callable(Variant *v) { return &v->_as<Callable>(); }
	static _FORCE_INLINE_ const Callable *get_callable(const Variant *v) { return &v->_as<Callable>(); }
	static _FORCE_INLINE_ Signal *get_signal(Variant *v) { return &v->_as<Signal>(); }
	static _FORCE_INLINE_ const Signal *get_signal(const Variant *v) { return &v->_as<Signal>(); }
	static _FORCE_INLINE_ Dictionary *get_dictionary(Variant *v) { return &v->_as<Dictionary>(); }
	static _FORCE_INLINE_ const Dictionary *get_dictionary(const Variant *v) { return &v->_as<Dictionary>(); }
	static _FORCE_INLINE_ Array *get_array(Variant *v) { return &v->_as<Array>(); }
	static _FORCE_INLINE_ const Array *get_array(const Variant *v) { return &v->_as<Array>(); }

	// The packed arrays live in their shared holder.
	static _FORCE_INLINE_ PackedByteArray *get_byte_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<uint8_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedByteArray *get_byte_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<uint8_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedInt32Array *get_int32_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<int32_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedInt32Array *get_int32_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<int32_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedInt64Array *get_int64_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<int64_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedInt64Array *get_int64_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<int64_t> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedFloat32Array *get_float32_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<float> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedFloat32Array *get_float32_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<float> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedFloat64Array *get_float64_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<double> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedFloat64Array *get_float64_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<double> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedStringArray *get_string_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<String> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedStringArray *get_string_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<String> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedVector2Array *get_vector2_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<Vector2> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedVector2Array *get_vector2_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<Vector2> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedVector3Array *get_vector3_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<Vector3> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedVector3Array *get_vector3_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<Vector3> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedColorArray *get_color_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<Color> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedColorArray *get_color_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<Color> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ PackedVector4Array *get_vector4_array(Variant *v) { return &static_cast<Variant::PackedArrayRef<Vector4> *>(v->_data.packed_array)->array; }
	static _FORCE_INLINE_ const PackedVector4Array *get_vector4_array(const Variant *v) { return &static_cast<const Variant::PackedArrayRef<Vector4> *>(v->_data.packed_array)->array; }

	// The shared holder of a packed array (null for other types).
	static _FORCE_INLINE_ const Variant::PackedArrayRefBase *get_packed_array_ref(const Variant *v) {
		if (v->type >= Variant::PACKED_BYTE_ARRAY && v->type < Variant::VARIANT_MAX) {
			return v->_data.packed_array;
		}
		return nullptr;
	}

	// The stored object pointer and identifier, as they are (no validation).
	static _FORCE_INLINE_ Object **get_object(Variant *v) { return &v->_get_obj().obj; }
	static _FORCE_INLINE_ const Object *get_object(const Variant *v) { return v->_get_obj().obj; }
	static _FORCE_INLINE_ const ObjectID get_object_id(const Variant *v) { return v->_get_obj().id; }

	static _FORCE_INLINE_ void object_assign(Variant *v, const Object *o) { v->_object_assign(o); }
	static _FORCE_INLINE_ void object_assign(Variant *v, const Variant *o) { v->_object_assign(*o); }
	static _FORCE_INLINE_ void object_assign_null(Variant *v) { v->_object_assign((const Object *)nullptr); }

	static _FORCE_INLINE_ void *get_opaque_pointer(Variant *v) {
		switch (v->type) {
			case Variant::TRANSFORM2D:
			case Variant::AABB:
			case Variant::BASIS:
			case Variant::TRANSFORM3D:
			case Variant::PROJECTION:
				return v->_data._ptr;
			case Variant::PACKED_BYTE_ARRAY:
			case Variant::PACKED_INT32_ARRAY:
			case Variant::PACKED_INT64_ARRAY:
			case Variant::PACKED_FLOAT32_ARRAY:
			case Variant::PACKED_FLOAT64_ARRAY:
			case Variant::PACKED_STRING_ARRAY:
			case Variant::PACKED_VECTOR2_ARRAY:
			case Variant::PACKED_VECTOR3_ARRAY:
			case Variant::PACKED_COLOR_ARRAY:
			case Variant::PACKED_VECTOR4_ARRAY:
				return get_packed_array_pointer(v);
			case Variant::OBJECT:
				return get_object(v);
			default:
				return v->_data._mem;
		}
	}

	static _FORCE_INLINE_ void *get_packed_array_pointer(Variant *v) {
		switch (v->type) {
			case Variant::PACKED_BYTE_ARRAY:
				return get_byte_array(v);
			case Variant::PACKED_INT32_ARRAY:
				return get_int32_array(v);
			case Variant::PACKED_INT64_ARRAY:
				return get_int64_array(v);
			case Variant::PACKED_FLOAT32_ARRAY:
				return get_float32_array(v);
			case Variant::PACKED_FLOAT64_ARRAY:
				return get_float64_array(v);
			case Variant::PACKED_STRING_ARRAY:
				return get_string_array(v);
			case Variant::PACKED_VECTOR2_ARRAY:
				return get_vector2_array(v);
			case Variant::PACKED_VECTOR3_ARRAY:
				return get_vector3_array(v);
			case Variant::PACKED_COLOR_ARRAY:
				return get_color_array(v);
			case Variant::PACKED_VECTOR4_ARRAY:
				return get_vector4_array(v);
			default:
				return nullptr;
		}
	}

private:
	static void _init_release_type(Variant *v, Variant::Type p_type) {
		switch (p_type) {
			case Variant::STRING:
				*v = String();
				break;
			case Variant::TRANSFORM2D:
				*v = Transform2D();
				break;
			case Variant::AABB:
				*v = ::AABB();
				break;
			case Variant::BASIS:
				*v = Basis();
				break;
			case Variant::TRANSFORM3D:
				*v = Transform3D();
				break;
			case Variant::PROJECTION:
				*v = Projection();
				break;
			case Variant::STRING_NAME:
				*v = StringName();
				break;
			case Variant::NODE_PATH:
				*v = NodePath();
				break;
			case Variant::OBJECT:
				*v = (const Object *)nullptr;
				break;
			case Variant::CALLABLE:
				*v = Callable();
				break;
			case Variant::SIGNAL:
				*v = Signal();
				break;
			case Variant::DICTIONARY:
				*v = Dictionary();
				break;
			case Variant::ARRAY:
				*v = Array();
				break;
			case Variant::PACKED_BYTE_ARRAY:
				*v = PackedByteArray();
				break;
			case Variant::PACKED_INT32_ARRAY:
				*v = PackedInt32Array();
				break;
			case Variant::PACKED_INT64_ARRAY:
				*v = PackedInt64Array();
				break;
			case Variant::PACKED_FLOAT32_ARRAY:
				*v = PackedFloat32Array();
				break;
			case Variant::PACKED_FLOAT64_ARRAY:
				*v = PackedFloat64Array();
				break;
			case Variant::PACKED_STRING_ARRAY:
				*v = PackedStringArray();
				break;
			case Variant::PACKED_VECTOR2_ARRAY:
				*v = PackedVector2Array();
				break;
			case Variant::PACKED_VECTOR3_ARRAY:
				*v = PackedVector3Array();
				break;
			case Variant::PACKED_COLOR_ARRAY:
				*v = PackedColorArray();
				break;
			case Variant::PACKED_VECTOR4_ARRAY:
				*v = PackedVector4Array();
				break;
			default:
				break;
		}
	}
};
