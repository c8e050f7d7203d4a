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
#include "core/templates/vector.h"

struct ObjectZVExtension;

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
		Object *ret = ::new ("") T;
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

	// Methods, as far as the object model calls them.
	static bool has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false);
	static MethodBind *get_method(const StringName &p_class, const StringName &p_name);
	static int get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid = nullptr, bool p_no_inheritance = false);
	static bool get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance = false);
	static void get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance = false);
	static MethodInfo method_info_from_bind(MethodBind *p_method);
	// Takes ownership of the bind; refuses an unknown class or a name already bound.
	static void bind_method_custom(const StringName &p_class, MethodBind *p_method);
	// A method entry without a binder (served by the object itself, such as "free").
	static void add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual = true, const Vector<String> &p_arg_names = Vector<String>(), bool p_object_core = false);

	// Signals and integer constants.
	static void add_signal(const StringName &p_class, const MethodInfo &p_signal);
	static bool has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance = false);
	static bool get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal);
	static void get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance = false);
	static void bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield = false);
	static int64_t get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success = nullptr);
	static bool has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false);
	static void get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance = false);
	static void get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance = false);

	// Properties, as far as the object model calls them.
	static bool set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid = nullptr);
	static bool get_property(Object *p_object, const StringName &p_property, Variant &r_value);
	static bool has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance = false);
	static Variant::Type get_property_type(const StringName &p_class, const StringName &p_property, bool *r_is_valid = nullptr);
	static void get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance = false, const Object *p_validator = nullptr);

	// Like is_class_exposed, without a report for an unknown name.
	static bool is_class_exposed_quiet(const StringName &p_class);

	static void cleanup();
};
