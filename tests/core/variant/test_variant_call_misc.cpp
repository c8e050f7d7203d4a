#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

Variant::Type type_named(const std::string &p_name) {
	if (p_name == "any") {
		return Variant::NIL;
	}
	const Variant::Type t = Variant::get_type_by_name(String(p_name.c_str()));
	EXPECT_NE(t, Variant::VARIANT_MAX) << p_name;
	return t;
}

std::vector<std::string> split(const std::string &p_text) {
	std::vector<std::string> parts;
	size_t from = 0;
	while (from < p_text.size()) {
		size_t comma = p_text.find(',', from);
		if (comma == std::string::npos) {
			comma = p_text.size();
		}
		parts.push_back(p_text.substr(from, comma - from));
		from = comma + 1;
	}
	return parts;
}

// One catalogue row: argument types, return ("void", "any" or a type), flags (c, s, v), number of defaults.
struct Row {
	Variant::Type type;
	const char *name;
	const char *args;
	const char *ret;
	const char *flags;
	int defaults;
};

const Row catalogue[] = {
	{ Variant::RID, "is_valid", "", "bool", "c", 0 },
	{ Variant::RID, "get_id", "", "int", "c", 0 },

	{ Variant::NODE_PATH, "is_absolute", "", "bool", "c", 0 },
	{ Variant::NODE_PATH, "get_name_count", "", "int", "c", 0 },
	{ Variant::NODE_PATH, "get_name", "int", "StringName", "c", 0 },
	{ Variant::NODE_PATH, "get_subname_count", "", "int", "c", 0 },
	{ Variant::NODE_PATH, "hash", "", "int", "c", 0 },
	{ Variant::NODE_PATH, "get_subname", "int", "StringName", "c", 0 },
	{ Variant::NODE_PATH, "get_concatenated_names", "", "StringName", "c", 0 },
	{ Variant::NODE_PATH, "get_concatenated_subnames", "", "StringName", "c", 0 },
	{ Variant::NODE_PATH, "slice", "int,int", "NodePath", "c", 1 },
	{ Variant::NODE_PATH, "get_as_property_path", "", "NodePath", "c", 0 },
	{ Variant::NODE_PATH, "is_empty", "", "bool", "c", 0 },

	{ Variant::CALLABLE, "create", "any,StringName", "Callable", "s", 0 },
	{ Variant::CALLABLE, "callv", "Array", "any", "c", 0 },
	{ Variant::CALLABLE, "is_null", "", "bool", "c", 0 },
	{ Variant::CALLABLE, "is_custom", "", "bool", "c", 0 },
	{ Variant::CALLABLE, "is_standard", "", "bool", "c", 0 },
	{ Variant::CALLABLE, "is_valid", "", "bool", "c", 0 },
	{ Variant::CALLABLE, "get_object", "", "Object", "c", 0 },
	{ Variant::CALLABLE, "get_object_id", "", "int", "c", 0 },
	{ Variant::CALLABLE, "get_method", "", "StringName", "c", 0 },
	{ Variant::CALLABLE, "get_argument_count", "", "int", "c", 0 },
	{ Variant::CALLABLE, "get_bound_arguments_count", "", "int", "c", 0 },
	{ Variant::CALLABLE, "get_bound_arguments", "", "Array", "c", 0 },
	{ Variant::CALLABLE, "get_unbound_arguments_count", "", "int", "c", 0 },
	{ Variant::CALLABLE, "hash", "", "int", "c", 0 },
	{ Variant::CALLABLE, "bindv", "Array", "Callable", "", 0 },
	{ Variant::CALLABLE, "unbind", "int", "Callable", "c", 0 },
	{ Variant::CALLABLE, "call", "", "any", "cv", 0 },
	{ Variant::CALLABLE, "call_deferred", "", "void", "cv", 0 },
	{ Variant::CALLABLE, "rpc", "", "void", "cv", 0 },
	{ Variant::CALLABLE, "rpc_id", "int", "void", "cv", 0 },
	{ Variant::CALLABLE, "bind", "", "Callable", "cv", 0 },

	{ Variant::SIGNAL, "is_null", "", "bool", "c", 0 },
	{ Variant::SIGNAL, "get_object", "", "Object", "c", 0 },
	{ Variant::SIGNAL, "get_object_id", "", "int", "c", 0 },
	{ Variant::SIGNAL, "get_name", "", "StringName", "c", 0 },
	{ Variant::SIGNAL, "connect", "Callable,int", "int", "", 1 },
	{ Variant::SIGNAL, "disconnect", "Callable", "void", "", 0 },
	{ Variant::SIGNAL, "is_connected", "Callable", "bool", "c", 0 },
	{ Variant::SIGNAL, "get_connections", "", "Array", "c", 0 },
	{ Variant::SIGNAL, "has_connections", "", "bool", "c", 0 },
	{ Variant::SIGNAL, "emit", "", "void", "cv", 0 },

	{ Variant::TRANSFORM2D, "inverse", "", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "affine_inverse", "", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "get_rotation", "", "float", "c", 0 },
	{ Variant::TRANSFORM2D, "get_origin", "", "Vector2", "c", 0 },
	{ Variant::TRANSFORM2D, "get_scale", "", "Vector2", "c", 0 },
	{ Variant::TRANSFORM2D, "get_skew", "", "float", "c", 0 },
	{ Variant::TRANSFORM2D, "orthonormalized", "", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "rotated", "float", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "rotated_local", "float", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "scaled", "Vector2", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "scaled_local", "Vector2", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "translated", "Vector2", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "translated_local", "Vector2", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "determinant", "", "float", "c", 0 },
	{ Variant::TRANSFORM2D, "basis_xform", "Vector2", "Vector2", "c", 0 },
	{ Variant::TRANSFORM2D, "basis_xform_inv", "Vector2", "Vector2", "c", 0 },
	{ Variant::TRANSFORM2D, "interpolate_with", "Transform2D,float", "Transform2D", "c", 0 },
	{ Variant::TRANSFORM2D, "is_conformal", "", "bool", "c", 0 },
	{ Variant::TRANSFORM2D, "is_equal_approx", "Transform2D", "bool", "c", 0 },
	{ Variant::TRANSFORM2D, "is_finite", "", "bool", "c", 0 },
	{ Variant::TRANSFORM2D, "looking_at", "Vector2", "Transform2D", "c", 1 },

	{ Variant::BASIS, "inverse", "", "Basis", "c", 0 },
	{ Variant::BASIS, "transposed", "", "Basis", "c", 0 },
	{ Variant::BASIS, "orthonormalized", "", "Basis", "c", 0 },
	{ Variant::BASIS, "determinant", "", "float", "c", 0 },
	{ Variant::BASIS, "rotated", "Vector3,float", "Basis", "c", 0 },
	{ Variant::BASIS, "scaled", "Vector3", "Basis", "c", 0 },
	{ Variant::BASIS, "scaled_local", "Vector3", "Basis", "c", 0 },
	{ Variant::BASIS, "get_scale", "", "Vector3", "c", 0 },
	{ Variant::BASIS, "get_euler", "int", "Vector3", "c", 1 },
	{ Variant::BASIS, "tdotx", "Vector3", "float", "c", 0 },
	{ Variant::BASIS, "tdoty", "Vector3", "float", "c", 0 },
	{ Variant::BASIS, "tdotz", "Vector3", "float", "c", 0 },
	{ Variant::BASIS, "slerp", "Basis,float", "Basis", "c", 0 },
	{ Variant::BASIS, "is_conformal", "", "bool", "c", 0 },
	{ Variant::BASIS, "is_equal_approx", "Basis", "bool", "c", 0 },
	{ Variant::BASIS, "is_finite", "", "bool", "c", 0 },
	{ Variant::BASIS, "get_rotation_quaternion", "", "Quaternion", "c", 0 },
	{ Variant::BASIS, "looking_at", "Vector3,Vector3,bool", "Basis", "s", 2 },
	{ Variant::BASIS, "from_scale", "Vector3", "Basis", "s", 0 },
	{ Variant::BASIS, "from_euler", "Vector3,int", "Basis", "s", 1 },

	{ Variant::AABB, "abs", "", "AABB", "c", 0 },
	{ Variant::AABB, "get_center", "", "Vector3", "c", 0 },
	{ Variant::AABB, "get_volume", "", "float", "c", 0 },
	{ Variant::AABB, "has_volume", "", "bool", "c", 0 },
	{ Variant::AABB, "has_surface", "", "bool", "c", 0 },
	{ Variant::AABB, "has_point", "Vector3", "bool", "c", 0 },
	{ Variant::AABB, "is_equal_approx", "AABB", "bool", "c", 0 },
	{ Variant::AABB, "is_finite", "", "bool", "c", 0 },
	{ Variant::AABB, "intersects", "AABB", "bool", "c", 0 },
	{ Variant::AABB, "encloses", "AABB", "bool", "c", 0 },
	{ Variant::AABB, "intersects_plane", "Plane", "bool", "c", 0 },
	{ Variant::AABB, "intersection", "AABB", "AABB", "c", 0 },
	{ Variant::AABB, "merge", "AABB", "AABB", "c", 0 },
	{ Variant::AABB, "expand", "Vector3", "AABB", "c", 0 },
	{ Variant::AABB, "grow", "float", "AABB", "c", 0 },
	{ Variant::AABB, "get_support", "Vector3", "Vector3", "c", 0 },
	{ Variant::AABB, "get_longest_axis", "", "Vector3", "c", 0 },
	{ Variant::AABB, "get_longest_axis_index", "", "int", "c", 0 },
	{ Variant::AABB, "get_longest_axis_size", "", "float", "c", 0 },
	{ Variant::AABB, "get_shortest_axis", "", "Vector3", "c", 0 },
	{ Variant::AABB, "get_shortest_axis_index", "", "int", "c", 0 },
	{ Variant::AABB, "get_shortest_axis_size", "", "float", "c", 0 },
	{ Variant::AABB, "get_endpoint", "int", "Vector3", "c", 0 },
	{ Variant::AABB, "intersects_segment", "Vector3,Vector3", "any", "c", 0 },
	{ Variant::AABB, "intersects_ray", "Vector3,Vector3", "any", "c", 0 },

	{ Variant::TRANSFORM3D, "inverse", "", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "affine_inverse", "", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "orthonormalized", "", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "rotated", "Vector3,float", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "rotated_local", "Vector3,float", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "scaled", "Vector3", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "scaled_local", "Vector3", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "translated", "Vector3", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "translated_local", "Vector3", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "looking_at", "Vector3,Vector3,bool", "Transform3D", "c", 2 },
	{ Variant::TRANSFORM3D, "interpolate_with", "Transform3D,float", "Transform3D", "c", 0 },
	{ Variant::TRANSFORM3D, "is_equal_approx", "Transform3D", "bool", "c", 0 },
	{ Variant::TRANSFORM3D, "is_finite", "", "bool", "c", 0 },

	{ Variant::PROJECTION, "create_depth_correction", "bool", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_light_atlas_rect", "Rect2", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_perspective", "float,float,float,float,bool", "Projection", "s", 1 },
	{ Variant::PROJECTION, "create_perspective_hmd", "float,float,float,float,bool,int,float,float", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_for_hmd", "int,float,float,float,float,float,float,float", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_orthogonal", "float,float,float,float,float,float", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_orthogonal_aspect", "float,float,float,float,bool", "Projection", "s", 1 },
	{ Variant::PROJECTION, "create_frustum", "float,float,float,float,float,float", "Projection", "s", 0 },
	{ Variant::PROJECTION, "create_frustum_aspect", "float,float,Vector2,float,float,bool", "Projection", "s", 1 },
	{ Variant::PROJECTION, "create_fit_aabb", "AABB", "Projection", "s", 0 },
	{ Variant::PROJECTION, "determinant", "", "float", "c", 0 },
	{ Variant::PROJECTION, "perspective_znear_adjusted", "float", "Projection", "c", 0 },
	{ Variant::PROJECTION, "get_projection_plane", "int", "Plane", "c", 0 },
	{ Variant::PROJECTION, "flipped_y", "", "Projection", "c", 0 },
	{ Variant::PROJECTION, "jitter_offseted", "Vector2", "Projection", "c", 0 },
	{ Variant::PROJECTION, "get_fovy", "float,float", "float", "s", 0 },
	{ Variant::PROJECTION, "get_z_far", "", "float", "c", 0 },
	{ Variant::PROJECTION, "get_z_near", "", "float", "c", 0 },
	{ Variant::PROJECTION, "get_aspect", "", "float", "c", 0 },
	{ Variant::PROJECTION, "get_fov", "", "float", "c", 0 },
	{ Variant::PROJECTION, "is_orthogonal", "", "bool", "c", 0 },
	{ Variant::PROJECTION, "get_viewport_half_extents", "", "Vector2", "c", 0 },
	{ Variant::PROJECTION, "get_far_plane_half_extents", "", "Vector2", "c", 0 },
	{ Variant::PROJECTION, "inverse", "", "Projection", "c", 0 },
	{ Variant::PROJECTION, "get_pixels_per_meter", "int", "int", "c", 0 },
	{ Variant::PROJECTION, "get_lod_multiplier", "", "float", "c", 0 },

	{ Variant::DICTIONARY, "size", "", "int", "c", 0 },
	{ Variant::DICTIONARY, "is_empty", "", "bool", "c", 0 },
	{ Variant::DICTIONARY, "clear", "", "void", "", 0 },
	{ Variant::DICTIONARY, "assign", "Dictionary", "void", "", 0 },
	{ Variant::DICTIONARY, "sort", "", "void", "", 0 },
	{ Variant::DICTIONARY, "merge", "Dictionary,bool", "void", "", 1 },
	{ Variant::DICTIONARY, "merged", "Dictionary,bool", "Dictionary", "c", 1 },
	{ Variant::DICTIONARY, "has", "any", "bool", "c", 0 },
	{ Variant::DICTIONARY, "has_all", "Array", "bool", "c", 0 },
	{ Variant::DICTIONARY, "find_key", "any", "any", "c", 0 },
	{ Variant::DICTIONARY, "erase", "any", "bool", "", 0 },
	{ Variant::DICTIONARY, "hash", "", "int", "c", 0 },
	{ Variant::DICTIONARY, "keys", "", "Array", "c", 0 },
	{ Variant::DICTIONARY, "values", "", "Array", "c", 0 },
	{ Variant::DICTIONARY, "duplicate", "bool", "Dictionary", "c", 1 },
	{ Variant::DICTIONARY, "duplicate_deep", "int", "Dictionary", "c", 1 },
	{ Variant::DICTIONARY, "get", "any,any", "any", "c", 1 },
	{ Variant::DICTIONARY, "get_or_add", "any,any", "any", "", 1 },
	{ Variant::DICTIONARY, "set", "any,any", "bool", "", 0 },
	{ Variant::DICTIONARY, "is_typed", "", "bool", "c", 0 },
	{ Variant::DICTIONARY, "is_typed_key", "", "bool", "c", 0 },
	{ Variant::DICTIONARY, "is_typed_value", "", "bool", "c", 0 },
	{ Variant::DICTIONARY, "is_same_typed", "Dictionary", "bool", "c", 0 },
	{ Variant::DICTIONARY, "is_same_typed_key", "Dictionary", "bool", "c", 0 },
	{ Variant::DICTIONARY, "is_same_typed_value", "Dictionary", "bool", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_key_builtin", "", "int", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_value_builtin", "", "int", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_key_class_name", "", "StringName", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_value_class_name", "", "StringName", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_key_script", "", "any", "c", 0 },
	{ Variant::DICTIONARY, "get_typed_value_script", "", "any", "c", 0 },
	{ Variant::DICTIONARY, "make_read_only", "", "void", "", 0 },
	{ Variant::DICTIONARY, "is_read_only", "", "bool", "c", 0 },
	{ Variant::DICTIONARY, "recursive_equal", "Dictionary,int", "bool", "c", 0 },
};

Variant call_named(Variant &p_base, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> argptrs;
	for (const Variant &a : p_args) {
		argptrs.push_back(&a);
	}
	Variant result;
	p_base.callp(p_method, argptrs.empty() ? nullptr : argptrs.data(), int(argptrs.size()), result, r_error);
	return result;
}

Variant call_ok(Variant p_base, const char *p_method, std::vector<Variant> p_args = {}) {
	Callable::CallError ce;
	Variant result = call_named(p_base, p_method, p_args, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

// Receives signals and deferred calls; its method is bound by hand.
class VcMiscBind : public MethodBind {
public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override;
	VcMiscBind() {
		set_name("record");
		set_argument_count(1);
	}
};

class VcMiscReceiver : public Object {
	ZVCLASS(VcMiscReceiver, Object);

protected:
	static void _bind_methods() {
		ClassDB::bind_method_custom(get_class_static(), memnew(VcMiscBind));
		ClassDB::add_signal(get_class_static(), MethodInfo("fired", PropertyInfo(Variant::INT, "value")));
	}

public:
	std::vector<Variant> received;
};

Variant VcMiscBind::call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;
	static_cast<VcMiscReceiver *>(p_object)->received.push_back(p_argcount > 0 ? *p_args[0] : Variant());
	return p_argcount;
}

// The binders accept noexcept functions and members like any other.
int64_t vc_noexcept_twice(int64_t p_value) noexcept {
	return p_value * 2;
}
struct VcNoexceptMember {
	int value() const noexcept { return 1; }
};
static_assert(BuiltinMethodFor<::RID, &vc_noexcept_twice, BuiltinCallee::STATIC>::ARG_COUNT == 1);
static_assert(BuiltinMethodFor<::RID, &vc_noexcept_twice, BuiltinCallee::STATIC>::IS_STATIC);
static_assert(BuiltinMethodFor<::RID, &VcNoexceptMember::value, BuiltinCallee::MEMBER>::IS_CONST);

} // namespace

/* The catalogue: order and signature of every record */

TEST(VariantCallMisc, CatalogueMatchesTheTable) {
	Variant::Type current = Variant::NIL;
	List<StringName> names;
	const List<StringName>::Element *next = nullptr;
	for (const Row &row : catalogue) {
		SCOPED_TRACE(text_of(Variant::get_type_name(row.type)) + "." + row.name);
		if (row.type != current) {
			EXPECT_TRUE(next == nullptr) << "more methods registered than listed";
			current = row.type;
			names.clear();
			Variant::get_builtin_method_list(row.type, &names);
			next = names.front();
		}
		ASSERT_NE(next, nullptr);
		EXPECT_EQ(text_of(next->get()), row.name);
		next = next->next();

		const std::vector<std::string> args = split(row.args);
		const std::string flags = row.flags;
		const bool is_vararg = flags.find('v') != std::string::npos;
		EXPECT_EQ(Variant::get_builtin_method_argument_count(row.type, row.name), int(args.size()));
		for (size_t i = 0; i < args.size(); i++) {
			EXPECT_EQ(Variant::get_builtin_method_argument_type(row.type, row.name, int(i)), type_named(args[i])) << i;
		}
		const std::string ret = row.ret;
		EXPECT_EQ(Variant::has_builtin_method_return_value(row.type, row.name), ret != "void");
		if (ret != "void") {
			EXPECT_EQ(Variant::get_builtin_method_return_type(row.type, row.name), type_named(ret));
		}
		EXPECT_EQ(Variant::is_builtin_method_const(row.type, row.name), flags.find('c') != std::string::npos);
		EXPECT_EQ(Variant::is_builtin_method_static(row.type, row.name), flags.find('s') != std::string::npos);
		EXPECT_EQ(Variant::is_builtin_method_vararg(row.type, row.name), is_vararg);
		EXPECT_EQ(Variant::get_builtin_method_default_arguments(row.type, row.name).size(), row.defaults);
	}
	EXPECT_TRUE(next == nullptr);
}

TEST(VariantCallMisc, DefaultValues) {
	struct Case {
		Variant::Type type;
		const char *method;
		std::vector<Variant> defaults;
	};
	const Case cases[] = {
		{ Variant::NODE_PATH, "slice", { 2147483647 } },
		{ Variant::SIGNAL, "connect", { 0 } },
		{ Variant::TRANSFORM2D, "looking_at", { Vector2(0, 0) } },
		{ Variant::BASIS, "get_euler", { 2 } },
		{ Variant::BASIS, "looking_at", { Vector3(0, 1, 0), false } },
		{ Variant::BASIS, "from_euler", { 2 } },
		{ Variant::TRANSFORM3D, "looking_at", { Vector3(0, 1, 0), false } },
		{ Variant::PROJECTION, "create_perspective", { false } },
		{ Variant::PROJECTION, "create_orthogonal_aspect", { false } },
		{ Variant::PROJECTION, "create_frustum_aspect", { false } },
		{ Variant::DICTIONARY, "merge", { false } },
		{ Variant::DICTIONARY, "merged", { false } },
		{ Variant::DICTIONARY, "duplicate", { false } },
		{ Variant::DICTIONARY, "duplicate_deep", { 1 } },
		{ Variant::DICTIONARY, "get", { Variant() } },
		{ Variant::DICTIONARY, "get_or_add", { Variant() } },
	};
	for (const Case &c : cases) {
		const Vector<Variant> defaults = Variant::get_builtin_method_default_arguments(c.type, c.method);
		ASSERT_EQ(defaults.size(), int(c.defaults.size())) << c.method;
		for (size_t i = 0; i < c.defaults.size(); i++) {
			EXPECT_EQ(defaults[int(i)].get_type(), c.defaults[i].get_type()) << c.method;
			EXPECT_EQ(defaults[int(i)], c.defaults[i]) << c.method;
		}
	}
}

TEST(VariantCallMisc, DuplicateRegistrationKeepsTheFirst) {
	const Variant::ValidatedBuiltInMethod before = Variant::get_validated_builtin_method(Variant::RID, "is_valid");
	ErrorCapture capture;
	// Registered again under the same name with another operation: refused.
	bind_methodv(::RID, "is_valid", &::RID::is_null, sarray(), varray());
	bind_methodv(::RID, get_id, &::RID::get_id, sarray(), varray());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().function, "register_builtin_method");
	EXPECT_EQ(capture.last().error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");

	EXPECT_EQ(Variant::get_builtin_method_count(Variant::RID), 2);
	EXPECT_EQ(Variant::get_validated_builtin_method(Variant::RID, "is_valid"), before);
	EXPECT_EQ(call_ok(::RID::from_uint64(5), "is_valid"), Variant(true));
}

TEST(VariantCallMisc, ArgumentListHelpers) {
	EXPECT_TRUE(sarray().is_empty());
	EXPECT_TRUE(varray().is_empty());
	const Vector<String> names = sarray("a", "bc");
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[1], String("bc"));
	const Vector<Variant> values = varray(1, 2.5, "x", Vector2(1, 2));
	ASSERT_EQ(values.size(), 4);
	EXPECT_EQ(values[0].get_type(), Variant::INT);
	EXPECT_EQ(values[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(values[2].get_type(), Variant::STRING);
	EXPECT_EQ(values[3], Variant(Vector2(1, 2)));
}

/* RID and NodePath */

TEST(VariantCallMisc, RidMethods) {
	EXPECT_EQ(call_ok(::RID(), "is_valid"), Variant(false));
	EXPECT_EQ(call_ok(::RID(), "get_id"), Variant(0));
	EXPECT_EQ(call_ok(::RID::from_uint64(0x123456789ull), "get_id"), Variant(int64_t(0x123456789ll)));
}

TEST(VariantCallMisc, NodePathMethods) {
	const Variant empty = NodePath();
	EXPECT_EQ(call_ok(empty, "is_empty"), Variant(true));
	EXPECT_EQ(call_ok(empty, "get_name_count"), Variant(0));
	EXPECT_EQ(call_ok(empty, "get_subname_count"), Variant(0));
	EXPECT_EQ(call_ok(empty, "hash"), Variant(0));
	EXPECT_EQ(call_ok(empty, "is_absolute"), Variant(false));
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(empty, "get_name", { 0 }), Variant(StringName()));
		EXPECT_EQ(call_ok(empty, "get_concatenated_names"), Variant(StringName()));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");
	}

	const Variant path = NodePath("/root/a:b:c");
	EXPECT_EQ(call_ok(path, "is_absolute"), Variant(true));
	EXPECT_EQ(call_ok(path, "get_name_count"), Variant(2));
	EXPECT_EQ(call_ok(path, "get_subname_count"), Variant(2));
	EXPECT_EQ(call_ok(path, "get_name", { 1 }), Variant(StringName("a")));
	EXPECT_EQ(call_ok(path, "get_subname", { 1 }), Variant(StringName("c")));
	EXPECT_EQ(call_ok(path, "get_concatenated_names"), Variant(StringName("root/a")));
	EXPECT_EQ(call_ok(path, "get_concatenated_subnames"), Variant(StringName("b:c")));
	EXPECT_EQ(call_ok(path, "hash"), Variant(int64_t(NodePath("/root/a:b:c").hash())));
	EXPECT_EQ(call_ok(path, "get_as_property_path"), Variant(NodePath("/root/a:b:c").get_as_property_path()));
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(path, "get_name", { 5 }), Variant(StringName()));
		EXPECT_EQ(capture.count(), 1u);
	}
}

