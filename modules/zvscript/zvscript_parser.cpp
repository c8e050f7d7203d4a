#include "zvscript_parser.h"

#include "zvscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"

#include <mutex>

String ZVScriptParserRuntime::canonicalize_path(const String &p_path) {
	if (p_path.get_extension() == "zvc") {
		return p_path.get_basename() + ".zv";
	}
	return p_path;
}

HashMap<StringName, ZVScriptParser::AnnotationInfo> ZVScriptParser::valid_annotations;

ZVScriptParser::ZVScriptParser() {
	// The registry is shared by every parser: filled once, read without a lock afterwards.
	static std::once_flag registered;
	std::call_once(registered, &ZVScriptParser::_register_annotations);
}

ZVScriptParser::~ZVScriptParser() {
	clear();
}

void ZVScriptParser::clear() {
	// Nodes go newest first, each through its own destructor.
	while (node_list != nullptr) {
		Node *element = node_list;
		node_list = element->next;
		memdelete(element);
	}
	if (tokenizer != nullptr) {
		memdelete(tokenizer);
		tokenizer = nullptr;
	}

	_is_tool = false;
	script_path = String();
	parse_body = true;
	panic_mode = false;
	break_allowed = false;
	continue_allowed = false;
	multiline_stack.clear();
	dependency_parsers.clear();
	root_class = nullptr;
	errors.clear();
	previous = ZVScriptTokenizer::Token();
	current = ZVScriptTokenizer::Token();
	current_class = nullptr;
	current_function = nullptr;
	current_lambda = nullptr;
	current_suite = nullptr;
	in_lambda = false;
	lambda_end_pending = false;
	pending_annotations.clear();
	extents_stack.clear();
	cursor_step = 0;
	extents_end_step = 0;
	extents_end_line = 0;
	extents_end_column = 0;
	nesting_depth = 0;
}

void ZVScriptParser::push_error(const String &p_message, const Node *p_origin) {
	panic_mode = true;
	if (p_origin == nullptr) {
		errors.push_back({ p_message, previous.start_line, previous.start_column });
	} else {
		errors.push_back({ p_message, p_origin->start_line, p_origin->start_column });
	}
}

Error ZVScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_parse_body) {
	clear();
	parse_body = p_parse_body;

	ZVScriptTokenizerText *text_tokenizer = memnew(ZVScriptTokenizerText);
	text_tokenizer->set_source_code(p_source_code);
	tokenizer = text_tokenizer;

	script_path = p_script_path.simplify_path();

	current = tokenizer->scan();
	// Leading blank and comment lines, and errors among them, come before the first real token.
	while (current.type == ZVScriptTokenizer::Token::ERROR || current.type == ZVScriptTokenizer::Token::NEWLINE) {
		if (current.type == ZVScriptTokenizer::Token::ERROR) {
			push_error(current.literal);
		}
		current = tokenizer->scan();
	}

	push_multiline(false); // Keep one for the whole parsing.
	parse_program();
	pop_multiline();
	current_class = nullptr; // Steps applied after parsing see no class being parsed.

	memdelete(tokenizer);
	tokenizer = nullptr;

	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error ZVScriptParser::parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path) {
	ZVScriptTokenizerBuffer *buffer_tokenizer = memnew(ZVScriptTokenizerBuffer);
	const Error err = buffer_tokenizer->set_code_buffer(p_binary);
	if (err) {
		memdelete(buffer_tokenizer);
		return err;
	}

	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();

	current = tokenizer->scan();
	while (current.type == ZVScriptTokenizer::Token::ERROR || current.type == ZVScriptTokenizer::Token::NEWLINE) {
		if (current.type == ZVScriptTokenizer::Token::ERROR) {
			push_error(current.literal);
		}
		current = tokenizer->scan();
	}

	push_multiline(false);
	parse_program();
	pop_multiline();
	current_class = nullptr;

	memdelete(tokenizer);
	tokenizer = nullptr;

	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

// Token cursor.

ZVScriptTokenizer::Token ZVScriptParser::advance() {
	lambda_end_pending = false; // Empty marker since we're past the end in any case.

	if (current.type == ZVScriptTokenizer::Token::TK_EOF) {
		ERR_FAIL_COND_V_MSG(current.type == ZVScriptTokenizer::Token::TK_EOF, current, "ZVScript parser bug: Trying to advance past the end of stream.");
	}
	previous = current;
	current = tokenizer->scan();
	while (current.type == ZVScriptTokenizer::Token::ERROR) {
		push_error(current.literal);
		current = tokenizer->scan();
	}
	cursor_step++;
	if (previous.type != ZVScriptTokenizer::Token::DEDENT) { // `DEDENT` belongs to the next non-empty line.
		// Every open node now ends here; each takes it when it completes.
		extents_end_line = previous.end_line;
		extents_end_column = previous.end_column;
		extents_end_step = cursor_step;
	}
	return previous;
}

bool ZVScriptParser::match(ZVScriptTokenizer::Token::Type p_token_type) {
	if (!check(p_token_type)) {
		return false;
	}
	advance();
	return true;
}

bool ZVScriptParser::check(ZVScriptTokenizer::Token::Type p_token_type) const {
	if (p_token_type == ZVScriptTokenizer::Token::IDENTIFIER) {
		return current.is_identifier();
	}
	return current.type == p_token_type;
}

bool ZVScriptParser::consume(ZVScriptTokenizer::Token::Type p_token_type, const String &p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool ZVScriptParser::is_at_end() const {
	return check(ZVScriptTokenizer::Token::TK_EOF);
}

bool ZVScriptParser::is_statement_end_token() const {
	return check(ZVScriptTokenizer::Token::NEWLINE) || check(ZVScriptTokenizer::Token::SEMICOLON) || check(ZVScriptTokenizer::Token::TK_EOF);
}

bool ZVScriptParser::is_statement_end() const {
	return lambda_end_pending || in_lambda || is_statement_end_token();
}

void ZVScriptParser::end_statement(const String &p_context) {
	bool found = false;
	while (is_statement_end() && !is_at_end()) {
		// Remove sequential newlines/semicolons.
		if (is_statement_end_token()) {
			// Only consume if this is an actual token.
			advance();
		} else if (lambda_end_pending) {
			lambda_end_pending = false; // Consume this "token".
			found = true;
			break;
		} else {
			if (!found) {
				lambda_end_pending = true; // Mark the lambda as done since we found something else to end the statement.
				found = true;
			}
			break;
		}

		found = true;
	}
	if (!found && !is_at_end()) {
		push_error(vformat(R"(Expected end of statement after %s, found "%s" instead.)", p_context, current.get_name()));
	}
}

void ZVScriptParser::synchronize() {
	panic_mode = false;
	while (!is_at_end()) {
		if (previous.type == ZVScriptTokenizer::Token::NEWLINE || previous.type == ZVScriptTokenizer::Token::SEMICOLON) {
			return;
		}

		switch (current.type) {
			case ZVScriptTokenizer::Token::ANNOTATION:
			case ZVScriptTokenizer::Token::CLASS:
			case ZVScriptTokenizer::Token::CONST:
			case ZVScriptTokenizer::Token::FOR:
			case ZVScriptTokenizer::Token::FUNC:
			case ZVScriptTokenizer::Token::MATCH:
			case ZVScriptTokenizer::Token::RETURN:
			case ZVScriptTokenizer::Token::SIGNAL:
			case ZVScriptTokenizer::Token::STATIC:
			case ZVScriptTokenizer::Token::VAR:
			case ZVScriptTokenizer::Token::WHILE:
				return;
			default:
				// Do nothing.
				break;
		}

		advance();
	}
}

void ZVScriptParser::discard_layout_tokens() {
	// Read straight from the tokenizer: `previous` and the extents stay as they were.
	while (current.type == ZVScriptTokenizer::Token::NEWLINE || current.type == ZVScriptTokenizer::Token::INDENT || current.type == ZVScriptTokenizer::Token::DEDENT || current.type == ZVScriptTokenizer::Token::ERROR) {
		if (current.type == ZVScriptTokenizer::Token::ERROR) {
			push_error(current.literal);
		}
		current = tokenizer->scan();
	}
}

void ZVScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// Layout tokens already waiting mean nothing inside brackets.
		discard_layout_tokens();
	}
}

void ZVScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.pop_back();
	tokenizer->set_multiline_mode(multiline_stack.size() > 0 ? multiline_stack.back()->get() : false);
}

bool ZVScriptParser::enter_nesting() {
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		push_error(vformat("Nesting is too deep: at most %d levels of expressions, blocks and patterns are allowed.", MAX_NESTING_DEPTH));
		return false;
	}
	nesting_depth++;
	return true;
}

void ZVScriptParser::skip_nested_block() {
	// Pass over the rest of the block without descending into it; its closing dedent stays.
	int level = 0;
	while (!is_at_end()) {
		if (current.type == ZVScriptTokenizer::Token::INDENT) {
			level++;
		} else if (current.type == ZVScriptTokenizer::Token::DEDENT) {
			if (level == 0) {
				return;
			}
			level--;
		}
		advance();
	}
}

// Extents.

void ZVScriptParser::close_extents(Node *p_node) {
	if (extents_end_step > p_node->extents_step) {
		p_node->end_line = extents_end_line;
		p_node->end_column = extents_end_column;
		p_node->extents_step = extents_end_step;
	}
}

void ZVScriptParser::complete_extents(Node *p_node) {
	while (!extents_stack.is_empty() && extents_stack.back()->get() != p_node) {
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
		close_extents(extents_stack.back()->get());
		extents_stack.pop_back();
	}
	if (extents_stack.is_empty()) {
		ERR_PRINT("Parser bug: Extents tracking stack is empty.");
	} else {
		close_extents(p_node);
		extents_stack.pop_back();
	}
}

void ZVScriptParser::update_extents(Node *p_node) {
	p_node->end_line = previous.end_line;
	p_node->end_column = previous.end_column;
	p_node->extents_step = cursor_step;
}

void ZVScriptParser::reset_extents(Node *p_node, const ZVScriptTokenizer::Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
	p_node->extents_step = cursor_step;
}

void ZVScriptParser::reset_extents(Node *p_node, Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->end_line = p_from->end_line;
	p_node->start_column = p_from->start_column;
	p_node->end_column = p_from->end_column;
	p_node->extents_step = cursor_step;
}

// Queries.

ZVScriptParser::ClassNode *ZVScriptParser::find_class(const String &p_qualified_name) const {
	String first = p_qualified_name.get_slice("::", 0);

	Vector<String> class_names;
	ClassNode *result = nullptr;
	// Empty initial name means start at the root class.
	if (first.is_empty() || (root_class->identifier && first == String(root_class->identifier->name))) {
		class_names = p_qualified_name.split("::");
		result = root_class;
	} else if (p_qualified_name.begins_with(script_path)) {
		// Script path could have a class path separator("::") in it.
		class_names = p_qualified_name.trim_prefix(script_path).split("::");
		result = root_class;
	} else if (root_class->has_member(first)) {
		class_names = p_qualified_name.split("::");
		ClassNode::Member member = root_class->get_member(first);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = member.m_class;
	} else {
		return nullptr;
	}

	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		const String &current_name = class_names[i];
		ClassNode *next = nullptr;
		if (result->has_member(current_name)) {
			ClassNode::Member member = result->get_member(current_name);
			if (member.type == ClassNode::Member::CLASS) {
				next = member.m_class;
			}
		}
		result = next;
	}

	return result;
}

bool ZVScriptParser::has_class(const ZVScriptParser::ClassNode *p_class) const {
	if (root_class->fully_qualified_name.is_empty() && p_class->fully_qualified_name.get_slice("::", 0).is_empty()) {
		return p_class == root_class;
	} else if (p_class->fully_qualified_name.begins_with(root_class->fully_qualified_name)) {
		return p_class == find_class(p_class->fully_qualified_name.trim_prefix(root_class->fully_qualified_name));
	}
	return false;
}

Variant::Type ZVScriptParser::get_builtin_type(const StringName &p_type) {
	static HashMap<StringName, Variant::Type> builtin_types;
	static std::once_flag filled;
	std::call_once(filled, []() {
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			if (i == Variant::OBJECT) {
				continue;
			}
			builtin_types[Variant::get_type_name((Variant::Type)i)] = (Variant::Type)i;
		}
	});

	if (builtin_types.has(p_type)) {
		return builtin_types[p_type];
	}
	return Variant::VARIANT_MAX;
}

Ref<RefCounted> ZVScriptParser::get_depended_parser_for(const String &p_path) {
	if (dependency_parsers.has(p_path)) {
		return dependency_parsers[p_path];
	}
	Ref<RefCounted> ref;
	if (ZVScriptParserRuntime::get_parser != nullptr) {
		Error err = OK;
		ref = ZVScriptParserRuntime::get_parser(p_path, 0, err, script_path);
		if (ref.is_valid()) {
			dependency_parsers[p_path] = ref;
		}
	}
	return ref;
}

// Expressions.

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	if (!enter_nesting()) {
		return nullptr;
	}

	// Switch multiline mode on for grouping tokens: the handler of the bracket pops it.
	switch (current.type) {
		case ZVScriptTokenizer::Token::PARENTHESIS_OPEN:
		case ZVScriptTokenizer::Token::BRACE_OPEN:
		case ZVScriptTokenizer::Token::BRACKET_OPEN:
			push_multiline(true);
			break;
		default:
			break; // Nothing to do.
	}

	ZVScriptTokenizer::Token token = current;
	ZVScriptTokenizer::Token::Type token_type = token.type;
	if (token.is_identifier()) {
		// Allow keywords that can be treated as identifiers.
		token_type = ZVScriptTokenizer::Token::IDENTIFIER;
	}
	ParseFunction prefix_rule = get_rule(token_type)->prefix;

	if (prefix_rule == nullptr) {
		// Expected expression. Let the caller give the proper error message.
		exit_nesting();
		return nullptr;
	}

	advance(); // Only consume the token if there's a valid rule.

	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

	while (p_precedence <= get_rule(current.type)->precedence) {
		if (previous_operand == nullptr || (p_stop_on_assign && current.type == ZVScriptTokenizer::Token::EQUAL) || lambda_end_pending) {
			break;
		}
		// Also switch multiline mode on here for infix operators.
		switch (current.type) {
			// case ZVScriptTokenizer::Token::BRACE_OPEN: // Not an infix operator.
			case ZVScriptTokenizer::Token::PARENTHESIS_OPEN:
			case ZVScriptTokenizer::Token::BRACKET_OPEN:
				push_multiline(true);
				break;
			default:
				break; // Nothing to do.
		}
		token = advance();
		ParseFunction infix_rule = get_rule(token.type)->infix;
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}

	exit_nesting();
	return previous_operand;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_identifier(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	return parse_identifier();
}

