#include "core/config/project_settings.h"
#include "core/input/input_map.h"

#include "test_error_capture.h"
#include "tests/core/input/input_test_common.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace input_test;

namespace {

class InputMapTest : public ::testing::Test {
protected:
	FeatureOS *os = nullptr;
	InputMap *map = nullptr;

	void SetUp() override {
		os = new FeatureOS;
		register_input_classes();
		map = memnew(InputMap);
	}
	void TearDown() override {
		memdelete(map);
		delete os;
	}

	std::vector<std::string> actions() const {
		std::vector<std::string> out;
		for (const StringName &name : map->get_actions()) {
			out.push_back(S(name));
		}
		return out;
	}

	std::vector<std::string> texts(const List<Ref<InputEvent>> &p_events) const {
		std::vector<std::string> out;
		for (const Ref<InputEvent> &e : p_events) {
			out.push_back(S(e->to_string()));
		}
		return out;
	}
};

TEST_F(InputMapTest, ActionsKeepTheirOrder) {
	map->add_action("a");
	map->add_action("b", 0.7f);
	map->add_action("c");
	EXPECT_EQ(actions(), (std::vector<std::string>{ "a", "b", "c" }));
	map->erase_action("b");
	map->add_action("b");
	EXPECT_EQ(actions(), (std::vector<std::string>{ "a", "c", "b" }));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.2f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("b"), 0.2f);

	const Array listed = map->call("get_actions");
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(StringName(listed[2]), StringName("b"));

	// A second add keeps the existing action, its deadzone and events.
	map->action_set_deadzone("a", 0.9f);
	map->action_add_event("a", key(KEY_A));
	ErrorCapture capture;
	map->add_action("a", 0.1f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "InputMap already has action \"a\".");
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.9f);
	EXPECT_EQ(map->action_get_event_list("a")->size(), 1);

	// Ids come from one counter shared by all maps.
	const int id_a = map->get_action_table().find("a")->value.id;
	const int id_c = map->get_action_table().find("c")->value.id;
	EXPECT_GT(id_c, id_a);
}

TEST_F(InputMapTest, MissingActionsAreReported) {
	map->add_action("jump");
	Ref<InputEventKey> k = key(KEY_A);
	const std::pair<const char *, std::function<void()>> operations[] = {
		{ "erase_action", [&]() { map->erase_action("jumb"); } },
		{ "action_get_deadzone", [&]() { EXPECT_EQ(map->action_get_deadzone("jumb"), 0.0f); } },
		{ "action_set_deadzone", [&]() { map->action_set_deadzone("jumb", 0.3f); } },
		{ "action_add_event", [&]() { map->action_add_event("jumb", k); } },
		{ "action_has_event", [&]() { EXPECT_FALSE(map->action_has_event("jumb", k)); } },
		{ "action_erase_event", [&]() { map->action_erase_event("jumb", k); } },
		{ "action_erase_events", [&]() { map->action_erase_events("jumb"); } },
		{ "get_action_description", [&]() { EXPECT_EQ(S(map->get_action_description("jumb")), ""); } },
		{ "event_get_action_status", [&]() { EXPECT_FALSE(map->event_get_action_status(k, "jumb")); } },
		{ "event_is_action", [&]() { EXPECT_FALSE(map->event_is_action(k, "jumb")); } },
	};
	for (const auto &op : operations) {
		SCOPED_TRACE(op.first);
		ErrorCapture capture;
		op.second();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, "The InputMap action \"jumb\" doesn't exist. Did you mean \"jump\"?");
		EXPECT_EQ(capture.last().error.rfind("Condition \"!", 0), 0u);
	}
	EXPECT_EQ(actions(), (std::vector<std::string>{ "jump" }));

	ErrorCapture capture;
	EXPECT_FALSE(map->has_action("jumb"));
	EXPECT_EQ(map->action_get_event_list("jumb"), nullptr);
	const Array events = map->call("action_get_events", "jumb");
	EXPECT_EQ(events.size(), 0);
	EXPECT_TRUE(capture.empty());

	// A null event is reported before the name is looked up.
	map->action_add_event("jumb", Ref<InputEvent>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "It's not a reference to a valid InputEvent object.");
}

