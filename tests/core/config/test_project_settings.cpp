#include "core/config/project_settings.h"
#include "tests/core/input/input_test_common.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

const char *MISSING_COND = "Condition \"!props.has(p_name)\" is true.";

// A store with its defaults, and an OS whose features are "pc", the build tags
// ("release", "x86_64", ...) and the platform name "testos".
class ProjectSettingsTest : public ::testing::Test {
protected:
	TestOS *os = nullptr;
	ProjectSettings *ps = nullptr;

	void SetUp() override {
		os = new TestOS;
		ps = memnew(ProjectSettings);
	}
	void TearDown() override {
		memdelete(ps);
		EXPECT_EQ(ProjectSettings::get_singleton(), nullptr);
		delete os;
	}

	std::vector<PropertyInfo> property_list() const {
		List<PropertyInfo> list;
		ps->get_property_list(&list);
		std::vector<PropertyInfo> out;
		for (const PropertyInfo &pi : list) {
			out.push_back(pi);
		}
		return out;
	}
	const PropertyInfo *find_property(const std::vector<PropertyInfo> &p_list, const String &p_name) const {
		for (const PropertyInfo &pi : p_list) {
			if (pi.name == p_name) {
				return &pi;
			}
		}
		return nullptr;
	}
	int index_of(const std::vector<PropertyInfo> &p_list, const String &p_name) const {
		for (size_t i = 0; i < p_list.size(); i++) {
			if (p_list[i].name == p_name) {
				return (int)i;
			}
		}
		return -1;
	}
};

/* Writes, reads and the change counter */

TEST_F(ProjectSettingsTest, ChangeCountMovesOnlyWithWrites) {
	struct Step {
		const char *what;
		std::function<void(ProjectSettings *)> act;
		uint32_t delta;
	};
	const Step steps[] = {
		{ "new key", [](ProjectSettings *p) { p->set_setting("t/a", 1); }, 1 },
		{ "same key again", [](ProjectSettings *p) { p->set_setting("t/a", 2); }, 1 },
		{ "removal with nil", [](ProjectSettings *p) { p->set_setting("t/a", Variant()); }, 1 },
		{ "removal of a missing key", [](ProjectSettings *p) { p->set_setting("t/none", Variant()); }, 1 },
		{ "custom features", [](ProjectSettings *p) { p->set_setting("_custom_features", "x"); }, 1 },
		{ "clear", [](ProjectSettings *p) { p->set_setting("t/b", 1); p->clear("t/b"); }, 1 },
		{ "set_order", [](ProjectSettings *p) { p->set_order("application/config/name", 5); }, 0 },
		{ "set_initial_value", [](ProjectSettings *p) { p->set_initial_value("application/config/name", "x"); }, 0 },
		{ "flag setters", [](ProjectSettings *p) {
			 p->set_as_basic("application/config/name", false);
			 p->set_as_internal("application/config/name", true);
			 p->set_restart_if_changed("application/config/name", true);
			 p->set_ignore_value_in_docs("application/config/name", true);
		 },
				0 },
	};
	for (const Step &step : steps) {
		const uint32_t before = ps->get_change_count();
		step.act(ps);
		EXPECT_EQ(ps->get_change_count() - before, step.delta) << step.what;
	}
}

TEST_F(ProjectSettingsTest, StoreOfOneFileStartsAtChangeCountOneWithoutDefaults) {
	ProjectSettings *other = memnew(ProjectSettings(String("/no/such/project.zalvo")));
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
	EXPECT_EQ(other->get_change_count(), 1u);
	EXPECT_FALSE(other->has_setting("application/config/name"));
	EXPECT_FALSE(other->is_settings_loaded());
	EXPECT_EQ(other->get_resource_path(), "");
	memdelete(other);
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
}

TEST_F(ProjectSettingsTest, CustomFeaturesAreTagsNotSettings) {
	ps->set_setting("_custom_features", "a,b,,a");
	EXPECT_FALSE(ps->has_setting("_custom_features"));
	EXPECT_TRUE(ps->has_custom_feature_tag("a"));
	EXPECT_TRUE(ps->has_custom_feature_tag("b"));
	EXPECT_TRUE(ps->has_custom_feature_tag(""));
	ps->set_setting("_custom_features", Variant());
	EXPECT_TRUE(ps->has_custom_feature_tag("a"));
	// No trimming: the tag keeps its blank.
	ps->set_setting("_custom_features", " c");
	EXPECT_TRUE(ps->has_custom_feature_tag(" c"));
	EXPECT_FALSE(ps->has_custom_feature_tag("c"));
}

