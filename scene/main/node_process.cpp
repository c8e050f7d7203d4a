// Node: process modes and pause, process callbacks and thread groups, input, the
// multiplayer settings, interpolation, auto-translation and tweens.

#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

// Method and group names may come as either string type.
static bool _is_text(const Variant &p_value) {
	return p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME;
}


/* Process modes and pause */

bool Node::_can_process_for(bool p_paused) const {
	ProcessMode mode;
	if (data.process_mode == PROCESS_MODE_INHERIT) {
		if (!data.process_mode_source) {
			mode = PROCESS_MODE_PAUSABLE;
		} else {
			mode = data.process_mode_source->data.process_mode;
		}
	} else {
		mode = data.process_mode;
	}
	ERR_FAIL_COND_V(mode == PROCESS_MODE_INHERIT, false);
	if (mode == PROCESS_MODE_DISABLED) {
		return false;
	}
	if (mode == PROCESS_MODE_ALWAYS) {
		return true;
	}
	return p_paused ? mode == PROCESS_MODE_WHEN_PAUSED : mode == PROCESS_MODE_PAUSABLE;
}

bool Node::can_process() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.tree->is_suspended()) {
		return false;
	}
	return _can_process_for(data.tree->is_paused());
}

bool Node::is_enabled() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	if (data.process_mode != PROCESS_MODE_INHERIT) {
		return data.process_mode != PROCESS_MODE_DISABLED;
	}
	return !data.process_mode_source || data.process_mode_source->data.process_mode != PROCESS_MODE_DISABLED;
}

void Node::set_process_mode(ProcessMode p_mode) {
	if (data.process_mode == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_mode = p_mode;
		return;
	}
	const bool before_can = can_process();
	const bool before_disabled = !is_enabled();

	Node *source;
	if (p_mode != PROCESS_MODE_INHERIT) {
		source = this;
	} else {
		ERR_FAIL_NULL_MSG(data.parent, "The root node can't be set to Inherit process mode.");
		source = data.parent->data.process_mode_source;
	}
	data.process_mode = p_mode;
	Node *old_source = data.process_mode_source;
	data.process_mode_source = source;
	const bool after_can = can_process();
	const bool after_disabled = !is_enabled();
	data.process_mode_source = old_source;

	int pause_notification = 0;
	if (before_can && !after_can) {
		pause_notification = NOTIFICATION_PAUSED;
	} else if (!before_can && after_can) {
		pause_notification = NOTIFICATION_UNPAUSED;
	}
	int enabled_notification = 0;
	if (after_disabled && !before_disabled) {
		enabled_notification = NOTIFICATION_DISABLED;
	} else if (!after_disabled && before_disabled) {
		enabled_notification = NOTIFICATION_ENABLED;
	}
	_propagate_process_owner(source, pause_notification, enabled_notification);
}

void Node::_propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification) {
	data.process_mode_source = p_owner;
	if (p_pause_notification != 0) {
		notification(p_pause_notification);
	}
	if (p_enabled_notification != 0) {
		notification(p_enabled_notification);
	}
	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		if (kv.value->data.process_mode == PROCESS_MODE_INHERIT) {
			kv.value->_propagate_process_owner(p_owner, p_pause_notification, p_enabled_notification);
		}
	}
}

void Node::propagate_pause_change(bool p_paused) {
	const bool before = _can_process_for(!p_paused);
	const bool after = _can_process_for(p_paused);
	if (before && !after) {
		notification(NOTIFICATION_PAUSED);
	} else if (after && !before) {
		notification(NOTIFICATION_UNPAUSED);
	}
	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->propagate_pause_change(p_paused);
	}
}

/* Process callbacks */

void Node::_process_flag_changed(bool &r_flag, bool p_value) {
	if (r_flag == p_value) {
		return;
	}
	if (!is_inside_tree()) {
		r_flag = p_value;
		return;
	}
	if (_is_any_processing()) {
		data.tree->_remove_node_from_process_group(this, data.thread_group_root);
	}
	r_flag = p_value;
	if (_is_any_processing()) {
		data.tree->_add_node_to_process_group(this, data.thread_group_root);
	}
}

