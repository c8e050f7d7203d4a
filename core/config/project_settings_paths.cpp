// Virtual path translation, data packs, the project data folder and the two
// caches kept in it (global script classes, scene groups).

#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"

/* Paths */

String ProjectSettings::globalize_path(const String &p_path) const {
	String path = p_path;
	if (path.begins_with("uid://")) {
		// An identifier the cache does not hold names no path (the cache reports it);
		// before the cache exists no identifier names one.
		path = ResourceUID::get_singleton() ? ResourceUID::uid_to_path(path) : String();
		if (!resource_path.is_empty()) {
			return path.replace("res:/", resource_path);
		}
		return path.replace("res://", "");
	}
	if (path.begins_with("res://")) {
		if (!resource_path.is_empty()) {
			return path.replace("res:/", resource_path);
		}
		return path.replace("res://", "");
	}
	if (path.begins_with("user://")) {
		const String data_dir = FileAccess::get_user_data_dir();
		if (!data_dir.is_empty()) {
			return path.replace("user:/", data_dir);
		}
		return path.replace("user://", "");
	}
	return path;
}

// True when the text before the first "://" is a non-empty run of ASCII letters and digits.
static bool _has_scheme(const String &p_path) {
	const int pos = p_path.find("://");
	if (pos <= 0) {
		return false;
	}
	for (int i = 0; i < pos; i++) {
		const char32_t c = p_path[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
			return false;
		}
	}
	return true;
}

String ProjectSettings::localize_path(const String &p_path) const {
	if (resource_path.is_empty()) {
		return p_path.simplify_path();
	}

	String res_path = resource_path.replace_char('\\', '/');
	if (!res_path.ends_with("/")) {
		res_path += "/";
	}

	// A path that is no directory is localized through its parent: walk up one
	// component per round (a loop, so a hostile deep path cannot exhaust the stack),
	// keeping the stripped parts to append on the way back.
	Vector<String> stripped;
	String path = p_path.simplify_path();
	String answer;
	while (true) {
		if (path.is_empty()) {
			// The parent of a root-level path: nothing to localize against.
			answer = String();
			break;
		}
		if (path.is_absolute_path() && !path.begins_with(resource_path)) {
			answer = path;
			break;
		}
		if (_has_scheme(path)) {
			answer = path;
			break;
		}

		Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		if (dir.is_valid() && dir->change_dir(path) == OK) {
			String cwd = dir->get_current_dir().replace_char('\\', '/');
			if (!cwd.ends_with("/")) {
				cwd += "/";
			}
			// The appended "/" keeps a sibling whose name merely begins with the
			// project directory's name outside "res://".
			answer = cwd.begins_with(res_path) ? cwd.replace_first(res_path, "res://") : path;
			break;
		}

		const int sep = path.rfind_char('/');
		if (sep < 0) {
			answer = "res://" + path;
			break;
		}
		stripped.push_back(path.substr(sep));
		path = path.substr(0, sep);
	}

	for (int i = stripped.size() - 1; i >= 0; i--) {
		if (answer.is_empty()) {
			return String();
		}
		answer += answer.ends_with("/") ? stripped[i].substr(1) : stripped[i];
	}
	return answer;
}

String ProjectSettings::get_data_folder_path() const {
	return String("res://").path_join(data_folder_name);
}

String ProjectSettings::get_imported_folder_path() const {
	return get_data_folder_path().path_join("imported");
}

String ProjectSettings::get_class_cache_path() const {
	return get_data_folder_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_groups_cache_path() const {
	return get_data_folder_path().path_join("scene_groups_cache.cfg");
}

/* Packs */

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
	PackRegistry *registry = PackRegistry::get_singleton();
	if (registry == nullptr || registry->is_disabled()) {
		return false;
	}
	if (p_pack == "res://") {
		return false;
	}

	if (!p_main_pack && !pack_mounted && !resource_path.is_empty()) {
		// Once "res://" goes through the packs, the project directory's own files
		// must stay listed and readable beside the packs' files.
		registry->add_source(memnew(PackedSourceDirectory));
		registry->mount_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_mounted = true;
	}

	if (p_offset < 0) {
		return false;
	}
	if (registry->mount_pack(p_pack, p_replace_files, (uint64_t)p_offset) != OK) {
		return false;
	}

	if (settings_loaded) {
		reload_global_classes();
		if (ResourceUID::get_singleton()) {
			ResourceUID::get_singleton()->load_from_cache(false);
		}
	}

	if (!pack_mounted) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		pack_mounted = true;
	}
	return true;
}

/* Global script classes */

TypedArray<Dictionary> ProjectSettings::get_global_class_list() {
	if (global_classes_loaded) {
		return global_classes;
	}
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(get_class_cache_path()) == OK) {
		global_classes = cf->get_value("", "list", Array());
	} else {
		ERR_PRINT("Could not load global script cache.");
	}
	global_classes_loaded = true;
	return global_classes;
}

void ProjectSettings::write_global_class_list(const Array &p_classes) {
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("", "list", p_classes);
	cf->save(get_class_cache_path());
	global_classes = p_classes;
}

void ProjectSettings::reload_global_classes() {
	global_classes_loaded = false;
	const Array classes = get_global_class_list();
	for (int i = 0; i < classes.size(); i++) {
		const Variant &entry = classes[i];
		if (entry.get_type() != Variant::DICTIONARY) {
			continue;
		}
		const Dictionary c = entry;
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		ScriptLanguageRegistry::add_global_class(StringName(c["class"]), StringName(c["base"]), StringName(c["language"]), String(c["path"]), bool(c["is_abstract"]), bool(c["is_tool"]));
	}
}

/* Scene groups */

void ProjectSettings::set_scene_groups(const StringName &p_scene, const HashSet<StringName> &p_groups) {
	scene_groups[p_scene] = p_groups;
}

void ProjectSettings::erase_scene_groups(const StringName &p_scene) {
	if (scene_groups.is_empty()) {
		return;
	}
	scene_groups.erase(p_scene);
}

void ProjectSettings::write_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	for (const KeyValue<StringName, HashSet<StringName>> &E : scene_groups) {
		if (E.value.is_empty()) {
			continue;
		}
		Array list;
		for (const StringName &group : E.value) {
			list.push_back(group);
		}
		cf->set_value(E.key, "groups", list);
	}
	cf->save(get_groups_cache_path());
}

void ProjectSettings::read_scene_groups_cache() {
	Ref<ConfigFile> cf;
	cf.instantiate();
	if (cf->load(get_groups_cache_path()) != OK) {
		return;
	}
	const Vector<String> sections = cf->get_sections();
	for (const String &section : sections) {
		const Array list = cf->get_value(section, "groups", Array());
		HashSet<StringName> groups;
		for (int i = 0; i < list.size(); i++) {
			groups.insert(StringName(list[i]));
		}
		set_scene_groups(StringName(section), groups);
	}
}
