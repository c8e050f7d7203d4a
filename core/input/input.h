#pragma once

// The engine-wide owner of live input state. The platform layer hands every input event to
// parse_input_event; Input buffers it (merging consecutive motion), and at the flush runs it
// through the pipeline: key, mouse, touch and joypad state, touch and mouse emulation, the
// state of every action of the action map, then the dispatch function that the display
// server installed. The joypad side translates raw buttons, axes and hats through gamepad
// mapping strings into joypad events. Mouse mode, warping and cursors are forwarded to the
// display server through hooks it installs.

#include "core/input/input_enums.h"
#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class Input : public Object {
	ZVCLASS(Input, Object);

	static Input *singleton;

	static constexpr uint64_t MAX_EVENT = 32;

public:
	enum MouseMode : int32_t {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape : int32_t {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX
	};

	enum {
		JOYPADS_MAX = 16,
	};

	typedef void (*EventDispatchFunc)(const Ref<InputEvent> &p_event);

	// The display server's side of the mouse and cursor operations; installed by its
	// constructor, shared by the class.
	static void (*set_mouse_mode_func)(MouseMode);
	static MouseMode (*get_mouse_mode_func)();
	static void (*set_mouse_mode_override_func)(MouseMode);
	static MouseMode (*get_mouse_mode_override_func)();
	static void (*set_mouse_mode_override_enabled_func)(bool);
	static bool (*is_mouse_mode_override_enabled_func)();
	static void (*warp_mouse_func)(const Vector2 &p_position);
	static CursorShape (*get_current_cursor_shape_func)();
	static void (*set_custom_mouse_cursor_func)(const Ref<Resource> &, CursorShape, const Vector2 &);

	// Turns relative motion into a velocity averaged over at least min_ref_frame seconds.
	struct VelocityTrack {
		uint64_t last_tick = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 accum;
		Vector2 screen_accum;
		float accum_t = 0.0f;
		float min_ref_frame = 0.1f;
		float max_ref_frame = 3.0f;

		void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);
		void reset();
		VelocityTrack();
	};

	struct ActionState {
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
		ObjectID pressed_event_id;
		ObjectID released_event_id;
		bool exact = true;

		struct DeviceState {
			bool pressed[MAX_EVENT] = { false };
			float strength[MAX_EVENT] = { 0.0 };
			float raw_strength[MAX_EVENT] = { 0.0 };
		};
		bool api_pressed = false;
		float api_strength = 0.0;
		HashMap<int, DeviceState> device_states;

		// The combined state of every device and of action_press.
		struct ActionStateCache {
			bool pressed = false;
			float strength = 0.0f;
			float raw_strength = 0.0f;
		} cache;
	};
	const ActionState *_queried_action_state(const StringName &p_action, bool p_exact) const;
	bool _changed_this_frame(const ActionState &p_state, bool p_pressed) const;

	enum JoyType : int32_t {
		TYPE_BUTTON,
		TYPE_AXIS,
		TYPE_HAT,
		TYPE_MAX,
	};

	enum JoyAxisRange : int32_t {
		NEGATIVE_HALF_AXIS = -1,
		FULL_AXIS = 0,
		POSITIVE_HALF_AXIS = 1
	};

	enum HatMask : int32_t {
		HAT_MASK_CENTER = 0,
		HAT_MASK_UP = 1,
		HAT_MASK_RIGHT = 2,
		HAT_MASK_DOWN = 4,
		HAT_MASK_LEFT = 8,
	};

	enum HatDir : int32_t {
		HAT_UP,
		HAT_RIGHT,
		HAT_DOWN,
		HAT_LEFT,
		HAT_MAX,
	};

	struct JoypadBinding {
		JoyType inputType = TYPE_BUTTON;
		union {
			int button;

			struct {
				int axis;
				JoyAxisRange range;
				bool invert;
			} axis;

			struct {
				int hat;
				HatMask hat_mask;
			} hat;

		} input = {};

		JoyType outputType = TYPE_BUTTON;
		union {
			JoyButton button;

			struct {
				JoyAxis axis;
				JoyAxisRange range;
			} axis;

		} output = {};
	};

	struct JoypadMapping {
		String uid;
		String name;
		Vector<JoypadBinding> bindings;
	};

	struct Joypad {
		StringName name;
		StringName uid;
		bool connected = false;
		bool last_buttons[(size_t)JOY_BUTTON_MAX] = { false };
		float last_axis[(size_t)JOY_AXIS_MAX] = { 0.0f };
		int mapping = -1;
		int hat_current = 0;
		Dictionary info;
	};

	struct VibrationState {
		float weak_magnitude = 0.0;
		float strong_magnitude = 0.0;
		float duration = 0.0; // In seconds.
		uint64_t timestamp = 0; // In microseconds since start.
	};

	// The result of translating one raw input through a mapping.
	struct MappedEvent {
		// TYPE_MAX (3) is "none".
		JoyType type = TYPE_MAX;
		int index = -1;
		float value = 0;
	};

