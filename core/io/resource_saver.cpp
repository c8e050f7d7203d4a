#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

Ref<ResourceFormatSaver> ResourceSaver::saver[ResourceSaver::MAX_SAVERS];
int ResourceSaver::saver_count = 0;
ResourceSavedCallback ResourceSaver::after_save_hook = nullptr;
ResourceSaverGetResourceIDForPath ResourceSaver::path_id_hook = nullptr;

/* Format saver base: each operation asks a script or extension override first. */

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Error err = ERR_METHOD_NOT_FOUND;
	_zvvirtual__save_call(&err, p_resource, p_path, p_flags);
	return err;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	Error err = ERR_FILE_UNRECOGNIZED;
	_zvvirtual__set_uid_call(&err, p_path, p_uid);
	return err;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	bool recognized = false;
	_zvvirtual__recognize_call(&recognized, p_resource);
	return recognized;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	Vector<String> extensions;
	if (_zvvirtual__get_recognized_extensions_call(&extensions, p_resource)) {
		for (const String &E : extensions) {
			p_extensions->push_back(E);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	bool recognized = false;
	if (_zvvirtual__recognize_path_call(&recognized, p_resource, p_path)) {
		return recognized;
	}
	const String extension = p_path.get_extension();
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

void ResourceFormatSaver::_bind_methods() {
}

/* Registry */

void ResourceSaver::add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);

	if (p_at_front) {
		for (int i = saver_count; i > 0; i--) {
			saver[i] = saver[i - 1];
		}
		saver[0] = p_format_saver;
	} else {
		saver[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");

	int i = 0;
	for (; i < saver_count; ++i) {
		if (saver[i] == p_format_saver) {
			break;
		}
	}
	ERR_FAIL_COND(i >= saver_count);

	for (; i < saver_count - 1; ++i) {
		saver[i] = saver[i + 1];
	}
	saver[saver_count - 1].unref();
	--saver_count;
}

Ref<ResourceFormatSaver> ResourceSaver::get_saver(int p_index) {
	ERR_FAIL_INDEX_V(p_index, saver_count, Ref<ResourceFormatSaver>());
	return saver[p_index];
}

/* Saving */

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		if (!saver[i]->recognize(p_resource)) {
			continue;
		}
		if (!saver[i]->recognize_path(p_resource, path)) {
			continue;
		}

		const String old_path = p_resource->get_path();
		const ProjectSettings *ps = ProjectSettings::get_singleton();
		const String local_path = ps ? ps->localize_path(path) : path;

		if (p_flags & FLAG_CHANGE_PATH) {
			p_resource->set_path(local_path);
		}

		err = saver[i]->save(p_resource, path, p_flags);

		if (err == OK) {
			if (p_flags & FLAG_CHANGE_PATH) {
				p_resource->set_path(old_path);
			}
			if (after_save_hook && path.begins_with("res://")) {
				after_save_hook(p_resource, path);
			}
			return OK;
		}
	}
	return err;
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	const String path = p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");

	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < saver_count; i++) {
		err = saver[i]->set_uid(path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	for (int i = 0; i < saver_count; i++) {
		saver[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	if (path_id_hook) {
		return path_id_hook(p_path, p_generate);
	}
	return -1;
}

/* Script-defined savers */

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
	for (int i = 0; i < saver_count; ++i) {
		const Ref<Resource> script = Ref<Resource>(saver[i]->get_script());
		if (script.is_valid() && script->get_path() == p_script_path) {
			return false;
		}
	}

	Ref<Resource> res = ResourceLoader::load(p_script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	// The script's engine base class, through its bound accessor.
	const StringName ibt = res->call(StringName("get_instance_base_type"));
	const bool valid_type = ClassDB::is_parent_class(ibt, StringName("ResourceFormatSaver"));
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", String(ibt)));

	Ref<ResourceFormatSaver> crs = Object::cast_to<ResourceFormatSaver>(obj);
	crs->set_script(res);
	add_resource_format_saver(crs);
	return true;
}

void ResourceSaver::add_script_savers() {
	List<StringName> global_classes;
	ScriptLanguageRegistry::get_global_class_names(&global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptLanguageRegistry::get_global_class_native_base(class_name) == StringName("ResourceFormatSaver")) {
			add_custom_resource_format_saver(ScriptLanguageRegistry::get_global_class_path(class_name));
		}
	}
}

void ResourceSaver::remove_script_savers() {
	List<Ref<ResourceFormatSaver>> to_remove;
	for (int i = 0; i < saver_count; ++i) {
		if (saver[i]->get_script_instance()) {
			to_remove.push_back(saver[i]);
		}
	}
	for (const Ref<ResourceFormatSaver> &E : to_remove) {
		remove_resource_format_saver(E);
	}
}
