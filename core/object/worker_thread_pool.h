#pragma once

// Runs work on a fixed set of worker threads: single tasks, group tasks that
// spread the elements of a range over several pool tasks, and long-lived pump
// tasks. One mutex guards all scheduling state; every worker sleeps on its own
// condition variable so that wake-ups go to chosen workers, not to all.

#include "core/object/object.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

#include <atomic>

class WorkerThreadPool : public Object {
	ZVCLASS(WorkerThreadPool, Object);

public:
	enum {
		INVALID_TASK_ID = -1
	};

	typedef int64_t TaskID;
	typedef int64_t GroupID;

	enum Runlevel {
		RUNLEVEL_NORMAL,
		RUNLEVEL_PRE_EXIT_LANGUAGES, // Queues drain, then workers acknowledge.
		RUNLEVEL_EXIT_LANGUAGES, // Workers leave the script languages; posting waits.
		RUNLEVEL_EXIT,
	};

	// Typed work objects; the pool deletes them once no longer needed.
	struct BaseTemplateUserdata {
		virtual void callback() {}
		virtual void callback_indexed(uint32_t p_index) { (void)p_index; }
		virtual ~BaseTemplateUserdata() {}
	};

	template <typename C, typename M, typename U>
	struct TaskUserData : public BaseTemplateUserdata {
		C *instance = nullptr;
		M method;
		U userdata;
		virtual void callback() override {
			(instance->*method)(userdata);
		}
	};

	template <typename C, typename M, typename U>
	struct GroupUserData : public BaseTemplateUserdata {
		C *instance = nullptr;
		M method;
		U userdata;
		virtual void callback_indexed(uint32_t p_index) override {
			(instance->*method)(p_index, userdata);
		}
	};

	struct Group {
		GroupID id = -1;
		std::atomic<uint32_t> index = 0;
		std::atomic<uint32_t> completed_index = 0;
		uint32_t max = 0;
		// Elements a task takes per visit to the shared counters.
		uint32_t batch = 1;
		Semaphore done_semaphore;
		// Atomic: set by the worker that ran the last element, without the pool's lock.
		std::atomic<bool> completed = false;
		std::atomic<uint32_t> finished = 0;
		uint32_t tasks_used = 0;
	};

	struct Task {
		TaskID id = -1;
		Callable callable;
		void (*native_func)(void *) = nullptr;
		void (*native_group_func)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		Semaphore done_semaphore;
		bool completed = false;
		bool pending_notify_yield_over = false;
		bool is_pump_task = false;
		Group *group = nullptr;
		SelfList<Task> task_elem;
		uint32_t waiting_pool = 0;
		uint32_t waiting_user = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		int pool_thread_index = -1;

		Task() :
				task_elem(this) {}
	};

private:
	struct ThreadData {
		uint32_t index = 0;
		Thread thread;
		bool signaled = false;
		bool yield_is_over = false;
		bool pre_exited_languages = false;
		bool exited_languages = false;
		bool has_pump_task = false;
		Task *current_task = nullptr;
		Task *awaited_task = nullptr; // A task, YIELDING, or null.
		ConditionVariable cond_var;
		WorkerThreadPool *pool = nullptr;
	};

	// Marks a worker that sleeps inside a yield; never dereferenced.
	static Task *const YIELDING;

	static WorkerThreadPool *singleton;
	static Mutex named_pools_mutex;
	static HashMap<StringName, WorkerThreadPool *> named_pools;

	PagedAllocator<Task, false, 1024> task_allocator;
	PagedAllocator<Group, false, 256> group_allocator;

	SelfList<Task>::List low_priority_task_queue;
	SelfList<Task>::List task_queue;

	ExclusiveMutex task_mutex;

	// Tight: the capacity is what init reserved, so entries never move while
	// workers hold their addresses.
	LocalVector<ThreadData, true> threads;
	Runlevel runlevel = RUNLEVEL_NORMAL;
	uint32_t runlevel_acks = 0;
	ConditionVariable control_cond_var;

