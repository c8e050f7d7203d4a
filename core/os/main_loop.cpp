#include "core/os/main_loop.h"

#include "core/object/class_db.h"

void MainLoop::_bind_methods() {
	const StringName class_name = get_class_static();

	ClassDB::add_signal(class_name, MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));

	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_CRASH", NOTIFICATION_CRASH);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT);
	ClassDB::bind_integer_constant(class_name, StringName(), "NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED);

	ClassDB::add_virtual_method(class_name, ZVVirtualCall<void()>::make_info("_initialize", ZVVIRTUAL_OPTIONAL));
	ClassDB::add_virtual_method(class_name, ZVVirtualCall<bool(double)>::make_info("_physics_process", ZVVIRTUAL_OPTIONAL), true, { "delta" });
	ClassDB::add_virtual_method(class_name, ZVVirtualCall<bool(double)>::make_info("_process", ZVVIRTUAL_OPTIONAL), true, { "delta" });
	ClassDB::add_virtual_method(class_name, ZVVirtualCall<void()>::make_info("_finalize", ZVVIRTUAL_OPTIONAL));
}

// Each step is the attached script's or the extension class's method when one answers,
// else the native default (nothing, or false for the two process steps).
void MainLoop::_call_initialize() {
	_zvvirtual__initialize_call(nullptr);
}

bool MainLoop::_call_physics_process(double p_time) {
	bool quit = false;
	_zvvirtual__physics_process_call(&quit, p_time);
	return quit;
}

bool MainLoop::_call_process(double p_time) {
	bool quit = false;
	_zvvirtual__process_call(&quit, p_time);
	return quit;
}

void MainLoop::_call_finalize() {
	_zvvirtual__finalize_call(nullptr);
}

void MainLoop::initialize() {
	_call_initialize();
}

bool MainLoop::physics_process(double p_time) {
	return _call_physics_process(p_time);
}

bool MainLoop::process(double p_time) {
	return _call_process(p_time);
}

void MainLoop::finalize() {
	_call_finalize();
	// Drop the script now, so its instance goes before the engine destroys the loop.
	if (get_script_instance()) {
		set_script(Variant());
	}
}
