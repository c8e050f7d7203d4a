#include "core/io/file_access_memory.h"
#include "core/variant/variant_parser.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Serves bytes as characters, like a file stream does, so strings are decoded from UTF-8.
struct ByteStream : public VariantParser::Stream {
	std::string bytes;
	size_t pos = 0;

	uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override {
		uint32_t n = 0;
		while (n < p_num_chars && pos < bytes.size()) {
			p_buffer[n++] = (uint8_t)bytes[pos++];
		}
		return n;
	}
	bool _at_end() const override { return pos >= bytes.size(); }
	bool reads_utf8() const override { return true; }

	explicit ByteStream(const std::string &p_bytes) :
			bytes(p_bytes) {}
};

std::string utf8(const String &p_string) {
	return std::string(p_string.utf8().get_data());
}

class VariantParserTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}

	Error parse(const String &p_text, Variant &r_value, String &r_error, int &r_line) {
		VariantParser::StreamString stream(p_text);
		return VariantParser::read_variant(&stream, r_value, r_error, r_line);
	}

	Variant parse_ok(const String &p_text) {
		Variant value;
		String error;
		int line = 1;
		const Error err = parse(p_text, value, error, line);
		EXPECT_EQ(err, OK) << utf8(p_text) << " -> " << utf8(error);
		return value;
	}

	// Parses and expects a failure with this code and message.
	void expect_error(const String &p_text, Error p_code, const std::string &p_message) {
		Variant value = 12345;
		String error;
		int line = 1;
		ErrorCapture capture;
		const Error err = parse(p_text, value, error, line);
		EXPECT_EQ(err, p_code) << utf8(p_text);
		EXPECT_EQ(utf8(error), p_message) << utf8(p_text);
		// A failed read leaves the value untouched.
		EXPECT_EQ(value, Variant(12345)) << utf8(p_text);
	}
};

/* Streams */

TEST_F(VariantParserTest, EmptyStringStreamEndsAtOnce) {
	VariantParser::StreamString stream;
	EXPECT_FALSE(stream.at_end());
	EXPECT_EQ(stream.next_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
	// Further reads keep giving 0.
	EXPECT_EQ(stream.next_char(), U'\0');
	EXPECT_EQ(stream.next_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
}

TEST_F(VariantParserTest, StringStreamDeliversWholeBlocksThenTheEnd) {
	String text;
	for (int i = 0; i < 2048; i++) {
		text += char32_t('a' + i % 26);
	}
	VariantParser::StreamString stream(text);
	std::vector<char32_t> buffer(2049, 1);
	EXPECT_EQ(stream._read_buffer(buffer.data(), 2048), 2048u);
	EXPECT_EQ(buffer[2047], char32_t('a' + 2047 % 26));
	EXPECT_EQ(stream._read_buffer(buffer.data(), 2048), 0u);
	EXPECT_EQ(buffer[0], U'\0');

	// Through next_char the same text comes back in order and then the end.
	VariantParser::StreamString again(text);
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(again.next_char(), char32_t('a' + i % 26));
		ASSERT_FALSE(again.at_end());
	}
	EXPECT_EQ(again.next_char(), U'\0');
	EXPECT_TRUE(again.at_end());
}

TEST_F(VariantParserTest, StringStreamPartialBlockIsTerminated) {
	VariantParser::StreamString stream("xyz");
	char32_t buffer[8] = { 9, 9, 9, 9, 9, 9, 9, 9 };
	EXPECT_EQ(stream._read_buffer(buffer, 8), 3u);
	EXPECT_EQ(buffer[0], U'x');
	EXPECT_EQ(buffer[2], U'z');
	EXPECT_EQ(buffer[3], U'\0');
	EXPECT_EQ(stream.position, 3);
}

TEST_F(VariantParserTest, StringStreamRefusesEmptyOrMissingDestination) {
	VariantParser::StreamString stream("abc");
	char32_t buffer[4];
	ErrorCapture capture;
	EXPECT_EQ(stream._read_buffer(buffer, 0), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_num_chars\" is true. Returning: 0");
	EXPECT_EQ(stream._read_buffer(nullptr, 4), 0u);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_buffer\" is null.");
	EXPECT_EQ(stream.position, 0);
}

