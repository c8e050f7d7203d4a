#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_destruct.h"
#include "core/variant/variant_internal.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef Variant V;
typedef Callable::CallError CE;

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

const double DNAN = std::numeric_limits<double>::quiet_NaN();

// Runs the dynamic path with a record already set to CALL_OK, as callers do.
CE construct(V::Type p_type, Variant &r_ret, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> ptrs;
	for (const Variant &a : p_args) {
		ptrs.push_back(&a);
	}
	CE ce;
	V::construct(p_type, r_ret, ptrs.empty() ? nullptr : ptrs.data(), (int)ptrs.size(), ce);
	return ce;
}

Variant construct_value(V::Type p_type, const std::vector<Variant> &p_args, CE *r_ce = nullptr) {
	Variant ret;
	CE ce = construct(p_type, ret, p_args);
	if (r_ce) {
		*r_ce = ce;
	}
	return ret;
}

void expect_invalid_argument(const CE &p_ce, int p_argument, V::Type p_expected) {
	EXPECT_EQ(p_ce.error, CE::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(p_ce.argument, p_argument);
	EXPECT_EQ(p_ce.expected, (int)p_expected);
}

class VariantConstruct : public ::testing::Test {};

/* The table: counts, argument types and names */

struct Arg {
	const char *name;
	V::Type type;
};

struct CtorRow {
	V::Type type;
	std::vector<Arg> args;
};

// Every constructor in registration order, grouped by type.
std::vector<CtorRow> catalogue() {
	std::vector<CtorRow> rows;
	auto add = [&](V::Type t, std::vector<Arg> a) { rows.push_back({ t, a }); };
	const Arg F_FLOAT = { "from", V::FLOAT };
	add(V::NIL, {});
	add(V::NIL, { { "from", V::NIL } });
	add(V::BOOL, {});
	add(V::BOOL, { { "from", V::BOOL } });
	add(V::BOOL, { { "from", V::INT } });
	add(V::BOOL, { F_FLOAT });
	add(V::INT, {});
	add(V::INT, { { "from", V::INT } });
	add(V::INT, { F_FLOAT });
	add(V::INT, { { "from", V::BOOL } });
	add(V::INT, { { "from", V::STRING } });
	add(V::FLOAT, {});
	add(V::FLOAT, { F_FLOAT });
	add(V::FLOAT, { { "from", V::INT } });
	add(V::FLOAT, { { "from", V::BOOL } });
	add(V::FLOAT, { { "from", V::STRING } });
	add(V::STRING, {});
	add(V::STRING, { { "from", V::STRING } });
	add(V::STRING, { { "from", V::STRING_NAME } });
	add(V::STRING, { { "from", V::NODE_PATH } });
	struct Vec {
		V::Type t, other, comp;
		int n;
	};
	const char *xyzw[] = { "x", "y", "z", "w" };
	for (const Vec &v : { Vec{ V::VECTOR2, V::VECTOR2I, V::FLOAT, 2 }, Vec{ V::VECTOR2I, V::VECTOR2, V::INT, 2 } }) {
		add(v.t, {});
		add(v.t, { { "from", v.t } });
		add(v.t, { { "from", v.other } });
		std::vector<Arg> comps;
		for (int i = 0; i < v.n; i++) {
			comps.push_back({ xyzw[i], v.comp });
		}
		add(v.t, comps);
	}
	for (V::Type t : { V::RECT2, V::RECT2I }) {
		const bool i = t == V::RECT2I;
		const V::Type vec = i ? V::VECTOR2I : V::VECTOR2;
		const V::Type comp = i ? V::INT : V::FLOAT;
		add(t, {});
		add(t, { { "from", t } });
		add(t, { { "from", i ? V::RECT2 : V::RECT2I } });
		add(t, { { "position", vec }, { "size", vec } });
		add(t, { { "x", comp }, { "y", comp }, { "width", comp }, { "height", comp } });
	}
	for (const Vec &v : { Vec{ V::VECTOR3, V::VECTOR3I, V::FLOAT, 3 }, Vec{ V::VECTOR3I, V::VECTOR3, V::INT, 3 }, Vec{ V::VECTOR4, V::VECTOR4I, V::FLOAT, 4 }, Vec{ V::VECTOR4I, V::VECTOR4, V::INT, 4 } }) {
		add(v.t, {});
		add(v.t, { { "from", v.t } });
		add(v.t, { { "from", v.other } });
		std::vector<Arg> comps;
		for (int i = 0; i < v.n; i++) {
			comps.push_back({ xyzw[i], v.comp });
		}
		add(v.t, comps);
	}
	add(V::TRANSFORM2D, {});
	add(V::TRANSFORM2D, { { "from", V::TRANSFORM2D } });
	add(V::TRANSFORM2D, { { "rotation", V::FLOAT }, { "position", V::VECTOR2 } });
	add(V::TRANSFORM2D, { { "rotation", V::FLOAT }, { "scale", V::VECTOR2 }, { "skew", V::FLOAT }, { "position", V::VECTOR2 } });
	add(V::TRANSFORM2D, { { "x_axis", V::VECTOR2 }, { "y_axis", V::VECTOR2 }, { "origin", V::VECTOR2 } });
	add(V::PLANE, {});
	add(V::PLANE, { { "from", V::PLANE } });
	add(V::PLANE, { { "normal", V::VECTOR3 } });
	add(V::PLANE, { { "normal", V::VECTOR3 }, { "d", V::FLOAT } });
	add(V::PLANE, { { "normal", V::VECTOR3 }, { "point", V::VECTOR3 } });
	add(V::PLANE, { { "point1", V::VECTOR3 }, { "point2", V::VECTOR3 }, { "point3", V::VECTOR3 } });
	add(V::PLANE, { { "a", V::FLOAT }, { "b", V::FLOAT }, { "c", V::FLOAT }, { "d", V::FLOAT } });
	add(V::QUATERNION, {});
	add(V::QUATERNION, { { "from", V::QUATERNION } });
	add(V::QUATERNION, { { "from", V::BASIS } });
	add(V::QUATERNION, { { "axis", V::VECTOR3 }, { "angle", V::FLOAT } });
	add(V::QUATERNION, { { "arc_from", V::VECTOR3 }, { "arc_to", V::VECTOR3 } });
	add(V::QUATERNION, { { "x", V::FLOAT }, { "y", V::FLOAT }, { "z", V::FLOAT }, { "w", V::FLOAT } });
	add(V::AABB, {});
	add(V::AABB, { { "from", V::AABB } });
	add(V::AABB, { { "position", V::VECTOR3 }, { "size", V::VECTOR3 } });
	add(V::BASIS, {});
	add(V::BASIS, { { "from", V::BASIS } });
	add(V::BASIS, { { "from", V::QUATERNION } });
	add(V::BASIS, { { "axis", V::VECTOR3 }, { "angle", V::FLOAT } });
	add(V::BASIS, { { "x_axis", V::VECTOR3 }, { "y_axis", V::VECTOR3 }, { "z_axis", V::VECTOR3 } });
	add(V::TRANSFORM3D, {});
	add(V::TRANSFORM3D, { { "from", V::TRANSFORM3D } });
	add(V::TRANSFORM3D, { { "basis", V::BASIS }, { "origin", V::VECTOR3 } });
	add(V::TRANSFORM3D, { { "x_axis", V::VECTOR3 }, { "y_axis", V::VECTOR3 }, { "z_axis", V::VECTOR3 }, { "origin", V::VECTOR3 } });
	add(V::TRANSFORM3D, { { "from", V::PROJECTION } });
	add(V::PROJECTION, {});
	add(V::PROJECTION, { { "from", V::PROJECTION } });
	add(V::PROJECTION, { { "from", V::TRANSFORM3D } });
	add(V::PROJECTION, { { "x_axis", V::VECTOR4 }, { "y_axis", V::VECTOR4 }, { "z_axis", V::VECTOR4 }, { "w_axis", V::VECTOR4 } });
	add(V::COLOR, {});
	add(V::COLOR, { { "from", V::COLOR } });
	add(V::COLOR, { { "from", V::COLOR }, { "alpha", V::FLOAT } });
	add(V::COLOR, { { "r", V::FLOAT }, { "g", V::FLOAT }, { "b", V::FLOAT } });
	add(V::COLOR, { { "r", V::FLOAT }, { "g", V::FLOAT }, { "b", V::FLOAT }, { "a", V::FLOAT } });
	add(V::COLOR, { { "code", V::STRING } });
	add(V::COLOR, { { "code", V::STRING }, { "alpha", V::FLOAT } });
	add(V::STRING_NAME, {});
	add(V::STRING_NAME, { { "from", V::STRING_NAME } });
	add(V::STRING_NAME, { { "from", V::STRING } });
	add(V::NODE_PATH, {});
	add(V::NODE_PATH, { { "from", V::NODE_PATH } });
	add(V::NODE_PATH, { { "from", V::STRING } });
	add(V::RID, {});
	add(V::RID, { { "from", V::RID } });
	add(V::OBJECT, {});
	add(V::OBJECT, { { "from", V::OBJECT } });
	add(V::OBJECT, { { "from", V::NIL } });
	add(V::CALLABLE, {});
	add(V::CALLABLE, { { "from", V::CALLABLE } });
	add(V::CALLABLE, { { "object", V::OBJECT }, { "method", V::STRING_NAME } });
	add(V::SIGNAL, {});
	add(V::SIGNAL, { { "from", V::SIGNAL } });
	add(V::SIGNAL, { { "object", V::OBJECT }, { "signal", V::STRING_NAME } });
	add(V::DICTIONARY, {});
	add(V::DICTIONARY, { { "from", V::DICTIONARY } });
	add(V::DICTIONARY, { { "base", V::DICTIONARY }, { "key_type", V::INT }, { "key_class_name", V::STRING_NAME }, { "key_script", V::NIL }, { "value_type", V::INT }, { "value_class_name", V::STRING_NAME }, { "value_script", V::NIL } });
	add(V::ARRAY, {});
	add(V::ARRAY, { { "from", V::ARRAY } });
	add(V::ARRAY, { { "base", V::ARRAY }, { "type", V::INT }, { "class_name", V::STRING_NAME }, { "script", V::NIL } });
	for (int t = V::PACKED_BYTE_ARRAY; t < V::VARIANT_MAX; t++) {
		add(V::ARRAY, { { "from", (V::Type)t } });
	}
	for (int t = V::PACKED_BYTE_ARRAY; t < V::VARIANT_MAX; t++) {
		add((V::Type)t, {});
		add((V::Type)t, { { "from", (V::Type)t } });
		add((V::Type)t, { { "from", V::ARRAY } });
	}
	return rows;
}

TEST_F(VariantConstruct, CatalogueArgumentTypesAndNames) {
	const std::vector<CtorRow> rows = catalogue();
	ASSERT_EQ(rows.size(), 159u);

	int index[V::VARIANT_MAX] = {};
	for (const CtorRow &row : rows) {
		const int c = index[row.type]++;
		SCOPED_TRACE(u8(V::get_type_name(row.type)) + " #" + std::to_string(c));
		ASSERT_EQ(V::get_constructor_argument_count(row.type, c), (int)row.args.size());
		for (int a = 0; a < (int)row.args.size(); a++) {
			EXPECT_EQ(V::get_constructor_argument_type(row.type, c, a), row.args[a].type) << "argument " << a;
			EXPECT_EQ(u8(V::get_constructor_argument_name(row.type, c, a)), row.args[a].name) << "argument " << a;
		}
		EXPECT_NE(V::get_validated_constructor(row.type, c), nullptr);
		EXPECT_NE(V::get_ptr_constructor(row.type, c), nullptr);
	}
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		EXPECT_EQ(V::get_constructor_count((V::Type)t), index[t]) << u8(V::get_type_name((V::Type)t));
	}
}

