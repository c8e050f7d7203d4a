#include "test_zvextension_script_support.h"

using namespace zvscript_test;

namespace {

// Owns a language object made through the class registry.
class LanguageFixture : public ScriptExtensionFixture {
protected:
	ScriptLanguageExtension *language = nullptr;
	Dictionary answer;

	void SetUp() override {
		ScriptExtensionFixture::SetUp();
		language_class.impls["_get_name"] = [](void *, const void *const *, void *r) { set_ret<String>(r, String("TestExt")); };
		language_class.impls["_get_extension"] = [](void *, const void *const *, void *r) { set_ret<String>(r, String("tx")); };
		language_class.impls["_get_recognized_extensions"] = [](void *, const void *const *, void *r) {
			PackedStringArray exts;
			exts.push_back("tx");
			exts.push_back("txs");
			set_ret<PackedStringArray>(r, exts);
		};
	}

	void TearDown() override {
		if (language) {
			memdelete(language);
		}
		ScriptExtensionFixture::TearDown();
	}

	// Makes a virtual answer the fixture's dictionary.
	void answer_with(const char *p_virtual) {
		language_class.impls[p_virtual] = [this](void *, const void *const *, void *r) { set_ret<Dictionary>(r, answer); };
	}

	ScriptLanguageExtension *lang() {
		if (!language) {
			language = make_language();
		}
		return language;
	}

	static Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
		Dictionary d;
		for (const auto &e : p_entries) {
			d[e.first] = e.second;
		}
		return d;
	}
};

std::vector<std::string> errors_of(const ErrorCapture &p_capture) {
	std::vector<std::string> out;
	for (const CapturedError &e : p_capture.errors) {
		out.push_back(e.function + ": " + e.error);
	}
	return out;
}

} // namespace

TEST_F(LanguageFixture, LanguageRegistersAndForwardsPlainOperations) {
	int init_count = 0;
	int frame_count = 0;
	language_class.impls["_init"] = [&](void *, const void *const *, void *) { init_count++; };
	language_class.impls["_frame"] = [&](void *, const void *const *, void *) { frame_count++; };
	language_class.impls["_get_reserved_words"] = [](void *, const void *const *, void *r) { set_ret<PackedStringArray>(r, PackedStringArray({ "if", "while" })); };
	language_class.impls["_make_function"] = [](void *, const void *const *a, void *r) {
		const PackedStringArray args = arg<PackedStringArray>(a, 2);
		set_ret<String>(r, "func " + arg<String>(a, 1) + "(" + String(", ").join(args) + ")");
	};
	language_class.impls["_find_function"] = [](void *, const void *const *a, void *r) { ret_int(r, arg<String>(a, 1).find(arg<String>(a, 0))); };
	ScriptLanguageExtension *l = lang();
	ASSERT_NE(l, nullptr);
	ASSERT_EQ(ScriptLanguageRegistry::register_language(l), OK);
	EXPECT_EQ(ScriptLanguageRegistry::find_language_by_extension("tx"), l);

	ErrorCapture capture;
	EXPECT_EQ(l->get_name(), "TestExt");
	l->init();
	l->frame();
	EXPECT_EQ(init_count, 1);
	EXPECT_EQ(frame_count, 1);
	EXPECT_EQ(l->get_reserved_words(), Vector<String>({ "if", "while" }));
	EXPECT_EQ(l->make_function("Node", "jump", PackedStringArray({ "a", "b" })), "func jump(a, b)");
	EXPECT_EQ(l->find_function("jump", "x jump"), 2);
	List<String> exts;
	l->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 2);
	EXPECT_EQ(exts.back()->get(), "txs");

	// Optional virtuals without an implementation: their fallbacks, silently.
	EXPECT_EQ(l->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(l->get_doc_comment_delimiters().is_empty());
	EXPECT_TRUE(capture.empty()) << (capture.empty() ? "" : capture.last().error);

	EXPECT_EQ(ScriptLanguageRegistry::unregister_language(l), OK);

	// The class registration carries the three enumerations.
	EXPECT_TRUE(ClassDB::has_enum("ScriptLanguageExtension", "LookupResultType", true));
	EXPECT_TRUE(ClassDB::has_enum("ScriptLanguageExtension", "CodeCompletionLocation", true));
	EXPECT_TRUE(ClassDB::has_enum("ScriptLanguageExtension", "CodeCompletionKind", true));
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOCATION_OTHER"), 1024);
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "CODE_COMPLETION_KIND_PLAIN_TEXT"), 9);
}

