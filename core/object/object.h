#pragma once

// The root of every registered engine class: identity in the object database,
// properties, metadata, calls by name, notifications, signals and connections,
// instance bindings, and the class declaration macro with its hook chains.

#include "core/object/object_id.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <atomic>
#include <type_traits>

enum PropertyHint {
	PROPERTY_HINT_NONE,
	PROPERTY_HINT_RANGE,
	PROPERTY_HINT_ENUM,
	PROPERTY_HINT_ENUM_SUGGESTION,
	PROPERTY_HINT_EXP_EASING,
	PROPERTY_HINT_LINK,
	PROPERTY_HINT_FLAGS,
	PROPERTY_HINT_LAYERS_2D_RENDER,
	PROPERTY_HINT_LAYERS_2D_PHYSICS,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION,
	PROPERTY_HINT_LAYERS_3D_RENDER,
	PROPERTY_HINT_LAYERS_3D_PHYSICS,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION,
	PROPERTY_HINT_FILE,
	PROPERTY_HINT_DIR,
	PROPERTY_HINT_GLOBAL_FILE,
	PROPERTY_HINT_GLOBAL_DIR,
	PROPERTY_HINT_RESOURCE_TYPE,
	PROPERTY_HINT_MULTILINE_TEXT,
	PROPERTY_HINT_EXPRESSION,
	PROPERTY_HINT_PLACEHOLDER_TEXT,
	PROPERTY_HINT_COLOR_NO_ALPHA,
	PROPERTY_HINT_OBJECT_ID,
	PROPERTY_HINT_TYPE_STRING,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
	PROPERTY_HINT_OBJECT_TOO_BIG,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES,
	PROPERTY_HINT_SAVE_FILE,
	PROPERTY_HINT_GLOBAL_SAVE_FILE,
	PROPERTY_HINT_INT_IS_OBJECTID,
	PROPERTY_HINT_INT_IS_POINTER,
	PROPERTY_HINT_ARRAY_TYPE,
	PROPERTY_HINT_LOCALE_ID,
	PROPERTY_HINT_LOCALIZABLE_STRING,
	PROPERTY_HINT_NODE_TYPE,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT,
	PROPERTY_HINT_PASSWORD,
	PROPERTY_HINT_LAYERS_AVOIDANCE,
	PROPERTY_HINT_DICTIONARY_TYPE,
	PROPERTY_HINT_TOOL_BUTTON,
	PROPERTY_HINT_ONESHOT,
	PROPERTY_HINT_NO_NODEPATH, // Value 41.
	PROPERTY_HINT_GROUP_ENABLE,
	PROPERTY_HINT_INPUT_NAME,
	PROPERTY_HINT_FILE_PATH,
	PROPERTY_HINT_MAX,
};

enum PropertyUsageFlags {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 1 << 1,
	PROPERTY_USAGE_EDITOR = 1 << 2,
	PROPERTY_USAGE_INTERNAL = 1 << 3,
	PROPERTY_USAGE_CHECKABLE = 1 << 4,
	PROPERTY_USAGE_CHECKED = 1 << 5,
	PROPERTY_USAGE_GROUP = 1 << 6,
	PROPERTY_USAGE_CATEGORY = 1 << 7,
	PROPERTY_USAGE_SUBGROUP = 1 << 8,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 1 << 9,
	PROPERTY_USAGE_NO_INSTANCE_STATE = 1 << 10,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 1 << 11,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 1 << 12,
	PROPERTY_USAGE_STORE_IF_NULL = 1 << 13,
	PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED = 1 << 14,
	PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE = 1 << 15,
	PROPERTY_USAGE_CLASS_IS_ENUM = 1 << 16,
	PROPERTY_USAGE_NIL_IS_VARIANT = 1 << 17,
	PROPERTY_USAGE_ARRAY = 1 << 18,
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 1 << 19,
	PROPERTY_USAGE_NEVER_DUPLICATE = 1 << 20,
	PROPERTY_USAGE_HIGH_END_GFX = 1 << 21,
	PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT = 1 << 22,
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 23,
	PROPERTY_USAGE_KEYING_INCREMENTS = 1 << 24,
	PROPERTY_USAGE_DEFERRED_SET_RESOURCE = 1 << 25,
	PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT = 1 << 26,
	PROPERTY_USAGE_EDITOR_BASIC_SETTING = 1 << 27,
	PROPERTY_USAGE_READ_ONLY = 1 << 28,
	PROPERTY_USAGE_SECRET = 1 << 29,

	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
	PROPERTY_USAGE_NO_EDITOR = PROPERTY_USAGE_STORAGE,
};

enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name;
	StringName class_name;
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	PropertyInfo() {}
	PropertyInfo(const Variant::Type p_type, const String &p_name, const PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = "", const uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName()) :
			type(p_type),
			name(p_name),
			hint(p_hint),
			hint_string(p_hint_string),
			usage(p_usage) {
		// A resource property names its class through the hint string.
		if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
			class_name = StringName(hint_string);
		} else {
			class_name = p_class_name;
		}
	}

	operator Dictionary() const;
	static PropertyInfo from_dict(const Dictionary &p_dict);
};

// The Dictionary forms of a list of records, in an Array typed to Dictionary.
Array property_list_to_array(const List<PropertyInfo> &p_list);
Array property_list_to_array(const Vector<PropertyInfo> &p_list);

struct MethodInfo {
	String name;
	PropertyInfo return_info;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int id = 0;
	Vector<PropertyInfo> args;
	Vector<Variant> default_args;
	int return_metadata = 0;
	Vector<int> args_metadata;

	MethodInfo() {}
	explicit MethodInfo(const String &p_name) :
			name(p_name) {}
	template <typename... VarArgs>
	MethodInfo(const String &p_name, const PropertyInfo &p_arg, const VarArgs &...p_args) :
			name(p_name) {
		args.push_back(p_arg);
		(args.push_back(p_args), ...);
	}

	operator Dictionary() const;
	static MethodInfo from_dict(const Dictionary &p_dict);
	// The signature hash that tells apart methods of one name.
	uint32_t get_compatibility_hash() const;
};

class ScriptInstance;
struct ObjectZVExtension;
template <typename T>
class TypedArray;
class ClassDB;

// Creates a class's static name once, under a process-wide lock.
void _zv_create_static_class_name(StringName &r_name, const char *p_literal);
// Adds a class record to the registry (the class initializer's registration step).
void _zv_classdb_add_class(const StringName &p_class, const StringName &p_inherits);

// Holds the registry's write lock while a class initializer runs, so that two threads
// creating the first objects of a class register it once.
class ZVClassInitLock {
	void *lock = nullptr;

public:
	ZVClassInitLock();
	~ZVClassInitLock();
	ZVClassInitLock(const ZVClassInitLock &) = delete;
	ZVClassInitLock &operator=(const ZVClassInitLock &) = delete;
};

#define ZVCLASS(m_class, m_inherits)                                                                                              \
private:                                                                                                                          \
	friend class ::ClassDB;                                                                                                       \
                                                                                                                                  \
