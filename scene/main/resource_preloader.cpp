#include "scene/main/resource_preloader.h"

#include "core/object/class_db.h"

#include <algorithm>

void ResourcePreloader::add_resource(const StringName &p_name, const Ref<Resource> &p_resource) {
	ERR_FAIL_COND(p_resource.is_null());
	if (!resources.has(p_name)) {
		resources[p_name] = p_resource;
		return;
	}
	// An existing entry is never replaced: the newcomer gets the first free numbered name.
	for (int n = 2;; n++) {
		const StringName candidate = String(p_name) + " " + String::num_int64(n);
		if (!resources.has(candidate)) {
			resources[candidate] = p_resource;
			return;
		}
	}
}

void ResourcePreloader::remove_resource(const StringName &p_name) {
	ERR_FAIL_COND(!resources.has(p_name));
	resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName &p_from_name, const StringName &p_to_name) {
	ERR_FAIL_COND(!resources.has(p_from_name));
	const Ref<Resource> res = resources[p_from_name];
	resources.erase(p_from_name);
	add_resource(p_to_name, res);
}

Ref<Resource> ResourcePreloader::get_resource(const StringName &p_name) const {
	ERR_FAIL_COND_V(!resources.has(p_name), Ref<Resource>());
	return resources[p_name];
}

void ResourcePreloader::get_resource_list(List<StringName> *p_list) {
	for (const KeyValue<StringName, Ref<Resource>> &kv : resources) {
		p_list->push_back(kv.key);
	}
}

Vector<String> ResourcePreloader::_get_resource_list() const {
	Vector<String> names;
	for (const KeyValue<StringName, Ref<Resource>> &kv : resources) {
		names.push_back(kv.key);
	}
	return names;
}

Array ResourcePreloader::_get_resources() const {
	// Sorted by name, so the saved form does not depend on insertion order.
	Vector<String> names = _get_resource_list();
	std::sort(names.ptrw(), names.ptrw() + names.size(), [](const String &a, const String &b) { return a < b; });
	PackedStringArray sorted_names;
	Array res;
	for (const String &name : names) {
		sorted_names.push_back(name);
		res.push_back(resources[StringName(name)]);
	}
	Array data;
	data.push_back(sorted_names);
	data.push_back(res);
	return data;
}

void ResourcePreloader::_set_resources(const Array &p_data) {
	resources.clear();
	ERR_FAIL_COND(p_data.size() != 2);
	const PackedStringArray names = p_data[0];
	const Array resdata = p_data[1];
	ERR_FAIL_COND(names.size() != resdata.size());
	for (int i = 0; i < resdata.size(); i++) {
		const Ref<Resource> resource = resdata[i];
		ERR_CONTINUE(resource.is_null());
		resources[StringName(names[i])] = resource;
	}
}

void ResourcePreloader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_resources", "resources"), &ResourcePreloader::_set_resources);
	ClassDB::bind_method(D_METHOD("_get_resources"), &ResourcePreloader::_get_resources);
	ClassDB::bind_method(D_METHOD("add_resource", "name", "resource"), &ResourcePreloader::add_resource);
	ClassDB::bind_method(D_METHOD("remove_resource", "name"), &ResourcePreloader::remove_resource);
	ClassDB::bind_method(D_METHOD("rename_resource", "name", "newname"), &ResourcePreloader::rename_resource);
	ClassDB::bind_method(D_METHOD("has_resource", "name"), &ResourcePreloader::has_resource);
	ClassDB::bind_method(D_METHOD("get_resource", "name"), &ResourcePreloader::get_resource);
	ClassDB::bind_method(D_METHOD("get_resource_list"), &ResourcePreloader::_get_resource_list);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_resources", "_get_resources");
}
