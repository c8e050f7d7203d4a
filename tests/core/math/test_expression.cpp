#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string u8(const String &p_string) {
	return p_string.utf8().get_data();
}

// A base instance with a property, a const method and a method that changes it.
class ExprTestObject : public Object {
	ZVCLASS(ExprTestObject, Object);

protected:
	static void _bind_methods();

public:
	int64_t value = 7;

	void set_value(int64_t p_value) { value = p_value; }
	int64_t get_value() const { return value; }
	int64_t twice(int64_t p_x) const { return p_x * 2; }
	int64_t bump() { return ++value; }
};

void ExprTestObject::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "value"), &ExprTestObject::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &ExprTestObject::get_value);
	ClassDB::bind_method(D_METHOD("twice", "x"), &ExprTestObject::twice);
	ClassDB::bind_method(D_METHOD("bump"), &ExprTestObject::bump);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
}

PackedStringArray names(std::initializer_list<const char *> p_names) {
	PackedStringArray result;
	for (const char *n : p_names) {
		result.push_back(String(n));
	}
	return result;
}

Array values(std::initializer_list<Variant> p_values) {
	Array result;
	for (const Variant &v : p_values) {
		result.push_back(v);
	}
	return result;
}

class ExpressionTest : public ::testing::Test {
protected:
	ExprTestObject *object = nullptr;

	void SetUp() override {
		if (!ClassDB::class_exists("Expression")) {
			ClassDB::register_class<Expression>();
		}
		if (!ClassDB::class_exists("ExprTestObject")) {
			ClassDB::register_class<ExprTestObject>();
		}
		object = memnew(ExprTestObject);
	}
	void TearDown() override { memdelete(object); }

	static Ref<Expression> make() {
		Ref<Expression> e;
		e.instantiate();
		return e;
	}

	// The parse error text, or "" when the text parses.
	static std::string parse_error(const String &p_text, const PackedStringArray &p_names = PackedStringArray()) {
		Ref<Expression> e = make();
		const Error err = e->parse(p_text, p_names);
		if (err == OK) {
			return "";
		}
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		return u8(e->get_error_text());
	}

	// Parses and executes quietly; fails the test when either step fails.
	Variant run(const String &p_text, const Array &p_inputs = Array(), const PackedStringArray &p_names = PackedStringArray(), bool p_with_base = false) {
		Ref<Expression> e = make();
		const Error err = e->parse(p_text, p_names);
		EXPECT_EQ(err, OK) << u8(p_text) << ": " << u8(e->get_error_text());
		if (err != OK) {
			return Variant();
		}
		const Variant result = e->execute(p_inputs, p_with_base ? object : nullptr, false);
		EXPECT_FALSE(e->has_execute_failed()) << u8(p_text) << ": " << u8(e->get_error_text());
		return result;
	}

	// The execution error text of a text that parses.
	std::string execute_error(const String &p_text, const Array &p_inputs = Array(), const PackedStringArray &p_names = PackedStringArray(), bool p_with_base = false, bool p_const_calls_only = false) {
		Ref<Expression> e = make();
		EXPECT_EQ(e->parse(p_text, p_names), OK) << u8(p_text) << ": " << u8(e->get_error_text());
		ErrorCapture capture;
		e->execute(p_inputs, p_with_base ? object : nullptr, false, p_const_calls_only);
		EXPECT_TRUE(capture.empty()) << u8(p_text);
		EXPECT_TRUE(e->has_execute_failed()) << u8(p_text);
		return u8(e->get_error_text());
	}
};

/* Tokens */

struct ValueCase {
	const char *text;
	Variant expected;
};

