#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/callable.h"

#include <cmath>

Input *Input::singleton = nullptr;

void (*Input::set_mouse_mode_func)(Input::MouseMode) = nullptr;
Input::MouseMode (*Input::get_mouse_mode_func)() = nullptr;
void (*Input::set_mouse_mode_override_func)(Input::MouseMode) = nullptr;
Input::MouseMode (*Input::get_mouse_mode_override_func)() = nullptr;
void (*Input::set_mouse_mode_override_enabled_func)(bool) = nullptr;
bool (*Input::is_mouse_mode_override_enabled_func)() = nullptr;
void (*Input::warp_mouse_func)(const Vector2 &p_position) = nullptr;
Input::CursorShape (*Input::get_current_cursor_shape_func)() = nullptr;
void (*Input::set_custom_mouse_cursor_func)(const Ref<Resource> &, Input::CursorShape, const Vector2 &) = nullptr;

namespace {

const char *const _joy_button_names[(size_t)JOY_BUTTON_SDL_MAX] = {
	"a",
	"b",
	"x",
	"y",
	"back",
	"guide",
	"start",
	"leftstick",
	"rightstick",
	"leftshoulder",
	"rightshoulder",
	"dpup",
	"dpdown",
	"dpleft",
	"dpright",
	"misc1",
	"paddle1",
	"paddle2",
	"paddle3",
	"paddle4",
	"touchpad",
};

const char *const _joy_axis_names[(size_t)JOY_AXIS_SDL_MAX] = {
	"leftx",
	"lefty",
	"rightx",
	"righty",
	"lefttrigger",
	"righttrigger",
};

uint64_t _ticks_usec() {
	OS *os = OS::get_singleton();
	return os ? os->get_ticks_usec() : 0;
}

uint64_t _physics_frames() {
	Engine *engine = Engine::get_singleton();
	return engine ? engine->get_physics_frames() : 0;
}

uint64_t _process_frames() {
	Engine *engine = Engine::get_singleton();
	return engine ? engine->get_process_frames() : 0;
}

bool _in_physics_frame() {
	Engine *engine = Engine::get_singleton();
	return engine && engine->is_in_physics_frame();
}

uint32_t _joy_key(int p_device, int p_index) {
	return ((uint32_t)p_device << 20) | (uint32_t)p_index;
}

} // namespace

Input *Input::get_singleton() {
	return singleton;
}

/* Mouse mode and cursor, forwarded to the display server */

// The checks compare as unsigned, so negative values fail as well.
#define INPUT_FAIL_INDEX(m_index, m_size, m_index_str, m_size_str)                                   \
	if (unlikely((uint32_t)(m_index) >= (uint32_t)(m_size))) {                                        \
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, (int)(m_index), (int)(m_size), m_index_str, m_size_str); \
		return;                                                                                      \
	} else                                                                                           \
		((void)0)

void Input::set_mouse_mode(MouseMode p_mode) {
	INPUT_FAIL_INDEX(p_mode, MOUSE_MODE_MAX, "p_mode", "MouseMode::MOUSE_MODE_MAX");
	if (set_mouse_mode_func) {
		set_mouse_mode_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode() const {
	return get_mouse_mode_func ? get_mouse_mode_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode_override(MouseMode p_mode) {
	INPUT_FAIL_INDEX(p_mode, MOUSE_MODE_MAX, "p_mode", "MouseMode::MOUSE_MODE_MAX");
	if (set_mouse_mode_override_func) {
		set_mouse_mode_override_func(p_mode);
	}
}

Input::MouseMode Input::get_mouse_mode_override() const {
	return get_mouse_mode_override_func ? get_mouse_mode_override_func() : MOUSE_MODE_VISIBLE;
}

void Input::set_mouse_mode_override_enabled(bool p_override_enabled) {
	if (set_mouse_mode_override_enabled_func) {
		set_mouse_mode_override_enabled_func(p_override_enabled);
	}
}

bool Input::is_mouse_mode_override_enabled() {
	return is_mouse_mode_override_enabled_func ? is_mouse_mode_override_enabled_func() : false;
}

void Input::warp_mouse(const Vector2 &p_position) {
	if (warp_mouse_func) {
		warp_mouse_func(p_position);
	}
}

Input::CursorShape Input::get_default_cursor_shape() const {
	return default_shape;
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_shape == p_shape) {
		return;
	}

	default_shape = p_shape;
	// Lets the viewports apply the new shape without waiting for the next pointer event.
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(mouse_pos);
	mm->set_global_position(mouse_pos);
	mm->set_device(InputEvent::DEVICE_ID_SYNTHETIC);
	parse_input_event(mm);
}

Input::CursorShape Input::get_current_cursor_shape() const {
	return get_current_cursor_shape_func ? get_current_cursor_shape_func() : CURSOR_ARROW;
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	INPUT_FAIL_INDEX(p_shape, CURSOR_MAX, "p_shape", "CursorShape::CURSOR_MAX");
	if (set_custom_mouse_cursor_func) {
		set_custom_mouse_cursor_func(p_cursor, p_shape, p_hotspot);
	}
}

void Input::set_mouse_position(const Vector2 &p_posf) {
	mouse_pos = p_posf;
}

Vector2 Input::get_mouse_position() const {
	return mouse_pos;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.screen_velocity;
}

uint64_t Input::get_mouse_button_mask() const {
	return mouse_button_mask;
}

/* Sensors */

Vector3 Input::get_gravity() const {
	MutexLock lock(mutex);
	return gravity.value;
}

Vector3 Input::get_accelerometer() const {
	MutexLock lock(mutex);
	return accelerometer.value;
}

Vector3 Input::get_magnetometer() const {
	MutexLock lock(mutex);
	return magnetometer.value;
}

Vector3 Input::get_gyroscope() const {
	MutexLock lock(mutex);
	return gyroscope.value;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	MutexLock lock(mutex);
	gravity.value = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	MutexLock lock(mutex);
	accelerometer.value = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	MutexLock lock(mutex);
	magnetometer.value = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	MutexLock lock(mutex);
	gyroscope.value = p_gyroscope;
}

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	OS *os = OS::get_singleton();
	if (os) {
		os->vibrate_handheld(p_duration_ms, p_amplitude);
	}
}

void Input::_vibrate_handheld_compat(int p_duration_ms) {
	vibrate_handheld(p_duration_ms, -1.0);
}

/* Key, button and action queries */

bool Input::is_anything_pressed() const {
	MutexLock lock(mutex);

	if (disable_input) {
		return false;
	}

	if (!keys_pressed.is_empty() || !joy_buttons_pressed.is_empty() || mouse_button_mask != 0) {
		return true;
	}

	for (const KeyValue<StringName, ActionState> &E : action_states) {
		if (E.value.cache.pressed) {
			return true;
		}
	}

	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return false;
	}
	return keys_pressed.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return false;
	}
	return physical_keys_pressed.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return false;
	}
	return key_label_pressed.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return false;
	}
	return (mouse_button_to_mask(p_button) & mouse_button_mask) != 0;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return false;
	}
	return joy_buttons_pressed.has(_joy_key(p_device, p_button));
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->make_missing_action_message(p_action));

	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state && state->cache.pressed;
}

