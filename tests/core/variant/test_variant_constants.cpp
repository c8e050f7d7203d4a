#include "core/templates/list.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

std::vector<std::string> names_of(const List<StringName> &p_list) {
	std::vector<std::string> out;
	for (const StringName &name : p_list) {
		out.push_back(text_of(name));
	}
	return out;
}

} // namespace

TEST(VariantConstants, CountsPerType) {
	struct Case {
		Variant::Type type;
		int constants;
		std::vector<std::string> enum_values; // Of the type's one enumeration, in order.
	};
	const Case cases[] = {
		{ Variant::COLOR, 146, {} },
		{ Variant::VECTOR2, 7, { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR2I, 8, { "AXIS_X", "AXIS_Y" } },
		{ Variant::VECTOR3, 15, { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR3I, 10, { "AXIS_X", "AXIS_Y", "AXIS_Z" } },
		{ Variant::VECTOR4, 3, { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::VECTOR4I, 4, { "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W" } },
		{ Variant::TRANSFORM2D, 3, {} },
		{ Variant::TRANSFORM3D, 4, {} },
		{ Variant::BASIS, 4, {} },
		{ Variant::PLANE, 3, {} },
		{ Variant::QUATERNION, 1, {} },
		{ Variant::PROJECTION, 2, { "PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM" } },
		{ Variant::NIL, 0, {} },
		{ Variant::STRING, 0, {} },
		{ Variant::RECT2, 0, {} },
		{ Variant::DICTIONARY, 0, {} },
		{ Variant::PACKED_VECTOR4_ARRAY, 0, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(text_of(Variant::get_type_name(c.type)));
		EXPECT_EQ(Variant::get_constants_count_for_type(c.type), c.constants);
		List<StringName> constants;
		Variant::get_constants_for_type(c.type, &constants);
		EXPECT_EQ(constants.size(), c.constants);

		List<StringName> enums;
		Variant::get_enums_for_type(c.type, &enums);
		EXPECT_EQ(enums.size(), c.enum_values.empty() ? 0 : 1);
		if (!enums.is_empty()) {
			List<StringName> values;
			Variant::get_enumerations_for_enum(c.type, enums.front()->get(), &values);
			EXPECT_EQ(names_of(values), c.enum_values);
			for (size_t i = 0; i < c.enum_values.size(); i++) {
				bool valid = false;
				EXPECT_EQ(Variant::get_enum_value(c.type, enums.front()->get(), c.enum_values[i].c_str(), &valid), int64_t(i));
				EXPECT_TRUE(valid);
				EXPECT_EQ(Variant::get_enum_for_enumeration(c.type, c.enum_values[i].c_str()), enums.front()->get());
			}
		}
	}
}

TEST(VariantConstants, ConstantValues) {
	const float inf = INFINITY;
	struct Case {
		Variant::Type type;
		const char *name;
		Variant value;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "UP", Vector2(0, -1) }, // 2D y points down.
		{ Variant::VECTOR2, "DOWN", Vector2(0, 1) },
		{ Variant::VECTOR2, "INF", Vector2(inf, inf) },
		{ Variant::VECTOR2I, "UP", Vector2i(0, -1) },
		{ Variant::VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN) },
		{ Variant::VECTOR3, "UP", Vector3(0, 1, 0) },
		{ Variant::VECTOR3, "LEFT", Vector3(-1, 0, 0) },
		{ Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0) },
		{ Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1) },
		{ Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1) },
		{ Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1) },
		{ Variant::VECTOR3I, "UP", Vector3i(0, 1, 0) },
		{ Variant::VECTOR3I, "MAX", Vector3i(INT32_MAX, INT32_MAX, INT32_MAX) },
		{ Variant::VECTOR4, "ONE", Vector4(1, 1, 1, 1) },
		{ Variant::VECTOR4I, "MIN", Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN) },
		{ Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2()) },
		{ Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3()) },
		{ Variant::TRANSFORM3D, "IDENTITY", Transform3D() },
		{ Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1) },
		{ Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0) },
		{ Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1) },
		{ Variant::COLOR, "ALICE_BLUE", Color::get_named_color(0) },
	};
	for (const Case &c : cases) {
		bool valid = false;
		const Variant value = Variant::get_constant_value(c.type, c.name, &valid);
		EXPECT_TRUE(valid) << c.name;
		EXPECT_TRUE(Variant::has_constant(c.type, c.name)) << c.name;
		EXPECT_EQ(value.get_type(), c.type) << c.name;
		EXPECT_EQ(value, c.value) << c.name;
	}

	// Projection: ZERO is all zero, not the identity.
	const Projection zero = Variant::get_constant_value(Variant::PROJECTION, "ZERO").operator Projection();
	const Projection identity = Variant::get_constant_value(Variant::PROJECTION, "IDENTITY").operator Projection();
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			EXPECT_EQ(zero.columns[c][r], 0.0f);
			EXPECT_EQ(identity.columns[c][r], c == r ? 1.0f : 0.0f);
		}
	}
}

