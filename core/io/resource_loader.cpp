#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/variant/variant_parser.h"

#include <chrono>
#include <thread>

// Lets a worker thread know that the main thread has run the calls queued before it.
static void _post_semaphore(int64_t p_semaphore) {
	((Semaphore *)(intptr_t)p_semaphore)->post();
}

/* Format loader base: each overridable operation asks a script or extension first. */

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float * /*r_progress*/, CacheMode p_cache_mode) {
	Variant res;
	if (_zvvirtual__load_call(&res, p_path, p_original_path, p_use_sub_threads, int64_t(p_cache_mode))) {
		if (res.get_type() == Variant::INT) {
			// An integer answer is the loader's error code.
			if (r_error) {
				*r_error = (Error)res.operator int64_t();
			}
			return Ref<Resource>();
		}
		if (r_error) {
			*r_error = OK;
		}
		return Ref<Resource>(Object::cast_to<Resource>(res.get_validated_object()));
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Failed to load resource '%s'. ResourceFormatLoader::load was not implemented for this resource type.", p_path));
	return Ref<Resource>();
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	bool found = false;
	if (_zvvirtual__exists_call(&found, p_path)) {
		return found;
	}
	return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	Vector<String> extensions;
	if (_zvvirtual__get_recognized_extensions_call(&extensions)) {
		for (const String &E : extensions) {
			p_extensions->push_back(E);
		}
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (!p_type.is_empty() && !handles_type(p_type)) {
		return;
	}
	get_recognized_extensions(p_extensions);
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	bool recognized = false;
	if (_zvvirtual__recognize_path_call(&recognized, p_path, StringName(p_for_type))) {
		return recognized;
	}
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &E : extensions) {
		const String dotted = E.begins_with(".") ? E : "." + E;
		if (p_path.length() >= dotted.length() && p_path.right(dotted.length()).nocasecmp_to(dotted) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	bool handles = false;
	_zvvirtual__handles_type_call(&handles, StringName(p_type));
	return handles;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Vector<String> classes;
	if (_zvvirtual__get_classes_used_call(&classes, p_path)) {
		for (const String &E : classes) {
			r_classes->insert(StringName(E));
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type));
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	String type;
	_zvvirtual__get_resource_type_call(&type, p_path);
	return type;
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	String script_class;
	_zvvirtual__get_resource_script_class_call(&script_class, p_path);
	return script_class;
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (has_own_uid_support()) {
		int64_t uid = ResourceUID::INVALID_ID;
		_zvvirtual__get_resource_uid_call(&uid, p_path);
		return uid;
	}
	Ref<FileAccess> f = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	return ResourceUID::text_to_id(f->get_line());
}

bool ResourceFormatLoader::has_own_uid_support() const {
	return _zvvirtual__get_resource_uid_overridden();
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Vector<String> dependencies;
	if (_zvvirtual__get_dependencies_call(&dependencies, p_path, p_add_types)) {
		for (const String &E : dependencies) {
			p_dependencies->push_back(E);
		}
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Error err = OK;
	// Ask only when someone answers: building the dictionary is wasted otherwise.
	if (_zvvirtual__rename_dependencies_overridden()) {
		Dictionary deps;
		for (const KeyValue<String, String> &E : p_map) {
			deps[E.key] = E.value;
		}
		_zvvirtual__rename_dependencies_call(&err, p_path, deps);
	}
	return err;
}

void ResourceFormatLoader::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE", CACHE_MODE_IGNORE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REUSE", CACHE_MODE_REUSE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE", CACHE_MODE_REPLACE);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_IGNORE_DEEP", CACHE_MODE_IGNORE_DEEP);
	ClassDB::bind_integer_constant(cls, "CacheMode", "CACHE_MODE_REPLACE_DEEP", CACHE_MODE_REPLACE_DEEP);
}

/* Process-wide state */

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;
bool ResourceLoader::abort_on_missing_resource = true;
bool ResourceLoader::create_missing_resources_if_class_unavailable = false;
ResourceLoadedCallback ResourceLoader::_loaded_callback = nullptr;
HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
SelfList<Resource>::List ResourceLoader::remapped_list;

thread_local int ResourceLoader::load_nesting = 0;
thread_local Vector<String> *ResourceLoader::load_paths_stack = nullptr;
thread_local HashMap<int, HashMap<String, Ref<Resource>>> *ResourceLoader::res_ref_overrides = nullptr;
thread_local ResourceLoader::LoadTask *ResourceLoader::curr_load_task = nullptr;

ExclusiveMutex ResourceLoader::thread_load_mutex;
thread_local int ResourceLoader::thread_load_lock_depth = 0;
HashMap<String, ResourceLoader::LoadTask> ResourceLoader::thread_load_tasks;
HashMap<String, ResourceLoader::LoadToken *> ResourceLoader::user_load_tokens;
bool ResourceLoader::cleaning_tasks = false;
// Tasks between their start and their last touch of the task record; shutdown waits for
// them (and for threads still waking from a task's condition) before it frees records.
static int executing_tasks = 0;

// Frees the per-thread containers when a thread ends.
namespace {
struct ThreadStateReaper {
	Vector<String> **stack = nullptr;
	HashMap<int, HashMap<String, Ref<Resource>>> **overrides = nullptr;
	~ThreadStateReaper() {
		if (stack && *stack) {
			memdelete(*stack);
			*stack = nullptr;
		}
		if (overrides && *overrides) {
			memdelete(*overrides);
			*overrides = nullptr;
		}
	}
};
thread_local ThreadStateReaper thread_state_reaper;
} // namespace

Vector<String> &ResourceLoader::_paths_stack() {
	if (!load_paths_stack) {
		load_paths_stack = memnew(Vector<String>);
		thread_state_reaper.stack = &load_paths_stack;
	}
	return *load_paths_stack;
}

HashMap<int, HashMap<String, Ref<Resource>>> &ResourceLoader::_overrides() {
	if (!res_ref_overrides) {
		res_ref_overrides = memnew((HashMap<int, HashMap<String, Ref<Resource>>>));
		thread_state_reaper.overrides = &res_ref_overrides;
	}
	return *res_ref_overrides;
}

void ResourceLoader::_lock() {
	if (thread_load_lock_depth++ == 0) {
		thread_load_mutex.lock();
	}
}

void ResourceLoader::_unlock() {
	if (--thread_load_lock_depth == 0) {
		thread_load_mutex.unlock();
	}
}

// Gives the loader lock up entirely (whatever this thread's nesting) for a wait.
static int _loader_unlock_fully(ExclusiveMutex &p_mutex, int &r_depth) {
	const int saved = r_depth;
	if (saved > 0) {
		r_depth = 0;
		p_mutex.unlock();
	}
	return saved;
}

static void _loader_relock(ExclusiveMutex &p_mutex, int &r_depth, int p_saved) {
	if (p_saved > 0) {
		p_mutex.lock();
		r_depth = p_saved;
	}
}

/* Services of other subsystems */

uint64_t ResourceLoader::_process_frames() {
	if (const Engine *engine = Engine::get_singleton()) {
		return engine->get_process_frames();
	}
	// Without an engine no frames pass: every poll counts as a new frame, so a poll
	// never nudges the renderer.
	static std::atomic<uint64_t> fake_frames = 0;
	return fake_frames.fetch_add(1);
}

String ResourceLoader::_current_locale() {
	const TranslationServer *ts = TranslationServer::get_singleton();
	// Without a translation server no locale is chosen, so no remap applies.
	return ts ? ts->get_locale() : String();
}

int ResourceLoader::_compare_locales(const String &p_a, const String &p_b) {
	TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return p_a == p_b ? 10 : 0;
	}
	return ts->compare_locales(p_a, p_b);
}

/* Registry */

void ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);

	if (p_at_front) {
		for (int i = loader_count; i > 0; i--) {
			loader[i] = loader[i - 1];
		}
		loader[0] = p_format_loader;
	} else {
		loader[loader_count] = p_format_loader;
	}
	loader_count++;
}

void ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader> p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());

	int i = 0;
	for (; i < loader_count; ++i) {
		if (loader[i] == p_format_loader) {
			break;
		}
	}
	ERR_FAIL_COND(i >= loader_count);

	for (; i < loader_count - 1; i++) {
		loader[i] = loader[i + 1];
	}
	loader[loader_count - 1].unref();
	--loader_count;
}

Ref<ResourceFormatLoader> ResourceLoader::get_loader(int p_index) {
	ERR_FAIL_INDEX_V(p_index, loader_count, Ref<ResourceFormatLoader>());
	return loader[p_index];
}

/* Paths */

String ResourceLoader::resolve_local_path(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		ResourceUID *uids = ResourceUID::get_singleton();
		ERR_FAIL_NULL_V(uids, String());
		return uids->get_id_path(uid);
	}
	if (p_path.is_relative_path()) {
		return ("res://" + p_path).simplify_path();
	}
	const ProjectSettings *ps = ProjectSettings::get_singleton();
	return ps ? ps->localize_path(p_path) : p_path;
}

String ResourceLoader::_validate_local_path(const String &p_path) {
	return resolve_local_path(p_path);
}

String ResourceLoader::path_remap(const String &p_path) {
	return _path_remap(p_path);
}

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;

	if (translation_remaps.has(p_path)) {
		const Vector<String> &res_remaps = translation_remaps[p_path];
		const String locale = _current_locale();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));

		int best_score = 0;
		for (int i = 0; i < res_remaps.size(); i++) {
			const int split = res_remaps[i].rfind_char(':');
			if (split == -1) {
				continue;
			}
			const String l = res_remaps[i].substr(split + 1).strip_edges();
			const int score = _compare_locales(locale, l);
			if (score > 0 && score >= best_score) {
				new_path = res_remaps[i].left(split);
				best_score = score;
				if (score == 10) {
					break;
				}
			}
		}

		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}

		if (!FileAccess::exists(new_path) && !FileAccess::exists(new_path + ".import") && !FileAccess::exists(new_path + ".remap")) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	new_path = ResourceUID::ensure_path(new_path);

	if (FileAccess::exists(new_path + ".remap")) {
		Error err;
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ, &err);
		if (f.is_valid()) {
			VariantParser::StreamFile stream;
			stream.file = f;

			String assign;
			Variant value;
			VariantParser::Tag next_tag;
			int lines = 0;
			String error_text;
			while (true) {
				assign = Variant().operator String();
				next_tag.fields.clear();
				next_tag.name = String();

				err = VariantParser::parse_assignment_or_tag(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
				if (err == ERR_FILE_EOF) {
					break;
				} else if (err != OK) {
					ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
					break;
				}

				if (assign == "path") {
					new_path = value;
					break;
				} else if (next_tag.name != "remap") {
					break;
				}
			}
		}
	}

	return new_path;
}