// The state of an action that a query may look at: none while input is disabled, for an
// action never seen, or when an exact match was asked and the last one was not exact.
const Input::ActionState *Input::_queried_action_state(const StringName &p_action, bool p_exact) const {
	if (disable_input) {
		return nullptr;
	}
	HashMap<StringName, ActionState>::ConstIterator E = action_states.find(p_action);
	if (!E || (p_exact && E->value.exact == false)) {
		return nullptr;
	}
	return &E->value;
}

// Whether the action was pressed (or released) in the current frame of the running loop.
// Legacy behaviour also asks that it still be pressed (or released).
bool Input::_changed_this_frame(const ActionState &p_state, bool p_pressed) const {
	const bool requirement = legacy_just_pressed_behavior ? p_state.cache.pressed == p_pressed : true;
	if (_in_physics_frame()) {
		return requirement && (p_pressed ? p_state.pressed_physics_frame : p_state.released_physics_frame) == _physics_frames();
	}
	return requirement && (p_pressed ? p_state.pressed_process_frame : p_state.released_process_frame) == _process_frames();
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->make_missing_action_message(p_action));
	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state && _changed_this_frame(*state, true);
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->make_missing_action_message(p_action));
	ERR_FAIL_COND_V(p_event.is_null(), false);
	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state && state->pressed_event_id == p_event->get_instance_id() && _changed_this_frame(*state, true);
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->make_missing_action_message(p_action));
	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state && _changed_this_frame(*state, false);
}

bool Input::is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->make_missing_action_message(p_action));
	ERR_FAIL_COND_V(p_event.is_null(), false);
	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state && state->released_event_id == p_event->get_instance_id() && _changed_this_frame(*state, false);
}

float Input::get_action_strength(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), 0.0);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0, InputMap::get_singleton()->make_missing_action_message(p_action));

	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state ? state->cache.strength : 0.0f;
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), 0.0);
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0, InputMap::get_singleton()->make_missing_action_message(p_action));

	const ActionState *state = _queried_action_state(p_action, p_exact);
	return state ? state->cache.raw_strength : 0.0f;
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	const float positive = get_action_strength(p_positive_action);
	return positive - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	const float py = get_action_raw_strength(p_positive_y);
	const float ny = get_action_raw_strength(p_negative_y);
	const float px = get_action_raw_strength(p_positive_x);
	const float nx = get_action_raw_strength(p_negative_x);
	Vector2 vector = Vector2(px - nx, py - ny);

	if (p_deadzone < 0.0f) {
		// Use the average of the four actions' deadzones.
		InputMap *map = InputMap::get_singleton();
		ERR_FAIL_NULL_V(map, Vector2());
		p_deadzone = 0.25f *
				(map->action_get_deadzone(p_positive_x) +
						map->action_get_deadzone(p_negative_x) +
						map->action_get_deadzone(p_positive_y) +
						map->action_get_deadzone(p_negative_y));
	}

	const float length = vector.length();
	if (length <= p_deadzone) {
		return Vector2();
	} else if (length > 1.0f) {
		return vector / length;
	} else {
		// Inverse lerp length to map (p_deadzone, 1) to (0, 1).
		return vector * ((length - p_deadzone) / (1.0f - p_deadzone) / length);
	}
}

/* Action state */

void Input::_update_action_cache(const StringName &p_action_name, ActionState &r_action_state) {
	// Find the highest strength and pressed state of all devices and of the script hold.
	r_action_state.cache.pressed = false;
	r_action_state.cache.strength = 0.0;
	r_action_state.cache.raw_strength = 0.0;

	int max_event = 0;
	InputMap *map = InputMap::get_singleton();
	if (map) {
		const List<Ref<InputEvent>> *events = map->action_get_event_list(p_action_name);
		if (events) {
			max_event = events->size();
		}
	}
	// Slot max_event belongs to action events without an index of their own.
	int last_slot = max_event;
	if (last_slot > (int)MAX_EVENT - 1) {
		last_slot = (int)MAX_EVENT - 1;
	}

	for (const KeyValue<int, ActionState::DeviceState> &kv : r_action_state.device_states) {
		const ActionState::DeviceState &device_state = kv.value;
		for (int i = 0; i <= last_slot; i++) {
			r_action_state.cache.pressed = r_action_state.cache.pressed || device_state.pressed[i];
			r_action_state.cache.strength = MAX(r_action_state.cache.strength, device_state.strength[i]);
			r_action_state.cache.raw_strength = MAX(r_action_state.cache.raw_strength, device_state.raw_strength[i]);
		}
	}

	if (r_action_state.api_pressed) {
		r_action_state.cache.pressed = true;
		r_action_state.cache.strength = MAX(r_action_state.cache.strength, r_action_state.api_strength);
		r_action_state.cache.raw_strength = MAX(r_action_state.cache.raw_strength, r_action_state.api_strength);
	}
}

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_NULL(InputMap::get_singleton());
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->make_missing_action_message(p_action));

	ActionState &action_state = action_states[p_action];

	// As an action may be pressed by several sources, only the first press stamps it.
	if (!action_state.cache.pressed) {
		action_state.pressed_event_id = ObjectID();
		action_state.pressed_physics_frame = _physics_frames() + 1;
		action_state.pressed_process_frame = _process_frames();
	}
	action_state.exact = true;
	action_state.api_pressed = true;
	action_state.api_strength = CLAMP(p_strength, 0.0f, 1.0f);
	_update_action_cache(p_action, action_state);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_NULL(InputMap::get_singleton());
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->make_missing_action_message(p_action));

	ActionState &action_state = action_states[p_action];
	action_state.cache.pressed = false;
	action_state.cache.strength = 0.0;
	action_state.cache.raw_strength = 0.0;
	// As an action may be released by several sources, the release stamps are written anyway.
	action_state.released_event_id = ObjectID();
	action_state.released_physics_frame = _physics_frames() + 1;
	action_state.released_process_frame = _process_frames();
	action_state.device_states.clear();
	action_state.exact = true;
	action_state.api_pressed = false;
	action_state.api_strength = 0.0;
}

/* Event intake */

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(mutex);

	ERR_FAIL_COND(p_event.is_null());

	if (use_accumulated_input) {
		if (buffered_events.is_empty() || !buffered_events.back()->get()->accumulate(p_event)) {
			buffered_events.push_back(p_event);
		}
	} else if (agile_input_event_flushing) {
		buffered_events.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(mutex);

	while (buffered_events.front()) {
		// The event leaves the list before it is processed: the pipeline releases the lock
		// around the dispatch, and other threads may append meanwhile.
		Ref<InputEvent> e = buffered_events.front()->get();
		buffered_events.pop_front();
		_parse_input_event_impl(e, false);
	}
}

