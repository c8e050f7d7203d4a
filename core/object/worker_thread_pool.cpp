#include "core/object/worker_thread_pool.h"

#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/os/thread_safe.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <thread>

WorkerThreadPool::Task *const WorkerThreadPool::YIELDING = reinterpret_cast<WorkerThreadPool::Task *>(uintptr_t(1));

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
Mutex WorkerThreadPool::named_pools_mutex;
HashMap<StringName, WorkerThreadPool *> WorkerThreadPool::named_pools;
thread_local WorkerThreadPool::UnlockableLock WorkerThreadPool::unlockable_locks[2];

int WorkerThreadPool::_get_thread_index_locked() const {
	const int *index = thread_ids.getptr(Thread::get_caller_id());
	return index ? *index : -1;
}

WorkerThreadPool::ThreadData *WorkerThreadPool::_get_caller_thread_data_locked() {
	const int index = _get_thread_index_locked();
	return index == -1 ? nullptr : &threads[index];
}

void WorkerThreadPool::_signal_thread(ThreadData &p_thread, const ThreadData *p_current) {
	p_thread.signaled = true;
	// The calling worker is awake already; it only needs the flag.
	if (&p_thread != p_current) {
		p_thread.cond_var.notify_one();
	}
}

void WorkerThreadPool::_notify_threads(const ThreadData *p_current_thread_data, uint32_t p_process_count, uint32_t p_promote_count) {
	const uint32_t thread_count = threads.size();
	if (thread_count == 0) {
		return;
	}

	// First pass: idle workers take new work; waiting workers busy with a
	// low-priority task can promote one.
	for (uint32_t i = 0; i < thread_count && (p_process_count > 0 || p_promote_count > 0); i++) {
		ThreadData &th = threads[notify_index];
		notify_index = (notify_index + 1) % thread_count;
		if (th.signaled) {
			continue;
		}
		if (th.current_task) {
			if (p_promote_count > 0 && th.awaited_task && th.current_task->low_priority) {
				_signal_thread(th, p_current_thread_data);
				p_promote_count--;
			}
		} else if (p_process_count > 0) {
			_signal_thread(th, p_current_thread_data);
			p_process_count--;
		}
	}

	// Second pass: workers waiting inside the pool run queued work too.
	for (uint32_t i = 0; i < thread_count && p_process_count > 0; i++) {
		ThreadData &th = threads[notify_index];
		notify_index = (notify_index + 1) % thread_count;
		if (th.signaled) {
			continue;
		}
		if (th.awaited_task) {
			_signal_thread(th, p_current_thread_data);
			p_process_count--;
		}
	}
}

bool WorkerThreadPool::_try_promote_low_priority_task() {
	SelfList<Task> *first = low_priority_task_queue.first();
	if (!first) {
		return false;
	}
	low_priority_task_queue.remove(first);
	task_queue.add_last(first);
	low_priority_threads_used++;
	return true;
}

