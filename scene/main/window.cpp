#include "scene/main/window.h"

#include "core/object/class_db.h"

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
}

void Window::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
	ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);
	ClassDB::add_signal(get_class_static(), MethodInfo("close_requested"));
	ClassDB::add_signal(get_class_static(), MethodInfo("go_back_requested"));
	ClassDB::add_signal(get_class_static(), MethodInfo("focus_entered"));
}