	HashMap<Thread::ID, int> thread_ids;
	HashMap<TaskID, Task *> tasks;
	HashMap<GroupID, Group *> groups;

	uint32_t max_low_priority_threads = 0;
	uint32_t low_priority_threads_used = 0;
	uint32_t notify_index = 0;

	TaskID last_task = 1;
	uint32_t pump_task_count = 0;

	static void _thread_function(void *p_user);

	// The caller holds task_mutex.
	int _get_thread_index_locked() const;
	ThreadData *_get_caller_thread_data_locked();

	void _process_task(Task *p_task);
	void _post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump_task);
	void _notify_threads(const ThreadData *p_current_thread_data, uint32_t p_process_count, uint32_t p_promote_count);
	bool _try_promote_low_priority_task();
	void _switch_runlevel(Runlevel p_runlevel);
	bool _handle_runlevel(ThreadData *p_thread_data);
	void _signal_thread(ThreadData &p_thread, const ThreadData *p_current);

	TaskID _add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task);
	GroupID _add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	void _wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task);

	// Unlock allowance zones: per thread, two slots of locks that the pool may
	// release while this thread sleeps inside it.
	struct UnlockableLock {
		const void *lock = nullptr;
		void (*unlock_func)(const void *) = nullptr;
		void (*lock_func)(const void *) = nullptr;
		uint32_t count = 0;
	};
	static thread_local UnlockableLock unlockable_locks[2];

	static uint32_t _thread_enter_unlock_allowance_zone_impl(const void *p_lock, void (*p_unlock)(const void *), void (*p_lock_func)(const void *));
	static void _unlock_unlockable_mutexes();
	static void _lock_unlockable_mutexes();

public:
	TaskID add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String());
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String(), bool p_pump_task = false);

	template <typename C, typename M, typename U>
	TaskID add_template_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		TaskUserData<C, M, U> *ud = memnew((TaskUserData<C, M, U>));
		ud->instance = p_instance;
		ud->method = p_method;
		ud->userdata = p_userdata;
		return _add_task(Callable(), nullptr, nullptr, ud, p_high_priority, p_description, false);
	}

	bool is_task_completed(TaskID p_task_id) const;
	Error wait_for_task_completion(TaskID p_task_id);

	void yield();
	void notify_yield_over(TaskID p_task_id);

	GroupID add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String());

	template <typename C, typename M, typename U>
	GroupID add_template_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		GroupUserData<C, M, U> *ud = memnew((GroupUserData<C, M, U>));
		ud->instance = p_instance;
		ud->method = p_method;
		ud->userdata = p_userdata;
		return _add_group_task(Callable(), nullptr, nullptr, ud, p_elements, p_tasks, p_high_priority, p_description);
	}

	bool is_group_task_completed(GroupID p_group) const;
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	void wait_for_group_task_completion(GroupID p_group);

	TaskID get_caller_task_id() const;
	GroupID get_caller_group_id() const;

	int get_thread_index() const;
	uint32_t get_thread_count() const;
	uint32_t get_max_low_priority_threads() const;

	_FORCE_INLINE_ static WorkerThreadPool *get_singleton() { return singleton; }
	static WorkerThreadPool *get_named_pool(const StringName &p_name);

	// The lock must be held once by the calling thread. Returns the zone id
	// (0 or 1), or 0xFFFFFFFF when both slots hold other locks.
	template <typename M>
	static uint32_t _thread_enter_unlock_allowance_zone(const M &p_lock) {
		return _thread_enter_unlock_allowance_zone_impl(
				&p_lock,
				[](const void *p_l) { static_cast<const M *>(p_l)->unlock(); },
				[](const void *p_l) { static_cast<const M *>(p_l)->lock(); });
	}
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone_id);

	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3);
	void exit_languages_threads();
	void finish();

	WorkerThreadPool(bool p_singleton = true);
	~WorkerThreadPool();
};