void Node::_priority_changed(int32_t &r_priority, int32_t p_value) {
	if (r_priority == p_value) {
		return;
	}
	if (!is_inside_tree()) {
		r_priority = p_value;
		return;
	}
	if (_is_any_processing()) {
		data.tree->_remove_node_from_process_group(this, data.thread_group_root);
	}
	r_priority = p_value;
	if (_is_any_processing()) {
		data.tree->_add_node_to_process_group(this, data.thread_group_root);
	}
}

void Node::set_process(bool p_process) {
	_process_flag_changed(data.process, p_process);
}

void Node::set_physics_process(bool p_process) {
	_process_flag_changed(data.physics_process, p_process);
}

void Node::set_process_internal(bool p_process) {
	_process_flag_changed(data.process_internal, p_process);
}

void Node::set_physics_process_internal(bool p_process) {
	_process_flag_changed(data.physics_process_internal, p_process);
}

void Node::set_process_priority(int p_priority) {
	_priority_changed(data.process_priority, p_priority);
}

void Node::set_physics_process_priority(int p_priority) {
	_priority_changed(data.physics_process_priority, p_priority);
}

bool Node::is_process_notification_enabled(int p_notification) const {
	switch (p_notification) {
		case NOTIFICATION_PHYSICS_PROCESS:
			return data.physics_process;
		case NOTIFICATION_PROCESS:
			return data.process;
		case NOTIFICATION_INTERNAL_PROCESS:
			return data.process_internal;
		case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
			return data.physics_process_internal;
		default:
			return true;
	}
}

/* Process thread groups */

void Node::_remove_tree_from_process_thread_group() {
	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		if (kv.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			kv.value->_remove_tree_from_process_thread_group();
		}
	}
	if (_is_any_processing()) {
		data.tree->_remove_node_from_process_group(this, data.thread_group_root);
	}
}

void Node::_add_tree_to_process_thread_group(Node *p_root) {
	data.thread_group_root = p_root;
	data.process_group = p_root ? p_root->data.process_group : &data.tree->default_process_group;
	if (_is_any_processing()) {
		data.tree->_add_node_to_process_group(this, p_root);
	}
	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		if (kv.value->data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
			kv.value->_add_tree_to_process_thread_group(p_root);
		}
	}
}

void Node::set_process_thread_group(ProcessThreadGroup p_mode) {
	ERR_FAIL_COND_MSG(data.tree && !Thread::is_main_thread(), "Changing the process thread group can only be done from the main thread. Use call_deferred(\"set_process_thread_group\",mode).");
	if (data.process_thread_group == p_mode) {
		return;
	}
	if (!is_inside_tree()) {
		data.process_thread_group = p_mode;
		notify_property_list_changed();
		return;
	}
	_remove_tree_from_process_thread_group();
	if (data.process_thread_group != PROCESS_THREAD_GROUP_INHERIT) {
		data.tree->_remove_process_group(this);
	}
	data.process_thread_group = p_mode;
	Node *root;
	if (p_mode != PROCESS_THREAD_GROUP_INHERIT) {
		data.thread_group_root = this;
		data.tree->_add_process_group(this);
		root = this;
	} else {
		root = data.parent ? data.parent->data.thread_group_root : nullptr;
	}
	_add_tree_to_process_thread_group(root);
	notify_property_list_changed();
}

void Node::set_process_thread_group_order(int p_order) {
	if (data.process_thread_group_order == p_order) {
		return;
	}
	data.process_thread_group_order = p_order;
	if (data.tree && data.thread_group_root == this) {
		MutexLock lock(data.tree->mutex);
		data.tree->process_groups_dirty = true;
	}
}

void Node::set_process_thread_messages(uint32_t p_flags) {
	data.process_thread_messages = p_flags;
}

void Node::_validate_property(PropertyInfo &p_property) const {
	if ((p_property.name == "process_thread_group_order" || p_property.name == "process_thread_messages") && data.process_thread_group == PROCESS_THREAD_GROUP_INHERIT) {
		p_property.usage = 0;
	}
}

void Node::call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_callp(this, p_method, p_args, p_argcount, p_show_error);
}

void Node::set_deferred_thread_group(const StringName &p_property, const Variant &p_value) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_set(this, p_property, p_value);
}

