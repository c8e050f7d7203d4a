#include "core/crypto/crypto_core.h"
#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

String S(const char *p_utf8) {
	return String::utf8(p_utf8);
}

std::vector<uint8_t> bytes(const Vector<uint8_t> &p_vec) {
	return std::vector<uint8_t>(p_vec.ptr(), p_vec.ptr() + p_vec.size());
}

struct TextCase {
	const char *input;
	const char *expected;
};

} // namespace

/* Backslash escapes */

TEST(StringEscape, CEscapeAndUnescape) {
	const TextCase escapes[] = {
		{ "\\\n", "\\\\\\n" }, // the backslash is doubled before the line feed is escaped
		{ "\a\b\f\n\r\t\v", "\\a\\b\\f\\n\\r\\t\\v" },
		{ "it's \"q\"", "it\\'s \\\"q\\\"" },
		{ "plain é", "plain é" },
		{ "", "" },
	};
	for (const TextCase &c : escapes) {
		EXPECT_EQ(u8(S(c.input).c_escape()), c.expected) << c.input;
		// Every escape reads back to the original.
		EXPECT_EQ(u8(S(c.input).c_escape().c_unescape()), c.input) << c.input;
	}

	const TextCase unescapes[] = {
		{ "\\\\n", "\\\n" }, // the backslash-n rule runs before the double-backslash rule
		{ "\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v" },
		{ "\\'\\\"", "'\"" },
		{ "\\x41\\q", "\\x41\\q" }, // unknown escapes stay
		{ "end\\", "end\\" },
	};
	for (const TextCase &c : unescapes) {
		EXPECT_EQ(u8(S(c.input).c_unescape()), c.expected) << c.input;
	}
}

TEST(StringEscape, JsonEscapeAndBackslashQuote) {
	const std::string low_controls("\x01\x02\x03\x04\x05\x06", 6);
	const TextCase json[] = {
		{ "a\\b", "a\\\\b" },
		{ "\b\f\n\r\t\v", "\\b\\f\\n\\r\\t\\v" }, // 11 becomes \v
		{ "say \"hi\"", "say \\\"hi\\\"" },
		{ "it's", "it's" }, // the apostrophe stays
		{ low_controls.c_str(), low_controls.c_str() }, // 1 to 6 stay
	};
	for (const TextCase &c : json) {
		EXPECT_EQ(u8(S(c.input).json_escape()), c.expected) << c.input;
	}
	EXPECT_EQ(u8(S("a\\\"b\n").escape_backslash_and_quote()), "a\\\\\\\"b\n");
}

/* XML */

TEST(StringEscape, XmlEscape) {
	EXPECT_EQ(u8(S("a<b&c").xml_escape()), "a&lt;b&amp;c");
	EXPECT_EQ(u8(S("x>'\"").xml_escape()), "x&gt;'\"");
	EXPECT_EQ(u8(S("x>'\"").xml_escape(true)), "x&gt;&apos;&quot;");
	// "&" goes first, so the entities written later are not escaped again.
	EXPECT_EQ(u8(S("&lt;").xml_escape()), "&amp;lt;");
}

TEST(StringEscape, XmlUnescape) {
	const TextCase cases[] = {
		{ "&#65;&#x42;&lt;", "AB<" },
		{ "&#X41;", "&#X41;" }, // upper-case X is not an entity
		{ "&#0;", "&#0;" },
		{ "&#x0;", "&#x0;" },
		{ "&amp", "&amp" }, // no ";"
		{ "&amp;&gt;&lt;&quot;&apos;", "&><\"'" },
		{ "&amp;lt;", "&lt;" }, // one pass only
		{ "&#x4a;&#x4A;", "JJ" },
		{ "&#x1FFFFFFFF;", "&#x1FFFFFFFF;" }, // too long
		{ "&#4294967296;", "&#4294967296;" }, // above 32 bits
		{ "&#99999999999999999999;", "&#99999999999999999999;" },
		{ "&#;", "&#;" },
		{ "&#x;", "&#x;" },
		{ "&#12a;", "&#12a;" },
		{ "&", "&" },
		{ "&g", "&g" },
		{ "&gt", "&gt" },
		{ "a&b", "a&b" },
		{ "&#233;t&#xE9;", "été" },
		{ "", "" },
	};
	for (const TextCase &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(u8(S(c.input).xml_unescape()), c.expected) << c.input;
		EXPECT_TRUE(capture.empty()) << c.input;
	}

	// Accepted values are stored without further validation, even when they are no Unicode scalar.
	for (const char *text : { "&#xFFFFFFFF;", "&#4294967295;" }) {
		const String result = S(text).xml_unescape();
		ASSERT_EQ(result.length(), 1) << text;
		EXPECT_EQ((uint32_t)result[0], 0xFFFFFFFFu) << text;
	}
}

