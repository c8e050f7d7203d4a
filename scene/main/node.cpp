#include "scene/main/node.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <algorithm>

std::atomic<uint32_t> Node::node_hrcr_count{ 0 };

String RTR(const String &p_text) {
	if (TranslationServer::get_singleton()) {
		return String(TranslationServer::get_singleton()->translate_editor_text(StringName(p_text)));
	}
	return p_text;
}

namespace {

int _section_rank(int32_t p_mode) {
	switch (p_mode) {
		case Node::INTERNAL_MODE_FRONT:
			return 0;
		case Node::INTERNAL_MODE_BACK:
			return 2;
		default:
			return 1;
	}
}


} // namespace

/* Child list */

void Node::_update_children_cache_impl() const {
	data.children_cache.resize(data.children.size());
	uint32_t i = 0;
	for (const KeyValue<StringName, Node *> &kv : data.children) {
		data.children_cache[i++] = kv.value;
	}
	std::sort(data.children_cache.ptr(), data.children_cache.ptr() + data.children_cache.size(), [](const Node *a, const Node *b) {
		const int ra = _section_rank(a->data.internal_mode);
		const int rb = _section_rank(b->data.internal_mode);
		return ra != rb ? ra < rb : a->data.index < b->data.index;
	});
	data.internal_children_front_count_cache = 0;
	data.internal_children_back_count_cache = 0;
	data.external_children_count_cache = 0;
	for (Node *child : data.children_cache) {
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = data.internal_children_front_count_cache++;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = data.internal_children_back_count_cache++;
				break;
			default:
				child->data.index = data.external_children_count_cache++;
				break;
		}
	}
	data.children_cache_stale = false;
}

void Node::add_child(Node *p_child, bool p_force_readable_name, InternalMode p_internal) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child == this, vformat("Can't add child '%s' to itself.", p_child->get_name()));
	ERR_FAIL_COND_MSG(p_child->data.parent, vformat("Can't add child '%s' to '%s', already has a parent '%s'.", p_child->get_name(), get_name(), p_child->data.parent->get_name()));
	// An ancestor as a child would close a cycle: the tree walks would never end.
	ERR_FAIL_COND_MSG(p_child->is_ancestor_of(this), vformat("Can't add child '%s' to '%s' as it would result in a cyclic dependency since '%s' is already a parent of '%s'.", p_child->get_name(), get_name(), p_child->get_name(), get_name()));
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead.");

	_validate_child_name(p_child, p_force_readable_name);
	_add_child_nocheck(p_child, p_child->data.name, p_internal);
}

void Node::_add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode) {
	p_child->data.name = p_name;
	data.children.insert(p_name, p_child);

	p_child->data.internal_mode = p_internal_mode;
	switch (p_internal_mode) {
		case INTERNAL_MODE_FRONT:
			p_child->data.index = data.internal_children_front_count_cache++;
			break;
		case INTERNAL_MODE_BACK:
			p_child->data.index = data.internal_children_back_count_cache++;
			break;
		default:
			p_child->data.index = data.external_children_count_cache++;
			break;
	}
	p_child->data.parent = this;

	if (data.children_cache_stale || p_internal_mode != INTERNAL_MODE_DISABLED || data.internal_children_back_count_cache > 0) {
		data.children_cache_stale = true;
	} else {
		data.children_cache.push_back(p_child);
	}

	p_child->notification(NOTIFICATION_PARENTED);

	if (data.tree) {
		p_child->_change_tree(data.tree);
	}

	on_child_added(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));
}

void Node::add_sibling(Node *p_sibling, bool p_force_readable_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Adding a sibling to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_sibling\",node).");
	ERR_FAIL_NULL(p_sibling);
	ERR_FAIL_COND_MSG(p_sibling == this, vformat("Can't add sibling '%s' to itself.", p_sibling->get_name()));
	ERR_FAIL_NULL(data.parent);
	ERR_FAIL_COND_MSG(data.parent->data.blocked > 0, "Parent node is busy setting up children, `add_sibling()` failed. Consider using `add_sibling.call_deferred(sibling)` instead.");

	data.parent->add_child(p_sibling, p_force_readable_name, InternalMode(data.internal_mode));
	if (p_sibling->data.parent != data.parent) {
		return; // add_child refused and reported.
	}
	data.parent->_update_children_cache();
	data.parent->_move_child(p_sibling, get_index(true) + 1);
}

void Node::remove_child(Node *p_child) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy adding/removing children, `remove_child()` can't be called at this time. Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND(p_child->data.parent != this);

	{
		BlockGuard guard(data.blocked);
		p_child->_change_tree(nullptr);
		on_child_removed(p_child);
		p_child->notification(NOTIFICATION_UNPARENTED);
	}

	data.children_cache_stale = true;
	const bool success = data.children.erase(p_child->data.name);
	ERR_FAIL_COND_MSG(!success, "Children name does not match parent name in hashtable, this is a bug.");

	p_child->data.parent = nullptr;
	p_child->data.index = -1;

	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));

	if (data.tree) {
		p_child->_propagate_after_tree_exit();
	}
}

