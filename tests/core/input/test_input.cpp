#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/object/message_queue.h"

#include "test_error_capture.h"
#include "tests/core/input/input_test_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace input_test;

namespace {

class FrameEngine : public Engine {
public:
	void set_frames(uint64_t p_physics, uint64_t p_process, bool p_in_physics) {
		physics_frames = p_physics;
		process_frames = p_process;
		in_physics_frame = p_in_physics;
	}
};

// One Input with its action map, a clock and frame counters the tests move, and a dispatch
// function that records every event leaving the pipeline.
class InputTest : public ::testing::Test {
protected:
	static inline std::vector<Ref<InputEvent>> dispatched;

	FeatureOS *os = nullptr;
	FrameEngine *engine = nullptr;
	MessageQueue *queue = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;

	static void _record(const Ref<InputEvent> &p_event) { dispatched.push_back(p_event); }

	void SetUp() override {
		os = new FeatureOS;
		register_input_classes();
		engine = new FrameEngine;
		queue = memnew(MessageQueue);
		map = memnew(InputMap);
		make_input();
		dispatched.clear();
	}
	void make_input() {
		input = memnew(Input);
		input->set_use_accumulated_input(false);
		input->set_event_dispatch_function(_record);
	}
	void TearDown() override {
		memdelete(input);
		memdelete(map);
		memdelete(queue);
		delete engine;
		delete os;
		dispatched.clear();
	}

	void parse(const Ref<InputEvent> &p_event) { input->parse_input_event(p_event); }

	std::vector<std::string> dispatched_texts() const {
		std::vector<std::string> out;
		for (const Ref<InputEvent> &e : dispatched) {
			out.push_back(S(e->get_class()) + "@" + std::to_string(e->get_device()));
		}
		return out;
	}

	static Ref<InputEventMouseMotion> mouse_motion(const Vector2 &p_relative, uint64_t p_mask = 0) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_relative(p_relative);
		mm->set_screen_relative(p_relative);
		mm->set_global_position(Vector2(5, 6));
		mm->set_button_mask(p_mask);
		return mm;
	}

	static Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed, int p_device = 0) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_button_index(p_button);
		mb->set_pressed(p_pressed);
		mb->set_device(p_device);
		mb->set_position(Vector2(1, 2));
		mb->set_global_position(Vector2(3, 4));
		return mb;
	}

	static Ref<InputEventScreenTouch> touch(int p_index, bool p_pressed) {
		Ref<InputEventScreenTouch> st;
		st.instantiate();
		st->set_index(p_index);
		st->set_pressed(p_pressed);
		st->set_position(Vector2(10 + p_index, 20));
		return st;
	}
};

TEST_F(InputTest, BufferingAndAccumulation) {
	input->set_use_accumulated_input(true);
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched.empty());

	parse(mouse_motion(Vector2(1, 0)));
	parse(mouse_motion(Vector2(2, 0)));
	EXPECT_TRUE(dispatched.empty());
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_EQ(Ref<InputEventMouseMotion>(dispatched[0])->get_relative(), Vector2(3, 0));

	// Without accumulation but with agile flushing the events wait, unmerged.
	dispatched.clear();
	input->set_use_accumulated_input(false);
	input->set_agile_input_event_flushing(true);
	parse(mouse_motion(Vector2(1, 0)));
	parse(mouse_motion(Vector2(2, 0)));
	EXPECT_TRUE(dispatched.empty());
	input->flush_buffered_events();
	EXPECT_EQ(dispatched.size(), 2u);

	// Both off: processed before parse returns.
	dispatched.clear();
	input->set_agile_input_event_flushing(false);
	parse(key(KEY_A));
	EXPECT_EQ(dispatched.size(), 1u);

	ErrorCapture capture;
	parse(Ref<InputEvent>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true.");
}

