#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/container_type_validate.h"

Resource::LocalSceneProvider Resource::local_scene_provider = nullptr;
Resource::ChangeHook Resource::change_hook = nullptr;
thread_local Resource::DuplicateMap *Resource::thread_duplicate_map = nullptr;

Mutex ResourceCache::lock;
HashMap<String, Resource *> ResourceCache::resources;

static const StringName &_changed_name() {
	static const StringName name("changed");
	return name;
}

// A thread that is loading and is not the main thread must not touch signals directly:
// its connections and emissions go through the current load task.
static bool _is_loading_thread() {
	return ResourceLoader::in_load() && !Thread::is_main_thread();
}

/* Path and cache */

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (path_cache == p_path) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}

	{
		MutexLock guard(ResourceCache::lock);

		if (!path_cache.is_empty()) {
			ResourceCache::resources.erase(path_cache);
		}
		path_cache = String();

		Ref<Resource> existing = ResourceCache::_get_ref_locked(p_path);
		if (existing.is_valid()) {
			if (!p_take_over) {
				ERR_FAIL_MSG(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
			}
			existing->path_cache = String();
			ResourceCache::resources.erase(p_path);
		}

		path_cache = p_path;
		if (!path_cache.is_empty()) {
			ResourceCache::resources[path_cache] = this;
		}
	}

	path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path_cache = p_path;
	_zvvirtual__set_path_cache_call(nullptr, p_path);
}

bool Resource::is_built_in() const {
	return path_cache.is_empty() || path_cache.contains("::") || path_cache.begins_with("local://");
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

Node *Resource::get_local_scene() const {
	if (local_scene) {
		return local_scene;
	}
	if (local_scene_provider) {
		return local_scene_provider(const_cast<Resource *>(this));
	}
	return nullptr;
}

RID Resource::get_rid() const {
	RID rid;
	if (_zvvirtual__get_rid_call(&rid)) {
		return rid;
	}
	// Extension classes may also answer through their class-wide RID callback.
	const ObjectZVExtension *ext = _get_extension();
	if (ext && ext->get_rid) {
		return RID::from_uint64(ext->get_rid(_get_extension_instance()));
	}
	return RID();
}

void Resource::reset_state() {
	_zvvirtual__reset_state_call(nullptr);
}

void Resource::setup_local_to_scene() {
	emit_signal(StringName("setup_local_to_scene_requested"));
	_zvvirtual__setup_local_to_scene_call(nullptr);
}

/* The changed signal */

void Resource::emit_changed() {
	if (emit_changed_state != 0) {
		emit_changed_state = 2;
		return;
	}
	if (_is_loading_thread()) {
		ResourceLoader::emit_deferred_changed(this);
	} else {
		emit_signal(_changed_name());
	}
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (_is_loading_thread()) {
		ResourceLoader::defer_changed_connect(this, p_callable, p_flags);
		return;
	}
	if (!is_connected(_changed_name(), p_callable) || (p_flags & CONNECT_REFERENCE_COUNTED)) {
		connect(_changed_name(), p_callable, p_flags);
	}
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (_is_loading_thread()) {
		ResourceLoader::defer_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected(_changed_name(), p_callable)) {
		disconnect(_changed_name(), p_callable);
	}
}

void Resource::suspend_changed() {
	if (emit_changed_state == 0) {
		emit_changed_state = 1;
	}
}

void Resource::resume_changed() {
	const bool pending = emit_changed_state == 2;
	emit_changed_state = 0;
	if (pending) {
		emit_changed();
	}
}

/* Copying and reloading */

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}

	suspend_changed();
	reset_state();

	List<PropertyInfo> props;
	p_resource->get_property_list(&props);
	for (const PropertyInfo &E : props) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
			continue;
		}
		set(StringName(E.name), p_resource->get(StringName(E.name)));
	}

	resume_changed();
	return OK;
}

void Resource::reload_from_file() {
	const String path = get_path();
	if (!path.begins_with("res://") || path.contains("::")) {
		return;
	}
	Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::path_remap(path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_null()) {
		return;
	}
	copy_from(loaded);
}

/* Scene-unique identifiers */

namespace {
struct SceneIdGenerator {
	RandomPCG generator = RandomPCG(0, 0x14057B7EF767814FULL);
};
thread_local SceneIdGenerator scene_id_generator;
} // namespace

