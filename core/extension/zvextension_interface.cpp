#include "core/extension/zvextension.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/version.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstring>

// Interface functions of the version, memory, printing and engine-service families.

static void zvextension_get_zalvo_version(ZVExtensionZalvoVersion *r_version) {
	ERR_FAIL_NULL(r_version);
	r_version->major = 4;
	r_version->minor = 5;
	r_version->patch = 1;
	r_version->string = ZALVO_VERSION_NAME " v" ZALVO_VERSION_FULL_BUILD;
}

static void zvextension_get_zalvo_version2(ZVExtensionZalvoVersion2 *r_version) {
	ERR_FAIL_NULL(r_version);
	r_version->major = 4;
	r_version->minor = 5;
	r_version->patch = 1;
	r_version->hex = 0x040501;
	r_version->status = ZALVO_VERSION_STATUS;
	r_version->build = ZALVO_VERSION_BUILD;
	// An unknown revision still answers 40 hexadecimal digits.
	static const char *hash = sizeof(ZALVO_VERSION_HASH) == 41 ? ZALVO_VERSION_HASH : "0000000000000000000000000000000000000000";
	r_version->hash = hash;
	r_version->timestamp = ZALVO_VERSION_TIMESTAMP;
	r_version->string = ZALVO_VERSION_NAME " v" ZALVO_VERSION_FULL_BUILD;
}

static void *zvextension_mem_alloc(size_t p_size) {
	return Memory::alloc_static(p_size);
}

static void *zvextension_mem_realloc(void *p_mem, size_t p_size) {
	return Memory::realloc_static(p_mem, p_size);
}

static void zvextension_mem_free(void *p_mem) {
	Memory::free_static(p_mem);
}

static void zvextension_print_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_editor_notify, ERR_HANDLER_ERROR);
}
static void zvextension_print_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_ERROR);
}
static void zvextension_print_warning(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_editor_notify, ERR_HANDLER_WARNING);
}
static void zvextension_print_warning_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_WARNING);
}
static void zvextension_print_script_error(const char *p_description, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_editor_notify, ERR_HANDLER_SCRIPT);
}
static void zvextension_print_script_error_with_message(const char *p_description, const char *p_message, const char *p_function, const char *p_file, int32_t p_line, ZVExtensionBool p_editor_notify) {
	_report_error(p_function, p_file, p_line, p_description, p_message, p_editor_notify, ERR_HANDLER_SCRIPT);
}

static uint64_t zvextension_get_native_struct_size(ZVExtensionConstStringNamePtr p_name) {
	ERR_FAIL_NULL_V(p_name, 0);
	return ClassDB::get_native_struct_size(*reinterpret_cast<const StringName *>(p_name));
}

// The run-time has no editor: these accept their arguments and do nothing.
static void zvextension_editor_add_plugin(ZVExtensionConstStringNamePtr) {}
static void zvextension_editor_remove_plugin(ZVExtensionConstStringNamePtr) {}
static void zvextension_editor_help_load_xml_from_utf8_chars(const char *) {}
static void zvextension_editor_help_load_xml_from_utf8_chars_and_len(const char *, ZVExtensionInt) {}
static void zvextension_editor_register_get_classes_used_callback(ZVExtensionPtr, void *) {}

static String _latin1(const char *p_contents) {
	String s;
	if (p_contents) {
		s.append_latin1(p_contents);
	}
	return s;
}

static void zvextension_string_name_new_with_latin1_chars(void *r_dest, const char *p_contents, ZVExtensionBool p_is_static) {
	(void)p_is_static;
	memnew_placement(r_dest, StringName(_latin1(p_contents)));
}

static void zvextension_string_name_new_with_utf8_chars(void *r_dest, const char *p_contents) {
	memnew_placement(r_dest, StringName(p_contents ? String::utf8(p_contents) : String()));
}

static void zvextension_string_new_with_latin1_chars(void *r_dest, const char *p_contents) {
	memnew_placement(r_dest, String(_latin1(p_contents)));
}

static void zvextension_string_new_with_utf8_chars(void *r_dest, const char *p_contents) {
	memnew_placement(r_dest, String(p_contents ? String::utf8(p_contents) : String()));
}


/* Values */

static void zvextension_variant_new_copy(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionConstVariantPtr p_src) {
	memnew_placement(r_dest, Variant(*reinterpret_cast<const Variant *>(p_src)));
}

static void zvextension_variant_new_nil(ZVExtensionUninitializedVariantPtr r_dest) {
	memnew_placement(r_dest, Variant);
}

static void zvextension_variant_destroy(ZVExtensionVariantPtr p_self) {
	reinterpret_cast<Variant *>(p_self)->~Variant();
}

static ZVExtensionVariantType zvextension_variant_get_type(ZVExtensionConstVariantPtr p_self) {
	return (ZVExtensionVariantType)reinterpret_cast<const Variant *>(p_self)->get_type();
}

