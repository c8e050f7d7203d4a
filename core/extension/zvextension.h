#pragma once

#include "core/extension/object_zvextension.h"
#include "core/extension/zvextension_interface.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/object/ref_counted.h"

class ZVExtension;

// Opens a library on behalf of a ZVExtension; the configuration-file loader is the one kind.
class ZVExtensionLoader : public RefCounted {
	ZVCLASS(ZVExtensionLoader, RefCounted);

protected:
	static void _bind_methods() {}

public:
	virtual Error open_library(const String &p_path) = 0;
	virtual Error initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) = 0;
	virtual void close_library() = 0;
	virtual bool is_library_open() const = 0;
	virtual bool has_library_changed() const = 0;
	virtual bool library_exists() const = 0;
};

class ZVExtension : public Resource {
	ZVCLASS(ZVExtension, Resource);

	friend class ZVExtensionManager;

public:
	struct Extension {
		ObjectZVExtension zvextension;
	};

	enum InitializationLevel {
		INITIALIZATION_LEVEL_CORE = ZVEXTENSION_INITIALIZATION_CORE,
		INITIALIZATION_LEVEL_SERVERS = ZVEXTENSION_INITIALIZATION_SERVERS,
		INITIALIZATION_LEVEL_SCENE = ZVEXTENSION_INITIALIZATION_SCENE,
		INITIALIZATION_LEVEL_EDITOR = ZVEXTENSION_INITIALIZATION_EDITOR,
	};

private:
	Ref<ZVExtensionLoader> loader;
	bool reloadable = false;
	// Records live in the map's nodes, whose addresses the registry and objects keep.
	HashMap<StringName, Extension *> extension_classes;
	ZVExtensionInitialization initialization = {};
	int32_t level_initialized = -1;

	static inline HashMap<StringName, ZVExtensionInterfaceFunctionPtr> zvextension_interface_functions;

	// The class-registration interface functions.
	static void _register_extension_class(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_info);
	static void _register_extension_class2(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_info);
	static void _register_extension_class3(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_info);
	static void _register_extension_class4(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_info);
	static void _register_extension_class5(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_info);
	static void _register_extension_class_internal(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_info, const ObjectZVExtension *p_legacy);
	static void _register_extension_class_method(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info);
	static void _register_extension_class_virtual_method(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const void *p_method_info);
	static void _register_extension_class_integer_constant(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_value, ZVExtensionBool p_is_bitfield);
	static void _register_extension_class_property(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter);
	static void _register_extension_class_property_indexed(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index);
	static void _register_extension_class_property_group(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_property_subgroup(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_subgroup_name, ZVExtensionConstStringPtr p_prefix);
	static void _register_extension_class_signal(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count);
	static void _unregister_extension_class(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name);
	static void _get_library_path(ZVExtensionPtr p_library, ZVExtensionUninitializedStringPtr r_path);
	static void _register_main_loop_callbacks(ZVExtensionPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks);

	// Kept only so old callers keep linking.
	Error _open_library_bind_compat(const String &, const String &) { return ERR_UNAVAILABLE; }
	void _close_library_bind_compat() {}
	void _initialize_library_bind_compat(InitializationLevel) {}

protected:
	static void _bind_methods();

public:
	ZVExtensionMainLoopCallback startup_callback = nullptr;
	ZVExtensionMainLoopCallback shutdown_callback = nullptr;
	ZVExtensionMainLoopCallback frame_callback = nullptr;
	HashMap<String, String> class_icon_paths;

	virtual bool editor_can_reload_from_file() override { return false; }

	Error open_library(const String &p_path, const Ref<ZVExtensionLoader> &p_loader);
	void close_library();
	bool is_library_open() const;
	Ref<ZVExtensionLoader> get_loader() const { return loader; }
	int32_t get_level_initialized() const { return level_initialized; }
	bool has_extension_class(const StringName &p_class) const { return extension_classes.has(p_class); }
	const ObjectZVExtension *get_extension_class(const StringName &p_class) const;

	InitializationLevel get_minimum_library_initialization_level() const;
	void initialize_library(InitializationLevel p_level);
	void deinitialize_library(InitializationLevel p_level);

	static void register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer);
	static ZVExtensionInterfaceFunctionPtr get_interface_function(const StringName &p_function_name);
	static ZVExtensionInterfaceFunctionPtr get_proc_address(const char *p_name);
	static Error load_zvextension_resource(const String &p_path, Ref<ZVExtension> &p_extension);
	static void initialize_interface();
	static void finalize_interface();
	static int get_interface_function_count() { return zvextension_interface_functions.size(); }
	static void get_interface_function_names(List<StringName> *r_names);

	ZVExtension();
	~ZVExtension();
};

MAKE_ENUM_TYPE_INFO(ZVExtension::InitializationLevel)

class ZVExtensionResourceLoader : public ResourceFormatLoader {
	ZVCLASS(ZVExtensionResourceLoader, ResourceFormatLoader);

protected:
	static void _bind_methods() {}

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	virtual void get_recognized_extensions(List<String> *p_extensions) const override;
	virtual bool handles_type(const String &p_type) const override;
	virtual String get_resource_type(const String &p_path) const override;
};

// Registers the interface functions of the other families (values, strings, objects, ...).
void zvextension_setup_interface();
// The UTF-16, UTF-32 and wide-character string functions and in-place string access.
void zvextension_setup_strings_interface();
// Method-bind calls, instance bindings, references, custom callables and engine services.
void zvextension_setup_object_interface();
// Script instances made by libraries and the script-instance access functions.
void zvextension_setup_interface_script();