TEST_F(VariantConstruct, ConstructorCountsPerType) {
	const int expected[V::VARIANT_MAX] = { 2, 4, 5, 5, 4, 4, 4, 5, 5, 4, 4, 5, 4, 4, 7, 6, 3, 5, 5, 4, 7, 3, 3, 2, 3, 3, 3, 3, 13, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 };
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		EXPECT_EQ(V::get_constructor_count((V::Type)t), expected[t]) << u8(V::get_type_name((V::Type)t));
	}
}

TEST_F(VariantConstruct, ConstructorListDescribesEveryConstructor) {
	List<MethodInfo> list;
	V::get_constructor_list(V::STRING, &list);
	ASSERT_EQ(list.size(), 4);
	int i = 0;
	for (const MethodInfo &mi : list) {
		EXPECT_EQ(u8(mi.name), "String");
		EXPECT_EQ(mi.return_info.type, V::STRING);
		EXPECT_EQ(mi.return_info.usage, 6u);
		EXPECT_TRUE(mi.return_info.name.is_empty());
		EXPECT_EQ(mi.flags, 1u);
		EXPECT_EQ(mi.id, 0);
		EXPECT_TRUE(mi.default_args.is_empty());
		ASSERT_EQ(mi.args.size(), i == 0 ? 0 : 1);
		if (i > 0) {
			EXPECT_EQ(u8(mi.args[0].name), "from");
			EXPECT_EQ(mi.args[0].usage, 6u);
		}
		i++;
	}
	EXPECT_EQ(list.back()->get().args[0].type, V::NODE_PATH);

	// Appends after what the list already holds.
	V::get_constructor_list(V::TRANSFORM3D, &list);
	ASSERT_EQ(list.size(), 9);
	EXPECT_EQ(u8(list.back()->get().name), "Transform3D");
	ASSERT_EQ(list.back()->get().args.size(), 1);
	EXPECT_EQ(list.back()->get().args[0].type, V::PROJECTION);
}

/* Lookup failures */