static ZVExtensionBool zvextension_variant_booleanize(ZVExtensionConstVariantPtr p_self) {
	return reinterpret_cast<const Variant *>(p_self)->booleanize();
}

static ZVExtensionPtrDestructor zvextension_variant_get_ptr_destructor(ZVExtensionVariantType p_type) {
	ERR_FAIL_INDEX_V(int(p_type), int(Variant::VARIANT_MAX), nullptr);
	return (ZVExtensionPtrDestructor)Variant::get_ptr_destructor(Variant::Type(p_type));
}


/* Strings */

static void zvextension_string_new_with_latin1_chars_and_len(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String s;
	for (ZVExtensionInt i = 0; p_contents && i < p_size && p_contents[i] != 0; i++) {
		s += char32_t(uint8_t(p_contents[i]));
	}
	memnew_placement(r_dest, String(s));
}

static ZVExtensionInt zvextension_string_new_with_utf8_chars_and_len2(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	if (p_contents == nullptr || p_size <= 0) {
		return OK;
	}
	return (ZVExtensionInt)dest->append_utf8(p_contents, (int)MIN(p_size, (ZVExtensionInt)INT32_MAX));
}

static void zvextension_string_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	zvextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, p_size);
}

static void zvextension_string_name_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String s;
	if (p_contents && p_size > 0) {
		s.append_utf8(p_contents, (int)MIN(p_size, (ZVExtensionInt)INT32_MAX));
	}
	memnew_placement(r_dest, StringName(s));
}

// Copies at most the maximum count, answers the full length.
static ZVExtensionInt zvextension_string_to_utf8_chars(ZVExtensionConstStringPtr p_self, char *r_text, ZVExtensionInt p_max_write_length) {
	const CharString cs = reinterpret_cast<const String *>(p_self)->utf8();
	const ZVExtensionInt len = cs.length();
	if (r_text && p_max_write_length > 0) {
		memcpy(r_text, cs.get_data(), MIN(len, p_max_write_length));
	}
	return len;
}

static ZVExtensionInt zvextension_string_to_latin1_chars(ZVExtensionConstStringPtr p_self, char *r_text, ZVExtensionInt p_max_write_length) {
	const CharString cs = reinterpret_cast<const String *>(p_self)->latin1();
	const ZVExtensionInt len = cs.length();
	if (r_text && p_max_write_length > 0) {
		memcpy(r_text, cs.get_data(), MIN(len, p_max_write_length));
	}
	return len;
}

static void zvextension_string_operator_plus_eq_string(ZVExtensionStringPtr p_self, ZVExtensionConstStringPtr p_b) {
	*reinterpret_cast<String *>(p_self) += *reinterpret_cast<const String *>(p_b);
}

static void zvextension_string_operator_plus_eq_char(ZVExtensionStringPtr p_self, char32_t p_ch) {
	*reinterpret_cast<String *>(p_self) += p_ch;
}

static void zvextension_string_operator_plus_eq_cstr(ZVExtensionStringPtr p_self, const char *p_b) {
	*reinterpret_cast<String *>(p_self) += _latin1(p_b);
}

/* Arrays and dictionaries */

static ZVExtensionVariantPtr zvextension_array_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {
	Array *self = reinterpret_cast<Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &(*self)[(int)p_index];
}

static ZVExtensionVariantPtr zvextension_array_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) {
	const Array *self = reinterpret_cast<const Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return (ZVExtensionVariantPtr) & (*self)[(int)p_index];
}

static ZVExtensionVariantPtr zvextension_dictionary_operator_index(ZVExtensionTypePtr p_self, ZVExtensionConstVariantPtr p_key) {
	Dictionary *self = reinterpret_cast<Dictionary *>(p_self);
	return &(*self)[*reinterpret_cast<const Variant *>(p_key)];
}

static ZVExtensionVariantPtr zvextension_dictionary_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionConstVariantPtr p_key) {
	const Dictionary *self = reinterpret_cast<const Dictionary *>(p_self);
	return (ZVExtensionVariantPtr)self->getptr(*reinterpret_cast<const Variant *>(p_key));
}

/* Objects */

static void zvextension_object_destroy(ZVExtensionObjectPtr p_o) {
	memdelete((Object *)p_o);
}

static void zvextension_object_set_instance(ZVExtensionObjectPtr p_object, ZVExtensionConstStringNamePtr p_classname, ZVExtensionClassInstancePtr p_instance) {
	ERR_FAIL_NULL(p_classname);
	ClassDB::set_object_extension_instance((Object *)p_object, *reinterpret_cast<const StringName *>(p_classname), p_instance);
}

static ZVExtensionBool zvextension_object_get_class_name(ZVExtensionConstObjectPtr p_object, ZVExtensionPtr p_library, ZVExtensionUninitializedStringNamePtr r_class_name) {
	if (p_object == nullptr) {
		return false;
	}
	const Object *o = (const Object *)p_object;
	memnew_placement(r_class_name, StringName(o->get_exposed_class_name(p_library)));
	return true;
}

