#include "scene/main/scene_tree.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

#include <algorithm>

// Method and group names may come as either string type.
static bool _is_text(const Variant &p_value) {
	return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
}

SceneTree *SceneTree::singleton = nullptr;
bool SceneTree::physics_interpolation_enabled = false;
SceneTree::IdleCallback SceneTree::idle_callbacks[SceneTree::MAX_IDLE_CALLBACKS];
int SceneTree::idle_callback_count = 0;
thread_local Node *SceneTree::current_process_thread_group = nullptr;
thread_local Node *SceneTree::node_in_process_callback = nullptr;

/* Timers */

void SceneTreeTimer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_time_left", "time"), &SceneTreeTimer::set_time_left);
	ClassDB::bind_method(D_METHOD("get_time_left"), &SceneTreeTimer::get_time_left);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s"), "set_time_left", "get_time_left");
	ClassDB::add_signal(get_class_static(), MethodInfo("timeout"));
}

void SceneTreeTimer::release_connections() {
	List<Connection> connections;
	list_all_connections(&connections);
	for (const Connection &c : connections) {
		disconnect(c.signal.get_name(), c.callable);
	}
}

/* Construction */

SceneTree::SceneTree() :
		default_process_group(nullptr) {
	if (!singleton) {
		singleton = this;
	}
	process_group_call_queue_allocator = memnew(CallQueue::Allocator(64));
	process_groups.push_back(&default_process_group);

	if (ProjectSettings::get_singleton()) {
		debug_collisions_color = GLOBAL_DEF("debug/shapes/collision/shape_color", Color(0.0, 0.6, 0.7, 0.42));
		debug_collision_contact_color = GLOBAL_DEF("debug/shapes/collision/contact_color", Color(1.0, 0.2, 0.1, 0.8));
		debug_paths_color = GLOBAL_DEF("debug/shapes/paths/geometry_color", Color(0.1, 1.0, 0.7, 0.4));
		debug_paths_width = GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "debug/shapes/paths/geometry_width", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 2.0);
		collision_debug_contacts = GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/shapes/collision/max_contacts_displayed", PROPERTY_HINT_RANGE, "0,20000,1"), 10000);
		GLOBAL_DEF("debug/shapes/collision/draw_2d_outlines", true);
		if (ProjectSettings::get_singleton()->has_setting("accessibility/general/updates_per_second")) {
			accessibility_upd_per_sec = int64_t(GLOBAL_GET("accessibility/general/updates_per_second"));
		}
		// The root's rendering settings; they reach the root once viewports render.
		GLOBAL_DEF("rendering/viewport/transparent_background", false);
		GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast),SMAA (Average)"), 0);
		GLOBAL_DEF_BASIC("rendering/anti_aliasing/quality/use_taa", false);
		GLOBAL_DEF("rendering/anti_aliasing/quality/use_debanding", false);
		GLOBAL_DEF("rendering/occlusion_culling/use_occlusion_culling", false);
		GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "rendering/mesh_lod/lod_change/threshold_pixels", PROPERTY_HINT_RANGE, "0,1024,0.1"), 1.0);
		GLOBAL_DEF_BASIC("rendering/2d/snap/snap_2d_transforms_to_pixel", false);
		GLOBAL_DEF("rendering/2d/snap/snap_2d_vertices_to_pixel", false);
		GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/vrs/mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR"), 0);
		GLOBAL_DEF(PropertyInfo(Variant::STRING, "rendering/vrs/texture", PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp"), String());
		GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_size", PROPERTY_HINT_RANGE, "256,16384"), 4096);
		GLOBAL_DEF("rendering/lights_and_shadows/positional_shadow/atlas_size.mobile", 2048);
		const String subdiv_hint = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
		const int subdiv_defaults[4] = { 2, 2, 3, 4 };
		for (int i = 0; i < 4; i++) {
			GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_" + String::num_int64(i) + "_subdiv", PROPERTY_HINT_ENUM, subdiv_hint), subdiv_defaults[i]);
		}
		GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/sdf/oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%"), 1);
		GLOBAL_DEF(PropertyInfo(Variant::INT, "rendering/2d/sdf/scale", PROPERTY_HINT_ENUM, "100%,50%,25%"), 1);
	}

	root = memnew(Window);
	root->set_min_size(Vector2i(64, 64));
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_name("root");
	bool root_translate = true;
	String title;
	if (ProjectSettings::get_singleton()) {
		if (ProjectSettings::get_singleton()->has_setting("internationalization/rendering/root_node_auto_translate")) {
			root_translate = GLOBAL_GET("internationalization/rendering/root_node_auto_translate");
		}
		if (ProjectSettings::get_singleton()->has_setting("application/config/name")) {
			title = GLOBAL_GET("application/config/name");
		}
	}
	root->set_auto_translate_mode(root_translate ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
	root->set_title(title);

	bool interpolation = false;
	if (ProjectSettings::get_singleton()) {
		interpolation = GLOBAL_DEF("physics/common/physics_interpolation", false);
	}
	set_physics_interpolation_enabled(interpolation);
	if (interpolation && Engine::get_singleton()) {
		Engine::get_singleton()->set_physics_jitter_fix(0);
	}

	set_multiplayer(MultiplayerAPI::create_default_interface());

	if (ProjectSettings::get_singleton()) {
		GLOBAL_DEF("physics/common/enable_object_picking", true);
	}

	root->connect("close_requested", callable_mp(this, &SceneTree::_main_window_close));
	root->connect("go_back_requested", callable_mp(this, &SceneTree::_main_window_go_back));
}

SceneTree::~SceneTree() {
	if (prev_scene_id.is_valid()) {
		if (Object *prev = ObjectDB::get_instance(prev_scene_id)) {
			memdelete(prev);
		}
		prev_scene_id = ObjectID();
	}
	if (pending_new_scene_id.is_valid()) {
		if (Object *pending = ObjectDB::get_instance(pending_new_scene_id)) {
			memdelete(pending);
		}
		pending_new_scene_id = ObjectID();
	}
	if (root) {
		root->_change_tree(nullptr);
		root->_propagate_after_tree_exit();
		memdelete(root);
		root = nullptr;
	}
	for (ProcessGroup *pg : process_groups) {
		if (pg != &default_process_group) {
			memdelete(pg);
		}
	}
	process_groups.clear();
	// The default group's queue uses the shared page pool: empty it before the pool goes.
	default_process_group.call_queue.clear();
	memdelete(process_group_call_queue_allocator);
	if (singleton == this) {
		singleton = nullptr;
	}
}

void SceneTree::_main_window_close() {
	if (accept_quit) {
		quit_requested = true;
	}
}

void SceneTree::_main_window_go_back() {
	if (quit_on_go_back) {
		quit_requested = true;
	}
}

/* Frames */

void SceneTree::initialize() {
	ERR_FAIL_NULL(root);
	MainLoop::initialize();
	root->_change_tree(this);
}

void SceneTree::before_physics_step() {
	if (!physics_interpolation_enabled) {
		return;
	}
	flush_transform_notifications();
}

void SceneTree::after_physics_step() {
	if (!physics_interpolation_enabled) {
		return;
	}
	flush_transform_notifications();
}

bool SceneTree::physics_process(double p_time) {
	current_frame++;
	flush_transform_notifications();
	if (MainLoop::physics_process(p_time)) {
		quit_requested = true;
	}
	physics_process_time = p_time;
	emit_signal(SNAME("physics_frame"));
	call_group_flags(GROUP_CALL_DEFAULT, SNAME("_picking_viewports"), SNAME("_process_picking"));
	_process(true);
	_flush_ugc();
	if (MessageQueue::get_singleton()) {
		MessageQueue::get_singleton()->flush();
	}
	_process_timers(p_time, true);
	_process_tweens(p_time, true);
	flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();
	return quit_requested;
}

bool SceneTree::process(double p_time) {
	if (physics_interpolation_enabled) {
		flush_transform_notifications();
	}
	if (MainLoop::process(p_time)) {
		quit_requested = true;
	}
	process_time = p_time;
	if (multiplayer_poll) {
		if (multiplayer.is_valid()) {
			multiplayer->poll();
		}
		for (KeyValue<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
			kv.value->poll();
		}
	}
	emit_signal(SNAME("process_frame"));
	if (MessageQueue::get_singleton()) {
		MessageQueue::get_singleton()->flush();
	}
	flush_transform_notifications();
	_process(false);
	_flush_ugc();
	if (MessageQueue::get_singleton()) {
		MessageQueue::get_singleton()->flush();
	}
	flush_transform_notifications();
	if (pending_new_scene_id.is_valid()) {
		_flush_scene_change();
	}
	_process_timers(p_time, false);
	_process_tweens(p_time, false);
	flush_transform_notifications();
	_flush_delete_queue();
	_call_idle_callbacks();
	return quit_requested;
}

void SceneTree::finalize() {
	_flush_delete_queue();
	_flush_ugc();
	if (root) {
		root->_change_tree(nullptr);
		root->_propagate_after_tree_exit();
		memdelete(root);
		root = nullptr;
		_flush_delete_queue();
	}
	MainLoop::finalize();
	{
		MutexLock lock(mutex);
		for (Ref<SceneTreeTimer> &timer : timers) {
			timer->release_connections();
		}
		timers.clear();
		for (Ref<Tween> &tween : tweens) {
			tween->discard();
		}
		tweens.clear();
	}
}

void SceneTree::quit(int p_exit_code) {
	MutexLock lock(mutex);
	if (OS::get_singleton()) {
		OS::get_singleton()->store_exit_code(p_exit_code);
	}
	quit_requested = true;
}

void SceneTree::set_pause(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Pause can only be set from the main thread.");
	ERR_FAIL_COND_MSG(suspended, "Pause state cannot be modified while suspended.");
	if (p_enabled == paused) {
		return;
	}
	paused = p_enabled;
	if (root) {
		root->propagate_pause_change(p_enabled);
	}
}

void SceneTree::set_suspend(bool p_enabled) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Suspend can only be set from the main thread.");
	if (p_enabled == suspended) {
		return;
	}
	suspended = p_enabled;
	if (Engine::get_singleton()) {
		Engine::get_singleton()->set_time_scale_frozen(p_enabled);
	}
	if (root) {
		root->_notify_suspend_subtree(p_enabled);
	}
}

