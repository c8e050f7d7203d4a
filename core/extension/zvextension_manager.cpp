#include "core/extension/zvextension_manager.h"

#include "core/config/project_settings.h"
#include "core/extension/zvextension_compat_hashes.h"
#include "core/extension/zvextension_library_loader.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

String ZVExtensionManager::get_extension_list_config_file() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	return ps ? ps->get_data_folder_path().path_join("extension_list.cfg") : String("res://.zalvo/extension_list.cfg");
}

ZVExtensionManager::LoadStatus ZVExtensionManager::load_extension(const String &p_path) {
	Ref<ZVExtensionLibraryLoader> loader;
	loader.instantiate();
	return load_extension_with_loader(p_path, loader);
}

ZVExtensionManager::LoadStatus ZVExtensionManager::load_extension_with_loader(const String &p_path, const Ref<ZVExtensionLoader> &p_loader) {
	if (zvextension_map.has(p_path)) {
		return LOAD_STATUS_ALREADY_LOADED;
	}
	Ref<ZVExtension> extension;
	extension.instantiate();
	const Error err = extension->open_library(p_path, p_loader);
	if (err != OK) {
		return LOAD_STATUS_FAILED;
	}
	if (level >= 0) {
		for (int32_t i = 0; i <= level; i++) {
			extension->initialize_library(ZVExtension::InitializationLevel(i));
		}
	}
	for (const KeyValue<String, String> &kv : extension->class_icon_paths) {
		zvextension_class_icon_paths[kv.key] = kv.value;
	}
	if (startup_callbacks_called && extension->startup_callback) {
		extension->startup_callback();
	}
	extension->set_path(p_path);
	zvextension_map[p_path] = extension;
	return LOAD_STATUS_OK;
}

ZVExtensionManager::LoadStatus ZVExtensionManager::reload_extension(const String &p_path) {
	(void)p_path;
	ERR_FAIL_V_MSG(LOAD_STATUS_FAILED, "ZVExtensions can only be reloaded in an editor build.");
}

ZVExtensionManager::LoadStatus ZVExtensionManager::unload_extension(const String &p_path) {
	if (!zvextension_map.has(p_path)) {
		return LOAD_STATUS_NOT_LOADED;
	}
	Ref<ZVExtension> extension = zvextension_map[p_path];
	if (!shutdown_callbacks_called && extension->shutdown_callback) {
		extension->shutdown_callback();
	}
	for (int32_t i = level; i >= 0; i--) {
		extension->deinitialize_library(ZVExtension::InitializationLevel(i));
	}
	for (const KeyValue<String, String> &kv : extension->class_icon_paths) {
		zvextension_class_icon_paths.erase(kv.key);
	}
	extension->startup_callback = nullptr;
	extension->shutdown_callback = nullptr;
	extension->frame_callback = nullptr;
	zvextension_map.erase(p_path);
	return LOAD_STATUS_OK;
}

bool ZVExtensionManager::is_extension_loaded(const String &p_path) const {
	return zvextension_map.has(p_path);
}

Vector<String> ZVExtensionManager::get_loaded_extensions() const {
	Vector<String> paths;
	for (const KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		paths.push_back(kv.key);
	}
	return paths;
}

PackedStringArray ZVExtensionManager::_get_loaded_extensions_bind() const {
	PackedStringArray paths;
	for (const KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		paths.push_back(kv.key);
	}
	return paths;
}

Ref<ZVExtension> ZVExtensionManager::get_extension(const String &p_path) {
	const Ref<ZVExtension> *E = zvextension_map.getptr(p_path);
	ERR_FAIL_COND_V(!E, Ref<ZVExtension>());
	return *E;
}

bool ZVExtensionManager::class_has_icon_path(const String &p_class) const {
	return zvextension_class_icon_paths.has(p_class);
}

String ZVExtensionManager::class_get_icon_path(const String &p_class) const {
	const String *path = zvextension_class_icon_paths.getptr(p_class);
	return path ? *path : String();
}

void ZVExtensionManager::initialize_extensions(ZVExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) - 1 != level);
	for (KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		kv.value->initialize_library(p_level);
		if (p_level == ZVExtension::INITIALIZATION_LEVEL_EDITOR) {
			for (const KeyValue<String, String> &icon : kv.value->class_icon_paths) {
				zvextension_class_icon_paths[icon.key] = icon.value;
			}
		}
	}
	level = p_level;
}

void ZVExtensionManager::deinitialize_extensions(ZVExtension::InitializationLevel p_level) {
	ERR_FAIL_COND(int32_t(p_level) != level);
	for (KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		kv.value->deinitialize_library(p_level);
	}
	level = int32_t(p_level) - 1;
}

