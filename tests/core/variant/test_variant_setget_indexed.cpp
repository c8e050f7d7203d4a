#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

// Indexed access: element types, index rules (unsigned for fixed-size types, from the
// end for containers), value conversions and refusals, and the two result flags.

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

struct IndexedTypeInfo {
	Variant::Type type;
	Variant::Type element;
	uint32_t usage;
};

const IndexedTypeInfo indexed_types[] = {
	{ Variant::STRING, Variant::STRING, 6 },
	{ Variant::VECTOR2, Variant::FLOAT, 6 },
	{ Variant::VECTOR2I, Variant::INT, 6 },
	{ Variant::VECTOR3, Variant::FLOAT, 6 },
	{ Variant::VECTOR3I, Variant::INT, 6 },
	{ Variant::TRANSFORM2D, Variant::VECTOR2, 6 },
	{ Variant::VECTOR4, Variant::FLOAT, 6 },
	{ Variant::VECTOR4I, Variant::INT, 6 },
	{ Variant::QUATERNION, Variant::FLOAT, 6 },
	{ Variant::BASIS, Variant::VECTOR3, 6 },
	{ Variant::PROJECTION, Variant::VECTOR4, 6 },
	{ Variant::COLOR, Variant::FLOAT, 6 },
	{ Variant::DICTIONARY, Variant::NIL, 6 },
	{ Variant::ARRAY, Variant::NIL, PROPERTY_USAGE_NIL_IS_VARIANT },
	{ Variant::PACKED_BYTE_ARRAY, Variant::INT, 6 },
	{ Variant::PACKED_INT32_ARRAY, Variant::INT, 6 },
	{ Variant::PACKED_INT64_ARRAY, Variant::INT, 6 },
	{ Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT, 6 },
	{ Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT, 6 },
	{ Variant::PACKED_STRING_ARRAY, Variant::STRING, 6 },
	{ Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2, 6 },
	{ Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3, 6 },
	{ Variant::PACKED_COLOR_ARRAY, Variant::COLOR, 6 },
	{ Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4, 6 },
};

struct Outcome {
	Variant value;
	bool valid;
	bool oob;
};

Outcome get_at(const Variant &p_base, int64_t p_index) {
	bool valid = true, oob = true;
	Variant value = p_base.get_indexed(p_index, valid, oob);
	return { value, valid, oob };
}

// Writes and reports the flags; the base is changed in place.
Outcome set_at(Variant &r_base, int64_t p_index, const Variant &p_value) {
	bool valid = true, oob = true;
	r_base.set_indexed(p_index, p_value, valid, oob);
	return { Variant(), valid, oob };
}

} // namespace

TEST(VariantSetGetIndexed, TableHoldsTheTwentyFourIndexableTypes) {
	int count = 0;
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const Variant::Type type = (Variant::Type)t;
		const IndexedTypeInfo *info = nullptr;
		for (const IndexedTypeInfo &i : indexed_types) {
			if (i.type == type) {
				info = &i;
			}
		}
		SCOPED_TRACE(utf8(Variant::get_type_name(type)));
		EXPECT_EQ(Variant::has_indexing(type), info != nullptr);
		EXPECT_EQ(Variant::get_indexed_element_type(type), info ? info->element : Variant::NIL);
		EXPECT_EQ(Variant::get_indexed_element_usage(type), info ? info->usage : 6u);
		EXPECT_EQ(Variant::get_member_validated_indexed_setter(type) != nullptr, info != nullptr);
		EXPECT_EQ(Variant::get_member_validated_indexed_getter(type) != nullptr, info != nullptr);
		EXPECT_EQ(Variant::get_member_ptr_indexed_setter(type) != nullptr, info != nullptr);
		EXPECT_EQ(Variant::get_member_ptr_indexed_getter(type) != nullptr, info != nullptr);
		count += info != nullptr;
	}
	EXPECT_EQ(count, 24);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::ARRAY), 131072u);
	EXPECT_EQ(Variant::get_indexed_element_usage(Variant::RECT2), 6u);
	EXPECT_EQ(Variant::get_indexed_element_type(Variant::RECT2), Variant::NIL);
}

