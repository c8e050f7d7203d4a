#pragma once

// The unit of the scene tree: a named object with one parent, ordered children, an
// owner, groups and process settings, told by notifications when it enters, leaves
// and is processed in a SceneTree.

#include "core/extension/script_extension_virtual.h"
#include "core/input/input_event.h"
#include "core/io/resource.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "core/object/object.h"
#include "core/os/main_loop.h"
#include "core/string/node_path.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

#include <atomic>

// An interned name built once per call site, for the names the scene code emits often.
#define SNAME(m_arg) ([]() -> const StringName & { static StaticStringName sname(m_arg); return sname.get(); })()

// A message of the engine itself, in the user's language when a translation exists.
String RTR(const String &p_text);

class SceneTree;

// Walking children raises a node's busy counter so that a handler cannot change the
// list under the walk.
struct BlockGuard {
	int32_t &counter;
	explicit BlockGuard(int32_t &p_counter) :
			counter(p_counter) { counter++; }
	~BlockGuard() { counter--; }
};
class Viewport;
class Window;
class MultiplayerAPI;
class Tween;

class Node : public Object {
	ZVCLASS(Node, Object);

public:
	enum ProcessMode {
		PROCESS_MODE_INHERIT,
		PROCESS_MODE_PAUSABLE,
		PROCESS_MODE_WHEN_PAUSED,
		PROCESS_MODE_ALWAYS,
		PROCESS_MODE_DISABLED,
	};

	enum ProcessThreadGroup {
		PROCESS_THREAD_GROUP_INHERIT,
		PROCESS_THREAD_GROUP_MAIN_THREAD,
		PROCESS_THREAD_GROUP_SUB_THREAD,
	};

	enum ProcessThreadMessages {
		FLAG_PROCESS_THREAD_MESSAGES = 1,
		FLAG_PROCESS_THREAD_MESSAGES_PHYSICS = 2,
		FLAG_PROCESS_THREAD_MESSAGES_ALL = 3,
	};

	enum PhysicsInterpolationMode {
		PHYSICS_INTERPOLATION_MODE_INHERIT,
		PHYSICS_INTERPOLATION_MODE_ON,
		PHYSICS_INTERPOLATION_MODE_OFF,
	};

	enum DuplicateFlags {
		DUPLICATE_SIGNALS = 1,
		DUPLICATE_GROUPS = 2,
		DUPLICATE_SCRIPTS = 4,
		DUPLICATE_USE_INSTANTIATION = 8,
	};

	enum InternalMode {
		INTERNAL_MODE_DISABLED,
		INTERNAL_MODE_FRONT,
		INTERNAL_MODE_BACK,
	};

	enum AutoTranslateMode {
		AUTO_TRANSLATE_MODE_INHERIT,
		AUTO_TRANSLATE_MODE_ALWAYS,
		AUTO_TRANSLATE_MODE_DISABLED,
	};