TEST_F(InputTest, KeyAndMouseState) {
	Ref<InputEventKey> k = key(KEY_A);
	k->set_physical_keycode(KEY_Q);
	k->set_key_label(KEY_Z);
	parse(k);
	EXPECT_TRUE(input->is_key_pressed(KEY_A));
	EXPECT_TRUE(input->is_physical_key_pressed(KEY_Q));
	EXPECT_TRUE(input->is_key_label_pressed(KEY_Z));
	EXPECT_TRUE(input->is_anything_pressed());

	// An echo does not change the key sets.
	Ref<InputEventKey> echo_release = key(KEY_A, false);
	echo_release->set_echo(true);
	parse(echo_release);
	EXPECT_TRUE(input->is_key_pressed(KEY_A));
	parse(key(KEY_A, false));
	EXPECT_FALSE(input->is_key_pressed(KEY_A));
	EXPECT_TRUE(input->is_physical_key_pressed(KEY_Q));

	parse(mouse_button(MOUSE_BUTTON_RIGHT, true));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_RIGHT));
	EXPECT_EQ(input->get_mouse_button_mask(), (uint64_t)MOUSE_BUTTON_MASK_RIGHT);
	EXPECT_EQ(input->get_mouse_position(), Vector2(3, 4));

	input->set_disable_input(true);
	EXPECT_FALSE(input->is_mouse_button_pressed(MOUSE_BUTTON_RIGHT));
	EXPECT_FALSE(input->is_anything_pressed());
	EXPECT_FALSE(input->is_physical_key_pressed(KEY_Q));
	input->set_disable_input(false);

	parse(mouse_button(MOUSE_BUTTON_RIGHT, false));
	EXPECT_EQ(input->get_mouse_button_mask(), 0u);
	// A button index without a mask bit changes nothing.
	parse(mouse_button((MouseButton)40, true));
	EXPECT_EQ(input->get_mouse_button_mask(), 0u);

	parse(button(JOY_BUTTON_START, true, 2));
	EXPECT_TRUE(input->is_joy_button_pressed(2, JOY_BUTTON_START));
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_START));
	parse(motion(JOY_AXIS_RIGHT_Y, -0.25f, 2));
	EXPECT_FLOAT_EQ(input->get_joy_axis(2, JOY_AXIS_RIGHT_Y), -0.25f);
	EXPECT_EQ(input->get_joy_axis(1, JOY_AXIS_RIGHT_Y), 0.0f);

	input->release_pressed_events();
	EXPECT_FALSE(input->is_joy_button_pressed(2, JOY_BUTTON_START));
	EXPECT_FALSE(input->is_physical_key_pressed(KEY_Q));
	EXPECT_EQ(input->get_joy_axis(2, JOY_AXIS_RIGHT_Y), 0.0f);
}

