#include "core/extension/zvextension.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"
#include "core/version.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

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
	// A static name is never released, so a library may keep it for its whole life.
	memnew_placement(r_dest, StringName(_latin1(p_contents), p_is_static != 0));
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
	// A negative size reads up to the terminator.
	for (ZVExtensionInt i = 0; p_contents && (p_size < 0 || i < p_size) && p_contents[i] != 0; i++) {
		s += char32_t(uint8_t(p_contents[i]));
	}
	memnew_placement(r_dest, String(s));
}

static ZVExtensionInt zvextension_string_new_with_utf8_chars_and_len2(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String *dest = memnew_placement(r_dest, String);
	if (p_contents == nullptr || p_size == 0) {
		return OK;
	}
	// A negative size reads up to the terminator.
	return (ZVExtensionInt)dest->append_utf8(p_contents, p_size < 0 ? -1 : (int)MIN(p_size, (ZVExtensionInt)INT32_MAX));
}

static void zvextension_string_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	zvextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, p_size);
}

static void zvextension_string_name_new_with_utf8_chars_and_len(void *r_dest, const char *p_contents, ZVExtensionInt p_size) {
	String s;
	if (p_contents && p_size != 0) {
		s.append_utf8(p_contents, p_size < 0 ? -1 : (int)MIN(p_size, (ZVExtensionInt)INT32_MAX));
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

/* Variant operations */

static void zvextension_copy_call_error(const Callable::CallError &p_error, ZVExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = (int32_t)p_error.error;
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

static void zvextension_variant_call(ZVExtensionVariantPtr p_self, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	Variant *self = reinterpret_cast<Variant *>(p_self);
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	self->callp(*reinterpret_cast<const StringName *>(p_method), reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), (int32_t)p_argument_count, *ret, error);
	zvextension_copy_call_error(error, r_error);
}

static void zvextension_variant_call_static(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_method, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_argument_count, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionCallError *r_error) {
	Variant *ret = memnew_placement(r_return, Variant);
	Callable::CallError error;
	Variant::call_static(Variant::Type(p_type), *reinterpret_cast<const StringName *>(p_method), reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), (int32_t)p_argument_count, *ret, error);
	zvextension_copy_call_error(error, r_error);
}

static void zvextension_variant_evaluate(int32_t p_op, ZVExtensionConstVariantPtr p_a, ZVExtensionConstVariantPtr p_b, ZVExtensionUninitializedVariantPtr r_return, ZVExtensionBool *r_valid) {
	Variant *ret = memnew_placement(r_return, Variant);
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_op), *reinterpret_cast<const Variant *>(p_a), *reinterpret_cast<const Variant *>(p_b), *ret, valid);
	*r_valid = valid;
}

static void zvextension_variant_set(ZVExtensionVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	bool valid = false;
	reinterpret_cast<Variant *>(p_self)->set(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value), &valid);
	*r_valid = valid;
}

static void zvextension_variant_set_named(ZVExtensionVariantPtr p_self, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	bool valid = false;
	reinterpret_cast<Variant *>(p_self)->set_named(*reinterpret_cast<const StringName *>(p_name), *reinterpret_cast<const Variant *>(p_value), valid);
	*r_valid = valid;
}

static void zvextension_variant_set_keyed(ZVExtensionVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid) {
	bool valid = false;
	reinterpret_cast<Variant *>(p_self)->set_keyed(*reinterpret_cast<const Variant *>(p_key), *reinterpret_cast<const Variant *>(p_value), valid);
	*r_valid = valid;
}

static void zvextension_variant_set_indexed(ZVExtensionVariantPtr p_self, ZVExtensionInt p_index, ZVExtensionConstVariantPtr p_value, ZVExtensionBool *r_valid, ZVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	reinterpret_cast<Variant *>(p_self)->set_indexed(p_index, *reinterpret_cast<const Variant *>(p_value), valid, oob);
	*r_valid = valid;
	*r_oob = oob;
}

static void zvextension_variant_get(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->get(*reinterpret_cast<const Variant *>(p_key), &valid)));
	*r_valid = valid;
}

