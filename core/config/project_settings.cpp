#include "core/config/project_settings.h"

#include "core/error/error_macros.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"

ProjectSettings *ProjectSettings::singleton = nullptr;

// A shallow copy that shares no container with the caller's value: later
// appends to the caller's array or dictionary must not reach a stored default.
static Variant _shallow_duplicate(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::ARRAY:
			return Array(p_value).duplicate(false);
		case Variant::DICTIONARY:
			return Dictionary(p_value).duplicate(false);
		default:
			// Packed arrays are copy-on-write, so a copy is already independent.
			return p_value;
	}
}

#define MISSING_SETTING_MSG(m_name) vformat("Request for nonexistent project setting: '%s'.", m_name)

void ProjectSettings::_init_members() {
	changed_pending = false;
	change_count.store(1, std::memory_order_release);
	next_user_order = USER_ORDER_BASE;
	next_builtin_order = 0;
	props.clear();
	resource_path = String();
	custom_property_infos.clear();
	pack_mounted = false;
	settings_loaded = false;
	custom_feature_tags.clear();
	override_index.clear();
	hidden_prefixes.clear();
	autoloads.clear();
	global_groups.clear();
	scene_groups.clear();
	global_classes = Array();
	global_classes_loaded = false;
	data_folder_name = String();
}

/* Writes, reads and the property list */

String ProjectSettings::_key_second_part(const String &p_key) {
	const int first = p_key.find_char('/');
	if (first < 0) {
		return String();
	}
	const int second = p_key.find_char('/', first + 1);
	if (second < 0) {
		return p_key.substr(first + 1);
	}
	return p_key.substr(first + 1, second - first - 1);
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock<Mutex> guard(lock);

	const String key = p_name;
	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		if (key.begins_with("autoload/")) {
			const StringName name = _key_second_part(key);
			if (autoloads.has(name)) {
				remove_autoload(name);
			}
		} else if (key.begins_with("global_group/")) {
			const StringName name = _key_second_part(key);
			if (global_groups.has(name)) {
				remove_global_group(name);
			}
		}
	} else if (key == "_custom_features") {
		const Vector<String> features = String(p_value).split(",");
		for (const String &feature : features) {
			custom_feature_tags.insert(feature);
		}
	} else {
		if (key.find_char('.') >= 0) {
			const Vector<String> parts = key.split(".");
			Vector<OverrideEntry> *entries = override_index.getptr(StringName(parts[0]));
			if (entries == nullptr) {
				entries = &override_index.insert(StringName(parts[0]), Vector<OverrideEntry>())->value;
			}
			for (int i = 1; i < parts.size(); i++) {
				OverrideEntry entry;
				entry.feature = StringName(parts[i].strip_edges());
				entry.key = p_name;
				entries->push_back(entry);
			}
		}

		SettingMap::Element *E = props.find(p_name);
		if (E) {
			E->value().value = p_value;
		} else {
			SettingRecord record;
			record.order = next_user_order++;
			record.value = p_value;
			props.insert(p_name, record);
		}

		if (key.begins_with("autoload/")) {
			const String text = p_value;
			AutoloadInfo autoload;
			autoload.name = StringName(_key_second_part(key));
			if (text.begins_with("*")) {
				autoload.singleton = true;
				autoload.path = text.substr(1).simplify_path();
			} else {
				autoload.path = text.simplify_path();
			}
			add_autoload(autoload);
		} else if (key.begins_with("global_group/")) {
			add_global_group(StringName(_key_second_part(key)), p_value);
		}
	}

	change_count.fetch_add(1, std::memory_order_acq_rel);
	_queue_changed();
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock<Mutex> guard(lock);
	const SettingMap::Element *E = props.find(p_name);
	if (E == nullptr) {
		return false;
	}
	r_ret = E->value().value;
	return true;
}

void ProjectSettings::_queue_changed() {
	if (changed_pending) {
		return;
	}
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue == nullptr || queue->get_max_buffer_usage() == 0) {
		return;
	}
	changed_pending = true;
	queue->push_callable(callable_mp(this, &ProjectSettings::_emit_changed));
}