public:                                                                                                                           \
	typedef m_class self_type;                                                                                                    \
	typedef m_inherits super_type;                                                                                                \
	static _FORCE_INLINE_ void *get_class_ptr_static() {                                                                          \
		static int ptr;                                                                                                           \
		return &ptr;                                                                                                              \
	}                                                                                                                             \
	static const StringName &get_class_static() {                                                                                 \
		static StaticStringName _class_name_static;                                                                               \
		if (unlikely(_class_name_static.get().is_empty())) {                                                                      \
			_zv_create_static_class_name(_class_name_static.get(), #m_class);                                                     \
		}                                                                                                                         \
		return _class_name_static.get();                                                                                          \
	}                                                                                                                             \
	virtual bool is_class(const String &p_class) const override {                                                                 \
		if (_is_extension_class(p_class)) {                                                                                       \
			return true;                                                                                                          \
		}                                                                                                                         \
		return (p_class == (#m_class)) ? true : m_inherits::is_class(p_class);                                                    \
	}                                                                                                                             \
	virtual bool is_class_ptr(void *p_ptr) const override {                                                                       \
		return (p_ptr == get_class_ptr_static()) ? true : m_inherits::is_class_ptr(p_ptr);                                        \
	}                                                                                                                             \
                                                                                                                                  \
protected:                                                                                                                        \
	virtual const StringName *_get_class_namev() const override {                                                                 \
		return &get_class_static();                                                                                               \
	}                                                                                                                             \
	_FORCE_INLINE_ static void (*_get_bind_methods())() {                                                                         \
		return &m_class::_bind_methods;                                                                                           \
	}                                                                                                                             \
	_FORCE_INLINE_ static void (*_get_bind_legacy_methods())() {                                                                  \
		return &m_class::_bind_legacy_methods;                                                                                    \
	}                                                                                                                             \
                                                                                                                                  \
public:                                                                                                                           \
	static void initialize_class() {                                                                                              \
		static std::atomic<bool> initialized = false;                                                                             \
		if (initialized.load(std::memory_order_acquire)) {                                                                        \
			return;                                                                                                               \
		}                                                                                                                         \
		ZVClassInitLock init_lock;                                                                                                \
		if (initialized.load(std::memory_order_acquire)) {                                                                        \
			return;                                                                                                               \
		}                                                                                                                         \
		m_inherits::initialize_class();                                                                                           \
		_zv_classdb_add_class(get_class_static(), super_type::get_class_static());                                                \
		if (m_class::_get_bind_methods() != m_inherits::_get_bind_methods()) {                                                    \
			_bind_methods();                                                                                                      \
		}                                                                                                                         \
		if (m_class::_get_bind_legacy_methods() != m_inherits::_get_bind_legacy_methods()) {                                      \
			_bind_legacy_methods();                                                                                               \
		}                                                                                                                         \
		initialized.store(true, std::memory_order_release);                                                                       \
	}                                                                                                                             \
                                                                                                                                  \
protected:                                                                                                                        \
	virtual void _initialize_classv() override {                                                                                  \
		initialize_class();                                                                                                       \
	}                                                                                                                             \
	_FORCE_INLINE_ bool (Object::*_get_get() const)(const StringName &p_name, Variant &) const {                                  \
		return (bool (Object::*)(const StringName &, Variant &) const) & m_class::_get;                                           \
	}                                                                                                                             \
	virtual bool _getv(const StringName &p_name, Variant &r_ret) const override {                                                 \
		if (m_inherits::_getv(p_name, r_ret)) {                                                                                   \
			return true;                                                                                                          \
		}                                                                                                                         \
		if (m_class::_get_get() != m_inherits::_get_get()) {                                                                      \
			return _get(p_name, r_ret);                                                                                           \
		}                                                                                                                         \
		return false;                                                                                                             \
	}                                                                                                                             \
	_FORCE_INLINE_ bool (Object::*_get_set() const)(const StringName &p_name, const Variant &p_property) {                        \
		return (bool (Object::*)(const StringName &, const Variant &)) & m_class::_set;                                           \
	}                                                                                                                             \
	virtual bool _setv(const StringName &p_name, const Variant &p_property) override {                                            \
		if (m_inherits::_setv(p_name, p_property)) {                                                                              \
			return true;                                                                                                          \
		}                                                                                                                         \
		if (m_class::_get_set() != m_inherits::_get_set()) {                                                                      \
			return _set(p_name, p_property);                                                                                      \
		}                                                                                                                         \
		return false;                                                                                                             \
	}                                                                                                                             \
	_FORCE_INLINE_ void (Object::*_get_get_property_list() const)(List<PropertyInfo> * p_list) const {                            \
		return (void (Object::*)(List<PropertyInfo> *) const) & m_class::_get_property_list;                                      \
	}                                                                                                                             \
	virtual void _get_property_listv(List<PropertyInfo> *p_list, bool p_reversed) const override {                                \
		if (!p_reversed) {                                                                                                        \
			m_inherits::_get_property_listv(p_list, p_reversed);                                                                  \
		}                                                                                                                         \
		_add_class_category(p_list, get_class_static());                                                                          \
		_add_class_properties(p_list, get_class_static());                                                                        \
		if (m_class::_get_get_property_list() != m_inherits::_get_get_property_list()) {                                          \
			_get_property_list(p_list);                                                                                           \
		}                                                                                                                         \
		if (p_reversed) {                                                                                                         \
			m_inherits::_get_property_listv(p_list, p_reversed);                                                                  \
		}                                                                                                                         \
	}                                                                                                                             \
	_FORCE_INLINE_ void (Object::*_get_validate_property() const)(PropertyInfo & p_property) const {                              \
		return (void (Object::*)(PropertyInfo &) const) & m_class::_validate_property;                                            \
	}                                                                                                                             \
	virtual void _validate_propertyv(PropertyInfo &p_property) const override {                                                   \
		m_inherits::_validate_propertyv(p_property);                                                                              \
		if (m_class::_get_validate_property() != m_inherits::_get_validate_property()) {                                          \
			_validate_property(p_property);                                                                                       \
		}                                                                                                                         \
	}                                                                                                                             \
	_FORCE_INLINE_ bool (Object::*_get_property_can_revert() const)(const StringName &p_name) const {                             \
		return (bool (Object::*)(const StringName &) const) & m_class::_property_can_revert;                                       \
	}                                                                                                                             \
	virtual bool _property_can_revertv(const StringName &p_name) const override {                                                 \
		if (m_inherits::_property_can_revertv(p_name)) {                                                                          \
			return true;                                                                                                          \
		}                                                                                                                         \
		if (m_class::_get_property_can_revert() != m_inherits::_get_property_can_revert()) {                                      \
			return _property_can_revert(p_name);                                                                                  \
		}                                                                                                                         \
		return false;                                                                                                             \
	}                                                                                                                             \
	_FORCE_INLINE_ bool (Object::*_get_property_get_revert() const)(const StringName &p_name, Variant &) const {                  \
		return (bool (Object::*)(const StringName &, Variant &) const) & m_class::_property_get_revert;                           \
	}                                                                                                                             \
	virtual bool _property_get_revertv(const StringName &p_name, Variant &r_ret) const override {                                 \
		if (m_inherits::_property_get_revertv(p_name, r_ret)) {                                                                   \
			return true;                                                                                                          \
		}                                                                                                                         \
		if (m_class::_get_property_get_revert() != m_inherits::_get_property_get_revert()) {                                      \
			return _property_get_revert(p_name, r_ret);                                                                           \
		}                                                                                                                         \
		return false;                                                                                                             \
	}                                                                                                                             \
	_FORCE_INLINE_ void (Object::*_get_notification() const)(int) {                                                               \
		return (void (Object::*)(int)) & m_class::_notification;                                                                  \
	}                                                                                                                             \
	virtual void _notification_forwardv(int p_notification) override {                                                           \
		m_inherits::_notification_forwardv(p_notification);                                                                       \
		if (m_class::_get_notification() != m_inherits::_get_notification()) {                                                    \
			_notification(p_notification);                                                                                        \
		}                                                                                                                         \
	}                                                                                                                             \
	virtual void _notification_backwardv(int p_notification) override {                                                          \
		if (m_class::_get_notification() != m_inherits::_get_notification()) {                                                    \
			_notification(p_notification);                                                                                        \
		}                                                                                                                         \
		m_inherits::_notification_backwardv(p_notification);                                                                      \
	}                                                                                                                             \
                                                                                                                                  \
private:

class Object {
public:
	enum ConnectFlags {
		CONNECT_DEFERRED = 1,
		CONNECT_PERSIST = 2,
		CONNECT_ONE_SHOT = 4,
		CONNECT_REFERENCE_COUNTED = 8,
		CONNECT_APPEND_SOURCE_OBJECT = 16,
	};

	enum {
		NOTIFICATION_POSTINITIALIZE = 0,
		NOTIFICATION_PREDELETE = 1,
		NOTIFICATION_EXTENSION_RELOADED = 2,
		NOTIFICATION_PREDELETE_LATE = 3,
	};

	// One connection: the emitting object's signal, the callable and the flags.
	struct Connection {
		::Signal signal;
		Callable callable;
		uint32_t flags = 0;

		bool operator<(const Connection &p_conn) const;

		operator Variant() const;

		Connection() {}
		Connection(const Variant &p_variant);
	};

	struct InstanceBindingCallbacks {
		void *(*create_callback)(void *p_token, void *p_instance) = nullptr;
		void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
	};

private:
	struct CallableHasher {
		static _FORCE_INLINE_ uint32_t hash(const Callable &p_callable) { return p_callable.hash(); }
	};

	struct SignalData {
		struct Slot {
			int use_count = 0;
			Connection connection;
			List<Connection>::Element *incoming_handle = nullptr;
		};

		MethodInfo declaration;
		HashMap<Callable, Slot, CallableHasher> slot_map;
		bool removable = false;
	};

	struct InstanceBinding {
		void *binding = nullptr;
		void *token = nullptr;
		void (*free_callback)(void *p_token, void *p_instance, void *p_binding) = nullptr;
		bool (*reference_callback)(void *p_token, void *p_binding, bool p_reference) = nullptr;
	};

	friend class ClassDB;
	friend class ObjectDB;
	friend class RefCounted;
	friend void postinitialize_object(Object *p_object);
	friend bool predelete_object(Object *p_object);

	ObjectZVExtension *extension_class = nullptr;
	void *extension_instance_data = nullptr;

	Mutex *signal_lock = nullptr;
	HashMap<StringName, SignalData> signal_map;
	List<Connection> incoming_connections;
	bool signals_blocked = false;
	int predelete_state = 0;
	ObjectID object_id;
	bool translation_enabled = true;
	// Several threads may emit from one object at once.
	std::atomic<bool> emission_in_progress = false;
	ScriptInstance *script_instance = nullptr;
	Variant script;
	HashMap<StringName, Variant> meta_values;
	HashMap<StringName, Variant *> meta_property_index;
	const StringName *cached_class_name = nullptr;
	bool counted_by_reference = false;
	ExclusiveMutex binding_lock;
	InstanceBinding *_instance_bindings = nullptr;
	uint32_t binding_count = 0;
	StringName translation_domain_name;
	bool delete_queued = false;

	void _construct_object(bool p_counted_by_reference);
	void _remove_incoming_copy(const SignalData::Slot &p_slot);

protected:
	void _initialize();
	void _postinitialize();

	bool _is_extension_class(const String &p_class) const;
	void _extension_notification(int p_notification, bool p_reversed);
	static void _add_class_category(List<PropertyInfo> *p_list, const StringName &p_class);
	void _add_class_properties(List<PropertyInfo> *p_list, const StringName &p_class) const;

	virtual void _initialize_classv() { initialize_class(); }
	virtual bool _setv(const StringName &, const Variant &) { return false; }
	virtual bool _getv(const StringName &, Variant &) const { return false; }
	virtual void _get_property_listv(List<PropertyInfo> *, bool) const {}
	virtual void _validate_propertyv(PropertyInfo &) const {}
	virtual bool _property_can_revertv(const StringName &) const { return false; }
	virtual bool _property_get_revertv(const StringName &, Variant &) const { return false; }
	virtual void _notification_forwardv(int) {}
	virtual void _notification_backwardv(int) {}
	virtual const StringName *_get_class_namev() const { return &get_class_static(); }

	static void _bind_methods();
	static void _bind_legacy_methods() {}
	bool _set(const StringName &, const Variant &) { return false; }
	bool _get(const StringName &, Variant &) const { return false; }
	void _get_property_list(List<PropertyInfo> *) const {}
	void _validate_property(PropertyInfo &) const {}
	bool _property_can_revert(const StringName &) const { return false; }
	bool _property_get_revert(const StringName &, Variant &) const { return false; }
	void _notification(int) {}

	_FORCE_INLINE_ static void (*_get_bind_methods())() { return &Object::_bind_methods; }
	_FORCE_INLINE_ static void (*_get_bind_legacy_methods())() { return &Object::_bind_legacy_methods; }
	_FORCE_INLINE_ bool (Object::*_get_get() const)(const StringName &p_name, Variant &r_ret) const { return &Object::_get; }
	_FORCE_INLINE_ bool (Object::*_get_set() const)(const StringName &p_name, const Variant &p_property) { return &Object::_set; }
	_FORCE_INLINE_ void (Object::*_get_get_property_list() const)(List<PropertyInfo> *p_list) const { return &Object::_get_property_list; }
	_FORCE_INLINE_ void (Object::*_get_validate_property() const)(PropertyInfo &p_property) const { return &Object::_validate_property; }
	_FORCE_INLINE_ bool (Object::*_get_property_can_revert() const)(const StringName &p_name) const { return &Object::_property_can_revert; }
	_FORCE_INLINE_ bool (Object::*_get_property_get_revert() const)(const StringName &p_name, Variant &) const { return &Object::_property_get_revert; }
	_FORCE_INLINE_ void (Object::*_get_notification() const)(int) { return &Object::_notification; }

	// Script-facing forms (bound by the registry once method binders exist).
	TypedArray<Dictionary> _get_signal_connection_list(const StringName &p_signal) const;
	TypedArray<Dictionary> _get_incoming_connections() const;
	TypedArray<StringName> _get_meta_list_bind() const;
	void _set_indexed_bind(const NodePath &p_name, const Variant &p_value);
	Variant _get_indexed_bind(const NodePath &p_name) const;
	int _get_method_argument_count_bind(const StringName &p_name) const;
	void _set_bind(const StringName &p_name, const Variant &p_value);
	Variant _get_bind(const StringName &p_name) const;
	TypedArray<Dictionary> _get_property_list_bind() const;
	TypedArray<Dictionary> _get_method_list_bind() const;
	TypedArray<Dictionary> _get_signal_list_bind() const;

public:
	// Script-facing forms: "emit_signal", "call", "call_deferred", "set_deferred",
	// "add_user_signal", "remove_user_signal".
	Error _emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void _set_deferred(const StringName &p_property, const Variant &p_value);
	void _add_user_signal(const String &p_name, const Array &p_args = Array());
	bool _has_user_signal(const StringName &p_name) const;
	void _remove_user_signal(const StringName &p_name);

	// The class macro's members, written out for the root class.
	typedef Object self_type;
	static _FORCE_INLINE_ void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	static const StringName &get_class_static() {
		static StaticStringName _class_name_static;
		if (unlikely(_class_name_static.get().is_empty())) {
			_zv_create_static_class_name(_class_name_static.get(), "Object");
		}
		return _class_name_static.get();
	}
	static void initialize_class();
	static void register_custom_data_to_otdb() {}

	virtual bool is_class(const String &p_class) const;
	virtual bool is_class_ptr(void *p_ptr) const { return get_class_ptr_static() == p_ptr; }

	virtual bool needs_signal_lock() const { return true; }
	virtual String get_saved_class_name() const { return String(get_class_name()); }

	template <typename T>
	static T *cast_to(Object *p_object) {
		return p_object != nullptr && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<T *>(p_object) : nullptr;
	}

	template <typename T>
	static const T *cast_to(const Object *p_object) {
		return p_object != nullptr && p_object->is_class_ptr(T::get_class_ptr_static()) ? static_cast<const T *>(p_object) : nullptr;
	}

	/* Identity */

	_FORCE_INLINE_ ObjectID get_instance_id() const { return object_id; }
	_FORCE_INLINE_ bool is_ref_counted() const { return counted_by_reference; }
	StringName get_class_name() const;
	String get_class() const { return String(get_class_name()); }
	StringName get_exposed_class_name(const void *p_library) const;
	void cancel_free();
	bool is_queued_for_deletion() const { return delete_queued; }
	void _set_delete_queued(bool p_queued) { delete_queued = p_queued; }
	void leave_object_database();

	ObjectZVExtension *_get_extension() const { return extension_class; }
	void *_get_extension_instance() const { return extension_instance_data; }

	/* Properties */

	void set(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const StringName &p_name, bool *r_valid = nullptr) const;
	void set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid = nullptr);
	Variant get_indexed(const Vector<StringName> &p_names, bool *r_valid = nullptr) const;
	// Access by any Variant key; classes that index like containers override these.
	virtual void set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	virtual Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const;

	void get_property_list(List<PropertyInfo> *p_list, bool p_reversed = false) const;
	void validate_property(PropertyInfo &p_property) const;
	bool property_can_revert(const StringName &p_name) const;
	Variant property_get_revert(const StringName &p_name) const;
	Variant::Type get_property_type(const StringName &p_name, bool *r_valid = nullptr) const;

	/* Methods */

	void get_method_list(List<MethodInfo> *p_list) const;
	bool has_method(const StringName &p_method) const;
	int get_method_argument_count(const StringName &p_method, bool *r_valid = nullptr) const;
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant callv(const StringName &p_method, const Array &p_args);

	template <typename... VarArgs>
	Variant call(const StringName &p_method, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		Callable::CallError cerr;
		const Variant ret = callp(p_method, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args), cerr);
		return (cerr.error == Callable::CallError::CALL_OK) ? ret : Variant();
	}

	/* Notifications and text */

	void notification(int p_notification, bool p_reversed = false);
	virtual String to_string();

	String tr(const StringName &p_message, const StringName &p_context = StringName()) const;
	String tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void set_message_translation(bool p_enable) { translation_enabled = p_enable; }
	bool can_translate_messages() const { return translation_enabled; }
	virtual StringName get_translation_domain() const { return translation_domain_name; }
	virtual void set_translation_domain(const StringName &p_domain) { translation_domain_name = p_domain; }

	/* Script */

	void set_script(const Variant &p_script);
	Variant get_script() const { return script; }
	ScriptInstance *get_script_instance() const { return script_instance; }
	// Takes over the instance (deleting the current one) and adopts its script; no signal.
	void set_script_instance(ScriptInstance *p_instance);
	// For an object without script and instance: stores both, without notifications.
	void set_script_and_instance(const Variant &p_script, ScriptInstance *p_instance);

	/* Metadata */

	void set_meta(const StringName &p_name, const Variant &p_value);
	Variant get_meta(const StringName &p_name, const Variant &p_default = Variant()) const;
	bool has_meta(const StringName &p_name) const;
	void remove_meta(const StringName &p_name);
	void get_meta_list(List<StringName> *p_list) const;
	void copy_meta_from(const Object *p_other);

	/* Signals */

	void add_user_signal(const MethodInfo &p_signal);
	bool has_user_signal(const StringName &p_name) const;
	bool has_signal(const StringName &p_name) const;
	void get_signal_list(List<MethodInfo> *p_signals) const;
	Error connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags = 0);
	bool _disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force = false);
	void disconnect(const StringName &p_signal, const Callable &p_callable);
	bool is_connected(const StringName &p_signal, const Callable &p_callable) const;
	bool has_connections(const StringName &p_signal) const;
	void get_signal_connection_list(const StringName &p_signal, List<Connection> *p_connections) const;
	void list_all_connections(List<Connection> *p_connections) const;
	void list_incoming_connections(List<Connection> *p_connections) const;
	int count_persistent_connections() const;
	Error emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount);

	template <typename... VarArgs>
	Error emit_signal(const StringName &p_name, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() }; // +1 keeps the array non-empty.
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return emit_signalp(p_name, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	void set_block_signals(bool p_block) { signals_blocked = p_block; }
	bool is_blocking_signals() const { return signals_blocked; }
	void notify_property_list_changed();

	/* Instance bindings */

	void *get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks);
	void set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks);
	bool has_instance_binding(void *p_token);
	void free_instance_binding(void *p_token);

	Object();
	virtual ~Object();

	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;

