#include "zvscript_tokenizer.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"

static const char *token_names[] = {
	"Empty", // EMPTY,
	// Basic
	"Annotation", // ANNOTATION
	"Identifier", // IDENTIFIER,
	"Literal", // LITERAL,
	// Comparison
	"<", // LESS,
	"<=", // LESS_EQUAL,
	">", // GREATER,
	">=", // GREATER_EQUAL,
	"==", // EQUAL_EQUAL,
	"!=", // BANG_EQUAL,
	// Logical
	"and", // AND,
	"or", // OR,
	"not", // NOT,
	"&&", // AMPERSAND_AMPERSAND,
	"||", // PIPE_PIPE,
	"!", // BANG,
	// Bitwise
	"&", // AMPERSAND,
	"|", // PIPE,
	"~", // TILDE,
	"^", // CARET,
	"<<", // LESS_LESS,
	">>", // GREATER_GREATER,
	// Math
	"+", // PLUS,
	"-", // MINUS,
	"*", // STAR,
	"**", // STAR_STAR,
	"/", // SLASH,
	"%", // PERCENT,
	// Assignment
	"=", // EQUAL,
	"+=", // PLUS_EQUAL,
	"-=", // MINUS_EQUAL,
	"*=", // STAR_EQUAL,
	"**=", // STAR_STAR_EQUAL,
	"/=", // SLASH_EQUAL,
	"%=", // PERCENT_EQUAL,
	"<<=", // LESS_LESS_EQUAL,
	">>=", // GREATER_GREATER_EQUAL,
	"&=", // AMPERSAND_EQUAL,
	"|=", // PIPE_EQUAL,
	"^=", // CARET_EQUAL,
	// Control flow
	"if", // IF,
	"elif", // ELIF,
	"else", // ELSE,
	"for", // FOR,
	"while", // WHILE,
	"break", // BREAK,
	"continue", // CONTINUE,
	"pass", // PASS,
	"return", // RETURN,
	"match", // MATCH,
	"when", // WHEN,
	// Keywords
	"as", // AS,
	"assert", // ASSERT,
	"await", // AWAIT,
	"breakpoint", // BREAKPOINT,
	"class", // CLASS,
	"class_name", // CLASS_NAME,
	"const", // CONST,
	"enum", // ENUM,
	"extends", // EXTENDS,
	"func", // FUNC,
	"in", // IN,
	"is", // IS,
	"namespace", // NAMESPACE
	"preload", // PRELOAD,
	"self", // SELF,
	"signal", // SIGNAL,
	"static", // STATIC,
	"super", // SUPER,
	"trait", // TRAIT,
	"var", // VAR,
	"void", // VOID,
	"yield", // YIELD,
	// Punctuation
	"[", // BRACKET_OPEN,
	"]", // BRACKET_CLOSE,
	"{", // BRACE_OPEN,
	"}", // BRACE_CLOSE,
	"(", // PARENTHESIS_OPEN,
	")", // PARENTHESIS_CLOSE,
	",", // COMMA,
	";", // SEMICOLON,
	".", // PERIOD,
	"..", // PERIOD_PERIOD,
	"...", // PERIOD_PERIOD_PERIOD,
	":", // COLON,
	"$", // DOLLAR,
	"->", // FORWARD_ARROW,
	"_", // UNDERSCORE,
	// Whitespace
	"Newline", // NEWLINE,
	"Indent", // INDENT,
	"Dedent", // DEDENT,
	// Constants
	"PI", // CONST_PI,
	"TAU", // CONST_TAU,
	"INF", // CONST_INF,
	"NaN", // CONST_NAN,
	// Error message improvement
	"VCS conflict marker", // VCS_CONFLICT_MARKER,
	"`", // BACKTICK,
	"?", // QUESTION_MARK,
	// Special
	"Error", // ERROR,
	"End of file", // EOF,
};

static_assert(std::size(token_names) == ZVScriptTokenizer::Token::TK_MAX, "Every token kind needs a printable name.");