TEST_F(LanguageFixture, CreateScriptKeepsOnlyScripts) {
	Object *answer_object = nullptr;
	language_class.impls["_create_script"] = [&](void *, const void *const *, void *r) { set_ret<Object *>(r, answer_object); };
	Object plain;
	answer_object = &plain;
	EXPECT_EQ(lang()->create_script(), nullptr);
	Ref<ScriptExtension> script = make_script();
	answer_object = script.ptr();
	EXPECT_EQ(lang()->create_script(), script.ptr());
}

TEST_F(LanguageFixture, ValidateFillsTheAskedListsAndSkipsIncompleteEntries) {
	std::vector<bool> wanted;
	language_class.impls["_validate"] = [&](void *, const void *const *a, void *r) {
		wanted = { arg_bool(a, 2), arg_bool(a, 3), arg_bool(a, 4), arg_bool(a, 5) };
		set_ret<Dictionary>(r, answer);
	};

	{
		// Without "valid" nothing is read.
		answer = dict({ { "functions", PackedStringArray({ "f" }) } });
		List<String> functions;
		ErrorCapture capture;
		EXPECT_FALSE(lang()->validate("code", "res://a.tx", &functions));
		EXPECT_TRUE(functions.is_empty());
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(wanted, std::vector<bool>({ true, false, false, false }));
	}

	Array errors;
	errors.push_back(dict({ { "line", 3 }, { "column", 7 }, { "message", "bad" }, { "path", "res://b.tx" } }));
	errors.push_back(dict({ { "line", 4 }, { "message", "no column" } }));
	errors.push_back(dict({ { "line", 5 }, { "column", 1 }, { "message", "no path" } }));
	Array warnings;
	warnings.push_back(dict({ { "start_line", 1 }, { "end_line", 2 }, { "code", 9 }, { "string_code", "UNUSED" }, { "message", "w" } }));
	warnings.push_back(dict({ { "start_line", 1 }, { "end_line", 2 }, { "code", 9 }, { "message", "no string code" } }));
	answer = dict({ { "valid", true }, { "functions", PackedStringArray({ "f", "g" }) }, { "errors", errors }, { "warnings", warnings }, { "safe_lines", PackedInt32Array({ 4, 8 }) } });

	List<String> functions;
	List<ScriptLanguage::ScriptErrorEntry> error_list;
	List<ScriptLanguage::ScriptWarningEntry> warning_list;
	HashSet<int> safe_lines;
	ErrorCapture capture;
	EXPECT_TRUE(lang()->validate("code", "res://a.tx", &functions, &error_list, &warning_list, &safe_lines));
	EXPECT_EQ(wanted, std::vector<bool>({ true, true, true, true }));
	EXPECT_EQ(functions.size(), 2);
	ASSERT_EQ(error_list.size(), 2);
	EXPECT_EQ(error_list.front()->get().path, "res://b.tx");
	EXPECT_EQ(error_list.front()->get().line, 3);
	EXPECT_EQ(error_list.front()->get().column, 7);
	EXPECT_EQ(error_list.back()->get().path, "");
	EXPECT_EQ(error_list.back()->get().message, "no path");
	ASSERT_EQ(warning_list.size(), 1);
	EXPECT_EQ(warning_list.front()->get().string_code, "UNUSED");
	EXPECT_EQ(warning_list.front()->get().code, 9);
	EXPECT_EQ(safe_lines.size(), 2u);
	EXPECT_TRUE(safe_lines.has(8));
	EXPECT_EQ(errors_of(capture), std::vector<std::string>({
										  "validate: Condition \"!err.has(\"column\")\" is true. Continuing.",
										  "validate: Condition \"!warn.has(\"string_code\")\" is true. Continuing.",
								  }));
}

