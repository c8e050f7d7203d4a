#include "core/io/json.h"

#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string to_std(const String &p_str) {
	return std::string(p_str.utf8().get_data());
}

Ref<JSON> make_json() {
	Ref<JSON> json;
	json.instantiate();
	return json;
}

String nested_arrays(int p_count) {
	String s;
	for (int i = 0; i < p_count; i++) {
		s += "[";
	}
	for (int i = 0; i < p_count; i++) {
		s += "]";
	}
	return s;
}

} // namespace

TEST(JSONParse, TopLevelScalars) {
	Ref<JSON> json = make_json();
	ASSERT_EQ(json->parse("42"), OK);
	ASSERT_EQ(json->get_data().get_type(), Variant::FLOAT);
	EXPECT_EQ(double(json->get_data()), 42.0);

	ASSERT_EQ(json->parse("\"hi\""), OK);
	EXPECT_EQ(to_std(json->get_data()), "hi");

	ASSERT_EQ(json->parse(" true "), OK);
	EXPECT_EQ(json->get_data().get_type(), Variant::BOOL);
	EXPECT_TRUE(bool(json->get_data()));

	ASSERT_EQ(json->parse("false"), OK);
	EXPECT_FALSE(bool(json->get_data()));

	ASSERT_EQ(json->parse("null"), OK);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
}

TEST(JSONParse, NumbersAreFloats) {
	struct Case {
		const char *text;
		double value;
	};
	const Case cases[] = {
		{ "5", 5.0 },
		{ "007", 7.0 },
		{ "1.", 1.0 },
		{ "-.5", -0.5 },
		{ "-12.25e2", -1225.0 },
		{ "1E3", 1000.0 },
		{ "2e-2", 0.02 },
	};
	for (const Case &c : cases) {
		Ref<JSON> json = make_json();
		ASSERT_EQ(json->parse(c.text), OK) << c.text;
		ASSERT_EQ(json->get_data().get_type(), Variant::FLOAT) << c.text;
		EXPECT_DOUBLE_EQ(double(json->get_data()), c.value) << c.text;
	}
}

// Short numbers take a direct route; every form must read to the very double the
// general number reader gives for the same text.
TEST(JSONParse, NumbersReadExactlyAsTheNumberReader) {
	std::vector<std::string> texts = { "0", "-0", "0.0", "-0.000", "9007199254740993", "123456789012345",
		"1234567890123456", "0.1", "0.3", "1e22", "1e23", "1e-22", "1e-23", "4.35e-22", "999999999999999e22",
		"123.456e-7", "-1.7976931348623157e308", "5e-324", "2.2250738585072014e-308", "1e400", "12345678901234567890123" };
	std::mt19937_64 rng(5);
	for (int i = 0; i < 2000; i++) {
		std::string t = (rng() % 2) ? "-" : "";
		t += std::to_string(rng() % 1000000000000000ull >> (rng() % 50));
		if (rng() % 2) {
			t += "." + std::to_string(rng() % 100000);
		}
		if (rng() % 2) {
			t += (rng() % 2 ? "e" : "E") + std::string(rng() % 2 ? "-" : "+") + std::to_string(rng() % 30);
		}
		texts.push_back(t);
	}
	for (const std::string &t : texts) {
		Ref<JSON> json = make_json();
		ASSERT_EQ(json->parse(String(t.c_str())), OK) << t;
		const double expected = String(t.c_str()).to_float();
		const double got = json->get_data();
		EXPECT_EQ(std::memcmp(&got, &expected, sizeof(double)), 0) << t << ": " << got << " vs " << expected;
	}
}

