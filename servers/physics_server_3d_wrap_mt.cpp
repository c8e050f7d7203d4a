#include "servers/physics_server_3d_wrap_mt.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/worker_thread_pool.h"

void PhysicsServer3DWrapMT::_pump_loop() {
	while (!pump_exit) {
		WorkerThreadPool::get_singleton()->yield();
		// In the sync phase the main thread runs the queue itself.
		if (!sync_in_progress.load(std::memory_order_acquire)) {
			MutexLock<Mutex> flush_lock(pump_flush_mutex);
			command_queue.flush();
		}
	}
}

void PhysicsServer3DWrapMT::_assign_server_thread(int64_t p_pump_task_id) {
	pump_task_id = p_pump_task_id;
	server_thread_id = Thread::get_caller_id();
}

void PhysicsServer3DWrapMT::_begin_sync() {
	sync_in_progress.store(true, std::memory_order_release);
}

void PhysicsServer3DWrapMT::_stop_pump() {
	pump_exit = true;
}

void PhysicsServer3DWrapMT::init() {
	if (separate_thread) {
		const int64_t task_id = WorkerThreadPool::get_singleton()->add_task(callable_mp(this, &PhysicsServer3DWrapMT::_pump_loop), true, "Physics server 3D pump task", true);
		command_queue.set_pump_task(task_id);
		command_queue.push(this, &PhysicsServer3DWrapMT::_assign_server_thread, task_id);
		command_queue.push_and_wait(wrapped_server, &PhysicsServer3D::init);
	} else {
		server_thread_id = Thread::MAIN_ID;
		wrapped_server->init();
	}
}

void PhysicsServer3DWrapMT::step(real_t p_step) {
	if (separate_thread) {
		command_queue.push(wrapped_server, &PhysicsServer3D::step, p_step);
	} else {
		wrapped_server->step(p_step);
	}
}

void PhysicsServer3DWrapMT::sync() {
	if (separate_thread) {
		// Returns once the previous step and everything queued before it have run.
		command_queue.push_and_wait(this, &PhysicsServer3DWrapMT::_begin_sync);
		// The pump's drain goes on past the sync command with whatever other threads queued;
		// wait for its end, or the main thread's own calls could overtake or overlap it.
		pump_flush_mutex.lock();
		pump_flush_mutex.unlock();
	} else {
		command_queue.flush();
	}
	wrapped_server->sync();
}

void PhysicsServer3DWrapMT::end_sync() {
	wrapped_server->end_sync();
	if (separate_thread) {
		sync_in_progress.store(false, std::memory_order_release);
	}
}

void PhysicsServer3DWrapMT::finish() {
	if (separate_thread) {
		command_queue.push(wrapped_server, &PhysicsServer3D::finish);
		command_queue.push(this, &PhysicsServer3DWrapMT::_stop_pump);
		if (pump_task_id != -1) {
			WorkerThreadPool::get_singleton()->wait_for_task_completion(pump_task_id);
			pump_task_id = -1;
		}
		server_thread_id = Thread::MAIN_ID;
	} else {
		wrapped_server->finish();
	}
}

PhysicsServer3DWrapMT::PhysicsServer3DWrapMT(PhysicsServer3D *p_wrapped_server, bool p_separate_thread) :
		wrapped_server(p_wrapped_server), separate_thread(p_separate_thread) {
}

PhysicsServer3DWrapMT::~PhysicsServer3DWrapMT() {
	memdelete(wrapped_server);
}
