// Built-in methods of the math value types: the method lists, their signatures and
// flags, and calls through the three call forms.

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
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct MethodRow {
	const char *name;
	Variant::Type return_type;
	std::vector<Variant::Type> args;
	bool is_static;
};

static const MethodRow VECTOR2_ROWS[] = {
	{ "angle", Variant::FLOAT, {}, false },
	{ "angle_to", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "angle_to_point", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "direction_to", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "distance_squared_to", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::FLOAT, {}, false },
	{ "limit_length", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "normalized", Variant::VECTOR2, {}, false },
	{ "is_normalized", Variant::BOOL, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::VECTOR2 }, false },
	{ "is_zero_approx", Variant::BOOL, {}, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "posmod", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "posmodv", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "project", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "lerp", Variant::VECTOR2, { Variant::VECTOR2, Variant::FLOAT }, false },
	{ "slerp", Variant::VECTOR2, { Variant::VECTOR2, Variant::FLOAT }, false },
	{ "cubic_interpolate", Variant::VECTOR2, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2, Variant::FLOAT }, false },
	{ "cubic_interpolate_in_time", Variant::VECTOR2, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, false },
	{ "bezier_interpolate", Variant::VECTOR2, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2, Variant::FLOAT }, false },
	{ "bezier_derivative", Variant::VECTOR2, { Variant::VECTOR2, Variant::VECTOR2, Variant::VECTOR2, Variant::FLOAT }, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "min_axis_index", Variant::INT, {}, false },
	{ "move_toward", Variant::VECTOR2, { Variant::VECTOR2, Variant::FLOAT }, false },
	{ "rotated", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "orthogonal", Variant::VECTOR2, {}, false },
	{ "floor", Variant::VECTOR2, {}, false },
	{ "ceil", Variant::VECTOR2, {}, false },
	{ "round", Variant::VECTOR2, {}, false },
	{ "aspect", Variant::FLOAT, {}, false },
	{ "dot", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "slide", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "bounce", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "reflect", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "cross", Variant::FLOAT, { Variant::VECTOR2 }, false },
	{ "abs", Variant::VECTOR2, {}, false },
	{ "sign", Variant::VECTOR2, {}, false },
	{ "clamp", Variant::VECTOR2, { Variant::VECTOR2, Variant::VECTOR2 }, false },
	{ "clampf", Variant::VECTOR2, { Variant::FLOAT, Variant::FLOAT }, false },
	{ "snapped", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "snappedf", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "min", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "minf", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "max", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "maxf", Variant::VECTOR2, { Variant::FLOAT }, false },
	{ "from_angle", Variant::VECTOR2, { Variant::FLOAT }, true },
};
static const MethodRow VECTOR2I_ROWS[] = {
	{ "aspect", Variant::FLOAT, {}, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "min_axis_index", Variant::INT, {}, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR2I }, false },
	{ "distance_squared_to", Variant::INT, { Variant::VECTOR2I }, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::INT, {}, false },
	{ "sign", Variant::VECTOR2I, {}, false },
	{ "abs", Variant::VECTOR2I, {}, false },
	{ "clamp", Variant::VECTOR2I, { Variant::VECTOR2I, Variant::VECTOR2I }, false },
	{ "clampi", Variant::VECTOR2I, { Variant::INT, Variant::INT }, false },
	{ "snapped", Variant::VECTOR2I, { Variant::VECTOR2I }, false },
	{ "snappedi", Variant::VECTOR2I, { Variant::INT }, false },
	{ "min", Variant::VECTOR2I, { Variant::VECTOR2I }, false },
	{ "mini", Variant::VECTOR2I, { Variant::INT }, false },
	{ "max", Variant::VECTOR2I, { Variant::VECTOR2I }, false },
	{ "maxi", Variant::VECTOR2I, { Variant::INT }, false },
};
static const MethodRow RECT2_ROWS[] = {
	{ "get_center", Variant::VECTOR2, {}, false },
	{ "get_area", Variant::FLOAT, {}, false },
	{ "has_area", Variant::BOOL, {}, false },
	{ "has_point", Variant::BOOL, { Variant::VECTOR2 }, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::RECT2 }, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "intersects", Variant::BOOL, { Variant::RECT2, Variant::BOOL }, false },
	{ "encloses", Variant::BOOL, { Variant::RECT2 }, false },
	{ "intersection", Variant::RECT2, { Variant::RECT2 }, false },
	{ "merge", Variant::RECT2, { Variant::RECT2 }, false },
	{ "expand", Variant::RECT2, { Variant::VECTOR2 }, false },
	{ "get_support", Variant::VECTOR2, { Variant::VECTOR2 }, false },
	{ "grow", Variant::RECT2, { Variant::FLOAT }, false },
	{ "grow_side", Variant::RECT2, { Variant::INT, Variant::FLOAT }, false },
	{ "grow_individual", Variant::RECT2, { Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, false },
	{ "abs", Variant::RECT2, {}, false },
};
static const MethodRow RECT2I_ROWS[] = {
	{ "get_center", Variant::VECTOR2I, {}, false },
	{ "get_area", Variant::INT, {}, false },
	{ "has_area", Variant::BOOL, {}, false },
	{ "has_point", Variant::BOOL, { Variant::VECTOR2I }, false },
	{ "intersects", Variant::BOOL, { Variant::RECT2I }, false },
	{ "encloses", Variant::BOOL, { Variant::RECT2I }, false },
	{ "intersection", Variant::RECT2I, { Variant::RECT2I }, false },
	{ "merge", Variant::RECT2I, { Variant::RECT2I }, false },
	{ "expand", Variant::RECT2I, { Variant::VECTOR2I }, false },
	{ "grow", Variant::RECT2I, { Variant::INT }, false },
	{ "grow_side", Variant::RECT2I, { Variant::INT, Variant::INT }, false },
	{ "grow_individual", Variant::RECT2I, { Variant::INT, Variant::INT, Variant::INT, Variant::INT }, false },
	{ "abs", Variant::RECT2I, {}, false },
};
static const MethodRow VECTOR3_ROWS[] = {
	{ "min_axis_index", Variant::INT, {}, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "angle_to", Variant::FLOAT, { Variant::VECTOR3 }, false },
	{ "signed_angle_to", Variant::FLOAT, { Variant::VECTOR3, Variant::VECTOR3 }, false },
	{ "direction_to", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR3 }, false },
	{ "distance_squared_to", Variant::FLOAT, { Variant::VECTOR3 }, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::FLOAT, {}, false },
	{ "limit_length", Variant::VECTOR3, { Variant::FLOAT }, false },
	{ "normalized", Variant::VECTOR3, {}, false },
	{ "is_normalized", Variant::BOOL, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::VECTOR3 }, false },
	{ "is_zero_approx", Variant::BOOL, {}, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "inverse", Variant::VECTOR3, {}, false },
	{ "clamp", Variant::VECTOR3, { Variant::VECTOR3, Variant::VECTOR3 }, false },
	{ "clampf", Variant::VECTOR3, { Variant::FLOAT, Variant::FLOAT }, false },
	{ "snapped", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "snappedf", Variant::VECTOR3, { Variant::FLOAT }, false },
	{ "rotated", Variant::VECTOR3, { Variant::VECTOR3, Variant::FLOAT }, false },
	{ "lerp", Variant::VECTOR3, { Variant::VECTOR3, Variant::FLOAT }, false },
	{ "slerp", Variant::VECTOR3, { Variant::VECTOR3, Variant::FLOAT }, false },
	{ "cubic_interpolate", Variant::VECTOR3, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3, Variant::FLOAT }, false },
	{ "cubic_interpolate_in_time", Variant::VECTOR3, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, false },
	{ "bezier_interpolate", Variant::VECTOR3, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3, Variant::FLOAT }, false },
	{ "bezier_derivative", Variant::VECTOR3, { Variant::VECTOR3, Variant::VECTOR3, Variant::VECTOR3, Variant::FLOAT }, false },
	{ "move_toward", Variant::VECTOR3, { Variant::VECTOR3, Variant::FLOAT }, false },
	{ "dot", Variant::FLOAT, { Variant::VECTOR3 }, false },
	{ "cross", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "outer", Variant::BASIS, { Variant::VECTOR3 }, false },
	{ "abs", Variant::VECTOR3, {}, false },
	{ "floor", Variant::VECTOR3, {}, false },
	{ "ceil", Variant::VECTOR3, {}, false },
	{ "round", Variant::VECTOR3, {}, false },
	{ "posmod", Variant::VECTOR3, { Variant::FLOAT }, false },
	{ "posmodv", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "project", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "slide", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "bounce", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "reflect", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "sign", Variant::VECTOR3, {}, false },
	{ "octahedron_encode", Variant::VECTOR2, {}, false },
	{ "min", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "minf", Variant::VECTOR3, { Variant::FLOAT }, false },
	{ "max", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "maxf", Variant::VECTOR3, { Variant::FLOAT }, false },
	{ "octahedron_decode", Variant::VECTOR3, { Variant::VECTOR2 }, true },
};
static const MethodRow VECTOR3I_ROWS[] = {
	{ "min_axis_index", Variant::INT, {}, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR3I }, false },
	{ "distance_squared_to", Variant::INT, { Variant::VECTOR3I }, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::INT, {}, false },
	{ "sign", Variant::VECTOR3I, {}, false },
	{ "abs", Variant::VECTOR3I, {}, false },
	{ "clamp", Variant::VECTOR3I, { Variant::VECTOR3I, Variant::VECTOR3I }, false },
	{ "clampi", Variant::VECTOR3I, { Variant::INT, Variant::INT }, false },
	{ "snapped", Variant::VECTOR3I, { Variant::VECTOR3I }, false },
	{ "snappedi", Variant::VECTOR3I, { Variant::INT }, false },
	{ "min", Variant::VECTOR3I, { Variant::VECTOR3I }, false },
	{ "mini", Variant::VECTOR3I, { Variant::INT }, false },
	{ "max", Variant::VECTOR3I, { Variant::VECTOR3I }, false },
	{ "maxi", Variant::VECTOR3I, { Variant::INT }, false },
};
static const MethodRow VECTOR4_ROWS[] = {
	{ "min_axis_index", Variant::INT, {}, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::FLOAT, {}, false },
	{ "abs", Variant::VECTOR4, {}, false },
	{ "sign", Variant::VECTOR4, {}, false },
	{ "floor", Variant::VECTOR4, {}, false },
	{ "ceil", Variant::VECTOR4, {}, false },
	{ "round", Variant::VECTOR4, {}, false },
	{ "lerp", Variant::VECTOR4, { Variant::VECTOR4, Variant::FLOAT }, false },
	{ "cubic_interpolate", Variant::VECTOR4, { Variant::VECTOR4, Variant::VECTOR4, Variant::VECTOR4, Variant::FLOAT }, false },
	{ "cubic_interpolate_in_time", Variant::VECTOR4, { Variant::VECTOR4, Variant::VECTOR4, Variant::VECTOR4, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, false },
	{ "posmod", Variant::VECTOR4, { Variant::FLOAT }, false },
	{ "posmodv", Variant::VECTOR4, { Variant::VECTOR4 }, false },
	{ "snapped", Variant::VECTOR4, { Variant::VECTOR4 }, false },
	{ "snappedf", Variant::VECTOR4, { Variant::FLOAT }, false },
	{ "clamp", Variant::VECTOR4, { Variant::VECTOR4, Variant::VECTOR4 }, false },
	{ "clampf", Variant::VECTOR4, { Variant::FLOAT, Variant::FLOAT }, false },
	{ "normalized", Variant::VECTOR4, {}, false },
	{ "is_normalized", Variant::BOOL, {}, false },
	{ "direction_to", Variant::VECTOR4, { Variant::VECTOR4 }, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR4 }, false },
	{ "distance_squared_to", Variant::FLOAT, { Variant::VECTOR4 }, false },
	{ "dot", Variant::FLOAT, { Variant::VECTOR4 }, false },
	{ "inverse", Variant::VECTOR4, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::VECTOR4 }, false },
	{ "is_zero_approx", Variant::BOOL, {}, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "min", Variant::VECTOR4, { Variant::VECTOR4 }, false },
	{ "minf", Variant::VECTOR4, { Variant::FLOAT }, false },
	{ "max", Variant::VECTOR4, { Variant::VECTOR4 }, false },
	{ "maxf", Variant::VECTOR4, { Variant::FLOAT }, false },
};
static const MethodRow VECTOR4I_ROWS[] = {
	{ "min_axis_index", Variant::INT, {}, false },
	{ "max_axis_index", Variant::INT, {}, false },
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::INT, {}, false },
	{ "sign", Variant::VECTOR4I, {}, false },
	{ "abs", Variant::VECTOR4I, {}, false },
	{ "clamp", Variant::VECTOR4I, { Variant::VECTOR4I, Variant::VECTOR4I }, false },
	{ "clampi", Variant::VECTOR4I, { Variant::INT, Variant::INT }, false },
	{ "snapped", Variant::VECTOR4I, { Variant::VECTOR4I }, false },
	{ "snappedi", Variant::VECTOR4I, { Variant::INT }, false },
	{ "min", Variant::VECTOR4I, { Variant::VECTOR4I }, false },
	{ "mini", Variant::VECTOR4I, { Variant::INT }, false },
	{ "max", Variant::VECTOR4I, { Variant::VECTOR4I }, false },
	{ "maxi", Variant::VECTOR4I, { Variant::INT }, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR4I }, false },
	{ "distance_squared_to", Variant::INT, { Variant::VECTOR4I }, false },
};
static const MethodRow PLANE_ROWS[] = {
	{ "normalized", Variant::PLANE, {}, false },
	{ "get_center", Variant::VECTOR3, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::PLANE }, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "is_point_over", Variant::BOOL, { Variant::VECTOR3 }, false },
	{ "distance_to", Variant::FLOAT, { Variant::VECTOR3 }, false },
	{ "has_point", Variant::BOOL, { Variant::VECTOR3, Variant::FLOAT }, false },
	{ "project", Variant::VECTOR3, { Variant::VECTOR3 }, false },
	{ "intersect_3", Variant::NIL, { Variant::PLANE, Variant::PLANE }, false },
	{ "intersects_ray", Variant::NIL, { Variant::VECTOR3, Variant::VECTOR3 }, false },
	{ "intersects_segment", Variant::NIL, { Variant::VECTOR3, Variant::VECTOR3 }, false },
};
static const MethodRow QUATERNION_ROWS[] = {
	{ "length", Variant::FLOAT, {}, false },
	{ "length_squared", Variant::FLOAT, {}, false },
	{ "normalized", Variant::QUATERNION, {}, false },
	{ "is_normalized", Variant::BOOL, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::QUATERNION }, false },
	{ "is_finite", Variant::BOOL, {}, false },
	{ "inverse", Variant::QUATERNION, {}, false },
	{ "log", Variant::QUATERNION, {}, false },
	{ "exp", Variant::QUATERNION, {}, false },
	{ "angle_to", Variant::FLOAT, { Variant::QUATERNION }, false },
	{ "dot", Variant::FLOAT, { Variant::QUATERNION }, false },
	{ "slerp", Variant::QUATERNION, { Variant::QUATERNION, Variant::FLOAT }, false },
	{ "slerpni", Variant::QUATERNION, { Variant::QUATERNION, Variant::FLOAT }, false },
	{ "spherical_cubic_interpolate", Variant::QUATERNION, { Variant::QUATERNION, Variant::QUATERNION, Variant::QUATERNION, Variant::FLOAT }, false },
	{ "spherical_cubic_interpolate_in_time", Variant::QUATERNION, { Variant::QUATERNION, Variant::QUATERNION, Variant::QUATERNION, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, false },
	{ "get_euler", Variant::VECTOR3, { Variant::INT }, false },
	{ "from_euler", Variant::QUATERNION, { Variant::VECTOR3 }, true },
	{ "get_axis", Variant::VECTOR3, {}, false },
	{ "get_angle", Variant::FLOAT, {}, false },
};
static const MethodRow COLOR_ROWS[] = {
	{ "to_argb32", Variant::INT, {}, false },
	{ "to_abgr32", Variant::INT, {}, false },
	{ "to_rgba32", Variant::INT, {}, false },
	{ "to_argb64", Variant::INT, {}, false },
	{ "to_abgr64", Variant::INT, {}, false },
	{ "to_rgba64", Variant::INT, {}, false },
	{ "to_html", Variant::STRING, { Variant::BOOL }, false },
	{ "clamp", Variant::COLOR, { Variant::COLOR, Variant::COLOR }, false },
	{ "inverted", Variant::COLOR, {}, false },
	{ "lerp", Variant::COLOR, { Variant::COLOR, Variant::FLOAT }, false },
	{ "lightened", Variant::COLOR, { Variant::FLOAT }, false },
	{ "darkened", Variant::COLOR, { Variant::FLOAT }, false },
	{ "blend", Variant::COLOR, { Variant::COLOR }, false },
	{ "get_luminance", Variant::FLOAT, {}, false },
	{ "srgb_to_linear", Variant::COLOR, {}, false },
	{ "linear_to_srgb", Variant::COLOR, {}, false },
	{ "is_equal_approx", Variant::BOOL, { Variant::COLOR }, false },
	{ "hex", Variant::COLOR, { Variant::INT }, true },
	{ "hex64", Variant::COLOR, { Variant::INT }, true },
	{ "html", Variant::COLOR, { Variant::STRING }, true },
	{ "html_is_valid", Variant::BOOL, { Variant::STRING }, true },
	{ "from_string", Variant::COLOR, { Variant::STRING, Variant::COLOR }, true },
	{ "from_hsv", Variant::COLOR, { Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, true },
	{ "from_ok_hsl", Variant::COLOR, { Variant::FLOAT, Variant::FLOAT, Variant::FLOAT, Variant::FLOAT }, true },
	{ "from_rgbe9995", Variant::COLOR, { Variant::INT }, true },
	{ "from_rgba8", Variant::COLOR, { Variant::INT, Variant::INT, Variant::INT, Variant::INT }, true },
};

struct TypeRows {
	Variant::Type type;
	const MethodRow *rows;
	int count;
};

#define TYPE_ROWS(m_type, m_rows) { m_type, m_rows, int(sizeof(m_rows) / sizeof(m_rows[0])) }

// In registration order of the types.
static const TypeRows ALL_TYPES[] = {
	TYPE_ROWS(Variant::VECTOR2, VECTOR2_ROWS),
	TYPE_ROWS(Variant::VECTOR2I, VECTOR2I_ROWS),
	TYPE_ROWS(Variant::RECT2, RECT2_ROWS),
	TYPE_ROWS(Variant::RECT2I, RECT2I_ROWS),
	TYPE_ROWS(Variant::VECTOR3, VECTOR3_ROWS),
	TYPE_ROWS(Variant::VECTOR3I, VECTOR3I_ROWS),
	TYPE_ROWS(Variant::VECTOR4, VECTOR4_ROWS),
	TYPE_ROWS(Variant::VECTOR4I, VECTOR4I_ROWS),
	TYPE_ROWS(Variant::PLANE, PLANE_ROWS),
	TYPE_ROWS(Variant::QUATERNION, QUATERNION_ROWS),
	TYPE_ROWS(Variant::COLOR, COLOR_ROWS),
};

#undef TYPE_ROWS

std::string type_name(Variant::Type p_type) {
	return Variant::get_type_name(p_type).utf8().get_data();
}

std::string describe(const Variant &p_value) {
	return type_name(p_value.get_type()) + " " + p_value.stringify().utf8().get_data();
}

std::vector<std::string> method_names(Variant::Type p_type) {
	List<StringName> names;
	Variant::get_builtin_method_list(p_type, &names);
	std::vector<std::string> ret;
	for (const StringName &name : names) {
		ret.push_back(String(name).utf8().get_data());
	}
	return ret;
}

// A dynamic call by name on a copy of the base.
Variant call_method(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	Variant base = p_base;
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Variant ret;
	Callable::CallError ce;
	base.callp(StringName(p_method), argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), ret, ce);
	if (r_error) {
		*r_error = ce;
	}
	return ret;
}