void Node::move_child(Node *p_child, int p_index) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index).");
	ERR_FAIL_NULL(p_child);
	ERR_FAIL_COND_MSG(p_child->data.parent != this, "Child is not a child of this node.");
	_update_children_cache();

	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int size = int(data.children_cache.size());
	switch (p_child->data.internal_mode) {
		case INTERNAL_MODE_FRONT:
			if (p_index < 0) {
				p_index += front;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_front_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, p_index);
			break;
		case INTERNAL_MODE_BACK:
			if (p_index < 0) {
				p_index += back;
			}
			ERR_FAIL_INDEX_MSG(p_index, data.internal_children_back_count_cache, vformat("Invalid new child index: %d. Child is internal.", p_index));
			_move_child(p_child, size - back + p_index);
			break;
		default:
			if (p_index < 0) {
				p_index += size - front - back;
			}
			ERR_FAIL_INDEX_MSG(p_index, (int)data.children_cache.size() + 1 - data.internal_children_front_count_cache - data.internal_children_back_count_cache, vformat("Invalid new child index: %d.", p_index));
			_move_child(p_child, p_index + front);
			break;
	}
}

void Node::_move_child(Node *p_child, int p_index, bool p_ignore_end) {
	ERR_FAIL_COND_MSG(data.blocked > 0, "Parent node is busy setting up children, `move_child()` failed. Consider using `move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	_update_children_cache();

	const int front = data.internal_children_front_count_cache;
	const int back = data.internal_children_back_count_cache;
	const int size = int(data.children_cache.size());
	if (!p_ignore_end) {
		int end;
		switch (p_child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				end = front;
				break;
			case INTERNAL_MODE_BACK:
				end = size;
				break;
			default:
				end = size - back;
				break;
		}
		if (p_index == end) {
			p_index--;
		}
	}

	const int current = p_child->get_index(true);
	if (current == p_index) {
		return;
	}
	ERR_FAIL_INDEX(p_index, size);

	data.children_cache.remove_at(current);
	data.children_cache.insert(p_index, p_child);

	if (data.tree) {
		data.tree->tree_changed();
	}

	BlockGuard guard(data.blocked);
	const int ordinary = size - front - back;
	const int from = MIN(current, p_index);
	const int to = MAX(current, p_index);
	for (int i = from; i <= to; i++) {
		Node *child = data.children_cache[i];
		switch (child->data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				child->data.index = i;
				break;
			case INTERNAL_MODE_BACK:
				child->data.index = i - front - ordinary;
				break;
			default:
				child->data.index = i - front;
				break;
		}
	}
	on_child_moved(p_child);
	notification(NOTIFICATION_CHILD_ORDER_CHANGED);
	emit_signal(SNAME("child_order_changed"));
	p_child->_propagate_groups_dirty();
}

int Node::get_child_count(bool p_include_internal) const {
	if (p_include_internal) {
		return data.children.size();
	}
	_update_children_cache();
	return data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
}

Node *Node::get_child(int p_index, bool p_include_internal) const {
	_update_children_cache();
	if (p_include_internal) {
		if (p_index < 0) {
			p_index += data.children_cache.size();
		}
		ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size(), nullptr);
		return data.children_cache[p_index];
	}
	if (p_index < 0) {
		p_index += data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache;
	}
	ERR_FAIL_INDEX_V(p_index, (int)data.children_cache.size() - data.internal_children_front_count_cache - data.internal_children_back_count_cache, nullptr);
	return data.children_cache[p_index + data.internal_children_front_count_cache];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	TypedArray<Node> arr;
	const int count = get_child_count(p_include_internal);
	arr.resize(count);
	for (int i = 0; i < count; i++) {
		arr[i] = get_child(i, p_include_internal);
	}
	return arr;
}

int Node::get_index(bool p_include_internal) const {
	ERR_FAIL_COND_V_MSG(!p_include_internal && data.internal_mode != INTERNAL_MODE_DISABLED, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	if (data.parent && p_include_internal) {
		data.parent->_update_children_cache();
		const Node *p = data.parent;
		switch (data.internal_mode) {
			case INTERNAL_MODE_FRONT:
				return data.index;
			case INTERNAL_MODE_BACK:
				return p->data.external_children_count_cache + p->data.internal_children_front_count_cache + data.index;
			default:
				return p->data.internal_children_front_count_cache + data.index;
		}
	}
	if (data.parent) {
		data.parent->_update_children_cache();
	}
	return data.index;
}

Node *Node::child_by_name(const StringName &p_name) const {
	Node *const *child = data.children.getptr(p_name);
	return child ? *child : nullptr;
}

/* Tree entry, exit and ready */

void Node::_change_tree(SceneTree *p_tree) {
	if (data.tree) {
		_propagate_tree_exiting();
	}
	data.tree = p_tree;
	if (data.tree) {
		_propagate_tree_entered();
		if (!data.parent || data.parent->data.ready_done) {
			_propagate_ready_pass();
		}
		data.tree->tree_changed();
	}
}

void Node::_propagate_tree_entered() {
	if (data.parent) {
		data.tree = data.parent->data.tree;
		data.depth = data.parent->data.depth + 1;
	} else {
		data.depth = 1;
	}
	Viewport *own_viewport = Object::cast_to<Viewport>(this);
	data.viewport = own_viewport ? own_viewport : (data.parent ? data.parent->data.viewport : nullptr);

	for (KeyValue<StringName, GroupData> &kv : data.groups) {
		kv.value.group = data.tree->add_to_group(kv.key, this);
	}

	notification(NOTIFICATION_ENTER_TREE);
	_zvvirtual__enter_tree_call(nullptr);
	emit_signal(SNAME("tree_entered"));
	data.tree->node_added(this);
	if (data.parent) {
		data.parent->emit_signal(SNAME("child_entered_tree"), this);
	}

	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		if (!kv.value->data.tree) {
			kv.value->_propagate_tree_entered();
		}
	}
}

