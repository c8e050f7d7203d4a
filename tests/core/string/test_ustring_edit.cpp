#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> to_std(const Vector<String> &p_list) {
	std::vector<std::string> ret;
	for (const String &s : p_list) {
		ret.push_back(s.utf8().get_data());
	}
	return ret;
}

template <typename T>
std::vector<T> to_std(const Vector<T> &p_list) {
	return std::vector<T>(p_list.begin(), p_list.end());
}

typedef std::vector<std::string> Strings;

} // namespace

TEST(StringEdit, Cutting) {
	const String s = "abcdef";
	struct Case {
		int from;
		int chars;
		const char *expected;
	};
	const Case substr_cases[] = {
		{ 0, -1, "abcdef" },
		{ 2, -1, "cdef" },
		{ 2, 2, "cd" },
		{ 4, 100, "ef" },
		{ 6, -1, "" },
		{ 6, 1, "" },
		{ -1, 2, "" },
		{ 1, 0, "" },
		{ 1, -5, "" },
		{ 3, 2147483647, "def" },
	};
	for (const Case &c : substr_cases) {
		SCOPED_TRACE(testing::Message() << "substr(" << c.from << ", " << c.chars << ")");
		EXPECT_EQ(s.substr(c.from, c.chars), c.expected);
	}
	EXPECT_TRUE(String().substr(0).is_empty());

	EXPECT_EQ(String("abc").left(-1), "ab");
	EXPECT_EQ(String("abc").left(2), "ab");
	EXPECT_EQ(String("abc").left(0), "");
	EXPECT_EQ(String("abc").left(-3), "");
	EXPECT_EQ(String("abc").right(-1), "bc");
	EXPECT_EQ(String("abc").right(2), "bc");
	EXPECT_EQ(String("abc").right(0), "");

	// Cuts that cover the whole text share the receiving storage.
	EXPECT_EQ(s.substr(0, 6).ptr(), s.ptr());
	EXPECT_EQ(s.substr(0, 99).ptr(), s.ptr());
	EXPECT_EQ(s.left(10).ptr(), s.ptr());
	EXPECT_EQ(s.right(10).ptr(), s.ptr());
	EXPECT_EQ(s.right(6).ptr(), s.ptr());
}

TEST(StringEdit, EraseAndInsert) {
	EXPECT_EQ(String("hello").erase(1, 2), "hlo");
	EXPECT_EQ(String("hello").erase(1), "hllo");
	EXPECT_EQ(String("hello").erase(3, 100), "hel");
	EXPECT_EQ(String("hello").erase(10, 1), "hello");
	EXPECT_EQ(String("hello").erase(0, 2147483647), "");
	EXPECT_EQ(String("hello").erase(2, 0), "hello");

	struct Case {
		int pos;
		int chars;
		const char *error;
		const char *message;
	};
	const Case bad[] = {
		{ -1, 1, "Condition \"p_pos < 0\" is true. Returning: \"\"", "Invalid starting position for `String.erase()`: -1. Starting position must be positive or zero." },
		{ 1, -2, "Condition \"p_chars < 0\" is true. Returning: \"\"", "Invalid character count for `String.erase()`: -2. Character count must be positive or zero." },
	};
	for (const Case &c : bad) {
		ErrorCapture capture;
		EXPECT_EQ(String("hello").erase(c.pos, c.chars), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().function, "erase");
	}

	const String s = "abc";
	EXPECT_EQ(s.insert(99, "!"), "abc!");
	EXPECT_EQ(s.insert(0, "<"), "<abc");
	EXPECT_EQ(s.insert(1, "--"), "a--bc");
	EXPECT_EQ(s.insert(1, String()).ptr(), s.ptr());
	EXPECT_EQ(s.insert(-1, "x").ptr(), s.ptr());
	EXPECT_EQ(String().insert(0, "x"), "x");
}

