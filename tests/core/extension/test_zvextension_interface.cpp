#include "zvextension_test_support.h"

#include "core/version.h"

#include <cstring>

// Every interface function the engine offers, found by name.
static const char *const interface_names[] = {
	"get_zalvo_version", "get_zalvo_version2", "mem_alloc", "mem_realloc", "mem_free",
	"print_error", "print_error_with_message", "print_warning", "print_warning_with_message",
	"print_script_error", "print_script_error_with_message", "get_native_struct_size",
	"editor_add_plugin", "editor_remove_plugin", "editor_help_load_xml_from_utf8_chars",
	"editor_help_load_xml_from_utf8_chars_and_len", "editor_register_get_classes_used_callback",
	"string_name_new_with_latin1_chars", "string_name_new_with_utf8_chars",
	"string_new_with_latin1_chars", "string_new_with_utf8_chars",
	"variant_new_copy", "variant_new_nil", "variant_destroy", "variant_get_type", "variant_booleanize",
	"variant_get_ptr_destructor",
	"object_destroy", "object_set_instance", "object_get_class_name", "object_cast_to",
	"object_get_instance_from_id", "object_get_instance_id",
	"classdb_construct_object", "classdb_construct_object2", "classdb_get_class_tag",
	"classdb_register_extension_class", "classdb_register_extension_class2", "classdb_register_extension_class3",
	"classdb_register_extension_class4", "classdb_register_extension_class5", "classdb_register_extension_class_method",
	"classdb_register_extension_class_virtual_method", "classdb_register_extension_class_integer_constant",
	"classdb_register_extension_class_property", "classdb_register_extension_class_property_indexed",
	"classdb_register_extension_class_property_group", "classdb_register_extension_class_property_subgroup",
	"classdb_register_extension_class_signal", "classdb_unregister_extension_class",
	"get_library_path", "register_main_loop_callbacks",
	"string_new_with_latin1_chars_and_len", "string_new_with_utf8_chars_and_len", "string_new_with_utf8_chars_and_len2",
	"string_name_new_with_utf8_chars_and_len", "string_to_utf8_chars", "string_to_latin1_chars",
	"string_operator_plus_eq_string", "string_operator_plus_eq_char", "string_operator_plus_eq_cstr",
	"array_operator_index", "array_operator_index_const", "dictionary_operator_index", "dictionary_operator_index_const",
	"variant_call", "variant_call_static", "variant_evaluate", "variant_set", "variant_set_named", "variant_set_keyed",
	"variant_set_indexed", "variant_get", "variant_get_named", "variant_get_keyed", "variant_get_indexed",
	"variant_iter_init", "variant_iter_next", "variant_iter_get", "variant_hash", "variant_recursive_hash",
	"variant_hash_compare", "variant_duplicate", "variant_stringify", "variant_has_method", "variant_has_member",
	"variant_has_key", "variant_get_object_instance_id", "variant_get_type_name", "variant_can_convert",
	"variant_can_convert_strict", "get_variant_from_type_constructor", "get_variant_to_type_constructor",
	"variant_get_ptr_internal_getter", "variant_get_ptr_operator_evaluator", "variant_get_ptr_builtin_method",
	"variant_get_ptr_constructor", "variant_construct", "variant_get_ptr_setter", "variant_get_ptr_getter",
	"variant_get_ptr_indexed_setter", "variant_get_ptr_indexed_getter", "variant_get_ptr_keyed_setter",
	"variant_get_ptr_keyed_getter", "variant_get_ptr_keyed_checker", "variant_get_constant_value",
	"variant_get_ptr_utility_function",
	"packed_byte_array_operator_index", "packed_byte_array_operator_index_const", "packed_int32_array_operator_index",
	"packed_int32_array_operator_index_const", "packed_int64_array_operator_index", "packed_int64_array_operator_index_const",
	"packed_float32_array_operator_index", "packed_float32_array_operator_index_const", "packed_float64_array_operator_index",
	"packed_float64_array_operator_index_const", "packed_string_array_operator_index", "packed_string_array_operator_index_const",
	"packed_vector2_array_operator_index", "packed_vector2_array_operator_index_const", "packed_vector3_array_operator_index",
	"packed_vector3_array_operator_index_const", "packed_color_array_operator_index", "packed_color_array_operator_index_const",
	"packed_vector4_array_operator_index", "packed_vector4_array_operator_index_const", "array_ref",
	"array_set_typed", "dictionary_set_typed",
	"callable_custom_create", "callable_custom_create2", "callable_custom_get_userdata", "classdb_get_method_bind",
	"file_access_get_buffer", "file_access_store_buffer", "global_get_singleton", "image_ptr", "image_ptrw",
	"object_call_script_method", "object_free_instance_binding", "object_get_instance_binding",
	"object_get_script_instance", "object_has_script_method", "object_method_bind_call", "object_method_bind_ptrcall",
	"object_set_instance_binding", "object_set_script_instance", "placeholder_script_instance_create",
	"placeholder_script_instance_update", "ref_get_object", "ref_set_object", "script_instance_create",
	"script_instance_create2", "script_instance_create3", "string_new_with_utf16_chars",
	"string_new_with_utf16_chars_and_len", "string_new_with_utf16_chars_and_len2", "string_new_with_utf32_chars",
	"string_new_with_utf32_chars_and_len", "string_new_with_wide_chars", "string_new_with_wide_chars_and_len",
	"string_operator_index", "string_operator_index_const", "string_operator_plus_eq_c32str",
	"string_operator_plus_eq_wcstr", "string_resize", "string_to_utf16_chars", "string_to_utf32_chars",
	"string_to_wide_chars", "worker_thread_pool_add_native_group_task", "worker_thread_pool_add_native_task",
	"xml_parser_open_buffer",
};