String Resource::generate_scene_unique_id() {
	RandomPCG &gen = scene_id_generator.generator;
	if (gen.get_seed() == 0) {
		uint32_t h = 0x7F07C65;
		OS *os = OS::get_singleton();
		const uint64_t ticks = os ? os->get_ticks_usec() : 0;
		OS::DateTime dt;
		if (os) {
			dt = os->system_datetime(false);
		}
		h = hash_murmur3_add32((uint32_t)(ticks & 0xFFFFFFFF), h);
		h = hash_murmur3_add32((uint32_t)dt.year, h);
		h = hash_murmur3_add32((uint32_t)dt.month, h);
		h = hash_murmur3_add32((uint32_t)dt.day, h);
		h = hash_murmur3_add32((uint32_t)dt.hour, h);
		h = hash_murmur3_add32((uint32_t)dt.minute, h);
		h = hash_murmur3_add32((uint32_t)dt.second, h);
		h = hash_murmur3_add32(Math::rand(), h);
		gen.seed(h);
	}

	uint32_t n = gen.rand();
	char32_t chars[6] = {};
	for (int i = 0; i < 5; i++) {
		const uint32_t c = n % 34;
		chars[i] = c < 25 ? char32_t('a' + c) : char32_t('0' + (c - 25));
		n /= 34;
	}
	return String(chars);
}

void Resource::seed_scene_id_generator(uint32_t p_seed) {
	scene_id_generator.generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = p_id[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
			is_valid = false;
			scene_unique_id = generate_scene_unique_id();
			break;
		}
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}

/* Translation remaps */

void Resource::mark_translation_remapped(bool p_remapped) {
	MutexLock guard(ResourceCache::lock);
	if (p_remapped) {
		if (!remapped_list.in_list()) {
			ResourceLoader::remapped_list.add(&remapped_list);
		}
	} else if (remapped_list.in_list()) {
		ResourceLoader::remapped_list.remove(&remapped_list);
	}
}

/* Duplication */

// Restores the per-thread duplication map when a scope ends.
struct DuplicateMapScope {
	Resource::DuplicateMap *saved;
	Resource::DuplicateMap *&slot;
	DuplicateMapScope(Resource::DuplicateMap *&p_slot, Resource::DuplicateMap *p_new) :
			saved(p_slot), slot(p_slot) { slot = p_new; }
	~DuplicateMapScope() { slot = saved; }
};

Variant Resource::_copy_recursive(const Variant &p_value, const DuplicationOptions &p_params, uint32_t p_usage) const {
	switch (p_value.get_type()) {
		case Variant::DICTIONARY: {
			if (!p_params.deep) {
				return p_value;
			}
			const Dictionary src = p_value;
			Dictionary copy;
			copy.set_typed(src.get_key_type_spec(), src.get_value_type_spec());
			const Array keys = src.keys();
			for (int i = 0; i < keys.size(); i++) {
				const Variant value = _copy_recursive(src[keys[i]], p_params, 0);
				copy[_copy_recursive(keys[i], p_params, 0)] = value;
			}
			return copy;
		}
		case Variant::ARRAY: {
			if (!p_params.deep) {
				return p_value;
			}
			const Array src = p_value;
			Array copy;
			copy.set_typed(src.element_type());
			copy.resize(src.size());
			for (int i = 0; i < src.size(); i++) {
				copy[i] = _copy_recursive(src[i], p_params, 0);
			}
			return copy;
		}
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return p_params.deep ? p_value.duplicate(true) : p_value;
		case Variant::OBJECT: {
			Ref<Resource> sr = Ref<Resource>(p_value);
			if (sr.is_null()) {
				return p_value;
			}
			bool copy = false;
			if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
				copy = true;
			} else if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
				copy = false;
			} else if (p_params.local_scene) {
				copy = sr->is_local_to_scene();
			} else {
				bool by_class = false;
				if (p_params.subres_mode == DEEP_DUPLICATE_INTERNAL && p_params.deep) {
					by_class = sr->is_built_in();
				} else if (p_params.subres_mode == DEEP_DUPLICATE_ALL && p_params.deep) {
					by_class = true;
				}
				// Scripts are code, not data: they are shared whatever the mode.
				copy = by_class && !sr->is_class("Script");
			}
			if (!copy) {
				return p_value;
			}

			DuplicateMap *map = thread_duplicate_map;
			if (map) {
				const Ref<Resource> *found = map->getptr(sr);
				if (found) {
					return *found;
				}
			}
			Ref<Resource> dupe;
			if (p_params.local_scene && map) {
				dupe = sr->copy_for_local_scene(p_params.local_scene, *map);
			} else {
				dupe = sr->_duplicate(p_params);
			}
			if (thread_duplicate_map) {
				thread_duplicate_map->insert(sr, dupe);
			}
			return dupe;
		}
		default:
			return p_value;
	}
}

