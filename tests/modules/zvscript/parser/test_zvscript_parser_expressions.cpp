#include "zvscript_parser_test_utils.h"

using namespace zvscript_test;

namespace {

// The tree of one expression statement inside a function.
std::string tree_of(const char *p_expression, std::string *r_errors = nullptr) {
	P parser;
	parse_checked(parser, String::utf8((std::string("func f(a, b, x, y):\n\t") + p_expression + "\n").c_str()));
	if (r_errors != nullptr) {
		*r_errors = error_text(parser);
	} else {
		EXPECT_EQ(error_text(parser), "") << p_expression;
	}
	const Vector<P::Node *> &body = body_of(parser);
	if (body.is_empty()) {
		return "<empty>";
	}
	return expr(body[0]);
}

} // namespace

TEST(ZVScriptParserExpressions, PrecedenceAndAssociativity) {
	struct Case {
		const char *source;
		const char *tree;
	};
	const Case cases[] = {
		{ "2 ** 3 ** 2", "(** (** 2 3) 2)" },
		{ "-x ** 2", "(- (** x 2))" },
		{ "not a == b", "(not (== a b))" },
		{ "a + b is int", "(+ a (is b int))" },
		{ "a + b as int", "(as (+ a b) int)" },
		{ "a - b - x", "(- (- a b) x)" },
		{ "a + b * x", "(+ a (* b x))" },
		{ "a or b and x", "(or a (and b x))" },
		{ "a || b && !x", "(or a (and b (not x)))" },
		{ "a | b ^ x & y", "(| a (^ b (& x y)))" },
		{ "a << 1 + 2", "(<< a (+ 1 2))" },
		{ "a in b == x", "(in a (== b x))" },
		{ "a not in b", "(not (in a b))" },
		{ "a if b else x if y else 0", "(if b a (if y x 0))" },
		{ "x is not Node", "(not (is x Node))" },
		{ "~a + -b", "(+ (~ a) (- b))" },
		{ "x = y + 1", "(= x (+ y 1))" },
		{ "x.y[0] += 2", "(+= ([] (. x y) 0) 2)" },
		{ "x **= 2", "(**= x 2)" },
		{ "a.b.c(1, 2)", "(call c 1 2)" },
		{ "f(1, 2,)", "(call f 1 2)" },
		{ "(a + b) * x", "(* (+ a b) x)" },
		{ "[1, 2,]", "[1 2]" },
		{ "{a = 1,}", "{= a=>1}" },
		{ "{\"k\": 1, 2: b}", "{: \"k\"=>1 2=>b}" },
		{ "PI * match", "(* PI match)" },
		{ "x.if", "(. x if)" },
		{ "await f()", "(await (call f))" },
		{ "preload(\"res://a.zv\")", "(preload \"res://a.zv\")" },
		{ "$A/B", "$<A/B>" },
		{ "$\"A/B\"", "$<A/B>" },
		{ "%Unique", "%<%Unique>" },
		{ "$A/%B", "$<A/%B>" },
		{ "$/root", "$</root>" },
		{ "self.a", "(. self a)" },
		{ "super.f(1)", "(call super f 1)" },
		{ "super(1)", "(call super f 1)" },
		{ "x as Array[int]", "(as x Array[int])" },
		{ "x is Dictionary[String, int]", "(is x Dictionary[String, int])" },
		{ "x is Outer.Inner", "(is x Outer.Inner)" },
		{ "[\n\t1,\n\t\t2\n]", "[1 2]" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(tree_of(c.source), c.tree) << c.source;
	}
}

TEST(ZVScriptParserExpressions, OperatorCodes) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "func f(a, b):\n\ta != b\n\t-a\n\ta ^= b\n"), OK);
	const Vector<P::Node *> &body = body_of(parser);
	const P::BinaryOpNode *binary = static_cast<const P::BinaryOpNode *>(body[0]);
	EXPECT_EQ(binary->operation, P::BinaryOpNode::OP_COMP_NOT_EQUAL);
	EXPECT_EQ(binary->variant_op, Variant::OP_NOT_EQUAL);
	const P::UnaryOpNode *unary = static_cast<const P::UnaryOpNode *>(body[1]);
	EXPECT_EQ(unary->operation, P::UnaryOpNode::OP_NEGATIVE);
	EXPECT_EQ(unary->variant_op, Variant::OP_NEGATE);
	const P::AssignmentNode *assignment = static_cast<const P::AssignmentNode *>(body[2]);
	EXPECT_EQ(assignment->operation, P::AssignmentNode::OP_BIT_XOR);
	EXPECT_EQ(assignment->variant_op, Variant::OP_BIT_XOR);
	// Parameters bind the identifiers that use them.
	const P::IdentifierNode *a = static_cast<const P::IdentifierNode *>(binary->left_operand);
	EXPECT_EQ(a->source, P::IdentifierNode::FUNCTION_PARAMETER);
	ASSERT_NE(a->source_node, nullptr);
	EXPECT_EQ(a->source_node->type, P::Node::PARAMETER);
	EXPECT_EQ(static_cast<const P::ParameterNode *>(a->source_node)->usages, 3);
}