TEST(StringEdit, Replace) {
	EXPECT_EQ(String("aaa").replace("aa", "b"), "ba");
	EXPECT_EQ(String("aAa").replacen("A", "x"), "xxx");
	EXPECT_EQ(String("aAa").replace("A", "x"), "axa");
	EXPECT_EQ(String("one two one").replace(String("one"), String("1")), "1 two 1");
	EXPECT_EQ(String("one two one").replace("one", ""), " two ");
	EXPECT_EQ(String("abab").replace("ab", ""), "");
	EXPECT_EQ(String("x").replace("x", "longer text"), "longer text");
	EXPECT_EQ(String(U"\u00e9t\u00e9").replace(String::chr(0xE9), "e"), "ete");
	EXPECT_EQ(String(U"\u00c9T\u00c9").replacen(String(U"\u00e9"), "e"), "eTe");

	// Nothing to replace shares the receiving storage.
	const String s = "unchanged";
	EXPECT_EQ(s.replace("zz", "y").ptr(), s.ptr());
	EXPECT_EQ(s.replace("", "y").ptr(), s.ptr());
	EXPECT_EQ(s.replacen("ZZ", "y").ptr(), s.ptr());
	EXPECT_EQ(s.replace_first("zz", "y").ptr(), s.ptr());
	EXPECT_EQ(s.replace_char(U'z', U'y').ptr(), s.ptr());
	EXPECT_EQ(s.replace_char(0, U'y').ptr(), s.ptr());
	EXPECT_EQ(s.replace_chars("", U'y').ptr(), s.ptr());
	EXPECT_EQ(s.replace_chars("xz", U'y').ptr(), s.ptr());
	EXPECT_TRUE(String().replace("a", "b").is_empty());

	EXPECT_EQ(String("a-b-c").replace_first("-", "+"), "a+b-c");
	EXPECT_EQ(String("a-b-c").replace_first(String("a-b-c"), String()), "");
	EXPECT_EQ(String("a-b-c").replace_char(U'-', U'+'), "a+b+c");
	EXPECT_EQ(String("a-b_c").replace_chars("-_", U' '), "a b c");
	EXPECT_EQ(String("a-b_c").replace_chars(String("-"), U' '), "a b_c");

	// A C-string key byte above 127 is widened as a signed value and matches nothing.
	EXPECT_EQ(String(U"\u00e9").replace("\xE9", "e"), String(U"\u00e9"));
}

TEST(StringEdit, NulReplacementIsRefused) {
	const String s = "a-b";
	{
		ErrorCapture capture;
		EXPECT_EQ(s.replace_char(U'-', 0).ptr(), s.ptr());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_with == 0\" is true. Returning: *this");
		EXPECT_EQ(capture.last().message, "`with` must not be the NUL character.");
	}
	for (const String &keys : { String("-"), String("-b"), String() }) {
		ErrorCapture capture;
		EXPECT_EQ(s.replace_chars(keys, 0).ptr(), s.ptr());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_with == 0\" is true. Returning: p_this");
		EXPECT_EQ(capture.last().message, "`with` must not be the NUL character.");
		EXPECT_EQ(capture.last().function, "_replace_chars_common");
	}
}

TEST(StringEdit, RemoveCharacters) {
	const String s = "a,b;c,";
	EXPECT_EQ(s.remove_char(U','), "ab;c");
	EXPECT_EQ(s.remove_chars(",;"), "abc");
	EXPECT_EQ(s.remove_chars(String(";")), "a,bc,");
	EXPECT_EQ(String(",,,").remove_char(U','), "");
	EXPECT_EQ(s.remove_char(0).ptr(), s.ptr());
	EXPECT_EQ(s.remove_char(U'x').ptr(), s.ptr());
	EXPECT_EQ(s.remove_chars("").ptr(), s.ptr());
	EXPECT_EQ(s.remove_chars("xy").ptr(), s.ptr());
}

