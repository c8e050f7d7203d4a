#pragma once

// Scripts and script languages supplied by native extension libraries: every virtual
// operation of Script and ScriptLanguage is forwarded to an overridable virtual of the
// same name with a leading underscore, which the library (or a script attached to the
// object) answers.

#include "core/extension/script_extension_virtual.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/typed_array.h"

// The layout shared with libraries for the profiling entry points.
typedef ScriptLanguage::ProfilingInfo ScriptLanguageExtensionProfilingInfo;
MAKE_PTRARG_TYPE_INFO(ScriptLanguageExtensionProfilingInfo)

// Missing-override reports of these classes name one source, whatever header declares them.
#define ZVVIRTUAL_SCRIPT(m_name, m_flags, ...) ZVVIRTUAL_AT("core/object/script_language_extension.h", m_name, m_flags, __VA_ARGS__)

#define ZVV_R ZVVIRTUAL_REQUIRED
#define ZVV_RC (ZVVIRTUAL_REQUIRED | ZVVIRTUAL_CONST)
#define ZVV_OC ZVVIRTUAL_CONST
#define ZVV_O ZVVIRTUAL_OPTIONAL

class ScriptExtension : public Script {
	ZVCLASS(ScriptExtension, Script);

protected:
	static void _bind_methods() {}

public:
	ZVVIRTUAL_SCRIPT(_editor_can_reload_from_file, ZVV_R, bool())
	ZVVIRTUAL_SCRIPT(_placeholder_erased, ZVV_O, void(void *))
	ZVVIRTUAL_SCRIPT(_can_instantiate, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_get_base_script, ZVV_RC, Ref<Script>())
	ZVVIRTUAL_SCRIPT(_get_global_name, ZVV_RC, StringName())
	ZVVIRTUAL_SCRIPT(_inherits_script, ZVV_RC, bool(const Ref<Script> &))
	ZVVIRTUAL_SCRIPT(_get_instance_base_type, ZVV_RC, StringName())
	ZVVIRTUAL_SCRIPT(_instance_create, ZVV_RC, void *(Object *))
	ZVVIRTUAL_SCRIPT(_placeholder_instance_create, ZVV_RC, void *(Object *))
	ZVVIRTUAL_SCRIPT(_instance_has, ZVV_RC, bool(const Object *))
	ZVVIRTUAL_SCRIPT(_has_source_code, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_get_source_code, ZVV_RC, String())
	ZVVIRTUAL_SCRIPT(_set_source_code, ZVV_R, void(const String &))
	ZVVIRTUAL_SCRIPT(_reload, ZVV_R, Error(bool))
	ZVVIRTUAL_SCRIPT(_has_method, ZVV_RC, bool(const StringName &))
	ZVVIRTUAL_SCRIPT(_has_static_method, ZVV_RC, bool(const StringName &))
	ZVVIRTUAL_SCRIPT(_get_script_method_argument_count, ZVV_OC, Variant(const StringName &))
	ZVVIRTUAL_SCRIPT(_get_method_info, ZVV_RC, Dictionary(const StringName &))
	ZVVIRTUAL_SCRIPT(_is_tool, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_is_valid, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_is_abstract, ZVV_OC, bool())
	ZVVIRTUAL_SCRIPT(_get_language, ZVV_RC, ScriptLanguage *())
	ZVVIRTUAL_SCRIPT(_has_script_signal, ZVV_RC, bool(const StringName &))
	ZVVIRTUAL_SCRIPT(_get_script_signal_list, ZVV_RC, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_has_property_default_value, ZVV_RC, bool(const StringName &))
	ZVVIRTUAL_SCRIPT(_get_property_default_value, ZVV_RC, Variant(const StringName &))
	ZVVIRTUAL_SCRIPT(_update_exports, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_get_script_method_list, ZVV_RC, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_get_script_property_list, ZVV_RC, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_get_member_line, ZVV_RC, int(const StringName &))
	ZVVIRTUAL_SCRIPT(_get_constants, ZVV_RC, Dictionary())
	ZVVIRTUAL_SCRIPT(_get_members, ZVV_RC, TypedArray<StringName>())
	ZVVIRTUAL_SCRIPT(_is_placeholder_fallback_enabled, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_get_rpc_config, ZVV_RC, Variant())

	virtual bool editor_can_reload_from_file() override;
	virtual void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;

	virtual bool can_instantiate() const override;
	virtual Ref<Script> get_base_script() const override;
	virtual StringName get_global_name() const override;
	virtual bool inherits_script(const Ref<Script> &p_script) const override;
	virtual StringName get_instance_base_type() const override;
	virtual ScriptInstance *instance_create(Object *p_this) override;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	virtual bool instance_has(const Object *p_this) const override;