TEST(JSONParse, ContainersAndDuplicateKeys) {
	Ref<JSON> json = make_json();
	ASSERT_EQ(json->parse("{\"a\": [1, \"x\", null, {}], \"b\": {\"c\": true}, \"a2\": [],}"), OK);
	Dictionary d = json->get_data();
	ASSERT_EQ(d.size(), 3);
	Array a = d["a"];
	ASSERT_EQ(a.size(), 4);
	EXPECT_EQ(double(a[0]), 1.0);
	EXPECT_EQ(to_std(a[1]), "x");
	EXPECT_EQ(a[2].get_type(), Variant::NIL);
	EXPECT_EQ(a[3].get_type(), Variant::DICTIONARY);
	EXPECT_TRUE(bool(Dictionary(d["b"])["c"]));
	EXPECT_EQ(Array(d["a2"]).size(), 0);

	ASSERT_EQ(json->parse("{\"k\": 1, \"k\": 2}"), OK);
	Dictionary dup = json->get_data();
	ASSERT_EQ(dup.size(), 1);
	EXPECT_EQ(double(dup["k"]), 2.0);

	ASSERT_EQ(json->parse("[1,2,]"), OK);
	EXPECT_EQ(Array(json->get_data()).size(), 2);
}

TEST(JSONParse, StringsAndEscapes) {
	struct Case {
		const char *text;
		const char32_t *expected;
	};
	const Case cases[] = {
		{ "\"a\\\"b\\\\c\\/d\"", U"a\"b\\c/d" },
		{ "\"\\b\\f\\n\\r\\t\"", U"\b\f\n\r\t" },
		{ "\"\\u0041\\u00e9\\u00E9\"", U"Aéé" },
		{ "\"\\ud83d\\ude00\"", U"\U0001F600" },
		{ "\"raw\ttab\x01\"", U"raw\ttab\x01" },
		{ "\"line\nbreak\"", U"line\nbreak" },
	};
	for (const Case &c : cases) {
		Ref<JSON> json = make_json();
		ASSERT_EQ(json->parse(c.text), OK) << c.text;
		EXPECT_EQ(String(json->get_data()), String(c.expected)) << c.text;
	}
}