void ZVExtensionManager::load_extensions() {
	Ref<FileAccess> f = FileAccess::open(get_extension_list_config_file(), FileAccess::READ);
	while (f.is_valid() && !f->eof_reached()) {
		const String s = f->get_line().strip_edges();
		if (!s.is_empty()) {
			const LoadStatus err = load_extension(s);
			ERR_CONTINUE_MSG(err == LOAD_STATUS_FAILED, "Error loading extension: '" + s + "'.");
		}
	}
	// The OS hook for platform extensions does nothing on this platform.
}

void ZVExtensionManager::startup() {
	startup_callbacks_called = true;
	for (KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		if (kv.value->startup_callback) {
			kv.value->startup_callback();
		}
	}
}

void ZVExtensionManager::shutdown() {
	shutdown_callbacks_called = true;
	for (KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		if (kv.value->shutdown_callback) {
			kv.value->shutdown_callback();
		}
	}
}

void ZVExtensionManager::frame() {
	for (KeyValue<String, Ref<ZVExtension>> &kv : zvextension_map) {
		if (kv.value->frame_callback) {
			kv.value->frame_callback();
		}
	}
}

bool ZVExtensionManager::ensure_extensions_loaded(const HashSet<String> &p_extensions) {
	Vector<String> extensions_added;
	Vector<String> extensions_removed;
	for (const String &path : p_extensions) {
		if (!is_extension_loaded(path)) {
			extensions_added.push_back(path);
		}
	}
	for (const String &loaded : get_loaded_extensions()) {
		if (!p_extensions.has(loaded)) {
			Ref<ZVExtensionLoader> loader = zvextension_map[loaded]->get_loader();
			if (loader.is_valid() && !loader->library_exists()) {
				extensions_removed.push_back(loaded);
			}
		}
	}
	const String list_file = get_extension_list_config_file();
	if (p_extensions.size()) {
		if (extensions_added.size() || extensions_removed.size()) {
			Ref<FileAccess> f = FileAccess::open(list_file, FileAccess::WRITE);
			if (f.is_valid()) {
				for (const String &path : p_extensions) {
					f->store_line(path);
				}
			}
		}
	} else if (zvextension_map.size() || FileAccess::exists(list_file)) {
		DirAccess::remove_absolute(list_file);
	}
	bool needs_restart = false;
	for (const String &path : extensions_added) {
		needs_restart |= load_extension(path) == LOAD_STATUS_NEEDS_RESTART;
	}
	for (const String &path : extensions_removed) {
		needs_restart |= unload_extension(path) == LOAD_STATUS_NEEDS_RESTART;
	}
	return needs_restart;
}

void ZVExtensionManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_extension", "path"), &ZVExtensionManager::load_extension);
	ClassDB::bind_method(D_METHOD("reload_extension", "path"), &ZVExtensionManager::reload_extension);
	ClassDB::bind_method(D_METHOD("unload_extension", "path"), &ZVExtensionManager::unload_extension);
	ClassDB::bind_method(D_METHOD("is_extension_loaded", "path"), &ZVExtensionManager::is_extension_loaded);
	ClassDB::bind_method(D_METHOD("get_loaded_extensions"), &ZVExtensionManager::_get_loaded_extensions_bind);
	ClassDB::bind_method(D_METHOD("get_extension", "path"), &ZVExtensionManager::get_extension);
	ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", "LOAD_STATUS_OK", LOAD_STATUS_OK);
	ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", "LOAD_STATUS_FAILED", LOAD_STATUS_FAILED);
	ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", "LOAD_STATUS_ALREADY_LOADED", LOAD_STATUS_ALREADY_LOADED);
	ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", "LOAD_STATUS_NOT_LOADED", LOAD_STATUS_NOT_LOADED);
	ClassDB::bind_integer_constant(get_class_static(), "LoadStatus", "LOAD_STATUS_NEEDS_RESTART", LOAD_STATUS_NEEDS_RESTART);
	ClassDB::add_signal(get_class_static(), MethodInfo("extensions_reloaded"));
	ClassDB::add_signal(get_class_static(), MethodInfo("extension_loaded", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "ZVExtension")));
	ClassDB::add_signal(get_class_static(), MethodInfo("extension_unloading", PropertyInfo(Variant::OBJECT, "extension", PROPERTY_HINT_RESOURCE_TYPE, "ZVExtension")));
}

ZVExtensionManager::ZVExtensionManager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	LegacyMethodHashes::initialize();
}

ZVExtensionManager::~ZVExtensionManager() {
	if (singleton == this) {
		singleton = nullptr;
		LegacyMethodHashes::finalize();
	}
	zvextension_class_icon_paths.clear();
	zvextension_map.clear();
}