	enum {
		NOTIFICATION_ENTER_TREE = 10,
		NOTIFICATION_EXIT_TREE = 11,
		NOTIFICATION_MOVED_IN_PARENT = 12,
		NOTIFICATION_READY = 13,
		NOTIFICATION_PAUSED = 14,
		NOTIFICATION_UNPAUSED = 15,
		NOTIFICATION_PHYSICS_PROCESS = 16,
		NOTIFICATION_PROCESS = 17,
		NOTIFICATION_PARENTED = 18,
		NOTIFICATION_UNPARENTED = 19,
		NOTIFICATION_SCENE_INSTANTIATED = 20,
		NOTIFICATION_DRAG_BEGIN = 21,
		NOTIFICATION_DRAG_END = 22,
		NOTIFICATION_PATH_RENAMED = 23,
		NOTIFICATION_CHILD_ORDER_CHANGED = 24,
		NOTIFICATION_INTERNAL_PROCESS = 25,
		NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26,
		NOTIFICATION_POST_ENTER_TREE = 27,
		NOTIFICATION_DISABLED = 28,
		NOTIFICATION_ENABLED = 29,
		NOTIFICATION_RESET_PHYSICS_INTERPOLATION = 2001,
		NOTIFICATION_EDITOR_PRE_SAVE = 9001,
		NOTIFICATION_EDITOR_POST_SAVE = 9002,
		NOTIFICATION_SUSPENDED = 9003,
		NOTIFICATION_UNSUSPENDED = 9004,
		NOTIFICATION_WM_MOUSE_ENTER = 1002,
		NOTIFICATION_WM_MOUSE_EXIT = 1003,
		NOTIFICATION_WM_WINDOW_FOCUS_IN = 1004,
		NOTIFICATION_WM_WINDOW_FOCUS_OUT = 1005,
		NOTIFICATION_WM_CLOSE_REQUEST = 1006,
		NOTIFICATION_WM_GO_BACK_REQUEST = 1007,
		NOTIFICATION_WM_SIZE_CHANGED = 1008,
		NOTIFICATION_WM_DPI_CHANGE = 1009,
		NOTIFICATION_VP_MOUSE_ENTER = 1010,
		NOTIFICATION_VP_MOUSE_EXIT = 1011,
		NOTIFICATION_WM_POSITION_CHANGED = 1012,
		NOTIFICATION_TRANSFORM_CHANGED = 2000,
		// The application notifications come from the main loop.
		NOTIFICATION_OS_MEMORY_WARNING = MainLoop::NOTIFICATION_OS_MEMORY_WARNING,
		NOTIFICATION_TRANSLATION_CHANGED = MainLoop::NOTIFICATION_TRANSLATION_CHANGED,
		NOTIFICATION_WM_ABOUT = MainLoop::NOTIFICATION_WM_ABOUT,
		NOTIFICATION_CRASH = MainLoop::NOTIFICATION_CRASH,
		NOTIFICATION_OS_IME_UPDATE = MainLoop::NOTIFICATION_OS_IME_UPDATE,
		NOTIFICATION_APPLICATION_RESUMED = MainLoop::NOTIFICATION_APPLICATION_RESUMED,
		NOTIFICATION_APPLICATION_PAUSED = MainLoop::NOTIFICATION_APPLICATION_PAUSED,
		NOTIFICATION_APPLICATION_FOCUS_IN = MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN,
		NOTIFICATION_APPLICATION_FOCUS_OUT = MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT,
		NOTIFICATION_TEXT_SERVER_CHANGED = MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED,
		NOTIFICATION_ACCESSIBILITY_UPDATE = 3000,
		NOTIFICATION_ACCESSIBILITY_INVALIDATE = 3001,
	};

	struct GroupInfo {
		StringName name;
		bool persistent = false;
	};

	// A group record of the tree (members in tree order once sorted).
	struct Group;
	// A process group record of the tree.
	struct ProcessGroup;

private:
	struct GroupData {
		bool persistent = false;
		Group *group = nullptr;
	};

	struct Data {
		String scene_file_path;

		Node *parent = nullptr;
		Node *owner = nullptr;
		HashMap<StringName, Node *> children;
		mutable bool children_cache_stale = true;
		mutable LocalVector<Node *> children_cache;
		HashMap<StringName, Node *> unique_names;
		bool unique_name_in_owner = false;
		int32_t internal_mode = INTERNAL_MODE_DISABLED;
		mutable int32_t internal_children_front_count_cache = 0;
		mutable int32_t internal_children_back_count_cache = 0;
		mutable int32_t external_children_count_cache = 0;
		mutable int32_t index = -1;
		int32_t depth = -1;
		int32_t blocked = 0;
		StringName name;
		SceneTree *tree = nullptr;
		String editor_description;
		Viewport *viewport = nullptr;

		HashMap<StringName, GroupData> groups;
		List<Node *>::Element *owned_position = nullptr;
		List<Node *> owned;

		// Processing.
		Node *process_mode_source = nullptr;
		ProcessThreadGroup process_thread_group = PROCESS_THREAD_GROUP_INHERIT;
		Node *thread_group_root = nullptr;
		int32_t process_thread_group_order = 0;
		uint32_t process_thread_messages = 0;
		ProcessGroup *process_group = nullptr;
		int32_t process_priority = 0;
		int32_t physics_process_priority = 0;

