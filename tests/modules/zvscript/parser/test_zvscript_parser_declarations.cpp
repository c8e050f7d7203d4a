#include "zvscript_parser_test_utils.h"

using namespace zvscript_test;

TEST(ZVScriptParserDeclarations, EmptyAndCommentOnlyScripts) {
	for (const char *source : { "", "\n\n", "# a comment\n\n   # another\n", "# no final line break" }) {
		P parser;
		EXPECT_EQ(parse_checked(parser, source), OK) << source;
		ASSERT_NE(parser.get_tree(), nullptr);
		EXPECT_TRUE(parser.get_tree()->members.is_empty());
		EXPECT_EQ(parser.get_tree()->start_line, 1);
	}
}

TEST(ZVScriptParserDeclarations, LeadingTokenizerErrors) {
	// Before the first real token nothing was consumed: the errors stand at 0:0.
	EXPECT_EQ(errors_of(")\n]\nvar x\n"), "0:0 Closing \")\" doesn't have an opening counterpart.\n0:0 Closing \"]\" doesn't have an opening counterpart.\n");
	P parser;
	parse_checked(parser, ")\nvar x\n");
	EXPECT_TRUE(parser.get_tree()->has_member("x"));
}

TEST(ZVScriptParserDeclarations, Header) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "@tool\nclass_name A extends B.Inner\n"), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();
	EXPECT_TRUE(parser.is_tool());
	EXPECT_EQ(str(root->identifier->name), "A");
	EXPECT_EQ(str(root->fully_qualified_name), "A");
	ASSERT_EQ(root->extends.size(), 2);
	EXPECT_EQ(str(root->extends[0]->name), "B");
	EXPECT_EQ(str(root->extends[1]->name), "Inner");

	P path_parser;
	ASSERT_EQ(parse_checked(path_parser, "extends \"res://base.zv\".Inner\n", "res://dir/../x.zvc"), OK);
	EXPECT_EQ(str(path_parser.get_tree()->extends_path), "res://base.zv");
	EXPECT_EQ(path_parser.get_tree()->extends.size(), 1);
	// The tokenized form is named by its source path.
	EXPECT_EQ(str(path_parser.get_tree()->fully_qualified_name), "res://x.zv");

	struct Case {
		const char *source;
		const char *errors;
	};
	const Case cases[] = {
		{ "class_name A\nclass_name B\n", "2:1 \"class_name\" can only be used once.\n" },
		{ "extends A\nextends B\n", "2:1 \"extends\" can only be used once.\n" },
		{ "extends 1\n", "1:9 Only strings or identifiers can be used after \"extends\", found \"int\" instead.\n" },
		{ "extends\n", "1:1 Expected superclass name after \"extends\".\n" },
		{ "extends A.\n", "1:10 Expected superclass name after \".\".\n" },
		{ "class_name A B\n", "1:12 Expected end of statement after class_name statement, found \"Identifier\" instead.\n" },
		// Recovery skips the rest of the line.
		{ "\"doc\" x\n", "1:1 Expected newline after comment string.\n" },
		// A member annotation ends the header.
		{ "@export var x: int\nclass_name A\n", "2:1 Unexpected \"class_name\" in class body.\n" },
		{ "extends Node\n@tool\n", "2:1 Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\".\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(errors_of(c.source), c.errors) << c.source;
	}
}

