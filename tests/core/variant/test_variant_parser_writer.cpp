#include "core/variant/variant_parser.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

std::string write(const Variant &p_value, bool p_compatible = true) {
	String out;
	EXPECT_EQ(VariantWriter::write_to_string(p_value, out, nullptr, nullptr, p_compatible), OK);
	return utf8(out);
}

class VariantWriterTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}

	static Variant read(const String &p_text) {
		VariantParser::StreamString stream(p_text);
		Variant value;
		String error;
		int line = 1;
		const Error err = VariantParser::read_variant(&stream, value, error, line);
		EXPECT_EQ(err, OK) << utf8(p_text) << " -> " << utf8(error);
		return value;
	}

	// Writes in both modes and reads back; the value must survive unchanged.
	static void expect_round_trip(const Variant &p_value) {
		for (bool compatible : { true, false }) {
			String text;
			ASSERT_EQ(VariantWriter::write_to_string(p_value, text, nullptr, nullptr, compatible), OK);
			const Variant back = read(text);
			EXPECT_EQ(back.get_type(), p_value.get_type()) << utf8(text);
			EXPECT_TRUE(back.hash_compare(p_value)) << Variant::get_type_name(p_value.get_type()).utf8().get_data() << ": " << utf8(text);
		}
	}
};

/* Numbers */