void ProjectSettings::_emit_changed() {
	{
		// Writers on other threads test and set the flag under the same lock.
		MutexLock<Mutex> guard(lock);
		if (!changed_pending) {
			return;
		}
		changed_pending = false;
	}
	static const StringName settings_changed_name("settings_changed");
	emit_signal(settings_changed_name);
}

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock<Mutex> guard(lock);

	RBSet<PropertySortKey> bases;
	// The overrides of each base, keyed by the base's text.
	HashMap<String, Vector<PropertySortKey>> overrides;

	for (const SettingMap::Element &E : props) {
		const SettingRecord &record = E.value();
		PropertySortKey key;
		key.name = E.key();
		key.type = record.value.get_type();
		key.order = record.order;

		bool hidden = record.internal;
		if (!hidden) {
			for (const String &prefix : hidden_prefixes) {
				if (key.name.begins_with(prefix)) {
					hidden = true;
					break;
				}
			}
		}
		key.usage = hidden ? PROPERTY_USAGE_STORAGE : (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR);
		if (record.internal) {
			key.usage |= PROPERTY_USAGE_INTERNAL;
		}
		if (record.basic) {
			key.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
		}
		if (record.restart_if_changed) {
			key.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
		}

		const int dot = key.name.rfind_char('.');
		if (dot >= 0) {
			const String base = key.name.substr(0, dot);
			if (props.has(StringName(base))) {
				Vector<PropertySortKey> *list = overrides.getptr(base);
				if (list == nullptr) {
					list = &overrides.insert(base, Vector<PropertySortKey>())->value;
				}
				list->push_back(key);
				continue;
			}
		}
		bases.insert(key);
	}

	for (const PropertySortKey &base : bases) {
		const PropertyInfo *base_info = custom_property_infos.getptr(StringName(base.name));
		if (base_info) {
			PropertyInfo info = *base_info;
			info.name = base.name;
			info.usage = base.usage;
			p_list->push_back(info);
		} else {
			p_list->push_back(PropertyInfo(base.type, base.name, PROPERTY_HINT_NONE, "", base.usage));
		}

		// An override may have overrides of its own (k.a.b after k.a): they follow it
		// right away, so that no setting drops out of the list.
		Vector<const PropertySortKey *> pending;
		const Vector<PropertySortKey> *list = overrides.getptr(base.name);
		if (list) {
			for (int i = list->size() - 1; i >= 0; i--) {
				pending.push_back(&(*list)[i]);
			}
		}
		while (!pending.is_empty()) {
			const PropertySortKey &over = *pending[pending.size() - 1];
			pending.resize(pending.size() - 1);

			const PropertyInfo *own = custom_property_infos.getptr(StringName(over.name));
			PropertyInfo info;
			if (own) {
				info = *own;
			} else if (base_info) {
				info = *base_info;
			} else {
				info = PropertyInfo(over.type, over.name);
			}
			info.name = over.name;
			info.usage = over.usage;
			p_list->push_back(info);

			const Vector<PropertySortKey> *nested = overrides.getptr(over.name);
			if (nested) {
				for (int i = nested->size() - 1; i >= 0; i--) {
					pending.push_back(&(*nested)[i]);
				}
			}
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	if (!props.has(p_name)) {
		return false;
	}
	return !String(p_name).begins_with(EDITOR_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const SettingMap::Element *E = props.find(p_name);
	if (E == nullptr) {
		return false;
	}
	r_property = _shallow_duplicate(E->value().initial_value);
	return true;
}

/* Settings */

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock<Mutex> guard(lock);
	return props.has(StringName(p_var));
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(StringName(p_setting), p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	if (has_setting(p_setting)) {
		return get(StringName(p_setting));
	}
	return p_default_value;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexLock<Mutex> guard(lock);

	const Vector<OverrideEntry> *entries = override_index.getptr(p_name);
	if (entries) {
		OS *os = OS::get_singleton();
		for (const OverrideEntry &entry : *entries) {
			// The project's own tags count as features, whether or not the OS asks the store.
			const bool holds = custom_feature_tags.has(entry.feature) || (os && os->has_feature(entry.feature));
			if (!holds) {
				continue;
			}
			const SettingMap::Element *E = props.find(entry.key);
			if (E) {
				return E->value().value;
			}
		}
	}

	const SettingMap::Element *E = props.find(p_name);
	if (E == nullptr) {
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return E->value().value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const PackedStringArray &p_features) const {
	MutexLock<Mutex> guard(lock);

	StringName name = p_name;
	const Vector<OverrideEntry> *entries = override_index.getptr(p_name);
	if (entries) {
		for (const OverrideEntry &entry : *entries) {
			if (p_features.has(String(entry.feature).to_lower()) && props.has(entry.key)) {
				name = entry.key;
				break;
			}
		}
	}

	const SettingMap::Element *E = props.find(name);
	if (E == nullptr) {
		WARN_PRINT("Property not found: " + String(name));
		return Variant();
	}
	return E->value().value;
}

void ProjectSettings::clear(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props.erase(StringName(p_name));
}

int ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, MISSING_SETTING_MSG(p_name));
	return props[StringName(p_name)].order;
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props[StringName(p_name)].order = p_order;
}

bool ProjectSettings::is_builtin_setting(const String &p_name) const {
	// A missing setting answers true, so callers that skip built-ins skip it too.
	ERR_FAIL_COND_V_MSG(!props.has(p_name), true, MISSING_SETTING_MSG(p_name));
	return props[StringName(p_name)].order < USER_ORDER_BASE;
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	SettingRecord &record = props[StringName(p_name)];
	if (record.order >= USER_ORDER_BASE) {
		record.order = next_builtin_order++;
	}
}

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props[StringName(p_name)].initial_value = _shallow_duplicate(p_value);
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props[StringName(p_name)].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props[StringName(p_name)].internal = p_internal;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
	props[StringName(p_name)].restart_if_changed = p_restart;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool /*p_ignore*/) {
	// Only the documentation generator would keep this; the run-time stores nothing.
	ERR_FAIL_COND_MSG(!props.has(p_name), MISSING_SETTING_MSG(p_name));
}