/* URI */

TEST(StringEscape, UriEncodeAndDecode) {
	EXPECT_EQ(u8(S("a b/é").uri_encode()), "a%20b%2F%C3%A9");
	EXPECT_EQ(u8(S("AZaz09-_.~").uri_encode()), "AZaz09-_.~");
	EXPECT_EQ(u8(S("+%&?=#").uri_encode()), "%2B%25%26%3F%3D%23");
	EXPECT_EQ(u8(S("😀").uri_encode()), "%F0%9F%98%80");

	const TextCase decodes[] = {
		{ "a+b%2f", "a b/" },
		{ "100%", "100%" },
		{ "%zz", "%zz" },
		{ "%4", "%4" },
		{ "%41%4a%4A", "AJJ" },
		{ "a%20b%2F%C3%A9", "a b/é" },
		{ "%E2%82%AC", "€" },
		{ "\r\n", "\r\n" }, // carriage returns kept
		{ "ab%00cd", "ab" }, // decoding stops at a 0 byte
		{ "", "" },
	};
	for (const TextCase &c : decodes) {
		EXPECT_EQ(u8(S(c.input).uri_decode()), c.expected) << c.input;
	}
	EXPECT_EQ(u8(S("a+b%20c").uri_file_decode()), "a+b c");

	// Bytes that are not UTF-8 are reported and replaced by the decoder.
	ErrorCapture capture;
	EXPECT_EQ(u8(S("%FFa").uri_decode()), "\xEF\xBF\xBD" "a");
}

/* Quoting */