void Input::_dispatch(const Ref<InputEvent> &p_event) {
	if (event_dispatch_function) {
		mutex.unlock();
		event_dispatch_function(p_event);
		mutex.lock();
	}
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	// The caller holds the lock.
	Ref<InputEventKey> k = p_event;
	if (k.is_valid() && !k->is_echo()) {
		if (k->get_keycode() != KEY_NONE) {
			if (k->is_pressed()) {
				keys_pressed.insert(k->get_keycode());
			} else {
				keys_pressed.erase(k->get_keycode());
			}
		}
		if (k->get_physical_keycode() != KEY_NONE) {
			if (k->is_pressed()) {
				physical_keys_pressed.insert(k->get_physical_keycode());
			} else {
				physical_keys_pressed.erase(k->get_physical_keycode());
			}
		}
		if (k->get_key_label() != KEY_NONE) {
			if (k->is_pressed()) {
				key_label_pressed.insert(k->get_key_label());
			} else {
				key_label_pressed.erase(k->get_key_label());
			}
		}
	}

	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_valid()) {
		if (mb->is_pressed()) {
			mouse_button_mask |= (uint64_t)mouse_button_to_mask(mb->get_button_index());
		} else {
			mouse_button_mask &= ~(uint64_t)mouse_button_to_mask(mb->get_button_index());
		}

		const Vector2 pos = mb->get_global_position();
		if (mouse_pos != pos) {
			set_mouse_position(pos);
		}

		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && mb->get_button_index() == MOUSE_BUTTON_LEFT) {
			Ref<InputEventScreenTouch> touch_event;
			touch_event.instantiate();
			touch_event->set_pressed(mb->is_pressed());
			touch_event->set_canceled(mb->is_canceled());
			touch_event->set_position(mb->get_position());
			touch_event->set_double_tap(mb->is_double_click());
			touch_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			_dispatch(touch_event);
		}
	}

	Ref<InputEventMouseMotion> mm = p_event;
	if (mm.is_valid()) {
		const Vector2 position = mm->get_global_position();
		if (mouse_pos != position) {
			set_mouse_position(position);
		}
		const Vector2 relative = mm->get_relative();
		const Vector2 screen_relative = mm->get_screen_relative();
		mouse_velocity_track.update(relative, screen_relative);

		if (event_dispatch_function && emulate_touch_from_mouse && !p_is_emulated && (mm->get_button_mask() & MOUSE_BUTTON_MASK_LEFT)) {
			Ref<InputEventScreenDrag> drag_event;
			drag_event.instantiate();

			drag_event->set_position(position);
			drag_event->set_relative(relative);
			drag_event->set_screen_relative(screen_relative);
			drag_event->set_tilt(mm->get_tilt());
			drag_event->set_pen_inverted(mm->get_pen_inverted());
			drag_event->set_pressure(mm->get_pressure());
			drag_event->set_velocity(get_last_mouse_velocity());
			drag_event->set_screen_velocity(get_last_mouse_screen_velocity());
			drag_event->set_device(InputEvent::DEVICE_ID_EMULATION);

			_dispatch(drag_event);
		}
	}

	Ref<InputEventScreenTouch> st = p_event;
	if (st.is_valid()) {
		if (st->is_pressed()) {
			VelocityTrack &track = touch_velocity_track[st->get_index()];
			track.reset();
		} else {
			// Since a pointer index may not occur again (OSs may or may not reuse them),
			// imperatively remove it from the map to keep no fossil entries in it.
			touch_velocity_track.erase(st->get_index());
		}

		if (emulate_mouse_from_touch) {
			bool translate = false;
			if (st->is_pressed()) {
				if (mouse_from_touch_index == -1) {
					translate = true;
					mouse_from_touch_index = st->get_index();
				}
			} else {
				if (st->get_index() == mouse_from_touch_index) {
					translate = true;
					mouse_from_touch_index = -1;
				}
			}

			if (translate) {
				Ref<InputEventMouseButton> button_event;
				button_event.instantiate();

				button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
				button_event->set_position(st->get_position());
				button_event->set_global_position(st->get_position());
				button_event->set_pressed(st->is_pressed());
				button_event->set_canceled(st->is_canceled());
				button_event->set_button_index(MOUSE_BUTTON_LEFT);
				button_event->set_double_click(st->is_double_tap());
				button_event->set_window_id(st->get_window_id());

				uint64_t ev_bm = mouse_button_mask;
				if (st->is_pressed()) {
					ev_bm |= (uint64_t)MOUSE_BUTTON_MASK_LEFT;
				} else {
					ev_bm &= ~(uint64_t)MOUSE_BUTTON_MASK_LEFT;
				}
				button_event->set_button_mask(ev_bm);

				_parse_input_event_impl(button_event, true);
			}
		}
	}

	Ref<InputEventScreenDrag> sd = p_event;
	if (sd.is_valid()) {
		VelocityTrack &track = touch_velocity_track[sd->get_index()];
		track.update(sd->get_relative(), sd->get_screen_relative());
		sd->set_velocity(track.velocity);
		sd->set_screen_velocity(track.screen_velocity);

		if (emulate_mouse_from_touch && sd->get_index() == mouse_from_touch_index) {
			Ref<InputEventMouseMotion> motion_event;
			motion_event.instantiate();

			motion_event->set_device(InputEvent::DEVICE_ID_EMULATION);
			motion_event->set_tilt(sd->get_tilt());
			motion_event->set_pen_inverted(sd->get_pen_inverted());
			motion_event->set_pressure(sd->get_pressure());
			motion_event->set_position(sd->get_position());
			motion_event->set_global_position(sd->get_position());
			motion_event->set_relative(sd->get_relative());
			motion_event->set_screen_relative(sd->get_screen_relative());
			motion_event->set_velocity(sd->get_velocity());
			motion_event->set_screen_velocity(sd->get_screen_velocity());
			motion_event->set_button_mask(mouse_button_mask);
			motion_event->set_window_id(sd->get_window_id());

			_parse_input_event_impl(motion_event, true);
		}
	}

	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_valid()) {
		const uint32_t c = _joy_key(jb->get_device(), jb->get_button_index());
		if (jb->is_pressed()) {
			joy_buttons_pressed.insert(c);
		} else {
			joy_buttons_pressed.erase(c);
		}
	}

	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_valid()) {
		set_joy_axis(jm->get_device(), jm->get_axis(), jm->get_axis_value());
	}

	InputMap *map = InputMap::get_singleton();
	if (map) {
		for (const KeyValue<StringName, InputMap::Action> &E : map->get_action_table()) {
			const int event_index = map->event_get_action_index(p_event, E.key);
			if (event_index == -1) {
				continue;
			}
			ERR_FAIL_COND_MSG(event_index >= (int)MAX_EVENT, vformat("Input singleton does not support more than %d events assigned to an action.", (int64_t)MAX_EVENT));

			const int device_id = p_event->get_device();
			const bool is_pressed = p_event->is_action_pressed(E.key, true);
			ActionState &action_state = action_states[E.key];

			// Update the device's own state.
			ActionState::DeviceState &device_state = action_state.device_states[device_id];
			device_state.pressed[event_index] = is_pressed;
			device_state.strength[event_index] = p_event->get_action_strength(E.key);
			device_state.raw_strength[event_index] = p_event->get_action_raw_strength(E.key);

			// Any release ends a hold by action_press.
			if (!is_pressed) {
				action_state.api_pressed = false;
				action_state.api_strength = 0.0;
			}
			action_state.exact = map->event_is_action(p_event, E.key, true);

			// Update the combined state; only a change writes the stamps.
			const bool was_pressed = action_state.cache.pressed;
			_update_action_cache(E.key, action_state);
			if (action_state.cache.pressed && !was_pressed) {
				action_state.pressed_physics_frame = _physics_frames() + 1;
				action_state.pressed_process_frame = _process_frames();
				action_state.pressed_event_id = p_event->get_instance_id();
			}
			if (!action_state.cache.pressed && was_pressed) {
				action_state.released_physics_frame = _physics_frames() + 1;
				action_state.released_process_frame = _process_frames();
				action_state.released_event_id = p_event->get_instance_id();
			}
		}
	}

	_dispatch(p_event);
}

