#pragma once

// Shows an icon in the desktop's notification area while the node is in the tree and
// visible, and turns clicks on it into "pressed". The display server does the platform
// work; without a display server that offers status indicators the node only keeps
// its settings.

#include "core/math/rect2.h"
#include "core/math/vector2i.h"
#include "scene/main/node.h"

class StatusIndicator : public Node {
	ZVCLASS(StatusIndicator, Node);

	Ref<Resource> icon;
	String tooltip;
	bool visible = true;
	NodePath menu;

protected:
	static void _bind_methods();

public:
	void set_icon(const Ref<Resource> &p_icon) { icon = p_icon; }
	Ref<Resource> get_icon() const { return icon; }
	void set_tooltip(const String &p_tooltip) { tooltip = p_tooltip; }
	String get_tooltip() const { return tooltip; }
	void set_menu(const NodePath &p_menu) { menu = p_menu; }
	NodePath get_menu() const { return menu; }
	void set_visible(bool p_visible) { visible = p_visible; }
	bool is_visible() const { return visible; }
	Rect2 get_rect() const { return Rect2(); }
	void on_indicator_pressed(int p_mouse_button, const Vector2i &p_mouse_position);
};
