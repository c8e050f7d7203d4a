#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code points of a String, for readable comparisons.
std::u32string cps(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

// An empty String that holds storage (only the terminator), unlike String().
String empty_with_storage() {
	String s;
	s.resize(1);
	s.ptrw()[0] = 0;
	return s;
}

uint32_t djb2(const std::u32string &p_text) {
	uint32_t h = 5381;
	for (char32_t c : p_text) {
		h = h * 33 + c;
	}
	return h;
}

} // namespace

TEST(StringStorage, EmptyRepresentationsBehaveAlike) {
	const String null_handle;
	const String with_storage = empty_with_storage();
	ASSERT_EQ(with_storage.size(), 1);
	ASSERT_EQ(null_handle.size(), 0);

	for (const String *s : { &null_handle, &with_storage }) {
		EXPECT_EQ(s->length(), 0);
		EXPECT_TRUE(s->is_empty());
		ASSERT_NE(s->get_data(), nullptr);
		EXPECT_EQ(s->get_data()[0], U'\0');
		EXPECT_EQ(s->hash(), 5381u);
		EXPECT_EQ(s->hash64(), 5381u);
		EXPECT_TRUE(*s == "");
		EXPECT_FALSE(*s == "a");
		EXPECT_FALSE(*s < "");
		EXPECT_TRUE(*s < "a");
	}
	EXPECT_TRUE(null_handle == with_storage);
	EXPECT_FALSE(null_handle < with_storage);
	EXPECT_FALSE(with_storage < null_handle);
	EXPECT_EQ(null_handle.ptr(), nullptr);
}

TEST(StringStorage, ConstructorsDecodeAsDocumented) {
	ErrorCapture capture;
	// C string: one code point per byte (Latin-1).
	EXPECT_EQ(cps(String("a\xE9")), U"a\u00e9");
	EXPECT_TRUE(String((const char *)nullptr).is_empty());
	// Bytes with a length: UTF-8.
	EXPECT_EQ(cps(String("a\xC3\xA9z", 3)), U"a\u00e9");
	EXPECT_EQ(cps(String("a\r\nb", 4)), U"a\r\nb");
	// UTF-16, zero-terminated or counted.
	EXPECT_EQ(cps(String(u"x\U0001F600")), U"x\U0001F600");
	EXPECT_EQ(cps(String(u"abc", 2)), U"ab");
	// UTF-32: validated when zero-terminated, copied as is when counted.
	const char32_t bad[] = { U'a', 0xD800, 0x110000, 0 };
	EXPECT_EQ(cps(String(bad)), U"a\ufffd\ufffd");
	const String raw(bad, 3);
	ASSERT_EQ(raw.length(), 3);
	EXPECT_EQ(raw[1], (char32_t)0xD800);
	EXPECT_EQ(raw[2], (char32_t)0x110000);
	EXPECT_TRUE(String((const char32_t *)nullptr).is_empty());
	EXPECT_TRUE(String(U"xyz", 0).is_empty());
	EXPECT_EQ(cps(String(L"w\u00e9")), U"w\u00e9");
	// One code point.
	EXPECT_EQ(cps(String::chr(U'\u20ac')), U"\u20ac");
	EXPECT_EQ(cps(String::chr(0xDFFF)), U"\ufffd");
	EXPECT_EQ(cps(String(StrRange(U"hello", 4))), U"hell");
	// Decoders report through the print path, never through the error macros.
	EXPECT_TRUE(capture.empty());
}

TEST(StringStorage, CopiesShareUntilWritten) {
	String a = "hello";
	String b = a;
	EXPECT_EQ(a.ptr(), b.ptr());
	b[0] = U'j';
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(a, "hello");
	EXPECT_EQ(b, "jello");
	// Reading one past the end gives the terminator instead of failing.
	EXPECT_EQ(a[a.length()], U'\0');
	EXPECT_EQ(a[a.size()], U'\0');
	EXPECT_EQ((char32_t)b[1], U'e');
}

