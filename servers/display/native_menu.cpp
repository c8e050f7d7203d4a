#include "servers/display/native_menu.h"

#include "core/object/class_db.h"

NativeMenu *NativeMenu::singleton = nullptr;

#define NATIVE_MENU_UNSUPPORTED WARN_PRINT("Global menus are not supported on this platform.")

RID NativeMenu::get_system_menu(SystemMenus) const {
	NATIVE_MENU_UNSUPPORTED;
	return RID();
}

String NativeMenu::get_system_menu_name(SystemMenus p_menu_id) const {
	switch (p_menu_id) {
		case MAIN_MENU_ID:
			return "Main menu";
		case APPLICATION_MENU_ID:
			return "Application menu";
		case WINDOW_MENU_ID:
			return "Window menu";
		case HELP_MENU_ID:
			return "Help menu";
		case DOCK_MENU_ID:
			return "Dock menu";
		default:
			return "Invalid";
	}
}

RID NativeMenu::create_menu() {
	NATIVE_MENU_UNSUPPORTED;
	return RID();
}

bool NativeMenu::has_menu(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

void NativeMenu::free_menu(const RID &) {
	NATIVE_MENU_UNSUPPORTED;
}

int NativeMenu::add_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, int64_t, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_separator(const RID &, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::get_item_count(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return 0;
}

void NativeMenu::clear(const RID &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_feature", "feature"), &NativeMenu::has_feature);
	ClassDB::bind_method(D_METHOD("has_system_menu", "menu_id"), &NativeMenu::has_system_menu);
	ClassDB::bind_method(D_METHOD("get_system_menu", "menu_id"), &NativeMenu::get_system_menu);
	ClassDB::bind_method(D_METHOD("get_system_menu_name", "menu_id"), &NativeMenu::get_system_menu_name);
	ClassDB::bind_method(D_METHOD("create_menu"), &NativeMenu::create_menu);
	ClassDB::bind_method(D_METHOD("has_menu", "rid"), &NativeMenu::has_menu);
	ClassDB::bind_method(D_METHOD("free_menu", "rid"), &NativeMenu::free_menu);
	ClassDB::bind_method(D_METHOD("add_item", "rid", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(0), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_separator", "rid", "index"), &NativeMenu::add_separator, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("get_item_count", "rid"), &NativeMenu::get_item_count);
	ClassDB::bind_method(D_METHOD("clear", "rid"), &NativeMenu::clear);

	const StringName cls = get_class_static();
	const StringName feature = "Feature";
	ClassDB::bind_integer_constant(cls, feature, "FEATURE_GLOBAL_MENU", FEATURE_GLOBAL_MENU);
	ClassDB::bind_integer_constant(cls, feature, "FEATURE_POPUP_MENU", FEATURE_POPUP_MENU);
	ClassDB::bind_integer_constant(cls, feature, "FEATURE_OPEN_CLOSE_CALLBACK", FEATURE_OPEN_CLOSE_CALLBACK);
	ClassDB::bind_integer_constant(cls, feature, "FEATURE_HOVER_CALLBACK", FEATURE_HOVER_CALLBACK);
	ClassDB::bind_integer_constant(cls, feature, "FEATURE_KEY_CALLBACK", FEATURE_KEY_CALLBACK);
	const StringName menus = "SystemMenus";
	ClassDB::bind_integer_constant(cls, menus, "INVALID_MENU_ID", INVALID_MENU_ID);
	ClassDB::bind_integer_constant(cls, menus, "MAIN_MENU_ID", MAIN_MENU_ID);
	ClassDB::bind_integer_constant(cls, menus, "APPLICATION_MENU_ID", APPLICATION_MENU_ID);
	ClassDB::bind_integer_constant(cls, menus, "WINDOW_MENU_ID", WINDOW_MENU_ID);
	ClassDB::bind_integer_constant(cls, menus, "HELP_MENU_ID", HELP_MENU_ID);
	ClassDB::bind_integer_constant(cls, menus, "DOCK_MENU_ID", DOCK_MENU_ID);
}

NativeMenu::NativeMenu() {
	singleton = this;
}

NativeMenu::~NativeMenu() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
