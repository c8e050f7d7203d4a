#include "core/extension/zvextension.h"

#include "core/extension/zvextension_library_loader.h"
#include "core/extension/zvextension_manager.h"
#include "core/extension/zvextension_method_bind.h"
#include "core/object/class_db.h"

/* Class registration on behalf of a library */

static PropertyInfo _property_info_from(const ZVExtensionPropertyInfo &p_info) {
	PropertyInfo pi;
	pi.type = Variant::Type(p_info.type < Variant::VARIANT_MAX ? p_info.type : 0);
	pi.name = p_info.name ? String(*(const StringName *)p_info.name) : String();
	pi.class_name = p_info.class_name ? *(const StringName *)p_info.class_name : StringName();
	pi.hint = PropertyHint(p_info.hint);
	pi.hint_string = p_info.hint_string ? *(const String *)p_info.hint_string : String();
	pi.usage = p_info.usage;
	return pi;
}

void ZVExtension::_register_extension_class(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo *p_info) {
	ERR_FAIL_NULL(p_info);
	ZVExtensionClassCreationInfo5 info = {};
	ObjectZVExtension legacy;
	info.is_virtual = p_info->is_virtual;
	info.is_abstract = p_info->is_abstract;
	info.is_exposed = true;
	info.set_func = p_info->set_func;
	info.get_func = p_info->get_func;
	info.get_property_list_func = p_info->get_property_list_func;
	info.property_can_revert_func = p_info->property_can_revert_func;
	info.property_get_revert_func = p_info->property_get_revert_func;
	info.to_string_func = p_info->to_string_func;
	info.reference_func = p_info->reference_func;
	info.unreference_func = p_info->unreference_func;
	info.free_instance_func = p_info->free_instance_func;
	info.class_userdata = p_info->class_userdata;
	legacy.notification = p_info->notification_func;
	legacy.free_property_list = p_info->free_property_list_func;
	legacy.create_instance = p_info->create_instance_func;
	legacy.get_virtual = p_info->get_virtual_func;
	legacy.get_rid = p_info->get_rid_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

// Versions 2 and 3 share every field but the property-list release form.
template <typename T>
static void _convert_creation_info_2_3(const T *p_info, ZVExtensionClassCreationInfo5 &r_info, ObjectZVExtension &r_legacy) {
	r_info.is_virtual = p_info->is_virtual;
	r_info.is_abstract = p_info->is_abstract;
	r_info.is_exposed = p_info->is_exposed;
	r_info.set_func = p_info->set_func;
	r_info.get_func = p_info->get_func;
	r_info.get_property_list_func = p_info->get_property_list_func;
	r_info.property_can_revert_func = p_info->property_can_revert_func;
	r_info.property_get_revert_func = p_info->property_get_revert_func;
	r_info.validate_property_func = p_info->validate_property_func;
	r_info.notification_func = p_info->notification_func;
	r_info.to_string_func = p_info->to_string_func;
	r_info.reference_func = p_info->reference_func;
	r_info.unreference_func = p_info->unreference_func;
	r_info.free_instance_func = p_info->free_instance_func;
	r_info.recreate_instance_func = p_info->recreate_instance_func;
	r_info.call_virtual_with_data_func = p_info->call_virtual_with_data_func;
	r_info.class_userdata = p_info->class_userdata;
	r_legacy.legacy_unexposed_class = !p_info->is_exposed;
	r_legacy.create_instance = p_info->create_instance_func;
	r_legacy.get_virtual = p_info->get_virtual_func;
	r_legacy.get_virtual_call_data = p_info->get_virtual_call_data_func;
	r_legacy.get_rid = p_info->get_rid_func;
}

void ZVExtension::_register_extension_class2(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo2 *p_info) {
	ERR_FAIL_NULL(p_info);
	ZVExtensionClassCreationInfo5 info = {};
	ObjectZVExtension legacy;
	_convert_creation_info_2_3(p_info, info, legacy);
	legacy.free_property_list = p_info->free_property_list_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::_register_extension_class3(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo3 *p_info) {
	ERR_FAIL_NULL(p_info);
	ZVExtensionClassCreationInfo5 info = {};
	ObjectZVExtension legacy;
	_convert_creation_info_2_3(p_info, info, legacy);
	info.free_property_list_func = p_info->free_property_list_func;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, &info, &legacy);
}

void ZVExtension::_register_extension_class4(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo4 *p_info) {
	ERR_FAIL_NULL(p_info);
	ObjectZVExtension legacy;
	legacy.legacy_unexposed_class = !p_info->is_exposed;
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_info, &legacy);
}

