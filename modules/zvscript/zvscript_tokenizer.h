#pragma once

// Tokens of ZVScript and the tokenizer that scans source text into them.

#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class ZVScriptTokenizer {
public:
	struct Token {
		// The values are stored by the tokenized script form: never renumber them.
		enum Type : int32_t {
			EMPTY,
			// Basic
			ANNOTATION,
			IDENTIFIER,
			LITERAL,
			// Comparison
			LESS,
			LESS_EQUAL,
			GREATER,
			GREATER_EQUAL,
			EQUAL_EQUAL,
			BANG_EQUAL,
			// Logical
			AND,
			OR,
			NOT,
			AMPERSAND_AMPERSAND,
			PIPE_PIPE,
			BANG,
			// Bitwise
			AMPERSAND,
			PIPE,
			TILDE,
			CARET,
			LESS_LESS,
			GREATER_GREATER,
			// Math
			PLUS,
			MINUS,
			STAR,
			STAR_STAR,
			SLASH,
			PERCENT,
			// Assignment
			EQUAL,
			PLUS_EQUAL,
			MINUS_EQUAL,
			STAR_EQUAL,
			STAR_STAR_EQUAL,
			SLASH_EQUAL,
			PERCENT_EQUAL,
			LESS_LESS_EQUAL,
			GREATER_GREATER_EQUAL,
			AMPERSAND_EQUAL,
			PIPE_EQUAL,
			CARET_EQUAL,
			// Control flow
			IF,
			ELIF,
			ELSE,
			FOR,
			WHILE,
			BREAK,
			CONTINUE,
			PASS,
			RETURN,
			MATCH,
			WHEN,
			// Keywords
			AS,
			ASSERT,
			AWAIT,
			BREAKPOINT,
			CLASS,
			CLASS_NAME,
			CONST,
			ENUM,
			EXTENDS,
			FUNC,
			IN,
			IS,
			NAMESPACE,
			PRELOAD,
			SELF,
			SIGNAL,
			STATIC,
			SUPER,
			TRAIT,
			VAR,
			VOID,
			YIELD,
			// Punctuation
			BRACKET_OPEN,
			BRACKET_CLOSE,
			BRACE_OPEN,
			BRACE_CLOSE,
			PARENTHESIS_OPEN,
			PARENTHESIS_CLOSE,
			COMMA,
			SEMICOLON,
			PERIOD,
			PERIOD_PERIOD,
			PERIOD_PERIOD_PERIOD,
			COLON,
			DOLLAR,
			FORWARD_ARROW,
			UNDERSCORE,
			// Whitespace
			NEWLINE,
			INDENT,
			DEDENT,
			// Constants
			CONST_PI,
			CONST_TAU,
			CONST_INF,
			CONST_NAN,
			// Error message improvement
			VCS_CONFLICT_MARKER,
			BACKTICK,
			QUESTION_MARK,
			// Special
			ERROR,
			TK_EOF,
			TK_MAX,
		};

		Type type = EMPTY;
		Variant literal;
		int start_line = 0, end_line = 0, start_column = 0, end_column = 0;
		String source;

		const char *get_name() const;
		String get_quoted_name() const;
		bool can_precede_binary_operator() const;
		bool is_identifier() const;
		bool is_node_name() const;

		Token(Type p_type) :
				type(p_type) {}
		Token() {}
	};

	static String get_token_name(Token::Type p_token_type);

	virtual void set_multiline_mode(bool p_state) = 0;
	virtual void push_expression_indented_block() = 0;
	virtual void pop_expression_indented_block() = 0;
	virtual bool is_text() = 0;
	virtual Token scan() = 0;

	virtual ~ZVScriptTokenizer() {}
};

class ZVScriptTokenizerText : public ZVScriptTokenizer {
	String source;
	const char32_t *source_start = nullptr;
	const char32_t *current = nullptr;
	int line = -1, column = -1;
	int tab_size = 4;

	const char32_t *token_start = nullptr;
	int start_line = 0, start_column = 0;

	bool line_continuation = false;
	bool multiline_mode = false;
	List<Token> pending_errors;
	bool pending_newline = false;
	Token last_token;
	Token last_newline;
	int pending_indents = 0;
	List<int> indent_stack;
	List<List<int>> indent_stack_stack;
	List<char32_t> bracket_stack;
	char32_t indent_char = '\0';
	int position = 0;
	int length = 0;
	Vector<int> continuation_lines;

	_FORCE_INLINE_ bool _is_at_end() const { return position >= length; }
	_FORCE_INLINE_ char32_t _peek(int p_offset = 0) const {
		const int64_t at = (int64_t)position + p_offset;
		if (at < 0 || at >= length) {
			return '\0';
		}
		return source_start[at];
	}
	int indent_level() const { return indent_stack.size(); }
	bool has_error() const { return !pending_errors.is_empty(); }
	Token pop_error();
	char32_t _advance();
	String _get_indent_char_name(char32_t ch);
	void _skip_whitespace();
	void check_indent();
	void close_all_levels();
	void pass_carriage_return(); // Reports a carriage return that no line feed follows.

	Token make_error(const String &p_message);
	void push_error(const String &p_message);
	void push_error(const Token &p_error);
	Token make_paren_error(char32_t p_paren);
	Token make_token(Token::Type p_type);
	Token make_literal(const Variant &p_literal);
	Token make_identifier(const StringName &p_identifier);
	Token check_vcs_marker(char32_t p_test, Token::Type p_double_type);
	void push_paren(char32_t p_char);
	bool pop_paren(char32_t p_expected);

	void newline(bool p_make_token);
	Token number();
	Token potential_identifier();
	Token string();
	Token annotation();
	Token _scan(bool &r_again);

public:
	void set_source_code(const String &p_source_code);
	const Vector<int> &get_continuation_lines() const { return continuation_lines; }

	virtual void set_multiline_mode(bool p_state) override;
	virtual void push_expression_indented_block() override;
	virtual void pop_expression_indented_block() override;
	virtual bool is_text() override { return true; }
	virtual Token scan() override;

	ZVScriptTokenizerText();
};