void SceneTree::_notification(int p_notification) {
	if (root && p_notification >= NOTIFICATION_OS_MEMORY_WARNING && p_notification <= NOTIFICATION_APPLICATION_FOCUS_OUT) {
		root->propagate_notification(p_notification);
	}
}

void SceneTree::tree_changed() {
	emit_signal(tree_changed_name);
}

void SceneTree::node_added(Node *p_node) {
	emit_signal(node_added_name, p_node);
}

void SceneTree::node_removed(Node *p_node) {
	if (current_scene == p_node) {
		current_scene = nullptr;
	}
	emit_signal(node_removed_name, p_node);
	MutexLock lock(mutex);
	if (nodes_removed_on_group_call_lock) {
		nodes_removed_on_group_call.insert(p_node);
	}
}

void SceneTree::node_renamed(Node *p_node) {
	emit_signal(node_renamed_name, p_node);
}

void SceneTree::flush_transform_notifications() {
	MutexLock lock(mutex);
	SelfList<Node> *n = xform_change_list.first();
	while (n) {
		Node *node = n->item();
		SelfList<Node> *nx = n->next();
		xform_change_list.remove(n);
		n = nx;
		node->notification(Node::NOTIFICATION_TRANSFORM_CHANGED);
	}
}

void SceneTree::_call_idle_callbacks() {
	for (int i = 0; i < idle_callback_count; i++) {
		idle_callbacks[i]();
	}
}

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callbacks[idle_callback_count++] = p_callback;
}