void Input::set_event_dispatch_function(EventDispatchFunc p_function) {
	event_dispatch_function = p_function;
}

bool Input::is_agile_input_event_flushing() {
	return agile_input_event_flushing;
}

void Input::set_agile_input_event_flushing(bool p_enable) {
	agile_input_event_flushing = p_enable;
}

void Input::set_use_accumulated_input(bool p_enable) {
	use_accumulated_input = p_enable;
}

bool Input::is_using_accumulated_input() {
	return use_accumulated_input;
}

void Input::set_emulate_touch_from_mouse(bool p_emulate) {
	emulate_touch_from_mouse = p_emulate;
}

bool Input::is_emulating_touch_from_mouse() const {
	return emulate_touch_from_mouse;
}

void Input::set_emulate_mouse_from_touch(bool p_emulate) {
	emulate_mouse_from_touch = p_emulate;
}

bool Input::is_emulating_mouse_from_touch() const {
	return emulate_mouse_from_touch;
}

void Input::release_touch_mouse_button() {
	MutexLock lock(mutex);

	if (mouse_from_touch_index != -1) {
		mouse_from_touch_index = -1;

		Ref<InputEventMouseButton> button_event;
		button_event.instantiate();

		button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
		button_event->set_position(mouse_pos);
		button_event->set_global_position(mouse_pos);
		button_event->set_pressed(false);
		button_event->set_button_index(MOUSE_BUTTON_LEFT);
		button_event->set_button_mask(mouse_button_mask & ~(uint64_t)MOUSE_BUTTON_MASK_LEFT);

		_parse_input_event_impl(button_event, true);
	}
}

void Input::release_pressed_events() {
	flush_buffered_events(); // This is needed to release actions strengths.

	keys_pressed.clear();
	physical_keys_pressed.clear();
	key_label_pressed.clear();
	joy_buttons_pressed.clear();
	_joy_axis.clear();

	for (KeyValue<StringName, ActionState> &E : action_states) {
		if (E.value.cache.pressed) {
			action_release(E.key);
		}
	}
}

void Input::set_disable_input(bool p_disable) {
	disable_input = p_disable;
}

bool Input::is_input_disabled() const {
	return disable_input;
}

void Input::joypad_button_event(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_button_index(p_button);
	ievent->set_pressed(p_pressed);

	parse_input_event(ievent);
}

void Input::joypad_motion_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_axis(p_axis);
	ievent->set_axis_value(p_value);

	parse_input_event(ievent);
}

/* VelocityTrack */

void Input::VelocityTrack::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t tick = _ticks_usec();
	// The difference is taken as a 32-bit value.
	const uint32_t tdiff = (uint32_t)(tick - last_tick);
	const float delta_t = (float)(tdiff / 1000000.0);
	last_tick = tick;

	if (delta_t > max_ref_frame) {
		// First motion in a long time, reset and start again.
		velocity = Vector2();
		screen_velocity = Vector2();
		accum = p_delta_p;
		screen_accum = p_screen_delta_p;
		accum_t = 0;
		return;
	}

	accum += p_delta_p;
	screen_accum += p_screen_delta_p;
	accum_t += delta_t;

	if (accum_t < min_ref_frame) {
		// Not enough time has passed to calculate velocity accurately.
		return;
	}

	velocity = accum / accum_t;
	screen_velocity = screen_accum / accum_t;
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0;
}

void Input::VelocityTrack::reset() {
	last_tick = _ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0;
}

Input::VelocityTrack::VelocityTrack() {
	min_ref_frame = 0.1f;
	max_ref_frame = 3.0f;
	reset();
}

/* Joypads */

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	MutexLock lock(mutex);
	if (disable_input) {
		return 0;
	}
	const uint32_t c = _joy_key(p_device, p_axis);
	const RBMap<uint32_t, float>::Element *E = _joy_axis.find(c);
	return E ? E->get() : 0.0f;
}

void Input::set_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(mutex);
	_joy_axis[_joy_key(p_device, p_axis)] = p_value;
}

String Input::get_joy_name(int p_idx) {
	MutexLock lock(mutex);
	return joy_names[p_idx].name;
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	const VibrationState *state = joy_vibration.getptr(p_device);
	if (state) {
		return Vector2(state->weak_magnitude, state->strong_magnitude);
	}
	return Vector2(0, 0);
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
	const VibrationState *state = joy_vibration.getptr(p_device);
	if (state) {
		return state->timestamp;
	}
	return 0;
}

float Input::get_joy_vibration_duration(int p_device) {
	const VibrationState *state = joy_vibration.getptr(p_device);
	if (state) {
		return state->duration;
	}
	return 0.f;
}

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(mutex);
	if (p_weak_magnitude < 0.f || p_weak_magnitude > 1.f || p_strong_magnitude < 0.f || p_strong_magnitude > 1.f) {
		return;
	}
	VibrationState vibration;
	vibration.weak_magnitude = p_weak_magnitude;
	vibration.strong_magnitude = p_strong_magnitude;
	vibration.duration = p_duration;
	vibration.timestamp = _ticks_usec();
	joy_vibration[p_device] = vibration;
}

void Input::stop_joy_vibration(int p_device) {
	MutexLock lock(mutex);
	VibrationState vibration;
	vibration.weak_magnitude = 0;
	vibration.strong_magnitude = 0;
	vibration.duration = 0;
	vibration.timestamp = _ticks_usec();
	joy_vibration[p_device] = vibration;
}

static String _guid_from_name(const String &p_name) {
	// The first 16 characters, two lowercase hexadecimal digits each.
	static const char hex[] = "0123456789abcdef";
	String uidname;
	const int count = MIN(p_name.length(), 16);
	for (int i = 0; i < count; i++) {
		const uint32_t c = (uint32_t)p_name[i] & 0xFF;
		uidname += String::chr((char32_t)hex[(c >> 4) & 0xF]);
		uidname += String::chr((char32_t)hex[c & 0xF]);
	}
	return uidname;
}

