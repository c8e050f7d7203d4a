#include "servers/display/native_menu.h"

NativeMenu *NativeMenu::singleton = nullptr;

#define NATIVE_MENU_UNSUPPORTED WARN_PRINT("Global menus are not supported on this platform.")

bool NativeMenu::has_feature(Feature) const {
	return false;
}

bool NativeMenu::has_system_menu(SystemMenus) const {
	return false;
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

RID NativeMenu::get_system_menu(SystemMenus) const {
	NATIVE_MENU_UNSUPPORTED;
	return RID();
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

Size2 NativeMenu::get_size(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return Size2();
}

void NativeMenu::popup(const RID &, const Vector2i &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_interface_direction(const RID &, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_popup_open_callback(const RID &, const Callable &) {
	NATIVE_MENU_UNSUPPORTED;
}

Callable NativeMenu::get_popup_open_callback(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return Callable();
}

void NativeMenu::set_popup_close_callback(const RID &, const Callable &) {
	NATIVE_MENU_UNSUPPORTED;
}

Callable NativeMenu::get_popup_close_callback(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return Callable();
}

void NativeMenu::set_minimum_width(const RID &, float) {
	NATIVE_MENU_UNSUPPORTED;
}

float NativeMenu::get_minimum_width(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return 0.0f;
}

bool NativeMenu::is_opened(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

int NativeMenu::add_submenu_item(const RID &, const String &, const RID &, const Variant &, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_check_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_icon_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_icon_check_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_radio_check_item(const RID &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_icon_radio_check_item(const RID &, const Ref<Resource> &, const String &, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_multistate_item(const RID &, const String &, int, int, const Callable &, const Callable &, const Variant &, Key, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::add_separator(const RID &, int) {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::find_item_index_with_text(const RID &, const String &) const {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::find_item_index_with_tag(const RID &, const Variant &) const {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::find_item_index_with_submenu(const RID & p_rid, const RID & p_submenu_rid) const {
	if (!has_menu(p_rid) || !has_menu(p_submenu_rid)) {
		return -1;
	}
	for (int i = 0; i < get_item_count(p_rid); i++) {
		if (get_item_submenu(p_rid, i) == p_submenu_rid) {
			return i;
		}
	}
	return -1;
}

bool NativeMenu::is_item_checked(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

bool NativeMenu::is_item_checkable(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

bool NativeMenu::is_item_radio_checkable(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

Callable NativeMenu::get_item_callback(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return Callable();
}

Callable NativeMenu::get_item_key_callback(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return Callable();
}

Variant NativeMenu::get_item_tag(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return Variant();
}

String NativeMenu::get_item_text(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return String();
}

RID NativeMenu::get_item_submenu(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return RID();
}

Key NativeMenu::get_item_accelerator(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return KEY_NONE;
}

bool NativeMenu::is_item_disabled(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

bool NativeMenu::is_item_hidden(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

String NativeMenu::get_item_tooltip(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return String();
}

int NativeMenu::get_item_state(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

int NativeMenu::get_item_max_states(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return -1;
}

Ref<Resource> NativeMenu::get_item_icon(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return Ref<Resource>();
}

int NativeMenu::get_item_indentation_level(const RID &, int) const {
	NATIVE_MENU_UNSUPPORTED;
	return 0;
}

void NativeMenu::set_item_checked(const RID &, int, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_checkable(const RID &, int, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_radio_checkable(const RID &, int, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_callback(const RID &, int, const Callable &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_key_callback(const RID &, int, const Callable &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_hover_callbacks(const RID &, int, const Callable &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_tag(const RID &, int, const Variant &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_text(const RID &, int, const String &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_submenu(const RID &, int, const RID &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_accelerator(const RID &, int, Key) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_disabled(const RID &, int, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_hidden(const RID &, int, bool) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_tooltip(const RID &, int, const String &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_state(const RID &, int, int) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_max_states(const RID &, int, int) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_icon(const RID &, int, const Ref<Resource> &) {
	NATIVE_MENU_UNSUPPORTED;
}

void NativeMenu::set_item_indentation_level(const RID &, int, int) {
	NATIVE_MENU_UNSUPPORTED;
}

int NativeMenu::get_item_count(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return 0;
}

bool NativeMenu::is_system_menu(const RID &) const {
	NATIVE_MENU_UNSUPPORTED;
	return false;
}

void NativeMenu::remove_item(const RID &, int) {
	NATIVE_MENU_UNSUPPORTED;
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
	ClassDB::bind_method(D_METHOD("get_size", "rid"), &NativeMenu::get_size);
	ClassDB::bind_method(D_METHOD("popup", "rid", "position"), &NativeMenu::popup);
	ClassDB::bind_method(D_METHOD("set_interface_direction", "rid", "is_rtl"), &NativeMenu::set_interface_direction);
	ClassDB::bind_method(D_METHOD("set_popup_open_callback", "rid", "callback"), &NativeMenu::set_popup_open_callback);
	ClassDB::bind_method(D_METHOD("get_popup_open_callback", "rid"), &NativeMenu::get_popup_open_callback);
	ClassDB::bind_method(D_METHOD("set_popup_close_callback", "rid", "callback"), &NativeMenu::set_popup_close_callback);
	ClassDB::bind_method(D_METHOD("get_popup_close_callback", "rid"), &NativeMenu::get_popup_close_callback);
	ClassDB::bind_method(D_METHOD("set_minimum_width", "rid", "width"), &NativeMenu::set_minimum_width);
	ClassDB::bind_method(D_METHOD("get_minimum_width", "rid"), &NativeMenu::get_minimum_width);
	ClassDB::bind_method(D_METHOD("is_opened", "rid"), &NativeMenu::is_opened);
	ClassDB::bind_method(D_METHOD("add_submenu_item", "rid", "label", "submenu_rid", "tag", "index"), &NativeMenu::add_submenu_item, DEFVAL(Variant()), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_item", "rid", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_check_item", "rid", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_check_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_icon_item", "rid", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_icon_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_icon_check_item", "rid", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_icon_check_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_radio_check_item", "rid", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_radio_check_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_icon_radio_check_item", "rid", "icon", "label", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_icon_radio_check_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_multistate_item", "rid", "label", "max_states", "default_state", "callback", "key_callback", "tag", "accelerator", "index"), &NativeMenu::add_multistate_item, DEFVAL(Callable()), DEFVAL(Callable()), DEFVAL(Variant()), DEFVAL(KEY_NONE), DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("add_separator", "rid", "index"), &NativeMenu::add_separator, DEFVAL(-1));
	ClassDB::bind_method(D_METHOD("find_item_index_with_text", "rid", "text"), &NativeMenu::find_item_index_with_text);
	ClassDB::bind_method(D_METHOD("find_item_index_with_tag", "rid", "tag"), &NativeMenu::find_item_index_with_tag);
	ClassDB::bind_method(D_METHOD("find_item_index_with_submenu", "rid", "submenu_rid"), &NativeMenu::find_item_index_with_submenu);
	ClassDB::bind_method(D_METHOD("is_item_checked", "rid", "idx"), &NativeMenu::is_item_checked);
	ClassDB::bind_method(D_METHOD("is_item_checkable", "rid", "idx"), &NativeMenu::is_item_checkable);
	ClassDB::bind_method(D_METHOD("is_item_radio_checkable", "rid", "idx"), &NativeMenu::is_item_radio_checkable);
	ClassDB::bind_method(D_METHOD("get_item_callback", "rid", "idx"), &NativeMenu::get_item_callback);
	ClassDB::bind_method(D_METHOD("get_item_key_callback", "rid", "idx"), &NativeMenu::get_item_key_callback);
	ClassDB::bind_method(D_METHOD("get_item_tag", "rid", "idx"), &NativeMenu::get_item_tag);
	ClassDB::bind_method(D_METHOD("get_item_text", "rid", "idx"), &NativeMenu::get_item_text);
	ClassDB::bind_method(D_METHOD("get_item_submenu", "rid", "idx"), &NativeMenu::get_item_submenu);
	ClassDB::bind_method(D_METHOD("get_item_accelerator", "rid", "idx"), &NativeMenu::get_item_accelerator);
	ClassDB::bind_method(D_METHOD("is_item_disabled", "rid", "idx"), &NativeMenu::is_item_disabled);
	ClassDB::bind_method(D_METHOD("is_item_hidden", "rid", "idx"), &NativeMenu::is_item_hidden);
	ClassDB::bind_method(D_METHOD("get_item_tooltip", "rid", "idx"), &NativeMenu::get_item_tooltip);
	ClassDB::bind_method(D_METHOD("get_item_state", "rid", "idx"), &NativeMenu::get_item_state);
	ClassDB::bind_method(D_METHOD("get_item_max_states", "rid", "idx"), &NativeMenu::get_item_max_states);
	ClassDB::bind_method(D_METHOD("get_item_icon", "rid", "idx"), &NativeMenu::get_item_icon);
	ClassDB::bind_method(D_METHOD("get_item_indentation_level", "rid", "idx"), &NativeMenu::get_item_indentation_level);
	ClassDB::bind_method(D_METHOD("set_item_checked", "rid", "idx", "checked"), &NativeMenu::set_item_checked);
	ClassDB::bind_method(D_METHOD("set_item_checkable", "rid", "idx", "checkable"), &NativeMenu::set_item_checkable);
	ClassDB::bind_method(D_METHOD("set_item_radio_checkable", "rid", "idx", "checkable"), &NativeMenu::set_item_radio_checkable);
	ClassDB::bind_method(D_METHOD("set_item_callback", "rid", "idx", "callback"), &NativeMenu::set_item_callback);
	ClassDB::bind_method(D_METHOD("set_item_hover_callbacks", "rid", "idx", "callback"), &NativeMenu::set_item_hover_callbacks);
	ClassDB::bind_method(D_METHOD("set_item_key_callback", "rid", "idx", "key_callback"), &NativeMenu::set_item_key_callback);
	ClassDB::bind_method(D_METHOD("set_item_tag", "rid", "idx", "tag"), &NativeMenu::set_item_tag);
	ClassDB::bind_method(D_METHOD("set_item_text", "rid", "idx", "text"), &NativeMenu::set_item_text);
	ClassDB::bind_method(D_METHOD("set_item_submenu", "rid", "idx", "submenu_rid"), &NativeMenu::set_item_submenu);
	ClassDB::bind_method(D_METHOD("set_item_accelerator", "rid", "idx", "keycode"), &NativeMenu::set_item_accelerator);
	ClassDB::bind_method(D_METHOD("set_item_disabled", "rid", "idx", "disabled"), &NativeMenu::set_item_disabled);
	ClassDB::bind_method(D_METHOD("set_item_hidden", "rid", "idx", "hidden"), &NativeMenu::set_item_hidden);
	ClassDB::bind_method(D_METHOD("set_item_tooltip", "rid", "idx", "tooltip"), &NativeMenu::set_item_tooltip);
	ClassDB::bind_method(D_METHOD("set_item_state", "rid", "idx", "state"), &NativeMenu::set_item_state);
	ClassDB::bind_method(D_METHOD("set_item_max_states", "rid", "idx", "max_states"), &NativeMenu::set_item_max_states);
	ClassDB::bind_method(D_METHOD("set_item_icon", "rid", "idx", "icon"), &NativeMenu::set_item_icon);
	ClassDB::bind_method(D_METHOD("set_item_indentation_level", "rid", "idx", "level"), &NativeMenu::set_item_indentation_level);
	ClassDB::bind_method(D_METHOD("get_item_count", "rid"), &NativeMenu::get_item_count);
	ClassDB::bind_method(D_METHOD("is_system_menu", "rid"), &NativeMenu::is_system_menu);
	ClassDB::bind_method(D_METHOD("remove_item", "rid", "idx"), &NativeMenu::remove_item);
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