/* Groups */

SceneTree::Group *SceneTree::add_to_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(mutex);
	HashMap<StringName, Group>::Iterator E = group_map.find(p_group);
	if (!E) {
		E = group_map.insert(p_group, Group());
	}
	ERR_FAIL_COND_V_MSG(E->value.nodes.has(p_node), &E->value, "Already in group: " + String(p_group) + ".");
	E->value.nodes.push_back(p_node);
	E->value.changed = true;
	return &E->value;
}

void SceneTree::remove_from_group(const StringName &p_group, Node *p_node) {
	MutexLock lock(mutex);
	HashMap<StringName, Group>::Iterator E = group_map.find(p_group);
	ERR_FAIL_COND(!E);
	E->value.nodes.erase(p_node);
	if (E->value.nodes.is_empty()) {
		group_map.erase(p_group);
	}
}

void SceneTree::_sort_group(Group &p_group) {
	if (!p_group.changed) {
		return;
	}
	if (!p_group.nodes.is_empty()) {
		Node **nodes = p_group.nodes.ptrw();
		std::sort(nodes, nodes + p_group.nodes.size(), [](const Node *a, const Node *b) { return b->is_greater_than(a); });
	}
	p_group.changed = false;
}

bool SceneTree::_copy_group_members(const StringName &p_group, Vector<Node *> &r_nodes) {
	MutexLock lock(mutex);
	Group *g = group_map.getptr(p_group);
	if (!g || g->nodes.is_empty()) {
		return false;
	}
	_sort_group(*g);
	r_nodes = g->nodes;
	return true;
}

bool SceneTree::has_group(const StringName &p_identifier) const {
	MutexLock lock(mutex);
	return group_map.has(p_identifier);
}

int SceneTree::get_node_count_in_group(const StringName &p_group) const {
	MutexLock lock(mutex);
	const Group *g = group_map.getptr(p_group);
	return g ? g->nodes.size() : 0;
}

Node *SceneTree::get_first_node_in_group(const StringName &p_group) {
	MutexLock lock(mutex);
	Group *g = group_map.getptr(p_group);
	if (!g || g->nodes.is_empty()) {
		return nullptr;
	}
	_sort_group(*g);
	return g->nodes[0];
}

void SceneTree::get_nodes_in_group(const StringName &p_group, List<Node *> *p_list) {
	MutexLock lock(mutex);
	Group *g = group_map.getptr(p_group);
	if (!g || g->nodes.is_empty()) {
		return;
	}
	_sort_group(*g);
	for (Node *n : g->nodes) {
		p_list->push_back(n);
	}
}

TypedArray<Node> SceneTree::_get_nodes_in_group(const StringName &p_group) {
	List<Node *> nodes;
	get_nodes_in_group(p_group, &nodes);
	TypedArray<Node> ret;
	for (Node *n : nodes) {
		ret.push_back(n);
	}
	return ret;
}

void SceneTree::_add_group_iteration() {
	MutexLock lock(mutex);
	nodes_removed_on_group_call_lock++;
}

void SceneTree::_remove_group_iteration() {
	MutexLock lock(mutex);
	nodes_removed_on_group_call_lock--;
	if (nodes_removed_on_group_call_lock == 0) {
		nodes_removed_on_group_call.clear();
	}
}

bool SceneTree::is_node_removed_during_group_call(Node *p_node) const {
	MutexLock lock(mutex);
	return nodes_removed_on_group_call_lock && nodes_removed_on_group_call.has(p_node);
}

void SceneTree::call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount) {
	Vector<Node *> nodes_copy;
	{
		MutexLock lock(mutex);
		Group *g = group_map.getptr(p_group);
		if (!g || g->nodes.is_empty()) {
			return;
		}
		if ((p_call_flags & GROUP_CALL_UNIQUE) && (p_call_flags & GROUP_CALL_DEFERRED)) {
			ERR_FAIL_COND(ugc_locked);
			UGCall ug;
			ug.call = p_function;
			ug.group = p_group;
			if (unique_group_calls.has(ug)) {
				return;
			}
			Vector<Variant> args;
			for (int i = 0; i < p_argcount; i++) {
				args.push_back(*p_args[i]);
			}
			unique_group_calls[ug] = args;
			return;
		}
		_sort_group(*g);
		nodes_copy = g->nodes;
	}
	_add_group_iteration();

	const int count = nodes_copy.size();
	for (int k = 0; k < count; k++) {
		Node *node = nodes_copy[(p_call_flags & GROUP_CALL_REVERSE) ? count - 1 - k : k];
		if (is_node_removed_during_group_call(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_callp(node, p_function, p_args, p_argcount);
		} else {
			Callable::CallError ce;
			node->callp(p_function, p_args, p_argcount, ce);
			if (ce.error != Callable::CallError::CALL_OK && ce.error != Callable::CallError::CALL_ERROR_INVALID_METHOD) {
				ERR_PRINT(vformat("Error calling group method on node \"%s\": %s.", node->get_name(), Variant::get_call_error_text(node, p_function, p_args, p_argcount, ce)));
			}
		}
	}
	_remove_group_iteration();
}

void SceneTree::notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification) {
	Vector<Node *> nodes_copy;
	if (!_copy_group_members(p_group, nodes_copy)) {
		return;
	}
	_add_group_iteration();
	const int count = nodes_copy.size();
	const bool reverse = p_call_flags & GROUP_CALL_REVERSE;
	for (int k = 0; k < count; k++) {
		Node *node = nodes_copy[reverse ? count - 1 - k : k];
		if (is_node_removed_during_group_call(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_notification(node, p_notification);
		} else {
			node->notification(p_notification, reverse);
		}
	}
	_remove_group_iteration();
}

void SceneTree::set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value) {
	Vector<Node *> nodes_copy;
	if (!_copy_group_members(p_group, nodes_copy)) {
		return;
	}
	_add_group_iteration();
	const StringName name = p_name;
	const int count = nodes_copy.size();
	for (int k = 0; k < count; k++) {
		Node *node = nodes_copy[(p_call_flags & GROUP_CALL_REVERSE) ? count - 1 - k : k];
		if (is_node_removed_during_group_call(node)) {
			continue;
		}
		if (p_call_flags & GROUP_CALL_DEFERRED) {
			MessageQueue::get_singleton()->push_set(node, name, p_value);
		} else {
			node->set(name, p_value);
		}
	}
	_remove_group_iteration();
}