TEST_F(VariantWriterTest, FloatValues) {
	struct Case {
		double value;
		const char *compatible;
		const char *plain;
	};
	const Case cases[] = {
		{ 0.1, "0.1", "0.1" },
		{ (double)0.1f, "0.1", "0.1" },
		{ 123456789.0, "123456789.0", "123456789.0" },
		{ 1e15, "1e+15", "1e+15" },
		{ 1e-5, "1e-05", "1e-05" },
		{ 1e20, "1e+20", "1e+20" },
		{ 1e100, "1e+100", "1e+100" },
		{ 1.5e-5, "1.5e-05", "1.5e-05" },
		{ 1.0, "1.0", "1.0" },
		{ 0.0, "0.0", "0.0" },
		{ -0.0, "0.0", "0.0" },
		{ 1500.0, "1500.0", "1500.0" },
		{ 12.5, "12.5", "12.5" },
		{ 0.0001, "0.0001", "0.0001" },
		{ -2.5, "-2.5", "-2.5" },
		{ 100000000000000.0, "100000000000000.0", "100000000000000.0" },
		{ std::numeric_limits<double>::infinity(), "inf", "inf" },
		{ -std::numeric_limits<double>::infinity(), "inf_neg", "-inf" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan", "nan" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(write(c.value, true), c.compatible) << c.value;
		EXPECT_EQ(write(c.value, false), c.plain) << c.value;
	}
}

TEST_F(VariantWriterTest, FormatReal) {
	EXPECT_EQ(utf8(VariantWriter::format_real(-0.0, false)), "0");
	EXPECT_EQ(utf8(VariantWriter::format_real(-0.0f, false)), "0");
	EXPECT_EQ(utf8(VariantWriter::format_real(-INFINITY, true)), "inf_neg");
	EXPECT_EQ(utf8(VariantWriter::format_real(-(double)INFINITY, false)), "-inf");
	EXPECT_EQ(utf8(VariantWriter::format_real(0.1f, false)), "0.1");
	EXPECT_EQ(utf8(VariantWriter::format_real(0.1, false)), "0.1");
	EXPECT_EQ(utf8(VariantWriter::format_real((double)0.1f, false)), "0.10000000149011612");
	EXPECT_EQ(utf8(VariantWriter::format_real(1.0f, false)), "1");
}

/* Values by type */

TEST_F(VariantWriterTest, TextByType) {
	Quaternion q;
	Transform2D t2;
	t2.columns[2] = Vector2(5, 6);
	struct Case {
		Variant value;
		const char *text;
	};
	const Case cases[] = {
		{ Variant(), "null" },
		{ true, "true" },
		{ false, "false" },
		{ 42, "42" },
		{ INT64_MIN, "-9223372036854775808" },
		{ String("a\"b\\c\nd\te"), "\"a\\\"b\\\\c\nd\te\"" },
		{ Vector2(1, 2), "Vector2(1, 2)" },
		{ Vector2i(1, -2), "Vector2i(1, -2)" },
		{ Rect2(1, 2, 3, 4.5f), "Rect2(1, 2, 3, 4.5)" },
		{ Rect2i(1, 2, 3, 4), "Rect2i(1, 2, 3, 4)" },
		{ Vector3(0, -0.0f, 1e-5f), "Vector3(0, 0, 1e-05)" },
		{ Vector3i(1, 2, 3), "Vector3i(1, 2, 3)" },
		{ Vector4(1, 2, 3, 0.25f), "Vector4(1, 2, 3, 0.25)" },
		{ Vector4i(1, 2, 3, 4), "Vector4i(1, 2, 3, 4)" },
		{ t2, "Transform2D(1, 0, 0, 1, 5, 6)" },
		{ Plane(Vector3(0, 1, 0), 5), "Plane(0, 1, 0, 5)" },
		{ q, "Quaternion(0, 0, 0, 1)" },
		{ ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)" },
		{ Basis(), "Basis(1, 0, 0, 0, 1, 0, 0, 0, 1)" },
		{ Transform3D(Basis(), Vector3(7, 8, 9)), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9)" },
		{ Projection(), "Projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)" },
		{ Color(1, 0.5f, 0, 1), "Color(1, 0.5, 0, 1)" },
		{ StringName("a\nb\"c'\a\v"), "&\"a\\nb\\\"c\\'\\a\\v\"" },
		{ NodePath("a/b:c"), "NodePath(\"a/b:c\")" },
		{ ::RID(), "RID()" },
		{ ::RID::from_uint64(5), "RID(5)" },
		{ ::RID::from_uint64(UINT64_MAX), "RID(-1)" },
		{ Variant((Object *)nullptr), "null" },
		{ Callable(), "Callable()" },
		{ Signal(), "Signal()" },
		{ Dictionary(), "{}" },
		{ Array(), "[]" },
		{ Array({ 1, "x", Variant() }), "[1, \"x\", null]" },
		{ PackedByteArray(), "PackedByteArray()" },
		{ PackedInt32Array({ 1, -2 }), "PackedInt32Array(1, -2)" },
		{ PackedInt64Array({ INT64_MAX }), "PackedInt64Array(9223372036854775807)" },
		{ PackedFloat32Array({ 1.5f, 0.1f, -INFINITY }), "PackedFloat32Array(1.5, 0.1, inf_neg)" },
		{ PackedFloat64Array({ 0.1, 1 }), "PackedFloat64Array(0.1, 1)" },
		{ PackedStringArray({ "a\tb", "'", "\\" }), "PackedStringArray(\"a\\tb\", \"\\'\", \"\\\\\")" },
		{ PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }), "PackedVector2Array(1, 2, 3, 4)" },
		{ PackedVector3Array({ Vector3(1, 2, 3) }), "PackedVector3Array(1, 2, 3)" },
		{ PackedColorArray({ Color(1, 0, 0, 1) }), "PackedColorArray(1, 0, 0, 1)" },
		{ PackedVector4Array({ Vector4(1, 2, 3, 4) }), "PackedVector4Array(1, 2, 3, 4)" },
		{ PackedVector2Array(), "PackedVector2Array()" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(write(c.value), c.text) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}
}

TEST_F(VariantWriterTest, ByteArraysByMode) {
	EXPECT_EQ(write(PackedByteArray(), true), "PackedByteArray()");
	EXPECT_EQ(write(PackedByteArray(), false), "PackedByteArray()");
	EXPECT_EQ(write(PackedByteArray({ 1, 2, 3 }), true), "PackedByteArray(1, 2, 3)");
	EXPECT_EQ(write(PackedByteArray({ 1, 2, 3 }), false), "PackedByteArray(\"AQID\")");
}

TEST_F(VariantWriterTest, DictionaryKeysAreSorted) {
	Dictionary d;
	d["b"] = 2;
	d["a"] = 1;
	EXPECT_EQ(write(d), "{\n\"a\": 1,\n\"b\": 2\n}");

	// Numbers first (by type), then names and strings compared as text.
	Dictionary mixed;
	mixed["b"] = 0;
	mixed[StringName("a")] = 0;
	mixed[2] = 0;
	mixed[1] = 0;
	mixed[StringName("c")] = 0;
	EXPECT_EQ(write(mixed), "{\n1: 0,\n2: 0,\n&\"a\": 0,\n\"b\": 0,\n&\"c\": 0\n}");
}

