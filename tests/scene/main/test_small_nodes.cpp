#include "scene_test_common.h"

#include "scene/array_property_list.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/status_indicator.h"
#include "scene/main/timer.h"
#include "scene/property_utils.h"
#include "test_error_capture.h"

TEST_F(SceneTest, TimerCountsPeriodsAndCarriesOvershoot) {
	Timer *t = memnew(Timer);
	root()->add_child(t);
	Hook fired;
	t->connect("timeout", callable_mp(&fired, &Hook::run));
	t->start();
	tree->process(0.5);
	tree->process(0.5);
	EXPECT_EQ(fired.count, 0); // Exactly zero left does not fire.
	tree->process(0.5);
	EXPECT_EQ(fired.count, 1);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.5);

	t->set_paused(true);
	tree->process(0.4);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.5);
	t->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	EXPECT_FALSE(t->is_physics_processing_internal());
	t->set_paused(false);
	EXPECT_TRUE(t->is_physics_processing_internal());
	tree->process(0.4);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.5);
	tree->physics_process(0.4);
	EXPECT_NEAR(t->get_time_left(), 0.1, 1e-9);

	ErrorCapture capture;
	t->set_wait_time(0);
	EXPECT_TRUE(capture.has("Time should be greater than zero."));
	EXPECT_DOUBLE_EQ(t->get_wait_time(), 1.0);
	t->start(2.5);
	EXPECT_DOUBLE_EQ(t->get_wait_time(), 2.5);
	t->start(-3);
	EXPECT_DOUBLE_EQ(t->get_wait_time(), 2.5);

	t->set_one_shot(true);
	t->start(0.1);
	tree->physics_process(0.2);
	EXPECT_EQ(fired.count, 2);
	EXPECT_TRUE(t->is_stopped());
	tree->physics_process(0.2);
	EXPECT_EQ(fired.count, 2);

	Timer *outside = memnew(Timer);
	outside->start();
	EXPECT_TRUE(capture.has("Unable to start the timer"));
	outside->set_autostart(true);
	root()->add_child(outside);
	EXPECT_FALSE(outside->is_stopped());
	EXPECT_FALSE(outside->has_autostart());

	outside->set_wait_time(0.04999);
	EXPECT_EQ(outside->get_configuration_warnings().size(), 0);
	outside->set_wait_time(0.0499);
	EXPECT_EQ(outside->get_configuration_warnings().size(), 1);
}

TEST_F(SceneTest, ResourcePreloaderNamesAndSavedForm) {
	ResourcePreloader *rp = memnew(ResourcePreloader);
	Ref<Resource> r1 = memnew(Resource);
	Ref<Resource> r2 = memnew(Resource);
	Ref<Resource> r3 = memnew(Resource);
	rp->add_resource("a", r1);
	rp->add_resource("a", r2);
	rp->add_resource("a", r3);
	EXPECT_EQ(rp->get_resource("a 2"), r2);
	EXPECT_EQ(rp->get_resource("a 3"), r3);

	rp->remove_resource("a 3");
	rp->rename_resource("a 2", "a"); // Taken: the first free numbered name is the one released.
	EXPECT_EQ(rp->get_resource("a 2"), r2);

	ResourcePreloader *order = memnew(ResourcePreloader);
	order->add_resource("b", r1);
	order->add_resource("a", r2);
	const Array saved = order->call("_get_resources");
	EXPECT_EQ(PackedStringArray(saved[0])[0], "a");
	EXPECT_EQ(PackedStringArray(order->call("get_resource_list"))[0], "b");

	ErrorCapture capture;
	Array bad;
	bad.push_back(1);
	bad.push_back(2);
	bad.push_back(3);
	order->call("_set_resources", bad);
	EXPECT_FALSE(order->has_resource("a"));
	EXPECT_TRUE(rp->get_resource("missing").is_null());
	EXPECT_TRUE(capture.has("!resources.has(p_name)"));
	memdelete(order);
	memdelete(rp);
}

namespace {

class ListOwner : public Object {
	ZVCLASS(ListOwner, Object);

public:
	Vector<String> texts;
	int get_item_count() const { return texts.size(); }
	void set_item_text(int p_index, String p_text) { texts.edit[p_index] = p_text; }
	String get_item_text(int p_index) const { return texts[p_index]; }
};

} // namespace