TEST(JSONParse, Errors) {
	struct Case {
		const char *text;
		const char *message;
		int line;
		Error error;
	};
	const Case cases[] = {
		{ "", "Unknown error getting token", 0, ERR_PARSE_ERROR },
		{ "   \n ", "Expected value, got 'EOF'", 1, ERR_PARSE_ERROR },
		{ "[,1]", "Expected value, got '',''", 0, ERR_PARSE_ERROR },
		{ "{,}", "Expected key", 0, ERR_PARSE_ERROR },
		{ "{\"a\" 1}", "Expected ':'", 0, ERR_PARSE_ERROR },
		{ "{\"a\":1 \"b\":2}", "Expected '}' or ','", 0, ERR_PARSE_ERROR },
		{ "{\"a\":1", "Expected '}'", 0, ERR_PARSE_ERROR },
		{ "[1 2]", "Expected ','", 0, ERR_PARSE_ERROR },
		{ "[1,\n2", "Expected ']'", 1, ERR_PARSE_ERROR },
		{ "[1] x", "Expected 'EOF'", 0, ERR_PARSE_ERROR },
		{ "True", "Expected 'true', 'false', or 'null', got 'True'", 0, ERR_PARSE_ERROR },
		{ "nan", "Expected 'true', 'false', or 'null', got 'nan'", 0, ERR_PARSE_ERROR },
		{ "'a'", "Unexpected character", 0, ERR_PARSE_ERROR },
		{ "+1", "Unexpected character", 0, ERR_PARSE_ERROR },
		{ ".5", "Unexpected character", 0, ERR_PARSE_ERROR },
		{ "// c\n1", "Unexpected character", 0, ERR_PARSE_ERROR },
		{ "\"abc\n\n\ndef", "Unterminated string", 3, ERR_PARSE_ERROR },
		{ "\"abc\\", "Unterminated string", 0, ERR_PARSE_ERROR },
		{ "\"\\u12", "Unterminated string", 0, ERR_PARSE_ERROR },
		{ "\"\\v\"", "Invalid escape sequence", 0, ERR_PARSE_ERROR },
		{ "\"\\'\"", "Invalid escape sequence", 0, ERR_PARSE_ERROR },
		{ "\"\\U0041\"", "Invalid escape sequence", 0, ERR_PARSE_ERROR },
		{ "\"\\u12g4\"", "Malformed hex constant in string", 0, ERR_PARSE_ERROR },
		{ "\"\\ud83d\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0, ERR_PARSE_ERROR },
		{ "\"\\ud83dx\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0, ERR_PARSE_ERROR },
		{ "\"\\ud83d\\u0041\"", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0, ERR_PARSE_ERROR },
		{ "\"\\ud83d\\uzz00\"", "Malformed hex constant in string", 0, ERR_PARSE_ERROR },
		{ "\"\\ude00\"", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0, ERR_PARSE_ERROR },
		{ "-", "Expected 'EOF'", 0, ERR_PARSE_ERROR },
		{ "[-]", "Expected ','", 0, ERR_PARSE_ERROR },
		{ "{\"a\":-}", "Expected '}' or ','", 0, ERR_PARSE_ERROR },
		{ "12abc", "Expected 'EOF'", 0, ERR_PARSE_ERROR },
		{ "[1e]", "Expected ','", 0, ERR_PARSE_ERROR },
		{ "[1.5.2]", "Unexpected character", 0, ERR_PARSE_ERROR },
		// Line breaks inside strings count as well.
		{ "[\"a\nb\",\n x]", "Expected 'true', 'false', or 'null', got 'x'", 2, ERR_PARSE_ERROR },
	};
	for (const Case &c : cases) {
		Ref<JSON> json = make_json();
		EXPECT_EQ(json->parse(c.text), c.error) << c.text;
		EXPECT_EQ(to_std(json->get_error_message()), c.message) << c.text;
		EXPECT_EQ(json->get_error_line(), c.line) << c.text;
	}
}

TEST(JSONParse, EmbeddedNulEndsText) {
	Ref<JSON> json = make_json();
	const char32_t text[] = { '[', '1', ']', 0, 'x' };
	EXPECT_EQ(json->parse(String(text, 5)), OK);
	EXPECT_EQ(Array(json->get_data()).size(), 1);

	const char32_t unterminated[] = { '"', 'a', 0, '"' };
	EXPECT_EQ(json->parse(String(unterminated, 4)), ERR_PARSE_ERROR);
	EXPECT_EQ(to_std(json->get_error_message()), "Unterminated string");
}

TEST(JSONParse, DataAndErrorStateAcrossParses) {
	Ref<JSON> json = make_json();
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_TRUE(json->get_error_message().is_empty());
	EXPECT_TRUE(json->get_parsed_text().is_empty());

	ASSERT_EQ(json->parse("[1]", true), OK);
	EXPECT_EQ(to_std(json->get_parsed_text()), "[1]");

	// A failed parse leaves the previous data in place, but keeps the text when asked.
	EXPECT_EQ(json->parse("\n[2", true), ERR_PARSE_ERROR);
	EXPECT_EQ(Array(json->get_data()).size(), 1);
	EXPECT_EQ(json->get_error_line(), 1);
	EXPECT_EQ(to_std(json->get_parsed_text()), "\n[2");

	// Success resets the line but not the message; not keeping leaves the old text.
	ASSERT_EQ(json->parse("[3, 4]"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_EQ(to_std(json->get_error_message()), "Expected ']'");
	EXPECT_EQ(to_std(json->get_parsed_text()), "\n[2");
	EXPECT_EQ(Array(json->get_data()).size(), 2);

	// Trailing text wipes the data.
	EXPECT_EQ(json->parse("[1] x"), ERR_PARSE_ERROR);
	EXPECT_EQ(json->get_data().get_type(), Variant::NIL);

	ASSERT_EQ(json->parse("[1]  \n\t "), OK);

	json->set_data(Vector2(1, 2));
	EXPECT_EQ(json->get_data().get_type(), Variant::VECTOR2);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
}

TEST(JSONParse, DepthLimit) {
	Ref<JSON> json = make_json();
	EXPECT_EQ(json->parse(nested_arrays(1025)), OK);

	EXPECT_EQ(json->parse(nested_arrays(1026)), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(to_std(json->get_error_message()), "JSON structure is too deep");

	// Hostile input far past the limit stops at the limit instead of recursing on.
	String deep;
	for (int i = 0; i < 100000; i++) {
		deep += "{\"a\":";
	}
	EXPECT_EQ(json->parse(deep), ERR_OUT_OF_MEMORY);
}

TEST(JSONParse, ParseString) {
	EXPECT_EQ(double(JSON::parse_string("[7]").operator Array()[0]), 7.0);

	ErrorCapture capture;
	Variant v = JSON::parse_string("\n\n{");
	EXPECT_EQ(v.get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"error != Error::OK\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "Parse JSON failed. Error at line 2: Expected '}'");
}

TEST(JSONStringify, Scalars) {
	struct Case {
		Variant value;
		bool full_precision;
		const char *expected;
	};
	const Case cases[] = {
		{ Variant(), false, "null" },
		{ true, false, "true" },
		{ false, false, "false" },
		{ int64_t(-42), false, "-42" },
		{ int64_t(INT64_MIN), false, "-9223372036854775808" },
		{ 0.0, false, "0.0" },
		{ -0.0, false, "0.0" },
		{ 0.1, false, "0.1" },
		{ 0.1, true, "0.100000000000000006" },
		{ 1.0, false, "1.0" },
		{ 1e20, false, "100000000000000000000.0" },
		{ 1e-5, false, "0.00001" },
		{ 1e-40, false, "0.0" },
		// Exact ties at the fifteenth digit round to even.
		{ 123456789012.4375, false, "123456789012.438" },
		{ 123456789012.0625, false, "123456789012.062" },
		{ NAN, false, "nan" },
		{ INFINITY, false, "inf" },
		{ -INFINITY, false, "-inf" },
		{ String("a\"b\\c\n\t\r\b\f"), false, "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\"" },
		{ String(U"é\x01/"), false, "\"é\x01/\"" },
		{ Vector2(1, 2), false, "\"(1.0, 2.0)\"" },
		// The reader has no \v escape, so a vertical tab goes out as a \u escape.
		{ String("a\vb"), false, "\"a\\u000bb\"" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(JSON::stringify(c.value, "", true, c.full_precision)), c.expected) << c.expected;
	}
}

// Floats are written with 15 (or 18) significant digits in fixed notation, as the
// number text of String::num with that many decimals reads.
TEST(JSONStringify, FloatsMatchTheNumberText) {
	// Exact ties at the last written digit first: they round to even.
	std::vector<double> values = { 123456789012.4375, 123456789012.0625, -123456789012.4375, 0.5, 2.5, 1e15 + 0.5 };
	std::mt19937_64 rng(11);
	for (int i = 0; i < 3000; i++) {
		double v;
		const uint64_t bits = rng();
		std::memcpy(&v, &bits, sizeof(v));
		if (!std::isfinite(v) || v == 0.0 || std::fabs(v) > 1e300 || std::fabs(v) < 1e-300) {
			v = double(int64_t(rng() % 2000001) - 1000000) / double(1 + rng() % 1000);
		}
		if (v != 0.0) {
			values.push_back(v);
		}
	}
	for (double v : values) {
		for (bool full : { false, true }) {
			const int magnitude = int(std::floor(std::log10(std::fabs(v))));
			const String expected = String::num(v, MAX(1, (full ? 17 : 14) - magnitude));
			EXPECT_EQ(to_std(JSON::stringify(v, "", true, full)), to_std(expected)) << v;
		}
	}
}

TEST(JSONStringify, DictionaryKeysAndIndent) {
	Dictionary d;
	d["b"] = int64_t(1);
	d["a"] = int64_t(2);
	EXPECT_EQ(to_std(JSON::stringify(d)), "{\"a\":2,\"b\":1}");
	EXPECT_EQ(to_std(JSON::stringify(d, "", false)), "{\"b\":1,\"a\":2}");

	Dictionary mixed;
	mixed[StringName("z")] = int64_t(1);
	mixed["y"] = int64_t(2);
	mixed[int64_t(3)] = int64_t(3);
	EXPECT_EQ(to_std(JSON::stringify(mixed)), "{\"3\":3,\"y\":2,\"z\":1}");

	Dictionary nested;
	Array one;
	one.push_back(int64_t(1));
	nested["a"] = one;
	EXPECT_EQ(to_std(JSON::stringify(nested, "\t")), "{\n\t\"a\": [\n\t\t1\n\t]\n}");

	EXPECT_EQ(to_std(JSON::stringify(Dictionary())), "{}");
	EXPECT_EQ(to_std(JSON::stringify(Dictionary(), "  ")), "{\n\n}");
	EXPECT_EQ(to_std(JSON::stringify(Array(), "  ")), "[]");
}

TEST(JSONStringify, PackedArrays) {
	PackedInt32Array ints;
	ints.push_back(1);
	ints.push_back(-2);
	EXPECT_EQ(to_std(JSON::stringify(ints)), "[1,-2]");

	PackedStringArray strs;
	strs.push_back("a");
	EXPECT_EQ(to_std(JSON::stringify(strs)), "[\"a\"]");

	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(2);
	EXPECT_EQ(to_std(JSON::stringify(bytes)), "\"" + to_std(String(Variant(bytes))) + "\"");
}

TEST(JSONStringify, CircularAndShared) {
	Array a;
	a.push_back(int64_t(1));
	a.push_back(a);
	{
		ErrorCapture capture;
		EXPECT_EQ(to_std(JSON::stringify(a)), "[1,\"[...]\"]");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Converting circular structure to JSON.");
	}
	a.clear();

	Dictionary d;
	d["self"] = d;
	{
		ErrorCapture capture;
		EXPECT_EQ(to_std(JSON::stringify(d)), "{\"self\":\"{...}\"}");
		EXPECT_TRUE(capture.has("Converting circular structure to JSON."));
	}
	d.clear();

	// Side by side is not circular.
	Array inner;
	inner.push_back(int64_t(5));
	Array outer;
	outer.push_back(inner);
	outer.push_back(inner);
	ErrorCapture capture;
	EXPECT_EQ(to_std(JSON::stringify(outer)), "[[5],[5]]");
	EXPECT_TRUE(capture.empty());
}

TEST(JSONStringify, DepthLimit) {
	Array root;
	Array cur = root;
	for (int i = 0; i < 1030; i++) {
		Array next;
		cur.push_back(next);
		cur = next;
	}
	ErrorCapture capture;
	const String out = JSON::stringify(root);
	EXPECT_TRUE(capture.has("JSON structure is too deep. Bailing."));
	EXPECT_NE(out.find("[...]"), -1);
}

TEST(JSONRoundTrip, ValuesSurvive) {
	Dictionary d;
	d["text"] = String(U"tab\tvt\vnul\x01é\U0001F600\"\\");
	d["num"] = 0.1;
	d["neg"] = -1234.5;
	Array arr;
	arr.push_back(true);
	arr.push_back(Variant());
	d["list"] = arr;
	for (bool full : { false, true }) {
		const String text = JSON::stringify(d, "\t", true, full);
		Ref<JSON> json = make_json();
		ASSERT_EQ(json->parse(text), OK) << to_std(text);
		Dictionary back = json->get_data();
		EXPECT_EQ(String(back["text"]), String(d["text"]));
		EXPECT_EQ(double(back["num"]), 0.1);
		EXPECT_EQ(double(back["neg"]), -1234.5);
		EXPECT_EQ(Array(back["list"]).size(), 2);
	}
}

TEST(JSONNative, ScalarsRoundTrip) {
	struct Case {
		Variant value;
		const char *encoded;
	};
	const Case cases[] = {
		{ int64_t(5), "i:5" },
		{ int64_t(-7), "i:-7" },
		{ 1.5, "f:1.5" },
		{ 1.0, "f:1.0" },
		{ String("x:y"), "s:x:y" },
		{ StringName("name"), "sn:name" },
		{ NodePath("a/b:c"), "np:a/b:c" },
	};
	for (const Case &c : cases) {
		const Variant enc = JSON::from_native(c.value);
		ASSERT_EQ(enc.get_type(), Variant::STRING) << c.encoded;
		EXPECT_EQ(to_std(enc), c.encoded);
		const Variant dec = JSON::to_native(enc);
		EXPECT_EQ(dec.get_type(), c.value.get_type()) << c.encoded;
		EXPECT_TRUE(dec == c.value) << c.encoded;
	}
	EXPECT_EQ(JSON::from_native(Variant()).get_type(), Variant::NIL);
	EXPECT_TRUE(bool(JSON::to_native(JSON::from_native(true))));
}

TEST(JSONNative, LenientStringReaders) {
	EXPECT_EQ(int64_t(JSON::to_native("i:1.9")), 1);
	const double nan_back = JSON::to_native(JSON::from_native(NAN));
	EXPECT_EQ(to_std(JSON::from_native(NAN)), "f:nan");
	EXPECT_EQ(to_std(JSON::from_native(-INFINITY)), "f:-inf");
	EXPECT_EQ(nan_back, 0.0);
}

TEST(JSONNative, MathTypesSurviveTextRoundTrip) {
	const Variant values[] = {
		Vector2(1.5, -2),
		Vector2i(1, 2),
		Rect2(1, 2, 3, 4),
		Rect2i(-1, 2, 3, 4),
		Vector3(1, 2, 3),
		Vector3i(4, 5, 6),
		Transform2D(1, 2, 3, 4, 5, 6),
		Vector4(1, 2, 3, 4),
		Vector4i(1, -2, 3, -4),
		Plane(0, 1, 0, 2.5),
		Quaternion(0, 0, 0, 1),
		::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
		Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
		Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)),
		Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
		Color(0.5, 0.25, 1, 0.75),
	};
	for (const Variant &v : values) {
		const String type_name = Variant::get_type_name(v.get_type());
		const Variant enc = JSON::from_native(v);
		ASSERT_EQ(enc.get_type(), Variant::DICTIONARY) << to_std(type_name);
		EXPECT_EQ(to_std(Dictionary(enc)["type"]), to_std(type_name));
		const Variant parsed = JSON::parse_string(JSON::stringify(enc));
		const Variant dec = JSON::to_native(parsed);
		EXPECT_TRUE(dec == v) << to_std(type_name) << " " << to_std(JSON::stringify(enc));
	}

	// Column order of a basis: row0[0], row1[0], row2[0], ...
	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(b), "", false)), "{\"type\":\"Basis\",\"args\":[1.0,4.0,7.0,2.0,5.0,8.0,3.0,6.0,9.0]}");
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(Vector2i(1, 2)), "", false)), "{\"type\":\"Vector2i\",\"args\":[1,2]}");
}