Variant call_static_method(Variant::Type p_type, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> argptrs;
	for (const Variant &arg : p_args) {
		argptrs.push_back(&arg);
	}
	Variant ret;
	Callable::CallError ce;
	Variant::call_static(p_type, StringName(p_method), argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), ret, ce);
	if (r_error) {
		*r_error = ce;
	}
	return ret;
}

// The result must have exactly the expected type and value.
void expect_same(const Variant &p_result, const Variant &p_expected, const std::string &p_label) {
	EXPECT_EQ(p_result.get_type(), p_expected.get_type()) << p_label << ": got " << describe(p_result) << ", expected " << describe(p_expected);
	EXPECT_TRUE(p_result == p_expected) << p_label << ": got " << describe(p_result) << ", expected " << describe(p_expected);
}

} // namespace

/* Method lists and signatures */

TEST(VariantCallMath, MethodListsFollowRegistrationOrder) {
	int total = 0;
	for (const TypeRows &type : ALL_TYPES) {
		SCOPED_TRACE(type_name(type.type));
		EXPECT_EQ(Variant::get_builtin_method_count(type.type), type.count);
		std::vector<std::string> expected;
		for (int i = 0; i < type.count; i++) {
			expected.push_back(type.rows[i].name);
		}
		EXPECT_EQ(method_names(type.type), expected);
		total += type.count;
	}
	EXPECT_EQ(total, 262);
}