TEST_F(ZVExtensionFixture, EveryInterfaceNameResolves) {
	ErrorCapture capture;
	for (const char *name : interface_names) {
		EXPECT_NE(ZVExtension::get_proc_address(name), nullptr) << name;
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(ZVExtension::get_interface_function_count(), int(sizeof(interface_names) / sizeof(interface_names[0])));

	EXPECT_EQ(ZVExtension::get_proc_address("no_such_function"), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"function\" is null.");
	EXPECT_EQ(capture.last().message, "Attempt to get non-existent interface function: 'no_such_function'.");
	EXPECT_EQ(capture.last().function, "get_interface_function");
}

static void marker_a() {}
static void marker_b() {}

TEST_F(ZVExtensionFixture, RegisteringANameTwiceKeepsTheFirst) {
	ZVExtension::register_interface_function("test_marker", &marker_a);
	ErrorCapture capture;
	ZVExtension::register_interface_function("test_marker", &marker_b);
	EXPECT_EQ(ZVExtension::get_interface_function("test_marker"), &marker_a);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Attempt to register interface function 'test_marker', which appears to be already registered.");
	EXPECT_EQ(capture.last().error, "Condition \"zvextension_interface_functions.has(p_function_name)\" is true.");
}

TEST_F(ZVExtensionFixture, VersionRecords) {
	auto v1 = (ZVExtensionInterfaceGetZalvoVersion)ZVExtension::get_proc_address("get_zalvo_version");
	auto v2 = (ZVExtensionInterfaceGetZalvoVersion2)ZVExtension::get_proc_address("get_zalvo_version2");
	ZVExtensionZalvoVersion a = {};
	ZVExtensionZalvoVersion2 b = {};
	v1(&a);
	v2(&b);
	EXPECT_EQ(a.major, 4u);
	EXPECT_EQ(a.minor, 5u);
	EXPECT_EQ(a.patch, 1u);
	EXPECT_STREQ(a.string, "Zalvo Engine v4.5.1.stable.custom_build");
	EXPECT_EQ(b.hex, 0x040501u);
	EXPECT_STREQ(b.status, "stable");
	EXPECT_STREQ(b.build, "custom_build");
	EXPECT_STREQ(b.string, a.string);
	ASSERT_EQ(strlen(b.hash), 40u);
	EXPECT_EQ(strspn(b.hash, "0123456789abcdef"), 40u);
	EXPECT_EQ(sizeof(ZVExtensionZalvoVersion), 24u);
	EXPECT_EQ(sizeof(ZVExtensionZalvoVersion2), 56u);
	EXPECT_EQ(sizeof(ZVExtensionInitialization), 32u);
	EXPECT_EQ(sizeof(ZVExtensionPropertyInfo), 48u);
	EXPECT_EQ(sizeof(ZVExtensionClassCreationInfo), 128u);
	EXPECT_EQ(sizeof(ZVExtensionClassCreationInfo2), 160u);
	EXPECT_EQ(sizeof(ZVExtensionClassCreationInfo3), 160u);
	EXPECT_EQ(sizeof(ZVExtensionClassCreationInfo4), 160u);
	EXPECT_EQ(offsetof(ZVExtensionClassCreationInfo4, set_func), 16u);
	EXPECT_EQ(offsetof(ZVExtensionClassCreationInfo4, class_userdata), 152u);
	EXPECT_EQ(offsetof(ZVExtensionClassCreationInfo, class_userdata), 120u);
}

TEST_F(ZVExtensionFixture, MemoryAndPrinting) {
	auto alloc = (ZVExtensionInterfaceMemAlloc)ZVExtension::get_proc_address("mem_alloc");
	auto realloc_ = (ZVExtensionInterfaceMemRealloc)ZVExtension::get_proc_address("mem_realloc");
	auto free_ = (ZVExtensionInterfaceMemFree)ZVExtension::get_proc_address("mem_free");
	char *p = (char *)alloc(4);
	ASSERT_NE(p, nullptr);
	memcpy(p, "abc", 4);
	p = (char *)realloc_(p, 4096);
	ASSERT_NE(p, nullptr);
	EXPECT_STREQ(p, "abc");
	free_(p);

	struct PrintCase {
		const char *name;
		bool with_message;
		ErrorHandlerType type;
	};
	const PrintCase cases[] = {
		{ "print_error", false, ERR_HANDLER_ERROR },
		{ "print_error_with_message", true, ERR_HANDLER_ERROR },
		{ "print_warning", false, ERR_HANDLER_WARNING },
		{ "print_warning_with_message", true, ERR_HANDLER_WARNING },
		{ "print_script_error", false, ERR_HANDLER_SCRIPT },
		{ "print_script_error_with_message", true, ERR_HANDLER_SCRIPT },
	};
	for (const PrintCase &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		if (c.with_message) {
			((ZVExtensionInterfacePrintErrorWithMessage)ZVExtension::get_proc_address(c.name))("desc", "msg", "fn", "lib.cpp", 12, false);
		} else {
			((ZVExtensionInterfacePrintError)ZVExtension::get_proc_address(c.name))("desc", "fn", "lib.cpp", 12, false);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "desc");
		EXPECT_EQ(capture.last().message, c.with_message ? "msg" : "");
		EXPECT_EQ(capture.last().function, "fn");
		EXPECT_EQ(capture.last().file, "lib.cpp");
		EXPECT_EQ(capture.last().line, 12);
		EXPECT_EQ(capture.last().type, c.type);
	}

	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", 8);
	auto struct_size = (ZVExtensionInterfaceGetNativeStructSize)ZVExtension::get_proc_address("get_native_struct_size");
	StringName object_id("ObjectID");
	EXPECT_EQ(struct_size(&object_id), 8u);
	StringName unknown("NoSuchStruct");
	ErrorCapture capture;
	EXPECT_EQ(struct_size(&unknown), 0u);
	EXPECT_EQ(capture.last().error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}

TEST_F(ZVExtensionFixture, ValuesAndObjectsThroughTheTable) {
	auto new_copy = (ZVExtensionInterfaceVariantNewCopy)ZVExtension::get_proc_address("variant_new_copy");
	auto destroy = (ZVExtensionInterfaceVariantDestroy)ZVExtension::get_proc_address("variant_destroy");
	auto get_type = (ZVExtensionInterfaceVariantGetType)ZVExtension::get_proc_address("variant_get_type");
	auto booleanize = (ZVExtensionInterfaceVariantBooleanize)ZVExtension::get_proc_address("variant_booleanize");
	const Variant source = String("text");
	alignas(Variant) unsigned char storage[sizeof(Variant)];
	new_copy(storage, &source);
	EXPECT_EQ(get_type(storage), int32_t(Variant::STRING));
	EXPECT_TRUE(booleanize(storage));
	EXPECT_EQ(*reinterpret_cast<Variant *>(storage), source);
	destroy(storage);

	auto construct = (ZVExtensionInterfaceClassdbConstructObject)ZVExtension::get_proc_address("classdb_construct_object");
	auto class_tag = (ZVExtensionInterfaceClassdbGetClassTag)ZVExtension::get_proc_address("classdb_get_class_tag");
	auto cast_to = (ZVExtensionInterfaceObjectCastTo)ZVExtension::get_proc_address("object_cast_to");
	auto get_id = (ZVExtensionInterfaceObjectGetInstanceId)ZVExtension::get_proc_address("object_get_instance_id");
	auto from_id = (ZVExtensionInterfaceObjectGetInstanceFromId)ZVExtension::get_proc_address("object_get_instance_from_id");
	auto get_class_name = (ZVExtensionInterfaceObjectGetClassName)ZVExtension::get_proc_address("object_get_class_name");
	auto object_destroy = (ZVExtensionInterfaceObjectDestroy)ZVExtension::get_proc_address("object_destroy");
	const StringName object_name("Object");
	const StringName refcounted_name("RefCounted");
	memdelete(memnew(RefCounted)); // Makes sure the class is registered.
	Object *o = (Object *)construct(&object_name);
	ASSERT_NE(o, nullptr);
	EXPECT_EQ(cast_to(o, class_tag(&object_name)), o);
	EXPECT_EQ(cast_to(o, class_tag(&refcounted_name)), nullptr);
	EXPECT_EQ(cast_to(nullptr, class_tag(&object_name)), nullptr);
	const StringName missing("NoSuchClass");
	EXPECT_EQ(class_tag(&missing), nullptr);
	const uint64_t id = get_id(o);
	EXPECT_EQ(from_id(id), o);
	alignas(StringName) unsigned char name_storage[sizeof(StringName)];
	EXPECT_TRUE(get_class_name(o, nullptr, name_storage));
	EXPECT_EQ(*reinterpret_cast<StringName *>(name_storage), object_name);
	reinterpret_cast<StringName *>(name_storage)->~StringName();
	EXPECT_FALSE(get_class_name(nullptr, nullptr, name_storage));
	object_destroy(o);
	EXPECT_EQ(from_id(id), nullptr);
}

// Registration through the table on behalf of a library object that was never opened.
class ZVExtensionRegistration : public ZVExtensionFixture {
protected:
	Ref<ZVExtension> library;
	Ref<ZVExtension> other;
	ZVExtensionInterfaceClassdbRegisterExtensionClass5 register5 = nullptr;
	ZVExtensionInterfaceClassdbUnregisterExtensionClass unregister = nullptr;
	static inline int created = 0;

	static ZVExtensionObjectPtr create(void *p_userdata, ZVExtensionBool) {
		created++;
		Object *o = ClassDB::instantiate_without_postinitialization("Object");
		ClassDB::set_object_extension_instance(o, *(StringName *)p_userdata, p_userdata);
		return o;
	}

	void SetUp() override {
		ZVExtensionFixture::SetUp();
		library.instantiate();
		other.instantiate();
		register5 = (ZVExtensionInterfaceClassdbRegisterExtensionClass5)ZVExtension::get_proc_address("classdb_register_extension_class5");
		unregister = (ZVExtensionInterfaceClassdbUnregisterExtensionClass)ZVExtension::get_proc_address("classdb_unregister_extension_class");
	}

	void TearDown() override {
		library.unref();
		other.unref();
		ZVExtensionFixture::TearDown();
	}

	void reg(ZVExtension *p_lib, const char *p_class, const char *p_parent, ZVExtensionClassCreationInfo5 p_info = {}) {
		StringName c(p_class);
		StringName p(p_parent);
		register5(p_lib, &c, &p, &p_info);
	}
	void unreg(ZVExtension *p_lib, const char *p_class) {
		StringName c(p_class);
		unregister(p_lib, &c);
	}
	static ZVExtensionClassCreationInfo5 exposed() {
		ZVExtensionClassCreationInfo5 info = {};
		info.is_exposed = true;
		return info;
	}
};

TEST_F(ZVExtensionRegistration, RefusedRegistrations) {
	reg(library.ptr(), "RegTaken", "Object", exposed());
	struct Case {
		const char *class_name;
		const char *parent;
		const char *message;
		const char *error;
	};
	const Case cases[] = {
		{ "1Bad", "Object", "Attempt to register extension class '1Bad', which is not a valid class identifier.", "Condition \"!String(class_name).is_valid_unicode_identifier()\" is true." },
		{ "RegTaken", "Object", "Attempt to register extension class 'RegTaken', which appears to be already registered.", "Condition \"ClassDB::class_exists(class_name)\" is true." },
		{ "RegOrphan", "NoSuchParent", "Attempt to register an extension class 'RegOrphan' using non-existing parent class 'NoSuchParent'.", "Method/function failed." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.class_name);
		ErrorCapture capture;
		reg(library.ptr(), c.class_name, c.parent, exposed());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(capture.last().error, c.error);
		EXPECT_EQ(capture.last().function, "_register_extension_class_internal");
	}
	EXPECT_FALSE(ClassDB::class_exists("1Bad"));
	EXPECT_FALSE(ClassDB::class_exists("RegOrphan"));
	EXPECT_FALSE(library->has_extension_class("RegOrphan"));
	unreg(library.ptr(), "RegTaken");
}

TEST_F(ZVExtensionRegistration, ParentLinksChildrenAndUnregistrationOrder) {
	reg(library.ptr(), "RegBase", "Object", exposed());
	reg(library.ptr(), "RegDerived", "RegBase", exposed());
	const ObjectZVExtension *base = library->get_extension_class("RegBase");
	const ObjectZVExtension *derived = library->get_extension_class("RegDerived");
	ASSERT_NE(base, nullptr);
	ASSERT_NE(derived, nullptr);
	EXPECT_EQ(base->parent, nullptr); // A built-in parent links no record.
	EXPECT_EQ(derived->parent, base);
	EXPECT_EQ(base->children.size(), 1);
	EXPECT_EQ(derived->library, library.ptr());

	{
		ErrorCapture capture;
		unreg(library.ptr(), "RegBase");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "Attempt to unregister class 'RegBase' while other extension classes inherit from it.");
		EXPECT_EQ(capture.last().error, "Condition \"ext->zvextension.children.size()\" is true.");
		EXPECT_TRUE(ClassDB::class_exists("RegBase"));
	}
	{
		// Another library's class: "Unimplemented yet", and registration goes on.
		ErrorCapture capture;
		reg(other.ptr(), "RegForeign", "RegBase", exposed());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Unimplemented yet");
		EXPECT_TRUE(ClassDB::class_exists("RegForeign"));
		EXPECT_EQ(other->get_extension_class("RegForeign")->parent, nullptr);
		unreg(other.ptr(), "RegForeign");
	}
	{
		ErrorCapture capture;
		unreg(library.ptr(), "RegNever");
		EXPECT_EQ(capture.last().message, "Attempt to unregister unexisting extension class 'RegNever'.");
		EXPECT_EQ(capture.last().error, "Condition \"!self->extension_classes.has(class_name)\" is true.");
	}
	unreg(library.ptr(), "RegDerived");
	EXPECT_EQ(base->children.size(), 0);
	unreg(library.ptr(), "RegBase");
	EXPECT_FALSE(ClassDB::class_exists("RegBase"));
	EXPECT_FALSE(ClassDB::class_exists("RegDerived"));
}

TEST_F(ZVExtensionRegistration, MembersOnlyForOwnClasses) {
	reg(library.ptr(), "RegOwned", "Object", exposed());
	const StringName cls("RegOwned");
	const StringName name("thing");
	const StringName empty;
	const String text("group");
	ZVExtensionPropertyInfo prop = {};
	prop.type = Variant::INT;
	prop.name = &name;
	prop.class_name = &empty;
	auto constant = (ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)ZVExtension::get_proc_address("classdb_register_extension_class_integer_constant");
	auto property = (ZVExtensionInterfaceClassdbRegisterExtensionClassProperty)ZVExtension::get_proc_address("classdb_register_extension_class_property");
	auto indexed = (ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyIndexed)ZVExtension::get_proc_address("classdb_register_extension_class_property_indexed");
	auto group = (ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)ZVExtension::get_proc_address("classdb_register_extension_class_property_group");
	auto subgroup = (ZVExtensionInterfaceClassdbRegisterExtensionClassPropertyGroup)ZVExtension::get_proc_address("classdb_register_extension_class_property_subgroup");
	auto signal = (ZVExtensionInterfaceClassdbRegisterExtensionClassSignal)ZVExtension::get_proc_address("classdb_register_extension_class_signal");

	ErrorCapture capture;
	constant(other.ptr(), &cls, &empty, &name, 1, false);
	property(other.ptr(), &cls, &prop, &empty, &empty);
	indexed(other.ptr(), &cls, &prop, &empty, &empty, 2);
	group(other.ptr(), &cls, &text, &text);
	subgroup(other.ptr(), &cls, &text, &text);
	signal(other.ptr(), &cls, &name, nullptr, 0);
	const std::vector<std::pair<std::string, std::string>> expected = {
		{ "_register_extension_class_integer_constant", "Attempt to register extension constant 'thing' for unexisting class 'RegOwned'." },
		{ "_register_extension_class_property_indexed", "Attempt to register extension class property 'thing' for unexisting class 'RegOwned'." },
		{ "_register_extension_class_property_indexed", "Attempt to register extension class property 'thing' for unexisting class 'RegOwned'." },
		{ "_register_extension_class_property_group", "Attempt to register extension class property group 'group' for unexisting class 'RegOwned'." },
		{ "_register_extension_class_property_subgroup", "Attempt to register extension class property subgroup 'group' for unexisting class 'RegOwned'." },
		{ "_register_extension_class_signal", "Attempt to register extension class signal 'thing' for unexisting class 'RegOwned'." },
	};
	ASSERT_EQ(capture.count(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(capture.errors[i].function, expected[i].first);
		EXPECT_EQ(capture.errors[i].message, expected[i].second);
		EXPECT_EQ(capture.errors[i].error, "Condition \"!self->extension_classes.has(class_name)\" is true.");
	}
	EXPECT_FALSE(ClassDB::has_signal("RegOwned", "thing"));
	unreg(library.ptr(), "RegOwned");
}

TEST_F(ZVExtensionRegistration, ExposureAndLegacyRecords) {
	static StringName v1_name("RegV1");
	static StringName v4_name("RegV4");
	static StringName v5_name("RegV5");
	auto register1 = (ZVExtensionInterfaceClassdbRegisterExtensionClass)ZVExtension::get_proc_address("classdb_register_extension_class");
	auto register4 = (ZVExtensionInterfaceClassdbRegisterExtensionClass4)ZVExtension::get_proc_address("classdb_register_extension_class4");
	const StringName object("Object");
	ZVExtensionClassCreationInfo v1 = {};
	v1.create_instance_func = [](void *p_userdata) { return create(p_userdata, true); };
	v1.class_userdata = &v1_name;
	register1(library.ptr(), &v1_name, &object, &v1);
	ZVExtensionClassCreationInfo4 v4 = {};
	v4.is_exposed = false;
	v4.create_instance_func = &create;
	v4.class_userdata = &v4_name;
	register4(library.ptr(), &v4_name, &object, &v4);
	ZVExtensionClassCreationInfo5 v5 = v4;
	v5.class_userdata = &v5_name;
	String empty_icon;
	v5.icon_path = &empty_icon;
	register5(library.ptr(), &v5_name, &object, &v5);

	EXPECT_TRUE(ClassDB::is_class_exposed("RegV1"));
	EXPECT_FALSE(ClassDB::is_class_exposed("RegV4"));
	EXPECT_FALSE(ClassDB::is_class_exposed("RegV5"));
	EXPECT_FALSE(library->class_icon_paths.has("RegV5"));

	created = 0;
	Object *a = ClassDB::instantiate("RegV1");
	Object *b = ClassDB::instantiate("RegV4"); // Older records stay constructible by name.
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(created, 2);
	EXPECT_EQ(a->get_class(), String("RegV1"));
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("RegV5"), nullptr);
		EXPECT_EQ(capture.last().message, "Class 'RegV5' isn't exposed.");
	}
	memdelete(a);
	memdelete(b);
	unreg(library.ptr(), "RegV1");
	unreg(library.ptr(), "RegV4");
	unreg(library.ptr(), "RegV5");
}