void Node::_propagate_ready_pass() {
	data.ready_done = true;
	{
		BlockGuard guard(data.blocked);
		for (KeyValue<StringName, Node *> &kv : data.children) {
			kv.value->_propagate_ready_pass();
		}
	}
	notification(NOTIFICATION_POST_ENTER_TREE);
	if (data.ready_pending) {
		data.ready_pending = false;
		notification(NOTIFICATION_READY);
		emit_signal(SNAME("ready"));
	}
}

void Node::_propagate_tree_exiting() {
	{
		BlockGuard guard(data.blocked);
		for (HashMap<StringName, Node *>::Iterator it = data.children.last(); it; --it) {
			it->value->_propagate_tree_exiting();
		}
	}
	_zvvirtual__exit_tree_call(nullptr);
	emit_signal(SNAME("tree_exiting"));
	notification(NOTIFICATION_EXIT_TREE, true);
	if (data.tree) {
		data.tree->node_removed(this);
	}
	if (data.parent) {
		data.parent->emit_signal(SNAME("child_exiting_tree"), this);
	}
	for (KeyValue<StringName, GroupData> &kv : data.groups) {
		if (data.tree) {
			data.tree->remove_from_group(kv.key, this);
		}
		kv.value.group = nullptr;
	}
	data.viewport = nullptr;
	if (data.tree) {
		data.tree->tree_changed();
	}
	data.ready_done = false;
	data.tree = nullptr;
	data.depth = -1;
}

void Node::_propagate_after_tree_exit() {
	if (data.owner && !data.owner->is_ancestor_of(this)) {
		_clean_up_owner();
	}
	{
		BlockGuard guard(data.blocked);
		for (HashMap<StringName, Node *>::Iterator it = data.children.last(); it; --it) {
			it->value->_propagate_after_tree_exit();
		}
	}
	emit_signal(SNAME("tree_exited"));
}

void Node::propagate_notification(int p_notification) {
	BlockGuard guard(data.blocked);
	notification(p_notification);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->propagate_notification(p_notification);
	}
}

void Node::_propagate_notification_reversed(int p_notification) {
	BlockGuard guard(data.blocked);
	for (HashMap<StringName, Node *>::Iterator it = data.children.last(); it; --it) {
		it->value->_propagate_notification_reversed(p_notification);
	}
	notification(p_notification, true);
}

void Node::propagate_call(const StringName &p_method, const Array &p_args, bool p_parent_first) {
	BlockGuard guard(data.blocked);
	if (p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->propagate_call(p_method, p_args, p_parent_first);
	}
	if (!p_parent_first && has_method(p_method)) {
		callv(p_method, p_args);
	}
}

void Node::_notify_suspend_subtree(bool p_suspended) {
	BlockGuard guard(data.blocked);
	notification(p_suspended ? NOTIFICATION_SUSPENDED : NOTIFICATION_UNSUSPENDED);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->_notify_suspend_subtree(p_suspended);
	}
}

SceneTree *Node::get_tree() const {
	ERR_FAIL_NULL_V(data.tree, nullptr);
	return data.tree;
}

Window *Node::get_window() const {
	return data.viewport ? Object::cast_to<Window>(data.viewport) : nullptr;
}

Window *Node::get_last_exclusive_window() const {
	Window *w = get_window();
	while (w && w->get_exclusive_child()) {
		w = w->get_exclusive_child();
	}
	return w;
}

void Node::queue_free() {
	SceneTree *tree = data.tree ? data.tree : SceneTree::get_singleton();
	ERR_FAIL_NULL_MSG(tree, "Can't queue free a node when no SceneTree is available.");
	tree->queue_delete(this);
}

double Node::get_process_delta_time() const {
	return data.tree ? data.tree->get_process_time() : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return data.tree ? data.tree->get_physics_process_time() : 0.0;
}

