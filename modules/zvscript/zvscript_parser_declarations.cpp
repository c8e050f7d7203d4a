// Script files, classes and their members.

#include "zvscript_parser.h"

static bool is_group_annotation(const StringName &p_name) {
	return p_name == StringName("@export_category") || p_name == StringName("@export_group") || p_name == StringName("@export_subgroup");
}

static bool is_warning_region_annotation(const StringName &p_name) {
	return p_name == StringName("@warning_ignore_start") || p_name == StringName("@warning_ignore_restore");
}

void ZVScriptParser::move_pending_annotations_to(ClassNode *p_class) {
	for (AnnotationNode *annotation : pending_annotations) {
		p_class->annotations.push_back(annotation);
	}
	pending_annotations.clear();
}

void ZVScriptParser::parse_program() {
	root_class = alloc_node<ClassNode>();
	root_class->start_line = 1;
	root_class->end_line = 1;
	root_class->fully_qualified_name = ZVScriptParserRuntime::canonicalize_path(script_path);
	current_class = root_class;
	bool can_have_class_or_extends = true;

	while (!check(ZVScriptTokenizer::Token::TK_EOF)) {
		if (match(ZVScriptTokenizer::Token::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(SCRIPT | CLASS_LEVEL | STANDALONE);
			if (annotation != nullptr) {
				if (annotation->applies_to(CLASS)) {
					// The root class or the next inner class: not known yet.
					pending_annotations.push_back(annotation);
				} else if (annotation->applies_to(SCRIPT)) {
					move_pending_annotations_to(root_class);
					if (annotation->name == StringName("@tool") || annotation->name == StringName("@icon") || annotation->name == StringName("@static_unload")) {
						// Needed before the body: they decide how the script loads.
						annotation->apply(this, root_class, nullptr);
					} else {
						root_class->annotations.push_back(annotation);
					}
				} else if (annotation->applies_to(STANDALONE)) {
					if (previous.type != ZVScriptTokenizer::Token::NEWLINE) {
						push_error(R"(Expected newline after a standalone annotation.)");
					}
					if (is_group_annotation(annotation->name)) {
						current_class->add_member_group(annotation);
						can_have_class_or_extends = false;
						break;
					} else if (is_warning_region_annotation(annotation->name)) {
						annotation->apply(this, nullptr, nullptr);
					} else {
						push_error(R"(Unexpected standalone annotation.)");
					}
				} else {
					// A member annotation ends the header.
					pending_annotations.push_back(annotation);
					can_have_class_or_extends = false;
					break;
				}
			}
		} else if (check(ZVScriptTokenizer::Token::LITERAL) && current.literal.get_type() == Variant::STRING) {
			// Strings stand as multiline comments.
			advance();
			if (!match(ZVScriptTokenizer::Token::NEWLINE)) {
				push_error("Expected newline after comment string.");
			}
		} else {
			break;
		}
	}

	if (current.type == ZVScriptTokenizer::Token::CLASS_NAME || current.type == ZVScriptTokenizer::Token::EXTENDS) {
		// Set the root class extents to the first class-level line.
		reset_extents(root_class, current);
	}

	bool first_is_done = false;
	while (can_have_class_or_extends && !first_is_done) {
		switch (current.type) {
			case ZVScriptTokenizer::Token::CLASS_NAME:
				move_pending_annotations_to(root_class);
				advance();
				if (root_class->identifier != nullptr) {
					push_error(R"("class_name" can only be used once.)");
				} else {
					parse_class_name();
				}
				break;
			case ZVScriptTokenizer::Token::EXTENDS:
				move_pending_annotations_to(root_class);
				advance();
				if (root_class->extends_used) {
					push_error(R"("extends" can only be used once.)");
				} else {
					parse_extends();
					end_statement("superclass");
				}
				break;
			case ZVScriptTokenizer::Token::TK_EOF:
				move_pending_annotations_to(root_class);
				first_is_done = true;
				break;
			case ZVScriptTokenizer::Token::LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					advance();
					if (!match(ZVScriptTokenizer::Token::NEWLINE)) {
						push_error("Expected newline after comment string.");
					}
					break;
				}
				[[fallthrough]];
			default:
				// No tokens are allowed between script annotations and class/extends.
				first_is_done = true;
				break;
		}

		if (panic_mode) {
			synchronize();
		}
	}

	for (AnnotationNode *annotation : root_class->annotations) {
		if (annotation->name == StringName("@abstract")) {
			annotation->apply(this, root_class, nullptr);
		}
	}

	if (!parse_body) {
		// Only the header was asked for.
		complete_extents(root_class);
		return;
	}

	parse_class_body(true);
	root_class->end_line = current.end_line;
	root_class->end_column = current.end_column;
	root_class->extents_step = cursor_step;
	complete_extents(root_class);

	if (!check(ZVScriptTokenizer::Token::TK_EOF)) {
		push_error("Expected end of file.");
	}

	clear_unused_annotations();
}

