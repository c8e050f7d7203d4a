#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_op.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef Variant VO;

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

const double DNAN = std::numeric_limits<double>::quiet_NaN();
const double DINF = std::numeric_limits<double>::infinity();

class VariantOp : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		VO::register_operator_tables();
	}

	static Variant eval(VO::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid) {
		Variant ret;
		r_valid = false;
		VO::evaluate(p_op, p_a, p_b, ret, r_valid);
		return ret;
	}

	// A value of the type in its default state, as the validated and pointer forms expect.
	static Variant make_result(Variant::Type p_type) {
		Variant v;
		VariantInternal::initialize(&v, p_type);
		return v;
	}

	static Variant validated(VO::Operator p_op, const Variant &p_a, const Variant &p_b) {
		VO::ValidatedOperatorEvaluator ev = VO::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
		EXPECT_NE(ev, nullptr);
		Variant ret = make_result(VO::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
		if (ev) {
			ev(&p_a, &p_b, &ret);
		}
		return ret;
	}

	static Variant pointer(VO::Operator p_op, const Variant &p_a, const Variant &p_b) {
		VO::PtrOperatorEvaluator ev = VO::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type());
		EXPECT_NE(ev, nullptr);
		Variant a = p_a;
		Variant b = p_b;
		Variant ret = make_result(VO::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
		if (ev) {
			ev(VariantInternal::get_opaque_pointer(&a), VariantInternal::get_opaque_pointer(&b), VariantInternal::get_opaque_pointer(&ret));
		}
		return ret;
	}
};

Array typed_int_array(std::initializer_list<Variant> p_values) {
	Array a;
	a.set_typed(Variant::INT, StringName(), Variant());
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

} // namespace

/* The tables. */

TEST_F(VariantOp, TableHoldsExactlyTheRegisteredEntries) {
	// Entries per operator, in enumeration order.
	const int expected[VO::OP_MAX] = { 119, 119, 15, 14, 15, 14, 27, 12, 74, 33, 11, 11, 85, 4, 1, 1, 1, 1, 1, 1, 24, 25, 24, 39, 100 };
	int total = 0;
	for (int op = 0; op < VO::OP_MAX; op++) {
		int count = 0;
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Type ret = VO::get_operator_return_type(VO::Operator(op), Variant::Type(a), Variant::Type(b));
				const bool has_validated = VO::get_validated_operator_evaluator(VO::Operator(op), Variant::Type(a), Variant::Type(b)) != nullptr;
				const bool has_ptr = VO::get_ptr_operator_evaluator(VO::Operator(op), Variant::Type(a), Variant::Type(b)) != nullptr;
				// A cell is registered as a whole or not at all.
				EXPECT_EQ(has_validated, ret != Variant::NIL) << op << " " << a << " " << b;
				EXPECT_EQ(has_ptr, ret != Variant::NIL) << op << " " << a << " " << b;
				if (ret != Variant::NIL) {
					count++;
				}
			}
		}
		EXPECT_EQ(count, expected[op]) << u8(VO::get_operator_name(VO::Operator(op)));
		total += count;
	}
	EXPECT_EQ(total, 771);
}

TEST_F(VariantOp, ReturnTypes) {
	struct Case {
		VO::Operator op;
		Variant::Type a, b, ret;
	};
	const Case cases[] = {
		{ VO::OP_ADD, Variant::INT, Variant::FLOAT, Variant::FLOAT },
		{ VO::OP_ADD, Variant::INT, Variant::INT, Variant::INT },
		{ VO::OP_ADD, Variant::INT, Variant::STRING, Variant::NIL },
		{ VO::OP_ADD, Variant::STRING_NAME, Variant::STRING_NAME, Variant::STRING },
		{ VO::OP_ADD, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::NIL },
		{ VO::OP_SUBTRACT, Variant::STRING, Variant::STRING, Variant::NIL },
		{ VO::OP_MULTIPLY, Variant::FLOAT, Variant::VECTOR2I, Variant::VECTOR2 },
		{ VO::OP_MULTIPLY, Variant::VECTOR3I, Variant::FLOAT, Variant::VECTOR3 },
		{ VO::OP_MULTIPLY, Variant::VECTOR4I, Variant::INT, Variant::VECTOR4I },
		{ VO::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::RECT2, Variant::RECT2 },
		{ VO::OP_MULTIPLY, Variant::PACKED_VECTOR3_ARRAY, Variant::TRANSFORM3D, Variant::PACKED_VECTOR3_ARRAY },
		{ VO::OP_MULTIPLY, Variant::INT, Variant::TRANSFORM2D, Variant::NIL },
		{ VO::OP_MULTIPLY, Variant::QUATERNION, Variant::VECTOR3, Variant::VECTOR3 },
		{ VO::OP_DIVIDE, Variant::VECTOR2I, Variant::FLOAT, Variant::VECTOR2 },
		{ VO::OP_DIVIDE, Variant::INT, Variant::VECTOR2, Variant::NIL },
		{ VO::OP_MODULE, Variant::STRING, Variant::DICTIONARY, Variant::STRING },
		{ VO::OP_MODULE, Variant::STRING_NAME, Variant::NIL, Variant::STRING },
		{ VO::OP_MODULE, Variant::FLOAT, Variant::FLOAT, Variant::NIL },
		{ VO::OP_POWER, Variant::INT, Variant::INT, Variant::INT },
		{ VO::OP_POWER, Variant::FLOAT, Variant::INT, Variant::FLOAT },
		{ VO::OP_LESS, Variant::BOOL, Variant::BOOL, Variant::BOOL },
		{ VO::OP_LESS_EQUAL, Variant::BOOL, Variant::BOOL, Variant::NIL },
		{ VO::OP_NOT, Variant::CALLABLE, Variant::NIL, Variant::BOOL },
		{ VO::OP_NOT, Variant::INT, Variant::INT, Variant::NIL },
		{ VO::OP_NEGATE, Variant::PLANE, Variant::NIL, Variant::PLANE },
		{ VO::OP_NEGATE, Variant::RECT2, Variant::NIL, Variant::NIL },
		{ VO::OP_AND, Variant::NIL, Variant::NIL, Variant::NIL },
		{ VO::OP_OR, Variant::NIL, Variant::NIL, Variant::BOOL },
		{ VO::OP_IN, Variant::OBJECT, Variant::ARRAY, Variant::BOOL },
		{ VO::OP_IN, Variant::INT, Variant::PACKED_STRING_ARRAY, Variant::NIL },
		{ VO::OP_EQUAL, Variant::CALLABLE, Variant::NIL, Variant::BOOL },
		{ VO::OP_EQUAL, Variant::INT, Variant::STRING, Variant::NIL },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(VO::get_operator_return_type(c.op, c.a, c.b), c.ret) << c.op << " " << c.a << " " << c.b;
	}
	EXPECT_TRUE(capture.empty()); // A missing entry is not an error.
}