void Node::_notification(int p_notification) {
	switch (p_notification) {
		case NOTIFICATION_PREDELETE: {
			if (data.tree && !Thread::is_main_thread()) {
				cancel_free();
				ERR_PRINT("Attempted to free a node that is currently added to the SceneTree from a thread. This is not permitted, use queue_free() instead. Node has not been freed.");
				return;
			}
			// The notification that runs the callback still uses the node after the callback returns.
			if (SceneTree::is_in_own_process_callback(this)) {
				cancel_free();
				ERR_PRINT("Attempted to free a node from its own process callback. Use queue_free() instead. Node has not been freed.");
				return;
			}
			// A parent walking its children cannot let one go: the walk would reach freed memory.
			if (data.parent && data.parent->data.blocked > 0) {
				cancel_free();
				ERR_PRINT("Attempted to free a node whose parent is busy walking its children. Use queue_free() instead. Node has not been freed.");
				return;
			}
			if (data.owner) {
				_clean_up_owner();
			}
			while (!data.owned.is_empty()) {
				Node *n = data.owned.back()->get();
				n->_clean_up_owner();
			}
			if (data.parent) {
				data.parent->remove_child(this);
			}
			while (data.children.size()) {
				Node *child = data.children.last()->value;
				memdelete(child);
			}
		} break;
		case NOTIFICATION_ENTER_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(data.tree);

			if (data.process_mode == PROCESS_MODE_INHERIT) {
				if (data.parent) {
					data.process_mode_source = data.parent->data.process_mode_source;
				} else {
					ERR_PRINT("The root node can't be set to Inherit process mode, reverting to Pausable instead.");
					data.process_mode = PROCESS_MODE_PAUSABLE;
					data.process_mode_source = this;
				}
			} else {
				data.process_mode_source = this;
			}

			if (data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
				data.thread_group_root = data.parent ? data.parent->data.thread_group_root : nullptr;
				data.process_group = data.thread_group_root ? data.thread_group_root->data.process_group : &data.tree->default_process_group;
			} else {
				data.thread_group_root = this;
				data.tree->_add_process_group(this);
			}
			if (_is_any_processing()) {
				data.tree->_add_node_to_process_group(this, data.thread_group_root);
			}

			if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_INHERIT) {
				_propagate_physics_interpolated(data.parent ? data.parent->data.physics_interpolated : true);
			}
			if (data.auto_translate_mode == AUTO_TRANSLATE_MODE_INHERIT && !data.parent) {
				ERR_PRINT("The root node can't be set to Inherit auto translate mode, reverting to Always instead.");
				data.auto_translate_mode = AUTO_TRANSLATE_MODE_ALWAYS;
			}
			data.auto_translate_dirty = true;
			data.translation_domain_dirty = true;

			if (data.input) {
				add_to_group(_input_group_name("_vp_input"));
			}
			if (data.shortcut_input) {
				add_to_group(_input_group_name("_vp_shortcut_input"));
			}
			if (data.unhandled_input) {
				add_to_group(_input_group_name("_vp_unhandled_input"));
			}
			if (data.unhandled_key_input) {
				add_to_group(_input_group_name("_vp_unhandled_key_input"));
			}
			data.tree->nodes_in_tree_count++;
		} break;
		case NOTIFICATION_EXIT_TREE: {
			ERR_FAIL_NULL(get_viewport());
			ERR_FAIL_NULL(data.tree);

			data.tree->nodes_in_tree_count--;
			if (data.input) {
				remove_from_group(_input_group_name("_vp_input"));
			}
			if (data.shortcut_input) {
				remove_from_group(_input_group_name("_vp_shortcut_input"));
			}
			if (data.unhandled_input) {
				remove_from_group(_input_group_name("_vp_unhandled_input"));
			}
			if (data.unhandled_key_input) {
				remove_from_group(_input_group_name("_vp_unhandled_key_input"));
			}
			if (_is_any_processing()) {
				data.tree->_remove_node_from_process_group(this, data.thread_group_root);
			}
			if (data.thread_group_root == this) {
				data.tree->_remove_process_group(this);
			}
			data.thread_group_root = nullptr;
			data.process_group = nullptr;
			data.process_mode_source = nullptr;
			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;
		case NOTIFICATION_READY: {
			if (_zvvirtual__input_overridden()) {
				set_process_input(true);
			}
			if (_zvvirtual__shortcut_input_overridden()) {
				set_process_shortcut_input(true);
			}
			if (_zvvirtual__unhandled_input_overridden()) {
				set_process_unhandled_input(true);
			}
			if (_zvvirtual__unhandled_key_input_overridden()) {
				set_process_unhandled_key_input(true);
			}
			if (_zvvirtual__process_overridden()) {
				set_process(true);
			}
			if (_zvvirtual__physics_process_overridden()) {
				set_physics_process(true);
			}
			_zvvirtual__ready_call(nullptr);
		} break;
		case NOTIFICATION_PAUSED:
		case NOTIFICATION_SUSPENDED: {
			if (SceneTree::is_fti_enabled() && data.physics_interpolated && data.tree) {
				reset_physics_interpolation();
			}
		} break;
		case NOTIFICATION_PHYSICS_PROCESS: {
			_zvvirtual__physics_process_call(nullptr, get_physics_process_delta_time());
		} break;
		case NOTIFICATION_PROCESS: {
			_zvvirtual__process_call(nullptr, get_process_delta_time());
		} break;
		case NOTIFICATION_PATH_RENAMED: {
			if (data.path_cache) {
				memdelete(data.path_cache);
				data.path_cache = nullptr;
			}
		} break;
		case NOTIFICATION_POST_ENTER_TREE: {
			if (data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
				notification(NOTIFICATION_TRANSLATION_CHANGED);
			}
		} break;
		case NOTIFICATION_TRANSLATION_CHANGED: {
			if (data.tree) {
				data.auto_translate_dirty = true;
			}
		} break;
		default:
			break;
	}
}

String Node::to_string() {
	if (get_script_instance()) {
		bool valid = false;
		const String ret = get_script_instance()->to_string(&valid);
		if (valid) {
			return ret;
		}
	}
	const String base = Object::to_string();
	return data.name.is_empty() ? base : String(data.name) + ":" + base;
}