bool ProjectSettings::get_ignore_value_in_docs(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), false, MISSING_SETTING_MSG(p_name));
	return false;
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name(p_info.name);
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_infos[prop_name] = p_info;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");

	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}

	// The raw type stays an integer until checked: an out-of-range value must never
	// be held in the enumeration.
	struct {
		String name;
		int64_t type = 0;
	} pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	pinfo.type = p_info["type"];
	ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);

	PropertyInfo info;
	info.name = pinfo.name;
	info.type = Variant::Type(pinfo.type);
	if (p_info.has("hint")) {
		info.hint = PropertyHint(int(p_info["hint"]));
	}
	if (p_info.has("hint_string")) {
		info.hint_string = p_info["hint_string"];
	}

	set_custom_property_info(info);
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

void ProjectSettings::set_editor_override(const String &p_name, const Variant &p_value) {
	set_setting(EDITOR_OVERRIDE_PREFIX + p_name, p_value);
}

bool ProjectSettings::has_editor_override(const String &p_name) const {
	return has_setting(EDITOR_OVERRIDE_PREFIX + p_name);
}

Variant ProjectSettings::get_editor_override(const String &p_name) const {
	return get_setting(EDITOR_OVERRIDE_PREFIX + p_name);
}

/* Definers */

Variant define_project_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(ps, p_default);

	if (!ps->has_setting(p_var)) {
		ps->set(StringName(p_var), p_default);
	}
	const Variant ret = ps->get_setting_with_override(StringName(p_var));

	ps->set_initial_value(p_var, p_default);
	ps->set_builtin_order(p_var);
	ps->set_as_basic(p_var, p_basic);
	ps->set_restart_if_changed(p_var, p_restart_if_changed);
	ps->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	ps->set_as_internal(p_var, p_internal);
	return ret;
}

Variant define_project_setting_with_hint(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = define_project_setting(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps) {
		ps->set_custom_property_info(p_info);
	}
	return ret;
}

/* Autoloads and global groups */

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	autoloads[p_autoload.name] = p_autoload;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
	return autoloads[p_name];
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

/* Script interface */

Error ProjectSettings::_save_custom_bind(const String &p_path) {
	return save_custom(p_path);
}

TypedArray<Dictionary> ProjectSettings::_get_global_class_list_bind() {
	return get_global_class_list();
}

bool ProjectSettings::_load_resource_pack_bind(const String &p_pack, bool p_replace_files, int p_offset) {
	return load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

void ProjectSettings::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_setting", "name"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting", "name", "value"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting", "name", "default_value"), &ProjectSettings::get_setting, DEFVAL(Variant()));
	ClassDB::bind_method(D_METHOD("get_setting_with_override", "name"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("get_global_class_list"), &ProjectSettings::_get_global_class_list_bind);
	ClassDB::bind_method(D_METHOD("get_setting_with_override_and_custom_features", "name", "features"), &ProjectSettings::get_setting_with_override_and_custom_features);
	ClassDB::bind_method(D_METHOD("set_order", "name", "position"), &ProjectSettings::set_order);
	ClassDB::bind_method(D_METHOD("get_order", "name"), &ProjectSettings::get_order);
	ClassDB::bind_method(D_METHOD("set_initial_value", "name", "value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(D_METHOD("set_as_basic", "name", "basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(D_METHOD("set_as_internal", "name", "internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(D_METHOD("add_property_info", "hint"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(D_METHOD("set_restart_if_changed", "name", "restart"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(D_METHOD("clear", "name"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("localize_path", "path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(D_METHOD("globalize_path", "path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("save"), &ProjectSettings::save);
	ClassDB::bind_method(D_METHOD("load_resource_pack", "pack", "replace_files", "offset"), &ProjectSettings::_load_resource_pack_bind, DEFVAL(true), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("save_custom", "file"), &ProjectSettings::_save_custom_bind);

	ClassDB::add_signal(get_class_static(), MethodInfo("settings_changed"));
}

/* Construction */

ProjectSettings::ProjectSettings() {
	_init_members();
	CRASH_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	_define_defaults();
}

ProjectSettings::ProjectSettings(const String &p_path) {
	_init_members();
	if (_load_settings_file(p_path) == OK) {
		resource_path = p_path.get_base_dir();
		settings_loaded = true;
	}
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
