#pragma once

#include "core/os/mutex.h"

#include <condition_variable>

// Waits always go with an ExclusiveMutex. Wake-ups may be spurious: waiters
// re-check their condition after every return from wait().
class ConditionVariable {
	mutable std::condition_variable condition;

public:
	// The caller holds the lock through the guard; it is released while asleep
	// and held again on return.
	void wait(const MutexLock<ExclusiveMutex> &p_lock) const {
		condition.wait(const_cast<MutexLock<ExclusiveMutex> &>(p_lock).lock);
	}

	// Same, for a caller that locked the mutex by hand.
	void wait(const ExclusiveMutex &p_mutex) const {
		std::unique_lock<std::mutex> lock(p_mutex.mutex, std::adopt_lock);
		condition.wait(lock);
		lock.release(); // Still held: ownership goes back to the caller.
	}

	void notify_one() const { condition.notify_one(); }
	void notify_all() const { condition.notify_all(); }

	ConditionVariable() = default;
	ConditionVariable(const ConditionVariable &) = delete;
	ConditionVariable &operator=(const ConditionVariable &) = delete;
};