void WorkerThreadPool::_process_task(Task *p_task) {
	// A task never sees the caller's node permission or call-queue override:
	// its deferred calls go to the main queue.
	const bool safe_for_nodes = is_current_thread_safe_for_nodes();
	CallQueue *call_queue_override = MessageQueue::get_singleton() != MessageQueue::get_main_singleton() ? MessageQueue::get_singleton() : nullptr;
	set_current_thread_safe_for_nodes(false);
	if (call_queue_override) {
		MessageQueue::set_thread_singleton_override(nullptr);
	}
	ScriptLanguageRegistry::thread_enter();

	task_mutex.lock();
	const int pool_thread_index = _get_thread_index_locked();
	ThreadData *curr_thread = pool_thread_index == -1 ? nullptr : &threads[pool_thread_index];
	Task *prev_task = nullptr;
	p_task->pool_thread_index = pool_thread_index;
	if (curr_thread) {
		prev_task = curr_thread->current_task;
		curr_thread->current_task = p_task;
		curr_thread->has_pump_task = p_task->is_pump_task;
		if (p_task->pending_notify_yield_over) {
			curr_thread->yield_is_over = true;
		}
	}
	const bool low_priority = p_task->low_priority;
	task_mutex.unlock();

	if (p_task->group) {
		Group *group = p_task->group;
		bool finished_last = false;
		const uint32_t batch = group->batch;
		while (true) {
			// A run of elements per visit to the shared counters: each element is still
			// taken exactly once, and the completed count only counts finished runs.
			const uint32_t from = group->index.fetch_add(batch, std::memory_order_relaxed);
			if (from >= group->max) {
				break;
			}
			const uint32_t to = MIN(from + batch, group->max);
			if (p_task->native_group_func) {
				// Held in locals: the calls cannot be assumed to leave the task alone.
				void (*const func)(void *, uint32_t) = p_task->native_group_func;
				void *const userdata = p_task->native_func_userdata;
				for (uint32_t work_index = from; work_index < to; work_index++) {
					func(userdata, work_index);
				}
			} else if (p_task->template_userdata) {
				for (uint32_t work_index = from; work_index < to; work_index++) {
					p_task->template_userdata->callback_indexed(work_index);
				}
			} else {
				for (uint32_t work_index = from; work_index < to; work_index++) {
					const Variant arg = (int64_t)work_index;
					const Variant *args[1] = { &arg };
					Variant ret;
					Callable::CallError ce;
					p_task->callable.callp(args, 1, ret, ce);
				}
			}
			const uint32_t done = to - from;
			if (group->completed_index.fetch_add(done, std::memory_order_acq_rel) + done == group->max) {
				finished_last = true;
			}
		}

		if (finished_last) {
			// Every element has run: nobody uses the shared work object any more.
			if (p_task->template_userdata) {
				memdelete(p_task->template_userdata);
			}
			// Completed before the post, so a woken waiter never sees it unset.
			group->completed.store(true);
			group->done_semaphore.post();
		}

		// Read before our increment: once it is done, the last participant may
		// free the record and a new group may take its place.
		const uint32_t tasks_used = group->tasks_used;
		const uint32_t finished_users = group->finished.fetch_add(1, std::memory_order_acq_rel);

		task_mutex.lock();
		if (finished_users == tasks_used) {
			// The waiter and every other task are done with it.
			group_allocator.free(group);
		}
		task_allocator.free(p_task);
	} else {
		if (p_task->native_func) {
			p_task->native_func(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->callback();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant ret;
			Callable::CallError ce;
			p_task->callable.callp(nullptr, 0, ret, ce);
		}

		task_mutex.lock();
		p_task->completed = true;
		p_task->pool_thread_index = -1;
		if (p_task->waiting_user) {
			p_task->done_semaphore.post(p_task->waiting_user);
		}
		for (uint32_t i = 0; i < threads.size(); i++) {
			if (threads[i].awaited_task == p_task) {
				threads[i].signaled = true;
				threads[i].cond_var.notify_one();
			}
		}
	}

	// Still under task_mutex; p_task may already be gone.
	if (curr_thread) {
		curr_thread->current_task = prev_task;
	}
	if (low_priority) {
		low_priority_threads_used--;
		if (_try_promote_low_priority_task() && prev_task) {
			// This worker is inside a wait: someone else has to take the promoted task.
			_notify_threads(curr_thread, 1, 0);
		}
	}
	task_mutex.unlock();

	set_current_thread_safe_for_nodes(safe_for_nodes);
	if (call_queue_override) {
		MessageQueue::set_thread_singleton_override(call_queue_override);
	}
}

void WorkerThreadPool::_thread_function(void *p_user) {
	ThreadData *thread_data = static_cast<ThreadData *>(p_user);
	WorkerThreadPool *pool = thread_data->pool;
	Thread::set_name(vformat("WorkerThread %d", thread_data->index));

	while (true) {
		pool->task_mutex.lock();
		while (true) {
			if (pool->_handle_runlevel(thread_data)) {
				pool->task_mutex.unlock();
				return;
			}
			thread_data->signaled = false;
			if (pool->task_queue.first()) {
				break;
			}
			thread_data->cond_var.wait(pool->task_mutex);
		}
		Task *task = pool->task_queue.first()->item();
		pool->task_queue.remove(&task->task_elem);
		pool->task_mutex.unlock();
		pool->_process_task(task);
	}
}

void WorkerThreadPool::_post_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump_task) {
	// The caller holds task_mutex.
	if (threads.is_empty() && !p_pump_task) {
		task_mutex.unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_process_task(p_tasks[i]);
		}
		task_mutex.lock();
		return;
	}

	while (runlevel == RUNLEVEL_EXIT_LANGUAGES) {
		control_cond_var.wait(task_mutex);
	}

	const ThreadData *caller = _get_caller_thread_data_locked();

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (p_high_priority || low_priority_threads_used < max_low_priority_threads) {
			task_queue.add_last(&task->task_elem);
			if (!p_high_priority) {
				low_priority_threads_used++;
			}
			to_process++;
		} else {
			low_priority_task_queue.add_last(&task->task_elem);
			to_promote++;
		}
	}

	_notify_threads(caller, to_process, to_promote);
}

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_func)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task) {
	task_mutex.lock();

	Task *task = task_allocator.alloc();
	const TaskID id = last_task++;
	task->id = id;
	task->callable = p_callable;
	task->native_func = p_func;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->is_pump_task = p_pump_task;
	tasks.insert(id, task);

	if (p_pump_task) {
		pump_task_count++;
		const int thread_count = (int)threads.size();
		if ((int)pump_task_count >= thread_count) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", pump_task_count + 1, thread_count));
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			// Within the reserved capacity: existing entries do not move.
			threads.resize(thread_count + 1);
			ThreadData &new_thread = threads[thread_count];
			new_thread.index = thread_count;
			new_thread.pool = this;
			thread_ids.insert(new_thread.thread.start(&WorkerThreadPool::_thread_function, &new_thread), thread_count);
		}
	}

	_post_tasks(&task, 1, p_high_priority, p_pump_task);
	task_mutex.unlock();
	return id;
}