ZVScriptParser::IdentifierNode *ZVScriptParser::parse_identifier() {
	ERR_FAIL_COND_V_MSG(!previous.is_identifier(), nullptr, "Parser bug: parsing identifier node without identifier token.");
	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = previous.literal;
	if (identifier->name.operator String().is_empty()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = current_suite;

	if (current_suite != nullptr && current_suite->has_local(identifier->name)) {
		const SuiteNode::Local &declaration = current_suite->get_local(identifier->name);

		identifier->source_function = declaration.source_function;
		switch (declaration.type) {
			case SuiteNode::Local::CONSTANT:
				identifier->source = IdentifierNode::LOCAL_CONSTANT;
				identifier->source_node = declaration.constant;
				declaration.constant->usages++;
				break;
			case SuiteNode::Local::VARIABLE:
				identifier->source = IdentifierNode::LOCAL_VARIABLE;
				identifier->source_node = declaration.variable;
				declaration.variable->usages++;
				break;
			case SuiteNode::Local::PARAMETER:
				identifier->source = IdentifierNode::FUNCTION_PARAMETER;
				identifier->source_node = declaration.parameter;
				declaration.parameter->usages++;
				break;
			case SuiteNode::Local::FOR_VARIABLE:
				identifier->source = IdentifierNode::LOCAL_ITERATOR;
				identifier->source_node = declaration.bind;
				declaration.bind->usages++;
				break;
			case SuiteNode::Local::PATTERN_BIND:
				identifier->source = IdentifierNode::LOCAL_BIND;
				identifier->source_node = declaration.bind;
				declaration.bind->usages++;
				break;
			case SuiteNode::Local::UNDEFINED:
				ERR_FAIL_V_MSG(nullptr, "Undefined local found.");
		}
	}

	return identifier;
}

ZVScriptParser::LiteralNode *ZVScriptParser::parse_literal() {
	return static_cast<LiteralNode *>(parse_literal(nullptr, false));
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_literal(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	if (previous.type != ZVScriptTokenizer::Token::LITERAL) {
		push_error("Parser bug: parsing literal node without literal token.");
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
	}

	LiteralNode *literal = alloc_node<LiteralNode>();
	literal->value = previous.literal;
	complete_extents(literal);
	return literal;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_self(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	if (current_function && current_function->is_static) {
		push_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = alloc_node<SelfNode>();
	complete_extents(self);
	self->current_class = current_class;
	return self;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_unary_operator(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	const ZVScriptTokenizer::Token::Type op_type = previous.type;
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();

	switch (op_type) {
		case ZVScriptTokenizer::Token::MINUS:
			operation->operation = UnaryOpNode::OP_NEGATIVE;
			operation->variant_op = Variant::OP_NEGATE;
			operation->operand = parse_precedence(PREC_SIGN, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "-" operator.)");
			}
			break;
		case ZVScriptTokenizer::Token::PLUS:
			operation->operation = UnaryOpNode::OP_POSITIVE;
			operation->variant_op = Variant::OP_POSITIVE;
			operation->operand = parse_precedence(PREC_SIGN, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "+" operator.)");
			}
			break;
		case ZVScriptTokenizer::Token::TILDE:
			operation->operation = UnaryOpNode::OP_COMPLEMENT;
			operation->variant_op = Variant::OP_BIT_NEGATE;
			operation->operand = parse_precedence(PREC_BIT_NOT, false);
			if (operation->operand == nullptr) {
				push_error(R"(Expected expression after "~" operator.)");
			}
			break;
		case ZVScriptTokenizer::Token::NOT:
		case ZVScriptTokenizer::Token::BANG:
			operation->operation = UnaryOpNode::OP_LOGIC_NOT;
			operation->variant_op = Variant::OP_NOT;
			operation->operand = parse_precedence(PREC_LOGIC_NOT, false);
			if (operation->operand == nullptr) {
				push_error(vformat(R"(Expected expression after "%s" operator.)", op_type == ZVScriptTokenizer::Token::NOT ? "not" : "!"));
			}
			break;
		default:
			complete_extents(operation);
			return nullptr; // Unreachable.
	}
	complete_extents(operation);

	return operation;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	// check that NOT is followed by IN by consuming it before calling parse_binary_operator which will only receive a plain IN
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);
	consume(ZVScriptTokenizer::Token::IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = ZVScriptParser::parse_binary_operator(p_previous_operand, p_can_assign);
	operation->operation = UnaryOpNode::OP_LOGIC_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	ZVScriptTokenizer::Token op = previous;
	BinaryOpNode *operation = alloc_node<BinaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	Precedence precedence = (Precedence)(get_rule(op.type)->precedence + 1);
	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence(precedence, false);
	complete_extents(operation);

	if (operation->right_operand == nullptr) {
		push_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}

	// TODO: Also for unary, ternary, and assignment.
	switch (op.type) {
		case ZVScriptTokenizer::Token::PLUS:
			operation->operation = BinaryOpNode::OP_ADDITION;
			operation->variant_op = Variant::OP_ADD;
			break;
		case ZVScriptTokenizer::Token::MINUS:
			operation->operation = BinaryOpNode::OP_SUBTRACTION;
			operation->variant_op = Variant::OP_SUBTRACT;
			break;
		case ZVScriptTokenizer::Token::STAR:
			operation->operation = BinaryOpNode::OP_MULTIPLICATION;
			operation->variant_op = Variant::OP_MULTIPLY;
			break;
		case ZVScriptTokenizer::Token::SLASH:
			operation->operation = BinaryOpNode::OP_DIVISION;
			operation->variant_op = Variant::OP_DIVIDE;
			break;
		case ZVScriptTokenizer::Token::PERCENT:
			operation->operation = BinaryOpNode::OP_MODULO;
			operation->variant_op = Variant::OP_MODULE;
			break;
		case ZVScriptTokenizer::Token::STAR_STAR:
			operation->operation = BinaryOpNode::OP_POWER;
			operation->variant_op = Variant::OP_POWER;
			break;
		case ZVScriptTokenizer::Token::LESS_LESS:
			operation->operation = BinaryOpNode::OP_BIT_LEFT_SHIFT;
			operation->variant_op = Variant::OP_SHIFT_LEFT;
			break;
		case ZVScriptTokenizer::Token::GREATER_GREATER:
			operation->operation = BinaryOpNode::OP_BIT_RIGHT_SHIFT;
			operation->variant_op = Variant::OP_SHIFT_RIGHT;
			break;
		case ZVScriptTokenizer::Token::AMPERSAND:
			operation->operation = BinaryOpNode::OP_BIT_AND;
			operation->variant_op = Variant::OP_BIT_AND;
			break;
		case ZVScriptTokenizer::Token::PIPE:
			operation->operation = BinaryOpNode::OP_BIT_OR;
			operation->variant_op = Variant::OP_BIT_OR;
			break;
		case ZVScriptTokenizer::Token::CARET:
			operation->operation = BinaryOpNode::OP_BIT_XOR;
			operation->variant_op = Variant::OP_BIT_XOR;
			break;
		case ZVScriptTokenizer::Token::AND:
		case ZVScriptTokenizer::Token::AMPERSAND_AMPERSAND:
			operation->operation = BinaryOpNode::OP_LOGIC_AND;
			operation->variant_op = Variant::OP_AND;
			break;
		case ZVScriptTokenizer::Token::OR:
		case ZVScriptTokenizer::Token::PIPE_PIPE:
			operation->operation = BinaryOpNode::OP_LOGIC_OR;
			operation->variant_op = Variant::OP_OR;
			break;
		case ZVScriptTokenizer::Token::IN:
			operation->operation = BinaryOpNode::OP_CONTENT_TEST;
			operation->variant_op = Variant::OP_IN;
			break;
		case ZVScriptTokenizer::Token::EQUAL_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_EQUAL;
			operation->variant_op = Variant::OP_EQUAL;
			break;
		case ZVScriptTokenizer::Token::BANG_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_NOT_EQUAL;
			operation->variant_op = Variant::OP_NOT_EQUAL;
			break;
		case ZVScriptTokenizer::Token::LESS:
			operation->operation = BinaryOpNode::OP_COMP_LESS;
			operation->variant_op = Variant::OP_LESS;
			break;
		case ZVScriptTokenizer::Token::LESS_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_LESS_EQUAL;
			operation->variant_op = Variant::OP_LESS_EQUAL;
			break;
		case ZVScriptTokenizer::Token::GREATER:
			operation->operation = BinaryOpNode::OP_COMP_GREATER;
			operation->variant_op = Variant::OP_GREATER;
			break;
		case ZVScriptTokenizer::Token::GREATER_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_GREATER_EQUAL;
			operation->variant_op = Variant::OP_GREATER_EQUAL;
			break;
		default:
			return nullptr; // Unreachable.
	}

	return operation;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	// Only one ternary operation exists, so no abstraction here.
	TernaryOpNode *operation = alloc_node<TernaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	operation->true_expr = p_previous_operand;
	operation->condition = parse_precedence(PREC_TERNARY, false);

	if (operation->condition == nullptr) {
		push_error(R"(Expected expression as ternary condition after "if".)");
	}

	consume(ZVScriptTokenizer::Token::ELSE, R"(Expected "else" after ternary operator condition.)");

	operation->false_expr = parse_precedence(PREC_TERNARY, false);

	if (operation->false_expr == nullptr) {
		push_error(R"(Expected expression after "else".)");
	}

	complete_extents(operation);
	return operation;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		push_error("Assignment is not allowed inside an expression.");
		return parse_expression(false); // Return the following expression.
	}
	if (p_previous_operand == nullptr) {
		return parse_expression(false); // Return the following expression.
	}

	switch (p_previous_operand->type) {
		case Node::IDENTIFIER:
		case Node::SUBSCRIPT:
			// Okay.
			break;
		default:
			push_error(R"(Only identifier, attribute access, and subscription access can be used as assignment target.)");
			return parse_expression(false); // Return the following expression.
	}

	AssignmentNode *assignment = alloc_node<AssignmentNode>();
	reset_extents(assignment, p_previous_operand);
	update_extents(assignment);

	switch (previous.type) {
		case ZVScriptTokenizer::Token::EQUAL:
			assignment->operation = AssignmentNode::OP_NONE;
			assignment->variant_op = Variant::OP_MAX;
			break;
		case ZVScriptTokenizer::Token::PLUS_EQUAL:
			assignment->operation = AssignmentNode::OP_ADDITION;
			assignment->variant_op = Variant::OP_ADD;
			break;
		case ZVScriptTokenizer::Token::MINUS_EQUAL:
			assignment->operation = AssignmentNode::OP_SUBTRACTION;
			assignment->variant_op = Variant::OP_SUBTRACT;
			break;
		case ZVScriptTokenizer::Token::STAR_EQUAL:
			assignment->operation = AssignmentNode::OP_MULTIPLICATION;
			assignment->variant_op = Variant::OP_MULTIPLY;
			break;
		case ZVScriptTokenizer::Token::STAR_STAR_EQUAL:
			assignment->operation = AssignmentNode::OP_POWER;
			assignment->variant_op = Variant::OP_POWER;
			break;
		case ZVScriptTokenizer::Token::SLASH_EQUAL:
			assignment->operation = AssignmentNode::OP_DIVISION;
			assignment->variant_op = Variant::OP_DIVIDE;
			break;
		case ZVScriptTokenizer::Token::PERCENT_EQUAL:
			assignment->operation = AssignmentNode::OP_MODULO;
			assignment->variant_op = Variant::OP_MODULE;
			break;
		case ZVScriptTokenizer::Token::LESS_LESS_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_SHIFT_LEFT;
			assignment->variant_op = Variant::OP_SHIFT_LEFT;
			break;
		case ZVScriptTokenizer::Token::GREATER_GREATER_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_SHIFT_RIGHT;
			assignment->variant_op = Variant::OP_SHIFT_RIGHT;
			break;
		case ZVScriptTokenizer::Token::AMPERSAND_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_AND;
			assignment->variant_op = Variant::OP_BIT_AND;
			break;
		case ZVScriptTokenizer::Token::PIPE_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_OR;
			assignment->variant_op = Variant::OP_BIT_OR;
			break;
		case ZVScriptTokenizer::Token::CARET_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_XOR;
			assignment->variant_op = Variant::OP_BIT_XOR;
			break;
		default:
			break; // Unreachable.
	}
	assignment->assignee = p_previous_operand;
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		push_error(R"(Expected an expression after "=".)");
	}
	complete_extents(assignment);

	return assignment;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_await(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	AwaitNode *await = alloc_node<AwaitNode>();
	ExpressionNode *element = parse_precedence(PREC_AWAIT, false);
	if (element == nullptr) {
		push_error(R"(Expected signal or coroutine after "await".)");
	}
	await->to_await = element;
	complete_extents(await);

	if (current_function) { // Might be null in a getter or setter.
		current_function->is_coroutine = true;
	}

	return await;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_array(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	ArrayNode *array = alloc_node<ArrayNode>();

	if (!check(ZVScriptTokenizer::Token::BRACKET_CLOSE)) {
		for (;;) {
			// Parse each element.
			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				push_error(R"(Expected expression as array element.)");
			} else {
				array->elements.push_back(element);
			}
			if (!match(ZVScriptTokenizer::Token::COMMA)) {
				break;
			}
			if (check(ZVScriptTokenizer::Token::BRACKET_CLOSE) || is_at_end()) {
				break; // Allow trailing comma.
			}
		}
	}
	pop_multiline();
	consume(ZVScriptTokenizer::Token::BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);

	return array;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_dictionary(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	DictionaryNode *dictionary = alloc_node<DictionaryNode>();

	bool decided_style = false;
	if (!check(ZVScriptTokenizer::Token::BRACE_CLOSE)) {
		do {
			// Key.
			ExpressionNode *key = parse_expression(false, true); // Stop on "=" so we can check for Lua table style.

			if (key == nullptr) {
				push_error(R"(Expected expression as dictionary key.)");
			}

			if (!decided_style) {
				switch (current.type) {
					case ZVScriptTokenizer::Token::COLON:
						dictionary->style = DictionaryNode::COLON_PAIRS;
						break;
					case ZVScriptTokenizer::Token::EQUAL:
						dictionary->style = DictionaryNode::LUA_TABLE;
						break;
					default:
						push_error(R"(Expected ":" or "=" after dictionary key.)");
						break;
				}
				decided_style = true;
			}

			switch (dictionary->style) {
				case DictionaryNode::LUA_TABLE:
					if (key != nullptr && key->type != Node::IDENTIFIER && key->type != Node::LITERAL) {
						push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
					}
					if (key != nullptr && key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() != Variant::STRING) {
						push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
					}
					if (!match(ZVScriptTokenizer::Token::EQUAL)) {
						if (check(ZVScriptTokenizer::Token::COLON)) {
							push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
							advance(); // Consume wrong separator anyway.
						} else {
							push_error(R"(Expected "=" after dictionary key.)");
						}
					}
					if (key != nullptr) {
						key->is_constant = true;
						if (key->type == Node::IDENTIFIER) {
							key->reduced_value = static_cast<IdentifierNode *>(key)->name;
						} else if (key->type == Node::LITERAL) {
							key->reduced_value = StringName(static_cast<LiteralNode *>(key)->value.operator String());
						}
					}
					break;
				case DictionaryNode::COLON_PAIRS:
					if (!match(ZVScriptTokenizer::Token::COLON)) {
						if (check(ZVScriptTokenizer::Token::EQUAL)) {
							push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
							advance(); // Consume wrong separator anyway.
						} else {
							push_error(R"(Expected ":" after dictionary key.)");
						}
					}
					break;
			}

			// Value.
			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				push_error(R"(Expected expression as dictionary value.)");
			}

			if (key != nullptr && value != nullptr) {
				dictionary->elements.push_back({ key, value });
			} else if (key != nullptr || value != nullptr) {
				// Keep the half that parsed, with a nil literal for the other.
				LiteralNode *dummy = alloc_recovery_node<LiteralNode>();
				dictionary->elements.push_back({ key != nullptr ? key : dummy, value != nullptr ? value : dummy });
			}
		} while (match(ZVScriptTokenizer::Token::COMMA) && !is_at_end() && !check(ZVScriptTokenizer::Token::BRACE_CLOSE));
	}
	pop_multiline();
	consume(ZVScriptTokenizer::Token::BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);

	return dictionary;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_grouping(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	ExpressionNode *grouped = parse_expression(false);
	pop_multiline();
	if (grouped == nullptr) {
		push_error(R"(Expected grouping expression.)");
	} else {
		consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	SubscriptNode *attribute = alloc_node<SubscriptNode>();
	reset_extents(attribute, p_previous_operand);
	update_extents(attribute);

	if (current.is_node_name()) {
		// Keywords are valid attribute names.
		current.type = ZVScriptTokenizer::Token::IDENTIFIER;
	}

	attribute->base = p_previous_operand;

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
		complete_extents(attribute);
		return attribute;
	}

	attribute->is_attribute = true;
	attribute->attribute = parse_identifier();

	complete_extents(attribute);
	return attribute;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	SubscriptNode *subscript = alloc_node<SubscriptNode>();
	reset_extents(subscript, p_previous_operand);
	update_extents(subscript);

	subscript->base = p_previous_operand;
	subscript->index = parse_expression(false);

	if (subscript->index == nullptr) {
		push_error(R"(Expected expression after "[".)");
	}

	pop_multiline();
	consume(ZVScriptTokenizer::Token::BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);

	return subscript;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	CastNode *cast = alloc_node<CastNode>();
	reset_extents(cast, p_previous_operand);
	update_extents(cast);

	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);

	if (cast->cast_type == nullptr) {
		push_error(R"(Expected type specifier after "as".)");
		return p_previous_operand;
	}

	return cast;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_call(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	CallNode *call = alloc_node<CallNode>();

	if (previous.type == ZVScriptTokenizer::Token::SUPER) {
		// Super call.
		call->is_super = true;
		push_multiline(true);
		if (match(ZVScriptTokenizer::Token::PARENTHESIS_OPEN)) {
			// Implicit call to the parent method of the same name.
			if (current_function == nullptr) {
				push_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			if (current_function->identifier) {
				call->function_name = current_function->identifier->name;
			} else {
				call->function_name = StringName("<anonymous>");
			}
		} else {
			consume(ZVScriptTokenizer::Token::PERIOD, R"(Expected "." or "(" after "super".)");
			if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected function name after ".".)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *identifier = parse_identifier();
			call->callee = identifier;
			if (identifier != nullptr) {
				call->function_name = identifier->name;
			}
			if (!consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected "(" after function name.)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
		}
	} else {
		reset_extents(call, p_previous_operand);
		call->callee = p_previous_operand;

		if (call->callee == nullptr) {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		} else if (call->callee->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(call->callee)->name;
		} else if (call->callee->type == Node::SUBSCRIPT) {
			SubscriptNode *attribute = static_cast<SubscriptNode *>(call->callee);
			if (attribute->is_attribute) {
				if (attribute->attribute) {
					call->function_name = attribute->attribute->name;
				}
			} else {
				// TODO: The analyzer can see if this is actually a Callable and give better error message.
				push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
			}
		} else {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	if (!check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE)) {
		// Arguments.
		do {
			if (check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE)) {
				// Allow for trailing comma.
				break;
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error(R"(Expected expression as the function argument.)");
			} else {
				call->arguments.push_back(argument);
			}
		} while (match(ZVScriptTokenizer::Token::COMMA));
	}

	pop_multiline();
	consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);

	return call;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_get_node(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	if (!current.is_node_name() && !check(ZVScriptTokenizer::Token::LITERAL) && !check(ZVScriptTokenizer::Token::SLASH) && !check(ZVScriptTokenizer::Token::PERCENT)) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}

	if (check(ZVScriptTokenizer::Token::LITERAL)) {
		if (current.literal.get_type() != Variant::STRING) {
			push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
			return nullptr;
		}
	}

	GetNodeNode *get_node = alloc_node<GetNodeNode>();

	// Store the last item in the path so the parser knows what to expect.
	// Allow allows more specific error messages.
	enum PathState {
		PATH_STATE_START,
		PATH_STATE_SLASH,
		PATH_STATE_PERCENT,
		PATH_STATE_NODE_NAME,
	} path_state = PATH_STATE_START;

	if (previous.type == ZVScriptTokenizer::Token::DOLLAR) {
		// Detect initial slash, which will be handled in the loop if it matches.
		match(ZVScriptTokenizer::Token::SLASH);
	} else {
		get_node->use_dollar = false;
	}

	do {
		if (previous.type == ZVScriptTokenizer::Token::PERCENT) {
			if (path_state != PATH_STATE_START && path_state != PATH_STATE_SLASH) {
				push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
				complete_extents(get_node);
				return nullptr;
			}

			get_node->full_path += "%";

			path_state = PATH_STATE_PERCENT;
		} else if (previous.type == ZVScriptTokenizer::Token::SLASH) {
			if (path_state != PATH_STATE_START && path_state != PATH_STATE_NODE_NAME) {
				push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}

			get_node->full_path += "/";

			path_state = PATH_STATE_SLASH;
		}

		if (match(ZVScriptTokenizer::Token::LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				String previous_token;
				switch (path_state) {
					case PATH_STATE_START:
						previous_token = "$";
						break;
					case PATH_STATE_PERCENT:
						previous_token = "%";
						break;
					case PATH_STATE_SLASH:
						previous_token = "/";
						break;
					default:
						break;
				}
				push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous_token));
				complete_extents(get_node);
				return nullptr;
			}

			get_node->full_path += previous.literal.operator String();

			path_state = PATH_STATE_NODE_NAME;
		} else if (current.is_node_name()) {
			advance();
			get_node->full_path += previous.literal.operator String();

			path_state = PATH_STATE_NODE_NAME;
		} else if (!check(ZVScriptTokenizer::Token::SLASH) && !check(ZVScriptTokenizer::Token::PERCENT)) {
			push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}
	} while (match(ZVScriptTokenizer::Token::SLASH) || match(ZVScriptTokenizer::Token::PERCENT));

	complete_extents(get_node);
	return get_node;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_preload(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	PreloadNode *preload = alloc_node<PreloadNode>();
	preload->resolved_path = "<missing path>";

	push_multiline(true);
	consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected "(" after "preload".)");

	preload->path = parse_expression(false);

	if (preload->path == nullptr) {
		push_error(R"(Expected resource path after "(".)");
	}

	pop_multiline();
	consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);

	return preload;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_lambda(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	LambdaNode *lambda = alloc_node<LambdaNode>();
	lambda->parent_function = current_function;
	lambda->parent_lambda = current_lambda;

	FunctionNode *function = alloc_node<FunctionNode>();
	function->source_lambda = lambda;

	function->is_static = current_function != nullptr ? current_function->is_static : false;

	if (match(ZVScriptTokenizer::Token::IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	const bool multiline_context = multiline_stack.size() > 0 && multiline_stack.back()->get();

	// Reset the multiline stack since we don't want the multiline mode one in the lambda body.
	push_multiline(false);
	if (multiline_context) {
		tokenizer->push_expression_indented_block();
	}

	push_multiline(true); // For the parameters.
	if (function->identifier) {
		consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected opening "(" after lambda name.)");
	} else {
		consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected opening "(" after "func".)");
	}

	FunctionNode *previous_function = current_function;
	current_function = function;

	LambdaNode *previous_lambda = current_lambda;
	current_lambda = lambda;

	SuiteNode *body = alloc_node<SuiteNode>();
	body->parent_function = current_function;
	body->parent_block = current_suite;

	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	parse_function_signature(function, body, "lambda");

	current_suite = previous_suite;

	const bool previous_in_lambda = in_lambda;
	in_lambda = true;

	// Save break/continue state.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;

	// Disallow break/continue.
	break_allowed = false;
	continue_allowed = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	pop_multiline();

	if (multiline_context) {
		// If we're in multiline mode, we want to skip the newline and indents.
		discard_layout_tokens();
		tokenizer->pop_expression_indented_block();
	}

	current_function = previous_function;
	current_lambda = previous_lambda;
	in_lambda = previous_in_lambda;
	lambda->function = function;

	// Reset break/continue state.
	break_allowed = could_break;
	continue_allowed = could_continue;

	return lambda;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	// x is not int
	// ^        ^^^ ExpressionNode, TypeNode
	// ^^^^^^^^^^^^ TypeTestNode
	// ^^^^^^^^^^^^ UnaryOpNode
	UnaryOpNode *not_node = nullptr;
	if (match(ZVScriptTokenizer::Token::NOT)) {
		not_node = alloc_node<UnaryOpNode>();
		not_node->operation = UnaryOpNode::OP_LOGIC_NOT;
		not_node->variant_op = Variant::OP_NOT;
		reset_extents(not_node, p_previous_operand);
		update_extents(not_node);
	}

	TypeTestNode *type_test = alloc_node<TypeTestNode>();
	reset_extents(type_test, p_previous_operand);
	update_extents(type_test);

	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);

	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
	}

	if (type_test->test_type == nullptr) {
		if (not_node == nullptr) {
			push_error(R"(Expected type specifier after "is".)");
		} else {
			push_error(R"(Expected type specifier after "is not".)");
		}
	}

	if (not_node != nullptr) {
		return not_node;
	}

	return type_test;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_yield(ExpressionNode * /*p_previous_operand*/, bool /*p_can_assign*/) {
	push_error(R"("yield" was removed in Zalvo 4. Use "await" instead.)");
	return nullptr;
}

ZVScriptParser::ExpressionNode *ZVScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool /*p_can_assign*/) {
	// Just for better error messages.
	ZVScriptTokenizer::Token::Type invalid = previous.type;

	switch (invalid) {
		case ZVScriptTokenizer::Token::QUESTION_MARK:
			push_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
			break;
		default:
			return nullptr; // Unreachable.
	}

	// Return the previous expression.
	return p_previous_operand;
}

ZVScriptParser::ParseRule *ZVScriptParser::get_rule(ZVScriptTokenizer::Token::Type p_token_type) {
	typedef ZVScriptTokenizer::Token T;
	static ParseRule *rules = []() {
		static ParseRule table[T::TK_MAX];
		auto set = [](T::Type p_type, ParseFunction p_prefix, ParseFunction p_infix, Precedence p_precedence) {
			table[p_type] = { p_prefix, p_infix, p_precedence };
		};
		set(T::IDENTIFIER, &ZVScriptParser::parse_identifier, nullptr, PREC_NONE);
		set(T::LITERAL, &ZVScriptParser::parse_literal, nullptr, PREC_NONE);
		// Comparison.
		for (T::Type type : { T::LESS, T::LESS_EQUAL, T::GREATER, T::GREATER_EQUAL, T::EQUAL_EQUAL, T::BANG_EQUAL }) {
			set(type, nullptr, &ZVScriptParser::parse_binary_operator, PREC_COMPARISON);
		}
		// Logical.
		set(T::AND, nullptr, &ZVScriptParser::parse_binary_operator, PREC_LOGIC_AND);
		set(T::OR, nullptr, &ZVScriptParser::parse_binary_operator, PREC_LOGIC_OR);
		set(T::NOT, &ZVScriptParser::parse_unary_operator, &ZVScriptParser::parse_binary_not_in_operator, PREC_CONTENT_TEST);
		set(T::AMPERSAND_AMPERSAND, nullptr, &ZVScriptParser::parse_binary_operator, PREC_LOGIC_AND);
		set(T::PIPE_PIPE, nullptr, &ZVScriptParser::parse_binary_operator, PREC_LOGIC_OR);
		set(T::BANG, &ZVScriptParser::parse_unary_operator, nullptr, PREC_NONE);
		// Bitwise.
		set(T::AMPERSAND, nullptr, &ZVScriptParser::parse_binary_operator, PREC_BIT_AND);
		set(T::PIPE, nullptr, &ZVScriptParser::parse_binary_operator, PREC_BIT_OR);
		set(T::TILDE, &ZVScriptParser::parse_unary_operator, nullptr, PREC_NONE);
		set(T::CARET, nullptr, &ZVScriptParser::parse_binary_operator, PREC_BIT_XOR);
		set(T::LESS_LESS, nullptr, &ZVScriptParser::parse_binary_operator, PREC_BIT_SHIFT);
		set(T::GREATER_GREATER, nullptr, &ZVScriptParser::parse_binary_operator, PREC_BIT_SHIFT);
		// Math.
		set(T::PLUS, &ZVScriptParser::parse_unary_operator, &ZVScriptParser::parse_binary_operator, PREC_ADDITION_SUBTRACTION);
		set(T::MINUS, &ZVScriptParser::parse_unary_operator, &ZVScriptParser::parse_binary_operator, PREC_ADDITION_SUBTRACTION);
		set(T::STAR, nullptr, &ZVScriptParser::parse_binary_operator, PREC_FACTOR);
		set(T::STAR_STAR, nullptr, &ZVScriptParser::parse_binary_operator, PREC_POWER);
		set(T::SLASH, nullptr, &ZVScriptParser::parse_binary_operator, PREC_FACTOR);
		set(T::PERCENT, &ZVScriptParser::parse_get_node, &ZVScriptParser::parse_binary_operator, PREC_FACTOR);
		// Assignment.
		for (T::Type type : { T::EQUAL, T::PLUS_EQUAL, T::MINUS_EQUAL, T::STAR_EQUAL, T::STAR_STAR_EQUAL, T::SLASH_EQUAL, T::PERCENT_EQUAL, T::LESS_LESS_EQUAL, T::GREATER_GREATER_EQUAL, T::AMPERSAND_EQUAL, T::PIPE_EQUAL, T::CARET_EQUAL }) {
			set(type, nullptr, &ZVScriptParser::parse_assignment, PREC_ASSIGNMENT);
		}
		// Control flow and keywords.
		set(T::IF, nullptr, &ZVScriptParser::parse_ternary_operator, PREC_TERNARY);
		set(T::AS, nullptr, &ZVScriptParser::parse_cast, PREC_CAST);
		set(T::AWAIT, &ZVScriptParser::parse_await, nullptr, PREC_NONE);
		set(T::FUNC, &ZVScriptParser::parse_lambda, nullptr, PREC_NONE);
		set(T::IN, nullptr, &ZVScriptParser::parse_binary_operator, PREC_CONTENT_TEST);
		set(T::IS, nullptr, &ZVScriptParser::parse_type_test, PREC_TYPE_TEST);
		set(T::PRELOAD, &ZVScriptParser::parse_preload, nullptr, PREC_NONE);
		set(T::SELF, &ZVScriptParser::parse_self, nullptr, PREC_NONE);
		set(T::SUPER, &ZVScriptParser::parse_call, nullptr, PREC_NONE);
		set(T::YIELD, &ZVScriptParser::parse_yield, nullptr, PREC_NONE);
		// Punctuation.
		set(T::BRACKET_OPEN, &ZVScriptParser::parse_array, &ZVScriptParser::parse_subscript, PREC_SUBSCRIPT);
		set(T::BRACE_OPEN, &ZVScriptParser::parse_dictionary, nullptr, PREC_NONE);
		set(T::PARENTHESIS_OPEN, &ZVScriptParser::parse_grouping, &ZVScriptParser::parse_call, PREC_CALL);
		set(T::PERIOD, nullptr, &ZVScriptParser::parse_attribute, PREC_ATTRIBUTE);
		set(T::DOLLAR, &ZVScriptParser::parse_get_node, nullptr, PREC_NONE);
		set(T::QUESTION_MARK, nullptr, &ZVScriptParser::parse_invalid_token, PREC_CAST);
		return table;
	}();

	return &rules[p_token_type];
}

// Data types.

ZVScriptParser::DataType &ZVScriptParser::DataType::operator=(const DataType &p_other) {
	if (this == &p_other) {
		return *this;
	}
	kind = p_other.kind;
	type_source = p_other.type_source;
	is_read_only = p_other.is_read_only;
	is_constant = p_other.is_constant;
	is_meta_type = p_other.is_meta_type;
	is_pseudo_type = p_other.is_pseudo_type;
	is_coroutine = p_other.is_coroutine;
	builtin_type = p_other.builtin_type;
	native_type = p_other.native_type;
	enum_type = p_other.enum_type;
	script_type = p_other.script_type;
	script_path = p_other.script_path;
	class_type = p_other.class_type;
	method_info = p_other.method_info;
	enum_values.clear();
	enum_values.reserve(p_other.enum_values.size());
	for (const KeyValue<StringName, int64_t> &E : p_other.enum_values) {
		enum_values.insert(E.key, E.value);
	}
	container_element_types = p_other.container_element_types;
	return *this;
}

bool ZVScriptParser::DataType::operator==(const DataType &p_other) const {
	if (type_source == UNDETECTED) {
		return true; // Can be considered equal for parsing purposes.
	}
	if (!p_other.is_hard_type() || type_source == INFERRED) {
		return true; // Same for inferred types.
	}
	if (kind != p_other.kind) {
		return false;
	}
	switch (kind) {
		case VARIANT:
			return true; // All variants are the same.
		case BUILTIN:
			return builtin_type == p_other.builtin_type;
		case NATIVE:
		case ENUM: // Enums use native_type to identify the enum and its base class.
			return native_type == p_other.native_type;
		case SCRIPT:
			return script_type == p_other.script_type;
		case CLASS:
			return class_type == p_other.class_type || class_type->fully_qualified_name == p_other.class_type->fully_qualified_name;
		case RESOLVING:
		case UNRESOLVED:
			break;
	}
	return false;
}

void ZVScriptParser::DataType::set_container_element_type(int p_index, const DataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	while (p_index >= (int)container_element_types.size()) {
		container_element_types.push_back(get_variant_type());
	}
	container_element_types[p_index] = DataType(p_type);
}

ZVScriptParser::DataType ZVScriptParser::DataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)container_element_types.size(), get_variant_type());
	return container_element_types[p_index];
}

