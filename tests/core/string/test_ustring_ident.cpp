#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

String S(const char *p_utf8) {
	return String::utf8(p_utf8);
}

} // namespace

TEST(StringIdent, Identifiers) {
	struct Case {
		const char *text;
		bool ascii_valid, unicode_valid;
		const char *ascii_id, *unicode_id;
	};
	const Case cases[] = {
		{ "_a1", true, true, "_a1", "_a1" },
		{ "1a", false, false, "_1a", "_1a" },
		{ "a-b", false, false, "a_b", "a_b" },
		{ "1a-b", false, false, "_1a_b", "_1a_b" },
		{ "", false, false, "_", "_" },
		{ "émile", false, true, "_mile", "émile" },
		{ "2x", false, false, "_2x", "_2x" },
		{ "a b", false, false, "a_b", "a_b" },
		{ "名前", false, true, "__", "名前" },
		{ "x²", false, false, "x_", "x_" }, // superscript two is not XID_Continue
		{ "a\u0301", false, true, "a_", "a\u0301" }, // combining accent continues
		{ "\u0301a", false, false, "_a", "_\u0301a" }, // but cannot start
		{ "٣x", false, false, "_x", "_٣x" }, // Arabic-Indic digit: not ASCII, and continue only
		{ "_", true, true, "_", "_" },
	};
	for (const Case &c : cases) {
		const String s = S(c.text);
		EXPECT_EQ(s.is_valid_ascii_identifier(), c.ascii_valid) << c.text;
		EXPECT_EQ(s.is_valid_identifier(), c.ascii_valid) << c.text;
		EXPECT_EQ(s.is_valid_unicode_identifier(), c.unicode_valid) << c.text;
		EXPECT_EQ(u8(s.to_ascii_identifier()), c.ascii_id) << c.text;
		EXPECT_EQ(u8(s.to_unicode_identifier()), c.unicode_id) << c.text;
		// The repaired forms always pass their own test.
		EXPECT_TRUE(s.to_ascii_identifier().is_valid_ascii_identifier()) << c.text;
		EXPECT_TRUE(s.to_unicode_identifier().is_valid_unicode_identifier()) << c.text;
	}
	// A valid identifier is returned without a copy, and repairs never touch the original.
	const String valid = S("abc");
	EXPECT_EQ(valid.to_ascii_identifier().ptr(), valid.ptr());
	const String invalid = S("a-b");
	EXPECT_EQ(u8(invalid.to_ascii_identifier()), "a_b");
	EXPECT_EQ(u8(invalid), "a-b");
}

TEST(StringIdent, ValidUnicodeText) {
	EXPECT_TRUE(String().is_valid_unicode_text());
	EXPECT_TRUE(S("aé€😀").is_valid_unicode_text());
	const char32_t cases[] = { 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0x110000, 0xFFFFFFFF };
	for (char32_t c : cases) {
		const char32_t text[] = { 'a', c, 'b' };
		EXPECT_FALSE(String(text, 3).is_valid_unicode_text()) << std::hex << (uint32_t)c;
	}
	const char32_t edges[] = { 0xD7FF, 0xE000, 0x10FFFF, 0xFFFE };
	for (char32_t c : edges) {
		EXPECT_TRUE(String(&c, 1).is_valid_unicode_text()) << std::hex << (uint32_t)c;
	}
}

TEST(StringIdent, NodeNames) {
	EXPECT_EQ(u8(S("a.b:c").validate_node_name()), "a_b_c");
	EXPECT_EQ(u8(S(".:@/\"%").validate_node_name()), "______");
	const String fine = S("Node 2 (é)");
	EXPECT_EQ(fine.validate_node_name().ptr(), fine.ptr());

	EXPECT_EQ(u8(String::list_invalid_node_name_characters()), ". : @ / \" %");
	EXPECT_EQ(u8(String::list_invalid_node_name_characters(false)), ". : @ / \" %");
	EXPECT_EQ(u8(String::list_invalid_node_name_characters(true)), ". : / \" %");
}

