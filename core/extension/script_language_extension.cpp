#include "core/extension/script_language_extension.h"

#include "core/object/class_db.h"

/* ScriptExtension */

bool ScriptExtension::editor_can_reload_from_file() {
	bool ret = false;
	_zvvirtual__editor_can_reload_from_file_call(&ret);
	return ret;
}

void ScriptExtension::placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	_zvvirtual__placeholder_erased_call(nullptr, static_cast<void *>(static_cast<ScriptInstance *>(p_placeholder)));
}

bool ScriptExtension::can_instantiate() const {
	bool ret = false;
	_zvvirtual__can_instantiate_call(&ret);
	return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
	Ref<Script> ret;
	_zvvirtual__get_base_script_call(&ret);
	return ret;
}

StringName ScriptExtension::get_global_name() const {
	StringName ret;
	_zvvirtual__get_global_name_call(&ret);
	return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	bool ret = false;
	_zvvirtual__inherits_script_call(&ret, p_script);
	return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
	StringName ret;
	_zvvirtual__get_instance_base_type_call(&ret);
	return ret;
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	// The library makes the instance with the script-instance interface functions,
	// which hand it out as a ScriptInstance pointer.
	void *ret = nullptr;
	_zvvirtual__instance_create_call(&ret, p_this);
	return reinterpret_cast<ScriptInstance *>(ret);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	void *ret = nullptr;
	_zvvirtual__placeholder_instance_create_call(&ret, p_this);
	ScriptInstance *instance = reinterpret_cast<ScriptInstance *>(ret);
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(instance);
	if (instance != nullptr && placeholder == nullptr) {
		// Callers use the answer as a placeholder: another kind of instance must not pass for one.
		memdelete(instance);
		ERR_FAIL_V_MSG(nullptr, "The placeholder instance made by the script is not a placeholder instance.");
	}
	return placeholder;
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	bool ret = false;
	_zvvirtual__instance_has_call(&ret, p_this);
	return ret;
}

bool ScriptExtension::has_source_code() const {
	bool ret = false;
	_zvvirtual__has_source_code_call(&ret);
	return ret;
}

