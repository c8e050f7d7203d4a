#include "core/object/object.h"
#include "core/string/ustring.h"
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

Array values(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

struct FormatCase {
	const char *format;
	Array args;
	const char *result;
	bool error;
};

void check_cases(const std::vector<FormatCase> &p_cases) {
	for (const FormatCase &c : p_cases) {
		SCOPED_TRACE(c.format);
		bool error = !c.error;
		const String out = String(c.format).sprintf(c.args, &error);
		EXPECT_EQ(u8(out), c.result);
		EXPECT_EQ(error, c.error);
	}
}

const double DINF = std::numeric_limits<double>::infinity();

} // namespace

TEST(StringSprintf, Integers) {
	check_cases({
			{ "%d", values({ 42 }), "42", false },
			{ "%-6d|", values({ 42 }), "42    |", false },
			{ "%06d", values({ -42 }), "-00042", false },
			{ "%6d", values({ -42 }), "   -42", false },
			{ "%+d", values({ 5 }), "+5", false },
			{ "%+05d", values({ 5 }), "+0005", false },
			{ "%x", values({ 255 }), "ff", false },
			{ "%X", values({ 255 }), "FF", false },
			{ "%o", values({ 8 }), "10", false },
			{ "%x", values({ -255 }), "-ff", false },
			{ "%ux", values({ -1 }), "ffffffff", false },
			{ "%ux", values({ INT64_MIN }), "8000000000000000", false },
			{ "%ud", values({ -1 }), "18446744073709551615", false },
			{ "%ud %d", values({ -1, -1 }), "18446744073709551615 -1", false },
			{ "%d", values({ INT64_MIN }), "-9223372036854775808", false },
			{ "%d", values({ 2.9 }), "2", false },
			{ "%*d", values({ 5, 42 }), "   42", false },
			{ "%d%%", values({ 50 }), "50%", false },
			{ "%d", values({ "12" }), "a number is required", true },
	});
}

TEST(StringSprintf, Floats) {
	check_cases({
			{ "%5.2f", values({ 3.14159 }), " 3.14", false },
			{ "%f", values({ 1.0 }), "1.000000", false },
			{ "%.0f", values({ 2.5 }), "2", false },
			{ "%.1f", values({ -0.0 }), "-0.0", false },
			{ "%+.1f", values({ 2 }), "+2.0", false },
			{ "%08.3f", values({ -3.5 }), "-003.500", false },
			{ "%-8.1f|", values({ 1.25 }), "1.2     |", false },
			{ "%05f", values({ DINF }), "  inf", false },
			{ "%.*f", values({ 2, 3.14159 }), "3.14", false },
			{ "%f", values({ Vector2() }), "a number is required", true },
	});
}

TEST(StringSprintf, VectorsStringsAndCharacters) {
	check_cases({
			{ "%.1v", values({ Vector2(1, -2) }), "(1.0, -2.0)", false },
			{ "%v", values({ Vector3i(1, 2, 3) }), "(1.000000, 2.000000, 3.000000)", false },
			{ "%5.1v", values({ Vector4(1, -2, 0, 0) }), "(  1.0,  -2.0,   0.0,   0.0)", false },
			{ "%v", values({ 5 }), "%v requires a vector type (Vector2/3/4/2i/3i/4i)", true },
			{ "%s", values({ Vector2(1, 2) }), "(1.0, 2.0)", false },
			{ "%5s|%-5s|", values({ "ab", "cd" }), "   ab|cd   |", false },
			{ "%s", values({ Variant() }), "<null>", false },
			{ "%c", values({ 65 }), "A", false },
			{ "%3c", values({ "z" }), "  z", false },
			{ "%c", values({ 0xD800 }), "unsigned integer is invalid Unicode character", true },
			{ "%c", values({ -1 }), "unsigned integer is lower than minimum", true },
			{ "%c", values({ 0x110000 }), "unsigned integer is greater than maximum", true },
			{ "%c", values({ "ab" }), "%c requires number or single-character string", true },
			{ "%c", values({ Vector2() }), "%c requires number or single-character string", true },
	});
}

