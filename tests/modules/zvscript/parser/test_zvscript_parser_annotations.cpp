#include "zvscript_parser_test_utils.h"

#include "core/variant/dictionary.h"

using namespace zvscript_test;

namespace {

P::DataType builtin(Variant::Type p_type) {
	P::DataType type;
	type.kind = P::DataType::BUILTIN;
	type.builtin_type = p_type;
	type.type_source = P::DataType::ANNOTATED_EXPLICIT;
	return type;
}

// A parsed script whose first member is an annotated variable or function, with the
// annotation's arguments resolved as the analyzer would.
struct Annotated {
	P parser;
	P::Node *target = nullptr;
	P::AnnotationNode *annotation = nullptr;

	explicit Annotated(const char *p_source, std::initializer_list<Variant> p_resolved = {}) {
		parse_checked(parser, String::utf8(p_source));
		EXPECT_EQ(error_text(parser), "") << p_source;
		for (const P::ClassNode::Member &member : parser.get_tree()->members) {
			if (member.type == P::ClassNode::Member::VARIABLE) {
				target = member.variable;
			} else if (member.type == P::ClassNode::Member::FUNCTION) {
				target = member.function;
			} else {
				continue;
			}
			break;
		}
		if (target == nullptr || target->annotations.is_empty()) {
			ADD_FAILURE() << "no annotated member in " << p_source;
			return;
		}
		annotation = target->annotations.front()->get();
		for (const Variant &value : p_resolved) {
			annotation->resolved_arguments.push_back(value);
		}
	}

	P::VariableNode *variable() const { return static_cast<P::VariableNode *>(target); }

	bool apply() { return parser.apply_annotation(annotation, target, parser.get_tree()); }
};

} // namespace

TEST(ZVScriptParserAnnotations, Registry) {
	P parser;
	List<MethodInfo> annotations;
	P::get_annotation_list(&annotations);
	EXPECT_EQ(annotations.size(), 36);
	EXPECT_EQ(str(annotations.front()->get().name), "@tool");
	EXPECT_EQ(str(annotations.back()->get().name), "@rpc");
	EXPECT_TRUE(P::annotation_exists("@export_range"));
	EXPECT_FALSE(P::annotation_exists("@export_nothing"));
	const P::AnnotationInfo *range = P::get_annotation_info("@export_range");
	ASSERT_NE(range, nullptr);
	EXPECT_EQ(range->info.args.size(), 4);
	EXPECT_EQ(range->info.default_args.size(), 2);
	EXPECT_TRUE(range->info.flags & METHOD_FLAG_VARARG);
	EXPECT_EQ(P::get_annotation_info("@abstract")->target_kind, 35u);
	EXPECT_EQ(P::get_annotation_info("@warning_ignore")->target_kind, 126u);
}

