#include "zvscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/templates/local_vector.h"

#include <zstd.h>

void ZVScriptTokenizerBuffer::_token_to_binary(const Token &p_token, Vector<uint8_t> &r_buffer, int p_start, HashMap<StringName, uint32_t> &r_identifiers_map, HashMap<Variant, uint32_t, VariantHasher, VariantComparator> &r_constants_map) {
	uint32_t token_type = p_token.type;

	switch (p_token.type) {
		case ZVScriptTokenizer::Token::ANNOTATION:
		case ZVScriptTokenizer::Token::IDENTIFIER: {
			// Add identifier to map.
			const StringName identifier = p_token.literal;
			int identifier_pos;
			if (r_identifiers_map.has(identifier)) {
				identifier_pos = r_identifiers_map[identifier];
			} else {
				identifier_pos = r_identifiers_map.size();
				r_identifiers_map[identifier] = identifier_pos;
			}
			token_type |= identifier_pos << INDEX_SHIFT;
		} break;
		case ZVScriptTokenizer::Token::ERROR:
		case ZVScriptTokenizer::Token::LITERAL: {
			// Add literal to map.
			int constant_pos;
			if (r_constants_map.has(p_token.literal)) {
				constant_pos = r_constants_map[p_token.literal];
			} else {
				constant_pos = r_constants_map.size();
				r_constants_map[p_token.literal] = constant_pos;
			}
			token_type |= constant_pos << INDEX_SHIFT;
		} break;
		default:
			break;
	}

	// Encode token.
	token_type |= LONG_FORM_FLAG;
	encode_uint32(token_type, &r_buffer.edit[p_start]);
	encode_uint32(p_token.start_line, &r_buffer.edit[p_start + 4]);
}

ZVScriptTokenizer::Token ZVScriptTokenizerBuffer::_binary_to_token(const uint8_t *p_buffer) {
	Token token;
	const uint8_t *b = p_buffer;

	const uint32_t token_type = decode_uint32(b);
	token.type = (Token::Type)(token_type & KIND_MASK);
	if (token_type & LONG_FORM_FLAG) {
		token.start_line = decode_uint32(&b[4]);
	} else {
		token.start_line = decode_uint32(&b[1]);
	}
	token.end_line = token.start_line;

	if (token.type >= Token::TK_MAX) {
		return token; // Refused by the caller.
	}

	token.literal = token.get_name();
	if (token.type == Token::CONST_NAN) {
		token.literal = String("NAN"); // Special case since name and notation are different.
	}

	const uint32_t index = token_type >> INDEX_SHIFT;
	// Names and literals come from the file's tables; an index past a table becomes an error token.
	auto from_table = [&](const auto &p_table, const char *p_out_of_bounds) {
		if (index >= (uint32_t)p_table.size()) {
			token.type = Token::ERROR;
			token.literal = p_out_of_bounds;
			token.start_line = 0;
			token.end_line = 0;
			return;
		}
		token.literal = p_table[index];
	};
	switch (token.type) {
		case Token::ANNOTATION:
		case Token::IDENTIFIER:
			from_table(identifiers, "Identifier index out of bounds.");
			break;
		case Token::ERROR:
		case Token::LITERAL:
			from_table(constants, "Constant index out of bounds.");
			break;
		default:
			break;
	}

	return token;
}