void ZVScriptParser::parse_class_name() {
	if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
		current_class->identifier = parse_identifier();
		if (current_class->identifier != nullptr) {
			current_class->fully_qualified_name = String(current_class->identifier->name);
		}
	}

	if (match(ZVScriptTokenizer::Token::EXTENDS)) {
		// Allow extends on the same line.
		parse_extends();
		end_statement("superclass");
	} else {
		end_statement("class_name statement");
	}
}

void ZVScriptParser::parse_extends() {
	current_class->extends_used = true;

	if (match(ZVScriptTokenizer::Token::LITERAL)) {
		if (previous.literal.get_type() != Variant::STRING) {
			push_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)", Variant::get_type_name(previous.literal.get_type())));
		}
		current_class->extends_path = previous.literal.operator String();

		if (!match(ZVScriptTokenizer::Token::PERIOD)) {
			return;
		}
	}

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected superclass name after "extends".)")) {
		return;
	}
	current_class->extends.push_back(parse_identifier());

	while (match(ZVScriptTokenizer::Token::PERIOD)) {
		if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected superclass name after ".".)")) {
			return;
		}
		current_class->extends.push_back(parse_identifier());
	}
}

ZVScriptParser::ClassNode *ZVScriptParser::parse_class(bool /*p_is_static*/) {
	ClassNode *n_class = alloc_node<ClassNode>();

	ClassNode *previous_class = current_class;
	current_class = n_class;
	n_class->outer = previous_class;

	if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
		n_class->identifier = parse_identifier();
		if (n_class->identifier != nullptr) {
			String outer_name = n_class->outer != nullptr ? n_class->outer->fully_qualified_name : String();
			if (outer_name.is_empty()) {
				outer_name = ZVScriptParserRuntime::canonicalize_path(script_path);
			}
			n_class->fully_qualified_name = outer_name + "::" + String(n_class->identifier->name);
		}
	}

	if (match(ZVScriptTokenizer::Token::EXTENDS)) {
		parse_extends();
	}

	consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after class declaration.)");

	const bool multiline = match(ZVScriptTokenizer::Token::NEWLINE);

	if (multiline && !consume(ZVScriptTokenizer::Token::INDENT, R"(Expected indented block after class declaration.)")) {
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (match(ZVScriptTokenizer::Token::EXTENDS)) {
		if (n_class->extends_used) {
			push_error(R"(Cannot use "extends" more than once in the same class.)");
		}
		parse_extends();
		end_statement("superclass");
	}

	parse_class_body(multiline);
	complete_extents(n_class);

	if (multiline) {
		consume(ZVScriptTokenizer::Token::DEDENT, R"(Missing unindent at the end of the class body.)");
	}

	current_class = previous_class;
	return n_class;
}

