// A native extension library for the extension tests. It reaches the engine only
// through the lookup function its entry receives, and tells the tests what it did
// through the engine's warning printer ("init 0", "startup", ...).

#include "core/extension/zvextension_interface.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr int32_t TYPE_INT = 2;
constexpr int32_t TYPE_STRING = 4;
constexpr int32_t TYPE_STRING_NAME = 21;
constexpr int32_t TYPE_OBJECT = 24;
constexpr int32_t TYPE_CALLABLE = 25;

// Interface records and functions this library declares for itself.
typedef void (*VariantFromType)(ZVExtensionUninitializedVariantPtr r_dest, ZVExtensionTypePtr p_value);
typedef VariantFromType (*GetVariantFromTypeConstructor)(ZVExtensionVariantType p_type);
typedef void (*TypeFromVariant)(ZVExtensionTypePtr r_dest, ZVExtensionVariantPtr p_variant);
typedef TypeFromVariant (*GetVariantToTypeConstructor)(ZVExtensionVariantType p_type);
typedef void *(*GetMethodBind)(ZVExtensionConstStringNamePtr p_class, ZVExtensionConstStringNamePtr p_method, ZVExtensionInt p_hash);
typedef void (*MethodBindPtrcall)(void *p_method_bind, ZVExtensionObjectPtr p_object, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret);
struct BindingCallbacks {
	void *(*create_callback)(void *p_token, void *p_instance);
	void (*free_callback)(void *p_token, void *p_instance, void *p_binding);
	ZVExtensionBool (*reference_callback)(void *p_token, void *p_binding, ZVExtensionBool p_reference);
};
typedef void *(*GetInstanceBinding)(ZVExtensionObjectPtr p_object, void *p_token, const BindingCallbacks *p_callbacks);
struct CallableInfo2 {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	void (*call_func)(void *, const ZVExtensionConstVariantPtr *, ZVExtensionInt, ZVExtensionVariantPtr, ZVExtensionCallError *);
	ZVExtensionBool (*is_valid_func)(void *);
	void (*free_func)(void *);
	uint32_t (*hash_func)(void *);
	ZVExtensionBool (*equal_func)(void *, void *);
	ZVExtensionBool (*less_than_func)(void *, void *);
	void (*to_string_func)(void *, ZVExtensionBool *, ZVExtensionStringPtr);
	ZVExtensionInt (*get_argument_count_func)(void *, ZVExtensionBool *);
};
typedef void (*CallableCustomCreate2)(void *r_callable, const CallableInfo2 *p_info);

// Identifies this library's instance bindings and callables.
int library_token = 0;

ZVExtensionInterfaceGetProcAddress zv_get_proc = nullptr;
ZVExtensionPtr zv_library = nullptr;
ZVExtensionInterfacePrintError zv_print_warning = nullptr;
ZVExtensionInterfaceStringNameNewWithLatin1Chars zv_string_name_new = nullptr;
ZVExtensionPtrDestructor zv_string_name_destroy = nullptr;
ZVExtensionInterfaceClassdbConstructObject zv_construct_object2 = nullptr;
ZVExtensionInterfaceObjectSetInstance zv_object_set_instance = nullptr;
ZVExtensionInterfaceStringNewWithUtf8Chars zv_string_new = nullptr;
ZVExtensionPtrDestructor zv_string_destroy = nullptr;
typedef void (*StringPlusEqCstr)(ZVExtensionStringPtr p_self, const char *p_text);
StringPlusEqCstr zv_string_append = nullptr;

// What the engine asked of the library's classes, in order; the tests read and clear it.
char events[4096];
size_t events_length = 0;

void event(const char *p_text) {
	const size_t len = strlen(p_text);
	if (events_length + len + 2 >= sizeof(events)) {
		return;
	}
	if (events_length > 0) {
		events[events_length++] = ' ';
	}
	memcpy(events + events_length, p_text, len);
	events_length += len;
	events[events_length] = 0;
}

// Raw storage for engine names; built with the engine's constructor, destroyed by its destructor.
struct Name {
	alignas(void *) unsigned char data[sizeof(void *)];
	explicit Name(const char *p_text) { zv_string_name_new(data, p_text, false); }
	~Name() { zv_string_name_destroy(data); }
	const void *ptr() const { return data; }
};

// Raw storage for an engine text.
struct Text {
	alignas(void *) unsigned char data[sizeof(void *)];
	explicit Text(const char *p_text) { zv_string_new(data, p_text); }
	~Text() { zv_string_destroy(data); }
	const void *ptr() const { return data; }
};

