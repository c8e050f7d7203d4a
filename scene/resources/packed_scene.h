#pragma once

// A scene as data: SceneState holds a tree of nodes as small integer records that
// index shared tables of names, values and paths; PackedScene is the resource that
// owns one, turns it into live nodes and packs live nodes back into it.

#include "core/io/resource.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

class Node;
class PackedScene;

class SceneState : public RefCounted {
	ZVCLASS(SceneState, RefCounted);

public:
	enum {
		FLAG_REF_IS_PATH = (1 << 30),
		TYPE_INSTANTIATED = 0x7FFFFFFF,
		FLAG_INSTANCE_PLACEHOLDER = (1 << 30),
		FLAG_PROPERTY_DEFERRED_NODE_PATH = (1 << 30),
		FLAG_MASK = (1 << 24) - 1,
		NAME_BITS = 18,
		NAME_INDEX_MASK = (1 << NAME_BITS) - 1,
		PROPERTY_NAME_MASK = 0x3FFFFFFF,
		PARENT_NOT_SAVED = 0x7FFFFFFF,
	};

	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

	struct NodeProperty {
		int32_t name = 0;
		int32_t value = 0;
	};

	struct NodeRecord {
		int32_t parent = -1;
		int32_t owner = -1;
		int32_t type = 0;
		int32_t name = 0;
		int32_t instance = -1;
		int32_t index = -1;
		Vector<NodeProperty> properties;
		Vector<int32_t> groups;
	};

	struct ConnectionRecord {
		int32_t from = 0;
		int32_t to = 0;
		int32_t signal = 0;
		int32_t method = 0;
		int32_t flags = 0;
		int32_t unbinds = 0;
		Vector<int32_t> binds;
	};

private:
	Vector<StringName> names;
	Vector<Variant> variants;
	Vector<NodePath> node_paths;
	Vector<NodePath> editable_instances;
	int32_t base_scene_idx = -1;
	Vector<NodeRecord> nodes;
	Vector<ConnectionRecord> connections;
	String path;
	uint64_t last_modified_time = 0;

	static bool _has_no_parent(int32_t p_ref) { return (uint32_t)p_ref >= (uint32_t)PARENT_NOT_SAVED; }
	NodePath _ref_path(int32_t p_ref) const;
	Node *_find_ref(Node *p_root, int32_t p_ref, const Vector<Node *> &p_created, int p_count, bool &r_bad) const;

	// Packing a live tree.
	struct PackMaps;
	Error _record_node(Node *p_owner, Node *p_node, int32_t p_parent_idx, PackMaps &r_maps);
	Error _record_connections(Node *p_owner, Node *p_node, PackMaps &r_maps);

	PackedStringArray _get_node_groups_bind(int p_idx) const;

protected:
	static void _bind_methods();

public:
	// Building, record by record; nothing is shared between entries.
	int32_t add_name(const StringName &p_name);
	int32_t add_value(const Variant &p_value);
	int32_t add_node_path(const NodePath &p_path);
	int32_t add_node(int32_t p_parent, int32_t p_owner, int32_t p_type, int32_t p_name, int32_t p_instance, int32_t p_index);
	void add_node_property(int32_t p_node, int32_t p_name, int32_t p_value, bool p_deferred_node_path = false);
	void add_node_group(int32_t p_node, int32_t p_group);
	void add_connection(int32_t p_from, int32_t p_to, int32_t p_signal, int32_t p_method, int32_t p_flags, int32_t p_unbinds, const Vector<int32_t> &p_binds);
	void add_editable_instance(const NodePath &p_path);
	void set_base_scene(int32_t p_idx);

	void set_path(const String &p_path) { path = p_path; }
	String get_path() const { return path; }
	virtual void set_modification_time(uint64_t p_time) { last_modified_time = p_time; }
	uint64_t get_modification_time() const { return last_modified_time; }

	void clear();
	Error copy_from(const Ref<SceneState> &p_scene_state);
	void set_bundled_scene(const Dictionary &p_dictionary);
	Dictionary get_bundled_scene() const;