template <typename T>
void ZVScriptParser::parse_class_member(T *(ZVScriptParser::*p_parse_function)(bool), TargetKind p_target, const String &p_member_kind, bool p_is_static) {
	advance();

	// Take the pending annotations that fit this member, most recent first.
	List<AnnotationNode *> annotations;
	while (!pending_annotations.is_empty()) {
		AnnotationNode *last_annotation = pending_annotations.back()->get();
		if (last_annotation->applies_to(p_target)) {
			annotations.push_front(last_annotation);
			pending_annotations.pop_back();
		} else {
			push_error(vformat(R"(Annotation "%s" cannot be applied to a %s.)", last_annotation->name, p_member_kind));
			clear_unused_annotations();
		}
	}

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}

	for (AnnotationNode *annotation : annotations) {
		member->annotations.push_back(annotation);
	}

	if (member->identifier != nullptr) {
		if (!String(member->identifier->name).is_empty()) { // Enums may be unnamed.
			if (current_class->members_indices.has(member->identifier->name)) {
				push_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", p_member_kind.capitalize(), member->identifier->name, current_class->get_member(member->identifier->name).get_type_name()), member->identifier);
			} else {
				current_class->add_member(member);
			}
		} else {
			current_class->add_member(member);
		}
	}
}

void ZVScriptParser::parse_class_body(bool p_is_multiline) {
	if (!enter_nesting()) {
		skip_nested_block();
		return;
	}

	bool class_end = false;
	bool next_is_static = false;
	while (!class_end && !is_at_end()) {
		const ZVScriptTokenizer::Token token = current;
		switch (token.type) {
			case ZVScriptTokenizer::Token::VAR:
				parse_class_member(&ZVScriptParser::parse_variable, VARIABLE, "variable", next_is_static);
				if (next_is_static) {
					current_class->has_static_data = true;
				}
				break;
			case ZVScriptTokenizer::Token::CONST:
				parse_class_member(&ZVScriptParser::parse_constant, CONSTANT, "constant");
				break;
			case ZVScriptTokenizer::Token::SIGNAL:
				parse_class_member(&ZVScriptParser::parse_signal, SIGNAL, "signal");
				break;
			case ZVScriptTokenizer::Token::FUNC:
				parse_class_member(&ZVScriptParser::parse_function, FUNCTION, "function", next_is_static);
				break;
			case ZVScriptTokenizer::Token::CLASS:
				parse_class_member(&ZVScriptParser::parse_class, CLASS, "class");
				break;
			case ZVScriptTokenizer::Token::ENUM:
				parse_class_member(&ZVScriptParser::parse_enum, NONE, "enum");
				break;
			case ZVScriptTokenizer::Token::STATIC: {
				advance();
				next_is_static = true;
				if (!check(ZVScriptTokenizer::Token::FUNC) && !check(ZVScriptTokenizer::Token::VAR)) {
					push_error(R"(Expected "func" or "var" after "static".)");
				}
			} break;
			case ZVScriptTokenizer::Token::ANNOTATION: {
				advance();

				AnnotationNode *annotation = parse_annotation(CLASS_LEVEL | STANDALONE);
				if (annotation != nullptr) {
					if (annotation->applies_to(STANDALONE)) {
						if (previous.type != ZVScriptTokenizer::Token::NEWLINE) {
							push_error(R"(Expected newline after a standalone annotation.)");
						}
						if (is_group_annotation(annotation->name)) {
							current_class->add_member_group(annotation);
						} else if (is_warning_region_annotation(annotation->name)) {
							annotation->apply(this, nullptr, nullptr);
						} else {
							push_error(R"(Unexpected standalone annotation.)");
						}
					} else {
						pending_annotations.push_back(annotation);
					}
				}
				break;
			}
			case ZVScriptTokenizer::Token::PASS:
				advance();
				end_statement(R"("pass")");
				break;
			case ZVScriptTokenizer::Token::DEDENT:
				class_end = true;
				break;
			case ZVScriptTokenizer::Token::LITERAL:
				if (current.literal.get_type() == Variant::STRING) {
					// Allow strings in class body as multiline comments.
					advance();
					if (!match(ZVScriptTokenizer::Token::NEWLINE)) {
						push_error("Expected newline after comment string.");
					}
					break;
				}
				[[fallthrough]];
			default: {
				// Display a better error message for keywords of earlier versions of the language.
				static const char *removed_keywords[][2] = {
					{ "export", R"(The "export" keyword was removed in Zalvo 4. Use an export annotation ("@export", "@export_range", etc.) instead.)" },
					{ "tool", R"(The "tool" keyword was removed in Zalvo 4. Use the "@tool" annotation instead.)" },
					{ "onready", R"(The "onready" keyword was removed in Zalvo 4. Use the "@onready" annotation instead.)" },
					{ "remote", R"(The "remote" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "any_peer" instead.)" },
					{ "remotesync", R"(The "remotesync" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "any_peer" and "call_local" instead.)" },
					{ "puppet", R"(The "puppet" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "authority" instead.)" },
					{ "puppetsync", R"(The "puppetsync" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "authority" and "call_local" instead.)" },
					{ "master", R"(The "master" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "any_peer" and perform a check inside the function instead.)" },
					{ "mastersync", R"(The "mastersync" keyword was removed in Zalvo 4. Use the "@rpc" annotation with "any_peer" and "call_local", and perform a check inside the function instead.)" },
				};
				advance();
				const String text = previous.literal.operator String();
				bool removed = false;
				for (const auto &entry : removed_keywords) {
					if (text == entry[0]) {
						push_error(entry[1]);
						removed = true;
						break;
					}
				}
				if (!removed) {
					push_error(vformat(R"(Unexpected %s in class body.)", previous.get_quoted_name()));
				}
				break;
			}
		}
		if (token.type != ZVScriptTokenizer::Token::STATIC) {
			next_is_static = false;
		}
		if (panic_mode) {
			synchronize();
		}
		if (!p_is_multiline) {
			class_end = true;
		}
	}

	exit_nesting();
}