static void zvextension_variant_get_named(ZVExtensionConstVariantPtr p_self, ZVExtensionConstStringNamePtr p_name, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->get_named(*reinterpret_cast<const StringName *>(p_name), valid)));
	*r_valid = valid;
}

static void zvextension_variant_get_keyed(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->get_keyed(*reinterpret_cast<const Variant *>(p_key), valid)));
	*r_valid = valid;
}

static void zvextension_variant_get_indexed(ZVExtensionConstVariantPtr p_self, ZVExtensionInt p_index, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid, ZVExtensionBool *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->get_indexed(p_index, valid, oob)));
	*r_valid = valid;
	*r_oob = oob;
}

static ZVExtensionBool zvextension_variant_iter_init(ZVExtensionConstVariantPtr p_self, ZVExtensionUninitializedVariantPtr r_iter, ZVExtensionBool *r_valid) {
	Variant *iter = memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool more = reinterpret_cast<const Variant *>(p_self)->iter_init(*iter, valid);
	*r_valid = valid;
	return more;
}

static ZVExtensionBool zvextension_variant_iter_next(ZVExtensionConstVariantPtr p_self, ZVExtensionVariantPtr r_iter, ZVExtensionBool *r_valid) {
	bool valid = false;
	const bool more = reinterpret_cast<const Variant *>(p_self)->iter_next(*reinterpret_cast<Variant *>(r_iter), valid);
	*r_valid = valid;
	return more;
}

static void zvextension_variant_iter_get(ZVExtensionConstVariantPtr p_self, ZVExtensionVariantPtr r_iter, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->iter_get(*reinterpret_cast<Variant *>(r_iter), valid)));
	*r_valid = valid;
}

static ZVExtensionInt zvextension_variant_hash(ZVExtensionConstVariantPtr p_self) {
	return (ZVExtensionInt)reinterpret_cast<const Variant *>(p_self)->hash();
}

static ZVExtensionInt zvextension_variant_recursive_hash(ZVExtensionConstVariantPtr p_self, ZVExtensionInt p_recursion_count) {
	return (ZVExtensionInt)reinterpret_cast<const Variant *>(p_self)->recursive_hash((int)p_recursion_count);
}

static ZVExtensionBool zvextension_variant_hash_compare(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_other) {
	return reinterpret_cast<const Variant *>(p_self)->hash_compare(*reinterpret_cast<const Variant *>(p_other), 0, true);
}

static void zvextension_variant_duplicate(ZVExtensionConstVariantPtr p_self, ZVExtensionUninitializedVariantPtr r_ret, ZVExtensionBool p_deep) {
	memnew_placement(r_ret, Variant(reinterpret_cast<const Variant *>(p_self)->duplicate(p_deep)));
}

static void zvextension_variant_stringify(ZVExtensionConstVariantPtr p_self, ZVExtensionUninitializedStringPtr r_ret) {
	memnew_placement(r_ret, String(reinterpret_cast<const Variant *>(p_self)->stringify()));
}

static ZVExtensionBool zvextension_variant_has_method(ZVExtensionConstVariantPtr p_self, ZVExtensionConstStringNamePtr p_method) {
	return reinterpret_cast<const Variant *>(p_self)->has_method(*reinterpret_cast<const StringName *>(p_method));
}

static ZVExtensionBool zvextension_variant_has_member(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	return Variant::has_member(Variant::Type(p_type), *reinterpret_cast<const StringName *>(p_member));
}

static ZVExtensionBool zvextension_variant_has_key(ZVExtensionConstVariantPtr p_self, ZVExtensionConstVariantPtr p_key, ZVExtensionBool *r_valid) {
	bool valid = false;
	const bool has = reinterpret_cast<const Variant *>(p_self)->has_key(*reinterpret_cast<const Variant *>(p_key), valid);
	*r_valid = valid;
	return has;
}

static uint64_t zvextension_variant_get_object_instance_id(ZVExtensionConstVariantPtr p_self) {
	const Variant *self = reinterpret_cast<const Variant *>(p_self);
	if (self->get_type() != Variant::OBJECT) {
		return 0;
	}
	return (uint64_t)VariantInternal::get_object_id(self);
}

