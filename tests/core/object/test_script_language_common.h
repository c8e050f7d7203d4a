#pragma once

// A tiny script language for the tests: languages with configurable names and stacks,
// scripts with declared defaults, methods and signals, and instances that log what
// the object forwards to them.

#include "core/object/class_db.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"

#include <string>
#include <vector>

inline std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

class TLang : public ScriptLanguage {
	ZVCLASS(TLang, ScriptLanguage);

public:
	String name = "TLang";
	String ext = "tl";
	String type = "TLangScript";
	int init_count = 0;
	int finish_count = 0;
	int enter_count = 0;
	int exit_count = 0;
	Vector<ScriptStackEntry> stack;
	// Per-level variables (locals, members) and globals, as parallel lists.
	std::vector<std::vector<std::pair<String, Variant>>> locals;
	std::vector<std::vector<std::pair<String, Variant>>> members;
	std::vector<std::pair<String, Variant>> globals;
	bool uneven_globals = false;

	static void _fill(const std::vector<std::pair<String, Variant>> &p_vars, List<String> *r_names, List<Variant> *r_values) {
		for (const auto &v : p_vars) {
			r_names->push_back(v.first);
			r_values->push_back(v.second);
		}
	}

	String get_name() const override { return name; }
	void init() override { init_count++; }
	String get_type() const override { return type; }
	String get_extension() const override { return ext; }
	void finish() override { finish_count++; }
	Vector<String> get_reserved_words() const override { return Vector<String>(); }
	bool is_control_flow_keyword(const String &) const override { return false; }
	Vector<String> get_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_doc_comment_delimiters() const override { return Vector<String>(); }
	Vector<String> get_string_delimiters() const override { return Vector<String>(); }
	bool validate(const String &, const String &, List<String> *, List<ScriptErrorEntry> *, List<ScriptWarningEntry> *, HashSet<int> *) const override { return true; }
	Script *create_script() const override { return nullptr; }
	bool has_named_classes() const override { return false; }
	bool supports_builtin_mode() const override { return false; }
	int find_function(const String &, const String &) const override { return -1; }
	String make_function(const String &, const String &, const PackedStringArray &) const override { return String(); }
	void auto_indent_code(String &, int, int) const override {}
	void add_global_constant(const StringName &, const Variant &) override {}
	void thread_enter() override { enter_count++; }
	void thread_exit() override { exit_count++; }
	String debug_get_error() const override { return String(); }
	int debug_get_stack_level_count() const override { return stack.size(); }
	int debug_get_stack_level_line(int p_level) const override { return stack[p_level].line; }
	String debug_get_stack_level_function(int p_level) const override { return stack[p_level].func; }
	String debug_get_stack_level_source(int p_level) const override { return stack[p_level].file; }
	void debug_get_stack_level_locals(int p_level, List<String> *r_names, List<Variant> *r_values, int, int) override {
		if (p_level >= 0 && p_level < (int)locals.size()) {
			_fill(locals[p_level], r_names, r_values);
		}
	}
	void debug_get_stack_level_members(int p_level, List<String> *r_names, List<Variant> *r_values, int, int) override {
		if (p_level >= 0 && p_level < (int)members.size()) {
			_fill(members[p_level], r_names, r_values);
		}
	}
	void debug_get_globals(List<String> *r_names, List<Variant> *r_values, int, int) override {
		_fill(globals, r_names, r_values);
		if (uneven_globals) {
			r_names->push_back("extra_name_without_value");
		}
	}
	String debug_parse_stack_level_expression(int, const String &, int, int) override { return String(); }
	Vector<ScriptStackEntry> debug_get_current_stack_info() override { return stack; }
	void reload_all_scripts() override {}
	void reload_scripts(const Array &, bool) override {}
	void reload_tool_script(const Ref<Script> &, bool) override {}
	void get_recognized_extensions(List<String> *r_extensions) const override { r_extensions->push_back(ext); }
	void get_public_functions(List<MethodInfo> *) const override {}
	void get_public_constants(List<Pair<String, Variant>> *) const override {}
	void get_public_annotations(List<MethodInfo> *) const override {}
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool) override {}
	int profiling_get_accumulated_data(ProfilingInfo *, int) override { return 0; }
	int profiling_get_frame_data(ProfilingInfo *, int) override { return 0; }

	TLang() {}
	TLang(const String &p_name, const String &p_ext, const String &p_type) :
			name(p_name), ext(p_ext), type(p_type) {}
};

class TScript;