TEST(StringEdit, TrimAndStrip) {
	EXPECT_EQ(String(" \t\n x y \r\n").strip_edges(), "x y");
	EXPECT_EQ(String("  x  ").strip_edges(true, false), "x  ");
	EXPECT_EQ(String("  x  ").strip_edges(false, true), "  x");
	EXPECT_EQ(String("   ").strip_edges(), "");
	const String nbsp(U"\u00a0x\u00a0");
	EXPECT_EQ(nbsp.strip_edges().ptr(), nbsp.ptr()); // Only codes up to 32 are stripped.

	EXPECT_EQ(String("a\x1b[1mb\tc\n").strip_escapes(), "a[1mbc");
	const String plain = "no escapes";
	EXPECT_EQ(plain.strip_escapes().ptr(), plain.ptr());

	EXPECT_EQ(String("xxyhixy").lstrip("xy"), "hixy");
	EXPECT_EQ(String("xxyhixy").rstrip("xy"), "xxyhi");
	EXPECT_EQ(String("xyx").lstrip("xy"), "");
	EXPECT_EQ(String("xyx").rstrip("xy"), "");
	EXPECT_EQ(plain.lstrip("").ptr(), plain.ptr());

	EXPECT_EQ(String("prefix_name").trim_prefix("prefix_"), "name");
	EXPECT_EQ(String("prefix_name").trim_prefix(String("prefix_")), "name");
	EXPECT_EQ(String("name.ext").trim_suffix(".ext"), "name");
	EXPECT_EQ(String("name.ext").trim_suffix(String("name.ext")), "");
	EXPECT_EQ(plain.trim_prefix("x").ptr(), plain.ptr());
	EXPECT_EQ(plain.trim_prefix("").ptr(), plain.ptr());
	EXPECT_EQ(plain.trim_suffix(String()).ptr(), plain.ptr());
	EXPECT_EQ(plain.trim_suffix((const char *)nullptr).ptr(), plain.ptr());
}

TEST(StringEdit, PadRepeatReverse) {
	EXPECT_EQ(String("ab").lpad(5, "12"), "121212ab");
	EXPECT_EQ(String("ab").rpad(4, "-"), "ab--");
	EXPECT_EQ(String("7").lpad(3), "  7");
	EXPECT_EQ(String("abc").lpad(2, "0"), "abc");
	EXPECT_EQ(String("ab").rpad(4, ""), "ab");

	EXPECT_EQ(String("ab").repeat(3), "ababab");
	EXPECT_EQ(String("abc").repeat(7), "abcabcabcabcabcabcabc");
	EXPECT_EQ(String("ab").repeat(0), "");
	const String one = "one";
	EXPECT_EQ(one.repeat(1).ptr(), one.ptr());
	EXPECT_EQ(String().repeat(5), "");
	{
		ErrorCapture capture;
		EXPECT_EQ(String("ab").repeat(-1), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_count < 0\" is true. Returning: \"\"");
		EXPECT_EQ(capture.last().message, "Parameter count should be a positive number.");
	}
	{
		// A result beyond 32-bit positions is refused instead of corrupting the length.
		ErrorCapture capture;
		EXPECT_EQ(String("abc").repeat(1 << 30), "");
		EXPECT_EQ(capture.count(), 1u);
	}

	EXPECT_EQ(String(U"ab\u00e9").reverse(), String(U"\u00e9ba"));
	EXPECT_EQ(one.left(1).reverse(), "o");
	EXPECT_TRUE(String().reverse().is_empty());
}

TEST(StringEdit, Join) {
	EXPECT_EQ(String(", ").join({ "a", "b", "c" }), "a, b, c");
	EXPECT_EQ(String().join({ "a", "b" }), "ab");
	EXPECT_EQ(String("-").join({ "", "" }), "-");
	EXPECT_EQ(String("-").join({}), "");
	const Vector<String> one = { "only" };
	EXPECT_EQ(String("-").join(one).ptr(), one[0].ptr());
}

