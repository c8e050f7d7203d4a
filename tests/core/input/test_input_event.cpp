#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"

#include "test_error_capture.h"
#include "tests/core/input/input_test_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace input_test;

namespace {

class InputEventTest : public ::testing::Test {
protected:
	FeatureOS *os = nullptr;

	void SetUp() override {
		os = new FeatureOS;
		register_input_classes();
	}
	void TearDown() override { delete os; }
};

TEST_F(InputEventTest, NewEventsHaveTheirDefaults) {
	Ref<InputEventAction> action;
	action.instantiate();
	EXPECT_EQ(action->get_strength(), 1.0f);
	EXPECT_EQ(action->get_event_index(), -1);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	EXPECT_EQ(mb->get_factor(), 1.0f);
	Ref<InputEventMagnifyGesture> mg;
	mg.instantiate();
	EXPECT_EQ(mg->get_factor(), 1.0f);

	Ref<InputEventShortcut> sc;
	sc.instantiate();
	EXPECT_TRUE(sc->is_pressed());

	Ref<InputEventKey> k;
	k.instantiate();
	EXPECT_FALSE(k->is_pressed());
	EXPECT_EQ(k->get_device(), 0);

	struct TypeCase {
		Ref<InputEvent> event;
		int type;
		bool action_type;
	};
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	Ref<InputEventPanGesture> pg;
	pg.instantiate();
	Ref<InputEventMIDI> midi;
	midi.instantiate();
	const TypeCase cases[] = {
		{ k, 0, true },
		{ mb, 1, true },
		{ mm, 2, false },
		{ motion(JOY_AXIS_LEFT_X, 0), 3, true },
		{ button(JOY_BUTTON_A, false), 4, true },
		{ st, 5, false },
		{ sd, 6, false },
		{ mg, 7, false },
		{ pg, 8, false },
		{ midi, 9, false },
		{ sc, 10, false },
		{ action, 11, true },
	};
	for (const TypeCase &c : cases) {
		SCOPED_TRACE(c.type);
		EXPECT_EQ(c.event->get_event_type(), c.type);
		EXPECT_EQ(c.event->is_action_type(), c.action_type);
	}
}

TEST_F(InputEventTest, PressedAndCanceledCombine) {
	struct Case {
		bool pressed, canceled;
		bool is_pressed, is_released;
	};
	const Case cases[] = {
		{ false, false, false, true },
		{ true, false, true, false },
		{ false, true, false, false },
		{ true, true, false, false },
	};
	for (const Case &c : cases) {
		Ref<InputEventScreenTouch> st;
		st.instantiate();
		st->set_pressed(c.pressed);
		st->set_canceled(c.canceled);
		EXPECT_EQ(st->is_pressed(), c.is_pressed);
		EXPECT_EQ(st->is_released(), c.is_released);
		EXPECT_EQ(st->is_canceled(), c.canceled);
	}
}

TEST_F(InputEventTest, JoypadAxisValueAndRange) {
	struct ValueCase {
		float value;
		bool pressed;
	};
	const ValueCase cases[] = { { 0.5f, true }, { -0.5f, true }, { 0.49f, false }, { 0.0f, false }, { -1.0f, true }, { std::numeric_limits<float>::quiet_NaN(), false } };
	for (const ValueCase &c : cases) {
		SCOPED_TRACE(c.value);
		Ref<InputEventJoypadMotion> jm;
		jm.instantiate();
		jm->set_axis_value(c.value);
		EXPECT_EQ(jm->is_pressed(), c.pressed);
	}

	Ref<InputEventJoypadMotion> jm;
	jm.instantiate();
	for (int axis : { -1, 10 }) {
		ErrorCapture capture;
		jm->set_axis((JoyAxis)axis);
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(jm->get_axis(), axis);
	}
	jm->set_axis(JOY_AXIS_RIGHT_X);
	ChangeCounter::watch(jm.ptr());
	for (int axis : { 11, -2 }) {
		ErrorCapture capture;
		jm->set_axis((JoyAxis)axis);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
		EXPECT_EQ(jm->get_axis(), JOY_AXIS_RIGHT_X);
	}
	EXPECT_EQ(ChangeCounter::count, 0);
}

TEST_F(InputEventTest, ActionStrengthIsClamped) {
	const float cases[][2] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.3f, 0.3f }, { 1.0f, 1.0f }, { 0.0f, 0.0f } };
	for (const auto &c : cases) {
		Ref<InputEventAction> a;
		a.instantiate();
		a->set_strength(c[0]);
		EXPECT_EQ(a->get_strength(), c[1]) << c[0];
	}
}

