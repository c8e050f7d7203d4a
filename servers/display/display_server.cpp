#include "servers/display/display_server.h"

#include "core/object/class_db.h"
#include "servers/display/display_server_headless.h"

DisplayServer *DisplayServer::singleton = nullptr;

// The headless driver is present from program load and always stays the last record.
DisplayServer::DisplayServerCreate DisplayServer::server_create_functions[DisplayServer::MAX_SERVERS] = {
	{ "headless", &DisplayServerHeadless::create_func, &DisplayServerHeadless::get_rendering_drivers_func }
};
int DisplayServer::server_create_count = 1;

bool DisplayServer::startup_clear_color_override = false;
Color DisplayServer::startup_clear_color;

void DisplayServer::register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers) {
	ERR_FAIL_COND(server_create_count == MAX_SERVERS);
	// New drivers go in front of "headless", which must stay last.
	server_create_functions[server_create_count] = server_create_functions[server_create_count - 1];
	server_create_functions[server_create_count - 1] = { p_name, p_function, p_get_drivers };
	server_create_count++;
}

int DisplayServer::get_create_function_count() {
	return server_create_count;
}

const char *DisplayServer::get_create_function_name(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].name;
}

Vector<String> DisplayServer::get_create_function_rendering_drivers(int p_index) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, Vector<String>());
	return server_create_functions[p_index].get_rendering_drivers_function();
}

DisplayServer *DisplayServer::create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	ERR_FAIL_INDEX_V(p_index, server_create_count, nullptr);
	return server_create_functions[p_index].create_function(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error);
}

void DisplayServer::set_early_window_clear_color_override(bool p_enabled, Color p_color) {
	startup_clear_color_override = p_enabled;
	startup_clear_color = p_color;
}

bool DisplayServer::get_startup_clear_color(Color &r_color) {
	if (startup_clear_color_override) {
		r_color = startup_clear_color;
		return true;
	}
	// The rendering server's default clear colour answers next, once that server exists.
	return false;
}

void DisplayServer::register_additional_output(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	const ObjectID id = p_object->get_instance_id();
	if (additional_outputs.find(id) < 0) {
		additional_outputs.push_back(id);
	}
}

void DisplayServer::unregister_additional_output(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	additional_outputs.erase(p_object->get_instance_id());
}

int DisplayServer::get_screen_index(int p_screen) const {
	switch (p_screen) {
		case SCREEN_WITH_MOUSE_FOCUS:
			return get_screen_from_rect(Rect2(mouse_get_position(), Vector2(1, 1)));
		case SCREEN_WITH_KEYBOARD_FOCUS:
			return get_keyboard_focus_screen();
		case SCREEN_PRIMARY:
			return get_primary_screen();
		case SCREEN_OF_MAIN_WINDOW:
			return window_get_current_screen(MAIN_WINDOW_ID);
		default:
			return p_screen;
	}
}

void DisplayServer::help_set_search_callbacks(const Callable &, const Callable &) {
	WARN_PRINT("Native help is not supported by this display server.");
}

bool DisplayServer::tts_is_speaking() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return false;
}

bool DisplayServer::tts_is_paused() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return false;
}

TypedArray<Dictionary> DisplayServer::tts_get_voices() const {
	WARN_PRINT("TTS is not supported by this display server.");
	return TypedArray<Dictionary>();
}

PackedStringArray DisplayServer::tts_get_voices_for_language(const String &p_language) const {
	PackedStringArray ids;
	const TypedArray<Dictionary> voices = tts_get_voices();
	for (int i = 0; i < voices.size(); i++) {
		const Dictionary voice = voices[i];
		if (voice.has("id") && voice.has("language") && String(voice["language"]).begins_with(p_language)) {
			ids.push_back(voice["id"]);
		}
	}
	return ids;
}