	virtual bool has_source_code() const override;
	virtual String get_source_code() const override;
	virtual void set_source_code(const String &p_code) override;
	virtual Error reload(bool p_keep_state = false) override;

	virtual bool has_method(const StringName &p_method) const override;
	virtual bool has_static_method(const StringName &p_method) const override;
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	virtual MethodInfo get_method_info(const StringName &p_method) const override;

	virtual bool is_tool() const override;
	virtual bool is_valid() const override;
	virtual bool is_abstract() const override;

	virtual ScriptLanguage *get_language() const override;

	virtual bool has_script_signal(const StringName &p_signal) const override;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const override;

	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;

	virtual void update_exports() override;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const override;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const override;

	virtual int get_member_line(const StringName &p_member) const override;

	virtual void get_constants(HashMap<StringName, Variant> *p_constants) override;
	virtual void get_members(HashSet<StringName> *p_members) override;

	virtual bool is_placeholder_fallback_enabled() const override;

	virtual const Variant get_rpc_config() const override;
};

class ScriptLanguageExtension : public ScriptLanguage {
	ZVCLASS(ScriptLanguageExtension, ScriptLanguage);

protected:
	static void _bind_methods();

public:
	ZVVIRTUAL_SCRIPT(_get_name, ZVV_RC, String())
	ZVVIRTUAL_SCRIPT(_init, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_get_type, ZVV_RC, String())
	ZVVIRTUAL_SCRIPT(_get_extension, ZVV_RC, String())
	ZVVIRTUAL_SCRIPT(_finish, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_get_reserved_words, ZVV_RC, PackedStringArray())
	ZVVIRTUAL_SCRIPT(_is_control_flow_keyword, ZVV_RC, bool(const String &))
	ZVVIRTUAL_SCRIPT(_get_comment_delimiters, ZVV_RC, PackedStringArray())
	ZVVIRTUAL_SCRIPT(_get_doc_comment_delimiters, ZVV_OC, PackedStringArray())
	ZVVIRTUAL_SCRIPT(_get_string_delimiters, ZVV_RC, PackedStringArray())
	ZVVIRTUAL_SCRIPT(_make_template, ZVV_RC, Ref<Script>(const String &, const String &, const String &))
	ZVVIRTUAL_SCRIPT(_get_built_in_templates, ZVV_RC, TypedArray<Dictionary>(const StringName &))
	ZVVIRTUAL_SCRIPT(_is_using_templates, ZVV_R, bool())
	ZVVIRTUAL_SCRIPT(_validate, ZVV_RC, Dictionary(const String &, const String &, bool, bool, bool, bool))
	ZVVIRTUAL_SCRIPT(_validate_path, ZVV_RC, String(const String &))
	ZVVIRTUAL_SCRIPT(_create_script, ZVV_RC, Object *())
	ZVVIRTUAL_SCRIPT(_has_named_classes, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_supports_builtin_mode, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_supports_documentation, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_can_inherit_from_file, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_find_function, ZVV_RC, int(const String &, const String &))
	ZVVIRTUAL_SCRIPT(_make_function, ZVV_RC, String(const String &, const String &, const PackedStringArray &))
	ZVVIRTUAL_SCRIPT(_can_make_function, ZVV_RC, bool())
	ZVVIRTUAL_SCRIPT(_open_in_external_editor, ZVV_R, Error(const Ref<Script> &, int, int))
	ZVVIRTUAL_SCRIPT(_overrides_external_editor, ZVV_R, bool())
	ZVVIRTUAL_SCRIPT(_preferred_file_name_casing, ZVV_OC, ScriptNameCasing())
	ZVVIRTUAL_SCRIPT(_complete_code, ZVV_RC, Dictionary(const String &, const String &, Object *))
	ZVVIRTUAL_SCRIPT(_lookup_code, ZVV_RC, Dictionary(const String &, const String &, const String &, Object *))
	ZVVIRTUAL_SCRIPT(_auto_indent_code, ZVV_RC, String(const String &, int, int))
	ZVVIRTUAL_SCRIPT(_add_global_constant, ZVV_R, void(const StringName &, const Variant &))
	ZVVIRTUAL_SCRIPT(_add_named_global_constant, ZVV_R, void(const StringName &, const Variant &))
	ZVVIRTUAL_SCRIPT(_remove_named_global_constant, ZVV_R, void(const StringName &))
	ZVVIRTUAL_SCRIPT(_thread_enter, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_thread_exit, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_debug_get_error, ZVV_RC, String())
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_count, ZVV_RC, int())
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_line, ZVV_RC, int(int))
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_function, ZVV_RC, String(int))
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_source, ZVV_RC, String(int))
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_locals, ZVV_R, Dictionary(int, int, int))
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_members, ZVV_R, Dictionary(int, int, int))
	ZVVIRTUAL_SCRIPT(_debug_get_stack_level_instance, ZVV_R, void *(int))
	ZVVIRTUAL_SCRIPT(_debug_get_globals, ZVV_R, Dictionary(int, int))
	ZVVIRTUAL_SCRIPT(_debug_parse_stack_level_expression, ZVV_R, String(int, const String &, int, int))
	ZVVIRTUAL_SCRIPT(_debug_get_current_stack_info, ZVV_R, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_reload_all_scripts, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_reload_scripts, ZVV_R, void(const Array &, bool))
	ZVVIRTUAL_SCRIPT(_reload_tool_script, ZVV_R, void(const Ref<Script> &, bool))
	ZVVIRTUAL_SCRIPT(_get_recognized_extensions, ZVV_RC, PackedStringArray())
	ZVVIRTUAL_SCRIPT(_get_public_functions, ZVV_RC, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_get_public_constants, ZVV_RC, Dictionary())
	ZVVIRTUAL_SCRIPT(_get_public_annotations, ZVV_RC, TypedArray<Dictionary>())
	ZVVIRTUAL_SCRIPT(_profiling_start, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_profiling_stop, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_profiling_set_save_native_calls, ZVV_R, void(bool))
	ZVVIRTUAL_SCRIPT(_profiling_get_accumulated_data, ZVV_R, int(ScriptLanguageExtensionProfilingInfo *, int))
	ZVVIRTUAL_SCRIPT(_profiling_get_frame_data, ZVV_R, int(ScriptLanguageExtensionProfilingInfo *, int))
	ZVVIRTUAL_SCRIPT(_frame, ZVV_R, void())
	ZVVIRTUAL_SCRIPT(_handles_global_class_type, ZVV_RC, bool(const String &))
	ZVVIRTUAL_SCRIPT(_get_global_class_name, ZVV_RC, Dictionary(const String &))

	virtual String get_name() const override;
	virtual void init() override;
	virtual String get_type() const override;
	virtual String get_extension() const override;
	virtual void finish() override;

	virtual Vector<String> get_reserved_words() const override;
	virtual bool is_control_flow_keyword(const String &p_keyword) const override;
	virtual Vector<String> get_comment_delimiters() const override;
	virtual Vector<String> get_doc_comment_delimiters() const override;
	virtual Vector<String> get_string_delimiters() const override;
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	virtual Vector<ScriptTemplateEntry> get_built_in_templates(const StringName &p_object) override;
	virtual bool is_using_templates() override;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptErrorEntry> *r_errors = nullptr, List<ScriptWarningEntry> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	virtual String validate_path(const String &p_path) const override;
	virtual Script *create_script() const override;
	virtual bool has_named_classes() const override;
	virtual bool supports_builtin_mode() const override;
	virtual bool supports_documentation() const override;
	virtual bool can_inherit_from_file() const override;
	virtual int find_function(const String &p_function, const String &p_code) const override;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	virtual bool can_make_function() const override;
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	virtual bool overrides_external_editor() override;
	virtual ScriptNameCasing preferred_file_name_casing() const override;

	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionEntry> *r_options, bool &r_force, String &r_call_hint) override;
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, CodeLookupResult &r_result) override;

	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	virtual void remove_named_global_constant(const StringName &p_name) override;

	virtual void thread_enter() override;
	virtual void thread_exit() override;

	virtual String debug_get_error() const override;
	virtual int debug_get_stack_level_count() const override;
	virtual int debug_get_stack_level_line(int p_level) const override;
	virtual String debug_get_stack_level_function(int p_level) const override;
	virtual String debug_get_stack_level_source(int p_level) const override;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual Vector<ScriptStackEntry> debug_get_current_stack_info() override;

	virtual void reload_all_scripts() override;
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;

	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const override;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	virtual void profiling_start() override;
	virtual void profiling_stop() override;
	virtual void profiling_set_save_native_calls(bool p_enable) override;
	virtual int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override;
	virtual int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override;

	virtual void frame() override;

	virtual bool handles_global_class_type(const String &p_type) const override;
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;
};

#undef ZVVIRTUAL_SCRIPT
#undef ZVV_R
#undef ZVV_RC
#undef ZVV_OC
#undef ZVV_O