void Input::joy_connection_changed(int p_idx, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_joypad_info) {
	MutexLock lock(mutex);

	// Clear the disconnected device's contributions to every action.
	if (!p_connected) {
		for (KeyValue<StringName, ActionState> &action_state : action_states) {
			action_state.value.device_states.erase(p_idx);
			_update_action_cache(action_state.key, action_state.value);
		}
	}

	Joypad js;
	js.name = p_connected ? p_name : "";
	js.uid = p_connected ? p_guid : "";
	js.info = p_connected ? p_joypad_info : Dictionary();

	if (p_connected) {
		String uidname = p_guid;
		if (p_guid.is_empty()) {
			uidname = _guid_from_name(p_name);
		}
		js.uid = uidname;
		js.connected = true;
		int mapping = fallback_mapping;
		// The driver may already deliver standard buttons and axes.
		if (!(bool)js.info.get("mapping_handled", false)) {
			for (int i = 0; i < map_db.size(); i++) {
				if (js.uid == StringName(map_db[i].uid)) {
					mapping = i;
				}
			}
		}
		js.info.erase("mapping_handled");

		set_joypad_mapping(js, mapping);
	} else {
		js.connected = false;
		for (int i = 0; i < (int)JOY_BUTTON_MAX; i++) {
			joy_buttons_pressed.erase(_joy_key(p_idx, i));
		}
		for (int i = 0; i < (int)JOY_AXIS_MAX; i++) {
			set_joy_axis(p_idx, (JoyAxis)i, 0.0f);
		}
	}
	joy_names[p_idx] = js;

	// Ensure this signal is emitted on the main thread, as some platforms call this from a
	// different thread.
	Callable(this, "emit_signal").call_deferred(StringName("joy_connection_changed"), p_idx, p_connected);
}

void Input::set_joypad_mapping(Joypad &r_js, int p_map_index) {
	if (p_map_index != fallback_mapping && p_map_index >= 0 && p_map_index < map_db.size() && r_js.uid != StringName("__XINPUT_DEVICE__")) {
		r_js.name = map_db[p_map_index].name;
	}
	r_js.mapping = p_map_index;
}

int Input::get_joy_mapping_index(int p_device) const {
	const Joypad *js = joy_names.getptr(p_device);
	return js ? js->mapping : -1;
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(mutex);
	Joypad &joy = joy_names[p_device];
	if (unlikely((int)p_button < 0 || (int)p_button >= (int)JOY_BUTTON_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, (int)p_button, (int)JOY_BUTTON_MAX, "(int)p_button", "(int)JoyButton::MAX");
		return;
	}

	if (joy.last_buttons[(size_t)p_button] == p_pressed) {
		return;
	}
	joy.last_buttons[(size_t)p_button] = p_pressed;
	if (joy.mapping == -1) {
		_button_event(p_device, p_button, p_pressed);
		return;
	}

	const JoypadMapping &mapping = map_db[joy.mapping];
	const MappedEvent map = _get_mapped_button_event(mapping, p_button);

	if (map.type == TYPE_BUTTON) {
		_button_event(p_device, (JoyButton)map.index, p_pressed);
		return;
	}

	if (map.type == TYPE_AXIS) {
		_axis_event(p_device, (JoyAxis)map.index, p_pressed ? map.value : 0.0f);
	}
	// No result: nothing is fed.
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(mutex);

	if (unlikely((int)p_axis < 0 || (int)p_axis >= (int)JOY_AXIS_MAX)) {
		_report_index_error(FUNCTION_STR, __FILE__, __LINE__, (int)p_axis, (int)JOY_AXIS_MAX, "(int)p_axis", "(int)JoyAxis::MAX");
		return;
	}

	Joypad &joy = joy_names[p_device];

	if (joy.last_axis[(size_t)p_axis] == p_value) {
		return;
	}

	joy.last_axis[(size_t)p_axis] = p_value;

	if (joy.mapping == -1) {
		_axis_event(p_device, p_axis, p_value);
		return;
	}

	JoyAxisRange range = FULL_AXIS;
	const MappedEvent map = _get_mapped_axis_event(map_db[joy.mapping], p_axis, p_value, range);

	if (map.type == TYPE_BUTTON) {
		const bool pressed = map.value > 0.5f;
		if (pressed != joy_buttons_pressed.has(_joy_key(p_device, map.index))) {
			_button_event(p_device, (JoyButton)map.index, pressed);
		}

		// Ensure opposite D-Pad button is also released.
		switch ((JoyButton)map.index) {
			case JOY_BUTTON_DPAD_UP:
				if (joy_buttons_pressed.has(_joy_key(p_device, JOY_BUTTON_DPAD_DOWN))) {
					_button_event(p_device, JOY_BUTTON_DPAD_DOWN, false);
				}
				break;
			case JOY_BUTTON_DPAD_DOWN:
				if (joy_buttons_pressed.has(_joy_key(p_device, JOY_BUTTON_DPAD_UP))) {
					_button_event(p_device, JOY_BUTTON_DPAD_UP, false);
				}
				break;
			case JOY_BUTTON_DPAD_LEFT:
				if (joy_buttons_pressed.has(_joy_key(p_device, JOY_BUTTON_DPAD_RIGHT))) {
					_button_event(p_device, JOY_BUTTON_DPAD_RIGHT, false);
				}
				break;
			case JOY_BUTTON_DPAD_RIGHT:
				if (joy_buttons_pressed.has(_joy_key(p_device, JOY_BUTTON_DPAD_LEFT))) {
					_button_event(p_device, JOY_BUTTON_DPAD_LEFT, false);
				}
				break;
			default:
				// Nothing to do.
				break;
		}
		return;
	}

	if (map.type == TYPE_AXIS) {
		JoyAxis axis = (JoyAxis)map.index;
		float value = map.value;
		if (range == FULL_AXIS && (axis == JOY_AXIS_TRIGGER_LEFT || axis == JOY_AXIS_TRIGGER_RIGHT)) {
			// Convert to a value between 0.0f and 1.0f.
			value = 0.5f + value / 2.0f;
		}
		_axis_event(p_device, axis, value);
		return;
	}
}

void Input::joy_hat(int p_device, int p_val) {
	MutexLock lock(mutex);
	Joypad &joy = joy_names[p_device];

	MappedEvent map[(size_t)HAT_MAX];

	map[(size_t)HAT_UP].type = TYPE_BUTTON;
	map[(size_t)HAT_UP].index = (int)JOY_BUTTON_DPAD_UP;
	map[(size_t)HAT_UP].value = 0;

	map[(size_t)HAT_RIGHT].type = TYPE_BUTTON;
	map[(size_t)HAT_RIGHT].index = (int)JOY_BUTTON_DPAD_RIGHT;
	map[(size_t)HAT_RIGHT].value = 0;

	map[(size_t)HAT_DOWN].type = TYPE_BUTTON;
	map[(size_t)HAT_DOWN].index = (int)JOY_BUTTON_DPAD_DOWN;
	map[(size_t)HAT_DOWN].value = 0;

	map[(size_t)HAT_LEFT].type = TYPE_BUTTON;
	map[(size_t)HAT_LEFT].index = (int)JOY_BUTTON_DPAD_LEFT;
	map[(size_t)HAT_LEFT].value = 0;

	if (joy.mapping != -1) {
		_get_mapped_hat_events(map_db[joy.mapping], (HatDir)0, map);
	}

	const int hat_masks[(size_t)HAT_MAX] = { HAT_MASK_UP, HAT_MASK_RIGHT, HAT_MASK_DOWN, HAT_MASK_LEFT };
	for (int hat_direction = 0; hat_direction < (int)HAT_MAX; hat_direction++) {
		const int hat_mask = hat_masks[hat_direction];
		if ((p_val & hat_mask) != (joy.hat_current & hat_mask)) {
			if (map[hat_direction].type == TYPE_BUTTON) {
				_button_event(p_device, (JoyButton)map[hat_direction].index, p_val & hat_mask);
			}
			if (map[hat_direction].type == TYPE_AXIS) {
				_axis_event(p_device, (JoyAxis)map[hat_direction].index, (p_val & hat_mask) ? map[hat_direction].value : 0.0f);
			}
		}
	}

	joy.hat_current = p_val;
}