ZVScriptParser::VariableNode *ZVScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

ZVScriptParser::VariableNode *ZVScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = alloc_node<VariableNode>();

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}

	variable->identifier = parse_identifier();
	if (variable->identifier != nullptr) {
		variable->export_info.name = variable->identifier->name;
	}
	variable->is_static = p_is_static;

	if (match(ZVScriptTokenizer::Token::COLON)) {
		if (check(ZVScriptTokenizer::Token::NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			} else {
				push_error(R"(Expected type after ":")");
				complete_extents(variable);
				return nullptr;
			}
		} else if (check(ZVScriptTokenizer::Token::EQUAL)) {
			// Infer type.
			variable->infer_datatype = true;
		} else {
			if (p_allow_property && check(ZVScriptTokenizer::Token::IDENTIFIER)) {
				// Check if get or set.
				const String name = current.literal.operator String();
				if (name == "get" || name == "set") {
					return parse_property(variable, false);
				}
			}

			// Parse type.
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(ZVScriptTokenizer::Token::EQUAL)) {
		// Initializer.
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			push_error(R"(Expected expression for variable initial value after "=".)");
		}
		variable->assignments++;
	}

	if (p_allow_property && match(ZVScriptTokenizer::Token::COLON)) {
		if (match(ZVScriptTokenizer::Token::NEWLINE)) {
			return parse_property(variable, true);
		} else {
			return parse_property(variable, false);
		}
	}

	complete_extents(variable);
	end_statement("variable declaration");

	return variable;
}