		// Networking.
		int32_t multiplayer_authority = 1;
		Variant rpc_config;

		mutable NodePath *path_cache = nullptr;

		ProcessMode process_mode = PROCESS_MODE_INHERIT;
		PhysicsInterpolationMode physics_interpolation_mode = PHYSICS_INTERPOLATION_MODE_INHERIT;
		AutoTranslateMode auto_translate_mode = AUTO_TRANSLATE_MODE_INHERIT;

		bool physics_process = false;
		bool process = false;
		bool physics_process_internal = false;
		bool process_internal = false;
		bool input = false;
		bool shortcut_input = false;
		bool unhandled_input = false;
		bool unhandled_key_input = false;

		bool physics_interpolated = true;
		bool reset_pending = false;
		bool scene_instance_load_placeholder = false;
		bool display_folded = false;
		bool editable_instance = false;
		bool ready_done = false;

		bool ready_pending = true;
		mutable bool auto_translating = true;
		mutable bool auto_translate_dirty = true;
		bool translation_domain_inherited = true;
		mutable bool translation_domain_dirty = true;
	} data;

	static std::atomic<uint32_t> node_hrcr_count;

	void _update_children_cache_impl() const;
	_FORCE_INLINE_ void _update_children_cache() const {
		if (unlikely(data.children_cache_stale)) {
			_update_children_cache_impl();
		}
	}

	void _propagate_tree_entered();
	void _propagate_ready_pass();
	void _propagate_tree_exiting();
	void _propagate_after_tree_exit();
	void _propagate_process_owner(Node *p_owner, int p_pause_notification, int p_enabled_notification);
	void _propagate_groups_dirty();
	void _change_tree(SceneTree *p_tree);
	void _notify_suspend_subtree(bool p_suspended);

	void _validate_child_name(Node *p_child, bool p_force_human_readable = false);
	String _generate_readable_name(const Node *p_child, const String &p_name) const;

	void _acquire_unique_name_in_owner();
	void _release_unique_name_in_owner();
	void _clean_up_owner();
	void _set_owner_nocheck(Node *p_owner);

	Node *_get_node_impl(const NodePath &p_path) const;
	String _get_tree_string(const Node *p_node) const;
	String _get_tree_string_pretty(const String &p_prefix, bool p_last) const;

	Node *_duplicate(int p_flags) const;
	void _duplicate_properties(const Node *p_root, const Node *p_original, Node *p_copy, int p_flags) const;
	void _copy_signal_connections(const Node *p_original, Node *p_copy) const;
	void _replace_connections_target(Node *p_new_target);

	void _add_tree_process_group();
	void _remove_tree_from_process_thread_group();
	void _add_tree_to_process_thread_group(Node *p_root);
	bool _is_any_processing() const { return data.process || data.process_internal || data.physics_process || data.physics_process_internal; }
	void _process_flag_changed(bool &r_flag, bool p_value);
	void _priority_changed(int32_t &r_priority, int32_t p_value);
	void _set_input_flag(bool &r_flag, bool p_enable, const char *p_prefix);
	StringName _input_group_name(const char *p_prefix) const;

	void _propagate_physics_interpolated(bool p_interpolated);
	void _propagate_translation_domain_dirty();
	void _propagate_reset_interpolation_notification();

	bool _can_process_for(bool p_paused) const;
	void _call_input_override(const StringName &p_name, const Ref<InputEvent> &p_event);

	// Script-facing forms.
	TypedArray<Node> _get_children_bind(bool p_include_internal) const { return get_children(p_include_internal); }
	TypedArray<StringName> _get_groups_bind() const;
	Array _get_node_and_resource_bind(const NodePath &p_path);
	void _set_name_bind(const String &p_name) { set_name(p_name); }
	Variant _get_node_rpc_config_bind() const;
	Variant _rpc_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _rpc_id_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_deferred_thread_group_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_thread_safe_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_vararg_common(const Variant **p_args, int p_argcount, Callable::CallError &r_error, bool p_thread_safe);
	void _set_import_path(const NodePath &) {}
	NodePath _get_import_path() const { return NodePath(); }
	void _update_configuration_warnings_bind() {}

