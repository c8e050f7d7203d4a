#pragma once

// Script instances made by extension libraries: the library describes the instance with
// a table of plain function pointers and an opaque pointer to its own instance data;
// ScriptInstanceExtension answers every ScriptInstance operation through that table.
// The tables are boundary formats (64-bit, natural alignment), filled by libraries.

#include "core/extension/zvextension_interface.h"
#include "core/object/script_instance.h"

typedef void *ZVExtensionScriptInstanceDataPtr;
typedef void *ZVExtensionScriptLanguagePtr;
typedef void *ZVExtensionScriptInstancePtr;

// One element of the method list an instance answers (96 bytes).
typedef struct {
	ZVExtensionConstStringNamePtr name;
	ZVExtensionPropertyInfo return_value;
	uint32_t flags;
	int32_t id;
	uint32_t argument_count;
	ZVExtensionPropertyInfo *arguments;
	uint32_t default_argument_count;
	ZVExtensionVariantPtr default_arguments;
} ZVExtensionScriptMethodInfo;

typedef ZVExtensionBool (*ZVExtensionScriptInstanceSet)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceGet)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef const ZVExtensionPropertyInfo *(*ZVExtensionScriptInstanceGetPropertyList)(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionScriptInstanceFreePropertyList)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list);
typedef void (*ZVExtensionScriptInstanceFreePropertyList2)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef ZVExtensionBool (*ZVExtensionScriptInstancePropertyCanRevert)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionBool (*ZVExtensionScriptInstancePropertyGetRevert)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef ZVExtensionObjectPtr (*ZVExtensionScriptInstanceGetOwner)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef void (*ZVExtensionScriptInstancePropertyStateAdd)(ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value, void *p_userdata);
typedef void (*ZVExtensionScriptInstanceGetPropertyState)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionScriptInstancePropertyStateAdd p_add_func, void *p_userdata);
typedef const ZVExtensionScriptMethodInfo *(*ZVExtensionScriptInstanceGetMethodList)(ZVExtensionScriptInstanceDataPtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionScriptInstanceFreeMethodList)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionScriptMethodInfo *p_list);
typedef void (*ZVExtensionScriptInstanceFreeMethodList2)(ZVExtensionScriptInstanceDataPtr p_instance, const ZVExtensionScriptMethodInfo *p_list, uint32_t p_count);
typedef ZVExtensionVariantType (*ZVExtensionScriptInstanceGetPropertyType)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceValidateProperty)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionPropertyInfo *p_property);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceHasMethod)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionInt (*ZVExtensionScriptInstanceGetMethodArgumentCount)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionBool *r_is_valid);
typedef void (*ZVExtensionScriptInstanceCall)(ZVExtensionScriptInstanceDataPtr p_self, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef void (*ZVExtensionScriptInstanceNotification)(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what);
typedef void (*ZVExtensionScriptInstanceNotification2)(ZVExtensionScriptInstanceDataPtr p_instance, int32_t p_what, ZVExtensionBool p_reversed);
typedef void (*ZVExtensionScriptInstanceToString)(ZVExtensionScriptInstanceDataPtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr r_out);
typedef void (*ZVExtensionScriptInstanceRefCountIncremented)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceRefCountDecremented)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionObjectPtr (*ZVExtensionScriptInstanceGetScript)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionBool (*ZVExtensionScriptInstanceIsPlaceholder)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef ZVExtensionScriptLanguagePtr (*ZVExtensionScriptInstanceGetLanguage)(ZVExtensionScriptInstanceDataPtr p_instance);
typedef void (*ZVExtensionScriptInstanceFree)(ZVExtensionScriptInstanceDataPtr p_instance);
// Never called by the engine; kept so the table keeps its layout.
typedef void (*ZVExtensionScriptInstanceSpare)();

// The current table (26 pointers, 208 bytes).
typedef struct {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList2 free_property_list_func;
	ZVExtensionScriptInstanceSpare spare_func;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList2 free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceValidateProperty validate_property_func;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceGetMethodArgumentCount get_method_argument_count_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification2 notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
} ScriptInstanceInfo;

// The second version (25 pointers): two-argument list releases, nothing at 4 and 12
// that the engine uses, no argument count.
typedef struct {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList free_property_list_func;
	ZVExtensionScriptInstanceSpare unused_4;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceSpare unused_12;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification2 notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
} ScriptInstanceInfo2;

