// Node: duplication, replacement, reparenting and the script interface.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

/* Duplication */

Node *Node::duplicate(int p_flags) const {
	Node *dupe = _duplicate(p_flags);
	ERR_FAIL_NULL_V_MSG(dupe, nullptr, "Failed to duplicate node.");
	_duplicate_properties(this, this, dupe, p_flags);
	if (p_flags & DUPLICATE_SIGNALS) {
		_copy_signal_connections(this, dupe);
	}
	return dupe;
}

Node *Node::_duplicate(int p_flags) const {
	if (const InstancePlaceholder *ip = Object::cast_to<InstancePlaceholder>(this)) {
		InstancePlaceholder *copy = memnew(InstancePlaceholder);
		copy->store_instance_path(ip->get_instance_path());
		Node *node = copy;
		if (!data.name.is_empty()) {
			node->set_name(data.name);
		}
		if (p_flags & DUPLICATE_GROUPS) {
			for (const KeyValue<StringName, GroupData> &kv : data.groups) {
				node->add_to_group(kv.key, kv.value.persistent);
			}
		}
		return node;
	}
	// Re-instantiating from the scene file needs packed scenes; the node is copied piece by piece.
	Object *obj = ClassDB::instantiate(get_class_name());
	ERR_FAIL_NULL_V(obj, nullptr);
	Node *node = Object::cast_to<Node>(obj);
	if (!node) {
		memdelete(obj);
		ERR_FAIL_NULL_V(node, nullptr);
	}
	if (!get_scene_file_path().is_empty()) {
		node->set_scene_file_path(get_scene_file_path());
		node->data.editable_instance = data.editable_instance;
	}
	if (!data.name.is_empty()) {
		node->set_name(data.name);
	}
	if (p_flags & DUPLICATE_GROUPS) {
		for (const KeyValue<StringName, GroupData> &kv : data.groups) {
			node->add_to_group(kv.key, kv.value.persistent);
		}
	}
	const int count = get_child_count();
	for (int i = 0; i < count; i++) {
		Node *child = get_child(i);
		Node *dup = child->_duplicate(p_flags);
		if (!dup) {
			memdelete(node);
			return nullptr;
		}
		node->add_child(dup);
		if (i < node->get_child_count() - 1) {
			node->move_child(dup, i);
		}
	}
	return node;
}

void Node::_duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const {
	List<PropertyInfo> props;
	p_original->get_property_list(&props);
	static const StringName script_name("script");
	if (p_flags & DUPLICATE_SCRIPTS) {
		bool valid = false;
		const Variant script = p_original->get(script_name, &valid);
		if (valid) {
			p_copy->set(script_name, script);
		}
	}
	auto remap = [&](const Variant &p_value) -> Variant {
		Node *n = Object::cast_to<Node>(p_value.get_validated_object());
		if (n && (n == p_root || p_root->is_ancestor_of(n))) {
			return p_copy->get_node_or_null(p_original->get_path_to(n));
		}
		return p_value;
	};
	for (const PropertyInfo &pi : props) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE) || pi.name == "script") {
			continue;
		}
		const StringName name = pi.name;
		Variant value = p_original->get(name);
		if (value.get_type() != Variant::OBJECT) {
			value = value.duplicate(true);
		}
		if (pi.usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
			Ref<Resource> res = value;
			if (res.is_valid()) {
				p_copy->set(name, res->duplicate());
			}
		} else if (value.get_type() == Variant::OBJECT) {
			p_copy->set(name, remap(value));
		} else if (value.get_type() == Variant::ARRAY && Array(value).get_typed_builtin() == Variant::OBJECT) {
			Array arr = value;
			for (int i = 0; i < arr.size(); i++) {
				arr[i] = remap(arr[i]);
			}
			p_copy->set(name, arr);
		} else {
			p_copy->set(name, value);
		}
	}
	for (int i = 0; i < p_original->get_child_count(); i++) {
		Node *copy_child = p_copy->get_child(i);
		ERR_FAIL_NULL_MSG(copy_child, "Child node disappeared while duplicating.");
		_duplicate_properties(p_root, p_original->get_child(i), copy_child, p_flags);
	}
}

