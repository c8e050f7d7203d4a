#include "core/extension/zvextension_library_loader.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/version.h"

static ZVExtensionLibraryLoader::FeatureTest _os_feature_test() {
	if (ZVExtensionLibraryLoader::feature_test_override) {
		return ZVExtensionLibraryLoader::feature_test_override;
	}
	return [](const String &p_feature) {
		OS *os = OS::get_singleton();
		return os != nullptr && os->has_feature(p_feature);
	};
}

static String _globalize(const String &p_path) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	return ps ? ps->globalize_path(p_path) : p_path;
}

// Relative paths in the configuration are relative to the file's own folder.
static String _resolve(const String &p_config_path, const String &p_path) {
	if (p_path.is_relative_path()) {
		return p_config_path.get_base_dir().path_join(p_path);
	}
	return p_path;
}

// Major, minor and patch; missing or negative parts take the fallback.
static void _parse_version(const String &p_text, uint32_t r_version[3], int32_t p_fallback) {
	const Vector<String> parts = p_text.split(".");
	for (int i = 0; i < 3; i++) {
		int64_t v = p_fallback;
		if (i < parts.size()) {
			v = parts[i].to_int();
		}
		r_version[i] = v < 0 ? uint32_t(p_fallback) : uint32_t(v);
	}
}

String ZVExtensionLibraryLoader::find_extension_library(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature, Vector<String> *r_tags) {
	if (p_config->has_section("libraries")) {
		String best_value;
		Vector<String> best_tags;
		bool found = false;
		for (const String &key : p_config->get_section_keys("libraries")) {
			const Vector<String> tags = key.split(".");
			bool all = true;
			for (const String &tag : tags) {
				if (!p_has_feature(tag.strip_edges())) {
					all = false;
					break;
				}
			}
			if (!all) {
				continue;
			}
			if (!found || tags.size() > best_tags.size()) {
				found = true;
				best_value = p_config->get_value("libraries", key);
				best_tags = tags;
			}
		}
		if (found) {
			if (r_tags) {
				*r_tags = best_tags;
			}
			return _resolve(p_path, best_value);
		}
	}

	const String prefix_setting = p_config->get_value("configuration", "autodetect_library_prefix", "");
	if (prefix_setting.is_empty()) {
		return String();
	}
	const String prefix = _resolve(p_path, prefix_setting);
	String folder;
	String file_prefix;
	if (DirAccess::dir_exists_absolute(prefix)) {
		folder = prefix;
	} else if (DirAccess::dir_exists_absolute(prefix.get_base_dir())) {
		folder = prefix.get_base_dir();
		file_prefix = prefix.get_file();
	} else {
		ERR_FAIL_V_MSG(String(), "Error in extension: " + p_path + ". Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"" + prefix_setting + "\"");
	}
	Ref<DirAccess> dir = DirAccess::open(folder);
	ERR_FAIL_COND_V_MSG(dir.is_null(), String(), "Error in extension: " + p_path + ". Could not open folder for automatic detection of libraries files. autodetect_library_prefix=\"" + prefix_setting + "\"");
	dir->list_dir_begin();
	String best_file;
	Vector<String> best_tags;
	for (String file = dir->get_next(); !file.is_empty(); file = dir->get_next()) {
		if (dir->current_is_dir() || !file.begins_with(file_prefix)) {
			continue;
		}
		String rest = file.substr(file_prefix.length());
		rest = rest.substr(0, rest.length() - rest.get_extension().length());
		const Vector<String> raw_tags = rest.split(".", false);
		Vector<String> tags;
		bool all = true;
		for (const String &raw : raw_tags) {
			const String tag = raw.strip_edges();
			tags.push_back(tag);
			if (!p_has_feature(tag)) {
				all = false;
			}
		}
		if (all && tags.size() > best_tags.size()) {
			best_file = file;
			best_tags = tags;
		}
	}
	dir->list_dir_end();
	if (best_file.is_empty()) {
		return String();
	}
	if (r_tags) {
		*r_tags = best_tags;
	}
	return folder.path_join(best_file);
}

Vector<ZVExtensionLibraryLoader::LibraryDependency> ZVExtensionLibraryLoader::find_extension_dependencies(const String &p_path, const Ref<ConfigFile> &p_config, const FeatureTest &p_has_feature) {
	Vector<LibraryDependency> dependencies;
	if (!p_config->has_section("dependencies")) {
		return dependencies;
	}
	for (const String &key : p_config->get_section_keys("dependencies")) {
		const Vector<String> tags = key.split(".");
		bool all = true;
		for (const String &tag : tags) {
			if (!p_has_feature(tag.strip_edges())) {
				all = false;
				break;
			}
		}
		if (!all) {
			continue;
		}
		const Dictionary entries = p_config->get_value("dependencies", key);
		const Array keys = entries.keys();
		for (int i = 0; i < keys.size(); i++) {
			LibraryDependency dep;
			dep.path = _resolve(p_path, String(keys[i]));
			dep.tags = tags;
			dep.target = String(entries[keys[i]]);
			dependencies.push_back(dep);
		}
		break;
	}
	return dependencies;
}