ZVScriptParser::VariableNode *ZVScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent) {
		if (!consume(ZVScriptTokenizer::Token::INDENT, R"(Expected indented block for property after ":".)")) {
			complete_extents(p_variable);
			return nullptr;
		}
	}

	VariableNode *property = p_variable;

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	IdentifierNode *function = parse_identifier();

	if (check(ZVScriptTokenizer::Token::EQUAL)) {
		p_variable->style = VariableNode::SETGET;
	} else {
		p_variable->style = VariableNode::INLINE;
		if (!p_need_indent) {
			push_error("Property with inline code must go to an indented block.");
		}
	}

	bool getter_used = false;
	bool setter_used = false;

	// Run with a loop because order doesn't matter.
	for (int i = 0; i < 2; i++) {
		const StringName accessor = function != nullptr ? function->name : StringName();
		if (accessor == StringName("set")) {
			if (setter_used) {
				push_error(R"(Properties can only have one setter.)");
			} else {
				parse_property_setter(property);
				setter_used = true;
			}
		} else if (accessor == StringName("get")) {
			if (getter_used) {
				push_error(R"(Properties can only have one getter.)");
			} else {
				parse_property_getter(property);
				getter_used = true;
			}
		} else {
			push_error(R"(Expected "get" or "set" for property declaration.)");
		}

		if (i == 0 && p_variable->style == VariableNode::SETGET) {
			if (match(ZVScriptTokenizer::Token::COMMA)) {
				// Consume potential newline.
				if (match(ZVScriptTokenizer::Token::NEWLINE)) {
					if (!p_need_indent) {
						push_error(R"(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)");
					}
				}
			} else {
				break;
			}
		}

		if (!match(ZVScriptTokenizer::Token::IDENTIFIER)) {
			break;
		}
		function = parse_identifier();
	}

	complete_extents(p_variable);

	if (p_variable->style == VariableNode::SETGET) {
		end_statement("property declaration");
	}

	if (p_need_indent) {
		consume(ZVScriptTokenizer::Token::DEDENT, R"(Expected end of indented block for property.)");
	}
	return property;
}

void ZVScriptParser::parse_property_setter(VariableNode *p_variable) {
	switch (p_variable->style) {
		case VariableNode::INLINE: {
			FunctionNode *function = alloc_node<FunctionNode>();
			IdentifierNode *identifier = alloc_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_setter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected "(" after "set".)");

			ParameterNode *parameter = alloc_node<ParameterNode>();
			if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected parameter name after "(".)")) {
				reset_extents(parameter, previous);
				p_variable->setter_parameter = parse_identifier();
				parameter->identifier = p_variable->setter_parameter;
				function->parameters_indices[parameter->identifier->name] = 0;
				function->parameters.push_back(parameter);
			}
			complete_extents(parameter);

			consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
			consume(ZVScriptTokenizer::Token::COLON, R"*(Expected ":" after ")".)*");

			FunctionNode *previous_function = current_function;
			current_function = function;
			if (p_variable->setter_parameter != nullptr) {
				SuiteNode *body = alloc_node<SuiteNode>();
				body->add_local(parameter, function);
				function->body = parse_suite("setter declaration", body);
				p_variable->setter = function;
			}
			current_function = previous_function;
			complete_extents(function);
			break;
		}
		case VariableNode::SETGET:
			consume(ZVScriptTokenizer::Token::EQUAL, R"(Expected "=" after "set")");
			if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected setter function name after "=".)")) {
				p_variable->setter_pointer = parse_identifier();
			}
			break;
		case VariableNode::NONE:
			break; // Unreachable.
	}
}