TEST(StringStorage, AppendOntoEmptyAdoptsStorage) {
	const String other = "shared";
	String s;
	s += other;
	EXPECT_EQ(s.ptr(), other.ptr());
	String t = empty_with_storage();
	t += other;
	EXPECT_EQ(t.ptr(), other.ptr());
	// Appending an empty text keeps the storage as it is.
	String u = other;
	u += String();
	EXPECT_EQ(u.ptr(), other.ptr());
}

TEST(StringStorage, AppendForms) {
	String s = "ab";
	s += String("cd");
	s += U'e';
	s += "f\xE9";
	s += u"g\U0001F600";
	s += U"h";
	s += L"i";
	EXPECT_EQ(cps(s), U"abcdef\u00e9g\U0001F600hi");
	s += (const char *)nullptr;
	s += (const char32_t *)nullptr;
	EXPECT_EQ(s.length(), 11);
}

TEST(StringStorage, AppendToItselfAndFromItsOwnStorage) {
	String s = "abc";
	s += s;
	EXPECT_EQ(s, "abcabc");
	// A span inside the receiving storage stays valid while it grows.
	String t = "0123456789";
	t.append_utf32(t.ptr() + 2, 8);
	EXPECT_EQ(t, "012345678923456789");
}

TEST(StringStorage, ConcatenationOperators) {
	const String s = "mid";
	EXPECT_EQ(s + String("dle"), "middle");
	EXPECT_EQ(s + "!", "mid!");
	EXPECT_EQ("<" + s, "<mid");
	EXPECT_EQ(s + U'x', "midx");
	EXPECT_EQ(U'x' + s, "xmid");
	EXPECT_EQ(s + U"\u00e9", String(U"mid\u00e9"));
	EXPECT_EQ(U"\u00e9" + s, String(U"\u00e9mid"));
	EXPECT_EQ(s + u"16", "mid16");
	EXPECT_EQ(u"16" + s, "16mid");
	EXPECT_EQ(s + L"w", "midw");
	EXPECT_EQ(L"w" + s, "wmid");
	// The left operand is unchanged.
	EXPECT_EQ(s, "mid");
}

TEST(StringStorage, EqualityAgainstEachForm) {
	const String abc = "abc";
	EXPECT_TRUE(abc == "abc");
	EXPECT_TRUE("abc" == abc);
	EXPECT_FALSE(abc != "abc");
	EXPECT_FALSE(abc == "ab");
	EXPECT_FALSE(abc == "abcd");
	EXPECT_TRUE(abc == U"abc");
	EXPECT_TRUE(abc == u"abc");
	EXPECT_TRUE(abc == L"abc");
	EXPECT_TRUE(abc == StrRange(U"abcdef", 3));
	EXPECT_FALSE(abc == StrRange(U"abcdef", 4));
	EXPECT_TRUE(abc == String(U"abc"));
	EXPECT_TRUE(abc != String(U"abd"));
	EXPECT_FALSE(abc == (const char *)nullptr);
	EXPECT_TRUE(String() == (const char *)nullptr);

	// A C-string byte above 127 is widened as a signed value and matches no character.
	const String e_acute = String::chr(0xE9);
	EXPECT_FALSE(e_acute == "\xE9");
	EXPECT_TRUE(e_acute != "\xE9");
	EXPECT_TRUE(e_acute == String("\xE9")); // The constructor reads Latin-1.
	// UTF-16 is decoded before comparing.
	EXPECT_TRUE(String(U"\U0001F600") == u"\U0001F600");
}