TEST_F(ProjectSettingsTest, OverrideAppliesWhereItsFeatureHolds) {
	ps->set_setting("t/k", 1);
	ps->set_setting("t/k.x86_64", 2);
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant(2));
	EXPECT_EQ(ps->get_setting("t/k"), Variant(1));
	EXPECT_EQ(ps->get_setting("t/k.x86_64"), Variant(2));

	ps->set_setting("t/k.x86_64", Variant());
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant(1));

	// A feature no one declares never applies.
	ps->set_setting("t/k.nosuchtag", 7);
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant(1));
}

TEST_F(ProjectSettingsTest, OverrideWithoutBaseWarnsOnTheBase) {
	ps->set_setting("t/k.nosuchtag", 5);
	ErrorCapture ec;
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant());
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Property not found: 't/k'.");
	EXPECT_EQ(ec.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(ps->get_setting_with_override("t/k.nosuchtag"), Variant(5));
}

TEST_F(ProjectSettingsTest, FirstWrittenOverrideWins) {
	struct Case {
		const char *first;
		const char *second;
		int expected;
	};
	const Case cases[] = {
		{ "release", "pc", 10 },
		{ "pc", "release", 10 },
		{ "nope", "pc", 20 },
	};
	int n = 0;
	for (const Case &c : cases) {
		const String base = "t/k" + String::num_int64(n++);
		ps->set_setting(base, 0);
		ps->set_setting(base + "." + c.first, 10);
		ps->set_setting(base + "." + c.second, 20);
		EXPECT_EQ(ps->get_setting_with_override(base), Variant(c.expected)) << c.first << " " << c.second;
	}
}

TEST_F(ProjectSettingsTest, KeyWithSeveralTagsAppliesWhenAnyHolds) {
	ps->set_setting("t/k", 0);
	ps->set_setting("t/k.a.b", 3);
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant(0));
	ps->set_setting("_custom_features", "b");
	EXPECT_EQ(ps->get_setting_with_override("t/k"), Variant(3));
}

TEST_F(ProjectSettingsTest, CustomFeatureArrayLowersTheTagOnly) {
	ps->set_setting("t/k", 0);
	ps->set_setting("t/k.Windows", 1);
	ps->set_setting("t/j", 0);
	ps->set_setting("t/j.pc", 1);

	PackedStringArray lower;
	lower.push_back("windows");
	PackedStringArray upper;
	upper.push_back("Windows");
	EXPECT_EQ(ps->get_setting_with_override_and_custom_features("t/k", lower), Variant(1));
	EXPECT_EQ(ps->get_setting_with_override_and_custom_features("t/k", upper), Variant(0));
	// The OS's own features play no part here.
	EXPECT_EQ(ps->get_setting_with_override_and_custom_features("t/j", PackedStringArray()), Variant(0));

	ErrorCapture ec;
	EXPECT_EQ(ps->get_setting_with_override_and_custom_features("t/none", lower), Variant());
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error, "Property not found: t/none");
	EXPECT_EQ(ec.last().type, ERR_HANDLER_WARNING);
}

TEST_F(ProjectSettingsTest, GetSettingFallsBackWithoutReport) {
	ErrorCapture ec;
	EXPECT_EQ(ps->get_setting("t/none"), Variant());
	EXPECT_EQ(ps->get_setting("t/none", 42), Variant(42));
	EXPECT_TRUE(ec.empty());
}

/* Orders and definitions */