ZVScriptParser::DataType ZVScriptParser::DataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= (int)container_element_types.size()) {
		return get_variant_type();
	}
	return container_element_types[p_index];
}

static Variant::Type packed_array_element_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			return Variant::INT;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			return Variant::FLOAT;
		case Variant::PACKED_STRING_ARRAY:
			return Variant::STRING;
		case Variant::PACKED_VECTOR2_ARRAY:
			return Variant::VECTOR2;
		case Variant::PACKED_VECTOR3_ARRAY:
			return Variant::VECTOR3;
		case Variant::PACKED_COLOR_ARRAY:
			return Variant::COLOR;
		case Variant::PACKED_VECTOR4_ARRAY:
			return Variant::VECTOR4;
		default:
			return Variant::NIL;
	}
}

bool ZVScriptParser::DataType::is_typed_container_type() const {
	return kind == BUILTIN && packed_array_element_type(builtin_type) != Variant::NIL;
}

ZVScriptParser::DataType ZVScriptParser::DataType::get_typed_container_type() const {
	DataType type;
	type.kind = BUILTIN;
	type.builtin_type = is_typed_container_type() ? packed_array_element_type(builtin_type) : Variant::NIL;
	return type;
}

static Ref<Script> _script_of(const ZVScriptParser::DataType &p_type, bool &r_failed) {
	r_failed = false;
	Ref<Script> script = p_type.script_type;
	if (script.is_null() && p_type.kind == ZVScriptParser::DataType::CLASS && ZVScriptParserRuntime::get_shallow_script != nullptr) {
		Error err = OK;
		Ref<Script> base = ZVScriptParserRuntime::get_shallow_script(p_type.script_path, err, String());
		if (err != OK) {
			r_failed = true;
			ERR_FAIL_V_MSG(script, vformat(R"(Error while getting cache for script "%s".)", p_type.script_path));
		}
		if (base.is_valid() && ZVScriptParserRuntime::find_class != nullptr && p_type.class_type != nullptr) {
			script = ZVScriptParserRuntime::find_class(base, p_type.class_type->fully_qualified_name);
		}
	}
	return script;
}

