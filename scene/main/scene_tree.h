#pragma once

// The main loop of a running game: owns the root window and the node tree below it,
// and advances it once per physics tick and once per frame.

#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/os/main_loop.h"
#include "core/os/mutex.h"
#include "core/templates/self_list.h"
#include "scene/main/node.h"
#include "scene/main/window.h"

class PackedScene;
class SceneTree;

// The tree's record of one named group.
struct Node::Group {
	Vector<Node *> nodes;
	bool changed = false;
};

// The tree's record of one process group: a subtree processed as a unit, on the
// main thread or on a worker.
struct Node::ProcessGroup {
	CallQueue call_queue;
	Vector<Node *> nodes;
	Vector<Node *> physics_nodes;
	bool node_order_dirty = true;
	bool physics_node_order_dirty = true;
	bool removed = false;
	Node *owner = nullptr;
	uint64_t last_pass = 0;

	explicit ProcessGroup(CallQueue::Allocator *p_allocator) :
			call_queue(p_allocator, 8192) {}
};

class SceneTreeTimer : public RefCounted {
	ZVCLASS(SceneTreeTimer, RefCounted);

	double time_left = 0.0;
	bool process_always = true;
	bool process_in_physics = false;
	bool ignore_time_scale = false;

protected:
	static void _bind_methods();

public:
	void set_time_left(double p_time) { time_left = p_time; }
	double get_time_left() const { return time_left > 0.0 ? time_left : 0.0; }
	double get_raw_time_left() const { return time_left; }
	void set_process_always(bool p_enable) { process_always = p_enable; }
	bool is_process_always() const { return process_always; }
	void set_process_in_physics(bool p_enable) { process_in_physics = p_enable; }
	bool is_process_in_physics() const { return process_in_physics; }
	void set_ignore_time_scale(bool p_ignore) { ignore_time_scale = p_ignore; }
	bool is_ignoring_time_scale() const { return ignore_time_scale; }
	void release_connections();
};

class SceneTree : public MainLoop {
	ZVCLASS(SceneTree, MainLoop);

public:
	enum GroupCallFlags {
		GROUP_CALL_DEFAULT = 0,
		GROUP_CALL_REVERSE = 1,
		GROUP_CALL_DEFERRED = 2,
		GROUP_CALL_UNIQUE = 4,
	};

	enum CallInputType {
		CALL_INPUT_TYPE_INPUT,
		CALL_INPUT_TYPE_SHORTCUT_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_INPUT,
		CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT,
	};

	typedef void (*IdleCallback)();
	static constexpr int MAX_IDLE_CALLBACKS = 256;

private:
	typedef Node::Group Group;
	typedef Node::ProcessGroup ProcessGroup;

	struct UGCall {
		StringName group;
		StringName call;

		static uint32_t hash(const UGCall &p_val) { return p_val.group.hash() ^ p_val.call.hash(); }
		bool operator==(const UGCall &p_with) const { return group == p_with.group && call == p_with.call; }
	};

	mutable Mutex mutex;

	// Process groups.
	CallQueue::Allocator *process_group_call_queue_allocator = nullptr;
	ProcessGroup default_process_group;
	LocalVector<ProcessGroup *> process_groups;
	bool process_groups_dirty = true;
	LocalVector<ProcessGroup *> local_process_group_cache;
	uint64_t process_group_pass = 1;
	bool single_threaded = false;
	static thread_local Node *current_process_thread_group;
	// The node whose process notification runs on this thread: it must not be freed under it.
	static thread_local Node *node_in_process_callback;

	Window *root = nullptr;
	double physics_process_time = 0.0;
	double process_time = 0.0;
	bool accept_quit = true;
	bool quit_on_go_back = true;
	bool paused = false;
	bool suspended = false;

	HashMap<StringName, Group> group_map;
	bool quit_requested = false;

	StringName tree_changed_name = "tree_changed";
	StringName node_added_name = "node_added";
	StringName node_removed_name = "node_removed";
	StringName node_renamed_name = "node_renamed";

	uint64_t current_frame = 0;
	int32_t nodes_in_tree_count = 0;

	// Deferred deletion and scene change.
	List<ObjectID> delete_queue;
	Node *current_scene = nullptr;
	ObjectID prev_scene_id;
	ObjectID pending_new_scene_id;

