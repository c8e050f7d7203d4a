#include "core/core_bind_resource.h"

#include "core/io/resource.h"

namespace CoreBind {

static PackedStringArray _to_packed(const List<String> &p_list) {
	PackedStringArray ret;
	for (const String &E : p_list) {
		ret.push_back(E);
	}
	return ret;
}

/* ResourceLoader */

ResourceLoader *ResourceLoader::singleton = nullptr;

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads, ResourceFormatLoader::CacheMode(p_cache_mode));
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, Array r_progress) {
	float progress = 0;
	const ::ResourceLoader::ThreadLoadStatus tls = ::ResourceLoader::load_threaded_get_status(p_path, &progress);
	// The shared default stands for "no array passed" and is never written.
	if (!ClassDB::is_default_array_arg(r_progress)) {
		if (r_progress.resize(1) == OK) {
			r_progress[0] = progress;
		}
	}
	return (ThreadLoadStatus)tls;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	Error error = OK;
	return ::ResourceLoader::load_threaded_get(p_path, &error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	Error err = OK;
	Ref<Resource> ret = ::ResourceLoader::load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), &err);
	ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
	return ret;
}

PackedStringArray ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	List<String> exts;
	::ResourceLoader::get_recognized_extensions_for_type(p_type, &exts);
	return _to_packed(exts);
}

void ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front) {
	::ResourceLoader::add_resource_format_loader(p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader) {
	::ResourceLoader::remove_resource_format_loader(p_format_loader);
}

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
	::ResourceLoader::set_abort_on_missing_resources(p_abort);
}

PackedStringArray ResourceLoader::get_dependencies(const String &p_path) {
	List<String> deps;
	::ResourceLoader::get_dependencies(p_path, &deps);
	return _to_packed(deps);
}

bool ResourceLoader::has_cached(const String &p_path) {
	const String local_path = ::ResourceLoader::resolve_local_path(p_path);
	return ResourceCache::has(local_path);
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
	const String local_path = ::ResourceLoader::resolve_local_path(p_path);
	return ResourceCache::get_ref(local_path);
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	return ::ResourceLoader::exists(p_path, p_type_hint);
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	return ::ResourceLoader::get_resource_uid(p_path);
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	return ::ResourceLoader::list_directory(p_directory);
}

void ResourceLoader::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("load_threaded_request"), &ResourceLoader::load_threaded_request, DEFVAL(""), DEFVAL(false), DEFVAL(CACHE_MODE_REUSE));
	ClassDB::bind_method(D_METHOD("load_threaded_get_status"), &ResourceLoader::load_threaded_get_status, DEFVAL(ClassDB::get_default_array_arg()));
	ClassDB::bind_method(D_METHOD("load_threaded_get"), &ResourceLoader::load_threaded_get);
	ClassDB::bind_method(D_METHOD("load"), &ResourceLoader::load, DEFVAL(""), DEFVAL(CACHE_MODE_REUSE));
	ClassDB::bind_method(D_METHOD("get_recognized_extensions_for_type"), &ResourceLoader::get_recognized_extensions_for_type);
	ClassDB::bind_method(D_METHOD("add_resource_format_loader"), &ResourceLoader::add_resource_format_loader, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_resource_format_loader"), &ResourceLoader::remove_resource_format_loader);
	ClassDB::bind_method(D_METHOD("set_abort_on_missing_resources"), &ResourceLoader::set_abort_on_missing_resources);
	ClassDB::bind_method(D_METHOD("get_dependencies"), &ResourceLoader::get_dependencies);
	ClassDB::bind_method(D_METHOD("has_cached"), &ResourceLoader::has_cached);
	ClassDB::bind_method(D_METHOD("get_cached_ref"), &ResourceLoader::get_cached_ref);
	ClassDB::bind_method(D_METHOD("exists"), &ResourceLoader::exists, DEFVAL(""));
	ClassDB::bind_method(D_METHOD("get_resource_uid"), &ResourceLoader::get_resource_uid);
	ClassDB::bind_method(D_METHOD("list_directory"), &ResourceLoader::list_directory);

	ClassDB::bind_integer_constant(cls, "ThreadLoadStatus", "THREAD_LOAD_INVALID_RESOURCE", THREAD_LOAD_INVALID_RESOURCE);
	ClassDB::bind_integer_constant(cls, "ThreadLoadStatus", "THREAD_LOAD_IN_PROGRESS", THREAD_LOAD_IN_PROGRESS);
	ClassDB::bind_integer_constant(cls, "ThreadLoadStatus", "THREAD_LOAD_FAILED", THREAD_LOAD_FAILED);
	ClassDB::bind_integer_constant(cls, "ThreadLoadStatus", "THREAD_LOAD_LOADED", THREAD_LOAD_LOADED);

	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REUSE", CACHE_MODE_REUSE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP);
}

ResourceLoader::ResourceLoader() {
	singleton = this;
}

ResourceLoader::~ResourceLoader() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* ResourceSaver */

ResourceSaver *ResourceSaver::singleton = nullptr;

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, SaverFlags p_flags) {
	return ::ResourceSaver::save(p_resource, p_path, (uint32_t)p_flags);
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	return ::ResourceSaver::set_uid(p_path, p_uid);
}

PackedStringArray ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource) {
	List<String> exts;
	::ResourceSaver::get_recognized_extensions(p_resource, &exts);
	return _to_packed(exts);
}

void ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front) {
	::ResourceSaver::add_resource_format_saver(p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver) {
	::ResourceSaver::remove_resource_format_saver(p_format_saver);
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	return ::ResourceSaver::get_resource_id_for_path(p_path, p_generate);
}

void ResourceSaver::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("save"), &ResourceSaver::save, DEFVAL(""), DEFVAL(FLAG_NONE));
	ClassDB::bind_method(D_METHOD("set_uid"), &ResourceSaver::set_uid);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions"), &ResourceSaver::get_recognized_extensions);
	ClassDB::bind_method(D_METHOD("add_resource_format_saver"), &ResourceSaver::add_resource_format_saver, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_resource_format_saver"), &ResourceSaver::remove_resource_format_saver);
	ClassDB::bind_method(D_METHOD("get_resource_id_for_path"), &ResourceSaver::get_resource_id_for_path, DEFVAL(false));

	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_NONE", FLAG_NONE, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_RELATIVE_PATHS", FLAG_RELATIVE_PATHS, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_BUNDLE_RESOURCES", FLAG_BUNDLE_RESOURCES, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_CHANGE_PATH", FLAG_CHANGE_PATH, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_OMIT_EDITOR_PROPERTIES", FLAG_OMIT_EDITOR_PROPERTIES, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_SAVE_BIG_ENDIAN", FLAG_SAVE_BIG_ENDIAN, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_COMPRESS", FLAG_COMPRESS, true);
	ClassDB::bind_integer_constant(cls, "SaverFlags", "FLAG_REPLACE_SUBRESOURCE_PATHS", FLAG_REPLACE_SUBRESOURCE_PATHS, true);
}

ResourceSaver::ResourceSaver() {
	singleton = this;
}

ResourceSaver::~ResourceSaver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

} // namespace CoreBind