bool ZVScriptParser::DataType::can_reference(const DataType &p_other) const {
	if (p_other.is_meta_type) {
		return false;
	} else if (builtin_type != p_other.builtin_type) {
		return false;
	} else if (builtin_type != Variant::OBJECT) {
		return true;
	}

	if (native_type == StringName()) {
		return true;
	} else if (p_other.native_type == StringName()) {
		return false;
	} else if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
		return false;
	}

	bool failed = false;
	Ref<Script> script = _script_of(*this, failed);
	if (failed) {
		return false;
	}
	Ref<Script> script_other = _script_of(p_other, failed);
	if (failed) {
		return false;
	}

	if (script.is_null()) {
		return true;
	} else if (script_other.is_null()) {
		return false;
	} else if (script != script_other && !script_other->inherits_script(script)) {
		return false;
	}

	return true;
}

static String _container_element_text(const ZVScriptParser::DataType &p_type, bool p_variant_for_others) {
	switch (p_type.kind) {
		case ZVScriptParser::DataType::BUILTIN:
			return Variant::get_type_name(p_type.builtin_type);
		case ZVScriptParser::DataType::NATIVE:
			return p_type.native_type;
		case ZVScriptParser::DataType::SCRIPT:
			if (p_type.script_type.is_valid() && p_type.script_type->get_global_name() != StringName()) {
				return p_type.script_type->get_global_name();
			}
			return p_type.native_type;
		case ZVScriptParser::DataType::CLASS:
			if (p_type.class_type != nullptr && p_type.class_type->get_global_name() != StringName()) {
				return p_type.class_type->get_global_name();
			}
			return p_type.native_type;
		case ZVScriptParser::DataType::ENUM:
			return String(p_type.native_type).replace("::", ".");
		default:
			return p_variant_for_others ? "Variant" : "";
	}
}