TEST(ArrayPropertyListTest, ParsesReadsWritesAndLists) {
	ArrayPropertyList base;
	base.assign_prefix("item_");
	base.set_count_getter(&ListOwner::get_item_count);
	base.add_property(PropertyInfo(Variant::STRING, "text"), String(), &ListOwner::set_item_text, &ListOwner::get_item_text);
	ListOwner owner;
	owner.texts.push_back("x");
	owner.texts.push_back("");
	owner.texts.push_back("z");
	ArrayPropertyList list;
	list.init_for_object(&base, &owner);

	struct Case {
		const char *name;
		bool found;
	};
	const Case cases[] = {
		{ "item_2/text", true },
		{ "item_+1/text", true },
		{ "item_3/text", false },
		{ "item_x/text", false },
		{ "item_/text", false },
		{ "items_1/text", false },
		{ "item_1", false },
	};
	for (const Case &c : cases) {
		Variant v;
		EXPECT_EQ(list.fetch_value(c.name, v), c.found) << c.name;
	}
	EXPECT_TRUE(list.owns_property("item_-1/text"));
	EXPECT_TRUE(list.owns_property("item_99/text"));

	EXPECT_TRUE(list.apply_value("item_1/text", "y"));
	Variant v;
	EXPECT_TRUE(list.fetch_value("item_1/text", v));
	EXPECT_EQ(v, Variant("y"));

	owner.texts.edit[1] = "";
	List<PropertyInfo> props;
	list.append_properties(&props);
	ASSERT_EQ(props.size(), 3);
	EXPECT_EQ(props.front()->get().name, "item_0/text");
	EXPECT_TRUE(props.front()->get().usage & PROPERTY_USAGE_STORAGE);
	EXPECT_FALSE(props.front()->next()->get().usage & PROPERTY_USAGE_STORAGE); // Default value: not saved.

	ArrayPropertyList nested;
	nested.assign_prefix("popup/item_");
	nested.set_count_getter(&ListOwner::get_item_count);
	nested.add_property(PropertyInfo(Variant::OBJECT, "icon"), Variant());
	nested.init_for_object(&nested, &owner);
	int index = -1;
	EXPECT_TRUE(nested.owns_property("popup/item_0/icon", &index));
	EXPECT_EQ(index, 0);
	ArrayPropertyList::register_base(&base);
	ArrayPropertyList::register_base(&nested);
	ArrayPropertyList::release_bases();
}

TEST_F(SceneTest, InstancePlaceholderKeepsAndAppliesValues) {
	InstancePlaceholder *ph = memnew(InstancePlaceholder);
	ph->set_name("Slot");
	// Names the placeholder itself does not have arrive through its stored values.
	ph->set("wait_time", 1.5);
	ph->set("wait_time", 2.5);
	ph->set("one_shot", "not a bool");
	EXPECT_EQ(ph->get("wait_time"), Variant(1.5));
	Dictionary values = ph->get_stored_values(true);
	EXPECT_EQ(values["wait_time"], Variant(2.5));
	EXPECT_EQ(PackedStringArray(values[".order"]).size(), 3);

	Timer *instance = memnew(Timer);
	ErrorCapture capture;
	EXPECT_EQ(ph->create_instance_from(instance, false), nullptr);
	EXPECT_TRUE(capture.has("!is_inside_tree()"));

	Node *before = memnew(Node);
	root()->add_child(before);
	root()->add_child(ph);
	root()->move_child(ph, 0);
	Node *made = ph->create_instance_from(instance, false);
	ASSERT_EQ(made, instance);
	EXPECT_EQ(instance->get_index(), 0);
	EXPECT_DOUBLE_EQ(instance->get_wait_time(), 2.5);
	EXPECT_TRUE(String(instance->get_name()).begins_with("@Timer@")); // The placeholder keeps its name.
	EXPECT_TRUE(capture.has("Property 'one_shot' with type 'bool' could not be set when creating instance of 'Slot'."));

	Node *copy = ph->duplicate();
	ASSERT_TRUE(Object::cast_to<InstancePlaceholder>(copy));
	memdelete(copy);
}

TEST_F(SceneTest, MissingNodeRecordsWhileAsked) {
	MissingNode *mn = memnew(MissingNode);
	mn->set_recording_properties(true);
	mn->set("speed", 3);
	mn->set_recording_properties(false);
	mn->set("other", 4);
	EXPECT_EQ(mn->get("other"), Variant());
	mn->set("speed", 5);
	EXPECT_EQ(mn->get("speed"), Variant(5));
	mn->set_original_class("Gone");
	mn->set_original_scene("res://gone.tscn");
	const PackedStringArray warnings = mn->get_configuration_warnings();
	ASSERT_EQ(warnings.size(), 2);
	EXPECT_TRUE(warnings[0].contains("res://gone.tscn"));
	memdelete(mn);
}

TEST_F(SceneTest, PropertyDefaultsFromClassAndNames) {
	Node *n = memnew(Node);
	bool valid = false;
	bool is_class_default = false;
	EXPECT_EQ(PropertyUtils::get_property_default_value(n, "points/3", &valid), Variant());
	EXPECT_TRUE(valid);
	EXPECT_EQ(PropertyUtils::get_property_default_value(n, "points/x", &valid), Variant());
	EXPECT_FALSE(valid);
	PropertyUtils::get_property_default_value(n, "process_priority", &valid, nullptr, false, nullptr, &is_class_default);
	EXPECT_TRUE(is_class_default);

	ErrorCapture capture;
	n->set_meta("_custom_type_script", "uid://stale");
	EXPECT_EQ(PropertyUtils::get_property_default_value(n, "script", &valid).get_validated_object(), nullptr);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(n->has_meta("_custom_type_script"));
	EXPECT_TRUE(capture.has("Invalid custom type script UID: uid://stale. Removing."));
	memdelete(n);
}

TEST_F(SceneTest, StatusIndicatorKeepsSettingsWithoutATray) {
	StatusIndicator *si = memnew(StatusIndicator);
	si->set_tooltip("hello");
	si->set_visible(false);
	si->set_menu(NodePath("Menu"));
	root()->add_child(si);
	EXPECT_EQ(si->get_tooltip(), "hello");
	EXPECT_FALSE(si->is_visible());
	EXPECT_EQ(si->get_rect(), Rect2());
	Hook pressed;
	si->connect("pressed", callable_mp(&pressed, &Hook::run).unbind(2));
	si->on_indicator_pressed(1, Vector2i(3, 4));
	EXPECT_EQ(pressed.count, 1);
}