void ZVScriptParser::parse_property_getter(VariableNode *p_variable) {
	switch (p_variable->style) {
		case VariableNode::INLINE: {
			FunctionNode *function = alloc_node<FunctionNode>();

			if (match(ZVScriptTokenizer::Token::PARENTHESIS_OPEN)) {
				consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
				consume(ZVScriptTokenizer::Token::COLON, R"*(Expected ":" after "get()".)*");
			} else {
				consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" or "(" after "get".)");
			}

			IdentifierNode *identifier = alloc_node<IdentifierNode>();
			complete_extents(identifier);
			identifier->name = "@" + String(p_variable->identifier->name) + "_getter";
			function->identifier = identifier;
			function->is_static = p_variable->is_static;

			FunctionNode *previous_function = current_function;
			current_function = function;

			SuiteNode *body = alloc_node<SuiteNode>();
			function->body = parse_suite("getter declaration", body);
			p_variable->getter = function;

			current_function = previous_function;
			complete_extents(function);
			break;
		}
		case VariableNode::SETGET:
			consume(ZVScriptTokenizer::Token::EQUAL, R"(Expected "=" after "get")");
			if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected getter function name after "=".)")) {
				p_variable->getter_pointer = parse_identifier();
			}
			break;
		case VariableNode::NONE:
			break; // Unreachable.
	}
}

ZVScriptParser::ConstantNode *ZVScriptParser::parse_constant(bool /*p_is_static*/) {
	ConstantNode *constant = alloc_node<ConstantNode>();

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}

	constant->identifier = parse_identifier();

	if (match(ZVScriptTokenizer::Token::COLON)) {
		if (check(ZVScriptTokenizer::Token::EQUAL)) {
			// Infer type.
			constant->infer_datatype = true;
		} else {
			// Parse type.
			constant->datatype_specifier = parse_type();
		}
	}

	if (consume(ZVScriptTokenizer::Token::EQUAL, R"(Expected initializer after constant name.)")) {
		// Initializer.
		constant->initializer = parse_expression(false);

		if (constant->initializer == nullptr) {
			push_error(R"(Expected initializer expression for constant.)");
			complete_extents(constant);
			return nullptr;
		}
	} else {
		complete_extents(constant);
		return nullptr;
	}

	complete_extents(constant);
	end_statement("constant declaration");

	return constant;
}

ZVScriptParser::ParameterNode *ZVScriptParser::parse_parameter() {
	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected parameter name.)")) {
		return nullptr;
	}

	ParameterNode *parameter = alloc_node<ParameterNode>();
	parameter->identifier = parse_identifier();

	if (match(ZVScriptTokenizer::Token::COLON)) {
		if (check(ZVScriptTokenizer::Token::EQUAL)) {
			// Infer type.
			parameter->infer_datatype = true;
		} else {
			// Parse type.
			parameter->datatype_specifier = parse_type();
		}
	}

	if (match(ZVScriptTokenizer::Token::EQUAL)) {
		// Default value.
		parameter->initializer = parse_expression(false);
	}

	complete_extents(parameter);
	return parameter;
}

ZVScriptParser::SignalNode *ZVScriptParser::parse_signal(bool /*p_is_static*/) {
	SignalNode *signal = alloc_node<SignalNode>();

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}

	signal->identifier = parse_identifier();

	if (check(ZVScriptTokenizer::Token::PARENTHESIS_OPEN)) {
		push_multiline(true);
		advance();
		do {
			if (check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE)) {
				// Allow for trailing comma.
				break;
			}

			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				push_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				push_error(R"(Signal parameters cannot have a default value.)");
			}
			if (signal->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", parameter->identifier->name));
			} else {
				signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
		} while (match(ZVScriptTokenizer::Token::COMMA) && !is_at_end());

		pop_multiline();
		consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}

	complete_extents(signal);
	end_statement("signal declaration");

	return signal;
}

