#pragma once

// The tokenized form of a script ("ZVSC" files): written from source text, and replayed
// to the parser as the same token stream.

#include "zvscript_tokenizer.h"

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class ZVScriptTokenizerBuffer : public ZVScriptTokenizer {
public:
	enum : uint32_t {
		TOKENIZER_VERSION = 101,
		KIND_MASK = 0x7F,
		LONG_FORM_FLAG = 0x80,
		INDEX_SHIFT = 8,
	};

	enum CompressMode {
		STORE_PLAIN = 0,
		STORE_ZSTD = 1,
	};

	// Identifier characters are stored combined with this byte.
	static constexpr uint8_t IDENTIFIER_MASK = 0xB6;

private:
	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<int, int> token_line_map;
	HashMap<int, int> token_column_map;
	Vector<Token> tokens;
	int current = 0;
	uint32_t current_line = 1;

	bool multiline_mode = false;
	List<int> indent_stack;
	List<List<int>> indent_stack_stack;
	int pending_indents = 0;
	bool after_newline = false;

	static void _token_to_binary(const Token &p_token, Vector<uint8_t> &r_buffer, int p_start, HashMap<StringName, uint32_t> &r_identifiers_map, HashMap<Variant, uint32_t, VariantHasher, VariantComparator> &r_constants_map);
	Token _binary_to_token(const uint8_t *p_buffer);

public:
	Error set_code_buffer(const Vector<uint8_t> &p_buffer);
	static Vector<uint8_t> parse_code_string(const String &p_code, CompressMode p_compress_mode);

	virtual void set_multiline_mode(bool p_state) override;
	virtual void push_expression_indented_block() override;
	virtual void pop_expression_indented_block() override;
	virtual bool is_text() override { return false; }
	virtual Token scan() override;
};
