#include "core/input/shortcut.h"

#include "test_error_capture.h"
#include "tests/core/input/input_test_common.h"

#include <gtest/gtest.h>

using namespace input_test;

namespace {

class ShortcutTest : public ::testing::Test {
protected:
	FeatureOS *os = nullptr;

	void SetUp() override {
		os = new FeatureOS;
		register_input_classes();
	}
	void TearDown() override { delete os; }

	static Ref<Shortcut> make(const Array &p_events) {
		Ref<Shortcut> sc;
		sc.instantiate();
		sc->set_events(p_events);
		return sc;
	}

	static Ref<InputEventShortcut> carrying(const Ref<Shortcut> &p_shortcut) {
		Ref<InputEventShortcut> ev;
		ev.instantiate();
		ev->set_shortcut(p_shortcut);
		return ev;
	}
};

TEST_F(ShortcutTest, FirstValidEventGivesTextAndMatches) {
	Array events;
	events.push_back(Variant());
	events.push_back(key(KEY_MASK_CTRL | KEY_S));
	Ref<Shortcut> sc = make(events);
	EXPECT_TRUE(sc->has_valid_event());
	EXPECT_EQ(S(sc->get_as_text()), "Ctrl+S");
	// Matching is exact: extra modifiers do not match.
	EXPECT_TRUE(sc->matches_event(key(KEY_MASK_CTRL | KEY_S)));
	EXPECT_FALSE(sc->matches_event(key(KEY_MASK_CTRL | KEY_MASK_SHIFT | KEY_S)));
	EXPECT_FALSE(sc->matches_event(key(KEY_S)));
	EXPECT_FALSE(sc->matches_event(Ref<InputEvent>()));

	// The array is shared: appending to it changes what matches at once.
	Array shared = sc->get_events();
	shared.push_back(button(JOY_BUTTON_START, false));
	EXPECT_TRUE(sc->matches_event(button(JOY_BUTTON_START, true)));
}

TEST_F(ShortcutTest, EmptyShortcut) {
	Ref<Shortcut> sc;
	sc.instantiate();
	EXPECT_FALSE(sc->has_valid_event());
	EXPECT_EQ(S(sc->get_as_text()), "None");

	Ref<Shortcut> other;
	other.instantiate();
	EXPECT_FALSE(sc->matches_event(carrying(other)));
	EXPECT_TRUE(sc->matches_event(carrying(sc)));
	EXPECT_FALSE(sc->matches_event(key(KEY_A)));
}

TEST_F(ShortcutTest, ShortcutEventsAreRefused) {
	Array first;
	first.push_back(key(KEY_A));
	Ref<Shortcut> sc = make(first);
	ChangeCounter::watch(sc.ptr());

	Array bad;
	bad.push_back(key(KEY_B));
	bad.push_back(carrying(sc));
	ErrorCapture capture;
	sc->set_events(bad);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ies.is_valid()\" is true.");
	EXPECT_EQ(capture.last().message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	EXPECT_EQ(ChangeCounter::count, 0);
	EXPECT_TRUE(sc->matches_event(key(KEY_A)));
	EXPECT_FALSE(sc->matches_event(key(KEY_B)));

	Array good;
	good.push_back(key(KEY_B));
	sc->set_events(good);
	EXPECT_EQ(ChangeCounter::count, 1);
	EXPECT_TRUE(sc->matches_event(key(KEY_B)));
}

TEST_F(ShortcutTest, EventListAndArrayComparison) {
	Ref<Shortcut> sc;
	sc.instantiate();
	List<Ref<InputEvent>> list;
	list.push_back(key(KEY_X));
	list.push_back(key(KEY_Y));
	sc->set_events_from_list(list);
	EXPECT_EQ(sc->get_events().size(), 2);
	EXPECT_EQ(S(sc->get_as_text()), "X");

	Array a;
	a.push_back(key(KEY_MASK_ALT | KEY_X));
	a.push_back(button(JOY_BUTTON_A, false));
	Array same;
	same.push_back(key(KEY_MASK_ALT | KEY_X, false));
	same.push_back(button(JOY_BUTTON_A, true));
	Array other_mods;
	other_mods.push_back(key(KEY_X));
	other_mods.push_back(button(JOY_BUTTON_A, true));
	Array shorter;
	shorter.push_back(key(KEY_MASK_ALT | KEY_X));
	Array with_value;
	with_value.push_back(7);
	with_value.push_back(button(JOY_BUTTON_A, true));

	EXPECT_TRUE(Shortcut::event_arrays_match(a, same));
	EXPECT_FALSE(Shortcut::event_arrays_match(a, other_mods));
	EXPECT_FALSE(Shortcut::event_arrays_match(a, shorter));
	EXPECT_FALSE(Shortcut::event_arrays_match(with_value, same));
	EXPECT_TRUE(Shortcut::event_arrays_match(Array(), Array()));
}

TEST_F(ShortcutTest, ShortcutEventText) {
	Array events;
	events.push_back(key(KEY_MASK_CTRL | KEY_S));
	Ref<Shortcut> sc = make(events);
	Ref<InputEventShortcut> ev = carrying(sc);
	EXPECT_TRUE(ev->is_pressed());
	EXPECT_EQ(S(ev->as_text()), "Input Event with Shortcut=Ctrl+S");
	EXPECT_EQ(S(ev->to_string()), "InputEventShortcut: shortcut=Ctrl+S");
	EXPECT_FALSE(ev->match_for_action(ev, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(ev->is_match(ev));

	Ref<InputEventShortcut> empty;
	empty.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(S(empty->as_text()), "None");
	EXPECT_EQ(S(empty->to_string()), "None");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
}

} // namespace
