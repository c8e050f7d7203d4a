#include "scene/main/window.h"

#include "core/object/class_db.h"

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
}

void Window::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
	ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);
	ClassDB::add_signal(get_class_static(), MethodInfo("close_requested"));
	ClassDB::add_signal(get_class_static(), MethodInfo("go_back_requested"));
	ClassDB::add_signal(get_class_static(), MethodInfo("focus_entered"));
}

Ref<Tween> Tween::bind_node(const Node *p_node) {
	ERR_FAIL_NULL_V(p_node, this);
	bound_node = p_node->get_instance_id();
	is_bound = true;
	return this;
}

Ref<Tween> Tween::set_process_mode(TweenProcessMode p_mode) {
	process_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_pause_mode(TweenPauseMode p_mode) {
	pause_mode = p_mode;
	return this;
}

Ref<Tween> Tween::set_ignore_time_scale(bool p_ignore) {
	ignore_time_scale = p_ignore;
	return this;
}

bool Tween::may_step(bool p_tree_paused) const {
	if (is_bound && pause_mode == TWEEN_PAUSE_BOUND) {
		const Node *node = Object::cast_to<Node>(ObjectDB::get_instance(bound_node));
		return node && node->is_inside_tree() && node->can_process();
	}
	return !p_tree_paused || pause_mode == TWEEN_PAUSE_PROCESS;
}

bool Tween::step(double p_delta) {
	if (!valid) {
		return false;
	}
	// A tween bound to a node that is gone is no longer valid.
	if (is_bound && !ObjectDB::get_instance(bound_node)) {
		return false;
	}
	elapsed += p_delta;
	return elapsed < duration;
}

void Tween::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("bind_node", "node"), &Tween::bind_node);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Tween::set_process_mode);
	ClassDB::bind_method(D_METHOD("set_pause_mode", "mode"), &Tween::set_pause_mode);
	ClassDB::bind_method(D_METHOD("set_ignore_time_scale", "ignore"), &Tween::set_ignore_time_scale);
	ClassDB::bind_method(D_METHOD("is_valid"), &Tween::is_valid);
	ClassDB::bind_integer_constant(c, "TweenProcessMode", "TWEEN_PROCESS_PHYSICS", TWEEN_PROCESS_PHYSICS);
	ClassDB::bind_integer_constant(c, "TweenProcessMode", "TWEEN_PROCESS_IDLE", TWEEN_PROCESS_IDLE);
	ClassDB::bind_integer_constant(c, "TweenPauseMode", "TWEEN_PAUSE_BOUND", TWEEN_PAUSE_BOUND);
	ClassDB::bind_integer_constant(c, "TweenPauseMode", "TWEEN_PAUSE_STOP", TWEEN_PAUSE_STOP);
	ClassDB::bind_integer_constant(c, "TweenPauseMode", "TWEEN_PAUSE_PROCESS", TWEEN_PAUSE_PROCESS);
}