void Node::_copy_signal_connections(const Node *p_original, Node *p_copy) const {
	List<const Node *> queue;
	queue.push_back(p_original);
	while (!queue.is_empty()) {
		const Node *n = queue.front()->get();
		queue.pop_front();
		for (int i = 0; i < n->get_child_count(true); i++) {
			queue.push_back(n->get_child(i, true));
		}
		List<Connection> conns;
		n->list_all_connections(&conns);
		for (const Connection &c : conns) {
			if (!(c.flags & CONNECT_PERSIST)) {
				continue;
			}
			Node *copy = p_copy->get_node_or_null(p_original->get_path_to(n));
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			if (!target) {
				continue;
			}
			const NodePath ptarget = p_original->get_path_to(target);
			if (ptarget.is_empty()) {
				continue;
			}
			Node *copytarget = p_copy->has_node(ptarget) ? p_copy->get_node(ptarget) : target;
			if (copy && copytarget && c.callable.get_method() != StringName()) {
				Callable copy_callable(copytarget, c.callable.get_method());
				if (!copy->is_connected(c.signal.get_name(), copy_callable)) {
					const int unbound = c.callable.get_unbound_arguments_count();
					if (unbound > 0) {
						copy_callable = copy_callable.unbind(unbound);
					}
					Vector<Variant> binds;
					c.callable.get_bound_arguments_ref(binds);
					if (!binds.is_empty()) {
						Array bound;
						for (const Variant &v : binds) {
							bound.push_back(v);
						}
						copy_callable = copy_callable.bindv(bound);
					}
					copy->connect(c.signal.get_name(), copy_callable, c.flags);
				}
			}
		}
	}
}

/* Replacement and reparenting */

void Node::replace_by(Node *p_node, bool p_keep_groups) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND(p_node->data.parent);

	List<Node *> owned = data.owned;
	List<Node *> owned_by_owner;
	Node *owner = (data.owner == this) ? p_node : data.owner;

	if (p_keep_groups) {
		List<GroupInfo> groups;
		get_groups(&groups);
		for (const GroupInfo &E : groups) {
			p_node->add_to_group(E.name, E.persistent);
		}
	}
	_replace_connections_target(p_node);

	if (data.owner) {
		for (int i = 0; i < get_child_count(true); i++) {
			get_child(i, true)->collect_owned_by(data.owner, &owned_by_owner);
		}
		_clean_up_owner();
	}

	Node *parent = data.parent;
	const int index_in_parent = data.internal_mode == INTERNAL_MODE_DISABLED ? get_index() : -1;
	if (data.parent) {
		parent->remove_child(this);
		parent->add_child(p_node);
		parent->move_child(p_node, index_in_parent);
	}
	emit_signal(SNAME("replacing_by"), p_node);

	while (get_child_count(true)) {
		Node *child = get_child(0, true);
		const bool internal = child->data.internal_mode != INTERNAL_MODE_DISABLED;
		remove_child(child);
		if (internal) {
			continue;
		}
		Node *child_owner = child->data.owner == this ? p_node : child->data.owner;
		if (child->data.owner) {
			child->_clean_up_owner();
		}
		p_node->add_child(child);
		child->set_owner(child_owner);
	}
	p_node->set_owner(owner);
	for (Node *n : owned) {
		if (n->data.owner != p_node) {
			n->set_owner(p_node);
		}
	}
	for (Node *n : owned_by_owner) {
		if (n->data.owner != owner) {
			n->set_owner(owner);
		}
	}
	p_node->set_scene_file_path(get_scene_file_path());
}

void Node::_replace_connections_target(Node *p_new_target) {
	List<Connection> conns;
	list_incoming_connections(&conns);
	for (const Connection &c : conns) {
		if (!(c.flags & CONNECT_PERSIST)) {
			continue;
		}
		c.signal.get_object()->disconnect(c.signal.get_name(), Callable(this, c.callable.get_method()));
		const bool valid = p_new_target->has_method(c.callable.get_method()) || (Ref<Script>(p_new_target->get_script()).is_valid() && Ref<Script>(p_new_target->get_script())->has_method(c.callable.get_method()));
		if (!valid) {
			ERR_PRINT(vformat("Attempt to connect signal '%s.%s' to nonexistent method '%s.%s'.", c.signal.get_object()->get_class(), c.signal.get_name(), get_class(), c.callable.get_method()));
			continue;
		}
		c.signal.get_object()->connect(c.signal.get_name(), Callable(p_new_target, c.callable.get_method()), c.flags);
	}
}