Error ZVExtensionLibraryLoader::parse_zvextension_file(const String &p_path) {
	resource_path = p_path;
	Ref<ConfigFile> config;
	config.instantiate();
	const Error err = config->load(p_path);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error loading ZVExtension configuration file: '" + p_path + "'.");

	if (!config->has_section_key("configuration", "entry_symbol")) {
		ERR_PRINT("ZVExtension configuration file must contain a \"configuration/entry_symbol\" key: '" + p_path + "'.");
		return ERR_INVALID_DATA;
	}
	entry_symbol = String(config->get_value("configuration", "entry_symbol"));

	if (!config->has_section_key("configuration", "compatibility_minimum")) {
		ERR_PRINT("ZVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '" + p_path + "'.");
		return ERR_INVALID_DATA;
	}
	uint32_t minimum[3];
	_parse_version(String(config->get_value("configuration", "compatibility_minimum")), minimum, 0);
	if (minimum[0] < 4 || (minimum[0] == 4 && minimum[1] == 0)) {
		ERR_PRINT(vformat("ZVExtension's compatibility_minimum (%d.%d.%d) must be at least 4.1.0: %s", minimum[0], minimum[1], minimum[2], p_path));
		return ERR_INVALID_DATA;
	}
	const uint32_t major = 4, minor = 5, patch = 1; // This engine's version.
	if (minimum[0] > major || (minimum[0] == major && minimum[1] > minor) || (minimum[0] == major && minimum[1] == minor && minimum[2] > patch)) {
		ERR_PRINT(vformat("ZVExtension only compatible with Zalvo version %d.%d.%d or later: %s, but your Zalvo version is %d.%d.%d", minimum[0], minimum[1], minimum[2], p_path, major, minor, patch));
		return ERR_INVALID_DATA;
	}

	if (config->has_section_key("configuration", "compatibility_maximum")) {
		const String maximum_text = config->get_value("configuration", "compatibility_maximum");
		uint32_t maximum[3];
		_parse_version(maximum_text, maximum, 9999);
		if (maximum[0] < major || (maximum[0] == major && maximum[1] < minor) || (maximum[0] == major && maximum[1] == minor && maximum[2] < patch)) {
			ERR_PRINT(vformat("ZVExtension only compatible with Zalvo version %s or earlier: %s, but your Zalvo version is %d.%d.%d", maximum_text, p_path, major, minor, patch));
			return ERR_INVALID_DATA;
		}
	}

	const FeatureTest has_feature = _os_feature_test();
	library_path = find_extension_library(p_path, config, has_feature);
	if (library_path.is_empty()) {
		OS *os = OS::get_singleton();
		const String os_arch = (os ? os->get_name().to_lower() : String()) + ".x86_64";
		ERR_PRINT(vformat("No ZVExtension library found for current OS and architecture (%s) in configuration file: %s", os_arch, p_path));
		return ERR_FILE_NOT_FOUND;
	}
	is_static_library = library_path.ends_with(".a") || library_path.ends_with(".xcframework");
	if (!(library_path.begins_with("res://") && library_path.find("::") == -1) && !library_path.is_absolute_path()) {
		library_path = p_path.get_base_dir().path_join(library_path);
	}
	library_dependencies = find_extension_dependencies(p_path, config, has_feature);

	if (config->has_section("icons")) {
		for (const String &key : config->get_section_keys("icons")) {
			class_icon_paths[key] = _resolve(p_path, String(config->get_value("icons", key)));
		}
	}
	return OK;
}

Error ZVExtensionLibraryLoader::open_library(const String &p_path) {
	const Error err = parse_zvextension_file(p_path);
	if (err != OK) {
		return err;
	}
	const String abs_path = _globalize(library_path);
	Vector<String> abs_dependencies;
	for (const LibraryDependency &dep : library_dependencies) {
		abs_dependencies.push_back(_globalize(dep.path));
	}
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNAVAILABLE);
	OS::DynamicLibraryOptions options;
	options.also_set_library_path = true;
	options.resolved_path = &library_path;
	options.generate_temp_files = false;
	options.library_dependencies = abs_dependencies;
	return os->open_dynamic_library(is_static_library ? String() : abs_path, library, &options);
}

Error ZVExtensionLibraryLoader::initialize(ZVExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<ZVExtension> &p_extension, ZVExtensionInitialization *r_initialization) {
	ERR_FAIL_COND_V(p_extension.is_null(), ERR_INVALID_PARAMETER);
	for (const KeyValue<String, String> &kv : class_icon_paths) {
		p_extension->class_icon_paths[kv.key] = kv.value;
	}
	void *entry_funcptr = nullptr;
	Error err = ERR_UNAVAILABLE;
	OS *os = OS::get_singleton();
	if (os != nullptr) {
		err = os->get_dynamic_library_symbol_handle(library, entry_symbol, entry_funcptr, false);
	}
	if (err != OK) {
		ERR_PRINT("ZVExtension entry point '" + entry_symbol + "' not found in library " + library_path + ".");
		return err;
	}
	ZVExtensionInitializationFunction initialization_function = (ZVExtensionInitializationFunction)entry_funcptr;
	if (initialization_function(p_get_proc_address, p_extension.ptr(), r_initialization)) {
		return OK;
	}
	ERR_PRINT("ZVExtension initialization function '" + entry_symbol + "' returned an error.");
	return FAILED;
}

void ZVExtensionLibraryLoader::close_library() {
	OS *os = OS::get_singleton();
	if (os != nullptr && library != nullptr) {
		os->close_dynamic_library(library);
	}
	library = nullptr;
}

bool ZVExtensionLibraryLoader::is_library_open() const {
	return library != nullptr;
}

bool ZVExtensionLibraryLoader::has_library_changed() const {
	return false;
}

bool ZVExtensionLibraryLoader::library_exists() const {
	return FileAccess::exists(resource_path);
}