TEST(StringIdent, IpAddresses) {
	const std::pair<const char *, bool> cases[] = {
		{ "192.168.0.1", true },
		{ "0.0.0.0", true },
		{ "255.255.255.255", true },
		{ "256.0.0.1", false },
		{ "1.2.3", false },
		{ "1.2.3.4.5", false },
		{ "1.2..4", false },
		{ "a.b.c.d", false },
		{ "-1.2.3.4", false },
		{ "+1.2.3.4", true }, // each piece only needs to be a valid integer
		{ "", false },
		{ "::1", true },
		{ "::", true },
		{ "::ffff:1.2.3.4", true },
		{ "fe80::1ff:fe23:4567:890a", true },
		{ "FE80::ABCD", true },
		{ "12345::", false },
		{ "ffff::", true },
		{ "::g", false },
		{ "::1.2.3.256", false },
		{ "1:2:3:4:5:6:7:8:9:10", true }, // the number of groups is not limited
	};
	for (const auto &[text, expected] : cases) {
		EXPECT_EQ(S(text).is_valid_ip_address(), expected) << text;
	}
}

TEST(StringIdent, HtmlColor) {
	const std::pair<const char *, bool> cases[] = {
		{ "#fff", true },
		{ "ffff", true },
		{ "#A0B1C2", true },
		{ "a0b1c2d3", true },
		{ "#ff", false },
		{ "#fffff", false },
		{ "#ggg", false },
		{ "red", false }, // a named colour is not HTML colour syntax
		{ "", false },
	};
	for (const auto &[text, expected] : cases) {
		EXPECT_EQ(S(text).is_valid_html_color(), expected) << text;
	}
}

TEST(StringIdent, SplitUrl) {
	struct Case {
		const char *url;
		Error error;
		const char *scheme, *host;
		int port;
		const char *path, *fragment;
	};
	const Case cases[] = {
		{ "ABC://u@HOST:8080/a/b#f", OK, "abc://", "host", 8080, "/a/b", "f" },
		{ "[::1]:80", OK, "", "::1", 80, "", "" },
		{ "[FE80::1]/x", OK, "", "fe80::1", 0, "/x", "" },
		{ "host", OK, "", "host", 0, "", "" },
		{ "https://example.com", OK, "https://", "example.com", 0, "", "" },
		{ "a+b-c.d://h/p?q=1#frag/x", OK, "a+b-c.d://", "h", 0, "/p?q=1", "frag/x" },
		{ "user:pass@host:1/p", OK, "", "host", 1, "/p", "" },
		{ "host:65535", OK, "", "host", 65535, "", "" },
		{ "wss://h:443", OK, "wss://", "h", 443, "", "" },
		{ "a:b:c", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "host:0", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:65536", ERR_INVALID_PARAMETER, "", "host", 65536, "", "" },
		{ "host:4294967377", ERR_INVALID_PARAMETER, "", "host", 0, "", "" }, // must not wrap to port 81
		{ "host:x", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "host:", ERR_INVALID_PARAMETER, "", "host", 0, "", "" },
		{ "[::1", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "[]", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "http:///path", ERR_INVALID_PARAMETER, "http://", "", 0, "/path", "" },
		{ "", ERR_INVALID_PARAMETER, "", "", 0, "", "" },
		{ "a b://h", ERR_INVALID_PARAMETER, "", "a b", 0, "//h", "" }, // not a scheme: "//h" is the path and ":" an empty port
	};
	for (const Case &c : cases) {
		String scheme = "x", host = "x", path = "x", fragment = "x";
		int port = -1;
		EXPECT_EQ(S(c.url).split_url(scheme, host, port, path, fragment), c.error) << c.url;
		EXPECT_EQ(u8(scheme), c.scheme) << c.url;
		EXPECT_EQ(u8(host), c.host) << c.url;
		EXPECT_EQ(port, c.port) << c.url;
		EXPECT_EQ(u8(path), c.path) << c.url;
		EXPECT_EQ(u8(fragment), c.fragment) << c.url;
	}
}

TEST(StringIdent, EngineTextWithoutTranslationServer) {
	EXPECT_EQ(u8(translate_engine_text(S("KiB"))), "KiB");
	EXPECT_EQ(u8(translate_engine_text(S("Open"), S("menu"))), "Open");
	EXPECT_EQ(u8(translate_engine_text_plural(S("file"), S("files"), 1)), "file");
	EXPECT_EQ(u8(translate_engine_text_plural(S("file"), S("files"), 0)), "files");
	EXPECT_EQ(u8(translate_engine_text_plural(S("file"), S("files"), 2, S("ctx"))), "files");
}
