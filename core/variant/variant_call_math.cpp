// Built-in methods of the math value types: the 2D, 3D and 4D vectors, rectangles,
// planes, quaternions and colors. Each row binds the value type's own operation, in
// the order scripts and extensions list them; no row stores argument names.

#include "core/variant/variant_call.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

// The side is an int in scripts; its low 32 bits name the side. A number that names no
// side leaves the rectangle as it is, without ever forming a Side outside the enumeration.
static bool _is_side(int64_t p_side) {
	const int32_t side = (int32_t)p_side;
	return side >= SIDE_LEFT && side <= SIDE_BOTTOM;
}
static Rect2 func_Rect2_grow_side(Rect2 *p_self, int64_t p_side, float p_amount) {
	return _is_side(p_side) ? p_self->grow_side(Side((int32_t)p_side), p_amount) : *p_self;
}
static Rect2i func_Rect2i_grow_side(Rect2i *p_self, int64_t p_side, int32_t p_amount) {
	return _is_side(p_side) ? p_self->grow_side(Side((int32_t)p_side), p_amount) : *p_self;
}

// The order of the global EULER_ORDER_YXZ constant, the default of get_euler.
static constexpr int64_t EULER_ORDER_YXZ_VALUE = (int64_t)EulerOrder::YXZ;

static void _register_vector2_methods() {
	bind_method(Vector2, angle, sarray(), varray());
	bind_method(Vector2, angle_to, sarray(), varray());
	bind_method(Vector2, angle_to_point, sarray(), varray());
	bind_method(Vector2, direction_to, sarray(), varray());
	bind_method(Vector2, distance_to, sarray(), varray());
	bind_method(Vector2, distance_squared_to, sarray(), varray());
	bind_method(Vector2, length, sarray(), varray());
	bind_method(Vector2, length_squared, sarray(), varray());
	bind_method(Vector2, limit_length, sarray(), varray(1.0));
	bind_method(Vector2, normalized, sarray(), varray());
	bind_method(Vector2, is_normalized, sarray(), varray());
	bind_method(Vector2, is_equal_approx, sarray(), varray());
	bind_method(Vector2, is_zero_approx, sarray(), varray());
	bind_method(Vector2, is_finite, sarray(), varray());
	bind_method(Vector2, posmod, sarray(), varray());
	bind_method(Vector2, posmodv, sarray(), varray());
	bind_method(Vector2, project, sarray(), varray());
	bind_method(Vector2, lerp, sarray(), varray());
	bind_method(Vector2, slerp, sarray(), varray());
	bind_method(Vector2, cubic_interpolate, sarray(), varray());
	bind_method(Vector2, cubic_interpolate_in_time, sarray(), varray());
	bind_method(Vector2, bezier_interpolate, sarray(), varray());
	bind_method(Vector2, bezier_derivative, sarray(), varray());
	bind_method(Vector2, max_axis_index, sarray(), varray());
	bind_method(Vector2, min_axis_index, sarray(), varray());
	bind_method(Vector2, move_toward, sarray(), varray());
	bind_method(Vector2, rotated, sarray(), varray());
	bind_method(Vector2, orthogonal, sarray(), varray());
	bind_method(Vector2, floor, sarray(), varray());
	bind_method(Vector2, ceil, sarray(), varray());
	bind_method(Vector2, round, sarray(), varray());
	bind_method(Vector2, aspect, sarray(), varray());
	bind_method(Vector2, dot, sarray(), varray());
	bind_method(Vector2, slide, sarray(), varray());
	bind_method(Vector2, bounce, sarray(), varray());
	bind_method(Vector2, reflect, sarray(), varray());
	bind_method(Vector2, cross, sarray(), varray());
	bind_method(Vector2, abs, sarray(), varray());
	bind_method(Vector2, sign, sarray(), varray());
	bind_method(Vector2, clamp, sarray(), varray());
	bind_method(Vector2, clampf, sarray(), varray());
	bind_method(Vector2, snapped, sarray(), varray());
	bind_method(Vector2, snappedf, sarray(), varray());
	bind_method(Vector2, min, sarray(), varray());
	bind_method(Vector2, minf, sarray(), varray());
	bind_method(Vector2, max, sarray(), varray());
	bind_method(Vector2, maxf, sarray(), varray());
	bind_static_method(Vector2, from_angle, sarray(), varray());
}