TEST(StringEscape, Quoting) {
	EXPECT_EQ(u8(S("abc").quote()), "\"abc\"");
	EXPECT_EQ(u8(S("abc").quote("'")), "'abc'");
	EXPECT_EQ(u8(S("abc").quote("<<")), "<<abc<<");

	const struct {
		const char *text;
		bool wrapped;
		const char *stripped;
	} cases[] = {
		{ "\"a\"", true, "a" },
		{ "'a'", true, "a" },
		{ "\"a'", false, "\"a'" },
		{ "\"", true, "" }, // one quote both begins and ends the text
		{ "\"\"", true, "" },
		{ "a", false, "a" },
		{ "", false, "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(S(c.text).is_quote_wrapped(), c.wrapped) << c.text;
		EXPECT_EQ(u8(S(c.text).strip_quotes()), c.stripped) << c.text;
	}
}

TEST(StringEscape, QuoteKeyIfNeeded) {
	const TextCase cases[] = {
		{ "key", "key" },
		{ "", "" },
		{ "a/b.c!~", "a/b.c!~" },
		{ "my key", "\"my key\"" },
		{ "a\"b", "\"a\\\"b\"" },
		{ "a\\b;", "\"a\\\\b;\"" },
		{ "a=b", "\"a=b\"" },
		{ "[x]", "\"[x]\"" },
		{ "é", "\"é\"" },
		{ "tab\t", "\"tab\t\"" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(u8(S(c.input).quote_key_if_needed()), c.expected) << c.input;
	}
}

/* Hexadecimal */

TEST(StringEscape, HexEncode) {
	const uint8_t data[] = { 0x00, 0x0f, 0xf0, 0xff, 0x7a };
	EXPECT_EQ(u8(String::hex_encode_buffer(data, 5)), "000ff0ff7a");
	EXPECT_EQ(u8(String::hex_encode_buffer(data, 0)), "");
	EXPECT_EQ(u8(String::hex_encode_buffer(nullptr, 0)), "");
	const uint8_t digest[16] = { 0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e };
	EXPECT_EQ(u8(String::digest16_to_hex(digest)), "d41d8cd98f00b204e9800998ecf8427e");

	ErrorCapture capture;
	EXPECT_EQ(u8(String::hex_encode_buffer(nullptr, 3)), "");
	EXPECT_EQ(capture.count(), 1u);
}

TEST(StringEscape, HexDecode) {
	EXPECT_EQ(bytes(S("FF00").hex_decode()), (std::vector<uint8_t>{ 0xFF, 0x00 }));
	EXPECT_EQ(bytes(S("0aBc").hex_decode()), (std::vector<uint8_t>{ 0x0A, 0xBC }));
	EXPECT_TRUE(S("").hex_decode().is_empty());

	const uint8_t data[] = { 1, 2, 254, 255 };
	EXPECT_EQ(bytes(String::hex_encode_buffer(data, 4).hex_decode()), (std::vector<uint8_t>{ 1, 2, 254, 255 }));

	{
		ErrorCapture capture;
		EXPECT_TRUE(S("a").hex_decode().is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "hex_decode");
		EXPECT_EQ(capture.last().error, "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()");
		EXPECT_EQ(capture.last().message, "Hexadecimal string of uneven length.");
	}
	const TextCase invalid[] = {
		{ "0g", "Invalid hexadecimal character \"g\" at index 1." },
		{ "00 1", "Invalid hexadecimal character \" \" at index 2." },
		{ "é0", "Invalid hexadecimal character \"é\" at index 0." },
	};
	for (const TextCase &c : invalid) {
		ErrorCapture capture;
		EXPECT_TRUE(S(c.input).hex_decode().is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Vector<uint8_t>()");
		EXPECT_EQ(capture.last().message, c.expected);
	}
}

/* Digests */

TEST(StringEscape, Digests) {
	struct Case {
		const char *text;
		const char *md5;
		const char *sha1;
		const char *sha256;
	};
	const Case cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		// The digest covers the UTF-8 bytes (c3 a9).
		{ "é", "66ddcd97cfdeabb2f6fb8a999b4bc76f", nullptr, nullptr },
	};
	for (const Case &c : cases) {
		const String s = S(c.text);
		EXPECT_EQ(u8(s.md5_text()), c.md5) << c.text;
		EXPECT_EQ(u8(String::hex_encode_buffer(s.md5_buffer().ptr(), 16)), c.md5);
		EXPECT_EQ(s.md5_buffer().size(), 16);
		if (c.sha1) {
			EXPECT_EQ(u8(s.sha1_text()), c.sha1);
			EXPECT_EQ(u8(String::hex_encode_buffer(s.sha1_buffer().ptr(), 20)), c.sha1);
			EXPECT_EQ(s.sha1_buffer().size(), 20);
		}
		if (c.sha256) {
			EXPECT_EQ(u8(s.sha256_text()), c.sha256);
			EXPECT_EQ(u8(String::hex_encode_buffer(s.sha256_buffer().ptr(), 32)), c.sha256);
			EXPECT_EQ(s.sha256_buffer().size(), 32);
		}
	}
}

TEST(CryptoCore, DigestsOfBuffers) {
	const uint8_t data[] = { 'a', 'b', 'c' };
	unsigned char md5[16];
	unsigned char sha1[20];
	unsigned char sha256[32];
	EXPECT_EQ(CryptoCore::md5(data, 3, md5), OK);
	EXPECT_EQ(CryptoCore::sha1(data, 3, sha1), OK);
	EXPECT_EQ(CryptoCore::sha256(data, 3, sha256), OK);
	EXPECT_EQ(u8(String::hex_encode_buffer(md5, 16)), "900150983cd24fb0d6963f7d28e17f72");
	EXPECT_EQ(u8(String::hex_encode_buffer(sha1, 20)), "a9993e364706816aba3e25717850c26c9cd0d89d");
	EXPECT_EQ(u8(String::hex_encode_buffer(sha256, 32)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

	// A null buffer is fine when empty, and refused otherwise.
	EXPECT_EQ(CryptoCore::md5(nullptr, 0, md5), OK);
	EXPECT_EQ(u8(String::hex_encode_buffer(md5, 16)), "d41d8cd98f00b204e9800998ecf8427e");
	ErrorCapture capture;
	EXPECT_EQ(CryptoCore::md5(nullptr, 4, md5), FAILED);
	EXPECT_EQ(CryptoCore::sha1(data, -1, sha1), FAILED);
	EXPECT_EQ(CryptoCore::sha256(nullptr, 1, sha256), FAILED);
	EXPECT_EQ(capture.count(), 3u);
}
