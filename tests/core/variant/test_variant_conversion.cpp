#include "core/object/object.h"
#include "core/variant/type_info.h"
#include "core/variant/variant.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

class VariantConversion : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
};

// Answers "get_rid" by name, as resource-owning objects do.
class RidOwner : public Object {
public:
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (p_method == StringName("get_rid")) {
			r_error.error = Callable::CallError::CALL_OK;
			return ::RID::from_uint64(4242);
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

} // namespace

TEST_F(VariantConversion, ConvertibilityTables) {
	using V = Variant;
	struct Case {
		V::Type from;
		V::Type to;
		bool loose;
		bool strict;
	};
	const Case cases[] = {
		{ V::NIL, V::OBJECT, true, true },
		{ V::NIL, V::STRING, false, false },
		{ V::INT, V::NIL, true, true },
		{ V::OBJECT, V::NIL, true, true },
		{ V::OBJECT, V::STRING, false, false },
		{ V::DICTIONARY, V::STRING, true, false },
		{ V::INT, V::STRING, true, false },
		{ V::STRING_NAME, V::STRING, true, true },
		{ V::NODE_PATH, V::STRING, true, true },
		{ V::STRING, V::INT, true, false },
		{ V::FLOAT, V::INT, true, true },
		{ V::BOOL, V::FLOAT, true, true },
		{ V::STRING, V::BOOL, true, false },
		{ V::BASIS, V::PROJECTION, false, false },
		{ V::TRANSFORM3D, V::PROJECTION, true, true },
		{ V::PROJECTION, V::TRANSFORM3D, true, true },
		{ V::QUATERNION, V::TRANSFORM3D, true, true },
		{ V::TRANSFORM3D, V::TRANSFORM2D, true, true },
		{ V::BASIS, V::QUATERNION, true, true },
		{ V::VECTOR2, V::VECTOR3, false, false },
		{ V::VECTOR4I, V::VECTOR4, true, true },
		{ V::INT, V::COLOR, true, true },
		{ V::STRING, V::COLOR, true, true },
		{ V::FLOAT, V::COLOR, false, false },
		{ V::OBJECT, V::RID, true, true },
		{ V::STRING, V::STRING_NAME, true, true },
		{ V::STRING, V::NODE_PATH, true, true },
		{ V::INT, V::OBJECT, false, false },
		{ V::CALLABLE, V::SIGNAL, false, false },
		{ V::PACKED_COLOR_ARRAY, V::ARRAY, true, true },
		{ V::ARRAY, V::PACKED_BYTE_ARRAY, true, true },
		{ V::PACKED_INT32_ARRAY, V::PACKED_BYTE_ARRAY, false, false },
		{ V::PLANE, V::AABB, false, false },
		{ V::INT, V::VARIANT_MAX, false, false },
		{ V::INT, (V::Type)100, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(V::get_type_name(c.from) + " -> " + V::get_type_name(c.to)));
		EXPECT_EQ(V::can_convert(c.from, c.to), c.loose);
		EXPECT_EQ(V::can_convert_strict(c.from, c.to), c.strict);
	}
	// Every type converts to itself and to Nil.
	for (int i = 0; i < V::VARIANT_MAX; i++) {
		EXPECT_TRUE(V::can_convert((V::Type)i, (V::Type)i));
		EXPECT_TRUE(V::can_convert_strict((V::Type)i, V::NIL));
	}
}

TEST_F(VariantConversion, NumbersFromEveryNumericSource) {
	struct Case {
		const char *label;
		Variant value;
		int64_t as_int;
		double as_double;
	};
	const Case cases[] = {
		{ "text 12.9", Variant("12.9"), 12, 12.9 },
		{ "text -5", Variant("-5"), -5, -5.0 },
		{ "text without digits", Variant("abc"), 0, 0.0 },
		{ "empty text", Variant(""), 0, 0.0 },
		{ "float -2.7", Variant(-2.7), -2, -2.7 },
		{ "true", Variant(true), 1, 1.0 },
		{ "false", Variant(false), 0, 0.0 },
		{ "int", Variant(int64_t(-9)), -9, -9.0 },
		{ "vector", Variant(Vector2(3, 4)), 0, 0.0 },
		{ "nil", Variant(), 0, 0.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ((int64_t)c.value, c.as_int);
		EXPECT_DOUBLE_EQ((double)c.value, c.as_double);
		EXPECT_EQ((int32_t)c.value, (int32_t)c.as_int);
	}
	EXPECT_FLOAT_EQ((float)Variant("12.9"), 12.9f);
}

TEST_F(VariantConversion, NarrowIntegersKeepLowBits) {
	const Variant big = int64_t(0x100000005LL);
	EXPECT_EQ((int32_t)big, 5);
	EXPECT_EQ((uint32_t)big, 5u);
	EXPECT_EQ((int16_t)Variant(70000), (int16_t)(70000 & 0xFFFF));
	EXPECT_EQ((uint8_t)Variant(511), 255);
	EXPECT_EQ((int8_t)Variant(-129), 127);
	EXPECT_EQ((char32_t)Variant(0x41), U'A');
	EXPECT_EQ((uint64_t)Variant(int64_t(-1)), std::numeric_limits<uint64_t>::max());
	// Floats from 2^63 up convert correctly to unsigned.
	EXPECT_EQ((uint64_t)Variant(1.8e19), 18000000000000000000ULL);
	EXPECT_EQ((uint32_t)Variant(4294967295.0), 4294967295u);
}

TEST_F(VariantConversion, OutOfRangeFloatsGiveTheProcessorsValue) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ((int64_t)Variant(1e300), INT64_MIN);
	EXPECT_EQ((int64_t)Variant(nan), INT64_MIN);
	EXPECT_EQ((int32_t)Variant(1e10), INT32_MIN);
	EXPECT_EQ((Vector2i)Variant(Vector2(1e20f, -3.5f)), Vector2i(INT32_MIN, -3));
}

TEST_F(VariantConversion, StringOverflowReportsAndSaturates) {
	ErrorCapture capture;
	const Variant digits = "123456789012345678901234567890";
	EXPECT_EQ((int64_t)digits, INT64_MAX);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Cannot represent 123456789012345678901234567890 as a 64-bit signed integer, since the value is too large.");
}

TEST_F(VariantConversion, Colors) {
	EXPECT_TRUE((Color)Variant(int64_t(0xFF0000FF)) == Color(1, 0, 0, 1));
	EXPECT_TRUE((Color)Variant("#ff0000") == Color(1, 0, 0, 1));
	EXPECT_TRUE((Color)Variant("red") == Color(1, 0, 0, 1));
	EXPECT_TRUE((Color)Variant(1.5) == Color(0, 0, 0, 1));

	ErrorCapture capture;
	EXPECT_TRUE((Color)Variant("no such colour") == Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Invalid color name: no such colour.");
}

TEST_F(VariantConversion, VectorsAcrossSizesAndKinds) {
	const Variant v3 = Vector3(1.9f, -1.9f, 3);
	EXPECT_EQ((Vector2i)v3, Vector2i(1, -1));
	EXPECT_EQ((Vector4)v3, Vector4(1.9f, -1.9f, 3, 0));
	EXPECT_EQ((Vector3i)v3, Vector3i(1, -1, 3));
	EXPECT_EQ((Vector2)Variant(Vector4i(1, 2, 3, 4)), Vector2(1, 2));
	EXPECT_EQ((Vector3)Variant(Vector2i(5, 6)), Vector3(5, 6, 0));
	EXPECT_EQ((Vector4i)Variant(Vector3i(1, 2, 3)), Vector4i(1, 2, 3, 0));
	EXPECT_EQ((Vector3)Variant("1, 2, 3"), Vector3());
	EXPECT_TRUE((Rect2)Variant(Rect2i(1, 2, 3, 4)) == Rect2(1, 2, 3, 4));
	EXPECT_TRUE((Rect2i)Variant(Rect2(1.9f, -2.5f, 3, 4)) == Rect2i(1, -2, 3, 4));
	EXPECT_TRUE((Plane)Variant(Vector3(1, 2, 3)) == Plane());
	EXPECT_TRUE((::AABB)Variant(1) == ::AABB());
}

TEST_F(VariantConversion, TransformsAndRotations) {
	Transform3D t3;
	t3.basis.rows[0] = Vector3(1, 2, 3);
	t3.basis.rows[1] = Vector3(4, 5, 6);
	t3.basis.rows[2] = Vector3(7, 8, 9);
	t3.origin = Vector3(10, 11, 12);

	const Transform2D t2 = Variant(t3);
	EXPECT_EQ(t2.columns[0], Vector2(1, 4));
	EXPECT_EQ(t2.columns[1], Vector2(2, 5));
	EXPECT_EQ(t2.columns[2], Vector2(10, 11));

	const Transform3D back = Variant(t2);
	EXPECT_EQ(back.basis.rows[0], Vector3(1, 2, 0));
	EXPECT_EQ(back.basis.rows[1], Vector3(4, 5, 0));
	EXPECT_EQ(back.basis.rows[2], Vector3(0, 0, 1));
	EXPECT_EQ(back.origin, Vector3(10, 11, 0));

	EXPECT_TRUE((Transform2D)Variant(5) == Transform2D());
	EXPECT_TRUE((Quaternion)Variant(Vector3()) == Quaternion(0, 0, 0, 1));
	EXPECT_TRUE((Basis)Variant(Quaternion(0, 0, 0, 1)) == Basis());
	EXPECT_TRUE((Quaternion)Variant(Basis()) == Quaternion(0, 0, 0, 1));
	EXPECT_TRUE((Basis)Variant(t3) == t3.basis);
	EXPECT_TRUE((Transform3D)Variant(Basis()) == Transform3D());

	const Projection p = Variant(t3);
	EXPECT_EQ(p.columns[3], Vector4(10, 11, 12, 1));
	EXPECT_TRUE((Transform3D)Variant(p) == t3);
	EXPECT_TRUE((Projection)Variant(Basis()) == Projection());
	EXPECT_TRUE((Projection)Variant("x") == Projection());
}

TEST_F(VariantConversion, NamesAndPaths) {
	const StringName name = Variant("node_name");
	EXPECT_EQ(name, StringName("node_name"));
	EXPECT_TRUE(((StringName)Variant(3)).is_empty());
	const NodePath path = Variant("a/b:c");
	EXPECT_EQ(u8(String(path)), "a/b:c");
	EXPECT_TRUE(((NodePath)Variant(3)).is_empty());
	EXPECT_EQ(u8(Variant(StringName("shown"))), "shown");
}

TEST_F(VariantConversion, ArraysAndPackedArrays) {
	const Variant mixed = { Variant("1"), Variant(2.5), Variant(true) };
	const PackedInt32Array ints = mixed;
	ASSERT_EQ(ints.size(), 3);
	EXPECT_EQ(ints[0], 1);
	EXPECT_EQ(ints[1], 2);
	EXPECT_EQ(ints[2], 1);

	const PackedColorArray colors = Variant(PackedFloat32Array({ 0.5f, 2.0f }));
	ASSERT_EQ(colors.size(), 2);
	EXPECT_TRUE(colors[0] == Color(0, 0, 0, 1));
	EXPECT_TRUE(colors[1] == Color(0, 0, 0, 1));

	const PackedStringArray texts = Variant({ Variant(1), Variant(2.5), Variant("3") });
	ASSERT_EQ(texts.size(), 3);
	EXPECT_EQ(u8(texts[0]), "1");
	EXPECT_EQ(u8(texts[1]), "2.5");
	EXPECT_EQ(u8(texts[2]), "3");

	const Array from_bytes = Variant(PackedByteArray({ 1, 255 }));
	ASSERT_EQ(from_bytes.size(), 2);
	EXPECT_EQ(from_bytes[1].get_type(), Variant::INT);
	EXPECT_EQ((int64_t)from_bytes[1], 255);

	EXPECT_EQ(((PackedVector3Array)Variant(Dictionary())).size(), 0);
	EXPECT_EQ(((PackedByteArray)Variant(7)).size(), 0);
	EXPECT_EQ(((Array)Variant(7)).size(), 0);

	// The same type shares the buffer.
	const PackedFloat64Array doubles = { 1.0, 2.0 };
	const PackedFloat64Array shared = Variant(doubles);
	EXPECT_EQ(shared.ptr(), doubles.ptr());

	// Triangles: five vertices make one triangle.
	PackedVector3Array five;
	for (int i = 0; i < 5; i++) {
		five.push_back(Vector3(i, 0, 0));
	}
	const Vector<Face3> faces = Variant(five);
	ASSERT_EQ(faces.size(), 1);
	EXPECT_EQ(faces[0].vertex[2], Vector3(2, 0, 0));

	const Vector<StringName> names = Variant(PackedStringArray({ "a", "b" }));
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[1], StringName("b"));

	const Vector<::RID> rids = Variant({ Variant(::RID::from_uint64(5)), Variant(3) });
	ASSERT_EQ(rids.size(), 2);
	EXPECT_EQ(rids[0].get_id(), 5u);
	EXPECT_EQ(rids[1].get_id(), 0u);

	const Vector<Variant> values = Variant(PackedInt64Array({ 8 }));
	ASSERT_EQ(values.size(), 1);
	EXPECT_EQ((int64_t)values[0], 8);
}

TEST_F(VariantConversion, ObjectsAndIdentifiers) {
	EXPECT_EQ((uint64_t)(ObjectID)Variant(int64_t(77)), 77u);
	EXPECT_TRUE(((ObjectID)Variant("77")).is_null());

	RidOwner *owner = memnew(RidOwner);
	const Variant with_rid = owner;
	EXPECT_EQ(((::RID)with_rid).get_id(), 4242u);
	EXPECT_EQ((ObjectID)with_rid, owner->get_instance_id());

	Object *plain = memnew(Object);
	const Variant without_rid = plain;
	EXPECT_FALSE(((::RID)without_rid).is_valid());
	memdelete(plain);
	EXPECT_FALSE(((::RID)without_rid).is_valid());
	memdelete(owner);
	EXPECT_FALSE(((::RID)with_rid).is_valid());

	EXPECT_EQ(((::RID)Variant(::RID::from_uint64(9))).get_id(), 9u);
	EXPECT_EQ((Object *)Variant(5), nullptr);
	EXPECT_TRUE(((Callable)Variant(5)).is_null());
	EXPECT_TRUE(((Dictionary)Variant(5)).is_empty());
}

TEST_F(VariantConversion, TypeInfoRecords) {
	struct Case {
		const char *label;
		PropertyInfo info;
		Variant::Type type;
		const char *class_name;
		int hint;
		const char *hint_string;
		uint32_t usage;
	};
	const Case cases[] = {
		{ "enum", type_property_info<EulerOrder>(), Variant::INT, "EulerOrder", PROPERTY_HINT_NONE, "", 65542 },
		{ "global enum", type_property_info<ClockDirection>(), Variant::INT, "ClockDirection", PROPERTY_HINT_NONE, "", 65542 },
		{ "void pointer", type_property_info<const void *>(), Variant::INT, "", PROPERTY_HINT_INT_IS_POINTER, "void", 6 },
		{ "array of objects", type_property_info<TypedArray<Object>>(), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "Object", 6 },
		{ "array of ints", type_property_info<TypedArray<int64_t>>(), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "int", 6 },
		{ "array of packed strings", type_property_info<TypedArray<PackedStringArray>>(), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "PackedStringArray", 6 },
		{ "array of dictionaries", type_property_info<TypedArray<Dictionary>>(), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "Dictionary", 6 },
		{ "projection", type_property_info<Projection>(), Variant::PROJECTION, "", PROPERTY_HINT_NONE, "", 6 },
		{ "string name", type_property_info<const StringName &>(), Variant::STRING_NAME, "", PROPERTY_HINT_NONE, "", 6 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(c.info.type, c.type);
		EXPECT_TRUE(c.info.name.is_empty());
		EXPECT_EQ(u8(String(c.info.class_name)), c.class_name);
		EXPECT_EQ((int)c.info.hint, c.hint);
		EXPECT_EQ(u8(c.info.hint_string), c.hint_string);
		EXPECT_EQ(c.info.usage, c.usage);
	}
}

TEST_F(VariantConversion, QualifiedEnumNames) {
	const char *const cases[][2] = {
		{ "EulerOrder", "EulerOrder" },
		{ "A::B", "A.B" },
		{ "N::A::B", "A.B" },
		{ "A::::B", "A.B" },
		{ "X::N::A::B", "A.B" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(_enum_qualified_name_to_class_info_name(c[0])), c[1]);
	}
}