bool same_name(const void *p_name, const Name *p_known) {
	return p_known && memcmp(p_name, p_known->data, sizeof(p_known->data)) == 0;
}

// Names and texts the class callbacks compare with and hand out; alive while the classes are.
Name *name_dyn = nullptr;
Name *name_speed = nullptr;
Name *name_empty = nullptr;
Text *text_empty = nullptr;
Text *text_range = nullptr;

void say(const char *p_text) {
	if (zv_print_warning) {
		zv_print_warning(p_text, "zvext_test_library", "zvext_test_library.cpp", 1, false);
	}
}

void say_level(const char *p_what, int32_t p_level) {
	char text[64];
	snprintf(text, sizeof(text), "%s %d", p_what, (int)p_level);
	say(text);
}

struct Instance {
	void *object = nullptr;
	int64_t speed = 7;
	int64_t dyn = 0;
};

int live_instances = 0;

ZVExtensionObjectPtr create_instance(void *p_class_userdata, ZVExtensionBool p_notify) {
	(void)p_notify;
	const char *class_name = (const char *)p_class_userdata;
	Name parent(strcmp(class_name, "ZVTestRef") == 0 ? "RefCounted" : "Object");
	Name self(class_name);
	ZVExtensionObjectPtr object = zv_construct_object2(parent.ptr());
	if (object == nullptr) {
		return nullptr;
	}
	Instance *instance = new Instance;
	instance->object = object;
	live_instances++;
	zv_object_set_instance(object, self.ptr(), instance);
	return object;
}

void free_instance(void *p_class_userdata, ZVExtensionClassInstancePtr p_instance) {
	(void)p_class_userdata;
	delete (Instance *)p_instance;
	live_instances--;
	say("free_instance");
}

// Values cross as engine Variants: a 4-byte type, padding, then the payload.
int64_t read_int(const void *p_variant) {
	int32_t type;
	memcpy(&type, p_variant, sizeof(type));
	if (type != TYPE_INT) {
		return 0;
	}
	int64_t value;
	memcpy(&value, (const char *)p_variant + 8, sizeof(value));
	return value;
}

// Only for a Nil destination: an int holds nothing that needs releasing.
void write_int(void *p_variant, int64_t p_value) {
	const int32_t type = TYPE_INT;
	memcpy(p_variant, &type, sizeof(type));
	memcpy((char *)p_variant + 8, &p_value, sizeof(p_value));
}