Ref<Resource> Resource::_duplicate(const DuplicationOptions &p_params) const {
	ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(), "Duplication for local-to-scene can't specify a deep duplicate mode.");

	List<PropertyInfo> plist;
	get_property_list(&plist);

	DuplicateMap *map = thread_duplicate_map;
	Ref<Resource> r;
	{
		// Code run by constructors, setters and getters starts duplications of its own.
		DuplicateMapScope scope(thread_duplicate_map, nullptr);
		Object *obj = ClassDB::instantiate(get_class_name());
		r = Ref<Resource>(Object::cast_to<Resource>(obj));
		if (obj && r.is_null()) {
			memdelete(obj); // Not a resource: nothing else would ever free it.
		}
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	if (map) {
		map->insert(Ref<Resource>(const_cast<Resource *>(this)), r);
	}
	if (p_params.local_scene) {
		r->local_scene = p_params.local_scene;
	}
	{
		DuplicateMapScope scope(thread_duplicate_map, nullptr);
		r->set_script(get_script());
	}

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "script") {
			continue;
		}
		Variant value;
		{
			DuplicateMapScope scope(thread_duplicate_map, nullptr);
			value = get(StringName(E.name));
		}
		const Variant copied = _copy_recursive(value, p_params, E.usage);
		{
			DuplicateMapScope scope(thread_duplicate_map, nullptr);
			r->set(StringName(E.name), copied);
		}
	}
	return r;
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
	DuplicateMap local_map;
	DuplicateMapScope scope(thread_duplicate_map, thread_duplicate_map ? thread_duplicate_map : &local_map);
	DuplicationOptions params;
	params.deep = p_deep;
	params.subres_mode = DEEP_DUPLICATE_INTERNAL;
	return _duplicate(params);
}

Ref<Resource> Resource::duplicate_deep(DeepDuplicateMode p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
	DuplicateMap local_map;
	DuplicateMapScope scope(thread_duplicate_map, thread_duplicate_map ? thread_duplicate_map : &local_map);
	DuplicationOptions params;
	params.deep = true;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate(params);
}

Ref<Resource> Resource::copy_within_variant(bool p_deep, int p_mode, int p_recursion_count) const {
	if (p_recursion_count == 0) {
		return p_deep ? duplicate_deep((DeepDuplicateMode)p_mode) : duplicate(false);
	}
	if (thread_duplicate_map) {
		const Ref<Resource> *found = thread_duplicate_map->getptr(Ref<Resource>(const_cast<Resource *>(this)));
		if (found) {
			return *found;
		}
	} else {
		thread_duplicate_map = memnew(DuplicateMap);
	}
	DuplicationOptions params;
	params.deep = p_deep;
	params.subres_mode = p_mode;
	return _duplicate(params);
}

void Resource::end_variant_copy() {
	if (thread_duplicate_map) {
		memdelete(thread_duplicate_map);
		thread_duplicate_map = nullptr;
	}
}

Ref<Resource> Resource::copy_for_local_scene(Node *p_for_scene, DuplicateMap &p_remap_cache) const {
	DuplicateMapScope scope(thread_duplicate_map, &p_remap_cache);
	DuplicationOptions params;
	params.deep = true;
	params.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
	params.local_scene = p_for_scene;
	return _duplicate(params);
}

void Resource::_collect_sub_resources(const Variant &p_value, HashSet<Ref<Resource>, RefPtrHasher<Resource>> &r_found) {
	switch (p_value.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> r = Ref<Resource>(p_value);
			if (r.is_valid()) {
				r_found.insert(r);
			}
		} break;
		case Variant::ARRAY: {
			const Array a = p_value;
			for (int i = 0; i < a.size(); i++) {
				_collect_sub_resources(a[i], r_found);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			const Array keys = d.keys();
			for (int i = 0; i < keys.size(); i++) {
				_collect_sub_resources(keys[i], r_found);
				_collect_sub_resources(d[keys[i]], r_found);
			}
		} break;
		default:
			break;
	}
}

void Resource::prepare_local_scene(Node *p_for_scene, DuplicateMap &p_remap_cache) {
	List<PropertyInfo> plist;
	get_property_list(&plist);

	clear_local_scene_state();
	local_scene = p_for_scene;

	for (const PropertyInfo &E : plist) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		HashSet<Ref<Resource>, RefPtrHasher<Resource>> found;
		_collect_sub_resources(get(StringName(E.name)), found);
		for (const Ref<Resource> &sr : found) {
			if (sr->is_local_to_scene() && !p_remap_cache.has(sr)) {
				sr->prepare_local_scene(p_for_scene, p_remap_cache);
				p_remap_cache.insert(sr, sr);
			}
		}
	}
}