void Input::_button_event(int p_device, JoyButton p_index, bool p_pressed) {
	joypad_button_event(p_device, p_index, p_pressed);
}

void Input::_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	joypad_motion_event(p_device, p_axis, p_value);
}

Input::MappedEvent Input::_get_mapped_button_event(const JoypadMapping &mapping, JoyButton p_button) {
	MappedEvent event;
	for (int i = 0; i < mapping.bindings.size(); i++) {
		const JoypadBinding binding = mapping.bindings[i];
		if (binding.inputType == TYPE_BUTTON && binding.input.button == (int)p_button) {
			event.type = binding.outputType;
			switch (binding.outputType) {
				case TYPE_BUTTON:
					event.index = (int)binding.output.button;
					return event;
				case TYPE_AXIS:
					event.index = (int)binding.output.axis.axis;
					switch (binding.output.axis.range) {
						case POSITIVE_HALF_AXIS:
							event.value = 1;
							break;
						case NEGATIVE_HALF_AXIS:
							event.value = -1;
							break;
						case FULL_AXIS:
							// It doesn't make sense for a button to map to a full axis,
							// but keeping as a default for a trigger with a positive half-axis.
							event.value = 1;
							break;
					}
					return event;
				default:
					ERR_PRINT_ONCE("Joypad button mapping error.");
			}
		}
	}
	return event;
}

Input::MappedEvent Input::_get_mapped_axis_event(const JoypadMapping &mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range) {
	MappedEvent event;
	for (int i = 0; i < mapping.bindings.size(); i++) {
		const JoypadBinding binding = mapping.bindings[i];
		if (binding.inputType == TYPE_AXIS && binding.input.axis.axis == (int)p_axis) {
			float value = p_value;
			if (binding.input.axis.invert) {
				value = -value;
			}
			if (binding.input.axis.range == FULL_AXIS ||
					(binding.input.axis.range == POSITIVE_HALF_AXIS && value >= 0) ||
					(binding.input.axis.range == NEGATIVE_HALF_AXIS && value < 0)) {
				event.type = binding.outputType;
				float shifted_positive_value = 0;
				switch (binding.input.axis.range) {
					case POSITIVE_HALF_AXIS:
						shifted_positive_value = value;
						break;
					case NEGATIVE_HALF_AXIS:
						shifted_positive_value = value + 1;
						break;
					case FULL_AXIS:
						shifted_positive_value = (value + 1) / 2;
						break;
				}
				switch (binding.outputType) {
					case TYPE_BUTTON:
						event.index = (int)binding.output.button;
						switch (binding.input.axis.range) {
							case POSITIVE_HALF_AXIS:
								event.value = shifted_positive_value;
								break;
							case NEGATIVE_HALF_AXIS:
								event.value = 1 - shifted_positive_value;
								break;
							case FULL_AXIS:
								// It doesn't make sense for a full axis to map to a button,
								// but keeping as a default for a trigger with a positive half-axis.
								event.value = (shifted_positive_value * 2) - 1;
								break;
						}
						return event;
					case TYPE_AXIS:
						event.index = (int)binding.output.axis.axis;
						event.value = value;
						r_range = binding.output.axis.range;
						if (binding.output.axis.range != binding.input.axis.range) {
							switch (binding.output.axis.range) {
								case POSITIVE_HALF_AXIS:
									event.value = shifted_positive_value;
									break;
								case NEGATIVE_HALF_AXIS:
									event.value = shifted_positive_value - 1;
									break;
								case FULL_AXIS:
									event.value = (shifted_positive_value * 2) - 1;
									break;
							}
						}
						return event;
					default:
						ERR_PRINT_ONCE("Joypad axis mapping error.");
				}
			}
		}
	}
	return event;
}

void Input::_get_mapped_hat_events(const JoypadMapping &mapping, HatDir p_hat, MappedEvent r_events[(size_t)HAT_MAX]) {
	for (int i = 0; i < mapping.bindings.size(); i++) {
		const JoypadBinding binding = mapping.bindings[i];
		if (binding.inputType == TYPE_HAT && binding.input.hat.hat == (int)p_hat) {
			HatDir hat_direction;
			switch (binding.input.hat.hat_mask) {
				case HAT_MASK_UP:
					hat_direction = HAT_UP;
					break;
				case HAT_MASK_RIGHT:
					hat_direction = HAT_RIGHT;
					break;
				case HAT_MASK_DOWN:
					hat_direction = HAT_DOWN;
					break;
				case HAT_MASK_LEFT:
					hat_direction = HAT_LEFT;
					break;
				default:
					ERR_PRINT_ONCE("Joypad button mapping error.");
					continue;
			}

			r_events[(size_t)hat_direction].type = binding.outputType;
			switch (binding.outputType) {
				case TYPE_BUTTON:
					r_events[(size_t)hat_direction].index = (int)binding.output.button;
					break;
				case TYPE_AXIS:
					r_events[(size_t)hat_direction].index = (int)binding.output.axis.axis;
					switch (binding.output.axis.range) {
						case POSITIVE_HALF_AXIS:
							r_events[(size_t)hat_direction].value = 1;
							break;
						case NEGATIVE_HALF_AXIS:
							r_events[(size_t)hat_direction].value = -1;
							break;
						case FULL_AXIS:
							// It doesn't make sense for a hat direction to map to a full axis,
							// but keeping as a default for a trigger with a positive half-axis.
							r_events[(size_t)hat_direction].value = 1;
							break;
					}
					break;
				default:
					ERR_PRINT_ONCE("Joypad button mapping error.");
			}
		}
	}
}

JoyButton Input::_get_output_button(const String &output) {
	for (int i = 0; i < (int)JOY_BUTTON_SDL_MAX; i++) {
		if (output == _joy_button_names[i]) {
			return JoyButton(i);
		}
	}
	return JOY_BUTTON_INVALID;
}

JoyAxis Input::_get_output_axis(const String &output) {
	for (int i = 0; i < (int)JOY_AXIS_SDL_MAX; i++) {
		if (output == _joy_axis_names[i]) {
			return JoyAxis(i);
		}
	}
	return JOY_AXIS_INVALID;
}