WorkerThreadPool::TaskID WorkerThreadPool::add_native_task(void (*p_func)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
	return _add_task(Callable(), p_func, p_userdata, nullptr, p_high_priority, p_description, false);
}

WorkerThreadPool::TaskID WorkerThreadPool::add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump_task) {
	return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(task_mutex);
	Task *const *taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*taskp)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	task_mutex.lock();
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		task_mutex.unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *taskp;

	if (!task->completed) {
		ThreadData *caller = _get_caller_thread_data_locked();
		if (caller) {
			const TaskID own_id = caller->current_task ? caller->current_task->id : -1;
			if (own_id >= p_task_id) {
				// Waiting for an older task could wait on ourselves: refuse.
				task_mutex.unlock();
				return ERR_BUSY;
			}
			task->waiting_pool++;
			task_mutex.unlock();
			_wait_collaboratively(caller, task);
			task_mutex.lock();
			task->waiting_pool--;
			if (!task->completed) {
				// The pool is exiting and the task never ran: finish() frees it.
				task_mutex.unlock();
				return ERR_BUSY;
			}
		} else {
			task->waiting_user++;
			task_mutex.unlock();
			task->done_semaphore.wait();
			task_mutex.lock();
			task->waiting_user--;
		}
	}

	if (task->waiting_pool == 0 && task->waiting_user == 0) {
		tasks.erase(p_task_id);
		task_allocator.free(task);
	}
	task_mutex.unlock();
	return OK;
}