TEST_F(LanguageFixture, CompleteCodeReadsOptionsAndNeedsForceAndCallHint) {
	answer_with("_complete_code");
	Object not_a_resource;
	Array options;
	options.push_back(dict({ { "kind", int(ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION) }, { "display", "jump" }, { "insert_text", "jump()" }, { "font_color", Color(1, 0, 0) }, { "icon", &not_a_resource }, { "default_value", 5 }, { "location", 256 }, { "matches", PackedInt32Array({ 0, 2, 3, 1 }) } }));
	options.push_back(dict({ { "kind", 0 }, { "display", "odd" }, { "insert_text", "odd" }, { "font_color", Color() }, { "icon", Variant() }, { "default_value", Variant() }, { "location", 0 }, { "matches", PackedInt32Array({ 0, 1, 2 }) } }));
	options.push_back(dict({ { "display", "no kind" } }));
	options.push_back(dict({ { "kind", 3 }, { "display", "plain" }, { "insert_text", "plain" }, { "font_color", Color() }, { "icon", Variant() }, { "default_value", Variant() }, { "location", 0 } }));

	struct Case {
		const char *label;
		Dictionary answer;
		Error expected;
		size_t options;
		std::vector<std::string> reports;
	};
	const Case cases[] = {
		{ "no result", dict({ { "options", options } }), ERR_UNAVAILABLE, 0, {} },
		{ "complete", dict({ { "result", int(ERR_PARSE_ERROR) }, { "options", options }, { "force", true }, { "call_hint", "jump(a)" } }), ERR_PARSE_ERROR, 2,
				{ "complete_code: Condition \"matches.size() & 1\" is true. Continuing.", "complete_code: Condition \"!op.has(\"kind\")\" is true. Continuing." } },
		{ "no force", dict({ { "result", int(OK) } }), ERR_UNAVAILABLE, 0, { "complete_code: Condition \"!ret.has(\"force\")\" is true. Returning: ERR_UNAVAILABLE" } },
		{ "no call hint", dict({ { "result", int(OK) }, { "force", false } }), ERR_UNAVAILABLE, 0, { "complete_code: Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		answer = c.answer;
		List<ScriptLanguage::CodeCompletionEntry> result;
		bool force = false;
		String hint;
		ErrorCapture capture;
		EXPECT_EQ(lang()->complete_code("code", "res://a.tx", nullptr, &result, force, hint), c.expected);
		EXPECT_EQ(result.size(), int(c.options));
		EXPECT_EQ(errors_of(capture), c.reports);
	}

	answer = cases[1].answer;
	List<ScriptLanguage::CodeCompletionEntry> result;
	bool force = false;
	String hint;
	ErrorCapture capture;
	lang()->complete_code("code", "res://a.tx", nullptr, &result, force, hint);
	EXPECT_TRUE(force);
	EXPECT_EQ(hint, "jump(a)");
	ASSERT_EQ(result.size(), 2);
	const ScriptLanguage::CodeCompletionEntry &first = result.front()->get();
	EXPECT_EQ(first.kind, ScriptLanguage::CODE_COMPLETION_KIND_FUNCTION);
	EXPECT_EQ(first.insert_text, "jump()");
	EXPECT_EQ(first.font_color, Color(1, 0, 0));
	EXPECT_TRUE(first.icon.is_null()); // Not a resource.
	EXPECT_EQ(first.default_value, Variant(5));
	EXPECT_EQ(first.location, 256);
	ASSERT_EQ(first.matches.size(), 2);
	EXPECT_EQ(first.matches[1].first, 3);
	EXPECT_EQ(first.matches[1].second, 1);
	EXPECT_TRUE(result.back()->get().matches.is_empty());
}

TEST_F(LanguageFixture, LookupCodeNeedsResultAndTypeAndDefaultsTheRest) {
	answer_with("_lookup_code");
	struct Case {
		const char *label;
		Dictionary answer;
		Error expected;
		const char *report;
	};
	const Case cases[] = {
		{ "no result", dict({ { "type", 1 } }), ERR_UNAVAILABLE, "lookup_code: Condition \"!ret.has(\"result\")\" is true. Returning: ERR_UNAVAILABLE" },
		{ "no type", dict({ { "result", int(OK) } }), ERR_UNAVAILABLE, "lookup_code: Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE" },
		{ "minimal", dict({ { "result", int(OK) }, { "type", int(ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD) }, { "class_name", "Node" } }), OK, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.label);
		answer = c.answer;
		ScriptLanguage::CodeLookupResult result;
		result.location = 99;
		result.description = "stale";
		ErrorCapture capture;
		EXPECT_EQ(lang()->lookup_code("code", "sym", "res://a.tx", nullptr, result), c.expected);
		if (c.report) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().function + ": " + capture.last().error, c.report);
			EXPECT_EQ(result.location, 99);
		} else {
			EXPECT_TRUE(capture.empty());
			EXPECT_EQ(result.type, ScriptLanguage::LOOKUP_RESULT_CLASS_METHOD);
			EXPECT_EQ(result.class_name, "Node");
			EXPECT_EQ(result.description, "");
			EXPECT_FALSE(result.is_deprecated);
			EXPECT_TRUE(result.script.is_null());
			EXPECT_EQ(result.location, -1);
		}
	}
}

