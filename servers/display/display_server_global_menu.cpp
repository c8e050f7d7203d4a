#include "servers/display/display_server.h"

#include "servers/display/native_menu.h"

// The global-menu operations map a root name to a native menu and forward to it; the
// special names stand for the system menus.
RID DisplayServer::_get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const {
	static const struct {
		const char *name;
		NativeMenu::SystemMenus id;
	} system_menus[] = {
		{ "_main", NativeMenu::MAIN_MENU_ID },
		{ "_apple", NativeMenu::APPLICATION_MENU_ID },
		{ "_dock", NativeMenu::DOCK_MENU_ID },
		{ "_help", NativeMenu::HELP_MENU_ID },
		{ "_window", NativeMenu::WINDOW_MENU_ID },
	};
	for (const auto &system_menu : system_menus) {
		if (p_menu_root == system_menu.name) {
			return p_nmenu->get_system_menu(system_menu.id);
		}
	}
	if (const RID *rid = menu_names.getptr(p_menu_root)) {
		return *rid;
	}
	const RID rid = p_nmenu->create_menu();
	menu_names.insert(p_menu_root, rid);
	return rid;
}

String DisplayServer::_get_name_from_rid(NativeMenu *p_nmenu, const RID &p_rid) const {
	if (p_nmenu->is_system_menu(p_rid)) {
		return String();
	}
	for (const KeyValue<String, RID> &entry : menu_names) {
		if (entry.value == p_rid) {
			return entry.key;
		}
	}
	return String();
}

void DisplayServer::global_menu_set_popup_callbacks(const String & p_menu_root, const Callable & p_open_callback, const Callable & p_close_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_popup_open_callback(rid, p_open_callback);
	nmenu->set_popup_close_callback(rid, p_close_callback);
}

int DisplayServer::global_menu_add_submenu_item(const String & p_menu_root, const String & p_label, const String & p_submenu, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_submenu_item(rid, p_label, _get_rid_from_name(nmenu, p_submenu), Variant(), p_index);
}

int DisplayServer::global_menu_add_item(const String & p_menu_root, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_item(rid, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_check_item(const String & p_menu_root, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_check_item(rid, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_icon_item(const String & p_menu_root, const Ref<Resource> & p_icon, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_icon_item(rid, p_icon, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_icon_check_item(const String & p_menu_root, const Ref<Resource> & p_icon, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_icon_check_item(rid, p_icon, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_radio_check_item(const String & p_menu_root, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_radio_check_item(rid, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_icon_radio_check_item(const String & p_menu_root, const Ref<Resource> & p_icon, const String & p_label, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_icon_radio_check_item(rid, p_icon, p_label, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_multistate_item(const String & p_menu_root, const String & p_label, int p_max_states, int p_default_state, const Callable & p_callback, const Callable & p_key_callback, const Variant & p_tag, Key p_accelerator, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_multistate_item(rid, p_label, p_max_states, p_default_state, p_callback, p_key_callback, p_tag, p_accelerator, p_index);
}

int DisplayServer::global_menu_add_separator(const String & p_menu_root, int p_index) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->add_separator(rid, p_index);
}

int DisplayServer::global_menu_get_item_index_from_text(const String & p_menu_root, const String & p_text) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->find_item_index_with_text(rid, p_text);
}

int DisplayServer::global_menu_get_item_index_from_tag(const String & p_menu_root, const Variant & p_tag) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->find_item_index_with_tag(rid, p_tag);
}

bool DisplayServer::global_menu_is_item_checked(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, false);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->is_item_checked(rid, p_idx);
}

bool DisplayServer::global_menu_is_item_checkable(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, false);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->is_item_checkable(rid, p_idx);
}

bool DisplayServer::global_menu_is_item_radio_checkable(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, false);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->is_item_radio_checkable(rid, p_idx);
}

Callable DisplayServer::global_menu_get_item_callback(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Callable());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_callback(rid, p_idx);
}

Callable DisplayServer::global_menu_get_item_key_callback(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Callable());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_key_callback(rid, p_idx);
}

Variant DisplayServer::global_menu_get_item_tag(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Variant());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_tag(rid, p_idx);
}

String DisplayServer::global_menu_get_item_text(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, String());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_text(rid, p_idx);
}

String DisplayServer::global_menu_get_item_submenu(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, String());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return _get_name_from_rid(nmenu, nmenu->get_item_submenu(rid, p_idx));
}

Key DisplayServer::global_menu_get_item_accelerator(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, KEY_NONE);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_accelerator(rid, p_idx);
}

bool DisplayServer::global_menu_is_item_disabled(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, false);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->is_item_disabled(rid, p_idx);
}

bool DisplayServer::global_menu_is_item_hidden(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, false);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->is_item_hidden(rid, p_idx);
}

String DisplayServer::global_menu_get_item_tooltip(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, String());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_tooltip(rid, p_idx);
}