TEST(StringStorage, Ordering) {
	struct Case {
		const char32_t *a;
		const char32_t *b;
		bool less;
	};
	const Case cases[] = {
		{ U"", U"", false },
		{ U"", U"a", true },
		{ U"a", U"", false },
		{ U"ab", U"abc", true },
		{ U"abc", U"ab", false },
		{ U"abc", U"abd", true },
		{ U"B", U"a", true },
		{ U"\u00e9", U"z", false },
		{ U"\U0001F600", U"\uffff", false },
	};
	for (const Case &c : cases) {
		const String a(c.a);
		const String b(c.b);
		SCOPED_TRACE(testing::Message() << "a=" << a.utf8().get_data() << " b=" << b.utf8().get_data());
		EXPECT_EQ(a < b, c.less);
		EXPECT_EQ(b > a, c.less);
		EXPECT_EQ(a >= b, !c.less);
		EXPECT_EQ(b <= a, !c.less);
		EXPECT_EQ(a < c.b, c.less);
		EXPECT_EQ(a < b.utf16().get_data(), c.less);
	}
	// Against a C string, bytes 128 to 255 sort after every code point.
	EXPECT_TRUE(String(U"\U0010FFFF") < "\xE9");
	EXPECT_TRUE(String("zzz") < "\x80");
	EXPECT_FALSE(String("b") < "a");
	EXPECT_TRUE(String("a") < "b");
	EXPECT_TRUE(String("ab") < "abc");
	EXPECT_FALSE(String("abc") < "ab");
}

TEST(StringStorage, HashesFollowDjb2) {
	EXPECT_EQ(String("a").hash(), 5381u * 33 + 'a');
	const std::u32string text = U"The quick brown \u00e9 \U0001F600 fox";
	const String s(text.c_str());
	EXPECT_EQ(s.hash(), djb2(text));
	EXPECT_EQ(String::hash(text.c_str()), djb2(text));
	EXPECT_EQ(String::hash(text.c_str(), 5), djb2(text.substr(0, 5)));

	// The static forms agree with the String form for the same code points.
	EXPECT_EQ(String::hash("hello"), String("hello").hash());
	EXPECT_EQ(String::hash("hello world", 5), String("hello").hash());
	EXPECT_EQ(String::hash(u"hello"), String("hello").hash());
	EXPECT_EQ(String::hash(u"hello!", 5), String("hello").hash());
	EXPECT_EQ(String::hash(L"hello"), String("hello").hash());
	// C-string bytes are taken unsigned, so they match the Latin-1 String.
	EXPECT_EQ(String::hash("\xE9\xFF"), String("\xE9\xFF").hash());
	EXPECT_EQ(String::hash((const char *)nullptr), 5381u);
	EXPECT_EQ(String::hash(""), 5381u);

	// 64-bit arithmetic differs once the 32-bit value wraps.
	const String long_text("a fairly long text that overflows thirty-two bits");
	uint64_t h64 = 5381;
	for (int i = 0; i < long_text.length(); i++) {
		h64 = h64 * 33 + long_text[i];
	}
	EXPECT_EQ(long_text.hash64(), h64);
	EXPECT_EQ(long_text.hash(), (uint32_t)h64);
	EXPECT_NE(long_text.hash64(), (uint64_t)long_text.hash());
}

TEST(StringStorage, UnicodeAtChecksTheIndex) {
	const String s = "abc";
	EXPECT_EQ(s.unicode_at(0), U'a');
	EXPECT_EQ(s.unicode_at(2), U'c');

	struct Case {
		int index;
		const char *text;
	};
	const Case cases[] = {
		{ -1, "Index p_idx = -1 is out of bounds (length() = 3)." },
		{ 3, "Index p_idx = 3 is out of bounds (length() = 3)." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(s.unicode_at(c.index), U'\0');
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, c.text);
		EXPECT_EQ(capture.last().function, "unicode_at");
	}
	ErrorCapture capture;
	EXPECT_EQ(String().unicode_at(0), U'\0');
	EXPECT_EQ(capture.count(), 1u);
}