TEST(StringEdit, Split) {
	struct Case {
		const char *text;
		const char *sep;
		bool allow_empty;
		int maxsplit;
		Strings expected;
	};
	const Case cases[] = {
		{ "a,b,,c", ",", true, 0, { "a", "b", "", "c" } },
		{ "a,b,,c", ",", false, 0, { "a", "b", "c" } },
		{ "a,b,,c", ",", true, 1, { "a", "b,,c" } },
		{ "a,b,,c", ",", true, 2, { "a", "b", ",c" } },
		{ "abc", "", true, 0, { "a", "b", "c" } },
		{ "abc", "", true, 2, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "a", "bc" } },
		{ "", ",", true, 0, { "" } },
		{ "", ",", false, 0, {} },
		{ ",a,", ",", true, 0, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" } },
		{ "a::b::c", "::", true, 0, { "a", "b", "c" } },
		{ "abc", ";", true, 0, { "abc" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "'" << c.text << "' at '" << c.sep << "' empty=" << c.allow_empty << " max=" << c.maxsplit);
		EXPECT_EQ(to_std(String(c.text).split(c.sep, c.allow_empty, c.maxsplit)), c.expected);
		EXPECT_EQ(to_std(String(c.text).split(String(c.sep), c.allow_empty, c.maxsplit)), c.expected);
	}
}

TEST(StringEdit, RightSplit) {
	struct Case {
		const char *text;
		const char *sep;
		bool allow_empty;
		int maxsplit;
		Strings expected;
	};
	const Case cases[] = {
		{ "a,b,c", ",", true, 1, { "a,b", "c" } },
		{ "a,b,c", ",", true, 0, { "a", "b", "c" } },
		{ "a,b,,c", ",", false, 0, { "a", "b", "c" } },
		{ "a,b,,c", ",", true, 0, { "a", "b", "", "c" } },
		{ ",a,", ",", true, 0, { "", "a", "" } },
		{ ",a,", ",", false, 0, { "a" } },
		{ "abc", "", true, 0, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "ab", "c" } },
		{ "a::b::c", "::", true, 1, { "a::b", "c" } },
		{ "", ",", true, 0, { "" } },
		{ "", ",", false, 0, {} },
		{ "", "", true, 0, { "" } },
		{ "", "", false, 0, {} },
		{ "abc", ";", true, 0, { "abc" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "'" << c.text << "' at '" << c.sep << "' empty=" << c.allow_empty << " max=" << c.maxsplit);
		EXPECT_EQ(to_std(String(c.text).rsplit(c.sep, c.allow_empty, c.maxsplit)), c.expected);
		EXPECT_EQ(to_std(String(c.text).rsplit(String(c.sep), c.allow_empty, c.maxsplit)), c.expected);
	}
}

TEST(StringEdit, SplitOnWhitespace) {
	EXPECT_EQ(to_std(String("  a \t b\nc  ").split_on_whitespace()), (Strings{ "a", "b", "c" }));
	EXPECT_EQ(to_std(String("a b  c d").split_on_whitespace(2)), (Strings{ "a", "b", "c d" }));
	EXPECT_EQ(to_std(String("a b").split_on_whitespace(5)), (Strings{ "a", "b" }));
	EXPECT_TRUE(String(" \t ").split_on_whitespace().is_empty());
	EXPECT_TRUE(String().split_on_whitespace().is_empty());
}

TEST(StringEdit, SplitNumbers) {
	EXPECT_EQ(to_std(String("1.5,2,,-3e2").split_floats(",")), (std::vector<double>{ 1.5, 2, 0, -300 }));
	EXPECT_EQ(to_std(String("1.5,2,,-3e2").split_floats(",", false)), (std::vector<double>{ 1.5, 2, -300 }));
	// The parser reads no further than its piece.
	EXPECT_EQ(to_std(String("1e5").split_floats("e")), (std::vector<double>{ 1, 5 }));
	EXPECT_EQ(to_std(String("1;2 3").split_floats_by_keys({ ";", " " })), (std::vector<float>{ 1, 2, 3 }));
	EXPECT_EQ(to_std(String("1;;2").split_floats_by_keys({ ";" }, false)), (std::vector<float>{ 1, 2 }));

	EXPECT_EQ(to_std(String("1,-2,,x3").split_integers(",")), (std::vector<int>{ 1, -2, 0, 3 }));
	EXPECT_EQ(to_std(String("1,-2,,x3").split_integers(",", false)), (std::vector<int>{ 1, -2, 3 }));
	EXPECT_EQ(to_std(String("10|20/30").split_integers_by_keys({ "|", "/" })), (std::vector<int>{ 10, 20, 30 }));
	// An empty separator key still moves forward one character at a time.
	EXPECT_EQ(to_std(String("123").split_integers_by_keys({ "" })), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(to_std(String("12").split_floats_by_keys({ "" })), (std::vector<float>{ 1, 2 }));
}

TEST(StringEdit, Slices) {
	EXPECT_EQ(String("a,b,c").get_slice_count(","), 3);
	EXPECT_EQ(String("a,,").get_slice_count(String(",")), 3);
	EXPECT_EQ(String("abc").get_slice_count(","), 1);
	EXPECT_EQ(String().get_slice_count(","), 0);
	EXPECT_EQ(String("abc").get_slice_count(""), 0);

	struct Case {
		const char *text;
		const char *sep;
		int index;
		const char *expected;
	};
	const Case cases[] = {
		{ "abc", ",", 3, "abc" }, // Separator absent: the whole text for every index.
		{ "a,b", ",", 2, "" },
		{ "a,b", ",", 0, "a" },
		{ "a,b", ",", 1, "b" },
		{ "a,,b", ",", 1, "" },
		{ "a::b::c", "::", 2, "c" },
		{ "a,b", ",", -1, "" },
		{ "a,b", "", 0, "" },
		{ "", ",", 0, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "'" << c.text << "' at '" << c.sep << "' #" << c.index);
		EXPECT_EQ(String(c.text).get_slice(c.sep, c.index), c.expected);
		EXPECT_EQ(String(c.text).get_slice(String(c.sep), c.index), c.expected);
	}
	EXPECT_EQ(String("a,b").get_slice((const char *)nullptr, 0), "");

	EXPECT_EQ(String("abc").get_slicec(U',', 1), "");
	EXPECT_EQ(String("abc").get_slicec(U',', 0), "abc");
	EXPECT_EQ(String("a,b,c").get_slicec(U',', 2), "c");
	EXPECT_EQ(String("a,,c").get_slicec(U',', 1), "");
	EXPECT_EQ(String("a,b").get_slicec(U',', -1), "");
	EXPECT_EQ(String().get_slicec(U',', 0), "");
}

TEST(StringEdit, Lines) {
	EXPECT_EQ(String("a\n\nb").indent("  "), "  a\n\n  b");
	EXPECT_EQ(String("a\n").indent("> "), "> a\n");
	EXPECT_EQ(String("\n").indent("> "), "\n");
	EXPECT_EQ(String().indent("> "), "");

	EXPECT_EQ(String("    a\n  b").dedent(), "a\nb");
	EXPECT_EQ(String("  a\n    b\n").dedent(), "a\n  b\n");
	EXPECT_EQ(String("\n  a\n \n  b").dedent(), "\na\n\nb");
	EXPECT_EQ(String("\ta\n  b").dedent(), "a\n  b"); // A different blank stops the cut.
	EXPECT_EQ(String("  a\n   ").dedent(), "a\n"); // A blank last line is dropped.
	EXPECT_EQ(String("no indent").dedent(), "no indent");

	EXPECT_EQ(String("a\n\nb").number_lines(), "   1 | a\n   2 | \n   3 | b");
	EXPECT_EQ(String().number_lines(), "   1 | ");
}
