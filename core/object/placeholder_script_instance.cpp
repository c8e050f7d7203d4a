#include "core/object/placeholder_script_instance.h"

#include "core/templates/hash_set.h"

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (_is_fallback()) {
		return false;
	}

	if (values.has(p_name)) {
		Variant defval;
		if (script.is_valid() && script->get_property_default_value(p_name, defval)) {
			// Back at its default: the script's value answers from now on.
			if (defval == p_value) {
				values.erase(p_name);
				return true;
			}
		}
		values[p_name] = p_value;
		return true;
	}

	Variant defval;
	if (script.is_valid() && script->get_property_default_value(p_name, defval)) {
		if (defval != p_value) {
			values[p_name] = p_value;
		}
		return true;
	}
	return false;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	if (const Variant *value = values.getptr(p_name)) {
		r_ret = *value;
		return true;
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		r_ret = *constant;
		return true;
	}
	if (!_is_fallback()) {
		Variant defval;
		if (script.is_valid() && script->get_property_default_value(p_name, defval)) {
			r_ret = defval;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &E : properties) {
		p_properties->push_back(E);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (const Variant *value = values.getptr(p_name)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return value->get_type();
	}
	if (const Variant *constant = constants.getptr(p_name)) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return constant->get_type();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (_is_fallback()) {
		return;
	}
	if (script.is_valid()) {
		script->get_script_method_list(p_list);
	}
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (_is_fallback() || script.is_null()) {
		return false;
	}
	Ref<Script> scr = script;
	while (scr.is_valid()) {
		if (scr->has_method(p_method)) {
			return true;
		}
		scr = scr->get_base_script();
	}
	return false;
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> new_values;
	for (const PropertyInfo &E : p_properties) {
		if (E.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}

		const StringName n = E.name;
		new_values.insert(n);

		const Variant *stored = values.getptr(n);
		if (!stored || (E.type != Variant::NIL && stored->get_type() != E.type)) {
			if (const Variant *given = p_values.getptr(n)) {
				values[n] = *given;
			}
		}
	}

	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &E : values) {
		if (!new_values.has(E.key)) {
			to_remove.push_back(E.key);
			continue;
		}
		Variant defval;
		if (script.is_valid() && script->get_property_default_value(E.key, defval)) {
			// The hash comparison counts NaN as equal to NaN, so a NaN default drops a NaN value.
			if (defval.get_type() == E.value.get_type() && defval.hash_compare(E.value)) {
				to_remove.push_back(E.key);
			}
		}
	}
	for (const StringName &E : to_remove) {
		values.erase(E);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	if (script.is_valid()) {
		script->get_constants(&constants);
	}
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_is_fallback()) {
		values[p_name] = p_value;

		bool found = false;
		for (const PropertyInfo &F : properties) {
			if (F.name == String(p_name)) {
				found = true;
				break;
			}
		}
		if (!found) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			const Object *obj = p_value.get_validated_object();
			if (obj && obj->is_class("Node")) {
				hint = PROPERTY_HINT_NODE_TYPE;
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}

	if (r_valid) {
		*r_valid = false; // The fallback never claims the set.
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (_is_fallback()) {
		if (const Variant *value = values.getptr(p_name)) {
			if (r_valid) {
				*r_valid = true;
			}
			return *value;
		}
		if (const Variant *constant = constants.getptr(p_name)) {
			if (r_valid) {
				*r_valid = true;
			}
			return *constant;
		}
	}

	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner),
		language(p_language),
		script(p_script) {
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->placeholder_erased(this);
	}
}