TEST_F(InputMapTest, MissingActionMessageSuggestions) {
	map->add_action("ui_accept");
	map->add_action("ui_cancel");
	struct Case {
		const char *asked;
		const char *message;
	};
	const Case cases[] = {
		{ "ui_acept", "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?" },
		{ "x", "The InputMap action \"x\" doesn't exist." },
		{ "zzzz", "The InputMap action \"zzzz\" doesn't exist." },
		// Equal scores: the earlier action wins.
		{ "ui_", "The InputMap action \"ui_\" doesn't exist. Did you mean \"ui_accept\"?" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(S(map->make_missing_action_message(c.asked)), c.message);
	}
}

TEST_F(InputMapTest, EventsAreKeptOnceAndSearchedByDevice) {
	map->add_action("fire");
	map->action_add_event("fire", key(KEY_F));
	map->action_add_event("fire", key(KEY_F));
	// Released, but an exact match of the stored event all the same.
	map->action_add_event("fire", key(KEY_F, false));
	EXPECT_EQ(map->action_get_event_list("fire")->size(), 1);

	Ref<InputEventJoypadButton> pad3 = button(JOY_BUTTON_A, false, 3);
	Ref<InputEventJoypadButton> any = button(JOY_BUTTON_B, false, InputEvent::DEVICE_ID_EMULATION);
	map->action_add_event("fire", pad3);
	map->action_add_event("fire", any);
	EXPECT_TRUE(map->action_has_event("fire", button(JOY_BUTTON_A, true, 3)));

	struct Case {
		const char *name;
		Ref<InputEvent> probe;
		bool matches;
		int index;
	};
	const Case cases[] = {
		{ "device 0 does not match device 3", button(JOY_BUTTON_A, true, 0), false, -1 },
		{ "device 3", button(JOY_BUTTON_A, true, 3), true, 1 },
		{ "any device, skipped entries counted", button(JOY_BUTTON_B, true, 7), true, 2 },
		{ "key", key(KEY_F), true, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		int index = -5;
		bool pressed = false;
		EXPECT_EQ(map->event_get_action_status(c.probe, "fire", false, &pressed, nullptr, nullptr, &index), c.matches);
		EXPECT_EQ(map->event_get_action_index(c.probe, "fire"), c.index);
		if (c.matches) {
			EXPECT_EQ(index, c.index);
			EXPECT_TRUE(pressed);
		} else {
			EXPECT_EQ(index, -5);
		}
	}

	map->action_erase_event("fire", key(KEY_F, false));
	EXPECT_EQ(map->action_get_event_list("fire")->size(), 2);
	map->action_erase_events("fire");
	EXPECT_EQ(map->action_get_event_list("fire")->size(), 0);

	ErrorCapture capture;
	EXPECT_FALSE(map->event_is_action(Ref<InputEvent>(), "fire"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_event.is_null()\" is true. Returning: nullptr");
}

TEST_F(InputMapTest, ActionEventsReportTheirOwnState) {
	map->add_action("ui_accept");
	map->add_action("ui_cancel");
	map->action_add_event("ui_cancel", key(KEY_ESCAPE));
	map->action_add_event("ui_cancel", key(KEY_Q));

	Ref<InputEventAction> released;
	released.instantiate();
	released->set_action("ui_accept");
	released->set_strength(0.7f);
	bool pressed = true;
	float strength = -1.0f;
	float raw = -1.0f;
	int index = -5;
	EXPECT_FALSE(map->event_get_action_status(released, "ui_cancel", true, &pressed, &strength, &raw, &index));
	EXPECT_FALSE(pressed);
	EXPECT_EQ(strength, 0.0f);
	EXPECT_EQ(raw, 0.0f);
	EXPECT_EQ(index, 2);

	Ref<InputEventAction> held;
	held.instantiate();
	held->set_action("ui_cancel");
	held->set_pressed(true);
	held->set_strength(0.7f);
	held->set_event_index(1);
	EXPECT_TRUE(map->event_get_action_status(held, "ui_cancel", false, &pressed, &strength, &raw, &index));
	EXPECT_TRUE(pressed);
	EXPECT_FLOAT_EQ(strength, 0.7f);
	EXPECT_FLOAT_EQ(raw, 0.7f);
	EXPECT_EQ(index, 1);
}

TEST_F(InputMapTest, ActionDescriptionListsKeys) {
	map->add_action("pad");
	map->action_add_event("pad", button(JOY_BUTTON_A, false));
	EXPECT_EQ(S(map->get_action_description("pad")), "Action has no bound inputs");
	map->add_action("accept");
	map->action_add_event("accept", key(KEY_ENTER));
	map->action_add_event("accept", button(JOY_BUTTON_A, false));
	map->action_add_event("accept", key(KEY_MASK_SHIFT | KEY_KP_ENTER));
	EXPECT_EQ(S(map->get_action_description("accept")), "Enter or Shift+Kp Enter");
}

TEST_F(InputMapTest, BuiltinTableRowsAndDisplayNames) {
	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtin_actions();
	EXPECT_EQ(builtins.size(), 85u);
	EXPECT_EQ(&map->get_builtin_actions(), &builtins);
	EXPECT_EQ(S(builtins.begin()->key), "ui_accept");
	EXPECT_EQ(S(builtins.last()->key), "ui_colorpicker_delete_preset");

	EXPECT_EQ(texts(builtins["ui_left"]), (std::vector<std::string>{
												  "InputEventKey: keycode=4194319 (Left), mods=none, physical=false, location=unspecified, pressed=false, echo=false",
												  "InputEventJoypadButton: button_index=13, pressed=false, pressure=0.00",
												  "InputEventJoypadMotion: axis=0, axis_value=-1.00",
										  }));
	const Ref<InputEventKey> redo = builtins["ui_redo"].front()->get();
	EXPECT_TRUE(redo->is_command_or_control_autoremap());
	EXPECT_TRUE(redo->is_shift_pressed());
	EXPECT_EQ(redo->get_keycode(), KEY_Z);
	EXPECT_EQ(redo->get_device(), 0);
	EXPECT_EQ(builtins["ui_accessibility_drag_and_drop"].size(), 0);
	EXPECT_EQ(S(builtins["ui_swap_input_direction"].front()->get()->as_text()), "Ctrl+QuoteLeft");

	struct DisplayCase {
		const char *row;
		const char *display;
	};
	const DisplayCase names[] = {
		{ "ui_menu", "ui_menu" },
		{ "ui_swap_input_direction", "Swap Input Direction" },
		{ "ui_text_backspace_word.macos", "Backspace Word" },
		{ "ui_graph_follow_left.macos", "ui_graph_follow_left.macos" },
		{ "unknown", "unknown" },
	};
	for (const DisplayCase &c : names) {
		EXPECT_EQ(S(InputMap::get_builtin_action_display_name(c.row)), c.display);
	}
}

TEST_F(InputMapTest, PlatformResolutionWithoutMacos) {
	const HashMap<String, List<Ref<InputEvent>>> &resolved = map->get_builtin_actions_for_platform();
	EXPECT_EQ(resolved.size(), 68u);
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : resolved) {
		EXPECT_EQ(E.key.find_char('.'), -1) << S(E.key);
	}
	EXPECT_EQ(texts(resolved["ui_text_backspace_word"]), (std::vector<std::string>{ "InputEventKey: keycode=4194308 (Backspace), mods=Ctrl, physical=false, location=unspecified, pressed=false, echo=false" }));
	EXPECT_EQ(resolved["ui_text_backspace_all_to_left"].size(), 0);

	// Only key events are loaded, with the default deadzone.
	map->load_builtin_actions();
	EXPECT_EQ(map->get_actions().size(), 68);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_left"), 0.2f);
	EXPECT_EQ(map->action_get_event_list("ui_left")->size(), 1);
	EXPECT_EQ(map->action_get_event_list("ui_select")->size(), 1);
}

TEST_F(InputMapTest, PlatformResolutionWithMacos) {
	os->features.insert("macos");
	const HashMap<String, List<Ref<InputEvent>>> &resolved = map->get_builtin_actions_for_platform();
	EXPECT_EQ(resolved.size(), 68u);
	EXPECT_EQ(texts(resolved["ui_text_backspace_word"]), (std::vector<std::string>{ "InputEventKey: keycode=4194308 (Backspace), mods=Alt, physical=false, location=unspecified, pressed=false, echo=false" }));
	ASSERT_EQ(resolved["ui_text_backspace_all_to_left"].size(), 1);
	EXPECT_TRUE(Ref<InputEventKey>(resolved["ui_text_backspace_all_to_left"].front()->get())->is_command_or_control_autoremap());
	EXPECT_EQ(resolved["ui_text_caret_line_start"].size(), 3);

	// The cache stays as built even when the feature set changes.
	os->features.clear();
	EXPECT_EQ(map->get_builtin_actions_for_platform()["ui_text_caret_line_start"].size(), 3);
}

TEST_F(InputMapTest, LoadFromProjectSettings) {
	ProjectSettings *ps = memnew(ProjectSettings);

	Dictionary accept;
	accept["deadzone"] = 0.5;
	Array accept_events;
	accept_events.push_back(key(KEY_ENTER));
	accept_events.push_back(key(KEY_KP_ENTER));
	accept_events.push_back(key(KEY_SPACE));
	accept["events"] = accept_events;
	ps->set_setting("input/ui_accept", accept);

	Dictionary jump;
	Array jump_events;
	jump_events.push_back(key(KEY_SPACE));
	jump_events.push_back(42);
	jump_events.push_back(Variant());
	jump_events.push_back(key(KEY_SPACE));
	jump_events.push_back(button(JOY_BUTTON_A, false));
	jump["events"] = jump_events;
	ps->set_setting("input/jump", jump);
	ps->set_setting("input/broken", "not a dictionary");

	map->add_action("runtime_only");
	ErrorCapture capture;
	map->load_from_project_settings();
	EXPECT_TRUE(capture.empty());

	EXPECT_FALSE(map->has_action("runtime_only"));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_accept"), 0.5f);
	EXPECT_EQ(map->action_get_event_list("ui_accept")->size(), 3);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.2f);
	EXPECT_EQ(map->action_get_event_list("jump")->size(), 2);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("broken"), 0.2f);
	EXPECT_EQ(map->action_get_event_list("broken")->size(), 0);

	memdelete(ps);
}

TEST_F(InputMapTest, OneSingleton) {
	EXPECT_EQ(InputMap::get_singleton(), map);
	ErrorCapture capture;
	InputMap *second = memnew(InputMap);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.last().message, "Singleton in InputMap already exists.");
	EXPECT_EQ(InputMap::get_singleton(), map);
	// A separate map works on its own and leaves the singleton in place when destroyed.
	second->add_action("only_here");
	EXPECT_FALSE(map->has_action("only_here"));
	memdelete(second);
	EXPECT_EQ(InputMap::get_singleton(), map);
}

} // namespace