void WorkerThreadPool::_wait_collaboratively(ThreadData *p_caller_pool_thread, Task *p_task) {
	const bool is_singleton = singleton == this;
	while (true) {
		Task *task_to_process = nullptr;
		bool relock_unlockables = false;

		task_mutex.lock();
		const bool was_signaled = p_caller_pool_thread->signaled;
		p_caller_pool_thread->signaled = false;

		if (_handle_runlevel(p_caller_pool_thread)) {
			task_mutex.unlock();
			return;
		}

		bool done = false;
		if (p_task == YIELDING) {
			if (p_caller_pool_thread->yield_is_over) {
				p_caller_pool_thread->yield_is_over = false;
				done = true;
			}
		} else if (p_task->completed) {
			done = true;
		}

		const bool current_is_low_priority = p_caller_pool_thread->current_task && p_caller_pool_thread->current_task->low_priority;

		if (done) {
			// A signal meant for work we did not take is passed on.
			if (was_signaled) {
				const bool any_queued = task_queue.first() != nullptr;
				const bool promotable = current_is_low_priority && low_priority_task_queue.first() != nullptr;
				if (any_queued || promotable) {
					p_caller_pool_thread->signaled = true;
					_notify_threads(p_caller_pool_thread, any_queued ? 1 : 0, promotable ? 1 : 0);
				}
			}
			task_mutex.unlock();
			return;
		}

		if (current_is_low_priority && low_priority_task_queue.first()) {
			if (_try_promote_low_priority_task()) {
				_notify_threads(p_caller_pool_thread, 1, 0);
			}
		}

		if (task_queue.first()) {
			Task *first = task_queue.first()->item();
			if ((p_task == YIELDING || p_caller_pool_thread->has_pump_task) && first->is_pump_task) {
				// A pump task would never return here: leave it to another worker.
				_notify_threads(p_caller_pool_thread, 1, 0);
			} else {
				task_to_process = first;
				task_queue.remove(&first->task_elem);
			}
		}

		if (!task_to_process) {
			p_caller_pool_thread->awaited_task = p_task;
			if (is_singleton) {
				_unlock_unlockable_mutexes();
				relock_unlockables = true;
			}
			p_caller_pool_thread->cond_var.wait(task_mutex);
			p_caller_pool_thread->awaited_task = nullptr;
		}
		task_mutex.unlock();

		// Taken again only after task_mutex is released, never while holding it.
		if (relock_unlockables) {
			_lock_unlockable_mutexes();
		}

		if (task_to_process) {
			_process_task(task_to_process);
		}
	}
}