TEST_F(VariantOp, LookupsCheckOperatorThenTypes) {
	struct Case {
		int op, a, b;
		const char *error;
	};
	const Case cases[] = {
		{ 25, 0, 0, "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25)." },
		{ 25, 39, 39, "Index p_operator = 25 is out of bounds (Variant::OP_MAX = 25)." },
		{ 0, 39, 39, "Index p_type_a = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ 0, 2, 39, "Index p_type_b = 39 is out of bounds (Variant::VARIANT_MAX = 39)." },
		{ -1, 2, 2, "Index p_operator = -1 is out of bounds (Variant::OP_MAX = 25)." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(VO::get_operator_return_type(VO::Operator(c.op), Variant::Type(c.a), Variant::Type(c.b)), Variant::NIL);
		EXPECT_EQ(VO::get_validated_operator_evaluator(VO::Operator(c.op), Variant::Type(c.a), Variant::Type(c.b)), nullptr);
		EXPECT_EQ(VO::get_ptr_operator_evaluator(VO::Operator(c.op), Variant::Type(c.a), Variant::Type(c.b)), nullptr);
		ASSERT_EQ(capture.count(), 3u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, c.error);
		}
	}
}

TEST_F(VariantOp, OperatorNames) {
	const char *names[] = { "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "unary-", "unary+", "%", "**", "<<", ">>", "&", "|", "^", "~", "and", "or", "xor", "not", "in" };
	for (int op = 0; op < VO::OP_MAX; op++) {
		EXPECT_EQ(u8(VO::get_operator_name(VO::Operator(op))), names[op]);
	}
	ErrorCapture capture;
	EXPECT_TRUE(VO::get_operator_name(VO::OP_MAX).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_op = 25 is out of bounds (OP_MAX = 25).");
}

TEST_F(VariantOp, EvaluateRejectsOperatorOutOfRangeWithoutTouchingOutputs) {
	ErrorCapture capture;
	Variant ret = "untouched";
	bool valid = true;
	VO::evaluate(VO::OP_MAX, Variant(1), Variant(2), ret, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ret, Variant("untouched"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_op = 25 is out of bounds (Variant::OP_MAX = 25).");

	valid = false;
	VO::evaluate(VO::OP_MAX, Variant(1), Variant(2), ret, valid);
	EXPECT_FALSE(valid);
}

TEST_F(VariantOp, MissingEntryIsInvalidAndNil) {
	ErrorCapture capture;
	bool valid = true;
	Variant ret = 7;
	VO::evaluate(VO::OP_ADD, Variant(1), Variant("a"), ret, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	// A unary operator with a right operand that is not Nil has no entry either.
	Variant r = eval(VO::OP_NEGATE, Variant(5), Variant(3), valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(r.get_type(), Variant::NIL);
	EXPECT_TRUE(capture.empty());
}

/* Values: every case through all three forms. */

struct OpCase {
	const char *name;
	VO::Operator op;
	Variant a, b;
	Variant expected;
};

TEST_F(VariantOp, ResultsAgreeInAllThreeForms) {
	Array a12 = { 1, 2 };
	Array a13 = { 1, 3 };
	Dictionary dict;
	dict["k"] = 1;
	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	PackedInt32Array ints;
	ints.push_back(1);
	PackedFloat32Array floats32;
	floats32.push_back(0.1f);
	floats32.push_back(1.5f);
	PackedFloat64Array floats64;
	floats64.push_back((double)0.1f);
	floats64.push_back(DNAN);
	PackedInt64Array ints64;
	ints64.push_back(-5);
	PackedStringArray strings;
	strings.push_back("x");
	PackedVector2Array points;
	points.push_back(Vector2(1, 2));
	points.push_back(Vector2(3, 4));
	PackedVector2Array points_moved;
	points_moved.push_back(Vector2(11, 22));
	points_moved.push_back(Vector2(13, 24));
	PackedColorArray colors;
	colors.push_back(Color(1, 0, 0, 1));
	PackedInt32Array ints_11;
	ints_11.push_back(1);
	ints_11.push_back(1);
	const Transform2D move(1, 0, 0, 1, 10, 20);
	const Transform2D quarter_turn(0, 1, -1, 0, 0, 0);
	const Basis rows(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Transform3D up2(Basis(), Vector3(0, 2, 0));
	const Transform3D mirror_x(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1), Vector3(1, 2, 3));
	Projection proj;
	proj.columns[3] = Vector4(1, 2, 3, 1);

	const std::vector<OpCase> cases = {
		// Numbers.
		{ "int add", VO::OP_ADD, 2, 3, 5 },
		{ "int add wraps", VO::OP_ADD, INT64_MAX, 1, INT64_MIN },
		{ "int sub wraps", VO::OP_SUBTRACT, INT64_MIN, 1, INT64_MAX },
		{ "int mul wraps", VO::OP_MULTIPLY, INT64_MIN, -1, INT64_MIN },
		{ "int float add", VO::OP_ADD, 1, 0.5, 1.5 },
		{ "float int sub", VO::OP_SUBTRACT, 0.5, 1, -0.5 },
		{ "int div truncates", VO::OP_DIVIDE, -7, 2, -3 },
		{ "int mod sign of left", VO::OP_MODULE, -7, 2, -1 },
		{ "int mod negative right", VO::OP_MODULE, 7, -2, 1 },
		{ "int div by float zero", VO::OP_DIVIDE, 1, 0.0, DINF },
		{ "float div by int", VO::OP_DIVIDE, 1.0, 4, 0.25 },
		{ "negate int", VO::OP_NEGATE, 5, Variant(), -5 },
		{ "negate min wraps", VO::OP_NEGATE, INT64_MIN, Variant(), INT64_MIN },
		{ "positive float", VO::OP_POSITIVE, -2.5, Variant(), -2.5 },
		{ "negate float", VO::OP_NEGATE, 2.5, Variant(), -2.5 },
		{ "shift left by 65", VO::OP_SHIFT_LEFT, 1, 65, 2 },
		{ "shift left by -1", VO::OP_SHIFT_LEFT, 1, -1, INT64_MIN },
		{ "shift left drops bits", VO::OP_SHIFT_LEFT, INT64_MIN, 1, 0 },
		{ "shift right arithmetic", VO::OP_SHIFT_RIGHT, -8, 1, -4 },
		{ "bit and", VO::OP_BIT_AND, 12, 10, 8 },
		{ "bit or", VO::OP_BIT_OR, 12, 10, 14 },
		{ "bit xor", VO::OP_BIT_XOR, 12, 10, 6 },
		{ "bit negate", VO::OP_BIT_NEGATE, 0, Variant(), -1 },
		{ "power int", VO::OP_POWER, 2, 10, 1024 },
		{ "power int negative", VO::OP_POWER, 2, -1, 0 },
		{ "power zero negative", VO::OP_POWER, 0, -1, INT64_MIN },
		{ "power out of range", VO::OP_POWER, 10, 30, INT64_MIN },
		{ "power float", VO::OP_POWER, 2, 0.5, std::sqrt(2.0) },
		{ "power float int", VO::OP_POWER, 1.5, 2, 2.25 },
		// Equality and order.
		{ "nil equals nil", VO::OP_EQUAL, Variant(), Variant(), true },
		{ "nil not equal nil", VO::OP_NOT_EQUAL, Variant(), Variant(), false },
		{ "zero is not nil", VO::OP_EQUAL, 0, Variant(), false },
		{ "nil is not empty string", VO::OP_NOT_EQUAL, Variant(), String(), true },
		{ "int equals float", VO::OP_EQUAL, 1, 1.0, true },
		{ "float not equal int", VO::OP_NOT_EQUAL, 1.5, 1, true },
		{ "int converted to float", VO::OP_EQUAL, int64_t(9007199254740993), 9007199254740992.0, true },
		{ "nan not equal itself", VO::OP_EQUAL, DNAN, DNAN, false },
		{ "nan unequal itself", VO::OP_NOT_EQUAL, DNAN, DNAN, true },
		{ "string equals name", VO::OP_EQUAL, "a", StringName("a"), true },
		{ "name equals string", VO::OP_EQUAL, StringName("a"), "a", true },
		{ "empty name equals empty string", VO::OP_EQUAL, StringName(), String(), true },
		{ "names by identity", VO::OP_EQUAL, StringName("q"), StringName("q"), true },
		{ "vector nan component", VO::OP_EQUAL, Vector2(DNAN, 1), Vector2(DNAN, 1), false },
		{ "arrays deep", VO::OP_EQUAL, a12, Array({ 1, 2 }), true },
		{ "packed arrays", VO::OP_NOT_EQUAL, ints, ints_11, true },
		{ "bool less", VO::OP_LESS, false, true, true },
		{ "bool greater", VO::OP_GREATER, false, true, false },
		{ "int less float", VO::OP_LESS, 1, 1.5, true },
		{ "float greater int", VO::OP_GREATER_EQUAL, 2.0, 2, true },
		{ "nan less", VO::OP_LESS_EQUAL, DNAN, 1.0, false },
		{ "string less", VO::OP_LESS, "a", "b", true },
		{ "empty string less", VO::OP_LESS, "", "a", true },
		{ "string greater equal", VO::OP_GREATER_EQUAL, "b", "a", true },
		{ "vector lexicographic", VO::OP_LESS, Vector3i(1, 2, 3), Vector3i(1, 3, 0), true },
		{ "vector equal less equal", VO::OP_LESS_EQUAL, Vector2(1, 2), Vector2(1, 2), true },
		{ "vector equal less", VO::OP_LESS, Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4), false },
		{ "vector nan decides", VO::OP_LESS, Vector2(DNAN, 1), Vector2(1, 2), false },
		{ "rid unsigned", VO::OP_LESS, RID::from_uint64(1), RID::from_uint64(UINT64_MAX), true },
		{ "array order", VO::OP_LESS, a12, a13, true },
		{ "array greater", VO::OP_GREATER, a13, a12, true },
		// Vectors, colours, quaternions.
		{ "vector add", VO::OP_ADD, Vector2(1, 2), Vector2(3, 4), Vector2(4, 6) },
		{ "ivector add wraps", VO::OP_ADD, Vector2i(INT32_MAX, 0), Vector2i(1, 0), Vector2i(INT32_MIN, 0) },
		{ "vector times int", VO::OP_MULTIPLY, Vector2(1, 2), 2, Vector2(2, 4) },
		{ "float times ivector", VO::OP_MULTIPLY, 2.0, Vector2i(1, 2), Vector2(2, 4) },
		{ "ivector times float", VO::OP_MULTIPLY, Vector3i(1, 2, 3), 0.5, Vector3(0.5, 1, 1.5) },
		{ "ivector times int low bits", VO::OP_MULTIPLY, Vector2i(1, 2), int64_t(0x100000002), Vector2i(2, 4) },
		{ "int times ivector", VO::OP_MULTIPLY, 3, Vector4i(1, 2, 3, 4), Vector4i(3, 6, 9, 12) },
		{ "vector times vector", VO::OP_MULTIPLY, Vector3(1, 2, 3), Vector3(2, 2, 2), Vector3(2, 4, 6) },
		{ "ivector div float", VO::OP_DIVIDE, Vector2i(4, 6), 2.0, Vector2(2, 3) },
		{ "ivector div int", VO::OP_DIVIDE, Vector2i(7, -7), 2, Vector2i(3, -3) },
		{ "ivector mod int", VO::OP_MODULE, Vector3i(7, -7, 6), 3, Vector3i(1, -1, 0) },
		{ "ivector mod ivector", VO::OP_MODULE, Vector4i(7, -7, 6, 5), Vector4i(2, 2, 4, 5), Vector4i(1, -1, 2, 0) },
		{ "vector4 div reciprocal", VO::OP_DIVIDE, Vector4(1, 2, 3, 4), 4, Vector4(0.25, 0.5, 0.75, 1) },
		{ "vector div vector", VO::OP_DIVIDE, Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0.5, 0.5, 0.5) },
		{ "colour times float", VO::OP_MULTIPLY, Color(1, 1, 1, 1), 0.5, Color(0.5, 0.5, 0.5, 0.5) },
		{ "colour div colour", VO::OP_DIVIDE, Color(1, 1, 1, 1), Color(2, 4, 1, 1), Color(0.5, 0.25, 1, 1) },
		{ "colour negate", VO::OP_NEGATE, Color(0.25, 0.5, 0.75, 1), Variant(), Color(0.75, 0.5, 0.25, 0) },
		{ "plane negate", VO::OP_NEGATE, Plane(Vector3(0, 1, 0), 2), Variant(), Plane(Vector3(0, -1, 0), -2) },
		{ "quaternion div", VO::OP_DIVIDE, Quaternion(2, 4, 6, 8), 2, Quaternion(1, 2, 3, 4) },
		{ "quaternion add", VO::OP_ADD, Quaternion(1, 2, 3, 4), Quaternion(1, 1, 1, 1), Quaternion(2, 3, 4, 5) },
		// Transforms.
		{ "transform2d point", VO::OP_MULTIPLY, move, Vector2(1, 2), Vector2(11, 22) },
		{ "point transform2d", VO::OP_MULTIPLY, Vector2(11, 22), move, Vector2(1, 2) },
		{ "transform2d rect", VO::OP_MULTIPLY, quarter_turn, Rect2(0, 0, 2, 1), Rect2(-1, 0, 1, 2) },
		{ "rect transform2d", VO::OP_MULTIPLY, Rect2(11, 22, 2, 3), move, Rect2(1, 2, 2, 3) },
		{ "transform2d points", VO::OP_MULTIPLY, move, points, points_moved },
		{ "points transform2d", VO::OP_MULTIPLY, points_moved, move, points },
		{ "transform2d scaled with origin", VO::OP_MULTIPLY, move, 2, Transform2D(2, 0, 0, 2, 20, 40) },
		{ "transform2d divided", VO::OP_DIVIDE, Transform2D(2, 0, 0, 2, 20, 40), 2.0, move },
		{ "transform3d scaled", VO::OP_MULTIPLY, up2, 2.0, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(0, 4, 0)) },
		{ "basis vector rows", VO::OP_MULTIPLY, rows, Vector3(1, 0, 0), Vector3(1, 4, 7) },
		{ "vector basis columns", VO::OP_MULTIPLY, Vector3(1, 0, 0), rows, Vector3(1, 2, 3) },
		{ "transform3d point", VO::OP_MULTIPLY, up2, Vector3(1, 1, 1), Vector3(1, 3, 1) },
		{ "point transform3d", VO::OP_MULTIPLY, Vector3(1, 3, 1), up2, Vector3(1, 1, 1) },
		{ "transform3d plane", VO::OP_MULTIPLY, up2, Plane(Vector3(0, 1, 0), 5), Plane(Vector3(0, 1, 0), 7) },
		{ "plane transform3d", VO::OP_MULTIPLY, Plane(Vector3(0, 1, 0), 5), up2, Plane(Vector3(0, 1, 0), 3) },
		{ "transform3d box", VO::OP_MULTIPLY, mirror_x, AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)), AABB(Vector3(0, 2, 3), Vector3(1, 1, 1)) },
		{ "box transform3d", VO::OP_MULTIPLY, AABB(Vector3(1, 2, 3), Vector3(1, 1, 1)), Transform3D(Basis(), Vector3(1, 2, 3)), AABB(Vector3(0, 0, 0), Vector3(1, 1, 1)) },
		{ "projection vector", VO::OP_MULTIPLY, proj, Vector4(1, 1, 1, 1), Vector4(2, 3, 4, 1) },
		{ "vector projection", VO::OP_MULTIPLY, Vector4(1, 1, 1, 1), proj, Vector4(1, 1, 1, 7) },
		// Strings and containers.
		{ "string plus name", VO::OP_ADD, "a", StringName("b"), "ab" },
		{ "name plus string", VO::OP_ADD, StringName("a"), "b", "ab" },
		{ "name plus name", VO::OP_ADD, StringName("a"), StringName("b"), "ab" },
		{ "format int", VO::OP_MODULE, "n=%d", 5, "n=5" },
		{ "format array supplies values", VO::OP_MODULE, "%s-%s", a12, "1-2" },
		{ "format name", VO::OP_MODULE, StringName("<%s>"), "x", "<x>" },
		{ "format nil", VO::OP_MODULE, "%s", Variant(), "<null>" },
		{ "array concat", VO::OP_ADD, a12, a13, Array({ 1, 2, 1, 3 }) },
		{ "packed concat", VO::OP_ADD, ints, ints, ints_11 },
		// Logic.
		{ "nil or nil", VO::OP_OR, Variant(), Variant(), false },
		{ "bool and int", VO::OP_AND, true, 1, true },
		{ "float or nil", VO::OP_OR, 0.0, Variant(), false },
		{ "nan is true", VO::OP_OR, DNAN, false, true },
		{ "xor of truths", VO::OP_XOR, 1, 2.0, false },
		{ "xor one true", VO::OP_XOR, true, Variant(), true },
		{ "not nil", VO::OP_NOT, Variant(), Variant(), true },
		{ "not nan", VO::OP_NOT, DNAN, Variant(), false },
		{ "not negative zero", VO::OP_NOT, -0.0, Variant(), true },
		{ "not identity transform2d", VO::OP_NOT, Transform2D(), Variant(), true },
		{ "not moved transform2d", VO::OP_NOT, move, Variant(), false },
		{ "not opaque black", VO::OP_NOT, Color(0, 0, 0, 1), Variant(), true },
		{ "not transparent black", VO::OP_NOT, Color(0, 0, 0, 0), Variant(), false },
		{ "not identity quaternion", VO::OP_NOT, Quaternion(), Variant(), true },
		{ "not zero quaternion", VO::OP_NOT, Quaternion(0, 0, 0, 0), Variant(), false },
		{ "not identity projection", VO::OP_NOT, Projection(), Variant(), true },
		{ "not empty array", VO::OP_NOT, Array(), Variant(), true },
		{ "not array", VO::OP_NOT, a12, Variant(), false },
		{ "not empty dictionary", VO::OP_NOT, Dictionary(), Variant(), true },
		{ "not empty name", VO::OP_NOT, StringName(), Variant(), true },
		{ "not text", VO::OP_NOT, "a", Variant(), false },
		{ "not null rid", VO::OP_NOT, RID(), Variant(), true },
		{ "not empty callable", VO::OP_NOT, Callable(), Variant(), true },
		{ "not empty packed", VO::OP_NOT, PackedVector3Array(), Variant(), true },
		{ "not packed", VO::OP_NOT, bytes, Variant(), false },
		// Containment.
		{ "empty text never found", VO::OP_IN, "", "abc", false },
		{ "nothing in empty text", VO::OP_IN, "a", "", false },
		{ "character in text", VO::OP_IN, "b", "abc", true },
		{ "name in text", VO::OP_IN, StringName("bc"), "abc", true },
		{ "text in name", VO::OP_IN, "abc", StringName("xabcx"), true },
		{ "text not in text", VO::OP_IN, "abd", "abc", false },
		{ "byte low bits", VO::OP_IN, 256, bytes, true },
		{ "negative byte", VO::OP_IN, -1, bytes, true },
		{ "float truncated for ints", VO::OP_IN, 1.5, ints, true },
		{ "float rounded for float32", VO::OP_IN, 0.1, floats32, true },
		{ "float exact for float64", VO::OP_IN, 0.1, floats64, false },
		{ "nan never found", VO::OP_IN, DNAN, floats64, false },
		{ "int in float32", VO::OP_IN, 1, floats32, false },
		{ "int in int64", VO::OP_IN, -5, ints64, true },
		{ "name in strings", VO::OP_IN, StringName("x"), strings, true },
		{ "text not in strings", VO::OP_IN, "y", strings, false },
		{ "vector in points", VO::OP_IN, Vector2(3, 4), points, true },
		{ "colour in colours", VO::OP_IN, Color(1, 0, 0, 1), colors, true },
		{ "int in array", VO::OP_IN, 1, a12, true },
		{ "float in array", VO::OP_IN, 3.0, a12, false },
		{ "nil in array", VO::OP_IN, Variant(), Array({ Variant() }), true },
		{ "key in dictionary", VO::OP_IN, "k", dict, true },
		{ "missing key", VO::OP_IN, "v", dict, false },
	};

	for (const OpCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = false;
		const Variant r = eval(c.op, c.a, c.b, valid);
		ASSERT_TRUE(valid);
		EXPECT_EQ(r.get_type(), c.expected.get_type());
		EXPECT_TRUE(r.hash_compare(c.expected)) << u8(r.stringify()) << " vs " << u8(c.expected.stringify());
		EXPECT_EQ(r.get_type(), VO::get_operator_return_type(c.op, c.a.get_type(), c.b.get_type()));

		const Variant v = validated(c.op, c.a, c.b);
		EXPECT_EQ(v.get_type(), c.expected.get_type());
		EXPECT_TRUE(v.hash_compare(c.expected)) << "validated: " << u8(v.stringify());

		const Variant p = pointer(c.op, c.a, c.b);
		EXPECT_EQ(p.get_type(), c.expected.get_type());
		EXPECT_TRUE(p.hash_compare(c.expected)) << "pointer: " << u8(p.stringify());
	}
}

TEST_F(VariantOp, QuaternionRotatesAndInverseRotates) {
	const float h = std::sqrt(0.5f);
	const Quaternion quarter_z(0, 0, h, h);
	bool valid = false;
	const Vector3 forward = eval(VO::OP_MULTIPLY, quarter_z, Vector3(1, 0, 0), valid);
	ASSERT_TRUE(valid);
	EXPECT_NEAR(forward.x, 0, 1e-6);
	EXPECT_NEAR(forward.y, 1, 1e-6);
	EXPECT_NEAR(forward.z, 0, 1e-6);
	const Vector3 back = eval(VO::OP_MULTIPLY, Vector3(0, 1, 0), quarter_z, valid);
	ASSERT_TRUE(valid);
	EXPECT_NEAR(back.x, 1, 1e-6);
	EXPECT_NEAR(back.y, 0, 1e-6);
}

TEST_F(VariantOp, DivisionAndModuloByZeroFailInTheVariantForm) {
	const OpCase cases[] = {
		{ "int div", VO::OP_DIVIDE, 1, 0, "Division by zero error" },
		{ "int mod", VO::OP_MODULE, 1, 0, "Modulo by zero error" },
		{ "ivector div ivector", VO::OP_DIVIDE, Vector2i(1, 1), Vector2i(1, 0), "Division by zero error" },
		{ "ivector mod ivector", VO::OP_MODULE, Vector3i(1, 1, 1), Vector3i(1, 1, 0), "Modulo by zero error" },
		{ "ivector div int", VO::OP_DIVIDE, Vector4i(1, 1, 1, 1), 0, "Division by zero error" },
		{ "ivector mod int", VO::OP_MODULE, Vector2i(1, 1), 0, "Modulo by zero error" },
		{ "low 32 bits are zero", VO::OP_DIVIDE, Vector2i(1, 1), int64_t(4294967296), "Division by zero error" },
		{ "ivector div float zero", VO::OP_DIVIDE, Vector2i(4, 6), 0.0, "Division by zero error" },
		{ "ivector div negative float zero", VO::OP_DIVIDE, Vector3i(4, 6, 8), -0.0, "Division by zero error" },
	};
	ErrorCapture capture;
	for (const OpCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool valid = true;
		const Variant r = eval(c.op, c.a, c.b, valid);
		EXPECT_FALSE(valid);
		EXPECT_EQ(r.get_type(), Variant::STRING);
		EXPECT_EQ(r, c.expected);

		// The validated and pointer forms do not test; they must still not trap.
		validated(c.op, c.a, c.b);
		pointer(c.op, c.a, c.b);
	}
	EXPECT_TRUE(capture.empty()); // The message goes to the caller, not the reporter.
}

TEST_F(VariantOp, UncheckedIntegerDivisionGivesZeroAndWrapsOverflow) {
	EXPECT_EQ(validated(VO::OP_DIVIDE, 7, 0), Variant(0));
	EXPECT_EQ(pointer(VO::OP_MODULE, 7, 0), Variant(0));
	EXPECT_EQ(validated(VO::OP_DIVIDE, Vector2i(4, 4), Vector2i(2, 0)), Variant(Vector2i(2, 0)));
	// The most negative value divided by -1 overflows: it wraps to itself, the remainder is 0.
	bool valid = false;
	EXPECT_EQ(eval(VO::OP_DIVIDE, INT64_MIN, -1, valid), Variant(INT64_MIN));
	EXPECT_EQ(eval(VO::OP_MODULE, INT64_MIN, -1, valid), Variant(0));
	EXPECT_EQ(eval(VO::OP_DIVIDE, Vector2i(INT32_MIN, 4), -1, valid), Variant(Vector2i(INT32_MIN, -4)));
	EXPECT_EQ(eval(VO::OP_MODULE, Vector2i(INT32_MIN, 4), Vector2i(-1, 3), valid), Variant(Vector2i(0, 1)));
	// A float divisor gives infinities in the unchecked forms.
	const Vector2 inf = pointer(VO::OP_DIVIDE, Vector2i(1, -1), 0.0);
	EXPECT_EQ(inf.x, std::numeric_limits<float>::infinity());
	EXPECT_EQ(inf.y, -std::numeric_limits<float>::infinity());
}

/* Formatting. */

TEST_F(VariantOp, FormattingErrorsPerForm) {
	const char *text = "not all arguments converted during string formatting";
	struct Case {
		Variant format, values;
	};
	const Case cases[] = {
		{ "abc", 5 },
		{ StringName("abc"), 5 },
		{ "%s", Array({ 1, 2 }) }, // An array supplies the values: one too many.
	};
	for (const Case &c : cases) {
		bool valid = true;
		EXPECT_EQ(eval(VO::OP_MODULE, c.format, c.values, valid), Variant(text));
		EXPECT_FALSE(valid);

		ErrorCapture capture;
		EXPECT_EQ(validated(VO::OP_MODULE, c.format, c.values), Variant(String(c.format)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, std::string("String formatting error: ") + text + ".");

		EXPECT_EQ(pointer(VO::OP_MODULE, c.format, c.values), Variant(text));
	}
}

TEST_F(VariantOp, FormattingTakesNonArraysAsOneValue) {
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(2);
	bool valid = false;
	EXPECT_EQ(eval(VO::OP_MODULE, "[%s]", ints, valid), Variant(String("[") + Variant(ints).stringify() + "]"));
	EXPECT_TRUE(valid);
	Dictionary d;
	d[1] = 2;
	EXPECT_EQ(eval(VO::OP_MODULE, "%s", d, valid), Variant(Variant(d).stringify()));
	EXPECT_TRUE(valid);
}

/* Arrays. */

TEST_F(VariantOp, ArrayConcatenationKeepsSharedTyping) {
	const Array typed_a = typed_int_array({ 1 });
	const Array typed_b = typed_int_array({ 2 });
	const Array untyped = { 3 };
	bool valid = false;

	const Array both = eval(VO::OP_ADD, typed_a, typed_b, valid);
	ASSERT_TRUE(valid);
	EXPECT_TRUE(both.is_typed());
	EXPECT_EQ(both.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(both, Array({ 1, 2 }));

	const Array mixed = eval(VO::OP_ADD, typed_a, untyped, valid);
	EXPECT_FALSE(mixed.is_typed());
	EXPECT_EQ(mixed, Array({ 1, 3 }));

	const Array mixed2 = eval(VO::OP_ADD, untyped, typed_a, valid);
	EXPECT_FALSE(mixed2.is_typed());

	// The operands are left as they were.
	EXPECT_EQ(typed_a.size(), 1);
	EXPECT_EQ(untyped.size(), 1);
}

TEST_F(VariantOp, ValidatedArrayConcatenationDoesNotWriteThroughASharedResult) {
	Array shared = { 9 };
	Variant ret = shared; // The result shares its record with another holder.
	Variant a = Array({ 1 });
	Variant b = Array({ 2 });
	VO::get_validated_operator_evaluator(VO::OP_ADD, Variant::ARRAY, Variant::ARRAY)(&a, &b, &ret);
	EXPECT_EQ(ret, Variant(Array({ 1, 2 })));
	EXPECT_EQ(shared, Array({ 9 }));
}

/* The validated form writes in place. */

TEST_F(VariantOp, ValidatedFormWritesIntoExistingStorage) {
	Variant ret = Transform2D();
	const Transform2D *storage = VariantInternal::get_transform2d(&ret);
	Variant a = Transform2D(1, 0, 0, 1, 5, 6);
	Variant b = 2;
	VO::get_validated_operator_evaluator(VO::OP_MULTIPLY, Variant::TRANSFORM2D, Variant::INT)(&a, &b, &ret);
	EXPECT_EQ(VariantInternal::get_transform2d(&ret), storage);
	EXPECT_EQ(Transform2D(ret), Transform2D(2, 0, 0, 2, 10, 12));

	Variant flag = false;
	Variant x = 1;
	Variant y = 1.0;
	VO::get_validated_operator_evaluator(VO::OP_EQUAL, Variant::INT, Variant::FLOAT)(&x, &y, &flag);
	EXPECT_EQ(flag, Variant(true));
}

TEST_F(VariantOp, ValidatedIntegerVectorDivisionSetsTheResultType) {
	Variant a = Vector3i(6, 8, 10);
	Variant b = Vector3i(2, 4, 5);
	Variant ret = "something else";
	VO::get_validated_operator_evaluator(VO::OP_DIVIDE, Variant::VECTOR3I, Variant::VECTOR3I)(&a, &b, &ret);
	EXPECT_EQ(ret, Variant(Vector3i(3, 2, 2)));
	Variant m;
	VO::get_validated_operator_evaluator(VO::OP_MODULE, Variant::VECTOR3I, Variant::VECTOR3I)(&a, &b, &m);
	EXPECT_EQ(m, Variant(Vector3i(0, 0, 0)));
}

/* Objects. */

TEST_F(VariantOp, FreedObjectsBehaveAsNull) {
	Object *obj = memnew(Object);
	const Variant live = obj;
	bool valid = false;

	EXPECT_EQ(eval(VO::OP_EQUAL, live, Variant(), valid), Variant(false));
	EXPECT_EQ(eval(VO::OP_NOT_EQUAL, Variant(), live, valid), Variant(true));
	EXPECT_EQ(eval(VO::OP_EQUAL, live, live, valid), Variant(true));
	EXPECT_EQ(eval(VO::OP_NOT, live, Variant(), valid), Variant(false));
	EXPECT_EQ(eval(VO::OP_AND, live, true, valid), Variant(true));
	EXPECT_TRUE((live).booleanize());

	Object *other = memnew(Object);
	const Variant other_live = other;
	EXPECT_EQ(eval(VO::OP_EQUAL, live, other_live, valid), Variant(false));

	memdelete(obj);
	memdelete(other);

	EXPECT_EQ(eval(VO::OP_EQUAL, live, Variant(), valid), Variant(true));
	EXPECT_TRUE(valid);
	EXPECT_EQ(eval(VO::OP_EQUAL, Variant(), live, valid), Variant(true));
	EXPECT_EQ(validated(VO::OP_EQUAL, live, Variant()), Variant(true));
	// Two references to freed objects are equal.
	EXPECT_EQ(eval(VO::OP_EQUAL, live, other_live, valid), Variant(true));
	EXPECT_EQ(eval(VO::OP_NOT, live, Variant(), valid), Variant(true));
	EXPECT_EQ(eval(VO::OP_OR, live, Variant(), valid), Variant(false));
	EXPECT_EQ(validated(VO::OP_XOR, live, true), Variant(true));
	EXPECT_FALSE((live).booleanize());

	// Formatting resolves the object first: a freed one is passed as a null object.
	bool valid_null = false;
	EXPECT_EQ(eval(VO::OP_MODULE, "%s", live, valid), eval(VO::OP_MODULE, "%s", Variant((Object *)nullptr), valid_null));
	EXPECT_TRUE(valid);
}

TEST_F(VariantOp, PointerFormTakesRawObjectPointers) {
	Object *obj = memnew(Object);
	VO::PtrOperatorEvaluator eq_nil = VO::get_ptr_operator_evaluator(VO::OP_EQUAL, Variant::OBJECT, Variant::NIL);
	VO::PtrOperatorEvaluator truth = VO::get_ptr_operator_evaluator(VO::OP_OR, Variant::OBJECT, Variant::NIL);
	bool result = true;
	Object *null_object = nullptr;
	eq_nil(&obj, nullptr, &result);
	EXPECT_FALSE(result);
	eq_nil(&null_object, nullptr, &result);
	EXPECT_TRUE(result);
	// A null outer pointer counts as a null object.
	eq_nil(nullptr, nullptr, &result);
	EXPECT_TRUE(result);
	truth(&obj, nullptr, &result);
	EXPECT_TRUE(result);
	truth(nullptr, nullptr, &result);
	EXPECT_FALSE(result);
	// A null object has no properties.
	VO::PtrOperatorEvaluator in_object = VO::get_ptr_operator_evaluator(VO::OP_IN, Variant::STRING, Variant::OBJECT);
	const String name = "script";
	result = true;
	in_object(&name, &null_object, &result);
	EXPECT_FALSE(result);
	in_object(&name, &obj, &result);
	EXPECT_TRUE(result);
	memdelete(obj);
}

TEST_F(VariantOp, PropertyNameInObject) {
	Object *obj = memnew(Object);
	obj->set_meta("colour", 1);
	const Variant v = obj;
	struct Case {
		Variant name;
		bool expected;
	};
	const Case cases[] = {
		{ "script", true },
		{ StringName("script"), true },
		{ "nope", false },
	};
	for (const Case &c : cases) {
		bool valid = false;
		EXPECT_EQ(eval(VO::OP_IN, c.name, v, valid), Variant(c.expected));
		EXPECT_TRUE(valid);
		EXPECT_EQ(validated(VO::OP_IN, c.name, v), Variant(c.expected));
		EXPECT_EQ(pointer(VO::OP_IN, c.name, v), Variant(c.expected));
	}
	memdelete(obj);

	bool valid = true;
	EXPECT_EQ(eval(VO::OP_IN, "script", v, valid), Variant("Invalid base object for 'in'"));
	EXPECT_FALSE(valid);

	ErrorCapture capture;
	Variant name = "script";
	Variant ret = true;
	VO::get_validated_operator_evaluator(VO::OP_IN, Variant::STRING, Variant::OBJECT)(&name, &v, &ret);
	EXPECT_EQ(ret, Variant(false));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Invalid base object for 'in'.");
}

/* Containment and truth through Variant. */

TEST_F(VariantOp, InAndBooleanize) {
	bool valid = false;
	EXPECT_TRUE(Variant(Array({ 1 })).in(1, &valid));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(Variant(Array({ 1 })).in(2, &valid));
	EXPECT_TRUE(valid);
	valid = true;
	EXPECT_FALSE(Variant(5).in(1, &valid));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant(5).in(1)); // The flag is optional.

	const Variant falsy[] = { String(), 0, 0.0, Variant(), Array(), Vector2() };
	for (const Variant &v : falsy) {
		EXPECT_FALSE((v).booleanize()) << u8(v.stringify());
	}
	const Variant truthy[] = { "a", -1, DNAN, true, Vector2(0, 1) };
	for (const Variant &v : truthy) {
		EXPECT_TRUE((v).booleanize()) << u8(v.stringify());
	}
}

TEST_F(VariantOp, EveryEntryRunsOnDefaultValues) {
	// Each registered cell, in all three forms, on default operands: no crash, and the
	// result keeps the cell's type when the Variant form succeeds.
	ErrorCapture capture;
	for (int op = 0; op < VO::OP_MAX; op++) {
		for (int a = 0; a < Variant::VARIANT_MAX; a++) {
			for (int b = 0; b < Variant::VARIANT_MAX; b++) {
				const Variant::Type ret_type = VO::get_operator_return_type(VO::Operator(op), Variant::Type(a), Variant::Type(b));
				if (ret_type == Variant::NIL) {
					continue;
				}
				SCOPED_TRACE(testing::Message() << op << " " << a << " " << b);
				const Variant left = make_result(Variant::Type(a));
				const Variant right = make_result(Variant::Type(b));
				bool valid = false;
				const Variant r = eval(VO::Operator(op), left, right, valid);
				EXPECT_EQ(r.get_type(), valid ? ret_type : Variant::STRING);
				EXPECT_EQ(validated(VO::Operator(op), left, right).get_type(), ret_type);
				EXPECT_EQ(pointer(VO::Operator(op), left, right).get_type(), ret_type);
			}
		}
	}
	// The only reports come from the validated forms that know a failure: an empty format
	// with a value left over, and a null object on the right of 'in'.
	EXPECT_FALSE(capture.empty());
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Method/function failed.");
		EXPECT_TRUE(e.message == "String formatting error: not all arguments converted during string formatting." || e.message == "Invalid base object for 'in'.") << e.message;
	}
}

TEST_F(VariantOp, VariantFormResultMayAliasAnOperandAndIsNeverWrittenThroughSharing) {
	bool valid = false;
	Variant x = 2;
	VO::evaluate(VO::OP_ADD, x, x, x, valid);
	EXPECT_EQ(x, Variant(4));
	Variant s = "ab";
	VO::evaluate(VO::OP_ADD, s, Variant("c"), s, valid);
	EXPECT_EQ(s, Variant("abc"));

	// A packed-array result shared with another holder gets a new value of its own.
	PackedInt32Array ints;
	ints.push_back(1);
	const Variant shared_packed = ints;
	Variant ret = shared_packed;
	VO::evaluate(VO::OP_ADD, Variant(ints), Variant(ints), ret, valid);
	EXPECT_EQ(PackedInt32Array(ret).size(), 2);
	EXPECT_EQ(PackedInt32Array(shared_packed).size(), 1);

	const Variant shared_array = Array({ 9 });
	ret = shared_array;
	VO::evaluate(VO::OP_ADD, Variant(Array({ 1 })), Variant(Array({ 2 })), ret, valid);
	EXPECT_EQ(ret, Variant(Array({ 1, 2 })));
	EXPECT_EQ(shared_array, Variant(Array({ 9 })));

	// A pooled result of the same type is reused; of another type it is replaced.
	Variant t = Transform2D();
	VO::evaluate(VO::OP_MULTIPLY, Variant(Transform2D(1, 0, 0, 1, 1, 1)), Variant(3), t, valid);
	EXPECT_EQ(t, Variant(Transform2D(3, 0, 0, 3, 3, 3)));
	Variant other = "text";
	VO::evaluate(VO::OP_MULTIPLY, Variant(Transform2D()), Variant(2.0), other, valid);
	EXPECT_EQ(other, Variant(Transform2D(2, 0, 0, 2, 0, 0)));
}
