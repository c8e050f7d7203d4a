#pragma once

// The registry of format loaders and the one road by which resources enter the
// engine: path resolution and remapping, the core load, and load tasks shared
// between threads (blocking loads and background requests).

#include "core/io/resource.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"
#include "core/templates/self_list.h"

class CallQueue;

class ResourceFormatLoader : public RefCounted {
	ZVCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode {
		CACHE_MODE_IGNORE,
		CACHE_MODE_REUSE,
		CACHE_MODE_REPLACE,
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

protected:
	static void _bind_methods();

	// What a script or an extension class may supply in place of the operations below;
	// looked up by name when called, not declared to the class registry.
	ZVVIRTUAL(_load, ZVVIRTUAL_CONST, Variant(const String &, const String &, bool, int64_t))
	ZVVIRTUAL(_exists, ZVVIRTUAL_CONST, bool(const String &))
	ZVVIRTUAL(_get_recognized_extensions, ZVVIRTUAL_CONST, Vector<String>())
	ZVVIRTUAL(_recognize_path, ZVVIRTUAL_CONST, bool(const String &, const StringName &))
	ZVVIRTUAL(_handles_type, ZVVIRTUAL_CONST, bool(const StringName &))
	ZVVIRTUAL(_get_classes_used, ZVVIRTUAL_CONST, Vector<String>(const String &))
	ZVVIRTUAL(_get_resource_type, ZVVIRTUAL_CONST, String(const String &))
	ZVVIRTUAL(_get_resource_script_class, ZVVIRTUAL_CONST, String(const String &))
	ZVVIRTUAL(_get_resource_uid, ZVVIRTUAL_CONST, int64_t(const String &))
	ZVVIRTUAL(_get_dependencies, ZVVIRTUAL_CONST, Vector<String>(const String &, bool))
	ZVVIRTUAL(_rename_dependencies, ZVVIRTUAL_CONST, Error(const String &, const Dictionary &))

public:
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	virtual int64_t get_resource_uid(const String &p_path) const;
	virtual bool has_own_uid_support() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	virtual bool import_is_valid(const String & /*p_path*/) const { return true; }
	virtual bool is_import_product(const String & /*p_path*/) const { return false; }
	virtual int import_order(const String & /*p_path*/) const { return 0; }
	virtual String import_group_file(const String & /*p_path*/) const { return String(); }

	virtual ~ResourceFormatLoader() {}
};

typedef void (*ResourceLoadedCallback)(Ref<Resource> p_resource, const String &p_path);

class ResourceLoader {
	friend class Resource;
	friend class LoadToken;

	enum {
		MAX_LOADERS = 64
	};

public:
	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED
	};

	enum LoadTaskMode {
		TASK_MODE_CALLER,
		TASK_MODE_POOL,
		TASK_MODE_POOL_SUBTHREADS,
	};

	struct LoadTask;

	// Held by whoever needs a load task; the task lives as long as its token.
	class LoadToken : public RefCounted {
		ZVCLASS(LoadToken, RefCounted);

	public:
		String local_path;
		String user_path;
		uint32_t user_rc = 0;
		LoadTask *task_if_unregistered = nullptr;

		void clear();

		virtual ~LoadToken();
	};

	struct DeferredConnection {
		Resource *source = nullptr;
		Callable callable;
		uint32_t flags = 0;
	};

	struct LoadTask {
		WorkerThreadPool::TaskID task_id = 0;
		uint64_t thread_id = 0;
		bool awaited = false;
		ConditionVariable *cond_var = nullptr;
		uint32_t awaiters_count = 0;
		bool need_wait = true;
		LoadToken *load_token = nullptr;
		String local_path;
		String type_hint;
		float progress = 0.0f;
		float max_reported_progress = 0.0f;
		uint64_t last_progress_check_main_thread_frame = UINT64_MAX;
		ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
		ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
		Error error = OK;
		Ref<Resource> resource;
		bool use_sub_threads = false;
		bool started = false; // A refused pool wait may run the task before the pool does.
		HashSet<String> sub_tasks;
		LocalVector<DeferredConnection> resource_changed_connections;
	};

private:
	static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static int loader_count;

	static bool abort_on_missing_resource;
	static bool create_missing_resources_if_class_unavailable;
	static ResourceLoadedCallback _loaded_callback;