	// Queries.
	Ref<SceneState> get_base_scene_state() const;
	int get_node_count() const { return nodes.size(); }
	StringName get_node_type(int p_idx) const;
	StringName get_node_name(int p_idx) const;
	NodePath get_node_path(int p_idx, bool p_for_parent = false) const;
	NodePath get_node_owner_path(int p_idx) const;
	bool is_node_instance_placeholder(int p_idx) const;
	String get_node_instance_placeholder(int p_idx) const;
	Ref<PackedScene> get_node_instance(int p_idx) const;
	Vector<StringName> get_node_groups(int p_idx) const;
	int get_node_index(int p_idx) const;
	int get_node_property_count(int p_idx) const;
	StringName get_node_property_name(int p_idx, int p_prop) const;
	Variant get_node_property_value(int p_idx, int p_prop) const;
	int get_connection_count() const { return connections.size(); }
	NodePath get_connection_source(int p_idx) const;
	StringName get_connection_signal(int p_idx) const;
	NodePath get_connection_target(int p_idx) const;
	StringName get_connection_method(int p_idx) const;
	int get_connection_flags(int p_idx) const;
	Array get_connection_binds(int p_idx) const;
	int get_connection_unbinds(int p_idx) const;

	Variant get_property_value(int p_node, const StringName &p_property, bool &r_found, bool &r_node_deferred) const;
	bool is_node_in_group(int p_node, const StringName &p_group) const;
	bool is_connection(int p_node, const StringName &p_signal, int p_to_node, const StringName &p_to_method) const;
	bool has_path_connection(const NodePath &p_node_from, const StringName &p_signal, const NodePath &p_node_to, const StringName &p_method, bool p_no_inheritance = false) const;
	Vector<String> get_node_deferred_nodepath_properties(int p_idx) const;
	Vector<NodePath> get_editable_instances() const { return editable_instances; }
	Ref<Resource> find_resource_by_path(const String &p_path) const;
	bool can_instantiate() const { return nodes.size() > 0; }
	bool rename_group(const StringName &p_old_name, const StringName &p_new_name);
	bool remove_group(const StringName &p_name);
	HashSet<StringName> collect_groups() const;

	Node *instantiate(GenEditState p_edit_state) const;
	Error pack(Node *p_scene);

	// Local-to-scene resources: each instance of a scene gets its own copies.
	static Ref<Resource> get_remap_resource(const Ref<Resource> &p_resource, Resource::DuplicateMap &r_sub_remap, const Ref<Resource> &p_fallback, Node *p_for_scene);
	static Variant remap_local_resource(const Variant &p_value, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root);
	static Array remap_local_resources_in_array(Array &r_array, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root);
	static Dictionary remap_local_resources_in_dictionary(Dictionary &r_dict, const NodeRecord &p_record, Resource::DuplicateMap &r_sub_remap, Node *p_node, const StringName &p_property, Resource::DuplicateMap &r_scene_remap, int p_idx, Node *p_root);
	static bool has_local_resource(const Array &p_array);
	static Array prune_pinned_properties(Node *p_node);
};


class PackedScene : public Resource {
	ZVCLASS(PackedScene, Resource);

public:
	enum GenEditState {
		GEN_EDIT_STATE_DISABLED,
		GEN_EDIT_STATE_INSTANCE,
		GEN_EDIT_STATE_MAIN,
		GEN_EDIT_STATE_MAIN_INHERITED,
	};

private:
	Ref<SceneState> state;

	void _set_bundled_scene(const Dictionary &p_scene) { state->set_bundled_scene(p_scene); }
	Dictionary _get_bundled_scene() const { return state->get_bundled_scene(); }
	Node *_instantiate_bind(int p_edit_state) const { return instantiate(GenEditState(p_edit_state)); }

protected:
	static void _bind_methods();

public:
	String saved_extension() const override { return "scn"; }
	void reset_state() override { clear(); }
	void reload_from_file() override;
	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	Error pack(Node *p_scene);
	Node *instantiate(GenEditState p_edit_state = GEN_EDIT_STATE_DISABLED) const;
	bool can_instantiate() const { return state->can_instantiate(); }
	Ref<SceneState> get_state() const { return state; }
	void clear() { state->clear(); }
	void set_state(const Ref<SceneState> &p_state);
	void renew_state();

	// The classes a scene creates, for the binary format's class listing.
	static void collect_classes_used(const Ref<Resource> &p_resource, HashSet<StringName> *r_classes);

	PackedScene();
};

