#pragma once

#include "core/os/condition_variable.h"
#include "core/os/mutex.h"

#include <cstdint>

// Counting semaphore; the count starts at 0.
class Semaphore {
	ExclusiveMutex mutex;
	ConditionVariable condition;
	mutable uint32_t count = 0;

public:
	void post(uint32_t p_count = 1) const {
		MutexLock lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; i++) {
			condition.notify_one();
		}
	}

	void wait() const {
		MutexLock lock(mutex);
		while (count == 0) {
			condition.wait(lock);
		}
		count--;
	}

	// Never sleeps.
	bool try_wait() const {
		MutexLock lock(mutex);
		if (count > 0) {
			count--;
			return true;
		}
		return false;
	}

	Semaphore() = default;
	Semaphore(const Semaphore &) = delete;
	Semaphore &operator=(const Semaphore &) = delete;
};