TEST_F(InputTest, ActionsAcrossDevices) {
	map->add_action("fire");
	map->action_add_event("fire", button(JOY_BUTTON_A, false, InputEvent::DEVICE_ID_EMULATION));

	engine->set_frames(10, 20, false);
	parse(button(JOY_BUTTON_A, true, 0));
	parse(button(JOY_BUTTON_A, true, 1));
	EXPECT_TRUE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_pressed("fire"));

	engine->set_frames(11, 21, false);
	parse(button(JOY_BUTTON_A, false, 1));
	EXPECT_TRUE(input->is_action_pressed("fire"));
	EXPECT_FALSE(input->is_action_just_released("fire"));

	Ref<InputEventJoypadButton> release = button(JOY_BUTTON_A, false, 0);
	parse(release);
	EXPECT_FALSE(input->is_action_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));
	EXPECT_TRUE(input->is_action_just_released_by_event("fire", release));
	EXPECT_FALSE(input->is_action_just_released_by_event("fire", button(JOY_BUTTON_A, false, 0)));
	EXPECT_FALSE(input->is_action_just_pressed("fire"));
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, ActionPressAndRelease) {
	map->add_action("jump");
	Ref<InputEventKey> any_keyboard = key(KEY_SPACE);
	any_keyboard->set_device(InputEvent::DEVICE_ID_EMULATION);
	map->action_add_event("jump", any_keyboard);

	input->action_press("jump", 2.0f);
	EXPECT_FLOAT_EQ(input->get_action_strength("jump"), 1.0f);
	EXPECT_TRUE(input->is_action_pressed("jump", true));
	input->action_press("jump", -1.0f);
	EXPECT_FLOAT_EQ(input->get_action_strength("jump"), 0.0f);
	EXPECT_TRUE(input->is_action_pressed("jump"));

	// Any release event of the action, from any device, ends the hold.
	Ref<InputEventKey> release = key(KEY_SPACE, false);
	release->set_device(5);
	parse(release);
	EXPECT_FALSE(input->is_action_pressed("jump"));

	// Pressing an action a key already holds keeps the key's stamps and event.
	engine->set_frames(3, 7, false);
	Ref<InputEventKey> press = key(KEY_SPACE);
	parse(press);
	engine->set_frames(4, 8, false);
	input->action_press("jump");
	engine->set_frames(3, 7, false);
	EXPECT_TRUE(input->is_action_just_pressed_by_event("jump", press));

	input->action_release("jump");
	EXPECT_FALSE(input->is_action_pressed("jump"));
	EXPECT_EQ(input->get_action_raw_strength("jump"), 0.0f);
	EXPECT_TRUE(input->is_action_just_released("jump"));
	EXPECT_FALSE(input->is_action_just_released_by_event("jump", press));

	ErrorCapture capture;
	EXPECT_FALSE(input->is_action_just_released_by_event("jump", Ref<InputEvent>()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true. Returning: false");
}

TEST_F(InputTest, JustPressedFollowsTheFrameCounters) {
	map->add_action("a");
	map->action_add_event("a", key(KEY_A));

	engine->set_frames(5, 100, false);
	parse(key(KEY_A));
	struct Case {
		uint64_t physics, process;
		bool in_physics;
		bool just_pressed;
	};
	const Case cases[] = {
		{ 6, 100, true, true },
		{ 7, 100, true, false },
		{ 5, 100, false, true },
		{ 5, 101, false, false },
	};
	for (const Case &c : cases) {
		engine->set_frames(c.physics, c.process, c.in_physics);
		EXPECT_EQ(input->is_action_just_pressed("a"), c.just_pressed) << c.physics << " " << c.process;
	}
}

TEST_F(InputTest, PressAndReleaseBetweenFrames) {
	for (bool legacy : { false, true }) {
		SCOPED_TRACE(legacy);
		ProjectSettings *ps = memnew(ProjectSettings);
		ps->set_setting("input_devices/compatibility/legacy_just_pressed_behavior", legacy);
		memdelete(input);
		make_input();
		memdelete(ps);
		if (!map->has_action("a")) {
			map->add_action("a");
			map->action_add_event("a", key(KEY_A));
		}
		engine->set_frames(1, 1, false);
		parse(key(KEY_A));
		parse(key(KEY_A, false));
		EXPECT_EQ(input->is_action_just_pressed("a"), !legacy);
		EXPECT_TRUE(input->is_action_just_released("a"));
	}
}

TEST_F(InputTest, AxisAndVector) {
	for (const char *name : { "left", "right", "up", "down" }) {
		map->add_action(name, 0.2f);
	}
	map->action_add_event("right", motion(JOY_AXIS_LEFT_X, 1.0f));
	map->action_add_event("left", motion(JOY_AXIS_LEFT_X, -1.0f));
	map->action_add_event("down", motion(JOY_AXIS_LEFT_Y, 1.0f));
	map->action_add_event("up", motion(JOY_AXIS_LEFT_Y, -1.0f));

	parse(motion(JOY_AXIS_LEFT_X, 0.5f));
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("right"), 0.5f);
	EXPECT_FLOAT_EQ(input->get_action_strength("right"), 0.375f);
	EXPECT_FLOAT_EQ(input->get_axis("left", "right"), 0.375f);
	Vector2 v = input->get_vector("left", "right", "up", "down", 0.2f);
	EXPECT_FLOAT_EQ(v.x, 0.375f);
	EXPECT_FLOAT_EQ(v.y, 0.0f);
	EXPECT_EQ(input->get_vector("left", "right", "up", "down", 0.5f), Vector2());
	// The default deadzone is the average of the four actions'.
	v = input->get_vector("left", "right", "up", "down");
	EXPECT_FLOAT_EQ(v.x, 0.375f);

	parse(motion(JOY_AXIS_LEFT_X, 1.0f));
	parse(motion(JOY_AXIS_LEFT_Y, 1.0f));
	v = input->get_vector("left", "right", "up", "down");
	EXPECT_NEAR(v.x, 0.7071f, 1e-4);
	EXPECT_NEAR(v.y, 0.7071f, 1e-4);

	// The other direction releases the opposite action.
	parse(motion(JOY_AXIS_LEFT_X, -0.8f));
	EXPECT_FALSE(input->is_action_pressed("right"));
	EXPECT_TRUE(input->is_action_pressed("left"));
}

TEST_F(InputTest, MissingActionQueriesAreReported) {
	map->add_action("jump");
	ErrorCapture capture;
	EXPECT_FALSE(input->is_action_pressed("jumb"));
	EXPECT_EQ(input->get_action_strength("jumb"), 0.0f);
	input->action_press("jumb");
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: false");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: 0.0");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "The InputMap action \"jumb\" doesn't exist. Did you mean \"jump\"?");
	// An action never touched answers false without a report.
	capture.clear();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(capture.empty());
}

TEST_F(InputTest, TooManyEventsEndTheEvent) {
	map->add_action("big");
	for (int i = 0; i < 33; i++) {
		map->action_add_event("big", button((JoyButton)i, false));
	}
	ErrorCapture capture;
	parse(button((JoyButton)32, true));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "Input singleton does not support more than 32 events assigned to an action.");
	EXPECT_TRUE(dispatched.empty());
	// What came before the actions stays.
	EXPECT_TRUE(input->is_joy_button_pressed(0, (JoyButton)32));

	parse(button((JoyButton)31, true));
	EXPECT_EQ(dispatched.size(), 1u);
	EXPECT_TRUE(input->is_action_pressed("big"));
}