	friend class SceneTree;

protected:
	static void _bind_methods();
	void _notification(int p_notification);
	void _validate_property(PropertyInfo &p_property) const;

	ZVVIRTUAL(_enter_tree, ZVVIRTUAL_OPTIONAL, void())
	ZVVIRTUAL(_exit_tree, ZVVIRTUAL_OPTIONAL, void())
	ZVVIRTUAL(_ready, ZVVIRTUAL_OPTIONAL, void())
	ZVVIRTUAL(_process, ZVVIRTUAL_OPTIONAL, void(double))
	ZVVIRTUAL(_physics_process, ZVVIRTUAL_OPTIONAL, void(double))
	ZVVIRTUAL(_input, ZVVIRTUAL_OPTIONAL, void(const Ref<InputEvent> &))
	ZVVIRTUAL(_shortcut_input, ZVVIRTUAL_OPTIONAL, void(const Ref<InputEvent> &))
	ZVVIRTUAL(_unhandled_input, ZVVIRTUAL_OPTIONAL, void(const Ref<InputEvent> &))
	ZVVIRTUAL(_unhandled_key_input, ZVVIRTUAL_OPTIONAL, void(const Ref<InputEvent> &))
	ZVVIRTUAL(_get_configuration_warnings, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, PackedStringArray())
	ZVVIRTUAL(_get_accessibility_configuration_warnings, ZVVIRTUAL_OPTIONAL | ZVVIRTUAL_CONST, PackedStringArray())

	void _add_child_nocheck(Node *p_child, const StringName &p_name, InternalMode p_internal_mode = INTERNAL_MODE_DISABLED);
	void _move_child(Node *p_child, int p_index, bool p_ignore_end = false);
	void _propagate_notification_reversed(int p_notification);

	virtual void on_physics_interpolation_changed() {}
	virtual void on_child_added(Node *) {}
	virtual void on_child_removed(Node *) {}
	virtual void on_child_moved(Node *) {}
	virtual void on_owner_changed(Node *) {}

public:
	virtual void input(const Ref<InputEvent> &) {}
	virtual void shortcut_input(const Ref<InputEvent> &) {}
	virtual void unhandled_input(const Ref<InputEvent> &) {}
	virtual void unhandled_key_input(const Ref<InputEvent> &) {}
	virtual void reparent(Node *p_parent, bool p_keep_global_transform = true);
	virtual RID get_accessibility_element() const { return RID(); }
	virtual RID get_focused_accessibility_element() const { return get_accessibility_element(); }
	virtual bool overrides_accessibility_hierarchy() const { return false; }
	virtual PackedStringArray get_accessibility_configuration_warnings() const;
	virtual PackedStringArray get_configuration_warnings() const;
	virtual void set_multiplayer_authority(int p_peer_id, bool p_recursive = true);

	String to_string() override;
	StringName get_translation_domain() const override;
	void set_translation_domain(const StringName &p_domain) override;

	/* Names and children */

	StringName get_name() const { return data.name; }
	void set_name(const StringName &p_name);
	void assign_name(const StringName &p_name) { data.name = p_name; }
	static void init_node_hrcr() { node_hrcr_count.store(1); }