void WorkerThreadPool::yield() {
	ThreadData *thread_data = nullptr;
	int th_index;
	{
		MutexLock lock(task_mutex);
		th_index = _get_thread_index_locked();
		if (th_index != -1) {
			thread_data = &threads[th_index];
		}
	}
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");

	_wait_collaboratively(thread_data, YIELDING);

	// A yield can span the languages' exit; re-entering then would undo it.
	bool languages_leaving;
	{
		MutexLock lock(task_mutex);
		languages_leaving = runlevel >= RUNLEVEL_EXIT_LANGUAGES;
	}
	if (!languages_leaving) {
		ScriptLanguageRegistry::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(task_mutex);
	Task **taskp = tasks.getptr(p_task_id);
	if (!taskp) {
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *taskp;
	if (task->pool_thread_index == -1) {
		// Not running: its first yield, once it starts, returns at once.
		if (!task->completed) {
			task->pending_notify_yield_over = true;
		}
		return;
	}
	ThreadData &td = threads[task->pool_thread_index];
	td.signaled = true;
	td.yield_is_over = true;
	td.cond_var.notify_one();
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_func)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (p_elements < 0) {
		// The work object would otherwise be lost.
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	}

	task_mutex.lock();
	if (p_tasks < 0) {
		p_tasks = MAX(1u, threads.size());
	} else if (p_tasks == 0) {
		// No task would ever take the elements and the wait would never return.
		p_tasks = 1;
	}

	Group *group = group_allocator.alloc();
	const GroupID id = last_task++;
	group->id = id;
	group->max = (uint32_t)p_elements;
	// Small enough that every task gets several runs (the load stays balanced when
	// elements differ in cost), large enough that trivial elements do not queue on
	// the shared counters.
	group->batch = CLAMP((uint32_t)p_elements / ((uint32_t)p_tasks * 16u), 1u, 1024u);

	LocalVector<Task *> tasks_posted;
	if (p_elements == 0) {
		group->completed.store(true);
		group->done_semaphore.post();
		group->tasks_used = 0;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
	} else {
		group->tasks_used = (uint32_t)p_tasks;
		tasks_posted.resize((uint32_t)p_tasks);
		for (int i = 0; i < p_tasks; i++) {
			Task *task = task_allocator.alloc();
			task->callable = p_callable;
			task->native_group_func = p_func;
			task->native_func_userdata = p_userdata;
			task->description = p_description;
			task->template_userdata = p_template_userdata;
			task->group = group;
			tasks_posted[i] = task;
		}
	}

	groups.insert(id, group);
	if (!tasks_posted.is_empty()) {
		_post_tasks(tasks_posted.ptr(), tasks_posted.size(), p_high_priority, false);
	}
	task_mutex.unlock();
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::add_native_group_task(void (*p_func)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(Callable(), p_func, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

WorkerThreadPool::GroupID WorkerThreadPool::add_group_task(const Callable &p_action, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *groupp = groups.getptr(p_group);
	if (!groupp) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*groupp)->completed.load();
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	MutexLock lock(task_mutex);
	Group *const *groupp = groups.getptr(p_group);
	if (!groupp) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*groupp)->completed_index.load();
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group = nullptr;
	{
		MutexLock lock(task_mutex);
		Group **groupp = groups.getptr(p_group);
		if (!groupp) {
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *groupp;
	}

	const bool is_singleton = singleton == this;
	if (is_singleton) {
		_unlock_unlockable_mutexes();
	}
	group->done_semaphore.wait();
	if (is_singleton) {
		_lock_unlockable_mutexes();
	}

	const uint32_t tasks_used = group->tasks_used; // See _process_task.
	const uint32_t finished_users = group->finished.fetch_add(1, std::memory_order_acq_rel);

	MutexLock lock(task_mutex);
	// Erased before the record may go, so no query finds a freed group.
	groups.erase(p_group);
	if (finished_users == tasks_used) {
		group_allocator.free(group);
	}
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	MutexLock lock(task_mutex);
	const int th_index = _get_thread_index_locked();
	if (th_index == -1) {
		return INVALID_TASK_ID;
	}
	const Task *task = threads[th_index].current_task;
	return task ? task->id : (TaskID)INVALID_TASK_ID;
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	MutexLock lock(task_mutex);
	const int th_index = _get_thread_index_locked();
	if (th_index == -1) {
		return INVALID_TASK_ID;
	}
	const Task *task = threads[th_index].current_task;
	return (task && task->group) ? task->group->id : (GroupID)INVALID_TASK_ID;
}

int WorkerThreadPool::get_thread_index() const {
	MutexLock lock(task_mutex);
	return _get_thread_index_locked();
}

uint32_t WorkerThreadPool::get_thread_count() const {
	MutexLock lock(task_mutex);
	return threads.size();
}

uint32_t WorkerThreadPool::get_max_low_priority_threads() const {
	MutexLock lock(task_mutex);
	return max_low_priority_threads;
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone_impl(const void *p_lock, void (*p_unlock)(const void *), void (*p_lock_func)(const void *)) {
	for (uint32_t i = 0; i < 2; i++) {
		UnlockableLock &slot = unlockable_locks[i];
		if (slot.lock == p_lock) {
			slot.count++;
			return i;
		}
		if (slot.lock == nullptr) {
			slot.lock = p_lock;
			slot.unlock_func = p_unlock;
			slot.lock_func = p_lock_func;
			slot.count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xffffffffU, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone_id) {
	// A refused zone (0xFFFFFFFF) or any other bad id touches nothing.
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, 2u);
	UnlockableLock &slot = unlockable_locks[p_zone_id];
	ERR_FAIL_COND(slot.count == 0);
	slot.count--;
	if (slot.count == 0) {
		slot = UnlockableLock();
	}
}

void WorkerThreadPool::_unlock_unlockable_mutexes() {
	for (uint32_t i = 0; i < 2; i++) {
		if (unlockable_locks[i].lock) {
			unlockable_locks[i].unlock_func(unlockable_locks[i].lock);
		}
	}
}

void WorkerThreadPool::_lock_unlockable_mutexes() {
	for (uint32_t i = 0; i < 2; i++) {
		if (unlockable_locks[i].lock) {
			unlockable_locks[i].lock_func(unlockable_locks[i].lock);
		}
	}
}

void WorkerThreadPool::_switch_runlevel(Runlevel p_runlevel) {
	// The caller holds task_mutex.
	runlevel = p_runlevel;
	runlevel_acks = 0;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].signaled = true;
		threads[i].cond_var.notify_one();
	}
	control_cond_var.notify_all();
}

bool WorkerThreadPool::_handle_runlevel(ThreadData *p_thread_data) {
	// The caller holds task_mutex.
	switch (runlevel) {
		case RUNLEVEL_NORMAL:
			break;
		case RUNLEVEL_PRE_EXIT_LANGUAGES: {
			if (!p_thread_data->pre_exited_languages && !task_queue.first() && !low_priority_task_queue.first()) {
				p_thread_data->pre_exited_languages = true;
				runlevel_acks++;
				control_cond_var.notify_all();
				// A worker that went back to sleep while a low-priority task
				// still waited for promotion is woken by nobody else: wake the
				// ones that have not acknowledged yet.
				for (uint32_t i = 0; i < threads.size(); i++) {
					if (!threads[i].pre_exited_languages && !threads[i].signaled) {
						_signal_thread(threads[i], p_thread_data);
					}
				}
			}
		} break;
		case RUNLEVEL_EXIT_LANGUAGES: {
			if (!p_thread_data->exited_languages) {
				p_thread_data->exited_languages = true;
				task_mutex.unlock();
				ScriptLanguageRegistry::thread_exit();
				task_mutex.lock();
				runlevel_acks++;
				control_cond_var.notify_all();
			}
		} break;
		case RUNLEVEL_EXIT:
			return true;
	}
	return false;
}

void WorkerThreadPool::exit_languages_threads() {
	MutexLock lock(task_mutex);
	if (threads.is_empty()) {
		return;
	}
	_switch_runlevel(RUNLEVEL_PRE_EXIT_LANGUAGES);
	while (runlevel_acks < threads.size()) {
		control_cond_var.wait(lock);
	}
	_switch_runlevel(RUNLEVEL_EXIT_LANGUAGES);
	while (runlevel_acks < threads.size()) {
		control_cond_var.wait(lock);
	}
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	MutexLock lock(task_mutex);
	ERR_FAIL_COND(threads.size() > 0);

	runlevel = RUNLEVEL_NORMAL;
	if (p_thread_count < 0) {
		p_thread_count = OS::get_singleton() ? OS::get_singleton()->default_worker_thread_count() : (int)std::thread::hardware_concurrency();
		p_thread_count = MAX(p_thread_count, 0);
	}

	const float max_low = (float)p_thread_count * p_low_priority_task_ratio;
	if (!(max_low >= 1.0f)) {
		max_low_priority_threads = 1;
	} else {
		max_low_priority_threads = (uint32_t)MIN(max_low, (float)(p_thread_count - 1));
	}
	// With one worker the limit would be 0 and low-priority tasks would never run.
	max_low_priority_threads = MAX(max_low_priority_threads, 1u);

	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, max_low_priority_threads));

	threads.reserve(5);
	threads.resize((uint32_t)p_thread_count);

	// Workers start under task_mutex: they find their id in thread_ids before
	// they can look it up.
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].index = i;
		threads[i].pool = this;
		thread_ids.insert(threads[i].thread.start(&WorkerThreadPool::_thread_function, &threads[i]), (int)i);
	}
}