String ResourceLoader::remap_imported_path(const String &p_path) {
	ResourceFormatImporter *importer = ResourceFormatImporter::get_singleton();
	if (importer && importer->recognize_path(p_path)) {
		return importer->get_internal_resource_path(p_path);
	}
	return p_path;
}

/* The core load */

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;

	load_nesting++;
	Vector<String> &stack = _paths_stack();
	if (stack.size()) {
		LoaderLock lock;
		LoadTask *parent = thread_load_tasks.getptr(stack[stack.size() - 1]);
		if (parent && original_path != stack[stack.size() - 1]) {
			parent->sub_tasks.insert(original_path);
		}
	}
	stack.push_back(original_path);

	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count; i++) {
		if (!loader[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loader[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	stack.resize(stack.size() - 1);
	if (res_ref_overrides) {
		res_ref_overrides->erase(load_nesting);
	}
	load_nesting--;

	if (res.is_valid()) {
		return res;
	}

	print_verbose(vformat("Failed loading resource: %s", p_path));
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));

	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
	return Ref<Resource>();
}

/* Load tasks */

void ResourceLoader::LoadToken::clear() {
	ResourceLoader::_release_task(this);
}

ResourceLoader::LoadToken::~LoadToken() {
	clear();
}

void ResourceLoader::_release_task(LoadToken *p_token) {
	WorkerThreadPool::TaskID task_to_await = 0;
	{
		LoaderLock lock;
		if (!p_token->local_path.is_empty()) {
			if (p_token->task_if_unregistered) {
				memdelete(p_token->task_if_unregistered);
				p_token->task_if_unregistered = nullptr;
			} else {
				LoadTask *task = thread_load_tasks.getptr(p_token->local_path);
				// The table may already hold a newer task under this path.
				if (task && task->load_token == p_token) {
					if (task->task_id != 0 && !task->awaited) {
						task_to_await = task->task_id;
					}
					thread_load_tasks.erase(p_token->local_path);
				}
			}
			p_token->local_path = String();
		}
		if (task_to_await) {
			for (const KeyValue<String, LoadTask> &E : thread_load_tasks) {
				if (E.value.task_id == task_to_await) {
					task_to_await = 0;
					break;
				}
			}
		}
	}
	if (task_to_await) {
		_wait_for_pool_task(task_to_await);
	}
}

void ResourceLoader::_wait_for_pool_task(WorkerThreadPool::TaskID p_task_id, Error *r_wait_error) {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (!pool) {
		if (r_wait_error) {
			*r_wait_error = OK;
		}
		return;
	}
	// While waiting this thread is not loading anything.
	const int saved_nesting = load_nesting;
	Vector<String> saved_stack;
	if (load_paths_stack) {
		saved_stack = *load_paths_stack;
		load_paths_stack->clear();
	}
	load_nesting = 0;
	const Error err = pool->wait_for_task_completion(p_task_id);
	load_nesting = saved_nesting;
	if (load_paths_stack) {
		*load_paths_stack = saved_stack;
	}
	if (r_wait_error) {
		*r_wait_error = err;
	}
}

// Drops the reference a running task holds on its token. A token left without any
// other holder is not destroyed here (that would wait on the running task itself): it
// is marked so that the next start for its path, or shutdown, frees it.
static void _drop_task_token_reference(ResourceLoader::LoadToken *p_token, HashSet<ResourceLoader::LoadToken *> &r_orphans) {
	if (p_token && p_token->unreference()) {
		r_orphans.insert(p_token);
	}
}

static HashSet<ResourceLoader::LoadToken *> orphan_tokens; // Guarded by the loader lock.

static void _free_orphan_token_locked(ResourceLoader::LoadToken *p_token) {
	orphan_tokens.erase(p_token);
	memdelete(p_token); // Its release runs under the (re-entrant) loader lock.
}

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadTaskMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	const String local_path = _validate_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<ResourceLoader::LoadToken>());

	const bool ignoring_cache = p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;

	Ref<LoadToken> load_token;
	LoadTask *task_ptr = nullptr;
	bool run_here = false;
	{
		LoaderLock lock;

		if (p_for_user) {
			LoadToken **existing = user_load_tokens.getptr(p_path);
			if (existing) {
				print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
				(*existing)->user_rc++;
				return Ref<LoadToken>(*existing);
			}
		}

		if (!ignoring_cache) {
			LoadTask *existing_task = thread_load_tasks.getptr(local_path);
			if (existing_task) {
				LoadToken *token = existing_task->load_token;
				if (token->reference()) {
					load_token = Ref<LoadToken>(token);
					token->unreference();
					if (p_for_user) {
						load_token->user_path = p_path;
						load_token->reference(); // The request table's own reference.
						load_token->user_rc = 1;
						user_load_tokens[p_path] = load_token.ptr();
					}
					return load_token;
				}
				// Its last holder let it go on another thread; the path is free again.
				if (orphan_tokens.has(token)) {
					_free_orphan_token_locked(token);
				} else {
					token->clear();
				}
			}
		}

		load_token.instantiate();
		load_token->local_path = local_path;
		if (p_for_user) {
			load_token->user_path = p_path;
			load_token->reference();
			load_token->user_rc = 1;
			user_load_tokens[p_path] = load_token.ptr();
		}

		LoadTask task;
		task.load_token = load_token.ptr();
		task.local_path = local_path;
		task.type_hint = p_type_hint;
		task.cache_mode = p_cache_mode;
		task.use_sub_threads = p_thread_mode == TASK_MODE_POOL_SUBTHREADS;

		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			Ref<Resource> existing = ResourceCache::get_ref(local_path);
			if (existing.is_valid()) {
				task.resource = existing;
				task.status = THREAD_LOAD_LOADED;
				task.progress = 1.0f;
				thread_load_tasks[local_path] = task;
				return load_token;
			}
		}

		if (ignoring_cache && thread_load_tasks.has(local_path)) {
			load_token->task_if_unregistered = memnew(LoadTask(task));
			task_ptr = load_token->task_if_unregistered;
		} else {
			thread_load_tasks[local_path] = task;
			task_ptr = thread_load_tasks.getptr(local_path);
		}

		load_token->reference(); // Held by the task until it finishes.

		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (p_thread_mode == TASK_MODE_CALLER || !pool) {
			// Without a pool the load still happens, on the caller.
			const WorkerThreadPool::TaskID caller_task = pool ? pool->get_caller_task_id() : -1;
			if (caller_task != -1) {
				task_ptr->task_id = caller_task;
			} else {
				task_ptr->thread_id = Thread::get_caller_id();
			}
			run_here = true;
		} else {
			task_ptr->task_id = pool->add_native_task(&ResourceLoader::_run_load_task, task_ptr, false, String());
		}
	}

	if (run_here) {
		execute_load_task(task_ptr);
	}
	return load_token;
}

