#include "zvscript_parser_test_utils.h"

using namespace zvscript_test;

namespace {

std::string errors_in_function(const char *p_body) {
	return errors_of(String::utf8((std::string("func f(p):\n") + p_body).c_str()));
}

} // namespace

TEST(ZVScriptParserStatements, StatementKindsAndLocals) {
	P parser;
	const char *source =
			"func f(p):\n"
			"\tvar a = 1\n"
			"\tconst B = 2\n"
			"\tif a:\n"
			"\t\tpass\n"
			"\telif B:\n"
			"\t\treturn\n"
			"\telse:\n"
			"\t\tbreakpoint\n"
			"\tfor i: int in range(3):\n"
			"\t\tif i: continue\n"
			"\t\tbreak\n"
			"\twhile a: a -= 1\n"
			"\tassert(a, \"message\",)\n"
			"\tmatch a:\n"
			"\t\t1, 2: pass\n"
			"\t\t[var x, ..]: print(x)\n"
			"\t\t{\"k\": var y, \"only\", ..} when y: pass\n"
			"\t\t_: pass\n"
			"\treturn a + B + p\n";
	ASSERT_EQ(parse_checked(parser, source), OK) << error_text(parser);
	const Vector<P::Node *> &body = body_of(parser);
	ASSERT_EQ(body.size(), 8);
	const P::Node::Type kinds[] = { P::Node::VARIABLE, P::Node::CONSTANT, P::Node::IF, P::Node::FOR, P::Node::WHILE, P::Node::ASSERT, P::Node::MATCH, P::Node::RETURN };
	for (int i = 0; i < body.size(); i++) {
		EXPECT_EQ(body[i]->type, kinds[i]) << i;
	}

	// "elif" nests in the false block as its only statement.
	const P::IfNode *n_if = static_cast<const P::IfNode *>(body[2]);
	ASSERT_NE(n_if->false_block, nullptr);
	ASSERT_EQ(n_if->false_block->statements.size(), 1);
	const P::IfNode *elif = static_cast<const P::IfNode *>(n_if->false_block->statements[0]);
	EXPECT_EQ(elif->type, P::Node::IF);
	EXPECT_TRUE(elif->true_block->has_return);
	EXPECT_EQ(elif->false_block->statements[0]->type, P::Node::BREAKPOINT);
	EXPECT_EQ(n_if->true_block->parent_if, n_if);

	const P::ForNode *n_for = static_cast<const P::ForNode *>(body[3]);
	EXPECT_EQ(str(n_for->variable->name), "i");
	EXPECT_EQ(type_text(n_for->datatype_specifier), "int");
	EXPECT_TRUE(n_for->loop->is_in_loop);
	EXPECT_TRUE(n_for->loop->has_continue);

	const P::AssertNode *n_assert = static_cast<const P::AssertNode *>(body[5]);
	EXPECT_EQ(expr(n_assert->message), "\"message\"");

	const P::MatchNode *n_match = static_cast<const P::MatchNode *>(body[6]);
	ASSERT_EQ(n_match->branches.size(), 4);
	EXPECT_EQ(n_match->branches[0]->patterns.size(), 2);
	EXPECT_EQ(n_match->branches[0]->patterns[0]->pattern_type, P::PatternNode::PT_LITERAL);
	const P::PatternNode *array = n_match->branches[1]->patterns[0];
	EXPECT_EQ(array->pattern_type, P::PatternNode::PT_ARRAY);
	EXPECT_TRUE(array->rest_used);
	EXPECT_TRUE(n_match->branches[1]->has_wildcard == false);
	ASSERT_TRUE(array->binds.has("x"));
	// The bind is a local of the branch block.
	const P::CallNode *print_call = static_cast<const P::CallNode *>(n_match->branches[1]->block->statements[0]);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(print_call->arguments[0])->source, P::IdentifierNode::LOCAL_BIND);
	const P::PatternNode *dictionary = n_match->branches[2]->patterns[0];
	EXPECT_EQ(dictionary->pattern_type, P::PatternNode::PT_DICTIONARY);
	ASSERT_EQ(dictionary->dictionary.size(), 3);
	EXPECT_EQ(dictionary->dictionary[1].value_pattern, nullptr);
	EXPECT_EQ(dictionary->dictionary[2].key, nullptr);
	ASSERT_NE(n_match->branches[2]->guard_body, nullptr);
	EXPECT_FALSE(n_match->branches[2]->has_wildcard);
	EXPECT_TRUE(n_match->branches[3]->has_wildcard);

	// Identifiers bind to the locals declared before them.
	const P::BinaryOpNode *sum = static_cast<const P::BinaryOpNode *>(static_cast<const P::ReturnNode *>(body[7])->return_value);
	const P::BinaryOpNode *inner = static_cast<const P::BinaryOpNode *>(sum->left_operand);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(inner->left_operand)->source, P::IdentifierNode::LOCAL_VARIABLE);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(inner->right_operand)->source, P::IdentifierNode::LOCAL_CONSTANT);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(sum->right_operand)->source, P::IdentifierNode::FUNCTION_PARAMETER);
}

