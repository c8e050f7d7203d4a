#include "core/extension/script_extension_virtual.h"

#include "core/object/class_db.h"

void *_zvvirtual_lookup(const ObjectZVExtension *p_extension, const StringName &p_name, MethodInfo (*p_make_info)(const StringName &, uint32_t), uint32_t p_flags, const StringName &p_declaring_class) {
	// The record and its hash are built only here, once per object and virtual.
	const uint32_t hash = p_make_info(p_name, p_flags).get_compatibility_hash();
	void *found = nullptr;
	if (p_extension->get_virtual_call_data2 && p_extension->call_virtual_with_data) {
		found = p_extension->get_virtual_call_data2(p_extension->class_userdata, &p_name, hash);
	} else if (p_extension->get_virtual2) {
		found = reinterpret_cast<void *>(p_extension->get_virtual2(p_extension->class_userdata, &p_name, hash));
	} else if (ClassDB::get_virtual_method_compat_hashes(p_declaring_class, p_name).is_empty()) {
		// A lookup by name alone cannot tell signatures apart: only safe while there is one.
		if (p_extension->get_virtual_call_data && p_extension->call_virtual_with_data) {
			found = p_extension->get_virtual_call_data(p_extension->class_userdata, &p_name);
		} else if (p_extension->get_virtual) {
			found = reinterpret_cast<void *>(p_extension->get_virtual(p_extension->class_userdata, &p_name));
		}
	}
	return found ? found : ZVVIRTUAL_NOT_FOUND;
}

void _zvvirtual_call_extension(const Object *p_object, const StringName &p_name, void *p_cache, const void **p_args, void *r_ret) {
	const ObjectZVExtension *ext = p_object->_get_extension();
	void *instance = p_object->_get_extension_instance();
	if (ext->call_virtual_with_data) {
		ext->call_virtual_with_data(instance, &p_name, p_cache, p_args, r_ret);
	} else {
		reinterpret_cast<ZVExtensionClassCallVirtual>(p_cache)(instance, p_args, r_ret);
	}
}

void _zvvirtual_report_missing(const Object *p_object, const ZVVirtualSite &p_site) {
	if (p_site.reported->exchange(true)) {
		return;
	}
	_report_error(p_site.function, p_site.file, p_site.line, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_site.name_text) + " must be overridden before calling.");
}

bool _zvvirtual_is_overridden(const Object *p_object, void *&r_cache, const StringName &p_name, MethodInfo (*p_make_info)(const StringName &, uint32_t), uint32_t p_flags, const StringName &p_declaring_class) {
	if (ScriptInstance *si = p_object->get_script_instance()) {
		if (si->has_method(p_name)) {
			return true;
		}
	}
	if (const ObjectZVExtension *ext = p_object->_get_extension()) {
		if (r_cache == nullptr) {
			r_cache = _zvvirtual_lookup(ext, p_name, p_make_info, p_flags, p_declaring_class);
		}
		return r_cache != ZVVIRTUAL_NOT_FOUND;
	}
	return false;
}