void ResourceLoader::_run_load_task(void *p_userdata) {
	execute_load_task((LoadTask *)p_userdata);
}

void ResourceLoader::execute_load_task(LoadTask *p_task) {
	HashSet<LoadToken *> orphans;
	{
		LoaderLock lock;
		if (p_task->started || cleaning_tasks) {
			if (!p_task->started) {
				p_task->status = THREAD_LOAD_FAILED;
				p_task->need_wait = false;
				if (p_task->cond_var) {
					p_task->cond_var->notify_all();
				}
			}
			// Another runner had it (a refused pool wait runs a task early), or the
			// engine is shutting down: only the reference taken for this run goes.
			_drop_task_token_reference(p_task->load_token, orphans);
			for (LoadToken *t : orphans) {
				orphan_tokens.insert(t);
			}
			return;
		}
		p_task->started = true;
		executing_tasks++;
	}

	LoadTask *prev_task = curr_load_task;
	curr_load_task = p_task;

	CallQueue *own_queue = nullptr;
	if (load_nesting == 0 && !Thread::is_main_thread()) {
		if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
			own_queue = memnew(CallQueue(nullptr, 8192, String()));
			MessageQueue::set_thread_singleton_override(own_queue);
		}
		set_current_thread_safe_for_nodes(true);
	}

	bool xl_remapped = false;
	const String remapped_path = _path_remap(p_task->local_path, &xl_remapped);

	Error load_err = OK;
	Ref<Resource> res = _load(remapped_path, remapped_path != p_task->local_path ? p_task->local_path : String(), p_task->type_hint, p_task->cache_mode, &load_err, p_task->use_sub_threads, &p_task->progress);

	if (MessageQueue::get_singleton() && MessageQueue::get_singleton() != MessageQueue::get_main_singleton()) {
		MessageQueue::get_singleton()->flush();
	}

	_lock();
	p_task->resource = res;
	p_task->error = load_err;
	p_task->progress = 1.0f;
	p_task->status = load_err == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
	if (p_task->cond_var && p_task->need_wait) {
		p_task->cond_var->notify_all();
	}
	p_task->need_wait = false;

	const bool ignoring = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	const bool replacing = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;
	const String local_path = p_task->local_path;

	if (res.is_valid()) {
		_unlock();
		if (ignoring) {
			res->set_path_cache(local_path);
		} else {
			ResourceCache::lock.lock();
			Ref<Resource> cached = ResourceCache::_get_ref_locked(local_path);
			if (cached.is_null()) {
				res->set_path(local_path);
				ResourceCache::lock.unlock();
			} else {
				ResourceCache::lock.unlock();
				if (replacing) {
					cached->copy_from(res);
				}
				res = cached;
				LoaderLock lock;
				p_task->resource = cached;
			}
		}
		if (xl_remapped) {
			res->mark_translation_remapped(true);
		}
		if (_loaded_callback) {
			_loaded_callback(res, local_path);
		}
		_lock();
	} else if (!ignoring) {
		Ref<Resource> cached = ResourceCache::get_ref(local_path);
		if (cached.is_valid()) {
			// Someone else loaded it meanwhile.
			p_task->resource = cached;
			p_task->status = THREAD_LOAD_LOADED;
			p_task->error = OK;
			p_task->progress = 1.0f;
			_unlock();
			if (_loaded_callback) {
				_loaded_callback(cached, local_path);
			}
			_lock();
		}
	}

	_drop_task_token_reference(p_task->load_token, orphans);
	for (LoadToken *t : orphans) {
		orphan_tokens.insert(t);
	}
	executing_tasks--;
	_unlock();

	if (own_queue) {
		if (load_nesting == 0) {
			MessageQueue::set_thread_singleton_override(nullptr);
			memdelete(own_queue);
		}
	}
	curr_load_task = prev_task;
}

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_load_token, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}

	LoadTask *task_ptr = nullptr;
	if (p_load_token.task_if_unregistered) {
		task_ptr = p_load_token.task_if_unregistered;
	} else {
		task_ptr = thread_load_tasks.getptr(p_load_token.local_path);
		if (!task_ptr) {
			if (r_error) {
				*r_error = ERR_BUG;
			}
			ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
		}
	}
	LoadTask &task = *task_ptr;

	if (task.status == THREAD_LOAD_IN_PROGRESS) {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		const WorkerThreadPool::TaskID caller_task = pool ? pool->get_caller_task_id() : -1;
		if ((task.task_id != 0 && task.task_id == caller_task) || (task.thread_id != 0 && task.thread_id == Thread::get_caller_id())) {
			// Would wait for itself: a cyclic load.
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}

		bool wait_on_condition = task.task_id == 0;
		if (task.task_id != 0) {
			const int saved = _loader_unlock_fully(thread_load_mutex, thread_load_lock_depth);
			Error wait_err = OK;
			_wait_for_pool_task(task.task_id, &wait_err);
			bool run_here = false;
			if (wait_err == ERR_BUSY) {
				// The pool does not let a task wait for an older one. If that one has not
				// started yet it runs here; if it runs elsewhere, its condition tells the end.
				_loader_relock(thread_load_mutex, thread_load_lock_depth, saved);
				if (!task.started) {
					task.load_token->reference(); // As the task's own start would.
					run_here = true;
				} else {
					wait_on_condition = true;
				}
				const int saved_again = _loader_unlock_fully(thread_load_mutex, thread_load_lock_depth);
				if (run_here) {
					execute_load_task(&task);
				}
				_loader_relock(thread_load_mutex, thread_load_lock_depth, saved_again);
			} else {
				_loader_relock(thread_load_mutex, thread_load_lock_depth, saved);
			}
			if (!wait_on_condition) {
				task.awaited = true;
				const WorkerThreadPool::TaskID id = task.task_id;
				for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
					if (E.value.task_id == id) {
						E.value.awaited = true;
					}
				}
			}
		}
		if (wait_on_condition && task.need_wait) {
			if (!task.cond_var) {
				task.cond_var = memnew(ConditionVariable);
			}
			task.awaiters_count++;
			// The loader lock is held exactly once here by this thread's count.
			const int saved = thread_load_lock_depth;
			thread_load_lock_depth = 1;
			while (task.need_wait) {
				task.cond_var->wait(thread_load_mutex);
			}
			thread_load_lock_depth = saved;
			task.awaiters_count--;
			if (task.awaiters_count == 0) {
				memdelete(task.cond_var);
				task.cond_var = nullptr;
			}
		}
		if (cleaning_tasks) {
			task.resource = Ref<Resource>();
			task.error = FAILED;
		}
	}

	Ref<Resource> resource = task.resource;
	if (r_error) {
		*r_error = task.error;
	}
	LocalVector<DeferredConnection> connections;
	if (resource.is_valid()) {
		connections = task.resource_changed_connections;
	}

	const int saved = _loader_unlock_fully(thread_load_mutex, thread_load_lock_depth);

	if (resource.is_valid() && connections.size()) {
		if (curr_load_task) {
			LoaderLock lock;
			for (const DeferredConnection &c : connections) {
				curr_load_task->resource_changed_connections.push_back(c);
			}
		} else if (Thread::is_main_thread() || !MessageQueue::get_main_singleton()) {
			// Without a main queue nobody would run the deferred calls: connect here.
			for (const DeferredConnection &c : connections) {
				if (c.callable.is_valid()) {
					c.source->connect_changed(c.callable, c.flags);
				}
			}
		} else {
			CallQueue *main_queue = MessageQueue::get_main_singleton();
			for (const DeferredConnection &c : connections) {
				if (c.callable.is_valid()) {
					main_queue->push_callable(callable_mp(c.source, &Resource::connect_changed), c.callable, c.flags);
				}
			}
			Semaphore done;
			main_queue->push_callable(callable_mp_static(&_post_semaphore), (int64_t)(intptr_t)&done);
			done.wait();
		}
	}

	_loader_relock(thread_load_mutex, thread_load_lock_depth, saved);
	return resource;
}

