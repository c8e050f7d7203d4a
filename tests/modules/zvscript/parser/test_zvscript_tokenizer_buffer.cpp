#include "modules/zvscript/zvscript_tokenizer_buffer.h"

#include "zvscript_parser_test_utils.h"

#include "core/io/marshalls.h"

using namespace zvscript_test;

namespace {

using Token = ZVScriptTokenizer::Token;
using Buffer = ZVScriptTokenizerBuffer;

std::string replay(const Vector<uint8_t> &p_bytes) {
	Buffer tokenizer;
	if (tokenizer.set_code_buffer(p_bytes) != OK) {
		return "<refused>";
	}
	std::string out;
	for (int guard = 0; guard < 100000; guard++) {
		const Token token = tokenizer.scan();
		out += (out.empty() ? "" : " ") + std::string(token.get_name());
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	return out;
}

// The text tokenizer's stream with the parser's view of brackets: multiline inside them.
std::string text_stream(const String &p_source) {
	ZVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	std::string out;
	for (int guard = 0; guard < 100000; guard++) {
		const Token token = tokenizer.scan();
		out += (out.empty() ? "" : " ") + std::string(token.get_name());
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	return out;
}

uint32_t u32_at(const Vector<uint8_t> &p_bytes, int p_at) {
	return decode_uint32(p_bytes.ptr() + p_at);
}

} // namespace

TEST(ZVScriptTokenizerBuffer, WritesTheDocumentedLayout) {
	const Vector<uint8_t> empty = Buffer::parse_code_string("", Buffer::STORE_PLAIN);
	ASSERT_EQ(empty.size(), 28);
	EXPECT_EQ(empty[0], 'Z');
	EXPECT_EQ(empty[3], 'C');
	EXPECT_EQ(u32_at(empty, 4), 101u);
	EXPECT_EQ(u32_at(empty, 8), 0u);
	EXPECT_EQ(replay(empty), "Newline End of file");

	const Vector<uint8_t> two = Buffer::parse_code_string("a\nb", Buffer::STORE_PLAIN);
	EXPECT_EQ(u32_at(two, 12), 2u); // identifiers
	EXPECT_EQ(u32_at(two, 16), 0u); // constants
	EXPECT_EQ(u32_at(two, 20), 1u); // line starts
	EXPECT_EQ(u32_at(two, 24), 2u); // tokens
	EXPECT_EQ(two.size(), 28 + 2 * 8 + 16 + 2 * 8);
	EXPECT_EQ(replay(two), "Identifier Newline Identifier Newline End of file");

	// Shared table entries: one identifier, and 1 and 1.0 stay apart while 1 and 1 share.
	const Vector<uint8_t> shared = Buffer::parse_code_string("x + x + 1 + 1 + 1.0", Buffer::STORE_PLAIN);
	EXPECT_EQ(u32_at(shared, 12), 1u);
	EXPECT_EQ(u32_at(shared, 16), 2u);
}

TEST(ZVScriptTokenizerBuffer, ReplaysTheSameStream) {
	const char *sources[] = {
		"if a:\n\tpass\n",
		"a:\n    b:\n        c\nd\n",
		"x = 1 + \\\n    2\ny\n",
		"func f():\n\tvar x = [\n\t\t1,\n\t\t2]\n\treturn x\n",
		"var s = \"text\"\nconst N = NAN\n",
	};
	for (const char *source : sources) {
		for (Buffer::CompressMode mode : { Buffer::STORE_PLAIN, Buffer::STORE_ZSTD }) {
			const Vector<uint8_t> bytes = Buffer::parse_code_string(source, mode);
			ASSERT_FALSE(bytes.is_empty());
			Buffer tokenizer;
			ASSERT_EQ(tokenizer.set_code_buffer(bytes), OK);
		}
	}
	// Without brackets the replay matches the text tokenizer token for token.
	for (const char *source : { sources[0], sources[1], sources[2], sources[4] }) {
		EXPECT_EQ(replay(Buffer::parse_code_string(source, Buffer::STORE_ZSTD)), text_stream(source)) << source;
	}

	// Keywords carry their names; NAN is written as in source.
	Buffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(Buffer::parse_code_string("NAN var", Buffer::STORE_PLAIN)), OK);
	const Token nan = tokenizer.scan();
	EXPECT_EQ(nan.type, Token::CONST_NAN);
	EXPECT_EQ(nan.literal, Variant("NAN"));
	EXPECT_EQ(tokenizer.scan().literal, Variant("var"));
}

TEST(ZVScriptTokenizerBuffer, ParsesLikeTheText) {
	const char *source =
			"extends Node\n"
			"@export var speed: float = 1.5\n"
			"enum { A, B }\n"
			"func f(x):\n"
			"\tvar list = [\n"
			"\t\t1, 2,\n"
			"\t]\n"
			"\tvar g = func(y):\n"
			"\t\treturn y\n"
			"\tmatch x:\n"
			"\t\t[var a, ..]: return a\n"
			"\t\t_: pass\n"
			"\treturn $Path/To + %Unique\n"
			"func h(): x = y = 2\n";
	P text;
	const Error text_err = parse_checked(text, source);
	P binary;
	ASSERT_EQ(binary.parse_binary(ZVScriptTokenizerBuffer::parse_code_string(source, Buffer::STORE_ZSTD), "res://test.zvc"), text_err);
	// Columns are not stored: compare the messages and lines.
	std::string text_errors;
	for (const P::ParserError &error : text.get_errors()) {
		text_errors += std::to_string(error.line) + " " + str(error.message) + "\n";
	}
	std::string binary_errors;
	for (const P::ParserError &error : binary.get_errors()) {
		binary_errors += std::to_string(error.line) + " " + str(error.message) + "\n";
	}
	EXPECT_EQ(binary_errors, text_errors);
	EXPECT_EQ(binary.get_tree()->members.size(), text.get_tree()->members.size());
	EXPECT_EQ(str(binary.get_tree()->fully_qualified_name), "res://test.zv");
}

TEST(ZVScriptTokenizerBuffer, RefusesDamagedFiles) {
	const Vector<uint8_t> good = Buffer::parse_code_string("var x = \"s\"\nfunc f(): pass\n", Buffer::STORE_PLAIN);
	ASSERT_EQ(replay(good).substr(0, 3), "var");

	struct Case {
		const char *name;
		Vector<uint8_t> bytes;
		const char *message;
	};
	Vector<uint8_t> magic = good;
	magic.edit[0] = 'X';
	Vector<uint8_t> version = good;
	encode_uint32(100, version.ptrw() + 4);
	Vector<uint8_t> trailing = good;
	trailing.push_back(0);
	Vector<uint8_t> truncated = good.slice(0, good.size() - 3);
	Vector<uint8_t> no_counts = good.slice(0, 20);
	Vector<uint8_t> long_identifier = good;
	encode_uint32(0x40000001, long_identifier.ptrw() + 28); // Length of the first identifier.
	Vector<uint8_t> compressed = Buffer::parse_code_string("var x = 1\n", Buffer::STORE_ZSTD);
	Vector<uint8_t> wrong_size = compressed;
	encode_uint32(u32_at(compressed, 8) + 1, wrong_size.ptrw() + 8);
	Vector<uint8_t> huge_size = compressed;
	encode_uint32(0xFFFFFFFF, huge_size.ptrw() + 8);
	Vector<uint8_t> bad_kind = good;
	bad_kind.edit[bad_kind.size() - 8] = 0x80 | 120;

	const Case cases[] = {
		{ "short", good.slice(0, 11), "" },
		{ "magic", magic, "" },
		{ "version", version, "Binary ZVScript is not compatible with this engine version." },
		{ "trailing", trailing, "total_len > 0" },
		{ "truncated", truncated, "" },
		{ "no counts", no_counts, "" },
		{ "long identifier", long_identifier, "" },
		{ "wrong size", wrong_size, "Error decompressing ZVScript tokenizer buffer." },
		{ "huge size", huge_size, "Error decompressing ZVScript tokenizer buffer." },
		{ "bad kind", bad_kind, "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Buffer tokenizer;
		EXPECT_NE(tokenizer.set_code_buffer(c.bytes), OK) << c.name;
		EXPECT_FALSE(capture.empty()) << c.name;
		EXPECT_TRUE(capture.has(c.message)) << c.name;
		// A refused file leaves the parser untouched.
		P parser;
		EXPECT_NE(parser.parse_binary(c.bytes, "res://bad.zvc"), OK) << c.name;
		EXPECT_EQ(parser.get_tree(), nullptr) << c.name;
	}

	// Out-of-range table indices become error tokens, not refusals.
	Vector<uint8_t> bad_index = good;
	const uint32_t first_token = u32_at(good, good.size() - u32_at(good, 24) * 8);
	(void)first_token;
	// The second token is the identifier "x": point it past the table.
	const int second = good.size() - u32_at(good, 24) * 8 + 8;
	encode_uint32((uint32_t)Token::IDENTIFIER | Buffer::LONG_FORM_FLAG | (99u << Buffer::INDEX_SHIFT), bad_index.ptrw() + second);
	Buffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(bad_index), OK);
	tokenizer.scan();
	const Token error = tokenizer.scan();
	EXPECT_EQ(error.type, Token::ERROR);
	EXPECT_EQ(error.literal, Variant("Identifier index out of bounds."));
	P parser;
	EXPECT_EQ(parser.parse_binary(bad_index, "res://bad.zvc"), ERR_PARSE_ERROR);
	EXPECT_NE(error_text(parser).find("Identifier index out of bounds."), std::string::npos);
}