void Node::notify_deferred_thread_group(int p_notification) {
	ERR_FAIL_COND(!is_inside_tree());
	data.process_group->call_queue.push_notification(this, p_notification);
}

bool Node::is_accessible_from_caller_thread() const {
	Node *current = SceneTree::get_current_process_thread_group();
	if (current) {
		return current == data.thread_group_root;
	}
	return !data.tree || Thread::is_main_thread();
}

void Node::call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	if (is_accessible_from_caller_thread()) {
		Callable::CallError ce;
		callp(p_method, p_args, p_argcount, ce);
		if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_MSG("Error calling method from 'call_threadp': " + Variant::get_call_error_text(this, p_method, p_args, p_argcount, ce) + ".");
		}
	} else {
		call_deferred_thread_groupp(p_method, p_args, p_argcount, p_show_error);
	}
}

void Node::set_thread_safe(const StringName &p_property, const Variant &p_value) {
	if (is_accessible_from_caller_thread()) {
		set(p_property, p_value);
	} else {
		set_deferred_thread_group(p_property, p_value);
	}
}

void Node::notify_thread_safe(int p_notification) {
	if (is_accessible_from_caller_thread()) {
		notification(p_notification);
	} else {
		notify_deferred_thread_group(p_notification);
	}
}

void Node::_propagate_deferred_notification(int p_notification, bool p_reverse) {
	ERR_FAIL_COND(!is_inside_tree());
	BlockGuard guard(data.blocked);
	if (!p_reverse) {
		MessageQueue::get_singleton()->push_notification(this, p_notification);
	}
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->_propagate_deferred_notification(p_notification, p_reverse);
	}
	if (p_reverse) {
		MessageQueue::get_singleton()->push_notification(this, p_notification);
	}
}

Variant Node::_call_vararg_common(const Variant **p_args, int p_argcount, Callable::CallError &r_error, bool p_thread_safe) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	if (!_is_text(*p_args[0])) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName method = *p_args[0];
	if (p_thread_safe) {
		call_thread_safep(method, &p_args[1], p_argcount - 1, true);
	} else {
		call_deferred_thread_groupp(method, &p_args[1], p_argcount - 1, true);
	}
	return Variant();
}

Variant Node::_call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return _call_vararg_common(p_args, p_argcount, r_error, false);
}

Variant Node::_call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return _call_vararg_common(p_args, p_argcount, r_error, true);
}

/* Input */

StringName Node::_input_group_name(const char *p_prefix) const {
	return StringName(String(p_prefix) + String::num_uint64(uint64_t(data.viewport->get_instance_id())));
}

void Node::_set_input_flag(bool &r_flag, bool p_enable, const char *p_prefix) {
	if (r_flag == p_enable) {
		return;
	}
	r_flag = p_enable;
	if (!is_inside_tree() || !data.viewport) {
		return;
	}
	if (p_enable) {
		add_to_group(_input_group_name(p_prefix));
	} else {
		remove_from_group(_input_group_name(p_prefix));
	}
}

void Node::set_process_input(bool p_enable) {
	_set_input_flag(data.input, p_enable, "_vp_input");
}

void Node::set_process_shortcut_input(bool p_enable) {
	_set_input_flag(data.shortcut_input, p_enable, "_vp_shortcut_input");
}

void Node::set_process_unhandled_input(bool p_enable) {
	_set_input_flag(data.unhandled_input, p_enable, "_vp_unhandled_input");
}

void Node::set_process_unhandled_key_input(bool p_enable) {
	_set_input_flag(data.unhandled_key_input, p_enable, "_vp_unhandled_key_input");
}

#define NODE_DISPATCH(m_dispatch, m_override, m_hook)                                                      \
	void Node::m_dispatch(const Ref<InputEvent> &p_event) {                                                \
		if (p_event.is_valid() && p_event->get_device() != InputEvent::DEVICE_ID_SYNTHETIC) {              \
			_zvvirtual_##m_override##_call(nullptr, p_event);                                              \
		}                                                                                                  \
		if (is_inside_tree() && data.viewport && !data.viewport->is_input_handled()) {                     \
			m_hook(p_event);                                                                               \
		}                                                                                                  \
	}