void set_speed_call(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr, ZVExtensionCallError *r_error) {
	if (p_count < 1) {
		r_error->error = 4; // Too few arguments.
		r_error->expected = 1;
		return;
	}
	((Instance *)p_instance)->speed = read_int(p_args[0]);
}
void set_speed_ptr(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr) {
	((Instance *)p_instance)->speed = *(const int64_t *)p_args[0];
}
void get_speed_call(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *, ZVExtensionInt, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *) {
	write_int(r_ret, ((Instance *)p_instance)->speed);
}
void get_speed_ptr(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr r_ret) {
	*(int64_t *)r_ret = ((Instance *)p_instance)->speed;
}
// Static: answers -1 when it wrongly receives an instance.
void twice_call(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *) {
	write_int(r_ret, p_instance ? -1 : (p_count > 0 ? 2 * read_int(p_args[0]) : 0));
}
void twice_ptr(void *, ZVExtensionClassInstancePtr p_instance, const ZVExtensionConstTypePtr *p_args, ZVExtensionTypePtr r_ret) {
	*(int64_t *)r_ret = p_instance ? -1 : 2 * *(const int64_t *)p_args[0];
}
void count_args_call(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstVariantPtr *, ZVExtensionInt p_count, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *) {
	write_int(r_ret, p_count);
}
void count_args_ptr(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {
	say("count_args ptrcall must not happen");
}

/* Property, notification, text and reference-count callbacks */

ZVExtensionBool set_func(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionConstVariantPtr p_value) {
	if (!same_name(p_name, name_dyn)) {
		return false;
	}
	((Instance *)p_instance)->dyn = read_int(p_value);
	event("set_dyn");
	return true;
}

ZVExtensionBool get_func(ZVExtensionClassInstancePtr p_instance, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	if (!same_name(p_name, name_dyn)) {
		return false;
	}
	write_int(r_ret, ((Instance *)p_instance)->dyn);
	return true;
}

ZVExtensionPropertyInfo property_list[1];

const ZVExtensionPropertyInfo *get_property_list_func(ZVExtensionClassInstancePtr, uint32_t *r_count) {
	property_list[0] = {};
	property_list[0].type = TYPE_INT;
	property_list[0].name = name_dyn->ptr();
	property_list[0].class_name = name_empty->ptr();
	property_list[0].hint_string = text_empty->ptr();
	property_list[0].usage = 6;
	*r_count = 1;
	event("list");
	return property_list;
}

void free_property_list_func(ZVExtensionClassInstancePtr, const ZVExtensionPropertyInfo *p_list, uint32_t p_count) {
	event(p_list == property_list && p_count == 1 ? "free_list" : "free_list_wrong");
}

ZVExtensionBool property_can_revert_func(ZVExtensionClassInstancePtr, ZVExtensionConstStringNamePtr p_name) {
	return same_name(p_name, name_dyn);
}

ZVExtensionBool property_get_revert_func(ZVExtensionClassInstancePtr, ZVExtensionConstStringNamePtr p_name, ZVExtensionVariantPtr r_ret) {
	if (!same_name(p_name, name_dyn)) {
		return false;
	}
	write_int(r_ret, 42);
	return true;
}

// The "speed" property gets a range; everything else is left alone.
ZVExtensionBool validate_property_func(ZVExtensionClassInstancePtr, ZVExtensionPropertyInfo *p_property) {
	if (!same_name(p_property->name, name_speed)) {
		return false;
	}
	p_property->hint = 1;
	p_property->hint_string = text_range->ptr();
	return true;
}

void notification_func(ZVExtensionClassInstancePtr, int32_t p_what, ZVExtensionBool p_reversed) {
	char text[32];
	snprintf(text, sizeof(text), "n%d%s", (int)p_what, p_reversed ? "r" : "f");
	event(text);
}

// Speed 0 has no text of its own: the engine's default form shows.
void to_string_func(ZVExtensionClassInstancePtr p_instance, ZVExtensionBool *r_is_valid, ZVExtensionStringPtr p_out) {
	const Instance *instance = (const Instance *)p_instance;
	if (instance->speed == 0) {
		return;
	}
	char text[64];
	snprintf(text, sizeof(text), "ZVTestNode(speed=%lld)", (long long)instance->speed);
	zv_string_append(p_out, text);
	*r_is_valid = true;
}

void reference_func(ZVExtensionClassInstancePtr) {
	event("ref");
}

void unreference_func(ZVExtensionClassInstancePtr) {
	event("unref");
}

/* Calls back into the engine: method binds, instance bindings, custom callables */

void *binding_create(void *, void *) {
	event("binding_create");
	return new int(1);
}

void binding_free(void *, void *, void *p_binding) {
	delete (int *)p_binding;
	event("binding_free");
}

ZVExtensionBool binding_reference(void *, void *, ZVExtensionBool) {
	return true;
}

const BindingCallbacks binding_callbacks = { &binding_create, &binding_free, &binding_reference };

ZVExtensionObjectPtr read_object(const void *p_variant) {
	auto to_type = ((GetVariantToTypeConstructor)zv_get_proc("get_variant_to_type_constructor"))(TYPE_OBJECT);
	ZVExtensionObjectPtr object = nullptr;
	to_type(&object, (ZVExtensionVariantPtr)p_variant);
	return object;
}

// Static: speed_of(target, hash) binds to the target and reads its speed through the
// method bind of that hash; -1 when there is no such bind.
void speed_of_call(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *r_error) {
	if (p_count < 2) {
		r_error->error = 4;
		r_error->expected = 2;
		return;
	}
	ZVExtensionObjectPtr target = read_object(p_args[0]);
	if (target == nullptr) {
		write_int(r_ret, -2);
		return;
	}
	((GetInstanceBinding)zv_get_proc("object_get_instance_binding"))(target, &library_token, &binding_callbacks);
	Name node("ZVTestNode");
	Name get_speed("get_speed");
	void *bind = ((GetMethodBind)zv_get_proc("classdb_get_method_bind"))(node.ptr(), get_speed.ptr(), read_int(p_args[1]));
	if (bind == nullptr) {
		write_int(r_ret, -1);
		return;
	}
	int64_t speed = 0;
	((MethodBindPtrcall)zv_get_proc("object_method_bind_ptrcall"))(bind, target, nullptr, &speed);
	write_int(r_ret, speed);
}
void speed_of_ptr(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}

struct Adder {
	int64_t offset = 0;
};

void adder_call(void *p_userdata, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *) {
	int64_t sum = ((Adder *)p_userdata)->offset;
	for (ZVExtensionInt i = 0; i < p_count; i++) {
		sum += read_int(p_args[i]);
	}
	// The result may hold a value: release it before writing.
	((void (*)(void *))zv_get_proc("variant_destroy"))(r_ret);
	write_int(r_ret, sum);
}

void adder_free(void *p_userdata) {
	delete (Adder *)p_userdata;
	event("adder_free");
}

// Static: make_adder(offset) answers a callable that adds its arguments to the offset.
void make_adder_call(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstVariantPtr *p_args, ZVExtensionInt p_count, ZVExtensionVariantPtr r_ret, ZVExtensionCallError *) {
	Adder *adder = new Adder;
	adder->offset = p_count > 0 ? read_int(p_args[0]) : 0;
	CallableInfo2 info = {};
	info.callable_userdata = adder;
	info.token = &library_token;
	info.call_func = &adder_call;
	info.free_func = &adder_free;
	alignas(8) unsigned char callable[16];
	((CallableCustomCreate2)zv_get_proc("callable_custom_create2"))(callable, &info);
	((GetVariantFromTypeConstructor)zv_get_proc("get_variant_from_type_constructor"))(TYPE_CALLABLE)(r_ret, callable);
	((ZVExtensionInterfaceVariantGetPtrDestructor)zv_get_proc("variant_get_ptr_destructor"))(TYPE_CALLABLE)(callable);
}
void make_adder_ptr(void *, ZVExtensionClassInstancePtr, const ZVExtensionConstTypePtr *, ZVExtensionTypePtr) {}

void register_methods(const Name &p_class) {
	auto register_method = (ZVExtensionInterfaceClassdbRegisterExtensionClassMethod)zv_get_proc("classdb_register_extension_class_method");
	Name empty("");
	Name value("value");
	ZVExtensionPropertyInfo int_info = {};
	int_info.type = TYPE_INT;
	int_info.name = value.ptr();
	int_info.class_name = empty.ptr();
	int_info.usage = 6;
	uint32_t metadata = 0;

	Name set_speed("set_speed");
	alignas(8) unsigned char default_speed[24] = {};
	write_int(default_speed, 5);
	ZVExtensionVariantPtr defaults[] = { default_speed };
	ZVExtensionClassMethodInfo info = {};
	info.name = set_speed.ptr();
	info.call_func = &set_speed_call;
	info.ptrcall_func = &set_speed_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL;
	info.argument_count = 1;
	info.arguments_info = &int_info;
	info.arguments_metadata = &metadata;
	info.default_argument_count = 1;
	info.default_arguments = defaults;
	register_method(zv_library, p_class.ptr(), &info);

	Name get_speed("get_speed");
	info = {};
	info.name = get_speed.ptr();
	info.call_func = &get_speed_call;
	info.ptrcall_func = &get_speed_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_CONST;
	info.has_return_value = true;
	info.return_value_info = &int_info;
	register_method(zv_library, p_class.ptr(), &info);

	Name twice("twice");
	info.name = twice.ptr();
	info.call_func = &twice_call;
	info.ptrcall_func = &twice_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_STATIC;
	info.argument_count = 1;
	info.arguments_info = &int_info;
	info.arguments_metadata = &metadata;
	register_method(zv_library, p_class.ptr(), &info);

	Name object_class("Object");
	ZVExtensionPropertyInfo target_info = int_info;
	target_info.type = TYPE_OBJECT;
	target_info.class_name = object_class.ptr();
	ZVExtensionPropertyInfo speed_of_args[] = { target_info, int_info };
	uint32_t two_metadata[] = { 0, 0 };
	Name speed_of("speed_of");
	info = {};
	info.name = speed_of.ptr();
	info.call_func = &speed_of_call;
	info.ptrcall_func = &speed_of_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_STATIC;
	info.has_return_value = true;
	info.return_value_info = &int_info;
	info.argument_count = 2;
	info.arguments_info = speed_of_args;
	info.arguments_metadata = two_metadata;
	register_method(zv_library, p_class.ptr(), &info);

	ZVExtensionPropertyInfo callable_info = int_info;
	callable_info.type = TYPE_CALLABLE;
	Name make_adder("make_adder");
	info = {};
	info.name = make_adder.ptr();
	info.call_func = &make_adder_call;
	info.ptrcall_func = &make_adder_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_STATIC;
	info.has_return_value = true;
	info.return_value_info = &callable_info;
	info.argument_count = 1;
	info.arguments_info = &int_info;
	info.arguments_metadata = &metadata;
	register_method(zv_library, p_class.ptr(), &info);

	Name count_args("count_args");
	info = {};
	info.name = count_args.ptr();
	info.call_func = &count_args_call;
	info.ptrcall_func = &count_args_ptr;
	info.method_flags = ZVEXTENSION_METHOD_FLAG_NORMAL | ZVEXTENSION_METHOD_FLAG_VARARG;
	info.has_return_value = true;
	info.return_value_info = &int_info;
	register_method(zv_library, p_class.ptr(), &info);
}

void register_classes() {
	auto register_class = (ZVExtensionInterfaceClassdbRegisterExtensionClass5)zv_get_proc("classdb_register_extension_class5");
	auto register_property = (ZVExtensionInterfaceClassdbRegisterExtensionClassProperty)zv_get_proc("classdb_register_extension_class_property");
	auto register_signal = (ZVExtensionInterfaceClassdbRegisterExtensionClassSignal)zv_get_proc("classdb_register_extension_class_signal");
	auto register_constant = (ZVExtensionInterfaceClassdbRegisterExtensionClassIntegerConstant)zv_get_proc("classdb_register_extension_class_integer_constant");

	name_dyn = new Name("dyn");
	name_speed = new Name("speed");
	name_empty = new Name("");
	text_empty = new Text("");
	text_range = new Text("0,100");

	Name node("ZVTestNode");
	Name child("ZVTestChild");
	Name ref("ZVTestRef");
	Name object("Object");
	Name ref_counted("RefCounted");
	ZVExtensionClassCreationInfo5 info = {};
	info.is_exposed = true;
	info.set_func = &set_func;
	info.get_func = &get_func;
	info.get_property_list_func = &get_property_list_func;
	info.free_property_list_func = &free_property_list_func;
	info.property_can_revert_func = &property_can_revert_func;
	info.property_get_revert_func = &property_get_revert_func;
	info.validate_property_func = &validate_property_func;
	info.notification_func = &notification_func;
	info.to_string_func = &to_string_func;
	info.create_instance_func = &create_instance;
	info.free_instance_func = &free_instance;
	info.class_userdata = (void *)"ZVTestNode";
	register_class(zv_library, node.ptr(), object.ptr(), &info);
	// The child lists no properties of its own.
	info.get_property_list_func = nullptr;
	info.free_property_list_func = nullptr;
	info.class_userdata = (void *)"ZVTestChild";
	register_class(zv_library, child.ptr(), node.ptr(), &info);

	ZVExtensionClassCreationInfo5 ref_info = {};
	ref_info.is_exposed = true;
	ref_info.reference_func = &reference_func;
	ref_info.unreference_func = &unreference_func;
	ref_info.create_instance_func = &create_instance;
	ref_info.free_instance_func = &free_instance;
	ref_info.class_userdata = (void *)"ZVTestRef";
	register_class(zv_library, ref.ptr(), ref_counted.ptr(), &ref_info);

	register_methods(node);

	Name speed("speed");
	Name empty("");
	ZVExtensionPropertyInfo prop = {};
	prop.type = TYPE_INT;
	prop.name = speed.ptr();
	prop.class_name = empty.ptr();
	Name setter("set_speed");
	Name getter("get_speed");
	register_property(zv_library, node.ptr(), &prop, setter.ptr(), getter.ptr());

	Name hit("hit");
	Name strength("strength");
	ZVExtensionPropertyInfo arg = prop;
	arg.name = strength.ptr();
	register_signal(zv_library, node.ptr(), hit.ptr(), &arg, 1);
	Name quiet("quiet");
	register_signal(zv_library, node.ptr(), quiet.ptr(), nullptr, 0);

	Name limits("Limits");
	Name max_speed("MAX_SPEED");
	register_constant(zv_library, node.ptr(), limits.ptr(), max_speed.ptr(), 10, false);
}

void unregister_classes() {
	auto unregister_class = (ZVExtensionInterfaceClassdbUnregisterExtensionClass)zv_get_proc("classdb_unregister_extension_class");
	Name node("ZVTestNode");
	Name child("ZVTestChild");
	Name ref("ZVTestRef");
	unregister_class(zv_library, ref.ptr());
	unregister_class(zv_library, child.ptr());
	unregister_class(zv_library, node.ptr());
	delete name_dyn;
	delete name_speed;
	delete name_empty;
	delete text_empty;
	delete text_range;
	name_dyn = name_speed = name_empty = nullptr;
	text_empty = text_range = nullptr;
}

void initialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	say_level("init", p_level);
	if (p_level == ZVEXTENSION_INITIALIZATION_CORE) {
		register_classes();
	}
}