static void zvextension_variant_get_type_name(ZVExtensionVariantType p_type, ZVExtensionUninitializedStringPtr r_name) {
	memnew_placement(r_name, String(Variant::get_type_name(Variant::Type(p_type))));
}

static ZVExtensionBool zvextension_variant_can_convert(ZVExtensionVariantType p_from, ZVExtensionVariantType p_to) {
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to));
}

static ZVExtensionBool zvextension_variant_can_convert_strict(ZVExtensionVariantType p_from, ZVExtensionVariantType p_to) {
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to));
}

static void zvextension_variant_construct(ZVExtensionVariantType p_type, ZVExtensionUninitializedVariantPtr r_base, const ZVExtensionConstVariantPtr *p_args, int32_t p_argument_count, ZVExtensionCallError *r_error) {
	Variant *base = memnew_placement(r_base, Variant);
	Callable::CallError error;
	Variant::construct(Variant::Type(p_type), *base, reinterpret_cast<const Variant **>(const_cast<ZVExtensionConstVariantPtr *>(p_args)), p_argument_count, error);
	zvextension_copy_call_error(error, r_error);
}

static void zvextension_variant_get_constant_value(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_constant, ZVExtensionUninitializedVariantPtr r_ret) {
	memnew_placement(r_ret, Variant(Variant::get_constant_value(Variant::Type(p_type), *reinterpret_cast<const StringName *>(p_constant))));
}

// Direct conversions between a Variant and a value of one known type.
typedef void (*ZVExtensionVariantFromTypeConstructorFunc)(ZVExtensionUninitializedVariantPtr, ZVExtensionTypePtr);
typedef void (*ZVExtensionTypeFromVariantConstructorFunc)(void *, ZVExtensionVariantPtr);
typedef void *(*ZVExtensionVariantGetInternalPtrFunc)(ZVExtensionVariantPtr);

template <typename T>
struct ZVExtensionTypeConversion {
	static void from_type(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionTypePtr p_value) {
		memnew_placement(r_dest, Variant(*reinterpret_cast<const T *>(p_value)));
	}
	static void to_type(void * r_dest, ZVExtensionVariantPtr p_variant) {
		memnew_placement(r_dest, T(reinterpret_cast<const Variant *>(p_variant)->operator T()));
	}
};

// Objects cross the boundary as a pointer to an Object pointer.
template <>
struct ZVExtensionTypeConversion<Object *> {
	static void from_type(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionTypePtr p_value) {
		memnew_placement(r_dest, Variant(*reinterpret_cast<Object *const *>(p_value)));
	}
	static void to_type(void * r_dest, ZVExtensionVariantPtr p_variant) {
		*reinterpret_cast<Object **>(r_dest) = reinterpret_cast<const Variant *>(p_variant)->operator Object *();
	}
};

#define ZVEXT_CONVERSION_TYPES(m)                         \
	m(BOOL, bool, get_bool)                               \
	m(INT, int64_t, get_int)                              \
	m(FLOAT, double, get_float)                           \
	m(STRING, String, get_string)                         \
	m(VECTOR2, Vector2, get_vector2)                      \
	m(VECTOR2I, Vector2i, get_vector2i)                   \
	m(RECT2, Rect2, get_rect2)                            \
	m(RECT2I, Rect2i, get_rect2i)                         \
	m(VECTOR3, Vector3, get_vector3)                      \
	m(VECTOR3I, Vector3i, get_vector3i)                   \
	m(TRANSFORM2D, Transform2D, get_transform2d)          \
	m(VECTOR4, Vector4, get_vector4)                      \
	m(VECTOR4I, Vector4i, get_vector4i)                   \
	m(PLANE, Plane, get_plane)                            \
	m(QUATERNION, Quaternion, get_quaternion)             \
	m(AABB, ::AABB, get_aabb)                             \
	m(BASIS, Basis, get_basis)                            \
	m(TRANSFORM3D, Transform3D, get_transform)            \
	m(PROJECTION, Projection, get_projection)             \
	m(COLOR, Color, get_color)                            \
	m(STRING_NAME, StringName, get_string_name)           \
	m(NODE_PATH, NodePath, get_node_path)                 \
	m(RID, ::RID, get_rid)                                \
	m(OBJECT, Object *, get_object)                       \
	m(CALLABLE, Callable, get_callable)                   \
	m(SIGNAL, Signal, get_signal)                         \
	m(DICTIONARY, Dictionary, get_dictionary)             \
	m(ARRAY, Array, get_array)                            \
	m(PACKED_BYTE_ARRAY, PackedByteArray, get_byte_array) \
	m(PACKED_INT32_ARRAY, PackedInt32Array, get_int32_array)       \
	m(PACKED_INT64_ARRAY, PackedInt64Array, get_int64_array)       \
	m(PACKED_FLOAT32_ARRAY, PackedFloat32Array, get_float32_array) \
	m(PACKED_FLOAT64_ARRAY, PackedFloat64Array, get_float64_array) \
	m(PACKED_STRING_ARRAY, PackedStringArray, get_string_array)    \
	m(PACKED_VECTOR2_ARRAY, PackedVector2Array, get_vector2_array) \
	m(PACKED_VECTOR3_ARRAY, PackedVector3Array, get_vector3_array) \
	m(PACKED_COLOR_ARRAY, PackedColorArray, get_color_array)       \
	m(PACKED_VECTOR4_ARRAY, PackedVector4Array, get_vector4_array)