TEST_F(ExpressionTest, NumberLiterals) {
	const ValueCase cases[] = {
		{ "12", (int64_t)12 },
		{ "0x1F", (int64_t)31 },
		{ "0XfF", (int64_t)255 },
		{ "0b101", (int64_t)5 },
		{ "0B11", (int64_t)3 },
		{ "0", (int64_t)0 },
		{ "007", (int64_t)7 },
		{ ".5", 0.5 },
		{ "1.", 1.0 },
		{ "1.25", 1.25 },
		{ "1e3", 1000.0 },
		{ "1E3", 1000.0 },
		{ "1e+3", 1000.0 },
		{ "2.5e-1", 0.25 },
		{ "9223372036854775807", (int64_t)INT64_MAX },
		// The number ends at the first character that cannot continue it; the rest of the
		// text after a complete expression is ignored.
		{ "1e3e4", 1000.0 },
		{ "12abc", (int64_t)12 },
		{ "1 2", (int64_t)1 },
		{ "0b12", (int64_t)1 },
		{ "0x1g", (int64_t)1 },
	};
	for (const ValueCase &c : cases) {
		ErrorCapture capture;
		const Variant v = run(c.text);
		EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
		EXPECT_EQ(v, c.expected) << c.text;
		EXPECT_TRUE(capture.empty()) << c.text;
	}
}

TEST_F(ExpressionTest, MalformedNumbersAreNotParseErrors) {
	{
		// An unprefixed 0x has no digit: the hexadecimal conversion reports and gives 0.
		ErrorCapture capture;
		EXPECT_EQ(run("0x"), Variant((int64_t)0));
		EXPECT_TRUE(capture.has("Invalid hexadecimal notation character"));
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(run("0b"), Variant((int64_t)0));
		EXPECT_TRUE(capture.empty());
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(run("99999999999999999999"), Variant((int64_t)INT64_MAX));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large.");
	}
	{
		// A minus sign is an operator, never part of the literal.
		ErrorCapture capture;
		EXPECT_EQ(run("-9223372036854775807 - 1"), Variant((int64_t)INT64_MIN));
		EXPECT_TRUE(capture.empty());
	}
}

TEST_F(ExpressionTest, NamedConstants) {
	EXPECT_EQ(run("null").get_type(), Variant::NIL);
	EXPECT_EQ(run("true"), Variant(true));
	EXPECT_EQ(run("false"), Variant(false));
	EXPECT_EQ(run("PI"), Variant(3.141592653589793));
	EXPECT_EQ(run("TAU"), Variant(6.283185307179586));
	const Variant inf = run("INF");
	ASSERT_EQ(inf.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isinf((double)inf) && (double)inf > 0);
	const Variant nan = run("NAN");
	ASSERT_EQ(nan.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isnan((double)nan));
}

TEST_F(ExpressionTest, StringLiterals) {
	struct Case {
		const char *text;
		String expected;
	};
	const Case cases[] = {
		{ "'abc'", "abc" },
		{ "\"abc\"", "abc" },
		{ "''", "" },
		{ "'say \"hi\"'", "say \"hi\"" },
		{ "\"it's\"", "it's" },
		{ "'a\\tb\\nc\\rd\\be\\ff'", String("a\tb\nc\rd\be\ff") },
		{ "'\\'\\\"\\\\\\q'", "'\"\\q" },
		{ "'\\u00e9'", String::chr(0xe9) },
		{ "'\\u00E9'", String::chr(0xe9) },
		{ "'\\U01F600'", String::chr(0x1f600) },
		{ "'\\uD83D\\uDE00'", String::chr(0x1f600) },
		{ "'x\\ud83d\\ude00y'", "x" + String::chr(0x1f600) + "y" },
	};
	for (const Case &c : cases) {
		const Variant v = run(c.text);
		ASSERT_EQ(v.get_type(), Variant::STRING) << c.text;
		EXPECT_EQ(u8(v), u8(c.expected)) << c.text;
	}

	// A character outside the Basic Multilingual Plane written directly stays one code point.
	String direct = "'";
	direct += String::chr(0x1f600);
	direct += "'";
	EXPECT_EQ((String)run(direct), String::chr(0x1f600));
}

TEST_F(ExpressionTest, EscapesThatNoStringHoldsBecomeReplacementCharacters) {
	// Beyond the last code point, and the terminator itself: the string service stores
	// U+FFFD instead; the parse goes on.
	const char *texts[] = { "'\\U110000'", "'\\u0000'", "'a\\uFFFFb'" };
	const String expected[] = { String::chr(0xfffd), String::chr(0xfffd), "a" + String::chr(0xffff) + "b" };
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(u8(run(texts[i])), u8(expected[i])) << texts[i];
	}
}