Ref<Resource> ResourceLoader::complete_load(const Ref<LoadToken> &p_load_token, Error *r_error) {
	ERR_FAIL_COND_V(p_load_token.is_null(), Ref<Resource>());
	LoaderLock lock;
	return _load_complete_inner(*p_load_token.ptr(), r_error);
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const LoadTaskMode mode = (pool && pool->get_caller_task_id() != -1) ? TASK_MODE_POOL : TASK_MODE_CALLER;
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, mode, p_cache_mode);
	if (token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return complete_load(token, r_error);
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, p_use_sub_threads ? TASK_MODE_POOL_SUBTHREADS : TASK_MODE_POOL, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_dependency_get_progress(const String &p_path) {
	return task_progress(p_path);
}

float ResourceLoader::task_progress(const String &p_local_path) {
	LoaderLock lock;
	LoadTask *task = thread_load_tasks.getptr(p_local_path);
	if (!task) {
		return 1.0f;
	}
	float current;
	const int n = task->sub_tasks.size();
	if (n == 0) {
		current = task->progress;
	} else {
		double sum = 0.0;
		for (const String &sub : task->sub_tasks) {
			sum += _dependency_get_progress(sub);
		}
		current = (float)(float(sum / n) * 0.5f + task->progress * 0.5);
	}
	if (current > task->max_reported_progress) {
		task->max_reported_progress = current;
	}
	return task->max_reported_progress;
}

bool ResourceLoader::nudge_load_progress() {
	// WAITS: the separate-render-thread flag of the OS and RenderingServer::sync. With
	// rendering on the main thread there is nothing to sync yet; polling goes on.
	return true;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	ThreadLoadStatus status;
	bool nudge = false;
	{
		LoaderLock lock;
		if (!user_load_tokens.has(p_path)) {
			print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
			return THREAD_LOAD_INVALID_RESOURCE;
		}
		const String local_path = _validate_local_path(p_path);
		LoadTask *task = thread_load_tasks.getptr(local_path);
		ERR_FAIL_COND_V_MSG(!thread_load_tasks.has(local_path), THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
		status = task->status;
		if (r_progress) {
			*r_progress = task_progress(local_path);
		}
		if (Thread::is_main_thread() && status == THREAD_LOAD_IN_PROGRESS) {
			const uint64_t frame = _process_frames();
			if (frame != task->last_progress_check_main_thread_frame) {
				task->last_progress_check_main_thread_frame = frame;
			} else {
				nudge = true;
			}
		}
	}
	if (nudge) {
		nudge_load_progress();
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	Ref<Resource> res;
	LoaderLock lock;
	LoadToken **token_ptr = user_load_tokens.getptr(p_path);
	if (!token_ptr) {
		print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		return Ref<Resource>();
	}
	LoadToken *token = *token_ptr;

	if (Thread::is_main_thread()) {
		// The main thread polls instead of blocking, so the renderer can keep syncing.
		while (true) {
			LoadTask *task = thread_load_tasks.getptr(token->local_path);
			if (!task || task->status != THREAD_LOAD_IN_PROGRESS) {
				break;
			}
			const int saved = _loader_unlock_fully(thread_load_mutex, thread_load_lock_depth);
			const bool go_on = nudge_load_progress();
			if (OS::get_singleton()) {
				OS::get_singleton()->delay_usec(1000);
			}
			std::this_thread::yield();
			_loader_relock(thread_load_mutex, thread_load_lock_depth, saved);
			if (!go_on) {
				break;
			}
		}
	}

	res = _load_complete_inner(*token, r_error);

	token->user_rc--;
	if (token->user_rc == 0) {
		token->user_path = String();
		user_load_tokens.erase(p_path);
		if (token->unreference()) {
			memdelete(token);
		}
	}
	return res;
}

bool ResourceLoader::is_shutting_down_loads() {
	LoaderLock lock;
	return cleaning_tasks;
}

void ResourceLoader::shutdown_load_tasks() {
	LoaderLock lock;
	cleaning_tasks = true;

	while (!thread_load_tasks.is_empty() || executing_tasks > 0) {
		bool none_running = executing_tasks == 0;
		for (KeyValue<String, LoadTask> &E : thread_load_tasks) {
			if (E.value.status == THREAD_LOAD_IN_PROGRESS) {
				if (E.value.cond_var && E.value.need_wait) {
					E.value.cond_var->notify_all();
				}
				E.value.need_wait = false;
				none_running = false;
			}
			if (E.value.awaiters_count > 0) {
				none_running = false;
			}
		}
		if (none_running) {
			break;
		}
		const int saved = _loader_unlock_fully(thread_load_mutex, thread_load_lock_depth);
		if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(1000);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
		_loader_relock(thread_load_mutex, thread_load_lock_depth, saved);
	}

	while (!user_load_tokens.is_empty()) {
		const String key = user_load_tokens.begin()->key;
		LoadToken *token = user_load_tokens.begin()->value;
		user_load_tokens.erase(key);
		token->user_path = String();
		token->user_rc = 0;
		if (token->unreference()) {
			memdelete(token);
		}
	}

	while (!orphan_tokens.is_empty()) {
		_free_orphan_token_locked(*orphan_tokens.begin());
	}

	thread_load_tasks.clear();
	cleaning_tasks = false;
}

/* Deferred "changed" connections */

void ResourceLoader::defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	LoaderLock lock;
	if (!curr_load_task) {
		return;
	}
	for (const DeferredConnection &c : curr_load_task->resource_changed_connections) {
		if (c.source == p_source && c.callable == p_callable) {
			return;
		}
	}
	DeferredConnection c;
	c.source = p_source;
	c.callable = p_callable;
	c.flags = p_flags;
	curr_load_task->resource_changed_connections.push_back(c);
}

void ResourceLoader::defer_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	LoaderLock lock;
	if (!curr_load_task) {
		return;
	}
	LocalVector<DeferredConnection> &list = curr_load_task->resource_changed_connections;
	for (uint32_t i = 0; i < list.size(); i++) {
		if (list[i].source == p_source && list[i].callable == p_callable) {
			list.remove_at_unordered(i);
			return;
		}
	}
}

void ResourceLoader::emit_deferred_changed(Resource *p_source) {
	LocalVector<Callable> to_call;
	{
		LoaderLock lock;
		if (!curr_load_task) {
			return;
		}
		for (const DeferredConnection &c : curr_load_task->resource_changed_connections) {
			if (c.source == p_source) {
				to_call.push_back(c.callable);
			}
		}
	}
	for (const Callable &c : to_call) {
		c.call();
	}
}

/* Questions about files */

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	const String local_path = _validate_local_path(p_path);
	if (ResourceCache::has(local_path)) {
		return true;
	}
	const String path = _path_remap(local_path);
	for (int i = 0; i < loader_count; i++) {
		if (!loader[i]->recognize_path(path, p_type_hint)) {
			continue;
		}
		if (loader[i]->exists(path)) {
			return true;
		}
	}
	return false;
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loader[i]->get_resource_type(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

String ResourceLoader::get_resource_script_class(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String result = loader[i]->get_resource_script_class(local_path);
		if (!result.is_empty()) {
			return result;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const int64_t id = loader[i]->get_resource_uid(local_path);
		if (id != ResourceUID::INVALID_ID) {
			return id;
		}
	}
	return ResourceUID::INVALID_ID;
}

bool ResourceLoader::has_own_uid_support(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path) && loader[i]->has_own_uid_support()) {
			return true;
		}
	}
	return false;
}