// The first version (23 pointers): also the two-argument notification.
typedef struct {
	ZVExtensionScriptInstanceSet set_func;
	ZVExtensionScriptInstanceGet get_func;
	ZVExtensionScriptInstanceGetPropertyList get_property_list_func;
	ZVExtensionScriptInstanceFreePropertyList free_property_list_func;
	ZVExtensionScriptInstancePropertyCanRevert property_can_revert_func;
	ZVExtensionScriptInstancePropertyGetRevert property_get_revert_func;
	ZVExtensionScriptInstanceGetOwner get_owner_func;
	ZVExtensionScriptInstanceGetPropertyState get_property_state_func;
	ZVExtensionScriptInstanceGetMethodList get_method_list_func;
	ZVExtensionScriptInstanceFreeMethodList free_method_list_func;
	ZVExtensionScriptInstanceGetPropertyType get_property_type_func;
	ZVExtensionScriptInstanceHasMethod has_method_func;
	ZVExtensionScriptInstanceCall call_func;
	ZVExtensionScriptInstanceNotification notification_func;
	ZVExtensionScriptInstanceToString to_string_func;
	ZVExtensionScriptInstanceRefCountIncremented refcount_incremented_func;
	ZVExtensionScriptInstanceRefCountDecremented refcount_decremented_func;
	ZVExtensionScriptInstanceGetScript get_script_func;
	ZVExtensionScriptInstanceIsPlaceholder is_placeholder_func;
	ZVExtensionScriptInstanceSet set_fallback_func;
	ZVExtensionScriptInstanceGet get_fallback_func;
	ZVExtensionScriptInstanceGetLanguage get_language_func;
	ZVExtensionScriptInstanceFree free_func;
} ScriptInstanceInfo1;

// The older callbacks of versions 1 and 2, each used only where the table has none.
struct ScriptInstanceLegacyInfo {
	ZVExtensionScriptInstanceNotification notification_func = nullptr;
	ZVExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
	ZVExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
};

static_assert(sizeof(ZVExtensionPropertyInfo) == 48, "property info record layout");
static_assert(sizeof(ZVExtensionScriptMethodInfo) == 96, "script method info record layout");
static_assert(sizeof(ScriptInstanceInfo) == 208, "script instance info table layout");
static_assert(sizeof(ScriptInstanceInfo2) == 200, "version 2 table layout");
static_assert(sizeof(ScriptInstanceInfo1) == 184, "version 1 table layout");

class ScriptInstanceExtension : public ScriptInstance {
public:
	const ScriptInstanceInfo *info = nullptr;
	bool owns_info = false;
	ScriptInstanceLegacyInfo *legacy_info = nullptr;
	ZVExtensionScriptInstanceDataPtr instance_data = nullptr;

	virtual bool set(const StringName &p_name, const Variant &p_value) override;
	virtual bool get(const StringName &p_name, Variant &r_ret) const override;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const override;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	virtual void validate_property(PropertyInfo &p_property) const override;
	virtual bool property_can_revert(const StringName &p_name) const override;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	virtual Object *get_owner() override;
	virtual void get_property_state(List<Pair<StringName, Variant>> &r_state) override;

	virtual void get_method_list(List<MethodInfo> *p_list) const override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	virtual void notification(int p_notification, bool p_reversed = false) override;
	virtual String to_string(bool *r_valid) override;

	virtual void refcount_incremented() override;
	virtual bool refcount_decremented() override;

	virtual Ref<Script> get_script() const override;

	virtual bool is_placeholder() const override;

	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid) override;

	virtual ScriptLanguage *get_language() override;

	ScriptInstanceExtension(const ScriptInstanceInfo *p_info, ZVExtensionScriptInstanceDataPtr p_instance_data, bool p_owns_info = false, ScriptInstanceLegacyInfo *p_legacy_info = nullptr) :
			info(p_info), owns_info(p_owns_info), legacy_info(p_legacy_info), instance_data(p_instance_data) {}
	virtual ~ScriptInstanceExtension();
};

// A property info record as the engine's record (names and texts copied).
PropertyInfo zvextension_property_info_from_record(const ZVExtensionPropertyInfo &p_record);

// Registers the script-instance interface functions.
void zvextension_setup_interface_script();
