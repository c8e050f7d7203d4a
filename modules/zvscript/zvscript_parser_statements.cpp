// Blocks, statements and match patterns.

#include "zvscript_parser.h"

#include "core/templates/local_vector.h"

ZVScriptParser::SuiteNode *ZVScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	SuiteNode *suite = p_suite != nullptr ? p_suite : alloc_node<SuiteNode>();
	suite->parent_block = current_suite;
	suite->parent_function = current_function;
	current_suite = suite;

	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		// Do not reset to false if true is set before calling parse_suite().
		suite->is_in_loop = true;
	}

	bool multiline = false;

	if (match(ZVScriptTokenizer::Token::NEWLINE)) {
		multiline = true;
	}

	if (multiline) {
		if (!consume(ZVScriptTokenizer::Token::INDENT, vformat(R"(Expected indented block after %s.)", p_context))) {
			current_suite = suite->parent_block;
			complete_extents(suite);
			return suite;
		}
	}
	reset_extents(suite, current);

	if (!enter_nesting()) {
		// Too deep to descend: pass over the block, keeping its end for the checks below.
		if (multiline) {
			skip_nested_block();
		} else {
			while (!is_at_end() && !check(ZVScriptTokenizer::Token::NEWLINE)) {
				advance();
			}
		}
	} else {
		int error_count = 0;

		do {
			if (is_at_end() || (!multiline && previous.type == ZVScriptTokenizer::Token::SEMICOLON && check(ZVScriptTokenizer::Token::NEWLINE))) {
				break;
			}
			Node *statement = parse_statement();
			if (statement == nullptr) {
				if (error_count++ > 100) {
					push_error("Too many statement errors.", suite);
					break;
				}
				continue;
			}
			suite->statements.push_back(statement);

			// Register locals.
			switch (statement->type) {
				case Node::VARIABLE: {
					VariableNode *variable = static_cast<VariableNode *>(statement);
					const SuiteNode::Local &local = current_suite->get_local(variable->identifier->name);
					if (local.type != SuiteNode::Local::UNDEFINED) {
						push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), variable->identifier->name), variable->identifier);
					}
					current_suite->add_local(variable, current_function);
					break;
				}
				case Node::CONSTANT: {
					ConstantNode *constant = static_cast<ConstantNode *>(statement);
					const SuiteNode::Local &local = current_suite->get_local(constant->identifier->name);
					if (local.type != SuiteNode::Local::UNDEFINED) {
						String name;
						if (local.type == SuiteNode::Local::CONSTANT) {
							name = "constant";
						} else {
							name = "variable";
						}
						push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", name, constant->identifier->name), constant->identifier);
					}
					current_suite->add_local(constant, current_function);
					break;
				}
				default:
					break;
			}

		} while ((multiline || previous.type == ZVScriptTokenizer::Token::SEMICOLON) && !check(ZVScriptTokenizer::Token::DEDENT) && !lambda_end_pending && !is_at_end());

		exit_nesting();
	}

	complete_extents(suite);

	if (multiline) {
		if (!lambda_end_pending) {
			consume(ZVScriptTokenizer::Token::DEDENT, vformat(R"(Missing unindent at the end of %s.)", p_context));
		} else {
			match(ZVScriptTokenizer::Token::DEDENT);
		}
	} else if (previous.type == ZVScriptTokenizer::Token::SEMICOLON) {
		consume(ZVScriptTokenizer::Token::NEWLINE, vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
	}

	if (p_for_lambda) {
		lambda_end_pending = true;
	}

	current_suite = suite->parent_block;
	return suite;
}