TEST_F(InputEventTest, CreateReferenceBuildsKeyEvents) {
	struct Case {
		uint32_t code;
		bool physical;
		Key keycode, physical_keycode;
		char32_t unicode;
		bool shift, alt, ctrl, meta, remap;
	};
	const Case cases[] = {
		{ (uint32_t)(KEY_MASK_SHIFT | KEY_A), false, KEY_A, KEY_NONE, 65, true, false, false, false, false },
		{ (uint32_t)KEY_ESCAPE, false, KEY_ESCAPE, KEY_NONE, 0, false, false, false, false, false },
		{ (uint32_t)KEY_F1, true, KEY_NONE, KEY_F1, 0, false, false, false, false, false },
		{ (uint32_t)(KEY_MASK_ALT | KEY_MASK_CTRL | KEY_MASK_META | KEY_G), false, KEY_G, KEY_NONE, 71, false, true, true, true, false },
		{ (uint32_t)(KEY_MASK_CMD_OR_CTRL | KEY_S), false, KEY_S, KEY_NONE, 83, false, false, true, false, true },
		{ (uint32_t)(KEY_MASK_KPAD | KEY_MASK_GROUP_SWITCH | KEY_5), false, KEY_5, KEY_NONE, 53, false, false, false, false, false },
		{ 0x10FFFF, false, (Key)0x10FFFF, KEY_NONE, 0x10FFFF, false, false, false, false, false },
		{ 0xD800, false, (Key)0xD800, KEY_NONE, 0, false, false, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		ErrorCapture capture;
		Ref<InputEventKey> k = InputEventKey::create_reference((Key)c.code, c.physical);
		EXPECT_TRUE(capture.empty());
		EXPECT_EQ(k->get_keycode(), c.keycode);
		EXPECT_EQ(k->get_physical_keycode(), c.physical_keycode);
		EXPECT_EQ(k->get_unicode(), c.unicode);
		EXPECT_EQ(k->is_shift_pressed(), c.shift);
		EXPECT_EQ(k->is_alt_pressed(), c.alt);
		EXPECT_EQ(k->is_ctrl_pressed(), c.ctrl);
		EXPECT_EQ(k->is_meta_pressed(), c.meta);
		EXPECT_EQ(k->is_command_or_control_autoremap(), c.remap);
		EXPECT_FALSE(k->is_pressed());
		EXPECT_EQ(k->get_location(), KEY_LOCATION_UNSPECIFIED);
		EXPECT_EQ(k->get_key_label(), KEY_NONE);
	}
}

TEST_F(InputEventTest, CommandOrControlWithControlWarnsAndRemaps) {
	for (bool apple : { false, true }) {
		SCOPED_TRACE(apple);
		os->features.clear();
		if (apple) {
			os->features.insert("macos");
		}
		ErrorCapture capture;
		Ref<InputEventKey> k = InputEventKey::create_reference(KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | KEY_S);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
		EXPECT_EQ(capture.last().error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		EXPECT_TRUE(k->is_command_or_control_autoremap());
		EXPECT_EQ(k->is_ctrl_pressed(), !apple);
		EXPECT_EQ(k->is_meta_pressed(), apple);
		EXPECT_EQ((uint32_t)k->get_modifiers_mask(), apple ? (uint32_t)KEY_MASK_META : (uint32_t)KEY_MASK_CTRL);
		EXPECT_TRUE(k->is_command_or_control_pressed());
	}
}

TEST_F(InputEventTest, RemappingFlagGuardsControlAndMeta) {
	Ref<InputEventKey> k;
	k.instantiate();
	ChangeCounter::watch(k.ptr());
	k->set_command_or_control_autoremap(true);
	k->set_command_or_control_autoremap(true);
	EXPECT_EQ(ChangeCounter::count, 1);
	EXPECT_TRUE(k->is_ctrl_pressed());
	// The bit is set, not added.
	EXPECT_EQ((uint32_t)k->get_modifiers_mask(), (uint32_t)KEY_MASK_CTRL);

	{
		ErrorCapture capture;
		k->set_ctrl_pressed(false);
		k->set_meta_pressed(true);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Command or Control autoremapping is enabled, cannot set Control directly!");
		EXPECT_EQ(capture.errors[1].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
		EXPECT_EQ(ChangeCounter::count, 1);
		EXPECT_TRUE(k->is_ctrl_pressed());
		EXPECT_FALSE(k->is_meta_pressed());
	}

	// Shift and Alt stay free; disabling clears both remapped fields.
	k->set_shift_pressed(true);
	k->set_command_or_control_autoremap(false);
	EXPECT_FALSE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_EQ((uint32_t)k->get_modifiers_mask(), (uint32_t)KEY_MASK_SHIFT);
	EXPECT_EQ(ChangeCounter::count, 3);

	// The copy takes the four flags, not the remapping.
	Ref<InputEventKey> remapped = InputEventKey::create_reference(KEY_MASK_CMD_OR_CTRL | KEY_A);
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->copy_modifiers_from(remapped.ptr());
	EXPECT_TRUE(mb->is_ctrl_pressed());
	EXPECT_FALSE(mb->is_command_or_control_autoremap());
}

TEST_F(InputEventTest, PropertyUsageFollowsTheRemappingFlag) {
	Ref<InputEventKey> k;
	k.instantiate();
	auto usage_of = [&](const char *p_name) {
		List<PropertyInfo> list;
		k->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_name) {
				return (int)pi.usage;
			}
		}
		return -1;
	};
	EXPECT_EQ(usage_of("command_or_control_autoremap"), PROPERTY_USAGE_EDITOR);
	EXPECT_EQ(usage_of("ctrl_pressed"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("meta_pressed"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("shift_pressed"), PROPERTY_USAGE_DEFAULT);
	k->set_command_or_control_autoremap(true);
	EXPECT_EQ(usage_of("command_or_control_autoremap"), PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of("ctrl_pressed"), 0);
	EXPECT_EQ(usage_of("meta_pressed"), 0);
	EXPECT_EQ(usage_of("alt_pressed"), PROPERTY_USAGE_DEFAULT);
}

struct KeyMatchCase {
	const char *name;
	Ref<InputEventKey> stored;
	Ref<InputEventKey> probe;
	bool exact;
	bool match;
	bool pressed;
	float strength;
};

Ref<InputEventKey> physical(Key p_code, KeyLocation p_location, bool p_pressed = true) {
	Ref<InputEventKey> k = InputEventKey::create_reference(p_code, true);
	k->set_location(p_location);
	k->set_pressed(p_pressed);
	return k;
}

Ref<InputEventKey> labelled(Key p_label, Key p_keycode, bool p_pressed = true) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_key_label(p_label);
	k->set_keycode(p_keycode);
	k->set_pressed(p_pressed);
	return k;
}

TEST_F(InputEventTest, KeyMatchForAction) {
	const KeyMatchCase cases[] = {
		{ "extra modifier allowed", key(KEY_MASK_CTRL | KEY_S), key(KEY_MASK_CTRL | KEY_MASK_SHIFT | KEY_S), false, true, true, 1.0f },
		{ "extra modifier refused when exact", key(KEY_MASK_CTRL | KEY_S), key(KEY_MASK_CTRL | KEY_MASK_SHIFT | KEY_S), true, false, false, 0.0f },
		{ "missing modifier", key(KEY_MASK_CTRL | KEY_S), key(KEY_S), false, false, false, 0.0f },
		{ "release ignores modifiers", key(KEY_MASK_CTRL | KEY_S), key(KEY_S, false), false, true, false, 0.0f },
		{ "other key", key(KEY_S), key(KEY_D), false, false, false, 0.0f },
		{ "remapped matches control", key(KEY_MASK_CMD_OR_CTRL | KEY_C), key(KEY_MASK_CTRL | KEY_C), true, true, true, 1.0f },
		{ "location must agree", physical(KEY_SHIFT, KEY_LOCATION_LEFT), physical(KEY_SHIFT, KEY_LOCATION_RIGHT), false, false, false, 0.0f },
		{ "same location", physical(KEY_SHIFT, KEY_LOCATION_LEFT), physical(KEY_SHIFT, KEY_LOCATION_LEFT), false, true, true, 1.0f },
		{ "unspecified location matches right", physical(KEY_SHIFT, KEY_LOCATION_UNSPECIFIED), physical(KEY_SHIFT, KEY_LOCATION_RIGHT), false, true, true, 1.0f },
		{ "label only matches by label", labelled(KEY_Q, KEY_NONE), labelled(KEY_Q, KEY_A), false, true, true, 1.0f },
		{ "label only refuses other label", labelled(KEY_Q, KEY_NONE), labelled(KEY_W, KEY_Q), false, false, false, 0.0f },
		{ "keycode wins over label", labelled(KEY_Q, KEY_A), labelled(KEY_W, KEY_A), false, true, true, 1.0f },
		{ "empty stored key never matches", labelled(KEY_NONE, KEY_NONE), labelled(KEY_NONE, KEY_NONE), false, false, false, 0.0f },
	};
	for (const KeyMatchCase &c : cases) {
		SCOPED_TRACE(c.name);
		bool pressed = true;
		float strength = -1.0f;
		float raw = -1.0f;
		const bool match = c.stored->match_for_action(c.probe, c.exact, 0.5f, &pressed, &strength, &raw);
		EXPECT_EQ(match, c.match);
		if (match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_EQ(strength, c.strength);
			EXPECT_EQ(raw, c.strength);
		} else {
			// Outputs are written only on a match.
			EXPECT_TRUE(pressed);
			EXPECT_EQ(strength, -1.0f);
		}
	}

	// A null probe and a probe of another class are no match.
	EXPECT_FALSE(key(KEY_A)->match_for_action(Ref<InputEvent>(), false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(key(KEY_A)->match_for_action(button(JOY_BUTTON_A, true), false, 0.5f, nullptr, nullptr, nullptr));
}

TEST_F(InputEventTest, KeyIsMatchComparesModifiersOnlyWhenExact) {
	EXPECT_TRUE(key(KEY_MASK_CTRL | KEY_S)->is_match(key(KEY_MASK_ALT | KEY_S), false));
	EXPECT_FALSE(key(KEY_MASK_CTRL | KEY_S)->is_match(key(KEY_MASK_ALT | KEY_S), true));
	EXPECT_TRUE(key(KEY_MASK_CTRL | KEY_S)->is_match(key(KEY_MASK_CTRL | KEY_S, false), true));
	EXPECT_FALSE(physical(KEY_A, KEY_LOCATION_LEFT)->is_match(physical(KEY_A, KEY_LOCATION_RIGHT), false));
	EXPECT_TRUE(labelled(KEY_Z, KEY_NONE)->is_match(labelled(KEY_Z, KEY_Y), true));
	// The device is not compared.
	Ref<InputEventKey> other_device = key(KEY_S);
	other_device->set_device(5);
	EXPECT_TRUE(key(KEY_S)->is_match(other_device, true));
}

TEST_F(InputEventTest, JoypadMotionMatchForAction) {
	struct Case {
		const char *name;
		float deadzone;
		float probe;
		bool exact;
		bool match;
		bool pressed;
		float strength;
		float raw;
	};
	const Case cases[] = {
		{ "past the deadzone", 0.5f, -0.75f, false, true, true, 0.5f, 0.75f },
		{ "inside the deadzone", 0.5f, -0.25f, false, true, false, 0.0f, 0.25f },
		{ "other direction", 0.5f, 0.75f, false, true, false, 0.0f, 0.0f },
		{ "other direction when exact", 0.5f, 0.75f, true, false, false, 0.0f, 0.0f },
		{ "zero is the same direction", 0.5f, 0.0f, false, true, false, 0.0f, 0.0f },
		{ "zero counts as positive when exact", 0.5f, 0.0f, true, false, false, 0.0f, 0.0f },
		{ "deadzone one at full", 1.0f, -1.0f, false, true, true, 1.0f, 1.0f },
		{ "zero deadzone", 0.0f, -0.3f, false, true, true, 0.3f, 0.3f },
		{ "beyond full deflection", 0.5f, -1.5f, false, true, true, 1.0f, 1.5f },
	};
	Ref<InputEventJoypadMotion> stored = motion(JOY_AXIS_LEFT_X, -1.0f);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool pressed = false;
		float strength = -1.0f;
		float raw = -1.0f;
		const bool match = stored->match_for_action(motion(JOY_AXIS_LEFT_X, c.probe), c.exact, c.deadzone, &pressed, &strength, &raw);
		ASSERT_EQ(match, c.match);
		if (match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_FLOAT_EQ(strength, c.strength);
			EXPECT_FLOAT_EQ(raw, c.raw);
		}
	}
	EXPECT_FALSE(stored->match_for_action(motion(JOY_AXIS_LEFT_Y, -1.0f), false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_TRUE(stored->is_match(motion(JOY_AXIS_LEFT_X, 0.3f), false));
	EXPECT_FALSE(stored->is_match(motion(JOY_AXIS_LEFT_X, 0.3f), true));
}

TEST_F(InputEventTest, ButtonAndActionMatchForAction) {
	bool pressed = false;
	float strength = 0.0f;
	EXPECT_TRUE(button(JOY_BUTTON_B, false)->match_for_action(button(JOY_BUTTON_B, true), true, 0.5f, &pressed, &strength, nullptr));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);
	EXPECT_FALSE(button(JOY_BUTTON_B, false)->match_for_action(button(JOY_BUTTON_A, true), false, 0.5f, nullptr, nullptr, nullptr));

	Ref<InputEventMouseButton> stored;
	stored.instantiate();
	stored->set_button_index(MOUSE_BUTTON_RIGHT);
	stored->set_ctrl_pressed(true);
	Ref<InputEventMouseButton> probe;
	probe.instantiate();
	probe->set_button_index(MOUSE_BUTTON_RIGHT);
	probe->set_pressed(true);
	EXPECT_FALSE(stored->match_for_action(probe, false, 0.5f, nullptr, nullptr, nullptr));
	probe->set_ctrl_pressed(true);
	probe->set_shift_pressed(true);
	EXPECT_TRUE(stored->match_for_action(probe, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(stored->match_for_action(probe, true, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_TRUE(stored->is_match(probe, false));
	EXPECT_FALSE(stored->is_match(probe, true));

	// The probe's own strength is not used.
	Ref<InputEventAction> stored_action;
	stored_action.instantiate();
	stored_action->set_action("jump");
	Ref<InputEventAction> probe_action;
	probe_action.instantiate();
	probe_action->set_action("jump");
	probe_action->set_pressed(true);
	probe_action->set_strength(0.3f);
	float raw = 0.0f;
	EXPECT_TRUE(stored_action->match_for_action(probe_action, false, 0.5f, &pressed, &strength, &raw));
	EXPECT_TRUE(pressed);
	EXPECT_EQ(strength, 1.0f);
	EXPECT_EQ(raw, 1.0f);
	probe_action->set_action("run");
	EXPECT_FALSE(stored_action->match_for_action(probe_action, false, 0.5f, nullptr, nullptr, nullptr));

	// Classes without matching never match.
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	EXPECT_FALSE(mm->match_for_action(mm, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(mm->is_match(mm, false));
}

TEST_F(InputEventTest, ActionQueriesGoThroughTheMap) {
	InputMap map;
	map.add_action("jump");
	map.action_add_event("jump", key(KEY_SPACE));

	Ref<InputEventKey> echo = key(KEY_SPACE);
	echo->set_echo(true);
	EXPECT_TRUE(echo->is_action("jump"));
	EXPECT_FALSE(echo->is_action_pressed("jump"));
	EXPECT_TRUE(echo->is_action_pressed("jump", true));
	EXPECT_FALSE(echo->is_action_released("jump"));
	EXPECT_EQ(echo->get_action_strength("jump"), 1.0f);
	EXPECT_TRUE(key(KEY_SPACE, false)->is_action_released("jump"));

	ErrorCapture capture;
	EXPECT_FALSE(echo->is_action_pressed("jumb", true));
	EXPECT_EQ(echo->get_action_strength("nothing"), 0.0f);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].message, "The InputMap action \"jumb\" doesn't exist. Did you mean \"jump\"?");
}

struct TextCase {
	const char *name;
	Ref<InputEvent> event;
	const char *as_text;
	const char *to_string;
};

TEST_F(InputEventTest, TextForms) {
	Ref<InputEventKey> unset;
	unset.instantiate();
	Ref<InputEventKey> unset_ctrl;
	unset_ctrl.instantiate();
	unset_ctrl->set_ctrl_pressed(true);
	Ref<InputEventKey> ctrl_a = key(KEY_MASK_CTRL | KEY_A);
	Ref<InputEventKey> phys_f1 = physical(KEY_F1, KEY_LOCATION_LEFT, false);
	Ref<InputEventKey> label_only = labelled(KEY_Q, KEY_NONE, false);
	Ref<InputEventKey> unicode_only;
	unicode_only.instantiate();
	unicode_only->set_unicode(233);
	Ref<InputEventKey> mods;
	mods.instantiate();
	mods->set_keycode(KEY_S);
	mods->set_meta_pressed(true);
	mods->set_alt_pressed(true);
	mods->set_shift_pressed(true);
	mods->set_ctrl_pressed(true);
	mods->set_echo(true);
	mods->set_location(KEY_LOCATION_RIGHT);

	Ref<InputEventMouseButton> left_double;
	left_double.instantiate();
	left_double->set_button_index(MOUSE_BUTTON_LEFT);
	left_double->set_double_click(true);
	left_double->set_ctrl_pressed(true);
	left_double->set_pressed(true);
	left_double->set_position(Vector2(5, 7));
	left_double->set_button_mask(MOUSE_BUTTON_MASK_LEFT);
	Ref<InputEventMouseButton> button_zero;
	button_zero.instantiate();
	Ref<InputEventMouseButton> button_twelve;
	button_twelve.instantiate();
	button_twelve->set_button_index((MouseButton)12);
	button_twelve->set_pressed(true);
	button_twelve->set_canceled(true);

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(Vector2(10, 20));
	mm->set_relative(Vector2(1.5, -2));
	mm->set_button_mask(MOUSE_BUTTON_MASK_MIDDLE | MOUSE_BUTTON_MASK_LEFT | MOUSE_BUTTON_MASK_MB_XBUTTON2);
	mm->set_pressure(0.25f);

	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_index(2);
	touch->set_pressed(true);
	touch->set_canceled(true);
	touch->set_position(Vector2(3, 4));
	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_index(1);
	drag->set_position(Vector2(1, 2));
	drag->set_velocity(Vector2(-3, 0.5));
	Ref<InputEventMagnifyGesture> magnify;
	magnify.instantiate();
	magnify->set_factor(1.5f);
	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	pan->set_delta(Vector2(0, -4));

	Ref<InputEventJoypadButton> pressure_button = button(JOY_BUTTON_X, true);
	pressure_button->set_pressure(0.5f);

	Ref<InputEventMIDI> note;
	note.instantiate();
	note->set_channel(3);
	note->set_message(MIDI_MESSAGE_NOTE_ON);
	note->set_pitch(60);
	note->set_velocity(100);
	Ref<InputEventMIDI> clock;
	clock.instantiate();
	clock->set_message(MIDI_MESSAGE_TIMING_CLOCK);
	clock->set_instrument(4);
	Ref<InputEventMIDI> bend;
	bend.instantiate();
	bend->set_message(MIDI_MESSAGE_PITCH_BEND);
	bend->set_pitch(8192);
	bend->set_channel(1);

	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action("fire");
	action->set_pressed(true);

	const TextCase cases[] = {
		{ "unset key", unset, "(Unset)", "InputEventKey: keycode=(Unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false" },
		{ "unset key with control", unset_ctrl, "Ctrl+(Unset)", nullptr },
		{ "logical key", ctrl_a, "Ctrl+A", "InputEventKey: keycode=65 (A), mods=Ctrl, physical=false, location=unspecified, pressed=true, echo=false" },
		{ "physical key", phys_f1, "F1 (Physical)", "InputEventKey: keycode=4194332 (F1), mods=none, physical=true, location=left, pressed=false, echo=false" },
		{ "label only", label_only, "Q (Unicode)", "InputEventKey: keycode=(Unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false" },
		{ "unicode only", unicode_only, "(Unset)", "InputEventKey: keycode=U+e9 (\xc3\xa9), mods=none, physical=false, location=unspecified, pressed=false, echo=false" },
		{ "modifier order", mods, "Ctrl+Shift+Alt+Windows+S", "InputEventKey: keycode=83 (S), mods=Ctrl+Shift+Alt+Windows, physical=false, location=right, pressed=false, echo=true" },
		{ "double click", left_double, "Ctrl+Left Mouse Button (Double Click)", "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=Ctrl, pressed=true, canceled=false, position=((5.0, 7.0)), button_mask=1, double_click=true" },
		{ "button zero", button_zero, "Button #0", "InputEventMouseButton: button_index=0, mods=none, pressed=false, canceled=false, position=((0.0, 0.0)), button_mask=0, double_click=false" },
		{ "button twelve canceled", button_twelve, "Button #12", "InputEventMouseButton: button_index=12, mods=none, pressed=false, canceled=true, position=((0.0, 0.0)), button_mask=0, double_click=false" },
		{ "mouse motion", mm, "Mouse motion at position ((10.0, 20.0)) with velocity ((0.0, 0.0))", "InputEventMouseMotion: button_mask=261 (Left Mouse Button) (Middle Mouse Button) (Mouse Thumb Button 2), position=((10.0, 20.0)), relative=((1.5, -2.0)), velocity=((0.0, 0.0)), pressure=0.25, tilt=((0.0, 0.0)), pen_inverted=(false)" },
		{ "canceled touch", touch, "Screen canceled at ((3.0, 4.0)) with 2 touch points", "InputEventScreenTouch: index=2, pressed=true, canceled=true, position=((3.0, 4.0)), double_tap=false" },
		{ "drag", drag, "Screen dragged with 1 touch points at position ((1.0, 2.0)) with velocity of ((-3.0, 0.5))", "InputEventScreenDrag: index=1, position=((1.0, 2.0)), relative=((0.0, 0.0)), velocity=((-3.0, 0.5)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(false)" },
		{ "magnify", magnify, "Magnify Gesture at ((0.0, 0.0)) with factor 1.5", "InputEventMagnifyGesture: factor=1.50, position=((0.0, 0.0))" },
		{ "pan", pan, "Pan Gesture at ((0.0, 0.0)) with delta ((0.0, -4.0))", "InputEventPanGesture: delta=((0.0, -4.0)), position=((0.0, 0.0))" },
		{ "joypad button 0", button(JOY_BUTTON_A, false), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)", "InputEventJoypadButton: button_index=0, pressed=false, pressure=0.00" },
		{ "joypad button with pressure", pressure_button, "Joypad Button 2 (Left Action, Sony Square, Xbox X, Nintendo Y), Pressure: 0.5", "InputEventJoypadButton: button_index=2, pressed=true, pressure=0.50" },
		{ "joypad button 21", button((JoyButton)21, false), "Joypad Button 21", nullptr },
		{ "joypad axis 4", motion(JOY_AXIS_TRIGGER_LEFT, 0.5f), "Joypad Motion on Axis 4 (Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT) with Value 0.50", "InputEventJoypadMotion: axis=4, axis_value=0.50" },
		{ "joypad axis -1", motion(JOY_AXIS_INVALID, -1.0f), "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value -1.00", nullptr },
		{ "joypad axis 10", motion(JOY_AXIS_MAX, 0.0f), "Joypad Motion on Axis 10 (Unknown Joypad Axis) with Value 0.00", nullptr },
		{ "note on", note, "MIDI Input on Channel=3 Message=9", "InputEventMIDI: Note On: channel=3, pitch=60, velocity=100" },
		{ "pitch bend", bend, nullptr, "InputEventMIDI: Pitch Bend: channel=1, pitch=8192" },
		{ "timing clock", clock, "MIDI Input on Channel=0 Message=248", "InputEventMIDI: channel=0, message=248, pitch=0, velocity=0, pressure=0, controller_number=0, controller_value=0, instrument=4" },
		{ "action without map", action, "", "InputEventAction: action=\"fire\", pressed=true" },
	};
	for (const TextCase &c : cases) {
		SCOPED_TRACE(c.name);
		if (c.as_text) {
			EXPECT_EQ(S(c.event->as_text()), c.as_text);
		}
		if (c.to_string) {
			EXPECT_EQ(S(c.event->to_string()), c.to_string);
		}
	}

	EXPECT_EQ(S(ctrl_a->as_text_keycode()), "Ctrl+A");
	EXPECT_EQ(S(ctrl_a->as_text_physical_keycode()), "Ctrl+(Unset)");
	EXPECT_EQ(S(label_only->as_text_key_label()), "Q");
	EXPECT_EQ(S(mods->as_text_location()), "right");
	EXPECT_EQ(S(unset->as_text_location()), "");
}

TEST_F(InputEventTest, ActionTextFollowsTheMap) {
	InputMap map;
	map.add_action("fire");
	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action("fire");
	EXPECT_EQ(S(action->as_text()), "");
	map.action_add_event("fire", key(KEY_MASK_CTRL | KEY_F));
	map.action_add_event("fire", button(JOY_BUTTON_A, false));
	EXPECT_EQ(S(action->as_text()), "Ctrl+F");
	action->set_action("unknown");
	ErrorCapture capture;
	EXPECT_EQ(S(action->as_text()), "");
	EXPECT_TRUE(capture.empty());
}

TEST_F(InputEventTest, MouseMotionAccumulation) {
	auto make = [](uint64_t p_mask, int p_device) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_button_mask(p_mask);
		mm->set_device(p_device);
		mm->set_relative(Vector2(1, 2));
		mm->set_screen_relative(Vector2(3, 4));
		mm->set_tilt(Vector2(0.5, 0.5));
		return mm;
	};

	Ref<InputEventMouseMotion> first = make(1, 0);
	Ref<InputEventMouseMotion> second = make(1, 7);
	second->set_position(Vector2(9, 9));
	second->set_global_position(Vector2(8, 8));
	second->set_velocity(Vector2(100, 0));
	second->set_tilt(Vector2(1, 1));
	EXPECT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(2, 4));
	EXPECT_EQ(first->get_screen_relative(), Vector2(6, 8));
	EXPECT_EQ(first->get_position(), Vector2(9, 9));
	EXPECT_EQ(first->get_global_position(), Vector2(8, 8));
	EXPECT_EQ(first->get_velocity(), Vector2(100, 0));
	EXPECT_EQ(first->get_tilt(), Vector2(0.5, 0.5));
	EXPECT_EQ(first->get_device(), 0);

	const char *const differences[] = { "mask", "shift", "ctrl", "alt", "meta", "window" };
	for (const char *d : differences) {
		SCOPED_TRACE(d);
		Ref<InputEventMouseMotion> a = make(1, 0);
		Ref<InputEventMouseMotion> b = make(1, 0);
		const String what = d;
		if (what == "mask") {
			b->set_button_mask(2);
		} else if (what == "shift") {
			b->set_shift_pressed(true);
		} else if (what == "ctrl") {
			b->set_ctrl_pressed(true);
		} else if (what == "alt") {
			b->set_alt_pressed(true);
		} else if (what == "meta") {
			b->set_meta_pressed(true);
		} else {
			b->set_window_id(3);
		}
		EXPECT_FALSE(a->accumulate(b));
		EXPECT_EQ(a->get_relative(), Vector2(1, 2));
	}

	EXPECT_FALSE(first->accumulate(Ref<InputEvent>()));
	EXPECT_FALSE(first->accumulate(key(KEY_A)));

	Ref<InputEventScreenDrag> d1;
	d1.instantiate();
	d1->set_relative(Vector2(1, 1));
	Ref<InputEventScreenDrag> d2;
	d2.instantiate();
	d2->set_relative(Vector2(2, 2));
	d2->set_device(4);
	EXPECT_TRUE(d1->accumulate(d2));
	EXPECT_EQ(d1->get_relative(), Vector2(3, 3));
	d2->set_index(1);
	EXPECT_FALSE(d1->accumulate(d2));
	EXPECT_FALSE(key(KEY_A)->accumulate(key(KEY_A)));
}

TEST_F(InputEventTest, TransformMakesNewPositionalEvents) {
	Transform2D xform;
	xform.columns[0] = Vector2(2, 0);
	xform.columns[1] = Vector2(0, 3);
	xform.columns[2] = Vector2(10, 20);

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_device(3);
	mm->set_window_id(9);
	mm->set_position(Vector2(1, 1));
	mm->set_global_position(Vector2(5, 5));
	mm->set_relative(Vector2(1, 1));
	mm->set_screen_relative(Vector2(1, 1));
	mm->set_velocity(Vector2(4, 4));
	mm->set_shift_pressed(true);
	mm->set_button_mask(4);
	mm->set_meta("tag", 42);
	Ref<InputEventMouseMotion> out = mm->xformed_by(xform, Vector2(1, 0));
	ASSERT_TRUE(out.is_valid());
	EXPECT_NE(out.ptr(), mm.ptr());
	EXPECT_EQ(out->get_position(), Vector2(14, 23));
	EXPECT_EQ(out->get_global_position(), Vector2(5, 5));
	EXPECT_EQ(out->get_relative(), Vector2(2, 3));
	EXPECT_EQ(out->get_screen_relative(), Vector2(1, 1));
	EXPECT_EQ(out->get_velocity(), Vector2(8, 12));
	EXPECT_EQ(out->get_device(), 3);
	EXPECT_EQ(out->get_window_id(), 9);
	EXPECT_TRUE(out->is_shift_pressed());
	EXPECT_EQ(out->get_button_mask(), 4u);
	EXPECT_EQ((int)out->get_meta("tag"), 42);
	EXPECT_EQ(mm->get_position(), Vector2(1, 1));

	Ref<InputEventPanGesture> pan;
	pan.instantiate();
	pan->set_delta(Vector2(1, 1));
	Ref<InputEventPanGesture> pan_out = pan->xformed_by(xform);
	EXPECT_EQ(pan_out->get_delta(), Vector2(1, 1));
	EXPECT_EQ(pan_out->get_position(), Vector2(10, 20));

	Ref<InputEventMouseButton> remapped;
	remapped.instantiate();
	remapped->set_command_or_control_autoremap(true);
	Ref<InputEventMouseButton> mb_out = remapped->xformed_by(xform);
	EXPECT_TRUE(mb_out->is_ctrl_pressed());
	EXPECT_FALSE(mb_out->is_command_or_control_autoremap());

	Ref<InputEventMIDI> midi;
	midi.instantiate();
	Ref<InputEventAction> action;
	action.instantiate();
	Ref<InputEventShortcut> shortcut;
	shortcut.instantiate();
	const Ref<InputEvent> same[] = { key(KEY_A), button(JOY_BUTTON_A, true), motion(JOY_AXIS_LEFT_X, 1), midi, action, shortcut };
	for (const Ref<InputEvent> &e : same) {
		EXPECT_EQ(e->xformed_by(xform).ptr(), e.ptr());
	}
}

TEST_F(InputEventTest, MouseButtonToMask) {
	EXPECT_EQ(mouse_button_to_mask(MOUSE_BUTTON_LEFT), MOUSE_BUTTON_MASK_LEFT);
	EXPECT_EQ(mouse_button_to_mask(MOUSE_BUTTON_XBUTTON2), MOUSE_BUTTON_MASK_MB_XBUTTON2);
	EXPECT_EQ((uint32_t)mouse_button_to_mask((MouseButton)32), 0x80000000u);
	// Indices without a bit (scripts may set any) give the empty mask instead of a bad shift.
	EXPECT_EQ(mouse_button_to_mask((MouseButton)33), MOUSE_BUTTON_MASK_NONE);
	EXPECT_EQ(mouse_button_to_mask((MouseButton)-4), MOUSE_BUTTON_MASK_NONE);
	ErrorCapture capture;
	EXPECT_EQ(mouse_button_to_mask(MOUSE_BUTTON_NONE), MOUSE_BUTTON_MASK_NONE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
}

TEST_F(InputEventTest, SettersNotifyOnlyWhereTheyShould) {
	Ref<InputEventKey> k;
	k.instantiate();
	ChangeCounter::watch(k.ptr());
	k->set_keycode(KEY_A);
	k->set_physical_keycode(KEY_A);
	k->set_key_label(KEY_A);
	k->set_unicode('a');
	k->set_location(KEY_LOCATION_LEFT);
	k->set_echo(true);
	k->set_pressed(true);
	k->set_device(2);
	k->set_window_id(1);
	EXPECT_EQ(ChangeCounter::count, 9);

	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	ChangeCounter::watch(mb.ptr());
	mb->set_pressed(true);
	mb->set_position(Vector2(1, 1));
	mb->set_factor(2);
	mb->set_double_click(true);
	EXPECT_EQ(ChangeCounter::count, 0);
	mb->set_button_index(MOUSE_BUTTON_LEFT);
	mb->set_button_mask(1);
	EXPECT_EQ(ChangeCounter::count, 2);
}

} // namespace