TEST_F(ZVExtensionRegistration, RegistryChecksOfExtensionClasses) {
	{
		ErrorCapture capture;
		ClassDB::set_object_extension_instance(nullptr, "Object", nullptr);
		EXPECT_EQ(capture.last().error, "Parameter \"p_object\" is null.");
	}
	Object *o = memnew(Object);
	{
		ErrorCapture capture;
		ClassDB::set_object_extension_instance(o, "NoSuchClass", nullptr);
		EXPECT_EQ(capture.last().message, "Cannot get class 'NoSuchClass'.");
		ClassDB::set_object_extension_instance(o, "Object", nullptr);
		EXPECT_EQ(capture.last().message, "Class 'Object' has no native extension.");
		EXPECT_EQ(capture.last().error, "Parameter \"ti->zvextension\" is null.");
		ClassDB::unregister_extension_class("NoSuchClass");
		EXPECT_EQ(capture.last().message, "Class 'NoSuchClass' does not exist.");
	}
	memdelete(o);

	// An abstract extension class under a concrete built-in gives concrete children the built-in's creator.
	ZVExtensionClassCreationInfo5 abstract = exposed();
	abstract.is_abstract = true;
	reg(library.ptr(), "RegAbstract", "Object", abstract);
	reg(library.ptr(), "RegConcrete", "RegAbstract", exposed());
	EXPECT_TRUE(ClassDB::is_abstract("RegAbstract"));
	EXPECT_FALSE(ClassDB::is_abstract("RegConcrete"));
	Object *made = ClassDB::instantiate("RegConcrete"); // No creation callback: the ancestor's creator.
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->get_class(), String("Object"));
	memdelete(made);
	unreg(library.ptr(), "RegConcrete");
	unreg(library.ptr(), "RegAbstract");
}