TEST_F(VariantWriterTest, TypedContainerHeads) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	ints.push_back(2);
	EXPECT_EQ(write(ints), "Array[int]([1, 2])");

	Dictionary values;
	values.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	EXPECT_EQ(write(values), "Dictionary[Variant, int]({})");

	Dictionary keys;
	keys.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	keys["k"] = 1;
	EXPECT_EQ(write(keys), "Dictionary[String, Variant]({\n\"k\": 1\n})");

	Array objects;
	objects.set_typed(Variant::OBJECT, StringName(), Variant());
	EXPECT_EQ(write(objects), "Array[Object]([])");
}

/* Depth */

TEST_F(VariantWriterTest, DeepDictionaryIsCutAtTheLimit) {
	// 102 nested dictionaries: the one at depth 101 is written empty.
	Dictionary root;
	Dictionary current = root;
	for (int i = 0; i < 102; i++) {
		Dictionary inner;
		current["k"] = inner;
		current = inner;
	}
	current["k"] = 1;

	ErrorCapture capture;
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(root, text), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Max recursion reached");
	EXPECT_EQ(capture.last().function, "write");

	std::string expected;
	for (int i = 0; i <= 100; i++) {
		expected += "{\n\"k\": ";
	}
	expected += "{}";
	for (int i = 0; i <= 100; i++) {
		expected += "\n}";
	}
	EXPECT_EQ(utf8(text), expected);

	// The cut text reads back, with the empty dictionary at the cut.
	Variant back = read(text);
	for (int i = 0; i <= 100; i++) {
		ASSERT_EQ(back.get_type(), Variant::DICTIONARY);
		back = Dictionary(back)["k"];
	}
	EXPECT_EQ(back, Variant(Dictionary()));
}

TEST_F(VariantWriterTest, SelfContainingArrayTerminates) {
	Array self;
	self.push_back(1);
	self.push_back(self);
	ErrorCapture capture;
	String text;
	EXPECT_EQ(VariantWriter::write_to_string(self, text), OK);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(utf8(text).find("[]") != std::string::npos);
	self.clear();
}

TEST_F(VariantWriterTest, SinkReceivesPiecesInOrder) {
	std::vector<std::string> pieces;
	auto sink = [](void *p_ud, const String &p_piece) {
		static_cast<std::vector<std::string> *>(p_ud)->push_back(utf8(p_piece));
	};
	EXPECT_EQ(VariantWriter::write(Array({ 1, 2 }), sink, &pieces, nullptr, nullptr), OK);
	std::string joined;
	for (const std::string &p : pieces) {
		joined += p;
	}
	EXPECT_EQ(joined, "[1, 2]");
	EXPECT_GT(pieces.size(), 1u);
}

/* Round trip */

