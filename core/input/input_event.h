#pragma once

// Every piece of input travels as a reference-counted event: keys, mouse buttons and motion,
// touches and drags, gestures, joypad buttons and axes, MIDI messages, actions and shortcuts.
// The action map and shortcuts keep events as templates and compare incoming events with
// them (match_for_action, is_match); as_text is the readable (translated) form and
// to_string the debug form.

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/os/key_location.h"
#include "core/os/keyboard.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"

class Shortcut;

class InputEvent : public Resource {
	ZVCLASS(InputEvent, Resource);

	int device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	// Events that Input makes from another kind of pointer.
	static constexpr int DEVICE_ID_EMULATION = -1;
	// Events the engine makes up itself (cursor refresh, picking); not visible to scripts.
	static constexpr int DEVICE_ID_SYNTHETIC = -2;

	// The type codes of get_event_type.
	enum EventType {
		TYPE_NONE = -1,
		TYPE_KEY = 0,
		TYPE_MOUSE_BUTTON = 1,
		TYPE_MOUSE_MOTION = 2,
		TYPE_JOYPAD_MOTION = 3,
		TYPE_JOYPAD_BUTTON = 4,
		TYPE_SCREEN_TOUCH = 5,
		TYPE_SCREEN_DRAG = 6,
		TYPE_MAGNIFY_GESTURE = 7,
		TYPE_PAN_GESTURE = 8,
		TYPE_MIDI = 9,
		TYPE_SHORTCUT = 10,
		TYPE_ACTION = 11,
	};

	void set_device(int p_device);
	int get_device() const;

	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const;
	bool is_pressed() const;
	bool is_released() const;

	virtual bool is_echo() const;
	virtual String as_text() const = 0;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// Whether the probe triggers this stored event; the outputs are written only on a match.
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const;
	virtual bool accumulate(const Ref<InputEvent> &p_event);
	virtual int get_event_type() const;

	InputEvent() {}
};

class InputEventFromWindow : public InputEvent {
	ZVCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const;

	InputEventFromWindow() {}
};

class InputEventWithModifiers : public InputEventFromWindow {
	ZVCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;

	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	// Command on Apple systems, Control elsewhere; asked anew at each use.
	static bool is_apple_system();

	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const;

	bool is_command_or_control_pressed() const;

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const;
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const;
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const;
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const;

	void copy_modifiers_from(const InputEventWithModifiers *p_other);

	KeyModifierMask get_modifiers_mask() const;

	String as_text() const override;
	String to_string() override;

	InputEventWithModifiers() {}
};

class InputEventKey : public InputEventWithModifiers {
	ZVCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = KEY_NONE;
	Key physical_keycode = KEY_NONE;
	Key key_label = KEY_NONE;
	char32_t unicode = 0;
	KeyLocation location = KEY_LOCATION_UNSPECIFIED;

	bool echo = false;

	bool _key_match(const InputEventKey *p_other) const;

protected:
	static void _bind_methods();

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const;
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const;
	void set_key_label(Key p_key_label);
	Key get_key_label() const;
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const;
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const;
	void set_echo(bool p_enable);

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	bool is_echo() const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	int get_event_type() const override { return TYPE_KEY; }

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;
	String as_text() const override;
	String to_string() override;

	// A logical (or physical) key event from a key code with modifier bits.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);

	InputEventKey() {}
};

class InputEventMouse : public InputEventWithModifiers {
	ZVCLASS(InputEventMouse, InputEventWithModifiers);

	uint64_t button_mask = 0;

	Vector2 pos;
	Vector2 global_pos;

protected:
	static void _bind_methods();

public:
	void set_button_mask(uint64_t p_mask);
	uint64_t get_button_mask() const;

	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;

	void set_global_position(const Vector2 &p_global_pos);
	Vector2 get_global_position() const;

	InputEventMouse() {}
};

class InputEventMouseButton : public InputEventMouse {
	ZVCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1;
	MouseButton button_index = MOUSE_BUTTON_NONE;
	bool double_click = false;

	bool _button_match(const Ref<InputEvent> &p_event, bool p_exact_match, const class InputEventMouseButton **r_other) const;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor);
	float get_factor() const;

	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const;

	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);

	void set_double_click(bool p_double_click);
	bool is_double_click() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;

	bool is_action_type() const override { return true; }
	int get_event_type() const override { return TYPE_MOUSE_BUTTON; }
	String as_text() const override;
	String to_string() override;

	InputEventMouseButton() {}
};

class InputEventMouseMotion : public InputEventMouse {
	ZVCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_tilt(const Vector2 &p_tilt);
	Vector2 get_tilt() const;

	void set_pressure(float p_pressure);
	float get_pressure() const;

	void set_pen_inverted(bool p_inverted);
	bool get_pen_inverted() const;

	void set_relative(const Vector2 &p_relative);
	Vector2 get_relative() const;

	void set_screen_relative(const Vector2 &p_relative);
	Vector2 get_screen_relative() const;

	void set_velocity(const Vector2 &p_velocity);
	Vector2 get_velocity() const;

	void set_screen_velocity(const Vector2 &p_velocity);
	Vector2 get_screen_velocity() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;

