#include "core/math/expression.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/string/char_utils.h"

#include <climits>
#include <cmath>

// Evaluation messages go through the engine-text translation before their
// placeholders are filled.
static String _etr(const char *p_text) {
	return translate_engine_text(String(p_text), String());
}

static const char *const nested_too_deeply_text = "Expression nested too deeply.";

/* Tokenizer */

char32_t Expression::_read_char() {
	if (read_offset < expression_text.length()) {
		return expression_text[read_offset++];
	}
	return 0;
}

char32_t Expression::_peek_char() const {
	if (read_offset < expression_text.length()) {
		return expression_text[read_offset];
	}
	return 0;
}

// Two-character operators: consume the second character only when it is there.
bool Expression::_take_char(char32_t p_char) {
	if (p_char != 0 && _peek_char() == p_char) {
		read_offset++;
		return true;
	}
	return false;
}

void Expression::_report_parse_error(const String &p_message) {
	// The first error of a parse is the one worth showing; later ones are consequences.
	if (error_set) {
		return;
	}
	error_text = p_message;
	error_set = true;
}

void Expression::_get_string_token(char32_t p_quote, Token &r_token) {
	LocalVector<char32_t> text;
	char32_t lead = 0; // Pending lead surrogate of an escaped pair.

	while (true) {
		char32_t ch = _read_char();
		if (ch == 0) {
			_report_parse_error("Unterminated String");
			r_token.type = TK_ERROR;
			return;
		}
		if (ch == p_quote) {
			break;
		}

		if (ch != '\\') {
			if (lead != 0) {
				_report_parse_error("Invalid UTF-16 sequence in string, unpaired lead surrogate");
				r_token.type = TK_ERROR;
				return;
			}
			text.push_back(ch);
			continue;
		}

		const char32_t escaped = _read_char();
		if (escaped == 0) {
			_report_parse_error("Unterminated String");
			r_token.type = TK_ERROR;
			return;
		}

		char32_t res = 0;
		switch (escaped) {
			case 'b':
				res = 8;
				break;
			case 't':
				res = 9;
				break;
			case 'n':
				res = 10;
				break;
			case 'f':
				res = 12;
				break;
			case 'r':
				res = 13;
				break;
			case 'u':
			case 'U': {
				const int digits = escaped == 'U' ? 6 : 4;
				for (int j = 0; j < digits; j++) {
					const char32_t c = _read_char();
					if (c == 0) {
						_report_parse_error("Unterminated String");
						r_token.type = TK_ERROR;
						return;
					}
					char32_t v;
					if (is_digit(c)) {
						v = c - '0';
					} else if (c >= 'a' && c <= 'f') {
						v = c - 'a' + 10;
					} else if (c >= 'A' && c <= 'F') {
						v = c - 'A' + 10;
					} else {
						_report_parse_error("Malformed hex constant in string");
						r_token.type = TK_ERROR;
						return;
					}
					res = (res << 4) | v;
				}
			} break;
			default:
				res = escaped;
				break;
		}

		// Characters beyond 16 bits may arrive as an escaped UTF-16 pair.
		if (res >= 0xd800 && res <= 0xdbff) {
			if (lead != 0) {
				_report_parse_error("Invalid UTF-16 sequence in string, unpaired lead surrogate");
				r_token.type = TK_ERROR;
				return;
			}
			lead = res;
			continue;
		}
		if (res >= 0xdc00 && res <= 0xdfff) {
			if (lead == 0) {
				_report_parse_error("Invalid UTF-16 sequence in string, unpaired trail surrogate");
				r_token.type = TK_ERROR;
				return;
			}
			res = (lead << 10UL) + res - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
			lead = 0;
		}
		if (lead != 0) {
			_report_parse_error("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			r_token.type = TK_ERROR;
			return;
		}
		text.push_back(res);
	}

	if (lead != 0) {
		_report_parse_error("Invalid UTF-16 sequence in string, unpaired lead surrogate");
		r_token.type = TK_ERROR;
		return;
	}

	String str;
	str.append_utf32(text.ptr(), (int)text.size());
	r_token.type = TK_CONSTANT;
	r_token.value = str;
}

void Expression::_get_number_token(char32_t p_first, Token &r_token) {
	enum ReadState {
		READING_INT,
		READING_BIN,
		READING_HEX,
		READING_DEC,
		READING_EXP,
		READING_DONE,
	};

	const int start = read_offset - 1;
	ReadState reading = READING_INT;
	bool is_float = false;
	bool bin_found = false;
	bool hex_found = false;
	bool exp_sign = false;
	bool exp_digits = false;
	bool first = true;

	// The current character is taken unless the state machine stops on it.
	char32_t c = p_first;
	while (true) {
		switch (reading) {
			case READING_INT:
				if (is_digit(c)) {
					if (first && c == '0') {
						const char32_t n = _peek_char();
						if (n == 'b' || n == 'B') {
							reading = READING_BIN;
						} else if (n == 'x' || n == 'X') {
							reading = READING_HEX;
						}
					}
				} else if (c == '.') {
					reading = READING_DEC;
					is_float = true;
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
					is_float = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_BIN:
				if (bin_found && !is_binary_digit(c)) {
					reading = READING_DONE;
				} else if (c == 'b' || c == 'B') {
					bin_found = true;
				}
				break;
			case READING_HEX:
				if (hex_found && !is_hex_digit(c)) {
					reading = READING_DONE;
				} else if (c == 'x' || c == 'X') {
					hex_found = true;
				}
				break;
			case READING_DEC:
				if (is_digit(c)) {
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_EXP:
				if (is_digit(c)) {
					exp_digits = true;
				} else if ((c == '+' || c == '-') && !exp_digits && !exp_sign) {
					exp_sign = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_DONE:
				break;
		}

		if (reading == READING_DONE || c == 0) {
			break;
		}
		first = false;
		c = _peek_char();
		if (c == 0) {
			break;
		}
		read_offset++;
	}
	// The character that ended the number stays for the next token.
	if (reading == READING_DONE) {
		read_offset--;
	}

	const String num = expression_text.substr(start, read_offset - start);
	r_token.type = TK_CONSTANT;
	if (is_float) {
		r_token.value = num.to_float();
	} else if (bin_found) {
		r_token.value = num.bin_to_int();
	} else if (hex_found) {
		r_token.value = num.hex_to_int();
	} else {
		r_token.value = num.to_int();
	}
}

void Expression::_classify_identifier(const String &p_name, Token &r_token) {
	if (p_name == "in") {
		r_token.type = TK_OP_IN;
	} else if (p_name == "null") {
		r_token.type = TK_CONSTANT;
		r_token.value = Variant();
	} else if (p_name == "true") {
		r_token.type = TK_CONSTANT;
		r_token.value = true;
	} else if (p_name == "false") {
		r_token.type = TK_CONSTANT;
		r_token.value = false;
	} else if (p_name == "PI") {
		r_token.type = TK_CONSTANT;
		r_token.value = Math::PI;
	} else if (p_name == "TAU") {
		r_token.type = TK_CONSTANT;
		r_token.value = Math::TAU;
	} else if (p_name == "INF") {
		r_token.type = TK_CONSTANT;
		r_token.value = (double)INFINITY;
	} else if (p_name == "NAN") {
		r_token.type = TK_CONSTANT;
		r_token.value = (double)NAN;
	} else if (p_name == "not") {
		r_token.type = TK_OP_NOT;
	} else if (p_name == "or") {
		r_token.type = TK_OP_OR;
	} else if (p_name == "and") {
		r_token.type = TK_OP_AND;
	} else if (p_name == "self") {
		r_token.type = TK_SELF;
	} else {
		const Variant::Type type = Variant::get_type_by_name(p_name);
		if (type != Variant::VARIANT_MAX) {
			r_token.type = TK_BASIC_TYPE;
			r_token.value = (int64_t)type;
		} else if (Variant::has_utility_function(StringName(p_name))) {
			r_token.type = TK_BUILTIN_FUNC;
			r_token.value = p_name;
		} else {
			r_token.type = TK_IDENTIFIER;
			r_token.value = p_name;
		}
	}
}

Error Expression::_get_token(Token &r_token) {
	r_token.value = Variant();
	while (true) {
		const char32_t cchar = _read_char();

		switch (cchar) {
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '=':
				if (_take_char('=')) {
					r_token.type = TK_OP_EQUAL;
					return OK;
				}
				_report_parse_error("Expected '='");
				r_token.type = TK_ERROR;
				return ERR_PARSE_ERROR;
			case '!':
				r_token.type = _take_char('=') ? TK_OP_NOT_EQUAL : TK_OP_NOT;
				return OK;
			case '<':
				r_token.type = _take_char('=') ? TK_OP_LESS_EQUAL : _take_char('<') ? TK_OP_SHIFT_LEFT : TK_OP_LESS;
				return OK;
			case '>':
				r_token.type = _take_char('=') ? TK_OP_GREATER_EQUAL : _take_char('>') ? TK_OP_SHIFT_RIGHT : TK_OP_GREATER;
				return OK;
			case '*':
				r_token.type = _take_char('*') ? TK_OP_POW : TK_OP_MUL;
				return OK;
			case '&':
				r_token.type = _take_char('&') ? TK_OP_AND : TK_OP_BIT_AND;
				return OK;
			case '|':
				r_token.type = _take_char('|') ? TK_OP_OR : TK_OP_BIT_OR;
				return OK;
			case '$': {
				if (!is_digit(_peek_char())) {
					_report_parse_error("Expected number after '$'");
					r_token.type = TK_ERROR;
					return ERR_PARSE_ERROR;
				}
				// Saturates: no input array can reach that far, so the position fails at execution
				// instead of wrapping to a small index that exists.
				int64_t index = 0;
				while (is_digit(_peek_char())) {
					index = MIN(index * 10 + (_peek_char() - '0'), (int64_t)INT_MAX);
					read_offset++;
				}
				r_token.type = TK_INPUT;
				r_token.value = index;
				return OK;
			}
			case '"':
			case '\'':
				_get_string_token(cchar, r_token);
				return r_token.type == TK_ERROR ? ERR_PARSE_ERROR : OK;
			default:
				break;
		}

		if (cchar <= 32) {
			continue;
		}

		if (is_digit(cchar) || (cchar == '.' && is_digit(_peek_char()))) {
			_get_number_token(cchar, r_token);
			return OK;
		}

		if (cchar == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}

		if (is_unicode_identifier_start(cchar)) {
			const int start = read_offset - 1;
			while (is_unicode_identifier_continue(_peek_char())) {
				read_offset++;
			}
			_classify_identifier(expression_text.substr(start, read_offset - start), r_token);
			return OK;
		}

		_report_parse_error("Unexpected character.");
		r_token.type = TK_ERROR;
		return ERR_PARSE_ERROR;
	}
}

/* Parser */

// Comma-separated items up to the closing token, which is consumed; a trailing comma
// is allowed. Pairs are "key: value", stored key then value.
bool Expression::_parse_list(TokenType p_close, const char *p_expected, bool p_pairs, Vector<ENode *> &r_items) {
	Token tk;
	while (true) {
		int cofs = read_offset;
		_get_token(tk);
		if (tk.type == p_close) {
			break;
		}
		read_offset = cofs; // Not the closing token: read it again as an item.

		ENode *item = _parse_expression();
		if (!item) {
			return false;
		}
		if (p_pairs) {
			_get_token(tk);
			if (tk.type != TK_COLON) {
				_report_parse_error("Expected ':'");
				return false;
			}
			ENode *value = _parse_expression();
			if (!value) {
				return false;
			}
			r_items.push_back(item);
			item = value;
		}
		r_items.push_back(item);

		cofs = read_offset;
		_get_token(tk);
		if (tk.type == TK_COMMA) {
			// Another item, or a trailing comma before the closing token.
		} else if (tk.type == p_close) {
			read_offset = cofs;
		} else {
			_report_parse_error(p_expected);
			return false;
		}
	}
	return true;
}

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	return _parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", false, r_arguments) && !error_set;
}

Expression::ENode *Expression::_parse_expression() {
	// Each nesting level of the text is one level of recursion here.
	if (parse_depth >= MAX_DEPTH) {
		_report_parse_error(nested_too_deeply_text);
		return nullptr;
	}
	parse_depth++;
	ENode *node = _parse_expression_level();
	parse_depth--;
	return node;
}

static bool _token_to_operator(Expression::TokenType p_type, Variant::Operator &r_op) {
	switch (p_type) {
		case Expression::TK_OP_IN:
			r_op = Variant::OP_IN;
			return true;
		case Expression::TK_OP_EQUAL:
			r_op = Variant::OP_EQUAL;
			return true;
		case Expression::TK_OP_NOT_EQUAL:
			r_op = Variant::OP_NOT_EQUAL;
			return true;
		case Expression::TK_OP_LESS:
			r_op = Variant::OP_LESS;
			return true;
		case Expression::TK_OP_LESS_EQUAL:
			r_op = Variant::OP_LESS_EQUAL;
			return true;
		case Expression::TK_OP_GREATER:
			r_op = Variant::OP_GREATER;
			return true;
		case Expression::TK_OP_GREATER_EQUAL:
			r_op = Variant::OP_GREATER_EQUAL;
			return true;
		case Expression::TK_OP_AND:
			r_op = Variant::OP_AND;
			return true;
		case Expression::TK_OP_OR:
			r_op = Variant::OP_OR;
			return true;
		case Expression::TK_OP_NOT:
			r_op = Variant::OP_NOT;
			return true;
		case Expression::TK_OP_ADD:
			r_op = Variant::OP_ADD;
			return true;
		case Expression::TK_OP_SUB:
			r_op = Variant::OP_SUBTRACT;
			return true;
		case Expression::TK_OP_MUL:
			r_op = Variant::OP_MULTIPLY;
			return true;
		case Expression::TK_OP_DIV:
			r_op = Variant::OP_DIVIDE;
			return true;
		case Expression::TK_OP_MOD:
			r_op = Variant::OP_MODULE;
			return true;
		case Expression::TK_OP_POW:
			r_op = Variant::OP_POWER;
			return true;
		case Expression::TK_OP_SHIFT_LEFT:
			r_op = Variant::OP_SHIFT_LEFT;
			return true;
		case Expression::TK_OP_SHIFT_RIGHT:
			r_op = Variant::OP_SHIFT_RIGHT;
			return true;
		case Expression::TK_OP_BIT_AND:
			r_op = Variant::OP_BIT_AND;
			return true;
		case Expression::TK_OP_BIT_OR:
			r_op = Variant::OP_BIT_OR;
			return true;
		case Expression::TK_OP_BIT_XOR:
			r_op = Variant::OP_BIT_XOR;
			return true;
		case Expression::TK_OP_BIT_INVERT:
			r_op = Variant::OP_BIT_NEGATE;
			return true;
		default:
			return false;
	}
}

// The operand kinds that nest live in functions of their own, kept out of line: the
// recursion then only stacks the frame of the kind on the path, not the locals of all.

_NO_INLINE_ Expression::ENode *Expression::_parse_dictionary() {
	DictionaryNode *dn = _alloc_node<DictionaryNode>();
	if (!_parse_list(TK_CURLY_BRACKET_CLOSE, "Expected ',' or '}'", true, dn->entries)) {
		return nullptr;
	}
	return dn;
}

_NO_INLINE_ Expression::ENode *Expression::_parse_array() {
	ArrayNode *an = _alloc_node<ArrayNode>();
	if (!_parse_list(TK_BRACKET_CLOSE, "Expected ',' or ']'", false, an->elements)) {
		return nullptr;
	}
	return an;
}

_NO_INLINE_ Expression::ENode *Expression::_parse_identifier(const String &p_identifier) {
	Token tk;
	const int cofs = read_offset;
	_get_token(tk);
	if (tk.type == TK_PARENTHESIS_OPEN) {
		// A bare call goes to the base instance, even when the name is an input.
		CallNode *call = _alloc_node<CallNode>();
		call->method = StringName(p_identifier);
		call->base = _alloc_node<SelfNode>();
		if (!_parse_arguments(call->arguments)) {
			return nullptr;
		}
		return call;
	}
	read_offset = cofs;

	for (int i = 0; i < input_names.size(); i++) {
		if (input_names[i] == p_identifier) {
			InputNode *input = _alloc_node<InputNode>();
			input->index = i;
			return input;
		}
	}

	// Any other name is a property of the base instance.
	NamedIndexNode *index = _alloc_node<NamedIndexNode>();
	index->base = _alloc_node<SelfNode>();
	index->name = StringName(p_identifier);
	return index;
}

_NO_INLINE_ Expression::ENode *Expression::_parse_builtin_func(const StringName &p_func) {
	Token tk;
	_get_token(tk);
	if (tk.type != TK_PARENTHESIS_OPEN) {
		_report_parse_error("Expected '('");
		return nullptr;
	}

	BuiltinFuncNode *bifunc = _alloc_node<BuiltinFuncNode>();
	bifunc->func = p_func;
	if (!_parse_arguments(bifunc->arguments)) {
		return nullptr;
	}

	if (!Variant::is_utility_function_vararg(p_func)) {
		const int expected = Variant::get_utility_function_argument_count(p_func);
		if (expected != bifunc->arguments.size()) {
			_report_parse_error("Builtin func '" + String(p_func) + "' expects " + int_to_string(expected) + " argument(s).");
			return nullptr;
		}
	}
	return bifunc;
}

_NO_INLINE_ Expression::ENode *Expression::_parse_constructor(Variant::Type p_type) {
	Token tk;
	_get_token(tk);
	if (tk.type != TK_PARENTHESIS_OPEN) {
		_report_parse_error("Expected '('");
		return nullptr;
	}

	ConstructorNode *constructor = _alloc_node<ConstructorNode>();
	constructor->data_type = p_type;
	if (!_parse_arguments(constructor->arguments)) {
		return nullptr;
	}
	return constructor;
}

// One operand, or one prefix operator (r_prefix set, the operator pushed on the list).
Expression::ENode *Expression::_parse_operand(const Token &p_token, LocalVector<ExpressionEntry> &r_entries, bool &r_prefix) {
	r_prefix = false;

	switch (p_token.type) {
		case TK_CURLY_BRACKET_OPEN:
			return _parse_dictionary();
		case TK_BRACKET_OPEN:
			return _parse_array();
		case TK_PARENTHESIS_OPEN: {
			// Parentheses only group: the inner node is the operand.
			ENode *inner = _parse_expression();
			if (!inner) {
				return nullptr;
			}
			if (_read_token_type() != TK_PARENTHESIS_CLOSE) {
				_report_parse_error("Expected ')'");
				return nullptr;
			}
			return inner;
		}
		case TK_IDENTIFIER:
			return _parse_identifier(p_token.value);
		case TK_BUILTIN_FUNC:
			return _parse_builtin_func(StringName(String(p_token.value)));
		case TK_BASIC_TYPE:
			return _parse_constructor((Variant::Type)(int64_t)p_token.value);
		case TK_SELF:
			return _alloc_node<SelfNode>();
		case TK_CONSTANT: {
			ConstantNode *constant = _alloc_node<ConstantNode>();
			constant->value = p_token.value;
			return constant;
		}
		case TK_INPUT: {
			InputNode *input = _alloc_node<InputNode>();
			input->index = (int)(int64_t)p_token.value;
			return input;
		}
		case TK_OP_SUB:
		case TK_OP_NOT:
		case TK_OP_BIT_INVERT: {
			ExpressionEntry e;
			e.is_op = true;
			e.op = p_token.type == TK_OP_SUB ? Variant::OP_NEGATE : (p_token.type == TK_OP_NOT ? Variant::OP_NOT : Variant::OP_BIT_NEGATE);
			r_entries.push_back(e);
			r_prefix = true;
			return nullptr;
		}
		default:
			_report_parse_error("Expected expression.");
			return nullptr;
	}
}

_NO_INLINE_ Expression::TokenType Expression::_read_token_type() {
	Token tk;
	_get_token(tk);
	return tk.type;
}

// Index, member and method accessors after an operand, applied left to right.
Expression::ENode *Expression::_parse_postfix(ENode *p_operand) {
	ENode *operand = p_operand;
	Token tk;
	while (true) {
		const int cofs2 = read_offset;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		if (tk.type == TK_BRACKET_OPEN) {
			IndexNode *index = _alloc_node<IndexNode>();
			index->base = operand;

			ENode *what = _parse_expression();
			if (!what) {
				return nullptr;
			}
			index->index = what;

			_get_token(tk);
			if (tk.type != TK_BRACKET_CLOSE) {
				_report_parse_error("Expected ']' at end of index.");
				return nullptr;
			}
			operand = index;
		} else if (tk.type == TK_PERIOD) {
			_get_token(tk);
			if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
				_report_parse_error("Expected identifier after '.'");
				return nullptr;
			}
			const StringName identifier = StringName(String(tk.value));

			const int cofs = read_offset;
			_get_token(tk);
			if (error_set) {
				return nullptr;
			}
			if (tk.type == TK_PARENTHESIS_OPEN) {
				CallNode *call = _alloc_node<CallNode>();
				call->method = identifier;
				call->base = operand;
				if (!_parse_arguments(call->arguments)) {
					return nullptr;
				}
				operand = call;
			} else {
				read_offset = cofs;
				NamedIndexNode *index = _alloc_node<NamedIndexNode>();
				index->base = operand;
				index->name = identifier;
				operand = index;
			}
		} else {
			read_offset = cofs2;
			break;
		}
	}
	return operand;
}

Expression::ENode *Expression::_parse_expression_level() {
	LocalVector<ExpressionEntry> expression;
	Token tk;

	while (true) {
		// An operand, after any run of prefix operators.
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		bool prefix = false;
		ENode *expr = _parse_operand(tk, expression, prefix);
		if (prefix) {
			continue; // The operand itself is still to come.
		}
		if (!expr) {
			return nullptr;
		}

		// Postfix accessors on the operand.
		expr = _parse_postfix(expr);
		if (!expr) {
			return nullptr;
		}

		{
			ExpressionEntry e;
			e.is_op = false;
			e.node = expr;
			expression.push_back(e);
		}

		// An operator continues the level; anything else ends it and is left for the caller.
		const int cofs = read_offset;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		Variant::Operator op;
		if (!_token_to_operator(tk.type, op)) {
			read_offset = cofs;
			break;
		}
		ExpressionEntry e;
		e.is_op = true;
		e.op = op;
		expression.push_back(e);
	}

	return _reduce(expression);
}

// Lower numbers bind tighter. Two-operand operators of equal priority group from the left.
static int _operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

Expression::ENode *Expression::_reduce(LocalVector<ExpressionEntry> &p_entries) {
	// The entries form a linked list so that removing one is constant time, and each
	// priority keeps its operators in text order: the next operator to reduce is then
	// the first live one of the lowest non-empty priority, found without rescanning the
	// whole list. A long flat expression reduces in linear time.
	static constexpr int PRIORITY_COUNT = 15;
	const int count = (int)p_entries.size();
	if (count == 0) {
		_report_parse_error("Yet another parser bug....");
		ERR_FAIL_V(nullptr);
	}

	LocalVector<int> by_priority[PRIORITY_COUNT];
	uint32_t cursor[PRIORITY_COUNT] = {};
	for (int i = 0; i < count; i++) {
		p_entries[i].prev = i - 1;
		p_entries[i].next = i + 1 < count ? i + 1 : -1;
		if (p_entries[i].is_op) {
			bool unary;
			const int priority = _operator_priority(p_entries[i].op, unary);
			if (priority < 0) {
				_report_parse_error("Yet another parser bug....");
				ERR_FAIL_V(nullptr);
			}
			by_priority[priority].push_back(i);
		}
	}

	int remaining = count;
	while (remaining > 1) {
		int p = -1;
		for (int priority = 0; priority < PRIORITY_COUNT && p == -1; priority++) {
			LocalVector<int> &ops = by_priority[priority];
			while (cursor[priority] < ops.size()) {
				const int candidate = ops[cursor[priority]++];
				if (p_entries[candidate].alive && p_entries[candidate].is_op) {
					p = candidate;
					break;
				}
			}
		}

		if (p == -1) {
			// Operands left side by side, e.g. after an operator that takes one operand
			// was met between two of them.
			_report_parse_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		bool unary;
		_operator_priority(p_entries[p].op, unary);

		if (unary) {
			// Find the operand of the prefix run; every entry before it is an operator.
			int q = p_entries[p].next;
			while (q != -1 && p_entries[q].is_op) {
				q = p_entries[q].next;
			}
			if (q == -1) {
				_report_parse_error("Yet another parser bug....");
				ERR_FAIL_V(nullptr);
			}

			// Apply the run from the innermost operator outward.
			ENode *node = p_entries[q].node;
			int i = p_entries[q].prev;
			int removed = 1; // The operand entry.
			while (true) {
				OperatorNode *op = _alloc_node<OperatorNode>();
				op->op = p_entries[i].op;
				op->operands[0] = node;
				op->operands[1] = nullptr;
				node = op;
				if (i == p) {
					break;
				}
				p_entries[i].alive = false;
				removed++;
				i = p_entries[i].prev;
			}
			p_entries[q].alive = false;

			p_entries[p].is_op = false;
			p_entries[p].node = node;
			const int after = p_entries[q].next;
			p_entries[p].next = after;
			if (after != -1) {
				p_entries[after].prev = p;
			}
			remaining -= removed;
		} else {
			const int prev = p_entries[p].prev;
			const int next = p_entries[p].next;
			if (prev == -1 || next == -1 || p_entries[prev].is_op) {
				_report_parse_error("Yet another parser bug....");
				ERR_FAIL_V(nullptr);
			}
			if (p_entries[next].is_op) {
				_report_parse_error("Unexpected two consecutive operators.");
				return nullptr;
			}

			OperatorNode *op = _alloc_node<OperatorNode>();
			op->op = p_entries[p].op;
			op->operands[0] = p_entries[prev].node;
			op->operands[1] = p_entries[next].node;

			p_entries[prev].node = op;
			p_entries[p].alive = false;
			p_entries[next].alive = false;
			const int after = p_entries[next].next;
			p_entries[prev].next = after;
			if (after != -1) {
				p_entries[after].prev = prev;
			}
			remaining -= 2;
		}
	}

	// The first entry is never removed: it is an operand, or a prefix operator that
	// became one.
	if (p_entries[0].is_op || !p_entries[0].node) {
		_report_parse_error("Yet another parser bug....");
		ERR_FAIL_V(nullptr);
	}
	return p_entries[0].node;
}

// The longest path from the node down, walked with an explicit stack.
static int _tree_depth(Expression::ENode *p_root) {
	struct Pending {
		Expression::ENode *node;
		int depth;
	};
	LocalVector<Pending> stack;
	stack.push_back({ p_root, 1 });
	int deepest = 0;

	auto push = [&stack](Expression::ENode *p_node, int p_depth) {
		if (p_node) {
			stack.push_back({ p_node, p_depth });
		}
	};
	auto push_all = [&push](const Vector<Expression::ENode *> &p_nodes, int p_depth) {
		for (Expression::ENode *n : p_nodes) {
			push(n, p_depth);
		}
	};

	while (!stack.is_empty()) {
		const Pending current = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		deepest = MAX(deepest, current.depth);
		if (deepest > Expression::MAX_DEPTH) {
			break; // Deep enough to refuse; no need to walk the rest.
		}
		const int d = current.depth + 1;
		Expression::ENode *n = current.node;
		switch (n->kind) {
			case Expression::ENode::KIND_OPERATOR: {
				const Expression::OperatorNode *op = static_cast<const Expression::OperatorNode *>(n);
				push(op->operands[0], d);
				push(op->operands[1], d);
			} break;
			case Expression::ENode::KIND_INDEX: {
				const Expression::IndexNode *index = static_cast<const Expression::IndexNode *>(n);
				push(index->base, d);
				push(index->index, d);
			} break;
			case Expression::ENode::KIND_NAMED_INDEX:
				push(static_cast<const Expression::NamedIndexNode *>(n)->base, d);
				break;
			case Expression::ENode::KIND_ARRAY:
				push_all(static_cast<const Expression::ArrayNode *>(n)->elements, d);
				break;
			case Expression::ENode::KIND_DICTIONARY:
				push_all(static_cast<const Expression::DictionaryNode *>(n)->entries, d);
				break;
			case Expression::ENode::KIND_CONSTRUCTOR:
				push_all(static_cast<const Expression::ConstructorNode *>(n)->arguments, d);
				break;
			case Expression::ENode::KIND_BUILTIN_FUNC:
				push_all(static_cast<const Expression::BuiltinFuncNode *>(n)->arguments, d);
				break;
			case Expression::ENode::KIND_CALL: {
				const Expression::CallNode *call = static_cast<const Expression::CallNode *>(n);
				push(call->base, d);
				push_all(call->arguments, d);
			} break;
			default:
				break;
		}
	}
	return deepest;
}

/* Evaluator */

bool Expression::_evaluate_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_arguments, LocalVector<Variant> &r_values, bool p_const_calls_only, String &r_error_text) {
	r_values.resize(p_arguments.size());
	for (int i = 0; i < p_arguments.size(); i++) {
		if (_evaluate_node(p_inputs, p_instance, p_arguments[i], r_values[i], p_const_calls_only, r_error_text)) {
			return true;
		}
	}
	return false;
}

// The kinds with children live in functions of their own, kept out of line: the
// recursion then only stacks the frame of the kind on the path, not the locals of all.

_NO_INLINE_ bool Expression::_evaluate_operator(const Array &p_inputs, Object *p_instance, const OperatorNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Variant a;
	if (_evaluate_node(p_inputs, p_instance, p_node->operands[0], a, p_const_calls_only, r_error_text)) {
		return true;
	}
	Variant b;
	if (p_node->operands[1] && _evaluate_node(p_inputs, p_instance, p_node->operands[1], b, p_const_calls_only, r_error_text)) {
		return true;
	}

	bool valid = true;
	Variant::evaluate(p_node->op, a, b, r_ret, valid);
	if (!valid) {
		r_error_text = vformat(_etr("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(p_node->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_index(const Array &p_inputs, Object *p_instance, const IndexNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Variant base;
	if (_evaluate_node(p_inputs, p_instance, p_node->base, base, p_const_calls_only, r_error_text)) {
		return true;
	}
	Variant idx;
	if (_evaluate_node(p_inputs, p_instance, p_node->index, idx, p_const_calls_only, r_error_text)) {
		return true;
	}

	bool valid = false;
	r_ret = base.get(idx, &valid);
	if (!valid) {
		r_error_text = vformat(_etr("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_named_index(const Array &p_inputs, Object *p_instance, const NamedIndexNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Variant base;
	if (_evaluate_node(p_inputs, p_instance, p_node->base, base, p_const_calls_only, r_error_text)) {
		return true;
	}

	bool valid = false;
	r_ret = base.get_named(p_node->name, valid);
	if (!valid) {
		r_error_text = vformat(_etr("Invalid named index '%s' for base type %s"), String(p_node->name), Variant::get_type_name(base.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_array(const Array &p_inputs, Object *p_instance, const ArrayNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Array arr;
	arr.resize(p_node->elements.size());
	for (int i = 0; i < p_node->elements.size(); i++) {
		Variant value;
		if (_evaluate_node(p_inputs, p_instance, p_node->elements[i], value, p_const_calls_only, r_error_text)) {
			return true;
		}
		arr[i] = value;
	}
	r_ret = arr;
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_dictionary(const Array &p_inputs, Object *p_instance, const DictionaryNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Dictionary d;
	for (int i = 0; i + 1 < p_node->entries.size(); i += 2) {
		Variant key;
		if (_evaluate_node(p_inputs, p_instance, p_node->entries[i], key, p_const_calls_only, r_error_text)) {
			return true;
		}
		Variant value;
		if (_evaluate_node(p_inputs, p_instance, p_node->entries[i + 1], value, p_const_calls_only, r_error_text)) {
			return true;
		}
		d[key] = value;
	}
	r_ret = d;
	return false;
}

static void _argument_pointers(const LocalVector<Variant> &p_values, LocalVector<const Variant *> &r_pointers) {
	r_pointers.resize(p_values.size());
	for (uint32_t i = 0; i < p_values.size(); i++) {
		r_pointers[i] = &p_values[i];
	}
}

_NO_INLINE_ bool Expression::_evaluate_constructor(const Array &p_inputs, Object *p_instance, const ConstructorNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	LocalVector<Variant> arr;
	if (_evaluate_arguments(p_inputs, p_instance, p_node->arguments, arr, p_const_calls_only, r_error_text)) {
		return true;
	}
	LocalVector<const Variant *> argp;
	_argument_pointers(arr, argp);

	Callable::CallError ce;
	Variant::construct(p_node->data_type, r_ret, argp.ptr(), (int)argp.size(), ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error_text = vformat(_etr("Invalid arguments to construct '%s'"), Variant::get_type_name(p_node->data_type));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_builtin_func(const Array &p_inputs, Object *p_instance, const BuiltinFuncNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	LocalVector<Variant> arr;
	if (_evaluate_arguments(p_inputs, p_instance, p_node->arguments, arr, p_const_calls_only, r_error_text)) {
		return true;
	}
	LocalVector<const Variant *> argp;
	_argument_pointers(arr, argp);

	r_ret = Variant();
	Callable::CallError ce;
	Variant::call_utility_function(p_node->func, &r_ret, argp.ptr(), (int)argp.size(), ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error_text = "Builtin call failed: " + Variant::get_call_error_text(p_node->func, argp.ptr(), (int)argp.size(), ce);
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_call(const Array &p_inputs, Object *p_instance, const CallNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	Variant base;
	if (_evaluate_node(p_inputs, p_instance, p_node->base, base, p_const_calls_only, r_error_text)) {
		return true;
	}

	LocalVector<Variant> arr;
	if (_evaluate_arguments(p_inputs, p_instance, p_node->arguments, arr, p_const_calls_only, r_error_text)) {
		return true;
	}
	LocalVector<const Variant *> argp;
	_argument_pointers(arr, argp);

	Callable::CallError ce;
	if (p_const_calls_only) {
		base.call_const(p_node->method, argp.ptr(), (int)argp.size(), r_ret, ce);
	} else {
		base.callp(p_node->method, argp.ptr(), (int)argp.size(), r_ret, ce);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error_text = vformat(_etr("On call to '%s':"), String(p_node->method));
		return true;
	}
	return false;
}

bool Expression::_evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text) {
	switch (p_node->kind) {
		case ENode::KIND_INPUT: {
			const int index = static_cast<const InputNode *>(p_node)->index;
			if (index < 0 || index >= p_inputs.size()) {
				r_error_text = vformat(_etr("Invalid input %d (not passed) in expression"), index);
				return true;
			}
			r_ret = p_inputs[index];
			return false;
		}
		case ENode::KIND_CONSTANT:
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
			return false;
		case ENode::KIND_SELF:
			if (!p_instance) {
				r_error_text = _etr("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
			return false;
		case ENode::KIND_OPERATOR:
			return _evaluate_operator(p_inputs, p_instance, static_cast<const OperatorNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_INDEX:
			return _evaluate_index(p_inputs, p_instance, static_cast<const IndexNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_NAMED_INDEX:
			return _evaluate_named_index(p_inputs, p_instance, static_cast<const NamedIndexNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_ARRAY:
			return _evaluate_array(p_inputs, p_instance, static_cast<const ArrayNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_DICTIONARY:
			return _evaluate_dictionary(p_inputs, p_instance, static_cast<const DictionaryNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_CONSTRUCTOR:
			return _evaluate_constructor(p_inputs, p_instance, static_cast<const ConstructorNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_BUILTIN_FUNC:
			return _evaluate_builtin_func(p_inputs, p_instance, static_cast<const BuiltinFuncNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
		case ENode::KIND_CALL:
			return _evaluate_call(p_inputs, p_instance, static_cast<const CallNode *>(p_node), r_ret, p_const_calls_only, r_error_text);
	}
	return false;
}

/* Script API */

void Expression::_free_nodes() {
	if (node_list) {
		memdelete(node_list);
	}
	node_list = nullptr;
	root = nullptr;
}

Error Expression::parse(const String &p_expression, const PackedStringArray &p_input_names) {
	_free_nodes();

	error_text = String();
	error_set = false;
	read_offset = 0;
	parse_depth = 0;

	input_names = p_input_names;
	expression_text = p_expression;

	root = _parse_expression();

	// Evaluation recurses along the tree, so a tree deeper than the parser's own nesting
	// limit (long operator chains, runs of prefix operators) is refused here.
	if (!error_set && root && _tree_depth(root) > MAX_DEPTH) {
		_report_parse_error(nested_too_deeply_text);
	}

	if (error_set || !root) {
		error_set = true;
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}

	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));

	execution_failed = false;
	Variant output;
	String error_txt;
	const bool err = _evaluate_node(p_inputs, p_base, root, output, p_const_calls_only, error_txt);
	if (err) {
		execution_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}

	return output;
}

bool Expression::has_execute_failed() const {
	return execution_failed;
}

String Expression::get_error_text() const {
	return error_text;
}

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, DEFVAL(PackedStringArray()));
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, DEFVAL(Array()), DEFVAL(Variant()), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}

Expression::~Expression() {
	_free_nodes();
}