void ZVExtension::_register_extension_class5(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_info) {
	ERR_FAIL_NULL(p_info);
	_register_extension_class_internal(p_library, p_class_name, p_parent_class_name, p_info, nullptr);
}

void ZVExtension::_register_extension_class_internal(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_parent_class_name, const ZVExtensionClassCreationInfo5 *p_info, const ObjectZVExtension *p_legacy) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	ERR_FAIL_NULL(self);
	ERR_FAIL_NULL(p_class_name);
	ERR_FAIL_NULL(p_parent_class_name);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	const StringName parent_class_name = *reinterpret_cast<const StringName *>(p_parent_class_name);
	ERR_FAIL_COND_MSG(!String(class_name).is_valid_unicode_identifier(), "Attempt to register extension class '" + String(class_name) + "', which is not a valid class identifier.");
	ERR_FAIL_COND_MSG(ClassDB::class_exists(class_name), "Attempt to register extension class '" + String(class_name) + "', which appears to be already registered.");

	Extension *parent_extension = nullptr;
	if (self->extension_classes.has(parent_class_name)) {
		parent_extension = self->extension_classes[parent_class_name];
	} else if (ClassDB::class_exists(parent_class_name)) {
		const ClassDB::APIType api = ClassDB::get_api_type(parent_class_name);
		if (api == ClassDB::API_EXTENSION || api == ClassDB::API_EDITOR_EXTENSION) {
			ERR_PRINT("Unimplemented yet");
		}
	} else {
		ERR_FAIL_MSG("Attempt to register an extension class '" + String(class_name) + "' using non-existing parent class '" + String(parent_class_name) + "'.");
	}

	Extension *entry = memnew(Extension);
	self->extension_classes[class_name] = entry;
	ObjectZVExtension &ext = entry->zvextension;
	if (parent_extension) {
		ext.parent = &parent_extension->zvextension;
		parent_extension->zvextension.children.push_back(&ext);
	}

	ext.library = self;
	ext.parent_class_name = parent_class_name;
	ext.class_name = class_name;
	ext.is_editor_class = self->level_initialized == INITIALIZATION_LEVEL_EDITOR;
	ext.is_virtual = p_info->is_virtual;
	ext.is_abstract = p_info->is_abstract;
	ext.is_exposed = p_info->is_exposed;
	ext.set = p_info->set_func;
	ext.get = p_info->get_func;
	ext.get_property_list = p_info->get_property_list_func;
	ext.free_property_list2 = p_info->free_property_list_func;
	ext.property_can_revert = p_info->property_can_revert_func;
	ext.property_get_revert = p_info->property_get_revert_func;
	ext.validate_property = p_info->validate_property_func;
	ext.notification2 = p_info->notification_func;
	ext.to_string = p_info->to_string_func;
	ext.reference = p_info->reference_func;
	ext.unreference = p_info->unreference_func;
	ext.class_userdata = p_info->class_userdata;
	ext.create_instance2 = p_info->create_instance_func;
	ext.free_instance = p_info->free_instance_func;
	ext.recreate_instance = p_info->recreate_instance_func;
	ext.get_virtual2 = p_info->get_virtual_func;
	ext.get_virtual_call_data2 = p_info->get_virtual_call_data_func;
	ext.call_virtual_with_data = p_info->call_virtual_with_data_func;
	if (p_legacy) {
		ext.legacy_unexposed_class = p_legacy->legacy_unexposed_class;
		ext.notification = p_legacy->notification;
		ext.free_property_list = p_legacy->free_property_list;
		ext.create_instance = p_legacy->create_instance;
		ext.get_rid = p_legacy->get_rid;
		ext.get_virtual = p_legacy->get_virtual;
		ext.get_virtual_call_data = p_legacy->get_virtual_call_data;
	}
	ext.reloadable = self->reloadable;

	ClassDB::register_extension_class(&ext);

	if (p_info->icon_path != nullptr) {
		const String icon_path = *reinterpret_cast<const String *>(p_info->icon_path);
		if (!icon_path.is_empty()) {
			self->class_icon_paths[class_name] = icon_path;
		}
	}
}

