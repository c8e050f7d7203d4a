#include "core/input/input.h"
#include "core/input/input_map.h"

#include "tests/core/input/input_test_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace input_test;

namespace {

class InputRegistrationTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_classes(); }

	static std::vector<std::string> methods(const char *p_class) {
		List<MethodInfo> list;
		ClassDB::get_method_list(p_class, &list, true);
		std::vector<std::string> out;
		for (const MethodInfo &mi : list) {
			out.push_back(S(mi.name));
		}
		return out;
	}

	static std::vector<std::string> properties(const Object *p_object) {
		List<PropertyInfo> list;
		p_object->get_property_list(&list);
		std::vector<std::string> out;
		for (const PropertyInfo &pi : list) {
			if (pi.usage & PROPERTY_USAGE_CATEGORY) {
				continue;
			}
			out.push_back(S(pi.name));
		}
		return out;
	}
};

TEST_F(InputRegistrationTest, InputScriptTable) {
	const std::vector<std::string> expected = {
		"is_anything_pressed", "is_key_pressed", "is_physical_key_pressed", "is_key_label_pressed", "is_mouse_button_pressed",
		"is_joy_button_pressed", "is_action_pressed", "is_action_just_pressed", "is_action_just_released",
		"is_action_just_pressed_by_event", "is_action_just_released_by_event", "get_action_strength", "get_action_raw_strength",
		"get_axis", "get_vector", "add_joy_mapping", "remove_joy_mapping", "is_joy_known", "get_joy_axis", "get_joy_name",
		"get_joy_guid", "get_joy_info", "should_ignore_device", "get_connected_joypads", "get_joy_vibration_strength",
		"get_joy_vibration_duration", "start_joy_vibration", "stop_joy_vibration", "vibrate_handheld", "get_gravity",
		"get_accelerometer", "get_magnetometer", "get_gyroscope", "set_gravity", "set_accelerometer", "set_magnetometer",
		"set_gyroscope", "get_last_mouse_velocity", "get_last_mouse_screen_velocity", "get_mouse_button_mask", "set_mouse_mode",
		"get_mouse_mode", "warp_mouse", "action_press", "action_release", "set_default_cursor_shape", "get_current_cursor_shape",
		"set_custom_mouse_cursor", "parse_input_event", "set_use_accumulated_input", "is_using_accumulated_input",
		"flush_buffered_events", "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch", "set_emulate_touch_from_mouse",
		"is_emulating_touch_from_mouse"
	};
	EXPECT_EQ(methods("Input"), expected);
	EXPECT_EQ(expected.size(), 56u);

	struct DefaultCase {
		const char *method;
		int count;
	};
	const DefaultCase defaults[] = { { "vibrate_handheld", 2 }, { "set_custom_mouse_cursor", 2 }, { "get_vector", 1 }, { "start_joy_vibration", 1 }, { "is_action_just_pressed_by_event", 1 } };
	for (const DefaultCase &c : defaults) {
		EXPECT_EQ(ClassDB::get_method("Input", c.method)->get_default_argument_count(), c.count) << c.method;
	}
	EXPECT_TRUE(ClassDB::has_signal("Input", "joy_connection_changed"));
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Input", "MOUSE_MODE_MAX", &found), 5);
	EXPECT_TRUE(found);
	EXPECT_EQ(ClassDB::get_integer_constant("Input", "CURSOR_HELP", &found), 16);
	ClassDB::get_integer_constant("Input", "CURSOR_MAX", &found);
	EXPECT_FALSE(found);
}

TEST_F(InputRegistrationTest, InputMapScriptTable) {
	EXPECT_EQ(methods("InputMap"), (std::vector<std::string>{ "has_action", "get_actions", "add_action", "erase_action", "get_action_description", "action_set_deadzone", "action_get_deadzone", "action_add_event", "action_has_event", "action_erase_event", "action_erase_events", "action_get_events", "event_is_action", "load_from_project_settings" }));

	// The older form of add_action defaults the deadzone to 0.5.
	List<Pair<MethodInfo, uint32_t>> all;
	ClassDB::get_method_list_with_compatibility("InputMap", &all, true);
	std::vector<double> add_action_defaults;
	for (const Pair<MethodInfo, uint32_t> &p : all) {
		if (p.first.name == "add_action") {
			ASSERT_EQ(p.first.default_args.size(), 1);
			add_action_defaults.push_back((double)p.first.default_args[0]);
		}
	}
	ASSERT_EQ(add_action_defaults.size(), 2u);
	EXPECT_FLOAT_EQ(add_action_defaults[0], 0.2);
	EXPECT_FLOAT_EQ(add_action_defaults[1], 0.5);
}

TEST_F(InputRegistrationTest, EventPropertiesBaseFirst) {
	Ref<InputEventKey> k;
	k.instantiate();
	const std::vector<std::string> props = properties(k.ptr());
	const auto device = std::find(props.begin(), props.end(), "device");
	ASSERT_LE(device + 14, props.end());
	const std::vector<std::string> tail(device, device + 14);
	EXPECT_EQ(tail, (std::vector<std::string>{ "device", "window_id", "command_or_control_autoremap", "alt_pressed", "shift_pressed", "ctrl_pressed", "meta_pressed", "pressed", "keycode", "physical_keycode", "key_label", "unicode", "location", "echo" }));

	Ref<InputEventAction> a;
	a.instantiate();
	List<PropertyInfo> list;
	a->get_property_list(&list);
	for (const PropertyInfo &pi : list) {
		if (pi.name == "action") {
			EXPECT_EQ(pi.hint, PROPERTY_HINT_INPUT_NAME);
			EXPECT_EQ(S(pi.hint_string), "show_builtin,loose_mode");
		} else if (pi.name == "event_index") {
			EXPECT_EQ(S(pi.hint_string), "-1,31,1");
		}
	}

	Ref<Shortcut> sc;
	sc.instantiate();
	list.clear();
	sc->get_property_list(&list);
	bool seen = false;
	for (const PropertyInfo &pi : list) {
		if (pi.name == "events") {
			seen = true;
			EXPECT_EQ(pi.hint, PROPERTY_HINT_ARRAY_TYPE);
			EXPECT_EQ(S(pi.hint_string), "24/17:InputEvent");
		}
	}
	EXPECT_TRUE(seen);

	EXPECT_FALSE(ClassDB::can_instantiate("InputEvent"));
	EXPECT_FALSE(ClassDB::can_instantiate("InputEventGesture"));
	EXPECT_TRUE(ClassDB::can_instantiate("InputEventMIDI"));
	EXPECT_FALSE(ClassDB::has_method("InputEvent", "get_action_raw_strength"));
}

} // namespace
