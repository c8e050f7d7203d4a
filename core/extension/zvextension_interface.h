#pragma once

// The records and function types that cross the boundary between the engine and
// a native extension library. Layouts are fixed: 64-bit, natural alignment.

#include <stddef.h>
#include <stdint.h>

typedef void *ZVExtensionPtr;
typedef void *ZVExtensionClassInstancePtr;
typedef void *ZVExtensionObjectPtr;
typedef const void *ZVExtensionConstStringNamePtr;
typedef const void *ZVExtensionConstStringPtr;
typedef void *ZVExtensionStringPtr;
typedef void *ZVExtensionUninitializedStringPtr;
typedef void *ZVExtensionVariantPtr;
typedef void *ZVExtensionUninitializedVariantPtr;
typedef void *ZVExtensionUninitializedStringNamePtr;
typedef const void *ZVExtensionConstObjectPtr;
typedef int32_t ZVExtensionVariantType;
typedef void (*ZVExtensionPtrDestructor)(void *p_base);
typedef const void *ZVExtensionConstVariantPtr;
typedef const void *ZVExtensionConstTypePtr;
typedef void *ZVExtensionTypePtr;
typedef uint8_t ZVExtensionBool;
typedef int64_t ZVExtensionInt;

typedef void (*ZVExtensionInterfaceFunctionPtr)();
typedef ZVExtensionInterfaceFunctionPtr (*ZVExtensionInterfaceGetProcAddress)(const char *p_function_name);

typedef enum {
	ZVEXTENSION_INITIALIZATION_CORE,
	ZVEXTENSION_INITIALIZATION_SERVERS,
	ZVEXTENSION_INITIALIZATION_SCENE,
	ZVEXTENSION_INITIALIZATION_EDITOR,
	ZVEXTENSION_MAX_INITIALIZATION_LEVEL,
} ZVExtensionInitializationLevel;

typedef struct {
	int32_t minimum_initialization_level;
	void *userdata;
	void (*initialize)(void *p_userdata, int32_t p_level);
	void (*deinitialize)(void *p_userdata, int32_t p_level);
} ZVExtensionInitialization;

typedef ZVExtensionBool (*ZVExtensionInitializationFunction)(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionPtr p_library, ZVExtensionInitialization *r_initialization);

typedef void (*ZVExtensionMainLoopCallback)();
typedef struct {
	ZVExtensionMainLoopCallback startup_func;
	ZVExtensionMainLoopCallback shutdown_func;
	ZVExtensionMainLoopCallback frame_func;
} ZVExtensionMainLoopCallbacks;

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
} ZVExtensionZalvoVersion;

typedef struct {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	uint32_t hex;
	const char *status;
	const char *build;
	const char *hash;
	uint64_t timestamp;
	const char *string;
} ZVExtensionZalvoVersion2;

typedef struct {
	uint32_t type;
	ZVExtensionConstStringNamePtr name;
	ZVExtensionConstStringNamePtr class_name;
	uint32_t hint;
	ZVExtensionConstStringPtr hint_string;
	uint32_t usage;
} ZVExtensionPropertyInfo;

typedef struct {
	int32_t error;
	int32_t argument;
	int32_t expected;
} ZVExtensionCallError;