	bool accumulate(const Ref<InputEvent> &p_event) override;
	int get_event_type() const override { return TYPE_MOUSE_MOTION; }

	InputEventMouseMotion() {}
};

class InputEventJoypadMotion : public InputEvent {
	ZVCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = (JoyAxis)0;
	float axis_value = 0;

protected:
	static void _bind_methods();

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const;

	void set_axis_value(float p_value);
	float get_axis_value() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;

	bool is_action_type() const override { return true; }
	int get_event_type() const override { return TYPE_JOYPAD_MOTION; }
	String as_text() const override;
	String to_string() override;

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value);

	InputEventJoypadMotion() {}
};

class InputEventJoypadButton : public InputEvent {
	ZVCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = (JoyButton)0;
	float pressure = 0;

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const;

	void set_pressed(bool p_pressed);

	void set_pressure(float p_pressure);
	float get_pressure() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;

	bool is_action_type() const override { return true; }
	int get_event_type() const override { return TYPE_JOYPAD_BUTTON; }
	String as_text() const override;
	String to_string() override;

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index);

	InputEventJoypadButton() {}
};

class InputEventScreenTouch : public InputEventFromWindow {
	ZVCLASS(InputEventScreenTouch, InputEventFromWindow);

	int index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();

public:
	void set_index(int p_index);
	int get_index() const;

	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;

	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);

	void set_double_tap(bool p_double_tap);
	bool is_double_tap() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	int get_event_type() const override { return TYPE_SCREEN_TOUCH; }
	String as_text() const override;
	String to_string() override;

	InputEventScreenTouch() {}
};

class InputEventScreenDrag : public InputEventFromWindow {
	ZVCLASS(InputEventScreenDrag, InputEventFromWindow);

	int index = 0;
	Vector2 pos;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 tilt;
	float pressure = 0;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_index(int p_index);
	int get_index() const;

	void set_tilt(const Vector2 &p_tilt);
	Vector2 get_tilt() const;

	void set_pressure(float p_pressure);
	float get_pressure() const;

	void set_pen_inverted(bool p_inverted);
	bool get_pen_inverted() const;

	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;

	void set_relative(const Vector2 &p_relative);
	Vector2 get_relative() const;

	void set_screen_relative(const Vector2 &p_relative);
	Vector2 get_screen_relative() const;

	void set_velocity(const Vector2 &p_velocity);
	Vector2 get_velocity() const;

	void set_screen_velocity(const Vector2 &p_velocity);
	Vector2 get_screen_velocity() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	String as_text() const override;
	String to_string() override;

	bool accumulate(const Ref<InputEvent> &p_event) override;
	int get_event_type() const override { return TYPE_SCREEN_DRAG; }

	InputEventScreenDrag() {}
};

class InputEventAction : public InputEvent {
	ZVCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action);
	StringName get_action() const;

	void set_pressed(bool p_pressed);

	void set_strength(float p_strength);
	float get_strength() const;

	void set_event_index(int p_index);
	int get_event_index() const;

	virtual bool has_action_name(const StringName &p_action) const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;

	bool is_action_type() const override { return true; }
	int get_event_type() const override { return TYPE_ACTION; }
	String as_text() const override;
	String to_string() override;

	InputEventAction() {}
};

class InputEventGesture : public InputEventWithModifiers {
	ZVCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
};

class InputEventMagnifyGesture : public InputEventGesture {
	ZVCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor);
	float get_factor() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	int get_event_type() const override { return TYPE_MAGNIFY_GESTURE; }
	String as_text() const override;
	String to_string() override;

	InputEventMagnifyGesture() {}
};

class InputEventPanGesture : public InputEventGesture {
	ZVCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();

public:
	void set_delta(const Vector2 &p_delta);
	Vector2 get_delta() const;

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	int get_event_type() const override { return TYPE_PAN_GESTURE; }
	String as_text() const override;
	String to_string() override;

	InputEventPanGesture() {}
};

class InputEventMIDI : public InputEvent {
	ZVCLASS(InputEventMIDI, InputEvent);

	int channel = 0;
	MIDIMessage message = MIDI_MESSAGE_NONE;
	int pitch = 0;
	int velocity = 0;
	int instrument = 0;
	int pressure = 0;
	int controller_number = 0;
	int controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int p_channel);
	int get_channel() const;

	void set_message(MIDIMessage p_message);
	MIDIMessage get_message() const;

	void set_pitch(int p_pitch);
	int get_pitch() const;

	void set_velocity(int p_velocity);
	int get_velocity() const;

	void set_instrument(int p_instrument);
	int get_instrument() const;

	void set_pressure(int p_pressure);
	int get_pressure() const;

	void set_controller_number(int p_controller_number);
	int get_controller_number() const;

	void set_controller_value(int p_controller_value);
	int get_controller_value() const;

	int get_event_type() const override { return TYPE_MIDI; }
	String as_text() const override;
	String to_string() override;

	InputEventMIDI() {}
};

class InputEventShortcut : public InputEvent {
	ZVCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut();

	int get_event_type() const override { return TYPE_SHORTCUT; }
	String as_text() const override;
	String to_string() override;

	InputEventShortcut();
};
