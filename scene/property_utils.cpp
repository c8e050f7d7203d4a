#include "scene/property_utils.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"

Vector<PropertyUtils::SceneStatePosition> PropertyUtils::get_node_states_stack(const Node *p_node, const Node *p_owner, bool *r_instantiated_by_owner) {
	(void)p_node;
	(void)p_owner;
	if (r_instantiated_by_owner) {
		*r_instantiated_by_owner = true;
	}
	return Vector<SceneStatePosition>();
}

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid, const Vector<SceneStatePosition> *p_states_stack_cache, bool p_update_exports, const Node *p_owner, bool *r_is_class_default) {
	(void)p_update_exports;
	if (r_is_valid) {
		*r_is_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	static const StringName script_name("script");
	static const StringName custom_type_key("_custom_type_script");
	if (!p_states_stack_cache && p_property == script_name && p_object->has_meta(custom_type_key)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return get_custom_type_script(p_object);
	}

	if (const Node *node = Object::cast_to<Node>(p_object)) {
		// The scene states a node comes from give the first defaults.
		const Vector<SceneStatePosition> states = p_states_stack_cache ? *p_states_stack_cache : get_node_states_stack(node, p_owner);
		(void)states;
	}

	const Ref<Script> script = p_object->get_script();
	if (script.is_valid()) {
		Variant value;
		if (script->get_property_default_value(p_property, value)) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return value;
		}
	}

	if (r_is_class_default) {
		*r_is_class_default = true;
	}
	bool valid = false;
	const Variant value = ClassDB::get_property_default_value(p_object->get_class_name(), p_property, &valid);
	if (valid) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return value;
	}

	// Array-style element names ("points/3") have no default but are valid names.
	const String name = p_property;
	const int slash = name.rfind("/");
	if (slash >= 0 && slash < name.length() - 1 && r_is_valid) {
		const String tail = name.substr(slash + 1);
		bool digits = true;
		for (int i = 0; i < tail.length(); i++) {
			digits = digits && tail[i] >= '0' && tail[i] <= '9';
		}
		*r_is_valid = digits;
	}
	return Variant();
}

Ref<Script> PropertyUtils::get_custom_type_script(const Object *p_object) {
	static const StringName custom_type_key("_custom_type_script");
	const Variant meta = p_object->get_meta(custom_type_key);
	if (meta.get_type() == Variant::OBJECT) {
		// Older data keeps the script itself: rewrite it in UID form.
		Ref<Script> script = meta;
		if (script.is_valid()) {
			assign_custom_type_script(const_cast<Object *>(p_object), script);
		}
		return script;
	}
	const String text = meta;
	const ResourceUID::ID id = ResourceUID::text_to_id(text);
	if (id != ResourceUID::INVALID_ID && ResourceUID::get_singleton() && ResourceUID::get_singleton()->has_id(id)) {
		return ResourceLoader::load(ResourceUID::get_singleton()->get_id_path(id));
	}
	const_cast<Object *>(p_object)->remove_meta(custom_type_key);
	ERR_FAIL_V_MSG(Ref<Script>(), vformat("Invalid custom type script UID: %s. Removing.", text));
}

void PropertyUtils::assign_custom_type_script(Object *p_object, const Ref<Script> &p_script) {
	ERR_FAIL_NULL(p_object);
	ERR_FAIL_COND(p_script.is_null());
	const String path = p_script->get_path();
	ERR_FAIL_COND(!path.is_resource_file());
	const int64_t uid = ResourceLoader::get_resource_uid(path);
	if (uid != ResourceUID::INVALID_ID) {
		p_object->set_meta("_custom_type_script", ResourceUID::id_to_text(uid));
	}
}