TEST(VariantConstants, ColorConstantsFollowTheNamedColourTable) {
	List<StringName> names;
	Variant::get_constants_for_type(Variant::COLOR, &names);
	ASSERT_EQ(names.size(), Color::get_named_color_count());
	EXPECT_EQ(text_of(names.front()->get()), "ALICE_BLUE");
	EXPECT_EQ(text_of(names.back()->get()), "YELLOW_GREEN");
	int i = 0;
	for (const StringName &name : names) {
		EXPECT_EQ(String(name), Color::get_named_color_name(i));
		EXPECT_EQ(Variant::get_constant_value(Variant::COLOR, name), Variant(Color::get_named_color(i)));
		i++;
	}
}

TEST(VariantConstants, ListingOrder) {
	List<StringName> names;
	names.push_back("kept");
	Variant::get_constants_for_type(Variant::VECTOR2, &names);
	const std::vector<std::string> expected = { "kept", "ZERO", "ONE", "INF", "LEFT", "RIGHT", "UP", "DOWN" };
	EXPECT_EQ(names_of(names), expected);

	List<StringName> v4i;
	Variant::get_constants_for_type(Variant::VECTOR4I, &v4i);
	const std::vector<std::string> expected_v4i = { "ZERO", "ONE", "MIN", "MAX" };
	EXPECT_EQ(names_of(v4i), expected_v4i);
}

TEST(VariantConstants, MissingNames) {
	ErrorCapture capture;

	// Enumeration values are not constants.
	bool valid = true;
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X"));
	EXPECT_EQ(Variant::get_constant_value(Variant::VECTOR3, "AXIS_X", &valid), Variant(-1));
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_X"), 0);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "AXIS_X"), StringName("Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::PROJECTION, "PLANE_FAR"), StringName("Planes"));

	// Not in the enumeration / no such enumeration.
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Planes", "AXIS_X", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR3, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::VECTOR3, "Planes"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR3, "ZERO"), StringName());
	List<StringName> none;
	Variant::get_enumerations_for_enum(Variant::VECTOR3, "Planes", &none);
	EXPECT_TRUE(none.is_empty());

	// Not present: no report.
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "FORWARD"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2I, "INF"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR4, "UP"));
	EXPECT_TRUE(capture.empty());
}

TEST(VariantConstants, BadTypeReportsAndFallsBack) {
	const Variant::Type bad_types[] = { Variant::VARIANT_MAX, Variant::Type(-1) };
	for (Variant::Type bad : bad_types) {
		ErrorCapture capture;
		bool valid = true;
		EXPECT_FALSE(Variant::has_constant(bad, "ZERO"));
		const Variant value = Variant::get_constant_value(bad, "ZERO", &valid);
		EXPECT_EQ(value.get_type(), Variant::INT);
		EXPECT_EQ(value, Variant(0));
		EXPECT_FALSE(valid);
		EXPECT_EQ(Variant::get_constants_count_for_type(bad), -1);
		List<StringName> list;
		Variant::get_constants_for_type(bad, &list);
		Variant::get_enums_for_type(bad, &list);
		Variant::get_enumerations_for_enum(bad, "Axis", &list);
		EXPECT_TRUE(list.is_empty());
		EXPECT_FALSE(Variant::has_enum(bad, "Axis"));
		valid = true;
		EXPECT_EQ(Variant::get_enum_value(bad, "Axis", "AXIS_X", &valid), -1);
		EXPECT_FALSE(valid);
		EXPECT_EQ(Variant::get_enum_for_enumeration(bad, "AXIS_X"), StringName());

		ASSERT_EQ(capture.count(), 9u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_NE(e.error.find("p_type"), std::string::npos) << e.error;
		}
	}
}

TEST(VariantConstants, ConstantsAreCopies) {
	Variant zero = Variant::get_constant_value(Variant::BASIS, "IDENTITY");
	zero = Basis(2, 0, 0, 0, 2, 0, 0, 0, 2);
	EXPECT_EQ(Variant::get_constant_value(Variant::BASIS, "IDENTITY"), Variant(Basis()));
}
