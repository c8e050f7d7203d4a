#include "test_script_language_common.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PlaceholderTest : public ::testing::Test {
protected:
	TLang lang;
	Ref<TScript> script;
	Object *owner = nullptr;
	PlaceHolderScriptInstance *ph = nullptr;

	void SetUp() override {
		register_script_test_classes();
		script.instantiate();
		script->language = &lang;
		script->defaults["hp"] = 10;
		script->defaults["name"] = "hero";
		script->methods["attack"] = 1;
		script->constants["MAX"] = 99;
		owner = memnew(Object);
		ph = script->placeholder_instance_create(owner);
		List<PropertyInfo> props;
		props.push_back(PropertyInfo(Variant::NIL, "Stats", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_GROUP));
		props.push_back(PropertyInfo(Variant::INT, "hp", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		props.push_back(PropertyInfo(Variant::STRING, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
		HashMap<StringName, Variant> values;
		ph->update(props, values);
	}
	void TearDown() override {
		if (ph) {
			memdelete(ph);
		}
		memdelete(owner);
	}

	std::vector<std::string> stored_names() const {
		List<Pair<StringName, Variant>> state;
		ph->get_property_state(state);
		std::vector<std::string> out;
		for (const auto &p : state) {
			out.push_back(S(p.first));
		}
		return out;
	}
};

TEST_F(PlaceholderTest, SetKeepsOnlyValuesThatDifferFromTheDefaults) {
	Variant v;
	EXPECT_TRUE(ph->set("hp", 25));
	EXPECT_TRUE(ph->get("hp", v));
	EXPECT_EQ(v, Variant(25));

	// Back to the default: the stored value goes, the default still answers.
	EXPECT_TRUE(ph->set("hp", 10));
	EXPECT_TRUE(ph->get("hp", v));
	EXPECT_EQ(v, Variant(10));
	bool valid = true;
	EXPECT_EQ(ph->get_property_type("hp", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	// A property without a default is not the script's: nothing stored.
	EXPECT_FALSE(ph->set("unknown", 1));
	EXPECT_FALSE(ph->get("unknown", v));

	// Constants answer reads too.
	EXPECT_TRUE(ph->get("MAX", v));
	EXPECT_EQ(v, Variant(99));
	EXPECT_EQ(ph->get_property_type("MAX", &valid), Variant::INT);
	EXPECT_TRUE(valid);

	// Only storage properties the placeholder can read make up the state.
	EXPECT_EQ(stored_names(), std::vector<std::string>({ "hp" }));
}

TEST_F(PlaceholderTest, UpdateRefreshesRetypedAndDropsVanishedOrDefaultValues) {
	ASSERT_TRUE(ph->set("hp", 25));
	ASSERT_TRUE(ph->set("name", "villain"));

	// "hp" became a String; "name" vanished from the list.
	List<PropertyInfo> props;
	props.push_back(PropertyInfo(Variant::STRING, "hp"));
	HashMap<StringName, Variant> given;
	given["hp"] = "twenty";
	ph->update(props, given);
	Variant v;
	ASSERT_TRUE(ph->get("hp", v));
	EXPECT_EQ(v, Variant("twenty"));
	List<PropertyInfo> listed;
	ph->get_property_list(&listed);
	ASSERT_EQ(listed.size(), 1);
	EXPECT_EQ(S(listed.front()->get().name), "hp");
	// "name" now reads its default again: the stored value was dropped.
	ASSERT_TRUE(ph->get("name", v));
	EXPECT_EQ(v, Variant("hero"));

	// A stored value equal to a new default is dropped; NaN counts as equal to NaN.
	script->defaults["hp"] = "twenty";
	script->defaults["ratio"] = NAN;
	props.push_back(PropertyInfo(Variant::FLOAT, "ratio"));
	given.clear();
	given["ratio"] = NAN;
	ph->update(props, given);
	bool valid = true;
	ph->get_property_type("hp", &valid);
	EXPECT_FALSE(valid);
	ph->get_property_type("ratio", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, CallsFailAndMethodsComeFromTheScriptChain) {
	Callable::CallError ce;
	EXPECT_EQ(ph->callp("attack", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(ph->call_const("attack", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	Ref<TScript> base;
	base.instantiate();
	base->methods["from_base"] = 0;
	script->base = base;
	EXPECT_TRUE(ph->has_method("attack"));
	EXPECT_TRUE(ph->has_method("from_base"));
	EXPECT_FALSE(ph->has_method("nothing"));
	bool valid = true;
	EXPECT_EQ(ph->get_method_argument_count("attack", &valid), 0);
	EXPECT_FALSE(valid);
	List<MethodInfo> methods;
	ph->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 1);
	script->base = Ref<Script>();

	EXPECT_TRUE(ph->is_placeholder());
	EXPECT_EQ(ph->get_owner(), owner);
	EXPECT_EQ(ph->get_language(), &lang);
	EXPECT_EQ(ph->get_script(), Ref<Script>(script));
	EXPECT_EQ(ph->get_rpc_config(), Variant());
	EXPECT_FALSE(ph->property_can_revert("hp"));
}

TEST_F(PlaceholderTest, FallbackModeKeepsEverythingGiven) {
	script->fallback = true;
	bool valid = true;
	ph->property_set_fallback("hp_extra", 5, &valid);
	EXPECT_FALSE(valid);
	List<PropertyInfo> listed;
	ph->get_property_list(&listed);
	const PropertyInfo &added = listed.back()->get();
	EXPECT_EQ(S(added.name), "hp_extra");
	EXPECT_EQ(added.type, Variant::INT);
	EXPECT_EQ(added.usage, 4098u);
	EXPECT_EQ(added.hint, PROPERTY_HINT_NONE);

	Variant v;
	EXPECT_TRUE(ph->get("hp_extra", v));
	EXPECT_EQ(v, Variant(5));
	EXPECT_EQ(ph->property_get_fallback("hp_extra", &valid), Variant(5));
	EXPECT_TRUE(valid);

	ph->property_set_fallback("hp_extra", 6, nullptr);
	List<PropertyInfo> again;
	ph->get_property_list(&again);
	EXPECT_EQ(again.size(), listed.size());

	// In fallback mode the script is not consulted: no defaults, no methods, no plain sets.
	EXPECT_FALSE(ph->get("name", v));
	EXPECT_FALSE(ph->set("hp", 3));
	EXPECT_FALSE(ph->has_method("attack"));
	List<MethodInfo> methods;
	ph->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
	EXPECT_EQ(ph->property_get_fallback("nothing", &valid), Variant());
	EXPECT_FALSE(valid);

	script->fallback = false;
	EXPECT_EQ(ph->property_get_fallback("hp_extra", &valid), Variant());
	EXPECT_FALSE(valid);
}

TEST_F(PlaceholderTest, DestructionTellsTheScriptAndOwnerSeesTheInstance) {
	PlaceHolderScriptInstance *gone = ph;
	memdelete(ph);
	ph = nullptr;
	ASSERT_EQ(script->erased.size(), 1u);
	EXPECT_EQ(script->erased[0], gone);

	// Attached to an object, the placeholder answers the object's property reads and
	// is deleted with it.
	Object *o = memnew(Object);
	PlaceHolderScriptInstance *attached = script->placeholder_instance_create(o);
	o->set_script_and_instance(script, attached);
	ASSERT_EQ(o->get_script_instance(), attached);
	EXPECT_EQ(o->get("hp"), Variant(10));
	bool valid = false;
	o->set("hp", 12, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(o->get("hp"), Variant(12));
	Callable::CallError ce;
	o->callp("attack", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	memdelete(o);
	EXPECT_EQ(script->erased.size(), 2u);
}

} // namespace