TEST_F(InputTest, ErasingTheHoldingEventReleasesTheAction) {
	map->add_action("a");
	map->action_add_event("a", key(KEY_A));
	map->action_add_event("a", key(KEY_B));
	parse(key(KEY_A));
	map->action_erase_events("a");
	EXPECT_TRUE(input->is_action_pressed("a"));
	map->action_add_event("a", key(KEY_A));
	map->action_erase_event("a", key(KEY_A));
	EXPECT_FALSE(input->is_action_pressed("a"));
}

TEST_F(InputTest, MouseFromTouch) {
	input->set_emulate_mouse_from_touch(true);
	parse(touch(0, true));
	parse(touch(1, true));
	parse(touch(1, false));
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventMouseButton@-1", "InputEventScreenTouch@0", "InputEventScreenTouch@0", "InputEventScreenTouch@0" }));
	const Ref<InputEventMouseButton> press = dispatched[0];
	EXPECT_TRUE(press->is_pressed());
	EXPECT_EQ(press->get_button_mask(), (uint64_t)MOUSE_BUTTON_MASK_LEFT);
	EXPECT_EQ(press->get_global_position(), Vector2(10, 20));
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));

	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_index(0);
	drag->set_position(Vector2(12, 22));
	dispatched.clear();
	parse(drag);
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventMouseMotion@-1", "InputEventScreenDrag@0" }));
	EXPECT_EQ(input->get_mouse_position(), Vector2(12, 22));

	dispatched.clear();
	parse(touch(0, false));
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventMouseButton@-1", "InputEventScreenTouch@0" }));
	EXPECT_FALSE(input->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));

	// A release of the touch-held button by the engine.
	parse(touch(3, true));
	dispatched.clear();
	input->release_touch_mouse_button();
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_FALSE(dispatched[0]->is_pressed());
	input->release_touch_mouse_button();
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputTest, TouchFromMouse) {
	input->set_emulate_touch_from_mouse(true);
	parse(mouse_button(MOUSE_BUTTON_LEFT, true));
	parse(mouse_button(MOUSE_BUTTON_RIGHT, true));
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventScreenTouch@-1", "InputEventMouseButton@0", "InputEventMouseButton@0" }));
	const Ref<InputEventScreenTouch> st = dispatched[0];
	EXPECT_EQ(st->get_position(), Vector2(1, 2));
	EXPECT_EQ(st->get_index(), 0);
	EXPECT_TRUE(st->is_pressed());

	// A mouse event emulated from a touch never makes a touch of its own.
	dispatched.clear();
	input->set_emulate_mouse_from_touch(true);
	parse(touch(4, true));
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventMouseButton@-1", "InputEventScreenTouch@0" }));
	input->set_emulate_mouse_from_touch(false);

	dispatched.clear();
	parse(mouse_motion(Vector2(1, 1), MOUSE_BUTTON_MASK_LEFT));
	parse(mouse_motion(Vector2(1, 1), MOUSE_BUTTON_MASK_RIGHT));
	EXPECT_EQ(dispatched_texts(), (std::vector<std::string>{ "InputEventScreenDrag@-1", "InputEventMouseMotion@0", "InputEventMouseMotion@0" }));

	// Without a dispatch function no touch is made, but the state still updates.
	input->set_event_dispatch_function(nullptr);
	dispatched.clear();
	parse(mouse_button(MOUSE_BUTTON_MIDDLE, true));
	EXPECT_TRUE(dispatched.empty());
	EXPECT_TRUE(input->is_mouse_button_pressed(MOUSE_BUTTON_MIDDLE));
}

TEST_F(InputTest, VelocityTracking) {
	os->now_usec = 0;
	Input::VelocityTrack track;
	os->now_usec = 40000;
	track.update(Vector2(10, 0), Vector2(20, 0));
	EXPECT_EQ(track.velocity, Vector2());
	os->now_usec = 120000;
	track.update(Vector2(10, 0), Vector2(20, 0));
	EXPECT_NEAR(track.velocity.x, 20 / 0.12, 0.01);
	EXPECT_NEAR(track.screen_velocity.x, 40 / 0.12, 0.01);
	EXPECT_EQ(track.accum, Vector2());
	os->now_usec = 3200000;
	track.update(Vector2(5, 5), Vector2(5, 5));
	EXPECT_EQ(track.velocity, Vector2());
	EXPECT_EQ(track.accum, Vector2(5, 5));

	// The getters update with zero motion, so the velocity falls once the mouse stops.
	os->now_usec = 10000000;
	memdelete(input);
	make_input();
	os->now_usec = 10050000;
	parse(mouse_motion(Vector2(10, 0)));
	os->now_usec = 10100000;
	parse(mouse_motion(Vector2(10, 0)));
	EXPECT_NEAR(input->get_last_mouse_velocity().x, 200.0, 0.01);
	os->now_usec = 20000000;
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
}