TEST_F(VariantConstruct, BadTypeIsAnIndexErrorWithTheNeutralResult) {
	for (int bad : { (int)V::VARIANT_MAX, -1 }) {
		const V::Type t = (V::Type)bad;
		const std::string text = "Index p_type = " + std::to_string(bad) + " is out of bounds (Variant::VARIANT_MAX = 39).";
		ErrorCapture errors;
		EXPECT_EQ(V::get_constructor_count(t), -1);
		EXPECT_EQ(V::get_validated_constructor(t, 0), nullptr);
		EXPECT_EQ(V::get_ptr_constructor(t, 0), nullptr);
		EXPECT_EQ(V::get_constructor_argument_count(t, 0), -1);
		EXPECT_EQ(V::get_constructor_argument_type(t, 0, 0), V::VARIANT_MAX);
		EXPECT_TRUE(V::get_constructor_argument_name(t, 0, 0).is_empty());
		List<MethodInfo> list;
		V::get_constructor_list(t, &list);
		EXPECT_EQ(list.size(), 0);

		Variant ret = 5;
		CE ce;
		ce.argument = 7;
		V::construct(t, ret, nullptr, 0, ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(ce.argument, 7);
		EXPECT_EQ(ret, Variant(5));

		const char *functions[] = { "get_constructor_count", "get_validated_constructor", "get_ptr_constructor", "get_constructor_argument_count", "get_constructor_argument_type", "get_constructor_argument_name", "get_constructor_list", "construct" };
		ASSERT_EQ(errors.count(), 8u);
		for (size_t i = 0; i < 8; i++) {
			EXPECT_EQ(errors.errors[i].function, functions[i]);
			EXPECT_EQ(errors.errors[i].error, text);
		}
	}
}

TEST_F(VariantConstruct, BadConstructorOrArgumentIndex) {
	ErrorCapture errors;
	for (int bad : { 3, -1 }) {
		errors.clear();
		EXPECT_EQ(V::get_validated_constructor(V::NIL, bad), nullptr);
		EXPECT_EQ(V::get_ptr_constructor(V::NIL, bad), nullptr);
		EXPECT_EQ(V::get_constructor_argument_count(V::NIL, bad), -1);
		EXPECT_EQ(V::get_constructor_argument_type(V::NIL, bad, 0), V::VARIANT_MAX);
		EXPECT_TRUE(V::get_constructor_argument_name(V::NIL, bad, 0).is_empty());
		ASSERT_EQ(errors.count(), 5u);
		for (const CapturedError &e : errors.errors) {
			EXPECT_EQ(e.error, "Index p_constructor = " + std::to_string(bad) + " is out of bounds ((int)construct_data[p_type].size() = 2).");
		}
	}
	// Argument indices outside the constructor's arguments: Vector2(x, y) has two.
	for (int bad : { 2, -1 }) {
		errors.clear();
		EXPECT_EQ(V::get_constructor_argument_type(V::VECTOR2, 3, bad), V::VARIANT_MAX);
		EXPECT_TRUE(V::get_constructor_argument_name(V::VECTOR2, 3, bad).is_empty());
		EXPECT_EQ(errors.count(), 2u);
	}
}

TEST_F(VariantConstruct, ArgumentNameCountMismatchRegistersNothing) {
	const int before = V::get_constructor_count(V::VECTOR2);
	ErrorCapture errors;
	V::add_constructor<VariantConstructor<Vector2, double, double>>(Vector<String>{ "x" });
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().function, "add_constructor");
	EXPECT_EQ(errors.last().error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
	EXPECT_EQ(errors.last().message, "Argument names size mismatch for 'Vector2'.");
	EXPECT_EQ(V::get_constructor_count(V::VECTOR2), before);
}

/* Selection by construct */

TEST_F(VariantConstruct, SelectionFollowsStrictConversionAndOrder) {
	CE ce;
	// No int constructor before int(from: String) takes a String.
	Variant r = construct_value(V::INT, { "12" }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(r.get_type(), V::INT);
	EXPECT_EQ((int64_t)r, 12);

	r = construct_value(V::INT, { StringName("-34") }, &ce);
	EXPECT_EQ(r, Variant(-34));
	r = construct_value(V::FLOAT, { " 2.5e1" }, &ce);
	EXPECT_EQ(r, Variant(25.0));

	// Vector2 from two ints runs Vector2(x: float, y: float).
	r = construct_value(V::VECTOR2, { 1, 2 }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(r, Variant(Vector2(1, 2)));

	// A packed array for Array runs the copy constructor, which converts.
	PackedInt32Array p;
	p.push_back(4);
	p.push_back(-5);
	r = construct_value(V::ARRAY, { p }, &ce);
	ASSERT_EQ(r.get_type(), V::ARRAY);
	const Array a = r;
	ASSERT_EQ(a.size(), 2);
	EXPECT_EQ(a[0].get_type(), V::INT);
	EXPECT_EQ(a[1], Variant(-5));
}

typedef void (*DynamicForm)(Variant &r_ret, const Variant **p_args, CE &r_error);

TEST_F(VariantConstruct, FailuresLeaveTheResultAsDocumented) {
	struct Case {
		const char *name;
		V::Type type;
		// Null: through construct. Otherwise that constructor's own dynamic form, for
		// checks that the strict selection of construct never lets through.
		DynamicForm direct;
		std::vector<Variant> args;
		CE::Error error;
		int argument;
		V::Type expected;
		bool result_untouched;
		Variant result; // When not untouched.
	};
	const DynamicForm callable_form = &VariantConstructorCallableArgs<Callable>::construct;
	const DynamicForm signal_form = &VariantConstructorCallableArgs<Signal>::construct;
	const DynamicForm typed_array_form = &VariantConstructorTypedArray::construct;
	const Case cases[] = {
		// A Nil value is admitted only for Object or Nil-declared arguments.
		{ "int from Nil", V::INT, nullptr, { Variant() }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		// NodePath converts strictly to String, but int(from: String) takes only String and StringName.
		{ "int from NodePath", V::INT, nullptr, { NodePath("a/b") }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::STRING, true, Variant() },
		{ "float from NodePath", V::FLOAT, nullptr, { NodePath("a") }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::STRING, true, Variant() },
		{ "Nil from int", V::NIL, nullptr, { 3 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::NIL, true, Variant() },
		{ "Object from int", V::OBJECT, nullptr, { 5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::NIL, false, Variant((Object *)nullptr) },
		{ "Object from Object, int", V::OBJECT, &VariantConstructorObject::construct, { 5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::OBJECT, false, Variant() },
		{ "Callable, int object", V::CALLABLE, nullptr, { 5, StringName("m") }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "Callable form, int object", V::CALLABLE, callable_form, { 5, StringName("m") }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::OBJECT, true, Variant() },
		{ "Callable form, int method", V::CALLABLE, callable_form, { Variant(), 5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, V::STRING_NAME, true, Variant() },
		{ "Signal form, int object", V::SIGNAL, signal_form, { 5.5, StringName("s") }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::OBJECT, true, Variant() },
		{ "Signal form, NodePath name", V::SIGNAL, signal_form, { Variant(), NodePath("s") }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, V::STRING_NAME, true, Variant() },
		{ "Vector2 from three floats", V::VECTOR2, nullptr, { 1.0, 2.0, 3.0 }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "Vector2 from a String", V::VECTOR2, nullptr, { "1, 2" }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "bool from Object", V::BOOL, nullptr, { Variant((Object *)nullptr) }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "RID from Nil", V::RID, nullptr, { Variant() }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		// The typed dictionary refuses a String class name; the typed array accepts one.
		{ "typed Dictionary, Array base", V::DICTIONARY, nullptr, { Array(), 2, StringName(), Variant(), 2, StringName(), Variant() }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "typed Dictionary key type", V::DICTIONARY, nullptr, { Dictionary(), 2.0, StringName(), Variant(), 2, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, V::INT, true, Variant() },
		{ "typed Dictionary key class", V::DICTIONARY, nullptr, { Dictionary(), 2, String(), Variant(), 2, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 2, V::STRING_NAME, true, Variant() },
		{ "typed Dictionary value type", V::DICTIONARY, nullptr, { Dictionary(), 2, StringName(), Variant(), true, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 4, V::INT, true, Variant() },
		{ "typed Dictionary value class", V::DICTIONARY, nullptr, { Dictionary(), 2, StringName(), Variant(), 2, String(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 5, V::STRING_NAME, true, Variant() },
		{ "typed Dictionary form, base", V::DICTIONARY, &VariantConstructorTypedDictionary::construct, { Array(), 2, StringName(), Variant(), 2, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::DICTIONARY, true, Variant() },
		{ "typed Array, packed base", V::ARRAY, nullptr, { PackedByteArray(), 2, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::ARRAY, true, Variant() },
		{ "typed Array, float type", V::ARRAY, nullptr, { Array(), 2.0, StringName(), Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 1, V::INT, true, Variant() },
		{ "typed Array, int class", V::ARRAY, nullptr, { Array(), 2, 7, Variant() }, CE::CALL_ERROR_INVALID_METHOD, 0, V::NIL, true, Variant() },
		{ "typed Array form, int class", V::ARRAY, typed_array_form, { Array(), 2, 7, Variant() }, CE::CALL_ERROR_INVALID_ARGUMENT, 2, V::STRING_NAME, true, Variant() },
		{ "Array from packed form, wrong packed type", V::ARRAY, &VariantConstructorToArray<PackedByteArray>::construct, { PackedInt32Array() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::PACKED_BYTE_ARRAY, true, Variant() },
		{ "packed from Array form, packed argument", V::PACKED_BYTE_ARRAY, &VariantConstructorFromArray<PackedByteArray>::construct, { PackedByteArray() }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::ARRAY, true, Variant() },
		{ "int from String form, float", V::INT, &VariantConstructorFromString<int64_t>::construct, { 1.5 }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::STRING, true, Variant() },
		{ "Nil from Nil form, Object", V::NIL, &VariantConstructorNil::construct, { Variant((Object *)nullptr) }, CE::CALL_ERROR_INVALID_ARGUMENT, 0, V::NIL, true, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Variant before = Vector3(1, 2, 3);
		Variant ret = before;
		CE ce;
		ce.argument = 99;
		ce.expected = 99;
		std::vector<const Variant *> ptrs;
		for (const Variant &a : c.args) {
			ptrs.push_back(&a);
		}
		if (c.direct) {
			c.direct(ret, ptrs.data(), ce);
		} else {
			V::construct(c.type, ret, ptrs.data(), (int)ptrs.size(), ce);
		}
		EXPECT_EQ(ce.error, c.error);
		if (c.error == CE::CALL_ERROR_INVALID_ARGUMENT) {
			EXPECT_EQ(ce.argument, c.argument);
			EXPECT_EQ(ce.expected, (int)c.expected);
		} else {
			EXPECT_EQ(ce.argument, 99);
			EXPECT_EQ(ce.expected, 99);
		}
		if (c.result_untouched) {
			EXPECT_EQ(ret, before);
		} else {
			EXPECT_EQ(ret.get_type(), c.result.get_type());
			EXPECT_EQ(ret, c.result);
		}
	}
}

TEST_F(VariantConstruct, InvalidMethodLeavesArgumentAndExpected) {
	Variant ret = 1;
	Variant nil;
	const Variant *args[] = { &nil };
	CE ce;
	ce.argument = 5;
	ce.expected = 6;
	V::construct(V::INT, ret, args, 1, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ce.argument, 5);
	EXPECT_EQ(ce.expected, 6);

	// A negative count matches no constructor.
	ce = CE();
	V::construct(V::INT, ret, args, -1, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ret, Variant(1));
}

TEST_F(VariantConstruct, DefaultsWithNoArguments) {
	const Variant defaults[V::VARIANT_MAX] = {
		Variant(), false, 0, 0.0, String(), Vector2(), Vector2i(), Rect2(), Rect2i(), Vector3(), Vector3i(),
		Transform2D(), Vector4(), Vector4i(), Plane(), Quaternion(0, 0, 0, 1), ::AABB(), Basis(), Transform3D(),
		Projection(), Color(0, 0, 0, 1), StringName(), NodePath(), ::RID(), Variant((Object *)nullptr), Callable(), Signal(),
		Dictionary(), Array(), PackedByteArray(), PackedInt32Array(), PackedInt64Array(), PackedFloat32Array(),
		PackedFloat64Array(), PackedStringArray(), PackedVector2Array(), PackedVector3Array(), PackedColorArray(), PackedVector4Array()
	};
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		SCOPED_TRACE(u8(V::get_type_name((V::Type)t)));
		// Start from a value of another type so the result must change type.
		Variant ret = String("old");
		// The default constructors write CALL_OK themselves.
		CE ce;
		ce.error = CE::CALL_ERROR_INSTANCE_IS_NULL;
		V::construct((V::Type)t, ret, nullptr, 0, ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(ret.get_type(), (V::Type)t);
		EXPECT_EQ(ret, defaults[t]);
	}
	const Projection identity = Projection();
	EXPECT_EQ(identity.columns[0], Vector4(1, 0, 0, 0));
	EXPECT_EQ(identity.columns[3], Vector4(0, 0, 0, 1));

	// A new container every time.
	const Variant a1 = construct_value(V::ARRAY, {});
	const Variant a2 = construct_value(V::ARRAY, {});
	EXPECT_FALSE(Array(a1).is_shared_with(Array(a2)));
	const Variant d1 = construct_value(V::DICTIONARY, {});
	const Variant d2 = construct_value(V::DICTIONARY, {});
	EXPECT_FALSE(Dictionary(d1).is_shared_with(Dictionary(d2)));
}

/* What the constructors build */

struct BuildCase {
	const char *name;
	V::Type type;
	std::vector<Variant> args;
	Variant expected;
};

TEST_F(VariantConstruct, ConversionsAndComponents) {
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(1);
	PackedStringArray texts;
	texts.push_back("1");
	texts.push_back("true");
	const int64_t two32_plus_1 = (int64_t(1) << 32) + 1;
	const BuildCase cases[] = {
		{ "int from -2.7", V::INT, { -2.7 }, int64_t(-2) },
		{ "int from true", V::INT, { true }, int64_t(1) },
		{ "int from NaN", V::INT, { DNAN }, std::numeric_limits<int64_t>::min() },
		{ "int from 1e30", V::INT, { 1e30 }, std::numeric_limits<int64_t>::min() },
		{ "int from text", V::INT, { "-77" }, int64_t(-77) },
		{ "bool from -0.0", V::BOOL, { -0.0 }, false },
		{ "bool from NaN", V::BOOL, { DNAN }, true },
		{ "bool from 0", V::BOOL, { 0 }, false },
		{ "bool from -3", V::BOOL, { -3 }, true },
		{ "float from true", V::FLOAT, { true }, 1.0 },
		{ "float from int", V::FLOAT, { int64_t(9007199254740993) }, 9007199254740992.0 },
		{ "float from text", V::FLOAT, { "0.25" }, 0.25 },
		{ "String from StringName", V::STRING, { StringName("abc") }, String("abc") },
		{ "String from NodePath", V::STRING, { NodePath("a/b:c") }, String("a/b:c") },
		{ "String from int", V::STRING, { 5 }, Variant() /* no String constructor takes an int */ },
		{ "Vector2 from Vector2i", V::VECTOR2, { Vector2i(3, -4) }, Vector2(3, -4) },
		{ "Vector2i from Vector2", V::VECTOR2I, { Vector2(1.9, -1.9) }, Vector2i(1, -1) },
		{ "Vector2i low 32 bits", V::VECTOR2I, { two32_plus_1, 0 }, Vector2i(1, 0) },
		{ "Vector2i from floats", V::VECTOR2I, { 2.9, -2.9 }, Vector2i(2, -2) },
		{ "Rect2 components", V::RECT2, { 1, 2, 3, 4 }, Rect2(1, 2, 3, 4) },
		{ "Rect2 from Rect2i", V::RECT2, { Rect2i(1, 2, 3, 4) }, Rect2(1, 2, 3, 4) },
		{ "Rect2i from Rect2", V::RECT2I, { Rect2(1.5, -2.5, 3.99, 4) }, Rect2i(1, -2, 3, 4) },
		{ "Rect2i vectors", V::RECT2I, { Vector2i(1, 2), Vector2i(3, 4) }, Rect2i(1, 2, 3, 4) },
		{ "Vector3i from Vector3", V::VECTOR3I, { Vector3(-0.5, 7.7, 1e20) }, Vector3i(0, 7, INT32_MIN) },
		{ "Vector4 components", V::VECTOR4, { 1, 2.5, 3, 4 }, Vector4(1, 2.5, 3, 4) },
		{ "Vector4i components", V::VECTOR4I, { 1, 2, 3, two32_plus_1 }, Vector4i(1, 2, 3, 1) },
		{ "Transform2D rotation and position", V::TRANSFORM2D, { 0.0, Vector2(3, 4) }, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(3, 4)) },
		{ "Transform2D scale and skew", V::TRANSFORM2D, { 0.0, Vector2(2, 3), 0.0, Vector2(5, 6) }, Transform2D(Vector2(2, 0), Vector2(0, 3), Vector2(5, 6)) },
		{ "Transform2D columns", V::TRANSFORM2D, { Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) }, Transform2D(Vector2(1, 2), Vector2(3, 4), Vector2(5, 6)) },
		{ "Transform2D from Transform3D", V::TRANSFORM2D, { Transform3D(Basis(), Vector3(7, 8, 9)) }, Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(7, 8)) },
		{ "Plane normal", V::PLANE, { Vector3(0, 1, 0) }, Plane(0, 1, 0, 0) },
		{ "Plane normal and d", V::PLANE, { Vector3(0, 1, 0), 5 }, Plane(0, 1, 0, 5) },
		{ "Plane through a point", V::PLANE, { Vector3(0, 2, 0), Vector3(3, 4, 5) }, Plane(0, 2, 0, 8) },
		{ "Plane through three points", V::PLANE, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }, Plane(0, 0, -1, 0) },
		{ "Plane through three equal points", V::PLANE, { Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(1, 1, 1) }, Plane(0, 0, 0, 0) },
		{ "Plane components", V::PLANE, { 1, 2, 3, 4 }, Plane(1, 2, 3, 4) },
		{ "Quaternion zero axis", V::QUATERNION, { Vector3(), 1.0 }, Quaternion(0, 0, 0, 0) },
		{ "Quaternion components", V::QUATERNION, { 1, 2, 3, 4 }, Quaternion(1, 2, 3, 4) },
		{ "Quaternion from Basis", V::QUATERNION, { Basis() }, Quaternion(0, 0, 0, 1) },
		{ "Basis columns", V::BASIS, { Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9) }, Basis(1, 4, 7, 2, 5, 8, 3, 6, 9) },
		{ "AABB components", V::AABB, { Vector3(1, 2, 3), Vector3(4, 5, 6) }, ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Transform3D columns", V::TRANSFORM3D, { Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3), Vector3(4, 5, 6) }, Transform3D(Basis(1, 0, 0, 0, 2, 0, 0, 0, 3), Vector3(4, 5, 6)) },
		{ "Transform3D from Projection", V::TRANSFORM3D, { Projection(Vector4(1, 2, 3, 9), Vector4(4, 5, 6, 9), Vector4(7, 8, 9, 9), Vector4(10, 11, 12, 9)) }, Transform3D(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12)) },
		{ "Projection from Transform3D", V::PROJECTION, { Transform3D(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12)) }, Projection(Vector4(1, 2, 3, 0), Vector4(4, 5, 6, 0), Vector4(7, 8, 9, 0), Vector4(10, 11, 12, 1)) },
		{ "Color rgb", V::COLOR, { 0.5, 0.25, 1 }, Color(0.5, 0.25, 1, 1) },
		{ "Color rgba", V::COLOR, { 0.5, 0.25, 1, 0 }, Color(0.5, 0.25, 1, 0) },
		{ "Color with alpha", V::COLOR, { Color(0.5, 0.25, 1, 1), 0.5 }, Color(0.5, 0.25, 1, 0.5) },
		{ "Color from name", V::COLOR, { "red" }, Color(1, 0, 0, 1) },
		{ "Color from code", V::COLOR, { "#ff0000" }, Color(1, 0, 0, 1) },
		{ "Color from code and alpha", V::COLOR, { "00ff00", 0.25 }, Color(0, 1, 0, 0.25) },
		{ "Color from int", V::COLOR, { int64_t(0xff000080) }, Color::hex(0xff000080) },
		{ "StringName from String", V::STRING_NAME, { "abc" }, StringName("abc") },
		{ "NodePath from String", V::NODE_PATH, { "a/b" }, NodePath("a/b") },
		{ "PackedByteArray low 8 bits", V::PACKED_BYTE_ARRAY, { Array{ 256, 1 } }, bytes },
		{ "PackedStringArray text forms", V::PACKED_STRING_ARRAY, { Array{ 1, true } }, texts },
	};
	for (const BuildCase &c : cases) {
		SCOPED_TRACE(c.name);
		CE ce;
		Variant r = construct_value(c.type, c.args, &ce);
		if (c.expected.get_type() == V::NIL) {
			EXPECT_EQ(ce.error, CE::CALL_ERROR_INVALID_METHOD);
			continue;
		}
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(r.get_type(), c.type);
		EXPECT_EQ(r, c.expected) << u8(r.stringify()) << " vs " << u8(c.expected.stringify());
	}
}

TEST_F(VariantConstruct, ColorFromBadTextReports) {
	ErrorCapture errors;
	CE ce;
	Variant r = construct_value(V::COLOR, { "nope" }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(r, Variant(Color(0, 0, 0, 1)));
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().message, "Invalid color name: nope.");

	errors.clear();
	r = construct_value(V::COLOR, { "nope", 0.5 }, &ce);
	EXPECT_EQ(r, Variant(Color(0, 0, 0, 0.5)));
	EXPECT_EQ(errors.count(), 1u);
}

TEST_F(VariantConstruct, NilAndObjectForms) {
	CE ce;
	Variant r = construct_value(V::NIL, { Variant() }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(r.get_type(), V::NIL);

	// Object(from: Object) with a Nil argument gives a null Object.
	r = construct_value(V::OBJECT, { Variant() }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(r.get_type(), V::OBJECT);
	EXPECT_EQ(*VariantInternal::get_object(&r), nullptr);
	EXPECT_TRUE(VariantInternal::get_object_id(&r).is_null());

	// The pointer form of Nil() builds nothing and says so.
	ErrorCapture errors;
	V::PTRConstructor nil_ptr = V::get_ptr_constructor(V::NIL, 0);
	ASSERT_NE(nil_ptr, nullptr);
	nil_ptr(nullptr, nullptr);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().function, "ptr_construct");
	EXPECT_EQ(errors.last().error, "Method/function failed.");
	EXPECT_EQ(errors.last().message, "Cannot ptrcall nil constructor");
	EXPECT_NE(errors.last().file.find("core/variant/variant_construct"), std::string::npos);
}

class CtorCounted : public RefCounted {
	ZVCLASS(CtorCounted, RefCounted);
};

TEST_F(VariantConstruct, ObjectFromObjectReferencesTheObject) {
	Ref<CtorCounted> obj;
	obj.instantiate();
	{
		Variant source = obj;
		ASSERT_EQ(obj->get_reference_count(), 2);
		Variant r = 1.5;
		CE ce;
		const Variant *args[] = { &source };
		V::construct(V::OBJECT, r, args, 1, ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(*VariantInternal::get_object(&r), obj.ptr());
		EXPECT_EQ(obj->get_reference_count(), 3);

		// Replacing the result drops its reference.
		V::get_validated_constructor(V::OBJECT, 0)(&r, nullptr);
		EXPECT_EQ(r.get_type(), V::OBJECT);
		EXPECT_EQ(*VariantInternal::get_object(&r), nullptr);
		EXPECT_EQ(obj->get_reference_count(), 2);

		// A non-object argument makes the result Nil and drops what it held.
		V::get_validated_constructor(V::OBJECT, 1)(&r, args);
		EXPECT_EQ(obj->get_reference_count(), 3);
		Variant five = 5;
		const Variant *bad[] = { &five };
		// construct never picks Object(from: Object) for an int, so call that constructor's dynamic form itself.
		ce = CE();
		VariantConstructorObject::construct(r, bad, ce);
		expect_invalid_argument(ce, 0, V::OBJECT);
		EXPECT_EQ(r.get_type(), V::NIL);
		EXPECT_EQ(obj->get_reference_count(), 2);

		// The pointer form copies the pointer.
		Object *raw = nullptr;
		const Object *src = obj.ptr();
		const void *pargs[] = { &src };
		V::get_ptr_constructor(V::OBJECT, 1)(&raw, pargs);
		EXPECT_EQ(raw, obj.ptr());
	}
	EXPECT_EQ(obj->get_reference_count(), 1);
}

TEST_F(VariantConstruct, CallableAndSignalFromObjectAndName) {
	Object *obj = memnew(Object);
	const ObjectID id = obj->get_instance_id();
	CE ce;

	Variant r = construct_value(V::CALLABLE, { Variant(), "method" }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	ASSERT_EQ(r.get_type(), V::CALLABLE);
	EXPECT_TRUE(Callable(r).get_object_id().is_null());
	EXPECT_EQ(Callable(r).get_method(), StringName("method"));

	r = construct_value(V::CALLABLE, { Variant(obj), StringName("m") }, &ce);
	EXPECT_EQ(Callable(r).get_object_id(), id);
	EXPECT_EQ(Callable(r).get_method(), StringName("m"));

	r = construct_value(V::SIGNAL, { Variant(obj), "changed" }, &ce);
	ASSERT_EQ(r.get_type(), V::SIGNAL);
	EXPECT_EQ(Signal(r).get_object_id(), id);
	EXPECT_EQ(Signal(r).get_name(), StringName("changed"));

	{
		ErrorCapture errors;
		r = construct_value(V::CALLABLE, { Variant(obj), "" }, &ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		ASSERT_EQ(r.get_type(), V::CALLABLE);
		EXPECT_TRUE(Callable(r).is_null());
		EXPECT_TRUE(errors.has("Method argument to Callable constructor must be a non-empty string."));

		// A Signal takes an empty name without complaint.
		errors.clear();
		r = construct_value(V::SIGNAL, { Variant(obj), "" }, &ce);
		EXPECT_EQ(Signal(r).get_object_id(), id);
		EXPECT_TRUE(errors.empty());
	}

	// Pointer forms take the object pointer.
	{
		alignas(16) uint8_t raw[sizeof(Callable)];
		const Object *src = obj;
		const StringName name("m");
		const void *pargs[] = { &src, &name };
		V::get_ptr_constructor(V::CALLABLE, 2)(raw, pargs);
		Callable *c = reinterpret_cast<Callable *>(raw);
		EXPECT_EQ(c->get_object_id(), id);
		V::get_ptr_destructor(V::CALLABLE)(raw);

		ErrorCapture errors;
		const Object *null_obj = nullptr;
		const void *null_args[] = { &null_obj, &name };
		V::get_ptr_constructor(V::CALLABLE, 2)(raw, null_args);
		EXPECT_TRUE(c->is_null());
		EXPECT_TRUE(errors.has("Object argument to Callable constructor must be non-null."));
		V::get_ptr_destructor(V::CALLABLE)(raw);

		errors.clear();
		alignas(16) uint8_t raw_signal[sizeof(Signal)];
		V::get_ptr_constructor(V::SIGNAL, 2)(raw_signal, null_args);
		EXPECT_TRUE(reinterpret_cast<Signal *>(raw_signal)->is_null());
		EXPECT_TRUE(errors.has("Object argument to Signal constructor must be non-null."));
		V::get_ptr_destructor(V::SIGNAL)(raw_signal);
	}
	memdelete(obj);
}

TEST_F(VariantConstruct, TypedContainers) {
	CE ce;
	// The typed array converts the base's elements and keeps its element type.
	Variant r = construct_value(V::ARRAY, { Array{ 1, 2.5, true }, (int64_t)V::INT, String(), Variant() }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	ASSERT_EQ(r.get_type(), V::ARRAY);
	Array typed = r;
	EXPECT_TRUE(typed.is_typed());
	EXPECT_EQ(typed.get_typed_builtin(), (uint32_t)V::INT);
	ASSERT_EQ(typed.size(), 3);
	EXPECT_EQ(typed[1], Variant(2));

	Dictionary base;
	base[1] = "a";
	r = construct_value(V::DICTIONARY, { base, (int64_t)V::INT, StringName(), Variant(), (int64_t)V::STRING, StringName(), Variant() }, &ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	ASSERT_EQ(r.get_type(), V::DICTIONARY);
	Dictionary typed_dict = r;
	EXPECT_EQ(typed_dict.get_typed_key_builtin(), (uint32_t)V::INT);
	EXPECT_EQ(typed_dict.get_typed_value_builtin(), (uint32_t)V::STRING);
	EXPECT_EQ(typed_dict.size(), 1);
	EXPECT_FALSE(typed_dict.is_shared_with(base));
}

TEST_F(VariantConstruct, SharingOfContainersAndPackedArrays) {
	Dictionary d;
	Variant from_dict = construct_value(V::DICTIONARY, { d });
	Dictionary shared = from_dict;
	shared["k"] = 1;
	EXPECT_TRUE(d.has("k"));

	Array a;
	Variant from_array = construct_value(V::ARRAY, { a });
	EXPECT_TRUE(Array(from_array).is_shared_with(a));

	PackedInt32Array p;
	p.push_back(1);
	Variant source = p;
	Variant copy = construct_value(V::PACKED_INT32_ARRAY, { source });
	VariantInternal::get_int32_array(&copy)->set(0, 9);
	EXPECT_EQ(PackedInt32Array(source)[0], 1);

	// A packed result gets a holder of its own even when it already held that type.
	Variant target = source;
	const V::PackedArrayRefBase *old_holder = VariantInternal::get_packed_array_ref(&target);
	PackedInt32Array q;
	q.push_back(7);
	CE ce = construct(V::PACKED_INT32_ARRAY, target, { q });
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_NE(VariantInternal::get_packed_array_ref(&target), old_holder);
	EXPECT_EQ(PackedInt32Array(source)[0], 1);
	EXPECT_EQ(PackedInt32Array(target)[0], 7);

	// An Array the result held before is replaced, never modified.
	Array held{ 1, 2 };
	Variant result = held;
	construct(V::ARRAY, result, {});
	EXPECT_EQ(held.size(), 2);
	EXPECT_TRUE(Array(result).is_empty());
}

TEST_F(VariantConstruct, ResultMayBeAnArgument) {
	Variant v = Vector2i(3, 4);
	const Variant *args[] = { &v };
	CE ce;
	V::construct(V::VECTOR2, v, args, 1, ce);
	EXPECT_EQ(v, Variant(Vector2(3, 4)));

	Variant t = Transform3D(Basis(), Vector3(1, 2, 3));
	const Variant *targs[] = { &t };
	V::construct(V::PROJECTION, t, targs, 1, ce);
	ASSERT_EQ(t.get_type(), V::PROJECTION);
	EXPECT_EQ(VariantInternal::get_projection(&t)->columns[3], Vector4(1, 2, 3, 1));

	Variant s = "5";
	const Variant *sargs[] = { &s };
	V::construct(V::INT, s, sargs, 1, ce);
	EXPECT_EQ(s, Variant(5));

	Variant arr = Array{ 1.5 };
	Variant type = (int64_t)V::INT;
	Variant cls = StringName();
	Variant script;
	const Variant *aargs[] = { &arr, &type, &cls, &script };
	V::construct(V::ARRAY, arr, aargs, 4, ce);
	ASSERT_EQ(arr.get_type(), V::ARRAY);
	EXPECT_EQ(Array(arr)[0], Variant(1));
}

/* The three forms agree */

// A sample value of each declared type, the raw argument the pointer form takes, and
// the value the pointer form built, wrapped back into a Variant.
class ConstructForms : public ::testing::Test {
protected:
	Object *object = nullptr;

	void SetUp() override { object = memnew(Object); }
	void TearDown() override { memdelete(object); }

	Variant sample(V::Type p_type) const {
		switch (p_type) {
			case V::NIL:
				return Variant();
			case V::BOOL:
				return true;
			case V::INT:
				return int64_t(2); // Also a valid container element type.
			case V::FLOAT:
				return 0.75;
			case V::STRING:
				return String("#ff8000");
			case V::VECTOR2:
				return Vector2(1.5, -2.5);
			case V::VECTOR2I:
				return Vector2i(3, -4);
			case V::RECT2:
				return Rect2(1, 2, 3.5, 4);
			case V::RECT2I:
				return Rect2i(1, 2, 3, 4);
			case V::VECTOR3:
				return Vector3(1, 2, 3);
			case V::VECTOR3I:
				return Vector3i(1, -2, 3);
			case V::TRANSFORM2D:
				return Transform2D(0.5, Vector2(1, 2));
			case V::VECTOR4:
				return Vector4(1, 2, 3, 4.5);
			case V::VECTOR4I:
				return Vector4i(1, 2, 3, 4);
			case V::PLANE:
				return Plane(0, 1, 0, 2);
			case V::QUATERNION:
				return Quaternion(0, 0, 0.6, 0.8);
			case V::AABB:
				return ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
			case V::BASIS:
				return Basis(Vector3(0, 0, 1), 0.5);
			case V::TRANSFORM3D:
				return Transform3D(Basis(Vector3(0, 1, 0), 0.25), Vector3(1, 2, 3));
			case V::PROJECTION:
				return Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
			case V::COLOR:
				return Color(0.25, 0.5, 0.75, 1);
			case V::STRING_NAME:
				return StringName("name");
			case V::NODE_PATH:
				return NodePath("a/b");
			case V::RID:
				return ::RID::from_uint64(77);
			case V::OBJECT:
				return Variant(object);
			case V::CALLABLE:
				return Callable(object, "m");
			case V::SIGNAL:
				return Signal(object, "s");
			case V::DICTIONARY: {
				Dictionary d;
				d[1] = 2;
				return d;
			}
			case V::ARRAY:
				return Array{ 1, 2.5 };
			default: {
				// The packed arrays: their conversion of a small Array.
				Variant converted;
				Variant source = Array{ 1, 2 };
				const Variant *args[] = { &source };
				V::get_validated_constructor(p_type, 2)(&converted, args);
				return converted;
			}
		}
	}

	static Variant from_raw(V::Type p_type, void *p_raw) {
#define RAW_CASE(m_enum, m_type) \
	case V::m_enum:              \
		return Variant(*reinterpret_cast<m_type *>(p_raw));
		switch (p_type) {
			case V::NIL:
				return *reinterpret_cast<Variant *>(p_raw);
				RAW_CASE(BOOL, bool)
				RAW_CASE(INT, int64_t)
				RAW_CASE(FLOAT, double)
				RAW_CASE(STRING, String)
				RAW_CASE(VECTOR2, Vector2)
				RAW_CASE(VECTOR2I, Vector2i)
				RAW_CASE(RECT2, Rect2)
				RAW_CASE(RECT2I, Rect2i)
				RAW_CASE(VECTOR3, Vector3)
				RAW_CASE(VECTOR3I, Vector3i)
				RAW_CASE(TRANSFORM2D, Transform2D)
				RAW_CASE(VECTOR4, Vector4)
				RAW_CASE(VECTOR4I, Vector4i)
				RAW_CASE(PLANE, Plane)
				RAW_CASE(QUATERNION, Quaternion)
				RAW_CASE(AABB, ::AABB)
				RAW_CASE(BASIS, Basis)
				RAW_CASE(TRANSFORM3D, Transform3D)
				RAW_CASE(PROJECTION, Projection)
				RAW_CASE(COLOR, Color)
				RAW_CASE(STRING_NAME, StringName)
				RAW_CASE(NODE_PATH, NodePath)
				RAW_CASE(RID, ::RID)
				RAW_CASE(OBJECT, Object *)
				RAW_CASE(CALLABLE, Callable)
				RAW_CASE(SIGNAL, Signal)
				RAW_CASE(DICTIONARY, Dictionary)
				RAW_CASE(ARRAY, Array)
				RAW_CASE(PACKED_BYTE_ARRAY, PackedByteArray)
				RAW_CASE(PACKED_INT32_ARRAY, PackedInt32Array)
				RAW_CASE(PACKED_INT64_ARRAY, PackedInt64Array)
				RAW_CASE(PACKED_FLOAT32_ARRAY, PackedFloat32Array)
				RAW_CASE(PACKED_FLOAT64_ARRAY, PackedFloat64Array)
				RAW_CASE(PACKED_STRING_ARRAY, PackedStringArray)
				RAW_CASE(PACKED_VECTOR2_ARRAY, PackedVector2Array)
				RAW_CASE(PACKED_VECTOR3_ARRAY, PackedVector3Array)
				RAW_CASE(PACKED_COLOR_ARRAY, PackedColorArray)
				RAW_CASE(PACKED_VECTOR4_ARRAY, PackedVector4Array)
			default:
				return Variant();
		}
#undef RAW_CASE
	}
};

TEST_F(ConstructForms, DynamicValidatedAndPointerFormsAgree) {
	ErrorCapture errors; // Some samples make the builders report (a name that is no color, ...).
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		const V::Type type = (V::Type)t;
		for (int c = 0; c < V::get_constructor_count(type); c++) {
			SCOPED_TRACE(u8(V::get_type_name(type)) + " #" + std::to_string(c));
			const int argc = V::get_constructor_argument_count(type, c);
			std::vector<Variant> args;
			for (int a = 0; a < argc; a++) {
				args.push_back(sample(V::get_constructor_argument_type(type, c, a)));
			}
			std::vector<const Variant *> arg_ptrs;
			std::vector<const void *> raw_args;
			for (int a = 0; a < argc; a++) {
				arg_ptrs.push_back(&args[a]);
				if (V::get_constructor_argument_type(type, c, a) == V::NIL) {
					raw_args.push_back(&args[a]);
				} else {
					raw_args.push_back(VariantInternal::get_opaque_pointer(&args[a]));
				}
			}

			// Validated form, into a result of another type.
			Variant validated = String("old");
			V::get_validated_constructor(type, c)(&validated, arg_ptrs.data());
			EXPECT_EQ(validated.get_type(), type);

			// Into a result that already holds the type.
			Variant same_type = sample(type);
			V::get_validated_constructor(type, c)(&same_type, arg_ptrs.data());
			EXPECT_EQ(same_type, validated);

			// Dynamic path: either this constructor or an earlier one that converts the same way.
			Variant dynamic;
			CE ce;
			V::construct(type, dynamic, arg_ptrs.data(), argc, ce);
			EXPECT_EQ(ce.error, CE::CALL_OK);
			EXPECT_EQ(dynamic.get_type(), type);
			EXPECT_EQ(dynamic, validated) << u8(dynamic.stringify()) << " vs " << u8(validated.stringify());

			if (type == V::NIL && c == 0) {
				continue; // Builds nothing in raw memory.
			}
			alignas(16) uint8_t raw[128];
			V::get_ptr_constructor(type, c)(raw, raw_args.data());
			const Variant from_ptr = from_raw(type, raw);
			EXPECT_EQ(from_ptr, validated) << u8(from_ptr.stringify()) << " vs " << u8(validated.stringify());
			if (type == V::NIL) {
				reinterpret_cast<Variant *>(raw)->~Variant();
			} else if (V::has_destructor(type)) {
				V::get_ptr_destructor(type)(raw);
			}
		}
	}
}

/* Destructors */

TEST_F(VariantConstruct, DestructorTable) {
	const V::Type with[] = { V::STRING, V::STRING_NAME, V::NODE_PATH, V::CALLABLE, V::SIGNAL, V::DICTIONARY, V::ARRAY,
		V::PACKED_BYTE_ARRAY, V::PACKED_INT32_ARRAY, V::PACKED_INT64_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_FLOAT64_ARRAY,
		V::PACKED_STRING_ARRAY, V::PACKED_VECTOR2_ARRAY, V::PACKED_VECTOR3_ARRAY, V::PACKED_COLOR_ARRAY, V::PACKED_VECTOR4_ARRAY };
	bool expected[V::VARIANT_MAX] = {};
	for (V::Type t : with) {
		expected[t] = true;
	}
	int count = 0;
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		EXPECT_EQ(V::has_destructor((V::Type)t), expected[t]) << u8(V::get_type_name((V::Type)t));
		EXPECT_EQ(V::get_ptr_destructor((V::Type)t) != nullptr, expected[t]);
		count += expected[t];
	}
	EXPECT_EQ(count, 17);
	EXPECT_EQ(V::get_ptr_destructor(V::OBJECT), nullptr);

	ErrorCapture errors;
	EXPECT_EQ(V::get_ptr_destructor(V::VARIANT_MAX), nullptr);
	EXPECT_FALSE(V::has_destructor((V::Type)-1));
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.errors[0].function, "get_ptr_destructor");
	EXPECT_EQ(errors.errors[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	EXPECT_EQ(errors.errors[1].function, "has_destructor");
	EXPECT_EQ(errors.errors[1].error, "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST_F(VariantConstruct, DestroyingRawValues) {
	// Empty values own nothing.
	{
		alignas(16) uint8_t raw[sizeof(PackedByteArray)];
		V::get_ptr_constructor(V::PACKED_BYTE_ARRAY, 0)(raw, nullptr);
		V::get_ptr_destructor(V::PACKED_BYTE_ARRAY)(raw);
		alignas(16) uint8_t name[sizeof(StringName)];
		V::get_ptr_constructor(V::STRING_NAME, 0)(name, nullptr);
		V::get_ptr_destructor(V::STRING_NAME)(name);
	}
	// Two raw packed arrays sharing one buffer: the first destruction leaves it to the other.
	{
		PackedStringArray source;
		source.push_back("one");
		source.push_back("two");
		alignas(16) uint8_t a[sizeof(PackedStringArray)];
		alignas(16) uint8_t b[sizeof(PackedStringArray)];
		const void *args[] = { &source };
		V::get_ptr_constructor(V::PACKED_STRING_ARRAY, 1)(a, args);
		const void *args_a[] = { a };
		V::get_ptr_constructor(V::PACKED_STRING_ARRAY, 1)(b, args_a);
		source = PackedStringArray();
		PackedStringArray *pa = reinterpret_cast<PackedStringArray *>(a);
		PackedStringArray *pb = reinterpret_cast<PackedStringArray *>(b);
		EXPECT_EQ(pa->ptr(), pb->ptr());
		V::get_ptr_destructor(V::PACKED_STRING_ARRAY)(a);
		ASSERT_EQ(pb->size(), 2);
		EXPECT_EQ(u8((*pb)[1]), "two");
		V::get_ptr_destructor(V::PACKED_STRING_ARRAY)(b);
	}
	// A raw Array built from another shares it; destroying it drops one reference.
	{
		Array held{ 1 };
		alignas(16) uint8_t raw[sizeof(Array)];
		const void *args[] = { &held };
		V::get_ptr_constructor(V::ARRAY, 1)(raw, args);
		reinterpret_cast<Array *>(raw)->push_back(2);
		EXPECT_EQ(held.size(), 2);
		V::get_ptr_destructor(V::ARRAY)(raw);
		EXPECT_EQ(held.size(), 2);
	}
}

} // namespace

namespace {

// Hostile element types reach the typed containers unchanged; they must refuse them, not crash.
TEST(VariantConstructHostile, TypedContainersWithOutOfRangeTypes) {
	ErrorCapture errors;
	for (int64_t type : { int64_t(-1), int64_t(39), int64_t(1000), (int64_t(1) << 32) + 2, std::numeric_limits<int64_t>::min() }) {
		SCOPED_TRACE(type);
		CE ce;
		Variant r = construct_value(V::ARRAY, { Array{ 1, "a" }, type, StringName(), Variant() }, &ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(r.get_type(), V::ARRAY);
		r = construct_value(V::DICTIONARY, { Dictionary(), type, StringName(), Variant(), type, StringName(), Variant() }, &ce);
		EXPECT_EQ(ce.error, CE::CALL_OK);
		EXPECT_EQ(r.get_type(), V::DICTIONARY);
	}
}

} // namespace

namespace {

TEST(VariantConstructTable, ResultOfTheSameTypeKeepsItsPayload) {
	// A pooled result that already holds the type is overwritten in place: no pool traffic.
	Variant result = Transform3D();
	const Transform3D *block = VariantInternal::get_transform(&result);
	Variant basis = Basis(Vector3(2, 0, 0), Vector3(0, 3, 0), Vector3(0, 0, 4));
	Variant origin = Vector3(1, 2, 3);
	const Variant *args[] = { &basis, &origin };
	V::get_validated_constructor(V::TRANSFORM3D, 2)(&result, args);
	EXPECT_EQ(VariantInternal::get_transform(&result), block);
	EXPECT_EQ(result.operator Transform3D().origin, Vector3(1, 2, 3));

	CE ce;
	V::construct(V::TRANSFORM3D, result, args, 2, ce);
	EXPECT_EQ(VariantInternal::get_transform(&result), block);

	// Another type in the result gives way to a fresh value of the target type.
	Variant other = Array{ 1 };
	V::get_validated_constructor(V::TRANSFORM3D, 2)(&other, args);
	ASSERT_EQ(other.get_type(), V::TRANSFORM3D);
	EXPECT_EQ(other, result);
}

TEST(VariantConstructTable, RegisteringAgainKeepsTheTable) {
	int counts[V::VARIANT_MAX];
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		counts[t] = V::get_constructor_count((V::Type)t);
	}
	const V::ValidatedConstructor vec2 = V::get_validated_constructor(V::VECTOR2, 3);
	register_constructors();
	for (int t = 0; t < V::VARIANT_MAX; t++) {
		EXPECT_EQ(V::get_constructor_count((V::Type)t), counts[t]);
	}
	EXPECT_EQ(V::get_validated_constructor(V::VECTOR2, 3), vec2);
}

} // namespace