TEST(ZVScriptParserAnnotations, ParseErrors) {
	struct Case {
		const char *source;
		const char *errors;
	};
	const Case cases[] = {
		{ "@nothing\nvar x\n", "1:1 Unrecognized annotation: \"@nothing\".\n" },
		{ "@deprecated\nvar x\n", "1:1 \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead.\n" },
		{ "@experimental\nvar x\n", "1:1 \"@experimental\" annotation does not exist. Use \"## @experimental: Reason here.\" instead.\n" },
		{ "@tutorial\nvar x\n", "1:1 \"@tutorial\" annotation does not exist. Use \"## @tutorial(Title): https://example.com\" instead.\n" },
		{ "func f():\n\t@onready\n\tvar x\n", "2:5 Annotation \"@onready\" is not allowed in this level.\n" },
		// Checked once the annotation and its line end are read.
		{ "@export_range(1)\nvar x\n", "1:17 Annotation \"@export_range\" requires at least 2 arguments, but 1 were given.\n" },
		{ "@export_placeholder(\"a\", \"b\")\nvar x\n", "1:30 Annotation \"@export_placeholder\" requires at most 1 arguments, but 2 were given.\n" },
		{ "@icon(1)\nextends Node\n", "1:7 Argument 1 of annotation \"@icon\" must be a string literal.\n" },
		{ "@export_range(1, )\nvar x\n", "1:19 Annotation \"@export_range\" requires at least 2 arguments, but 1 were given.\n" },
		{ "@export_range(1, +)\nvar x\n", "1:18 Expected expression after \"+\" operator.\n" },
		{ "@export_enum(\"a\"\nvar x\n", "1:14 Expected \")\" after annotation arguments.\n" },
		{ "@rpc\nvar x\n", "2:1 Annotation \"@rpc\" cannot be applied to a variable.\n1:1 Annotation \"@rpc\" does not precede a valid target, so it will have no effect.\n" },
		{ "@export\nenum { A }\n", "2:1 Annotation \"@export\" cannot be applied to a enum.\n1:1 Annotation \"@export\" does not precede a valid target, so it will have no effect.\n" },
		{ "var x\n@export\n", "2:1 Annotation \"@export\" does not precede a valid target, so it will have no effect.\n" },
		{ "func f():\n\t@warning_ignore(\"x\")\n", "2:5 Annotation \"@warning_ignore\" does not precede a valid target, so it will have no effect.\n" },
		{ "func f():\n\t@export_group(\"G\")\n\tpass\n", "2:23 Unexpected standalone annotation.\n" },
		{ "@export_group(\"G\") var x\n", "1:18 Expected newline after a standalone annotation.\n" },
		{ "func f():\n\t@warning_ignore_start(\"x\") pass\n", "2:30 Expected newline after a standalone annotation.\n" },
		{ "@warning_ignore_start(x)\n", "1:23 Argument 1 of annotation \"@warning_ignore_start\" must be a string literal.\n" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(errors_of(c.source), c.errors) << c.source;
	}
	// Accepted where they stand.
	EXPECT_EQ(errors_of("@warning_ignore_start(\"a\")\n@warning_ignore(\"b\")\nvar x\n@warning_ignore_restore(\"a\")\nfunc f():\n\t@warning_ignore(\"c\")\n\tpass\n\tmatch 1:\n\t\t@warning_ignore(\"d\")\n\t\t1: pass\n"), "");
	EXPECT_EQ(errors_of("@export_tool_button(\"Go\")\nvar go = 1\n"), "");
}

TEST(ZVScriptParserAnnotations, ScriptAnnotationsApplyWhileParsing) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "@tool\n@icon(\"icons/a.svg\")\n@static_unload\n@abstract\nclass_name A\n", "res://scripts/a.zv"), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();
	EXPECT_TRUE(parser.is_tool());
	EXPECT_EQ(str(root->icon_path), "icons/a.svg");
	EXPECT_EQ(str(root->simplified_icon_path), "res://scripts/icons/a.svg");
	EXPECT_TRUE(root->annotated_static_unload);
	EXPECT_TRUE(root->is_abstract);

	P absolute;
	ASSERT_EQ(parse_checked(absolute, "@icon(\"res://x/../b.svg\")\n"), OK);
	EXPECT_EQ(str(absolute.get_tree()->simplified_icon_path), "res://b.svg");

	// Even a header-only parse knows them.
	P header;
	ASSERT_EQ(header.parse("@abstract\nextends Node\nfunc f(:\n", "res://h.zv", false), OK);
	EXPECT_TRUE(header.get_tree()->is_abstract);

	// Inner classes and functions keep theirs for the analyzer.
	P inner;
	ASSERT_EQ(parse_checked(inner, "@abstract class Inner:\n\t@abstract func f()\n"), OK) << error_text(inner);
	const P::ClassNode *inner_class = inner.get_tree()->get_member("Inner").m_class;
	EXPECT_FALSE(inner_class->is_abstract);
	ASSERT_EQ(inner_class->annotations.size(), 1);
	ASSERT_TRUE(inner.apply_annotation(inner_class->annotations.front()->get(), const_cast<P::ClassNode *>(inner_class), inner.get_tree()));
	EXPECT_TRUE(inner_class->is_abstract);
}