// Class callbacks.
typedef ZVExtensionBool (*ZVExtensionClassSet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value);
typedef ZVExtensionBool (*ZVExtensionClassGet)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef const ZVExtensionPropertyInfo *(*ZVExtensionClassGetPropertyList)(ZVExtensionClassInstancePtr p_instance, uint32_t *r_count);
typedef void (*ZVExtensionClassFreePropertyList)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionPropertyInfo *p_list);
typedef void (*ZVExtensionClassFreePropertyList2)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionPropertyInfo *p_list, uint32_t p_count);
typedef ZVExtensionBool (*ZVExtensionClassPropertyCanRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionBool (*ZVExtensionClassPropertyGetRevert)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret);
typedef ZVExtensionBool (*ZVExtensionClassValidateProperty)(ZVExtensionClassInstancePtr p_instance, ZVExtensionPropertyInfo *p_property);
typedef void (*ZVExtensionClassNotification)(ZVExtensionClassInstancePtr p_instance, int32_t p_what);
typedef void (*ZVExtensionClassNotification2)(ZVExtensionClassInstancePtr p_instance, int32_t p_what, ZVExtensionBool p_reversed);
typedef void (*ZVExtensionClassToString)(ZVExtensionClassInstancePtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr p_out);
typedef void (*ZVExtensionClassReference)(ZVExtensionClassInstancePtr p_instance);
typedef void (*ZVExtensionClassUnreference)(ZVExtensionClassInstancePtr p_instance);
typedef uint64_t (*ZVExtensionClassGetRID)(ZVExtensionClassInstancePtr p_instance);
typedef ZVExtensionObjectPtr (*ZVExtensionClassCreateInstance)(void *p_class_userdata);
typedef ZVExtensionObjectPtr (*ZVExtensionClassCreateInstance2)(void *p_class_userdata, ZVExtensionBool p_notify_postinitialize);
typedef void (*ZVExtensionClassFreeInstance)(void *p_class_userdata, ZVExtensionClassInstancePtr p_instance);
typedef ZVExtensionClassInstancePtr (*ZVExtensionClassRecreateInstance)(void *p_class_userdata, ZVExtensionObjectPtr p_object);
typedef void (*ZVExtensionClassCallVirtual)(ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);
typedef ZVExtensionClassCallVirtual (*ZVExtensionClassGetVirtual)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name);
typedef ZVExtensionClassCallVirtual (*ZVExtensionClassGetVirtual2)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void *(*ZVExtensionClassGetVirtualCallData)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name);
typedef void *(*ZVExtensionClassGetVirtualCallData2)(void *p_class_userdata, ZVExtensionConstStringNamePtr p_name, uint32_t p_hash);
typedef void (*ZVExtensionClassCallVirtualWithData)(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, void *p_virtual_call_userdata, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);

typedef struct {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassNotification notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} ZVExtensionClassCreationInfo;

typedef struct {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} ZVExtensionClassCreationInfo2;

typedef struct {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionBool is_runtime;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList2 free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual get_virtual_func;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	ZVExtensionClassGetRID get_rid_func;
	void *class_userdata;
} ZVExtensionClassCreationInfo3;

typedef struct {
	ZVExtensionBool is_virtual;
	ZVExtensionBool is_abstract;
	ZVExtensionBool is_exposed;
	ZVExtensionBool is_runtime;
	ZVExtensionConstStringPtr icon_path;
	ZVExtensionClassSet set_func;
	ZVExtensionClassGet get_func;
	ZVExtensionClassGetPropertyList get_property_list_func;
	ZVExtensionClassFreePropertyList2 free_property_list_func;
	ZVExtensionClassPropertyCanRevert property_can_revert_func;
	ZVExtensionClassPropertyGetRevert property_get_revert_func;
	ZVExtensionClassValidateProperty validate_property_func;
	ZVExtensionClassNotification2 notification_func;
	ZVExtensionClassToString to_string_func;
	ZVExtensionClassReference reference_func;
	ZVExtensionClassUnreference unreference_func;
	ZVExtensionClassCreateInstance2 create_instance_func;
	ZVExtensionClassFreeInstance free_instance_func;
	ZVExtensionClassRecreateInstance recreate_instance_func;
	ZVExtensionClassGetVirtual2 get_virtual_func;
	ZVExtensionClassGetVirtualCallData2 get_virtual_call_data_func;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data_func;
	void *class_userdata;
} ZVExtensionClassCreationInfo4;

typedef ZVExtensionClassCreationInfo4 ZVExtensionClassCreationInfo5;