void SceneTree::_call_input_pause(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport) {
	Vector<Node *> nodes_copy;
	if (!_copy_group_members(p_group, nodes_copy)) {
		return;
	}
	_add_group_iteration();
	for (int i = nodes_copy.size() - 1; i >= 0; i--) {
		if (p_viewport->is_input_handled()) {
			break;
		}
		Node *n = nodes_copy[i];
		if (is_node_removed_during_group_call(n) || !n->can_process()) {
			continue;
		}
		switch (p_call_type) {
			case CALL_INPUT_TYPE_INPUT:
				n->dispatch_input(p_input);
				break;
			case CALL_INPUT_TYPE_SHORTCUT_INPUT:
				// Controls and their shortcut contexts come with the GUI classes.
				n->dispatch_shortcut_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_INPUT:
				n->dispatch_unhandled_input(p_input);
				break;
			case CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT:
				n->dispatch_unhandled_key_input(p_input);
				break;
		}
	}
	_remove_group_iteration();
}

void SceneTree::_flush_ugc() {
	ugc_locked = true;
	while (unique_group_calls.size()) {
		HashMap<UGCall, Vector<Variant>, UGCall>::Iterator E = unique_group_calls.begin();
		const UGCall key = E->key;
		const Vector<Variant> args = E->value;
		unique_group_calls.erase(key);
		Vector<const Variant *> argptrs;
		for (int i = 0; i < args.size(); i++) {
			argptrs.push_back(&args[i]);
		}
		call_group_flagsp(GROUP_CALL_DEFAULT, key.group, key.call, argptrs.is_empty() ? nullptr : argptrs.ptrw(), args.size());
	}
	ugc_locked = false;
}

Variant SceneTree::_call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND_V(p_argcount < 3, Variant());
	ERR_FAIL_COND_V(!(p_args[0]->get_type() == Variant::INT || p_args[0]->get_type() == Variant::FLOAT), Variant());
	ERR_FAIL_COND_V(!_is_text(*p_args[1]), Variant());
	ERR_FAIL_COND_V(!_is_text(*p_args[2]), Variant());
	call_group_flagsp(int(*p_args[0]), *p_args[1], *p_args[2], p_args + 3, p_argcount - 3);
	return Variant();
}

Variant SceneTree::_call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	ERR_FAIL_COND_V(p_argcount < 2, Variant());
	ERR_FAIL_COND_V(!_is_text(*p_args[0]), Variant());
	ERR_FAIL_COND_V(!_is_text(*p_args[1]), Variant());
	call_group_flagsp(GROUP_CALL_DEFAULT, *p_args[0], *p_args[1], p_args + 2, p_argcount - 2);
	return Variant();
}

/* Process groups */

void SceneTree::_add_process_group(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	MutexLock lock(mutex);
	ProcessGroup *pg = memnew(ProcessGroup(process_group_call_queue_allocator));
	pg->owner = p_node;
	p_node->data.process_group = pg;
	process_groups.push_back(pg);
	process_groups_dirty = true;
}

void SceneTree::_remove_process_group(Node *p_node) {
	MutexLock lock(mutex);
	ProcessGroup *pg = p_node->data.process_group;
	ERR_FAIL_NULL(pg);
	ERR_FAIL_COND(pg->removed);
	pg->removed = true;
	pg->owner = nullptr;
	p_node->data.process_group = nullptr;
	process_groups_dirty = true;
}

void SceneTree::_add_node_to_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(mutex);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->data.process || p_node->data.process_internal) {
		pg->nodes.push_back(p_node);
		pg->node_order_dirty = true;
	}
	if (p_node->data.physics_process || p_node->data.physics_process_internal) {
		pg->physics_nodes.push_back(p_node);
		pg->physics_node_order_dirty = true;
	}
}

void SceneTree::_remove_node_from_process_group(Node *p_node, Node *p_owner) {
	MutexLock lock(mutex);
	ProcessGroup *pg = p_owner ? p_owner->data.process_group : &default_process_group;
	ERR_FAIL_NULL(pg);
	if (p_node->data.process || p_node->data.process_internal) {
		const int index = pg->nodes.find(p_node);
		const bool found = index >= 0;
		ERR_FAIL_COND(!found);
		pg->nodes.remove_at(index);
	}
	if (p_node->data.physics_process || p_node->data.physics_process_internal) {
		const int index = pg->physics_nodes.find(p_node);
		const bool found = index >= 0;
		ERR_FAIL_COND(!found);
		pg->physics_nodes.remove_at(index);
	}
}