void Input::parse_mapping(const String &p_mapping) {
	MutexLock lock(mutex);
	JoypadMapping mapping;

	const Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return;
	}

	mapping.uid = entry[0];
	mapping.name = entry[1];

	int idx = 1;
	while (++idx < entry.size()) {
		if (entry[idx].is_empty()) {
			continue;
		}

		String output = entry[idx].get_slicec(':', 0).remove_char(' ');
		String input = entry[idx].get_slicec(':', 1).remove_char(' ');
		if (output.is_empty() || input.length() < 2) {
			continue;
		}

		if (output == "platform" || output == "hint") {
			continue;
		}

		JoyAxisRange output_range = FULL_AXIS;
		if (output[0] == '+' || output[0] == '-') {
			if (output.length() < 2) {
				ERR_PRINT(vformat("Invalid output entry \"%s\" in mapping:\n%s", entry[idx], p_mapping));
				continue;
			}
			if (output[0] == '+') {
				output_range = POSITIVE_HALF_AXIS;
			} else if (output[0] == '-') {
				output_range = NEGATIVE_HALF_AXIS;
			}
			output = output.substr(1);
		}

		JoyAxisRange input_range = FULL_AXIS;
		if (input[0] == '+') {
			input_range = POSITIVE_HALF_AXIS;
			input = input.substr(1);
		} else if (input[0] == '-') {
			input_range = NEGATIVE_HALF_AXIS;
			input = input.substr(1);
		}
		bool invert_axis = false;
		if (!input.is_empty() && input[input.length() - 1] == '~') {
			invert_axis = true;
			input = input.left(input.length() - 1);
		}

		const JoyButton output_button = _get_output_button(output);
		const JoyAxis output_axis = _get_output_axis(output);
		if (output_button == JOY_BUTTON_INVALID && output_axis == JOY_AXIS_INVALID) {
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}
		if (output_button != JOY_BUTTON_INVALID && output_axis != JOY_AXIS_INVALID) {
			ERR_PRINT(vformat("Output string \"%s\" matched both button and axis in mapping:\n%s", output, p_mapping));
			continue;
		}

		JoypadBinding binding;
		if (output_button != JOY_BUTTON_INVALID) {
			binding.outputType = TYPE_BUTTON;
			binding.output.button = output_button;
		} else if (output_axis != JOY_AXIS_INVALID) {
			binding.outputType = TYPE_AXIS;
			binding.output.axis.axis = output_axis;
			binding.output.axis.range = output_range;
		}

		// The sign and the "~" may have left the input empty.
		if (input.is_empty()) {
			ERR_PRINT(vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
			continue;
		}

		switch (input[0]) {
			case 'b':
				binding.inputType = TYPE_BUTTON;
				binding.input.button = (int)input.substr(1).to_int();
				break;
			case 'a':
				binding.inputType = TYPE_AXIS;
				binding.input.axis.axis = (int)input.substr(1).to_int();
				binding.input.axis.range = input_range;
				binding.input.axis.invert = invert_axis;
				break;
			case 'h':
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.',
						vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
				binding.inputType = TYPE_HAT;
				binding.input.hat.hat = (int)input.substr(1, 1).to_int();
				binding.input.hat.hat_mask = static_cast<HatMask>(input.substr(3).to_int());
				break;
			default:
				ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}

		mapping.bindings.push_back(binding);
	}

	map_db.push_back(mapping);
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	parse_mapping(p_mapping);
	if (p_update_existing) {
		const Vector<String> entry = p_mapping.split(",");
		const String &uid = entry[0];
		for (KeyValue<int, Joypad> &E : joy_names) {
			Joypad &joy = E.value;
			if (joy.uid == StringName(uid)) {
				set_joypad_mapping(joy, map_db.size() - 1);
			}
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	// One would normally use HashMap here, but the ordering of the mappings is important.
	Vector<int> removed_idx;
	int min_removed_idx = -1;
	int max_removed_idx = -1;
	int fallback_mapping_offset = 0;

	for (int i = map_db.size() - 1; i >= 0; i--) {
		if (p_guid == map_db[i].uid) {
			map_db.remove_at(i);

			if (max_removed_idx == -1) {
				max_removed_idx = i;
			}
			min_removed_idx = i;
			removed_idx.push_back(i);

			if (i < fallback_mapping) {
				fallback_mapping_offset++;
			} else if (i == fallback_mapping) {
				fallback_mapping = -1;
				WARN_PRINT_ONCE(vformat("Removed fallback joypad input mapping \"%s\". This could lead to joypads not working as intended.", p_guid));
			}
		}
	}

	if (min_removed_idx == -1) {
		return; // Not found.
	}

	if (fallback_mapping > 0) {
		// Updates the fallback mapping if it's index was changed.
		fallback_mapping -= fallback_mapping_offset;
	}

	const int removed_idx_size = removed_idx.size();

	for (KeyValue<int, Joypad> &E : joy_names) {
		Joypad &joy = E.value;

		if (joy.mapping < min_removed_idx) {
			continue;
		}
		if (joy.mapping > max_removed_idx) {
			set_joypad_mapping(joy, joy.mapping - removed_idx_size);
			continue;
		}

		for (int i = 0; i < removed_idx_size; i++) {
			if (removed_idx[i] == joy.mapping) {
				set_joypad_mapping(joy, fallback_mapping);
				break;
			}
			if (removed_idx[i] < joy.mapping) {
				set_joypad_mapping(joy, joy.mapping - (removed_idx_size - i));
				break;
			}
		}
	}
}

void Input::set_fallback_mapping(const String &p_guid) {
	for (int i = 0; i < map_db.size(); i++) {
		if (map_db[i].uid == p_guid) {
			fallback_mapping = i;
			return;
		}
	}
}

bool Input::is_joy_known(int p_device) {
	const Joypad *js = joy_names.getptr(p_device);
	if (js) {
		const int mapping = js->mapping;
		if (mapping != -1 && mapping != fallback_mapping) {
			return true;
		}
	}
	return false;
}

String Input::get_joy_guid(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), "");
	return joy_names[p_device].uid;
}

Dictionary Input::get_joy_info(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names[p_device].info;
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
	const uint32_t full_id = (((uint32_t)p_vendor_id) << 16) | ((uint16_t)p_product_id);
	return ignored_device_ids.has(full_id);
}

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> ret;
	for (const KeyValue<int, Joypad> &E : joy_names) {
		if (E.value.connected) {
			ret.push_back(E.key);
		}
	}
	return ret;
}

int Input::get_unused_joy_id() {
	for (int i = 0; i < JOYPADS_MAX; i++) {
		if (!joy_names.has(i) || !joy_names[i].connected) {
			return i;
		}
	}
	return -1;
}

/* Construction */