TEST(VariantCallMath, SignaturesAndFlags) {
	int static_count = 0;
	for (const TypeRows &type : ALL_TYPES) {
		for (int i = 0; i < type.count; i++) {
			const MethodRow &row = type.rows[i];
			const StringName name(row.name);
			SCOPED_TRACE(type_name(type.type) + "." + row.name);
			ASSERT_TRUE(Variant::has_builtin_method(type.type, name));
			EXPECT_TRUE(Variant::has_builtin_method_return_value(type.type, name));
			EXPECT_EQ(Variant::get_builtin_method_return_type(type.type, name), row.return_type);
			EXPECT_FALSE(Variant::is_builtin_method_vararg(type.type, name));
			EXPECT_EQ(Variant::is_builtin_method_static(type.type, name), row.is_static);
			EXPECT_EQ(Variant::is_builtin_method_const(type.type, name), !row.is_static);
			ASSERT_EQ(Variant::get_builtin_method_argument_count(type.type, name), int(row.args.size()));
			for (int a = 0; a < int(row.args.size()); a++) {
				EXPECT_EQ(Variant::get_builtin_method_argument_type(type.type, name, a), row.args[a]) << "argument " << a;
				EXPECT_EQ(std::string(Variant::get_builtin_method_argument_name(type.type, name, a).utf8().get_data()), "arg" + std::to_string(a + 1));
			}
			static_count += row.is_static ? 1 : 0;
		}
	}
	EXPECT_EQ(static_count, 12);
}

TEST(VariantCallMath, DefaultArguments) {
	struct DefaultCase {
		Variant::Type type;
		const char *method;
		std::vector<Variant> defaults;
	};
	const DefaultCase cases[] = {
		{ Variant::VECTOR2, "limit_length", { Variant(1.0) } },
		{ Variant::VECTOR3, "limit_length", { Variant(1.0) } },
		{ Variant::RECT2, "intersects", { Variant(false) } },
		{ Variant::PLANE, "has_point", { Variant(0.00001) } },
		{ Variant::QUATERNION, "get_euler", { Variant(int64_t(2)) } },
		{ Variant::COLOR, "to_html", { Variant(true) } },
		{ Variant::COLOR, "clamp", { Variant(Color(0, 0, 0, 0)), Variant(Color(1, 1, 1, 1)) } },
		{ Variant::COLOR, "from_hsv", { Variant(1.0) } },
		{ Variant::COLOR, "from_ok_hsl", { Variant(1.0) } },
		{ Variant::COLOR, "from_rgba8", { Variant(int64_t(255)) } },
	};
	int with_defaults = 0;
	for (const TypeRows &type : ALL_TYPES) {
		for (int i = 0; i < type.count; i++) {
			const char *name = type.rows[i].name;
			SCOPED_TRACE(type_name(type.type) + "." + name);
			const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(type.type, StringName(name));
			const DefaultCase *expected = nullptr;
			for (const DefaultCase &c : cases) {
				if (c.type == type.type && std::string(c.method) == name) {
					expected = &c;
				}
			}
			if (!expected) {
				EXPECT_EQ(defaults.size(), 0);
				continue;
			}
			with_defaults++;
			ASSERT_EQ(defaults.size(), int64_t(expected->defaults.size()));
			for (int d = 0; d < defaults.size(); d++) {
				expect_same(defaults[d], expected->defaults[d], "default " + std::to_string(d));
			}
		}
	}
	EXPECT_EQ(with_defaults, 10);
}

