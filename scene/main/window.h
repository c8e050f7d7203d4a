#pragma once

// Stands in for the viewport, window and tween classes until they exist: only what the scene
// tree and its nodes need of the root window (a node that is its own viewport, the
// input-handled mark, visibility, title and minimum size, the window signals).

#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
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

// Stands in for the tween class until the animation classes exist: only what the tree
// and nodes need of a tween (its process and pause modes, the bound node, stepping and
// discarding). It runs for a set duration and then reports itself finished.
class Tween : public RefCounted {
	ZVCLASS(Tween, RefCounted);

public:
	enum TweenProcessMode {
		TWEEN_PROCESS_PHYSICS,
		TWEEN_PROCESS_IDLE,
	};

	enum TweenPauseMode {
		TWEEN_PAUSE_BOUND,
		TWEEN_PAUSE_STOP,
		TWEEN_PAUSE_PROCESS,
	};

private:
	TweenProcessMode process_mode = TWEEN_PROCESS_IDLE;
	TweenPauseMode pause_mode = TWEEN_PAUSE_BOUND;
	bool ignore_time_scale = false;
	ObjectID bound_node;
	bool is_bound = false;
	bool valid = true;
	double duration = 0.0;
	double elapsed = 0.0;

protected:
	static void _bind_methods();

public:
	Ref<Tween> bind_node(const Node *p_node);
	Ref<Tween> set_process_mode(TweenProcessMode p_mode);
	TweenProcessMode get_process_mode() const { return process_mode; }
	Ref<Tween> set_pause_mode(TweenPauseMode p_mode);
	Ref<Tween> set_ignore_time_scale(bool p_ignore);
	bool is_ignoring_time_scale() const { return ignore_time_scale; }
	void set_duration(double p_duration) { duration = p_duration; }
	double get_elapsed() const { return elapsed; }
	bool is_valid() const { return valid; }
	bool may_step(bool p_tree_paused) const;
	bool step(double p_delta);
	void discard() { valid = false; }
};