Error ZVScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	ERR_FAIL_COND_V(p_buffer.size() < 12 || p_buffer[0] != 'Z' || p_buffer[1] != 'V' || p_buffer[2] != 'S' || p_buffer[3] != 'C', ERR_INVALID_DATA);

	const uint32_t version = decode_uint32(&buf[4]);
	ERR_FAIL_COND_V_MSG(version != TOKENIZER_VERSION, ERR_INVALID_DATA, "Binary ZVScript is not compatible with this engine version.");

	const uint32_t decompressed_size = decode_uint32(&buf[8]);

	Vector<uint8_t> contents;
	if (decompressed_size == 0) {
		contents = p_buffer.slice(12);
	} else {
		// The size field must match the size the compressed frame records, before it is allocated.
		const unsigned long long frame_size = ZSTD_getFrameContentSize(&buf[12], p_buffer.size() - 12);
		const bool plausible = frame_size == decompressed_size;
		ERR_FAIL_COND_V_MSG(!plausible, ERR_INVALID_DATA, "Error decompressing ZVScript tokenizer buffer.");
		contents.resize(decompressed_size);
		const int64_t result = Compression::decompress(contents.ptrw(), contents.size(), &buf[12], p_buffer.size() - 12, Compression::MODE_ZSTD);
		ERR_FAIL_COND_V_MSG(result != decompressed_size, ERR_INVALID_DATA, "Error decompressing ZVScript tokenizer buffer.");
	}

	int64_t total_len = contents.size();
	buf = contents.ptr();
	// The counts themselves must be there.
	ERR_FAIL_COND_V(total_len < 16, ERR_INVALID_DATA);

	const uint32_t identifier_count = decode_uint32(&buf[0]);
	const uint32_t constant_count = decode_uint32(&buf[4]);
	const uint32_t token_line_count = decode_uint32(&buf[8]);
	const uint32_t token_count = decode_uint32(&buf[12]);

	const uint8_t *b = &buf[16];
	total_len -= 16;

	// Tables grow entry by entry: a count alone never decides how much is allocated.
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
		const uint32_t len = decode_uint32(b);
		total_len -= 4;
		ERR_FAIL_COND_V((len * 4ull) > (uint64_t)total_len, ERR_INVALID_DATA);
		b += 4;
		LocalVector<char32_t> characters;
		characters.resize(len);
		for (uint32_t j = 0; j < len; j++) {
			uint8_t tmp[4];
			for (uint32_t k = 0; k < 4; k++) {
				tmp[k] = b[k] ^ IDENTIFIER_MASK;
			}
			characters[j] = (char32_t)decode_uint32(tmp);
			b += 4;
		}
		String name;
		if (len > 0) {
			name = String(characters.ptr(), (int)len);
		}
		identifiers.push_back(StringName(name));
		total_len -= len * 4ll;
	}

	for (uint32_t i = 0; i < constant_count; i++) {
		Variant v;
		int len = 0;
		const Error err = decode_variant(v, b, (int)MIN(total_len, (int64_t)INT32_MAX), &len, false);
		if (err) {
			return err;
		}
		b += len;
		total_len -= len;
		constants.push_back(v);
	}

	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		const uint32_t token_index = decode_uint32(b);
		b += 4;
		const uint32_t line = decode_uint32(b);
		b += 4;
		total_len -= 8;
		token_line_map[token_index] = line;
	}
	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		const uint32_t token_index = decode_uint32(b);
		b += 4;
		const uint32_t column = decode_uint32(b);
		b += 4;
		total_len -= 8;
		token_column_map[token_index] = column;
	}

	for (uint32_t i = 0; i < token_count; i++) {
		ERR_FAIL_COND_V(total_len < 1, ERR_INVALID_DATA);
		const int token_len = (*b & LONG_FORM_FLAG) ? 8 : 5;
		ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
		const Token token = _binary_to_token(b);
		b += token_len;
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		tokens.push_back(token);
		total_len -= token_len;
	}

	ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);

	return OK;
}

Vector<uint8_t> ZVScriptTokenizerBuffer::parse_code_string(const String &p_code, CompressMode p_compress_mode) {
	HashMap<StringName, uint32_t> identifier_map;
	HashMap<Variant, uint32_t, VariantHasher, VariantComparator> constant_map;
	Vector<uint8_t> token_buffer;

	// Line starts in the order they were found; a continued line drops out again.
	struct LineStart {
		uint32_t token = 0;
		uint32_t line = 0;
		uint32_t column = 0;
		bool removed = false;
	};
	LocalVector<LineStart> line_starts;
	HashMap<int, uint32_t> line_start_of_line;

	ZVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_code);
	tokenizer.set_multiline_mode(true); // Ignore whitespace tokens.
	Token current_token = tokenizer.scan();
	int token_pos = 0;
	int last_token_line = 0;
	uint32_t token_counter = 0;

	while (current_token.type != Token::TK_EOF) {
		if (token_pos + 8 > token_buffer.size()) {
			token_buffer.resize(MAX(token_buffer.size() * 2, 64));
		}
		_token_to_binary(current_token, token_buffer, token_pos, identifier_map, constant_map);
		token_pos += 8;
		if (token_counter > 0 && current_token.start_line > last_token_line) {
			line_start_of_line[current_token.start_line] = line_starts.size();
			line_starts.push_back({ token_counter, (uint32_t)current_token.start_line, (uint32_t)current_token.start_column, false });
		}

		last_token_line = current_token.end_line;

		current_token = tokenizer.scan();
		token_counter++;
	}
	token_buffer.resize(token_pos);

	// A line reached through a backslash line break is no line start.
	for (int line : tokenizer.get_continuation_lines()) {
		HashMap<int, uint32_t>::Iterator found = line_start_of_line.find(line);
		if (found) {
			line_starts[found->value].removed = true;
		}
	}
	uint32_t line_start_count = 0;
	for (const LineStart &start : line_starts) {
		if (!start.removed) {
			line_start_count++;
		}
	}

	// Identifiers and constants in index order.
	Vector<StringName> identifiers_in_order;
	identifiers_in_order.resize(identifier_map.size());
	for (const KeyValue<StringName, uint32_t> &E : identifier_map) {
		identifiers_in_order.edit[E.value] = E.key;
	}
	Vector<Variant> constants_in_order;
	constants_in_order.resize(constant_map.size());
	for (const KeyValue<Variant, uint32_t> &E : constant_map) {
		constants_in_order.edit[E.value] = E.key;
	}

	Vector<uint8_t> contents;
	contents.resize(16);
	encode_uint32(identifier_map.size(), &contents.edit[0]);
	encode_uint32(constant_map.size(), &contents.edit[4]);
	encode_uint32(line_start_count, &contents.edit[8]);
	encode_uint32(token_counter, &contents.edit[12]);

	int buf_pos = 16;

	// Save identifiers.
	for (const StringName &id : identifiers_in_order) {
		const String s = id.operator String();
		const int len = s.length();

		contents.resize(buf_pos + (len + 1) * 4);

		encode_uint32(len, &contents.edit[buf_pos]);
		buf_pos += 4;

		for (int i = 0; i < len; i++) {
			uint8_t tmp[4];
			encode_uint32(s[i], tmp);

			for (int b = 0; b < 4; b++) {
				contents.edit[buf_pos + b] = tmp[b] ^ IDENTIFIER_MASK;
			}

			buf_pos += 4;
		}
	}

	// Save constants.
	for (const Variant &v : constants_in_order) {
		int len = 0;
		// Objects cannot be constant, never encode objects.
		Error err = encode_variant(v, nullptr, len, false);
		ERR_FAIL_COND_V_MSG(err != OK, Vector<uint8_t>(), "Error when trying to encode Variant.");
		contents.resize(buf_pos + len);
		encode_variant(v, &contents.edit[buf_pos], len, false);
		buf_pos += len;
	}

	// Save lines and columns.
	contents.resize(buf_pos + line_start_count * 16);
	for (const LineStart &start : line_starts) {
		if (start.removed) {
			continue;
		}
		encode_uint32(start.token, &contents.edit[buf_pos]);
		buf_pos += 4;
		encode_uint32(start.line, &contents.edit[buf_pos]);
		buf_pos += 4;
	}
	for (const LineStart &start : line_starts) {
		if (start.removed) {
			continue;
		}
		encode_uint32(start.token, &contents.edit[buf_pos]);
		buf_pos += 4;
		encode_uint32(start.column, &contents.edit[buf_pos]);
		buf_pos += 4;
	}

	// Store tokens.
	contents.append_array(token_buffer);

	Vector<uint8_t> buf;

	// Save header.
	buf.resize(12);
	buf.edit[0] = 'Z';
	buf.edit[1] = 'V';
	buf.edit[2] = 'S';
	buf.edit[3] = 'C';
	encode_uint32(TOKENIZER_VERSION, &buf.edit[4]);

	switch (p_compress_mode) {
		case STORE_PLAIN:
			encode_uint32(0u, &buf.edit[8]);
			buf.append_array(contents);
			break;

		case STORE_ZSTD: {
			encode_uint32(contents.size(), &buf.edit[8]);
			Vector<uint8_t> compressed;
			const int64_t max_size = Compression::get_max_compressed_buffer_size(contents.size(), Compression::MODE_ZSTD);
			compressed.resize(max_size);

			const int64_t compressed_size = Compression::compress(compressed.ptrw(), contents.ptr(), contents.size(), Compression::MODE_ZSTD);
			ERR_FAIL_COND_V_MSG(compressed_size < 0, Vector<uint8_t>(), "Error compressing ZVScript tokenizer buffer.");
			compressed.resize(compressed_size);

			buf.append_array(compressed);
		} break;
	}

	return buf;
}