int DisplayServer::global_menu_get_item_state(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_state(rid, p_idx);
}

int DisplayServer::global_menu_get_item_max_states(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, -1);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_max_states(rid, p_idx);
}

Ref<Resource> DisplayServer::global_menu_get_item_icon(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Ref<Resource>());
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_icon(rid, p_idx);
}

int DisplayServer::global_menu_get_item_indentation_level(const String & p_menu_root, int p_idx) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, 0);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_indentation_level(rid, p_idx);
}

void DisplayServer::global_menu_set_item_checked(const String & p_menu_root, int p_idx, bool p_checked) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_checked(rid, p_idx, p_checked);
}

void DisplayServer::global_menu_set_item_checkable(const String & p_menu_root, int p_idx, bool p_checkable) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_checkable(rid, p_idx, p_checkable);
}

void DisplayServer::global_menu_set_item_radio_checkable(const String & p_menu_root, int p_idx, bool p_checkable) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_radio_checkable(rid, p_idx, p_checkable);
}

void DisplayServer::global_menu_set_item_callback(const String & p_menu_root, int p_idx, const Callable & p_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_callback(rid, p_idx, p_callback);
}

void DisplayServer::global_menu_set_item_key_callback(const String & p_menu_root, int p_idx, const Callable & p_key_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_key_callback(rid, p_idx, p_key_callback);
}

void DisplayServer::global_menu_set_item_hover_callbacks(const String & p_menu_root, int p_idx, const Callable & p_callback) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_hover_callbacks(rid, p_idx, p_callback);
}

void DisplayServer::global_menu_set_item_tag(const String & p_menu_root, int p_idx, const Variant & p_tag) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_tag(rid, p_idx, p_tag);
}

void DisplayServer::global_menu_set_item_text(const String & p_menu_root, int p_idx, const String & p_text) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_text(rid, p_idx, p_text);
}

void DisplayServer::global_menu_set_item_submenu(const String & p_menu_root, int p_idx, const String & p_submenu) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_submenu(rid, p_idx, _get_rid_from_name(nmenu, p_submenu));
}

void DisplayServer::global_menu_set_item_accelerator(const String & p_menu_root, int p_idx, Key p_keycode) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_accelerator(rid, p_idx, p_keycode);
}

void DisplayServer::global_menu_set_item_disabled(const String & p_menu_root, int p_idx, bool p_disabled) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_disabled(rid, p_idx, p_disabled);
}

void DisplayServer::global_menu_set_item_hidden(const String & p_menu_root, int p_idx, bool p_hidden) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_hidden(rid, p_idx, p_hidden);
}

void DisplayServer::global_menu_set_item_tooltip(const String & p_menu_root, int p_idx, const String & p_tooltip) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_tooltip(rid, p_idx, p_tooltip);
}

void DisplayServer::global_menu_set_item_state(const String & p_menu_root, int p_idx, int p_state) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_state(rid, p_idx, p_state);
}

void DisplayServer::global_menu_set_item_max_states(const String & p_menu_root, int p_idx, int p_max_states) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_max_states(rid, p_idx, p_max_states);
}

void DisplayServer::global_menu_set_item_icon(const String & p_menu_root, int p_idx, const Ref<Resource> & p_icon) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_icon(rid, p_idx, p_icon);
}

void DisplayServer::global_menu_set_item_indentation_level(const String & p_menu_root, int p_idx, int p_level) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->set_item_indentation_level(rid, p_idx, p_level);
}

int DisplayServer::global_menu_get_item_count(const String & p_menu_root) const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, 0);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	return nmenu->get_item_count(rid);
}

void DisplayServer::global_menu_remove_item(const String & p_menu_root, int p_idx) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->remove_item(rid, p_idx);
}

void DisplayServer::global_menu_clear(const String & p_menu_root) {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL(nmenu);
	const RID rid = _get_rid_from_name(nmenu, p_menu_root);
	nmenu->clear(rid);
	// A menu of ours goes with its items, so the next use of the name starts afresh.
	if (!nmenu->is_system_menu(rid)) {
		nmenu->free_menu(rid);
		menu_names.erase(p_menu_root);
	}
}

Dictionary DisplayServer::global_menu_get_system_menu_roots() const {
	NativeMenu *nmenu = NativeMenu::get_singleton();
	ERR_FAIL_NULL_V(nmenu, Dictionary());
	Dictionary roots;
	if (nmenu->has_system_menu(NativeMenu::DOCK_MENU_ID)) {
		roots["_dock"] = "@Dock";
	}
	if (nmenu->has_system_menu(NativeMenu::APPLICATION_MENU_ID)) {
		roots["_apple"] = "@Apple";
	}
	if (nmenu->has_system_menu(NativeMenu::WINDOW_MENU_ID)) {
		roots["_window"] = "Window";
	}
	if (nmenu->has_system_menu(NativeMenu::HELP_MENU_ID)) {
		roots["_help"] = "Help";
	}
	return roots;
}