// Records what the display-server hooks receive.
struct Hooks {
	static inline std::vector<std::string> calls;
	static void set_mode(Input::MouseMode p_mode) { calls.push_back("mode " + std::to_string(p_mode)); }
	static Input::MouseMode get_mode() { return Input::MOUSE_MODE_CAPTURED; }
	static void warp(const Vector2 &p_pos) {
		const Vector2i pos((int)p_pos.x, (int)p_pos.y);
		calls.push_back("warp " + std::to_string(pos.x) + "," + std::to_string(pos.y));
	}
	static void cursor(const Ref<Resource> &p_image, Input::CursorShape p_shape, const Vector2 &) {
		calls.push_back("cursor " + std::to_string(p_shape) + (p_image.is_valid() ? " image" : " none"));
	}
	static Input::CursorShape shape() { return Input::CURSOR_WAIT; }
};

TEST_F(InputTest, MouseModeAndCursorHooks) {
	// Before a display server: no target, defaults.
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	input->warp_mouse(Vector2(1, 1));

	Input::set_mouse_mode_func = Hooks::set_mode;
	Input::get_mouse_mode_func = Hooks::get_mode;
	Input::warp_mouse_func = Hooks::warp;
	Input::set_custom_mouse_cursor_func = Hooks::cursor;
	Input::get_current_cursor_shape_func = Hooks::shape;
	Hooks::calls.clear();

	ErrorCapture capture;
	input->set_mouse_mode(Input::MOUSE_MODE_CONFINED_HIDDEN);
	input->set_mouse_mode((Input::MouseMode)5);
	input->set_mouse_mode((Input::MouseMode)-1);
	input->warp_mouse(Vector2(10.7, -3.9));
	Ref<Resource> image;
	image.instantiate();
	input->set_custom_mouse_cursor(image, Input::CURSOR_HELP, Vector2(1, 1));
	input->set_custom_mouse_cursor(image, (Input::CursorShape)17);
	EXPECT_EQ(Hooks::calls, (std::vector<std::string>{ "mode 4", "warp 10,-3", "cursor 16 image" }));
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_WAIT);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).");
	EXPECT_EQ(capture.errors[2].error, "Index p_shape = 17 is out of bounds (CursorShape::CURSOR_MAX = 17).");

	Input::set_mouse_mode_func = nullptr;
	Input::get_mouse_mode_func = nullptr;
	Input::warp_mouse_func = nullptr;
	Input::set_custom_mouse_cursor_func = nullptr;
	Input::get_current_cursor_shape_func = nullptr;
}

TEST_F(InputTest, DefaultCursorShapeRefreshesThePointer) {
	input->set_mouse_position(Vector2(7, 8));
	input->set_default_cursor_shape(Input::CURSOR_ARROW);
	EXPECT_TRUE(dispatched.empty());
	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	ASSERT_EQ(dispatched.size(), 1u);
	const Ref<InputEventMouseMotion> mm = dispatched[0];
	ASSERT_TRUE(mm.is_valid());
	EXPECT_EQ(mm->get_device(), InputEvent::DEVICE_ID_SYNTHETIC);
	EXPECT_EQ(mm->get_position(), Vector2(7, 8));
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
}

TEST_F(InputTest, SensorsKeepTheirValues) {
	input->set_gravity(Vector3(0, -9.8, 0));
	input->set_accelerometer(Vector3(1, 2, 3));
	input->set_magnetometer(Vector3(4, 5, 6));
	input->set_gyroscope(Vector3(7, 8, 9));
	EXPECT_EQ(input->get_gravity(), Vector3(0, -9.8, 0));
	EXPECT_EQ(input->get_accelerometer(), Vector3(1, 2, 3));
	EXPECT_EQ(input->get_magnetometer(), Vector3(4, 5, 6));
	EXPECT_EQ(input->get_gyroscope(), Vector3(7, 8, 9));
	input->vibrate_handheld();
}

/* Joypads */

struct SignalLog {
	static inline std::vector<std::string> calls;
	static void on_changed(int p_device, bool p_connected) { calls.push_back(std::to_string(p_device) + (p_connected ? " on" : " off")); }
};