void SceneTree::_process_group(ProcessGroup *p_group, bool p_physics) {
	p_group->call_queue.flush();

	Vector<Node *> nodes;
	{
		MutexLock lock(mutex);
		Vector<Node *> &list = p_physics ? p_group->physics_nodes : p_group->nodes;
		if (list.is_empty()) {
			return;
		}
		bool &dirty = p_physics ? p_group->physics_node_order_dirty : p_group->node_order_dirty;
		if (dirty) {
			Node **ptr = list.ptrw();
			if (p_physics) {
				std::sort(ptr, ptr + list.size(), [](const Node *a, const Node *b) {
					return a->data.physics_process_priority == b->data.physics_process_priority ? b->is_greater_than(a) : a->data.physics_process_priority < b->data.physics_process_priority;
				});
			} else {
				std::sort(ptr, ptr + list.size(), [](const Node *a, const Node *b) {
					return a->data.process_priority == b->data.process_priority ? b->is_greater_than(a) : a->data.process_priority < b->data.process_priority;
				});
			}
			dirty = false;
		}
		nodes = list;
	}

	for (Node *n : nodes) {
		if (is_node_removed_during_group_call(n) || !n->is_inside_tree() || !n->can_process()) {
			continue;
		}
		node_in_process_callback = n;
		if (p_physics ? n->is_physics_processing_internal() : n->is_processing_internal()) {
			n->notification(p_physics ? Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS : Node::NOTIFICATION_INTERNAL_PROCESS);
		}
		if (p_physics ? n->is_physics_processing() : n->is_processing()) {
			n->notification(p_physics ? Node::NOTIFICATION_PHYSICS_PROCESS : Node::NOTIFICATION_PROCESS);
		}
		node_in_process_callback = nullptr;
	}

	p_group->call_queue.flush();
}

void SceneTree::_process_groups_thread(uint32_t p_index, bool p_physics) {
	current_process_thread_group = local_process_group_cache[p_index]->owner;
	_process_group(local_process_group_cache[p_index], p_physics);
	current_process_thread_group = nullptr;
}

namespace {

struct GroupKey {
	int order = 0;
	bool sub_thread = false;
};

} // namespace

void SceneTree::_process(bool p_physics) {
	{
		MutexLock lock(mutex);
		if (process_groups_dirty) {
			for (uint32_t i = 0; i < process_groups.size();) {
				if (process_groups[i]->removed) {
					memdelete(process_groups[i]);
					process_groups[i] = process_groups[process_groups.size() - 1];
					process_groups.resize(process_groups.size() - 1);
				} else {
					i++;
				}
			}
			std::sort(process_groups.ptr(), process_groups.ptr() + process_groups.size(), [](const ProcessGroup *a, const ProcessGroup *b) {
				const int order_a = a->owner ? a->owner->data.process_thread_group_order : 0;
				const int order_b = b->owner ? b->owner->data.process_thread_group_order : 0;
				if (order_a != order_b) {
					return order_a < order_b;
				}
				const bool sub_a = a->owner && a->owner->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
				const bool sub_b = b->owner && b->owner->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
				return sub_a && !sub_b;
			});
			process_groups_dirty = false;
		}
	}
	if (process_groups.is_empty()) {
		return;
	}
	process_group_pass++;
	_add_group_iteration();

	auto key_of = [](const ProcessGroup *p_group) {
		GroupKey key;
		if (p_group->owner) {
			key.order = p_group->owner->data.process_thread_group_order;
			key.sub_thread = p_group->owner->data.process_thread_group == Node::PROCESS_THREAD_GROUP_SUB_THREAD;
		}
		return key;
	};
	const uint32_t message_flag = p_physics ? Node::FLAG_PROCESS_THREAD_MESSAGES_PHYSICS : Node::FLAG_PROCESS_THREAD_MESSAGES;

	uint32_t batch_start = 0;
	bool any_marked = false;
	for (uint32_t i = 0; i < process_groups.size(); i++) {
		ProcessGroup *pg = process_groups[i];
		if (!pg->removed) {
			const bool has_nodes = !(p_physics ? pg->physics_nodes.is_empty() : pg->nodes.is_empty());
			const bool has_messages = pg->call_queue.has_messages();
			if (has_nodes || (pg == &default_process_group && has_messages) || (pg->owner && (pg->owner->data.process_thread_messages & message_flag) && has_messages)) {
				pg->last_pass = process_group_pass;
				any_marked = true;
			}
		}
		const GroupKey key = key_of(pg);
		const bool batch_ends = i + 1 == process_groups.size() || key.order != key_of(process_groups[i + 1]).order || key.sub_thread != key_of(process_groups[i + 1]).sub_thread;
		if (!batch_ends) {
			continue;
		}
		if (any_marked) {
			const bool threaded = key.sub_thread && !single_threaded && WorkerThreadPool::get_singleton();
			if (threaded) {
				local_process_group_cache.clear();
				for (uint32_t j = batch_start; j <= i; j++) {
					if (process_groups[j]->last_pass == process_group_pass) {
						local_process_group_cache.push_back(process_groups[j]);
					}
				}
				if (!local_process_group_cache.is_empty()) {
					WorkerThreadPool::GroupID id = WorkerThreadPool::get_singleton()->add_template_group_task(this, &SceneTree::_process_groups_thread, p_physics, local_process_group_cache.size(), -1, true);
					WorkerThreadPool::get_singleton()->wait_for_group_task_completion(id);
				}
			} else {
				for (uint32_t j = batch_start; j <= i; j++) {
					if (process_groups[j]->last_pass == process_group_pass) {
						_process_group(process_groups[j], p_physics);
					}
				}
			}
		}
		batch_start = i + 1;
	}

	_remove_group_iteration();
}

