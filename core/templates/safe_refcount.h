#pragma once

// Atomic counters and flags shared between threads.
// All atomic steps are sequentially consistent; plain reads are used where
// the value is only informative.

#include "core/typedefs.h"

#include <atomic>
#include <type_traits>

template <typename T>
class SafeNumeric {
	static_assert(std::is_integral_v<T>, "SafeNumeric needs an integral type.");
	std::atomic<T> value;

public:
	_ALWAYS_INLINE_ void set(T p_value) { value.store(p_value, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ T get() const { return value.load(std::memory_order_relaxed); }

	_ALWAYS_INLINE_ T increment() { return value.fetch_add(1, std::memory_order_seq_cst) + 1; }
	_ALWAYS_INLINE_ T postincrement() { return value.fetch_add(1, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ T decrement() { return value.fetch_sub(1, std::memory_order_seq_cst) - 1; }
	_ALWAYS_INLINE_ T postdecrement() { return value.fetch_sub(1, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ T add(T p_value) { return value.fetch_add(p_value, std::memory_order_seq_cst) + p_value; }
	_ALWAYS_INLINE_ T postadd(T p_value) { return value.fetch_add(p_value, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ T sub(T p_value) { return value.fetch_sub(p_value, std::memory_order_seq_cst) - p_value; }
	_ALWAYS_INLINE_ T postsub(T p_value) { return value.fetch_sub(p_value, std::memory_order_seq_cst); }

	// Raises the value to p_value unless it is already at least that; returns the result.
	_ALWAYS_INLINE_ T exchange_if_greater(T p_value) {
		T current = value.load(std::memory_order_relaxed);
		while (current < p_value) {
			if (value.compare_exchange_weak(current, p_value, std::memory_order_seq_cst)) {
				return p_value;
			}
		}
		return current;
	}

	// Increments unless the value is 0: a count that reached 0 belongs to an
	// owner that is being destroyed and must not be revived. Returns the new
	// value, or 0 when nothing was incremented (or the count wrapped to 0).
	_ALWAYS_INLINE_ T conditional_increment() {
		T current = value.load(std::memory_order_relaxed);
		while (true) {
			if (current == 0) {
				return 0;
			}
			if (value.compare_exchange_weak(current, current + 1, std::memory_order_seq_cst)) {
				return current + 1; // 0 here means the count wrapped: also a failure.
			}
		}
	}

	_ALWAYS_INLINE_ explicit SafeNumeric(T p_value = static_cast<T>(0)) :
			value(p_value) {}
};

class SafeFlag {
	std::atomic_bool flag;

public:
	_ALWAYS_INLINE_ bool is_set() const { return flag.load(std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ void set() { flag.store(true, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ void clear() { flag.store(false, std::memory_order_seq_cst); }
	_ALWAYS_INLINE_ void set_to(bool p_value) { flag.store(p_value, std::memory_order_seq_cst); }

	_ALWAYS_INLINE_ explicit SafeFlag(bool p_value = false) :
			flag(p_value) {}
};

// Reference count of shared records: starts at 1, sharing increments unless
// the count already reached 0, releasing reports when it reaches 0.
// 64-bit in copy-on-write blocks, 32-bit in interned-name and path records.
template <typename T>
class SharedCount {
	SafeNumeric<T> count;

public:
	_ALWAYS_INLINE_ void init(T p_value = 1) { count.set(p_value); }
	_ALWAYS_INLINE_ T get() const { return count.get(); }

	// The new value, or 0 when the count could not be shared.
	_ALWAYS_INLINE_ T share() { return count.conditional_increment(); }
	// True when this was the last reference.
	_ALWAYS_INLINE_ bool release() { return count.decrement() == 0; }

	// Short forms: ref() is true when a reference was taken.
	_ALWAYS_INLINE_ bool ref() { return share() != 0; }
	_ALWAYS_INLINE_ bool unref() { return release(); }

	_ALWAYS_INLINE_ explicit SharedCount(T p_value = 1) :
			count(p_value) {}
};

using SafeRefCount = SharedCount<uint32_t>;

static_assert(sizeof(SafeNumeric<uint64_t>) == sizeof(uint64_t));
static_assert(sizeof(SharedCount<uint64_t>) == sizeof(uint64_t));
static_assert(sizeof(SharedCount<uint32_t>) == sizeof(uint32_t));
static_assert(std::atomic<uint64_t>::is_always_lock_free);