String ZVScriptParser::DataType::to_string() const {
	switch (kind) {
		case VARIANT:
			return "Variant";
		case BUILTIN:
			if (builtin_type == Variant::NIL) {
				return "null";
			}
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				return vformat("Array[%s]", container_element_types[0].to_string());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				return vformat("Dictionary[%s, %s]", get_container_element_type_or_variant(0).to_string(), get_container_element_type_or_variant(1).to_string());
			}
			return Variant::get_type_name(builtin_type);
		case NATIVE:
			if (is_meta_type) {
				return "ZVScriptNativeClass";
			}
			return native_type.operator String();
		case CLASS:
			if (class_type->identifier != nullptr) {
				return class_type->identifier->name.operator String();
			}
			return class_type->fully_qualified_name;
		case SCRIPT: {
			if (is_meta_type) {
				return script_type.is_valid() ? script_type->get_class() : "";
			}
			String name = script_type.is_valid() ? script_type->get_name() : "";
			if (!name.is_empty()) {
				return name;
			}
			name = script_path;
			if (!name.is_empty()) {
				return name;
			}
			return native_type.operator String();
		}
		case ENUM: {
			// native_type contains either the native class defining the enum
			// or the fully qualified class name of the script defining the enum
			return String(native_type).get_file(); // Remove path, keep filename
		}
		case RESOLVING:
		case UNRESOLVED:
			return "<unresolved type>";
	}

	ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

