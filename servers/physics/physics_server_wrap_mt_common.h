#pragma once

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/command_queue_mt.h"

#include <atomic>

// The thread handling shared by the 2D and 3D wrappers: who the server thread is, the pump
// task that serves as one when asked, and the sync phase in which the main thread may call
// the engine itself.
template <typename T>
class PhysicsServerWrapMTCommon : public T {
protected:
	T *wrapped_server = nullptr;
	mutable CommandQueueMT command_queue;

	Thread::ID server_thread_id = 0;
	int64_t pump_task_id = -1;
	bool pump_exit = false;
	bool separate_thread = false;
	std::atomic<bool> sync_in_progress = false;
	// Held by the pump while it drains the queue, so the sync phase starts only once that drain ends.
	Mutex pump_flush_mutex;
	const char *pump_description = "";

	void _pump_loop() {
		while (!pump_exit) {
			WorkerThreadPool::get_singleton()->yield();
			// In the sync phase the main thread runs the queue itself.
			if (!sync_in_progress.load(std::memory_order_acquire)) {
				MutexLock<Mutex> flush_lock(pump_flush_mutex);
				command_queue.flush();
			}
		}
	}

	void _assign_server_thread(int64_t p_pump_task_id) {
		pump_task_id = p_pump_task_id;
		server_thread_id = Thread::get_caller_id();
	}

	void _begin_sync() { sync_in_progress.store(true, std::memory_order_release); }
	void _stop_pump() { pump_exit = true; }

	// The server thread owns the engine; during the sync phase the main thread may use it too.
	_FORCE_INLINE_ bool _runs_here() const {
		return Thread::get_caller_id() == server_thread_id || (Thread::is_main_thread() && sync_in_progress.load(std::memory_order_acquire));
	}

public:
	void init() override {
		if (separate_thread) {
			const int64_t task_id = WorkerThreadPool::get_singleton()->add_task(callable_mp(this, &PhysicsServerWrapMTCommon::_pump_loop), true, pump_description, true);
			command_queue.set_pump_task(task_id);
			command_queue.push(this, &PhysicsServerWrapMTCommon::_assign_server_thread, task_id);
			command_queue.push_and_wait(wrapped_server, &T::init);
		} else {
			server_thread_id = Thread::MAIN_ID;
			wrapped_server->init();
		}
	}

	void step(real_t p_step) override {
		if (separate_thread) {
			command_queue.push(wrapped_server, &T::step, p_step);
		} else {
			wrapped_server->step(p_step);
		}
	}

	void sync() override {
		if (separate_thread) {
			// Returns once the previous step and everything queued before it have run.
			command_queue.push_and_wait(this, &PhysicsServerWrapMTCommon::_begin_sync);
			// The pump's drain goes on past the sync command with whatever other threads queued;
			// wait for its end, or the main thread's own calls could overtake or overlap it.
			pump_flush_mutex.lock();
			pump_flush_mutex.unlock();
		} else {
			command_queue.flush();
		}
		wrapped_server->sync();
	}

	void end_sync() override {
		wrapped_server->end_sync();
		if (separate_thread) {
			sync_in_progress.store(false, std::memory_order_release);
		}
	}

	void finish() override {
		if (separate_thread) {
			command_queue.push(wrapped_server, &T::finish);
			command_queue.push(this, &PhysicsServerWrapMTCommon::_stop_pump);
			if (pump_task_id != -1) {
				WorkerThreadPool::get_singleton()->wait_for_task_completion(pump_task_id);
				pump_task_id = -1;
			}
			server_thread_id = Thread::MAIN_ID;
		} else {
			wrapped_server->finish();
		}
	}

	PhysicsServerWrapMTCommon(T *p_wrapped_server, bool p_separate_thread, const char *p_pump_description) :
			wrapped_server(p_wrapped_server), separate_thread(p_separate_thread), pump_description(p_pump_description) {}
	~PhysicsServerWrapMTCommon() { memdelete(wrapped_server); }
};