TEST(VariantSetGetIndexed, BadTypeNumberIsAnIndexErrorWithTheFallback) {
	const Variant::Type bad = (Variant::Type)39;
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_indexing(bad));
	EXPECT_EQ(Variant::get_indexed_element_type(bad), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_indexed_element_usage(bad), 6u);
	EXPECT_EQ(Variant::get_member_validated_indexed_setter(bad), nullptr);
	EXPECT_EQ(Variant::get_member_validated_indexed_getter(bad), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_indexed_setter(bad), nullptr);
	EXPECT_EQ(Variant::get_member_ptr_indexed_getter(bad), nullptr);
	ASSERT_EQ(capture.count(), 7u);
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	}
}

TEST(VariantSetGetIndexed, ReadsWithEveryIndexRule) {
	PackedInt32Array ints;
	ints.push_back(10);
	ints.push_back(20);
	ints.push_back(30);
	PackedByteArray bytes;
	bytes.push_back(200);
	Array array;
	array.push_back("a");
	array.push_back(2);
	PackedStringArray strings;
	strings.push_back("s");
	Dictionary dict;
	dict[-3] = "minus three";
	dict[1] = "one";

	struct Case {
		Variant base;
		int64_t index;
		Variant expected; // Nil: out of bounds.
	};
	const Case cases[] = {
		{ Vector3(1, 2, 3), 2, 3.0 },
		{ Vector3(1, 2, 3), -1, Variant() }, // Fixed-size: negative is out of bounds.
		{ Vector3(1, 2, 3), 3, Variant() },
		{ Vector2i(5, 6), 1, int64_t(6) },
		{ Vector4i(1, 2, 3, 4), 4, Variant() },
		{ Quaternion(1, 2, 3, 4), 3, 4.0 },
		{ Color(0.5, 0.25, 0, 1), 1, 0.25 },
		{ Color(0.5, 0.25, 0, 1), 4, Variant() },
		{ Transform2D(1, 2, 3, 4, 5, 6), 2, Vector2(5, 6) },
		{ Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), 0, Vector3(1, 4, 7) }, // Columns.
		{ Basis(), 3, Variant() },
		{ Projection(), 3, Vector4(0, 0, 0, 1) },
		{ String("abc"), -1, String("c") }, // From the end.
		{ String("abc"), 0, String("a") },
		{ String("abc"), -4, Variant() },
		{ String("abc"), 3, Variant() },
		{ String(), 0, Variant() },
		{ ints, -1, int64_t(30) },
		{ ints, -3, int64_t(10) },
		{ ints, -4, Variant() },
		{ ints, 3, Variant() },
		{ bytes, 0, int64_t(200) }, // Bytes read as 0..255.
		{ array, -1, int64_t(2) },
		{ array, -2, String("a") },
		{ array, 2, Variant() },
		{ strings, 0, String("s") },
		{ dict, -3, String("minus three") }, // An integer key, not a position.
		{ dict, 0, Variant() },
		{ Rect2(), 0, Variant() }, // No indexing at all.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "[" + std::to_string(c.index) + "]");
		const Outcome out = get_at(c.base, c.index);
		if (c.expected.get_type() == Variant::NIL) {
			EXPECT_FALSE(out.valid);
			EXPECT_EQ(out.oob, Variant::has_indexing(c.base.get_type()));
			EXPECT_EQ(out.value.get_type(), Variant::NIL);
		} else {
			EXPECT_TRUE(out.valid);
			EXPECT_FALSE(out.oob);
			EXPECT_EQ(out.value.get_type(), c.expected.get_type());
			EXPECT_EQ(out.value, c.expected);
		}
	}
}

TEST(VariantSetGetIndexed, FixedSizeWritesConvertOrRefuse) {
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
		Variant after;
	};
	const Case cases[] = {
		{ Vector2(1, 2), 1, int64_t(7), true, false, Vector2(1, 7) },
		{ Vector2(1, 2), 0, 0.5, true, false, Vector2(0.5, 2) },
		{ Vector2(1, 2), 1, String("7"), false, false, Vector2(1, 2) },
		{ Vector2(1, 2), 2, String("7"), false, true, Vector2(1, 2) }, // Index tested first.
		{ Vector2(1, 2), -1, 1.0, false, true, Vector2(1, 2) },
		{ Vector3i(1, 2, 3), 2, 9.9, true, false, Vector3i(1, 2, 9) },
		{ Vector3i(1, 2, 3), 0, -9.9, true, false, Vector3i(-9, 2, 3) },
		{ Vector3i(1, 2, 3), 1, int64_t(0x100000004LL), true, false, Vector3i(1, 4, 3) },
		{ Vector4i(), 0, Vector2(), false, false, Vector4i() },
		{ Color(0, 0, 0, 1), 3, int64_t(0), true, false, Color(0, 0, 0, 0) },
		{ Quaternion(), 4, 1.0, false, true, Quaternion() },
		// Matrices: the value type is tested before the index.
		{ Transform2D(), 0, int64_t(1), false, false, Transform2D() },
		{ Transform2D(), 5, int64_t(1), false, false, Transform2D() },
		{ Transform2D(), 5, Vector2(1, 1), false, true, Transform2D() },
		{ Transform2D(), 2, Vector2(8, 9), true, false, Transform2D(1, 0, 0, 1, 8, 9) },
		{ Basis(), 1, Vector3(4, 5, 6), true, false, Basis(1, 4, 0, 0, 5, 0, 0, 6, 1) },
		{ Projection(), 0, Vector4i(), false, false, Projection() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "[" + std::to_string(c.index) + "] = " + utf8(c.value.stringify()));
		Variant base = c.base;
		const Outcome out = set_at(base, c.index, c.value);
		EXPECT_EQ(out.valid, c.valid);
		EXPECT_EQ(out.oob, c.oob);
		EXPECT_EQ(base, c.after);
	}
}