TEST_F(VariantParserTest, UnbufferedStringStreamReportsItsEnd) {
	VariantParser::StreamString stream("[1, 2]");
	stream.buffered = false;
	Variant value;
	String error;
	int line = 1;
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), OK) << utf8(error);
	EXPECT_EQ(value, Variant(Array({ 1, 2 })));
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), ERR_FILE_EOF);

	// The entry reader stops at the end instead of looping on the 0 character.
	VariantParser::StreamString keys("a = 1\nb");
	keys.buffered = false;
	VariantParser::Tag tag;
	String key;
	EXPECT_EQ(VariantParser::parse_assignment_or_tag(&keys, line, error, tag, key, value), OK);
	EXPECT_EQ(VariantParser::parse_assignment_or_tag(&keys, line, error, tag, key, value), ERR_FILE_EOF);
}

TEST_F(VariantParserTest, FileStreamDeliversBytesAndStringsDecodeThem) {
	std::string bytes = "\"\xC3\xA9\" [1, 2]\n; end";
	Ref<FileAccessMemory> file;
	file.instantiate();
	ASSERT_EQ(file->open_block((uint8_t *)bytes.data(), bytes.size()), OK);

	VariantParser::StreamFile raw(file);
	EXPECT_TRUE(raw.reads_utf8());
	EXPECT_EQ(raw.next_char(), U'"');
	EXPECT_EQ(raw.next_char(), char32_t(0xC3));
	EXPECT_EQ(raw.next_char(), char32_t(0xA9));

	file->seek(0);
	VariantParser::StreamFile stream(file);
	Variant value;
	String error;
	int line = 1;
	ErrorCapture capture; // Short reads may be reported by the memory file.
	ASSERT_EQ(VariantParser::read_variant(&stream, value, error, line), OK) << utf8(error);
	EXPECT_EQ(value, Variant(String(U"\u00e9")));
	ASSERT_EQ(VariantParser::read_variant(&stream, value, error, line), OK) << utf8(error);
	EXPECT_EQ(value, Variant(Array({ 1, 2 })));
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), ERR_FILE_EOF);
	EXPECT_EQ(line, 2);
	EXPECT_TRUE(stream.at_end());
	EXPECT_EQ(stream.next_char(), U'\0');
}

TEST_F(VariantParserTest, FileStreamReadFailureIsTheEnd) {
	// A memory file that was never opened fails every read.
	Ref<FileAccessMemory> file;
	file.instantiate();
	VariantParser::StreamFile stream(file);
	ErrorCapture capture;
	EXPECT_EQ(stream.next_char(), U'\0');
	EXPECT_TRUE(stream.at_end());
	EXPECT_TRUE(capture.has("Condition \"num_read == 0xffffffffffffffffULL\" is true. Returning: 0"));

	char32_t buffer[4];
	capture.clear();
	EXPECT_EQ(stream._read_buffer(buffer, 0), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!p_num_chars\" is true. Returning: 0");

	// Without a file the stream is at its end rather than crashing.
	VariantParser::StreamFile empty;
	EXPECT_EQ(empty.next_char(), U'\0');
	EXPECT_TRUE(empty.at_end());
}

/* Tokenizer */

TEST_F(VariantParserTest, TokenKindsAndDisplayNames) {
	VariantParser::StreamString stream("{ } [ ] ( ) : , . = abc \"s\" &\"n\" 12 #fff");
	const VariantParser::TokenKind expected[] = {
		VariantParser::TOKEN_BRACE_OPEN, VariantParser::TOKEN_BRACE_CLOSE, VariantParser::TOKEN_BRACKET_OPEN,
		VariantParser::TOKEN_BRACKET_CLOSE, VariantParser::TOKEN_PAREN_OPEN, VariantParser::TOKEN_PAREN_CLOSE,
		VariantParser::TOKEN_COLON, VariantParser::TOKEN_COMMA, VariantParser::TOKEN_PERIOD, VariantParser::TOKEN_EQUAL,
		VariantParser::TOKEN_IDENTIFIER, VariantParser::TOKEN_STRING, VariantParser::TOKEN_STRING_NAME,
		VariantParser::TOKEN_NUMBER, VariantParser::TOKEN_EOF
	};
	int line = 1;
	String error;
	for (VariantParser::TokenKind kind : expected) {
		VariantParser::Token token;
		ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
		EXPECT_EQ(token.kind, kind) << VariantParser::tk_name[kind];
	}

	const char *names[] = { "'{'", "'}'", "'['", "']'", "'('", "')'", "identifier", "string", "string_name", "number", "color", "':'", "','", "'.'", "'='", "EOF", "ERROR" };
	for (int i = 0; i < VariantParser::TOKEN_MAX; i++) {
		EXPECT_STREQ(VariantParser::tk_name[i], names[i]);
	}
}

