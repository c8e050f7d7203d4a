#include "core/object/script_language.h"

#include "core/core_bind.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"

#include <atomic>

/* ScriptLanguageRegistry */

namespace {

std::atomic<bool> teardown_started{ false };

// Destroyed last among the registry's statics: the flag is raised before the lock goes,
// so an error reported during process exit does not touch a destroyed lock.
struct RegistryLock {
	Mutex lock;
	~RegistryLock() { teardown_started.store(true); }
};

RegistryLock registry_lock;

struct GlobalClassState {
	HashMap<StringName, ScriptLanguageRegistry::GlobalClassRecord> global_classes;
	HashMap<StringName, Vector<StringName>> inheriters_cache;
	bool inheriters_cache_dirty = true;
};

GlobalClassState &_global_state() {
	static GlobalClassState state;
	return state;
}

} // namespace

ScriptLanguage *ScriptLanguageRegistry::_languages[MAX_LANGUAGES] = {};
int32_t ScriptLanguageRegistry::_language_count = 0;
bool ScriptLanguageRegistry::languages_ready = false;
bool ScriptLanguageRegistry::scripting_enabled = true;
bool ScriptLanguageRegistry::reload_on_save = false;
thread_local bool ScriptLanguageRegistry::thread_entered = false;

Error ScriptLanguageRegistry::register_language(ScriptLanguage *p_language) {
	MutexLock lock(registry_lock.lock);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, "A script language with extension '" + p_language->get_extension() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, "A script language with name '" + p_language->get_name() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, "A script language with type '" + p_language->get_type() + "' is already registered.");
	}
	_languages[_language_count++] = p_language;
	return OK;
}

Error ScriptLanguageRegistry::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(registry_lock.lock);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			if (i < _language_count) {
				_languages[i] = _languages[_language_count];
			}
			_languages[_language_count] = nullptr;
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

int ScriptLanguageRegistry::get_language_count() {
	return _language_count;
}

ScriptLanguage *ScriptLanguageRegistry::get_language(int p_idx) {
	MutexLock lock(registry_lock.lock);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

ScriptLanguage *ScriptLanguageRegistry::find_language_by_extension(const String &p_extension) {
	MutexLock lock(registry_lock.lock);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] && _languages[i]->get_extension() == p_extension) {
			return _languages[i];
		}
	}
	return nullptr;
}

bool ScriptLanguageRegistry::are_languages_ready() {
	MutexLock lock(registry_lock.lock);
	return languages_ready;
}

void ScriptLanguageRegistry::_add_class_entries(const Array &p_entries) {
	for (int i = 0; i < p_entries.size(); i++) {
		const Variant &entry = p_entries[i];
		if (entry.get_type() != Variant::DICTIONARY) {
			continue; // Malformed entries are skipped silently.
		}
		const Dictionary c = entry;
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		add_global_class(c["class"], c["base"], c["language"], c["path"], c["is_abstract"].booleanize(), c["is_tool"].booleanize());
	}
}

void ScriptLanguageRegistry::init_languages() {
	GlobalClassState &state = _global_state();
	state.global_classes.clear();
	state.inheriters_cache.clear();

	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (ps) {
		// Older projects kept the class list in the settings themselves.
		if (ps->has_setting("_global_script_classes")) {
			const Variant old = ps->get_setting_with_override("_global_script_classes");
			if (old.get_type() == Variant::ARRAY) {
				_add_class_entries(old);
			}
			ps->clear("_global_script_classes");
		}
		_add_class_entries(ps->get_global_class_list());
	}

	LocalVector<ScriptLanguage *> langs;
	{
		MutexLock lock(registry_lock.lock);
		for (int i = 0; i < _language_count; i++) {
			if (_languages[i] && !langs.has(_languages[i])) {
				langs.push_back(_languages[i]);
			}
		}
	}

	// A language's init may call back into the registry: no lock is held.
	for (ScriptLanguage *lang : langs) {
		lang->init();
	}

	MutexLock lock(registry_lock.lock);
	languages_ready = true;
}