TEST(ZVScriptParserAnnotations, GroupsBecomeMembers) {
	P parser;
	ASSERT_EQ(parse_checked(parser, "@export_group(\"Movement\", \"move_\")\nvar move_speed\n@export_category(\"Main\")\n"), OK) << error_text(parser);
	const P::ClassNode *root = parser.get_tree();
	ASSERT_EQ(root->members.size(), 3);
	EXPECT_TRUE(root->has_member("@group_0_"));
	EXPECT_TRUE(root->has_member("@group_2_"));
	P::AnnotationNode *group = root->members[0].annotation;
	EXPECT_EQ(root->members[0].type, P::ClassNode::Member::GROUP);
	group->resolved_arguments.push_back("Movement");
	group->resolved_arguments.push_back("move_");
	ASSERT_TRUE(parser.apply_annotation(group, nullptr, nullptr));
	EXPECT_EQ(str(group->export_info.name), "Movement");
	EXPECT_EQ(str(group->export_info.hint_string), "move_");
	EXPECT_EQ(group->export_info.usage, (uint32_t)PROPERTY_USAGE_GROUP);
	// Applied once only.
	group->export_info.name = "changed";
	EXPECT_TRUE(parser.apply_annotation(group, nullptr, nullptr));
	EXPECT_EQ(str(group->export_info.name), "changed");
}

TEST(ZVScriptParserAnnotations, Rpc) {
	struct Case {
		std::initializer_list<Variant> arguments;
		const char *config;
		const char *errors;
	};
	const Case cases[] = {
		{ {}, "{ \"rpc_mode\": 2 }", "" },
		{ { "any_peer", "call_local", "reliable", 3 }, "{ \"rpc_mode\": 1, \"call_local\": true, \"transfer_mode\": 2, \"channel\": 3 }", "" },
		{ { "unreliable_ordered", "call_remote" }, "{ \"rpc_mode\": 2, \"transfer_mode\": 1, \"call_local\": false }", "" },
		{ { "any_peer", "authority" }, "{ \"rpc_mode\": 2 }", "1:1 Invalid RPC config. The permission (\"any_peer\"/\"authority\") must be specified no more than once.\n" },
		{ { "call_local", "call_remote" }, "{ \"rpc_mode\": 2, \"call_local\": false }", "1:1 Invalid RPC config. The locality (\"call_local\"/\"call_remote\") must be specified no more than once.\n" },
		{ { "reliable", "unreliable" }, "{ \"rpc_mode\": 2, \"transfer_mode\": 0 }", "1:1 Invalid RPC config. The transfer mode (\"reliable\"/\"unreliable\"/\"unreliable_ordered\") must be specified no more than once.\n" },
		{ { "sometimes" }, "{ \"rpc_mode\": 2 }", "1:1 Invalid RPC argument. Must be one of: \"call_local\"/\"call_remote\" (local calls), \"any_peer\"/\"authority\" (permission), \"reliable\"/\"unreliable\"/\"unreliable_ordered\" (transfer mode).\n" },
	};
	for (const Case &c : cases) {
		Annotated annotated("@rpc\nfunc f(): pass\n", c.arguments);
		EXPECT_TRUE(annotated.apply());
		const P::FunctionNode *function = static_cast<const P::FunctionNode *>(annotated.target);
		EXPECT_EQ(str(function->rpc_config.operator String()), c.config);
		EXPECT_EQ(error_text(annotated.parser), c.errors);
	}

	Annotated twice("@rpc\nfunc f(): pass\n");
	static_cast<P::FunctionNode *>(twice.target)->rpc_config = Dictionary();
	EXPECT_FALSE(twice.apply());
	EXPECT_EQ(error_text(twice.parser), "1:1 RPC annotations can only be used once per function.\n");
}

TEST(ZVScriptParserAnnotations, OtherApplySteps) {
	{
		Annotated annotated("@abstract\nstatic func f()\n");
		EXPECT_FALSE(annotated.apply());
		EXPECT_EQ(error_text(annotated.parser), "1:1 \"@abstract\" annotation cannot be applied to static functions.\n");
	}
	{
		Annotated annotated("@abstract\nfunc f()\n");
		EXPECT_TRUE(annotated.apply());
		EXPECT_TRUE(static_cast<P::FunctionNode *>(annotated.target)->is_abstract);
	}
	{
		Annotated annotated("@onready\nstatic var x\n");
		EXPECT_FALSE(annotated.apply());
		EXPECT_EQ(error_text(annotated.parser), "1:1 \"@onready\" annotation cannot be applied to a static variable.\n");
	}
	{
		Annotated annotated("@onready\nvar x\n");
		EXPECT_TRUE(annotated.apply());
		EXPECT_TRUE(annotated.variable()->onready);
		EXPECT_TRUE(annotated.parser.get_tree()->onready_used);
	}
	{
		// Targets the registry excludes are reported, not recorded.
		Annotated annotated("@onready\nvar x\n");
		ErrorCapture capture;
		EXPECT_FALSE(annotated.parser.apply_annotation(annotated.annotation, annotated.parser.get_tree(), nullptr));
		EXPECT_TRUE(capture.has("\"@onready\" annotation can only be applied to class variables."));
	}
}