void deinitialize(void *p_userdata, int32_t p_level) {
	(void)p_userdata;
	say_level("deinit", p_level);
	if (p_level == ZVEXTENSION_INITIALIZATION_CORE) {
		unregister_classes();
	}
}

void on_startup() { say("startup"); }
void on_shutdown() { say("shutdown"); }
void on_frame() { say("frame"); }

bool setup(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionPtr p_library) {
	zv_get_proc = p_get_proc_address;
	zv_library = p_library;
	zv_print_warning = (ZVExtensionInterfacePrintError)zv_get_proc("print_warning");
	zv_string_name_new = (ZVExtensionInterfaceStringNameNewWithLatin1Chars)zv_get_proc("string_name_new_with_latin1_chars");
	auto get_destructor = (ZVExtensionInterfaceVariantGetPtrDestructor)zv_get_proc("variant_get_ptr_destructor");
	zv_construct_object2 = (ZVExtensionInterfaceClassdbConstructObject)zv_get_proc("classdb_construct_object2");
	zv_object_set_instance = (ZVExtensionInterfaceObjectSetInstance)zv_get_proc("object_set_instance");
	zv_string_new = (ZVExtensionInterfaceStringNewWithUtf8Chars)zv_get_proc("string_new_with_utf8_chars");
	zv_string_append = (StringPlusEqCstr)zv_get_proc("string_operator_plus_eq_cstr");
	if (!zv_print_warning || !zv_string_name_new || !get_destructor || !zv_construct_object2 || !zv_object_set_instance || !zv_string_new || !zv_string_append) {
		return false;
	}
	zv_string_name_destroy = get_destructor(TYPE_STRING_NAME);
	zv_string_destroy = get_destructor(TYPE_STRING);
	return zv_string_name_destroy != nullptr && zv_string_destroy != nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) ZVExtensionBool zvext_test_init(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionPtr p_library, ZVExtensionInitialization *r_initialization) {
	if (!setup(p_get_proc_address, p_library)) {
		return false;
	}
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_SERVERS;
	r_initialization->userdata = nullptr;
	r_initialization->initialize = &initialize;
	r_initialization->deinitialize = &deinitialize;
	auto register_callbacks = (ZVExtensionInterfaceRegisterMainLoopCallbacks)zv_get_proc("register_main_loop_callbacks");
	ZVExtensionMainLoopCallbacks callbacks = { &on_startup, &on_shutdown, &on_frame };
	register_callbacks(p_library, &callbacks);
	say("entry");
	return true;
}

