#pragma once

// The engine-wide store of project settings: slash-separated keys with
// feature-tag overrides, defaults and editor hints, autoloads and global groups,
// the "res://" path translation, data packs, the project file in its text and
// binary forms and the project setup at start-up.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

#include <atomic>
#include <functional>

class ProjectSettings : public Object {
	ZVCLASS(ProjectSettings, Object);

public:
	typedef HashMap<String, Variant> CustomMap;

	// Keys under this prefix hold per-project overrides of editor settings.
	static inline const char *EDITOR_OVERRIDE_PREFIX = "editor_overrides/";
	static inline const char *DATA_FOLDER_BASE_NAME = "zalvo";
	static inline const char *PROJECT_FILE_TEXT = "project.zalvo";
	static inline const char *PROJECT_FILE_BINARY = "project.binary";

	enum {
		CONFIG_VERSION = 5,
		// Orders from here up belong to settings that only a write created.
		USER_ORDER_BASE = 1 << 16,
		// The order given in the save list to a name that the store does not hold.
		NO_ORDER = 0xFFFFFFF,
	};

	struct AutoloadInfo {
		StringName name;
		String path;
		bool singleton = false;
	};

protected:
	struct SettingRecord {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;
	};

	struct OverrideEntry {
		StringName feature;
		StringName key;
	};

	struct PropertySortKey {
		String name;
		Variant::Type type = Variant::NIL;
		int32_t order = 0;
		uint32_t usage = 0;

		bool operator<(const PropertySortKey &p_other) const {
			if (order != p_other.order) {
				return order < p_other.order;
			}
			return name < p_other.name;
		}
	};

	// One entry of a save: the full setting name and its order.
	struct SaveEntry {
		String name;
		int32_t order = 0;

		bool operator<(const SaveEntry &p_other) const {
			if (order != p_other.order) {
				return order < p_other.order;
			}
			return name < p_other.name;
		}
	};

	// Orders names by the identity of their interned record, never by text: the
	// settings map needs an order, not a meaningful one.
	struct NameIdentityCompare {
		bool operator()(const StringName &p_a, const StringName &p_b) const {
			return std::less<const void *>()((const void *)p_a._get_data(), (const void *)p_b._get_data());
		}
	};
	typedef RBMap<StringName, SettingRecord, NameIdentityCompare> SettingMap;

	// A category of the save list: its name and its keys in write order.
	typedef RBMap<String, Vector<String>> SaveList;

private:
	static ProjectSettings *singleton;

	mutable Mutex lock;
	bool changed_pending = false;
	// Read without the lock by the cached readers of frequently read settings.
	std::atomic<uint32_t> change_count = 1;
	int32_t next_user_order = USER_ORDER_BASE;
	int32_t next_builtin_order = 0;
	SettingMap props;
	String resource_path;
	HashMap<StringName, PropertyInfo> custom_property_infos;
	bool pack_mounted = false;
	bool settings_loaded = false;
	HashSet<String> custom_feature_tags;
	HashMap<StringName, Vector<OverrideEntry>> override_index;
	Vector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashSet<StringName>> scene_groups;
	Array global_classes;
	bool global_classes_loaded = false;
	String data_folder_name;

	void _init_members();
	void _queue_changed();
	void _emit_changed();

	static String _key_second_part(const String &p_key);

	void _define_defaults();
	void _add_builtin_input_actions();

	Error _save_custom_bind(const String &p_path);
	void _add_property_info_bind(const Dictionary &p_info);
	TypedArray<Dictionary> _get_global_class_list_bind();
	bool _load_resource_pack_bind(const String &p_pack, bool p_replace_files, int p_offset);

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

	static void _bind_methods();

	// Project file writers and readers.
	Error _save_settings_text(const String &p_path, const SaveList &p_save_list, const CustomMap &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_path, const SaveList &p_save_list, const CustomMap &p_custom, const String &p_custom_features);

public:
	Error _load_settings_text(const String &p_path);
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
	Error _load_settings_file(const String &p_path);
	void _convert_settings_version(int p_from_version);

	static ProjectSettings *get_singleton() { return singleton; }