// Logs every forwarded operation; answers from its own value map.
class TInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<Script> script;
	ScriptLanguage *language = nullptr;
	HashMap<StringName, Variant> values;
	std::vector<std::string> *log = nullptr;
	Callable::CallError::Error call_error = Callable::CallError::CALL_OK;
	String text;
	bool has_text = false;
	bool refuse_free = false;

	void _log(const std::string &p_entry) const {
		if (log) {
			log->push_back(p_entry);
		}
	}

	bool set(const StringName &p_name, const Variant &p_value) override {
		_log("set " + S(p_name));
		if (values.has(p_name)) {
			values[p_name] = p_value;
			return true;
		}
		return false;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (const Variant *v = values.getptr(p_name)) {
			r_ret = *v;
			return true;
		}
		return false;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		for (const KeyValue<StringName, Variant> &kv : values) {
			p_properties->push_back(PropertyInfo(kv.value.get_type(), kv.key));
		}
	}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		const Variant *v = values.getptr(p_name);
		if (r_is_valid) {
			*r_is_valid = v != nullptr;
		}
		return v ? v->get_type() : Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override { _log("validate " + S(p_property.name)); }
	bool property_can_revert(const StringName &p_name) const override { return values.has(p_name); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (values.has(p_name)) {
			r_ret = "reverted";
			return true;
		}
		return false;
	}
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override { p_list->push_back(MethodInfo("script_method")); }
	bool has_method(const StringName &p_method) const override { return p_method == StringName("script_method"); }
	Variant callp(const StringName &p_method, const Variant **, int, Callable::CallError &r_error) override {
		_log("call " + S(p_method));
		r_error.error = call_error;
		return call_error == Callable::CallError::CALL_OK || call_error == Callable::CallError::CALL_ERROR_INVALID_ARGUMENT ? Variant("from script") : Variant();
	}
	void notification(int p_notification, bool p_reversed) override {
		_log("notification " + std::to_string(p_notification) + (p_reversed ? " reversed" : ""));
	}
	String to_string(bool *r_valid) override {
		if (r_valid) {
			*r_valid = has_text;
		}
		return text;
	}
	void refcount_incremented() override { _log("inc"); }
	bool refcount_decremented() override {
		_log("dec");
		return !refuse_free;
	}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return language; }
	~TInstance() override { _log("instance deleted"); }
};

class TScript : public Script {
	ZVCLASS(TScript, Script);

public:
	TLang *language = nullptr;
	Ref<Script> base;
	bool abstract = false;
	bool instantiable = true;
	bool fallback = false;
	bool make_placeholders = false;
	HashMap<StringName, Variant> defaults;
	HashMap<StringName, int> methods; // name -> argument count
	HashMap<StringName, Variant> constants;
	Vector<StringName> signals;
	std::vector<std::string> *log = nullptr;
	std::vector<PlaceHolderScriptInstance *> erased;
	Variant rpc_config;

	bool can_instantiate() const override { return instantiable; }
	Ref<Script> get_base_script() const override { return base; }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &) const override { return false; }
	StringName get_instance_base_type() const override { return StringName("Object"); }
	ScriptInstance *instance_create(Object *p_this) override {
		TInstance *inst = memnew(TInstance);
		inst->owner = p_this;
		inst->script = Ref<Script>(this);
		inst->language = language;
		inst->log = log;
		return inst;
	}
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override {
		return memnew(PlaceHolderScriptInstance(language, Ref<Script>(this), p_this));
	}
	bool instance_has(const Object *) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &) override {}
	Error reload(bool) override { return OK; }
	bool has_method(const StringName &p_method) const override { return methods.has(p_method); }
	MethodInfo get_method_info(const StringName &p_method) const override {
		const int *count = methods.getptr(p_method);
		if (!count) {
			return MethodInfo();
		}
		MethodInfo mi(p_method);
		for (int i = 0; i < *count; i++) {
			mi.args.push_back(PropertyInfo(Variant::INT, "a" + String::num_int64(i)));
		}
		return mi;
	}
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override { return language; }
	bool has_script_signal(const StringName &p_signal) const override { return signals.has(p_signal); }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {
		for (const StringName &s : signals) {
			r_signals->push_back(MethodInfo(String(s)));
		}
	}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		if (const Variant *v = defaults.getptr(p_property)) {
			r_value = *v;
			return true;
		}
		return false;
	}
	void get_script_method_list(List<MethodInfo> *p_list) const override {
		for (const KeyValue<StringName, int> &kv : methods) {
			p_list->push_back(get_method_info(kv.key));
		}
	}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {
		for (const KeyValue<StringName, Variant> &kv : defaults) {
			p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key));
		}
	}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {
		for (const KeyValue<StringName, Variant> &kv : constants) {
			(*p_constants)[kv.key] = kv.value;
		}
	}
	bool is_placeholder_fallback_enabled() const override { return fallback; }
	void placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override { erased.push_back(p_placeholder); }
	const Variant get_rpc_config() const override { return rpc_config; }
};

// Registers the scripting classes once per process, as the core registration will.
inline void register_script_test_classes() {
	static bool done = false;
	if (done) {
		return;
	}
	done = true;
	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_abstract_class<TScript>();
	ClassDB::register_abstract_class<TLang>();
}