ZVScriptParser::EnumNode *ZVScriptParser::parse_enum(bool /*p_is_static*/) {
	EnumNode *enum_node = alloc_node<EnumNode>();
	bool named = false;

	if (match(ZVScriptTokenizer::Token::IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}

	push_multiline(true);
	consume(ZVScriptTokenizer::Token::BRACE_OPEN, vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));

	HashMap<StringName, int> elements;

	do {
		if (check(ZVScriptTokenizer::Token::BRACE_CLOSE)) {
			break; // Allow trailing comma.
		}
		if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected identifier for enum key.)")) {
			const ZVScriptTokenizer::Token name_token = previous;
			EnumNode::Value item;
			IdentifierNode *identifier = parse_identifier();
			if (identifier == nullptr) {
				continue;
			}
			item.identifier = identifier;
			item.parent_enum = enum_node;
			item.line = name_token.start_line;
			item.start_column = name_token.start_column;
			item.end_column = name_token.end_column;

			if (elements.has(item.identifier->name)) {
				push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", item.identifier->name, elements[item.identifier->name]), item.identifier);
			} else if (!named) {
				if (current_class->members_indices.has(item.identifier->name)) {
					push_error(vformat(R"(Name "%s" is already used as a class %s.)", item.identifier->name, current_class->get_member(item.identifier->name).get_type_name()), item.identifier);
				}
			}

			if (!elements.has(item.identifier->name)) {
				elements[item.identifier->name] = item.line;
			}

			if (match(ZVScriptTokenizer::Token::EQUAL)) {
				ExpressionNode *value = parse_expression(false);
				if (value == nullptr) {
					push_error(R"(Expected expression value after "=".)");
				}
				item.custom_value = value;
			}

			item.index = enum_node->values.size();
			enum_node->values.push_back(item);
			if (!named) {
				// Add as member of current class.
				current_class->add_member(item);
			}
		}
	} while (match(ZVScriptTokenizer::Token::COMMA));

	pop_multiline();
	consume(ZVScriptTokenizer::Token::BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");

	return enum_node;
}

bool ZVScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	if (!check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE) && !is_at_end()) {
		bool default_used = false;
		do {
			bool is_rest = false;
			if (match(ZVScriptTokenizer::Token::PERIOD_PERIOD_PERIOD)) {
				is_rest = true;
			}

			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}

			if (p_function->is_vararg()) {
				push_error("Cannot have parameters after the rest parameter.");
				continue;
			}

			if (parameter->initializer != nullptr) {
				if (is_rest) {
					push_error("The rest parameter cannot have a default value.");
					continue;
				}
				default_used = true;
			} else {
				if (default_used && !is_rest) {
					push_error("Cannot have mandatory parameters after optional parameters.");
					continue;
				}
			}

			if (p_function->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", parameter->identifier->name, p_type));
			} else if (is_rest) {
				p_function->rest_parameter = parameter;
				p_body->add_local(parameter, current_function);
			} else {
				p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
				p_function->parameters.push_back(parameter);
				p_body->add_local(parameter, current_function);
			}
		} while (match(ZVScriptTokenizer::Token::COMMA) && !check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE));
	}

	pop_multiline();
	consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));

	if (match(ZVScriptTokenizer::Token::FORWARD_ARROW)) {
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			push_error(R"(Expected return type or "void" after "->".)");
		}
	}

	if (p_function->source_lambda == nullptr && p_function->identifier != nullptr && p_function->identifier->name == StringName("_static_init")) {
		if (!p_function->is_static) {
			push_error(R"(Static constructor must be declared static.)");
		}
		if (p_function->parameters.size() != 0 || p_function->is_vararg()) {
			push_error(R"(Static constructor cannot have parameters.)");
		}
		current_class->has_static_data = true;
	}

	// TODO: Improve token consumption so it synchronizes to a statement boundary. This way we can get into the function body with unrecognized tokens.
	if (p_type == "lambda") {
		return consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after lambda declaration.)");
	}
	// The colon may not be present in the case of abstract functions.
	return match(ZVScriptTokenizer::Token::COLON);
}