bool ResourceLoader::needs_uid_file(const String &p_path) {
	const String local_path = _validate_local_path(p_path);
	if (FileAccess::exists(local_path + ".uid")) {
		return false;
	}
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path)) {
			return !loader[i]->has_own_uid_support();
		}
	}
	return false;
}

void ResourceLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	const String local_path = _validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(local_path)) {
			loader[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			loader[i]->get_dependencies(path, p_dependencies, p_add_types);
		}
	}
}

Error ResourceLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->rename_dependencies(path, p_map);
		}
	}
	return OK;
}

bool ResourceLoader::is_import_product(const String &p_path) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->is_import_product(p_path);
		}
	}
	return false;
}

bool ResourceLoader::import_is_valid(const String &p_path) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->import_is_valid(p_path);
		}
	}
	return false;
}

String ResourceLoader::import_group_file(const String &p_path) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->import_group_file(p_path);
		}
	}
	return String();
}

int ResourceLoader::import_order(const String &p_path) {
	const String path = _path_remap(_validate_local_path(p_path));
	for (int i = 0; i < loader_count; i++) {
		if (loader[i]->recognize_path(path)) {
			return loader[i]->import_order(p_path);
		}
	}
	return 0;
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory) {
	RBSet<String> files_found;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null()) {
		return PackedStringArray();
	}
	if (dir->list_dir_begin() != OK) {
		return PackedStringArray();
	}

	String d = dir->get_next();
	while (!d.is_empty()) {
		bool recognized = false;
		if (dir->current_is_dir()) {
			if (d != "." && d != "..") {
				d += "/";
				recognized = true;
			}
		} else {
			if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
				d = d.substr(0, d.rfind_char('.'));
			}
			if (d.ends_with(".zvc")) {
				d = d.substr(0, d.rfind_char('.')) + ".zv";
			}
			const String full_path = p_directory.path_join(d);
			for (int i = 0; i < loader_count; i++) {
				if (loader[i]->recognize_path(full_path)) {
					recognized = true;
					break;
				}
			}
		}
		if (recognized) {
			files_found.insert(d);
		}
		d = dir->get_next();
	}

	PackedStringArray result;
	for (const String &f : files_found) {
		result.push_back(f);
	}
	return result;
}

