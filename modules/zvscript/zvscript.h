#pragma once

// The script language: its singleton, the script resource that holds a compiled class,
// the per-object instance of a script and the value that stands for a native class.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/rb_set.h"
#include "core/templates/self_list.h"
#include "modules/zvscript/zvscript_function.h"

class ZVScriptNativeClass : public RefCounted {
	ZVCLASS(ZVScriptNativeClass, RefCounted);

	StringName name;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	static void _bind_methods();

public:
	_FORCE_INLINE_ const StringName &get_name() const { return name; }
	Variant _new();
	Object *instantiate();
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	ZVScriptNativeClass(const StringName &p_name = StringName());
};

class ZVScript : public Script {
	ZVCLASS(ZVScript, Script);

	friend class ZVScriptInstance;
	friend class ZVScriptFunction;
	friend class ZVScriptFunctionState;
	friend class ZVScriptLanguage;

public:
	struct MemberInfo {
		int index = 0;
		StringName setter;
		StringName getter;
		ZVScriptDataType data_type;
		PropertyInfo property_info;
	};

	struct LambdaInfo {
		int capture_count = 0;
		bool use_self = false;
	};

	// A pointer to a compiled function held outside the script (lambda callables, the
	// utility callable); a reload repoints it, clearing the script empties it.
	class UpdatableFuncPtr {
		friend class ZVScript;

		ZVScriptFunction *ptr = nullptr;
		ZVScript *script = nullptr;
		List<UpdatableFuncPtr *>::Element *list_element = nullptr;

	public:
		ZVScriptFunction *operator->() const { return ptr; }
		operator ZVScriptFunction *() const { return ptr; }

		UpdatableFuncPtr(ZVScriptFunction *p_function);
		~UpdatableFuncPtr();
	};

	bool tool = false;
	bool valid = false;
	bool reloading = false;
	bool abstract = false;

	Ref<ZVScriptNativeClass> native;
	Ref<ZVScript> base;
	ZVScript *_base = nullptr;
	ZVScript *_owner = nullptr;

	HashMap<StringName, MemberInfo> member_indices;
	HashSet<StringName> members;
	HashMap<StringName, MemberInfo> static_variables_indices;
	Vector<Variant> static_variables;
	HashMap<StringName, Variant> constants;
	HashMap<StringName, ZVScriptFunction *> member_functions;
	HashMap<StringName, Ref<ZVScript>> subclasses;
	HashMap<StringName, MethodInfo> _signals;
	Dictionary rpc_config;
	HashMap<ZVScriptFunction *, LambdaInfo> lambda_info;

	List<UpdatableFuncPtr *> func_ptrs_to_update;
	Mutex func_ptrs_to_update_mutex;

	ZVScriptFunction *initializer = nullptr;
	ZVScriptFunction *implicit_initializer = nullptr;
	ZVScriptFunction *implicit_ready = nullptr;
	ZVScriptFunction *static_initializer = nullptr;

	RBSet<Object *> instances;
	bool destructing = false;
	bool clearing = false;

	String source;
	Vector<uint8_t> binary_tokens;
	String path;
	bool path_valid = false;
	StringName local_name;
	StringName global_name;
	String fully_qualified_name;
	String simplified_icon_path;

	SelfList<ZVScript> script_list;
	SelfList<ZVScriptFunctionState>::List pending_func_states;

	struct ClearData {
		RBSet<ZVScriptFunction *> functions;
		RBSet<Ref<Script>> scripts;
	};

private:
	void _super_implicit_constructor(ZVScript *p_script, ZVScriptInstance *p_instance, Callable::CallError &r_error);
	ZVScriptInstance *_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, bool p_is_ref_counted, Callable::CallError &r_error);
	void _recurse_replace_function_ptrs(const HashMap<ZVScriptFunction *, ZVScriptFunction *> &p_replacements) const;
	void _save_orphaned_subclasses(ClearData *p_clear_data);
	void _collect_function_dependencies(ZVScriptFunction *p_func, RBSet<ZVScript *> &p_dependencies, const ZVScript *p_except);
	void _collect_dependencies(RBSet<ZVScript *> &p_dependencies, const ZVScript *p_except);
	ZVScript *_get_top() const;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const;
	bool _set(const StringName &p_name, const Variant &p_value);
	void _get_property_list(List<PropertyInfo> *p_properties) const;
	static void _bind_methods();

