// Named constants and enumerations of the value types.

#include "core/variant/variant_call.h"

#include <cmath>

#define _VARIANT_CONST(m_type, m_name, m_value) add_type_constant(Variant::m_type, StringName(m_name), Variant(m_value))
#define _VARIANT_ENUM(m_type, m_enum, m_name, m_value) add_type_enum_value(Variant::m_type, StringName(m_enum), StringName(m_name), m_value)

void register_builtin_constants() {
	// The named colours first, in the table's order.
	for (int i = 0; i < Color::get_named_color_count(); i++) {
		add_type_constant(Variant::COLOR, StringName(Color::get_named_color_name(i)), Color::get_named_color(i));
	}

	const float inf = INFINITY;

	_VARIANT_ENUM(VECTOR3, "Axis", "AXIS_X", Vector3::AXIS_X);
	_VARIANT_ENUM(VECTOR3, "Axis", "AXIS_Y", Vector3::AXIS_Y);
	_VARIANT_ENUM(VECTOR3, "Axis", "AXIS_Z", Vector3::AXIS_Z);

	_VARIANT_CONST(VECTOR3, "ZERO", Vector3(0, 0, 0));
	_VARIANT_CONST(VECTOR3, "ONE", Vector3(1, 1, 1));
	_VARIANT_CONST(VECTOR3, "INF", Vector3(inf, inf, inf));
	_VARIANT_CONST(VECTOR3, "LEFT", Vector3(-1, 0, 0));
	_VARIANT_CONST(VECTOR3, "RIGHT", Vector3(1, 0, 0));
	_VARIANT_CONST(VECTOR3, "UP", Vector3(0, 1, 0));
	_VARIANT_CONST(VECTOR3, "DOWN", Vector3(0, -1, 0));
	_VARIANT_CONST(VECTOR3, "FORWARD", Vector3(0, 0, -1));
	_VARIANT_CONST(VECTOR3, "BACK", Vector3(0, 0, 1));
	// Directions as seen from a model's own point of view (it faces +Z).
	_VARIANT_CONST(VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0));
	_VARIANT_CONST(VECTOR3, "MODEL_RIGHT", Vector3(-1, 0, 0));
	_VARIANT_CONST(VECTOR3, "MODEL_TOP", Vector3(0, 1, 0));
	_VARIANT_CONST(VECTOR3, "MODEL_BOTTOM", Vector3(0, -1, 0));
	_VARIANT_CONST(VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1));
	_VARIANT_CONST(VECTOR3, "MODEL_REAR", Vector3(0, 0, -1));

	_VARIANT_ENUM(VECTOR4, "Axis", "AXIS_X", Vector4::AXIS_X);
	_VARIANT_ENUM(VECTOR4, "Axis", "AXIS_Y", Vector4::AXIS_Y);
	_VARIANT_ENUM(VECTOR4, "Axis", "AXIS_Z", Vector4::AXIS_Z);
	_VARIANT_ENUM(VECTOR4, "Axis", "AXIS_W", Vector4::AXIS_W);
	_VARIANT_CONST(VECTOR4, "ZERO", Vector4(0, 0, 0, 0));
	_VARIANT_CONST(VECTOR4, "ONE", Vector4(1, 1, 1, 1));
	_VARIANT_CONST(VECTOR4, "INF", Vector4(inf, inf, inf, inf));

	_VARIANT_ENUM(VECTOR3I, "Axis", "AXIS_X", Vector3i::AXIS_X);
	_VARIANT_ENUM(VECTOR3I, "Axis", "AXIS_Y", Vector3i::AXIS_Y);
	_VARIANT_ENUM(VECTOR3I, "Axis", "AXIS_Z", Vector3i::AXIS_Z);

	_VARIANT_ENUM(VECTOR4I, "Axis", "AXIS_X", Vector4i::AXIS_X);
	_VARIANT_ENUM(VECTOR4I, "Axis", "AXIS_Y", Vector4i::AXIS_Y);
	_VARIANT_ENUM(VECTOR4I, "Axis", "AXIS_Z", Vector4i::AXIS_Z);
	_VARIANT_ENUM(VECTOR4I, "Axis", "AXIS_W", Vector4i::AXIS_W);
	_VARIANT_CONST(VECTOR4I, "ZERO", Vector4i(0, 0, 0, 0));
	_VARIANT_CONST(VECTOR4I, "ONE", Vector4i(1, 1, 1, 1));
	_VARIANT_CONST(VECTOR4I, "MIN", Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN));
	_VARIANT_CONST(VECTOR4I, "MAX", Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));

	_VARIANT_CONST(VECTOR3I, "ZERO", Vector3i(0, 0, 0));
	_VARIANT_CONST(VECTOR3I, "ONE", Vector3i(1, 1, 1));
	_VARIANT_CONST(VECTOR3I, "MIN", Vector3i(INT32_MIN, INT32_MIN, INT32_MIN));
	_VARIANT_CONST(VECTOR3I, "MAX", Vector3i(INT32_MAX, INT32_MAX, INT32_MAX));
	_VARIANT_CONST(VECTOR3I, "LEFT", Vector3i(-1, 0, 0));
	_VARIANT_CONST(VECTOR3I, "RIGHT", Vector3i(1, 0, 0));
	_VARIANT_CONST(VECTOR3I, "UP", Vector3i(0, 1, 0));
	_VARIANT_CONST(VECTOR3I, "DOWN", Vector3i(0, -1, 0));
	_VARIANT_CONST(VECTOR3I, "FORWARD", Vector3i(0, 0, -1));
	_VARIANT_CONST(VECTOR3I, "BACK", Vector3i(0, 0, 1));

	_VARIANT_ENUM(VECTOR2, "Axis", "AXIS_X", Vector2::AXIS_X);
	_VARIANT_ENUM(VECTOR2, "Axis", "AXIS_Y", Vector2::AXIS_Y);

	_VARIANT_ENUM(VECTOR2I, "Axis", "AXIS_X", Vector2i::AXIS_X);
	_VARIANT_ENUM(VECTOR2I, "Axis", "AXIS_Y", Vector2i::AXIS_Y);

	// 2D y points down.
	_VARIANT_CONST(VECTOR2, "ZERO", Vector2(0, 0));
	_VARIANT_CONST(VECTOR2, "ONE", Vector2(1, 1));
	_VARIANT_CONST(VECTOR2, "INF", Vector2(inf, inf));
	_VARIANT_CONST(VECTOR2, "LEFT", Vector2(-1, 0));
	_VARIANT_CONST(VECTOR2, "RIGHT", Vector2(1, 0));
	_VARIANT_CONST(VECTOR2, "UP", Vector2(0, -1));
	_VARIANT_CONST(VECTOR2, "DOWN", Vector2(0, 1));

	_VARIANT_CONST(VECTOR2I, "ZERO", Vector2i(0, 0));
	_VARIANT_CONST(VECTOR2I, "ONE", Vector2i(1, 1));
	_VARIANT_CONST(VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN));
	_VARIANT_CONST(VECTOR2I, "MAX", Vector2i(INT32_MAX, INT32_MAX));
	_VARIANT_CONST(VECTOR2I, "LEFT", Vector2i(-1, 0));
	_VARIANT_CONST(VECTOR2I, "RIGHT", Vector2i(1, 0));
	_VARIANT_CONST(VECTOR2I, "UP", Vector2i(0, -1));
	_VARIANT_CONST(VECTOR2I, "DOWN", Vector2i(0, 1));

	_VARIANT_CONST(TRANSFORM2D, "IDENTITY", Transform2D(1, 0, 0, 1, 0, 0));
	_VARIANT_CONST(TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
	_VARIANT_CONST(TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

	_VARIANT_CONST(TRANSFORM3D, "IDENTITY", Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
	_VARIANT_CONST(TRANSFORM3D, "FLIP_X", Transform3D(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
	_VARIANT_CONST(TRANSFORM3D, "FLIP_Y", Transform3D(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0));
	_VARIANT_CONST(TRANSFORM3D, "FLIP_Z", Transform3D(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0));

	_VARIANT_CONST(BASIS, "IDENTITY", Basis(1, 0, 0, 0, 1, 0, 0, 0, 1));
	_VARIANT_CONST(BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
	_VARIANT_CONST(BASIS, "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
	_VARIANT_CONST(BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

	_VARIANT_CONST(PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	_VARIANT_CONST(PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	_VARIANT_CONST(PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	_VARIANT_CONST(QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1));

	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_NEAR", Projection::PLANE_NEAR);
	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_FAR", Projection::PLANE_FAR);
	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_LEFT", Projection::PLANE_LEFT);
	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_TOP", Projection::PLANE_TOP);
	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_RIGHT", Projection::PLANE_RIGHT);
	_VARIANT_ENUM(PROJECTION, "Planes", "PLANE_BOTTOM", Projection::PLANE_BOTTOM);

	_VARIANT_CONST(PROJECTION, "IDENTITY", Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)));
	_VARIANT_CONST(PROJECTION, "ZERO", Projection(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0)));
}

#undef _VARIANT_CONST
#undef _VARIANT_ENUM