TEST_F(LanguageFixture, PublicConstantsAreReadByPositionWithoutChangingTheAnswer) {
	answer_with("_get_public_constants");
	answer[0] = dict({ { "name", "PI2" }, { "value", 6.28 } });
	answer[2] = dict({ { "name", "E" }, { "value", 2.71 } }); // Position 1 is missing.
	answer[3] = dict({ { "name", "NO_VALUE" } });
	answer[5] = dict({ { "name", "BEYOND" }, { "value", 1 } }); // Four entries: position 5 is never read.
	List<Pair<String, Variant>> constants;
	ErrorCapture capture;
	lang()->get_public_constants(&constants);
	ASSERT_EQ(constants.size(), 2);
	EXPECT_EQ(constants.front()->get().first, "PI2");
	EXPECT_EQ(constants.back()->get().first, "E");
	EXPECT_EQ(errors_of(capture), std::vector<std::string>({
										  "get_public_constants: Condition \"!d.has(\"name\")\" is true. Continuing.",
										  "get_public_constants: Condition \"!d.has(\"value\")\" is true. Continuing.",
								  }));
	EXPECT_EQ(answer.size(), 4);
	EXPECT_FALSE(answer.has(1));
}

TEST_F(LanguageFixture, GlobalClassNameWritesOnlyWhatTheAnswerHas) {
	answer_with("_get_global_class_name");
	String base = "keep";
	String icon = "keep";
	bool is_abstract = true;
	bool is_tool = true;

	answer = dict({ { "base_type", "Node" } });
	EXPECT_EQ(lang()->get_global_class_name("res://a.tx", &base, &icon, &is_abstract, &is_tool), "");
	EXPECT_EQ(base, "keep");

	answer = dict({ { "name", "Hero" }, { "base_type", "Node" }, { "is_tool", false } });
	EXPECT_EQ(lang()->get_global_class_name("res://a.tx", &base, &icon, &is_abstract, &is_tool), "Hero");
	EXPECT_EQ(base, "Node");
	EXPECT_EQ(icon, "keep");
	EXPECT_TRUE(is_abstract);
	EXPECT_FALSE(is_tool);
	EXPECT_EQ(lang()->get_global_class_name("res://a.tx"), "Hero");
}