TEST_F(VariantParserTest, ColorAtTheVeryEndIsEof) {
	// The colour code as the last characters of the input ends with the stream.
	VariantParser::StreamString stream("#ff0000");
	VariantParser::Token token;
	int line = 1;
	String error;
	EXPECT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.kind, VariantParser::TOKEN_EOF);
	expect_error("[#ff0000", ERR_PARSE_ERROR, "Expected value, got 'EOF'");
}

TEST_F(VariantParserTest, ColorCodes) {
	EXPECT_EQ(parse_ok("#ff0000 "), Variant(Color(1, 0, 0, 1)));
	EXPECT_EQ(parse_ok("#00ff0080 "), Variant(Color(0, 1, 0, 128 / 255.0f)));
	EXPECT_EQ(parse_ok("#f00,"), Variant(Color(1, 0, 0, 1)));

	// A wrong digit count is reported by the colour parser and still gives a colour.
	ErrorCapture capture;
	EXPECT_EQ(parse_ok("#12345 "), Variant(Color(0, 0, 0, 1)));
	EXPECT_TRUE(capture.has("Invalid color code: #12345."));
}

TEST_F(VariantParserTest, LineFeedsAreCounted) {
	VariantParser::StreamString stream("\n\n ; comment\n  \"a\nb\" 5");
	int line = 1;
	String error;
	Variant value;
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), OK);
	EXPECT_EQ(value, Variant("a\nb"));
	EXPECT_EQ(line, 5);
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), OK);
	EXPECT_EQ(value, Variant(5));
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), ERR_FILE_EOF);
	EXPECT_EQ(line, 5);
}

TEST_F(VariantParserTest, CommentUpToTheEndIsEof) {
	VariantParser::StreamString stream("; only a comment");
	int line = 1;
	String error;
	Variant value;
	EXPECT_EQ(VariantParser::read_variant(&stream, value, error, line), ERR_FILE_EOF);
	EXPECT_TRUE(error.is_empty());
}

/* Numbers */

TEST_F(VariantParserTest, NumberForms) {
	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		{ "0 ", 0 },
		{ "42 ", 42 },
		{ "-7 ", -7 },
		{ "9223372036854775807 ", INT64_MAX },
		{ "-9223372036854775808 ", INT64_MIN },
		{ "1.5 ", 1.5 },
		{ "-0.25 ", -0.25 },
		{ "1e3 ", 1000.0 },
		{ "2.5E-2 ", 0.025 },
		{ "1e+2 ", 100.0 },
		{ "1. ", 1.0 },
		{ "1e ", 1.0 },
		{ "1e+ ", 1.0 },
		{ "1.5.3 ", 1.5 },
		{ "0x1F ", 0 },
		{ "inf ", std::numeric_limits<double>::infinity() },
		{ "-inf ", -std::numeric_limits<double>::infinity() },
		{ "inf_neg ", -std::numeric_limits<double>::infinity() },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(c.text);
		EXPECT_EQ(v.get_type(), c.value.get_type()) << c.text;
		EXPECT_EQ(v, c.value) << c.text;
	}
	const Variant nan = parse_ok("nan");
	ASSERT_EQ(nan.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isnan(double(nan)));
}

TEST_F(VariantParserTest, NumberLeavesItsEndForTheNextToken) {
	VariantParser::StreamString stream("1.5.3 0x1F");
	int line = 1;
	String error;
	VariantParser::Token token;
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.value, Variant(1.5));
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.kind, VariantParser::TOKEN_PERIOD);
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.value, Variant(3));
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.value, Variant(0));
	ASSERT_EQ(VariantParser::get_token(&stream, token, line, error), OK);
	EXPECT_EQ(token.kind, VariantParser::TOKEN_IDENTIFIER);
	EXPECT_EQ(token.value, Variant("x1F"));
}

