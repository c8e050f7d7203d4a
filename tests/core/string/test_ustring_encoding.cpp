#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u32string cps(const String &p_str) {
	return std::u32string(p_str.get_data(), p_str.length());
}

std::string bytes(const CharString &p_str) {
	return std::string(p_str.get_data(), p_str.length());
}

std::vector<uint8_t> to_std(const Vector<uint8_t> &p_vec) {
	return std::vector<uint8_t>(p_vec.begin(), p_vec.end());
}

const char *CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
const char *PLAIN = "Unicode parsing error: ";

std::string critical(const std::string &p_msg) {
	return CRITICAL + p_msg;
}

std::string plain(const std::string &p_msg) {
	return PLAIN + p_msg;
}

// Collects the texts of error prints (the Unicode reports go through print_error).
class StringEncoding : public ::testing::Test {
	PrintHandlerList handler;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		(void)p_rich;
		if (p_error) {
			static_cast<StringEncoding *>(p_userdata)->reports.push_back(p_string.utf8().get_data());
		}
	}

protected:
	std::vector<std::string> reports;

	void SetUp() override {
		handler.printfunc = _print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	void TearDown() override { remove_print_handler(&handler); }

	// Decodes without the reports of the decoding itself leaking into the next step.
	String decode_utf8(const std::string &p_bytes, Error *r_err = nullptr, bool p_skip_cr = false) {
		String s;
		const Error err = s.append_utf8(p_bytes.data(), (int)p_bytes.size(), p_skip_cr);
		if (r_err) {
			*r_err = err;
		}
		return s;
	}
};

} // namespace

struct Utf8Case {
	const char *name;
	std::string input;
	std::u32string expected;
	Error err;
	std::vector<std::string> reports;
};

TEST_F(StringEncoding, Utf8DecoderTable) {
	const Utf8Case cases[] = {
		{ "ascii", "abc", U"abc", OK, {} },
		{ "euro", "\xE2\x82\xAC", U"\u20ac", OK, {} },
		{ "bom skipped", "\xEF\xBB\xBF\xE2\x82\xAC", U"\u20ac", OK, {} },
		{ "bom alone", "\xEF\xBB\xBF", U"", OK, {} },
		{ "four bytes", "\xF0\x9F\x98\x80", U"\U0001F600", OK, {} },
		{ "max scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", OK, {} },
		{ "carriage return kept", "a\r\nb", U"a\r\nb", OK, {} },
		{ "overlong two bytes", std::string("\xC0\x80", 2), U"\ufffd\ufffd", ERR_INVALID_DATA,
				{ plain("Overlong encoding (c0 80)"), critical("Invalid UTF-8 leading byte (80)") } },
		{ "encoded surrogate", "\xED\xA0\x80", U"\ufffd\ufffd\ufffd", ERR_INVALID_DATA,
				{ plain("Byte a0 is not a correct continuation byte after ed"), critical("Invalid UTF-8 leading byte (a0)"), critical("Invalid UTF-8 leading byte (80)") } },
		{ "bad third byte", "\xE2\x82\x41", U"\ufffdA", ERR_INVALID_DATA,
				{ plain("Byte 41 is not a correct continuation byte after e2 82") } },
		{ "bad second of two", "\xC3\x41", U"\ufffdA", ERR_INVALID_DATA,
				{ plain("Byte 41 is not a correct continuation byte after c3") } },
		{ "above max scalar at second byte", "\xF4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd", ERR_INVALID_DATA,
				{ plain("Byte 90 is not a correct continuation byte after f4"), critical("Invalid UTF-8 leading byte (90)"), critical("Invalid UTF-8 leading byte (80)"), critical("Invalid UTF-8 leading byte (80)") } },
		{ "lead f5", "\xF5\x80\x80\x80", U"\ufffd\ufffd\ufffd\ufffd", ERR_INVALID_DATA,
				{ critical("Invalid unicode codepoint (1310720)"), critical("Invalid UTF-8 leading byte (80)"), critical("Invalid UTF-8 leading byte (80)"), critical("Invalid UTF-8 leading byte (80)") } },
		{ "overlong four bytes rejected at second", "\xF0\x8F\xBF\xBF", U"\ufffd\ufffd\ufffd\ufffd", ERR_INVALID_DATA,
				{ plain("Byte 8f is not a correct continuation byte after f0"), critical("Invalid UTF-8 leading byte (8f)"), critical("Invalid UTF-8 leading byte (bf)"), critical("Invalid UTF-8 leading byte (bf)") } },
		{ "bad fourth byte", "\xF0\x9F\x98\x41", U"\ufffdA", ERR_INVALID_DATA,
				{ plain("Byte 41 is not a correct continuation byte after f0 9f 98") } },
		{ "bad third of four", "\xF0\x9F\x41", U"\ufffdA", ERR_INVALID_DATA,
				{ plain("Byte 41 is not a correct continuation byte after f0 9f") } },
		{ "stray continuation", "a\x80z", U"a\ufffdz", ERR_INVALID_DATA, { critical("Invalid UTF-8 leading byte (80)") } },
		{ "lead f8", "\xF8", U"\ufffd", ERR_INVALID_DATA, { critical("Invalid UTF-8 leading byte (f8)") } },
		{ "two-byte lead at end", "a\xC3", U"a\ufffd", ERR_INVALID_DATA, { critical("Missing c3 UTF-8 continuation byte") } },
		{ "three-byte lead cut after one", "\xE2\x82", U"\ufffd\ufffd", ERR_INVALID_DATA,
				{ critical("Missing e2 82 UTF-8 continuation byte"), critical("Invalid UTF-8 leading byte (82)") } },
		{ "three-byte lead at end", "\xE2", U"\ufffd", ERR_INVALID_DATA, { critical("Missing e2 UTF-8 continuation byte") } },
		{ "four-byte lead cut after three", "\xF0\x9F\x98", U"\ufffd\ufffd\ufffd", ERR_INVALID_DATA,
				{ critical("Missing f0 9f 98 UTF-8 continuation byte"), critical("Invalid UTF-8 leading byte (9f)"), critical("Invalid UTF-8 leading byte (98)") } },
	};
	for (const Utf8Case &c : cases) {
		SCOPED_TRACE(c.name);
		reports.clear();
		Error err = FAILED;
		const String s = decode_utf8(c.input, &err);
		EXPECT_EQ(cps(s), c.expected);
		EXPECT_EQ(err, c.err);
		EXPECT_EQ(reports, c.reports);
	}
}