ZVScriptParser::FunctionNode *ZVScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = alloc_node<FunctionNode>();
	function->is_static = p_is_static;

	if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}

	FunctionNode *previous_function = current_function;
	current_function = function;

	function->identifier = parse_identifier();

	SuiteNode *body = alloc_node<SuiteNode>();

	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	push_multiline(true);
	consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");

	const bool has_body = parse_function_signature(function, body, "function");

	current_suite = previous_suite;

	if (has_body) {
		function->body = parse_suite("function declaration", body);
	} else {
		// A function without body: "@abstract" and the analyzer decide what it means.
		end_statement("bodyless function declaration");
		reset_extents(body, current);
		complete_extents(body);
		function->body = body;
	}

	current_function = previous_function;
	complete_extents(function);
	return function;
}

ZVScriptParser::TypeNode *ZVScriptParser::parse_type(bool p_allow_void) {
	TypeNode *type = alloc_node<TypeNode>();
	if (!match(ZVScriptTokenizer::Token::IDENTIFIER)) {
		if (match(ZVScriptTokenizer::Token::VOID)) {
			if (p_allow_void) {
				complete_extents(type);
				TypeNode *void_type = type;
				return void_type;
			} else {
				push_error(R"("void" is only allowed for a function return type.)");
			}
		}
		// Leave error message to the caller who knows the context.
		complete_extents(type);
		return nullptr;
	}

	IdentifierNode *type_element = parse_identifier();

	type->type_chain.push_back(type_element);

	if (match(ZVScriptTokenizer::Token::BRACKET_OPEN)) {
		// Typed collection (like Array[int]).
		if (!enter_nesting()) {
			complete_extents(type);
			return nullptr;
		}
		bool first_pass = true;
		do {
			TypeNode *container_type = parse_type(false); // Don't allow void for element type.
			if (container_type == nullptr) {
				push_error(vformat(R"(Expected type for collection after "%s".)", first_pass ? "[" : ","));
				complete_extents(type);
				type = nullptr;
				break;
			} else if (container_type->container_types.size() > 0) {
				push_error("Nested typed collections are not supported.");
			} else {
				type->container_types.append(container_type);
			}
			first_pass = false;
		} while (match(ZVScriptTokenizer::Token::COMMA));
		exit_nesting();
		consume(ZVScriptTokenizer::Token::BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		if (type != nullptr) {
			complete_extents(type);
		}
		return type;
	}

	while (match(ZVScriptTokenizer::Token::PERIOD)) {
		if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected inner type name after ".".)")) {
			type_element = parse_identifier();
			type->type_chain.push_back(type_element);
		}
	}

	complete_extents(type);
	return type;
}

String ZVScriptParser::annotation_type_message(const StringName &p_annotation, const Vector<Variant::Type> &p_expected_types, const DataType &p_provided_type) {
	Vector<String> names;
	for (Variant::Type type : p_expected_types) {
		const String name = Variant::get_type_name(type);
		names.push_back(name);
		names.push_back("Array[" + name + "]");
		switch (type) {
			case Variant::INT:
				names.push_back("PackedByteArray");
				names.push_back("PackedInt32Array");
				names.push_back("PackedInt64Array");
				break;
			case Variant::FLOAT:
				names.push_back("PackedFloat32Array");
				names.push_back("PackedFloat64Array");
				break;
			case Variant::STRING:
				names.push_back("PackedStringArray");
				break;
			case Variant::VECTOR2:
				names.push_back("PackedVector2Array");
				break;
			case Variant::VECTOR3:
				names.push_back("PackedVector3Array");
				break;
			case Variant::VECTOR4:
				names.push_back("PackedVector4Array");
				break;
			case Variant::COLOR:
				names.push_back("PackedColorArray");
				break;
			default:
				break;
		}
	}

	String list;
	for (int i = 0; i < names.size(); i++) {
		if (i > 0) {
			if (names.size() == 2) {
				list += " or ";
			} else if (i == names.size() - 1) {
				list += ", or ";
			} else {
				list += ", ";
			}
		}
		list += "\"" + names[i] + "\"";
	}

	return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation, list, p_provided_type.to_string());
}