struct ZVExtensionConversionTables {
	ZVExtensionVariantFromTypeConstructorFunc from_type[Variant::VARIANT_MAX] = {};
	ZVExtensionTypeFromVariantConstructorFunc to_type[Variant::VARIANT_MAX] = {};
	ZVExtensionVariantGetInternalPtrFunc internal[Variant::VARIANT_MAX] = {};

	ZVExtensionConversionTables() {
#define ZVEXT_FILL(m_type, m_ctype, m_getter)                                                                    \
	from_type[Variant::m_type] = &ZVExtensionTypeConversion<m_ctype>::from_type;                                 \
	to_type[Variant::m_type] = &ZVExtensionTypeConversion<m_ctype>::to_type;                                     \
	internal[Variant::m_type] = [](ZVExtensionVariantPtr p_variant) -> void * {                                  \
		return (void *)VariantInternal::m_getter(reinterpret_cast<Variant *>(p_variant));                        \
	};
		ZVEXT_CONVERSION_TYPES(ZVEXT_FILL)
#undef ZVEXT_FILL
	}
};

static const ZVExtensionConversionTables &zvextension_conversion_tables() {
	static const ZVExtensionConversionTables tables;
	return tables;
}

static ZVExtensionVariantFromTypeConstructorFunc zvextension_get_variant_from_type_constructor(ZVExtensionVariantType p_type) {
	if (p_type <= 0 || p_type >= Variant::VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return zvextension_conversion_tables().from_type[p_type];
}

static ZVExtensionTypeFromVariantConstructorFunc zvextension_get_variant_to_type_constructor(ZVExtensionVariantType p_type) {
	if (p_type <= 0 || p_type >= Variant::VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant conversion function with invalid type");
	}
	return zvextension_conversion_tables().to_type[p_type];
}

static ZVExtensionVariantGetInternalPtrFunc zvextension_variant_get_ptr_internal_getter(ZVExtensionVariantType p_type) {
	if (p_type <= 0 || p_type >= Variant::VARIANT_MAX) {
		ERR_FAIL_V_MSG(nullptr, "Getting Variant get internal pointer function with invalid type.");
	}
	return zvextension_conversion_tables().internal[p_type];
}

static Variant::PtrOperatorEvaluator zvextension_variant_get_ptr_operator_evaluator(int32_t p_operator, ZVExtensionVariantType p_type_a, ZVExtensionVariantType p_type_b) {
	return Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b));
}

static Variant::PTRBuiltInMethod zvextension_variant_get_ptr_builtin_method(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_method, ZVExtensionInt p_hash) {
	const StringName &method = *reinterpret_cast<const StringName *>(p_method);
	const uint32_t hash = Variant::get_builtin_method_hash(Variant::Type(p_type), method);
	if ((uint64_t)hash != (uint64_t)p_hash) {
		// A library built against another signature must not get the function; say so once.
		ERR_PRINT_ONCE("Error getting method " + String(method) + ", hash mismatch.");
		return nullptr;
	}
	return Variant::get_ptr_builtin_method(Variant::Type(p_type), method);
}

