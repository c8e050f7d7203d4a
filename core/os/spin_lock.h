#pragma once

#include "core/typedefs.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define _SPIN_LOCK_PAUSE() _mm_pause()
#elif defined(__aarch64__) || defined(__arm__)
#define _SPIN_LOCK_PAUSE() asm volatile("yield")
#else
#define _SPIN_LOCK_PAUSE() ((void)0)
#endif

// One-byte lock for very short critical sections. Never hold it while running
// code that may block or allocate for long.
class SpinLock {
	mutable std::atomic<bool> locked = false;

	static_assert(std::atomic<bool>::is_always_lock_free);

public:
	_FORCE_INLINE_ void lock() const {
		while (true) {
			bool expected = false;
			if (locked.compare_exchange_weak(expected, true, std::memory_order_acquire, std::memory_order_relaxed)) {
				return;
			}
			// Spin on a plain read so the cache line is not written while waiting.
			while (locked.load(std::memory_order_relaxed)) {
				_SPIN_LOCK_PAUSE();
			}
		}
	}

	_FORCE_INLINE_ void unlock() const {
		locked.store(false, std::memory_order_release);
	}

	SpinLock() = default;
	SpinLock(const SpinLock &) = delete;
	SpinLock &operator=(const SpinLock &) = delete;
};
