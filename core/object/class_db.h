#pragma once

// The class registry: one record per registered class, holding its parent link, its
// bound methods, signals, constants, properties, status flags and creation function.
// All operations are static; the tables live for the whole process.

#include "core/object/method_bind.h"
#include "core/object/object.h"
#include "core/os/rw_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/vector.h"

struct ObjectZVExtension;
class MethodBind;

class ClassDB {
public:
	enum APIType : int32_t {
		API_CORE,
		API_EDITOR,
		API_EXTENSION,
		API_EDITOR_EXTENSION,
		API_NONE
	};

	struct PropertySetGet {
		int index = -1;
		StringName setter;
		StringName getter;
		MethodBind *_setptr = nullptr;
		MethodBind *_getptr = nullptr;
		Variant::Type type = Variant::NIL;
	};

	struct ClassEnum {
		StringName name;
		List<StringName> constants;
		bool is_bitfield = false;
	};

	struct ClassRecord {
		APIType api = API_NONE;
		ClassRecord *parent = nullptr;
		void *class_ptr = nullptr;
		ObjectZVExtension *zvextension = nullptr;
		HashMap<StringName, MethodBind *> method_map;
		HashMap<StringName, LocalVector<MethodBind *>> compat_method_map;
		HashMap<StringName, int64_t> constant_map;
		HashMap<StringName, ClassEnum> enum_map;
		HashMap<StringName, MethodInfo> signal_map;
		List<PropertyInfo> property_list;
		HashMap<StringName, PropertyInfo> property_map;
		HashMap<StringName, PropertySetGet> property_accessors;
		HashMap<StringName, Vector<uint32_t>> virtual_compat_hashes;
		StringName inherits;
		StringName name;
		bool disabled = false;
		bool exposed = false;
		bool reloadable = false;
		bool is_virtual = false;
		bool is_runtime = false;
		Object *(*creation_func)(bool) = nullptr;

		// The record owns its binds; they go with it (at clean-up or at exit).
		ClassRecord() {}
		ClassRecord(const ClassRecord &p_other);
		ClassRecord &operator=(const ClassRecord &p_other);
		~ClassRecord();
	};

	// Scoped registry lock. Nested use on one thread is a no-op; a thread that holds
	// the read lock and asks for the write lock stops the process.
	class Lock {
		int acquired = 0;

	public:
		enum Mode {
			READ = 1,
			WRITE = 2,
		};
		explicit Lock(Mode p_mode);
		~Lock();
		Lock(const Lock &) = delete;
		Lock &operator=(const Lock &) = delete;
	};

	template <typename T>
	static Object *creator(bool p_notify_postinitialize) {
		Object *ret = ::new (MemoryDescription{ "" }) T;
		if (ret == nullptr) {
			return nullptr;
		}
		ret->_initialize();
		if (p_notify_postinitialize) {
			ret->_postinitialize();
		}
		return ret;
	}

private:
	static HashMap<StringName, ClassRecord> classes;
	static HashMap<StringName, StringName> resource_base_extensions;
	static HashMap<StringName, StringName> compat_classes;
	static APIType current_api;
	static HashMap<StringName, HashMap<StringName, Variant>> default_values;
	static HashMap<StringName, bool> default_values_cached;
	static Array default_array_arg;

public:
	struct NativeStruct {
		String code;
		uint64_t size = 0;
	};

private:
	static HashMap<StringName, NativeStruct> native_structs;

	static ReadWriteLock lock;
	static thread_local int lock_state;

	static ClassRecord *_get_record(const StringName &p_class);
	static bool _is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName _get_parent_class(const StringName &p_class);
	static Object *_instantiate_internal(const StringName &p_class, bool p_require_real_class, bool p_notify_postinitialize, bool p_exposed_only);

	static ClassRecord *_register_record(const StringName &p_name, void *p_class_ptr, const char *p_template);

public:
	static bool _can_instantiate(ClassRecord *p_record, bool p_exposed_only = true);

	static void _add_class(const StringName &p_class, const StringName &p_inherits);