#define ZVEXT_MEMBER_CLASS_CHECK(m_what, m_member)                                                                                                  \
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);                                                                                \
	ERR_FAIL_NULL(self);                                                                                                                           \
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);                                                            \
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), "Attempt to register extension " m_what " '" + String(m_member) + "' for unexisting class '" + String(class_name) + "'.");

void ZVExtension::_register_extension_class_method(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionClassMethodInfo *p_method_info) {
	ERR_FAIL_NULL(p_method_info);
	const StringName method_name = p_method_info->name ? *reinterpret_cast<const StringName *>(p_method_info->name) : StringName();
	ZVEXT_MEMBER_CLASS_CHECK("method", method_name);
	ZVExtensionMethodBind *method = memnew(ZVExtensionMethodBind(p_method_info));
	method->set_instance_class(class_name);
	ClassDB::bind_method_custom(class_name, method);
}

void ZVExtension::_register_extension_class_virtual_method(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const void *p_method_info) {
	(void)p_library;
	ClassDB::add_extension_class_virtual_method(*reinterpret_cast<const StringName *>(p_class_name), p_method_info);
}

void ZVExtension::_register_extension_class_integer_constant(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_enum_name, ZVExtensionConstStringNamePtr p_constant_name, ZVExtensionInt p_value, ZVExtensionBool p_is_bitfield) {
	const StringName constant_name = *reinterpret_cast<const StringName *>(p_constant_name);
	ZVEXT_MEMBER_CLASS_CHECK("constant", constant_name);
	ClassDB::bind_integer_constant(class_name, *reinterpret_cast<const StringName *>(p_enum_name), constant_name, p_value, p_is_bitfield);
}

void ZVExtension::_register_extension_class_property(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter) {
	_register_extension_class_property_indexed(p_library, p_class_name, p_info, p_setter, p_getter, -1);
}

void ZVExtension::_register_extension_class_property_indexed(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, const ZVExtensionPropertyInfo *p_info, ZVExtensionConstStringNamePtr p_setter, ZVExtensionConstStringNamePtr p_getter, ZVExtensionInt p_index) {
	ERR_FAIL_NULL(p_info);
	const PropertyInfo pinfo = _property_info_from(*p_info);
	ZVEXT_MEMBER_CLASS_CHECK("class property", pinfo.name);
	ClassDB::add_property(class_name, pinfo, *reinterpret_cast<const StringName *>(p_setter), *reinterpret_cast<const StringName *>(p_getter), p_index);
}

void ZVExtension::_register_extension_class_property_group(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_group_name, ZVExtensionConstStringPtr p_prefix) {
	const String group_name = *reinterpret_cast<const String *>(p_group_name);
	ZVEXT_MEMBER_CLASS_CHECK("class property group", group_name);
	ClassDB::add_property_group(class_name, group_name, *reinterpret_cast<const String *>(p_prefix));
}

void ZVExtension::_register_extension_class_property_subgroup(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringPtr p_subgroup_name, ZVExtensionConstStringPtr p_prefix) {
	const String subgroup_name = *reinterpret_cast<const String *>(p_subgroup_name);
	ZVEXT_MEMBER_CLASS_CHECK("class property subgroup", subgroup_name);
	ClassDB::add_property_subgroup(class_name, subgroup_name, *reinterpret_cast<const String *>(p_prefix));
}

void ZVExtension::_register_extension_class_signal(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstStringNamePtr p_signal_name, const ZVExtensionPropertyInfo *p_argument_info, ZVExtensionInt p_argument_count) {
	const StringName signal_name = *reinterpret_cast<const StringName *>(p_signal_name);
	ZVEXT_MEMBER_CLASS_CHECK("class signal", signal_name);
	MethodInfo s;
	s.name = signal_name;
	for (ZVExtensionInt i = 0; p_argument_info != nullptr && i < p_argument_count; i++) {
		s.args.push_back(_property_info_from(p_argument_info[i]));
	}
	ClassDB::add_signal(class_name, s);
}

void ZVExtension::_unregister_extension_class(ZVExtensionPtr p_library, ZVExtensionConstStringNamePtr p_class_name) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	ERR_FAIL_NULL(self);
	const StringName class_name = *reinterpret_cast<const StringName *>(p_class_name);
	ERR_FAIL_COND_MSG(!self->extension_classes.has(class_name), "Attempt to unregister unexisting extension class '" + String(class_name) + "'.");
	Extension *ext = self->extension_classes[class_name];
	ERR_FAIL_COND_MSG(ext->zvextension.children.size(), "Attempt to unregister class '" + String(class_name) + "' while other extension classes inherit from it.");
	ClassDB::unregister_extension_class(class_name, true);
	if (ext->zvextension.parent != nullptr) {
		List<ObjectZVExtension *>::Element *child = ext->zvextension.parent->children.find(&ext->zvextension);
		if (child) {
			ext->zvextension.parent->children.erase(child);
		}
	}
	self->extension_classes.erase(class_name);
	memdelete(ext);
}