TEST_F(ProjectSettingsTest, DefinitionsTakeConsecutiveBuiltinOrders) {
	const int n = ps->get_order("navigation/3d/warnings/navmesh_cell_size_mismatch") + 1;
	EXPECT_EQ(GLOBAL_DEF("t/first", 3), Variant(3));
	EXPECT_EQ(ps->get_order("t/first"), n);
	EXPECT_TRUE(ps->is_builtin_setting("t/first"));
	EXPECT_TRUE(ps->property_can_revert("t/first"));
	EXPECT_EQ(ps->property_get_revert("t/first"), Variant(3));
	GLOBAL_DEF("t/second", 4);
	EXPECT_EQ(ps->get_order("t/second"), n + 1);

	// A value the project file wrote first is kept; its order moves into the built-in range.
	ps->set_setting("t/from_file", 9);
	const int user_order = ps->get_order("t/from_file");
	EXPECT_GE(user_order, (int)ProjectSettings::USER_ORDER_BASE);
	EXPECT_FALSE(ps->is_builtin_setting("t/from_file"));
	EXPECT_EQ(GLOBAL_DEF_RST("t/from_file", 1), Variant(9));
	EXPECT_EQ(ps->get_order("t/from_file"), n + 2);
	EXPECT_EQ(ps->property_get_revert("t/from_file"), Variant(1));

	// A second definition keeps order and value, and sets the flags again.
	EXPECT_EQ(GLOBAL_DEF_BASIC("t/from_file", 2), Variant(9));
	EXPECT_EQ(ps->get_order("t/from_file"), n + 2);
	EXPECT_EQ(ps->property_get_revert("t/from_file"), Variant(2));

	// The definer answers with the override applied.
	ps->set_setting("t/over.pc", 8);
	EXPECT_EQ(GLOBAL_DEF("t/over", 1), Variant(8));

	// Writes created after all this still count from the user base ("t/over.pc" and
	// the definition of "t/over" each took a user number).
	ps->set_setting("t/user", 1);
	EXPECT_EQ(ps->get_order("t/user"), user_order + 3);

	ps->set_order("t/user", 3);
	EXPECT_TRUE(ps->is_builtin_setting("t/user"));
	ps->set_order("t/first", 70000);
	EXPECT_FALSE(ps->is_builtin_setting("t/first"));
}

TEST_F(ProjectSettingsTest, OperationsOnMissingKeysReport) {
	struct Case {
		const char *what;
		std::function<void(ProjectSettings *)> act;
	};
	const Case cases[] = {
		{ "clear", [](ProjectSettings *p) { p->clear("t/none"); } },
		{ "get_order", [](ProjectSettings *p) { EXPECT_EQ(p->get_order("t/none"), -1); } },
		{ "set_order", [](ProjectSettings *p) { p->set_order("t/none", 1); } },
		{ "is_builtin_setting", [](ProjectSettings *p) { EXPECT_TRUE(p->is_builtin_setting("t/none")); } },
		{ "set_builtin_order", [](ProjectSettings *p) { p->set_builtin_order("t/none"); } },
		{ "set_initial_value", [](ProjectSettings *p) { p->set_initial_value("t/none", 1); } },
		{ "set_as_basic", [](ProjectSettings *p) { p->set_as_basic("t/none", true); } },
		{ "set_as_internal", [](ProjectSettings *p) { p->set_as_internal("t/none", true); } },
		{ "set_restart_if_changed", [](ProjectSettings *p) { p->set_restart_if_changed("t/none", true); } },
		{ "set_ignore_value_in_docs", [](ProjectSettings *p) { p->set_ignore_value_in_docs("t/none", true); } },
		{ "get_ignore_value_in_docs", [](ProjectSettings *p) { EXPECT_FALSE(p->get_ignore_value_in_docs("t/none")); } },
	};
	for (const Case &c : cases) {
		const uint32_t before = ps->get_change_count();
		ErrorCapture ec;
		c.act(ps);
		ASSERT_EQ(ec.count(), 1u) << c.what;
		EXPECT_EQ(ec.last().message, "Request for nonexistent project setting: 't/none'.") << c.what;
		EXPECT_EQ(ec.last().error.rfind(MISSING_COND, 0), 0u) << c.what << ": " << ec.last().error;
		EXPECT_FALSE(ps->has_setting("t/none")) << c.what;
		EXPECT_EQ(ps->get_change_count(), before) << c.what;
	}
}

TEST_F(ProjectSettingsTest, InitialValueIsAShallowCopy) {
	ps->set_setting("t/list", Array());
	Array caller;
	caller.push_back(1);
	Dictionary inner;
	caller.push_back(inner);
	ps->set_initial_value("t/list", caller);
	caller.push_back(2);
	inner["x"] = 1;

	const Array revert = ps->property_get_revert("t/list");
	ASSERT_EQ(revert.size(), 2);
	EXPECT_EQ(Dictionary(revert[1]).size(), 1); // The element container is shared.

	// The revert value itself is a copy too.
	Array again = ps->property_get_revert("t/list");
	again.push_back(3);
	EXPECT_EQ(Array(ps->property_get_revert("t/list")).size(), 2);
}