TEST_F(InputTest, JoypadConnection) {
	SignalLog::calls.clear();
	input->connect("joy_connection_changed", callable_mp_static(&SignalLog::on_changed));
	EXPECT_EQ(input->get_free_joy_id(), 0);

	Dictionary info;
	info["mapping_handled"] = true;
	info["vendor_id"] = 1;
	input->joy_connection_changed(0, true, "Pad", "", info);
	EXPECT_TRUE(SignalLog::calls.empty());
	queue->flush();
	EXPECT_EQ(SignalLog::calls, (std::vector<std::string>{ "0 on" }));
	EXPECT_EQ(S(input->get_joy_guid(0)), "506164");
	EXPECT_EQ(S(input->get_joy_name(0)), "Pad");
	EXPECT_FALSE(info.has("mapping_handled"));
	EXPECT_TRUE(input->get_joy_info(0).has("vendor_id"));
	EXPECT_FALSE(input->is_joy_known(0));
	EXPECT_EQ(input->get_free_joy_id(), 1);
	EXPECT_EQ(input->get_connected_joypads().size(), 1);

	input->joy_button(0, JOY_BUTTON_B, true);
	input->joy_button(0, JOY_BUTTON_B, true);
	input->joy_axis(0, JOY_AXIS_LEFT_Y, 0.5f);
	input->joy_axis(0, JOY_AXIS_LEFT_Y, 0.5f);
	EXPECT_EQ(dispatched.size(), 2u);
	EXPECT_TRUE(input->is_joy_button_pressed(0, JOY_BUTTON_B));

	// Disconnection drops the buttons and zeroes the axes without events.
	dispatched.clear();
	input->joy_connection_changed(0, false, "", "");
	EXPECT_TRUE(dispatched.empty());
	EXPECT_FALSE(input->is_joy_button_pressed(0, JOY_BUTTON_B));
	EXPECT_EQ(input->get_joy_axis(0, JOY_AXIS_LEFT_Y), 0.0f);
	EXPECT_EQ(S(input->get_joy_name(0)), "");
	EXPECT_EQ(input->get_connected_joypads().size(), 0);
	queue->flush();
	EXPECT_EQ(SignalLog::calls, (std::vector<std::string>{ "0 on", "0 off" }));

	ErrorCapture capture;
	EXPECT_EQ(S(input->get_joy_guid(9)), "");
	EXPECT_TRUE(input->get_joy_info(9).is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!joy_names.has(p_device)\" is true. Returning: Dictionary()");
	input->joy_button(0, (JoyButton)128, true);
	input->joy_axis(0, (JoyAxis)10, 1.0f);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.errors[2].error, "Index (int)p_button = 128 is out of bounds ((int)JoyButton::MAX = 128).");
	EXPECT_EQ(capture.errors[3].error, "Index (int)p_axis = 10 is out of bounds ((int)JoyAxis::MAX = 10).");
}

TEST_F(InputTest, DisconnectionReleasesTheDevicesActions) {
	map->add_action("a");
	map->action_add_event("a", button(JOY_BUTTON_A, false, InputEvent::DEVICE_ID_EMULATION));
	input->joy_connection_changed(1, true, "Pad", "abc");
	parse(button(JOY_BUTTON_A, true, 1));
	EXPECT_TRUE(input->is_action_pressed("a"));
	input->joy_connection_changed(1, false, "", "");
	EXPECT_FALSE(input->is_action_pressed("a"));
}

TEST_F(InputTest, MappingTranslatesRawInput) {
	input->joy_connection_changed(0, true, "Raw", "g1");
	input->add_joy_mapping("g1,Pad,a:b3,lefttrigger:+a2,dpup:-a1,+leftx:h0.2,platform:Windows,", true);
	EXPECT_EQ(S(input->get_joy_name(0)), "Pad");
	EXPECT_TRUE(input->is_joy_known(0));

	struct Step {
		const char *name;
		std::function<void()> act;
		std::vector<std::string> events;
	};
	auto texts = [&]() {
		std::vector<std::string> out;
		for (const Ref<InputEvent> &e : dispatched) {
			out.push_back(S(e->to_string()));
		}
		dispatched.clear();
		return out;
	};
	const Step steps[] = {
		{ "raw button 3", [&]() { input->joy_button(0, (JoyButton)3, true); }, { "InputEventJoypadButton: button_index=0, pressed=true, pressure=0.00" } },
		{ "raw axis 2 positive", [&]() { input->joy_axis(0, (JoyAxis)2, 0.5f); }, { "InputEventJoypadMotion: axis=4, axis_value=0.50" } },
		{ "raw axis 2 negative", [&]() { input->joy_axis(0, (JoyAxis)2, -0.3f); }, {} },
		{ "dpad down held", [&]() { input->joypad_button_event(0, JOY_BUTTON_DPAD_DOWN, true); }, { "InputEventJoypadButton: button_index=12, pressed=true, pressure=0.00" } },
		{ "raw axis 1 up", [&]() { input->joy_axis(0, (JoyAxis)1, -0.6f); }, { "InputEventJoypadButton: button_index=11, pressed=true, pressure=0.00", "InputEventJoypadButton: button_index=12, pressed=false, pressure=0.00" } },
		{ "hat right", [&]() { input->joy_hat(0, Input::HAT_MASK_RIGHT); }, { "InputEventJoypadMotion: axis=0, axis_value=1.00" } },
		{ "hat centre", [&]() { input->joy_hat(0, Input::HAT_MASK_CENTER); }, { "InputEventJoypadMotion: axis=0, axis_value=0.00" } },
		{ "unmapped raw button", [&]() { input->joy_button(0, (JoyButton)9, true); }, {} },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		s.act();
		EXPECT_EQ(texts(), s.events);
	}

	// Without a mapping a hat drives the d-pad buttons.
	input->joy_hat(5, Input::HAT_MASK_UP | Input::HAT_MASK_LEFT);
	EXPECT_EQ(texts(), (std::vector<std::string>{ "InputEventJoypadButton: button_index=11, pressed=true, pressure=0.00", "InputEventJoypadButton: button_index=13, pressed=true, pressure=0.00" }));
}