void ScriptLanguageRegistry::finish_languages() {
	LocalVector<ScriptLanguage *> langs;
	{
		MutexLock lock(registry_lock.lock);
		for (int i = 0; i < _language_count; i++) {
			if (_languages[i] && !langs.has(_languages[i])) {
				langs.push_back(_languages[i]);
			}
		}
	}

	for (ScriptLanguage *lang : langs) {
		// Loggers written in this language would call into it after it is gone.
		if (CoreBind::OS::get_singleton()) {
			CoreBind::OS::get_singleton()->remove_loggers_of_language(lang);
		}
		lang->finish();
	}

	{
		MutexLock lock(registry_lock.lock);
		languages_ready = false;
	}

	GlobalClassState &state = _global_state();
	state.global_classes.clear();
	state.inheriters_cache.clear();
}

void ScriptLanguageRegistry::thread_enter() {
	if (thread_entered) {
		return;
	}
	MutexLock lock(registry_lock.lock);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptLanguageRegistry::thread_exit() {
	if (!thread_entered) {
		return;
	}
	MutexLock lock(registry_lock.lock);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

bool ScriptLanguageRegistry::is_thread_entered() {
	return thread_entered;
}

void ScriptLanguageRegistry::set_scripting_enabled(bool p_enabled) {
	scripting_enabled = p_enabled;
}

bool ScriptLanguageRegistry::is_scripting_enabled() {
	return scripting_enabled;
}

void ScriptLanguageRegistry::set_reload_on_save(bool p_enable) {
	reload_on_save = p_enable;
}

bool ScriptLanguageRegistry::is_reload_on_save() {
	return reload_on_save;
}

Vector<Ref<ScriptBacktrace>> ScriptLanguageRegistry::capture_script_backtraces(bool p_include_variables) {
	if (teardown_started.load()) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	MutexLock lock(registry_lock.lock);
	if (!languages_ready) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	Vector<Ref<ScriptBacktrace>> result;
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.ptrw()[i].instantiate(_languages[i], p_include_variables);
	}
	return result;
}

/* Global script classes */

void ScriptLanguageRegistry::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	GlobalClassState &state = _global_state();
	const HashMap<StringName, GlobalClassRecord> &global_classes = state.global_classes;
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");

	GlobalClassRecord *existing = state.global_classes.getptr(p_class);
	if (existing) {
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return; // Same declaration: the stored flags stay.
		}
		existing->base = p_base;
		existing->path = p_path;
		existing->language = p_language;
		existing->is_abstract = p_is_abstract;
		existing->is_tool = p_is_tool;
		state.inheriters_cache_dirty = true;
		return;
	}

	GlobalClassRecord g;
	g.language = p_language;
	g.path = p_path;
	g.base = p_base;
	g.is_abstract = p_is_abstract;
	g.is_tool = p_is_tool;
	state.global_classes[p_class] = g;
	state.inheriters_cache_dirty = true;
}

void ScriptLanguageRegistry::remove_global_class(const StringName &p_class) {
	GlobalClassState &state = _global_state();
	state.global_classes.erase(p_class);
	state.inheriters_cache_dirty = true;
}

void ScriptLanguageRegistry::remove_global_class_at_path(const String &p_path) {
	GlobalClassState &state = _global_state();
	for (const KeyValue<StringName, GlobalClassRecord> &kv : state.global_classes) {
		if (kv.value.path == p_path) {
			const StringName name = kv.key;
			state.global_classes.erase(name);
			state.inheriters_cache_dirty = true;
			return;
		}
	}
}

bool ScriptLanguageRegistry::is_global_class(const StringName &p_class) {
	return _global_state().global_classes.has(p_class);
}

void ScriptLanguageRegistry::get_global_class_names(List<StringName> *r_global_classes) {
	LocalVector<StringName> classes;
	for (const KeyValue<StringName, GlobalClassRecord> &kv : _global_state().global_classes) {
		classes.push_back(kv.key);
	}
	classes.sort_custom<StringName::TextCompare>();
	for (const StringName &name : classes) {
		r_global_classes->push_back(name);
	}
}

String ScriptLanguageRegistry::get_global_class_path(const String &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptLanguageRegistry::get_global_class_base(const String &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].base;
}

StringName ScriptLanguageRegistry::get_global_class_native_base(const String &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes[p_class].base;
	// A re-based record can close a loop; the walk stops at the first name seen twice.
	HashSet<StringName> visited;
	visited.insert(p_class);
	while (global_classes.has(base) && !visited.has(base)) {
		visited.insert(base);
		base = global_classes[base].base;
	}
	return base;
}