PropertyInfo ZVScriptParser::DataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	result.usage = PROPERTY_USAGE_NONE;

	if (!is_hard_type()) {
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}

	switch (kind) {
		case BUILTIN:
			result.type = builtin_type;
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				const DataType elem_type = get_container_element_type(0);
				if (elem_type.kind >= BUILTIN && elem_type.kind <= ENUM) {
					result.hint = PROPERTY_HINT_ARRAY_TYPE;
					result.hint_string = _container_element_text(elem_type, false);
				}
			} else if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const DataType key_type = get_container_element_type_or_variant(0);
				const DataType value_type = get_container_element_type_or_variant(1);
				if ((key_type.kind == VARIANT && value_type.kind == VARIANT) || key_type.kind == RESOLVING ||
						key_type.kind == UNRESOLVED || value_type.kind == RESOLVING || value_type.kind == UNRESOLVED) {
					break;
				}
				result.hint = PROPERTY_HINT_DICTIONARY_TYPE;
				result.hint_string = _container_element_text(key_type, true) + ";" + _container_element_text(value_type, true);
			}
			break;
		case NATIVE:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "ZVScriptNativeClass";
			} else {
				result.class_name = native_type;
			}
			break;
		case SCRIPT:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = script_type.is_valid() ? script_type->get_class() : "Script";
			} else if (script_type.is_valid() && script_type->get_global_name() != StringName()) {
				result.class_name = script_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case CLASS:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "ZVScript";
			} else if (class_type != nullptr && class_type->get_global_name() != StringName()) {
				result.class_name = class_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case ENUM:
			if (is_meta_type) {
				result.type = Variant::DICTIONARY;
			} else {
				result.type = Variant::INT;
				result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				result.class_name = String(native_type).replace("::", ".");
			}
			break;
		case VARIANT:
		case RESOLVING:
		case UNRESOLVED:
			result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
	}

	return result;
}