/* Timers */

namespace {

// Steps the entries present now, up to the one that is last now: entries added while
// stepping wait for the next step. p_step answers whether to drop the entry; it gets
// its own reference, so the entry may go while it runs.
template <typename T, typename F>
void step_entries(List<Ref<T>> &p_list, F p_step) {
	const typename List<Ref<T>>::Element *last = p_list.back();
	for (typename List<Ref<T>>::Element *E = p_list.front(); E;) {
		typename List<Ref<T>>::Element *next = E->next();
		const bool is_last = E == last;
		const Ref<T> entry = E->get();
		if (p_step(entry)) {
			p_list.erase(E);
		}
		if (is_last) {
			break;
		}
		E = next;
	}
}

} // namespace

Ref<SceneTreeTimer> SceneTree::create_timer(double p_delay_sec, bool p_process_always, bool p_process_in_physics, bool p_ignore_time_scale) {
	MutexLock lock(mutex);
	Ref<SceneTreeTimer> timer;
	timer.instantiate();
	timer->set_time_left(p_delay_sec);
	timer->set_process_always(p_process_always);
	timer->set_process_in_physics(p_process_in_physics);
	timer->set_ignore_time_scale(p_ignore_time_scale);
	timers.push_back(timer);
	return timer;
}

void SceneTree::_process_timers(double p_delta, bool p_physics) {
	MutexLock lock(mutex);
	const double unscaled_delta = Engine::get_singleton() ? Engine::get_singleton()->get_process_step() : p_delta;
	step_entries(timers, [&](const Ref<SceneTreeTimer> &p_timer) {
		if ((paused && !p_timer->is_process_always()) || p_timer->is_process_in_physics() != p_physics) {
			return false;
		}
		const double time_left = MAX(p_timer->get_raw_time_left(), 0.0) - (p_timer->is_ignoring_time_scale() ? unscaled_delta : p_delta);
		p_timer->set_time_left(time_left);
		if (time_left > 0) {
			return false;
		}
		p_timer->emit_signal(SNAME("timeout"));
		return true;
	});
}

Ref<Tween> SceneTree::create_tween() {
	MutexLock lock(mutex);
	Ref<Tween> tween;
	tween.instantiate();
	tweens.push_back(tween);
	return tween;
}

void SceneTree::remove_processed_tween(const Ref<Tween> &p_tween) {
	MutexLock lock(mutex);
	for (List<Ref<Tween>>::Element *E = tweens.front(); E; E = E->next()) {
		if (E->get() == p_tween) {
			tweens.erase(E);
			return;
		}
	}
}

TypedArray<Tween> SceneTree::_get_processed_tweens() {
	MutexLock lock(mutex);
	TypedArray<Tween> ret;
	for (const Ref<Tween> &tween : tweens) {
		ret.push_back(tween);
	}
	return ret;
}

void SceneTree::_process_tweens(double p_delta, bool p_physics) {
	MutexLock lock(mutex);
	const double unscaled_delta = Engine::get_singleton() ? Engine::get_singleton()->get_process_step() : p_delta;
	step_entries(tweens, [&](const Ref<Tween> &p_tween) {
		const bool idle = p_tween->get_process_mode() == Tween::TWEEN_PROCESS_IDLE;
		if (!p_tween->may_step(paused) || idle == p_physics) {
			return false;
		}
		if (p_tween->step(p_tween->is_ignoring_time_scale() ? unscaled_delta : p_delta)) {
			return false;
		}
		p_tween->discard();
		return true;
	});
}

/* Deletion and scene change */

void SceneTree::queue_delete(Object *p_object) {
	MutexLock lock(mutex);
	ERR_FAIL_NULL(p_object);
	p_object->_set_delete_queued(true);
	delete_queue.push_back(p_object->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
	MutexLock lock(mutex);
	while (delete_queue.size()) {
		Object *obj = ObjectDB::get_instance(delete_queue.front()->get());
		if (obj) {
			memdelete(obj);
		}
		delete_queue.pop_front();
	}
}

Error SceneTree::change_scene_to_file(const String &p_path) {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Changing scene can only be done from the main thread.");
	Ref<PackedScene> packed = ResourceLoader::load(p_path);
	if (packed.is_null()) {
		return ERR_CANT_OPEN;
	}
	return change_scene_to_packed(packed);
}

Error SceneTree::change_scene_to_packed(const Ref<PackedScene> &p_scene) {
	ERR_FAIL_COND_V_MSG(p_scene.is_null(), ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	Node *new_scene = p_scene->instantiate();
	ERR_FAIL_NULL_V(new_scene, ERR_CANT_CREATE);
	return change_scene_to_node(new_scene);
}

Error SceneTree::change_scene_to_node(Node *p_node) {
	ERR_FAIL_NULL_V_MSG(p_node, ERR_INVALID_PARAMETER, "Can't change to a null scene. Use unload_current_scene() if you wish to unload it.");
	if (pending_new_scene_id.is_valid()) {
		if (Object *pending = ObjectDB::get_instance(pending_new_scene_id)) {
			queue_delete(pending);
		}
		pending_new_scene_id = ObjectID();
	}
	if (current_scene) {
		prev_scene_id = current_scene->get_instance_id();
		root->remove_child(current_scene);
	}
	pending_new_scene_id = p_node->get_instance_id();
	return OK;
}

void SceneTree::_flush_scene_change() {
	if (prev_scene_id.is_valid()) {
		if (Node *prev = Object::cast_to<Node>(ObjectDB::get_instance(prev_scene_id))) {
			memdelete(prev);
		}
		prev_scene_id = ObjectID();
	}
	Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_new_scene_id));
	pending_new_scene_id = ObjectID();
	if (pending) {
		current_scene = pending;
		root->add_child(pending);
		root->update_mouse_cursor_state();
		emit_signal(SNAME("scene_changed"));
	} else {
		current_scene = nullptr;
		ERR_PRINT("Scene instance has been freed before becoming the current scene. No current scene is set.");
	}
}