void ZVExtension::_get_library_path(ZVExtensionPtr p_library, ZVExtensionUninitializedStringPtr r_path) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	ERR_FAIL_NULL(self);
	ERR_FAIL_NULL(r_path);
	Ref<ZVExtensionLibraryLoader> library_loader = self->loader;
	if (library_loader.is_valid()) {
		memnew_placement(r_path, String(library_loader->get_library_path()));
	} else {
		memnew_placement(r_path, String());
	}
}

void ZVExtension::_register_main_loop_callbacks(ZVExtensionPtr p_library, const ZVExtensionMainLoopCallbacks *p_callbacks) {
	ZVExtension *self = reinterpret_cast<ZVExtension *>(p_library);
	ERR_FAIL_NULL(self);
	ERR_FAIL_NULL(p_callbacks);
	self->startup_callback = p_callbacks->startup_func;
	self->shutdown_callback = p_callbacks->shutdown_func;
	self->frame_callback = p_callbacks->frame_func;
}

/* Interface function registry */

void ZVExtension::register_interface_function(const StringName &p_function_name, ZVExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(zvextension_interface_functions.has(p_function_name), "Attempt to register interface function '" + String(p_function_name) + "', which appears to be already registered.");
	zvextension_interface_functions.insert(p_function_name, p_function_pointer);
}

ZVExtensionInterfaceFunctionPtr ZVExtension::get_interface_function(const StringName &p_function_name) {
	ZVExtensionInterfaceFunctionPtr *function = zvextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, "Attempt to get non-existent interface function: '" + String(p_function_name) + "'.");
	return *function;
}

ZVExtensionInterfaceFunctionPtr ZVExtension::get_proc_address(const char *p_name) {
	if (p_name == nullptr) {
		return get_interface_function(StringName());
	}
	return get_interface_function(StringName(p_name));
}

void ZVExtension::get_interface_function_names(List<StringName> *r_names) {
	for (const KeyValue<StringName, ZVExtensionInterfaceFunctionPtr> &kv : zvextension_interface_functions) {
		r_names->push_back(kv.key);
	}
}

#define REGISTER_INTERFACE_FUNC(m_name, m_func) register_interface_function(m_name, (ZVExtensionInterfaceFunctionPtr)&m_func)

void ZVExtension::initialize_interface() {
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class", ZVExtension::_register_extension_class);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class2", ZVExtension::_register_extension_class2);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class3", ZVExtension::_register_extension_class3);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class4", ZVExtension::_register_extension_class4);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class5", ZVExtension::_register_extension_class5);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_method", ZVExtension::_register_extension_class_method);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_virtual_method", ZVExtension::_register_extension_class_virtual_method);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_integer_constant", ZVExtension::_register_extension_class_integer_constant);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_property", ZVExtension::_register_extension_class_property);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_property_indexed", ZVExtension::_register_extension_class_property_indexed);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_property_group", ZVExtension::_register_extension_class_property_group);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_property_subgroup", ZVExtension::_register_extension_class_property_subgroup);
	REGISTER_INTERFACE_FUNC("classdb_register_extension_class_signal", ZVExtension::_register_extension_class_signal);
	REGISTER_INTERFACE_FUNC("classdb_unregister_extension_class", ZVExtension::_unregister_extension_class);
	REGISTER_INTERFACE_FUNC("get_library_path", ZVExtension::_get_library_path);
	REGISTER_INTERFACE_FUNC("register_main_loop_callbacks", ZVExtension::_register_main_loop_callbacks);
	zvextension_setup_interface();
}

void ZVExtension::finalize_interface() {
	zvextension_interface_functions.clear();
}

/* The library object */

