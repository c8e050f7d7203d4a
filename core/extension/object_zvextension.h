#pragma once

// The engine's own record of one extension class: the library's callbacks for
// the class, pointed to by the class registry and by every object of the class.

#include "core/extension/zvextension_interface.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"

class ZVExtension;

struct ObjectZVExtension {
	ZVExtension *library = nullptr;
	ObjectZVExtension *parent = nullptr;
	List<ObjectZVExtension *> children;
	StringName parent_class_name;
	StringName class_name;
	bool is_editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	bool legacy_unexposed_class = false;

	ZVExtensionClassSet set = nullptr;
	ZVExtensionClassGet get = nullptr;
	ZVExtensionClassGetPropertyList get_property_list = nullptr;
	ZVExtensionClassFreePropertyList2 free_property_list2 = nullptr;
	ZVExtensionClassPropertyCanRevert property_can_revert = nullptr;
	ZVExtensionClassPropertyGetRevert property_get_revert = nullptr;
	ZVExtensionClassValidateProperty validate_property = nullptr;
	ZVExtensionClassNotification notification = nullptr;
	ZVExtensionClassFreePropertyList free_property_list = nullptr;
	ZVExtensionClassNotification2 notification2 = nullptr;
	ZVExtensionClassToString to_string = nullptr;
	ZVExtensionClassReference reference = nullptr;
	ZVExtensionClassUnreference unreference = nullptr;
	ZVExtensionClassGetRID get_rid = nullptr;

	void *class_userdata = nullptr;

	ZVExtensionClassCreateInstance create_instance = nullptr;
	ZVExtensionClassCreateInstance2 create_instance2 = nullptr;
	ZVExtensionClassFreeInstance free_instance = nullptr;
	ZVExtensionClassGetVirtual get_virtual = nullptr;
	ZVExtensionClassGetVirtualCallData get_virtual_call_data = nullptr;
	ZVExtensionClassGetVirtual2 get_virtual2 = nullptr;
	ZVExtensionClassGetVirtualCallData2 get_virtual_call_data2 = nullptr;
	ZVExtensionClassCallVirtualWithData call_virtual_with_data = nullptr;
	ZVExtensionClassRecreateInstance recreate_instance = nullptr;
};