public:
	// Clearing empties the class data so that reference cycles between scripts break.
	void clear(ClearData *p_clear_data = nullptr);
	void cancel_pending_functions();
	RBSet<ZVScript *> get_script_dependencies();
	HashMap<ZVScript *, RBSet<ZVScript *>> get_all_script_dependencies();
	RBSet<ZVScript *> get_must_clear_dependencies();
	static ZVScript *get_script_from_variant(const Variant &p_variant);
	void init_static_defaults();
	Error run_static_initializer();

	// Adds a compiled function to the class; the script owns it from then on.
	void add_member_function(ZVScriptFunction *p_function);
	void replace_function_pointers(const HashMap<ZVScriptFunction *, ZVScriptFunction *> &p_replacements);

	_FORCE_INLINE_ StringName get_local_name() const { return local_name; }
	const HashMap<StringName, ZVScriptFunction *> &get_member_functions() const { return member_functions; }
	const Ref<ZVScriptNativeClass> &get_native() const { return native; }
	String get_script_path() const;
	String get_debug_path() const;
	static String canonicalize_path(const String &p_path);
	ZVScript *get_root_script();
	ZVScript *find_class(const String &p_qualified_name);
	bool has_class(const ZVScript *p_script);
	Error load_source_code(const String &p_path);
	virtual void set_path(const String &p_path, bool p_take_over = false) override;
	void get_script_property_list_ordered(List<PropertyInfo> *p_list, bool p_include_base) const;
	bool is_root_script_of_file() const { return _owner == nullptr; }

	Variant _new(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	virtual bool can_instantiate() const override { return valid; }
	virtual Ref<Script> get_base_script() const override;
	virtual StringName get_global_name() const override { return global_name; }
	virtual bool inherits_script(const Ref<Script> &p_script) const override;
	virtual StringName get_instance_base_type() const override;
	virtual ScriptInstance *instance_create(Object *p_this) override;
	virtual bool instance_has(const Object *p_this) const override;
	virtual bool has_source_code() const override { return !source.is_empty(); }
	virtual String get_source_code() const override { return source; }
	virtual void set_source_code(const String &p_code) override;
	virtual Error reload(bool p_keep_state = false) override;
	virtual bool has_method(const StringName &p_method) const override { return member_functions.has(p_method); }
	virtual bool has_static_method(const StringName &p_method) const override;
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	virtual MethodInfo get_method_info(const StringName &p_method) const override;
	virtual bool is_tool() const override { return tool; }
	virtual bool is_valid() const override { return valid; }
	virtual bool is_abstract() const override { return abstract; }
	virtual ScriptLanguage *get_language() const override;
	virtual bool has_script_signal(const StringName &p_signal) const override;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const override;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const override;
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) override;
	virtual void get_members(HashSet<StringName> *p_members) override;
	virtual const Variant get_rpc_config() const override { return rpc_config; }

	ZVScript();
	~ZVScript();
};

class ZVScriptInstance : public ScriptInstance {
	friend class ZVScript;
	friend class ZVScriptFunction;
	friend class ZVScriptFunctionState;
	friend class ZVScriptLambdaSelfCallable;
	friend class ZVScriptLanguage;

	ObjectID owner_id;
	Object *owner = nullptr;
	Ref<ZVScript> script;
	Vector<Variant> members;
	bool base_ref_counted = false;

	SelfList<ZVScriptFunctionState>::List pending_func_states;

public:
	virtual Object *get_owner() override { return owner; }

	virtual bool set(const StringName &p_name, const Variant &p_value) override;
	virtual bool get(const StringName &p_name, Variant &r_ret) const override;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const override;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	virtual void validate_property(PropertyInfo &p_property) const override;
	virtual bool property_can_revert(const StringName &p_name) const override;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	virtual void get_method_list(List<MethodInfo> *p_list) const override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	Variant debug_get_member_by_index(int p_idx) const { return members[p_idx]; }
	void set_member_by_index(int p_idx, const Variant &p_value) { members.edit[p_idx] = p_value; }
	const Vector<Variant> &get_members() const { return members; }

	virtual void notification(int p_notification, bool p_reversed = false) override;
	virtual String to_string(bool *r_valid) override;

	virtual Ref<Script> get_script() const override;
	virtual ScriptLanguage *get_language() override;

	virtual const Variant get_rpc_config() const override;

	ZVScriptInstance() {}
	~ZVScriptInstance();
};

class ZVScriptLanguage : public ScriptLanguage {
	ZVCLASS(ZVScriptLanguage, ScriptLanguage);

	static ZVScriptLanguage *singleton;

	bool finishing = false;

	Variant *_global_array = nullptr;
	Vector<Variant> global_array;
	HashMap<StringName, int> globals;
	HashMap<StringName, Variant> named_globals;
	Vector<int> global_array_empty_indexes;

public:
	struct CallLevel {
		Variant *stack = nullptr;
		ZVScriptFunction *function = nullptr;
		ZVScriptInstance *instance = nullptr;
		int *ip = nullptr;
		int *line = nullptr;
		CallLevel *prev = nullptr;
	};

private:
	static thread_local CallLevel *_call_stack;
	static thread_local uint32_t _call_stack_size;
	static thread_local int _debug_parse_err_line;
	static thread_local String _debug_parse_err_file;
	static thread_local String _debug_error;

	int _debug_max_call_stack = 1024;
	bool track_call_stack = false;
	bool track_locals = false;

	HashMap<String, ObjectID> orphan_subclasses;

	CallLevel *_get_stack_level(uint32_t p_level);