	template <typename T>
	static void register_class(bool p_virtual = false) {
		Lock write_lock(Lock::WRITE);
		T::initialize_class();
		ClassRecord *t = _register_record(T::get_class_static(), T::get_class_ptr_static(), "register_class");
		if (t == nullptr) {
			return;
		}
		t->is_virtual = p_virtual;
		t->creation_func = &creator<T>;
		t->exposed = true;
		t->class_ptr = T::get_class_ptr_static();
		t->api = current_api;
		T::register_custom_data_to_otdb();
	}

	template <typename T>
	static void register_abstract_class() {
		Lock write_lock(Lock::WRITE);
		T::initialize_class();
		ClassRecord *t = _register_record(T::get_class_static(), T::get_class_ptr_static(), "register_abstract_class");
		if (t == nullptr) {
			return;
		}
		t->exposed = true;
		t->class_ptr = T::get_class_ptr_static();
		t->api = current_api;
	}

	template <typename T>
	static void register_custom_instance_class() {
		Lock write_lock(Lock::WRITE);
		T::initialize_class();
		ClassRecord *t = _register_record(T::get_class_static(), T::get_class_ptr_static(), "register_custom_instance_class");
		if (t == nullptr) {
			return;
		}
		t->exposed = true;
		t->creation_func = &T::_create_ptr_func;
		t->class_ptr = T::get_class_ptr_static();
		t->api = current_api;
		T::register_custom_data_to_otdb();
	}

	static void set_current_api(APIType p_api) { current_api = p_api; }
	static APIType get_current_api() { return current_api; }
	static uint64_t get_api_hash(APIType p_api);

	static void add_compatibility_class(const StringName &p_class, const StringName &p_fallback);
	static StringName get_compatibility_class(const StringName &p_class);
	static StringName get_compatibility_remapped_class(const StringName &p_class);

	static void add_resource_base_extension(const StringName &p_extension, const StringName &p_class);
	static void get_resource_base_extensions(List<String> *p_extensions);
	static bool is_resource_extension(const StringName &p_extension);
	static void get_extensions_for_type(const StringName &p_class, List<String> *p_extensions);

	static Object *instantiate(const StringName &p_class);
	static Object *instantiate_real_class(const StringName &p_class);
	static Object *instantiate_without_postinitialization(const StringName &p_class);
	static Object *instantiate_unexposed(const StringName &p_class);

	static bool can_instantiate(const StringName &p_class);
	static bool is_abstract(const StringName &p_class);
	static bool is_virtual(const StringName &p_class);
	static void set_class_enabled(const StringName &p_class, bool p_enable);
	static bool is_class_enabled(const StringName &p_class);
	static bool is_class_exposed(const StringName &p_class);
	static bool is_class_reloadable(const StringName &p_class);
	static bool is_class_runtime(const StringName &p_class);

