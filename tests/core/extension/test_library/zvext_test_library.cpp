// A native extension library for the extension tests. It reaches the engine only
// through the lookup function its entry receives, and tells the tests what it did
// through the engine's warning printer ("init 0", "startup", ...).

#include "core/extension/zvextension_interface.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr int32_t TYPE_INT = 2;
constexpr int32_t TYPE_STRING_NAME = 21;

ZVExtensionInterfaceGetProcAddress zv_get_proc = nullptr;
ZVExtensionPtr zv_library = nullptr;
ZVExtensionInterfacePrintError zv_print_warning = nullptr;
ZVExtensionInterfaceStringNameNewWithLatin1Chars zv_string_name_new = nullptr;
ZVExtensionPtrDestructor zv_string_name_destroy = nullptr;
ZVExtensionInterfaceClassdbConstructObject zv_construct_object2 = nullptr;
ZVExtensionInterfaceObjectSetInstance zv_object_set_instance = nullptr;

// Raw storage for engine names; built with the engine's constructor, destroyed by its destructor.
struct Name {
	alignas(void *) unsigned char data[sizeof(void *)];
	explicit Name(const char *p_text) { zv_string_name_new(data, p_text, false); }
	~Name() { zv_string_name_destroy(data); }
	const void *ptr() const { return data; }
};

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
};

int live_instances = 0;

ZVExtensionObjectPtr create_instance(void *p_class_userdata, ZVExtensionBool p_notify) {
	(void)p_notify;
	const char *class_name = (const char *)p_class_userdata;
	Name parent("Object");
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

	Name node("ZVTestNode");
	Name child("ZVTestChild");
	Name object("Object");
	ZVExtensionClassCreationInfo5 info = {};
	info.is_exposed = true;
	info.create_instance_func = &create_instance;
	info.free_instance_func = &free_instance;
	info.class_userdata = (void *)"ZVTestNode";
	register_class(zv_library, node.ptr(), object.ptr(), &info);
	info.class_userdata = (void *)"ZVTestChild";
	register_class(zv_library, child.ptr(), node.ptr(), &info);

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
	unregister_class(zv_library, child.ptr());
	unregister_class(zv_library, node.ptr());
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
	if (!zv_print_warning || !zv_string_name_new || !get_destructor || !zv_construct_object2 || !zv_object_set_instance) {
		return false;
	}
	zv_string_name_destroy = get_destructor(TYPE_STRING_NAME);
	return zv_string_name_destroy != nullptr;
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
}
