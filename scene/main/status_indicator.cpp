#include "scene/main/status_indicator.h"

#include "core/object/class_db.h"

void StatusIndicator::on_indicator_pressed(int p_mouse_button, const Vector2i &p_mouse_position) {
	emit_signal(SNAME("pressed"), p_mouse_button, p_mouse_position);
}

void StatusIndicator::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("set_tooltip", "tooltip"), &StatusIndicator::set_tooltip);
	ClassDB::bind_method(D_METHOD("get_tooltip"), &StatusIndicator::get_tooltip);
	ClassDB::bind_method(D_METHOD("set_icon", "texture"), &StatusIndicator::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon"), &StatusIndicator::get_icon);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &StatusIndicator::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &StatusIndicator::is_visible);
	ClassDB::bind_method(D_METHOD("set_menu", "menu"), &StatusIndicator::set_menu);
	ClassDB::bind_method(D_METHOD("get_menu"), &StatusIndicator::get_menu);
	ClassDB::bind_method(D_METHOD("get_rect"), &StatusIndicator::get_rect);

	ClassDB::add_signal(c, MethodInfo("pressed", PropertyInfo(Variant::INT, "mouse_button"), PropertyInfo(Variant::VECTOR2I, "mouse_position")));

	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "tooltip", PROPERTY_HINT_MULTILINE_TEXT), "set_tooltip", "get_tooltip");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_icon", "get_icon");
	ClassDB::add_property(c, PropertyInfo(Variant::NODE_PATH, "menu", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "PopupMenu"), "set_menu", "get_menu");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
}
