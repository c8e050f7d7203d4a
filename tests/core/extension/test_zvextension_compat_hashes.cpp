#include "core/extension/zvextension_compat_hashes.h"
#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

class LegacyMethodHashesTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		LegacyMethodHashes::initialize();
	}
	void TearDown() override { LegacyMethodHashes::finalize(); }
};

TEST_F(LegacyMethodHashesTest, LookupMapsLegacyHashesToCurrentOnes) {
	struct Case {
		const char *class_name;
		const char *method;
		uint32_t legacy;
		bool found;
		uint32_t current;
	};
	const Case cases[] = {
		{ "AStar2D", "disconnect_points", 3785370599u, true, 3710494224u },
		{ "AStar2D", "connect_points", 3785370599u, true, 3710494224u },
		{ "AnimationPlayer", "play", 3697947785u, true, 3118260607u },
		{ "AnimationPlayer", "play", 2221377757u, true, 3118260607u },
		{ "PopupMenu", "add_shortcut", 2482211467u, true, 3451850107u },
		{ "PopupMenu", "add_shortcut", 2168272394u, true, 1642193386u },
		{ "Node", "add_child", 3070154285u, true, 3863233950u },
		{ "AESContext", "start", 3167574919u, true, 3122411423u },
		// The current hash itself is not a legacy one.
		{ "AStar2D", "disconnect_points", 3710494224u, false, 0 },
		// Mappings are per class: a subclass has none of its own.
		{ "Node2D", "add_child", 3070154285u, false, 0 },
		// A legacy hash of another method of the class.
		{ "AStar2D", "add_point", 3785370599u, false, 0 },
		{ "NoSuchClass", "start", 3167574919u, false, 0 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.class_name) + "::" + c.method);
		uint32_t current = 12345;
		EXPECT_EQ(LegacyMethodHashes::lookup_current_hash(c.class_name, c.method, c.legacy, &current), c.found);
		EXPECT_EQ(current, c.found ? c.current : 12345u); // Unchanged on a miss.
	}
	EXPECT_TRUE(capture.empty());
}

TEST_F(LegacyMethodHashesTest, LegacyHashesOfAMethodInTableOrder) {
	Array hashes;
	hashes.push_back("earlier");
	ErrorCapture capture;
	EXPECT_TRUE(LegacyMethodHashes::get_legacy_hashes("DisplayServer", "global_menu_add_item", hashes, false));
	ASSERT_EQ(hashes.size(), 3);
	EXPECT_EQ(hashes[1], Variant(int64_t(3415468211u)));
	EXPECT_EQ(hashes[2], Variant(int64_t(3401266716u)));

	Array untouched;
	EXPECT_FALSE(LegacyMethodHashes::get_legacy_hashes("DisplayServer", "window_set_title", untouched, false));
	EXPECT_FALSE(LegacyMethodHashes::get_legacy_hashes("NoSuchClass", "play", untouched, false));
	EXPECT_TRUE(untouched.is_empty());
	EXPECT_TRUE(capture.empty());
}

TEST_F(LegacyMethodHashesTest, CheckedLookupWarnsAboutMappingsWithoutABind) {
	// No DisplayServer class is registered: both mappings point at nothing.
	Array hashes;
	ErrorCapture capture;
	EXPECT_FALSE(LegacyMethodHashes::get_legacy_hashes("DisplayServer", "global_menu_add_item", hashes, true));
	EXPECT_TRUE(hashes.is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Compatibility hash 3415468211 for DisplayServer::global_menu_add_item() mapped to non-existent hash 3616842746. Please update zvextension_special_compat_hashes.");
	EXPECT_EQ(capture.errors[1].error, "Compatibility hash 3401266716 for DisplayServer::global_menu_add_item() mapped to non-existent hash 3616842746. Please update zvextension_special_compat_hashes.");
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.last().function, "get_legacy_hashes");
	EXPECT_FALSE(capture.last().editor_notify);
}

TEST_F(LegacyMethodHashesTest, NothingIsKnownOutsideTheManagersLifetime) {
	LegacyMethodHashes::finalize();
	uint32_t current = 0;
	EXPECT_FALSE(LegacyMethodHashes::lookup_current_hash("AStar2D", "disconnect_points", 3785370599u, &current));
	Array hashes;
	EXPECT_FALSE(LegacyMethodHashes::get_legacy_hashes("AnimationPlayer", "play", hashes, false));
	EXPECT_EQ(current, 0u);

	// Filled again, the same answers come back.
	LegacyMethodHashes::initialize();
	EXPECT_TRUE(LegacyMethodHashes::lookup_current_hash("AStar2D", "disconnect_points", 3785370599u, &current));
	EXPECT_EQ(current, 3710494224u);
}
