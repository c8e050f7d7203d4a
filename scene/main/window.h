#pragma once

// Stands in for the viewport and window classes until they exist: only what the scene
// tree and its nodes need of the root window (a node that is its own viewport, the
// input-handled mark, visibility, title and minimum size, the window signals).

#include "core/math/vector2i.h"
#include "scene/main/node.h"

class Viewport : public Node {
	ZVCLASS(Viewport, Node);

	bool input_handled = false;
	Node *gui_focus_owner = nullptr;

protected:
	static void _bind_methods();

public:
	bool is_input_handled() const { return input_handled; }
	void set_input_as_handled() { input_handled = true; }
	// The input road clears the mark before each event.
	void clear_input_handled() { input_handled = false; }
	Node *gui_get_focus_owner() const { return gui_focus_owner; }
	void update_mouse_cursor_state() {}
};

class Window : public Viewport {
	ZVCLASS(Window, Viewport);

	String title;
	Vector2i min_size;
	bool visible = true;

protected:
	static void _bind_methods();

public:
	void set_title(const String &p_title) { title = p_title; }
	String get_title() const { return title; }
	void set_min_size(const Vector2i &p_size) { min_size = p_size; }
	Vector2i get_min_size() const { return min_size; }
	void set_visible(bool p_visible) { visible = p_visible; }
	bool is_visible() const { return visible; }
	Window *get_exclusive_child() const { return nullptr; }
};