/* Translation remaps */

void ResourceLoader::read_translation_remaps() {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	if (!ps || !ps->has_setting("internationalization/locale/translation_remaps")) {
		return;
	}
	const Dictionary remaps = ps->get_setting_with_override(StringName("internationalization/locale/translation_remaps"));
	const Array keys = remaps.keys();
	for (int i = 0; i < keys.size(); i++) {
		const Array langs = remaps[keys[i]];
		Vector<String> lang_remaps;
		lang_remaps.resize(langs.size());
		for (int j = 0; j < langs.size(); j++) {
			lang_remaps.ptrw()[j] = langs[j];
		}
		translation_remaps[String(keys[i])] = lang_remaps;
	}
}

void ResourceLoader::drop_translation_remaps() {
	translation_remaps.clear();
	MutexLock guard(ResourceCache::lock);
	while (remapped_list.first()) {
		remapped_list.remove(remapped_list.first());
	}
}

void ResourceLoader::reload_remapped_resources() {
	LocalVector<Ref<Resource>> to_reload;
	{
		MutexLock guard(ResourceCache::lock);
		SelfList<Resource> *E = remapped_list.first();
		while (E) {
			Resource *r = E->item();
			if (r->reference()) {
				to_reload.push_back(Ref<Resource>(r));
				r->unreference();
			}
			E = E->next();
		}
	}
	for (Ref<Resource> &r : to_reload) {
		if (r.is_valid()) {
			r->reload_from_file();
		}
	}
}