TEST_F(ExpressionTest, WhitespaceAndEndOfText) {
	EXPECT_EQ(run("\t1\n+\r2 \x01\x1f"), Variant((int64_t)3));
	// An embedded 0 ends the text.
	const char32_t with_nul[] = { '1', '+', '2', 0, '#', '#' };
	EXPECT_EQ(run(String(with_nul, 6)), Variant((int64_t)3));
}

TEST_F(ExpressionTest, WordsAndSymbolsClassify) {
	// Type names construct, other words are properties of the base instance.
	EXPECT_EQ(run("Vector2(1, 2)"), Variant(Vector2(1, 2)));
	EXPECT_EQ(execute_error("Vector2x"), "self can't be used because instance is null (not passed)");
	EXPECT_EQ(execute_error("Vector2x", Array(), PackedStringArray(), true), "Invalid named index 'Vector2x' for base type Object");
	EXPECT_EQ(execute_error("pi", Array(), PackedStringArray(), true), "Invalid named index 'pi' for base type Object");
	EXPECT_EQ(execute_error(String::utf8("\xc3\xa9t\xc3\xa9_2"), Array(), PackedStringArray(), true), "Invalid named index '\xc3\xa9t\xc3\xa9_2' for base type Object");
	// Keyword operators and their symbol forms.
	EXPECT_EQ(run("true && false || true"), Variant(true));
	EXPECT_EQ(run("true and false or true"), Variant(true));
	EXPECT_EQ(run("!true"), Variant(false));
	EXPECT_EQ(run("not true"), Variant(false));
	EXPECT_EQ(run("1 != 2"), Variant(true));
	EXPECT_EQ(run("2 in [1, 2]"), Variant(true));
	EXPECT_EQ(run("'b' in 'abc'"), Variant(true));
	// The equality token needs both characters.
	EXPECT_EQ(run("a==b", values({ 1, 1 }), names({ "a", "b" })), Variant(true));
	EXPECT_EQ(parse_error("a=b", names({ "a", "b" })), "Expected '='");
	EXPECT_EQ(parse_error("a="), "Expected '='");
}

TEST_F(ExpressionTest, InputReferences) {
	EXPECT_EQ(run("$0 + $1", values({ 1, 2 })), Variant((int64_t)3));
	Array many;
	for (int i = 0; i < 13; i++) {
		many.push_back(i * 10);
	}
	EXPECT_EQ(run("$12", many), Variant((int64_t)120));
	EXPECT_EQ(execute_error("$5", values({ 1, 2, 3 })), "Invalid input 5 (not passed) in expression");
	// A position too large for any array stays out of range instead of wrapping around.
	EXPECT_EQ(execute_error("$4294967296", values({ 1 })), "Invalid input 2147483647 (not passed) in expression");
	EXPECT_EQ(parse_error("$"), "Expected number after '$'");
	EXPECT_EQ(parse_error("$a"), "Expected number after '$'");
}

/* Parse errors */

struct ErrorCase {
	const char *text;
	const char *message;
};