TEST(ZVScriptParserDeclarations, Members) {
	P parser;
	const char *source =
			"extends Node\n"
			"signal hit(amount: int, source)\n"
			"signal done\n"
			"const SPEED: float = 2.0\n"
			"const INFERRED := 3\n"
			"enum Named { A, B = 2, C, }\n"
			"enum { X, Y }\n"
			"var plain\n"
			"var typed: Array[int] = []\n"
			"var inferred := 1\n"
			"static var counter = 0\n"
			"static func make(a: int, b := 2, ...rest) -> void:\n"
			"\tpass\n"
			"func bodyless(x)\n"
			"class Inner extends Object:\n"
			"\tvar inner_value\n"
			"\tclass Deeper:\n"
			"\t\tpass\n";
	ASSERT_EQ(parse_checked(parser, source), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();
	const char *names[] = { "hit", "done", "SPEED", "INFERRED", "Named", "X", "Y", "plain", "typed", "inferred", "counter", "make", "bodyless", "Inner" };
	ASSERT_EQ(root->members.size(), (int)std::size(names));
	for (int i = 0; i < root->members.size(); i++) {
		EXPECT_EQ(str(root->members[i].get_name()), names[i]);
	}
	EXPECT_EQ(str(root->get_member("X").get_type_name()), "enum value");
	EXPECT_EQ(root->get_member("Y").enum_value.index, 1);
	EXPECT_TRUE(root->has_static_data);

	const P::SignalNode *hit = root->get_member("hit").signal;
	ASSERT_EQ(hit->parameters.size(), 2);
	EXPECT_EQ(type_text(hit->parameters[0]->datatype_specifier), "int");

	const P::ConstantNode *inferred = root->get_member("INFERRED").constant;
	EXPECT_TRUE(inferred->infer_datatype);

	const P::EnumNode *named = root->get_member("Named").m_enum;
	ASSERT_EQ(named->values.size(), 3);
	EXPECT_EQ(expr(named->values[1].custom_value), "2");
	EXPECT_EQ(named->values[2].line, 6);
	EXPECT_EQ(named->values[2].start_column, 24);

	const P::VariableNode *typed = root->get_member("typed").variable;
	EXPECT_EQ(type_text(typed->datatype_specifier), "Array[int]");
	EXPECT_EQ(typed->assignments, 1);
	EXPECT_EQ(str(typed->export_info.name), "typed");
	EXPECT_TRUE(root->get_member("counter").variable->is_static);

	const P::FunctionNode *make = root->get_member("make").function;
	EXPECT_TRUE(make->is_static);
	ASSERT_EQ(make->parameters.size(), 2);
	EXPECT_NE(make->rest_parameter, nullptr);
	EXPECT_EQ(str(make->rest_parameter->identifier->name), "rest");
	EXPECT_EQ(type_text(make->return_type), "void");
	EXPECT_EQ(make->parameters_indices["b"], 1);

	const P::FunctionNode *bodyless = root->get_member("bodyless").function;
	ASSERT_NE(bodyless->body, nullptr);
	EXPECT_TRUE(bodyless->body->statements.is_empty());

	const P::ClassNode *inner = root->get_member("Inner").m_class;
	EXPECT_EQ(inner->outer, root);
	EXPECT_EQ(str(inner->fully_qualified_name), "res://test.zv::Inner");
	EXPECT_EQ(inner->extends.size(), 1);
	const P::ClassNode *deeper = inner->get_member("Deeper").m_class;
	EXPECT_EQ(str(deeper->fully_qualified_name), "res://test.zv::Inner::Deeper");

	// Class queries.
	EXPECT_EQ(parser.find_class(""), root);
	EXPECT_EQ(parser.find_class("Inner::Deeper"), deeper);
	EXPECT_EQ(parser.find_class("res://test.zv::Inner"), inner);
	EXPECT_EQ(parser.find_class("Inner::inner_value"), nullptr);
	EXPECT_EQ(parser.find_class("plain"), nullptr);
	EXPECT_EQ(parser.find_class("Missing"), nullptr);
	EXPECT_TRUE(parser.has_class(deeper));
	EXPECT_TRUE(parser.has_class(root));
}

TEST(ZVScriptParserDeclarations, Properties) {
	P parser;
	const char *source =
			"var inline_property: int = 0:\n"
			"\tset(value):\n"
			"\t\tinline_property = value\n"
			"\tget:\n"
			"\t\treturn inline_property\n"
			"var block:\n"
			"\tget():\n"
			"\t\treturn 1\n"
			"var named: int = 0: set = set_named, get = get_named\n"
			"func set_named(v): pass\n"
			"func get_named(): return 0\n";
	ASSERT_EQ(parse_checked(parser, source), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();

	const P::VariableNode *inline_property = root->get_member("inline_property").variable;
	EXPECT_EQ(inline_property->style, P::VariableNode::INLINE);
	ASSERT_NE(inline_property->setter, nullptr);
	EXPECT_EQ(str(inline_property->setter->identifier->name), "@inline_property_setter");
	EXPECT_EQ(str(inline_property->setter_parameter->name), "value");
	EXPECT_EQ(str(inline_property->getter->identifier->name), "@inline_property_getter");
	// The setter parameter is a local of the setter's body.
	const P::AssignmentNode *assignment = static_cast<const P::AssignmentNode *>(inline_property->setter->body->statements[0]);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(assignment->assigned_value)->source, P::IdentifierNode::FUNCTION_PARAMETER);

	EXPECT_EQ(root->get_member("block").variable->style, P::VariableNode::INLINE);
	EXPECT_NE(root->get_member("block").variable->getter, nullptr);

	const P::VariableNode *named = root->get_member("named").variable;
	EXPECT_EQ(named->style, P::VariableNode::SETGET);
	EXPECT_EQ(str(named->setter_pointer->name), "set_named");
	EXPECT_EQ(str(named->getter_pointer->name), "get_named");
}

TEST(ZVScriptParserDeclarations, DeclarationErrors) {
	struct Case {
		const char *source;
		const char *errors;
	};
	const Case cases[] = {
		{ "static const A = 1\n", "1:1 Expected \"func\" or \"var\" after \"static\".\n" },
		{ "func f(a = 1, b):\n\tpass\n", "1:15 Cannot have mandatory parameters after optional parameters.\n" },
		{ "func f(...args, b):\n\tpass\n", "1:17 Cannot have parameters after the rest parameter.\n" },
		{ "func f(...args = 1):\n\tpass\n", "1:18 The rest parameter cannot have a default value.\n" },
		{ "func f(a, a):\n\tpass\n", "1:11 Parameter with name \"a\" was already declared for this function.\n" },
		{ "func f() -> :\n\tpass\n", "1:10 Expected return type or \"void\" after \"->\".\n" },
		{ "func _static_init(a):\n\tpass\n", "1:20 Static constructor must be declared static.\n1:20 Static constructor cannot have parameters.\n" },
		{ "func (): pass\n", "1:1 Expected function name after \"func\".\n" },
		{ "var x: void\n", "1:8 \"void\" is only allowed for a function return type.\n" },
		{ "var x: Array[]\n", "1:13 Expected type for collection after \"[\".\n" },
		{ "var x: Array[Array[int]]\n", "1:23 Nested typed collections are not supported.\n" },
		{ "var x = \n", "1:7 Expected expression for variable initial value after \"=\".\n" },
		{ "var\n", "1:1 Expected variable name after \"var\".\n" },
		{ "const A\n", "1:7 Expected initializer after constant name.\n" },
		{ "const A = \n", "1:9 Expected initializer expression for constant.\n" },
		{ "signal s(a = 1, a)\n", "1:14 Signal parameters cannot have a default value.\n1:17 Parameter with name \"a\" was already declared for this signal.\n" },
		{ "signal\n", "1:1 Expected signal name after \"signal\".\n" },
		{ "enum { A, B, A }\n", "1:14 Name \"A\" was already in this enum (at line 1).\n" },
		{ "var A\nenum { A }\n", "2:8 Name \"A\" is already used as a class variable.\n" },
		{ "enum E A\n", "1:6 Expected \"{\" after enum name.\n1:8 Expected closing \"}\" for enum.\n" },
		{ "var x\nfunc x(): pass\n", "2:6 Function \"x\" has the same name as a previously declared variable.\n" },
		{ "var x: int = 0: set = a,\nget = b\n", "1:25 Inline setter/getter setting cannot span across multiple lines (use \"\\\\\"\" if needed).\n" },
		{ "var x: int = 0: set(v): pass\n", "1:17 Property with inline code must go to an indented block.\n" },
		{ "var x:\n\tset(v):\n\t\tpass\n\tset(w):\n\t\tpass\n", "4:5 Properties can only have one setter.\n4:5 Expected end of indented block for property.\n5:1 Unexpected \"Indent\" in class body.\n5:13 Expected end of file.\n" },
		{ "class:\n\tpass\n", "1:1 Expected identifier for the class name after \"class\".\n" },
		{ "class A:\nvar x\n", "1:9 Expected indented block after class declaration.\n" },
		{ "x = 1\n", "1:1 Unexpected identifier \"x\" in class body.\n" },
		{ "onready var x\n", "1:1 The \"onready\" keyword was removed in Zalvo 4. Use the \"@onready\" annotation instead.\n" },
		{ "remotesync func f(): pass\n", "1:1 The \"remotesync\" keyword was removed in Zalvo 4. Use the \"@rpc\" annotation with \"any_peer\" and \"call_local\" instead.\n" },
		{ "pass pass\n", "1:1 Expected end of statement after \"pass\", found \"pass\" instead.\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(errors_of(c.source), c.errors) << c.source;
	}
}

TEST(ZVScriptParserDeclarations, RecoveryResumesAtTheNextDeclaration) {
	P parser;
	const char *source =
			"var a = )\n"
			"var b = 1\n"
			"func f( : pass\n"
			"func g():\n"
			"\treturn 1\n";
	EXPECT_EQ(parse_checked(parser, source), ERR_PARSE_ERROR);
	EXPECT_TRUE(parser.get_tree()->has_member("b"));
	EXPECT_TRUE(parser.get_tree()->has_member("g"));

	// The same text gives the same errors on every parse of one parser.
	const std::string first = error_text(parser);
	parse_checked(parser, source);
	EXPECT_EQ(error_text(parser), first);
}

TEST(ZVScriptParserDeclarations, DataTypes) {
	P::DataType array;
	array.kind = P::DataType::BUILTIN;
	array.builtin_type = Variant::ARRAY;
	EXPECT_EQ(str(array.to_string()), "Array");
	P::DataType int_type;
	int_type.kind = P::DataType::BUILTIN;
	int_type.builtin_type = Variant::INT;
	int_type.type_source = P::DataType::ANNOTATED_EXPLICIT;
	array.set_container_element_type(0, int_type);
	EXPECT_EQ(str(array.to_string()), "Array[int]");

	P::DataType dictionary;
	dictionary.kind = P::DataType::BUILTIN;
	dictionary.builtin_type = Variant::DICTIONARY;
	dictionary.type_source = P::DataType::ANNOTATED_EXPLICIT;
	dictionary.set_container_element_type(0, int_type);
	EXPECT_EQ(str(dictionary.to_string()), "Dictionary[int, Variant]");
	// Both key and value Variant: no hint.
	P::DataType variants = dictionary;
	variants.container_element_types.clear();
	variants.set_container_element_type(1, P::DataType::get_variant_type());
	EXPECT_EQ(variants.to_property_info("d").hint, PROPERTY_HINT_NONE);
	P::DataType string_type = int_type;
	string_type.builtin_type = Variant::STRING;
	dictionary.container_element_types.clear();
	dictionary.set_container_element_type(0, string_type);
	dictionary.set_container_element_type(1, int_type);
	const PropertyInfo dictionary_info = dictionary.to_property_info("d");
	EXPECT_EQ(dictionary_info.hint, PROPERTY_HINT_DICTIONARY_TYPE);
	EXPECT_EQ(str(dictionary_info.hint_string), "String;int");

	// An untyped variable: nil, usable as any value, nothing else.
	const PropertyInfo untyped = P::DataType().to_property_info("u");
	EXPECT_EQ(untyped.type, Variant::NIL);
	EXPECT_EQ(untyped.usage, (uint32_t)PROPERTY_USAGE_NIL_IS_VARIANT);

	P::DataType enum_type;
	enum_type.kind = P::DataType::ENUM;
	enum_type.native_type = "A::B";
	enum_type.type_source = P::DataType::ANNOTATED_EXPLICIT;
	const PropertyInfo enum_info = enum_type.to_property_info("e");
	EXPECT_EQ(enum_info.type, Variant::INT);
	EXPECT_EQ(str(enum_info.class_name), "A.B");
	EXPECT_EQ(enum_info.usage, (uint32_t)PROPERTY_USAGE_CLASS_IS_ENUM);

	// Equality of classes falls back to their qualified names; inferred types equal anything.
	P::ClassNode first;
	P::ClassNode second;
	first.fully_qualified_name = "res://a.zv::Inner";
	second.fully_qualified_name = "res://a.zv::Inner";
	P::DataType class_a;
	class_a.kind = P::DataType::CLASS;
	class_a.class_type = &first;
	class_a.type_source = P::DataType::ANNOTATED_EXPLICIT;
	P::DataType class_b = class_a;
	class_b.class_type = &second;
	EXPECT_TRUE(class_a == class_b);
	P::DataType inferred;
	inferred.type_source = P::DataType::INFERRED;
	EXPECT_TRUE(inferred == int_type);
	EXPECT_FALSE(int_type == string_type);

	// References between object types.
	P::DataType any_object;
	any_object.kind = P::DataType::NATIVE;
	any_object.builtin_type = Variant::OBJECT;
	P::DataType ref_counted = any_object;
	ref_counted.native_type = "RefCounted";
	EXPECT_TRUE(any_object.can_reference(ref_counted));
	EXPECT_FALSE(ref_counted.can_reference(any_object));
	EXPECT_FALSE(int_type.can_reference(string_type));

	// Packed arrays and their elements.
	P::DataType packed = int_type;
	packed.builtin_type = Variant::PACKED_VECTOR3_ARRAY;
	EXPECT_TRUE(packed.is_typed_container_type());
	EXPECT_EQ(packed.get_typed_container_type().builtin_type, Variant::VECTOR3);
	EXPECT_FALSE(int_type.is_typed_container_type());

	EXPECT_EQ(P::get_builtin_type("int"), Variant::INT);
	EXPECT_EQ(P::get_builtin_type("Object"), Variant::VARIANT_MAX);
	EXPECT_EQ(P::get_builtin_type("Nil"), Variant::VARIANT_MAX);

	P::ClassNode::Member undefined;
	EXPECT_EQ(str(undefined.get_name()), "<undefined member>");
	P::SuiteNode suite;
	EXPECT_EQ(suite.get_local("nothing").type, P::SuiteNode::Local::UNDEFINED);
}