/* Callable and Signal */

class VariantCallMiscObjects : public ::testing::Test {
protected:
	VcMiscReceiver *receiver = nullptr;

	void SetUp() override {
		ClassDB::register_class<VcMiscReceiver>();
		receiver = memnew(VcMiscReceiver);
	}
	void TearDown() override {
		memdelete(receiver);
	}
};

TEST_F(VariantCallMiscObjects, CallableAccessors) {
	Variant c = Callable(receiver, "record");
	EXPECT_EQ(call_ok(c, "is_null"), Variant(false));
	EXPECT_EQ(call_ok(c, "is_standard"), Variant(true));
	EXPECT_EQ(call_ok(c, "is_custom"), Variant(false));
	EXPECT_EQ(call_ok(c, "is_valid"), Variant(true));
	EXPECT_EQ(call_ok(c, "get_object"), Variant(receiver));
	EXPECT_EQ(call_ok(c, "get_object_id"), Variant(receiver->get_instance_id()));
	EXPECT_EQ(call_ok(c, "get_method"), Variant(StringName("record")));
	EXPECT_EQ(call_ok(c, "get_argument_count"), Variant(1));
	EXPECT_EQ(call_ok(c, "get_bound_arguments_count"), Variant(0));
	EXPECT_EQ(call_ok(c, "get_unbound_arguments_count"), Variant(0));
	EXPECT_EQ(call_ok(c, "hash"), Variant(int64_t(Callable(receiver, "record").hash())));
	{
		Callable high;
		for (int i = 0; i < 64 && high.hash() < 0x80000000u; i++) {
			high = Callable(receiver, StringName(String("m") + String::num_int64(i)));
		}
		ASSERT_GE(high.hash(), 0x80000000u);
		EXPECT_GT(call_ok(high, "hash").operator int64_t(), int64_t(2147483647));
		EXPECT_EQ(call_ok(high, "hash"), Variant(int64_t(high.hash())));
	}

	EXPECT_EQ(call_ok(c, "callv", { Array({ 7 }) }), Variant(1));
	EXPECT_EQ(call_ok(c, "call", { 8 }), Variant(1));
	ASSERT_EQ(receiver->received.size(), 2u);
	EXPECT_EQ(receiver->received[1], Variant(8));

	const Variant unbound = call_ok(c, "unbind", { 2 });
	EXPECT_EQ(unbound.operator Callable().get_unbound_arguments_count(), 2);
	const Variant bound = call_ok(c, "bindv", { Array({ 3 }) });
	EXPECT_EQ(bound.operator Callable().get_bound_arguments_count(), 1);
	EXPECT_EQ(call_ok(bound, "get_bound_arguments"), Variant(Array({ 3 })));

	// "bindv" changes nothing but is not const.
	Variant result;
	Callable::CallError ce;
	const Variant arr = Array();
	const Variant *args[] = { &arr };
	c.call_const("bindv", args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST_F(VariantCallMiscObjects, CallableVarargMethods) {
	Variant c = Callable(receiver, "record");
	Callable::CallError ce;

	// "call" forwards the callable's own result and error.
	Variant null_callable = Callable();
	Variant result = call_named(null_callable, "call", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);

	// "bind" with nothing still wraps the callable; "bindv" with nothing is a copy.
	const Variant bound = call_ok(c, "bind");
	EXPECT_TRUE(bound.operator Callable().is_custom());
	EXPECT_EQ(bound.operator Callable().get_bound_arguments_count(), 0);
	EXPECT_EQ(call_ok(c, "bindv", { Array() }), c);
	const Variant bound2 = call_ok(c, "bind", { 1, 2 });
	EXPECT_EQ(bound2.operator Callable().get_bound_arguments_count(), 2);

	// "call_deferred" leaves the result as it was.
	Variant kept = "kept";
	Variant arg = 4;
	const Variant *args[] = { &arg };
	c.callp("call_deferred", args, 1, kept, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(kept, Variant("kept"));

	// "rpc_id" checks its leading argument itself.
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ { 1.0 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT },
		{ { "1" }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::INT },
	};
	for (const Case &cs : cases) {
		Callable::CallError err;
		call_named(c, "rpc_id", cs.args, err);
		EXPECT_EQ(err.error, cs.error);
		EXPECT_EQ(err.argument, cs.argument);
		EXPECT_EQ(err.expected, cs.expected);
	}
	// With an int first argument, the same remote call as "rpc" with the rest.
	Callable::CallError rpc_err;
	Callable::CallError rpc_id_err;
	Variant rpc_result = "same";
	Variant rpc_id_result = "same";
	{
		Variant v = 5;
		const Variant *a[] = { &v };
		c.callp("rpc", a, 1, rpc_result, rpc_err);
		Variant peer = 0;
		const Variant *b[] = { &peer, &v };
		c.callp("rpc_id", b, 2, rpc_id_result, rpc_id_err);
	}
	EXPECT_EQ(rpc_err.error, rpc_id_err.error);
	EXPECT_EQ(rpc_result, Variant("same"));
	EXPECT_EQ(rpc_id_result, Variant("same"));

	// On a null callable the remote call fails with kind 5.
	Variant peer = 1;
	const Variant *peer_args[] = { &peer };
	null_callable.callp("rpc_id", peer_args, 1, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallMiscObjects, CallableCreateIsStatic) {
	Variant any_callable = Callable(receiver, "record");
	Variant target = receiver;
	Variant name = StringName("record");
	const Variant *args[] = { &target, &name };
	Variant result;
	Callable::CallError ce;
	any_callable.callp("create", args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Callable(receiver, "record")));

	Variant::call_static(Variant::CALLABLE, "create", args, 2, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Callable(receiver, "record")));

	Variant::call_static(Variant::CALLABLE, "is_valid", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST_F(VariantCallMiscObjects, SignalMethods) {
	Variant s = Signal(receiver, "fired");
	const Variant target = Callable(receiver, "record");
	EXPECT_EQ(call_ok(s, "is_null"), Variant(false));
	EXPECT_EQ(call_ok(s, "get_object"), Variant(receiver));
	EXPECT_EQ(call_ok(s, "get_object_id"), Variant(receiver->get_instance_id()));
	EXPECT_EQ(call_ok(s, "get_name"), Variant(StringName("fired")));
	EXPECT_EQ(call_ok(s, "has_connections"), Variant(false));

	EXPECT_EQ(call_ok(s, "connect", { target }), Variant(int64_t(OK))); // Flags default to 0.
	EXPECT_EQ(call_ok(s, "is_connected", { target }), Variant(true));
	EXPECT_EQ(call_ok(s, "get_connections").operator Array().size(), 1);

	Variant kept = "kept";
	Variant value = 11;
	const Variant *args[] = { &value };
	Callable::CallError ce;
	s.callp("emit", args, 1, kept, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(kept, Variant("kept"));
	ASSERT_EQ(receiver->received.size(), 1u);
	EXPECT_EQ(receiver->received[0], Variant(11));

	Variant result = 3;
	s.callp("disconnect", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	call_ok(s, "disconnect", { target });
	EXPECT_EQ(call_ok(s, "is_connected", { target }), Variant(false));

	// A signal whose object is gone: "emit" is silent and still CALL_OK.
	Variant stale = Signal(ObjectID(uint64_t(0x7FFFFFFFFFFFull)), "fired");
	stale.callp("emit", args, 1, kept, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

/* Transforms, AABB and Projection */

TEST(VariantCallMisc, TransformMethods) {
	const Variant t2 = Transform2D(0, Vector2(3, 4));
	EXPECT_EQ(call_ok(t2, "get_origin"), Variant(Vector2(3, 4)));
	const Variant look = call_ok(Transform2D(0, Vector2(1, 1)), "looking_at");
	EXPECT_EQ(look, Variant(Transform2D(0, Vector2(1, 1)).looking_at(Vector2(0, 0))));

	const Variant basis = Basis();
	EXPECT_EQ(call_ok(basis, "get_euler"), Variant(Basis().get_euler(EulerOrder::YXZ)));
	const Basis rotated = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f), EulerOrder::XYZ);
	const Variant euler = call_ok(rotated, "get_euler", { 0 });
	EXPECT_TRUE(euler.operator Vector3().is_equal_approx(rotated.get_euler(EulerOrder::XYZ)));

	const Variant t3 = Transform3D(Basis(), Vector3(1, 2, 3));
	const Variant looking = call_ok(t3, "looking_at", { Vector3(5, 2, 3) });
	EXPECT_EQ(looking.operator Transform3D().origin, Vector3(1, 2, 3));
	EXPECT_EQ(looking, Variant(Transform3D(Basis(), Vector3(1, 2, 3)).looking_at(Vector3(5, 2, 3))));
}

TEST(VariantCallMisc, StaticMethodsRefuseConstCalls) {
	for (const Row &row : catalogue) {
		const std::string flags = row.flags;
		if (flags.find('s') == std::string::npos || flags.find('v') != std::string::npos) {
			continue;
		}
		Callable::CallError ce;
		Variant value;
		switch (row.type) {
			case Variant::BASIS:
				value = Basis();
				break;
			case Variant::PROJECTION:
				value = Projection();
				break;
			case Variant::CALLABLE:
				value = Callable();
				break;
			default:
				FAIL() << row.name;
		}
		Variant result;
		value.call_const(row.name, nullptr, 0, result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) << row.name;
	}
}

TEST(VariantCallMisc, AabbMethods) {
	const Variant box = ::AABB(Vector3(0, 0, 0), Vector3(1, 2, 3));

	EXPECT_EQ(call_ok(box, "get_endpoint", { 7 }), Variant(Vector3(1, 2, 3)));
	EXPECT_EQ(call_ok(box, "get_endpoint", { 4 }), Variant(Vector3(1, 0, 0)));
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(box, "get_endpoint", { 8 }), Variant(Vector3()));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector3()");
	}

	// A miss is Nil, not a zero vector.
	EXPECT_EQ(call_ok(box, "intersects_segment", { Vector3(5, 5, 5), Vector3(6, 6, 6) }).get_type(), Variant::NIL);
	EXPECT_EQ(call_ok(box, "intersects_segment", { Vector3(-1, 1, 1), Vector3(2, 1, 1) }), Variant(Vector3(0, 1, 1)));
	EXPECT_EQ(call_ok(box, "intersects_ray", { Vector3(-1, 1, 1), Vector3(1, 0, 0) }), Variant(Vector3(0, 1, 1)));
	// From inside: the starting point.
	EXPECT_EQ(call_ok(box, "intersects_ray", { Vector3(0.5, 1, 1), Vector3(1, 0, 0) }), Variant(Vector3(0.5, 1, 1)));
	EXPECT_EQ(call_ok(box, "intersects_ray", { Vector3(-1, 1, 1), Vector3(-1, 0, 0) }).get_type(), Variant::NIL);

	EXPECT_EQ(call_ok(box, "get_longest_axis_index"), Variant(2));
	EXPECT_EQ(call_ok(box, "get_volume"), Variant(6.0));
}

TEST(VariantCallMisc, ProjectionMethods) {
	// Four arguments: the fifth is false.
	Variant result;
	Callable::CallError ce;
	Variant fov = 60.0, aspect = 1.5, znear = 0.1, zfar = 100.0;
	const Variant *args[] = { &fov, &aspect, &znear, &zfar };
	Variant::call_static(Variant::PROJECTION, "create_perspective", args, 4, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant(Projection::create_perspective(60, 1.5, 0.1f, 100, false)));

	const Projection persp = Projection::create_perspective(60, 1.5, 0.1f, 100, false);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(call_ok(persp, "get_projection_plane", { i }), Variant(persp.get_projection_plane(Projection::Planes(i)))) << i;
	}
	ErrorCapture capture;
	EXPECT_EQ(call_ok(persp, "get_projection_plane", { 6 }), Variant(Plane()));
	EXPECT_EQ(call_ok(persp, "get_projection_plane", { -1 }), Variant(Plane()));
	EXPECT_EQ(call_ok(persp, "get_projection_plane", { int64_t(1) << 40 }), Variant(Plane()));
	EXPECT_TRUE(capture.empty());

	EXPECT_NEAR(call_ok(persp, "get_z_far").operator double(), 100.0, 1e-3);
}

/* Dictionary */

TEST(VariantCallMisc, DictionaryMethods) {
	Dictionary d;
	d["a"] = 1;
	Variant dv = d;

	EXPECT_EQ(call_ok(dv, "get", { "missing" }).get_type(), Variant::NIL);
	EXPECT_EQ(call_ok(dv, "get", { "missing", 5 }), Variant(5));
	EXPECT_EQ(call_ok(dv, "get", { "a" }), Variant(1));

	EXPECT_EQ(call_ok(dv, "get_or_add", { "new" }).get_type(), Variant::NIL);
	EXPECT_TRUE(d.has("new"));

	Dictionary other;
	other["a"] = 9;
	other["b"] = 2;
	call_ok(dv, "merge", { other });
	EXPECT_EQ(d["a"], Variant(1)); // Kept: no overwrite by default.
	EXPECT_EQ(d["b"], Variant(2));
	const Variant merged = call_ok(dv, "merged", { other, true });
	EXPECT_EQ(merged.operator Dictionary()["a"], Variant(9));
	EXPECT_EQ(d["a"], Variant(1));

	// A packed array given where an Array is declared is converted element by element.
	EXPECT_EQ(call_ok(dv, "has_all", { PackedStringArray({ "a", "b" }) }), Variant(true));
	EXPECT_EQ(call_ok(dv, "has_all", { 5 }), Variant(true)); // A non-container becomes an empty Array.

	EXPECT_EQ(call_ok(dv, "hash"), Variant(int64_t(d.hash())));
	// A hash with its top bit set stays a positive int.
	{
		Dictionary high;
		for (int i = 0; i < 64 && high.hash() < 0x80000000u; i++) {
			high.clear();
			high[i] = i;
		}
		ASSERT_GE(high.hash(), 0x80000000u);
		EXPECT_EQ(call_ok(high, "hash"), Variant(int64_t(high.hash())));
		EXPECT_GT(call_ok(high, "hash").operator int64_t(), int64_t(2147483647));
	}

	Callable::CallError ce;
	call_named(dv, "recursive_equal", { d }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(call_ok(dv, "recursive_equal", { d, 0 }), Variant(true));

	// Read-only: "set" answers false with the dictionary's report.
	call_ok(dv, "make_read_only");
	EXPECT_EQ(call_ok(dv, "is_read_only"), Variant(true));
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(dv, "set", { "z", 1 }), Variant(false));
		EXPECT_TRUE(capture.has("Dictionary is in read-only state."));
	}
	Variant result;
	dv.call_const("clear", nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_FALSE(d.is_empty());
}

TEST(VariantCallMisc, TypedDictionaryKeys) {
	Dictionary typed(Dictionary(), Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	typed[1] = "x";
	const Variant keys = call_ok(typed, "keys");
	EXPECT_EQ(keys.operator Array().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(call_ok(typed, "is_typed_key"), Variant(true));
	EXPECT_EQ(call_ok(typed, "get_typed_key_builtin"), Variant(int(Variant::INT)));
	EXPECT_EQ(call_ok(typed, "get_typed_value_builtin"), Variant(int(Variant::NIL)));
}