ZVScriptParser::Node *ZVScriptParser::parse_statement() {
	Node *result = nullptr;

	List<AnnotationNode *> annotations;
	if (current.type != ZVScriptTokenizer::Token::ANNOTATION) {
		while (!pending_annotations.is_empty()) {
			AnnotationNode *last_annotation = pending_annotations.back()->get();
			if (last_annotation->applies_to(STATEMENT)) {
				annotations.push_front(last_annotation);
				pending_annotations.pop_back();
			} else {
				push_error(vformat(R"(Annotation "%s" cannot be applied to a statement.)", last_annotation->name));
				clear_unused_annotations();
			}
		}
	}

	switch (current.type) {
		case ZVScriptTokenizer::Token::PASS:
			advance();
			result = alloc_node<PassNode>();
			complete_extents(result);
			end_statement(R"("pass")");
			break;
		case ZVScriptTokenizer::Token::VAR:
			advance();
			result = parse_variable(false, false);
			break;
		case ZVScriptTokenizer::Token::CONST:
			advance();
			result = parse_constant(false);
			break;
		case ZVScriptTokenizer::Token::IF:
			advance();
			result = parse_if();
			break;
		case ZVScriptTokenizer::Token::FOR:
			advance();
			result = parse_for();
			break;
		case ZVScriptTokenizer::Token::WHILE:
			advance();
			result = parse_while();
			break;
		case ZVScriptTokenizer::Token::MATCH:
			advance();
			result = parse_match();
			break;
		case ZVScriptTokenizer::Token::BREAK:
			advance();
			result = parse_break();
			break;
		case ZVScriptTokenizer::Token::CONTINUE:
			advance();
			result = parse_continue();
			break;
		case ZVScriptTokenizer::Token::RETURN: {
			advance();
			ReturnNode *n_return = alloc_node<ReturnNode>();
			if (!is_statement_end()) {
				if (current_function != nullptr && current_function->identifier != nullptr && (current_function->identifier->name == StringName("_init") || current_function->identifier->name == StringName("_static_init"))) {
					push_error(R"(Constructor cannot return a value.)");
				}
				n_return->return_value = parse_expression(false);
			} else if (in_lambda && !is_statement_end_token()) {
				// This might not be the statement end in a lambda; a value that does not parse is no value.
				n_return->return_value = parse_expression(false);
			}
			complete_extents(n_return);
			result = n_return;

			current_suite->has_return = true;

			end_statement("return statement");
			break;
		}
		case ZVScriptTokenizer::Token::BREAKPOINT:
			advance();
			result = alloc_node<BreakpointNode>();
			complete_extents(result);
			end_statement(R"("breakpoint")");
			break;
		case ZVScriptTokenizer::Token::ASSERT:
			advance();
			result = parse_assert();
			break;
		case ZVScriptTokenizer::Token::ANNOTATION: {
			advance();
			AnnotationNode *annotation = parse_annotation(STATEMENT | STANDALONE);
			if (annotation != nullptr) {
				if (annotation->applies_to(STANDALONE)) {
					if (previous.type != ZVScriptTokenizer::Token::NEWLINE) {
						push_error(R"(Expected newline after a standalone annotation.)");
					}
					if (annotation->name == StringName("@warning_ignore_start") || annotation->name == StringName("@warning_ignore_restore")) {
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
		default: {
			// Expression statement.
			ExpressionNode *expression = parse_expression(true); // Allow assignment here.
			if (expression == nullptr) {
				if (in_lambda) {
					// This may continue the expression that holds the lambda.
					lambda_end_pending = true;
				} else {
					advance();
					push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
				}
			} else {
				end_statement("expression");
			}
			result = expression;
			break;
		}
	}

	if (result != nullptr) {
		for (AnnotationNode *annotation : annotations) {
			result->annotations.push_back(annotation);
		}
	}

	if (panic_mode) {
		synchronize();
	}

	return result;
}

ZVScriptParser::AssertNode *ZVScriptParser::parse_assert() {
	AssertNode *assert = alloc_node<AssertNode>();

	push_multiline(true);
	consume(ZVScriptTokenizer::Token::PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");

	assert->condition = parse_expression(false);
	if (assert->condition == nullptr) {
		push_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(assert);
		return nullptr;
	}

	if (match(ZVScriptTokenizer::Token::COMMA) && !check(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE)) {
		assert->message = parse_expression(false);
		if (assert->message == nullptr) {
			push_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(assert);
			return nullptr;
		}
		match(ZVScriptTokenizer::Token::COMMA);
	}

	pop_multiline();
	consume(ZVScriptTokenizer::Token::PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");

	complete_extents(assert);
	end_statement(R"("assert")");

	return assert;
}

ZVScriptParser::BreakNode *ZVScriptParser::parse_break() {
	if (!break_allowed) {
		push_error(R"(Cannot use "break" outside of a loop.)");
	}
	BreakNode *break_node = alloc_node<BreakNode>();
	complete_extents(break_node);
	end_statement(R"("break")");
	return break_node;
}

ZVScriptParser::ContinueNode *ZVScriptParser::parse_continue() {
	if (!continue_allowed) {
		push_error(R"(Cannot use "continue" outside of a loop.)");
	}
	current_suite->has_continue = true;
	ContinueNode *cont = alloc_node<ContinueNode>();
	complete_extents(cont);
	end_statement(R"("continue")");
	return cont;
}

ZVScriptParser::ForNode *ZVScriptParser::parse_for() {
	ForNode *n_for = alloc_node<ForNode>();

	if (consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}

	if (match(ZVScriptTokenizer::Token::COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			push_error(R"(Expected type specifier after ":".)");
		}
	}

	if (n_for->datatype_specifier == nullptr) {
		consume(ZVScriptTokenizer::Token::IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		consume(ZVScriptTokenizer::Token::IN, R"(Expected "in" after "for" variable type specifier.)");
	}

	n_for->list = parse_expression(false);

	if (!n_for->list) {
		push_error(R"(Expected iterable after "in".)");
	}

	consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after "for" condition.)");

	// Save break/continue state.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;

	// Allow break/continue.
	break_allowed = true;
	continue_allowed = true;

	// Save list of variables if there's any.
	SuiteNode *suite = alloc_node<SuiteNode>();
	if (n_for->variable) {
		const SuiteNode::Local &local = current_suite->get_local(n_for->variable->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), n_for->variable->name), n_for->variable);
		}
		suite->add_local(SuiteNode::Local(n_for->variable, current_function));
	}
	suite->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", suite);
	complete_extents(n_for);

	// Reset break/continue state.
	break_allowed = could_break;
	continue_allowed = could_continue;

	return n_for;
}

ZVScriptParser::IfNode *ZVScriptParser::parse_if(const String &p_token) {
	// An "elif" chain nests each "if" in the false block of the one before. It is read in a
	// loop, not by recursion, so that long chains cannot exhaust the stack.
	struct Level {
		IfNode *node = nullptr;
		SuiteNode *else_block = nullptr;
		SuiteNode *previous_suite = nullptr;
	};
	LocalVector<Level> chain;

	IfNode *n_if = alloc_node<IfNode>();
	String token = p_token;

	for (;;) {
		n_if->condition = parse_expression(false);
		if (n_if->condition == nullptr) {
			push_error(vformat(R"(Expected conditional expression after "%s".)", token));
		}

		consume(ZVScriptTokenizer::Token::COLON, vformat(R"(Expected ":" after "%s" condition.)", token));

		n_if->true_block = parse_suite(vformat(R"("%s" block)", token));
		n_if->true_block->parent_if = n_if;

		if (n_if->true_block->has_continue) {
			current_suite->has_continue = true;
		}

		if (match(ZVScriptTokenizer::Token::ELIF)) {
			SuiteNode *else_block = alloc_node<SuiteNode>();
			else_block->parent_function = current_function;
			else_block->parent_block = current_suite;

			chain.push_back({ n_if, else_block, current_suite });
			current_suite = else_block;

			IfNode *elif = alloc_node<IfNode>();
			else_block->statements.push_back(elif);
			n_if->false_block = else_block;
			n_if = elif;
			token = "elif";
			continue;
		}
		if (match(ZVScriptTokenizer::Token::ELSE)) {
			consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after "else".)");
			n_if->false_block = parse_suite(R"("else" block)");
		}
		break;
	}

	// Close the chain from the innermost "elif" outward.
	for (;;) {
		complete_extents(n_if);

		if (n_if->false_block != nullptr && n_if->false_block->has_return && n_if->true_block->has_return) {
			current_suite->has_return = true;
		}
		if (n_if->false_block != nullptr && n_if->false_block->has_continue) {
			current_suite->has_continue = true;
		}

		if (chain.is_empty()) {
			break;
		}
		const Level level = chain[chain.size() - 1];
		chain.resize(chain.size() - 1);
		complete_extents(level.else_block);
		current_suite = level.previous_suite;
		n_if = level.node;
	}

	return n_if;
}

ZVScriptParser::MatchNode *ZVScriptParser::parse_match() {
	MatchNode *match_node = alloc_node<MatchNode>();

	match_node->test = parse_expression(false);
	if (match_node->test == nullptr) {
		push_error(R"(Expected expression to test after "match".)");
	}

	consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after "match" expression.)");
	consume(ZVScriptTokenizer::Token::NEWLINE, R"(Expected a newline after "match" statement.)");

	if (!consume(ZVScriptTokenizer::Token::INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(match_node);
		return match_node;
	}

	bool all_have_return = true;
	bool have_wildcard = false;

	List<AnnotationNode *> match_branch_annotation_stack;

	while (!check(ZVScriptTokenizer::Token::DEDENT) && !is_at_end()) {
		if (match(ZVScriptTokenizer::Token::PASS)) {
			consume(ZVScriptTokenizer::Token::NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}

		if (match(ZVScriptTokenizer::Token::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name != StringName("@warning_ignore")) {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
				continue;
			}
			match_branch_annotation_stack.push_back(annotation);
			continue;
		}

		MatchBranchNode *branch = parse_match_branch();
		if (branch == nullptr) {
			advance();
			continue;
		}

		for (AnnotationNode *annotation : match_branch_annotation_stack) {
			branch->annotations.push_back(annotation);
		}
		match_branch_annotation_stack.clear();

		have_wildcard = have_wildcard || branch->has_wildcard;
		all_have_return = all_have_return && branch->block->has_return;
		match_node->branches.push_back(branch);
	}
	complete_extents(match_node);

	consume(ZVScriptTokenizer::Token::DEDENT, R"(Expected an indented block after "match" statement.)");

	if (all_have_return && have_wildcard) {
		current_suite->has_return = true;
	}

	for (const AnnotationNode *annotation : match_branch_annotation_stack) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	match_branch_annotation_stack.clear();

	return match_node;
}

ZVScriptParser::MatchBranchNode *ZVScriptParser::parse_match_branch() {
	MatchBranchNode *branch = alloc_node<MatchBranchNode>();
	reset_extents(branch, current);

	bool has_bind = false;

	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			continue;
		}
		if (pattern->binds.size() > 0) {
			has_bind = true;
		}
		if (branch->patterns.size() > 0 && has_bind) {
			push_error(R"(Cannot use a variable bind with multiple patterns.)");
		}
		if (pattern->pattern_type == PatternNode::PT_REST) {
			push_error(R"(Rest pattern can only be used inside array and dictionary patterns.)");
		} else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		}
		branch->patterns.push_back(pattern);
	} while (match(ZVScriptTokenizer::Token::COMMA));

	if (branch->patterns.is_empty()) {
		push_error(R"(No pattern found for "match" branch.)");
	}

	bool has_guard = false;
	if (match(ZVScriptTokenizer::Token::WHEN)) {
		// The guard sees the binds of the pattern, in a block of its own.
		SuiteNode *guard_block = alloc_node<SuiteNode>();
		if (branch->patterns.size() > 0) {
			for (const KeyValue<StringName, IdentifierNode *> &E : branch->patterns[0]->binds) {
				SuiteNode::Local local(E.value, current_function);
				local.type = SuiteNode::Local::PATTERN_BIND;
				guard_block->add_local(local);
			}
		}

		SuiteNode *parent_block = current_suite;
		guard_block->parent_block = parent_block;
		current_suite = guard_block;

		ExpressionNode *guard = parse_expression(false);
		if (guard == nullptr) {
			push_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			guard_block->statements.push_back(guard);
		}
		current_suite = parent_block;
		complete_extents(guard_block);

		branch->guard_body = guard_block;
		has_guard = true;
		branch->has_wildcard = false; // A guarded wildcard may still fail.
	}

	if (!consume(ZVScriptTokenizer::Token::COLON, vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"))) {
		branch->block = alloc_recovery_node<SuiteNode>();
		branch->block->parent_block = current_suite;
		branch->block->parent_function = current_function;
		branch->block->is_in_loop = current_suite->is_in_loop;
		complete_extents(branch);
		// Skip the rest of the line: the next one is read as a new branch.
		while (current.type != ZVScriptTokenizer::Token::NEWLINE && !is_at_end()) {
			advance();
		}
		if (!is_at_end()) {
			advance();
		}
		return branch;
	}

	SuiteNode *suite = alloc_node<SuiteNode>();
	if (branch->patterns.size() > 0) {
		for (const KeyValue<StringName, IdentifierNode *> &E : branch->patterns[0]->binds) {
			SuiteNode::Local local(E.value, current_function);
			local.type = SuiteNode::Local::PATTERN_BIND;
			suite->add_local(local);
		}
	}

	branch->block = parse_suite("match pattern block", suite);
	complete_extents(branch);

	return branch;
}

ZVScriptParser::PatternNode *ZVScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	if (!enter_nesting()) {
		return nullptr;
	}

	PatternNode *pattern = alloc_node<PatternNode>();
	reset_extents(pattern, current);

	switch (current.type) {
		case ZVScriptTokenizer::Token::VAR: {
			// Bind.
			advance();
			if (!consume(ZVScriptTokenizer::Token::IDENTIFIER, R"(Expected bind name after "var".)")) {
				complete_extents(pattern);
				exit_nesting();
				return nullptr;
			}
			pattern->pattern_type = PatternNode::PT_BIND;
			pattern->bind = parse_identifier();

			PatternNode *bind_root = p_root_pattern == nullptr ? pattern : p_root_pattern;

			if (p_root_pattern != nullptr) {
				if (p_root_pattern->has_bind(pattern->bind->name)) {
					push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", pattern->bind->name));
					complete_extents(pattern);
					exit_nesting();
					return nullptr;
				}
			}

			if (current_suite->has_local(pattern->bind->name)) {
				push_error(vformat(R"(There's already a %s named "%s" in this scope.)", current_suite->get_local(pattern->bind->name).get_name(), pattern->bind->name));
				complete_extents(pattern);
				exit_nesting();
				return nullptr;
			}

			bind_root->binds[pattern->bind->name] = pattern->bind;

		} break;
		case ZVScriptTokenizer::Token::UNDERSCORE:
			// Wildcard.
			advance();
			pattern->pattern_type = PatternNode::PT_WILDCARD;
			break;
		case ZVScriptTokenizer::Token::PERIOD_PERIOD:
			// Rest.
			advance();
			pattern->pattern_type = PatternNode::PT_REST;
			break;
		case ZVScriptTokenizer::Token::BRACKET_OPEN: {
			// Array.
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_ARRAY;
			do {
				if (is_at_end() || check(ZVScriptTokenizer::Token::BRACKET_CLOSE)) {
					break;
				}
				PatternNode *sub_pattern = parse_match_pattern(p_root_pattern != nullptr ? p_root_pattern : pattern);
				if (!sub_pattern) {
					continue;
				}
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern array.)");
				} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
					pattern->rest_used = true;
				}
				pattern->array.push_back(sub_pattern);
			} while (match(ZVScriptTokenizer::Token::COMMA));
			consume(ZVScriptTokenizer::Token::BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
			pop_multiline();
			break;
		}
		case ZVScriptTokenizer::Token::BRACE_OPEN: {
			// Dictionary.
			push_multiline(true);
			advance();
			pattern->pattern_type = PatternNode::PT_DICTIONARY;
			do {
				if (check(ZVScriptTokenizer::Token::BRACE_CLOSE) || is_at_end()) {
					break;
				}
				if (match(ZVScriptTokenizer::Token::PERIOD_PERIOD)) {
					// Rest.
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode *sub_pattern = alloc_node<PatternNode>();
						complete_extents(sub_pattern);
						sub_pattern->pattern_type = PatternNode::PT_REST;
						pattern->dictionary.push_back({ nullptr, sub_pattern });
						pattern->rest_used = true;
					}
				} else {
					ExpressionNode *key = parse_expression(false);
					if (key == nullptr) {
						push_error(R"(Expected expression as key for dictionary pattern.)");
					}
					if (match(ZVScriptTokenizer::Token::COLON)) {
						// Value pattern.
						PatternNode *sub_pattern = parse_match_pattern(p_root_pattern != nullptr ? p_root_pattern : pattern);
						if (!sub_pattern) {
							continue;
						}
						if (pattern->rest_used) {
							push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
						} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
							push_error(R"(The ".." pattern cannot be used as a value.)");
						} else {
							pattern->dictionary.push_back({ key, sub_pattern });
						}
					} else {
						// Key match only.
						pattern->dictionary.push_back({ key, nullptr });
					}
				}
			} while (match(ZVScriptTokenizer::Token::COMMA));
			consume(ZVScriptTokenizer::Token::BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
			pop_multiline();
			break;
		}
		default: {
			// Expression.
			ExpressionNode *expression = parse_expression(false);
			if (expression == nullptr) {
				push_error(R"(Expected expression for match pattern.)");
				complete_extents(pattern);
				exit_nesting();
				return nullptr;
			}
			if (expression->type == Node::LITERAL) {
				pattern->pattern_type = PatternNode::PT_LITERAL;
			} else {
				pattern->pattern_type = PatternNode::PT_EXPRESSION;
			}
			pattern->expression = expression;
			break;
		}
	}
	complete_extents(pattern);

	exit_nesting();
	return pattern;
}

ZVScriptParser::WhileNode *ZVScriptParser::parse_while() {
	WhileNode *n_while = alloc_node<WhileNode>();

	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		push_error(R"(Expected conditional expression after "while".)");
	}

	consume(ZVScriptTokenizer::Token::COLON, R"(Expected ":" after "while" condition.)");

	// Save break/continue state.
	const bool could_break = break_allowed;
	const bool could_continue = continue_allowed;

	// Allow break/continue.
	break_allowed = true;
	continue_allowed = true;

	SuiteNode *suite = alloc_node<SuiteNode>();
	suite->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", suite);

	complete_extents(n_while);

	// Reset break/continue state.
	break_allowed = could_break;
	continue_allowed = could_continue;

	return n_while;
}
