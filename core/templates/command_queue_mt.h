#pragma once

// Carries method calls from any thread to the one thread that runs them, in
// the order their pushers took the lock. Commands are constructed in place in
// one byte buffer (no allocation per call) and addressed by offsets, because
// the buffer moves when it grows. Growing moves queued commands bytewise, so
// argument types must stay valid when relocated that way (engine values such
// as String, Variant, RID or Vector are; a type pointing into itself is not).

#include "core/error/error_macros.h"
#include "core/os/condition_variable.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <atomic>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

// Parameter types of a member function, with references and const removed:
// what a queued command stores a copy of.
template <typename M>
struct CommandQueueMethodTraits;

template <typename C, typename R, typename... P>
struct CommandQueueMethodTraits<R (C::*)(P...)> {
	using ReturnType = R;
	using StoredArgs = std::tuple<std::remove_cvref_t<P>...>;
	static constexpr size_t ARG_COUNT = sizeof...(P);
};

template <typename C, typename R, typename... P>
struct CommandQueueMethodTraits<R (C::*)(P...) const> {
	using ReturnType = R;
	using StoredArgs = std::tuple<std::remove_cvref_t<P>...>;
	static constexpr size_t ARG_COUNT = sizeof...(P);
};

class CommandQueueMT {
public:
	struct CommandBase {
		bool needs_sync = false;

		virtual void run() = 0;
		virtual ~CommandBase() = default;

		explicit CommandBase(bool p_needs_sync) :
				needs_sync(p_needs_sync) {}
	};

	template <typename T, typename M, bool NeedsSync>
	struct Command : public CommandBase {
		using StoredArgs = typename CommandQueueMethodTraits<M>::StoredArgs;

		T *instance;
		M method;
		StoredArgs arguments;

		template <typename... Args>
		Command(T *p_instance, M p_method, Args &&...p_args) :
				CommandBase(NeedsSync), instance(p_instance), method(p_method), arguments(std::forward<Args>(p_args)...) {}

		void run() override {
			// A reference parameter receives a reference to the stored copy.
			std::apply([this](auto &...p_stored) { (instance->*method)(p_stored...); }, arguments);
		}
	};

	template <typename T, typename M, typename R>
	struct CommandRet : public CommandBase {
		using StoredArgs = typename CommandQueueMethodTraits<M>::StoredArgs;

		T *instance;
		M method;
		R *result_slot;
		StoredArgs arguments;

		template <typename... Args>
		CommandRet(T *p_instance, M p_method, R *p_result_slot, Args &&...p_args) :
				CommandBase(true), instance(p_instance), method(p_method), result_slot(p_result_slot), arguments(std::forward<Args>(p_args)...) {}

		void run() override {
			*result_slot = std::apply([this](auto &...p_stored) { return (instance->*method)(p_stored...); }, arguments);
		}
	};

private:
	static constexpr uint32_t ENTRY_HEADER_SIZE = sizeof(uint64_t);
	static constexpr uint32_t INITIAL_BUFFER_BYTES = 65536;

	ExclusiveMutex lock;
	LocalVector<uint8_t> buffer;
	ConditionVariable sync_condition;
	uint32_t syncs_done = 0;
	uint32_t syncs_pushed = 0;
	uint32_t sync_waiters = 0;
	int64_t pump_task = -1;
	// Read without the lock by the re-entry test of flush(), hence atomic.
	std::atomic<uint64_t> read_offset = 0;
	std::atomic<bool> has_pending = false;

	_FORCE_INLINE_ uint64_t _read_entry_size(uint64_t p_offset) {
		uint64_t size = 0;
		memcpy(&size, &buffer[(uint32_t)p_offset], sizeof(uint64_t));
		return size;
	}

	_FORCE_INLINE_ CommandBase *_command_at(uint64_t p_offset) {
		return reinterpret_cast<CommandBase *>(&buffer[(uint32_t)p_offset]);
	}

	// Appends one entry; the caller holds the lock.
	template <typename CMD, typename... Args>
	void _append(Args &&...p_args) {
		static_assert(alignof(CMD) <= ENTRY_HEADER_SIZE, "Queued commands are placed at 8-byte boundaries.");
		constexpr uint64_t cmd_size = (sizeof(CMD) + ENTRY_HEADER_SIZE - 1) & ~uint64_t(ENTRY_HEADER_SIZE - 1);

		const uint64_t old_size = buffer.size();
		CRASH_COND_MSG(old_size + ENTRY_HEADER_SIZE + cmd_size > 0xFFFFFFFFULL, "Command queue buffer exceeds 4 GiB.");
		buffer.resize(uint32_t(old_size + ENTRY_HEADER_SIZE + cmd_size));

		memcpy(&buffer[(uint32_t)old_size], &cmd_size, sizeof(uint64_t));
		new (&buffer[uint32_t(old_size + ENTRY_HEADER_SIZE)]) CMD(std::forward<Args>(p_args)...);

		has_pending.store(true);
		if (pump_task != -1) {
			_notify_pump_task();
		}
	}

	// Ends the pump task's current or next yield so that it drains the queue.
	void _notify_pump_task();

	// Waits, with the lock held by the caller, until the synchronous command
	// just pushed and every synchronous command before it have run.
	void _wait_for_sync();

	void _flush_locked();

	void do_nothing() {}

public:
	template <typename T, typename M, typename... Args>
	void push(T *p_instance, M p_method, Args &&...p_args) {
		static_assert(sizeof...(Args) == CommandQueueMethodTraits<M>::ARG_COUNT, "Argument count does not match the method.");
		lock.lock();
		_append<Command<T, M, false>>(p_instance, p_method, std::forward<Args>(p_args)...);
		lock.unlock();
	}

	template <typename T, typename M, typename... Args>
	void push_and_wait(T *p_instance, M p_method, Args &&...p_args) {
		static_assert(sizeof...(Args) == CommandQueueMethodTraits<M>::ARG_COUNT, "Argument count does not match the method.");
		lock.lock();
		_append<Command<T, M, true>>(p_instance, p_method, std::forward<Args>(p_args)...);
		_wait_for_sync();
		lock.unlock();
	}

	template <typename T, typename M, typename R, typename... Args>
	void push_with_result(T *p_instance, M p_method, R *r_result, Args &&...p_args) {
		static_assert(sizeof...(Args) == CommandQueueMethodTraits<M>::ARG_COUNT, "Argument count does not match the method.");
		lock.lock();
		_append<CommandRet<T, M, R>>(p_instance, p_method, r_result, std::forward<Args>(p_args)...);
		_wait_for_sync();
		lock.unlock();
	}

	// Returns once every command pushed before it has run.
	void barrier() {
		push_and_wait(this, &CommandQueueMT::do_nothing);
	}

	// Runs every queued command on the calling thread. Returns at once when a
	// drain is already in progress (on this thread, from inside a command, or
	// on another thread).
	void flush() {
		if (read_offset.load(std::memory_order_relaxed) != 0) {
			return;
		}
		lock.lock();
		_flush_locked();
		lock.unlock();
	}

	_FORCE_INLINE_ void flush_if_queued() {
		if (unlikely(has_pending.load())) {
			flush();
		}
	}

	void set_pump_task(int64_t p_task_id) {
		lock.lock();
		pump_task = p_task_id;
		lock.unlock();
	}

	CommandQueueMT();
	~CommandQueueMT();

	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
};