static void _register_vector2i_methods() {
	bind_method(Vector2i, aspect, sarray(), varray());
	bind_method(Vector2i, max_axis_index, sarray(), varray());
	bind_method(Vector2i, min_axis_index, sarray(), varray());
	bind_method(Vector2i, distance_to, sarray(), varray());
	bind_method(Vector2i, distance_squared_to, sarray(), varray());
	bind_method(Vector2i, length, sarray(), varray());
	bind_method(Vector2i, length_squared, sarray(), varray());
	bind_method(Vector2i, sign, sarray(), varray());
	bind_method(Vector2i, abs, sarray(), varray());
	bind_method(Vector2i, clamp, sarray(), varray());
	bind_method(Vector2i, clampi, sarray(), varray());
	bind_method(Vector2i, snapped, sarray(), varray());
	bind_method(Vector2i, snappedi, sarray(), varray());
	bind_method(Vector2i, min, sarray(), varray());
	bind_method(Vector2i, mini, sarray(), varray());
	bind_method(Vector2i, max, sarray(), varray());
	bind_method(Vector2i, maxi, sarray(), varray());
}

static void _register_rect2_methods() {
	bind_method(Rect2, get_center, sarray(), varray());
	bind_method(Rect2, get_area, sarray(), varray());
	bind_method(Rect2, has_area, sarray(), varray());
	bind_method(Rect2, has_point, sarray(), varray());
	bind_method(Rect2, is_equal_approx, sarray(), varray());
	bind_method(Rect2, is_finite, sarray(), varray());
	bind_method(Rect2, intersects, sarray(), varray(false));
	bind_method(Rect2, encloses, sarray(), varray());
	bind_method(Rect2, intersection, sarray(), varray());
	bind_method(Rect2, merge, sarray(), varray());
	bind_method(Rect2, expand, sarray(), varray());
	bind_method(Rect2, get_support, sarray(), varray());
	bind_method(Rect2, grow, sarray(), varray());
	bind_function(Rect2, grow_side, func_Rect2_grow_side, sarray(), varray());
	bind_method(Rect2, grow_individual, sarray(), varray());
	bind_method(Rect2, abs, sarray(), varray());
}

static void _register_rect2i_methods() {
	bind_method(Rect2i, get_center, sarray(), varray());
	bind_method(Rect2i, get_area, sarray(), varray());
	bind_method(Rect2i, has_area, sarray(), varray());
	bind_method(Rect2i, has_point, sarray(), varray());
	bind_method(Rect2i, intersects, sarray(), varray());
	bind_method(Rect2i, encloses, sarray(), varray());
	bind_method(Rect2i, intersection, sarray(), varray());
	bind_method(Rect2i, merge, sarray(), varray());
	bind_method(Rect2i, expand, sarray(), varray());
	bind_method(Rect2i, grow, sarray(), varray());
	bind_function(Rect2i, grow_side, func_Rect2i_grow_side, sarray(), varray());
	bind_method(Rect2i, grow_individual, sarray(), varray());
	bind_method(Rect2i, abs, sarray(), varray());
}

static void _register_vector3_methods() {
	bind_method(Vector3, min_axis_index, sarray(), varray());
	bind_method(Vector3, max_axis_index, sarray(), varray());
	bind_method(Vector3, angle_to, sarray(), varray());
	bind_method(Vector3, signed_angle_to, sarray(), varray());
	bind_method(Vector3, direction_to, sarray(), varray());
	bind_method(Vector3, distance_to, sarray(), varray());
	bind_method(Vector3, distance_squared_to, sarray(), varray());
	bind_method(Vector3, length, sarray(), varray());
	bind_method(Vector3, length_squared, sarray(), varray());
	bind_method(Vector3, limit_length, sarray(), varray(1.0));
	bind_method(Vector3, normalized, sarray(), varray());
	bind_method(Vector3, is_normalized, sarray(), varray());
	bind_method(Vector3, is_equal_approx, sarray(), varray());
	bind_method(Vector3, is_zero_approx, sarray(), varray());
	bind_method(Vector3, is_finite, sarray(), varray());
	bind_method(Vector3, inverse, sarray(), varray());
	bind_method(Vector3, clamp, sarray(), varray());
	bind_method(Vector3, clampf, sarray(), varray());
	bind_method(Vector3, snapped, sarray(), varray());
	bind_method(Vector3, snappedf, sarray(), varray());
	bind_method(Vector3, rotated, sarray(), varray());
	bind_method(Vector3, lerp, sarray(), varray());
	bind_method(Vector3, slerp, sarray(), varray());
	bind_method(Vector3, cubic_interpolate, sarray(), varray());
	bind_method(Vector3, cubic_interpolate_in_time, sarray(), varray());
	bind_method(Vector3, bezier_interpolate, sarray(), varray());
	bind_method(Vector3, bezier_derivative, sarray(), varray());
	bind_method(Vector3, move_toward, sarray(), varray());
	bind_method(Vector3, dot, sarray(), varray());
	bind_method(Vector3, cross, sarray(), varray());
	bind_method(Vector3, outer, sarray(), varray());
	bind_method(Vector3, abs, sarray(), varray());
	bind_method(Vector3, floor, sarray(), varray());
	bind_method(Vector3, ceil, sarray(), varray());
	bind_method(Vector3, round, sarray(), varray());
	bind_method(Vector3, posmod, sarray(), varray());
	bind_method(Vector3, posmodv, sarray(), varray());
	bind_method(Vector3, project, sarray(), varray());
	bind_method(Vector3, slide, sarray(), varray());
	bind_method(Vector3, bounce, sarray(), varray());
	bind_method(Vector3, reflect, sarray(), varray());
	bind_method(Vector3, sign, sarray(), varray());
	bind_method(Vector3, octahedron_encode, sarray(), varray());
	bind_method(Vector3, min, sarray(), varray());
	bind_method(Vector3, minf, sarray(), varray());
	bind_method(Vector3, max, sarray(), varray());
	bind_method(Vector3, maxf, sarray(), varray());
	bind_static_method(Vector3, octahedron_decode, sarray(), varray());
}