static Variant::PTRConstructor zvextension_variant_get_ptr_constructor(ZVExtensionVariantType p_type, int32_t p_constructor) {
	return Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor);
}

static Variant::PTRSetter zvextension_variant_get_ptr_setter(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	return Variant::get_member_ptr_setter(Variant::Type(p_type), *reinterpret_cast<const StringName *>(p_member));
}

static Variant::PTRGetter zvextension_variant_get_ptr_getter(ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_member) {
	return Variant::get_member_ptr_getter(Variant::Type(p_type), *reinterpret_cast<const StringName *>(p_member));
}

static Variant::PTRIndexedSetter zvextension_variant_get_ptr_indexed_setter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_indexed_setter(Variant::Type(p_type));
}

static Variant::PTRIndexedGetter zvextension_variant_get_ptr_indexed_getter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_indexed_getter(Variant::Type(p_type));
}

static Variant::PTRKeyedSetter zvextension_variant_get_ptr_keyed_setter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_setter(Variant::Type(p_type));
}

static Variant::PTRKeyedGetter zvextension_variant_get_ptr_keyed_getter(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_getter(Variant::Type(p_type));
}

static Variant::PTRKeyedChecker zvextension_variant_get_ptr_keyed_checker(ZVExtensionVariantType p_type) {
	return Variant::get_member_ptr_keyed_checker(Variant::Type(p_type));
}

static Variant::PTRUtilityFunction zvextension_variant_get_ptr_utility_function(ZVExtensionConstStringNamePtr p_function, ZVExtensionInt p_hash) {
	const StringName &function = *reinterpret_cast<const StringName *>(p_function);
	const uint32_t hash = Variant::get_utility_function_hash(function);
	if ((uint64_t)hash != (uint64_t)p_hash) {
		ERR_PRINT_ONCE("Error getting utility function " + String(function) + ", hash mismatch.");
		return nullptr;
	}
	return Variant::get_ptr_utility_function(function);
}

/* Packed arrays */

// Null for any index outside the elements; the writable form makes the storage unique first.
template <typename T>
static void *zvextension_packed_index(void *p_self, ZVExtensionInt p_index) {
	Vector<T> *self = reinterpret_cast<Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= (ZVExtensionInt)self->size()) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

template <typename T>
static void *zvextension_packed_index_const(const void *p_self, ZVExtensionInt p_index) {
	const Vector<T> *self = reinterpret_cast<const Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= (ZVExtensionInt)self->size()) {
		return nullptr;
	}
	return (void *)(self->ptr() + p_index);
}

#define ZVEXT_PACKED_INDEX(m_family, m_type)                                                                    \
	static void *zvextension_##m_family##_operator_index(ZVExtensionTypePtr p_self, ZVExtensionInt p_index) {   \
		return zvextension_packed_index<m_type>(p_self, p_index);                                              \
	}                                                                                                          \
	static void *zvextension_##m_family##_operator_index_const(ZVExtensionConstTypePtr p_self, ZVExtensionInt p_index) { \
		return zvextension_packed_index_const<m_type>(p_self, p_index);                                        \
	}

ZVEXT_PACKED_INDEX(packed_byte_array, uint8_t)
ZVEXT_PACKED_INDEX(packed_int32_array, int32_t)
ZVEXT_PACKED_INDEX(packed_int64_array, int64_t)
ZVEXT_PACKED_INDEX(packed_float32_array, float)
ZVEXT_PACKED_INDEX(packed_float64_array, double)
ZVEXT_PACKED_INDEX(packed_string_array, String)
ZVEXT_PACKED_INDEX(packed_vector2_array, Vector2)
ZVEXT_PACKED_INDEX(packed_vector3_array, Vector3)
ZVEXT_PACKED_INDEX(packed_color_array, Color)
ZVEXT_PACKED_INDEX(packed_vector4_array, Vector4)

#undef ZVEXT_PACKED_INDEX

static void zvextension_array_ref(ZVExtensionTypePtr p_self, ZVExtensionConstTypePtr p_from) {
	// Assignment shares the other array's storage.
	*reinterpret_cast<Array *>(p_self) = *reinterpret_cast<const Array *>(p_from);
}