TEST_F(StringEncoding, Utf8CountsAndTerminators) {
	// A 0 byte inside the count ends the input.
	String s;
	EXPECT_EQ(s.append_utf8("ab\0cd", 5), OK);
	EXPECT_EQ(s, "ab");

	// A count that stops inside a sequence reports the missing byte as critical.
	reports.clear();
	s = String();
	EXPECT_EQ(s.append_utf8("\xE2\x82\xAC", 1), ERR_INVALID_DATA);
	EXPECT_EQ(cps(s), U"\ufffd");
	EXPECT_EQ(reports, std::vector<std::string>{ critical("Missing e2 UTF-8 continuation byte") });

	// After a two-byte lead a 0 byte is a wrong continuation byte, after a longer lead a missing one.
	reports.clear();
	s = String();
	EXPECT_EQ(s.append_utf8("\xC3\0", 2), ERR_INVALID_DATA);
	EXPECT_EQ(reports, std::vector<std::string>{ plain("Byte 0 is not a correct continuation byte after c3") });
	reports.clear();
	s = String();
	EXPECT_EQ(s.append_utf8("\xE2\0", 2), ERR_INVALID_DATA);
	EXPECT_EQ(reports, std::vector<std::string>{ critical("Missing e2 UTF-8 continuation byte") });

	// -1 reads to the terminator; the BOM is also skipped then.
	s = String();
	EXPECT_EQ(s.append_utf8("\xEF\xBB\xBFok"), OK);
	EXPECT_EQ(s, "ok");
	// A short input that starts like a BOM is not read past its end.
	s = String();
	reports.clear();
	EXPECT_EQ(s.append_utf8("\xEF\xBB"), ERR_INVALID_DATA);
	EXPECT_EQ(cps(s), U"\ufffd\ufffd");

	// Null input changes nothing.
	s = "keep";
	EXPECT_EQ(s.append_utf8(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s, "keep");

	// Decoding appends to the existing text.
	EXPECT_EQ(s.append_utf8("\xC3\xA9"), OK);
	EXPECT_EQ(cps(s), U"keep\u00e9");
	EXPECT_EQ(s.parse_utf8("new"), OK);
	EXPECT_EQ(s, "new");
	EXPECT_EQ(String::utf8("\xE2\x82\xAC"), String(U"\u20ac"));
	EXPECT_EQ(String::utf8("\xE2\x82\xAC\xE2\x82\xAC", 3), String(U"\u20ac"));
}

TEST_F(StringEncoding, Utf8SkipCarriageReturn) {
	Error err = FAILED;
	EXPECT_EQ(cps(decode_utf8("a\r\nb", &err, true)), U"a\nb");
	EXPECT_EQ(err, OK);
	EXPECT_EQ(cps(decode_utf8("\r\r", &err, true)), U"");
	EXPECT_TRUE(decode_utf8("\r", &err, true).is_empty());
}

TEST_F(StringEncoding, Utf8EncoderTable) {
	struct Case {
		char32_t cp;
		std::string bytes;
		uint8_t map;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ 0x41, "A", 1, {} },
		{ 0xE9, "\xC3\xA9", 2, {} },
		{ 0x20AC, "\xE2\x82\xAC", 3, {} },
		{ 0xD800, "\xED\xA0\x80", 3, {} },
		{ 0x1F600, "\xF0\x9F\x98\x80", 4, {} },
		{ 0x110000, "\xF4\x90\x80\x80", 4, {} },
		{ 0x200000, "\xF8\x88\x80\x80\x80", 5, { plain("Invalid unicode codepoint (200000)") } },
		{ 0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF", 6, { plain("Invalid unicode codepoint (7fffffff)") } },
		{ 0x80000000, "\xEF\xBF\xBD", 3, { critical("Invalid unicode codepoint (80000000), cannot represent as UTF-8"), critical("Non scalar value (80000000)") } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << (uint32_t)c.cp);
		reports.clear();
		const char32_t raw[] = { U'x', c.cp };
		const String s(raw, 2); // Written directly, without validation.
		Vector<uint8_t> map;
		EXPECT_EQ(bytes(s.utf8(&map)), "x" + c.bytes);
		EXPECT_EQ(to_std(map), (std::vector<uint8_t>{ 1, c.map }));
		EXPECT_EQ(reports, c.reports);
	}
	// An empty String gives an empty CharString and leaves the map alone.
	Vector<uint8_t> map = { 7 };
	EXPECT_TRUE(String().utf8(&map).is_empty());
	EXPECT_EQ(to_std(map), std::vector<uint8_t>{ 7 });
}

TEST_F(StringEncoding, Utf8RoundTripOfEveryPlane) {
	std::u32string text;
	for (char32_t c = 1; c < 0x110000; c += 0x3f) {
		if (c < 0xD800 || c > 0xDFFF) {
			text.push_back(c);
		}
	}
	const String s(text.c_str());
	const CharString encoded = s.utf8();
	Error err = FAILED;
	const String back = decode_utf8(std::string(encoded.get_data(), encoded.length()), &err);
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(back == s);
	EXPECT_TRUE(reports.empty());
}

TEST_F(StringEncoding, Utf16Decoder) {
	struct Case {
		const char *name;
		std::u16string input;
		bool little_endian;
		std::u32string expected;
		Error err;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "plain", u"ab", true, U"ab", OK, {} },
		{ "pair", u"\U0001F600", true, U"\U0001F600", OK, {} },
		{ "bom as is", u"\uFEFFab", false, U"ab", OK, {} },
		{ "bom swaps", u"\uFFFE\u6100\u6200", true, U"ab", OK, {} },
		{ "big endian default", u"\u6100\u6200", false, U"ab", OK, {} },
		{ "lone trail kept", u"\xDC00", true, U"\xDC00", ERR_PARSE_ERROR, { plain("Unpaired trail surrogate (0 [lead?] dc00)") } },
		{ "trail after letter", u"a\xDC01", true, U"a\xDC01", ERR_PARSE_ERROR, { plain("Unpaired trail surrogate (61 [lead?] dc01)") } },
		{ "lead then letter", u"\xD800z", true, U"\xD800z", ERR_PARSE_ERROR, { plain("Unpaired lead surrogate (d800 [trail?] 7a)") } },
		{ "lead at end", u"z\xDBFF", true, U"z\xDBFF", ERR_PARSE_ERROR, { plain("Unpaired lead surrogate (dbff [eol])") } },
		{ "empty", u"", true, U"", OK, {} },
		{ "bom only", u"\uFEFF", true, U"", OK, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		reports.clear();
		String s;
		EXPECT_EQ(s.append_utf16(c.input.data(), (int)c.input.size(), c.little_endian), c.err);
		EXPECT_EQ(cps(s), c.expected);
		EXPECT_EQ(reports, c.reports);
		// The zero-terminated form gives the same result.
		reports.clear();
		String z;
		EXPECT_EQ(z.append_utf16(c.input.c_str(), -1, c.little_endian), c.err);
		EXPECT_EQ(cps(z), c.expected);
	}
	String s = "keep";
	EXPECT_EQ(s.append_utf16(nullptr), ERR_INVALID_DATA);
	EXPECT_EQ(s, "keep");
	// A count stops before the terminator; a 0 unit inside the count ends the input.
	EXPECT_EQ(String(u"abcdef", 3), "abc");
	const char16_t with_nul[] = { u'x', 0, u'y' };
	EXPECT_EQ(String(with_nul, 3), "x");
	EXPECT_EQ(String::utf16(u"\U0001F600"), String(U"\U0001F600"));
}

TEST_F(StringEncoding, Utf16Encoder) {
	const char32_t raw[] = { U'a', 0x1F600, 0xDC00, 0x10FFFF, 0x110000 };
	const String s(raw, 5);
	const Char16String u = s.utf16();
	EXPECT_EQ(std::u16string(u.get_data(), u.length()), (std::u16string{ u'a', 0xD83D, 0xDE00, 0xDC00, 0xDBFF, 0xDFFF, 0xFFFD }));
	EXPECT_EQ(reports, (std::vector<std::string>{
							   plain("Unpaired surrogate (dc00)"),
							   critical("Invalid unicode codepoint (110000), cannot represent as UTF-16"),
					   }));
	EXPECT_TRUE(String().utf16().is_empty());
}

TEST_F(StringEncoding, Utf32Validation) {
	const char32_t input[] = { U'a', 0, 0xD800, 0xDFFF, 0x110000, 0x10FFFF };
	String s = "x";
	s.append_utf32(input, 6);
	EXPECT_EQ(cps(s), U"xa\ufffd\ufffd\ufffd\ufffd\U0010FFFF");
	EXPECT_EQ(reports, (std::vector<std::string>{
							   critical("Unexpected NUL character"),
							   critical("Unpaired surrogate (d800)"),
							   critical("Unpaired surrogate (dfff)"),
							   critical("Invalid unicode codepoint (110000)"),
					   }));
	reports.clear();
	s.append_utf32(input, 0);
	s.append_utf32(nullptr, 3);
	EXPECT_EQ(s.length(), 7);
	EXPECT_TRUE(reports.empty());
	// += of one code point validates too.
	s += (char32_t)0;
	EXPECT_EQ(s[7], (char32_t)0xFFFD);
}

// Valid text takes a fast pass over the whole run: a bad code point anywhere in a long
// run, including at block edges, is still replaced in place and reported once.
TEST_F(StringEncoding, Utf32ValidationInLongRuns) {
	for (int bad_at : { 0, 15, 16, 17, 31, 32, 47, 63 }) {
		SCOPED_TRACE(bad_at);
		std::u32string input(64, U'q');
		input[bad_at] = 0xD801;
		String s;
		s.append_utf32(input.data(), (int)input.size());
		std::u32string expected = input;
		expected[bad_at] = 0xFFFD;
		EXPECT_EQ(cps(s), expected);
		EXPECT_EQ(reports, (std::vector<std::string>{ critical("Unpaired surrogate (d801)") }));
		reports.clear();
	}
	const std::u32string clean(100, U'\u00e9');
	String s = "x";
	s += String(clean.c_str(), (int)clean.size());
	EXPECT_EQ(s.length(), 101);
	EXPECT_TRUE(reports.empty());
}

TEST_F(StringEncoding, Latin1AndAscii) {
	String s;
	s.append_latin1("a\xE9\xFF");
	EXPECT_EQ(cps(s), U"a\u00e9\u00ff");
	s.append_latin1("b\0c", 3);
	EXPECT_EQ(cps(s), U"a\u00e9\u00ffb\ufffdc");
	EXPECT_EQ(reports, std::vector<std::string>{ critical("Unexpected NUL character") });
	s.append_latin1(nullptr);
	EXPECT_EQ(s.length(), 6);

	reports.clear();
	String a;
	EXPECT_EQ(a.append_ascii("a\xE9", 2), ERR_INVALID_DATA);
	EXPECT_EQ(cps(a), U"a\ufffd");
	EXPECT_EQ(reports, std::vector<std::string>{ critical("Invalid ASCII codepoint (e9)") });
	reports.clear();
	// A NUL is reported and replaced but does not make the result an error.
	String b;
	EXPECT_EQ(b.append_ascii("x\0y", 3), OK);
	EXPECT_EQ(cps(b), U"x\ufffdy");
	EXPECT_EQ(reports, std::vector<std::string>{ critical("Unexpected NUL character") });
}

TEST_F(StringEncoding, AsciiAndLatin1Encoders) {
	const String e(U"a\u00e9\u20ac");
	EXPECT_EQ(bytes(e.ascii(true)), "a\xE9 ");
	EXPECT_EQ(reports, std::vector<std::string>{ plain("Invalid unicode codepoint (20ac), cannot represent as ASCII/Latin-1") });
	reports.clear();
	EXPECT_EQ(bytes(e.ascii()), "a  ");
	EXPECT_EQ(reports.size(), 2u);
	EXPECT_EQ(bytes(String(U"\u00e9").latin1()), "\xE9");
	EXPECT_TRUE(String().ascii().is_empty());
}

TEST_F(StringEncoding, ByteBuffers) {
	const String s(U"A\u00e9\U0001F600");
	EXPECT_EQ(to_std(s.to_utf8_buffer()), (std::vector<uint8_t>{ 0x41, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80 }));
	EXPECT_EQ(to_std(s.to_utf16_buffer()), (std::vector<uint8_t>{ 0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE }));
	EXPECT_EQ(to_std(s.to_utf32_buffer()), (std::vector<uint8_t>{ 0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0x00, 0xF6, 0x01, 0 }));
	EXPECT_EQ(to_std(s.to_wchar_buffer()), to_std(s.to_utf32_buffer()));
	EXPECT_EQ(to_std(String("Az").to_ascii_buffer()), (std::vector<uint8_t>{ 'A', 'z' }));
	EXPECT_EQ(to_std(s.to_ascii_buffer()), (std::vector<uint8_t>{ 'A', ' ', ' ' }));
	const String empty;
	EXPECT_TRUE(empty.to_utf8_buffer().is_empty());
	EXPECT_TRUE(empty.to_utf16_buffer().is_empty());
	EXPECT_TRUE(empty.to_utf32_buffer().is_empty());
	EXPECT_TRUE(empty.to_wchar_buffer().is_empty());
	EXPECT_TRUE(empty.to_ascii_buffer().is_empty());
}

namespace {

// Answers the multibyte request with the encoding name followed by the text's UTF-8.
class MultibyteOS : public TestOS {
public:
	Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override {
		return (p_encoding + ":" + p_string).to_utf8_buffer();
	}
};

} // namespace

TEST(StringEncodingMultibyte, ForwardsToTheOs) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	EXPECT_TRUE(String("abc").to_multibyte_char_buffer("cp1252").is_empty()); // No OS yet.
	MultibyteOS os;
	EXPECT_EQ(to_std(String("abc").to_multibyte_char_buffer("cp1252")), (std::vector<uint8_t>{ 'c', 'p', '1', '2', '5', '2', ':', 'a', 'b', 'c' }));
	EXPECT_EQ(to_std(String("x").to_multibyte_char_buffer()), (std::vector<uint8_t>{ ':', 'x' }));
	EXPECT_TRUE(String().to_multibyte_char_buffer("cp1252").is_empty());
}