/* Life cycle */

Resource::Resource() :
		remapped_list(this) {}

Resource::~Resource() {
	if (path_cache.is_empty() && !remapped_list.in_list()) {
		return;
	}
	MutexLock guard(ResourceCache::lock);
	if (!path_cache.is_empty()) {
		// Another resource may carry the same path without being the cached one.
		Resource **entry = ResourceCache::resources.getptr(path_cache);
		if (entry && *entry == this) {
			ResourceCache::resources.erase(path_cache);
		}
	}
	if (remapped_list.in_list()) {
		ResourceLoader::remapped_list.remove(&remapped_list);
	}
}

void Resource::_bind_methods() {
	const StringName cls = get_class_static();

	ClassDB::bind_method(D_METHOD("set_path"), &Resource::_set_path_bind);
	ClassDB::bind_method(D_METHOD("take_over_path"), &Resource::_take_over_path_bind);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_path_cache"), &Resource::_set_path_cache_bind);
	ClassDB::bind_method(D_METHOD("set_name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::_get_rid_bind);
	ClassDB::bind_method(D_METHOD("set_local_to_scene"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("get_local_scene"), &Resource::_get_local_scene_bind);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::_setup_local_to_scene_bind);
	ClassDB::bind_method(D_METHOD("reset_state"), &Resource::_reset_state_bind);
	ClassDB::bind_method(D_METHOD("set_id_for_path"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path"), &Resource::get_id_for_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method(cls, D_METHOD("generate_scene_unique_id"), &Resource::generate_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate"), &Resource::duplicate, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("duplicate_deep"), &Resource::_duplicate_deep_bind, DEFVAL((int)DEEP_DUPLICATE_INTERNAL));

	ClassDB::add_signal(cls, MethodInfo("changed"));
	ClassDB::add_signal(cls, MethodInfo("setup_local_to_scene_requested"));

	ClassDB::add_property_group(cls, "Resource", "resource_");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_NONE", DEEP_DUPLICATE_NONE);
	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_INTERNAL", DEEP_DUPLICATE_INTERNAL);
	ClassDB::bind_integer_constant(cls, "DeepDuplicateMode", "DEEP_DUPLICATE_ALL", DEEP_DUPLICATE_ALL);
}

/* Cache */

Ref<Resource> ResourceCache::_get_ref_locked(const String &p_path) {
	Resource **entry = resources.getptr(p_path);
	if (!entry) {
		return Ref<Resource>();
	}
	Resource *res = *entry;
	Ref<Resource> ref;
	if (res->reference()) {
		// Adopt the reference just taken.
		ref = Ref<Resource>(res);
		res->unreference();
	} else {
		res->path_cache = String();
		resources.erase(p_path);
	}
	return ref;
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	MutexLock guard(lock);
	return _get_ref_locked(p_path);
}

bool ResourceCache::has(const String &p_path) {
	MutexLock guard(lock);
	Resource **entry = resources.getptr(p_path);
	if (!entry) {
		return false;
	}
	if ((*entry)->get_reference_count() == 0) {
		(*entry)->path_cache = String();
		resources.erase(p_path);
		return false;
	}
	return true;
}

void ResourceCache::list_entries(List<Ref<Resource>> *p_list) {
	MutexLock guard(lock);
	LocalVector<String> stale;
	for (KeyValue<String, Resource *> &E : resources) {
		if (E.value->reference()) {
			Ref<Resource> ref(E.value);
			E.value->unreference();
			p_list->push_back(ref);
		} else {
			E.value->path_cache = String();
			stale.push_back(E.key);
		}
	}
	for (const String &path : stale) {
		resources.erase(path);
	}
}

int ResourceCache::entry_count() {
	MutexLock guard(lock);
	return resources.size();
}

void ResourceCache::clear() {
	MutexLock guard(lock);
	if (!resources.is_empty()) {
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			ERR_PRINT(vformat("%d resources still in use at exit.", resources.size()));
			for (const KeyValue<String, Resource *> &E : resources) {
				print_line(vformat("Resource still in use: %s (%s)", E.key, E.value->get_class()));
			}
		} else {
			ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", resources.size()));
		}
	}
	resources.clear();
}
