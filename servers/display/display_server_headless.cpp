#include "servers/display/display_server_headless.h"

#include "servers/display/native_menu.h"

DisplayServer *DisplayServerHeadless::create_func(const String &, WindowMode, VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, Context, int64_t, Error &r_error) {
	r_error = OK;
	// The dummy renderer is the rendering server's choice once that server exists.
	return memnew(DisplayServerHeadless);
}

Vector<String> DisplayServerHeadless::get_rendering_drivers_func() {
	Vector<String> drivers;
	drivers.push_back("dummy");
	return drivers;
}

void DisplayServerHeadless::_dispatch_input_events(const Ref<InputEvent> &p_event) {
	static_cast<DisplayServerHeadless *>(get_singleton())->_dispatch_input_event(p_event);
}

void DisplayServerHeadless::_dispatch_input_event(const Ref<InputEvent> &p_event) {
	if (input_event_callback.is_valid()) {
		input_event_callback.call(p_event);
	}
}

void DisplayServerHeadless::process_events() {
	if (Input::get_singleton()) {
		Input::get_singleton()->flush_buffered_events();
	}
}

DisplayServerHeadless::DisplayServerHeadless() {
	native_menu = memnew(NativeMenu);
	if (Input::get_singleton()) {
		Input::get_singleton()->set_event_dispatch_function(_dispatch_input_events);
	}
}

DisplayServerHeadless::~DisplayServerHeadless() {
	if (native_menu) {
		memdelete(native_menu);
		native_menu = nullptr;
	}
	// Events parsed after this server is gone have nowhere to go.
	if (Input::get_singleton()) {
		Input::get_singleton()->set_event_dispatch_function(nullptr);
	}
}
