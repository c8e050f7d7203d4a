#pragma once

#include "core/extension/zvextension.h"

// Owns every loaded extension library and drives its initialization levels.
class ZVExtensionManager : public Object {
	ZVCLASS(ZVExtensionManager, Object);

public:
	enum LoadStatus {
		LOAD_STATUS_OK,
		LOAD_STATUS_FAILED,
		LOAD_STATUS_ALREADY_LOADED,
		LOAD_STATUS_NOT_LOADED,
		LOAD_STATUS_NEEDS_RESTART,
	};

private:
	int32_t level = -1;
	HashMap<String, Ref<ZVExtension>> zvextension_map;
	HashMap<String, String> zvextension_class_icon_paths;
	bool startup_callbacks_called = false;
	bool shutdown_callbacks_called = false;

	static inline ZVExtensionManager *singleton = nullptr;

	PackedStringArray _get_loaded_extensions_bind() const;

protected:
	static void _bind_methods();

public:
	static ZVExtensionManager *get_singleton() { return singleton; }

	LoadStatus load_extension(const String &p_path);
	LoadStatus load_extension_with_loader(const String &p_path, const Ref<ZVExtensionLoader> &p_loader);
	LoadStatus reload_extension(const String &p_path);
	LoadStatus unload_extension(const String &p_path);
	bool is_extension_loaded(const String &p_path) const;
	Vector<String> get_loaded_extensions() const;
	Ref<ZVExtension> get_extension(const String &p_path);
	bool class_has_icon_path(const String &p_class) const;
	String class_get_icon_path(const String &p_class) const;
	int32_t get_level() const { return level; }

	void initialize_extensions(ZVExtension::InitializationLevel p_level);
	void deinitialize_extensions(ZVExtension::InitializationLevel p_level);
	void load_extensions();
	void startup();
	void shutdown();
	void frame();
	bool ensure_extensions_loaded(const HashSet<String> &p_extensions);

	// "extension_list.cfg" in the project data folder.
	static String get_extension_list_config_file();

	ZVExtensionManager();
	~ZVExtensionManager();
};

MAKE_ENUM_TYPE_INFO(ZVExtensionManager::LoadStatus)