TEST_F(InputTest, FullAxisToTriggerIsRescaled) {
	input->joy_connection_changed(0, true, "Raw", "g2");
	input->add_joy_mapping("g2,Trig,lefttrigger:a0,righttrigger:a1~", true);
	input->joy_axis(0, (JoyAxis)0, -1.0f);
	input->joy_axis(0, (JoyAxis)1, -1.0f);
	input->joy_axis(0, (JoyAxis)0, 1.0f);
	ASSERT_EQ(dispatched.size(), 3u);
	EXPECT_EQ(Ref<InputEventJoypadMotion>(dispatched[0])->get_axis_value(), 0.0f);
	EXPECT_EQ(Ref<InputEventJoypadMotion>(dispatched[1])->get_axis_value(), 1.0f);
	EXPECT_EQ(Ref<InputEventJoypadMotion>(dispatched[2])->get_axis_value(), 1.0f);
}

TEST_F(InputTest, BuiltinMappingRows) {
	const char *const xinput = "xinput,XInput Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b8,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b9,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Windows,";
	const char *const xinput_device = "__XINPUT_DEVICE__,XInput Gamepad,a:b12,b:b13,x:b14,y:b15,start:b4,guide:b10,back:b5,leftstick:b6,rightstick:b7,leftshoulder:b8,rightshoulder:b9,dpup:b0,dpdown:b1,dpleft:b2,dpright:b3,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,platform:Windows,";
	std::vector<std::string> rows;
	for (const char *const *row = Input::get_builtin_joypad_mappings(); *row; row++) {
		rows.push_back(*row);
	}
	ASSERT_GT(rows.size(), 100u);
	EXPECT_EQ(rows.back(), xinput_device);
	EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string(xinput)), 1);
	// Every other row: guid, name, bindings, the platform last, sorted by name ignoring case.
	std::string previous;
	for (size_t i = 0; i + 1 < rows.size(); i++) {
		SCOPED_TRACE(rows[i]);
		const std::string &row = rows[i];
		ASSERT_EQ(row.back(), ',');
		EXPECT_NE(row.find(",platform:"), std::string::npos);
		EXPECT_EQ(row.find("hint:"), std::string::npos);
		const size_t first = row.find(',');
		std::string name = row.substr(first + 1, row.find(',', first + 1) - first - 1);
		std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
		EXPECT_LE(previous, name);
		previous = name;
	}
	// Parsing the whole list reports nothing.
	ErrorCapture capture;
	memdelete(input);
	make_input();
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(input->get_joy_mapping_count(), (int)rows.size());
}

TEST_F(InputTest, MappingParsing) {
	const int base = input->get_joy_mapping_count();
	int builtin = 0;
	while (Input::get_builtin_joypad_mappings()[builtin]) {
		builtin++;
	}
	EXPECT_EQ(base, builtin);
	EXPECT_EQ(S(input->get_joy_mapping(base - 1).uid), "__XINPUT_DEVICE__");
	EXPECT_EQ(input->get_joy_mapping(base - 1).bindings.size(), 21);

	ErrorCapture capture;
	input->parse_mapping("only");
	EXPECT_EQ(input->get_joy_mapping_count(), base);
	input->parse_mapping("id,Name,+:b1,a:h12,a:x3,misc2:b4,a:b,hint:b2,, b : b 5 ,-lefty:-a3~,leftx:+,a:+~");
	ASSERT_EQ(input->get_joy_mapping_count(), base + 1);
	const Input::JoypadMapping &m = input->get_joy_mapping(base);
	EXPECT_EQ(S(m.name), "Name");
	ASSERT_EQ(m.bindings.size(), 2);
	EXPECT_EQ(m.bindings[0].inputType, Input::TYPE_BUTTON);
	EXPECT_EQ(m.bindings[0].input.button, 5);
	EXPECT_EQ(m.bindings[0].output.button, JOY_BUTTON_B);
	EXPECT_EQ(m.bindings[1].inputType, Input::TYPE_AXIS);
	EXPECT_EQ(m.bindings[1].input.axis.axis, 3);
	EXPECT_EQ(m.bindings[1].input.axis.range, Input::NEGATIVE_HALF_AXIS);
	EXPECT_TRUE(m.bindings[1].input.axis.invert);
	EXPECT_EQ(m.bindings[1].output.axis.axis, JOY_AXIS_LEFT_Y);
	EXPECT_EQ(m.bindings[1].output.axis.range, Input::NEGATIVE_HALF_AXIS);

	std::vector<std::string> errors;
	for (const CapturedError &e : capture.errors) {
		errors.push_back(e.message.empty() ? e.error : e.message);
	}
	const std::string whole = "id,Name,+:b1,a:h12,a:x3,misc2:b4,a:b,hint:b2,, b : b 5 ,-lefty:-a3~,leftx:+,a:+~";
	EXPECT_EQ(errors, (std::vector<std::string>{
							  "Invalid output entry \"+:b1\" in mapping:\n" + whole,
							  "Invalid had input \"h12\" in mapping:\n" + whole,
							  "Unrecognized input string \"x3\" in mapping:\n" + whole,
							  "Unrecognized input string \"\" in mapping:\n" + whole,
					  }));
}