protected:
	explicit Object(bool p_counted_by_reference);
};

// The ends of every object's life: creation paths run the first right after the
// constructor, deletion paths run the second before the destructor.
void postinitialize_object(Object *p_object);
bool predelete_object(Object *p_object);
void delete_object(Object *p_object);

// Maps identifiers to live objects. A slot's validator changes on every reuse, so a
// stale identifier never reaches a later object.
class ObjectDB {
	struct ObjectSlot {
		uint64_t validator : 39;
		uint64_t next_free : 24;
		uint64_t is_ref_counted : 1;
		Object *object;
	};

	static SpinLock slot_lock;
	static ObjectSlot *object_slots;
	static uint32_t slot_max;
	static uint32_t slot_count;
	static uint64_t last_validator;

	friend class Object;
	friend class WeakRef;

	static ObjectID add_instance(Object *p_object);
	static void release_slot(Object *p_object);

public:
	typedef void (*DebugFunc)(Object *p_obj);

	static constexpr int SLOT_BITS = 24;
	static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
	static constexpr int VALIDATOR_BITS = 39;
	static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;

	static Object *get_instance(ObjectID p_instance_id);

	template <typename T>
	static T *get_instance(ObjectID p_instance_id) {
		return Object::cast_to<T>(get_instance(p_instance_id));
	}

	static uint32_t live_object_count() { return slot_count; }
	static void visit_objects(DebugFunc p_func);
	static void cleanup();
};
