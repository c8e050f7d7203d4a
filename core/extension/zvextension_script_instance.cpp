#include "core/extension/zvextension_script_instance.h"

#include "core/object/script_language.h"

PropertyInfo zvextension_property_info_from_record(const ZVExtensionPropertyInfo &p_record) {
	PropertyInfo pi;
	// A type the engine does not know is read as no type rather than trusted.
	pi.type = p_record.type < uint32_t(Variant::VARIANT_MAX) ? Variant::Type(p_record.type) : Variant::NIL;
	if (p_record.name) {
		pi.name = *reinterpret_cast<const StringName *>(p_record.name);
	}
	if (p_record.class_name) {
		pi.class_name = *reinterpret_cast<const StringName *>(p_record.class_name);
	}
	pi.hint = PropertyHint(p_record.hint);
	if (p_record.hint_string) {
		pi.hint_string = *reinterpret_cast<const String *>(p_record.hint_string);
	}
	pi.usage = p_record.usage;
	return pi;
}

static MethodInfo _method_info_from_record(const ZVExtensionScriptMethodInfo &p_record) {
	MethodInfo mi;
	if (p_record.name) {
		mi.name = *reinterpret_cast<const StringName *>(p_record.name);
	}
	mi.return_info = zvextension_property_info_from_record(p_record.return_value);
	mi.flags = p_record.flags;
	mi.id = p_record.id;
	if (p_record.arguments) {
		for (uint32_t i = 0; i < p_record.argument_count; i++) {
			mi.args.push_back(zvextension_property_info_from_record(p_record.arguments[i]));
		}
	}
	if (p_record.default_arguments) {
		const Variant *defaults = reinterpret_cast<const Variant *>(p_record.default_arguments);
		for (uint32_t i = 0; i < p_record.default_argument_count; i++) {
			mi.default_args.push_back(defaults[i]);
		}
	}
	return mi;
}

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	if (info->set_func) {
		return info->set_func(instance_data, &p_name, &p_value);
	}
	return false;
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	if (info->get_func) {
		return info->get_func(instance_data, &p_name, &r_ret);
	}
	return false;
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_properties) const {
	if (!info->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const ZVExtensionPropertyInfo *list = info->get_property_list_func(instance_data, &count);
	if (list && p_properties) {
		for (uint32_t i = 0; i < count; i++) {
			p_properties->push_back(zvextension_property_info_from_record(list[i]));
		}
	}
	if (info->free_property_list_func) {
		info->free_property_list_func(instance_data, list, count);
	} else if (legacy_info && legacy_info->free_property_list_func) {
		legacy_info->free_property_list_func(instance_data, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (info->get_property_type_func) {
		ZVExtensionBool valid = 0;
		const ZVExtensionVariantType type = info->get_property_type_func(instance_data, &p_name, &valid);
		if (r_is_valid) {
			*r_is_valid = valid != 0;
		}
		return (type >= 0 && type < Variant::VARIANT_MAX) ? Variant::Type(type) : Variant::NIL;
	}
	return Variant::NIL;
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!info->validate_property_func) {
		return;
	}
	// The record points at the property's own class name and hint text, so the library
	// may change them in place or point the record elsewhere.
	const StringName name = p_property.name;
	ZVExtensionPropertyInfo record;
	record.type = uint32_t(p_property.type);
	record.name = &name;
	record.class_name = &p_property.class_name;
	record.hint = uint32_t(p_property.hint);
	record.hint_string = &p_property.hint_string;
	record.usage = p_property.usage;
	if (!info->validate_property_func(instance_data, &record)) {
		return;
	}
	p_property.type = record.type < uint32_t(Variant::VARIANT_MAX) ? Variant::Type(record.type) : Variant::NIL;
	if (record.name) {
		const String new_name = *reinterpret_cast<const StringName *>(record.name);
		if (new_name != p_property.name) {
			p_property.name = new_name;
		}
	}
	if (record.class_name && record.class_name != &p_property.class_name) {
		p_property.class_name = *reinterpret_cast<const StringName *>(record.class_name);
	}
	p_property.hint = PropertyHint(record.hint);
	if (record.hint_string && record.hint_string != &p_property.hint_string) {
		p_property.hint_string = *reinterpret_cast<const String *>(record.hint_string);
	}
	p_property.usage = record.usage;
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	if (info->property_can_revert_func) {
		return info->property_can_revert_func(instance_data, &p_name);
	}
	return false;
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	if (info->property_get_revert_func) {
		return info->property_get_revert_func(instance_data, &p_name, &r_ret);
	}
	return false;
}

Object *ScriptInstanceExtension::get_owner() {
	if (info->get_owner_func) {
		return reinterpret_cast<Object *>(info->get_owner_func(instance_data));
	}
	return nullptr;
}

static void _add_property_state(ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value, void *p_userdata) {
	List<Pair<StringName, Variant>> *state = reinterpret_cast<List<Pair<StringName, Variant>> *>(p_userdata);
	state->push_back(Pair<StringName, Variant>(*reinterpret_cast<const StringName *>(p_name), *reinterpret_cast<const Variant *>(p_value)));
}

void ScriptInstanceExtension::get_property_state(List<Pair<StringName, Variant>> &r_state) {
	if (info->get_property_state_func) {
		info->get_property_state_func(instance_data, _add_property_state, &r_state);
		return;
	}
	ScriptInstance::get_property_state(r_state);
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!info->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const ZVExtensionScriptMethodInfo *list = info->get_method_list_func(instance_data, &count);
	if (list && p_list) {
		for (uint32_t i = 0; i < count; i++) {
			p_list->push_back(_method_info_from_record(list[i]));
		}
	}
	if (info->free_method_list_func) {
		info->free_method_list_func(instance_data, list, count);
	} else if (legacy_info && legacy_info->free_method_list_func) {
		legacy_info->free_method_list_func(instance_data, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	if (info->has_method_func) {
		return info->has_method_func(instance_data, &p_method);
	}
	return false;
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (info->get_method_argument_count_func) {
		ZVExtensionBool valid = 0;
		const ZVExtensionInt count = info->get_method_argument_count_func(instance_data, &p_method, &valid);
		if (r_is_valid) {
			*r_is_valid = valid != 0;
		}
		return int(count);
	}
	return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (info->call_func) {
		ZVExtensionCallError error = { Callable::CallError::CALL_OK, 0, 0 };
		info->call_func(instance_data, &p_method, reinterpret_cast<const ZVExtensionConstVariantPtr *>(p_args), ZVExtensionInt(p_argcount), &ret, &error);
		r_error.error = Callable::CallError::Error(error.error);
		r_error.argument = error.argument;
		r_error.expected = error.expected;
	}
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (info->notification_func) {
		info->notification_func(instance_data, p_notification, p_reversed);
	} else if (legacy_info && legacy_info->notification_func) {
		legacy_info->notification_func(instance_data, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	if (info->to_string_func) {
		ZVExtensionBool valid = 0;
		String ret;
		info->to_string_func(instance_data, &valid, &ret);
		if (r_valid) {
			*r_valid = valid != 0;
		}
		return ret;
	}
	return String();
}

void ScriptInstanceExtension::refcount_incremented() {
	if (info->refcount_incremented_func) {
		info->refcount_incremented_func(instance_data);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	if (info->refcount_decremented_func) {
		return info->refcount_decremented_func(instance_data);
	}
	return false;
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	if (info->get_script_func) {
		Object *script = reinterpret_cast<Object *>(info->get_script_func(instance_data));
		// Taking the reference runs the first-reference step of a fresh script.
		return Ref<Script>(Object::cast_to<Script>(script));
	}
	return Ref<Script>();
}

bool ScriptInstanceExtension::is_placeholder() const {
	if (info->is_placeholder_func) {
		return info->is_placeholder_func(instance_data);
	}
	return false;
}

void ScriptInstanceExtension::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (info->set_fallback_func) {
		const bool ok = info->set_fallback_func(instance_data, &p_name, &p_value);
		if (r_valid) {
			*r_valid = ok;
		}
	}
}

Variant ScriptInstanceExtension::property_get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (info->get_fallback_func) {
		const bool ok = info->get_fallback_func(instance_data, &p_name, &ret);
		if (r_valid) {
			*r_valid = ok;
		}
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	if (info->get_language_func) {
		return Object::cast_to<ScriptLanguage>(reinterpret_cast<Object *>(info->get_language_func(instance_data)));
	}
	return nullptr;
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (info->free_func) {
		info->free_func(instance_data);
	}
	if (owns_info) {
		memdelete(const_cast<ScriptInstanceInfo *>(info));
	}
	if (legacy_info) {
		memdelete(legacy_info);
	}
}