/* Names */

void Node::_validate_child_name(Node *p_child, bool p_force_human_readable) {
	if (p_force_human_readable) {
		p_child->data.name = _generate_readable_name(p_child, p_child->data.name);
		return;
	}
	if (!p_child->data.name.is_empty()) {
		Node *const *existing = data.children.getptr(p_child->data.name);
		if (!existing || *existing == p_child) {
			return;
		}
	}
	uint32_t expected = node_hrcr_count.load();
	while (expected != 0 && !node_hrcr_count.compare_exchange_weak(expected, expected + 1)) {
	}
	const uint32_t number = node_hrcr_count.load();
	p_child->data.name = "@" + String(p_child->get_class_name()) + "@" + String::num_uint64(number);
}

String Node::_generate_readable_name(const Node *p_child, const String &p_name) const {
	String name = p_name.is_empty() ? String(p_child->get_class_name()) : p_name;
	auto taken = [&](const String &p_candidate) {
		Node *const *existing = data.children.getptr(StringName(p_candidate));
		return existing && *existing != p_child;
	};
	if (!taken(name)) {
		return name;
	}
	String separator;
	int setting = 0;
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting("editor/naming/node_name_num_separator")) {
		setting = GLOBAL_GET("editor/naming/node_name_num_separator");
	}
	switch (setting) {
		case 0:
			break;
		case 2:
			separator = "_";
			break;
		case 3:
			separator = "-";
			break;
		default:
			separator = " ";
			break;
	}

	int digits_start = name.length();
	while (digits_start > 0 && is_digit((char32_t)name[digits_start - 1])) {
		digits_start--;
	}
	String nums = name.substr(digits_start);
	String base = name;
	if (!nums.is_empty() && (separator.is_empty() || (digits_start >= separator.length() && name.substr(digits_start - separator.length(), separator.length()) == separator))) {
		base = name.substr(0, digits_start);
	} else {
		nums = String();
	}

	for (;;) {
		const String candidate = base + nums;
		if (!taken(candidate)) {
			return candidate;
		}
		if (nums.is_empty()) {
			nums = "2";
			base += separator;
			continue;
		}
		// Add one to the decimal text, keeping its leading zeros.
		Vector<char32_t> chars;
		for (int i = 0; i < nums.length(); i++) {
			chars.push_back(nums[i]);
		}
		int i = chars.size() - 1;
		for (; i >= 0; i--) {
			if (chars[i] == '9') {
				chars.edit[i] = '0';
			} else {
				chars.edit[i] = chars[i] + 1;
				break;
			}
		}
		String next;
		if (i < 0) {
			next = "1";
		}
		for (int j = 0; j < chars.size(); j++) {
			next += String::chr(chars[j]);
		}
		nums = next;
	}
}

