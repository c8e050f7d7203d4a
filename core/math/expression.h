#pragma once

// Expressions given as text: parsed once into a node tree, then evaluated as often
// as wanted with fresh inputs and an optional base object that plays "self".

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	ZVCLASS(Expression, RefCounted);

public:
	// Guards the C++ stack against hostile texts: parsing and evaluation recurse along
	// the nesting of the text and the depth of the tree, so both are refused beyond this.
	static constexpr int MAX_DEPTH = 1024;

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	struct ENode {
		// The numbering is part of the node records: never reorder.
		enum Kind : int32_t {
			KIND_INPUT,
			KIND_CONSTANT,
			KIND_SELF,
			KIND_OPERATOR,
			KIND_INDEX,
			KIND_NAMED_INDEX,
			KIND_ARRAY,
			KIND_DICTIONARY,
			KIND_CONSTRUCTOR,
			KIND_BUILTIN_FUNC,
			KIND_CALL
		};

		ENode *next = nullptr;
		Kind kind = KIND_INPUT;

		ENode() {}
		// Frees the rest of the list after this node. Walks it instead of recursing,
		// so a parse with very many nodes cannot exhaust the stack.
		virtual ~ENode() {
			ENode *n = next;
			next = nullptr;
			while (n) {
				ENode *after = n->next;
				n->next = nullptr;
				memdelete(n);
				n = after;
			}
		}
	};

	struct InputNode : public ENode {
		int index = 0;
		InputNode() { kind = KIND_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { kind = KIND_CONSTANT; }
	};

	struct SelfNode : public ENode {
		SelfNode() { kind = KIND_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		ENode *operands[2] = { nullptr, nullptr };
		OperatorNode() { kind = KIND_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index = nullptr;
		IndexNode() { kind = KIND_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
		NamedIndexNode() { kind = KIND_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		Vector<ENode *> elements;
		ArrayNode() { kind = KIND_ARRAY; }
	};

	struct DictionaryNode : public ENode {
		Vector<ENode *> entries; // Key, value, key, value, ...
		DictionaryNode() { kind = KIND_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type data_type = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { kind = KIND_CONSTRUCTOR; }
	};

	struct BuiltinFuncNode : public ENode {
		StringName func;
		Vector<ENode *> arguments;
		BuiltinFuncNode() { kind = KIND_BUILTIN_FUNC; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		Vector<ENode *> arguments;
		CallNode() { kind = KIND_CALL; }
	};

private:
	String expression_text;
	int read_offset = 0;
	bool error_set = true;
	String error_text;
	bool execution_failed = false;

	ENode *root = nullptr;
	ENode *node_list = nullptr; // Owns every node of the current parse.
	PackedStringArray input_names;

	// Nesting of _parse_expression calls, against MAX_DEPTH.
	int parse_depth = 0;

	template <typename T>
	T *_alloc_node() {
		T *node = memnew(T);
		node->next = node_list;
		node_list = node;
		return node;
	}

	void _free_nodes();

	char32_t _read_char();
	char32_t _peek_char() const;
	bool _take_char(char32_t p_char);
	void _report_parse_error(const String &p_message);
	Error _get_token(Token &r_token);
	void _get_string_token(char32_t p_quote, Token &r_token);
	void _get_number_token(char32_t p_first, Token &r_token);
	void _classify_identifier(const String &p_name, Token &r_token);

	ENode *_parse_expression();
	// One expression level; _parse_expression wraps it with the nesting guard.
	ENode *_parse_expression_level();
	// Reads "(" ... ")" argument lists after the opening parenthesis; false on error.
	bool _parse_list(TokenType p_close, const char *p_expected, bool p_pairs, Vector<ENode *> &r_items);
	bool _parse_arguments(Vector<ENode *> &r_arguments);
	// The flat list of one expression level, reduced by operator priority.
	struct ExpressionEntry {
		bool is_op = false;
		bool alive = true;
		Variant::Operator op = Variant::OP_ADD;
		ENode *node = nullptr;
		int prev = -1;
		int next = -1;
	};
	ENode *_parse_operand(const Token &p_token, LocalVector<ExpressionEntry> &r_entries, bool &r_prefix);
	ENode *_parse_dictionary();
	ENode *_parse_array();
	ENode *_parse_identifier(const String &p_identifier);
	ENode *_parse_builtin_func(const StringName &p_func);
	ENode *_parse_constructor(Variant::Type p_type);
	TokenType _read_token_type();
	ENode *_parse_postfix(ENode *p_operand);
	ENode *_reduce(LocalVector<ExpressionEntry> &p_entries);

	// True on failure, with the message of the innermost failure.
	bool _evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_arguments, LocalVector<Variant> &r_values, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_operator(const Array &p_inputs, Object *p_instance, const OperatorNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_index(const Array &p_inputs, Object *p_instance, const IndexNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_named_index(const Array &p_inputs, Object *p_instance, const NamedIndexNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_array(const Array &p_inputs, Object *p_instance, const ArrayNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_dictionary(const Array &p_inputs, Object *p_instance, const DictionaryNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_constructor(const Array &p_inputs, Object *p_instance, const ConstructorNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_builtin_func(const Array &p_inputs, Object *p_instance, const BuiltinFuncNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);
	bool _evaluate_call(const Array &p_inputs, Object *p_instance, const CallNode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_text);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_expression, const PackedStringArray &p_input_names = PackedStringArray());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const;
	String get_error_text() const;

	Expression() {}
	~Expression();
};