NODE_DISPATCH(dispatch_input, _input, input)
NODE_DISPATCH(dispatch_shortcut_input, _shortcut_input, shortcut_input)
NODE_DISPATCH(dispatch_unhandled_input, _unhandled_input, unhandled_input)
NODE_DISPATCH(dispatch_unhandled_key_input, _unhandled_key_input, unhandled_key_input)

#undef NODE_DISPATCH

/* Multiplayer */

void Node::set_multiplayer_authority(int p_peer_id, bool p_recursive) {
	data.multiplayer_authority = p_peer_id;
	if (p_recursive) {
		for (KeyValue<StringName, Node *> &kv : data.children) {
			kv.value->set_multiplayer_authority(p_peer_id, true);
		}
	}
}

Ref<MultiplayerAPI> Node::get_multiplayer() const {
	if (!is_inside_tree()) {
		return Ref<MultiplayerAPI>();
	}
	return data.tree->get_multiplayer(get_path());
}

bool Node::is_multiplayer_authority() const {
	ERR_FAIL_COND_V(!is_inside_tree(), false);
	Ref<MultiplayerAPI> api = get_multiplayer();
	return api.is_valid() && api->get_unique_id() == data.multiplayer_authority;
}

void Node::rpc_config(const StringName &p_method, const Variant &p_config) {
	if (data.rpc_config.get_type() != Variant::DICTIONARY) {
		data.rpc_config = Dictionary();
	}
	Dictionary node_config = data.rpc_config;
	if (p_config.get_type() == Variant::NIL) {
		node_config.erase(p_method);
		return;
	}
	ERR_FAIL_COND(p_config.get_type() != Variant::DICTIONARY);
	node_config[p_method] = p_config;
}

Variant Node::_get_node_rpc_config_bind() const {
	return data.rpc_config.duplicate(true);
}

Error Node::rpcp(int p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount) {
	ERR_FAIL_COND_V(!is_inside_tree(), ERR_UNCONFIGURED);
	Ref<MultiplayerAPI> api = get_multiplayer();
	if (api.is_null()) {
		return ERR_UNCONFIGURED;
	}
	return api->rpcp(this, p_peer_id, p_method, p_args, p_argcount);
}

Variant Node::_rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return ERR_INVALID_PARAMETER;
	}
	if (!_is_text(*p_args[0])) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(0, *p_args[0], &p_args[1], p_argcount - 1);
}

Variant Node::_rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return ERR_INVALID_PARAMETER;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return ERR_INVALID_PARAMETER;
	}
	if (!_is_text(*p_args[1])) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = Variant::STRING_NAME;
		return ERR_INVALID_PARAMETER;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return rpcp(*p_args[0], *p_args[1], &p_args[2], p_argcount - 2);
}

/* Physics interpolation */

void Node::_propagate_physics_interpolated(bool p_interpolated) {
	bool resolved = p_interpolated;
	if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_ON) {
		resolved = true;
	} else if (data.physics_interpolation_mode == PHYSICS_INTERPOLATION_MODE_OFF) {
		resolved = false;
	}
	if (resolved == data.physics_interpolated) {
		return;
	}
	data.physics_interpolated = resolved;
	on_physics_interpolation_changed();
	BlockGuard guard(data.blocked);
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->_propagate_physics_interpolated(resolved);
	}
}

void Node::set_physics_interpolation_mode(PhysicsInterpolationMode p_mode) {
	if (data.physics_interpolation_mode == p_mode) {
		return;
	}
	data.physics_interpolation_mode = p_mode;
	bool interpolated;
	switch (p_mode) {
		case PHYSICS_INTERPOLATION_MODE_OFF:
			interpolated = false;
			break;
		case PHYSICS_INTERPOLATION_MODE_ON:
			interpolated = true;
			break;
		default:
			interpolated = (is_inside_tree() && data.parent) ? data.parent->data.physics_interpolated : true;
			break;
	}
	_propagate_physics_interpolated(interpolated);
	if (data.physics_interpolated && is_inside_tree()) {
		propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	}
}

bool Node::is_physics_interpolated_and_enabled() const {
	return SceneTree::is_fti_enabled() && data.physics_interpolated;
}