TEST_F(ZVExtensionFixture, StringsAndContainersThroughTheTable) {
	typedef void (*NewLen)(void *, const char *, ZVExtensionInt);
	typedef ZVExtensionInt (*NewLen2)(void *, const char *, ZVExtensionInt);
	typedef ZVExtensionInt (*ToChars)(const void *, char *, ZVExtensionInt);
	auto latin1_len = (NewLen)ZVExtension::get_proc_address("string_new_with_latin1_chars_and_len");
	auto utf8_len2 = (NewLen2)ZVExtension::get_proc_address("string_new_with_utf8_chars_and_len2");
	auto name_utf8_len = (NewLen)ZVExtension::get_proc_address("string_name_new_with_utf8_chars_and_len");
	auto to_utf8 = (ToChars)ZVExtension::get_proc_address("string_to_utf8_chars");
	auto plus_cstr = (void (*)(void *, const char *))ZVExtension::get_proc_address("string_operator_plus_eq_cstr");
	auto plus_char = (void (*)(void *, char32_t))ZVExtension::get_proc_address("string_operator_plus_eq_char");

	alignas(String) unsigned char storage[sizeof(String)];
	String *s = reinterpret_cast<String *>(storage);
	latin1_len(storage, "abc\0zzzzzz", 10); // Stops at the zero byte.
	EXPECT_EQ(*s, String("abc"));
	plus_cstr(storage, "d");
	plus_char(storage, U'\u00e9');
	EXPECT_EQ(s->length(), 5);
	char buf[16] = {};
	EXPECT_EQ(to_utf8(storage, nullptr, 0), 6); // The size alone: é takes two bytes.
	EXPECT_EQ(to_utf8(storage, buf, 2), 6);
	EXPECT_STREQ(buf, "ab");
	s->~String();

	EXPECT_EQ(utf8_len2(storage, "h\xc3\xa9llo", 6), OK);
	EXPECT_EQ(*s, String::utf8("h\xc3\xa9llo"));
	s->~String();
	ErrorCapture capture;
	EXPECT_NE(utf8_len2(storage, "\xff\xfe", 2), OK); // Invalid UTF-8 answers the decoder's error.
	s->~String();

	alignas(StringName) unsigned char name_storage[sizeof(StringName)];
	name_utf8_len(name_storage, "nameXYZ", 4);
	EXPECT_EQ(*reinterpret_cast<StringName *>(name_storage), StringName("name"));
	reinterpret_cast<StringName *>(name_storage)->~StringName();

	// A negative size reads up to the terminator; zero reads nothing.
	latin1_len(storage, "up\xe9to", -1);
	EXPECT_EQ(*s, String(U"up\u00e9to"));
	s->~String();
	EXPECT_EQ(utf8_len2(storage, "h\xc3\xa9", -1), OK);
	EXPECT_EQ(*s, String(U"h\u00e9"));
	s->~String();
	EXPECT_EQ(utf8_len2(storage, "abc", 0), OK);
	EXPECT_TRUE(s->is_empty());
	s->~String();
	name_utf8_len(name_storage, "whole", -1);
	EXPECT_EQ(*reinterpret_cast<StringName *>(name_storage), StringName("whole"));
	reinterpret_cast<StringName *>(name_storage)->~StringName();

	auto array_index = (ZVExtensionVariantPtr(*)(void *, ZVExtensionInt))ZVExtension::get_proc_address("array_operator_index");
	auto array_index_const = (ZVExtensionVariantPtr(*)(const void *, ZVExtensionInt))ZVExtension::get_proc_address("array_operator_index_const");
	Array a;
	a.push_back(1);
	a.push_back(2);
	struct IndexCase {
		ZVExtensionInt index;
		bool valid;
	};
	const IndexCase cases[] = { { -1, false }, { 0, true }, { 1, true }, { 2, false }, { INT64_MAX, false } };
	for (const IndexCase &c : cases) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(array_index(&a, c.index) != nullptr, c.valid);
		EXPECT_EQ(array_index_const(&a, c.index) != nullptr, c.valid);
	}
	*reinterpret_cast<Variant *>(array_index(&a, 1)) = 5;
	EXPECT_EQ(a[1], Variant(5));

	auto dict_index = (ZVExtensionVariantPtr(*)(void *, const void *))ZVExtension::get_proc_address("dictionary_operator_index");
	auto dict_index_const = (ZVExtensionVariantPtr(*)(const void *, const void *))ZVExtension::get_proc_address("dictionary_operator_index_const");
	Dictionary d;
	const Variant key = "k";
	EXPECT_EQ(dict_index_const(&d, &key), nullptr);
	*reinterpret_cast<Variant *>(dict_index(&d, &key)) = 3; // Inserts the missing key.
	EXPECT_EQ(d[key], Variant(3));
	EXPECT_EQ(*reinterpret_cast<Variant *>(dict_index_const(&d, &key)), Variant(3));
}
