#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"

#include <gtest/gtest.h>

TEST(DisplayServerRegistry, HeadlessIsTheLastAndOnlyDriver) {
	ASSERT_EQ(DisplayServer::get_create_function_count(), 1);
	EXPECT_STREQ(DisplayServer::get_create_function_name(0), "headless");
	const Vector<String> drivers = DisplayServer::get_create_function_rendering_drivers(0);
	ASSERT_EQ(drivers.size(), 1);
	EXPECT_EQ(drivers[0], "dummy");
}

TEST(DisplayServerHeadless, AnswersNeutrallyAndOwnsTheNativeMenu) {
	Error err = FAILED;
	DisplayServer *server = DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(640, 480), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, err);
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(DisplayServer::get_singleton(), server);
	EXPECT_NE(NativeMenu::get_singleton(), nullptr);

	EXPECT_EQ(server->get_name(), "headless");
	for (int feature = 0; feature <= DisplayServer::FEATURE_ACCESSIBILITY_SCREEN_READER; feature++) {
		EXPECT_FALSE(server->has_feature(DisplayServer::Feature(feature)));
	}
	EXPECT_EQ(server->window_get_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	EXPECT_FALSE(server->window_can_draw());
	EXPECT_FALSE(server->can_any_window_draw());
	EXPECT_TRUE(server->window_is_focused());
	EXPECT_EQ(server->window_get_vsync_mode(), DisplayServer::VSYNC_ENABLED);
	EXPECT_EQ(server->get_screen_count(), 0);
	EXPECT_EQ(server->screen_get_dpi(), 96);
	EXPECT_FLOAT_EQ(server->screen_get_refresh_rate(), -1.0f);
	EXPECT_FLOAT_EQ(server->screen_get_max_scale(), 1.0f);
	EXPECT_EQ(server->dialog_show("t", "d", Vector<String>(), Callable()), ERR_UNAVAILABLE);
	EXPECT_EQ(server->create_status_indicator(Ref<Resource>(), "tip", Callable()), DisplayServer::INVALID_INDICATOR_ID);
	// The special screen values resolve through the server's own answers.
	EXPECT_EQ(server->get_screen_index(DisplayServer::SCREEN_OF_MAIN_WINDOW), -1);
	EXPECT_EQ(server->get_screen_index(DisplayServer::SCREEN_PRIMARY), 0);
	EXPECT_EQ(server->get_screen_index(DisplayServer::SCREEN_WITH_MOUSE_FOCUS), -1);
	EXPECT_EQ(server->get_screen_index(3), 3);
	EXPECT_EQ(server->keyboard_get_layout_name(0), "Not supported");
	EXPECT_EQ(server->tablet_get_driver_name(5), "default");
	EXPECT_FALSE(server->has_additional_outputs());

	memdelete(server);
	EXPECT_EQ(DisplayServer::get_singleton(), nullptr);
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}