static void zvextension_array_set_typed(ZVExtensionTypePtr p_self, ZVExtensionVariantType p_type, ZVExtensionConstStringNamePtr p_class_name, ZVExtensionConstVariantPtr p_script) {
	reinterpret_cast<Array *>(p_self)->set_typed((uint32_t)p_type, *reinterpret_cast<const StringName *>(p_class_name), *reinterpret_cast<const Variant *>(p_script));
}

static void zvextension_dictionary_set_typed(ZVExtensionTypePtr p_self, ZVExtensionVariantType p_key_type, ZVExtensionConstStringNamePtr p_key_class_name, ZVExtensionConstVariantPtr p_key_script, ZVExtensionVariantType p_value_type, ZVExtensionConstStringNamePtr p_value_class_name, ZVExtensionConstVariantPtr p_value_script) {
	reinterpret_cast<Dictionary *>(p_self)->set_typed((uint32_t)p_key_type, *reinterpret_cast<const StringName *>(p_key_class_name), *reinterpret_cast<const Variant *>(p_key_script),
			(uint32_t)p_value_type, *reinterpret_cast<const StringName *>(p_value_class_name), *reinterpret_cast<const Variant *>(p_value_script));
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
	REGISTER_INTERFACE_FUNC(variant_call);
	REGISTER_INTERFACE_FUNC(variant_call_static);
	REGISTER_INTERFACE_FUNC(variant_evaluate);
	REGISTER_INTERFACE_FUNC(variant_set);
	REGISTER_INTERFACE_FUNC(variant_set_named);
	REGISTER_INTERFACE_FUNC(variant_set_keyed);
	REGISTER_INTERFACE_FUNC(variant_set_indexed);
	REGISTER_INTERFACE_FUNC(variant_get);
	REGISTER_INTERFACE_FUNC(variant_get_named);
	REGISTER_INTERFACE_FUNC(variant_get_keyed);
	REGISTER_INTERFACE_FUNC(variant_get_indexed);
	REGISTER_INTERFACE_FUNC(variant_iter_init);
	REGISTER_INTERFACE_FUNC(variant_iter_next);
	REGISTER_INTERFACE_FUNC(variant_iter_get);
	REGISTER_INTERFACE_FUNC(variant_hash);
	REGISTER_INTERFACE_FUNC(variant_recursive_hash);
	REGISTER_INTERFACE_FUNC(variant_hash_compare);
	REGISTER_INTERFACE_FUNC(variant_duplicate);
	REGISTER_INTERFACE_FUNC(variant_stringify);
	REGISTER_INTERFACE_FUNC(variant_has_method);
	REGISTER_INTERFACE_FUNC(variant_has_member);
	REGISTER_INTERFACE_FUNC(variant_has_key);
	REGISTER_INTERFACE_FUNC(variant_get_object_instance_id);
	REGISTER_INTERFACE_FUNC(variant_get_type_name);
	REGISTER_INTERFACE_FUNC(variant_can_convert);
	REGISTER_INTERFACE_FUNC(variant_can_convert_strict);
	REGISTER_INTERFACE_FUNC(get_variant_from_type_constructor);
	REGISTER_INTERFACE_FUNC(get_variant_to_type_constructor);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_internal_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_operator_evaluator);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_builtin_method);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_constructor);
	REGISTER_INTERFACE_FUNC(variant_construct);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_indexed_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_setter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_getter);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_keyed_checker);
	REGISTER_INTERFACE_FUNC(variant_get_constant_value);
	REGISTER_INTERFACE_FUNC(variant_get_ptr_utility_function);
	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_byte_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_int32_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_int64_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_float32_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_float64_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_string_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector2_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector3_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_color_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index);
	REGISTER_INTERFACE_FUNC(packed_vector4_array_operator_index_const);
	REGISTER_INTERFACE_FUNC(array_ref);
	REGISTER_INTERFACE_FUNC(array_set_typed);
	REGISTER_INTERFACE_FUNC(dictionary_set_typed);
	zvextension_setup_strings_interface();
	zvextension_setup_object_interface();
	zvextension_setup_interface_script();
}