	// Debug drawing and accessibility settings.
	Color debug_collisions_color;
	Color debug_collision_contact_color;
	Color debug_paths_color;
	float debug_paths_width = 1.0;
	int32_t collision_debug_contacts = 0;
	uint64_t accessibility_upd_per_sec = 60;

	// Timers and tweens.
	List<Ref<SceneTreeTimer>> timers;
	List<Ref<Tween>> tweens;

	// Multiplayer.
	Ref<MultiplayerAPI> multiplayer;
	HashMap<NodePath, Ref<MultiplayerAPI>> custom_multiplayers;
	bool multiplayer_poll = true;

	// Groups under iteration.
	int32_t nodes_removed_on_group_call_lock = 0;
	HashSet<Node *> nodes_removed_on_group_call;

	HashMap<UGCall, Vector<Variant>, UGCall> unique_group_calls;
	bool ugc_locked = false;

	SelfList<Node>::List xform_change_list;

	static SceneTree *singleton;
	static bool physics_interpolation_enabled;
	static IdleCallback idle_callbacks[MAX_IDLE_CALLBACKS];
	static int idle_callback_count;

	void _flush_ugc();
	void _flush_delete_queue();
	void _process_timers(double p_delta, bool p_physics);
	void _process_tweens(double p_delta, bool p_physics);
	void _call_idle_callbacks();
	void _flush_scene_change();
	void _main_window_close();
	void _main_window_go_back();

	void _process(bool p_physics);
	void _process_group(ProcessGroup *p_group, bool p_physics);
	void _process_groups_thread(uint32_t p_index, bool p_physics);
	void _sort_group(Group &p_group);
	// A shared copy of the members in tree order; false for a missing or empty group.
	bool _copy_group_members(const StringName &p_group, Vector<Node *> &r_nodes);

	void _remove_group_iteration();
	void _add_group_iteration();