String ScriptExtension::get_source_code() const {
	String ret;
	_zvvirtual__get_source_code_call(&ret);
	return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
	_zvvirtual__set_source_code_call(nullptr, p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	Error ret = OK;
	_zvvirtual__reload_call(&ret, p_keep_state);
	return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	bool ret = false;
	_zvvirtual__has_method_call(&ret, p_method);
	return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	bool ret = false;
	_zvvirtual__has_static_method_call(&ret, p_method);
	return ret;
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (_zvvirtual__get_script_method_argument_count_call(&ret, p_method) && ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return ret.operator int();
	}
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	_zvvirtual__get_method_info_call(&ret, p_method);
	return MethodInfo::from_dict(ret);
}

bool ScriptExtension::is_tool() const {
	bool ret = false;
	_zvvirtual__is_tool_call(&ret);
	return ret;
}

bool ScriptExtension::is_valid() const {
	bool ret = false;
	_zvvirtual__is_valid_call(&ret);
	return ret;
}

bool ScriptExtension::is_abstract() const {
	bool ret = false;
	_zvvirtual__is_abstract_call(&ret);
	return ret;
}

ScriptLanguage *ScriptExtension::get_language() const {
	ScriptLanguage *ret = nullptr;
	_zvvirtual__get_language_call(&ret);
	return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	bool ret = false;
	_zvvirtual__has_script_signal_call(&ret, p_signal);
	return ret;
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_script_signal_list_call(&ret);
	ERR_FAIL_NULL(r_signals);
	for (int i = 0; i < ret.size(); i++) {
		r_signals->push_back(MethodInfo::from_dict(ret[i]));
	}
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has = false;
	_zvvirtual__has_property_default_value_call(&has, p_property);
	if (!has) {
		return false;
	}
	Variant ret;
	_zvvirtual__get_property_default_value_call(&ret, p_property);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	_zvvirtual__update_exports_call(nullptr);
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_script_method_list_call(&ret);
	ERR_FAIL_NULL(p_list);
	for (int i = 0; i < ret.size(); i++) {
		p_list->push_back(MethodInfo::from_dict(ret[i]));
	}
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_script_property_list_call(&ret);
	ERR_FAIL_NULL(p_list);
	for (int i = 0; i < ret.size(); i++) {
		p_list->push_back(PropertyInfo::from_dict(ret[i]));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	int ret = 0;
	_zvvirtual__get_member_line_call(&ret, p_member);
	return ret;
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary ret;
	_zvvirtual__get_constants_call(&ret);
	ERR_FAIL_NULL(p_constants);
	for (const KeyValue<Variant, Variant> &kv : ret) {
		p_constants->insert(kv.key, kv.value);
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	TypedArray<StringName> ret;
	_zvvirtual__get_members_call(&ret);
	ERR_FAIL_NULL(p_members);
	for (int i = 0; i < ret.size(); i++) {
		p_members->insert(ret[i]);
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	bool ret = false;
	_zvvirtual__is_placeholder_fallback_enabled_call(&ret);
	return ret;
}

const Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	_zvvirtual__get_rpc_config_call(&ret);
	return ret;
}

/* ScriptLanguageExtension */

void ScriptLanguageExtension::_bind_methods() {
	const StringName class_name = get_class_static();

	const StringName lookup = "LookupResultType";
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_SCRIPT_LOCATION", LOOKUP_RESULT_SCRIPT_LOCATION);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS", LOOKUP_RESULT_CLASS);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_CONSTANT", LOOKUP_RESULT_CLASS_CONSTANT);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_PROPERTY", LOOKUP_RESULT_CLASS_PROPERTY);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_METHOD", LOOKUP_RESULT_CLASS_METHOD);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_SIGNAL", LOOKUP_RESULT_CLASS_SIGNAL);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_ENUM", LOOKUP_RESULT_CLASS_ENUM);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_CLASS_ANNOTATION", LOOKUP_RESULT_CLASS_ANNOTATION);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_LOCAL_CONSTANT", LOOKUP_RESULT_LOCAL_CONSTANT);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_LOCAL_VARIABLE", LOOKUP_RESULT_LOCAL_VARIABLE);
	ClassDB::bind_integer_constant(class_name, lookup, "LOOKUP_RESULT_MAX", LOOKUP_RESULT_MAX);

	const StringName location = "CodeCompletionLocation";
	ClassDB::bind_integer_constant(class_name, location, "LOCATION_LOCAL", LOCATION_LOCAL);
	ClassDB::bind_integer_constant(class_name, location, "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK);
	ClassDB::bind_integer_constant(class_name, location, "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE);
	ClassDB::bind_integer_constant(class_name, location, "LOCATION_OTHER", LOCATION_OTHER);

	const StringName kind = "CodeCompletionKind";
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_CLASS", CODE_COMPLETION_KIND_CLASS);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_FUNCTION", CODE_COMPLETION_KIND_FUNCTION);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_SIGNAL", CODE_COMPLETION_KIND_SIGNAL);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_VARIABLE", CODE_COMPLETION_KIND_VARIABLE);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_MEMBER", CODE_COMPLETION_KIND_MEMBER);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_ENUM", CODE_COMPLETION_KIND_ENUM);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_CONSTANT", CODE_COMPLETION_KIND_CONSTANT);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_NODE_PATH", CODE_COMPLETION_KIND_NODE_PATH);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_FILE_PATH", CODE_COMPLETION_KIND_FILE_PATH);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_PLAIN_TEXT", CODE_COMPLETION_KIND_PLAIN_TEXT);
	ClassDB::bind_integer_constant(class_name, kind, "CODE_COMPLETION_KIND_MAX", CODE_COMPLETION_KIND_MAX);
}

#define SLE_STRING_GETTER(m_method, m_virtual)        \
	String ScriptLanguageExtension::m_method() const { \
		String ret;                                    \
		m_virtual(&ret);                               \
		return ret;                                    \
	}

#define SLE_BOOL_GETTER(m_method, m_virtual, m_const) \
	bool ScriptLanguageExtension::m_method() m_const { \
		bool ret = false;                              \
		m_virtual(&ret);                               \
		return ret;                                    \
	}

#define SLE_VOID_CALL(m_method, m_virtual)   \
	void ScriptLanguageExtension::m_method() { \
		m_virtual(nullptr);                    \
	}