void Node::set_name(const StringName &p_name) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`.");
	ERR_FAIL_COND(p_name.is_empty());

	const StringName old_name = data.name;
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}

	String text = p_name;
	static const char32_t invalid[] = { '.', ':', '@', '/', '"', '%' };
	bool replaced = false;
	for (char32_t c : invalid) {
		const String ch = String::chr(c);
		if (text.contains(ch)) {
			text = text.replace(ch, "_");
			replaced = true;
		}
	}
	data.name = replaced ? StringName(text) : p_name;

	bool success = true;
	if (data.parent) {
		data.parent->_validate_child_name(this, true);
		success = data.parent->data.children.replace_key(old_name, data.name);
	}
	if (!success) {
		data.name = old_name;
		ERR_FAIL_MSG("Renaming child in hashtable failed, this is a bug.");
	}

	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
	propagate_notification(NOTIFICATION_PATH_RENAMED);
	if (data.tree) {
		emit_signal(SNAME("renamed"));
		data.tree->node_renamed(this);
		data.tree->tree_changed();
	}
}

/* Owner and unique names */

void Node::set_owner(Node *p_owner) {
	if (data.owner) {
		_clean_up_owner();
	}
	ERR_FAIL_COND(p_owner == this);
	if (!p_owner) {
		return;
	}
	const bool owner_valid = p_owner->is_ancestor_of(this);
	ERR_FAIL_COND_MSG(!owner_valid, "Invalid owner. Owner must be an ancestor in the tree.");
	_set_owner_nocheck(p_owner);
	if (data.unique_name_in_owner) {
		_acquire_unique_name_in_owner();
	}
}

void Node::_set_owner_nocheck(Node *p_owner) {
	if (data.owner == p_owner) {
		return;
	}
	ERR_FAIL_COND(data.owner);
	data.owner = p_owner;
	data.owner->data.owned.push_back(this);
	data.owned_position = data.owner->data.owned.back();
	on_owner_changed(p_owner);
}

void Node::_clean_up_owner() {
	ERR_FAIL_NULL(data.owner);
	if (data.unique_name_in_owner) {
		_release_unique_name_in_owner();
	}
	data.owner->data.owned.erase(data.owned_position);
	data.owner = nullptr;
	data.owned_position = nullptr;
}

void Node::_acquire_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.unique_names.getptr(key);
	if (which && *which != this) {
		auto path_of = [&](const Node *p_node) {
			return p_node->is_inside_tree() ? String(p_node->get_path()) : String(data.owner->get_path_to(p_node));
		};
		const String which_path = path_of(*which);
		WARN_PRINT(vformat("Setting node name '%s' to be unique within scene for '%s', but it's already claimed by '%s'.\n'%s' is no longer set as having a unique name.",
				get_name(), path_of(this), which_path, which_path));
		data.unique_name_in_owner = false;
		return;
	}
	data.owner->data.unique_names[key] = this;
}

void Node::_release_unique_name_in_owner() {
	ERR_FAIL_NULL(data.owner);
	const StringName key = StringName("%" + String(data.name));
	Node **which = data.owner->data.unique_names.getptr(key);
	if (which && *which == this) {
		data.owner->data.unique_names.erase(key);
	}
}

void Node::set_unique_name_in_owner(bool p_enabled) {
	if (data.unique_name_in_owner == p_enabled) {
		return;
	}
	if (data.unique_name_in_owner && data.owner) {
		_release_unique_name_in_owner();
	}
	data.unique_name_in_owner = p_enabled;
	if (data.unique_name_in_owner && data.owner) {
		_acquire_unique_name_in_owner();
	}
}

/* Paths and searches */

Node *Node::_get_node_impl(const NodePath &p_path) const {
	if (p_path.is_empty()) {
		return nullptr;
	}
	ERR_FAIL_COND_V_MSG(!data.tree && p_path.is_absolute(), nullptr, "Can't use get_node() with absolute paths from outside the active scene tree.");

	Node *current = nullptr;
	Node *root = nullptr;
	if (!p_path.is_absolute()) {
		current = const_cast<Node *>(this);
	} else {
		root = const_cast<Node *>(this);
		while (root->data.parent) {
			root = root->data.parent;
		}
	}

	static const StringName dot(".");
	static const StringName dotdot("..");
	for (int i = 0; i < p_path.get_name_count(); i++) {
		const StringName name = p_path.get_name(i);
		Node *next = nullptr;
		if (name == dot) {
			next = current;
		} else if (name == dotdot) {
			if (!current || !current->data.parent) {
				return nullptr;
			}
			next = current->data.parent;
		} else if (!current) {
			if (name == root->get_name()) {
				next = root;
			}
		} else if (String(name).begins_with("%")) {
			Node **found = current->data.unique_names.getptr(name);
			if (!found) {
				if (!current->data.owner) {
					return nullptr;
				}
				found = current->data.owner->data.unique_names.getptr(name);
				if (!found) {
					return nullptr;
				}
			}
			next = *found;
		} else {
			next = nullptr;
			Node *const *child = current->data.children.getptr(name);
			if (!child) {
				return nullptr;
			}
			next = *child;
		}
		current = next;
	}
	return current;
}

Node *Node::get_node_or_null(const NodePath &p_path) const {
	return _get_node_impl(p_path);
}

Node *Node::get_node(const NodePath &p_path) const {
	Node *node = _get_node_impl(p_path);
	if (unlikely(!node)) {
		const String desc = get_description();
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, vformat(R"(Node not found: "%s" (absolute path attempted from "%s").)", String(p_path), desc));
		} else {
			ERR_FAIL_V_MSG(nullptr, vformat(R"(Node not found: "%s" (relative to "%s").)", String(p_path), desc));
		}
	}
	return node;
}

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	if (data.path_cache) {
		return *data.path_cache;
	}
	Vector<StringName> path;
	for (const Node *n = this; n; n = n->data.parent) {
		path.push_back(n->get_name());
	}
	path.reverse();
	data.path_cache = memnew(NodePath(path, true));
	return *data.path_cache;
}

NodePath Node::get_path_to(const Node *p_node, bool p_use_unique_path) const {
	ERR_FAIL_NULL_V(p_node, NodePath());
	if (this == p_node) {
		return NodePath(".");
	}
	HashSet<const Node *> visited;
	for (const Node *n = this; n; n = n->data.parent) {
		visited.insert(n);
	}
	const Node *common_parent = p_node;
	while (common_parent && !visited.has(common_parent)) {
		common_parent = common_parent->data.parent;
	}
	ERR_FAIL_NULL_V(common_parent, NodePath());

	Vector<StringName> path;
	static const StringName dotdot("..");
	if (!p_use_unique_path) {
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			path.push_back(n->get_name());
		}
		for (const Node *n = this; n != common_parent; n = n->data.parent) {
			path.push_back(dotdot);
		}
	} else {
		bool is_unique = false;
		for (const Node *n = p_node; n != common_parent; n = n->data.parent) {
			if (n->data.unique_name_in_owner && n->data.owner == data.owner) {
				path.push_back(StringName("%" + String(n->get_name())));
				is_unique = true;
				break;
			}
			path.push_back(n->get_name());
		}
		if (!is_unique) {
			const Node *last_unique = nullptr;
			int steps = 0;
			for (const Node *n = this; n != common_parent; n = n->data.parent) {
				steps++;
				if (n->data.unique_name_in_owner && n->data.owner == data.owner) {
					last_unique = n;
					steps = 0;
				}
			}
			if (last_unique) {
				// Steps from the unique node itself to the common parent.
				steps++;
			}
			for (int i = 0; i < steps; i++) {
				path.push_back(dotdot);
			}
			if (last_unique) {
				path.push_back(StringName("%" + String(last_unique->get_name())));
			}
		}
	}
	path.reverse();
	return NodePath(path, false);
}

String Node::get_description() const {
	if (is_inside_tree()) {
		return String(get_path());
	}
	return data.name.is_empty() ? get_class() : String(data.name);
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	for (const Node *p = p_node->data.parent; p; p = p->data.parent) {
		if (p == this) {
			return true;
		}
	}
	return false;
}

Node *Node::common_ancestor_with(Node *p_node) const {
	if (this == p_node) {
		return const_cast<Node *>(this);
	}
	HashSet<const Node *> visited;
	for (const Node *n = this; n; n = n->data.parent) {
		visited.insert(n);
	}
	for (Node *n = p_node; n; n = n->data.parent) {
		if (visited.has(n)) {
			return n;
		}
	}
	return nullptr;
}

bool Node::is_greater_than(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	ERR_FAIL_COND_V(!data.tree, false);
	ERR_FAIL_COND_V(!p_node->data.tree, false);
	ERR_FAIL_COND_V(data.depth < 0, false);
	ERR_FAIL_COND_V(p_node->data.depth < 0, false);

	auto fill = [](const Node *p_from, LocalVector<int> &r_out) {
		r_out.resize(p_from->data.depth);
		int idx = p_from->data.depth - 1;
		for (const Node *n = p_from; n; n = n->data.parent) {
			if (idx < 0) {
				return false;
			}
			r_out[idx--] = n->data.parent ? n->get_index(true) : n->data.index;
		}
		return idx == -1;
	};
	LocalVector<int> this_stack;
	LocalVector<int> that_stack;
	bool ok = fill(this, this_stack);
	ERR_FAIL_COND_V(!ok, false);
	ok = fill(p_node, that_stack);
	ERR_FAIL_COND_V(!ok, false);

	for (uint32_t i = 0;; i++) {
		if (i >= this_stack.size()) {
			return false;
		}
		const int a = this_stack[i];
		const int b = i < that_stack.size() ? that_stack[i] : -2;
		if (a != b) {
			return a > b;
		}
	}
}

Node *Node::find_child(const String &p_pattern, bool p_recursive, bool p_owned) const {
	ERR_FAIL_COND_V(p_pattern.is_empty(), nullptr);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (String(child->data.name).match(p_pattern)) {
			return child;
		}
		if (p_recursive) {
			if (Node *found = child->find_child(p_pattern, true, p_owned)) {
				return found;
			}
		}
	}
	return nullptr;
}

TypedArray<Node> Node::find_children(const String &p_pattern, const String &p_type, bool p_recursive, bool p_owned) const {
	TypedArray<Node> ret;
	ERR_FAIL_COND_V(p_pattern.is_empty() && p_type.is_empty(), ret);
	_update_children_cache();
	for (Node *child : data.children_cache) {
		if (p_owned && !child->data.owner) {
			continue;
		}
		if (p_pattern.is_empty() || String(child->data.name).match(p_pattern)) {
			if (p_type.is_empty() || child->is_class(p_type)) {
				ret.append(child);
			} else if (child->get_script_instance()) {
				for (Ref<Script> scr = child->get_script_instance()->get_script(); scr.is_valid(); scr = scr->get_base_script()) {
					const String path = scr->get_path();
					if (path == p_type || (ScriptLanguageRegistry::is_global_class(p_type) && ScriptLanguageRegistry::get_global_class_path(p_type) == path)) {
						ret.append(child);
						break;
					}
				}
			}
		}
		if (p_recursive) {
			ret.append_array(child->find_children(p_pattern, p_type, true, p_owned));
		}
	}
	return ret;
}

Node *Node::find_parent(const String &p_pattern) const {
	for (Node *p = data.parent; p; p = p->data.parent) {
		if (String(p->data.name).match(p_pattern)) {
			return p;
		}
	}
	return nullptr;
}

Node *Node::get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property) const {
	r_res = Ref<Resource>();
	r_leftover_subpath = Vector<StringName>();
	Node *node = get_node_or_null(p_path);
	if (!node || p_path.get_subname_count() == 0) {
		return node;
	}
	const int count = p_last_is_property ? p_path.get_subname_count() - 1 : p_path.get_subname_count();
	int j = 0;
	for (; j < count; j++) {
		bool valid = false;
		const Variant value = j == 0 ? node->get(p_path.get_subname(j), &valid) : r_res->get(p_path.get_subname(j), &valid);
		if (!valid) {
			return nullptr;
		}
		Ref<Resource> res = value;
		if (res.is_null()) {
			break;
		}
		r_res = res;
	}
	for (; j < p_path.get_subname_count(); j++) {
		r_leftover_subpath.push_back(p_path.get_subname(j));
	}
	return node;
}

bool Node::has_node_and_resource(const NodePath &p_path) const {
	if (!has_node(p_path)) {
		return false;
	}
	Ref<Resource> res;
	Vector<StringName> leftover;
	return get_node_and_resource(p_path, res, leftover, false) != nullptr;
}

Array Node::_get_node_and_resource_bind(const NodePath &p_path) {
	Ref<Resource> res;
	Vector<StringName> leftover;
	Node *node = get_node_and_resource(p_path, res, leftover, false);
	Array result;
	result.push_back(node ? Variant(node) : Variant());
	result.push_back(res.is_valid() ? Variant(res) : Variant());
	result.push_back(NodePath(Vector<StringName>(), leftover, false));
	return result;
}

void Node::set_editable_instance(Node *p_node, bool p_editable) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(!is_ancestor_of(p_node));
	if (p_editable) {
		p_node->data.editable_instance = true;
	} else {
		p_node->data.editable_instance = false;
		data.display_folded = false;
	}
}

bool Node::is_editable_instance(const Node *p_node) const {
	if (!p_node) {
		return false;
	}
	ERR_FAIL_COND_V(!is_ancestor_of(p_node), false);
	return p_node->data.editable_instance;
}

Node *Node::get_deepest_editable_node(Node *p_start_node) const {
	ERR_FAIL_NULL_V(p_start_node, nullptr);
	ERR_FAIL_COND_V(!is_ancestor_of(p_start_node), p_start_node);
	Node *node = p_start_node;
	for (Node *owner = p_start_node->data.owner; owner && owner != this; owner = owner->data.owner) {
		if (!is_editable_instance(owner)) {
			node = owner;
		}
	}
	return node;
}

void Node::set_editor_description(const String &p_description) {
	if (data.editor_description == p_description) {
		return;
	}
	data.editor_description = p_description;
	emit_signal(SNAME("editor_description_changed"), this);
}

void Node::collect_storable_property_names(HashSet<StringName> &r_names) const {
	List<PropertyInfo> props;
	get_property_list(&props);
	for (const PropertyInfo &pi : props) {
		if (pi.usage & PROPERTY_USAGE_STORAGE) {
			r_names.insert(pi.name);
		}
	}
}

void Node::collect_owned_by(Node *p_owner, List<Node *> *r_list) {
	if (data.owner == p_owner) {
		r_list->push_back(this);
	}
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->collect_owned_by(p_owner, r_list);
	}
}

/* Groups and printing */

void Node::add_to_group(const StringName &p_identifier, bool p_persistent) {
	ERR_FAIL_COND_MSG(p_identifier.is_empty(), vformat("Cannot add node '%s' to a group with an empty name.", get_name()));
	if (data.groups.has(p_identifier)) {
		return;
	}
	GroupData gd;
	gd.persistent = p_persistent;
	if (data.tree) {
		gd.group = data.tree->add_to_group(p_identifier, this);
	}
	data.groups[p_identifier] = gd;
}

void Node::remove_from_group(const StringName &p_identifier) {
	HashMap<StringName, GroupData>::Iterator it = data.groups.find(p_identifier);
	if (!it) {
		return;
	}
	if (data.tree) {
		data.tree->remove_from_group(p_identifier, this);
	}
	data.groups.erase(p_identifier);
}

TypedArray<StringName> Node::_get_groups_bind() const {
	TypedArray<StringName> groups;
	for (const KeyValue<StringName, GroupData> &kv : data.groups) {
		groups.push_back(kv.key);
	}
	return groups;
}

void Node::get_groups(List<GroupInfo> *p_groups) const {
	for (const KeyValue<StringName, GroupData> &kv : data.groups) {
		p_groups->push_back({ kv.key, kv.value.persistent });
	}
}

int Node::count_persistent_groups() const {
	int count = 0;
	for (const KeyValue<StringName, GroupData> &kv : data.groups) {
		count += kv.value.persistent ? 1 : 0;
	}
	return count;
}

void Node::_propagate_groups_dirty() {
	for (const KeyValue<StringName, GroupData> &kv : data.groups) {
		if (kv.value.group) {
			kv.value.group->changed = true;
		}
	}
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->_propagate_groups_dirty();
	}
}

String Node::_get_tree_string(const Node *p_node) const {
	_update_children_cache();
	String out = String(p_node->get_path_to(this)) + "\n";
	for (Node *child : data.children_cache) {
		out += child->_get_tree_string(p_node);
	}
	return out;
}

String Node::get_tree_string() {
	return _get_tree_string(this);
}

void Node::print_tree() {
	print_line(get_tree_string());
}

String Node::_get_tree_string_pretty(const String &p_prefix, bool p_last) const {
	_update_children_cache();
	String out = p_prefix + (p_last ? String::utf8(" ┖╴") : String::utf8(" ┠╴")) + String(data.name) + "\n";
	const String child_prefix = p_prefix + (p_last ? String("   ") : String::utf8(" ┃ "));
	for (uint32_t i = 0; i < data.children_cache.size(); i++) {
		out += data.children_cache[i]->_get_tree_string_pretty(child_prefix, i == data.children_cache.size() - 1);
	}
	return out;
}

String Node::get_tree_string_pretty() {
	return _get_tree_string_pretty("", true);
}

void Node::print_tree_pretty() {
	print_line(get_tree_string_pretty());
}

Node::Node() {
}

Node::~Node() {
	data.groups.clear();
	data.owned.clear();
	data.children.clear();
	data.children_cache.clear();
	ERR_FAIL_COND(data.parent);
	if (data.path_cache) {
		memdelete(data.path_cache);
	}
}