TEST_F(LanguageFixture, DebuggerAnswersBecomeListsAndRecords) {
	Dictionary locals = dict({ { "locals", PackedStringArray({ "a", "b" }) }, { "values", Array({ 1, 2 }) } });
	language_class.impls["_debug_get_stack_level_locals"] = [&](void *, const void *const *a, void *r) {
		set_ret<Dictionary>(r, arg_int(a, 0) == 0 ? locals : Dictionary());
	};
	language_class.impls["_debug_get_globals"] = [&](void *, const void *const *, void *r) { set_ret<Dictionary>(r, dict({ { "globals", PackedStringArray({ "g" }) } })); };
	language_class.impls["_debug_get_current_stack_info"] = [](void *, const void *const *, void *r) {
		Array stack;
		stack.push_back(dict({ { "file", "res://a.tx" }, { "func", "run" }, { "line", 12 } }));
		stack.push_back(dict({ { "file", "res://b.tx" }, { "func", "no_line" } }));
		set_ret<Array>(r, stack);
	};
	language_class.impls["_get_built_in_templates"] = [](void *, const void *const *a, void *r) {
		Array templates;
		templates.push_back(dict({ { "inherit", String(arg<StringName>(a, 0)) }, { "name", "Empty" }, { "description", "d" }, { "content", "c" }, { "id", 4 }, { "origin", 1 } }));
		templates.push_back(dict({ { "inherit", "Node" }, { "name", "No origin" }, { "description", "d" }, { "content", "c" }, { "id", 5 } }));
		set_ret<Array>(r, templates);
	};

	List<String> names;
	List<Variant> values;
	names.push_back("earlier");
	lang()->debug_get_stack_level_locals(1, &names, &values); // Empty answer: untouched.
	EXPECT_EQ(names.size(), 1);
	lang()->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(names.size(), 3);
	EXPECT_EQ(values.size(), 2);
	EXPECT_EQ(values.back()->get(), Variant(2));
	lang()->debug_get_stack_level_locals(0, nullptr, &values);
	EXPECT_EQ(values.size(), 4);

	List<String> globals;
	List<Variant> global_values;
	lang()->debug_get_globals(&globals, &global_values);
	EXPECT_EQ(globals.size(), 1);
	EXPECT_TRUE(global_values.is_empty());

	ErrorCapture capture;
	const Vector<ScriptLanguage::ScriptStackEntry> stack = lang()->debug_get_current_stack_info();
	ASSERT_EQ(stack.size(), 1);
	EXPECT_EQ(stack[0].func, "run");
	EXPECT_EQ(stack[0].line, 12);
	const Vector<ScriptLanguage::ScriptTemplateEntry> templates = lang()->get_built_in_templates("Sprite");
	ASSERT_EQ(templates.size(), 1);
	EXPECT_EQ(templates[0].inherit, "Sprite");
	EXPECT_EQ(templates[0].id, 4);
	EXPECT_EQ(errors_of(capture), std::vector<std::string>({
										  "debug_get_current_stack_info: Condition \"!d.has(\"line\")\" is true. Continuing.",
										  "get_built_in_templates: Condition \"!d.has(\"origin\")\" is true. Continuing.",
								  }));
}

TEST_F(LanguageFixture, ProfilingArraysPassThroughAndUnansweredIndentKeepsTheCode) {
	void *seen = nullptr;
	int64_t seen_capacity = 0;
	language_class.impls["_profiling_get_frame_data"] = [&](void *, const void *const *a, void *r) {
		seen = *static_cast<void *const *>(a[0]);
		seen_capacity = arg_int(a, 1);
		ScriptLanguageExtensionProfilingInfo *infos = static_cast<ScriptLanguageExtensionProfilingInfo *>(seen);
		infos[0].signature = "run";
		infos[0].call_count = 3;
		ret_int(r, 1);
	};
	ScriptLanguage::ProfilingInfo infos[4];
	EXPECT_EQ(lang()->profiling_get_frame_data(infos, 4), 1);
	EXPECT_EQ(seen, static_cast<void *>(infos));
	EXPECT_EQ(seen_capacity, 4);
	EXPECT_EQ(infos[0].call_count, 3u);
	EXPECT_EQ(infos[0].signature, StringName("run"));

	String code = "if x:\nreturn";
	ErrorCapture capture;
	lang()->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "if x:\nreturn");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Required virtual method TestExtLanguage::_auto_indent_code must be overridden before calling.");

	language_class.impls["_auto_indent_code"] = [](void *, const void *const *a, void *r) { set_ret<String>(r, arg<String>(a, 0).replace("\n", "\n\t")); };
	// The lookup already ran on this object (and found nothing); a fresh object sees the implementation.
	memdelete(language);
	language = nullptr;
	lang()->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "if x:\n\treturn");
}