void Node::reparent(Node *p_parent, bool p_keep_global_transform) {
	(void)p_keep_global_transform;
	ERR_FAIL_NULL(p_parent);
	ERR_FAIL_NULL_MSG(data.parent, "Node needs a parent to be reparented.");
	ERR_FAIL_COND_MSG(p_parent == this, vformat("Can't reparent '%s' to itself.", p_parent->get_name()));
	if (p_parent == data.parent) {
		return;
	}
	const bool preserve_owner = data.owner && (data.owner == p_parent || data.owner->is_ancestor_of(p_parent));
	Node *owner_temp = data.owner;
	LocalVector<Node *> common_parents;
	if (preserve_owner) {
		common_parents.push_back(this);
		LocalVector<Node *> stack;
		for (int i = 0; i < get_child_count(); i++) {
			stack.push_back(get_child(i));
		}
		while (!stack.is_empty()) {
			Node *n = stack[stack.size() - 1];
			stack.resize(stack.size() - 1);
			if (n->data.owner == owner_temp) {
				common_parents.push_back(n);
			}
			for (int i = n->get_child_count() - 1; i >= 0; i--) {
				stack.push_back(n->get_child(i));
			}
		}
	}
	data.parent->remove_child(this);
	p_parent->add_child(this);
	for (Node *n : common_parents) {
		n->set_owner(owner_temp);
	}
}

/* Script interface */