SLE_STRING_GETTER(get_name, _zvvirtual__get_name_call)
SLE_STRING_GETTER(get_type, _zvvirtual__get_type_call)
SLE_STRING_GETTER(get_extension, _zvvirtual__get_extension_call)
SLE_STRING_GETTER(debug_get_error, _zvvirtual__debug_get_error_call)
SLE_VOID_CALL(init, _zvvirtual__init_call)
SLE_VOID_CALL(finish, _zvvirtual__finish_call)
SLE_VOID_CALL(thread_enter, _zvvirtual__thread_enter_call)
SLE_VOID_CALL(thread_exit, _zvvirtual__thread_exit_call)
SLE_VOID_CALL(reload_all_scripts, _zvvirtual__reload_all_scripts_call)
SLE_VOID_CALL(profiling_start, _zvvirtual__profiling_start_call)
SLE_VOID_CALL(profiling_stop, _zvvirtual__profiling_stop_call)
SLE_VOID_CALL(frame, _zvvirtual__frame_call)
SLE_BOOL_GETTER(is_using_templates, _zvvirtual__is_using_templates_call, )
SLE_BOOL_GETTER(has_named_classes, _zvvirtual__has_named_classes_call, const)
SLE_BOOL_GETTER(supports_builtin_mode, _zvvirtual__supports_builtin_mode_call, const)
SLE_BOOL_GETTER(supports_documentation, _zvvirtual__supports_documentation_call, const)
SLE_BOOL_GETTER(can_inherit_from_file, _zvvirtual__can_inherit_from_file_call, const)
SLE_BOOL_GETTER(can_make_function, _zvvirtual__can_make_function_call, const)
SLE_BOOL_GETTER(overrides_external_editor, _zvvirtual__overrides_external_editor_call, )

#undef SLE_STRING_GETTER
#undef SLE_BOOL_GETTER
#undef SLE_VOID_CALL

Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	PackedStringArray ret;
	_zvvirtual__get_reserved_words_call(&ret);
	return ret;
}

bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {
	bool ret = false;
	_zvvirtual__is_control_flow_keyword_call(&ret, p_keyword);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {
	PackedStringArray ret;
	_zvvirtual__get_comment_delimiters_call(&ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {
	PackedStringArray ret;
	_zvvirtual__get_doc_comment_delimiters_call(&ret);
	return ret;
}

Vector<String> ScriptLanguageExtension::get_string_delimiters() const {
	PackedStringArray ret;
	_zvvirtual__get_string_delimiters_call(&ret);
	return ret;
}

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	Ref<Script> ret;
	_zvvirtual__make_template_call(&ret, p_template, p_class_name, p_base_class_name);
	return ret;
}

Vector<ScriptLanguage::ScriptTemplateEntry> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_built_in_templates_call(&ret, p_object);
	Vector<ScriptTemplateEntry> templates;
	for (int i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("inherit"));
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("description"));
		ERR_CONTINUE(!d.has("content"));
		ERR_CONTINUE(!d.has("id"));
		ERR_CONTINUE(!d.has("origin"));
		ScriptTemplateEntry st;
		st.inherit = d["inherit"];
		st.name = d["name"];
		st.description = d["description"];
		st.content = d["content"];
		st.id = d["id"];
		st.origin = d["origin"];
		templates.push_back(st);
	}
	return templates;
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptErrorEntry> *r_errors, List<ScriptWarningEntry> *r_warnings, HashSet<int> *r_safe_lines) const {
	Dictionary ret;
	_zvvirtual__validate_call(&ret, p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr);
	if (!ret.has("valid")) {
		return false;
	}
	if (r_functions != nullptr && ret.has("functions")) {
		const PackedStringArray functions = ret["functions"];
		for (const String &f : functions) {
			r_functions->push_back(f);
		}
	}
	if (r_errors != nullptr && ret.has("errors")) {
		const Array errors = ret["errors"];
		for (int i = 0; i < errors.size(); i++) {
			const Dictionary err = errors[i];
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ScriptErrorEntry entry;
			if (err.has("path")) {
				entry.path = err["path"];
			}
			entry.line = err["line"];
			entry.column = err["column"];
			entry.message = err["message"];
			r_errors->push_back(entry);
		}
	}
	if (r_warnings != nullptr && ret.has("warnings")) {
		const Array warnings = ret["warnings"];
		for (int i = 0; i < warnings.size(); i++) {
			const Dictionary warn = warnings[i];
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			ScriptWarningEntry entry;
			entry.start_line = warn["start_line"];
			entry.end_line = warn["end_line"];
			entry.code = warn["code"];
			entry.string_code = warn["string_code"];
			entry.message = warn["message"];
			r_warnings->push_back(entry);
		}
	}
	if (r_safe_lines != nullptr && ret.has("safe_lines")) {
		const PackedInt32Array safe_lines = ret["safe_lines"];
		for (const int32_t line : safe_lines) {
			r_safe_lines->insert(line);
		}
	}
	return ret["valid"];
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {
	String ret;
	_zvvirtual__validate_path_call(&ret, p_path);
	return ret;
}

Script *ScriptLanguageExtension::create_script() const {
	Object *ret = nullptr;
	_zvvirtual__create_script_call(&ret);
	return Object::cast_to<Script>(ret);
}

int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {
	int ret = 0;
	_zvvirtual__find_function_call(&ret, p_function, p_code);
	return ret;
}

String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	String ret;
	_zvvirtual__make_function_call(&ret, p_class, p_name, p_args);
	return ret;
}

Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	Error ret = OK;
	_zvvirtual__open_in_external_editor_call(&ret, p_script, p_line, p_col);
	return ret;
}

ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {
	ScriptNameCasing ret = SCRIPT_NAME_CASING_SNAKE_CASE;
	_zvvirtual__preferred_file_name_casing_call(&ret);
	return ret;
}

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionEntry> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	_zvvirtual__complete_code_call(&ret, p_code, p_path, p_owner);
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options != nullptr && ret.has("options")) {
		const Array options = ret["options"];
		for (int i = 0; i < options.size(); i++) {
			const Dictionary op = options[i];
			ERR_CONTINUE(!op.has("kind"));
			ERR_CONTINUE(!op.has("display"));
			ERR_CONTINUE(!op.has("insert_text"));
			ERR_CONTINUE(!op.has("font_color"));
			ERR_CONTINUE(!op.has("icon"));
			ERR_CONTINUE(!op.has("default_value"));
			ERR_CONTINUE(!op.has("location"));
			CodeCompletionEntry option;
			option.kind = CodeCompletionKind(int(op["kind"]));
			option.display = op["display"];
			option.insert_text = op["insert_text"];
			option.font_color = op["font_color"];
			option.icon = Ref<Resource>(op["icon"]);
			option.default_value = op["default_value"];
			option.location = op["location"];
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int j = 0; j + 1 < matches.size(); j += 2) {
					option.matches.push_back(Pair<int, int>(matches[j], matches[j + 1]));
				}
			}
			r_options->push_back(option);
		}
	}
	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int(ret["result"]));
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, CodeLookupResult &r_result) {
	Dictionary ret;
	_zvvirtual__lookup_code_call(&ret, p_code, p_symbol, p_path, p_owner);
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);
	r_result.type = LookupResultType(int(ret["type"]));
	r_result.class_name = ret.get("class_name", String());
	r_result.class_member = ret.get("class_member", String());
	r_result.description = ret.get("description", String());
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", String());
	r_result.is_experimental = ret.get("is_experimental", false);
	r_result.experimental_message = ret.get("experimental_message", String());
	r_result.doc_type = ret.get("doc_type", String());
	r_result.enumeration = ret.get("enumeration", String());
	r_result.is_bitfield = ret.get("is_bitfield", false);
	r_result.value = ret.get("value", String());
	r_result.script = Ref<Script>(ret.get("script", Variant()));
	r_result.script_path = ret.get("script_path", String());
	r_result.location = ret.get("location", -1);
	return Error(int(ret["result"]));
}

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	String ret;
	// Without an answer the caller's code stays as it was rather than being emptied.
	if (_zvvirtual__auto_indent_code_call(&ret, p_code, p_from_line, p_to_line)) {
		p_code = ret;
	}
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_zvvirtual__add_global_constant_call(nullptr, p_variable, p_value);
}

void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	_zvvirtual__add_named_global_constant_call(nullptr, p_name, p_value);
}

void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	_zvvirtual__remove_named_global_constant_call(nullptr, p_name);
}

int ScriptLanguageExtension::debug_get_stack_level_count() const {
	int ret = 0;
	_zvvirtual__debug_get_stack_level_count_call(&ret);
	return ret;
}