static void _register_vector3i_methods() {
	bind_method(Vector3i, min_axis_index, sarray(), varray());
	bind_method(Vector3i, max_axis_index, sarray(), varray());
	bind_method(Vector3i, distance_to, sarray(), varray());
	bind_method(Vector3i, distance_squared_to, sarray(), varray());
	bind_method(Vector3i, length, sarray(), varray());
	bind_method(Vector3i, length_squared, sarray(), varray());
	bind_method(Vector3i, sign, sarray(), varray());
	bind_method(Vector3i, abs, sarray(), varray());
	bind_method(Vector3i, clamp, sarray(), varray());
	bind_method(Vector3i, clampi, sarray(), varray());
	bind_method(Vector3i, snapped, sarray(), varray());
	bind_method(Vector3i, snappedi, sarray(), varray());
	bind_method(Vector3i, min, sarray(), varray());
	bind_method(Vector3i, mini, sarray(), varray());
	bind_method(Vector3i, max, sarray(), varray());
	bind_method(Vector3i, maxi, sarray(), varray());
}

static void _register_vector4_methods() {
	bind_method(Vector4, min_axis_index, sarray(), varray());
	bind_method(Vector4, max_axis_index, sarray(), varray());
	bind_method(Vector4, length, sarray(), varray());
	bind_method(Vector4, length_squared, sarray(), varray());
	bind_method(Vector4, abs, sarray(), varray());
	bind_method(Vector4, sign, sarray(), varray());
	bind_method(Vector4, floor, sarray(), varray());
	bind_method(Vector4, ceil, sarray(), varray());
	bind_method(Vector4, round, sarray(), varray());
	bind_method(Vector4, lerp, sarray(), varray());
	bind_method(Vector4, cubic_interpolate, sarray(), varray());
	bind_method(Vector4, cubic_interpolate_in_time, sarray(), varray());
	bind_method(Vector4, posmod, sarray(), varray());
	bind_method(Vector4, posmodv, sarray(), varray());
	bind_method(Vector4, snapped, sarray(), varray());
	bind_method(Vector4, snappedf, sarray(), varray());
	bind_method(Vector4, clamp, sarray(), varray());
	bind_method(Vector4, clampf, sarray(), varray());
	bind_method(Vector4, normalized, sarray(), varray());
	bind_method(Vector4, is_normalized, sarray(), varray());
	bind_method(Vector4, direction_to, sarray(), varray());
	bind_method(Vector4, distance_to, sarray(), varray());
	bind_method(Vector4, distance_squared_to, sarray(), varray());
	bind_method(Vector4, dot, sarray(), varray());
	bind_method(Vector4, inverse, sarray(), varray());
	bind_method(Vector4, is_equal_approx, sarray(), varray());
	bind_method(Vector4, is_zero_approx, sarray(), varray());
	bind_method(Vector4, is_finite, sarray(), varray());
	bind_method(Vector4, min, sarray(), varray());
	bind_method(Vector4, minf, sarray(), varray());
	bind_method(Vector4, max, sarray(), varray());
	bind_method(Vector4, maxf, sarray(), varray());
}

static void _register_vector4i_methods() {
	bind_method(Vector4i, min_axis_index, sarray(), varray());
	bind_method(Vector4i, max_axis_index, sarray(), varray());
	bind_method(Vector4i, length, sarray(), varray());
	bind_method(Vector4i, length_squared, sarray(), varray());
	bind_method(Vector4i, sign, sarray(), varray());
	bind_method(Vector4i, abs, sarray(), varray());
	bind_method(Vector4i, clamp, sarray(), varray());
	bind_method(Vector4i, clampi, sarray(), varray());
	bind_method(Vector4i, snapped, sarray(), varray());
	bind_method(Vector4i, snappedi, sarray(), varray());
	bind_method(Vector4i, min, sarray(), varray());
	bind_method(Vector4i, mini, sarray(), varray());
	bind_method(Vector4i, max, sarray(), varray());
	bind_method(Vector4i, maxi, sarray(), varray());
	bind_method(Vector4i, distance_to, sarray(), varray());
	bind_method(Vector4i, distance_squared_to, sarray(), varray());
}