TEST(StringStorage, ResizeRules) {
	String s = "abc";
	const String copy = s;
	EXPECT_EQ(s.resize(4), OK); // Current count: nothing happens, storage stays shared.
	EXPECT_EQ(s.ptr(), copy.ptr());
	{
		ErrorCapture capture;
		EXPECT_EQ(s.resize(-1), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(s, "abc");
	EXPECT_EQ(s.resize(3), OK);
	s.ptrw()[2] = 0;
	EXPECT_EQ(s, "ab");
	EXPECT_EQ(copy, "abc");
	s.clear();
	EXPECT_EQ(s.ptr(), nullptr);
}

TEST(CharStringStorage, BasicsForBothWidths) {
	CharString c("hello");
	EXPECT_EQ(c.length(), 5);
	EXPECT_EQ(c.size(), 6);
	EXPECT_STREQ(c.get_data(), "hello");
	c += '!';
	EXPECT_STREQ(c.get_data(), "hello!");
	const CharString shared = c;
	EXPECT_EQ(shared.ptr(), c.ptr());
	c[0] = 'j';
	EXPECT_STREQ(shared.get_data(), "hello!");
	EXPECT_STREQ(c.get_data(), "jello!");

	const CharString empty;
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.length(), 0);
	EXPECT_STREQ(empty.get_data(), "");
	EXPECT_TRUE(empty == CharString(""));
	EXPECT_TRUE(CharString("abc", 2) == CharString("ab"));
	EXPECT_TRUE(CharString("ab") < CharString("abc"));
	EXPECT_TRUE(CharString("abc") < CharString("\xE9")); // Units compared unsigned.
	EXPECT_FALSE(CharString("b") < CharString("a"));

	Char16String w(u"wide");
	EXPECT_EQ(w.length(), 4);
	EXPECT_EQ(w.get_data()[3], u'e');
	EXPECT_TRUE(w == Char16String(u"wide"));
	EXPECT_TRUE(Char16String(u"a") < Char16String(u"\xFFFF"));
	EXPECT_EQ(Char16String().get_data()[0], u'\0');
}

TEST(StringStorage, ReporterTakesStringTextsAsUtf8) {
	ErrorCapture capture;
	_report_error("fn", "file", 7, String(U"caf\u00e9"), String(U"\u20ac msg"));
	_report_error("fn", "file", 8, "plain", String());
	_report_error("fn", "file", 9, String("only error"));
	_report_index_error("fn", "file", 10, 5, 3, "p_index", "size()", String(U"\u00e9"));
	_report_error_immediately(String(U"now \u00e9"), ERR_HANDLER_WARNING);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.errors[0].error, "caf\xC3\xA9");
	EXPECT_EQ(capture.errors[0].message, "\xE2\x82\xAC msg");
	EXPECT_EQ(capture.errors[0].line, 7);
	EXPECT_EQ(capture.errors[1].error, "plain");
	EXPECT_EQ(capture.errors[1].message, "");
	EXPECT_EQ(capture.errors[2].error, "only error");
	EXPECT_EQ(capture.errors[2].message, "");
	EXPECT_EQ(capture.errors[3].error, "Index p_index = 5 is out of bounds (size() = 3).");
	EXPECT_EQ(capture.errors[3].message, "\xC3\xA9");
	EXPECT_EQ(capture.errors[4].error, "now \xC3\xA9");
	EXPECT_EQ(capture.errors[4].type, ERR_HANDLER_WARNING);
}

TEST(CharStringStorage, AssignFromItsOwnData) {
	CharString c("hello world");
	c = c.get_data() + 6;
	EXPECT_STREQ(c.get_data(), "world");
	Char16String w(u"abcdef");
	w.copy_from(w.get_data() + 1, 3);
	EXPECT_EQ(std::u16string(w.get_data()), u"bcd");
}

TEST(StringStorage, AssignFromItsOwnData) {
	String s = "hello world";
	s = s.get_data() + 6;
	EXPECT_EQ(s, "world");
	String t = "abc";
	t = t.ptr();
	EXPECT_EQ(t, "abc");
}