Error ZVExtension::open_library(const String &p_path, const Ref<ZVExtensionLoader> &p_loader) {
	ERR_FAIL_COND_V_MSG(p_loader.is_null(), FAILED, "Can't open ZVExtension without a loader.");
	loader = p_loader;
	Error err = loader->open_library(p_path);
	ERR_FAIL_COND_V_MSG(err == ERR_FILE_NOT_FOUND, err, "ZVExtension dynamic library not found: '" + p_path + "'.");
	ERR_FAIL_COND_V_MSG(err != OK, err, "Can't open ZVExtension dynamic library: '" + p_path + "'.");
	err = loader->initialize(&ZVExtension::get_proc_address, Ref<ZVExtension>(this), &initialization);
	if (err != OK) {
		loader->close_library();
		return err;
	}
	level_initialized = -1;
	return OK;
}

void ZVExtension::close_library() {
	ERR_FAIL_COND(!is_library_open());
	loader->close_library();
	class_icon_paths.clear();
}

bool ZVExtension::is_library_open() const {
	return loader.is_valid() && loader->is_library_open();
}

const ObjectZVExtension *ZVExtension::get_extension_class(const StringName &p_class) const {
	Extension *const *e = extension_classes.getptr(p_class);
	return e ? &(*e)->zvextension : nullptr;
}

ZVExtension::InitializationLevel ZVExtension::get_minimum_library_initialization_level() const {
	ERR_FAIL_COND_V(!is_library_open(), INITIALIZATION_LEVEL_CORE);
	return InitializationLevel(initialization.minimum_initialization_level);
}

void ZVExtension::initialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND_MSG(p_level <= int32_t(level_initialized), vformat("Level '%d' must be higher than the current level '%d'", p_level, level_initialized));
	level_initialized = int32_t(p_level);
	ERR_FAIL_NULL(initialization.initialize);
	initialization.initialize(initialization.userdata, int32_t(p_level));
}

void ZVExtension::deinitialize_library(InitializationLevel p_level) {
	ERR_FAIL_COND(!is_library_open());
	ERR_FAIL_COND(p_level > int32_t(level_initialized));
	level_initialized = int32_t(p_level) - 1;
	ERR_FAIL_NULL(initialization.deinitialize);
	initialization.deinitialize(initialization.userdata, int32_t(p_level));
}

Error ZVExtension::load_zvextension_resource(const String &p_path, Ref<ZVExtension> &p_extension) {
	ERR_FAIL_COND_V_MSG(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load ZVExtension resource into already opened library.");
	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	ERR_FAIL_NULL_V(manager, FAILED);
	const ZVExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != ZVExtensionManager::LOAD_STATUS_OK && status != ZVExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

void ZVExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_library_open"), &ZVExtension::is_library_open);
	ClassDB::bind_method(D_METHOD("get_minimum_library_initialization_level"), &ZVExtension::get_minimum_library_initialization_level);
	ClassDB::bind_compatibility_method(D_METHOD("open_library", "path", "entry_symbol"), &ZVExtension::_open_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("close_library"), &ZVExtension::_close_library_bind_compat);
	ClassDB::bind_compatibility_method(D_METHOD("initialize_library", "level"), &ZVExtension::_initialize_library_bind_compat);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_CORE", INITIALIZATION_LEVEL_CORE);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_SERVERS", INITIALIZATION_LEVEL_SERVERS);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_SCENE", INITIALIZATION_LEVEL_SCENE);
	ClassDB::bind_integer_constant(get_class_static(), "InitializationLevel", "INITIALIZATION_LEVEL_EDITOR", INITIALIZATION_LEVEL_EDITOR);
}

ZVExtension::ZVExtension() {}

ZVExtension::~ZVExtension() {
	if (is_library_open()) {
		close_library();
	}
	class_icon_paths.clear();
	// The records go without unregistration: a library unregisters its classes itself.
	for (KeyValue<StringName, Extension *> &kv : extension_classes) {
		memdelete(kv.value);
	}
	extension_classes.clear();
}

/* Resource-format loader */

Ref<Resource> ZVExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	(void)p_original_path;
	(void)p_use_sub_threads;
	(void)r_progress;
	(void)p_cache_mode;
	ZVExtensionManager *manager = ZVExtensionManager::get_singleton();
	if (manager != nullptr && manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}
	Ref<ZVExtension> lib;
	const Error err = ZVExtension::load_zvextension_resource(p_path, lib);
	if (err != OK && r_error) {
		*r_error = err;
	}
	return lib;
}

void ZVExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("zvextension");
}

bool ZVExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "ZVExtension";
}

String ZVExtensionResourceLoader::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "zvextension") {
		return "ZVExtension";
	}
	return "";
}