StringName ScriptLanguageRegistry::get_global_class_language(const StringName &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
	return global_classes[p_class].language;
}

bool ScriptLanguageRegistry::is_global_class_abstract(const String &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_abstract;
}

bool ScriptLanguageRegistry::is_global_class_tool(const String &p_class) {
	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_tool;
}

void ScriptLanguageRegistry::get_global_class_inheriters(const StringName &p_base, List<StringName> *r_classes) {
	GlobalClassState &state = _global_state();
	if (state.inheriters_cache_dirty) {
		state.inheriters_cache.clear();
		for (const KeyValue<StringName, GlobalClassRecord> &kv : state.global_classes) {
			if (!state.inheriters_cache.has(kv.value.base)) {
				state.inheriters_cache[kv.value.base] = Vector<StringName>();
			}
			state.inheriters_cache[kv.value.base].push_back(kv.key);
		}
		for (KeyValue<StringName, Vector<StringName>> &kv : state.inheriters_cache) {
			kv.value.sort_custom<StringName::TextCompare>();
		}
		state.inheriters_cache_dirty = false;
	}

	const Vector<StringName> *inheriters = state.inheriters_cache.getptr(p_base);
	if (!inheriters) {
		return;
	}
	for (const StringName &name : *inheriters) {
		r_classes->push_back(name);
	}
}

void ScriptLanguageRegistry::save_global_class_cache() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(ps);

	HashMap<StringName, String> old_icons;
	const Array old_list = ps->get_global_class_list();
	for (int i = 0; i < old_list.size(); i++) {
		const Variant &entry = old_list[i];
		if (entry.get_type() != Variant::DICTIONARY) {
			continue;
		}
		const Dictionary d = entry;
		if (!d.has("class") || !d.has("icon")) {
			continue;
		}
		old_icons[d["class"]] = d["icon"];
	}

	List<StringName> names;
	get_global_class_names(&names);

	const HashMap<StringName, GlobalClassRecord> &global_classes = _global_state().global_classes;
	Array gcarr;
	for (const StringName &name : names) {
		const GlobalClassRecord &g = global_classes[name];
		Dictionary d;
		d["class"] = name;
		d["language"] = g.language;
		d["path"] = g.path;
		d["base"] = g.base;
		const String *icon = old_icons.getptr(name);
		d["icon"] = icon ? *icon : String();
		d["is_abstract"] = g.is_abstract;
		d["is_tool"] = g.is_tool;
		gcarr.push_back(d);
	}
	ps->write_global_class_list(gcarr);
}

/* Script */

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info.id == 0 && info.name.is_empty()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return info.args.size();
}

TypedArray<Dictionary> Script::_get_script_property_list() {
	TypedArray<Dictionary> ret;
	List<PropertyInfo> list;
	get_script_property_list(&list);
	for (const PropertyInfo &pi : list) {
		ret.append(pi.operator Dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	TypedArray<Dictionary> ret;
	List<MethodInfo> list;
	get_script_method_list(&list);
	for (const MethodInfo &mi : list) {
		ret.append(mi.operator Dictionary());
	}
	return ret;
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	TypedArray<Dictionary> ret;
	List<MethodInfo> list;
	get_script_signal_list(&list);
	for (const MethodInfo &mi : list) {
		ret.append(mi.operator Dictionary());
	}
	return ret;
}

Dictionary Script::_get_script_constant_map() {
	Dictionary ret;
	HashMap<StringName, Variant> map;
	get_constants(&map);
	for (const KeyValue<StringName, Variant> &E : map) {
		ret[E.key] = E.value;
	}
	return ret;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant ret;
	get_property_default_value(p_property, ret);
	return ret;
}

Variant Script::_get_rpc_config_bind() const {
	// A copy, so that a script can change what it got without changing the script.
	return get_rpc_config().duplicate(true);
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("instance_has", "base_object"), &Script::_instance_has_bind);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code", "source"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload", "keep_state"), &Script::_reload_bind, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_signal", "signal_name"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value", "property"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::_get_rpc_config_bind);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

/* ScriptLanguage */