	void add_child(Node *p_child, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void add_sibling(Node *p_sibling, bool p_force_readable_name = false);
	void remove_child(Node *p_child);
	void move_child(Node *p_child, int p_index);
	int get_child_count(bool p_include_internal = false) const;
	Node *get_child(int p_index, bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int get_index(bool p_include_internal = false) const;
	Node *get_parent() const { return data.parent; }
	Node *child_by_name(const StringName &p_name) const;
	InternalMode get_internal_mode() const { return InternalMode(data.internal_mode); }

	/* Tree */

	bool is_inside_tree() const { return data.tree != nullptr; }
	SceneTree *get_tree() const;
	_FORCE_INLINE_ SceneTree *get_tree_or_null() const { return data.tree; }
	Viewport *get_viewport() const { return data.viewport; }
	Window *get_window() const;
	Window *get_last_exclusive_window() const;
	int get_depth() const { return data.depth; }
	void propagate_notification(int p_notification);
	void propagate_call(const StringName &p_method, const Array &p_args = Array(), bool p_parent_first = false);
	void request_ready() { data.ready_pending = true; }
	bool is_node_ready() const { return !data.ready_pending; }
	bool is_ready_done() const { return data.ready_done; }
	void queue_free();
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;
	static void print_orphan_nodes() {}
	static TypedArray<int> get_orphan_node_ids() { return TypedArray<int>(); }

	/* Owner, paths and searches */

	void set_owner(Node *p_owner);
	Node *get_owner() const { return data.owner; }
	void set_unique_name_in_owner(bool p_enabled);
	bool is_unique_name_in_owner() const { return data.unique_name_in_owner; }
	Node *get_node_or_null(const NodePath &p_path) const;
	Node *get_node(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const { return get_node_or_null(p_path) != nullptr; }
	NodePath get_path() const;
	NodePath get_path_to(const Node *p_node, bool p_use_unique_path = false) const;
	String get_description() const;
	bool is_ancestor_of(const Node *p_node) const;
	Node *common_ancestor_with(Node *p_node) const;
	bool is_greater_than(const Node *p_node) const;
	Node *find_child(const String &p_pattern, bool p_recursive = true, bool p_owned = true) const;
	TypedArray<Node> find_children(const String &p_pattern, const String &p_type = "", bool p_recursive = true, bool p_owned = true) const;
	Node *find_parent(const String &p_pattern) const;
	Node *get_node_and_resource(const NodePath &p_path, Ref<Resource> &r_res, Vector<StringName> &r_leftover_subpath, bool p_last_is_property = true) const;
	bool has_node_and_resource(const NodePath &p_path) const;
	void set_editable_instance(Node *p_node, bool p_editable);
	bool is_editable_instance(const Node *p_node) const;
	Node *get_deepest_editable_node(Node *p_start_node) const;
	void set_scene_file_path(const String &p_path) { data.scene_file_path = p_path; }
	String get_scene_file_path() const { return data.scene_file_path; }
	void set_editor_description(const String &p_description);
	String get_editor_description() const { return data.editor_description; }
	void set_display_folded(bool p_folded) { data.display_folded = p_folded; }
	bool is_displayed_folded() const { return data.display_folded; }
	void set_scene_instance_load_placeholder(bool p_enable) { data.scene_instance_load_placeholder = p_enable; }
	bool get_scene_instance_load_placeholder() const { return data.scene_instance_load_placeholder; }
	bool is_part_of_edited_scene() const { return false; }
	void collect_storable_property_names(HashSet<StringName> &r_names) const;
	void collect_owned_by(Node *p_owner, List<Node *> *r_list);

	/* Duplication, replacement and reparenting */

	Node *duplicate(int p_flags = DUPLICATE_GROUPS | DUPLICATE_SIGNALS | DUPLICATE_SCRIPTS | DUPLICATE_USE_INSTANTIATION) const;
	void replace_by(Node *p_node, bool p_keep_groups = false);

	/* Groups and printing */

	void add_to_group(const StringName &p_identifier, bool p_persistent = false);
	void remove_from_group(const StringName &p_identifier);
	bool is_in_group(const StringName &p_identifier) const { return data.groups.has(p_identifier); }
	void get_groups(List<GroupInfo> *p_groups) const;
	int count_persistent_groups() const;
	void print_tree();
	String get_tree_string();
	void print_tree_pretty();
	String get_tree_string_pretty();

	/* Process modes and pause */

	void set_process_mode(ProcessMode p_mode);
	ProcessMode get_process_mode() const { return data.process_mode; }
	bool can_process() const;
	bool _can_process(bool p_paused) const { return _can_process_for(p_paused); }
	bool is_enabled() const;
	void propagate_pause_notification(bool p_enable) { propagate_pause_change(p_enable); }
	void propagate_pause_change(bool p_paused);

	/* Process callbacks and thread groups */

	void set_process(bool p_process);
	bool is_processing() const { return data.process; }
	void set_physics_process(bool p_process);
	bool is_physics_processing() const { return data.physics_process; }
	void set_process_internal(bool p_process);
	bool is_processing_internal() const { return data.process_internal; }
	void set_physics_process_internal(bool p_process);
	bool is_physics_processing_internal() const { return data.physics_process_internal; }
	void set_process_priority(int p_priority);
	int get_process_priority() const { return data.process_priority; }
	void set_physics_process_priority(int p_priority);
	int get_physics_process_priority() const { return data.physics_process_priority; }
	void set_process_thread_group(ProcessThreadGroup p_mode);
	ProcessThreadGroup get_process_thread_group() const { return data.process_thread_group; }
	void set_process_thread_group_order(int p_order);
	int get_process_thread_group_order() const { return data.process_thread_group_order; }
	void set_process_thread_messages(uint32_t p_flags);
	uint32_t get_process_thread_messages() const { return data.process_thread_messages; }
	Node *get_thread_group_root() const { return data.thread_group_root; }
	ProcessGroup *get_process_group() const { return data.process_group; }
	bool is_process_notification_enabled(int p_notification) const;

	void call_deferred_thread_groupp(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_deferred_thread_group(const StringName &p_property, const Variant &p_value);
	void notify_deferred_thread_group(int p_notification);
	void call_thread_safep(const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	void set_thread_safe(const StringName &p_property, const Variant &p_value);
	void notify_thread_safe(int p_notification);
	bool is_accessible_from_caller_thread() const;
	void _propagate_deferred_notification(int p_notification, bool p_reverse);

	/* Input */

	void set_process_input(bool p_enable);
	bool is_processing_input() const { return data.input; }
	void set_process_shortcut_input(bool p_enable);
	bool is_processing_shortcut_input() const { return data.shortcut_input; }
	void set_process_unhandled_input(bool p_enable);
	bool is_processing_unhandled_input() const { return data.unhandled_input; }
	void set_process_unhandled_key_input(bool p_enable);
	bool is_processing_unhandled_key_input() const { return data.unhandled_key_input; }
	void dispatch_input(const Ref<InputEvent> &p_event);
	void dispatch_shortcut_input(const Ref<InputEvent> &p_event);
	void dispatch_unhandled_input(const Ref<InputEvent> &p_event);
	void dispatch_unhandled_key_input(const Ref<InputEvent> &p_event);

	/* Multiplayer */

	int get_multiplayer_authority() const { return data.multiplayer_authority; }
	bool is_multiplayer_authority() const;
	Ref<MultiplayerAPI> get_multiplayer() const;
	void rpc_config(const StringName &p_method, const Variant &p_config);
	const Variant &get_node_rpc_config() const { return data.rpc_config; }
	Error rpcp(int p_peer_id, const StringName &p_method, const Variant **p_args, int p_argcount);

	/* Interpolation, translation, accessibility and tweens */

	void set_physics_interpolation_mode(PhysicsInterpolationMode p_mode);
	PhysicsInterpolationMode get_physics_interpolation_mode() const { return data.physics_interpolation_mode; }
	bool is_physics_interpolated() const { return data.physics_interpolated; }
	bool is_physics_interpolated_and_enabled() const;
	void reset_physics_interpolation();
	void set_physics_interpolation_reset_pending(bool p_pending) { data.reset_pending = p_pending; }
	bool is_physics_interpolation_reset_pending() const { return data.reset_pending; }
	void set_auto_translate_mode(AutoTranslateMode p_mode);
	AutoTranslateMode get_auto_translate_mode() const { return data.auto_translate_mode; }
	bool can_auto_translate() const;
	String atr(const String &p_message, const StringName &p_context = StringName()) const;
	String atr_n(const String &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	void set_translation_domain_inherited();
	void queue_accessibility_update();
	Ref<Tween> create_tween();

	Node();
	~Node() override;
};