TEST_F(ExpressionTest, ParseErrorMessages) {
	const ErrorCase cases[] = {
		{ "'abc", "Unterminated String" },
		{ "'abc\\", "Unterminated String" },
		{ "'\\u12", "Unterminated String" },
		{ "'\\u12g4'", "Malformed hex constant in string" },
		{ "'\\U01F60'", "Malformed hex constant in string" },
		{ "'\\uDE00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "'\\uD83Dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\n'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "#", "Unexpected character." },
		{ "@", "Unexpected character." },
		{ "1 + #", "Unexpected character." },
		{ "1 @", "Unexpected character." },
		{ "\x7f", "Unexpected character." },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2", "Expected ',' or '}'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "(1", "Expected ')'" },
		{ "(1, 2)", "Expected ')'" },
		{ "abs(1 2)", "Expected ',' or ')'" },
		{ "Vector2(1", "Expected ',' or ')'" },
		{ "abs 1", "Expected '('" },
		{ "Vector2", "Expected '('" },
		{ "", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ ")", "Expected expression." },
		{ "-", "Expected expression." },
		{ "[1][0", "Expected ']' at end of index." },
		{ "[1][0 1]", "Expected ']' at end of index." },
		{ "a.in", "Expected identifier after '.'" },
		{ "a.true", "Expected identifier after '.'" },
		{ "a.Vector2", "Expected identifier after '.'" },
		{ "a.", "Expected identifier after '.'" },
		{ "1 == not 2", "Unexpected two consecutive operators." },
		{ "2 ** -2", "Unexpected two consecutive operators." },
		{ "abs(1, 2)", "Builtin func 'abs' expects 1 argument(s)." },
		{ "clamp(1)", "Builtin func 'clamp' expects 3 argument(s)." },
		{ "randf(1)", "Builtin func 'randf' expects 0 argument(s)." },
		// Only the first error of a parse survives.
		{ "[#, $]", "Unexpected character." },
		{ "(1 + 'abc", "Unterminated String" },
	};
	for (const ErrorCase &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(parse_error(String::utf8(c.text)), c.message) << c.text;
		// Parse errors are returned, not reported.
		EXPECT_TRUE(capture.empty()) << c.text;
	}
}

TEST_F(ExpressionTest, OneOperandOperatorAfterAnOperandIsAParserBug) {
	const char *texts[] = { "1 ~ 2", "true not false" };
	for (const char *text : texts) {
		ErrorCapture capture;
		EXPECT_EQ(parse_error(text), "Yet another parser bug....") << text;
		ASSERT_EQ(capture.count(), 1u) << text;
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	}
}

TEST_F(ExpressionTest, TrailingCommasAndEmptyContainers) {
	const Variant two = run("[1, 2,]");
	ASSERT_EQ(two.get_type(), Variant::ARRAY);
	EXPECT_EQ(((Array)two).size(), 2);
	EXPECT_EQ(((Array)run("[]")).size(), 0);
	EXPECT_EQ(((Dictionary)run("{}")).size(), 0);
	EXPECT_EQ(((Dictionary)run("{1: 2,}")).size(), 1);
	EXPECT_EQ(run("abs(-3,)"), Variant((int64_t)3));
	EXPECT_EQ(parse_error("[,]"), "Expected expression.");
	EXPECT_EQ(parse_error("abs(,)"), "Expected expression.");
}

/* Operators */

TEST_F(ExpressionTest, PriorityAndGrouping) {
	const ValueCase cases[] = {
		{ "2 + 3 * 4", (int64_t)14 },
		{ "(2 + 3) * 4", (int64_t)20 },
		{ "2 ** 3 ** 2", (int64_t)64 }, // Power groups from the left.
		{ "-2 ** 2", (int64_t)-4 }, // Power before negation.
		{ "10 - 4 - 3", (int64_t)3 },
		{ "100 / 10 / 5", (int64_t)2 },
		{ "7 % 4 * 2", (int64_t)6 },
		{ "2 * 7 % 4", (int64_t)2 },
		{ "1 + 2 * 3 ** 2 - 4 / 2", (int64_t)17 },
		{ "1 << 2 + 1", (int64_t)8 },
		{ "1 + 2 << 1", (int64_t)6 },
		{ "6 & 3 ^ 5", (int64_t)7 },
		{ "1 | 6 ^ 3", (int64_t)5 },
		{ "12 & 6 | 1", (int64_t)5 },
		{ "1 | 2 == 3", true },
		{ "1 < 2 == true", true }, // Comparisons group from the left.
		{ "1 < 2 != false", true },
		{ "1 + 2 == 3 and 4 > 3", true },
		{ "true or false and false", true }, // "and" before "or".
		{ "not 1 == 2", true }, // "not" after comparisons.
		{ "not true or true", true },
		{ "not true and false", false },
		{ "true and not false", true },
		{ "2 * -3", (int64_t)-6 },
		{ "- - 5", (int64_t)5 },
		{ "---5", (int64_t)-5 },
		{ "~5", (int64_t)-6 },
		{ "-~5", (int64_t)6 },
		{ "~-5", (int64_t)4 },
		{ "-2 * 3", (int64_t)-6 },
		{ "1 - -1", (int64_t)2 },
		{ "2 in [1, 2] and true", true },
		{ "(1 + 2) * (3 + 4)", (int64_t)21 },
		{ "((((7))))", (int64_t)7 },
		{ "8 >> 1 >> 1", (int64_t)2 },
		{ "1.5 * 2", 3.0 },
		{ "5 >= 5", true },
		{ "5 <= 4", false },
	};
	for (const ValueCase &c : cases) {
		const Variant v = run(c.text);
		EXPECT_EQ(v.get_type(), c.expected.get_type()) << c.text;
		EXPECT_EQ(v, c.expected) << c.text;
	}
}