static ZVExtensionObjectPtr zvextension_object_cast_to(ZVExtensionConstObjectPtr p_object, void *p_class_tag) {
	if (p_object == nullptr) {
		return nullptr;
	}
	Object *o = (Object *)p_object;
	return o->is_class_ptr(p_class_tag) ? (ZVExtensionObjectPtr)o : nullptr;
}

static ZVExtensionObjectPtr zvextension_object_get_instance_from_id(uint64_t p_instance_id) {
	return (ZVExtensionObjectPtr)ObjectDB::get_instance(ObjectID(p_instance_id));
}

static uint64_t zvextension_object_get_instance_id(ZVExtensionConstObjectPtr p_object) {
	ERR_FAIL_NULL_V(p_object, 0);
	return (uint64_t)((const Object *)p_object)->get_instance_id();
}

static ZVExtensionObjectPtr zvextension_classdb_construct_object(ZVExtensionConstStringNamePtr p_classname) {
	return (ZVExtensionObjectPtr)ClassDB::instantiate_real_class(*reinterpret_cast<const StringName *>(p_classname));
}

static ZVExtensionObjectPtr zvextension_classdb_construct_object2(ZVExtensionConstStringNamePtr p_classname) {
	return (ZVExtensionObjectPtr)ClassDB::instantiate_without_postinitialization(*reinterpret_cast<const StringName *>(p_classname));
}

static void *zvextension_classdb_get_class_tag(ZVExtensionConstStringNamePtr p_classname) {
	return ClassDB::get_class_tag(*reinterpret_cast<const StringName *>(p_classname));
}

#define REGISTER_INTERFACE_FUNC(m_name) ZVExtension::register_interface_function(#m_name, (ZVExtensionInterfaceFunctionPtr)&zvextension_##m_name)

void zvextension_setup_interface() {
	REGISTER_INTERFACE_FUNC(get_zalvo_version);
	REGISTER_INTERFACE_FUNC(get_zalvo_version2);
	REGISTER_INTERFACE_FUNC(mem_alloc);
	REGISTER_INTERFACE_FUNC(mem_realloc);
	REGISTER_INTERFACE_FUNC(mem_free);
	REGISTER_INTERFACE_FUNC(print_error);
	REGISTER_INTERFACE_FUNC(print_error_with_message);
	REGISTER_INTERFACE_FUNC(print_warning);
	REGISTER_INTERFACE_FUNC(print_warning_with_message);
	REGISTER_INTERFACE_FUNC(print_script_error);
	REGISTER_INTERFACE_FUNC(print_script_error_with_message);
	REGISTER_INTERFACE_FUNC(get_native_struct_size);
	REGISTER_INTERFACE_FUNC(editor_add_plugin);
	REGISTER_INTERFACE_FUNC(editor_remove_plugin);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars);
	REGISTER_INTERFACE_FUNC(editor_help_load_xml_from_utf8_chars_and_len);
	REGISTER_INTERFACE_FUNC(editor_register_get_classes_used_callback);
	REGISTER_INTERFACE_FUNC(string_name_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars);
	REGISTER_INTERFACE_FUNC(variant_new_copy);
	REGISTER_INTERFACE_FUNC(variant_new_nil);
	REGISTER_INTERFACE_FUNC(variant_destroy);
	REGISTER_INTERFACE_FUNC(variant_get_type);
	REGISTER_INTERFACE_FUNC(variant_booleanize);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_destructor);
	REGISTER_INTERFACE_FUNC(object_destroy);
	REGISTER_INTERFACE_FUNC(object_set_instance);
	REGISTER_INTERFACE_FUNC(object_get_class_name);
	REGISTER_INTERFACE_FUNC(object_cast_to);
	REGISTER_INTERFACE_FUNC(object_get_instance_from_id);
	REGISTER_INTERFACE_FUNC(object_get_instance_id);
	REGISTER_INTERFACE_FUNC(classdb_construct_object);
	REGISTER_INTERFACE_FUNC(classdb_construct_object2);
	REGISTER_INTERFACE_FUNC(classdb_get_class_tag);
	REGISTER_INTERFACE_FUNC(string_new_with_latin1_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_new_with_utf8_chars_and_len2);
	REGISTER_INTERFACE_FUNC(string_name_new_with_utf8_chars_and_len);
	REGISTER_INTERFACE_FUNC(string_to_utf8_chars);
	REGISTER_INTERFACE_FUNC(string_to_latin1_chars);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_string);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_char);
	REGISTER_INTERFACE_FUNC(string_operator_plus_eq_cstr);
	REGISTER_INTERFACE_FUNC(array_operator_index);
	REGISTER_INTERFACE_FUNC(array_operator_index_const);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index);
	REGISTER_INTERFACE_FUNC(dictionary_operator_index_const);
}