// Interface function types a library looks up by name.
typedef void (*ZVExtensionInterfaceGetZalvoVersion)(ZVExtensionZalvoVersion *r_version);
typedef void (*ZVExtensionInterfaceGetZalvoVersion2)(ZVExtensionZalvoVersion2 *r_version);
typedef void *(*ZVExtensionInterfaceMemAlloc)(size_t p_bytes);
typedef void *(*ZVExtensionInterfaceMemRealloc)(void *p_ptr, size_t p_bytes);
typedef void (*ZVExtensionInterfaceMemFree)(void *p_ptr);
typedef void (*ZVExtensionInterfacePrintError)(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify);
typedef void (*ZVExtensionInterfacePrintErrorWithMessage)(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify);
typedef uint64_t (*ZVExtensionInterfaceGetNativeStructSize)(ZVExtensionConstStringNamePtr p_name);
typedef void (*ZVExtensionInterfaceGetLibraryPath)(ZVExtensionPtr p_library, ZVExtensionUninitializedStringPtr r_path);
typedef void (*ZVExtensionInterfaceRegisterMainLoopCallbacks)(ZVExtensionPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass2)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass3)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass4)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClass5)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_info);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_value, ZVExtensionBool p_is_bitfield);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassProperty)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix);
typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassSignal)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count);
typedef void (*ZVExtensionInterfaceClassdbUnregisterExtensionClass)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name);
typedef void (*ZVExtensionInterfaceStringNameNewWithLatin1Chars)(void *r_dest, const char *p_contents, ZVExtensionBool p_is_static);
typedef void (*ZVExtensionInterfaceStringNewWithUtf8Chars)(void *r_dest, const char *p_contents);
typedef void (*ZVExtensionInterfaceStringNameNewWithUtf8Chars)(void *r_dest, const char *p_contents);
typedef void (*ZVExtensionInterfaceVariantNewNil)(ZVExtensionUninitializedVariantPtr r_dest);
typedef void (*ZVExtensionInterfaceVariantNewCopy)(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionConstVariantPtr p_src);
typedef void (*ZVExtensionInterfaceVariantDestroy)(ZVExtensionVariantPtr p_self);
typedef ZVExtensionVariantType (*ZVExtensionInterfaceVariantGetType)(ZVExtensionConstVariantPtr p_self);
typedef ZVExtensionBool (*ZVExtensionInterfaceVariantBooleanize)(ZVExtensionConstVariantPtr p_self);
typedef ZVExtensionPtrDestructor (*ZVExtensionInterfaceVariantGetPtrDestructor)(ZVExtensionVariantType p_type);
typedef void (*ZVExtensionInterfaceObjectDestroy)(ZVExtensionObjectPtr p_o);
typedef void (*ZVExtensionInterfaceObjectSetInstance)(ZVExtensionObjectPtr p_o, ZVExtensionConstStringNamePtr p_classname, ZVExtensionClassInstancePtr p_instance);
typedef ZVExtensionBool (*ZVExtensionInterfaceObjectGetClassName)(ZVExtensionConstObjectPtr p_object, ZVExtensionPtr p_library, ZVExtensionUninitializedStringNamePtr r_class_name);
typedef ZVExtensionObjectPtr (*ZVExtensionInterfaceObjectCastTo)(ZVExtensionConstObjectPtr p_object, void *p_class_tag);
typedef ZVExtensionObjectPtr (*ZVExtensionInterfaceObjectGetInstanceFromId)(uint64_t p_instance_id);
typedef uint64_t (*ZVExtensionInterfaceObjectGetInstanceId)(ZVExtensionConstObjectPtr p_object);
typedef ZVExtensionObjectPtr (*ZVExtensionInterfaceClassdbConstructObject)(ZVExtensionConstStringNamePtr p_classname);
typedef void *(*ZVExtensionInterfaceClassdbGetClassTag)(ZVExtensionConstStringNamePtr p_classname);
typedef void (*ZVExtensionInterfaceEditorAddPlugin)(ZVExtensionConstStringNamePtr p_class_name);

typedef void (*ZVExtensionClassMethodCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionVariantPtr r_return, ZVExtensionCallError *r_error);
typedef void (*ZVExtensionClassMethodValidatedCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionVariantPtr r_return);
typedef void (*ZVExtensionClassMethodPtrCall)(void *p_method_userdata, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);

typedef enum {
	ZVEXTENSION_METHOD_FLAG_NORMAL = 1,
	ZVEXTENSION_METHOD_FLAG_EDITOR = 2,
	ZVEXTENSION_METHOD_FLAG_CONST = 4,
	ZVEXTENSION_METHOD_FLAG_VIRTUAL = 8,
	ZVEXTENSION_METHOD_FLAG_VARARG = 16,
	ZVEXTENSION_METHOD_FLAG_STATIC = 32,
} ZVExtensionClassMethodFlags;

typedef struct {
	ZVExtensionConstStringNamePtr name;
	void *method_userdata;
	ZVExtensionClassMethodCall call_func;
	ZVExtensionClassMethodPtrCall ptrcall_func;
	uint32_t method_flags;
	ZVExtensionBool has_return_value;
	ZVExtensionPropertyInfo *return_value_info;
	uint32_t return_value_metadata;
	uint32_t argument_count;
	ZVExtensionPropertyInfo *arguments_info;
	uint32_t *arguments_metadata;
	uint32_t default_argument_count;
	ZVExtensionVariantPtr *default_arguments;
} ZVExtensionClassMethodInfo;

typedef void (*ZVExtensionInterfaceClassdbRegisterExtensionClassMethod)(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info);
