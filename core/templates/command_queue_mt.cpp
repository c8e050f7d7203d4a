#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"

void CommandQueueMT::_notify_pump_task() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool) {
		pool->notify_yield_over(pump_task);
	}
}

void CommandQueueMT::_wait_for_sync() {
	syncs_pushed++;
	const uint32_t goal = syncs_pushed;
	sync_waiters++;

	// Commands run in push order, so syncs_done reaches the goal exactly when
	// this command and every synchronous one before it have run.
	do {
		sync_condition.wait(lock);
	} while (syncs_done < goal);

	sync_waiters--;
	if (syncs_done == syncs_pushed && sync_waiters == 0) {
		// Nobody waits and nothing synchronous is queued: start the counters
		// over so they never wrap.
		syncs_done = 0;
		syncs_pushed = 0;
	}
}

void CommandQueueMT::_flush_locked() {
	while (read_offset.load(std::memory_order_relaxed) < buffer.size()) {
		uint64_t offset = read_offset.load(std::memory_order_relaxed);
		const uint64_t size = _read_entry_size(offset);
		offset += ENTRY_HEADER_SIZE;
		read_offset.store(offset, std::memory_order_relaxed);

		// Inside the zone the pool may release the lock while the command
		// waits in it, so a task that the command waits for can push here.
		// When the zone is refused the command runs with the lock held.
		const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(lock);
		_command_at(offset)->run();
		if (zone != 0xFFFFFFFFU) {
			WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);
		}

		// Found again from the offset: the buffer may have moved meanwhile.
		CommandBase *cmd = _command_at(offset);
		if (cmd->needs_sync) {
			syncs_done++;
			lock.unlock();
			sync_condition.notify_all();
			lock.lock();
			cmd = _command_at(offset);
		}

		cmd->~CommandBase();
		read_offset.store(offset + size, std::memory_order_relaxed);
	}

	// The memory stays allocated for the next commands.
	buffer.clear();
	has_pending.store(false);
	read_offset.store(0, std::memory_order_relaxed);
	if (syncs_done == syncs_pushed && sync_waiters == 0) {
		syncs_done = 0;
		syncs_pushed = 0;
	}
}

CommandQueueMT::CommandQueueMT() {
	buffer.reserve(INITIAL_BUFFER_BYTES);
}

// Queued commands are neither run nor destroyed: owners drain the queue (or
// wait for their pump task) before destroying it.
CommandQueueMT::~CommandQueueMT() {
}