Input::Input() {
	singleton = this;

	// Parse the built-in mapping list.
	const char *const *mappings = get_builtin_joypad_mappings();
	for (int i = 0; mappings[i]; i++) {
		parse_mapping(mappings[i]);
	}

	OS *os = OS::get_singleton();

	// Extra mappings from the environment, after the built-in ones.
	const String env_mapping = os ? os->get_environment("SDL_GAMECONTROLLERCONFIG") : String();
	if (!env_mapping.is_empty()) {
		const Vector<String> entries = env_mapping.split("\n");
		for (int i = 0; i < entries.size(); i++) {
			if (entries[i].is_empty()) {
				continue;
			}
			parse_mapping(entries[i]);
		}
	}

	const String env_ignore_devices = os ? os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES") : String();
	if (!env_ignore_devices.is_empty()) {
		const Vector<String> entries = env_ignore_devices.split(",");
		for (int i = 0; i < entries.size(); i++) {
			const Vector<String> vid_pid = entries[i].split("/");

			if (vid_pid.size() < 2) {
				continue;
			}

			print_verbose(vformat("Device Ignored -- Vendor: %s Product: %s", vid_pid[0], vid_pid[1]));
			const uint16_t vid_unswapped = (uint16_t)vid_pid[0].hex_to_int();
			const uint16_t pid_unswapped = (uint16_t)vid_pid[1].hex_to_int();
			const uint16_t vid = (uint16_t)((vid_unswapped << 8) | (vid_unswapped >> 8));
			const uint16_t pid = (uint16_t)((pid_unswapped << 8) | (pid_unswapped >> 8));
			ignored_device_ids.insert(((uint32_t)vid << 16) | pid);
		}
	}

	if (ProjectSettings::get_singleton()) {
		legacy_just_pressed_behavior = GLOBAL_DEF("input_devices/compatibility/legacy_just_pressed_behavior", false);
		accelerometer.enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_accelerometer", false);
		gravity.enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gravity", false);
		gyroscope.enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gyroscope", false);
		magnetometer.enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_magnetometer", false);
	}
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Script interface */

void Input::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("is_anything_pressed"), &Input::is_anything_pressed);
	ClassDB::bind_method(D_METHOD("is_key_pressed"), &Input::is_key_pressed);
	ClassDB::bind_method(D_METHOD("is_physical_key_pressed"), &Input::is_physical_key_pressed);
	ClassDB::bind_method(D_METHOD("is_key_label_pressed"), &Input::is_key_label_pressed);
	ClassDB::bind_method(D_METHOD("is_mouse_button_pressed"), &Input::is_mouse_button_pressed);
	ClassDB::bind_method(D_METHOD("is_joy_button_pressed"), &Input::is_joy_button_pressed);
	ClassDB::bind_method(D_METHOD("is_action_pressed"), &Input::is_action_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed"), &Input::is_action_just_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released"), &Input::is_action_just_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed_by_event"), &Input::is_action_just_pressed_by_event, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released_by_event"), &Input::is_action_just_released_by_event, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength"), &Input::get_action_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_raw_strength"), &Input::get_action_raw_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_axis"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector"), &Input::get_vector, DEFVAL(-1.0f));
	ClassDB::bind_method(D_METHOD("add_joy_mapping"), &Input::add_joy_mapping, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_joy_mapping"), &Input::remove_joy_mapping);
	ClassDB::bind_method(D_METHOD("is_joy_known"), &Input::is_joy_known);
	ClassDB::bind_method(D_METHOD("get_joy_axis"), &Input::get_joy_axis);
	ClassDB::bind_method(D_METHOD("get_joy_name"), &Input::get_joy_name);
	ClassDB::bind_method(D_METHOD("get_joy_guid"), &Input::get_joy_guid);
	ClassDB::bind_method(D_METHOD("get_joy_info"), &Input::get_joy_info);
	ClassDB::bind_method(D_METHOD("should_ignore_device"), &Input::should_ignore_device);
	ClassDB::bind_method(D_METHOD("get_connected_joypads"), &Input::get_connected_joypads);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_strength"), &Input::get_joy_vibration_strength);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_duration"), &Input::get_joy_vibration_duration);
	ClassDB::bind_method(D_METHOD("start_joy_vibration"), &Input::start_joy_vibration, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("stop_joy_vibration"), &Input::stop_joy_vibration);
	ClassDB::bind_method(D_METHOD("vibrate_handheld"), &Input::vibrate_handheld, DEFVAL(500), DEFVAL(-1.0));
	ClassDB::bind_method(D_METHOD("get_gravity"), &Input::get_gravity);
	ClassDB::bind_method(D_METHOD("get_accelerometer"), &Input::get_accelerometer);
	ClassDB::bind_method(D_METHOD("get_magnetometer"), &Input::get_magnetometer);
	ClassDB::bind_method(D_METHOD("get_gyroscope"), &Input::get_gyroscope);
	ClassDB::bind_method(D_METHOD("set_gravity"), &Input::set_gravity);
	ClassDB::bind_method(D_METHOD("set_accelerometer"), &Input::set_accelerometer);
	ClassDB::bind_method(D_METHOD("set_magnetometer"), &Input::set_magnetometer);
	ClassDB::bind_method(D_METHOD("set_gyroscope"), &Input::set_gyroscope);
	ClassDB::bind_method(D_METHOD("get_last_mouse_velocity"), &Input::get_last_mouse_velocity);
	ClassDB::bind_method(D_METHOD("get_last_mouse_screen_velocity"), &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_mouse_button_mask"), &Input::get_mouse_button_mask);
	ClassDB::bind_method(D_METHOD("set_mouse_mode"), &Input::set_mouse_mode);
	ClassDB::bind_method(D_METHOD("get_mouse_mode"), &Input::get_mouse_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse"), &Input::warp_mouse);
	ClassDB::bind_method(D_METHOD("action_press"), &Input::action_press, DEFVAL(1.f));
	ClassDB::bind_method(D_METHOD("action_release"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("set_default_cursor_shape"), &Input::set_default_cursor_shape, DEFVAL(CURSOR_ARROW));
	ClassDB::bind_method(D_METHOD("get_current_cursor_shape"), &Input::get_current_cursor_shape);
	ClassDB::bind_method(D_METHOD("set_custom_mouse_cursor"), &Input::set_custom_mouse_cursor, DEFVAL(CURSOR_ARROW), DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("parse_input_event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("set_use_accumulated_input"), &Input::set_use_accumulated_input);
	ClassDB::bind_method(D_METHOD("is_using_accumulated_input"), &Input::is_using_accumulated_input);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("set_emulate_mouse_from_touch"), &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("is_emulating_mouse_from_touch"), &Input::is_emulating_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("set_emulate_touch_from_mouse"), &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method(D_METHOD("is_emulating_touch_from_mouse"), &Input::is_emulating_touch_from_mouse);

	// The older one-argument form.
	ClassDB::bind_compatibility_method(D_METHOD("vibrate_handheld"), &Input::_vibrate_handheld_compat, DEFVAL(500));

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");

	const StringName mouse_mode = "MouseMode";
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_VISIBLE", MOUSE_MODE_VISIBLE);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_HIDDEN", MOUSE_MODE_HIDDEN);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CAPTURED", MOUSE_MODE_CAPTURED);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CONFINED", MOUSE_MODE_CONFINED);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_CONFINED_HIDDEN", MOUSE_MODE_CONFINED_HIDDEN);
	ClassDB::bind_integer_constant(cls, mouse_mode, "MOUSE_MODE_MAX", MOUSE_MODE_MAX);

	const StringName cursor_shape = "CursorShape";
	static const char *const shape_names[CURSOR_MAX] = {
		"CURSOR_ARROW",
		"CURSOR_IBEAM",
		"CURSOR_POINTING_HAND",
		"CURSOR_CROSS",
		"CURSOR_WAIT",
		"CURSOR_BUSY",
		"CURSOR_DRAG",
		"CURSOR_CAN_DROP",
		"CURSOR_FORBIDDEN",
		"CURSOR_VSIZE",
		"CURSOR_HSIZE",
		"CURSOR_BDIAGSIZE",
		"CURSOR_FDIAGSIZE",
		"CURSOR_MOVE",
		"CURSOR_VSPLIT",
		"CURSOR_HSPLIT",
		"CURSOR_HELP",
	};
	for (int i = 0; i < CURSOR_MAX; i++) {
		ClassDB::bind_integer_constant(cls, cursor_shape, shape_names[i], i);
	}

	ClassDB::add_signal(cls, MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));
}