void DisplayServer::tts_speak(const String &, const String &, int, float, float, int64_t, bool) {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_pause() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_resume() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_stop() {
	WARN_PRINT("TTS is not supported by this display server.");
}

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	utterance_callbacks[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) {
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	const Callable &callback = utterance_callbacks[p_event];
	if (!callback.is_valid()) {
		return;
	}
	if (p_event == TTS_UTTERANCE_BOUNDARY) {
		callback.call(p_pos, p_id);
	} else {
		callback.call(p_id);
	}
}

void DisplayServer::mouse_set_mode(MouseMode) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

void DisplayServer::mouse_set_mode_override(MouseMode) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

void DisplayServer::mouse_set_mode_override_enabled(bool) {
	WARN_PRINT("Mouse is not supported by this display server.");
}

Point2i DisplayServer::mouse_get_position() const {
	ERR_FAIL_V_MSG(Point2i(), "Mouse is not supported by this display server.");
}

MouseButtonMask DisplayServer::mouse_get_button_state() const {
	ERR_FAIL_V_MSG(MOUSE_BUTTON_MASK_NONE, "Mouse is not supported by this display server.");
}

void DisplayServer::clipboard_set(const String &) {
	WARN_PRINT("Clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get() const {
	ERR_FAIL_V_MSG(String(), "Clipboard is not supported by this display server.");
}

Ref<Image> DisplayServer::clipboard_get_image() const {
	ERR_FAIL_V_MSG(Ref<Image>(), "Clipboard is not supported by this display server.");
}

bool DisplayServer::clipboard_has() const {
	return !clipboard_get().is_empty();
}

bool DisplayServer::clipboard_has_image() const {
	return clipboard_get_image().is_valid();
}

void DisplayServer::clipboard_set_primary(const String &) {
	WARN_PRINT("Primary clipboard is not supported by this display server.");
}

String DisplayServer::clipboard_get_primary() const {
	ERR_FAIL_V_MSG(String(), "Primary clipboard is not supported by this display server.");
}

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
	const Rect2i rect(p_rect);
	int best_area = 0;
	int best = INVALID_SCREEN;
	for (int i = 0; i < get_screen_count(); i++) {
		const Rect2i screen(screen_get_position(i), screen_get_size(i));
		const Rect2i overlap = screen.intersection(rect);
		const int area = (int)((float)overlap.size.x * (float)overlap.size.y);
		if (area > best_area) {
			best_area = area;
			best = i;
		}
	}
	return best;
}

float DisplayServer::screen_get_scale(int) const {
	return 1.0f;
}

float DisplayServer::screen_get_max_scale() const {
	float scale = 1.0f;
	for (int i = 0; i < get_screen_count(); i++) {
		scale = MAX(scale, screen_get_scale(i));
	}
	return scale;
}

bool DisplayServer::is_touchscreen_available() const {
	return Input::get_singleton() && Input::get_singleton()->is_emulating_touch_from_mouse();
}

void DisplayServer::screen_set_orientation(ScreenOrientation, int) {
	WARN_PRINT("Orientation not supported by this display server.");
}

void DisplayServer::screen_set_keep_on(bool) {
	WARN_PRINT("Keeping screen on not supported by this display server.");
}

DisplayServer::WindowID DisplayServer::create_sub_window(WindowMode, VSyncMode, uint32_t, const Rect2i &, bool, WindowID) {
	ERR_FAIL_V_MSG(INVALID_WINDOW_ID, "Sub-windows not supported by this display server.");
}

void DisplayServer::show_window(WindowID) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

void DisplayServer::delete_sub_window(WindowID) {
	ERR_FAIL_MSG("Sub-windows not supported by this display server.");
}

int64_t DisplayServer::window_get_native_handle(HandleType, WindowID) const {
	WARN_PRINT("Native handle not supported by this display server.");
	return 0;
}

void DisplayServer::window_set_mouse_passthrough(const Vector<Vector2> &, WindowID) {
	ERR_FAIL_MSG("Mouse passthrough not supported by this display server.");
}

void DisplayServer::window_set_vsync_mode(VSyncMode, WindowID) {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
}

DisplayServer::VSyncMode DisplayServer::window_get_vsync_mode(WindowID) const {
	WARN_PRINT("Changing the V-Sync mode is not supported by this display server.");
	return VSYNC_ENABLED;
}

void DisplayServer::window_set_ime_active(const bool, WindowID) {
	WARN_PRINT("IME not supported by this display server.");
}

void DisplayServer::window_set_ime_position(const Point2i &, WindowID) {
	WARN_PRINT("IME not supported by this display server.");
}

Point2i DisplayServer::ime_get_selection() const {
	ERR_FAIL_V_MSG(Point2i(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

String DisplayServer::ime_get_text() const {
	ERR_FAIL_V_MSG(String(), "IME or NOTIFICATION_WM_IME_UPDATE not supported by this display server.");
}

void DisplayServer::virtual_keyboard_show(const String &, const Rect2 &, VirtualKeyboardType, int, int, int) {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

void DisplayServer::virtual_keyboard_hide() {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
}

int DisplayServer::virtual_keyboard_get_height() const {
	WARN_PRINT("Virtual keyboard not supported by this display server.");
	return 0;
}

void DisplayServer::cursor_set_shape(CursorShape) {
	WARN_PRINT("Cursor shape not supported by this display server.");
}

void DisplayServer::cursor_set_custom_image(const Ref<Resource> &, CursorShape, const Vector2 &) {
	WARN_PRINT("Custom cursor shape not supported by this display server.");
}

Error DisplayServer::embed_process(WindowID, int64_t, const Rect2i &, bool, bool) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::request_close_embedded_process(int64_t) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::remove_embedded_process(int64_t) {
	WARN_PRINT("Embedded process not supported by this display server.");
	return ERR_UNAVAILABLE;
}

int64_t DisplayServer::get_focused_process_id() {
	WARN_PRINT("Embedded process not supported by this display server.");
	return 0;
}

Error DisplayServer::dialog_show(String, String, Vector<String>, const Callable &) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::dialog_input_text(String, String, String, const Callable &) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &, WindowID) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Error DisplayServer::file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &, const Callable &, WindowID) {
	WARN_PRINT("Native dialogs not supported by this display server.");
	return ERR_UNAVAILABLE;
}

Key DisplayServer::keyboard_get_keycode_from_physical(Key p_keycode) const {
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

Key DisplayServer::keyboard_get_label_from_physical(Key p_keycode) const {
	ERR_FAIL_V_MSG(p_keycode, "Not supported by this display server.");
}

void DisplayServer::release_rendering_thread() {
	WARN_PRINT("Rendering thread not supported by this display server.");
}

void DisplayServer::swap_buffers() {
	WARN_PRINT("Swap buffers not supported by this display server.");
}

void DisplayServer::set_native_icon(const String &) {
	WARN_PRINT("Native icon not supported by this display server.");
}

void DisplayServer::set_icon(const Ref<Image> &) {
	WARN_PRINT("Icon not supported by this display server.");
}

DisplayServer::IndicatorID DisplayServer::create_status_indicator(const Ref<Resource> &, const String &, const Callable &) {
	WARN_PRINT("Status indicator not supported by this display server.");
	return INVALID_INDICATOR_ID;
}

void DisplayServer::status_indicator_set_icon(IndicatorID, const Ref<Resource> &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_tooltip(IndicatorID, const String &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_menu(IndicatorID, const RID &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

void DisplayServer::status_indicator_set_callback(IndicatorID, const Callable &) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

Rect2 DisplayServer::status_indicator_get_rect(IndicatorID) const {
	WARN_PRINT("Status indicator not supported by this display server.");
	return Rect2();
}

void DisplayServer::delete_status_indicator(IndicatorID) {
	WARN_PRINT("Status indicator not supported by this display server.");
}

// The input singleton reaches the display server only through these hooks.
static void _input_set_mouse_mode(Input::MouseMode p_mode) {
	DisplayServer::get_singleton()->mouse_set_mode(DisplayServer::MouseMode(p_mode));
}
static Input::MouseMode _input_get_mouse_mode() {
	return Input::MouseMode(DisplayServer::get_singleton()->mouse_get_mode());
}
static void _input_set_mouse_mode_override(Input::MouseMode p_mode) {
	DisplayServer::get_singleton()->mouse_set_mode_override(DisplayServer::MouseMode(p_mode));
}
static Input::MouseMode _input_get_mouse_mode_override() {
	return Input::MouseMode(DisplayServer::get_singleton()->mouse_get_mode_override());
}
static void _input_set_mouse_mode_override_enabled(bool p_enabled) {
	DisplayServer::get_singleton()->mouse_set_mode_override_enabled(p_enabled);
}
static bool _input_is_mouse_mode_override_enabled() {
	return DisplayServer::get_singleton()->mouse_is_mode_override_enabled();
}
static void _input_warp(const Vector2 &p_position) {
	DisplayServer::get_singleton()->warp_mouse(Point2i(p_position));
}
static Input::CursorShape _input_get_current_cursor_shape() {
	return Input::CursorShape(DisplayServer::get_singleton()->cursor_get_shape());
}
static void _input_set_custom_mouse_cursor(const Ref<Resource> &p_image, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
	DisplayServer::get_singleton()->cursor_set_custom_image(p_image, DisplayServer::CursorShape(p_shape), p_hotspot);
}

DisplayServer::DisplayServer() {
	singleton = this;
	Input::set_mouse_mode_func = _input_set_mouse_mode;
	Input::get_mouse_mode_func = _input_get_mouse_mode;
	Input::set_mouse_mode_override_func = _input_set_mouse_mode_override;
	Input::get_mouse_mode_override_func = _input_get_mouse_mode_override;
	Input::set_mouse_mode_override_enabled_func = _input_set_mouse_mode_override_enabled;
	Input::is_mouse_mode_override_enabled_func = _input_is_mouse_mode_override_enabled;
	Input::warp_mouse_func = _input_warp;
	Input::get_current_cursor_shape_func = _input_get_current_cursor_shape;
	Input::set_custom_mouse_cursor_func = _input_set_custom_mouse_cursor;
}

DisplayServer::~DisplayServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