/* Reference overrides */

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>()); // It makes no sense to use this from nesting level 0.
	const String local_path = _validate_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = _overrides()[load_nesting - 1];
	Ref<Resource> *found = overrides.getptr(local_path);
	if (found) {
		return *found;
	}
	Object *obj = ClassDB::instantiate(StringName(p_res_type));
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Ref<Resource> res(Object::cast_to<Resource>(obj));
	if (res.is_null()) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	overrides[local_path] = res;
	return res;
}

Ref<Resource> ResourceLoader::find_resource_ref_override(const String &p_path) {
	if (!res_ref_overrides) {
		return Ref<Resource>();
	}
	HashMap<String, Ref<Resource>> *overrides = res_ref_overrides->getptr(load_nesting);
	if (!overrides) {
		return Ref<Resource>();
	}
	Ref<Resource> *found = overrides->getptr(p_path);
	return found ? *found : Ref<Resource>();
}

/* Script-defined loaders */

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	for (int i = 0; i < loader_count; ++i) {
		const Ref<Resource> script = Ref<Resource>(loader[i]->get_script());
		if (script.is_valid() && script->get_path() == p_script_path) {
			return false;
		}
	}

	Ref<Resource> res = ResourceLoader::load(p_script_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);

	// The script's engine base class, through its bound accessor.
	const StringName ibt = res->call(StringName("get_instance_base_type"));
	const bool valid_type = ClassDB::is_parent_class(ibt, StringName("ResourceFormatLoader"));
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_script_path));

	Object *obj = ClassDB::instantiate(ibt);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", String(ibt)));

	Ref<ResourceFormatLoader> crl = Object::cast_to<ResourceFormatLoader>(obj);
	crl->set_script(res);
	add_resource_format_loader(crl);
	return true;
}

void ResourceLoader::add_script_loaders() {
	List<StringName> global_classes;
	ScriptLanguageRegistry::get_global_class_names(&global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptLanguageRegistry::get_global_class_native_base(class_name) == StringName("ResourceFormatLoader")) {
			add_custom_resource_format_loader(ScriptLanguageRegistry::get_global_class_path(class_name));
		}
	}
}

void ResourceLoader::remove_script_loaders() {
	List<Ref<ResourceFormatLoader>> to_remove;
	for (int i = 0; i < loader_count; ++i) {
		if (loader[i]->get_script_instance()) {
			to_remove.push_back(loader[i]);
		}
	}
	for (const Ref<ResourceFormatLoader> &E : to_remove) {
		remove_resource_format_loader(E);
	}
}