TEST(ZVScriptParserAnnotations, Exports) {
	struct Case {
		const char *source;
		std::initializer_list<Variant> arguments;
		P::DataType type;
		bool applied;
		Variant::Type export_type;
		PropertyHint hint;
		const char *hint_string;
		const char *errors;
	};
	P::DataType untyped;
	P::DataType int_array = builtin(Variant::ARRAY);
	int_array.set_container_element_type(0, builtin(Variant::INT));
	P::DataType string_array = builtin(Variant::ARRAY);
	string_array.set_container_element_type(0, builtin(Variant::STRING));
	P::DataType typed_dictionary = builtin(Variant::DICTIONARY);
	typed_dictionary.set_container_element_type(0, builtin(Variant::STRING));
	typed_dictionary.set_container_element_type(1, builtin(Variant::INT));

	const Case cases[] = {
		{ "@export_range(0, 10)\nvar x: int\n", { 0, 10 }, builtin(Variant::INT), true, Variant::INT, PROPERTY_HINT_RANGE, "0,10", "" },
		{ "@export_range(0, 10)\nvar x: String\n", { 0, 10 }, builtin(Variant::STRING), false, Variant::FLOAT, PROPERTY_HINT_RANGE, "0,10",
				"1:1 \"@export_range\" annotation requires a variable of type \"float\", \"Array[float]\", \"PackedFloat32Array\", or \"PackedFloat64Array\", but type \"String\" was given instead.\n" },
		{ "@export_file(\"*.png\")\nvar x: Array[String]\n", { "*.png" }, string_array, true, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "4/13:*.png", "" },
		{ "@export\nvar x = 1\n", {}, untyped, false, Variant::NIL, PROPERTY_HINT_NONE, "", "1:1 Cannot use simple \"@export\" annotation because the type of the initialized value can't be inferred.\n" },
		{ "@export\nvar x: int\n", {}, builtin(Variant::INT), true, Variant::INT, PROPERTY_HINT_NONE, "", "" },
		{ "@export\nvar x: Array[int]\n", {}, int_array, true, Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2:", "" },
		{ "@export\nvar x: Dictionary[String, int]\n", {}, typed_dictionary, true, Variant::DICTIONARY, PROPERTY_HINT_TYPE_STRING, "4:;2:", "" },
		{ "@export\nvar x\n", {}, untyped, false, Variant::NIL, PROPERTY_HINT_NONE, "", "1:1 Cannot use simple \"@export\" annotation with variable without type or initializer, since type can't be inferred.\n" },
		{ "@export_multiline\nvar x\n", {}, untyped, false, Variant::STRING, PROPERTY_HINT_MULTILINE_TEXT, "",
				"1:1 \"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", \"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"<unresolved type>\" was given instead.\n" },
		{ "@export_enum(\"A\", \"B:3\")\nvar x: String\n", { "A", "B:3" }, builtin(Variant::STRING), true, Variant::STRING, PROPERTY_HINT_ENUM, "A,B:3", "" },
		{ "@export_enum(\"A\")\nvar x: float\n", { "A" }, builtin(Variant::FLOAT), false, Variant::INT, PROPERTY_HINT_ENUM, "A",
				"1:1 \"@export_enum\" annotation requires a variable of type \"int\", \"Array[int]\", \"PackedByteArray\", \"PackedInt32Array\", \"PackedInt64Array\", \"String\", \"Array[String]\", or \"PackedStringArray\", but type \"float\" was given instead.\n" },
		{ "@export_enum(\"\")\nvar x: int\n", { "" }, builtin(Variant::INT), false, Variant::NIL, PROPERTY_HINT_ENUM, "", "1:14 Argument 1 of annotation \"@export_enum\" is empty.\n" },
		{ "@export_enum(\"a,b\")\nvar x: int\n", { "a,b" }, builtin(Variant::INT), false, Variant::NIL, PROPERTY_HINT_ENUM, "", "1:14 Argument 1 of annotation \"@export_enum\" contains a comma. Use separate arguments instead.\n" },
		{ "@export_placeholder(\"\")\nvar x: String\n", { "" }, builtin(Variant::STRING), true, Variant::STRING, PROPERTY_HINT_PLACEHOLDER_TEXT, "", "" },
		{ "@export_flags(\"A\", \"B:4\")\nvar x: int\n", { "A", "B:4" }, builtin(Variant::INT), true, Variant::INT, PROPERTY_HINT_FLAGS, "A,B:4", "" },
		{ "@export_flags(\":1\")\nvar x: int\n", { ":1" }, builtin(Variant::INT), false, Variant::INT, PROPERTY_HINT_FLAGS, "", "1:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag name.\n" },
		{ "@export_flags(\"A:\")\nvar x: int\n", { "A:" }, builtin(Variant::INT), false, Variant::INT, PROPERTY_HINT_FLAGS, "", "1:15 Invalid argument 1 of annotation \"@export_flags\": Expected flag value.\n" },
		{ "@export_flags(\"A:x\")\nvar x: int\n", { "A:x" }, builtin(Variant::INT), false, Variant::INT, PROPERTY_HINT_FLAGS, "", "1:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be a valid integer.\n" },
		{ "@export_flags(\"A:4294967296\")\nvar x: int\n", { "A:4294967296" }, builtin(Variant::INT), false, Variant::INT, PROPERTY_HINT_FLAGS, "", "1:15 Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - 1.\n" },
		{ "@export_color_no_alpha\nvar x: Color\n", {}, builtin(Variant::COLOR), true, Variant::COLOR, PROPERTY_HINT_COLOR_NO_ALPHA, "", "" },
		{ "@export_exp_easing\nvar x: int\n", {}, builtin(Variant::INT), true, Variant::FLOAT, PROPERTY_HINT_EXP_EASING, "", "" },
	};
	for (const Case &c : cases) {
		Annotated annotated(c.source, c.arguments);
		annotated.variable()->set_datatype(c.type);
		EXPECT_EQ(annotated.apply(), c.applied) << c.source;
		const PropertyInfo &info = annotated.variable()->export_info;
		EXPECT_TRUE(annotated.variable()->exported) << c.source;
		EXPECT_EQ(info.type, c.export_type) << c.source;
		EXPECT_EQ(info.hint, c.hint) << c.source;
		EXPECT_EQ(str(info.hint_string), c.hint_string) << c.source;
		EXPECT_EQ(error_text(annotated.parser), c.errors) << c.source;
	}
}

TEST(ZVScriptParserAnnotations, ExportEdgeCases) {
	{
		// The initializer's type stands in for an untyped variable.
		Annotated annotated("@export\nvar x = 1\n");
		annotated.variable()->initializer->set_datatype(builtin(Variant::INT));
		EXPECT_TRUE(annotated.apply());
		EXPECT_EQ(annotated.variable()->export_info.type, Variant::INT);
		EXPECT_EQ(annotated.variable()->export_info.hint, PROPERTY_HINT_NONE);
	}
	{
		// Enum exports list their values with capitalized names.
		Annotated annotated("@export\nvar x: Mode\n");
		P::DataType enum_type;
		enum_type.kind = P::DataType::ENUM;
		enum_type.type_source = P::DataType::ANNOTATED_EXPLICIT;
		enum_type.native_type = "Outer::Mode";
		enum_type.enum_values.insert("walk_fast", 0);
		enum_type.enum_values.insert("RUN", 5);
		annotated.variable()->set_datatype(enum_type);
		EXPECT_TRUE(annotated.apply());
		const PropertyInfo &info = annotated.variable()->export_info;
		EXPECT_EQ(info.type, Variant::INT);
		EXPECT_EQ(info.hint, PROPERTY_HINT_ENUM);
		EXPECT_EQ(str(info.hint_string), "Walk Fast:0,Run:5");
		EXPECT_EQ(str(info.class_name), "Outer.Mode");
		EXPECT_TRUE(info.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	}
	{
		// 33 flags without values.
		std::string source = "@export_flags(";
		for (int i = 0; i < 33; i++) {
			source += (i > 0 ? ", \"F" : "\"F") + std::to_string(i) + "\"";
		}
		source += ")\nvar x: int\n";
		Annotated annotated(source.c_str());
		for (int i = 0; i < 33; i++) {
			annotated.annotation->resolved_arguments.push_back(String("F") + String::num_int64(i));
		}
		annotated.variable()->set_datatype(builtin(Variant::INT));
		EXPECT_FALSE(annotated.apply());
		const std::string errors = error_text(annotated.parser);
		EXPECT_NE(errors.find("Invalid argument 33 of annotation \"@export_flags\": Starting from argument 33, the flag value must be specified explicitly."), std::string::npos) << errors;
	}
	{
		// A second export is refused and keeps the first result.
		Annotated annotated("@export_range(1, 2)\n@export\nvar x: int\n", { 1, 2 });
		annotated.variable()->set_datatype(builtin(Variant::INT));
		EXPECT_TRUE(annotated.apply());
		P::AnnotationNode *second = annotated.variable()->annotations.back()->get();
		EXPECT_FALSE(annotated.parser.apply_annotation(second, annotated.target, annotated.parser.get_tree()));
		EXPECT_EQ(error_text(annotated.parser), "2:1 Annotation \"@export\" cannot be used with another \"@export\" annotation.\n");
		EXPECT_EQ(annotated.variable()->export_info.hint, PROPERTY_HINT_RANGE);
	}
	{
		Annotated annotated("@export\nstatic var x: int\n");
		EXPECT_FALSE(annotated.apply());
		EXPECT_EQ(error_text(annotated.parser), "1:1 Annotation \"@export\" cannot be applied to a static variable.\n");
	}
	{
		Annotated annotated("@export_storage\nvar x: int\n");
		annotated.variable()->set_datatype(builtin(Variant::INT));
		EXPECT_TRUE(annotated.apply());
		EXPECT_EQ(annotated.variable()->export_info.type, Variant::INT);
		EXPECT_EQ(annotated.variable()->export_info.usage, (uint32_t)PROPERTY_USAGE_STORAGE);
	}
	{
		Annotated annotated("@export_custom(PROPERTY_HINT_RANGE, \"0,1\", 4)\nvar x: float\n", { 1, "0,1", 4 });
		annotated.variable()->set_datatype(builtin(Variant::FLOAT));
		EXPECT_TRUE(annotated.apply());
		const PropertyInfo &info = annotated.variable()->export_info;
		EXPECT_EQ(info.type, Variant::FLOAT);
		EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
		EXPECT_EQ(str(info.hint_string), "0,1");
		EXPECT_EQ(info.usage, 4u);
	}
	{
		Annotated annotated("@export_custom(PROPERTY_HINT_RANGE, \"0,1\")\nvar x: float\n", { 1 });
		ErrorCapture capture;
		EXPECT_FALSE(annotated.apply());
		EXPECT_TRUE(capture.has("Annotation \"@export_custom\" requires 2 arguments."));
	}
	{
		// Node paths must name a class derived from Node.
		Annotated annotated("@export_node_path(\"Nowhere\")\nvar x: NodePath\n", { "Nowhere" });
		annotated.variable()->set_datatype(builtin(Variant::NODE_PATH));
		EXPECT_FALSE(annotated.apply());
		EXPECT_EQ(error_text(annotated.parser), "1:19 Invalid argument 1 of annotation \"@export_node_path\": The class \"Nowhere\" was not found in the global scope.\n");
	}
	{
		// Objects that are neither resources nor nodes cannot be exported (no engine class is registered here).
		Annotated annotated("@export\nvar x: RefCounted\n");
		P::DataType native;
		native.kind = P::DataType::NATIVE;
		native.builtin_type = Variant::OBJECT;
		native.native_type = "RefCounted";
		native.type_source = P::DataType::ANNOTATED_EXPLICIT;
		annotated.variable()->set_datatype(native);
		EXPECT_FALSE(annotated.apply());
		EXPECT_EQ(error_text(annotated.parser), "1:1 Export type can only be built-in, a resource, a node, or an enum.\n");
	}
}