	Variant _call_group_flags(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	Variant _call_group(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	TypedArray<Node> _get_nodes_in_group(const StringName &p_group);
	TypedArray<Tween> _get_processed_tweens();

	friend class Node;

	// Node-side bookkeeping.
	void node_added(Node *p_node);
	void node_removed(Node *p_node);
	void node_renamed(Node *p_node);
	void _add_process_group(Node *p_node);
	void _remove_process_group(Node *p_node);
	void _add_node_to_process_group(Node *p_node, Node *p_owner);
	void _remove_node_from_process_group(Node *p_node, Node *p_owner);

protected:
	static void _bind_methods();
	void _notification(int p_notification);

public:
	static SceneTree *get_singleton() { return singleton; }

	void initialize() override;
	bool physics_process(double p_time) override;
	bool process(double p_time) override;
	void finalize() override;
	void before_physics_step() override;
	void after_physics_step() override;

	Window *get_root() const { return root; }
	void quit(int p_exit_code = 0);
	void set_auto_accept_quit(bool p_enable) { accept_quit = p_enable; }
	bool is_auto_accept_quit() const { return accept_quit; }
	void set_quit_on_go_back(bool p_enable) { quit_on_go_back = p_enable; }
	bool is_quit_on_go_back() const { return quit_on_go_back; }
	void set_pause(bool p_enabled);
	bool is_paused() const { return paused; }
	void set_suspend(bool p_enabled);
	bool is_suspended() const { return suspended; }
	uint64_t get_frame() const { return current_frame; }
	int get_node_count() const { return nodes_in_tree_count; }
	double get_physics_process_time() const { return physics_process_time; }
	double get_process_time() const { return process_time; }
	void tree_changed();

	/* Groups */

	Group *add_to_group(const StringName &p_group, Node *p_node);
	void remove_from_group(const StringName &p_group, Node *p_node);
	bool has_group(const StringName &p_identifier) const;
	int get_node_count_in_group(const StringName &p_group) const;
	Node *get_first_node_in_group(const StringName &p_group);
	void get_nodes_in_group(const StringName &p_group, List<Node *> *p_list);
	void call_group_flagsp(uint32_t p_call_flags, const StringName &p_group, const StringName &p_function, const Variant **p_args, int p_argcount);
	void notify_group_flags(uint32_t p_call_flags, const StringName &p_group, int p_notification);
	void set_group_flags(uint32_t p_call_flags, const StringName &p_group, const String &p_name, const Variant &p_value);
	void notify_group(const StringName &p_group, int p_notification) { notify_group_flags(GROUP_CALL_DEFAULT, p_group, p_notification); }
	void set_group(const StringName &p_group, const String &p_name, const Variant &p_value) { set_group_flags(GROUP_CALL_DEFAULT, p_group, p_name, p_value); }
	void _call_input_pause(const StringName &p_group, CallInputType p_call_type, const Ref<InputEvent> &p_input, Viewport *p_viewport);
	bool is_node_removed_during_group_call(Node *p_node) const;

	template <typename... VarArgs>
	void call_group_flags(uint32_t p_flags, const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		Variant args[sizeof...(p_args) + 1] = { p_args..., Variant() };
		const Variant *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_group_flagsp(p_flags, p_group, p_function, sizeof...(p_args) == 0 ? nullptr : (const Variant **)argptrs, sizeof...(p_args));
	}

	template <typename... VarArgs>
	void call_group(const StringName &p_group, const StringName &p_function, VarArgs... p_args) {
		call_group_flags(GROUP_CALL_DEFAULT, p_group, p_function, p_args...);
	}

	/* Process groups */

	void set_single_threaded(bool p_enable) { single_threaded = p_enable; }
	static Node *get_current_process_thread_group() { return current_process_thread_group; }
	static bool is_in_own_process_callback(const Node *p_node) { return node_in_process_callback == p_node; }

	/* Timers */

	Ref<SceneTreeTimer> create_timer(double p_delay_sec, bool p_process_always = true, bool p_process_in_physics = false, bool p_ignore_time_scale = false);
	Ref<Tween> create_tween();
	void remove_processed_tween(const Ref<Tween> &p_tween);

	/* Deletion and scene change */

	void queue_delete(Object *p_object);
	Error change_scene_to_file(const String &p_path);
	Error change_scene_to_packed(const Ref<PackedScene> &p_scene);
	Error change_scene_to_node(Node *p_node);
	Error reload_current_scene();
	void unload_current_scene();
	void set_current_scene(Node *p_scene);
	Node *get_current_scene() const { return current_scene; }
	void add_current_scene(Node *p_current);

	/* Services */

	void set_physics_interpolation_enabled(bool p_enabled);
	bool is_physics_interpolation_enabled() const { return physics_interpolation_enabled; }
	static bool is_fti_enabled() { return physics_interpolation_enabled; }
	void set_multiplayer(const Ref<MultiplayerAPI> &p_multiplayer, const NodePath &p_root_path = NodePath());
	Ref<MultiplayerAPI> get_multiplayer(const NodePath &p_for_path = NodePath()) const;
	void set_multiplayer_poll_enabled(bool p_enabled) { multiplayer_poll = p_enabled; }
	bool is_multiplayer_poll_enabled() const { return multiplayer_poll; }
	static void add_idle_callback(IdleCallback p_callback);
	void flush_transform_notifications();
	SelfList<Node>::List &get_xform_change_list() { return xform_change_list; }
	Mutex &get_mutex() const { return mutex; }

	void set_debug_collisions_color(const Color &p_color) { debug_collisions_color = p_color; }
	Color get_debug_collisions_color() const { return debug_collisions_color; }
	void set_debug_collision_contact_color(const Color &p_color) { debug_collision_contact_color = p_color; }
	Color get_debug_collision_contact_color() const { return debug_collision_contact_color; }
	void set_debug_paths_color(const Color &p_color) { debug_paths_color = p_color; }
	Color get_debug_paths_color() const { return debug_paths_color; }
	void set_debug_paths_width(float p_width) { debug_paths_width = p_width; }
	float get_debug_paths_width() const { return debug_paths_width; }
	int get_collision_debug_contact_count() const { return collision_debug_contacts; }

	// Accessibility needs a screen-reader connection of the display server; without one
	// it is neither supported nor enabled and no pass runs.
	bool is_accessibility_enabled() const { return false; }
	bool is_accessibility_supported() const { return false; }
	void set_debug_collisions_hint(bool) {}
	bool is_debugging_collisions_hint() const { return false; }
	void set_debug_paths_hint(bool) {}
	bool is_debugging_paths_hint() const { return false; }
	void set_debug_navigation_hint(bool) {}
	bool is_debugging_navigation_hint() const { return false; }
	void set_edited_scene_root(Node *) {}
	Node *get_edited_scene_root() const { return nullptr; }

	SceneTree();
	~SceneTree() override;
};