TEST_F(InputTest, RemovingMappingsRenumbersJoypads) {
	// The built-in entries, then five more at base to base + 4, with g at base and base + 3.
	const int base = input->get_joy_mapping_count();
	input->parse_mapping("g,A,a:b0");
	input->parse_mapping("h,B,a:b0");
	input->parse_mapping("i,C,a:b0");
	input->parse_mapping("g,D,a:b0");
	input->parse_mapping("j,E,a:b0");
	ASSERT_EQ(input->get_joy_mapping_count(), base + 5);

	input->joy_connection_changed(0, true, "x", "j");
	input->joy_connection_changed(1, true, "x", "h");
	input->joy_connection_changed(2, true, "x", "g");
	EXPECT_EQ(input->get_joy_mapping_index(0), base + 4);
	EXPECT_EQ(input->get_joy_mapping_index(1), base + 1);
	// The last entry of a guid wins.
	EXPECT_EQ(input->get_joy_mapping_index(2), base + 3);

	input->remove_joy_mapping("g");
	EXPECT_EQ(input->get_joy_mapping_count(), base + 3);
	EXPECT_EQ(input->get_joy_mapping_index(0), base + 2);
	EXPECT_EQ(input->get_joy_mapping_index(1), base);
	EXPECT_EQ(input->get_joy_mapping_index(2), -1);

	// Removing the fallback mapping clears it, with a warning.
	input->set_fallback_mapping("j");
	EXPECT_EQ(input->get_fallback_mapping(), base + 2);
	EXPECT_FALSE(input->is_joy_known(0));
	ErrorCapture capture;
	input->remove_joy_mapping("j");
	EXPECT_EQ(input->get_fallback_mapping(), -1);
	EXPECT_EQ(input->get_joy_mapping_index(0), -1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.last().error, "Removed fallback joypad input mapping \"j\". This could lead to joypads not working as intended.");
	input->remove_joy_mapping("nothing");
	EXPECT_EQ(input->get_joy_mapping_count(), base + 2);
}

TEST_F(InputTest, Vibration) {
	os->now_usec = 1000;
	input->start_joy_vibration(0, 0.25f, 0.75f, 2.0f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.25, 0.75));
	EXPECT_EQ(input->get_joy_vibration_duration(0), 2.0f);
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), 1000u);
	os->now_usec = 2000;
	input->start_joy_vibration(0, 1.5f, 0.5f);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2(0.25, 0.75));
	input->stop_joy_vibration(0);
	EXPECT_EQ(input->get_joy_vibration_strength(0), Vector2());
	EXPECT_EQ(input->get_joy_vibration_timestamp(0), 2000u);
	EXPECT_EQ(input->get_joy_vibration_timestamp(3), 0u);
	EXPECT_EQ(input->get_joy_vibration_duration(3), 0.0f);
}

TEST_F(InputTest, EnvironmentMappingsAndIgnoredDevices) {
	os->env["SDL_GAMECONTROLLERCONFIG"] = "e1,Env One,a:b1\n\ne2,Env Two,b:b0\n";
	os->env["SDL_GAMECONTROLLER_IGNORE_DEVICES"] = "045e/028e,bad,1/2";
	const int base = input->get_joy_mapping_count();
	memdelete(input);
	make_input();
	ASSERT_EQ(input->get_joy_mapping_count(), base + 2);
	EXPECT_EQ(S(input->get_joy_mapping(base).name), "Env One");
	EXPECT_EQ(S(input->get_joy_mapping(base + 1).name), "Env Two");
	EXPECT_TRUE(input->should_ignore_device(0x5E04, 0x8E02));
	EXPECT_FALSE(input->should_ignore_device(0x045E, 0x028E));
	EXPECT_TRUE(input->should_ignore_device(0x0100, 0x0200));
}

} // namespace