TEST(ZVScriptParserStatements, SingleLineSuites) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "func f(): var x = 1; x = 2;\nfunc g(): pass\n"), OK) << error_text(parser);
	EXPECT_EQ(body_of(parser).size(), 2);
	EXPECT_EQ(errors_of("func f(): pass;\npass\n"), "");
	EXPECT_EQ(errors_of("func f(): x = 1; y = 2\n"), "");
}

TEST(ZVScriptParserStatements, ReturnFlowsUpward) {
	P parser;
	const char *source =
			"func f(x):\n"
			"\tif x:\n"
			"\t\treturn 1\n"
			"\telse:\n"
			"\t\treturn 2\n"
			"func g(x):\n"
			"\tmatch x:\n"
			"\t\t1: return 1\n"
			"\t\tvar y: return y\n"
			"func h(x):\n"
			"\tmatch x:\n"
			"\t\t1: return 1\n"
			"\t\t_ when x: return 2\n";
	ASSERT_EQ(parse_checked(parser, source), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();
	EXPECT_TRUE(root->get_member("f").function->body->has_return);
	EXPECT_TRUE(root->get_member("g").function->body->has_return);
	EXPECT_FALSE(root->get_member("h").function->body->has_return);
}

TEST(ZVScriptParserStatements, StatementErrors) {
	struct Case {
		const char *body;
		const char *errors;
	};
	const Case cases[] = {
		{ "\tbreak\n", "2:5 Cannot use \"break\" outside of a loop.\n" },
		{ "\tcontinue\n", "2:5 Cannot use \"continue\" outside of a loop.\n" },
		{ "\tvar p\n", "2:9 There is already a parameter named \"p\" declared in this scope.\n" },
		// The error leaves panic mode on until the "if" ends, whose recovery passes over the next dedent.
		{ "\tvar a\n\tif a:\n\t\tvar a\n", "4:13 There is already a variable named \"a\" declared in this scope.\n6:1 Missing unindent at the end of function declaration.\n" },
		{ "\tconst p = 1\n", "2:11 There is already a variable named \"p\" declared in this scope.\n" },
		{ "\tfor p in []: pass\n", "2:9 There is already a parameter named \"p\" declared in this scope.\n" },
		{ "\tif:\n\t\tpass\n", "2:5 Expected conditional expression after \"if\".\n" },
		{ "\tif p\n\t\tpass\n", "2:8 Expected \":\" after \"if\" condition.\n" },
		{ "\tif p:\n\tpass\n", "2:10 Expected indented block after \"if\" block.\n" },
		{ "\twhile p\n", "2:11 Expected \":\" after \"while\" condition.\n2:12 Expected indented block after \"while\" block.\n" },
		{ "\tfor in p: pass\n", "2:5 Expected loop variable name after \"for\".\n" },
		{ "\tfor i p: pass\n", "2:9 Expected \"in\" or \":\" after \"for\" variable name.\n" },
		{ "\tfor i: int p: pass\n", "2:12 Expected \"in\" after \"for\" variable type specifier.\n" },
		{ "\tfor i in: pass\n", "2:11 Expected iterable after \"in\".\n" },
		{ "\tassert()\n", "2:11 Expected expression to assert.\n" },
		{ "\tassert(p, )\n", "" },
		// Without its parenthesis the assertion reads on in multiline mode, past the line end.
		{ "\tassert p\n", "2:5 Expected \"(\" after \"assert\".\n2:12 Expected \")\" after assert expression.\n2:12 Expected end of statement after \"assert\", found \"Dedent\" instead.\n4:1 Missing unindent at the end of function declaration.\n" },
		{ "\treturn 1 2\n", "2:12 Expected end of statement after return statement, found \"Literal\" instead.\n" },
		// A tokenizer error stands at the token before it.
		{ "\t)\n", "2:1 Closing \")\" doesn't have an opening counterpart.\n2:6 Expected statement, found \"Newline\" instead.\n" },
		{ "\t+\n", "2:5 Expected expression after \"+\" operator.\n" },
		{ "\telse\n", "2:5 Expected statement, found \"else\" instead.\n" },
		{ "\tmatch p:\n\t\t1, var x: pass\n", "3:16 Cannot use a variable bind with multiple patterns.\n" },
		{ "\tmatch p:\n\t\t[1, .., 2]: pass\n", "3:17 The \"..\" pattern must be the last element in the pattern array.\n" },
		{ "\tmatch p:\n\t\t{1: ..}: pass\n", "3:13 The \"..\" pattern cannot be used as a value.\n" },
		{ "\tmatch p:\n\t\t..: pass\n", "3:9 Rest pattern can only be used inside array and dictionary patterns.\n" },
		{ "\tmatch p:\n\t\t[var x, var x]: pass\n", "3:21 Bind variable name \"x\" was already used in this pattern.\n" },
		{ "\tmatch p:\n\t\tvar p: pass\n", "3:13 There's already a parameter named \"p\" in this scope.\n3:13 No pattern found for \"match\" branch.\n" },
		{ "\tmatch p:\n\t\t1 pass\n\t\t2: pass\n", "3:9 Expected \":\" or \"when\" after \"match\" patterns.\n" },
		// Recovery after the match passes over the dedent of the function.
		{ "\tmatch p:\n\t\t1 when p pass\n", "3:16 Expected \":\" after \"match\" pattern guard.\n5:1 Missing unindent at the end of function declaration.\n" },
		{ "\tmatch p:\n\t\t: pass\n", "3:1 Expected expression for match pattern.\n3:1 No pattern found for \"match\" branch.\n" },
		{ "\tmatch p\n", "2:11 Expected \":\" after \"match\" expression.\n2:12 Expected an indented block after \"match\" statement.\n" },
		{ "\tmatch p:\n\t\t@export\n\t\t1: pass\n", "3:9 Annotation \"@export\" is not allowed in this level.\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(errors_in_function(c.body), c.errors) << c.body;
	}
	EXPECT_EQ(errors_of("func _init():\n\treturn 1\n"), "2:5 Constructor cannot return a value.\n");
}

TEST(ZVScriptParserStatements, TooManyStatementErrors) {
	std::string source = "func f():\n";
	for (int i = 0; i < 102; i++) {
		source += "\t)\n";
	}
	const std::string errors = errors_of(String::utf8(source.c_str()));
	size_t count = 0;
	for (size_t at = errors.find("Too many statement errors."); at != std::string::npos; at = errors.find("Too many statement errors.", at + 1)) {
		count++;
	}
	EXPECT_EQ(count, 1u);
}

TEST(ZVScriptParserStatements, DeepBlocksAreAnErrorNotACrash) {
	// Indented blocks grow quadratically in text: 3000 levels are far past the limit.
	std::string source = "func f():\n";
	for (int i = 1; i <= 3000; i++) {
		source += std::string(i, ' ') + "if true:\n";
	}
	source += std::string(3001, ' ') + "pass\n";
	P parser;
	EXPECT_EQ(parse_checked(parser, String::utf8(source.c_str())), ERR_PARSE_ERROR);
	EXPECT_NE(error_text(parser).find("Nesting is too deep"), std::string::npos);

	// One line of nested single-line blocks.
	std::string line = "func f():";
	for (int i = 0; i < 100000; i++) {
		line += " if true:";
	}
	line += " pass\nvar after\n";
	P line_parser;
	EXPECT_EQ(parse_checked(line_parser, String::utf8(line.c_str())), ERR_PARSE_ERROR);
	EXPECT_TRUE(line_parser.get_tree()->has_member("after"));

	// A long "elif" chain is read without recursion and still parses.
	std::string chain = "func f(x):\n\tif x == 0:\n\t\tpass\n";
	for (int i = 1; i < 5000; i++) {
		chain += "\telif x == " + std::to_string(i) + ":\n\t\tpass\n";
	}
	EXPECT_EQ(errors_of(String::utf8(chain.c_str())), "");

	// Deep inner classes and patterns.
	std::string classes;
	for (int i = 0; i < 2000; i++) {
		classes += std::string(i, '\t') + "class C" + std::to_string(i) + ":\n";
	}
	classes += std::string(2000, '\t') + "pass\n";
	P class_parser;
	EXPECT_EQ(parse_checked(class_parser, String::utf8(classes.c_str())), ERR_PARSE_ERROR);

	std::string patterns = "func f(x):\n\tmatch x:\n\t\t";
	for (int i = 0; i < 100000; i++) {
		patterns += "[";
	}
	patterns += "\n";
	P pattern_parser;
	EXPECT_EQ(parse_checked(pattern_parser, String::utf8(patterns.c_str())), ERR_PARSE_ERROR);
}

TEST(ZVScriptParserStatements, BadTextIsReportedNotFatal) {
	// Invalid UTF-8, mixed indentation, carriage returns and control characters.
	const char *sources[] = {
		"func f():\n\t\xFF\xFE = 1\n",
		"func f():\n\tpass\n    pass\n",
		"func f():\n \tpass\n",
		"func f():\r\n\tpass\r\n",
		"var x = \"\x01\x02\"\x03\n",
		"var \xE2\x80\xAE = 1\n",
	};
	for (const char *source : sources) {
		P parser;
		parse_checked(parser, String::utf8(source));
		ASSERT_NE(parser.get_tree(), nullptr);
	}
	EXPECT_EQ(errors_of("func f():\r\n\tpass\r\n"), "");
	// Reported at the line end before the line.
	EXPECT_EQ(errors_of("func f():\n\tpass\n    pass\n"), "2:9 Used space character for indentation instead of tab as used before in the file.\n");

	// A very long line.
	std::string long_line = "var x = \"" + std::string(1000000, 'a') + "\"\n";
	EXPECT_EQ(errors_of(String::utf8(long_line.c_str())), "");
}
