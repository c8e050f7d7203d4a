#pragma once

#include "servers/display/display_server.h"

class NativeMenu;

// The display server of windowless runs (dedicated servers, command-line scripts): no
// screens, no windows, and a fixed neutral answer to every query, given silently so a
// headless run keeps its log clean.
class DisplayServerHeadless : public DisplayServer {
	ZVCLASS(DisplayServerHeadless, DisplayServer);

	NativeMenu *native_menu = nullptr;
	Callable input_event_callback;

	static void _dispatch_input_events(const Ref<InputEvent> &p_event);
	void _dispatch_input_event(const Ref<InputEvent> &p_event);

public:
	static DisplayServer *create_func(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error);
	static Vector<String> get_rendering_drivers_func();

	bool has_feature(Feature) const override { return false; }
	String get_name() const override { return "headless"; }

	void help_set_search_callbacks(const Callable &, const Callable &) override {}
	bool tts_is_speaking() const override { return false; }
	bool tts_is_paused() const override { return false; }
	TypedArray<Dictionary> tts_get_voices() const override { return TypedArray<Dictionary>(); }
	void tts_speak(const String &, const String &, int = 50, float = 1.0f, float = 1.0f, int64_t = 0, bool = false) override {}
	void tts_pause() override {}
	void tts_resume() override {}
	void tts_stop() override {}

	void mouse_set_mode(MouseMode) override {}
	void mouse_set_mode_override(MouseMode) override {}
	void mouse_set_mode_override_enabled(bool) override {}
	Point2i mouse_get_position() const override { return Point2i(); }

	void clipboard_set(const String &) override {}
	void clipboard_set_primary(const String &) override {}

	int get_screen_count() const override { return 0; }
	int get_primary_screen() const override { return 0; }
	Point2i screen_get_position(int = SCREEN_OF_MAIN_WINDOW) const override { return Point2i(); }
	Size2i screen_get_size(int = SCREEN_OF_MAIN_WINDOW) const override { return Size2i(); }
	Rect2i screen_get_usable_rect(int = SCREEN_OF_MAIN_WINDOW) const override { return Rect2i(); }
	int screen_get_dpi(int = SCREEN_OF_MAIN_WINDOW) const override { return 96; }
	float screen_get_scale(int = SCREEN_OF_MAIN_WINDOW) const override { return 1.0f; }
	float screen_get_max_scale() const override { return 1.0f; }
	float screen_get_refresh_rate(int = SCREEN_OF_MAIN_WINDOW) const override { return screen_refresh_rate_fallback; }
	void screen_set_orientation(ScreenOrientation, int = SCREEN_OF_MAIN_WINDOW) override {}
	void screen_set_keep_on(bool) override {}

	Vector<WindowID> get_window_list() const override { return Vector<WindowID>(); }
	WindowID create_sub_window(WindowMode, VSyncMode, uint32_t, const Rect2i & = Rect2i(), bool = false, WindowID = INVALID_WINDOW_ID) override { return MAIN_WINDOW_ID; }
	void show_window(WindowID) override {}
	void delete_sub_window(WindowID) override {}
	int64_t window_get_native_handle(HandleType, WindowID = MAIN_WINDOW_ID) const override { return 0; }
	WindowID get_window_at_screen_position(const Point2i &) const override { return MAIN_WINDOW_ID; }
	void window_attach_instance_id(ObjectID, WindowID = MAIN_WINDOW_ID) override {}
	ObjectID window_get_attached_instance_id(WindowID = MAIN_WINDOW_ID) const override { return ObjectID(); }
	void window_set_rect_changed_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_window_event_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_input_event_callback(const Callable &p_callable, WindowID = MAIN_WINDOW_ID) override { input_event_callback = p_callable; }
	void window_set_input_text_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_drop_files_callback(const Callable &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_title(const String &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_mouse_passthrough(const Vector<Vector2> &, WindowID = MAIN_WINDOW_ID) override {}
	int window_get_current_screen(WindowID = MAIN_WINDOW_ID) const override { return -1; }
	void window_set_current_screen(int, WindowID = MAIN_WINDOW_ID) override {}
	Point2i window_get_position(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	Point2i window_get_position_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Point2i(); }
	void window_set_position(const Point2i &, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_transient(WindowID, WindowID) override {}
	void window_set_max_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_max_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_min_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_min_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_size(const Size2i, WindowID = MAIN_WINDOW_ID) override {}
	Size2i window_get_size(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	Size2i window_get_size_with_decorations(WindowID = MAIN_WINDOW_ID) const override { return Size2i(); }
	void window_set_mode(WindowMode, WindowID = MAIN_WINDOW_ID) override {}
	WindowMode window_get_mode(WindowID = MAIN_WINDOW_ID) const override { return WINDOW_MODE_MINIMIZED; }
	void window_set_vsync_mode(VSyncMode, WindowID = MAIN_WINDOW_ID) override {}
	VSyncMode window_get_vsync_mode(WindowID = MAIN_WINDOW_ID) const override { return VSYNC_ENABLED; }
	bool window_is_maximize_allowed(WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_set_flag(WindowFlags, bool, WindowID = MAIN_WINDOW_ID) override {}
	bool window_get_flag(WindowFlags, WindowID = MAIN_WINDOW_ID) const override { return false; }
	void window_request_attention(WindowID = MAIN_WINDOW_ID) override {}
	void window_move_to_foreground(WindowID = MAIN_WINDOW_ID) override {}
	bool window_is_focused(WindowID = MAIN_WINDOW_ID) const override { return true; }
	bool window_can_draw(WindowID = MAIN_WINDOW_ID) const override { return false; }
	bool can_any_window_draw() const override { return false; }
	void window_set_ime_active(const bool, WindowID = MAIN_WINDOW_ID) override {}
	void window_set_ime_position(const Point2i &, WindowID = MAIN_WINDOW_ID) override {}

	void virtual_keyboard_show(const String &, const Rect2 & = Rect2(), VirtualKeyboardType = KEYBOARD_TYPE_DEFAULT, int = -1, int = -1, int = -1) override {}
	void virtual_keyboard_hide() override {}
	void cursor_set_shape(CursorShape) override {}
	void cursor_set_custom_image(const Ref<Resource> &, CursorShape = CURSOR_ARROW, const Vector2 & = Vector2()) override {}

	Error dialog_show(String, String, Vector<String>, const Callable &) override { return ERR_UNAVAILABLE; }
	Error dialog_input_text(String, String, String, const Callable &) override { return ERR_UNAVAILABLE; }
	Error file_dialog_show(const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const Callable &, WindowID = MAIN_WINDOW_ID) override { return ERR_UNAVAILABLE; }
	Error file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &, const Callable &, WindowID = MAIN_WINDOW_ID) override { return ERR_UNAVAILABLE; }

	void process_events() override;
	void release_rendering_thread() override {}
	void swap_buffers() override {}
	void set_native_icon(const String &) override {}
	void set_icon(const Ref<Image> &) override {}
	IndicatorID create_status_indicator(const Ref<Resource> &, const String &, const Callable &) override { return INVALID_INDICATOR_ID; }
	void status_indicator_set_icon(IndicatorID, const Ref<Resource> &) override {}
	void status_indicator_set_tooltip(IndicatorID, const String &) override {}
	void status_indicator_set_callback(IndicatorID, const Callable &) override {}
	void delete_status_indicator(IndicatorID) override {}

	DisplayServerHeadless();
	~DisplayServerHeadless();
};