	friend class ZVScriptFunction;
	friend class ZVScript;
	friend class ZVScriptInstance;
	friend class ZVScriptFunctionState;

public:
	Mutex mutex;
	SelfList<ZVScript>::List script_list;

	struct {
		StringName _init;
		StringName _static_init;
		StringName _notification;
		StringName _set;
		StringName _get;
		StringName _get_property_list;
		StringName _validate_property;
		StringName _property_can_revert;
		StringName _property_get_revert;
		StringName _script_source;
	} strings;

	_FORCE_INLINE_ static ZVScriptLanguage *get_singleton() { return singleton; }

	_FORCE_INLINE_ bool should_track_call_stack() const { return track_call_stack; }
	_FORCE_INLINE_ bool should_track_locals() const { return track_locals; }
	_FORCE_INLINE_ int get_max_call_stack() const { return _debug_max_call_stack; }
	// Settings are read once at construction; the tests and the debugger may switch them.
	void set_track_call_stack(bool p_enable) { track_call_stack = p_enable; }
	void set_track_locals(bool p_enable) { track_locals = p_enable; }
	void set_max_call_stack(int p_max) { _debug_max_call_stack = p_max; }

	_FORCE_INLINE_ Variant *get_global_array() { return _global_array; }
	_FORCE_INLINE_ const HashMap<StringName, int> &get_global_map() const { return globals; }
	_FORCE_INLINE_ const HashMap<StringName, Variant> &get_named_globals_map() const { return named_globals; }
	_FORCE_INLINE_ int get_global_array_size() const { return global_array.size(); }

	static String get_thread_debug_error() { return _debug_error; }
	static void set_thread_debug_error(const String &p_error) { _debug_error = p_error; }
	static uint32_t get_call_stack_size() { return _call_stack_size; }

	// Stands in until the debugger hooks exist: hands the break to the engine's script debugger.
	bool debug_break(const String &p_error, bool p_allow_continue = true);

	bool enter_function(CallLevel *p_level, ZVScriptInstance *p_instance, ZVScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line);
	void exit_function();

	void add_global(const StringName &p_name, const Variant &p_value);
	bool has_any_global_constant(const StringName &p_name) const;
	Variant get_any_global_constant(const StringName &p_name);
	void add_orphan_subclass(const String &p_qualified_name, const ObjectID &p_subclass);
	Ref<ZVScript> get_orphan_subclass(const String &p_qualified_name);

	virtual String get_name() const override { return "ZVScript"; }
	virtual void init() override;
	virtual String get_type() const override { return "ZVScript"; }
	virtual String get_extension() const override { return "zv"; }
	virtual void finish() override;

	virtual Vector<String> get_reserved_words() const override;
	virtual bool is_control_flow_keyword(const String &p_keyword) const override;
	virtual Vector<String> get_comment_delimiters() const override;
	virtual Vector<String> get_doc_comment_delimiters() const override;
	virtual Vector<String> get_string_delimiters() const override;
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptErrorEntry> *r_errors = nullptr, List<ScriptWarningEntry> *r_warnings = nullptr, HashSet<int> *r_safe_lines = nullptr) const override;
	virtual Script *create_script() const override;
	virtual bool has_named_classes() const override { return false; }
	virtual bool supports_builtin_mode() const override { return true; }
	virtual bool can_inherit_from_file() const override { return true; }
	virtual int find_function(const String &p_function, const String &p_code) const override;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value) override { add_global(p_variable, p_value); }
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value) override { named_globals[p_name] = p_value; }
	virtual void remove_named_global_constant(const StringName &p_name) override;

	virtual String debug_get_error() const override { return _debug_error; }
	virtual int debug_get_stack_level_count() const override;
	virtual int debug_get_stack_level_line(int p_level) const override;
	virtual String debug_get_stack_level_function(int p_level) const override;
	virtual String debug_get_stack_level_source(int p_level) const override;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *p_locals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual void debug_get_stack_level_members(int p_level, List<String> *p_members, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual void debug_get_globals(List<String> *p_globals, List<Variant> *p_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	virtual Vector<ScriptStackEntry> debug_get_current_stack_info() override;

	virtual void reload_all_scripts() override {}
	virtual void reload_scripts(const Array & /*p_scripts*/, bool /*p_soft_reload*/) override {}
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;

	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const override;
	virtual void get_public_constants(List<Pair<String, Variant>> *p_constants) const override;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const override;

	virtual void profiling_start() override {}
	virtual void profiling_stop() override {}
	virtual void profiling_set_save_native_calls(bool /*p_enable*/) override {}
	virtual int profiling_get_accumulated_data(ProfilingInfo * /*p_info_arr*/, int /*p_info_max*/) override { return 0; }
	virtual int profiling_get_frame_data(ProfilingInfo * /*p_info_arr*/, int /*p_info_max*/) override { return 0; }

	virtual void frame() override {}
	virtual bool handles_global_class_type(const String &p_type) const override { return p_type == "ZVScript"; }
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	ZVScriptLanguage();
	~ZVScriptLanguage();
};