TEST(StringSprintf, Failures) {
	check_cases({
			{ "%", values({}), "incomplete format", true },
			{ "%5", values({ 1 }), "incomplete format", true },
			{ "%d", values({ 1, 2 }), "not all arguments converted during string formatting", true },
			{ "plain", values({ 1 }), "not all arguments converted during string formatting", true },
			{ "%d %d", values({ 1 }), "not enough arguments for format string", true },
			{ "%*d", values({}), "not enough arguments for format string", true },
			{ "%q", values({ 1 }), "unsupported format character", true },
			{ "%1.2.3f", values({ 1.0 }), "too many decimal points in format", true },
			{ "%*d", values({ "x", 1 }), "* wants number or vector", true },
			{ "", values({}), "", false },
	});
}

TEST(StringSprintf, HugeWidthsDoNotOverflow) {
	bool error = false;
	const String out = String("%99999999999999999999.1d").sprintf(values({ "x" }), &error);
	EXPECT_TRUE(error);
	EXPECT_EQ(u8(out), "a number is required");
}

TEST(StringSprintf, ZeroFlagAfterMinusIsReported) {
	ErrorCapture capture;
	bool error = true;
	const String out = String("%-05d|").sprintf(values({ 7 }), &error);
	EXPECT_FALSE(error);
	EXPECT_EQ(u8(out), "7    |");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "'0' flag ignored with '-' flag in string format");
	EXPECT_EQ(capture.last().function, "sprintf");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
}

TEST(StringSprintf, NullErrorFlagIsAllowed) {
	EXPECT_EQ(u8(String("%d-%s").sprintf(values({ 1, "a" }), nullptr)), "1-a");
}

TEST(StringFormat, ListsDictionariesAndPairs) {
	EXPECT_EQ(u8(String("{0} {1}").format(values({ "a", "b" }))), "a b");
	EXPECT_EQ(u8(String("{} {}").format(values({ "a", "b" }), "{}")), "a b");
	EXPECT_EQ(u8(String("{1}{1}{0}").format(values({ "x", 2 }))), "22x");
	Dictionary d;
	d["x"] = 1;
	d[5] = "five";
	EXPECT_EQ(u8(String("{x} {5} {y}").format(d)), "1 five {y}");
	EXPECT_EQ(u8(String("{a}").format(values({ values({ "a", 2 }) }))), "2");
	// Each substitution works on the result so far.
	EXPECT_EQ(u8(String("{0}").format(values({ "{1}", "deep" }))), "deep");
}

TEST(StringFormat, ReportsBadValues) {
	ErrorCapture capture;
	EXPECT_EQ(u8(String("{0}{1}").format(values({ values({ 1, 2, 3 }), "b" }))), "{0}b");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");
	EXPECT_EQ(capture.last().function, "format");

	capture.clear();
	EXPECT_EQ(u8(String("{0}").format(5)), "{0}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Invalid type: use Array, Dictionary or Object.");

	capture.clear();
	EXPECT_EQ(u8(String("{0}").format(Variant((Object *)nullptr))), "{0}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"obj\" is null.");
}

TEST(Vformat, FormatsAndReportsErrors) {
	EXPECT_EQ(u8(vformat("%s has %d items (%.1f%%)", "list", 3, 42.25)), "list has 3 items (42.2%)");
	EXPECT_EQ(u8(vformat("no values")), "no values");

	ErrorCapture capture;
	EXPECT_EQ(u8(vformat("%d", "text")), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "vformat");
	EXPECT_EQ(capture.last().error, "Condition \"error\" is true. Returning: String()");
	EXPECT_EQ(capture.last().message, "Formatting error in string \"%d\": a number is required.");
}

TEST(StringFormat, ObjectProperties) {
	Object *object = memnew(Object);
	object->set_meta("speed", 5);
	EXPECT_EQ(u8(String("{metadata/speed} {script} {other}").format(Variant(object))), "5 <null> {other}");
	EXPECT_EQ(u8(String("$metadata/speed").format(Variant(object), "$_")), "5");
	memdelete(object);
}