TEST(JSONNative, ContainersAndPackedArrays) {
	Array plain;
	plain.push_back(int64_t(1));
	plain.push_back("a");
	const Variant enc = JSON::from_native(plain);
	EXPECT_EQ(to_std(JSON::stringify(enc)), "[\"i:1\",\"s:a\"]");
	EXPECT_TRUE(JSON::to_native(enc) == Variant(plain));

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(int64_t(3));
	const Variant typed_enc = JSON::from_native(typed);
	EXPECT_EQ(to_std(JSON::stringify(typed_enc, "", false)), "{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:3\"]}");
	const Array typed_back = JSON::to_native(typed_enc);
	EXPECT_TRUE(typed_back.is_typed());
	EXPECT_EQ(typed_back.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(int64_t(typed_back[0]), 3);

	Dictionary d;
	d["k"] = Vector2(1, 2);
	d[int64_t(2)] = Variant();
	const Variant d_enc = JSON::from_native(d);
	EXPECT_EQ(to_std(JSON::stringify(d_enc, "", false)), "{\"type\":\"Dictionary\",\"args\":[\"s:k\",{\"type\":\"Vector2\",\"args\":[1.0,2.0]},\"i:2\",null]}");
	EXPECT_TRUE(JSON::to_native(JSON::parse_string(JSON::stringify(d_enc))) == Variant(d));

	PackedVector2Array pv;
	pv.push_back(Vector2(1, 2));
	pv.push_back(Vector2(3, 4));
	PackedStringArray ps;
	ps.push_back("s");
	PackedByteArray pb;
	pb.push_back(255);
	PackedColorArray pc;
	pc.push_back(Color(1, 0, 0.5, 1));
	const Variant packed[] = { pv, ps, pb, pc };
	for (const Variant &v : packed) {
		EXPECT_TRUE(JSON::to_native(JSON::parse_string(JSON::stringify(JSON::from_native(v)))) == v) << to_std(Variant::get_type_name(v.get_type()));
	}
	EXPECT_EQ(to_std(JSON::stringify(JSON::from_native(ps), "", false)), "{\"type\":\"PackedStringArray\",\"args\":[\"s\"]}");

	for (const Variant &v : { Variant(::RID()), Variant(Callable()), Variant(Signal()) }) {
		const Variant enc_v = JSON::from_native(v);
		EXPECT_EQ(Dictionary(enc_v).size(), 1);
		EXPECT_EQ(JSON::to_native(enc_v).get_type(), v.get_type());
	}
}

TEST(JSONNative, DecodeErrors) {
	struct Case {
		const char *json;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "3.0", "Method/function failed. Returning: Variant()", "Variant type \"float\" is not JSON-compliant." },
		{ "\"x:1\"", "Method/function failed. Returning: Variant()", "Invalid string, the type prefix is not recognized." },
		{ "{}", "Condition \"!dict.has(\"type\")\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Vector3\",\"args\":[1,2]}", "Condition \"args.size() != (3)\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"Vector3\"}", "Condition \"!dict.has(\"args\")\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"int\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"int\" must be represented as a string." },
		{ "{\"type\":\"bool\"}", "Method/function failed. Returning: Variant()", "Unexpected \"type\": Variant type \"bool\" is JSON-compliant." },
		{ "{\"type\":\"Dictionary\",\"args\":[\"i:1\"]}", "Condition \"args.size() % (2) != 0\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"PackedVector3Array\",\"args\":[1,2]}", "Condition \"args.size() % (3) != 0\" is true. Returning: Variant()", "" },
		{ "{\"type\":\"NoSuchType\"}", "Method/function failed. Returning: Variant()", "Invalid type \"NoSuchType\"." },
		{ "{\"type\":\"Array\",\"elem_type\":\"Bogus\",\"args\":[]}", "Method/function failed. Returning: false", "Invalid type \"Bogus\"." },
	};
	for (const Case &c : cases) {
		const Variant in = JSON::parse_string(c.json);
		ErrorCapture capture;
		EXPECT_EQ(JSON::to_native(in).get_type(), Variant::NIL) << c.json;
		ASSERT_EQ(capture.count(), 1u) << c.json;
		EXPECT_EQ(capture.last().error, c.error) << c.json;
		EXPECT_EQ(capture.last().message, c.message) << c.json;
	}
}