TEST(VariantCallMath, NarrowerTypesLackMethods) {
	struct Missing {
		Variant value;
		const char *method;
	};
	const Missing cases[] = {
		{ Variant(Vector2i()), "normalized" },
		{ Variant(Vector2i()), "lerp" },
		{ Variant(Vector2i()), "dot" },
		{ Variant(Vector2i()), "clampf" },
		{ Variant(Vector2()), "clampi" },
		{ Variant(Vector3()), "angle" },
		{ Variant(Vector3()), "from_angle" },
		{ Variant(Vector4()), "cross" },
		{ Variant(Vector4()), "limit_length" },
		{ Variant(Vector4i()), "dot" },
		{ Variant(Rect2i()), "is_equal_approx" },
		{ Variant(Rect2i()), "get_support" },
		{ Variant(Plane()), "intersects" },
	};
	for (const Missing &c : cases) {
		SCOPED_TRACE(type_name(c.value.get_type()) + "." + c.method);
		EXPECT_FALSE(Variant::has_builtin_method(c.value.get_type(), StringName(c.method)));
		EXPECT_FALSE(c.value.has_method(StringName(c.method)));
		Callable::CallError ce;
		const Variant ret = call_method(c.value, c.method, {}, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
	}
}

TEST(VariantCallMath, RegisteringAgainReportsEveryRowAndChangesNothing) {
	std::vector<std::vector<std::string>> before;
	for (const TypeRows &type : ALL_TYPES) {
		before.push_back(method_names(type.type));
	}
	{
		ErrorCapture capture;
		register_math_builtin_methods();
		ASSERT_EQ(capture.count(), 262u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.function, "register_builtin_method");
			EXPECT_NE(e.error.find("builtin_method_info[T::get_base_type()].has(name)"), std::string::npos) << e.error;
		}
	}
	for (int i = 0; i < int(std::size(ALL_TYPES)); i++) {
		EXPECT_EQ(method_names(ALL_TYPES[i].type), before[i]);
	}
	// The first registration stays in place.
	expect_same(call_method(Variant(Vector2(3, 4)), "length", {}), Variant(5.0), "Vector2.length");
}

/* Dynamic calls */