void WorkerThreadPool::finish() {
	task_mutex.lock();
	const bool has_threads = !threads.is_empty();
	if (has_threads) {
		for (SelfList<Task> *e = low_priority_task_queue.first(); e; e = e->next()) {
			ERR_PRINT("Task waiting was never re-claimed: " + e->item()->description);
		}
		_switch_runlevel(RUNLEVEL_EXIT);
	}
	task_mutex.unlock();

	if (has_threads) {
		for (uint32_t i = 0; i < threads.size(); i++) {
			threads[i].thread.wait_to_finish();
		}
	}

	task_mutex.lock();
	// Tasks that never ran leave the queues before records go away.
	while (task_queue.first()) {
		task_queue.remove(task_queue.first());
	}
	while (low_priority_task_queue.first()) {
		low_priority_task_queue.remove(low_priority_task_queue.first());
	}
	for (KeyValue<TaskID, Task *> &E : tasks) {
		if (E.value->template_userdata) {
			memdelete(E.value->template_userdata);
		}
		task_allocator.free(E.value);
	}
	tasks.clear();
	threads.clear();
	thread_ids.clear();
	task_mutex.unlock();
}

WorkerThreadPool *WorkerThreadPool::get_named_pool(const StringName &p_name) {
	MutexLock lock(named_pools_mutex);
	WorkerThreadPool **poolp = named_pools.getptr(p_name);
	if (poolp) {
		return *poolp;
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(-1, 0.3);
	named_pools.insert(p_name, pool);
	return pool;
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	if (p_singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	finish();
	if (singleton == this) {
		singleton = nullptr;
		MutexLock lock(named_pools_mutex);
		for (KeyValue<StringName, WorkerThreadPool *> &E : named_pools) {
			E.value->finish();
			memdelete(E.value);
		}
		named_pools.clear();
	}
}