TEST_F(ProjectSettingsTest, RevertRules) {
	ps->set_setting("t/plain", 1);
	EXPECT_TRUE(ps->property_can_revert("t/plain"));
	EXPECT_EQ(ps->property_get_revert("t/plain"), Variant()); // Never given an initial value.
	ps->set_editor_override("some/editor/setting", 5);
	EXPECT_TRUE(ps->has_editor_override("some/editor/setting"));
	EXPECT_TRUE(ps->has_setting("editor_overrides/some/editor/setting"));
	EXPECT_EQ(ps->get_editor_override("some/editor/setting"), Variant(5));
	EXPECT_EQ(ps->get_editor_override("other"), Variant());
	EXPECT_FALSE(ps->property_can_revert("editor_overrides/some/editor/setting"));
	EXPECT_FALSE(ps->property_can_revert("t/none"));
}

/* Property list */

TEST_F(ProjectSettingsTest, PropertyListUsageFlags) {
	ps->set_setting("t/internal", 1);
	ps->set_as_internal("t/internal", true);
	ps->set_setting("input/jump", Dictionary());
	ps->set_setting("t/basic", 1);
	ps->set_as_basic("t/basic", true);
	ps->set_setting("t/restart", 1);
	ps->set_restart_if_changed("t/restart", true);

	const std::vector<PropertyInfo> list = property_list();
	ASSERT_FALSE(list.empty());
	EXPECT_EQ(list[0].name, "ProjectSettings");
	EXPECT_EQ(list[0].usage, (uint32_t)PROPERTY_USAGE_CATEGORY);

	struct Case {
		const char *name;
		uint32_t usage;
	};
	const Case cases[] = {
		{ "t/internal", 10 },
		{ "input/jump", 2 },
		{ "t/basic", 6 + 134217728 },
		{ "t/restart", 6 + 2048 },
		{ "application/config/use_hidden_project_data_directory", 6 + 2048 },
		{ "application/config/name", 6 + 134217728 },
		{ "application/config/features", 10 },
		{ "internationalization/locale/translations", 10 },
	};
	for (const Case &c : cases) {
		const PropertyInfo *pi = find_property(list, c.name);
		ASSERT_NE(pi, nullptr) << c.name;
		EXPECT_EQ(pi->usage, c.usage) << c.name;
	}
}

TEST_F(ProjectSettingsTest, PropertyListOrdersByOrderThenNameWithOverridesAfterTheirBase) {
	ps->set_setting("t/b", 1);
	ps->set_setting("t/a", 1);
	ps->set_order("t/a", 5);
	ps->set_order("t/b", 5);
	ps->set_setting("t/a.pc", 2);
	ps->set_setting("t/a.pc.x", 2); // Its text before the last "." is a setting.
	ps->set_setting("t/c.only", 3); // Its base does not exist: a base of its own.
	ps->set_setting("network/tls/enable_tls_v1.3", true);

	const std::vector<PropertyInfo> list = property_list();
	const int a = index_of(list, "t/a");
	const int b = index_of(list, "t/b");
	ASSERT_GE(a, 0);
	ASSERT_GE(b, 0);
	EXPECT_LT(a, b);
	EXPECT_EQ(index_of(list, "t/a.pc"), a + 1);
	EXPECT_EQ(index_of(list, "t/a.pc.x"), a + 2);
	EXPECT_GE(index_of(list, "t/c.only"), 0);
	EXPECT_GE(index_of(list, "network/tls/enable_tls_v1.3"), 0);
	// Settings created by writes list after every built-in one.
	EXPECT_GT(index_of(list, "t/c.only"), index_of(list, "navigation/3d/warnings/navmesh_cell_size_mismatch"));
}