Ref<Script> ScriptLanguage::make_template(const String & /*p_template*/, const String & /*p_class_name*/, const String & /*p_base_class_name*/) const {
	return Ref<Script>();
}

Error ScriptLanguage::open_in_external_editor(const Ref<Script> & /*p_script*/, int /*p_line*/, int /*p_col*/) {
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::complete_code(const String & /*p_code*/, const String & /*p_path*/, Object * /*p_owner*/, List<CodeCompletionEntry> * /*r_options*/, bool & /*r_force*/, String & /*r_call_hint*/) {
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::lookup_code(const String & /*p_code*/, const String & /*p_symbol*/, const String & /*p_path*/, Object * /*p_owner*/, CodeLookupResult & /*r_result*/) {
	return ERR_UNAVAILABLE;
}

String ScriptLanguage::get_global_class_name(const String & /*p_path*/, String * /*r_base_type*/, String * /*r_icon_path*/, bool * /*r_is_abstract*/, bool * /*r_is_tool*/) const {
	return String();
}

void ScriptLanguage::get_core_type_words(List<String> *p_core_type_words) {
	static const char *const words[] = {
		"String", "Vector2", "Vector2i", "Rect2", "Rect2i", "Vector3", "Vector3i", "Transform2D", "Vector4", "Vector4i",
		"Plane", "Quaternion", "AABB", "Basis", "Transform3D", "Projection", "Color", "StringName", "NodePath", "RID",
		"Callable", "Signal", "Dictionary", "Array", "PackedByteArray", "PackedInt32Array", "PackedInt64Array",
		"PackedFloat32Array", "PackedFloat64Array", "PackedStringArray", "PackedVector2Array", "PackedVector3Array",
		"PackedColorArray", "PackedVector4Array"
	};
	for (const char *word : words) {
		p_core_type_words->push_back(word);
	}
}

void ScriptLanguage::_bind_methods() {
	const StringName class_name = get_class_static();
	const StringName casing = "ScriptNameCasing";
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_AUTO", SCRIPT_NAME_CASING_AUTO);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_PASCAL_CASE", SCRIPT_NAME_CASING_PASCAL_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_SNAKE_CASE", SCRIPT_NAME_CASING_SNAKE_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_KEBAB_CASE", SCRIPT_NAME_CASING_KEBAB_CASE);
	ClassDB::bind_integer_constant(class_name, casing, "SCRIPT_NAME_CASING_CAMEL_CASE", SCRIPT_NAME_CASING_CAMEL_CASE);
}

/* CodeCompletionEntry */

TypedArray<int> ScriptLanguage::CodeCompletionEntry::get_option_characteristics(const String &p_base) {
	if (last_matches == matches) {
		return charac;
	}
	charac.clear();

	if (p_base.is_empty()) {
		last_matches = matches;
		charac.push_back(location);
		return charac;
	}
	// A non-empty base comes with at least one match; without one there is nothing to rank.
	ERR_FAIL_COND_V(matches.is_empty(), charac);

	charac.push_back(matches.size());
	charac.push_back((matches[0].first == 0) ? 0 : 1);

	const char32_t *base_ptr = p_base.ptr();
	const int base_len = p_base.length();
	const char32_t *display_ptr = display.ptr();
	const int display_len = display.length();
	int base_pos = 0;
	int bad_case = 0;
	for (const Pair<int, int> &m : matches) {
		for (int j = 0; j < m.second; j++) {
			const int display_pos = m.first + j;
			// Matches come from the caller: positions outside either text are not compared.
			if (base_pos >= base_len || display_pos < 0 || display_pos >= display_len) {
				break;
			}
			if (base_ptr[base_pos] != display_ptr[display_pos]) {
				bad_case++;
			}
			base_pos++;
		}
	}
	charac.push_back(bad_case);
	charac.push_back(location);
	charac.push_back(matches[0].first);
	last_matches = matches;
	return charac;
}

void ScriptLanguage::CodeCompletionEntry::clear_characteristics() {
	// A new array: copies handed out earlier keep the old characteristics.
	static_cast<Array &>(charac) = TypedArray<int>();
}

TypedArray<int> ScriptLanguage::CodeCompletionEntry::get_option_cached_characteristics() const {
	ERR_FAIL_COND_V_MSG(last_matches != matches, charac, "Characteristics are not up to date.");
	return charac;
}