Error SceneTree::reload_current_scene() {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), ERR_INVALID_PARAMETER, "Reloading scene can only be done from the main thread.");
	ERR_FAIL_NULL_V(current_scene, ERR_UNCONFIGURED);
	return change_scene_to_file(current_scene->get_scene_file_path());
}

void SceneTree::unload_current_scene() {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Unloading the current scene can only be done from the main thread.");
	if (current_scene) {
		memdelete(current_scene);
		current_scene = nullptr;
	}
}

void SceneTree::set_current_scene(Node *p_scene) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Changing scene can only be done from the main thread.");
	ERR_FAIL_COND(p_scene && p_scene->get_parent() != root);
	current_scene = p_scene;
}

void SceneTree::add_current_scene(Node *p_current) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Adding a current scene can only be done from the main thread.");
	current_scene = p_current;
	root->add_child(p_current);
}

/* Services */

void SceneTree::set_physics_interpolation_enabled(bool p_enabled) {
	if (p_enabled == physics_interpolation_enabled) {
		return;
	}
	physics_interpolation_enabled = p_enabled;
	if (root) {
		root->reset_physics_interpolation();
	}
}

void SceneTree::set_multiplayer(const Ref<MultiplayerAPI> &p_multiplayer, const NodePath &p_root_path) {
	ERR_FAIL_COND_MSG(!Thread::is_main_thread(), "Multiplayer can only be manipulated from the main thread.");
	if (p_root_path.is_empty()) {
		ERR_FAIL_COND(p_multiplayer.is_null());
		const NodePath root_path = NodePath("/" + String(root->get_name()));
		if (multiplayer.is_valid()) {
			multiplayer->object_configuration_remove(nullptr, root_path);
		}
		multiplayer = p_multiplayer;
		multiplayer->object_configuration_add(nullptr, root_path);
		return;
	}
	if (custom_multiplayers.has(p_root_path)) {
		custom_multiplayers[p_root_path]->object_configuration_remove(nullptr, p_root_path);
	} else if (p_multiplayer.is_valid()) {
		for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
			const NodePath &key = kv.key;
			bool valid = key.get_name_count() <= p_root_path.get_name_count();
			for (int i = 0; valid && i < key.get_name_count(); i++) {
				valid = key.get_name(i) == p_root_path.get_name(i);
			}
			ERR_FAIL_COND_MSG(valid, "Multiplayer is already configured for a parent of this path: '" + String(p_root_path) + "' in '" + String(key) + "'.");
		}
	}
	if (p_multiplayer.is_valid()) {
		custom_multiplayers[p_root_path] = p_multiplayer;
		p_multiplayer->object_configuration_add(nullptr, p_root_path);
	} else {
		custom_multiplayers.erase(p_root_path);
	}
}

Ref<MultiplayerAPI> SceneTree::get_multiplayer(const NodePath &p_for_path) const {
	ERR_FAIL_COND_V_MSG(!Thread::is_main_thread(), Ref<MultiplayerAPI>(), "Multiplayer can only be manipulated from the main thread.");
	if (p_for_path.is_empty()) {
		return multiplayer;
	}
	for (const KeyValue<NodePath, Ref<MultiplayerAPI>> &kv : custom_multiplayers) {
		const NodePath &key = kv.key;
		bool match = key.get_name_count() <= p_for_path.get_name_count();
		for (int i = 0; match && i < key.get_name_count(); i++) {
			match = key.get_name(i) == p_for_path.get_name(i);
		}
		if (match) {
			return kv.value;
		}
	}
	return multiplayer;
}

/* Script interface */