namespace {

struct CallCase {
	const char *label;
	Variant base;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

void run_cases(const std::vector<CallCase> &p_cases) {
	for (const CallCase &c : p_cases) {
		SCOPED_TRACE(c.label);
		Callable::CallError ce;
		const Variant ret = call_method(c.base, c.method, c.args, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		expect_same(ret, c.expected, c.label);
	}
}

const int64_t HIGH = int64_t(1) << 32; // Added to an int, leaves its low 32 bits alone.

} // namespace

TEST(VariantCallMath, Vector2Calls) {
	const Variant v34 = Vector2(3, 4);
	run_cases({
			{ "length", v34, "length", {}, Variant(5.0) },
			{ "length_squared", v34, "length_squared", {}, Variant(25.0) },
			{ "distance_squared_to is float", v34, "distance_squared_to", { Vector2() }, Variant(25.0) },
			{ "float result widened from 32 bits", Vector2(0.1f, 1), "aspect", {}, Variant(double(0.1f)) },
			{ "limit_length default 1.0", v34, "limit_length", {}, Vector2(3.0f / 5.0f, 4.0f / 5.0f) },
			{ "limit_length longer limit", v34, "limit_length", { 10.0 }, v34 },
			{ "limit_length text argument", v34, "limit_length", { String("2") }, Vector2(3.0f / 5.0f * 2.0f, 4.0f / 5.0f * 2.0f) },
			{ "max_axis_index", Vector2(1, 2), "max_axis_index", {}, Variant(int64_t(1)) },
			{ "min_axis_index", Vector2(1, 2), "min_axis_index", {}, Variant(int64_t(0)) },
			{ "dot", Vector2(2, 3), "dot", { Vector2(4, 5) }, Variant(23.0) },
			{ "cross", Vector2(1, 0), "cross", { Vector2(0, 1) }, Variant(1.0) },
			{ "dot with nil argument", v34, "dot", { Variant() }, Variant(0.0) },
			{ "floor", Vector2(1.5, -2.5), "floor", {}, Vector2(1, -3) },
			{ "ceil", Vector2(1.5, -2.5), "ceil", {}, Vector2(2, -2) },
			{ "round halves away from zero", Vector2(1.5, -2.5), "round", {}, Vector2(2, -3) },
			{ "sign", Vector2(1.5, -2.5), "sign", {}, Vector2(1, -1) },
			{ "abs", Vector2(-3, 4), "abs", {}, v34 },
			{ "clampf", Vector2(-1, 2), "clampf", { 0.0, 1.0 }, Vector2(0, 1) },
			{ "clamp", Vector2(-1, 2), "clamp", { Vector2(0, 0), Vector2(1, 1) }, Vector2(0, 1) },
			{ "snappedf", Vector2(1.3, 1.8), "snappedf", { 0.5 }, Vector2(1.5, 2) },
			{ "posmod", Vector2(-1, 4), "posmod", { 3.0 }, Vector2(2, 1) },
			{ "aspect", Vector2(4, 2), "aspect", {}, Variant(2.0) },
			{ "lerp", Vector2(), "lerp", { Vector2(10, 20), 0.5 }, Vector2(5, 10) },
			{ "move_toward", Vector2(), "move_toward", { Vector2(10, 0), 3.0 }, Vector2(3, 0) },
			{ "orthogonal", Vector2(1, 2), "orthogonal", {}, Vector2(2, -1) },
			{ "min", Vector2(5, -5), "min", { Vector2(1, 1) }, Vector2(1, -5) },
			{ "maxf", Vector2(5, -5), "maxf", { 0.0 }, Vector2(5, 0) },
			{ "is_equal_approx near", Vector2(1, 2), "is_equal_approx", { Vector2(1, 2.000001f) }, Variant(true) },
			{ "is_equal_approx far", Vector2(1, 2), "is_equal_approx", { Vector2(1, 2.1f) }, Variant(false) },
			{ "is_finite", Vector2(INFINITY, 0), "is_finite", {}, Variant(false) },
			{ "static called on a value", Vector2(9, 9), "from_angle", { 0.0 }, Vector2(1, 0) },
	});
}

TEST(VariantCallMath, Vector2iCalls) {
	const Variant v34 = Vector2i(3, 4);
	run_cases({
			{ "length is float", v34, "length", {}, Variant(5.0) },
			{ "length_squared is int", v34, "length_squared", {}, Variant(int64_t(25)) },
			{ "distance_to is float", v34, "distance_to", { Vector2i() }, Variant(5.0) },
			{ "distance_squared_to is int", v34, "distance_squared_to", { Vector2i() }, Variant(int64_t(25)) },
			{ "aspect", Vector2i(3, 2), "aspect", {}, Variant(1.5) },
			{ "max_axis_index", Vector2i(1, 2), "max_axis_index", {}, Variant(int64_t(1)) },
			{ "clampi takes the low 32 bits", Vector2i(0, 10), "clampi", { HIGH + 2, HIGH + 5 }, Vector2i(2, 5) },
			{ "clampi bool argument", Vector2i(0, 10), "clampi", { true, int64_t(5) }, Vector2i(1, 5) },
			// A float argument is read as a 64-bit integer first and wraps like an int.
			{ "clampi float arguments wrap", Vector2i(0, 10), "clampi", { 4294967298.0, 4294967301.0 }, Vector2i(2, 5) },
			{ "mini float argument wraps", Vector2i(0, 10), "mini", { 8589934593.0 }, Vector2i(0, 1) },
			{ "mini takes the low 32 bits", Vector2i(0, 10), "mini", { 2 * HIGH + 1 }, Vector2i(0, 1) },
			{ "maxi of all ones is -1", Vector2i(-5, 0), "maxi", { HIGH - 1 }, Vector2i(-1, 0) },
			{ "snappedi", Vector2i(5, 7), "snappedi", { int64_t(4) }, Vector2i(4, 8) },
			{ "snappedi takes the low 32 bits", Vector2i(5, 7), "snappedi", { HIGH + 4 }, Vector2i(4, 8) },
			{ "snapped", Vector2i(5, 7), "snapped", { Vector2i(4, 1) }, Vector2i(4, 7) },
			{ "sign", Vector2i(-5, 0), "sign", {}, Vector2i(-1, 0) },
			{ "abs", Vector2i(-5, 3), "abs", {}, Vector2i(5, 3) },
			{ "clamp", Vector2i(-1, 5), "clamp", { Vector2i(0, 0), Vector2i(2, 2) }, Vector2i(0, 2) },
	});
}

TEST(VariantCallMath, RectCalls) {
	const Variant r22 = Rect2(0, 0, 2, 2);
	const Variant ri22 = Rect2i(0, 0, 2, 2);
	run_cases({
			{ "touching rects do not intersect by default", r22, "intersects", { Rect2(2, 0, 2, 2) }, Variant(false) },
			{ "touching rects intersect with borders", r22, "intersects", { Rect2(2, 0, 2, 2), true }, Variant(true) },
			{ "get_area", Rect2(0, 0, 2, 3), "get_area", {}, Variant(6.0) },
			{ "get_center", r22, "get_center", {}, Vector2(1, 1) },
			{ "has_point inside", r22, "has_point", { Vector2(1, 1) }, Variant(true) },
			{ "has_point far edge excluded", r22, "has_point", { Vector2(2, 2) }, Variant(false) },
			{ "abs", Rect2(2, 2, -2, -2), "abs", {}, r22 },
			{ "get_support", r22, "get_support", { Vector2(1, -1) }, Vector2(2, 0) },
			{ "grow_side left", r22, "grow_side", { int64_t(SIDE_LEFT), 1.0 }, Rect2(-1, 0, 3, 2) },
			{ "grow_side low 32 bits", r22, "grow_side", { HIGH + SIDE_RIGHT, 1.0 }, Rect2(0, 0, 3, 2) },
			{ "grow_side unknown side", r22, "grow_side", { int64_t(7), 1.0 }, r22 },
			{ "grow_side negative side", r22, "grow_side", { int64_t(-1), 1.0 }, r22 },
			{ "grow_individual", r22, "grow_individual", { 1.0, 2.0, 3.0, 4.0 }, Rect2(-1, -2, 6, 8) },
			{ "merge", r22, "merge", { Rect2(3, 3, 1, 1) }, Rect2(0, 0, 4, 4) },
			{ "intersection", r22, "intersection", { Rect2(1, 1, 2, 2) }, Rect2(1, 1, 1, 1) },
			{ "Rect2i get_area is int", Rect2i(0, 0, 2, 3), "get_area", {}, Variant(int64_t(6)) },
			{ "Rect2i get_center", Rect2i(0, 0, 4, 6), "get_center", {}, Vector2i(2, 3) },
			{ "Rect2i touching rects", ri22, "intersects", { Rect2i(2, 0, 2, 2) }, Variant(false) },
			{ "Rect2i has_area", Rect2i(0, 0, 0, 1), "has_area", {}, Variant(false) },
			{ "Rect2i grow_side top", ri22, "grow_side", { int64_t(SIDE_TOP), int64_t(2) }, Rect2i(0, -2, 2, 4) },
			{ "Rect2i grow_side low 32 bits", ri22, "grow_side", { HIGH + SIDE_BOTTOM, int64_t(1) }, Rect2i(0, 0, 2, 3) },
			{ "Rect2i grow_side unknown side", ri22, "grow_side", { int64_t(4), int64_t(1) }, ri22 },
			{ "Rect2i grow takes the low 32 bits", ri22, "grow", { HIGH + 1 }, Rect2i(-1, -1, 4, 4) },
			{ "Rect2i grow_individual", ri22, "grow_individual", { int64_t(1), int64_t(2), int64_t(3), int64_t(4) }, Rect2i(-1, -2, 6, 8) },
	});
}

TEST(VariantCallMath, Vector3Calls) {
	run_cases({
			{ "cross is a Vector3", Vector3(1, 2, 3), "cross", { Vector3(4, 5, 6) }, Vector3(-3, 6, -3) },
			{ "outer is a Basis", Vector3(1, 2, 3), "outer", { Vector3(1, 0, 2) }, Basis(1, 0, 2, 2, 0, 4, 3, 0, 6) },
			{ "limit_length default 1.0", Vector3(0, 0, 5), "limit_length", {}, Vector3(0, 0, 1) },
			{ "length", Vector3(1, 2, 2), "length", {}, Variant(3.0) },
			{ "min_axis_index", Vector3(3, 1, 2), "min_axis_index", {}, Variant(int64_t(1)) },
			{ "max_axis_index", Vector3(3, 1, 2), "max_axis_index", {}, Variant(int64_t(0)) },
			{ "inverse", Vector3(1, 2, 4), "inverse", {}, Vector3(1, 0.5, 0.25) },
			{ "octahedron_encode", Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5, 0.5) },
			{ "posmodv", Vector3(-1, 5, 2), "posmodv", { Vector3(3, 3, 3) }, Vector3(2, 2, 2) },
			{ "Vector3i length_squared is int", Vector3i(1, 2, 2), "length_squared", {}, Variant(int64_t(9)) },
			{ "Vector3i length is float", Vector3i(1, 2, 2), "length", {}, Variant(3.0) },
			{ "Vector3i clampi takes the low 32 bits", Vector3i(0, 5, 10), "clampi", { int64_t(2), HIGH + 7 }, Vector3i(2, 5, 7) },
			{ "Vector3i max_axis_index", Vector3i(1, 5, 3), "max_axis_index", {}, Variant(int64_t(1)) },
			{ "Vector3i snappedi", Vector3i(7, 7, 7), "snappedi", { int64_t(5) }, Vector3i(5, 5, 5) },
			{ "Vector3i distance_squared_to", Vector3i(), "distance_squared_to", { Vector3i(1, 2, 3) }, Variant(int64_t(14)) },
	});

	// Rotations give rounded results: compared approximately.
	Callable::CallError ce;
	const Variant rotated = call_method(Vector3(1, 0, 0), "rotated", { Vector3(0, 0, 1), Math::PI / 2 }, &ce);
	ASSERT_EQ(rotated.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(Vector3(rotated).is_equal_approx(Vector3(0, 1, 0))) << describe(rotated);
	const Variant angle = call_method(Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, -1) }, &ce);
	ASSERT_EQ(angle.get_type(), Variant::FLOAT);
	EXPECT_NEAR(double(angle), -Math::PI / 2, 1e-6);
}