	static HashMap<String, Vector<String>> translation_remaps;
	// Resources loaded through a translation remap; guarded by the resource cache lock.
	static SelfList<Resource>::List remapped_list;

	// Per thread.
	static thread_local int load_nesting;
	static thread_local Vector<String> *load_paths_stack;
	static thread_local HashMap<int, HashMap<String, Ref<Resource>>> *res_ref_overrides;
	static thread_local LoadTask *curr_load_task;

	// The loader lock: exclusive, counted per thread so nested takes are allowed.
	static ExclusiveMutex thread_load_mutex;
	static thread_local int thread_load_lock_depth;
	static HashMap<String, LoadTask> thread_load_tasks;
	static HashMap<String, LoadToken *> user_load_tokens;
	static bool cleaning_tasks;

	static void _lock();
	static void _unlock();
	struct LoaderLock {
		LoaderLock() { _lock(); }
		~LoaderLock() { _unlock(); }
	};

	static Vector<String> &_paths_stack();
	static HashMap<int, HashMap<String, Ref<Resource>>> &_overrides();

	static void _run_load_task(void *p_userdata);
	static Ref<Resource> _load_complete_inner(LoadToken &p_load_token, Error *r_error);
	static float _dependency_get_progress(const String &p_path);
	static void _wait_for_pool_task(WorkerThreadPool::TaskID p_task_id, Error *r_wait_error = nullptr);
	static String _validate_local_path(const String &p_path);
	static void _release_task(LoadToken *p_token);

	// Answers from other subsystems, with fallbacks when they are absent.
	static uint64_t _process_frames();
	static String _current_locale();
	static int _compare_locales(const String &p_a, const String &p_b);

public:
	static Ref<ResourceLoader::LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadTaskMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	static Ref<Resource> _load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);

	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "", ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	static Error load_threaded_request(const String &p_path, const String &p_type_hint = "", bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);
	static Ref<Resource> complete_load(const Ref<LoadToken> &p_load_token, Error *r_error = nullptr);
	static void execute_load_task(LoadTask *p_task);
	static float task_progress(const String &p_local_path);
	static bool nudge_load_progress();
	static bool is_shutting_down_loads();
	static void shutdown_load_tasks();

	static void defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void defer_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void emit_deferred_changed(Resource *p_source);

	static bool exists(const String &p_path, const String &p_type_hint = "");
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	static void add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader);
	static int get_loader_count() { return loader_count; }
	static Ref<ResourceFormatLoader> get_loader(int p_index);
	static String get_resource_type(const String &p_path);
	static String get_resource_script_class(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static bool has_own_uid_support(const String &p_path);
	static bool needs_uid_file(const String &p_path);
	static void get_classes_used(const String &p_path, HashSet<StringName> *r_classes);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);
	static bool is_import_product(const String &p_path);
	static bool import_is_valid(const String &p_path);
	static String import_group_file(const String &p_path);
	static int import_order(const String &p_path);
	static PackedStringArray list_directory(const String &p_directory);

	static bool in_load() { return load_nesting > 0; }

	static void set_loaded_callback(ResourceLoadedCallback p_callback) { _loaded_callback = p_callback; }
	static void set_abort_on_missing_resources(bool p_abort) { abort_on_missing_resource = p_abort; }
	static bool get_abort_on_missing_resources() { return abort_on_missing_resource; }
	static void set_create_missing_resources(bool p_enable) { create_missing_resources_if_class_unavailable = p_enable; }
	static bool is_creating_missing_resources() { return create_missing_resources_if_class_unavailable; }
	// No handler exists in this run-time: a missing dependency is only reported by its loader.
	static void report_missing_dependency(const String & /*p_path*/, const String & /*p_dependency*/, const String & /*p_type*/) {}

	static String resolve_local_path(const String &p_path);
	static String path_remap(const String &p_path);
	static String remap_imported_path(const String &p_path);

	static void read_translation_remaps();
	static void drop_translation_remaps();
	static void reload_remapped_resources();

	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static Ref<Resource> find_resource_ref_override(const String &p_path);

	static bool add_custom_resource_format_loader(const String &p_script_path);
	static void add_script_loaders();
	static void remove_script_loaders();
};