	/* Settings */

	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	Variant get_setting_with_override(const StringName &p_name) const;
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const PackedStringArray &p_features) const;

	void clear(const String &p_name);
	int get_order(const String &p_name) const;
	void set_order(const String &p_name, int p_order);
	bool is_builtin_setting(const String &p_name) const;
	void set_builtin_order(const String &p_name);
	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	bool get_ignore_value_in_docs(const String &p_name) const;

	void set_custom_property_info(const PropertyInfo &p_info);
	void add_property_info(const Dictionary &p_info) { _add_property_info_bind(p_info); }
	void add_hidden_prefix(const String &p_prefix);
	const HashMap<StringName, PropertyInfo> &get_custom_property_infos() const { return custom_property_infos; }
	bool has_custom_feature_tag(const String &p_tag) const { return custom_feature_tags.has(p_tag); }

	uint32_t get_change_count() const { return change_count.load(std::memory_order_acquire); }

	void set_editor_override(const String &p_name, const Variant &p_value);
	bool has_editor_override(const String &p_name) const;
	Variant get_editor_override(const String &p_name) const;

	/* Autoloads and global groups */

	void add_autoload(const AutoloadInfo &p_autoload);
	void remove_autoload(const StringName &p_autoload);
	AutoloadInfo get_autoload(const StringName &p_name) const;
	bool autoload_exists(const StringName &p_name) const { return autoloads.has(p_name); }
	const HashMap<StringName, AutoloadInfo> &get_autoloads() const { return autoloads; }

	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool global_group_exists(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_groups() const { return global_groups; }

	/* Resource paths and packs */

	String get_resource_path() const { return resource_path; }
	String globalize_path(const String &p_path) const;
	String localize_path(const String &p_path) const;
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0, bool p_main_pack = false);
	bool is_pack_mounted() const { return pack_mounted; }
	bool is_settings_loaded() const { return settings_loaded; }

	String get_data_folder_name() const { return data_folder_name; }
	String get_data_folder_path() const;
	String get_imported_folder_path() const;
	String get_class_cache_path() const;
	String get_groups_cache_path() const;
	// The names the resource layer asks by.
	String get_project_data_path() const { return get_data_folder_path(); }
	String imported_files_path() const { return get_imported_folder_path(); }

	/* Global script classes and scene groups */

	TypedArray<Dictionary> get_global_class_list();
	void write_global_class_list(const Array &p_classes);
	void reload_global_classes();

	void set_scene_groups(const StringName &p_scene, const HashSet<StringName> &p_groups);
	void erase_scene_groups(const StringName &p_scene);
	const HashMap<StringName, HashSet<StringName>> &get_scene_groups() const { return scene_groups; }
	void write_scene_groups_cache();
	void read_scene_groups_cache();

	/* Project file */

	Error save();
	Error save_custom(const String &p_path = "", const CustomMap &p_custom = CustomMap(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	/* Start-up */

	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false);
	Error _setup(const String &p_path, const String &p_main_pack, bool p_upwards = false);

	// The one store of the process, filled with the engine's defaults.
	ProjectSettings();
	// A store of one project file, neither the singleton nor holding defaults.
	explicit ProjectSettings(const String &p_path);
	~ProjectSettings();
};

// Defines a setting with its default and flags; answers its effective value.
Variant define_project_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
// The same, then registers the editor hint named by the info.
Variant define_project_setting_with_hint(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

// One name for both forms, so the short definers take a key or a hint.
inline Variant _global_def(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false) {
	return define_project_setting(p_var, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
}
inline Variant _global_def(const char *p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false) {
	return define_project_setting(String(p_var), p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
}
inline Variant _global_def(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false) {
	return define_project_setting_with_hint(p_info, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
}

#define GLOBAL_DEF(m_var, m_value) _global_def(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) _global_def(m_var, m_value, true)
#define GLOBAL_DEF_NOVAL(m_var, m_value) _global_def(m_var, m_value, false, true)
#define GLOBAL_DEF_RST_NOVAL(m_var, m_value) _global_def(m_var, m_value, true, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _global_def(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _global_def(m_var, m_value, true, false, true)
#define GLOBAL_DEF_NOVAL_BASIC(m_var, m_value) _global_def(m_var, m_value, false, true, true)
#define GLOBAL_DEF_RST_NOVAL_BASIC(m_var, m_value) _global_def(m_var, m_value, true, true, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _global_def(m_var, m_value, false, false, false, true)

#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// A per-call-site copy of a setting read every frame, refreshed only when the
// store's change counter moves.
template <typename T>
struct ProjectSettingCache {
	T value = T();
	uint32_t seen = 0; // The store starts at 1, so the first use always reads.
	SpinLock spin;

	T get(const StringName &p_name) {
		ProjectSettings *ps = ProjectSettings::get_singleton();
		if (ps == nullptr) {
			return T();
		}
		const uint32_t now = ps->get_change_count();
		spin.lock();
		if (now != seen) {
			seen = now;
			value = ps->get_setting_with_override(p_name);
		}
		const T ret = value;
		spin.unlock();
		return ret;
	}
};

#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([]() -> m_type {          \
	static ProjectSettingCache<m_type> _setting_cache;                        \
	static const StringName _setting_name = StringName(m_setting_name);       \
	return _setting_cache.get(_setting_name);                                  \
}())