TEST(VariantCallMath, Vector4Calls) {
	run_cases({
			{ "abs", Vector4(1, -2, 3, -4), "abs", {}, Vector4(1, 2, 3, 4) },
			{ "dot", Vector4(1, -2, 3, -4), "dot", { Vector4(1, 1, 1, 1) }, Variant(-2.0) },
			{ "max_axis_index first of ties", Vector4(1, 5, 3, 5), "max_axis_index", {}, Variant(int64_t(1)) },
			{ "min_axis_index last of ties", Vector4(1, 5, 1, 5), "min_axis_index", {}, Variant(int64_t(2)) },
			{ "floor", Vector4(1.5, -1.5, 0.5, -0.5), "floor", {}, Vector4(1, -2, 0, -1) },
			{ "round halves away from zero", Vector4(1.5, -1.5, 0.5, -0.5), "round", {}, Vector4(2, -2, 1, -1) },
			{ "lerp", Vector4(), "lerp", { Vector4(2, 4, 6, 8), 0.5 }, Vector4(1, 2, 3, 4) },
			{ "inverse", Vector4(1, 2, 4, 8), "inverse", {}, Vector4(1, 0.5, 0.25, 0.125) },
			{ "normalized", Vector4(0, 3, 4, 0), "normalized", {}, Vector4(0, 3.0f / 5.0f, 4.0f / 5.0f, 0) },
			{ "clampf", Vector4(-1, 0.5, 2, 1), "clampf", { 0.0, 1.0 }, Vector4(0, 0.5, 1, 1) },
			{ "Vector4i distance_squared_to is int", Vector4i(), "distance_squared_to", { Vector4i(1, 2, 3, 4) }, Variant(int64_t(30)) },
			{ "Vector4i distance_to is float", Vector4i(), "distance_to", { Vector4i(1, 2, 3, 4) }, Variant(std::sqrt(30.0)) },
			{ "Vector4i length_squared is int", Vector4i(1, 2, 3, 4), "length_squared", {}, Variant(int64_t(30)) },
			{ "Vector4i mini takes the low 32 bits", Vector4i(1, 2, 3, 4), "mini", { HIGH + 2 }, Vector4i(1, 2, 2, 2) },
			{ "Vector4i sign", Vector4i(-1, 0, 1, 2), "sign", {}, Vector4i(-1, 0, 1, 1) },
	});
}

TEST(VariantCallMath, PlaneCalls) {
	const Variant z2 = Plane(Vector3(0, 0, 1), 2);
	const Variant z0 = Plane(Vector3(0, 0, 1), 0);
	const Variant px = Plane(Vector3(1, 0, 0), 1);
	const Variant py = Plane(Vector3(0, 1, 0), 2);
	const Variant pz = Plane(Vector3(0, 0, 1), 3);
	run_cases({
			{ "distance_to", z2, "distance_to", { Vector3(0, 0, 5) }, Variant(3.0) },
			{ "is_point_over", z2, "is_point_over", { Vector3(0, 0, 5) }, Variant(true) },
			{ "project", z2, "project", { Vector3(1, 1, 5) }, Vector3(1, 1, 2) },
			{ "get_center", z2, "get_center", {}, Vector3(0, 0, 2) },
			{ "normalized", Plane(Vector3(0, 0, 2), 4), "normalized", {}, z2 },
			{ "has_point default tolerance inside", z0, "has_point", { Vector3(0, 0, 0.000009f) }, Variant(true) },
			{ "has_point default tolerance outside", z0, "has_point", { Vector3(0, 0, 0.00002f) }, Variant(false) },
			{ "has_point given tolerance", z0, "has_point", { Vector3(0, 0, 0.00002f), 0.001 }, Variant(true) },
			{ "intersect_3 meeting point", px, "intersect_3", { py, pz }, Vector3(1, 2, 3) },
			{ "intersect_3 parallel planes give null", px, "intersect_3", { Plane(Vector3(1, 0, 0), 5), pz }, Variant() },
			{ "intersects_ray hit", z2, "intersects_ray", { Vector3(), Vector3(0, 0, 1) }, Vector3(0, 0, 2) },
			{ "intersects_ray parallel gives null", z2, "intersects_ray", { Vector3(), Vector3(1, 0, 0) }, Variant() },
			{ "intersects_ray plane behind gives null", z2, "intersects_ray", { Vector3(0, 0, 5), Vector3(0, 0, 1) }, Variant() },
			{ "intersects_segment hit", z2, "intersects_segment", { Vector3(), Vector3(0, 0, 8) }, Vector3(0, 0, 2) },
			{ "intersects_segment short gives null", z2, "intersects_segment", { Vector3(), Vector3(0, 0, 1) }, Variant() },
	});
}

TEST(VariantCallMath, QuaternionCalls) {
	run_cases({
			{ "length", Quaternion(0, 0, 0, 2), "length", {}, Variant(2.0) },
			{ "length_squared", Quaternion(0, 0, 0, 2), "length_squared", {}, Variant(4.0) },
			{ "inverse", Quaternion(1, 2, 3, 4), "inverse", {}, Quaternion(-1, -2, -3, 4) },
			{ "dot", Quaternion(1, 2, 3, 4), "dot", { Quaternion(1, 1, 1, 1) }, Variant(10.0) },
			{ "get_euler of identity", Quaternion(), "get_euler", {}, Vector3() },
			{ "static called on a value", Quaternion(1, 2, 3, 4), "from_euler", { Vector3() }, Quaternion() },
	});

	// The default order is YXZ (2): the same as passing 2, not the same as XYZ (0).
	const Variant q = Quaternion::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	const Variant by_default = call_method(q, "get_euler", {});
	ASSERT_EQ(by_default.get_type(), Variant::VECTOR3);
	expect_same(call_method(q, "get_euler", { int64_t(2) }), by_default, "get_euler(2)");
	EXPECT_TRUE(Vector3(by_default).is_equal_approx(Vector3(0.1f, 0.2f, 0.3f))) << describe(by_default);
	EXPECT_FALSE(Vector3(call_method(q, "get_euler", { int64_t(0) })).is_equal_approx(Vector3(by_default)));

	// An order that names no Euler order is reported by the basis and gives zero angles.
	ErrorCapture capture;
	expect_same(call_method(q, "get_euler", { int64_t(9) }), Vector3(), "get_euler(9)");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid parameter for get_euler(order)");
}

TEST(VariantCallMath, ColorCalls) {
	const Variant red = Color(1, 0, 0, 1);
	run_cases({
			{ "to_html default writes alpha", red, "to_html", {}, String("ff0000ff") },
			{ "to_html without alpha", red, "to_html", { false }, String("ff0000") },
			{ "to_html rounds halves up and clamps", Color(2, -1, 0.5, 1), "to_html", {}, String("ff0080ff") },
			{ "to_rgba32 rounds", Color(0.5, 0.5, 0.5, 0.5), "to_rgba32", {}, Variant(int64_t(0x80808080)) },
			{ "clamp default range", Color(2, -1, 0.5, 1), "clamp", {}, Color(1, 0, 0.5, 1) },
			{ "clamp default maximum", Color(0, 0.5, 2, 1), "clamp", { Color(0.2, 0.2, 0.2, 0.2) }, Color(0.2, 0.5, 1, 1) },
			{ "to_argb32", red, "to_argb32", {}, Variant(int64_t(0xFFFF0000)) },
			{ "to_rgba32", red, "to_rgba32", {}, Variant(int64_t(0xFF0000FF)) },
			{ "to_abgr32", Color(0, 0, 1, 1), "to_abgr32", {}, Variant(int64_t(0xFFFF0000)) },
			{ "to_rgba64 uses all 64 bits", red, "to_rgba64", {}, Variant(int64_t(0xFFFF00000000FFFFull)) },
			{ "to_argb64", Color(0, 0, 1, 1), "to_argb64", {}, Variant(int64_t(0xFFFF00000000FFFFull)) },
			{ "inverted", Color(1, 0, 0.25, 0.5), "inverted", {}, Color(0, 1, 0.75, 0.5) },
			{ "lerp", Color(0, 0, 0, 0), "lerp", { Color(1, 1, 1, 1), 0.5 }, Color(0.5, 0.5, 0.5, 0.5) },
			{ "is_equal_approx", red, "is_equal_approx", { Color(1, 0, 0, 0.999999f) }, Variant(true) },
	});
}

