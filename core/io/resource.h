#pragma once

// The reference-counted base of every piece of loadable data, and the process-wide
// cache that makes a path name one live object.

#include "core/extension/script_extension_virtual.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/self_list.h"

class Node;
class ResourceCache;

// Hashes a reference by the object it points to (duplication maps are keyed by identity).
template <typename T>
struct RefPtrHasher {
	static _FORCE_INLINE_ uint32_t hash(const Ref<T> &p_ref) { return p_ref.hash(); }
};

class Resource : public RefCounted {
	ZVCLASS(Resource, RefCounted);

public:
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
		RESOURCE_DEEP_DUPLICATE_MAX
	};

	struct DuplicationOptions {
		bool deep = false;
		int subres_mode = DEEP_DUPLICATE_INTERNAL;
		Node *local_scene = nullptr;
	};

	typedef HashMap<Ref<Resource>, Ref<Resource>, RefPtrHasher<Resource>> DuplicateMap;

	typedef Node *(*LocalSceneProvider)(Resource *p_resource);
	typedef void (*ChangeHook)(Resource *p_resource);

	// Tooling hooks; nothing in the run-time registers them.
	static LocalSceneProvider local_scene_provider;
	static ChangeHook change_hook;

private:
	friend class ResourceCache;
	friend class ResourceLoader;

	String name;
	String path_cache;
	String scene_unique_id;
	int emit_changed_state = 0; // 0 emitting, 1 blocked, 2 blocked with a pending emission.
	bool local_to_scene = false;
	Node *local_scene = nullptr;
	SelfList<Resource> remapped_list;

	// What a script or an extension class may supply (each keeps its extension lookup).
	ZVVIRTUAL(_setup_local_to_scene, ZVVIRTUAL_OPTIONAL, void())
	ZVVIRTUAL(_get_rid, ZVVIRTUAL_CONST, RID())
	ZVVIRTUAL(_set_path_cache, ZVVIRTUAL_CONST, void(const String &))
	ZVVIRTUAL(_reset_state, ZVVIRTUAL_OPTIONAL, void())

	static thread_local DuplicateMap *thread_duplicate_map;

	static void _collect_sub_resources(const Variant &p_value, HashSet<Ref<Resource>, RefPtrHasher<Resource>> &r_found);
	Variant _copy_recursive(const Variant &p_value, const DuplicationOptions &p_params, uint32_t p_usage) const;
	void _take_over_path_bind(const String &p_path) { set_path(p_path, true); }
	void _set_path_bind(const String &p_path) { set_path(p_path, false); }
	void _set_path_cache_bind(const String &p_path) { set_path_cache(p_path); }
	RID _get_rid_bind() const { return get_rid(); }
	// The scene node is only declared here: scripts reach it as the object it is. A node's
	// object part is its first and only base, at the same address.
	Object *_get_local_scene_bind() const { return reinterpret_cast<Object *>(get_local_scene()); }
	void _setup_local_to_scene_bind() { setup_local_to_scene(); }
	void _reset_state_bind() { reset_state(); }
	Ref<Resource> _duplicate_deep_bind(int p_mode) const { return duplicate_deep((DeepDuplicateMode)p_mode); }

protected:
	static void _bind_methods();

	// Blocks "changed" until resume_changed; one pending emission is kept.
	void suspend_changed();
	void resume_changed();

public:
	virtual String saved_extension() const { return "res"; }
	virtual void path_changed() {}
	virtual void clear_local_scene_state() {}
	virtual Ref<Resource> _duplicate(const DuplicationOptions &p_params) const;
	virtual bool editor_can_reload_from_file() { return true; }
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	virtual void reload_from_file();
	virtual void set_path(const String &p_path, bool p_take_over = false);
	virtual void set_path_cache(const String &p_path);
	virtual void setup_local_to_scene();
	virtual RID get_rid() const;

	String get_path() const { return path_cache; }
	void take_over_path(const String &p_path) { set_path(p_path, true); }

	void set_name(const String &p_name);
	String get_name() const { return name; }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const;

	void set_id_for_path(const String & /*p_path*/, const String & /*p_id*/) {}
	String get_id_for_path(const String & /*p_path*/) const { return String(); }

	bool is_built_in() const;

	static String generate_scene_unique_id();
	static void seed_scene_id_generator(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);

	Ref<Resource> duplicate(bool p_deep = false) const;
	Ref<Resource> duplicate_deep(DeepDuplicateMode p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	Ref<Resource> copy_for_local_scene(Node *p_for_scene, DuplicateMap &p_remap_cache) const;
	void prepare_local_scene(Node *p_for_scene, DuplicateMap &p_remap_cache);
	Ref<Resource> copy_within_variant(bool p_deep, int p_mode, int p_recursion_count) const;
	static void end_variant_copy();

	void mark_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const { return remapped_list.in_list(); }

	static void invoke_change_hook(Resource *p_resource) {
		if (change_hook) {
			change_hook(p_resource);
		}
	}

	Resource();
	~Resource();
};

// Path to live resource. Entries hold no reference: a resource whose count reached
// zero is stale and every lookup that meets it drops it.
class ResourceCache {
	friend class Resource;
	friend class ResourceLoader;

	static Mutex lock;
	static HashMap<String, Resource *> resources;

	// The caller holds the lock.
	static Ref<Resource> _get_ref_locked(const String &p_path);

public:
	static Ref<Resource> get_ref(const String &p_path);
	static bool has(const String &p_path);
	static void list_entries(List<Ref<Resource>> *p_list);
	static int entry_count();
	static void clear();
};
