#include "servers/display/display_server.h"

int DisplayServer::accessibility_should_increase_contrast() const {
	return -1;
}

int DisplayServer::accessibility_should_reduce_animation() const {
	return -1;
}

int DisplayServer::accessibility_should_reduce_transparency() const {
	return -1;
}

int DisplayServer::accessibility_screen_reader_active() const {
	return -1;
}

RID DisplayServer::accessibility_create_element(WindowID, AccessibilityRole) {
	return RID();
}

RID DisplayServer::accessibility_create_sub_element(const RID &, AccessibilityRole, int) {
	return RID();
}

RID DisplayServer::accessibility_create_sub_text_edit_elements(const RID &, const RID &, float, int) {
	return RID();
}

bool DisplayServer::accessibility_has_element(const RID &) const {
	return false;
}

void DisplayServer::accessibility_free_element(const RID &) {
}

void DisplayServer::accessibility_element_set_meta(const RID &, const Variant &) {
}

Variant DisplayServer::accessibility_element_get_meta(const RID &) const {
	return Variant();
}

void DisplayServer::accessibility_update_if_active(const Callable &) {
}

void DisplayServer::accessibility_update_set_focus(const RID &) {
}

RID DisplayServer::accessibility_get_window_root(WindowID) const {
	return RID();
}

void DisplayServer::accessibility_set_window_rect(WindowID, const Rect2 &, const Rect2 &) {
}

void DisplayServer::accessibility_set_window_focused(WindowID, bool) {
}

void DisplayServer::accessibility_update_set_role(const RID &, AccessibilityRole) {
}

void DisplayServer::accessibility_update_set_name(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_extra_info(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_description(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_value(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_tooltip(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_bounds(const RID &, const Rect2 &) {
}

void DisplayServer::accessibility_update_set_transform(const RID &, const Transform2D &) {
}

void DisplayServer::accessibility_update_add_child(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_controls(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_details(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_described_by(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_flow_to(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_labeled_by(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_add_related_radio_group(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_active_descendant(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_next_on_line(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_previous_on_line(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_member_of(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_in_page_link_target(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_error_message(const RID &, const RID &) {
}

void DisplayServer::accessibility_update_set_live(const RID &, AccessibilityLiveMode) {
}

void DisplayServer::accessibility_update_add_action(const RID &, AccessibilityAction, const Callable &) {
}

void DisplayServer::accessibility_update_add_custom_action(const RID &, int, const String &) {
}

void DisplayServer::accessibility_update_set_table_row_count(const RID &, int) {
}

void DisplayServer::accessibility_update_set_table_column_count(const RID &, int) {
}

void DisplayServer::accessibility_update_set_table_row_index(const RID &, int) {
}

void DisplayServer::accessibility_update_set_table_column_index(const RID &, int) {
}

void DisplayServer::accessibility_update_set_table_cell_position(const RID &, int, int) {
}

void DisplayServer::accessibility_update_set_table_cell_span(const RID &, int, int) {
}

void DisplayServer::accessibility_update_set_list_item_count(const RID &, int) {
}

void DisplayServer::accessibility_update_set_list_item_index(const RID &, int) {
}

void DisplayServer::accessibility_update_set_list_item_level(const RID &, int) {
}

void DisplayServer::accessibility_update_set_list_item_selected(const RID &, bool) {
}

void DisplayServer::accessibility_update_set_list_item_expanded(const RID &, bool) {
}

void DisplayServer::accessibility_update_set_popup_type(const RID &, AccessibilityPopupType) {
}

void DisplayServer::accessibility_update_set_checked(const RID &, bool) {
}

void DisplayServer::accessibility_update_set_num_value(const RID &, double) {
}

void DisplayServer::accessibility_update_set_num_range(const RID &, double, double) {
}

void DisplayServer::accessibility_update_set_num_step(const RID &, double) {
}

void DisplayServer::accessibility_update_set_num_jump(const RID &, double) {
}

void DisplayServer::accessibility_update_set_scroll_x(const RID &, double) {
}

void DisplayServer::accessibility_update_set_scroll_x_range(const RID &, double, double) {
}

void DisplayServer::accessibility_update_set_scroll_y(const RID &, double) {
}

void DisplayServer::accessibility_update_set_scroll_y_range(const RID &, double, double) {
}

void DisplayServer::accessibility_update_set_text_decorations(const RID &, bool, bool, bool) {
}

void DisplayServer::accessibility_update_set_text_align(const RID &, HorizontalAlignment) {
}

void DisplayServer::accessibility_update_set_text_selection(const RID &, const RID &, int, const RID &, int) {
}

void DisplayServer::accessibility_update_set_flag(const RID &, AccessibilityFlags, bool) {
}

void DisplayServer::accessibility_update_set_classname(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_placeholder(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_language(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_text_orientation(const RID &, bool) {
}

void DisplayServer::accessibility_update_set_list_orientation(const RID &, bool) {
}

void DisplayServer::accessibility_update_set_shortcut(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_url(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_role_description(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_state_description(const RID &, const String &) {
}

void DisplayServer::accessibility_update_set_color_value(const RID &, const Color &) {
}

void DisplayServer::accessibility_update_set_background_color(const RID &, const Color &) {
}

void DisplayServer::accessibility_update_set_foreground_color(const RID &, const Color &) {
}