TEST(VariantCallMath, ColorStaticMethods) {
	struct StaticCase {
		const char *label;
		const char *method;
		std::vector<Variant> args;
		Color expected;
	};
	const Color red(1, 0, 0, 1);
	const StaticCase cases[] = {
		{ "hex", "hex", { int64_t(0xFF0000FF) }, red },
		{ "hex takes the low 32 bits", "hex", { int64_t(0x1FF0000FFll) }, red },
		{ "hex64", "hex64", { int64_t(0xFFFF00000000FFFFull) }, red },
		{ "html #rgb", "html", { String("#f00") }, red },
		{ "html rgba", "html", { String("f00f") }, red },
		{ "html rrggbb", "html", { String("ff0000") }, red },
		{ "html #RRGGBBAA", "html", { String("#FF0000FF") }, red },
		{ "html empty", "html", { String() }, Color() },
		{ "from_string code", "from_string", { String("#f00"), Color(0.5, 0.5, 0.5, 0.5) }, red },
		{ "from_string name", "from_string", { String("red"), Color(0.5, 0.5, 0.5, 0.5) }, red },
		{ "from_string neither", "from_string", { String("not a colour"), Color(0.5, 0.5, 0.5, 0.5) }, Color(0.5, 0.5, 0.5, 0.5) },
		{ "from_string bad code", "from_string", { String("#12345"), Color(0.5, 0.5, 0.5, 0.5) }, Color(0.5, 0.5, 0.5, 0.5) },
		{ "from_hsv default alpha", "from_hsv", { 0.0, 1.0, 1.0 }, red },
		{ "from_hsv grey", "from_hsv", { 0.0, 0.0, 0.5, 0.25 }, Color(0.5, 0.5, 0.5, 0.25) },
		{ "from_hsv no clamping", "from_hsv", { 0.0, 0.0, 2.0 }, Color(2, 2, 2, 1) },
		{ "from_rgba8 default alpha", "from_rgba8", { int64_t(255), int64_t(0), int64_t(0) }, red },
		{ "from_rgba8 no clamping", "from_rgba8", { int64_t(510), int64_t(0), int64_t(0), int64_t(0) }, Color(2, 0, 0, 0) },
		{ "from_rgbe9995", "from_rgbe9995", { (int64_t(24) << 27) | (3 << 18) | (2 << 9) | 1 }, Color(1, 2, 3, 1) },
		{ "from_rgbe9995 takes the low 32 bits", "from_rgbe9995", { HIGH + ((int64_t(24) << 27) | (3 << 18) | (2 << 9) | 1) }, Color(1, 2, 3, 1) },
	};
	ErrorCapture capture;
	for (const StaticCase &c : cases) {
		SCOPED_TRACE(c.label);
		Callable::CallError ce;
		const Variant ret = call_static_method(Variant::COLOR, c.method, c.args, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		expect_same(ret, c.expected, c.label);
	}
	EXPECT_TRUE(capture.empty()) << capture.last().message;

	struct ValidCase {
		const char *code;
		bool valid;
	};
	const ValidCase valid_cases[] = {
		{ "#abc", true },
		{ "abcd", true },
		{ "#A0b1C2", true },
		{ "a0b1c2d3", true },
		{ "", false },
		{ "#", false },
		{ "12345", false },
		{ "ff00g0", false },
		{ "##abc", false },
	};
	for (const ValidCase &c : valid_cases) {
		expect_same(call_static_method(Variant::COLOR, "html_is_valid", { String(c.code) }), Variant(c.valid), c.code);
	}
	EXPECT_TRUE(capture.empty());

	// from_ok_hsl: alpha 1.0 by default and every channel clamped to 0..1.
	const Variant white = call_static_method(Variant::COLOR, "from_ok_hsl", { 0.0, 0.0, 1.0 });
	ASSERT_EQ(white.get_type(), Variant::COLOR);
	const Color w = white;
	EXPECT_EQ(w.a, 1.0f);
	for (float channel : { w.r, w.g, w.b }) {
		EXPECT_GE(channel, 0.99f);
		EXPECT_LE(channel, 1.0f);
	}
}

// Extreme integers, NaN and infinities go through every kind of operation without
// undefined behaviour (the sanitizers watch) and give a result of the declared type.
TEST(VariantCallMath, ExtremeValuesStayDefined) {
	struct ExtremeCase {
		Variant base;
		const char *method;
		std::vector<Variant> args;
	};
	const int32_t MIN32 = INT32_MIN, MAX32 = INT32_MAX;
	const float NaN = NAN, INF = INFINITY;
	const Variant v2i = Vector2i(MIN32, MAX32);
	const Variant v3i = Vector3i(MIN32, MAX32, MIN32);
	const Variant v4i = Vector4i(MIN32, MAX32, MIN32, MAX32);
	const Variant r2i = Rect2i(MAX32, MIN32, MAX32, MAX32);
	const Variant v2 = Vector2(NaN, INF);
	const Variant v3 = Vector3(NaN, -INF, INF);
	const Variant v4 = Vector4(NaN, -INF, INF, 1e30f);
	const Variant odd_color = Color(NaN, INF, -INF, 1e30f);
	const ExtremeCase cases[] = {
		{ v2i, "abs", {} },
		{ v2i, "length_squared", {} },
		{ v2i, "distance_squared_to", { Vector2i(MAX32, MIN32) } },
		{ v2i, "snappedi", { int64_t(3) } },
		{ v2i, "snappedi", { int64_t(0) } },
		{ v2i, "snapped", { Vector2i(MIN32, -1) } },
		{ v2i, "clampi", { int64_t(5), int64_t(-5) } },
		{ v2i, "aspect", {} },
		{ Vector2i(), "aspect", {} },
		{ v2i, "clampi", { 1e30, NAN } },
		{ v3i, "abs", {} },
		{ v3i, "length", {} },
		{ v3i, "snappedi", { int64_t(-7) } },
		{ v3i, "distance_to", { Vector3i(MAX32, MIN32, MAX32) } },
		{ v4i, "abs", {} },
		{ v4i, "length_squared", {} },
		{ v4i, "snappedi", { INT64_MIN } },
		{ r2i, "get_area", {} },
		{ r2i, "get_center", {} },
		{ r2i, "grow", { int64_t(MAX32) } },
		{ r2i, "grow_side", { INT64_MAX, INT64_MIN } },
		{ r2i, "grow_individual", { INT64_MIN, INT64_MAX, int64_t(MAX32), int64_t(MIN32) } },
		{ r2i, "abs", {} },
		{ r2i, "merge", { Rect2i(MIN32, MAX32, MAX32, MAX32) } },
		{ r2i, "intersection", { Rect2i(MIN32, MIN32, MAX32, MAX32) } },
		{ r2i, "expand", { Vector2i(MIN32, MAX32) } },
		{ r2i, "has_point", { Vector2i(MAX32, MAX32) } },
		{ r2i, "encloses", { r2i } },
		{ v2, "snappedf", { 0.0 } },
		{ v2, "posmod", { 0.0 } },
		{ v2, "normalized", {} },
		{ v2, "limit_length", { NAN } },
		{ v2, "max_axis_index", {} },
		{ v2, "slerp", { Vector2(), NAN } },
		{ v2, "rotated", { INFINITY } },
		{ v3, "octahedron_encode", {} },
		{ v3, "slerp", { Vector3(1, 0, 0), 0.5 } },
		{ v3, "rotated", { Vector3(), 1.0 } },
		{ v3, "signed_angle_to", { Vector3(), Vector3() } },
		{ v4, "min_axis_index", {} },
		{ v4, "snappedf", { NAN } },
		{ v4, "inverse", {} },
		{ Rect2(NaN, INF, -INF, NaN), "grow_side", { int64_t(SIDE_BOTTOM), NAN } },
		{ Plane(0, 0, 0, 0), "intersect_3", { Plane(0, 0, 0, 0), Plane(0, 0, 0, 0) } },
		{ Plane(0, 0, 0, 0), "normalized", {} },
		{ Plane(NaN, 0, 0, 0), "intersects_segment", { Vector3(), Vector3(NaN, NaN, NaN) } },
		{ Quaternion(0, 0, 0, 0), "normalized", {} },
		{ Quaternion(0, 0, 0, 0), "inverse", {} },
		{ Quaternion(0, 0, 0, 0), "log", {} },
		{ Quaternion(NaN, INF, 0, 1), "get_euler", {} },
		{ Quaternion(NaN, INF, 0, 1), "slerp", { Quaternion(), 0.5 } },
		{ Quaternion(), "spherical_cubic_interpolate_in_time", { Quaternion(), Quaternion(), Quaternion(), 0.5, 0.0, 0.0, 0.0 } },
		{ odd_color, "to_rgba32", {} },
		{ odd_color, "to_argb64", {} },
		{ odd_color, "to_html", {} },
		{ odd_color, "clamp", {} },
		{ odd_color, "linear_to_srgb", {} },
		{ odd_color, "blend", { Color(0, 0, 0, 0) } },
		{ Color(), "from_hsv", { NAN, 1.0, 1.0 } },
		{ Color(), "from_hsv", { -1e30, 1.0, 1.0 } },
		{ Color(), "from_ok_hsl", { NAN, NAN, NAN } },
		{ Color(), "hex64", { INT64_MIN } },
		{ Color(), "from_rgbe9995", { int64_t(-1) } },
		{ Color(), "from_rgba8", { INT64_MIN, INT64_MAX, int64_t(0), int64_t(-1) } },
	};
	ErrorCapture capture; // Some of these report (a zero quaternion, an unknown order); none may crash.
	for (const ExtremeCase &c : cases) {
		SCOPED_TRACE(type_name(c.base.get_type()) + "." + c.method);
		Callable::CallError ce;
		const Variant ret = call_method(c.base, c.method, c.args, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		const Variant::Type declared = Variant::get_builtin_method_return_type(c.base.get_type(), StringName(c.method));
		if (declared != Variant::NIL) {
			EXPECT_EQ(ret.get_type(), declared);
		}
	}
}

TEST(VariantCallMath, ColorHtmlReportsMalformedCodes) {
	for (const char *code : { "#12345", "ff00g0", "#", "abcdefghi" }) {
		SCOPED_TRACE(code);
		ErrorCapture capture;
		expect_same(call_static_method(Variant::COLOR, "html", { String(code) }), Color(), code);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, std::string("Invalid color code: ") + code + ".");
	}
}

TEST(VariantCallMath, StaticMethodsNeedNoBase) {
	struct StaticCase {
		Variant::Type type;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const StaticCase cases[] = {
		{ Variant::VECTOR2, "from_angle", { 0.0 }, Vector2(1, 0) },
		{ Variant::VECTOR3, "octahedron_decode", { Vector2(0.5, 0.5) }, Vector3(0, 0, 1) },
		{ Variant::VECTOR3, "octahedron_decode", { Vector2(0, 0) }, Vector3(0, 0, -1) },
		{ Variant::QUATERNION, "from_euler", { Vector3() }, Quaternion() },
	};
	for (const StaticCase &c : cases) {
		SCOPED_TRACE(c.method);
		Callable::CallError ce;
		const Variant ret = call_static_method(c.type, c.method, c.args, &ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		expect_same(ret, c.expected, c.method);
	}
	const Variant half_turn = call_static_method(Variant::VECTOR2, "from_angle", { Math::PI });
	EXPECT_TRUE(Vector2(half_turn).is_equal_approx(Vector2(-1, 0))) << describe(half_turn);

	// A const method is refused without a base.
	Callable::CallError ce;
	call_static_method(Variant::VECTOR2, "length", {}, &ce);
	EXPECT_NE(ce.error, Callable::CallError::CALL_OK);
}

TEST(VariantCallMath, TooFewArgumentsCallNothing) {
	Callable::CallError ce;
	const Variant ret = call_method(Vector2(3, 4), "dot", {}, &ce);
	EXPECT_NE(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
}

/* Validated and pointer calls */

TEST(VariantCallMath, ValidatedCalls) {
	Variant::ValidatedBuiltInMethod limit = Variant::get_validated_builtin_method(Variant::VECTOR2, "limit_length");
	ASSERT_NE(limit, nullptr);
	Variant base = Vector2(3, 4);
	Variant arg = 2.0;
	const Variant *args[] = { &arg };
	Variant ret = Vector2();
	limit(&base, args, 1, &ret);
	expect_same(ret, Vector2(3.0f / 5.0f * 2.0f, 4.0f / 5.0f * 2.0f), "limit_length");

	// A result declared as any Variant: a point, or null.
	Variant::ValidatedBuiltInMethod intersect = Variant::get_validated_builtin_method(Variant::PLANE, "intersect_3");
	ASSERT_NE(intersect, nullptr);
	Variant plane = Plane(Vector3(1, 0, 0), 1);
	Variant py = Plane(Vector3(0, 1, 0), 2);
	Variant pz = Plane(Vector3(0, 0, 1), 3);
	const Variant *planes[] = { &py, &pz };
	Variant point;
	intersect(&plane, planes, 2, &point);
	expect_same(point, Vector3(1, 2, 3), "intersect_3");
	Variant parallel = Plane(Vector3(1, 0, 0), 4);
	const Variant *parallel_planes[] = { &parallel, &pz };
	intersect(&plane, parallel_planes, 2, &point);
	expect_same(point, Variant(), "intersect_3 parallel");

	Variant::ValidatedBuiltInMethod hex64 = Variant::get_validated_builtin_method(Variant::COLOR, "hex64");
	ASSERT_NE(hex64, nullptr);
	Variant code = int64_t(0xFFFF00000000FFFFull);
	const Variant *code_args[] = { &code };
	Variant color = Color();
	hex64(nullptr, code_args, 1, &color);
	expect_same(color, Color(1, 0, 0, 1), "hex64");
}

TEST(VariantCallMath, PointerCalls) {
	{
		Variant::PTRBuiltInMethod clampi = Variant::get_ptr_builtin_method(Variant::VECTOR2I, "clampi");
		ASSERT_NE(clampi, nullptr);
		Vector2i base(0, 10);
		const int64_t lo = HIGH + 2, hi = HIGH + 5;
		const void *args[] = { &lo, &hi };
		Vector2i ret;
		clampi(&base, args, &ret, 2);
		EXPECT_EQ(ret, Vector2i(2, 5));
	}
	{
		Variant::PTRBuiltInMethod length = Variant::get_ptr_builtin_method(Variant::VECTOR2, "length");
		ASSERT_NE(length, nullptr);
		Vector2 base(3, 4);
		double ret = 0;
		length(&base, nullptr, &ret, 0);
		EXPECT_EQ(ret, 5.0);
	}
	{
		Variant::PTRBuiltInMethod to_rgba64 = Variant::get_ptr_builtin_method(Variant::COLOR, "to_rgba64");
		ASSERT_NE(to_rgba64, nullptr);
		Color base(1, 0, 0, 1);
		int64_t ret = 0;
		to_rgba64(&base, nullptr, &ret, 0);
		EXPECT_EQ(ret, int64_t(0xFFFF00000000FFFFull));
	}
	{
		Variant::PTRBuiltInMethod from_rgba8 = Variant::get_ptr_builtin_method(Variant::COLOR, "from_rgba8");
		ASSERT_NE(from_rgba8, nullptr);
		const int64_t r = 255, g = 0, b = 510, a = 0;
		const void *args[] = { &r, &g, &b, &a };
		Color ret;
		from_rgba8(nullptr, args, &ret, 4);
		EXPECT_EQ(ret, Color(1, 0, 2, 0));
	}
	{
		// The result declared as any Variant is written as a Variant.
		Variant::PTRBuiltInMethod ray = Variant::get_ptr_builtin_method(Variant::PLANE, "intersects_ray");
		ASSERT_NE(ray, nullptr);
		Plane base(Vector3(0, 0, 1), 2);
		const Vector3 from, dir(0, 0, 1), sideways(1, 0, 0);
		const void *args[] = { &from, &dir };
		Variant ret;
		ray(&base, args, &ret, 2);
		expect_same(ret, Vector3(0, 0, 2), "intersects_ray");
		const void *miss_args[] = { &from, &sideways };
		ray(&base, miss_args, &ret, 2);
		expect_same(ret, Variant(), "intersects_ray miss");
	}
	{
		Variant::PTRBuiltInMethod has_point = Variant::get_ptr_builtin_method(Variant::PLANE, "has_point");
		ASSERT_NE(has_point, nullptr);
		Plane base(Vector3(0, 0, 1), 0);
		const Vector3 point(0, 0, 0.00002f);
		const double tolerance = 0.001;
		const void *args[] = { &point, &tolerance };
		uint8_t ret = 0;
		has_point(&base, args, &ret, 2);
		EXPECT_EQ(ret, 1);
	}
}