TEST(ZVScriptParserExpressions, ErrorsAndRecovery) {
	struct Case {
		const char *source;
		const char *tree;
		const char *errors;
	};
	// Lines count from the function header: the expression stands on line 2, from column 5.
	const Case cases[] = {
		{ "x = y = 1", "(= x 1)", "2:11 Assignment is not allowed inside an expression.\n" },
		{ "f() = 1", "1", "2:9 Only identifier, attribute access, and subscription access can be used as assignment target.\n" },
		{ "a not b", "(not <none>)", "2:7 Expected \"in\" after \"not\" in content-test operator.\n" },
		{ "x as", "x", "2:7 Expected type specifier after \"as\".\n" },
		{ "x is not", "(not (is x <none>))", "2:10 Expected type specifier after \"is not\".\n" },
		{ "x is", "(is x <none>)", "2:7 Expected type specifier after \"is\".\n" },
		{ "x + ", "(+ x <none>)", "2:7 Expected expression after \"+\" operator.\n" },
		{ "-", "(- <none>)", "2:5 Expected expression after \"-\" operator.\n" },
		{ "not", "(not <none>)", "2:5 Expected expression after \"not\" operator.\n" },
		{ "a ? b : x", "a", "2:7 Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\".\n2:7 Expected end of statement after expression, found \"Identifier\" instead.\n" },
		{ "a if b", "(if b a <none>)", "2:10 Expected \"else\" after ternary operator condition.\n2:10 Expected expression after \"else\".\n" },
		{ "x[]", "([] x <none>)", "2:6 Expected expression after \"[\".\n" },
		{ "x.", "([] x <none>)", "2:6 Expected identifier after \".\" for attribute access.\n" },
		{ "(1 + 2)(3)", "(call  3)", "2:12 Cannot call on an expression. Use \".call()\" if it's a Callable.\n" },
		{ "$1", "<empty>", "2:5 Expected node path as string or identifier after \"$\".\n2:6 Expected statement, found \"Literal\" instead.\n" },
		{ "$A%B", "<empty>", "2:7 \"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\")\n2:8 Expected statement, found \"Identifier\" instead.\n" },
		{ "{a = 1, b: 2}", "{= a=>1 b=>2}", "2:13 Expected \"=\" after dictionary key. Mixing dictionary styles is not allowed.\n" },
		{ "{1 = 2}", "{= 1=>2}", "2:6 Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\").\n" },
		{ "{a: }", "{: a=><null>}", "2:7 Expected expression as dictionary value.\n" },
		{ "[1, , 2]", "[1 2]", "2:7 Expected expression as array element.\n" },
		{ "f(1, ,)", "(call f 1)", "2:8 Expected expression as the function argument.\n" },
		{ "yield(x)", "<empty>", "2:5 \"yield\" was removed in Zalvo 4. Use \"await\" instead.\n2:10 Expected statement, found \"(\" instead.\n" },
		{ "await", "(await <none>)", "2:5 Expected signal or coroutine after \"await\".\n" },
		{ "preload()", "(preload <none>)", "2:12 Expected resource path after \"(\".\n" },
		{ "()", "<empty>", "2:5 Expected grouping expression.\n2:6 Expected statement, found \")\" instead.\n" },
		{ "super.(1)", "<empty>", "2:10 Expected function name after \".\".\n2:11 Expected statement, found \"(\" instead.\n" },
	};
	for (const Case &c : cases) {
		std::string errors;
		EXPECT_EQ(tree_of(c.source, &errors), c.tree) << c.source;
		EXPECT_EQ(errors, c.errors) << c.source;
	}
}

TEST(ZVScriptParserExpressions, SelfAndSuperOutsideTheirPlace) {
	EXPECT_EQ(errors_of("static func f():\n\tself\n"), "2:5 Cannot use \"self\" inside a static function.\n");
	EXPECT_EQ(errors_of("var x = super()\n"), "1:14 Cannot use implicit \"super\" call outside of a function.\n1:14 Expected expression for variable initial value after \"=\".\n1:14 Expected end of statement after variable declaration, found \")\" instead.\n");
}