TEST_F(VariantParserTest, IntegerBeyondRangeIsReportedAndClamped) {
	ErrorCapture capture;
	EXPECT_EQ(parse_ok("99999999999999999999 "), Variant(INT64_MAX));
	EXPECT_TRUE(capture.has("Cannot represent 99999999999999999999 as a 64-bit signed integer, since the value is too large."));
	EXPECT_EQ(parse_ok("-99999999999999999999 "), Variant(INT64_MIN));
	EXPECT_TRUE(capture.has("too small."));
}

/* Strings */

TEST_F(VariantParserTest, StringEscapes) {
	struct Case {
		const char32_t *text;
		const char32_t *value;
	};
	const Case cases[] = {
		{ U"\"plain\"", U"plain" },
		{ U"\"\\b\\t\\n\\f\\r\"", U"\b\t\n\f\r" },
		{ U"\"\\\\ \\\" \\'\"", U"\\ \" '" },
		{ U"\"\\a\\v\"", U"\a\v" },
		{ U"\"\\q\"", U"q" },
		{ U"\"\\u00e9\"", U"\u00e9" },
		{ U"\"\\U01F600\"", U"\U0001F600" },
		{ U"\"\\ud83d\\ude00\"", U"\U0001F600" },
		{ U"\"a\nb\"", U"a\nb" },
		{ U"\"\u00e9\U0001F600\"", U"\u00e9\U0001F600" },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(String(c.text));
		EXPECT_EQ(v.get_type(), Variant::STRING) << utf8(String(c.text));
		EXPECT_EQ(v, Variant(String(c.value))) << utf8(String(c.text));
	}
}