TEST(JSONNative, DepthLimits) {
	// A plain array at depth 1025 decodes empty, at depth 1024 in full.
	for (int depth : { 1024, 1025 }) {
		Array inner;
		inner.push_back("i:1");
		Variant cur = inner;
		for (int i = 0; i < depth; i++) {
			Array wrap;
			wrap.push_back(cur);
			cur = wrap;
		}
		ErrorCapture capture;
		Variant out = JSON::to_native(cur);
		for (int i = 0; i < depth; i++) {
			out = Array(out)[0];
		}
		EXPECT_EQ(Array(out).size(), depth == 1024 ? 1 : 0);
		EXPECT_EQ(capture.has("Variant is too deep. Bailing."), depth == 1025);
	}

	// Encoding stops at the same depth and keeps the container, emptied.
	Array root;
	Array cur = root;
	for (int i = 0; i < 1030; i++) {
		Array next;
		cur.push_back(next);
		cur = next;
	}
	ErrorCapture capture;
	const Variant enc = JSON::from_native(root);
	EXPECT_EQ(enc.get_type(), Variant::ARRAY);
	EXPECT_TRUE(capture.has("Variant is too deep. Bailing."));
}

TEST(JSONNative, ObjectsNeedTheFlag) {
	Dictionary node;
	node["type"] = "Object";
	node["props"] = Array();
	ErrorCapture capture;
	EXPECT_EQ(JSON::to_native(node).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_allow_objects\" is true. Returning: Variant()");

	Dictionary typed;
	typed["type"] = "Array";
	typed["elem_type"] = "Object";
	typed["args"] = Array();
	capture.clear();
	EXPECT_EQ(JSON::to_native(typed).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_allow_objects\" is true. Returning: false");

	// Encoding an object or a class-typed container needs the full-objects flag.
	Ref<JSON> obj = make_json();
	capture.clear();
	EXPECT_EQ(JSON::from_native(Variant(obj)).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_full_objects\" is true. Returning: Variant()");

	Dictionary class_typed;
	class_typed.set_typed(ContainerTypeSpec(Variant::STRING), ContainerTypeSpec(Variant::OBJECT, StringName("RefCounted")));
	capture.clear();
	EXPECT_EQ(JSON::from_native(class_typed).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_full_objects\" is true. Returning: false");

	capture.clear();
	const Variant enc = JSON::from_native(class_typed, true);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(to_std(JSON::stringify(enc, "", false)), "{\"type\":\"Dictionary\",\"key_type\":\"String\",\"value_type\":\"RefCounted\",\"args\":[]}");
	const Dictionary back = JSON::to_native(enc, true);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(back.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(back.get_typed_value_class_name(), StringName("RefCounted"));
}

TEST(JSONBindings, CallsThroughTheRegistry) {
	if (!ClassDB::class_exists("JSON")) {
		ClassDB::register_class<JSON>();
	}
	EXPECT_TRUE(ClassDB::has_method("JSON", "parse"));
	EXPECT_TRUE(ClassDB::has_method("JSON", "to_native"));

	Ref<JSON> json = make_json();
	EXPECT_EQ(int64_t(json->call("parse", String("[1] x"))), int64_t(ERR_PARSE_ERROR));
	EXPECT_EQ(to_std(json->call("get_error_message")), "Expected 'EOF'");
	EXPECT_EQ(int64_t(json->call("parse", String("{\"a\":1}"), true)), int64_t(OK));
	EXPECT_EQ(to_std(json->call("get_parsed_text")), "{\"a\":1}");
	EXPECT_EQ(to_std(json->call("stringify", json->call("get_data"))), "{\"a\":1.0}");

	json->set("data", int64_t(5));
	EXPECT_EQ(int64_t(json->get_data()), 5);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
}

TEST(JSONNative, TypedContainersRejectMismatchedElements) {
	ErrorCapture capture;
	const Array arr = JSON::to_native(JSON::parse_string("{\"type\":\"Array\",\"elem_type\":\"int\",\"args\":[\"i:4\",\"s:x\"]}"));
	ASSERT_EQ(arr.size(), 2);
	EXPECT_EQ(arr[0].get_type(), Variant::INT);
	EXPECT_EQ(arr[1].get_type(), Variant::INT);
	EXPECT_FALSE(capture.empty());

	capture.clear();
	const Dictionary d = JSON::to_native(JSON::parse_string("{\"type\":\"Dictionary\",\"key_type\":\"String\",\"value_type\":\"int\",\"args\":[\"s:a\",\"i:1\",\"s:b\",\"s:no\"]}"));
	EXPECT_TRUE(d.is_typed());
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(int64_t(d["a"]), 1);
	EXPECT_FALSE(capture.empty());
}