TEST_F(ExpressionTest, OperatorFailures) {
	EXPECT_EQ(execute_error("1 + 'a'"), "Invalid operands to operator +, int and String.");
	EXPECT_EQ(execute_error("-'a'"), "Invalid operands to operator unary-, String and Nil.");
	// A prefix run applies from the innermost operator: "- not x" negates (not x).
	EXPECT_EQ(execute_error("- not true"), "Invalid operands to operator unary-, bool and Nil.");
	EXPECT_EQ(execute_error("not [1] == 2 + null"), "Invalid operands to operator +, int and Nil.");
	EXPECT_EQ(execute_error("Vector2(1, 2) < 'x'"), "Invalid operands to operator <, Vector2 and String.");
	// Comparisons group from the left: (3 > 2) > 1 compares a bool with an int.
	EXPECT_EQ(execute_error("3 > 2 > 1"), "Invalid operands to operator >, bool and int.");
}

/* Values, containers, access and calls */

TEST_F(ExpressionTest, ContainersHoldEvaluatedValues) {
	const Variant v = run("[1, {2: 3}, Vector2(1, 2)]");
	ASSERT_EQ(v.get_type(), Variant::ARRAY);
	const Array a = v;
	ASSERT_EQ(a.size(), 3);
	EXPECT_EQ(a[0], Variant((int64_t)1));
	ASSERT_EQ(a[1].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(((Dictionary)a[1])[(int64_t)2], Variant((int64_t)3));
	EXPECT_EQ(a[2], Variant(Vector2(1, 2)));

	// A repeated key keeps the later value.
	const Dictionary d = run("{1: 2, 1: 5}");
	ASSERT_EQ(d.size(), 1);
	EXPECT_EQ(d[(int64_t)1], Variant((int64_t)5));

	const Dictionary computed = run("{'a' + 'b': 1 + 1, $0: [$1]}", values({ "k", 9 }));
	EXPECT_EQ(computed["ab"], Variant((int64_t)2));
	EXPECT_EQ(((Array)computed["k"])[0], Variant((int64_t)9));
}

TEST_F(ExpressionTest, IndexingAndMembers) {
	EXPECT_EQ(run("[10, 20, 30][1]"), Variant((int64_t)20));
	EXPECT_EQ(run("'abc'[1]"), Variant("b"));
	EXPECT_EQ(run("{'k': 4}['k']"), Variant((int64_t)4));
	EXPECT_EQ(run("{'k': 4}.k"), Variant((int64_t)4));
	EXPECT_EQ(run("Vector2(3, 4).y"), Variant(4.0));
	EXPECT_EQ(run("Vector2(3, 4)['x']"), Variant(3.0));
	// Accessors chain left to right: named index, index, call, index.
	EXPECT_EQ(run("{'k': ['hello']}.k[0].substr(1)[0]"), Variant("e"));
	EXPECT_EQ(run("[[1, 2], [3, [4, 5]]][1][1][0]"), Variant((int64_t)4));

	EXPECT_EQ(execute_error("[1, 2][5]"), "Invalid index of type int for base type Array");
	EXPECT_EQ(execute_error("5[0]"), "Invalid index of type int for base type int");
	EXPECT_EQ(execute_error("Vector2(1, 2).q"), "Invalid named index 'q' for base type Vector2");
	EXPECT_EQ(execute_error("{'k': 4}.z"), "Invalid named index 'z' for base type Dictionary");
}

TEST_F(ExpressionTest, ConstructorsAndBuiltinFunctions) {
	EXPECT_EQ(run("Vector2()"), Variant(Vector2()));
	EXPECT_EQ(run("Vector3i(1, 2, 3)"), Variant(Vector3i(1, 2, 3)));
	EXPECT_EQ(run("String('x')"), Variant("x"));
	EXPECT_EQ(run("Color(1, 0, 0)"), Variant(Color(1, 0, 0)));
	EXPECT_EQ(run("abs(-4)"), Variant((int64_t)4));
	EXPECT_EQ(run("max(1, 5, 3)"), Variant((int64_t)5));
	EXPECT_EQ(run("clamp(15, 0, 10)"), Variant((int64_t)10));
	EXPECT_EQ(run("str(1, 'a', true)"), Variant("1atrue"));
	EXPECT_EQ(run("sqrt(16.0) + 1"), Variant(5.0));

	EXPECT_EQ(execute_error("Vector2('a')"), "Invalid arguments to construct 'Vector2'");
	EXPECT_EQ(execute_error("Vector2(1, 2, 3, 4, 5)"), "Invalid arguments to construct 'Vector2'");
	EXPECT_EQ(execute_error("abs('x')"), "Builtin call failed: 'abs': Cannot convert argument 1 from String to Nil");
}

TEST_F(ExpressionTest, MethodCallsOnValues) {
	EXPECT_EQ(run("'abc'.to_upper()"), Variant("ABC"));
	EXPECT_EQ(run("'abc'.length()"), Variant((int64_t)3));
	EXPECT_EQ(run("{1: 2}.size()"), Variant((int64_t)1));
	EXPECT_EQ(execute_error("'abc'.nope()"), "On call to 'nope':");
	EXPECT_EQ(execute_error("'abc'.substr()"), "On call to 'substr':");

	// A method that may change the value is refused in const mode only.
	EXPECT_EQ(execute_error("{1: 2}.clear()", Array(), PackedStringArray(), false, true), "On call to 'clear':");
	Ref<Expression> e = make();
	ASSERT_EQ(e->parse("{1: 2}.clear()"), OK);
	e->execute(Array(), nullptr, false, false);
	EXPECT_FALSE(e->has_execute_failed());
}

TEST_F(ExpressionTest, BaseInstance) {
	EXPECT_EQ(run("value", Array(), PackedStringArray(), true), Variant((int64_t)7));
	EXPECT_EQ(run("self.value + 1", Array(), PackedStringArray(), true), Variant((int64_t)8));
	EXPECT_EQ(run("twice(4)", Array(), PackedStringArray(), true), Variant((int64_t)8));
	EXPECT_EQ(run("self.twice(value)", Array(), PackedStringArray(), true), Variant((int64_t)14));
	const Variant self = run("self", Array(), PackedStringArray(), true);
	ASSERT_EQ(self.get_type(), Variant::OBJECT);
	EXPECT_EQ(self.get_validated_object(), object);

	// A call by name goes to the instance even when the name is an input.
	EXPECT_EQ(run("twice(3) + twice", values({ 100 }), names({ "twice" }), true), Variant((int64_t)106));

	EXPECT_EQ(execute_error("missing", Array(), PackedStringArray(), true), "Invalid named index 'missing' for base type Object");
	EXPECT_EQ(execute_error("missing()", Array(), PackedStringArray(), true), "On call to 'missing':");
	EXPECT_EQ(execute_error("self"), "self can't be used because instance is null (not passed)");
	EXPECT_EQ(execute_error("twice(1)"), "self can't be used because instance is null (not passed)");

	// A const-only execute refuses the changing method and leaves the object alone.
	EXPECT_EQ(execute_error("bump()", Array(), PackedStringArray(), true, true), "On call to 'bump':");
	EXPECT_EQ(object->value, 7);
	EXPECT_EQ(run("bump()", Array(), PackedStringArray(), true), Variant((int64_t)8));
	EXPECT_EQ(object->value, 8);
	Ref<Expression> e = make();
	ASSERT_EQ(e->parse("twice(5)"), OK);
	EXPECT_EQ(e->execute(Array(), object, true, true), Variant((int64_t)10));
}

TEST_F(ExpressionTest, NamedInputs) {
	EXPECT_EQ(run("a * b", values({ 2, 3 }), names({ "a", "b" })), Variant((int64_t)6));
	EXPECT_EQ(execute_error("a * b", values({ 2 }), names({ "a", "b" })), "Invalid input 1 (not passed) in expression");
	// The first of repeated names wins.
	EXPECT_EQ(run("x", values({ 1, 2 }), names({ "x", "x" })), Variant((int64_t)1));
	// Evaluation runs left to right and stops at the first failure.
	EXPECT_EQ(execute_error("[$5, 1 + 'a']"), "Invalid input 5 (not passed) in expression");
	EXPECT_EQ(execute_error("{1 + 'a': $5}"), "Invalid operands to operator +, int and String.");
}

/* Script API and life cycle */

TEST_F(ExpressionTest, FreshInstanceReportsThePendingParseError) {
	Ref<Expression> e = make();
	ErrorCapture capture;
	EXPECT_EQ(e->execute().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "execute");
	EXPECT_EQ(capture.last().error, "Condition \"error_set\" is true. Returning: Variant()");
	EXPECT_EQ(capture.last().message, "There was previously a parse error: .");
	EXPECT_FALSE(e->has_execute_failed());
	EXPECT_EQ(u8(e->get_error_text()), "");
}

TEST_F(ExpressionTest, FailedParseLeavesNoTree) {
	Ref<Expression> e = make();
	ASSERT_EQ(e->parse("1 +"), ERR_INVALID_PARAMETER);
	{
		ErrorCapture capture;
		EXPECT_EQ(e->execute().get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "There was previously a parse error: Expected expression..");
	}
	// A later successful parse clears the error state.
	ASSERT_EQ(e->parse("1 + 1"), OK);
	EXPECT_EQ(u8(e->get_error_text()), "");
	EXPECT_EQ(e->execute(), Variant((int64_t)2));
}

TEST_F(ExpressionTest, ExecutionErrorsAreReportedOnlyWhenAsked) {
	Ref<Expression> e = make();
	ASSERT_EQ(e->parse("a + 1", names({ "a" })), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(e->execute(Array(), nullptr, false).get_type(), Variant::NIL);
		EXPECT_TRUE(capture.empty());
		EXPECT_TRUE(e->has_execute_failed());
		EXPECT_EQ(u8(e->get_error_text()), "Invalid input 0 (not passed) in expression");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(e->execute(Array(), nullptr, true).get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "execute");
		EXPECT_EQ(capture.last().error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.last().message, "Invalid input 0 (not passed) in expression");
	}
	// Success clears the flag but keeps the old message; the tree is evaluated afresh.
	EXPECT_EQ(e->execute(values({ 41 })), Variant((int64_t)42));
	EXPECT_FALSE(e->has_execute_failed());
	EXPECT_EQ(u8(e->get_error_text()), "Invalid input 0 (not passed) in expression");
	EXPECT_EQ(e->execute(values({ 1 })), Variant((int64_t)2));
}

TEST_F(ExpressionTest, FailedOperatorLeavesItsResultWhenQuiet) {
	// The operator table leaves its own explanation in the result of a division by zero.
	Ref<Expression> e = make();
	ASSERT_EQ(e->parse("1 / 0"), OK);
	ErrorCapture capture;
	const Variant result = e->execute(Array(), nullptr, false);
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(e->has_execute_failed());
	EXPECT_EQ(u8(e->get_error_text()), "Invalid operands to operator /, int and int.");
	Variant direct;
	bool valid = true;
	Variant::evaluate(Variant::OP_DIVIDE, 1, 0, direct, valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(result, direct);
}

TEST_F(ExpressionTest, ScriptFacingMethods) {
	Ref<Expression> e = make();
	EXPECT_EQ((int64_t)e->call("parse", "x + 1", names({ "x" })), (int64_t)OK);
	EXPECT_EQ(e->call("execute", values({ 2 })), Variant((int64_t)3));
	EXPECT_EQ((bool)e->call("has_execute_failed"), false);

	// Defaults: no inputs, no base instance, errors shown, all calls allowed.
	EXPECT_EQ((int64_t)e->call("parse", "abs(-2)"), (int64_t)OK);
	EXPECT_EQ(e->call("execute"), Variant((int64_t)2));
	EXPECT_EQ((int64_t)e->call("parse", "value", PackedStringArray()), (int64_t)OK);
	EXPECT_EQ(e->call("execute", Array(), Variant(object)), Variant((int64_t)7));
	{
		ErrorCapture capture;
		e->call("execute");
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_TRUE((bool)e->call("has_execute_failed"));
		EXPECT_EQ(u8(e->call("get_error_text")), "self can't be used because instance is null (not passed)");
	}
	EXPECT_EQ((int64_t)e->call("parse", "'a'"), (int64_t)OK);
	EXPECT_EQ((int64_t)e->call("parse", "'a"), (int64_t)ERR_INVALID_PARAMETER);
	EXPECT_EQ(u8(e->call("get_error_text")), "Unterminated String");

	EXPECT_TRUE(ClassDB::is_parent_class("Expression", "RefCounted"));
}

/* Hostile input */

TEST_F(ExpressionTest, DeepNestingIsRefused) {
	const int n = 100000;
	struct Case {
		String text;
		const char *what;
	};
	String parens, brackets, braces, calls, minus, chain, not_run, indexes;
	for (int i = 0; i < n; i++) {
		parens += "(";
		brackets += "[";
		braces += "{1:";
		calls += "abs(";
		minus += "-";
		not_run += "not ";
		chain += "1+";
		indexes += "[0]";
	}
	const Case cases[] = {
		{ parens + "1", "parentheses" },
		{ brackets, "brackets" },
		{ braces, "braces" },
		{ calls + "1", "calls" },
		{ minus + "1", "negations" },
		{ not_run + "true", "not" },
		{ chain + "1", "operator chain" },
		{ "[1]" + indexes, "indexes" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(parse_error(c.text), "Expression nested too deeply.") << c.what;
		EXPECT_TRUE(capture.empty()) << c.what;
	}
}

TEST_F(ExpressionTest, NestingUpToTheLimitEvaluates) {
	// A chain one short of the limit: the sum node and its operands.
	String chain = "0";
	for (int i = 0; i < Expression::MAX_DEPTH - 1; i++) {
		chain += "+1";
	}
	EXPECT_EQ(run(chain), Variant((int64_t)(Expression::MAX_DEPTH - 1)));

	String nested = "7";
	for (int i = 0; i < 200; i++) {
		nested = "[" + nested + "]";
	}
	for (int i = 0; i < 200; i++) {
		nested += "[0]";
	}
	EXPECT_EQ(run(nested), Variant((int64_t)7));

	String arrays;
	for (int i = 0; i < 300; i++) {
		arrays = "[" + arrays + "]";
	}
	EXPECT_EQ(run(arrays).get_type(), Variant::ARRAY);
}

TEST_F(ExpressionTest, WideFlatTextsParse) {
	// Very many operators on one level, and very many elements: no recursion, linear work.
	const int n = 200000;
	String elements = "[";
	String alternating = "1";
	for (int i = 0; i < n; i++) {
		elements += "1,";
		alternating += i % 2 ? "*1" : "-0";
	}
	elements += "]";
	EXPECT_EQ(((Array)run(elements)).size(), n);
	EXPECT_EQ(parse_error(alternating), "Expression nested too deeply.");
}

TEST_F(ExpressionTest, ReparseReplacesTheTree) {
	Ref<Expression> e = make();
	for (int i = 0; i < 50; i++) {
		ASSERT_EQ(e->parse("[$0, {'k': $0 * 2}, abs(-$0)]"), OK);
		const Array r = e->execute(values({ i }));
		EXPECT_EQ(r[2], Variant((int64_t)i));
		ASSERT_EQ(e->parse("[$0, "), ERR_INVALID_PARAMETER);
	}
}

} // namespace
