#include "modules/zvscript/zvscript_tokenizer.h"

#include "core/string/node_path.h"
#include "core/string/string_name.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Token = ZVScriptTokenizer::Token;

std::vector<Token> scan_all(const String &p_source, bool p_multiline = false) {
	ZVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	tokenizer.set_multiline_mode(p_multiline);
	std::vector<Token> tokens;
	for (int guard = 0; guard < 100000; guard++) {
		tokens.push_back(tokenizer.scan());
		if (tokens.back().type == Token::TK_EOF) {
			break;
		}
	}
	return tokens;
}

// The stream as printable names, errors as "Error(message)".
std::string kinds(const String &p_source, bool p_multiline = false) {
	std::string out;
	for (const Token &token : scan_all(p_source, p_multiline)) {
		if (!out.empty()) {
			out += " ";
		}
		if (token.type == Token::ERROR) {
			out += std::string("Error(") + String(token.literal).utf8().get_data() + ")";
		} else {
			out += token.get_name();
		}
	}
	return out;
}

std::vector<std::string> error_messages(const String &p_source) {
	std::vector<std::string> out;
	for (const Token &token : scan_all(p_source)) {
		if (token.type == Token::ERROR) {
			out.push_back(String(token.literal).utf8().get_data());
		}
	}
	return out;
}

Token first_literal(const String &p_source) {
	for (const Token &token : scan_all(p_source)) {
		if (token.type == Token::LITERAL) {
			return token;
		}
	}
	return Token();
}

} // namespace