private:
	mutable Mutex mutex;

	uint64_t mouse_button_mask = 0;

	RBSet<Key> key_label_pressed;
	RBSet<Key> physical_keys_pressed;
	RBSet<Key> keys_pressed;
	RBSet<uint32_t> joy_buttons_pressed;
	RBMap<uint32_t, float> _joy_axis;

	struct Sensor {
		bool enabled = false;
		Vector3 value;
	};
	Sensor gravity;
	Sensor accelerometer;
	Sensor magnetometer;
	Sensor gyroscope;

	Vector2 mouse_pos;
	bool legacy_just_pressed_behavior = false;
	bool disable_input = false;

	HashMap<StringName, ActionState> action_states;

	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool agile_input_event_flushing = false;
	bool use_accumulated_input = true;

	int mouse_from_touch_index = -1;

	HashMap<int, VibrationState> joy_vibration;

	VelocityTrack mouse_velocity_track;
	HashMap<int, VelocityTrack> touch_velocity_track;
	HashMap<int, Joypad> joy_names;

	HashSet<uint32_t> ignored_device_ids;

	int fallback_mapping = -1;

	CursorShape default_shape = CURSOR_ARROW;

	Vector<JoypadMapping> map_db;

	List<Ref<InputEvent>> buffered_events;

	EventDispatchFunc event_dispatch_function = nullptr;

	MappedEvent _get_mapped_button_event(const JoypadMapping &mapping, JoyButton p_button);
	MappedEvent _get_mapped_axis_event(const JoypadMapping &mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range);
	void _get_mapped_hat_events(const JoypadMapping &mapping, HatDir p_hat, MappedEvent r_events[(size_t)HAT_MAX]);
	JoyButton _get_output_button(const String &output);
	JoyAxis _get_output_axis(const String &output);
	void _button_event(int p_device, JoyButton p_index, bool p_pressed);
	void _axis_event(int p_device, JoyAxis p_axis, float p_value);
	void _update_action_cache(const StringName &p_action_name, ActionState &r_action_state);

	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	// Releases the lock once around the call, so handlers may call back into Input.
	void _dispatch(const Ref<InputEvent> &p_event);

	void _vibrate_handheld_compat(int p_duration_ms);

protected:
	static void _bind_methods();

public:
	static Input *get_singleton();

	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void set_mouse_mode_override(MouseMode p_mode);
	MouseMode get_mouse_mode_override() const;
	void set_mouse_mode_override_enabled(bool p_override_enabled);
	bool is_mouse_mode_override_enabled();

	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	bool is_action_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	bool is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact = false) const;

	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;

	float get_joy_axis(int p_device, JoyAxis p_axis) const;
	String get_joy_name(int p_idx);
	TypedArray<int> get_connected_joypads();
	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	uint64_t get_joy_vibration_timestamp(int p_device);
	void joy_connection_changed(int p_idx, bool p_connected, const String &p_name, const String &p_guid = "", const Dictionary &p_joypad_info = Dictionary());

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;

	Vector2 get_mouse_position() const;
	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();
	uint64_t get_mouse_button_mask() const;

	void warp_mouse(const Vector2 &p_position);

	void parse_input_event(const Ref<InputEvent> &p_event);

	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);
	void set_joy_axis(int p_device, JoyAxis p_axis, float p_value);

	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0);

	void set_mouse_position(const Vector2 &p_posf);

	void action_press(const StringName &p_action, float p_strength = 1.f);
	void action_release(const StringName &p_action);

	void set_emulate_touch_from_mouse(bool p_emulate);
	bool is_emulating_touch_from_mouse() const;
	void release_touch_mouse_button();

	void set_emulate_mouse_from_touch(bool p_emulate);
	bool is_emulating_mouse_from_touch() const;

	CursorShape get_default_cursor_shape() const;
	void set_default_cursor_shape(CursorShape p_shape);
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = Input::CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());

	void parse_mapping(const String &p_mapping);
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);
	void joy_hat(int p_device, int p_val);

	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);

	int get_unused_joy_id();
	int get_free_joy_id() { return get_unused_joy_id(); }

	bool is_joy_known(int p_device);
	String get_joy_guid(int p_device) const;
	Dictionary get_joy_info(int p_device) const;
	bool should_ignore_device(int p_vendor_id, int p_product_id) const;
	void set_fallback_mapping(const String &p_guid);

	void flush_buffered_events();
	bool is_agile_input_event_flushing();
	void set_agile_input_event_flushing(bool p_enable);
	void set_use_accumulated_input(bool p_enable);
	bool is_using_accumulated_input();

	void release_pressed_events();

	void set_event_dispatch_function(EventDispatchFunc p_function);

	void set_disable_input(bool p_disable);
	bool is_input_disabled() const;

	void joypad_button_event(int p_device, JoyButton p_button, bool p_pressed);
	void joypad_motion_event(int p_device, JoyAxis p_axis, float p_value);
	void update_action_cache(const StringName &p_action_name, ActionState &r_action_state) { _update_action_cache(p_action_name, r_action_state); }
	void set_joypad_mapping(Joypad &r_js, int p_map_index);

	// Read access for tests and tools.
	int get_joy_mapping_count() const { return map_db.size(); }
	const JoypadMapping &get_joy_mapping(int p_index) const { return map_db[p_index]; }
	int get_joy_mapping_index(int p_device) const;
	int get_fallback_mapping() const { return fallback_mapping; }

	// The built-in gamepad mapping strings, null-terminated; the driver hands them to its
	// gamepad library too.
	static const char *const *get_builtin_joypad_mappings();

	Input();
	~Input();
};

MAKE_ENUM_TYPE_INFO(Input::MouseMode)
MAKE_ENUM_TYPE_INFO(Input::CursorShape)