static void _register_plane_methods() {
	bind_method(Plane, normalized, sarray(), varray());
	bind_method(Plane, get_center, sarray(), varray());
	bind_method(Plane, is_equal_approx, sarray(), varray());
	bind_method(Plane, is_finite, sarray(), varray());
	bind_method(Plane, is_point_over, sarray(), varray());
	bind_method(Plane, distance_to, sarray(), varray());
	bind_method(Plane, has_point, sarray(), varray(0.00001));
	bind_method(Plane, project, sarray(), varray());
	// Found or not becomes the point as a Vector3, or null.
	bind_methodv(Plane, intersect_3, &Plane::intersect_3_bind, sarray(), varray());
	bind_methodv(Plane, intersects_ray, &Plane::intersects_ray_bind, sarray(), varray());
	bind_methodv(Plane, intersects_segment, &Plane::intersects_segment_bind, sarray(), varray());
}

static void _register_quaternion_methods() {
	bind_method(Quaternion, length, sarray(), varray());
	bind_method(Quaternion, length_squared, sarray(), varray());
	bind_method(Quaternion, normalized, sarray(), varray());
	bind_method(Quaternion, is_normalized, sarray(), varray());
	bind_method(Quaternion, is_equal_approx, sarray(), varray());
	bind_method(Quaternion, is_finite, sarray(), varray());
	bind_method(Quaternion, inverse, sarray(), varray());
	bind_method(Quaternion, log, sarray(), varray());
	bind_method(Quaternion, exp, sarray(), varray());
	bind_method(Quaternion, angle_to, sarray(), varray());
	bind_method(Quaternion, dot, sarray(), varray());
	bind_method(Quaternion, slerp, sarray(), varray());
	bind_method(Quaternion, slerpni, sarray(), varray());
	bind_method(Quaternion, spherical_cubic_interpolate, sarray(), varray());
	bind_method(Quaternion, spherical_cubic_interpolate_in_time, sarray(), varray());
	bind_method(Quaternion, get_euler, sarray(), varray((int64_t)EULER_ORDER_YXZ_VALUE));
	bind_static_method(Quaternion, from_euler, sarray(), varray());
	bind_method(Quaternion, get_axis, sarray(), varray());
	bind_method(Quaternion, get_angle, sarray(), varray());
}

static void _register_color_methods() {
	bind_method(Color, to_argb32, sarray(), varray());
	bind_method(Color, to_abgr32, sarray(), varray());
	bind_method(Color, to_rgba32, sarray(), varray());
	bind_method(Color, to_argb64, sarray(), varray());
	bind_method(Color, to_abgr64, sarray(), varray());
	bind_method(Color, to_rgba64, sarray(), varray());
	bind_method(Color, to_html, sarray(), varray(true));
	bind_method(Color, clamp, sarray(), varray(Color(0, 0, 0, 0), Color(1, 1, 1, 1)));
	bind_method(Color, inverted, sarray(), varray());
	bind_method(Color, lerp, sarray(), varray());
	bind_method(Color, lightened, sarray(), varray());
	bind_method(Color, darkened, sarray(), varray());
	bind_method(Color, blend, sarray(), varray());
	bind_method(Color, get_luminance, sarray(), varray());
	bind_method(Color, srgb_to_linear, sarray(), varray());
	bind_method(Color, linear_to_srgb, sarray(), varray());
	bind_method(Color, is_equal_approx, sarray(), varray());
	bind_static_method(Color, hex, sarray(), varray());
	bind_static_method(Color, hex64, sarray(), varray());
	bind_static_method(Color, html, sarray(), varray());
	bind_static_method(Color, html_is_valid, sarray(), varray());
	bind_static_method(Color, from_string, sarray(), varray());
	bind_static_method(Color, from_hsv, sarray(), varray(1.0));
	bind_static_method(Color, from_ok_hsl, sarray(), varray(1.0));
	bind_static_method(Color, from_rgbe9995, sarray(), varray());
	bind_static_method(Color, from_rgba8, sarray(), varray((int64_t)255));
}

// The eleven math value types, in the order scripts and extensions list them.
void register_math_builtin_methods() {
	_register_vector2_methods();
	_register_vector2i_methods();
	_register_rect2_methods();
	_register_rect2i_methods();
	_register_vector3_methods();
	_register_vector3i_methods();
	_register_vector4_methods();
	_register_vector4i_methods();
	_register_plane_methods();
	_register_quaternion_methods();
	_register_color_methods();
}