void ZVScriptTokenizerBuffer::set_multiline_mode(bool p_state) {
	multiline_mode = p_state;
}

void ZVScriptTokenizerBuffer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void ZVScriptTokenizerBuffer::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack.back()->get();
	indent_stack_stack.pop_back();
}

ZVScriptTokenizer::Token ZVScriptTokenizerBuffer::scan() {
	// The stream always ends with a line end.
	if (current >= tokens.size() && !after_newline) {
		Token newline;
		newline.type = Token::NEWLINE;
		newline.start_line = current_line;
		newline.end_line = current_line;
		after_newline = true;
		return newline;
	}

	// Resolve pending indentation change.
	if (pending_indents > 0) {
		pending_indents--;
		Token indent;
		indent.type = Token::INDENT;
		indent.start_line = current_line;
		indent.end_line = current_line;
		return indent;
	} else if (pending_indents < 0) {
		pending_indents++;
		Token dedent;
		dedent.type = Token::DEDENT;
		dedent.start_line = current_line;
		dedent.end_line = current_line;
		return dedent;
	}

	if (current >= tokens.size()) {
		if (!indent_stack.is_empty()) {
			// Close every open level, then the end.
			pending_indents -= indent_stack.size();
			indent_stack.clear();
			return scan();
		}
		return Token(Token::TK_EOF);
	}

	if (!after_newline && token_line_map.has(current)) {
		current_line = token_line_map[current];
		HashMap<int, int>::ConstIterator column = token_column_map.find(current);
		const int current_column = column ? column->value : 1;

		if (!multiline_mode) {
			// Check if there's a need to indent/dedent.
			const int previous_indent = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
			const int indent = current_column - 1;
			if (indent > previous_indent) {
				indent_stack.push_back(indent);
				pending_indents++;
			} else if (indent < previous_indent) {
				while (!indent_stack.is_empty() && indent_stack.back()->get() > indent) {
					indent_stack.pop_back();
					pending_indents--;
				}
			}

			Token newline;
			newline.type = Token::NEWLINE;
			newline.start_line = current_line;
			newline.end_line = current_line;
			after_newline = true;
			return newline;
		}
	}

	after_newline = false;
	return tokens[current++];
}