void SceneTree::_bind_methods() {
	const StringName c = get_class_static();
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("has_group", "name"), &SceneTree::has_group);
	ClassDB::bind_method(D_METHOD("is_accessibility_enabled"), &SceneTree::is_accessibility_enabled);
	ClassDB::bind_method(D_METHOD("is_accessibility_supported"), &SceneTree::is_accessibility_supported);
	ClassDB::bind_method(D_METHOD("is_auto_accept_quit"), &SceneTree::is_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("set_auto_accept_quit", "enabled"), &SceneTree::set_auto_accept_quit);
	ClassDB::bind_method(D_METHOD("is_quit_on_go_back"), &SceneTree::is_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("set_quit_on_go_back", "enabled"), &SceneTree::set_quit_on_go_back);
	ClassDB::bind_method(D_METHOD("set_debug_collisions_hint", "enable"), &SceneTree::set_debug_collisions_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_collisions_hint"), &SceneTree::is_debugging_collisions_hint);
	ClassDB::bind_method(D_METHOD("set_debug_paths_hint", "enable"), &SceneTree::set_debug_paths_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_paths_hint"), &SceneTree::is_debugging_paths_hint);
	ClassDB::bind_method(D_METHOD("set_debug_navigation_hint", "enable"), &SceneTree::set_debug_navigation_hint);
	ClassDB::bind_method(D_METHOD("is_debugging_navigation_hint"), &SceneTree::is_debugging_navigation_hint);
	ClassDB::bind_method(D_METHOD("set_edited_scene_root", "scene"), &SceneTree::set_edited_scene_root);
	ClassDB::bind_method(D_METHOD("get_edited_scene_root"), &SceneTree::get_edited_scene_root);
	ClassDB::bind_method(D_METHOD("set_pause", "enable"), &SceneTree::set_pause);
	ClassDB::bind_method(D_METHOD("is_paused"), &SceneTree::is_paused);
	ClassDB::bind_method(D_METHOD("create_timer", "time_sec", "process_always", "process_in_physics", "ignore_time_scale"), &SceneTree::create_timer, DEFVAL(true), DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("create_tween"), &SceneTree::create_tween);
	ClassDB::bind_method(D_METHOD("get_processed_tweens"), &SceneTree::_get_processed_tweens);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("quit", "exit_code"), &SceneTree::quit, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_enabled", "enabled"), &SceneTree::set_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("is_physics_interpolation_enabled"), &SceneTree::is_physics_interpolation_enabled);
	ClassDB::bind_method(D_METHOD("queue_delete", "obj"), &SceneTree::queue_delete);

	MethodInfo mi_flags("call_group_flags", PropertyInfo(Variant::INT, "flags"), PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group_flags", &SceneTree::_call_group_flags, mi_flags);
	ClassDB::bind_method(D_METHOD("notify_group_flags", "call_flags", "group", "notification"), &SceneTree::notify_group_flags);
	ClassDB::bind_method(D_METHOD("set_group_flags", "call_flags", "group", "property", "value"), &SceneTree::set_group_flags);
	MethodInfo mi_call("call_group", PropertyInfo(Variant::STRING_NAME, "group"), PropertyInfo(Variant::STRING_NAME, "method"));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_group", &SceneTree::_call_group, mi_call);
	ClassDB::bind_method(D_METHOD("notify_group", "group", "notification"), &SceneTree::notify_group);
	ClassDB::bind_method(D_METHOD("set_group", "group", "property", "value"), &SceneTree::set_group);
	ClassDB::bind_method(D_METHOD("get_nodes_in_group", "group"), &SceneTree::_get_nodes_in_group);
	ClassDB::bind_method(D_METHOD("get_first_node_in_group", "group"), &SceneTree::get_first_node_in_group);
	ClassDB::bind_method(D_METHOD("get_node_count_in_group", "group"), &SceneTree::get_node_count_in_group);
	ClassDB::bind_method(D_METHOD("set_current_scene", "child_node"), &SceneTree::set_current_scene);
	ClassDB::bind_method(D_METHOD("get_current_scene"), &SceneTree::get_current_scene);
	ClassDB::bind_method(D_METHOD("change_scene_to_file", "path"), &SceneTree::change_scene_to_file);
	ClassDB::bind_method(D_METHOD("change_scene_to_packed", "packed_scene"), &SceneTree::change_scene_to_packed);
	ClassDB::bind_method(D_METHOD("reload_current_scene"), &SceneTree::reload_current_scene);
	ClassDB::bind_method(D_METHOD("unload_current_scene"), &SceneTree::unload_current_scene);
	ClassDB::bind_method(D_METHOD("set_multiplayer", "multiplayer", "root_path"), &SceneTree::set_multiplayer, DEFVAL(NodePath()));
	ClassDB::bind_method(D_METHOD("get_multiplayer", "for_path"), &SceneTree::get_multiplayer, DEFVAL(NodePath()));
	ClassDB::bind_method(D_METHOD("set_multiplayer_poll_enabled", "enabled"), &SceneTree::set_multiplayer_poll_enabled);
	ClassDB::bind_method(D_METHOD("is_multiplayer_poll_enabled"), &SceneTree::is_multiplayer_poll_enabled);

	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "auto_accept_quit"), "set_auto_accept_quit", "is_auto_accept_quit");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "quit_on_go_back"), "set_quit_on_go_back", "is_quit_on_go_back");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "debug_collisions_hint"), "set_debug_collisions_hint", "is_debugging_collisions_hint");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "debug_paths_hint"), "set_debug_paths_hint", "is_debugging_paths_hint");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "debug_navigation_hint"), "set_debug_navigation_hint", "is_debugging_navigation_hint");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "paused"), "set_pause", "is_paused");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "edited_scene_root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_edited_scene_root", "get_edited_scene_root");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "current_scene", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_current_scene", "get_current_scene");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "root", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "", "get_root");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "multiplayer_poll"), "set_multiplayer_poll_enabled", "is_multiplayer_poll_enabled");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "physics_interpolation"), "set_physics_interpolation_enabled", "is_physics_interpolation_enabled");

	ClassDB::add_signal(c, MethodInfo("tree_changed"));
	ClassDB::add_signal(c, MethodInfo("scene_changed"));
	ClassDB::add_signal(c, MethodInfo("tree_process_mode_changed"));
	ClassDB::add_signal(c, MethodInfo("node_added", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(c, MethodInfo("node_removed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(c, MethodInfo("node_renamed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(c, MethodInfo("node_configuration_warning_changed", PropertyInfo(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ClassDB::add_signal(c, MethodInfo("process_frame"));
	ClassDB::add_signal(c, MethodInfo("physics_frame"));

	ClassDB::bind_integer_constant(c, "GroupCallFlags", "GROUP_CALL_DEFAULT", GROUP_CALL_DEFAULT);
	ClassDB::bind_integer_constant(c, "GroupCallFlags", "GROUP_CALL_REVERSE", GROUP_CALL_REVERSE);
	ClassDB::bind_integer_constant(c, "GroupCallFlags", "GROUP_CALL_DEFERRED", GROUP_CALL_DEFERRED);
	ClassDB::bind_integer_constant(c, "GroupCallFlags", "GROUP_CALL_UNIQUE", GROUP_CALL_UNIQUE);
}