TEST_F(VariantParserTest, StringNames) {
	const Variant amp = parse_ok("&\"name\"");
	EXPECT_EQ(amp.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(amp, Variant(StringName("name")));
	EXPECT_EQ(parse_ok("@\"name\""), amp);
	expect_error("&x", ERR_PARSE_ERROR, "Expected '\"' after '&'");
	expect_error("@x", ERR_PARSE_ERROR, "Expected '\"' after '&'");
}

TEST_F(VariantParserTest, Utf8StreamsDecodeRawRunsAndKeepEscapes) {
	// "é" as two bytes, an escape in the middle, and a 4-byte character.
	ByteStream stream("\"\xC3\xA9-\\u00e9-\xF0\x9F\x98\x80\" &\"\xC3\xA9\"");
	Variant value;
	String error;
	int line = 1;
	ASSERT_EQ(VariantParser::read_variant(&stream, value, error, line), OK) << utf8(error);
	EXPECT_EQ(value, Variant(String(U"\u00e9-\u00e9-\U0001F600")));
	ASSERT_EQ(VariantParser::read_variant(&stream, value, error, line), OK) << utf8(error);
	EXPECT_EQ(value, Variant(StringName(String(U"\u00e9"))));

	// Bad sequences are replaced by the decoder.
	ByteStream bad("\"a\xFF" "b\"");
	ErrorCapture capture;
	ASSERT_EQ(VariantParser::read_variant(&bad, value, error, line), OK);
	EXPECT_EQ(value, Variant(String(U"a\uFFFDb")));
}

TEST_F(VariantParserTest, StringStreamTakesCharactersAsTheyAre) {
	// Code points above 127 in a String stream are not decoded again.
	EXPECT_EQ(parse_ok(String(U"\"\u00c3\u00a9\"")), Variant(String(U"\u00c3\u00a9")));
}

/* Errors */

struct ErrorCase {
	const char32_t *text;
	Error code;
	const char *message;
};

TEST_F(VariantParserTest, SyntaxErrors) {
	const ErrorCase cases[] = {
		{ U"", ERR_FILE_EOF, "" },
		{ U"- 5", ERR_PARSE_ERROR, "Unexpected character" },
		{ U"+5", ERR_PARSE_ERROR, "Unexpected character" },
		{ U"$", ERR_PARSE_ERROR, "Unexpected character" },
		{ U"\u00e9", ERR_PARSE_ERROR, "Unexpected character" },
		{ U"-nan", ERR_PARSE_ERROR, "Unexpected identifier '-nan'" },
		{ U"True", ERR_PARSE_ERROR, "Unexpected identifier 'True'" },
		{ U"banana", ERR_PARSE_ERROR, "Unexpected identifier 'banana'" },
		// The display names carry their own quotes inside the message's quotes.
		{ U"}", ERR_PARSE_ERROR, "Expected value, got ''}''" },
		{ U")", ERR_PARSE_ERROR, "Expected value, got '')''" },
		{ U":", ERR_PARSE_ERROR, "Expected value, got '':''" },
		{ U"\"abc", ERR_PARSE_ERROR, "Unterminated string" },
		{ U"\"abc\\", ERR_PARSE_ERROR, "Unterminated string" },
		{ U"\"\\u12", ERR_PARSE_ERROR, "Unterminated string" },
		{ U"\"\\u12g4\"", ERR_PARSE_ERROR, "Malformed hex constant in string" },
		{ U"\"\\ude00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ U"\"\\ud83d\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ U"\"\\ud83dx\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ U"\"\\ud83d\\ud83d\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ U"\"\\ud83d\\n\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ U"\"\\u0000\"", ERR_PARSE_ERROR, "Invalid code point in string escape" },
		{ U"\"\\U110000\"", ERR_PARSE_ERROR, "Invalid code point in string escape" },
		{ U"[1 2]", ERR_PARSE_ERROR, "Expected ','" },
		{ U"[1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array" },
		{ U"[", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		{ U"[1, $]", ERR_PARSE_ERROR, "Unexpected character" },
		{ U"{1 2}", ERR_PARSE_ERROR, "Expected ':'" },
		{ U"{1: 2 3}", ERR_PARSE_ERROR, "Expected '}' or ','" },
		{ U"{1: 2", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary" },
		{ U"{\"a\": ", ERR_PARSE_ERROR, "Expected value, got 'EOF'" },
		{ U"Vector2(1, 2, 3)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ U"Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor" },
		{ U"Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ U"Vector2i(1, \"2\")", ERR_PARSE_ERROR, "Expected float in constructor" },
		{ U"Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ U"Vector2[1, 2]", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ U"Vector3(1, 2)", ERR_PARSE_ERROR, "Expected 3 arguments for constructor" },
		{ U"Transform2D(1)", ERR_PARSE_ERROR, "Expected 6 arguments for constructor" },
		{ U"Basis(1)", ERR_PARSE_ERROR, "Expected 9 arguments for constructor" },
		{ U"Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor" },
		{ U"Projection(1)", ERR_PARSE_ERROR, "Expected 16 arguments for constructor" },
		{ U"PackedByteArray(\"@@@@\")", ERR_PARSE_ERROR, "Invalid base64-encoded string" },
		{ U"PackedByteArray(\"AQID\" 1)", ERR_PARSE_ERROR, "Expected ')' in constructor" },
		{ U"PackedByteArray([])", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor" },
		{ U"PackedByteArray(1, x)", ERR_PARSE_ERROR, "Expected number in constructor" },
		{ U"PackedByteArray(1; 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor" },
		{ U"PackedByteArray", ERR_PARSE_ERROR, "Expected '(' in constructor" },
		{ U"PackedStringArray[]", ERR_PARSE_ERROR, "Expected '('" },
		{ U"PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string" },
		{ U"PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'" },
		{ U"NodePath(1)", ERR_PARSE_ERROR, "Expected string as argument for NodePath()" },
		{ U"NodePath \"a\"", ERR_PARSE_ERROR, "Expected '('" },
		{ U"NodePath(\"a\"", ERR_PARSE_ERROR, "Expected ')'" },
		{ U"RID(x)", ERR_PARSE_ERROR, "Expected number as argument or ')'" },
		{ U"RID(1, 2)", ERR_PARSE_ERROR, "Expected ')'" },
		{ U"Signal(1)", ERR_PARSE_ERROR, "Expected ')'" },
		{ U"Callable(", ERR_PARSE_ERROR, "Expected ')'" },
		{ U"Dictionary({})", ERR_PARSE_ERROR, "Expected '['" },
		{ U"Array([])", ERR_PARSE_ERROR, "Expected '['" },
	};
	for (const ErrorCase &c : cases) {
		SCOPED_TRACE(utf8(String(c.text)));
		expect_error(String(c.text), c.code, c.message);
	}
}

TEST_F(VariantParserTest, ErrorTokenCarriesTheMessage) {
	VariantParser::StreamString stream("\"open");
	VariantParser::Token token;
	int line = 1;
	String error;
	EXPECT_EQ(VariantParser::get_token(&stream, token, line, error), ERR_PARSE_ERROR);
	EXPECT_EQ(token.kind, VariantParser::TOKEN_ERROR);
	EXPECT_EQ(utf8(error), "Unterminated string");
}

TEST_F(VariantParserTest, DeepNestingFailsInsteadOfOverflowingTheStack) {
	const int depth = 100000;
	String text;
	text.resize(depth + 1);
	char32_t *w = text.ptrw();
	for (int i = 0; i < depth; i++) {
		w[i] = '[';
	}
	w[depth] = 0;
	expect_error(text, ERR_PARSE_ERROR, "Value nested too deeply (more than 256 levels)");

	// 256 levels read fine, dictionaries and arrays alike; one more fails.
	String ok;
	for (int i = 0; i < 128; i++) {
		ok += "[{\"k\": ";
	}
	ok += "1";
	for (int i = 0; i < 128; i++) {
		ok += "}]";
	}
	Variant v = parse_ok(ok);
	for (int i = 0; i < 128; i++) {
		ASSERT_EQ(v.get_type(), Variant::ARRAY);
		v = Array(v)[0];
		ASSERT_EQ(v.get_type(), Variant::DICTIONARY);
		v = Dictionary(v)["k"];
	}
	EXPECT_EQ(v, Variant(1));

	expect_error("[" + ok + "]", ERR_PARSE_ERROR, "Value nested too deeply (more than 256 levels)");

	// The counter unwinds after failures: a later shallow read still works.
	EXPECT_EQ(parse_ok("[[1]]"), Variant(Array({ Array({ 1 }) })));
}

/* Values */

TEST_F(VariantParserTest, KeywordsAndScalars) {
	EXPECT_EQ(parse_ok("true"), Variant(true));
	EXPECT_EQ(parse_ok("false"), Variant(false));
	EXPECT_EQ(parse_ok("null").get_type(), Variant::NIL);
	EXPECT_EQ(parse_ok("nil").get_type(), Variant::NIL);
	EXPECT_EQ(parse_ok("\"x\""), Variant("x"));
}

TEST_F(VariantParserTest, MathConstructors) {
	struct Case {
		const char *text;
		Variant value;
	};
	Transform2D t2;
	t2.columns[0] = Vector2(1, 2);
	t2.columns[1] = Vector2(3, 4);
	t2.columns[2] = Vector2(5, 6);
	Basis b;
	b.rows[0] = Vector3(1, 2, 3);
	b.rows[1] = Vector3(4, 5, 6);
	b.rows[2] = Vector3(7, 8, 9);
	Transform3D t3;
	t3.basis = b;
	t3.origin = Vector3(10, 11, 12);
	Projection p;
	for (int i = 0; i < 4; i++) {
		p.columns[i] = Vector4(i * 4 + 1, i * 4 + 2, i * 4 + 3, i * 4 + 4);
	}
	Quaternion q;
	q.x = 0.5f;
	q.y = -0.5f;
	q.z = 0.25f;
	q.w = 1;
	const Case cases[] = {
		{ "Vector2(1, 2.5)", Vector2(1, 2.5f) },
		{ "Vector2i(1.9, -1.9)", Vector2i(1, -1) },
		{ "Vector2i(4294967297, -1)", Vector2i(1, -1) },
		{ "Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4) },
		{ "Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4) },
		{ "Vector3(1, 2, 3)", Vector3(1, 2, 3) },
		{ "Vector3i(-1, -2, -3)", Vector3i(-1, -2, -3) },
		{ "Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4) },
		{ "Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4) },
		{ "Transform2D(1, 2, 3, 4, 5, 6)", t2 },
		{ "Matrix32(1, 2, 3, 4, 5, 6)", t2 },
		{ "Plane(0, 1, 0, 5)", Plane(Vector3(0, 1, 0), 5) },
		{ "Quaternion(0.5, -0.5, 0.25, 1)", q },
		{ "Quat(0.5, -0.5, 0.25, 1)", q },
		{ "AABB(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Rect3(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)) },
		{ "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Matrix3(1, 2, 3, 4, 5, 6, 7, 8, 9)", b },
		{ "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Transform(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)", t3 },
		{ "Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)", p },
		{ "Color(1, 0.5, 0, 1)", Color(1, 0.5f, 0, 1) },
		{ "Vector2(inf, -inf)", Vector2(INFINITY, -INFINITY) },
		{ "Vector2(inf_neg, 0)", Vector2(-INFINITY, 0) },
		{ "NodePath(\"a/b:c\")", NodePath("a/b:c") },
		{ "RID()", ::RID() },
		{ "RID(123)", ::RID::from_uint64(123) },
		{ "RID(-1)", ::RID::from_uint64(UINT64_MAX) },
		{ "Signal()", Signal() },
		{ "Callable()", Callable() },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(c.text);
		EXPECT_EQ(v.get_type(), c.value.get_type()) << c.text;
		EXPECT_EQ(v, c.value) << c.text;
	}

	const Vector2 nan_vector = parse_ok("Vector2(nan, 1)");
	EXPECT_TRUE(std::isnan(nan_vector.x));
}

TEST_F(VariantParserTest, PackedArrays) {
	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		{ "PackedByteArray()", PackedByteArray() },
		{ "PackedByteArray(256, -1, 7.9)", PackedByteArray({ 0, 255, 7 }) },
		{ "PackedByteArray(\"AQID\")", PackedByteArray({ 1, 2, 3 }) },
		{ "PoolByteArray(1)", PackedByteArray({ 1 }) },
		{ "ByteArray(1)", PackedByteArray({ 1 }) },
		{ "PackedInt32Array(1, -2, 3)", PackedInt32Array({ 1, -2, 3 }) },
		{ "PackedIntArray()", PackedInt32Array() },
		{ "PoolIntArray(1)", PackedInt32Array({ 1 }) },
		{ "IntArray(1)", PackedInt32Array({ 1 }) },
		{ "PackedInt64Array(9223372036854775807, -5, 2.7)", PackedInt64Array({ INT64_MAX, -5, 2 }) },
		{ "PackedInt64Array(inf, nan)", PackedInt64Array({ INT64_MAX, 0 }) },
		{ "PackedFloat32Array(1.5, -2)", PackedFloat32Array({ 1.5f, -2.0f }) },
		{ "PackedRealArray(1)", PackedFloat32Array({ 1.0f }) },
		{ "PoolRealArray(1)", PackedFloat32Array({ 1.0f }) },
		{ "FloatArray(1)", PackedFloat32Array({ 1.0f }) },
		{ "PackedFloat64Array(0.1, 1e300)", PackedFloat64Array({ 0.1, 1e300 }) },
		{ "PackedStringArray()", PackedStringArray() },
		{ "PackedStringArray(\"a\", \"b\\n\",)", PackedStringArray({ "a", "b\n" }) },
		{ "PoolStringArray(\"a\")", PackedStringArray({ "a" }) },
		{ "StringArray(\"a\")", PackedStringArray({ "a" }) },
		{ "PackedVector2Array(1, 2, 3)", PackedVector2Array({ Vector2(1, 2) }) },
		{ "PoolVector2Array(1, 2, 3, 4)", PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) }) },
		{ "Vector2Array()", PackedVector2Array() },
		{ "PackedVector3Array(1, 2, 3, 4)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PoolVector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "Vector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PackedVector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "PoolVector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "Vector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "PackedColorArray(1, 0, 0, 1, 0, 1, 0, 0.5, 9)", PackedColorArray({ Color(1, 0, 0, 1), Color(0, 1, 0, 0.5f) }) },
		{ "PoolColorArray(1, 0, 0, 1)", PackedColorArray({ Color(1, 0, 0, 1) }) },
		{ "ColorArray()", PackedColorArray() },
	};
	for (const Case &c : cases) {
		const Variant v = parse_ok(c.text);
		EXPECT_EQ(v.get_type(), c.value.get_type()) << c.text;
		EXPECT_EQ(v, c.value) << c.text;
	}
}

TEST_F(VariantParserTest, ContainersAcceptTrailingCommasAndAnyKeys) {
	EXPECT_EQ(parse_ok("[1, 2, ]"), Variant(Array({ 1, 2 })));
	EXPECT_EQ(parse_ok("[]"), Variant(Array()));

	const Dictionary d = parse_ok("{ \"a\": 1, 2: [3], Vector2(1, 2): null, }");
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d["a"], Variant(1));
	EXPECT_EQ(d[2], Variant(Array({ 3 })));
	EXPECT_TRUE(d.has(Vector2(1, 2)));

	// A repeated key keeps its first place and takes the later value.
	const Dictionary repeated = parse_ok("{\"x\": 1, \"y\": 2, \"x\": 3}");
	ASSERT_EQ(repeated.size(), 2);
	EXPECT_EQ(repeated.key_at_index(0), Variant("x"));
	EXPECT_EQ(repeated["x"], Variant(3));
}

TEST_F(VariantParserTest, ValuesReadOneAfterAnother) {
	VariantParser::StreamString stream("1 2.5\"s\"[3]{}Vector2(1,2)#fff ");
	int line = 1;
	String error;
	std::vector<Variant> values;
	Variant v;
	Error err;
	while ((err = VariantParser::read_variant(&stream, v, error, line)) == OK) {
		values.push_back(v);
	}
	EXPECT_EQ(err, ERR_FILE_EOF);
	ASSERT_EQ(values.size(), 7u);
	EXPECT_EQ(values[0], Variant(1));
	EXPECT_EQ(values[1], Variant(2.5));
	EXPECT_EQ(values[2], Variant("s"));
	EXPECT_EQ(values[3], Variant(Array({ 3 })));
	EXPECT_EQ(values[4], Variant(Dictionary()));
	EXPECT_EQ(values[5], Variant(Vector2(1, 2)));
	EXPECT_EQ(values[6], Variant(Color(1, 1, 1, 1)));
}

TEST_F(VariantParserTest, HugeInputsRead) {
	// A long string (beyond the in-place token buffer many times over) and a long list.
	String long_text;
	String expected;
	long_text += "\"";
	for (int i = 0; i < 100000; i++) {
		const char32_t c = char32_t('a' + i % 26);
		long_text += c;
		expected += c;
	}
	long_text += "\"";
	EXPECT_EQ(parse_ok(long_text), Variant(expected));

	String list = "PackedInt32Array(";
	for (int i = 0; i < 20000; i++) {
		list += String::num_int64(i) + ",";
	}
	list += "7)";
	const PackedInt32Array ints = parse_ok(list);
	ASSERT_EQ(ints.size(), 20001);
	EXPECT_EQ(ints[19999], 19999);
	EXPECT_EQ(ints[20000], 7);
}

TEST_F(VariantParserTest, SpecialFloatValues) {
	double v = 0;
	EXPECT_EQ(VariantParser::special_float_value("inf", &v), VariantParser::SPECIAL_FLOAT_INF);
	EXPECT_EQ(v, std::numeric_limits<double>::infinity());
	EXPECT_EQ(VariantParser::special_float_value("-inf", &v), VariantParser::SPECIAL_FLOAT_INF_NEG);
	EXPECT_EQ(VariantParser::special_float_value("inf_neg", &v), VariantParser::SPECIAL_FLOAT_INF_NEG);
	EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
	EXPECT_EQ(VariantParser::special_float_value("nan", &v), VariantParser::SPECIAL_FLOAT_NAN);
	EXPECT_TRUE(std::isnan(v));
	EXPECT_EQ(VariantParser::special_float_value("Inf", &v), VariantParser::SPECIAL_FLOAT_NONE);
	EXPECT_EQ(VariantParser::special_float_value("-nan", &v), VariantParser::SPECIAL_FLOAT_NONE);
}

} // namespace
