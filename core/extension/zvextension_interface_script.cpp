// The interface functions through which a library makes script instances and attaches
// them to objects.

#include "core/extension/zvextension.h"
#include "core/extension/zvextension_script_instance.h"
#include "core/object/placeholder_script_instance.h"
#include "core/object/script_language.h"

// Instances cross the boundary as ScriptInstance pointers, whatever their concrete kind.
static ZVExtensionScriptInstancePtr _as_extension_pointer(ScriptInstance *p_instance) {
	return reinterpret_cast<ZVExtensionScriptInstancePtr>(p_instance);
}

static ZVExtensionScriptInstancePtr zvextension_script_instance_create3(const ScriptInstanceInfo *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	return _as_extension_pointer(memnew(ScriptInstanceExtension(p_info, p_instance_data)));
}

static ZVExtensionScriptInstancePtr zvextension_script_instance_create2(const ScriptInstanceInfo2 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	// A converted copy: the library may free its own table after the call.
	ScriptInstanceInfo *info = memnew(ScriptInstanceInfo);
	*info = {};
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->notification_func = p_info->notification_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;

	ScriptInstanceLegacyInfo *legacy = memnew(ScriptInstanceLegacyInfo);
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return _as_extension_pointer(memnew(ScriptInstanceExtension(info, p_instance_data, true, legacy)));
}

static ZVExtensionScriptInstancePtr zvextension_script_instance_create(const ScriptInstanceInfo1 *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data) {
	ERR_FAIL_NULL_V(p_info, nullptr);
	ScriptInstanceInfo *info = memnew(ScriptInstanceInfo);
	*info = {};
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;

	ScriptInstanceLegacyInfo *legacy = memnew(ScriptInstanceLegacyInfo);
	legacy->notification_func = p_info->notification_func;
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;
	return _as_extension_pointer(memnew(ScriptInstanceExtension(info, p_instance_data, true, legacy)));
}

static ZVExtensionScriptInstancePtr zvextension_placeholder_script_instance_create(ZVExtensionObjectPtr p_language, ZVExtensionObjectPtr p_script, ZVExtensionObjectPtr p_owner) {
	ScriptLanguage *language = Object::cast_to<ScriptLanguage>(reinterpret_cast<Object *>(p_language));
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(reinterpret_cast<Object *>(p_script)));
	Object *owner = reinterpret_cast<Object *>(p_owner);
	return _as_extension_pointer(memnew(PlaceHolderScriptInstance(language, script, owner)));
}

static void zvextension_placeholder_script_instance_update(ZVExtensionScriptInstancePtr p_placeholder, ZVExtensionConstTypePtr p_properties, ZVExtensionConstTypePtr p_values) {
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(reinterpret_cast<ScriptInstance *>(p_placeholder));
	ERR_FAIL_NULL_MSG(placeholder, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
	ERR_FAIL_NULL(p_properties);
	ERR_FAIL_NULL(p_values);

	const Array &properties = *reinterpret_cast<const Array *>(p_properties);
	const Dictionary &values = *reinterpret_cast<const Dictionary *>(p_values);

	List<PropertyInfo> property_list;
	for (int i = 0; i < properties.size(); i++) {
		property_list.push_back(PropertyInfo::from_dict(properties[i]));
	}
	HashMap<StringName, Variant> value_map;
	for (const KeyValue<Variant, Variant> &kv : values) {
		value_map.insert(kv.key, kv.value);
	}
	placeholder->update(property_list, value_map);
}

static ZVExtensionScriptInstanceDataPtr zvextension_object_get_script_instance(ZVExtensionConstObjectPtr p_object, ZVExtensionObjectPtr p_language) {
	if (p_object == nullptr || p_language == nullptr) {
		return nullptr;
	}
	const Object *object = reinterpret_cast<const Object *>(p_object);
	const ScriptLanguage *language = Object::cast_to<ScriptLanguage>(reinterpret_cast<Object *>(p_language));
	ScriptInstance *instance = object->get_script_instance();
	if (language == nullptr || instance == nullptr || instance->get_language() != language) {
		return nullptr;
	}
	// Only instances the library made itself carry its instance data.
	ScriptInstanceExtension *extension_instance = dynamic_cast<ScriptInstanceExtension *>(instance);
	return extension_instance ? extension_instance->instance_data : nullptr;
}

static void zvextension_object_set_script_instance(ZVExtensionObjectPtr p_object, ZVExtensionScriptInstancePtr p_script_instance) {
	ERR_FAIL_NULL(p_object);
	reinterpret_cast<Object *>(p_object)->set_script_instance(reinterpret_cast<ScriptInstance *>(p_script_instance));
}

#define REGISTER_INTERFACE_FUNC(m_name) ZVExtension::register_interface_function(#m_name, (ZVExtensionInterfaceFunctionPtr)&zvextension_##m_name)

void zvextension_setup_interface_script() {
	REGISTER_INTERFACE_FUNC(script_instance_create);
	REGISTER_INTERFACE_FUNC(script_instance_create2);
	REGISTER_INTERFACE_FUNC(script_instance_create3);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_create);
	REGISTER_INTERFACE_FUNC(placeholder_script_instance_update);
	REGISTER_INTERFACE_FUNC(object_get_script_instance);
	REGISTER_INTERFACE_FUNC(object_set_script_instance);
}