TEST(ZVScriptTokenizer, StreamsOfLayoutTokens) {
	struct Case {
		const char *source;
		const char *expected;
	};
	const Case cases[] = {
		{ "", "End of file" },
		{ "x", "Identifier Newline End of file" },
		{ "if a:\n\tpass\n", "if Identifier : Newline Indent pass Newline Dedent End of file" },
		// Blank and comment-only lines change nothing, whatever their indentation.
		{ "a\n\n    # note\n  \nb\n", "Identifier Newline Identifier Newline End of file" },
		// The end of the text ends the last line, even a comment line.
		{ "# only a comment", "Newline End of file" },
		// Two levels closed at once.
		{ "a:\n\tb:\n\t\tc\nd\n", "Identifier : Newline Indent Identifier : Newline Indent Identifier Newline Dedent Dedent Identifier Newline End of file" },
		// Levels still open at the end close after the last line end.
		{ "a:\n  b", "Identifier : Newline Indent Identifier Newline Dedent End of file" },
		// A backslash continues the line: no line end and no indentation.
		{ "a \\\n        + b\n", "Identifier + Identifier Newline End of file" },
		{ "a; b", "Identifier ; Identifier Newline End of file" },
		{ "x-1", "Identifier - Literal Newline End of file" },
		{ "=-1", "= Literal Newline End of file" },
		{ "1..3", "Literal .. Literal Newline End of file" },
		{ "<<<<<<< x", "VCS conflict marker Identifier Newline End of file" },
		{ "<<<<<< x", "<< << << Identifier Newline End of file" },
		{ "======= x", "VCS conflict marker Identifier Newline End of file" },
		{ ">>>>>>> x", "VCS conflict marker Identifier Newline End of file" },
		{ "a <<= b >>= c **= d", "Identifier <<= Identifier >>= Identifier **= Identifier Newline End of file" },
		{ "f(x) -> y ... ? `", "Identifier ( Identifier ) -> Identifier ... ? ` Newline End of file" },
		{ "_ _a NAN PI TAU INF", "_ Identifier NaN PI TAU INF Newline End of file" },
		{ "and or not && || !", "and or not && || ! Newline End of file" },
		{ "true false null", "Literal Literal Literal Newline End of file" },
		{ "$Node/Child %Unique", "$ Identifier / Identifier % Identifier Newline End of file" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(kinds(String::utf8(c.source)), c.expected) << c.source;
	}
}

TEST(ZVScriptTokenizer, MultilineModeDropsLineEndsAndIndentation) {
	EXPECT_EQ(kinds("(1,\n    2)", true), "( Literal , Literal ) End of file");
	// Without it the same text has structure.
	EXPECT_EQ(kinds("(1,\n    2)", false), "( Literal , Newline Indent Literal ) Newline Dedent End of file");
}

TEST(ZVScriptTokenizer, TokenPositionsAndSource) {
	const std::vector<Token> tokens = scan_all("var\tname = 12\n");
	ASSERT_GE(tokens.size(), 4u);
	EXPECT_EQ(tokens[0].type, Token::VAR);
	EXPECT_EQ(String(tokens[0].literal), "var");
	EXPECT_EQ(tokens[1].start_column, 8); // The tab counts four columns.
	EXPECT_EQ(tokens[1].source, "name");
	EXPECT_EQ(tokens[1].literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(tokens[3].start_line, 1);
	EXPECT_EQ(tokens[3].start_column, 15);
	EXPECT_EQ(tokens[3].end_column, 17);
	EXPECT_EQ(tokens[3].source, "12");

	// The indentation token covers the line's leading blanks.
	const std::vector<Token> block = scan_all("a:\n    b\n");
	ASSERT_EQ(block[3].type, Token::INDENT);
	EXPECT_EQ(block[3].start_line, 2);
	EXPECT_EQ(block[3].start_column, 1);
	EXPECT_EQ(block[3].source, "    ");
}

TEST(ZVScriptTokenizer, TokenNamesAndTests) {
	Token identifier(Token::IDENTIFIER);
	identifier.source = "speed";
	EXPECT_EQ(identifier.get_quoted_name(), "identifier \"speed\"");
	EXPECT_EQ(Token(Token::COLON).get_quoted_name(), "\":\"");
	EXPECT_EQ(ZVScriptTokenizer::get_token_name(Token::TK_EOF), "End of file");
	EXPECT_STREQ(Token(Token::BACKTICK).get_name(), "`");

	ErrorCapture capture;
	EXPECT_EQ(ZVScriptTokenizer::get_token_name(Token::TK_MAX), "<error>");
	EXPECT_STREQ(Token(Token::TK_MAX).get_name(), "<error>");
	EXPECT_TRUE(capture.has("Using token type out of the enum."));

	for (Token::Type type : { Token::IDENTIFIER, Token::MATCH, Token::WHEN, Token::CONST_PI, Token::CONST_TAU, Token::CONST_INF, Token::CONST_NAN }) {
		EXPECT_TRUE(Token(type).is_identifier()) << type;
	}
	EXPECT_FALSE(Token(Token::IF).is_identifier());
	for (Token::Type type : { Token::IF, Token::YIELD, Token::AND, Token::UNDERSCORE, Token::CONST_NAN }) {
		EXPECT_TRUE(Token(type).is_node_name()) << type;
	}
	EXPECT_FALSE(Token(Token::LITERAL).is_node_name());
	EXPECT_TRUE(Token(Token::PARENTHESIS_CLOSE).can_precede_binary_operator());
	EXPECT_FALSE(Token(Token::EQUAL).can_precede_binary_operator());
}

TEST(ZVScriptTokenizer, NumberLiterals) {
	struct Case {
		const char *source;
		Variant value;
	};
	const Case cases[] = {
		{ "=-1", -1 },
		{ "=-0x10", -16 },
		{ "=+0b11", 3 },
		{ "0x1F", 31 },
		{ "0XfF", 255 },
		{ "=+0x1F", 31 },
		{ ".5", 0.5 },
		{ "1_000", 1000 },
		{ "1e3", 1000.0 },
		{ "2.5E-1", 0.25 },
		{ "1.", 1.0 },
		{ "0b1_0", 2 },
	};
	for (const Case &c : cases) {
		const Token token = first_literal(c.source);
		EXPECT_EQ(token.literal.get_type(), c.value.get_type()) << c.source;
		EXPECT_EQ(token.literal, c.value) << c.source;
	}
}

TEST(ZVScriptTokenizer, NumberErrors) {
	struct Case {
		const char *source;
		const char *expected;
	};
	const Case cases[] = {
		{ "0x_1", "Literal Error(Unexpected underscore after \"0x\".) Newline End of file" },
		{ "1__0", "Literal Error(Multiple underscores cannot be adjacent in a numeric literal.) Newline End of file" },
		{ "0x1.5", "Literal Error(Cannot use a decimal point in a hexadecimal number.) Literal Newline End of file" },
		{ "0b1.0", "Literal Error(Cannot use a decimal point in a binary number.) Literal Newline End of file" },
		{ "1._5", "Literal Error(Unexpected underscore after decimal point.) Newline End of file" },
		{ "1e", "Literal Error(Expected exponent value after \"e\".) Newline End of file" },
		{ "0x", "Error(Expected hexadecimal digit after \"0x\".) Newline End of file" },
		{ "0b2", "Error(Expected binary digit after \"0b\".) Literal Newline End of file" },
		{ "1.2.3", "Literal Error(Cannot use a decimal point twice in a number.) Literal Newline End of file" },
		{ "12abc", "Literal Error(Invalid numeric notation.) Identifier Newline End of file" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(kinds(c.source), c.expected) << c.source;
	}
}

TEST(ZVScriptTokenizer, StringLiterals) {
	struct Case {
		const char *source;
		String value;
		Variant::Type type;
	};
	const Case cases[] = {
		{ "\"a\\tb\\n\"", String("a\tb\n"), Variant::STRING },
		{ "'it''s'", String("it"), Variant::STRING },
		{ "\"\\\"q\\\"\"", String("\"q\""), Variant::STRING },
		{ "&\"name\"", String("name"), Variant::STRING_NAME },
		{ "^\"a/b\"", String("a/b"), Variant::NODE_PATH },
		{ "r\"a\\nb\"", String("a\\nb"), Variant::STRING },
		{ "r\"q\\\"\"", String("q\\\""), Variant::STRING },
		{ "\"\"\"one\ntwo \" three\"\"\"", String("one\ntwo \" three"), Variant::STRING },
		{ "\"\\u00e9\\U01F600\"", String::utf8("\xC3\xA9\xF0\x9F\x98\x80"), Variant::STRING },
		{ "\"\\uD83D\\uDE00\"", String::utf8("\xF0\x9F\x98\x80"), Variant::STRING },
		{ "\"a\\\nb\"", String("ab"), Variant::STRING },
		{ "\"a\\\r\nb\"", String("ab"), Variant::STRING },
	};
	for (const Case &c : cases) {
		const Token token = first_literal(String::utf8(c.source));
		ASSERT_EQ(token.literal.get_type(), c.type) << c.source;
		EXPECT_EQ(String(token.literal), c.value) << c.source;
	}

	// A line continued inside a string counts one line.
	const std::vector<Token> tokens = scan_all("\"a\\\nb\" x");
	EXPECT_EQ(tokens[1].start_line, 2);
}

TEST(ZVScriptTokenizer, StringErrors) {
	struct Case {
		const char *source;
		std::vector<std::string> errors;
	};
	const Case cases[] = {
		{ "\"abc", { "Unterminated string." } },
		{ "\"\\q\"", { "Invalid escape in string." } },
		{ "\"\\u12G4\"", { "Invalid hexadecimal digit in unicode escape sequence." } },
		{ "\"\\uDE00\"", { "Invalid UTF-16 sequence in string, unpaired trail surrogate." } },
		{ "\"\\uD83Dx\"", { "Invalid UTF-16 sequence in string, unpaired lead surrogate" } },
		{ "\"\\uD83D\"", { "Invalid UTF-16 sequence in string, unpaired lead surrogate" } },
		{ "\"\\uD83D\\u0041\"", { "Invalid UTF-16 sequence in string, unpaired lead surrogate." } },
		{ "\"\xE2\x80\xAE\"", { "Invisible text direction control character present in the string, escape it (\"\\u202e\") to avoid confusion." } },
		{ "r\"\xE2\x80\x8F\"", { "Invisible text direction control character present in the string, use regular string literal instead of r-string." } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(error_messages(String::utf8(c.source)), c.errors) << c.source;
	}
	// The string survives its pushed errors.
	const Token token = first_literal("\"\\uD83D\\u0041\"");
	EXPECT_EQ(String(token.literal), "A");
}

TEST(ZVScriptTokenizer, LexicalErrors) {
	struct Case {
		const char *source;
		const char *expected;
	};
	const Case cases[] = {
		{ ")", "Error(Closing \")\" doesn't have an opening counterpart.) Newline End of file" },
		{ "( ]", "( Error(Closing \"]\" doesn't match the opening \"(\".) Newline End of file" },
		{ "@ x", "Annotation Error(Expected annotation identifier after \"@\".) Identifier Newline End of file" },
		{ "a \\ b", "Identifier Error(Expected new line after \"\\\".) Identifier Newline End of file" },
		// The carriage return stays in place and is reported again as stray.
		{ "a \\\rb", "Identifier Error(Unexpected carriage return character.) Error(Stray carriage return character in source code.) Identifier Newline End of file" },
		{ "a \xC2\xA0 b", "Identifier Error(Invalid white space character U+00A0.) Identifier Newline End of file" },
		{ "a \xE2\x82\xAC", "Identifier Error(Invalid character \"\xE2\x82\xAC\" (U+20AC).) Newline End of file" },
		{ "a\rb", "Identifier Error(Stray carriage return character in source code.) Identifier Newline End of file" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(kinds(String::utf8(c.source)), c.expected) << c.source;
	}
}

TEST(ZVScriptTokenizer, IndentationErrors) {
	struct Case {
		const char *source;
		std::vector<std::string> errors;
		int line;
	};
	const Case cases[] = {
		{ "a:\n\tb\nc:\n    d\n", { "Used space character for indentation instead of tab as used before in the file." }, 4 },
		{ "a:\n\t b\n", { "Mixed use of tabs and spaces for indentation." }, 2 },
		{ "a:\n    b:\n        c\n  d\n", { "Unindent doesn't match the previous indentation level." }, 4 },
	};
	for (const Case &c : cases) {
		std::vector<std::string> messages;
		for (const Token &token : scan_all(c.source)) {
			if (token.type == Token::ERROR) {
				messages.push_back(String(token.literal).utf8().get_data());
				EXPECT_EQ(token.start_line, c.line) << c.source;
				EXPECT_EQ(token.start_column, 1) << c.source;
			}
		}
		EXPECT_EQ(messages, c.errors) << c.source;
	}
	// Four spaces and one tab are the same level: only the consistency check tells them apart.
	EXPECT_EQ(kinds("a:\n\tb\n    c\n"), "Identifier : Newline Indent Identifier Newline Error(Used space character for indentation instead of tab as used before in the file.) Identifier Newline Dedent End of file");
}

TEST(ZVScriptTokenizer, LiteralsOfNamesAndKeywords) {
	const std::vector<Token> tokens = scan_all(String::utf8("NAN _ \xC3\xA9t\xC3\xA9 @export"));
	EXPECT_EQ(tokens[0].type, Token::CONST_NAN);
	EXPECT_EQ(tokens[0].literal, Variant("NAN"));
	EXPECT_EQ(tokens[1].type, Token::UNDERSCORE);
	EXPECT_EQ(tokens[1].literal, Variant("_"));
	EXPECT_EQ(tokens[2].type, Token::IDENTIFIER);
	EXPECT_EQ(tokens[2].literal, Variant(StringName(String::utf8("\xC3\xA9t\xC3\xA9"))));
	EXPECT_EQ(tokens[3].type, Token::ANNOTATION);
	EXPECT_EQ(tokens[3].literal, Variant(StringName("@export")));
}

TEST(ZVScriptTokenizer, ContinuationLinesAndIndentedBlocks) {
	ZVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a = 1 + \\\n    2\nb\n");
	while (tokenizer.scan().type != Token::TK_EOF) {
	}
	ASSERT_EQ(tokenizer.get_continuation_lines().size(), 1);
	EXPECT_EQ(tokenizer.get_continuation_lines()[0], 2);

	ErrorCapture capture;
	ZVScriptTokenizerText empty;
	empty.pop_expression_indented_block();
	EXPECT_TRUE(capture.has("indent_stack_stack.is_empty()"));
}

TEST(ZVScriptTokenizer, HostileInputEndsInTokens) {
	// Long runs must neither recurse nor hang: every one ends in an end of file.
	String continued;
	for (int i = 0; i < 100000; i++) {
		continued += "\\\n";
	}
	EXPECT_EQ(scan_all(continued).back().type, Token::TK_EOF);

	String deep;
	for (int i = 0; i < 2000; i++) {
		deep += String(" ").repeat(i) + "a:\n";
	}
	const std::vector<Token> tokens = scan_all(deep);
	EXPECT_EQ(tokens.back().type, Token::TK_EOF);
	int indents = 0;
	int dedents = 0;
	for (const Token &token : tokens) {
		indents += token.type == Token::INDENT;
		dedents += token.type == Token::DEDENT;
	}
	EXPECT_EQ(indents, 1999);
	EXPECT_EQ(dedents, 1999);

	// Bytes that are not UTF-8 decode to replacement characters, which are errors.
	String broken = String::utf8("\xFF\xFE x");
	EXPECT_EQ(scan_all(broken).back().type, Token::TK_EOF);
}