void Node::_propagate_reset_interpolation_notification() {
	BlockGuard guard(data.blocked);
	if (data.physics_interpolated) {
		data.reset_pending = false;
	}
	for (KeyValue<StringName, Node *> &kv : data.children) {
		kv.value->_propagate_reset_interpolation_notification();
	}
}

void Node::reset_physics_interpolation() {
	if (!SceneTree::is_fti_enabled() || !is_inside_tree()) {
		return;
	}
	propagate_notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
	_propagate_reset_interpolation_notification();
}

/* Auto-translation and translation domains */

void Node::set_auto_translate_mode(AutoTranslateMode p_mode) {
	if (data.auto_translate_mode == p_mode) {
		return;
	}
	ERR_FAIL_COND_MSG(p_mode == AUTO_TRANSLATE_MODE_INHERIT && is_inside_tree() && !data.parent, "The root node can't be set to Inherit auto translate mode.");
	data.auto_translate_mode = p_mode;
	data.auto_translating = p_mode != AUTO_TRANSLATE_MODE_DISABLED;
	data.auto_translate_dirty = true;
	propagate_notification(NOTIFICATION_TRANSLATION_CHANGED);
}

bool Node::can_auto_translate() const {
	if (!data.auto_translate_dirty || data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
		return data.auto_translating;
	}
	data.auto_translate_dirty = false;
	for (const Node *p = data.parent; p; p = p->data.parent) {
		if (p->data.auto_translate_mode != AUTO_TRANSLATE_MODE_INHERIT) {
			data.auto_translating = p->data.auto_translate_mode == AUTO_TRANSLATE_MODE_ALWAYS;
			break;
		}
	}
	return data.auto_translating;
}

String Node::atr(const String &p_message, const StringName &p_context) const {
	return can_auto_translate() ? tr(p_message, p_context) : p_message;
}

String Node::atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (can_auto_translate()) {
		return tr_n(p_message, p_message_plural, p_n, p_context);
	}
	return p_n == 1 ? p_message : String(p_message_plural);
}

StringName Node::get_translation_domain() const {
	if (data.translation_domain_inherited && data.translation_domain_dirty) {
		const StringName domain = data.parent ? data.parent->get_translation_domain() : StringName();
		const_cast<Node *>(this)->Object::set_translation_domain(domain);
		data.translation_domain_dirty = false;
	}
	return Object::get_translation_domain();
}

void Node::set_translation_domain(const StringName &p_domain) {
	if (!data.translation_domain_inherited && Object::get_translation_domain() == p_domain) {
		return;
	}
	Object::set_translation_domain(p_domain);
	data.translation_domain_inherited = false;
	data.translation_domain_dirty = false;
	_propagate_translation_domain_dirty();
}

void Node::set_translation_domain_inherited() {
	if (data.translation_domain_inherited) {
		return;
	}
	data.translation_domain_inherited = true;
	data.translation_domain_dirty = true;
	_propagate_translation_domain_dirty();
}

void Node::_propagate_translation_domain_dirty() {
	for (KeyValue<StringName, Node *> &kv : data.children) {
		Node *child = kv.value;
		if (child->data.translation_domain_inherited) {
			child->data.translation_domain_dirty = true;
			child->_propagate_translation_domain_dirty();
		}
	}
	if (is_inside_tree() && data.auto_translate_mode != AUTO_TRANSLATE_MODE_DISABLED) {
		notification(NOTIFICATION_TRANSLATION_CHANGED);
	}
}

/* Tweens */

Ref<Tween> Node::create_tween() {
	SceneTree *tree = data.tree ? data.tree : SceneTree::get_singleton();
	ERR_FAIL_NULL_V_MSG(tree, Ref<Tween>(), "No available SceneTree to create the Tween.");
	Ref<Tween> tween = tree->create_tween();
	tween->bind_node(this);
	return tween;
}

/* Accessibility and configuration warnings */

void Node::queue_accessibility_update() {
	// Without an accessibility server there is nothing to update.
}

PackedStringArray Node::get_configuration_warnings() const {
	PackedStringArray ret;
	_zvvirtual__get_configuration_warnings_call(&ret);
	return ret;
}

PackedStringArray Node::get_accessibility_configuration_warnings() const {
	PackedStringArray ret;
	_zvvirtual__get_accessibility_configuration_warnings_call(&ret);
	return ret;
}