const char *ZVScriptTokenizer::Token::get_name() const {
	ERR_FAIL_INDEX_V_MSG(type, TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[type];
}

String ZVScriptTokenizer::Token::get_quoted_name() const {
	if (type == IDENTIFIER) {
		return vformat("identifier \"%s\"", source);
	}
	return vformat("\"%s\"", String(get_name()));
}

bool ZVScriptTokenizer::Token::can_precede_binary_operator() const {
	switch (type) {
		case IDENTIFIER:
		case LITERAL:
		case SELF:
		case BRACKET_CLOSE:
		case BRACE_CLOSE:
		case PARENTHESIS_CLOSE:
		case CONST_PI:
		case CONST_TAU:
		case CONST_INF:
		case CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool ZVScriptTokenizer::Token::is_identifier() const {
	// Keywords that may still name things.
	switch (type) {
		case IDENTIFIER:
		case MATCH:
		case WHEN:
		case CONST_PI:
		case CONST_INF:
		case CONST_NAN:
		case CONST_TAU:
			return true;
		default:
			return false;
	}
}

bool ZVScriptTokenizer::Token::is_node_name() const {
	// Keywords may name nodes and members after "$", "/" and ".".
	if (type >= IF && type <= YIELD) {
		return true;
	}
	switch (type) {
		case IDENTIFIER:
		case AND:
		case OR:
		case NOT:
		case UNDERSCORE:
		case CONST_PI:
		case CONST_TAU:
		case CONST_INF:
		case CONST_NAN:
			return true;
		default:
			return false;
	}
}

String ZVScriptTokenizer::get_token_name(Token::Type p_token_type) {
	ERR_FAIL_INDEX_V_MSG(p_token_type, Token::TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[p_token_type];
}

// Text tokenizer.

static const char32_t empty_source[1] = { 0 };

ZVScriptTokenizerText::ZVScriptTokenizerText() {
	source_start = empty_source;
	current = empty_source;
	token_start = empty_source;
}

void ZVScriptTokenizerText::set_source_code(const String &p_source_code) {
	source = p_source_code;
	source_start = source.is_empty() ? empty_source : source.ptr();
	current = source_start;
	token_start = source_start;
	line = 1;
	column = 1;
	position = 0;
	length = source.length();
}

void ZVScriptTokenizerText::set_multiline_mode(bool p_state) {
	multiline_mode = p_state;
}

void ZVScriptTokenizerText::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void ZVScriptTokenizerText::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack.back()->get();
	indent_stack_stack.pop_back();
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::pop_error() {
	Token error = pending_errors.back()->get();
	pending_errors.pop_back();
	return error;
}

char32_t ZVScriptTokenizerText::_advance() {
	if (_is_at_end()) {
		return '\0';
	}
	current++;
	column++;
	position++;
	if (_is_at_end()) {
		// The last line always ends, with or without a final line break.
		newline(true);
		check_indent();
	}
	return current[-1];
}

void ZVScriptTokenizerText::push_paren(char32_t p_char) {
	bracket_stack.push_back(p_char);
}

bool ZVScriptTokenizerText::pop_paren(char32_t p_expected) {
	if (bracket_stack.is_empty()) {
		return false;
	}
	const char32_t actual = bracket_stack.back()->get();
	bracket_stack.pop_back();
	return actual == p_expected;
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::make_paren_error(char32_t p_paren) {
	if (bracket_stack.is_empty()) {
		return make_error(vformat("Closing \"%s\" doesn't have an opening counterpart.", String::chr(p_paren)));
	}
	const char32_t paren = bracket_stack.back()->get();
	bracket_stack.pop_back();
	return make_error(vformat("Closing \"%s\" doesn't match the opening \"%s\".", String::chr(p_paren), String::chr(paren)));
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::make_token(Token::Type p_type) {
	Token token(p_type);
	token.start_line = start_line;
	token.end_line = line;
	token.start_column = start_column;
	token.end_column = column;
	token.source = String(token_start, (int)(current - token_start));
	last_token = token;
	return token;
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::make_literal(const Variant &p_literal) {
	Token token = make_token(Token::LITERAL);
	token.literal = p_literal;
	return token;
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::make_identifier(const StringName &p_identifier) {
	Token identifier = make_token(Token::IDENTIFIER);
	identifier.literal = p_identifier;
	return identifier;
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::make_error(const String &p_message) {
	Token error = make_token(Token::ERROR);
	error.literal = p_message;
	return error;
}

void ZVScriptTokenizerText::push_error(const String &p_message) {
	pending_errors.push_back(make_error(p_message));
}

void ZVScriptTokenizerText::push_error(const Token &p_error) {
	pending_errors.push_back(p_error);
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::check_vcs_marker(char32_t p_test, Token::Type p_double_type) {
	// The first character is read and the second is next; conflict markers run to seven or more.
	int run = 1;
	while (_peek(run - 1) == p_test) {
		run++;
	}
	if (run >= 7) {
		while (_peek() == p_test) {
			_advance();
		}
		return make_token(Token::VCS_CONFLICT_MARKER);
	}
	_advance();
	return make_token(p_double_type);
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::annotation() {
	if (is_unicode_identifier_start(_peek())) {
		_advance();
	} else {
		push_error("Expected annotation identifier after \"@\".");
	}
	while (is_unicode_identifier_continue(_peek())) {
		_advance();
	}
	Token annotation = make_token(Token::ANNOTATION);
	annotation.literal = StringName(annotation.source);
	return annotation;
}

namespace {

struct KeywordEntry {
	const char *text;
	int length;
	ZVScriptTokenizer::Token::Type type;
};

#define KEYWORD(m_text, m_type) { m_text, (int)sizeof(m_text) - 1, ZVScriptTokenizer::Token::m_type }
const KeywordEntry keywords[] = {
	KEYWORD("and", AND),
	KEYWORD("or", OR),
	KEYWORD("not", NOT),
	KEYWORD("if", IF),
	KEYWORD("elif", ELIF),
	KEYWORD("else", ELSE),
	KEYWORD("for", FOR),
	KEYWORD("while", WHILE),
	KEYWORD("break", BREAK),
	KEYWORD("continue", CONTINUE),
	KEYWORD("pass", PASS),
	KEYWORD("return", RETURN),
	KEYWORD("match", MATCH),
	KEYWORD("when", WHEN),
	KEYWORD("as", AS),
	KEYWORD("assert", ASSERT),
	KEYWORD("await", AWAIT),
	KEYWORD("breakpoint", BREAKPOINT),
	KEYWORD("class", CLASS),
	KEYWORD("class_name", CLASS_NAME),
	KEYWORD("const", CONST),
	KEYWORD("enum", ENUM),
	KEYWORD("extends", EXTENDS),
	KEYWORD("func", FUNC),
	KEYWORD("in", IN),
	KEYWORD("is", IS),
	KEYWORD("namespace", NAMESPACE),
	KEYWORD("preload", PRELOAD),
	KEYWORD("self", SELF),
	KEYWORD("signal", SIGNAL),
	KEYWORD("static", STATIC),
	KEYWORD("super", SUPER),
	KEYWORD("trait", TRAIT),
	KEYWORD("var", VAR),
	KEYWORD("void", VOID),
	KEYWORD("yield", YIELD),
	KEYWORD("PI", CONST_PI),
	KEYWORD("TAU", CONST_TAU),
	KEYWORD("INF", CONST_INF),
	KEYWORD("NAN", CONST_NAN),
};
#undef KEYWORD

const int MIN_KEYWORD_LENGTH = 2;
const int MAX_KEYWORD_LENGTH = 10;

bool is_text_direction_control(char32_t p_char) {
	return p_char == 0x200E || p_char == 0x200F || (p_char >= 0x202A && p_char <= 0x202E) || (p_char >= 0x2066 && p_char <= 0x2069);
}

int hex_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	return p_char - 'A' + 10;
}

} // namespace

ZVScriptTokenizer::Token ZVScriptTokenizerText::potential_identifier() {
	bool only_ascii = token_start[0] < 128;
	int len = 1;
	while (is_unicode_identifier_continue(_peek())) {
		const char32_t c = _advance();
		only_ascii = only_ascii && c < 128;
		len++;
	}

	if (len == 1 && token_start[0] == '_') {
		Token token = make_token(Token::UNDERSCORE);
		token.literal = "_";
		return token;
	}

	const String name(token_start, len);
	if (len < MIN_KEYWORD_LENGTH || len > MAX_KEYWORD_LENGTH || !only_ascii) {
		return make_identifier(name);
	}

	for (const KeywordEntry &keyword : keywords) {
		if (keyword.length != len || (char32_t)keyword.text[0] != token_start[0]) {
			continue;
		}
		bool found = true;
		for (int i = 1; i < len; i++) {
			if ((char32_t)keyword.text[i] != token_start[i]) {
				found = false;
				break;
			}
		}
		if (found) {
			Token kw = make_token(keyword.type);
			kw.literal = name;
			return kw;
		}
	}

	if (name == "true") {
		return make_literal(true);
	} else if (name == "false") {
		return make_literal(false);
	} else if (name == "null") {
		return make_literal(Variant());
	}
	return make_identifier(name);
}

void ZVScriptTokenizerText::newline(bool p_make_token) {
	// A line end after code makes one NEWLINE; blank lines, comment lines and continued lines make none.
	if (p_make_token && !pending_newline && !line_continuation) {
		Token newline(Token::NEWLINE);
		newline.start_line = line;
		newline.end_line = line;
		newline.start_column = column - 1;
		newline.end_column = column;
		pending_newline = true;
		last_token = newline;
		last_newline = newline;
	}
	line++;
	column = 1;
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool need_digits = false;
	bool (*digit_check_func)(char32_t) = [](char32_t c) { return is_digit(c); };

	auto push_number_error = [&](const String &p_message) {
		Token error = make_error(p_message);
		error.start_column = column;
		error.end_column = column + 1;
		push_error(error);
		has_error = true;
	};
	auto consume_digits = [&](bool (*p_check)(char32_t)) {
		bool previous_was_underscore = false;
		while (p_check(_peek()) || is_underscore(_peek())) {
			if (is_underscore(_peek())) {
				if (previous_was_underscore) {
					push_number_error("Multiple underscores cannot be adjacent in a numeric literal.");
				}
				previous_was_underscore = true;
			} else {
				need_digits = false;
				previous_was_underscore = false;
			}
			_advance();
		}
	};

	// A sign may be followed by a base prefix.
	if ((current[-1] == '+' || current[-1] == '-') && _peek() == '0') {
		_advance();
	}

	if (current[-1] == '.') {
		has_decimal = true;
	} else if (current[-1] == '0') {
		if (_peek() == 'x' || _peek() == 'X') {
			base = 16;
			digit_check_func = [](char32_t c) { return is_hex_digit(c); };
			need_digits = true;
			_advance();
		} else if (_peek() == 'b' || _peek() == 'B') {
			base = 2;
			digit_check_func = [](char32_t c) { return is_binary_digit(c); };
			need_digits = true;
			_advance();
		}
	}

	if (base != 10 && is_underscore(_peek())) {
		push_number_error(vformat("Unexpected underscore after \"0%s\".", String::chr(current[-1])));
	}

	consume_digits(digit_check_func);

	// ".." after a number is the range operator, not a decimal point.
	if (_peek() == '.' && _peek(1) != '.') {
		if (base == 10 && !has_decimal) {
			has_decimal = true;
			_advance();
			if (is_underscore(_peek())) {
				push_number_error("Unexpected underscore after decimal point.");
			}
			consume_digits([](char32_t c) { return is_digit(c); });
		} else if (base == 10) {
			push_number_error("Cannot use a decimal point twice in a number.");
		} else if (base == 16) {
			push_number_error("Cannot use a decimal point in a hexadecimal number.");
		} else {
			push_number_error("Cannot use a decimal point in a binary number.");
		}
	}

	if (base == 10 && (_peek() == 'e' || _peek() == 'E')) {
		has_exponent = true;
		_advance();
		if (_peek() == '+' || _peek() == '-') {
			_advance();
		}
		if (!is_digit(_peek())) {
			push_number_error("Expected exponent value after \"e\".");
		}
		consume_digits([](char32_t c) { return is_digit(c); });
	}

	if (need_digits) {
		Token error = make_error(vformat("Expected %s digit after \"0%s\".", base == 16 ? "hexadecimal" : "binary", base == 16 ? "x" : "b"));
		error.start_column = column;
		error.end_column = column + 1;
		return error;
	}

	if (!has_error && has_decimal && _peek() == '.' && _peek(1) != '.') {
		push_number_error("Cannot use a decimal point twice in a number.");
	} else if (is_unicode_identifier_start(_peek()) || is_unicode_identifier_continue(_peek())) {
		// A letter glued to a number, as in "12abc".
		push_error(make_error("Invalid numeric notation."));
	}

	String text = String(token_start, (int)(current - token_start)).remove_chars("_");
	if (base == 16 || base == 2) {
		bool negative = false;
		if (text[0] == '+' || text[0] == '-') {
			negative = text[0] == '-';
			text = text.substr(1);
		}
		// Skip "0x" or "0b" in either case.
		const String digits = text.substr(2);
		const String normalized = String(negative ? "-" : "") + (base == 16 ? "0x" : "0b") + digits;
		return make_literal(base == 16 ? normalized.hex_to_int() : normalized.bin_to_int());
	}
	if (has_decimal || has_exponent) {
		return make_literal(text.to_float());
	}
	return make_literal(text.to_int());
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::string() {
	enum StringType {
		STRING_REGULAR,
		STRING_NAME,
		STRING_NODEPATH,
	};

	bool is_raw = false;
	bool is_multiline = false;
	StringType type = STRING_REGULAR;

	if (_peek(-1) == 'r') {
		is_raw = true;
		_advance();
	} else if (_peek(-1) == '&') {
		type = STRING_NAME;
		_advance();
	} else if (_peek(-1) == '^') {
		type = STRING_NODEPATH;
		_advance();
	}

	const char32_t quote_char = _peek(-1);
	if (_peek() == quote_char && _peek(1) == quote_char) {
		is_multiline = true;
		_advance();
		_advance();
	}

	String result;
	// A lead surrogate waiting for its trail, and where its escape stands.
	char32_t prev = 0;
	int prev_line = 0, prev_column = 0;

	auto push_at = [&](const String &p_message, int p_line, int p_column, int p_end_column) {
		Token error = make_error(p_message);
		error.start_line = p_line;
		error.start_column = p_column;
		error.end_column = p_end_column;
		push_error(error);
	};
	auto drop_held_lead = [&](const char *p_message) {
		if (prev != 0) {
			push_at(p_message, prev_line, prev_column, prev_column + 1);
			prev = 0;
		}
	};

	for (;;) {
		if (_is_at_end()) {
			return make_error("Unterminated string.");
		}
		const char32_t ch = _peek();

		if (is_text_direction_control(ch)) {
			if (is_raw) {
				push_at("Invisible text direction control character present in the string, use regular string literal instead of r-string.", line, column, column + 1);
			} else {
				push_at("Invisible text direction control character present in the string, escape it (\"\\u" + String::num_int64(ch, 16) + "\") to avoid confusion.", line, column, column + 1);
			}
		}

		if (ch == '\\') {
			if (is_raw) {
				_advance();
				if (_peek() == quote_char || _peek() == '\\') {
					// The escaped quote does not end the string; both characters stay.
					result += ch;
					result += _advance();
				} else {
					result += ch;
				}
				continue;
			}

			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}
			const char32_t code = _peek();
			_advance();

			char32_t escaped = 0;
			bool valid_escape = true;
			switch (code) {
				case 'a':
					escaped = '\a';
					break;
				case 'b':
					escaped = '\b';
					break;
				case 'f':
					escaped = '\f';
					break;
				case 'n':
					escaped = '\n';
					break;
				case 'r':
					escaped = '\r';
					break;
				case 't':
					escaped = '\t';
					break;
				case 'v':
					escaped = '\v';
					break;
				case '\'':
				case '\"':
				case '\\':
					escaped = code;
					break;
				case 'u':
				case 'U': {
					const int hex_len = code == 'U' ? 6 : 4;
					for (int j = 0; j < hex_len; j++) {
						if (_is_at_end()) {
							return make_error("Unterminated string.");
						}
						const char32_t digit = _peek();
						if (!is_hex_digit(digit)) {
							// The character is read again as ordinary content.
							push_at("Invalid hexadecimal digit in unicode escape sequence.", line, column, column + 1);
							valid_escape = false;
							break;
						}
						escaped = (escaped << 4) | hex_value(digit);
						_advance();
					}
				} break;
				case '\r':
					if (_peek() != '\n') {
						// A lone carriage return continues nothing: it is an unknown escape.
						push_at("Invalid escape in string.", line, column - 2, column);
						valid_escape = false;
						break;
					}
					_advance();
					[[fallthrough]];
				case '\n':
					// Backslash at the end of a line continues the string on the next one.
					if (!_is_at_end()) {
						newline(false);
					}
					valid_escape = false;
					break;
				default:
					push_at("Invalid escape in string.", line, column - 2, column);
					valid_escape = false;
					break;
			}

			if (valid_escape) {
				if (escaped >= 0xD800 && escaped <= 0xDBFF) {
					if (prev == 0) {
						prev = escaped;
						prev_line = line;
						prev_column = column - 2;
						continue;
					}
					push_at("Invalid UTF-16 sequence in string, unpaired lead surrogate.", prev_line, prev_column, prev_column + 1);
					prev = 0;
					valid_escape = false;
				} else if (escaped >= 0xDC00 && escaped <= 0xDFFF) {
					if (prev == 0) {
						push_at("Invalid UTF-16 sequence in string, unpaired trail surrogate.", line, column - 2, column);
						valid_escape = false;
					} else {
						escaped = (prev << 10UL) + escaped - ((0xD800 << 10UL) + 0xDC00 - 0x10000);
						prev = 0;
					}
				} else if (prev != 0) {
					push_at("Invalid UTF-16 sequence in string, unpaired lead surrogate.", prev_line, prev_column, prev_column + 1);
					prev = 0;
				}
				if (valid_escape) {
					result += escaped;
				}
			}
		} else if (ch == quote_char) {
			drop_held_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			_advance();
			if (!is_multiline) {
				break;
			}
			if (_peek() == quote_char && _peek(1) == quote_char) {
				_advance();
				_advance();
				break;
			}
			result += quote_char;
		} else {
			drop_held_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			result += ch;
			_advance();
			// At the end of the text the advance has already ended the line.
			if (ch == '\n' && !_is_at_end()) {
				newline(false);
			}
		}
	}

	switch (type) {
		case STRING_NAME:
			return make_literal(StringName(result));
		case STRING_NODEPATH:
			return make_literal(NodePath(result));
		case STRING_REGULAR:
			break;
	}
	return make_literal(result);
}

String ZVScriptTokenizerText::_get_indent_char_name(char32_t ch) {
	ERR_FAIL_COND_V(ch != ' ' && ch != '\t', String::chr(ch).c_escape());
	return ch == ' ' ? "space" : "tab";
}

void ZVScriptTokenizerText::close_all_levels() {
	pending_indents -= indent_level();
	indent_stack.clear();
}

void ZVScriptTokenizerText::pass_carriage_return() {
	if (_peek() == '\r') {
		_advance();
		if (_peek() != '\n') {
			push_error("Stray carriage return character in source code.");
		}
	}
}

void ZVScriptTokenizerText::check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	if (_is_at_end()) {
		// Close every open level at the end of the text.
		close_all_levels();
		return;
	}

	for (;;) {
		const char32_t current_indent_char = _peek();
		int indent_count = 0;

		if (current_indent_char != ' ' && current_indent_char != '\t' && current_indent_char != '\r' && current_indent_char != '\n' && current_indent_char != '#') {
			// The line starts at column 1: every open level closes.
			if (line_continuation || multiline_mode) {
				return;
			}
			close_all_levels();
			return;
		}

		pass_carriage_return();
		if (_peek() == '\n') {
			// Empty line: keep going.
			_advance();
			newline(false);
			if (_is_at_end()) {
				return;
			}
			continue;
		}

		bool mixed = false;
		while (!_is_at_end()) {
			const char32_t space = _peek();
			if (space == '\t') {
				column += tab_size - 1;
				indent_count += tab_size;
			} else if (space == ' ') {
				indent_count += 1;
			} else if (space == '\r') {
				pass_carriage_return();
				break;
			} else {
				break;
			}
			mixed = mixed || space != current_indent_char;
			_advance();
		}

		if (_is_at_end()) {
			close_all_levels();
			return;
		}

		pass_carriage_return();
		if (_peek() == '\n') {
			// Blank lines never change indentation, whatever their blanks.
			_advance();
			newline(false);
			if (_is_at_end()) {
				return;
			}
			continue;
		}
		if (_peek() == '#') {
			// Comment lines never change indentation either.
			while (_peek() != '\n' && !_is_at_end()) {
				_advance();
			}
			if (_is_at_end()) {
				pending_indents -= indent_level();
				indent_stack.clear();
				return;
			}
			_advance();
			newline(false);
			if (_is_at_end()) {
				return;
			}
			continue;
		}

		if (mixed && !line_continuation && !multiline_mode) {
			Token error = make_error("Mixed use of tabs and spaces for indentation.");
			error.start_line = line;
			error.start_column = 1;
			push_error(error);
		}

		if (line_continuation || multiline_mode) {
			// Continued lines and lines inside brackets never change indentation.
			return;
		}

		if (indent_char == '\0') {
			indent_char = current_indent_char;
		} else if (current_indent_char != indent_char) {
			Token error = make_error(vformat("Used %s character for indentation instead of %s as used before in the file.", _get_indent_char_name(current_indent_char), _get_indent_char_name(indent_char)));
			error.start_line = line;
			error.start_column = 1;
			push_error(error);
		}

		const int previous_indent = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
		if (indent_count == previous_indent) {
			return;
		}
		if (indent_count > previous_indent) {
			indent_stack.push_back(indent_count);
			pending_indents++;
			return;
		}
		if (indent_level() == 0) {
			push_error("Tokenizer bug: trying to dedent without previous indent.");
			return;
		}
		while (indent_level() > 0 && indent_stack.back()->get() > indent_count) {
			indent_stack.pop_back();
			pending_indents--;
		}
		if ((indent_level() > 0 && indent_stack.back()->get() != indent_count) || (indent_level() == 0 && indent_count != 0)) {
			// The width matches no open level: report it and treat it as a new one.
			Token error = make_error("Unindent doesn't match the previous indentation level.");
			error.start_line = line;
			error.start_column = 1;
			error.end_column = column + 1;
			push_error(error);
			indent_stack.push_back(indent_count);
		}
		return;
	}
}

void ZVScriptTokenizerText::_skip_whitespace() {
	if (pending_indents != 0) {
		// Still delivering indentation tokens.
		return;
	}
	if (column == 1) {
		check_indent();
		return;
	}

	for (;;) {
		const char32_t c = _peek();
		switch (c) {
			case ' ':
				_advance();
				break;
			case '\t':
				_advance();
				column += tab_size - 1;
				break;
			case '\r':
				_advance();
				if (_peek() != '\n') {
					push_error("Stray carriage return character in source code.");
					return;
				}
				break;
			case '\n':
				_advance();
				newline(true);
				check_indent();
				break;
			case '#':
				while (_peek() != '\n' && !_is_at_end()) {
					_advance();
				}
				if (_is_at_end()) {
					return;
				}
				_advance();
				newline(true);
				check_indent();
				break;
			default:
				return;
		}
	}
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::scan() {
	// A backslash line break continues with a fresh scan; a loop keeps long runs of them off the stack.
	for (;;) {
		bool again = false;
		Token token = _scan(again);
		if (!again) {
			return token;
		}
	}
}

ZVScriptTokenizer::Token ZVScriptTokenizerText::_scan(bool &r_again) {
	if (has_error()) {
		return pop_error();
	}

	_skip_whitespace();

	if (pending_newline) {
		pending_newline = false;
		if (!multiline_mode) {
			// Line ends inside brackets are dropped.
			return last_newline;
		}
	}

	// Errors found while skipping blanks come after the line end.
	if (has_error()) {
		return pop_error();
	}

	token_start = current;
	start_line = line;
	start_column = column;

	if (pending_indents != 0) {
		// The indentation token covers the line's leading blanks.
		const char32_t *line_start = current;
		while (line_start > source_start && line_start[-1] != '\n') {
			line_start--;
		}
		token_start = line_start;
		start_column = 1;
		if (pending_indents > 0) {
			pending_indents--;
			return make_token(Token::INDENT);
		}
		pending_indents++;
		Token dedent = make_token(Token::DEDENT);
		dedent.end_column += 1;
		return dedent;
	}

	if (_is_at_end()) {
		return make_token(Token::TK_EOF);
	}

	const char32_t c = _advance();

	if (c == '\\') {
		// Line continuation.
		if (_peek() == '\r') {
			if (_peek(1) != '\n') {
				return make_error("Unexpected carriage return character.");
			}
			_advance();
		}
		if (_peek() != '\n') {
			return make_error("Expected new line after \"\\\".");
		}
		_advance();
		newline(false);
		line_continuation = true;
		_skip_whitespace();
		continuation_lines.push_back(line);
		r_again = true;
		return Token();
	}

	line_continuation = false;

	if (is_digit(c)) {
		return number();
	} else if (c == 'r' && (_peek() == '"' || _peek() == '\'')) {
		return string();
	} else if (is_unicode_identifier_start(c)) {
		return potential_identifier();
	}

	switch (c) {
		// String literals.
		case '"':
		case '\'':
			return string();

		// Annotation.
		case '@':
			return annotation();

		// Single characters.
		case '~':
			return make_token(Token::TILDE);
		case ',':
			return make_token(Token::COMMA);
		case ':':
			return make_token(Token::COLON);
		case ';':
			return make_token(Token::SEMICOLON);
		case '$':
			return make_token(Token::DOLLAR);
		case '?':
			return make_token(Token::QUESTION_MARK);
		case '`':
			return make_token(Token::BACKTICK);

		// Parens.
		case '(':
			push_paren('(');
			return make_token(Token::PARENTHESIS_OPEN);
		case '[':
			push_paren('[');
			return make_token(Token::BRACKET_OPEN);
		case '{':
			push_paren('{');
			return make_token(Token::BRACE_OPEN);
		case ')':
			if (bracket_stack.is_empty() || bracket_stack.back()->get() != '(') {
				return make_paren_error(c);
			}
			pop_paren('(');
			return make_token(Token::PARENTHESIS_CLOSE);
		case ']':
			if (bracket_stack.is_empty() || bracket_stack.back()->get() != '[') {
				return make_paren_error(c);
			}
			pop_paren('[');
			return make_token(Token::BRACKET_CLOSE);
		case '}':
			if (bracket_stack.is_empty() || bracket_stack.back()->get() != '{') {
				return make_paren_error(c);
			}
			pop_paren('{');
			return make_token(Token::BRACE_CLOSE);

		// Double characters.
		case '!':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::BANG_EQUAL);
			}
			return make_token(Token::BANG);
		case '.':
			if (_peek() == '.') {
				_advance();
				if (_peek() == '.') {
					_advance();
					return make_token(Token::PERIOD_PERIOD_PERIOD);
				}
				return make_token(Token::PERIOD_PERIOD);
			} else if (is_digit(_peek())) {
				// Number starting with '.'.
				return number();
			}
			return make_token(Token::PERIOD);
		case '+':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::PLUS_EQUAL);
			} else if (is_digit(_peek()) && !last_token.can_precede_binary_operator()) {
				// Number starting with '+'.
				return number();
			}
			return make_token(Token::PLUS);
		case '-':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::MINUS_EQUAL);
			} else if (is_digit(_peek()) && !last_token.can_precede_binary_operator()) {
				// Number starting with '-'.
				return number();
			} else if (_peek() == '>') {
				_advance();
				return make_token(Token::FORWARD_ARROW);
			}
			return make_token(Token::MINUS);
		case '*':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::STAR_EQUAL);
			} else if (_peek() == '*') {
				if (_peek(1) == '=') {
					_advance();
					_advance(); // Advance both '*' and '='
					return make_token(Token::STAR_STAR_EQUAL);
				}
				_advance();
				return make_token(Token::STAR_STAR);
			}
			return make_token(Token::STAR);
		case '/':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::SLASH_EQUAL);
			}
			return make_token(Token::SLASH);
		case '%':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::PERCENT_EQUAL);
			}
			return make_token(Token::PERCENT);
		case '^':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::CARET_EQUAL);
			} else if (_peek() == '"' || _peek() == '\'') {
				// Node path literal.
				return string();
			}
			return make_token(Token::CARET);
		case '&':
			if (_peek() == '&') {
				_advance();
				return make_token(Token::AMPERSAND_AMPERSAND);
			} else if (_peek() == '=') {
				_advance();
				return make_token(Token::AMPERSAND_EQUAL);
			} else if (_peek() == '"' || _peek() == '\'') {
				// String name literal.
				return string();
			}
			return make_token(Token::AMPERSAND);
		case '|':
			if (_peek() == '|') {
				_advance();
				return make_token(Token::PIPE_PIPE);
			} else if (_peek() == '=') {
				_advance();
				return make_token(Token::PIPE_EQUAL);
			}
			return make_token(Token::PIPE);

		// Potential VCS conflict markers.
		case '=':
			if (_peek() == '=') {
				return check_vcs_marker('=', Token::EQUAL_EQUAL);
			}
			return make_token(Token::EQUAL);
		case '<':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::LESS_EQUAL);
			} else if (_peek() == '<') {
				if (_peek(1) == '=') {
					_advance();
					_advance(); // Advance both '<' and '='
					return make_token(Token::LESS_LESS_EQUAL);
				}
				return check_vcs_marker('<', Token::LESS_LESS);
			}
			return make_token(Token::LESS);
		case '>':
			if (_peek() == '=') {
				_advance();
				return make_token(Token::GREATER_EQUAL);
			} else if (_peek() == '>') {
				if (_peek(1) == '=') {
					_advance();
					_advance(); // Advance both '>' and '='
					return make_token(Token::GREATER_GREATER_EQUAL);
				}
				return check_vcs_marker('>', Token::GREATER_GREATER);
			}
			return make_token(Token::GREATER);

		default:
			if (is_whitespace(c)) {
				return make_error(vformat("Invalid white space character U+%s.", String::num_int64(c, 16, true).lpad(4, "0")));
			}
			return make_error(vformat("Invalid character \"%s\" (U+%s).", String::chr(c), String::num_int64(c, 16, true).lpad(4, "0")));
	}
}
