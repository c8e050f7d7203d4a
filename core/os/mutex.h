#pragma once

#include <mutex>

// Recursive lock: the owning thread may take it again; each lock needs its unlock.
class Mutex {
	mutable std::recursive_mutex mutex;

	template <typename>
	friend class MutexLock;

public:
	typedef std::recursive_mutex StdMutexType;

	void lock() const { mutex.lock(); }
	bool try_lock() const { return mutex.try_lock(); }
	void unlock() const { mutex.unlock(); }

	Mutex() = default;
	Mutex(const Mutex &) = delete;
	Mutex &operator=(const Mutex &) = delete;
};

// Non-recursive lock: taking it twice on one thread deadlocks. The only mutex a
// ConditionVariable waits with.
class ExclusiveMutex {
	mutable std::mutex mutex;

	template <typename>
	friend class MutexLock;
	friend class ConditionVariable;

public:
	typedef std::mutex StdMutexType;

	void lock() const { mutex.lock(); }
	bool try_lock() const { return mutex.try_lock(); }
	void unlock() const { mutex.unlock(); }

	ExclusiveMutex() = default;
	ExclusiveMutex(const ExclusiveMutex &) = delete;
	ExclusiveMutex &operator=(const ExclusiveMutex &) = delete;
};

// Older name of the non-recursive lock, kept so both spellings compile.
using BinaryMutex = ExclusiveMutex;

// Holds a lock for the scope it lives in.
template <typename MutexT>
class MutexLock {
	friend class ConditionVariable;

	std::unique_lock<typename MutexT::StdMutexType> lock;

public:
	explicit MutexLock(const MutexT &p_mutex) :
			lock(p_mutex.mutex) {}

	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};

// One process-wide recursive lock guarding the error-handler and print-handler
// lists. Handlers run under it, so it must allow re-entry on the same thread.
void lock_handler_lists();
void unlock_handler_lists();