// Class members and locals.

String ZVScriptParser::ClassNode::Member::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined member>";
		case CLASS:
			// All class-type members have an id.
			return m_class->identifier->name;
		case CONSTANT:
			return constant->identifier->name;
		case FUNCTION:
			return function->identifier->name;
		case SIGNAL:
			return signal->identifier->name;
		case VARIABLE:
			return variable->identifier->name;
		case ENUM:
			// All enum-type members have an id.
			return m_enum->identifier->name;
		case ENUM_VALUE:
			return enum_value.identifier->name;
		case GROUP:
			return annotation->export_info.name;
	}
	return "";
}

String ZVScriptParser::ClassNode::Member::get_type_name() const {
	switch (type) {
		case UNDEFINED:
			return "???";
		case CLASS:
			return "class";
		case CONSTANT:
			return "constant";
		case FUNCTION:
			return "function";
		case SIGNAL:
			return "signal";
		case VARIABLE:
			return "variable";
		case ENUM:
			return "enum";
		case ENUM_VALUE:
			return "enum value";
		case GROUP:
			return "group";
	}
	return "";
}

ZVScriptParser::DataType ZVScriptParser::ClassNode::Member::get_datatype() const {
	switch (type) {
		case CONSTANT:
			return constant->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case FUNCTION:
			return function->get_datatype();
		case CLASS:
			return m_class->get_datatype();
		case SIGNAL:
			return signal->get_datatype();
		case ENUM:
			return m_enum->get_datatype();
		case ENUM_VALUE:
			return enum_value.identifier->get_datatype();
		case UNDEFINED:
		case GROUP:
			return DataType();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

StringName ZVScriptParser::ClassNode::get_global_name() const {
	return (outer == nullptr && identifier != nullptr) ? identifier->name : StringName();
}

template <typename T>
void ZVScriptParser::ClassNode::add_member(T *p_member_node) {
	members_indices[p_member_node->identifier->name] = members.size();
	members.push_back(Member(p_member_node));
}

template void ZVScriptParser::ClassNode::add_member(ClassNode *);
template void ZVScriptParser::ClassNode::add_member(ConstantNode *);
template void ZVScriptParser::ClassNode::add_member(FunctionNode *);
template void ZVScriptParser::ClassNode::add_member(SignalNode *);
template void ZVScriptParser::ClassNode::add_member(VariableNode *);
template void ZVScriptParser::ClassNode::add_member(EnumNode *);

void ZVScriptParser::ClassNode::add_member(const EnumNode::Value &p_enum_value) {
	members_indices[p_enum_value.identifier->name] = members.size();
	members.push_back(Member(p_enum_value));
}

void ZVScriptParser::ClassNode::add_member_group(AnnotationNode *p_annotation_node) {
	// Groups have no name of their own: the count keeps theirs unique.
	const String name = vformat("@group_%d_%s", members.size(), p_annotation_node->export_info.name);
	members_indices[name] = members.size();
	members.push_back(Member(p_annotation_node));
}

ZVScriptParser::SuiteNode::Local::Local(ConstantNode *p_constant, FunctionNode *p_source_function) {
	type = CONSTANT;
	constant = p_constant;
	take_declaration(p_constant, p_constant->identifier->name, p_source_function);
}

ZVScriptParser::SuiteNode::Local::Local(VariableNode *p_variable, FunctionNode *p_source_function) {
	type = VARIABLE;
	variable = p_variable;
	take_declaration(p_variable, p_variable->identifier->name, p_source_function);
}

ZVScriptParser::SuiteNode::Local::Local(ParameterNode *p_parameter, FunctionNode *p_source_function) {
	type = PARAMETER;
	parameter = p_parameter;
	take_declaration(p_parameter, p_parameter->identifier->name, p_source_function);
}

ZVScriptParser::SuiteNode::Local::Local(IdentifierNode *p_identifier, FunctionNode *p_source_function) {
	type = FOR_VARIABLE;
	bind = p_identifier;
	take_declaration(p_identifier, p_identifier->name, p_source_function);
}

void ZVScriptParser::SuiteNode::Local::take_declaration(const Node *p_node, const StringName &p_name, FunctionNode *p_source_function) {
	name = p_name;
	source_function = p_source_function;
	start_line = p_node->start_line;
	end_line = p_node->end_line;
	start_column = p_node->start_column;
	end_column = p_node->end_column;
}

ZVScriptParser::DataType ZVScriptParser::SuiteNode::Local::get_datatype() const {
	switch (type) {
		case CONSTANT:
			return constant->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case PARAMETER:
			return parameter->get_datatype();
		case FOR_VARIABLE:
		case PATTERN_BIND:
			return bind->get_datatype();
		case UNDEFINED:
			return DataType();
	}
	return DataType();
}

String ZVScriptParser::SuiteNode::Local::get_name() const {
	switch (type) {
		case SuiteNode::Local::PARAMETER:
			return "parameter";
		case SuiteNode::Local::CONSTANT:
			return "constant";
		case SuiteNode::Local::VARIABLE:
			return "variable";
		case SuiteNode::Local::FOR_VARIABLE:
			return "for loop iterator";
		case SuiteNode::Local::PATTERN_BIND:
			return "pattern bind";
		case SuiteNode::Local::UNDEFINED:
			return "<undefined>";
	}
	return String();
}

bool ZVScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	if (locals_indices.has(p_name)) {
		return true;
	}
	if (parent_block != nullptr) {
		return parent_block->has_local(p_name);
	}
	return false;
}

const ZVScriptParser::SuiteNode::Local &ZVScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	// Walk outward without recursion: blocks may nest deeply.
	const SuiteNode *suite = this;
	while (suite != nullptr) {
		if (suite->locals_indices.has(p_name)) {
			return suite->locals[suite->locals_indices[p_name]];
		}
		if (suite->parent_block == nullptr) {
			return suite->empty;
		}
		suite = suite->parent_block;
	}
	return empty;
}

bool ZVScriptParser::PatternNode::has_bind(const StringName &p_name) {
	return binds.has(p_name);
}

ZVScriptParser::IdentifierNode *ZVScriptParser::PatternNode::get_bind(const StringName &p_name) {
	return binds[p_name];
}