TEST(VariantSetGetIndexed, StringWritesReplaceOrRemoveOneCharacter) {
	struct Case {
		int64_t index;
		Variant value;
		bool valid;
		bool oob;
		const char *after;
	};
	const Case cases[] = {
		{ 1, String(), true, false, "ac" },
		{ 1, String("XYZ"), true, false, "aXc" },
		{ -1, String("Z"), true, false, "abZ" },
		{ 3, String("Z"), false, true, "abc" },
		{ 0, StringName("Z"), false, false, "abc" }, // Only a String is taken.
		{ 9, int64_t(1), false, false, "abc" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		String source = "abc";
		Variant base = source;
		const Outcome out = set_at(base, c.index, c.value);
		EXPECT_EQ(out.valid, c.valid);
		EXPECT_EQ(out.oob, c.oob);
		EXPECT_EQ(base, Variant(String(c.after)));
		EXPECT_EQ(source, String("abc")); // Copy on write: the source string is untouched.
	}
}

TEST(VariantSetGetIndexed, PackedArrayWritesConvertPerElementType) {
	struct Case {
		Variant base;
		Variant value;
		Variant read; // Element 0 afterwards.
	};
	const Case cases[] = {
		{ PackedByteArray({ 1 }), int64_t(300), int64_t(44) },
		{ PackedByteArray({ 1 }), int64_t(-1), int64_t(255) },
		{ PackedByteArray({ 1 }), 258.7, int64_t(2) },
		{ PackedInt32Array({ 1 }), int64_t(0x100000005LL), int64_t(5) },
		{ PackedInt32Array({ 1 }), -2.5, int64_t(-2) },
		{ PackedInt64Array({ 1 }), int64_t(0x100000005LL), int64_t(0x100000005LL) },
		{ PackedInt64Array({ 1 }), 1e30, int64_t(INT64_MIN) }, // Out of range: no undefined cast.
		{ PackedFloat32Array({ 1 }), 0.1, (double)0.1f },
		{ PackedFloat32Array({ 1 }), int64_t(3), 3.0 },
		{ PackedFloat64Array({ 1 }), 0.1, 0.1 },
		{ PackedVector2Array({ Vector2() }), Vector2(1, 2), Vector2(1, 2) },
		{ PackedStringArray({ String("x") }), String("y"), String("y") },
		{ PackedColorArray({ Color() }), Color(1, 0, 0, 1), Color(1, 0, 0, 1) },
		{ PackedVector4Array({ Vector4() }), Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(Variant::get_type_name(c.base.get_type())) + " = " + utf8(c.value.stringify()));
		Variant base = c.base;
		const Variant shared = base; // Shares the packed array: sees the write.
		const Variant separate = c.base.duplicate();
		const Outcome out = set_at(base, 0, c.value);
		EXPECT_TRUE(out.valid);
		EXPECT_FALSE(out.oob);
		const Outcome read = get_at(shared, 0);
		EXPECT_EQ(read.value.get_type(), c.read.get_type());
		EXPECT_EQ(read.value, c.read);
		EXPECT_NE(get_at(separate, 0).value, c.read);
	}

	struct Refusal {
		Variant base;
		int64_t index;
		Variant value;
		bool oob;
	};
	const Refusal refusals[] = {
		{ PackedInt32Array({ 1 }), 0, String("2"), false },
		{ PackedInt32Array({ 1 }), 1, String("2"), true }, // Numeric packed arrays test the index first.
		{ PackedFloat64Array({ 1 }), -2, 1.0, true },
		{ PackedVector3Array({ Vector3() }), 0, Vector3i(), false },
		{ PackedVector3Array({ Vector3() }), 5, Vector3i(), false }, // The others test the value first.
		{ PackedStringArray({ String() }), 1, String(), true },
		{ PackedStringArray({ String() }), 0, StringName("n"), false },
	};
	for (const Refusal &r : refusals) {
		SCOPED_TRACE(utf8(Variant::get_type_name(r.base.get_type())) + "[" + std::to_string(r.index) + "]");
		Variant base = r.base;
		const Outcome out = set_at(base, r.index, r.value);
		EXPECT_FALSE(out.valid);
		EXPECT_EQ(out.oob, r.oob);
		EXPECT_EQ(base, r.base);
	}
}

TEST(VariantSetGetIndexed, ArrayWritesHonourReadOnlyAndTypedArrays) {
	Array array;
	array.push_back(1);
	array.push_back(2);
	Variant base = array;
	Outcome out = set_at(base, -1, "last");
	EXPECT_TRUE(out.valid);
	EXPECT_EQ(array[1], Variant("last"));
	out = set_at(base, 2, 0);
	EXPECT_FALSE(out.valid);
	EXPECT_TRUE(out.oob);

	Array locked = array.duplicate();
	locked.make_read_only();
	Variant locked_base = locked;
	{
		ErrorCapture capture;
		out = set_at(locked_base, 0, 5);
		EXPECT_FALSE(out.valid);
		EXPECT_TRUE(out.oob);
		EXPECT_EQ(locked[0], Variant(1));
		bool oob = false;
		const Variant five = 5;
		Variant::get_member_validated_indexed_setter(Variant::ARRAY)(&locked_base, 0, &five, &oob);
		EXPECT_TRUE(oob);
		EXPECT_EQ(locked[0], Variant(1));
	}

	// A typed array refuses through its own report; the setter still reports success.
	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	Variant typed_base = typed;
	ErrorCapture capture;
	out = set_at(typed_base, 0, "text");
	EXPECT_TRUE(out.valid);
	EXPECT_FALSE(capture.empty());
	EXPECT_EQ(typed[0], Variant(1));
}

TEST(VariantSetGetIndexed, DictionaryIndexIsAnIntegerKey) {
	Dictionary dict;
	Variant base = dict;
	Outcome out = set_at(base, -3, "x");
	EXPECT_TRUE(out.valid);
	EXPECT_FALSE(out.oob);
	EXPECT_EQ(dict.get_valid(-3), Variant("x"));
	EXPECT_EQ(base.get_indexed_size(), 1u);

	Dictionary locked;
	locked.make_read_only();
	Variant locked_base = locked;
	ErrorCapture capture;
	out = set_at(locked_base, 1, "y");
	EXPECT_FALSE(out.valid);
	EXPECT_TRUE(out.oob);
	EXPECT_TRUE(capture.has("Dictionary is in read-only state."));
	EXPECT_EQ(locked.size(), 0);
}

TEST(VariantSetGetIndexed, IndexedSizeCountsElements) {
	struct Case {
		Variant base;
		uint64_t size;
	};
	Array array;
	array.push_back(1);
	array.push_back(2);
	const Case cases[] = {
		{ String("hello"), 5 },
		{ Vector3(), 3 },
		{ Color(), 4 },
		{ Projection(), 4 },
		{ Transform2D(), 3 },
		{ array, 2 },
		{ PackedVector2Array({ Vector2(), Vector2(), Vector2() }), 3 },
		{ Rect2(), 0 },
		{ Variant(), 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(Variant::get_type_name(c.base.get_type())));
		EXPECT_EQ(c.base.get_indexed_size(), c.size);
	}
}

TEST(VariantSetGetIndexed, ValidatedAndPointerAccessorsReadTheSameElements) {
	Variant v = Vector2(1, 2);
	const Variant seven = 7.0;
	bool oob = true;
	Variant::get_member_validated_indexed_setter(Variant::VECTOR2)(&v, 1, &seven, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(v, Variant(Vector2(1, 7)));
	Variant::get_member_validated_indexed_setter(Variant::VECTOR2)(&v, 2, &seven, &oob);
	EXPECT_TRUE(oob);
	Variant result = String("replaced");
	Variant::get_member_validated_indexed_getter(Variant::VECTOR2)(&v, 0, &result, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(result, Variant(1.0));

	PackedByteArray bytes;
	bytes.push_back(0);
	bytes.push_back(255);
	int64_t raw = 0;
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_BYTE_ARRAY)(&bytes, -1, &raw);
	EXPECT_EQ(raw, 255); // Zero-extended.
	const int64_t wide = 0x1FF;
	Variant::get_member_ptr_indexed_setter(Variant::PACKED_BYTE_ARRAY)(&bytes, 0, &wide);
	EXPECT_EQ(bytes[0], 0xFF);

	PackedInt32Array ints;
	ints.push_back(-5);
	Variant::get_member_ptr_indexed_getter(Variant::PACKED_INT32_ARRAY)(&ints, 0, &raw);
	EXPECT_EQ(raw, -5); // Sign-extended.

	Vector3 v3(1, 2, 3);
	double d = 0;
	Variant::get_member_ptr_indexed_getter(Variant::VECTOR3)(&v3, 2, &d);
	EXPECT_EQ(d, 3.0);
	const double half = 0.5;
	Variant::get_member_ptr_indexed_setter(Variant::VECTOR3)(&v3, 0, &half);
	EXPECT_EQ(v3.x, 0.5f);

	Basis basis;
	Vector3 column;
	Variant::get_member_ptr_indexed_getter(Variant::BASIS)(&basis, 2, &column);
	EXPECT_EQ(column, Vector3(0, 0, 1));

	String text = "abc";
	String ch;
	Variant::get_member_ptr_indexed_getter(Variant::STRING)(&text, -2, &ch);
	EXPECT_EQ(ch, String("b"));

	Array array;
	array.push_back(1);
	Variant element;
	Variant::get_member_ptr_indexed_getter(Variant::ARRAY)(&array, -1, &element);
	EXPECT_EQ(element, Variant(1));

	Dictionary dict;
	dict[4] = "four";
	Variant entry = "untouched";
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dict, 5, &entry);
	EXPECT_EQ(entry, Variant("untouched"));
	Variant::get_member_ptr_indexed_getter(Variant::DICTIONARY)(&dict, 4, &entry);
	EXPECT_EQ(entry, Variant("four"));
}

TEST(VariantSetGetIndexed, ValidatedSettersOfContainersApplyTheIndexRule) {
	struct Case {
		Variant base;
		int64_t index;
		Variant value;
		bool oob;
		Variant after;
	};
	Dictionary dict;
	const Case cases[] = {
		{ String("abc"), -1, String("Z"), false, String("abZ") },
		{ String("abc"), 1, String(), false, String("ac") },
		{ String("abc"), 3, String("Z"), true, String("abc") },
		{ PackedInt32Array({ 1, 2 }), -2, int64_t(9), false, PackedInt32Array({ 9, 2 }) },
		{ PackedByteArray({ 1 }), 0, int64_t(511), false, PackedByteArray({ 255 }) },
		{ PackedFloat32Array({ 1 }), 1, 2.0, true, PackedFloat32Array({ 1 }) },
		{ PackedVector2Array({ Vector2() }), -1, Vector2(3, 3), false, PackedVector2Array({ Vector2(3, 3) }) },
		{ PackedVector2Array({ Vector2() }), -2, Vector2(3, 3), true, PackedVector2Array({ Vector2() }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(utf8(c.base.stringify()) + "[" + std::to_string(c.index) + "]");
		Variant base = c.base.duplicate();
		bool oob = !c.oob;
		Variant::get_member_validated_indexed_setter(base.get_type())(&base, c.index, &c.value, &oob);
		EXPECT_EQ(oob, c.oob);
		EXPECT_EQ(base, c.after);
	}

	// A dictionary stores under the integer key and reports whether it is read-only.
	Variant dict_base = dict;
	const Variant value = "v";
	bool oob = true;
	Variant::get_member_validated_indexed_setter(Variant::DICTIONARY)(&dict_base, -7, &value, &oob);
	EXPECT_FALSE(oob);
	EXPECT_EQ(dict.get_valid(-7), Variant("v"));

	String text = "abc";
	const String x = "XYZ";
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&text, 1, &x);
	EXPECT_EQ(text, String("aXc"));
	const String empty;
	Variant::get_member_ptr_indexed_setter(Variant::STRING)(&text, -1, &empty);
	EXPECT_EQ(text, String("aX"));
}
