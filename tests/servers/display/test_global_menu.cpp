#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A native menu that keeps menus as lists of item labels and submenus.
class RecordingNativeMenu : public NativeMenu {
	struct Menu {
		std::vector<String> labels;
		std::vector<RID> submenus;
		Callable open_callback;
		Callable close_callback;
	};
	std::map<uint64_t, Menu> menus;
	uint64_t next_id = 100;

public:
	static constexpr uint64_t MAIN_ID = 1;
	int created = 0;
	int freed = 0;

	RecordingNativeMenu() { menus[MAIN_ID] = Menu(); }

	RID get_system_menu(SystemMenus p_menu_id) const override { return p_menu_id == MAIN_MENU_ID ? RID::from_uint64(MAIN_ID) : RID(); }
	bool has_system_menu(SystemMenus p_menu_id) const override { return p_menu_id == MAIN_MENU_ID || p_menu_id == HELP_MENU_ID; }
	bool is_system_menu(const RID &p_rid) const override { return p_rid.get_id() == MAIN_ID; }
	RID create_menu() override {
		created++;
		menus[next_id] = Menu();
		return RID::from_uint64(next_id++);
	}
	bool has_menu(const RID &p_rid) const override { return menus.count(p_rid.get_id()) > 0; }
	void free_menu(const RID &p_rid) override {
		freed++;
		menus.erase(p_rid.get_id());
	}
	int add_item(const RID &p_rid, const String &p_label, const Callable &, const Callable &, const Variant &, Key, int) override {
		Menu &menu = menus.at(p_rid.get_id());
		menu.labels.push_back(p_label);
		menu.submenus.push_back(RID());
		return (int)menu.labels.size() - 1;
	}
	int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu, const Variant &, int) override {
		const int index = add_item(p_rid, p_label, Callable(), Callable(), Variant(), KEY_NONE, -1);
		menus.at(p_rid.get_id()).submenus[index] = p_submenu;
		return index;
	}
	RID get_item_submenu(const RID &p_rid, int p_idx) const override { return menus.at(p_rid.get_id()).submenus.at(p_idx); }
	int get_item_count(const RID &p_rid) const override { return has_menu(p_rid) ? (int)menus.at(p_rid.get_id()).labels.size() : 0; }
	void clear(const RID &p_rid) override {
		menus.at(p_rid.get_id()).labels.clear();
		menus.at(p_rid.get_id()).submenus.clear();
	}
	void set_popup_open_callback(const RID &p_rid, const Callable &p_callback) override { menus.at(p_rid.get_id()).open_callback = p_callback; }
	void set_popup_close_callback(const RID &p_rid, const Callable &p_callback) override { menus.at(p_rid.get_id()).close_callback = p_callback; }
	Callable get_popup_open_callback(const RID &p_rid) const override { return menus.at(p_rid.get_id()).open_callback; }
	Callable get_popup_close_callback(const RID &p_rid) const override { return menus.at(p_rid.get_id()).close_callback; }
};

DisplayServer *create_headless() {
	Error err = FAILED;
	return DisplayServer::create(0, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, err);
}

} // namespace

TEST(DisplayServerGlobalMenu, RootNamesMapToNativeMenus) {
	DisplayServer *server = create_headless();
	RecordingNativeMenu *nmenu = memnew(RecordingNativeMenu);

	// The main menu is the system menu; a new root is created once and then reused.
	EXPECT_EQ(server->global_menu_add_item("_main", "Quit"), 0);
	EXPECT_EQ(nmenu->created, 0);
	EXPECT_EQ(server->global_menu_add_item("File", "Open"), 0);
	EXPECT_EQ(server->global_menu_add_item("File", "Save"), 1);
	EXPECT_EQ(nmenu->created, 1);
	EXPECT_EQ(server->global_menu_get_item_count("File"), 2);

	// A submenu reads back by its root name; a system menu never does.
	EXPECT_EQ(server->global_menu_add_submenu_item("_main", "File", "File"), 1);
	EXPECT_EQ(server->global_menu_get_item_submenu("_main", 1), "File");
	EXPECT_EQ(server->global_menu_add_submenu_item("File", "Main", "_main"), 2);
	EXPECT_EQ(server->global_menu_get_item_submenu("File", 2), "");

	// Clearing a menu of ours frees it; the next use starts a fresh one. The main menu stays.
	server->global_menu_clear("File");
	EXPECT_EQ(nmenu->freed, 1);
	EXPECT_EQ(server->global_menu_get_item_count("File"), 0);
	EXPECT_EQ(nmenu->created, 2);
	server->global_menu_clear("_main");
	EXPECT_EQ(nmenu->freed, 1);

	const Callable open = Callable(server, "get_name");
	const Callable close = Callable(server, "get_screen_count");
	server->global_menu_set_popup_callbacks("Edit", open, close);
	const RID edit = RID::from_uint64(102); // The third menu created.
	EXPECT_EQ(nmenu->get_popup_open_callback(edit), open);
	EXPECT_EQ(nmenu->get_popup_close_callback(edit), close);

	const Dictionary roots = server->global_menu_get_system_menu_roots();
	EXPECT_EQ(roots.size(), 1);
	EXPECT_EQ(String(roots["_help"]), "Help");

	memdelete(nmenu);
	memdelete(server);
}

TEST(DisplayServerGlobalMenu, WithoutNativeMenuEveryOperationReports) {
	DisplayServer *server = create_headless();
	// A native menu made and gone after the server's own leaves no native menu singleton.
	RecordingNativeMenu *temporary = memnew(RecordingNativeMenu);
	memdelete(temporary);
	ASSERT_EQ(NativeMenu::get_singleton(), nullptr);
	{
		ErrorCapture capture;
		EXPECT_EQ(server->global_menu_add_separator("File"), -1);
		EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Parameter \"nmenu\" is null.");
	}
	memdelete(server);
}

TEST(NativeMenuBase, WarnsAndAnswersEmpty) {
	NativeMenu menu;
	EXPECT_EQ(menu.get_system_menu_name(NativeMenu::DOCK_MENU_ID), "Dock menu");
	EXPECT_EQ(menu.get_system_menu_name(NativeMenu::SystemMenus(0)), "Invalid");
	EXPECT_EQ(menu.get_system_menu_name(NativeMenu::SystemMenus(6)), "Invalid");
	ErrorCapture capture;
	EXPECT_FALSE(menu.has_feature(NativeMenu::FEATURE_GLOBAL_MENU));
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(menu.create_menu().is_valid());
	EXPECT_EQ(menu.find_item_index_with_submenu(RID(), RID()), -1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[1].error, "Global menus are not supported on this platform.");
	EXPECT_EQ(capture.errors[1].type, ERR_HANDLER_WARNING);
}