TEST_F(VariantWriterTest, RoundTripEveryPlainType) {
	Transform2D t2;
	t2.columns[0] = Vector2(0.1f, -2);
	t2.columns[2] = Vector2(1e30f, -1e-30f);
	Basis b;
	b.rows[0] = Vector3(FLT_MAX, -FLT_MAX, FLT_MIN);
	b.rows[1] = Vector3(1e-45f, 0.3f, 1.0f / 3.0f);
	Projection p;
	p.columns[3] = Vector4(0.7f, 8, 9e9f, -1);
	Quaternion q;
	q.x = 0.1f;
	q.y = 0.2f;
	q.z = 0.3f;
	q.w = 0.9f;

	const Variant values[] = {
		Variant(),
		true,
		false,
		0,
		-1,
		INT64_MAX,
		INT64_MIN,
		0.1,
		1.0 / 3.0,
		DBL_MAX,
		-DBL_MIN,
		4.9e-324,
		1e300,
		-1e-300,
		1.5,
		123456789.0,
		std::numeric_limits<double>::infinity(),
		-std::numeric_limits<double>::infinity(),
		std::numeric_limits<double>::quiet_NaN(),
		String(),
		String(U"quote \" backslash \\ line\nfeed tab\t bell\a cr\r \u00e9 \U0001F600 ;#[]{}()"),
		Vector2(0.1f, -0.0f),
		Vector2i(INT32_MIN, INT32_MAX),
		Rect2(1e-10f, 2, 3e10f, 4),
		Rect2i(-1, -2, 3, 4),
		Vector3(FLT_MAX, FLT_MIN, 1e-45f),
		Vector3i(1, 2, 3),
		t2,
		Vector4(INFINITY, -INFINITY, 0.5f, 1),
		Vector4i(1, -2, 3, -4),
		Plane(Vector3(0.6f, 0.8f, 0), -3.25f),
		q,
		::AABB(Vector3(1, 2, 3), Vector3(0.1f, 0.2f, 0.3f)),
		b,
		Transform3D(b, Vector3(1, 2, 3)),
		p,
		Color(0.1f, 0.2f, 0.3f, 0.4f),
		StringName(String(U"name \" \\ \n \t \a \v ' \u00e9")),
		StringName(),
		NodePath("/root/a/b:prop:sub"),
		NodePath(),
		::RID(),
		::RID::from_uint64(0x123456789ULL),
		::RID::from_uint64(UINT64_MAX),
		PackedByteArray({ 0, 1, 127, 128, 255 }),
		PackedByteArray(),
		PackedInt32Array({ INT32_MIN, 0, INT32_MAX }),
		PackedInt64Array({ INT64_MIN, 0, INT64_MAX }),
		PackedFloat32Array({ 0.1f, FLT_MAX, -INFINITY, 1e-45f }),
		PackedFloat64Array({ 0.1, DBL_MAX, 4.9e-324, -INFINITY }),
		PackedStringArray({ "", "a\"b", "\\", String(U"\u00e9\a\v\n") }),
		PackedVector2Array({ Vector2(1, 2), Vector2(0.1f, 0.2f) }),
		PackedVector3Array({ Vector3(1, 2, 3) }),
		PackedColorArray({ Color(0.1f, 0.2f, 0.3f, 0.4f), Color(1, 1, 1, 1) }),
		PackedVector4Array({ Vector4(1, 2, 3, 4) }),
	};
	for (const Variant &v : values) {
		expect_round_trip(v);
	}
}

TEST_F(VariantWriterTest, RoundTripContainers) {
	Dictionary inner;
	inner[StringName("name")] = NodePath("a/b");
	inner[Vector2(1, 2)] = PackedInt32Array({ 1, 2 });
	inner[3] = Array({ Array({ Array() }), Dictionary() });

	Dictionary outer;
	outer["z"] = inner;
	outer["a"] = Array({ 1, 2.5, "three", Color(1, 0, 0, 1), inner });
	outer[Variant()] = true;
	expect_round_trip(outer);

	// Container equality compares floats exactly, so NaN inside is checked on its own.
	String nan_text;
	ASSERT_EQ(VariantWriter::write_to_string(Dictionary({ { "n", Array({ NAN }) } }), nan_text), OK);
	EXPECT_EQ(utf8(nan_text), "{\n\"n\": [nan]\n}");
	const Dictionary nan_back = read(nan_text);
	EXPECT_TRUE(std::isnan(double(Array(nan_back["n"])[0])));

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(1);
	typed.push_back(2);
	Array holder;
	holder.push_back(typed);

	String text;
	ASSERT_EQ(VariantWriter::write_to_string(holder, text), OK);
	const Array back = read(text);
	ASSERT_EQ(back.size(), 1);
	const Array back_typed = back[0];
	EXPECT_TRUE(back_typed.is_typed());
	EXPECT_EQ(back_typed.get_typed_builtin(), (uint32_t)Variant::INT);
	EXPECT_EQ(back_typed, typed);

	Dictionary typed_dict;
	typed_dict.set_typed(Variant::STRING_NAME, StringName(), Variant(), Variant::PACKED_BYTE_ARRAY, StringName(), Variant());
	typed_dict[StringName("k")] = PackedByteArray({ 9 });
	ASSERT_EQ(VariantWriter::write_to_string(typed_dict, text), OK);
	const Dictionary back_dict = read(text);
	EXPECT_EQ(back_dict.get_typed_key_builtin(), (uint32_t)Variant::STRING_NAME);
	EXPECT_EQ(back_dict.get_typed_value_builtin(), (uint32_t)Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(back_dict, typed_dict);
}

TEST_F(VariantWriterTest, DictionaryComesBackInSortedOrder) {
	Dictionary d;
	d["b"] = 1;
	d["a"] = 2;
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(d, text), OK);
	const Dictionary back = read(text);
	EXPECT_EQ(back.key_at_index(0), Variant("a"));
	EXPECT_EQ(back.key_at_index(1), Variant("b"));
}

} // namespace