TEST_F(ProjectSettingsTest, PropertyListUsesTheHints) {
	ps->set_setting("t/h", 1);
	ps->set_custom_property_info(PropertyInfo(Variant::INT, "t/h", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_NONE));
	ps->set_setting("t/h.pc", 1.5);
	ps->set_setting("t/h.web", 2);
	ps->set_custom_property_info(PropertyInfo(Variant::INT, "t/h.web", PROPERTY_HINT_ENUM, "A,B"));

	const std::vector<PropertyInfo> list = property_list();
	const PropertyInfo *base = find_property(list, "t/h");
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(base->hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(base->hint_string, "0,10");
	EXPECT_EQ(base->usage, 6u); // The store's usage, not the hint's.
	const PropertyInfo *pc = find_property(list, "t/h.pc");
	ASSERT_NE(pc, nullptr);
	EXPECT_EQ(pc->hint_string, "0,10"); // Borrowed from the base.
	EXPECT_EQ(pc->type, Variant::INT);
	const PropertyInfo *web = find_property(list, "t/h.web");
	ASSERT_NE(web, nullptr);
	EXPECT_EQ(web->hint_string, "A,B");

	// The tags setting is declared as text although its value is a list.
	const PropertyInfo *tags = find_property(list, "application/config/tags");
	ASSERT_NE(tags, nullptr);
	EXPECT_EQ(tags->type, Variant::STRING);
	EXPECT_EQ(ps->get_setting("application/config/tags").get_type(), Variant::PACKED_STRING_ARRAY);
}

TEST_F(ProjectSettingsTest, HintRegistrationErrors) {
	{
		ErrorCapture ec;
		ps->set_custom_property_info(PropertyInfo(Variant::INT, "t/none"));
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().error, "Condition \"!props.has(prop_name)\" is true.");
		EXPECT_EQ(ec.last().message, "");
		EXPECT_FALSE(ps->get_custom_property_infos().has("t/none"));
	}

	ps->set_setting("t/p", 1);
	struct Case {
		Dictionary info;
		const char *error;
		const char *message;
		bool stored;
	};
	auto dict = [](std::initializer_list<std::pair<const char *, Variant>> p_items) {
		Dictionary d;
		for (const auto &item : p_items) {
			d[item.first] = item.second;
		}
		return d;
	};
	const Case cases[] = {
		{ dict({ { "type", 2 } }), "Condition \"!p_info.has(\"name\")\" is true.", "Property info is missing \"name\" field.", false },
		{ dict({ { "name", "t/p" } }), "Condition \"!p_info.has(\"type\")\" is true.", "Property info is missing \"type\" field.", false },
		{ dict({ { "name", "t/none" }, { "type", 2 } }), "Condition \"!props.has(pinfo.name)\" is true.", "", false },
		{ dict({ { "name", "t/p" }, { "type", 39 } }), "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "", false },
		{ dict({ { "name", "t/p" }, { "type", -1 } }), "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 39).", "", false },
		{ dict({ { "name", "t/p" }, { "type", 2 }, { "usage", 0 }, { "hint", 1 }, { "hint_string", "0,5" } }), "\"usage\" is not supported in add_property_info().", "", true },
	};
	for (const Case &c : cases) {
		ps->get_custom_property_infos();
		ErrorCapture ec;
		ps->add_property_info(c.info);
		ASSERT_EQ(ec.count(), 1u) << c.message;
		EXPECT_EQ(ec.last().error, c.error);
		EXPECT_EQ(ec.last().message, c.message);
		EXPECT_EQ(ec.last().function, "_add_property_info_bind");
		EXPECT_EQ(ps->get_custom_property_infos().has("t/p"), c.stored) << c.message;
	}
	const PropertyInfo &stored = ps->get_custom_property_infos()["t/p"];
	EXPECT_EQ(stored.type, Variant::INT);
	EXPECT_EQ(stored.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(stored.hint_string, "0,5");
	EXPECT_EQ(stored.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
}

TEST_F(ProjectSettingsTest, HiddenPrefixIsAddedOnce) {
	ErrorCapture ec;
	ps->add_hidden_prefix("input/");
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().message, "Hidden prefix 'input/' already exists.");
	ps->add_hidden_prefix("secret/");
	EXPECT_EQ(ec.count(), 1u);
	ps->set_setting("secret/x", 1);
	const std::vector<PropertyInfo> list = property_list();
	const PropertyInfo *pi = find_property(list, "secret/x");
	ASSERT_NE(pi, nullptr);
	EXPECT_EQ(pi->usage, 2u);
}

/* The change signal */

class SettingsListener : public Object {
	ZVCLASS(SettingsListener, Object);

public:
	int calls = 0;
	void on_changed() { calls++; }
};

TEST_F(ProjectSettingsTest, ChangesAreAnnouncedOncePerFlush) {
	MessageQueue queue;
	SettingsListener *listener = memnew(SettingsListener);
	ps->connect("settings_changed", callable_mp(listener, &SettingsListener::on_changed));

	// Before the queue has a page, nothing is announced, and nothing makes up for it later.
	ps->set_setting("t/a", 1);
	queue.flush();
	EXPECT_EQ(listener->calls, 0);

	queue.push_callable(callable_mp(listener, &SettingsListener::on_changed));
	queue.flush();
	ASSERT_EQ(listener->calls, 1);
	ASSERT_GT(queue.get_max_buffer_usage(), 0);

	for (int i = 0; i < 10; i++) {
		ps->set_setting("t/a", i);
	}
	EXPECT_EQ(listener->calls, 1);
	queue.flush();
	EXPECT_EQ(listener->calls, 2);
	queue.flush();
	EXPECT_EQ(listener->calls, 2);

	ps->set_setting("t/b", 1);
	queue.flush();
	EXPECT_EQ(listener->calls, 3);

	ps->disconnect("settings_changed", callable_mp(listener, &SettingsListener::on_changed));
	memdelete(listener);
}

TEST_F(ProjectSettingsTest, CachedReaderFollowsTheChangeCounter) {
	ps->set_setting("t/cached", 3);
	auto read = []() { return GLOBAL_GET_CACHED(int, "t/cached"); };
	EXPECT_EQ(read(), 3);
	ps->set_setting("t/cached", 4);
	EXPECT_EQ(read(), 4);
	ps->set_setting("t/cached.pc", 5);
	EXPECT_EQ(read(), 5);
	EXPECT_EQ(read(), 5);
}

TEST_F(ProjectSettingsTest, ReadsAndWritesFromManyThreads) {
	ps->set_setting("t/shared", 0);
	ps->set_setting("t/shared.pc", 0);
	const uint32_t before = ps->get_change_count();
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([this, t]() {
			const String own = "t/own" + String::num_int64(t);
			for (int i = 0; i < 200; i++) {
				ps->set_setting(own, i);
				ps->set_setting("t/shared.pc", i);
				ps->get_setting_with_override("t/shared");
				ps->has_setting(own);
				List<PropertyInfo> list;
				if (i % 50 == 0) {
					ps->get_property_list(&list);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(ps->get_change_count() - before, 4u * 200u * 2u);
	for (int t = 0; t < 4; t++) {
		EXPECT_EQ(ps->get_setting("t/own" + String::num_int64(t)), Variant(199));
	}
	EXPECT_EQ(ps->get_setting_with_override("t/shared"), Variant(199));
}

/* Autoloads and global groups */

TEST_F(ProjectSettingsTest, AutoloadKeysKeepTheListInStep) {
	ps->set_setting("autoload/first", "*res://a/../scenes//first.tscn");
	ps->set_setting("autoload/second", "res://second.gd");
	ASSERT_TRUE(ps->autoload_exists("first"));
	ProjectSettings::AutoloadInfo info = ps->get_autoload("first");
	EXPECT_EQ(info.name, StringName("first"));
	EXPECT_EQ(info.path, "res://scenes/first.tscn");
	EXPECT_TRUE(info.singleton);
	EXPECT_FALSE(ps->get_autoload("second").singleton);

	// Rewriting keeps the place and clears the flag.
	ps->set_setting("autoload/first", "res://other.tscn");
	std::vector<std::string> order;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : ps->get_autoloads()) {
		order.push_back(S(E.key));
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "first", "second" }));
	EXPECT_FALSE(ps->get_autoload("first").singleton);
	EXPECT_EQ(ps->get_autoload("first").path, "res://other.tscn");

	// Extra parts after the name still name the same autoload.
	ps->set_setting("autoload/second/extra", "*res://x.gd");
	EXPECT_TRUE(ps->get_autoload("second").singleton);

	ps->set_setting("autoload/first", Variant());
	EXPECT_FALSE(ps->autoload_exists("first"));
	EXPECT_FALSE(ps->has_setting("autoload/first"));

	{
		ErrorCapture ec;
		ps->set_setting("autoload/never", Variant());
		EXPECT_TRUE(ec.empty());
		ps->set_setting("autoload//x", "res://y.gd");
		ASSERT_EQ(ec.count(), 1u);
		EXPECT_EQ(ec.last().message, "Trying to add autoload with no name.");
		EXPECT_TRUE(ps->has_setting("autoload//x"));
		EXPECT_FALSE(ps->autoload_exists(StringName()));
	}
	{
		ErrorCapture ec;
		const ProjectSettings::AutoloadInfo missing = ps->get_autoload("nope");
		EXPECT_EQ(ec.last().message, "Trying to get non-existent autoload.");
		EXPECT_EQ(missing.name, StringName());
		EXPECT_EQ(missing.path, "");
		EXPECT_FALSE(missing.singleton);
		ps->remove_autoload("nope");
		EXPECT_EQ(ec.last().message, "Trying to remove non-existent autoload.");
		EXPECT_EQ(ec.count(), 2u);
	}
}

TEST_F(ProjectSettingsTest, GlobalGroupKeysKeepTheMapInStep) {
	ps->set_setting("global_group/enemies", "Things that bite");
	ps->set_setting("global_group/count", 12);
	EXPECT_EQ(ps->get_global_groups()["enemies"], "Things that bite");
	EXPECT_EQ(ps->get_global_groups()["count"], "12");
	ps->set_setting("global_group/enemies", Variant());
	EXPECT_FALSE(ps->global_group_exists("enemies"));

	ErrorCapture ec;
	ps->set_setting("global_group/gone", Variant());
	EXPECT_TRUE(ec.empty());
	ps->set_setting("global_group//x", "d");
	EXPECT_EQ(ec.last().message, "Trying to add global group with no name.");
	ps->remove_global_group("gone");
	EXPECT_EQ(ec.last().message, "Trying to remove non-existent global group.");
	EXPECT_EQ(ec.count(), 2u);
}

/* Defaults */

TEST_F(ProjectSettingsTest, BuiltinInputActionsBecomeHiddenSettings) {
	// Without an input map no input settings exist.
	EXPECT_FALSE(ps->has_setting("input/ui_accept"));
	const int order_without = ps->get_order("rendering/rendering_device/d3d12/agility_sdk_version");

	memdelete(ps);
	input_test::register_input_classes();
	InputMap *map = memnew(InputMap);
	ps = memnew(ProjectSettings);

	const Dictionary accept = ps->get_setting("input/ui_accept");
	EXPECT_EQ(double(accept["deadzone"]), 0.5);
	const Array events = accept["events"];
	const List<Ref<InputEvent>> &expected = map->get_builtin_actions()["ui_accept"];
	ASSERT_EQ(events.size(), expected.size());
	int i = 0;
	for (const Ref<InputEvent> &event : expected) {
		EXPECT_EQ(Ref<InputEvent>(events[i++]), event);
	}
	EXPECT_TRUE(ps->is_builtin_setting("input/ui_accept"));
	// The suffixed variants are feature overrides of the plain action.
	EXPECT_TRUE(ps->has_setting("input/ui_text_caret_word_left.macos"));
	// Every built-in action takes an order number before the later defaults.
	EXPECT_EQ(ps->get_order("rendering/rendering_device/d3d12/agility_sdk_version"), order_without + map->get_builtin_actions().size());
	const std::vector<PropertyInfo> listing = property_list();
	const PropertyInfo *listed = find_property(listing, "input/ui_accept");
	ASSERT_NE(listed, nullptr);
	EXPECT_EQ(listed->usage, PROPERTY_USAGE_STORAGE);

	memdelete(ps);
	ps = memnew(ProjectSettings);
	memdelete(map);
}

TEST_F(ProjectSettingsTest, DefaultsHoldTheirValuesAndFlags) {
	struct Case {
		const char *name;
		Variant value;
	};
	const Case cases[] = {
		{ "display/window/size/viewport_width", 1152 },
		{ "display/window/size/viewport_height", 648 },
		{ "display/window/stretch/aspect", "keep" },
		{ "display/window/stretch/scale", 1.0 },
		{ "application/run/main_loop_type", "SceneTree" },
		{ "audio/buses/default_bus_layout", "res://default_bus_layout.tres" },
		{ "audio/general/default_playback_type", 0 },
		{ "display/window/size/initial_position", Vector2i() },
		{ "compression/formats/zstd/compression_level", 3 },
		{ "compression/formats/zstd/window_log_size", 27 },
		{ "compression/formats/zlib/compression_level", -1 },
		{ "compression/formats/gzip/compression_level", -1 },
		{ "compression/formats/zstd/long_distance_matching", false },
		{ "rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0 },
		{ "rendering/rendering_device/d3d12/agility_sdk_version", 613 },
		{ "navigation/pathfinding/max_threads", 4 },
		{ "debug/settings/crash_handler/message", "Please include this when reporting the bug to the project developer." },
	};
	for (const Case &c : cases) {
		const Variant v = ps->get_setting_with_override(c.name);
		EXPECT_EQ(v.get_type(), c.value.get_type()) << c.name;
		EXPECT_TRUE(v.hash_compare(c.value)) << c.name << " = " << S(v.operator String());
		EXPECT_TRUE(ps->is_builtin_setting(c.name)) << c.name;
	}

	EXPECT_EQ(ps->get_order("application/config/name"), 0);
	EXPECT_EQ(ps->get_order("application/config/quit_on_go_back"), 16);
	EXPECT_EQ(ps->get_order("accessibility/general/accessibility_support"), 17);

	// The web variant is a feature override of the plain setting.
	ps->set_setting("_custom_features", "web");
	EXPECT_EQ(ps->get_setting_with_override("audio/general/default_playback_type"), Variant(1));

	const HashMap<StringName, PropertyInfo> &infos = ps->get_custom_property_infos();
	struct Hint {
		const char *name;
		PropertyHint hint;
		const char *hint_string;
	};
	const Hint hints[] = {
		{ "display/window/size/viewport_width", PROPERTY_HINT_RANGE, "1,7680,1,or_greater" },
		{ "application/run/main_scene", PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res" },
		{ "application/config/description", PROPERTY_HINT_MULTILINE_TEXT, "" },
		{ "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor" },
		{ "rendering/rendering_device/d3d12/max_misc_descriptors_per_frame", PROPERTY_HINT_RANGE, "32,4096" },
		{ "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate" },
	};
	for (const Hint &h : hints) {
		ASSERT_TRUE(infos.has(h.name)) << h.name;
		EXPECT_EQ(infos[h.name].hint, h.hint) << h.name;
		EXPECT_EQ(infos[h.name].hint_string, h.hint_string) << h.name;
	}
	// Hints for settings defined later in the start-up are already in place.
	EXPECT_FALSE(ps->has_setting("display/window/vsync/vsync_mode"));
	EXPECT_TRUE(infos.has("display/window/vsync/vsync_mode"));
}

TEST_F(ProjectSettingsTest, SecondSingletonStopsTheProcess) {
	EXPECT_DEATH(memnew(ProjectSettings), "Instantiating a new ProjectSettings singleton is not supported.");
}

/* Script interface */

TEST_F(ProjectSettingsTest, ScriptInterfaceDeclaresItsMethodsInOrder) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("ProjectSettings", &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &mi : methods) {
		names.push_back(S(mi.name));
	}
	const std::vector<std::string> expected = { "has_setting", "set_setting", "get_setting", "get_setting_with_override", "get_global_class_list", "get_setting_with_override_and_custom_features", "set_order", "get_order", "set_initial_value", "set_as_basic", "set_as_internal", "add_property_info", "set_restart_if_changed", "clear", "localize_path", "globalize_path", "save", "load_resource_pack", "save_custom" };
	EXPECT_EQ(names, expected);
	EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "settings_changed"));

	ErrorCapture ec;
	EXPECT_EQ(ps->call("get_setting", "t/none"), Variant());
	EXPECT_EQ(ps->call("get_setting", "t/none", 7), Variant(7));
	EXPECT_TRUE(ec.empty());
	ps->call("set_setting", "t/s", 2);
	EXPECT_EQ(ps->call("has_setting", "t/s"), Variant(true));
	EXPECT_EQ(ps->call("get_order", "t/s"), Variant(ps->get_order("t/s")));
	ps->call("add_property_info", Dictionary());
	EXPECT_EQ(ec.last().message, "Property info is missing \"name\" field.");

	MethodBind *pack = ClassDB::get_method("ProjectSettings", "load_resource_pack");
	ASSERT_NE(pack, nullptr);
	EXPECT_EQ(pack->get_argument_count(), 3);
	EXPECT_EQ(pack->get_default_argument_count(), 2);
}

} // namespace