	static bool class_exists(const StringName &p_class);
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);
	static StringName get_parent_class_nocheck(const StringName &p_class);
	static APIType get_api_type(const StringName &p_class);
	static void get_class_list(List<StringName> *p_classes);
	static void get_inheriters_from_class(const StringName &p_class, Vector<StringName> &p_classes);
	static void get_direct_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes);
	static bool get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_chain);

	/* Methods */

	static MethodBind *bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int p_defcount);

	// Binds a member function of a registered class under a name; the trailing values
	// are the defaults of the last parameters.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_method(const char *p_name, M p_method, VarArgs... p_defaults) {
		Variant defaults[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *defptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			defptrs[i] = &defaults[i];
		}
		auto *bind = create_method_bind(p_method);
		return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, p_name, defptrs, sizeof...(p_defaults));
	}

	// An earlier signature of a method, kept for callers that ask by its hash.
	template <typename M, typename... VarArgs>
	static MethodBind *bind_compatibility_method(const char *p_name, M p_method, VarArgs... p_defaults) {
		Variant defaults[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *defptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			defptrs[i] = &defaults[i];
		}
		auto *bind = create_method_bind(p_method);
		return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, true, p_name, defptrs, sizeof...(p_defaults));
	}

	template <typename M, typename... VarArgs>
	static MethodBind *bind_static_method(const StringName &p_class, const char *p_name, M p_method, VarArgs... p_defaults) {
		Variant defaults[sizeof...(p_defaults) + 1] = { Variant(p_defaults)..., Variant() };
		const Variant *defptrs[sizeof...(p_defaults) + 1];
		for (uint32_t i = 0; i < sizeof...(p_defaults); i++) {
			defptrs[i] = &defaults[i];
		}
		auto *bind = create_static_method_bind(p_method);
		bind->set_instance_class(p_class);
		return bind_methodfi(METHOD_FLAGS_DEFAULT, bind, false, p_name, defptrs, sizeof...(p_defaults));
	}

	template <typename M>
	static MethodBind *bind_vararg_method(uint32_t p_flags, const StringName &p_name, M p_method, const MethodInfo &p_info = MethodInfo(), const Vector<Variant> &p_default_args = Vector<Variant>(), bool p_return_nil_is_variant = true) {
		(void)p_flags; // A vararg method keeps the default hint flags.
		Lock write_lock(Lock::WRITE);
		auto *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
		if (bind == nullptr) {
			_report_error("bind_vararg_method", "core/object/class_db.h", __LINE__, "Parameter \"bind\" is null.");
			return nullptr;
		}
		return _bind_vararg_method(bind, p_name, p_default_args, false);
	}

	static MethodBind *_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_default_args, bool p_compatibility);
	static void _bind_method_custom(const StringName &p_class, MethodBind *p_method, bool p_compatibility);
	// Takes ownership of the bind; refuses an unknown class or a name already bound.
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	static void bind_compatibility_method_custom(const StringName &p_class, MethodBind *p_method);
	static void _bind_compatibility(ClassRecord *p_record, MethodBind *p_method);
	static void set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags);

	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	static MethodBind *get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists = nullptr, bool *r_is_deprecated = nullptr);
	static Vector<uint32_t> get_method_compatibility_hashes(const StringName &p_class, const StringName &p_name);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static void get_method_list_with_compatibility(const StringName &p_class, List<Pair<MethodInfo, uint32_t>> *p_methods, bool p_no_inheritance = false);
	static MethodInfo method_info_from_bind(MethodBind *p_method);

	// Overridable virtual methods are not recorded: only the class is checked.
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static void get_virtual_methods(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static void add_extension_class_virtual_method(const StringName &p_class, const void *p_method_info);
	// Extension classes: the registry keeps the record's address until unregistration.
	static void register_extension_class(ObjectZVExtension *p_extension);
	static void unregister_extension_class(const StringName &p_class, bool p_free_method_binds = true);
	static void set_object_extension_instance(Object *p_object, const StringName &p_class, void *p_instance);
	// The class's identity tag (its class pointer), or null for an unknown class.
	static void *get_class_tag(const StringName &p_class);
	static void add_virtual_compatibility_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);
	static Vector<uint32_t> get_virtual_method_compat_hashes(const StringName &p_class, const StringName &p_name);

	// The registry's one empty Array that stands for "no Array argument passed".
	static const Array &get_default_array_arg() { return default_array_arg; }
	static bool is_default_array_arg(const Array &p_array);

	/* Signals, constants and enums */

	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static StringName get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static bool has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);
	static bool is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);

	/* Properties */

	static void add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int p_index = -1);
	static void add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix = "", int p_indent_depth = 0);
	static void add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix);
	static void add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage = PROPERTY_USAGE_DEFAULT);
	static void add_linked_property(const StringName &p_class, const String &p_property, const String &p_linked_property);
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance = false, const Object *p_validator = nullptr);
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static int get_property_index(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static StringName get_property_setter(const StringName &p_class, const StringName &p_property);
	static StringName get_property_getter(const StringName &p_class, const StringName &p_property);

	static void set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default);
	static Variant get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid = nullptr);
	static void cleanup_defaults();

	/* Native structures */

	static void register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size);
	static void get_native_struct_list(List<StringName> *r_names);
	static String get_native_struct_code(const StringName &p_name);
	static uint64_t get_native_struct_size(const StringName &p_name);

	// Like is_class_exposed, without a report for an unknown name.
	static bool is_class_exposed_quiet(const StringName &p_class);

	static void cleanup();
};

// Method declarations name only the method: argument names are not kept.
#define D_METHOD(m_name, ...) (m_name)
#define DEFVAL(m_value) (m_value)