TEST(ZVScriptParserExpressions, Lambdas) {
	P parser;
	const char *source =
			"func f():\n"
			"\tvar g = func(a, b): return a + b\n"
			"\tcall(func():\n"
			"\t\tpass\n"
			"\t\tpass\n"
			"\t, 2)\n"
			"\tvar h = func named(): return 1\n"
			"\tcall(func(): return, 3)\n";
	ASSERT_EQ(parse_checked(parser, source), OK) << error_text(parser);
	const Vector<P::Node *> &body = body_of(parser);
	ASSERT_EQ(body.size(), 4);
	EXPECT_EQ(expr(static_cast<P::VariableNode *>(body[0])->initializer), "(lambda 2 1)");
	EXPECT_EQ(expr(body[1]), "(call call (lambda 0 2) 2)");
	const P::LambdaNode *named = static_cast<const P::LambdaNode *>(static_cast<P::VariableNode *>(body[2])->initializer);
	EXPECT_EQ(str(named->function->identifier->name), "named");
	EXPECT_EQ(named->function->source_lambda, named);
	EXPECT_EQ(expr(body[3]), "(call call (lambda 0 1) 3)");
	const P::LambdaNode *bare = static_cast<const P::LambdaNode *>(static_cast<const P::CallNode *>(body[3])->arguments[0]);
	EXPECT_EQ(static_cast<const P::ReturnNode *>(bare->function->body->statements[0])->return_value, nullptr);

	// "break" does not cross into a lambda, even inside a loop.
	EXPECT_EQ(errors_of("func f():\n\twhile true:\n\t\tvar g = func(): break\n"), "3:25 Cannot use \"break\" outside of a loop.\n");
	// An "await" makes its function a coroutine.
	P coroutine;
	ASSERT_EQ(parse_checked(coroutine, "func f():\n\tawait g()\nfunc h():\n\tg()\n"), OK);
	EXPECT_TRUE(coroutine.get_tree()->members[0].function->is_coroutine);
	EXPECT_FALSE(coroutine.get_tree()->members[1].function->is_coroutine);
}

TEST(ZVScriptParserExpressions, DeepNestingIsAnErrorNotACrash) {
	for (const char *open_close : { "()", "[]", "{}" }) {
		std::string source = "var x = ";
		for (int i = 0; i < 100000; i++) {
			source += open_close[0];
		}
		source += "1";
		for (int i = 0; i < 100000; i++) {
			source += open_close[1];
		}
		source += "\n";
		P parser;
		EXPECT_EQ(parse_checked(parser, String::utf8(source.c_str())), ERR_PARSE_ERROR);
		EXPECT_NE(error_text(parser).find("Nesting is too deep: at most 256 levels of expressions, blocks and patterns are allowed."), std::string::npos) << open_close;
	}

	std::string signs = "var x = ";
	for (int i = 0; i < 100000; i++) {
		signs += "- not ~";
	}
	signs += "1\n";
	P parser;
	EXPECT_EQ(parse_checked(parser, String::utf8(signs.c_str())), ERR_PARSE_ERROR);

	// Nesting within the limit parses.
	std::string fine = "var x = ";
	for (int i = 0; i < 100; i++) {
		fine += "(";
	}
	fine += "1";
	for (int i = 0; i < 100; i++) {
		fine += ")";
	}
	EXPECT_EQ(errors_of(String::utf8(fine.c_str())), "");

	// A very long flat expression is no nesting at all.
	std::string wide = "var x = 1";
	for (int i = 0; i < 100000; i++) {
		wide += " + 1";
	}
	EXPECT_EQ(errors_of(String::utf8(wide.c_str())), "");
}

TEST(ZVScriptParserExpressions, Extents) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "func f(a, b):\n\tvar c = a + (b *\n\t\t2)\n\treturn c\n"), OK) << error_text(parser);
	const P::FunctionNode *function = parser.get_tree()->members[0].function;
	EXPECT_EQ(function->start_line, 1);
	EXPECT_EQ(function->end_line, 4);
	const P::VariableNode *variable = static_cast<const P::VariableNode *>(function->body->statements[0]);
	EXPECT_EQ(variable->start_line, 2);
	EXPECT_EQ(variable->end_line, 3);
	const P::BinaryOpNode *sum = static_cast<const P::BinaryOpNode *>(variable->initializer);
	EXPECT_EQ(sum->start_line, 2);
	EXPECT_EQ(sum->start_column, 13);
	EXPECT_EQ(sum->end_line, 3);
	EXPECT_EQ(sum->end_column, 11);
	const P::IdentifierNode *a = static_cast<const P::IdentifierNode *>(sum->left_operand);
	EXPECT_EQ(a->start_column, 13);
	EXPECT_EQ(a->end_column, 14);
	// The class ends at the end-of-file token, past the final line end.
	EXPECT_EQ(parser.get_tree()->end_line, 6);
}