int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {
	int ret = 0;
	_zvvirtual__debug_get_stack_level_line_call(&ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {
	String ret;
	_zvvirtual__debug_get_stack_level_function_call(&ret, p_level);
	return ret;
}

String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	String ret;
	_zvvirtual__debug_get_stack_level_source_call(&ret, p_level);
	return ret;
}

// Names under p_names_key and values under "values"; an empty answer leaves both lists alone.
static void _fill_debug_lists(const Dictionary &p_answer, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (p_answer.is_empty()) {
		return;
	}
	if (r_names != nullptr && p_answer.has(p_names_key)) {
		const PackedStringArray names = p_answer[p_names_key];
		for (const String &name : names) {
			r_names->push_back(name);
		}
	}
	if (r_values != nullptr && p_answer.has("values")) {
		const Array values = p_answer["values"];
		for (int i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_zvvirtual__debug_get_stack_level_locals_call(&ret, p_level, p_max_subitems, p_max_depth);
	_fill_debug_lists(ret, "locals", p_locals, p_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_zvvirtual__debug_get_stack_level_members_call(&ret, p_level, p_max_subitems, p_max_depth);
	_fill_debug_lists(ret, "members", p_members, p_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	void *ret = nullptr;
	_zvvirtual__debug_get_stack_level_instance_call(&ret, p_level);
	return reinterpret_cast<ScriptInstance *>(ret);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems, int p_max_depth) {
	Dictionary ret;
	_zvvirtual__debug_get_globals_call(&ret, p_max_subitems, p_max_depth);
	_fill_debug_lists(ret, "globals", p_globals, p_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	String ret;
	_zvvirtual__debug_parse_stack_level_expression_call(&ret, p_level, p_expression, p_max_subitems, p_max_depth);
	return ret;
}

Vector<ScriptLanguage::ScriptStackEntry> ScriptLanguageExtension::debug_get_current_stack_info() {
	TypedArray<Dictionary> ret;
	_zvvirtual__debug_get_current_stack_info_call(&ret);
	Vector<ScriptStackEntry> stack;
	for (int i = 0; i < ret.size(); i++) {
		const Dictionary d = ret[i];
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		ScriptStackEntry entry;
		entry.file = d["file"];
		entry.func = d["func"];
		entry.line = d["line"];
		stack.push_back(entry);
	}
	return stack;
}

void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	_zvvirtual__reload_scripts_call(nullptr, p_scripts, p_soft_reload);
}

void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	_zvvirtual__reload_tool_script_call(nullptr, p_script, p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray ret;
	_zvvirtual__get_recognized_extensions_call(&ret);
	ERR_FAIL_NULL(p_extensions);
	for (const String &ext : ret) {
		p_extensions->push_back(ext);
	}
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_public_functions_call(&ret);
	ERR_FAIL_NULL(p_functions);
	for (int i = 0; i < ret.size(); i++) {
		p_functions->push_back(MethodInfo::from_dict(ret[i]));
	}
}

void ScriptLanguageExtension::get_public_constants(List<Pair<String, Variant>> *p_constants) const {
	Dictionary ret;
	_zvvirtual__get_public_constants_call(&ret);
	ERR_FAIL_NULL(p_constants);
	// Keyed by position 0 .. n - 1; a missing position counts as an entry without a name.
	const int count = ret.size();
	for (int i = 0; i < count; i++) {
		const Dictionary d = ret.get(i, Dictionary());
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back(Pair<String, Variant>(d["name"], d["value"]));
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	TypedArray<Dictionary> ret;
	_zvvirtual__get_public_annotations_call(&ret);
	ERR_FAIL_NULL(p_annotations);
	for (int i = 0; i < ret.size(); i++) {
		p_annotations->push_back(MethodInfo::from_dict(ret[i]));
	}
}

void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	_zvvirtual__profiling_set_save_native_calls_call(nullptr, p_enable);
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	_zvvirtual__profiling_get_accumulated_data_call(&ret, p_info_arr, p_info_max);
	return ret;
}

int ScriptLanguageExtension::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	int ret = 0;
	_zvvirtual__profiling_get_frame_data_call(&ret, p_info_arr, p_info_max);
	return ret;
}

bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {
	bool ret = false;
	_zvvirtual__handles_global_class_type_call(&ret, p_type);
	return ret;
}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	_zvvirtual__get_global_class_name_call(&ret, p_path);
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type != nullptr && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path != nullptr && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract != nullptr && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"];
	}
	if (r_is_tool != nullptr && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"];
	}
	return ret["name"];
}