void Node::_bind_methods() {
	const StringName c = get_class_static();

	if (ProjectSettings::get_singleton()) {
		GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/naming/node_name_num_separator", PROPERTY_HINT_ENUM, "None,Space,Underscore,Dash"), 0);
		GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/naming/node_name_casing", PROPERTY_HINT_ENUM, "PascalCase,camelCase,snake_case,kebab-case"), 0);
	}

	ClassDB::bind_compatibility_method(D_METHOD("set_name", "name"), &Node::_set_name_bind);
	ClassDB::bind_method(D_METHOD("add_sibling", "sibling", "force_readable_name"), &Node::add_sibling, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Node::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Node::get_name);
	ClassDB::bind_method(D_METHOD("add_child", "node", "force_readable_name", "internal"), &Node::add_child, DEFVAL(false), DEFVAL(0));
	ClassDB::bind_method(D_METHOD("remove_child", "node"), &Node::remove_child);
	ClassDB::bind_method(D_METHOD("reparent", "new_parent", "keep_global_transform"), &Node::reparent, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_child_count", "include_internal"), &Node::get_child_count, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_children", "include_internal"), &Node::_get_children_bind, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_child", "idx", "include_internal"), &Node::get_child, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("has_node", "path"), &Node::has_node);
	ClassDB::bind_method(D_METHOD("get_node", "path"), &Node::get_node);
	ClassDB::bind_method(D_METHOD("get_node_or_null", "path"), &Node::get_node_or_null);
	ClassDB::bind_method(D_METHOD("get_parent"), &Node::get_parent);
	ClassDB::bind_method(D_METHOD("find_child", "pattern", "recursive", "owned"), &Node::find_child, DEFVAL(true), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("find_children", "pattern", "type", "recursive", "owned"), &Node::find_children, DEFVAL(""), DEFVAL(true), DEFVAL(true));
	ClassDB::bind_method(D_METHOD("find_parent", "pattern"), &Node::find_parent);
	ClassDB::bind_method(D_METHOD("has_node_and_resource", "path"), &Node::has_node_and_resource);
	ClassDB::bind_method(D_METHOD("get_node_and_resource", "path"), &Node::_get_node_and_resource_bind);
	ClassDB::bind_method(D_METHOD("is_inside_tree"), &Node::is_inside_tree);
	ClassDB::bind_method(D_METHOD("is_part_of_edited_scene"), &Node::is_part_of_edited_scene);
	ClassDB::bind_method(D_METHOD("is_ancestor_of", "node"), &Node::is_ancestor_of);
	ClassDB::bind_method(D_METHOD("is_greater_than", "node"), &Node::is_greater_than);
	ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path);
	ClassDB::bind_method(D_METHOD("get_path_to", "node", "use_unique_path"), &Node::get_path_to, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("add_to_group", "group", "persistent"), &Node::add_to_group, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_from_group", "group"), &Node::remove_from_group);
	ClassDB::bind_method(D_METHOD("is_in_group", "group"), &Node::is_in_group);
	ClassDB::bind_method(D_METHOD("move_child", "child_node", "to_index"), &Node::move_child);
	ClassDB::bind_method(D_METHOD("get_groups"), &Node::_get_groups_bind);
	ClassDB::bind_method(D_METHOD("set_owner", "owner"), &Node::set_owner);
	ClassDB::bind_method(D_METHOD("get_owner"), &Node::get_owner);
	ClassDB::bind_method(D_METHOD("get_index", "include_internal"), &Node::get_index, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("print_tree"), &Node::print_tree);
	ClassDB::bind_method(D_METHOD("print_tree_pretty"), &Node::print_tree_pretty);
	ClassDB::bind_method(D_METHOD("get_tree_string"), &Node::get_tree_string);
	ClassDB::bind_method(D_METHOD("get_tree_string_pretty"), &Node::get_tree_string_pretty);
	ClassDB::bind_method(D_METHOD("set_scene_file_path", "scene_file_path"), &Node::set_scene_file_path);
	ClassDB::bind_method(D_METHOD("get_scene_file_path"), &Node::get_scene_file_path);
	ClassDB::bind_method(D_METHOD("propagate_notification", "what"), &Node::propagate_notification);
	ClassDB::bind_method(D_METHOD("propagate_call", "method", "args", "parent_first"), &Node::propagate_call, DEFVAL(Array()), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_physics_process", "enable"), &Node::set_physics_process);
	ClassDB::bind_method(D_METHOD("get_physics_process_delta_time"), &Node::get_physics_process_delta_time);
	ClassDB::bind_method(D_METHOD("is_physics_processing"), &Node::is_physics_processing);
	ClassDB::bind_method(D_METHOD("get_process_delta_time"), &Node::get_process_delta_time);
	ClassDB::bind_method(D_METHOD("set_process", "enable"), &Node::set_process);
	ClassDB::bind_method(D_METHOD("set_process_priority", "priority"), &Node::set_process_priority);
	ClassDB::bind_method(D_METHOD("get_process_priority"), &Node::get_process_priority);
	ClassDB::bind_method(D_METHOD("set_physics_process_priority", "priority"), &Node::set_physics_process_priority);
	ClassDB::bind_method(D_METHOD("get_physics_process_priority"), &Node::get_physics_process_priority);
	ClassDB::bind_method(D_METHOD("is_processing"), &Node::is_processing);
	ClassDB::bind_method(D_METHOD("set_process_input", "enable"), &Node::set_process_input);
	ClassDB::bind_method(D_METHOD("is_processing_input"), &Node::is_processing_input);
	ClassDB::bind_method(D_METHOD("set_process_shortcut_input", "enable"), &Node::set_process_shortcut_input);
	ClassDB::bind_method(D_METHOD("is_processing_shortcut_input"), &Node::is_processing_shortcut_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_input", "enable"), &Node::set_process_unhandled_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_input"), &Node::is_processing_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_key_input", "enable"), &Node::set_process_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_key_input"), &Node::is_processing_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("set_process_mode", "mode"), &Node::set_process_mode);
	ClassDB::bind_method(D_METHOD("get_process_mode"), &Node::get_process_mode);
	ClassDB::bind_method(D_METHOD("can_process"), &Node::can_process);
	ClassDB::bind_method(D_METHOD("set_process_thread_group", "mode"), &Node::set_process_thread_group);
	ClassDB::bind_method(D_METHOD("get_process_thread_group"), &Node::get_process_thread_group);
	ClassDB::bind_method(D_METHOD("set_process_thread_messages", "flags"), &Node::set_process_thread_messages);
	ClassDB::bind_method(D_METHOD("get_process_thread_messages"), &Node::get_process_thread_messages);
	ClassDB::bind_method(D_METHOD("set_process_thread_group_order", "order"), &Node::set_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("get_process_thread_group_order"), &Node::get_process_thread_group_order);
	ClassDB::bind_method(D_METHOD("queue_accessibility_update"), &Node::queue_accessibility_update);
	ClassDB::bind_method(D_METHOD("get_accessibility_element"), &Node::get_accessibility_element);
	ClassDB::bind_method(D_METHOD("set_display_folded", "fold"), &Node::set_display_folded);
	ClassDB::bind_method(D_METHOD("is_displayed_folded"), &Node::is_displayed_folded);
	ClassDB::bind_method(D_METHOD("set_process_internal", "enable"), &Node::set_process_internal);
	ClassDB::bind_method(D_METHOD("is_processing_internal"), &Node::is_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_process_internal", "enable"), &Node::set_physics_process_internal);
	ClassDB::bind_method(D_METHOD("is_physics_processing_internal"), &Node::is_physics_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_interpolation_mode", "mode"), &Node::set_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("get_physics_interpolation_mode"), &Node::get_physics_interpolation_mode);
	ClassDB::bind_method(D_METHOD("is_physics_interpolated"), &Node::is_physics_interpolated);
	ClassDB::bind_method(D_METHOD("is_physics_interpolated_and_enabled"), &Node::is_physics_interpolated_and_enabled);
	ClassDB::bind_method(D_METHOD("reset_physics_interpolation"), &Node::reset_physics_interpolation);
	ClassDB::bind_method(D_METHOD("set_auto_translate_mode", "mode"), &Node::set_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("get_auto_translate_mode"), &Node::get_auto_translate_mode);
	ClassDB::bind_method(D_METHOD("can_auto_translate"), &Node::can_auto_translate);
	ClassDB::bind_method(D_METHOD("set_translation_domain_inherited"), &Node::set_translation_domain_inherited);
	ClassDB::bind_method(D_METHOD("get_window"), &Node::get_window);
	ClassDB::bind_method(D_METHOD("get_last_exclusive_window"), &Node::get_last_exclusive_window);
	ClassDB::bind_method(D_METHOD("get_tree"), &Node::get_tree);
	ClassDB::bind_method(D_METHOD("create_tween"), &Node::create_tween);
	ClassDB::bind_method(D_METHOD("duplicate", "flags"), &Node::duplicate, DEFVAL(DUPLICATE_USE_INSTANTIATION | DUPLICATE_SIGNALS | DUPLICATE_GROUPS | DUPLICATE_SCRIPTS));
	ClassDB::bind_method(D_METHOD("replace_by", "node", "keep_groups"), &Node::replace_by, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("set_scene_instance_load_placeholder", "load_placeholder"), &Node::set_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("get_scene_instance_load_placeholder"), &Node::get_scene_instance_load_placeholder);
	ClassDB::bind_method(D_METHOD("set_editable_instance", "node", "is_editable"), &Node::set_editable_instance);
	ClassDB::bind_method(D_METHOD("is_editable_instance", "node"), &Node::is_editable_instance);
	ClassDB::bind_method(D_METHOD("get_viewport"), &Node::get_viewport);
	ClassDB::bind_method(D_METHOD("queue_free"), &Node::queue_free);
	ClassDB::bind_method(D_METHOD("request_ready"), &Node::request_ready);
	ClassDB::bind_method(D_METHOD("is_node_ready"), &Node::is_node_ready);
	ClassDB::bind_method(D_METHOD("set_multiplayer_authority", "id", "recursive"), &Node::set_multiplayer_authority, DEFVAL(true));
	ClassDB::bind_method(D_METHOD("get_multiplayer_authority"), &Node::get_multiplayer_authority);
	ClassDB::bind_method(D_METHOD("is_multiplayer_authority"), &Node::is_multiplayer_authority);
	ClassDB::bind_method(D_METHOD("get_multiplayer"), &Node::get_multiplayer);
	ClassDB::bind_method(D_METHOD("rpc_config", "method", "config"), &Node::rpc_config);
	ClassDB::bind_method(D_METHOD("get_node_rpc_config"), &Node::_get_node_rpc_config_bind);
	ClassDB::bind_compatibility_method(D_METHOD("get_rpc_config"), &Node::_get_node_rpc_config_bind);
	ClassDB::bind_method(D_METHOD("set_editor_description", "editor_description"), &Node::set_editor_description);
	ClassDB::bind_method(D_METHOD("get_editor_description"), &Node::get_editor_description);
	ClassDB::bind_method(D_METHOD("_set_import_path", "import_path"), &Node::_set_import_path);
	ClassDB::bind_method(D_METHOD("_get_import_path"), &Node::_get_import_path);
	ClassDB::bind_method(D_METHOD("set_unique_name_in_owner", "enable"), &Node::set_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("is_unique_name_in_owner"), &Node::is_unique_name_in_owner);
	ClassDB::bind_method(D_METHOD("atr", "message", "context"), &Node::atr, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("atr_n", "message", "plural_message", "n", "context"), &Node::atr_n, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("update_configuration_warnings"), &Node::_update_configuration_warnings_bind);
	ClassDB::bind_method(D_METHOD("set_deferred_thread_group", "property", "value"), &Node::set_deferred_thread_group);
	ClassDB::bind_method(D_METHOD("notify_deferred_thread_group", "what"), &Node::notify_deferred_thread_group);
	ClassDB::bind_method(D_METHOD("set_thread_safe", "property", "value"), &Node::set_thread_safe);
	ClassDB::bind_method(D_METHOD("notify_thread_safe", "what"), &Node::notify_thread_safe);
	ClassDB::bind_static_method(c, D_METHOD("print_orphan_nodes"), &Node::print_orphan_nodes);
	ClassDB::bind_static_method(c, D_METHOD("get_orphan_node_ids"), &Node::get_orphan_node_ids);

	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc", &Node::_rpc_bind, MethodInfo("rpc", PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "rpc_id", &Node::_rpc_id_bind, MethodInfo("rpc_id", PropertyInfo(Variant::INT, "peer_id"), PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_deferred_thread_group", &Node::_call_deferred_thread_group_bind, MethodInfo("call_deferred_thread_group", PropertyInfo(Variant::STRING_NAME, "method")));
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "call_thread_safe", &Node::_call_thread_safe_bind, MethodInfo("call_thread_safe", PropertyInfo(Variant::STRING_NAME, "method")));

	static const struct {
		const char *name;
		int value;
	} notifications[] = {
		{ "NOTIFICATION_ENTER_TREE", NOTIFICATION_ENTER_TREE },
		{ "NOTIFICATION_EXIT_TREE", NOTIFICATION_EXIT_TREE },
		{ "NOTIFICATION_MOVED_IN_PARENT", NOTIFICATION_MOVED_IN_PARENT },
		{ "NOTIFICATION_READY", NOTIFICATION_READY },
		{ "NOTIFICATION_PAUSED", NOTIFICATION_PAUSED },
		{ "NOTIFICATION_UNPAUSED", NOTIFICATION_UNPAUSED },
		{ "NOTIFICATION_PHYSICS_PROCESS", NOTIFICATION_PHYSICS_PROCESS },
		{ "NOTIFICATION_PROCESS", NOTIFICATION_PROCESS },
		{ "NOTIFICATION_PARENTED", NOTIFICATION_PARENTED },
		{ "NOTIFICATION_UNPARENTED", NOTIFICATION_UNPARENTED },
		{ "NOTIFICATION_SCENE_INSTANTIATED", NOTIFICATION_SCENE_INSTANTIATED },
		{ "NOTIFICATION_DRAG_BEGIN", NOTIFICATION_DRAG_BEGIN },
		{ "NOTIFICATION_DRAG_END", NOTIFICATION_DRAG_END },
		{ "NOTIFICATION_PATH_RENAMED", NOTIFICATION_PATH_RENAMED },
		{ "NOTIFICATION_CHILD_ORDER_CHANGED", NOTIFICATION_CHILD_ORDER_CHANGED },
		{ "NOTIFICATION_INTERNAL_PROCESS", NOTIFICATION_INTERNAL_PROCESS },
		{ "NOTIFICATION_INTERNAL_PHYSICS_PROCESS", NOTIFICATION_INTERNAL_PHYSICS_PROCESS },
		{ "NOTIFICATION_POST_ENTER_TREE", NOTIFICATION_POST_ENTER_TREE },
		{ "NOTIFICATION_DISABLED", NOTIFICATION_DISABLED },
		{ "NOTIFICATION_ENABLED", NOTIFICATION_ENABLED },
		{ "NOTIFICATION_RESET_PHYSICS_INTERPOLATION", NOTIFICATION_RESET_PHYSICS_INTERPOLATION },
		{ "NOTIFICATION_EDITOR_PRE_SAVE", NOTIFICATION_EDITOR_PRE_SAVE },
		{ "NOTIFICATION_EDITOR_POST_SAVE", NOTIFICATION_EDITOR_POST_SAVE },
		{ "NOTIFICATION_WM_MOUSE_ENTER", NOTIFICATION_WM_MOUSE_ENTER },
		{ "NOTIFICATION_WM_MOUSE_EXIT", NOTIFICATION_WM_MOUSE_EXIT },
		{ "NOTIFICATION_WM_WINDOW_FOCUS_IN", NOTIFICATION_WM_WINDOW_FOCUS_IN },
		{ "NOTIFICATION_WM_WINDOW_FOCUS_OUT", NOTIFICATION_WM_WINDOW_FOCUS_OUT },
		{ "NOTIFICATION_WM_CLOSE_REQUEST", NOTIFICATION_WM_CLOSE_REQUEST },
		{ "NOTIFICATION_WM_GO_BACK_REQUEST", NOTIFICATION_WM_GO_BACK_REQUEST },
		{ "NOTIFICATION_WM_SIZE_CHANGED", NOTIFICATION_WM_SIZE_CHANGED },
		{ "NOTIFICATION_WM_DPI_CHANGE", NOTIFICATION_WM_DPI_CHANGE },
		{ "NOTIFICATION_VP_MOUSE_ENTER", NOTIFICATION_VP_MOUSE_ENTER },
		{ "NOTIFICATION_VP_MOUSE_EXIT", NOTIFICATION_VP_MOUSE_EXIT },
		{ "NOTIFICATION_WM_POSITION_CHANGED", NOTIFICATION_WM_POSITION_CHANGED },
		{ "NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING },
		{ "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED },
		{ "NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT },
		{ "NOTIFICATION_CRASH", NOTIFICATION_CRASH },
		{ "NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE },
		{ "NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED },
		{ "NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED },
		{ "NOTIFICATION_ACCESSIBILITY_UPDATE", NOTIFICATION_ACCESSIBILITY_UPDATE },
		{ "NOTIFICATION_ACCESSIBILITY_INVALIDATE", NOTIFICATION_ACCESSIBILITY_INVALIDATE },
	};
	for (const auto &n : notifications) {
		ClassDB::bind_integer_constant(c, StringName(), n.name, n.value);
	}

	static const struct {
		const char *enum_name;
		const char *name;
		int value;
		bool bitfield;
	} enums[] = {
		{ "ProcessMode", "PROCESS_MODE_INHERIT", PROCESS_MODE_INHERIT, false },
		{ "ProcessMode", "PROCESS_MODE_PAUSABLE", PROCESS_MODE_PAUSABLE, false },
		{ "ProcessMode", "PROCESS_MODE_WHEN_PAUSED", PROCESS_MODE_WHEN_PAUSED, false },
		{ "ProcessMode", "PROCESS_MODE_ALWAYS", PROCESS_MODE_ALWAYS, false },
		{ "ProcessMode", "PROCESS_MODE_DISABLED", PROCESS_MODE_DISABLED, false },
		{ "ProcessThreadGroup", "PROCESS_THREAD_GROUP_INHERIT", PROCESS_THREAD_GROUP_INHERIT, false },
		{ "ProcessThreadGroup", "PROCESS_THREAD_GROUP_MAIN_THREAD", PROCESS_THREAD_GROUP_MAIN_THREAD, false },
		{ "ProcessThreadGroup", "PROCESS_THREAD_GROUP_SUB_THREAD", PROCESS_THREAD_GROUP_SUB_THREAD, false },
		{ "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES", FLAG_PROCESS_THREAD_MESSAGES, true },
		{ "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_PHYSICS", FLAG_PROCESS_THREAD_MESSAGES_PHYSICS, true },
		{ "ProcessThreadMessages", "FLAG_PROCESS_THREAD_MESSAGES_ALL", FLAG_PROCESS_THREAD_MESSAGES_ALL, true },
		{ "PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_INHERIT", PHYSICS_INTERPOLATION_MODE_INHERIT, false },
		{ "PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_ON", PHYSICS_INTERPOLATION_MODE_ON, false },
		{ "PhysicsInterpolationMode", "PHYSICS_INTERPOLATION_MODE_OFF", PHYSICS_INTERPOLATION_MODE_OFF, false },
		{ "DuplicateFlags", "DUPLICATE_SIGNALS", DUPLICATE_SIGNALS, false },
		{ "DuplicateFlags", "DUPLICATE_GROUPS", DUPLICATE_GROUPS, false },
		{ "DuplicateFlags", "DUPLICATE_SCRIPTS", DUPLICATE_SCRIPTS, false },
		{ "DuplicateFlags", "DUPLICATE_USE_INSTANTIATION", DUPLICATE_USE_INSTANTIATION, false },
		{ "InternalMode", "INTERNAL_MODE_DISABLED", INTERNAL_MODE_DISABLED, false },
		{ "InternalMode", "INTERNAL_MODE_FRONT", INTERNAL_MODE_FRONT, false },
		{ "InternalMode", "INTERNAL_MODE_BACK", INTERNAL_MODE_BACK, false },
		{ "AutoTranslateMode", "AUTO_TRANSLATE_MODE_INHERIT", AUTO_TRANSLATE_MODE_INHERIT, false },
		{ "AutoTranslateMode", "AUTO_TRANSLATE_MODE_ALWAYS", AUTO_TRANSLATE_MODE_ALWAYS, false },
		{ "AutoTranslateMode", "AUTO_TRANSLATE_MODE_DISABLED", AUTO_TRANSLATE_MODE_DISABLED, false },
	};
	for (const auto &e : enums) {
		ClassDB::bind_integer_constant(c, e.enum_name, e.name, e.value, e.bitfield);
	}

	const PropertyInfo node_arg(Variant::OBJECT, "node", PROPERTY_HINT_RESOURCE_TYPE, "Node");
	ClassDB::add_signal(c, MethodInfo("ready"));
	ClassDB::add_signal(c, MethodInfo("renamed"));
	ClassDB::add_signal(c, MethodInfo("tree_entered"));
	ClassDB::add_signal(c, MethodInfo("tree_exiting"));
	ClassDB::add_signal(c, MethodInfo("tree_exited"));
	ClassDB::add_signal(c, MethodInfo("child_entered_tree", node_arg));
	ClassDB::add_signal(c, MethodInfo("child_exiting_tree", node_arg));
	ClassDB::add_signal(c, MethodInfo("child_order_changed"));
	ClassDB::add_signal(c, MethodInfo("replacing_by", node_arg));
	ClassDB::add_signal(c, MethodInfo("editor_description_changed", node_arg));
	ClassDB::add_signal(c, MethodInfo("editor_state_changed"));

	ClassDB::add_property(c, PropertyInfo(Variant::NODE_PATH, "_import_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_import_path", "_get_import_path");
	ClassDB::add_property(c, PropertyInfo(Variant::STRING_NAME, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_name", "get_name");
	ClassDB::add_property(c, PropertyInfo(Variant::BOOL, "unique_name_in_owner", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "set_unique_name_in_owner", "is_unique_name_in_owner");
	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "scene_file_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_scene_file_path", "get_scene_file_path");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "owner", PROPERTY_HINT_RESOURCE_TYPE, "Node", PROPERTY_USAGE_NONE), "set_owner", "get_owner");
	ClassDB::add_property(c, PropertyInfo(Variant::OBJECT, "multiplayer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerAPI", PROPERTY_USAGE_NONE), "", "get_multiplayer");
	ClassDB::add_property_group(c, "Process", "process_");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_mode", PROPERTY_HINT_ENUM, "Inherit,Pausable,When Paused,Always,Disabled"), "set_process_mode", "get_process_mode");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_priority"), "set_process_priority", "get_process_priority");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_physics_priority"), "set_physics_process_priority", "get_physics_process_priority");
	ClassDB::add_property_subgroup(c, "Thread Group", "process_thread");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_thread_group", PROPERTY_HINT_ENUM, "Inherit,Main Thread,Sub Thread"), "set_process_thread_group", "get_process_thread_group");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_thread_group_order"), "set_process_thread_group_order", "get_process_thread_group_order");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "process_thread_messages", PROPERTY_HINT_FLAGS, "Process,Physics Process"), "set_process_thread_messages", "get_process_thread_messages");
	ClassDB::add_property_group(c, "Physics Interpolation", "physics_interpolation_");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "physics_interpolation_mode", PROPERTY_HINT_ENUM, "Inherit,On,Off"), "set_physics_interpolation_mode", "get_physics_interpolation_mode");
	ClassDB::add_property_group(c, "Auto Translate", "auto_translate_");
	ClassDB::add_property(c, PropertyInfo(Variant::INT, "auto_translate_mode", PROPERTY_HINT_ENUM, "Inherit,Always,Disabled"), "set_auto_translate_mode", "get_auto_translate_mode");
	ClassDB::add_property_group(c, "Editor Description", "editor_");
	ClassDB::add_property(c, PropertyInfo(Variant::STRING, "editor_description", PROPERTY_HINT_MULTILINE_TEXT), "set_editor_description", "get_editor_description");
}