// Fills a record without level functions.
__attribute__((visibility("default"))) ZVExtensionBool zvext_test_init_bare(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionPtr p_library, ZVExtensionInitialization *r_initialization) {
	if (!setup(p_get_proc_address, p_library)) {
		return false;
	}
	r_initialization->minimum_initialization_level = ZVEXTENSION_INITIALIZATION_CORE;
	r_initialization->initialize = nullptr;
	r_initialization->deinitialize = nullptr;
	return true;
}

__attribute__((visibility("default"))) ZVExtensionBool zvext_test_init_fail(ZVExtensionInterfaceGetProcAddress p_get_proc_address, ZVExtensionPtr p_library, ZVExtensionInitialization *r_initialization) {
	(void)p_get_proc_address;
	(void)p_library;
	(void)r_initialization;
	return false;
}

__attribute__((visibility("default"))) int zvext_test_live_instances() {
	return live_instances;
}

// Copies the recorded events (space-separated, zero-terminated) and forgets them.
__attribute__((visibility("default"))) void zvext_test_take_events(char *r_out, int p_size) {
	if (p_size <= 0) {
		return;
	}
	const size_t n = events_length < size_t(p_size - 1) ? events_length : size_t(p_size - 1);
	memcpy(r_out, events, n);
	r_out[n] = 0;
	events_length = 0;
	events[0] = 0;
}
}
