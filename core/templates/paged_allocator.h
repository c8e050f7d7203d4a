#pragma once

// Hands out single objects of one type from pages of many slots. Slots are never
// given back to the engine allocator while the allocator lives: a freed slot goes
// on a stack and is the next one handed out, so steady churn costs no heap traffic.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"
#include "core/typedefs.h"

#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

// Process-wide switch: owners of pooled storage report what is still in use at exit
// while it is on. It is on from start-up.
extern bool paged_allocator_leak_reporting_enabled;

// Reports "Pages in use exist at exit in PagedAllocator: " followed by the type name
// as the reporter's condition text (no message).
void _paged_allocator_report_leak(const char *p_function, const char *p_file, int p_line, const char *p_type_name);

// DEFAULT_PAGE_SIZE lets an owner that cannot pass constructor arguments (a hash map's
// element allocator) pick its page size.
template <typename T, bool thread_safe = false, uint32_t DEFAULT_PAGE_SIZE = 4096>
class PagedAllocator {
	// The plain form carries no lock at all.
	struct NoLock {
		_FORCE_INLINE_ void lock() const {}
		_FORCE_INLINE_ void unlock() const {}
	};
	typedef std::conditional_t<thread_safe, SpinLock, NoLock> LockType;

	static_assert(alignof(T) <= alignof(std::max_align_t), "PagedAllocator pages are only aligned for fundamental types.");

	T **page_pool = nullptr;
	T ***free_slots = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;
	int32_t index_shift = 0;
	uint32_t index_mask = 0;
	uint32_t page_size = 0;
	[[no_unique_address]] LockType lock;

	// Releases every page and both tables. Objects still in use are not destroyed.
	void _free_pages() {
		if (pages_allocated == 0) {
			return;
		}
		for (uint32_t i = 0; i < pages_allocated; i++) {
			memfree(page_pool[i]);
			memfree(free_slots[i]);
		}
		memfree(page_pool);
		memfree(free_slots);
		page_pool = nullptr;
		free_slots = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}

	// Holds the lock for a scope, so that early returns release it.
	struct Guard {
		const LockType &held;
		explicit Guard(const LockType &p_lock) :
				held(p_lock) { held.lock(); }
		~Guard() { held.unlock(); }
	};

	void _add_page() {
		// The stack indices are 32-bit: refuse to count more slots than they can address.
		CRASH_COND_MSG((uint64_t)(pages_allocated + 1) * page_size > 0xFFFFFFFFULL, "PagedAllocator slot count overflow.");
		const uint32_t page = pages_allocated;

		T **new_pool = (T **)memrealloc(page_pool, sizeof(T *) * (page + 1));
		CRASH_COND_MSG(new_pool == nullptr, "Out of memory.");
		page_pool = new_pool;
		T ***new_free = (T ***)memrealloc(free_slots, sizeof(T **) * (page + 1));
		CRASH_COND_MSG(new_free == nullptr, "Out of memory.");
		free_slots = new_free;

		T *slots = (T *)memalloc(sizeof(T) * (size_t)page_size);
		CRASH_COND_MSG(slots == nullptr, "Out of memory.");
		T **stack = (T **)memalloc(sizeof(T *) * (size_t)page_size);
		CRASH_COND_MSG(stack == nullptr, "Out of memory.");
		page_pool[page] = slots;
		free_slots[page] = stack;
		pages_allocated = page + 1;

		// The stack is empty, so its entries 0 .. page_size - 1 are the first array.
		for (uint32_t i = 0; i < page_size; i++) {
			free_slots[0][i] = &slots[i];
		}
		allocs_available += page_size;
	}

public:
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		lock.lock();
		if (unlikely(allocs_available == 0)) {
			_add_page();
		}
		allocs_available--;
		T *slot = free_slots[allocs_available >> index_shift][allocs_available & index_mask];
		lock.unlock();
		// Constructed outside the lock: user code never runs under it.
		if constexpr (sizeof...(Args) == 0 && std::is_trivially_default_constructible_v<T>) {
			return slot;
		} else {
			return new (slot) T(std::forward<Args>(p_args)...);
		}
	}

	void free(T *p_mem) {
		p_mem->~T();
		lock.lock();
		free_slots[allocs_available >> index_shift][allocs_available & index_mask] = p_mem;
		allocs_available++;
		lock.unlock();
	}

	void configure(uint32_t p_page_size) {
		Guard guard(lock);
		ERR_FAIL_COND(page_pool != nullptr);
		ERR_FAIL_COND(p_page_size == 0);
		// Above 2^31 the next power of two does not fit the 32-bit page size.
		ERR_FAIL_COND(p_page_size > 0x80000000U);
		uint32_t mask = p_page_size - 1;
		mask |= mask >> 1;
		mask |= mask >> 2;
		mask |= mask >> 4;
		mask |= mask >> 8;
		mask |= mask >> 16;
		index_mask = mask;
		page_size = mask + 1;
		for (int32_t i = 0; i < 32; i++) {
			if ((1U << i) == page_size) {
				index_shift = i;
				break;
			}
		}
	}

	// Frees all pages. With p_allow_unfreed, objects still in use are dropped without
	// being destroyed (for owners whose objects point at each other).
	void _reset(bool p_allow_unfreed) {
		if (!p_allow_unfreed) {
			ERR_FAIL_COND(allocs_available < pages_allocated * page_size);
		}
		if (pages_allocated == 0) {
			return;
		}
		_free_pages();
	}

	uint32_t get_page_size() const { return page_size; }

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;

	PagedAllocator(uint32_t p_page_size = DEFAULT_PAGE_SIZE) {
		configure(p_page_size);
		if (page_size == 0) {
			// A rejected size was reported; keep the allocator usable with the default page.
			configure(4096);
		}
	}

	~PagedAllocator() {
		Guard guard(lock);
		if (allocs_available < pages_allocated * page_size) {
			// Freeing the pages would pull memory from under live objects: leak them instead.
			if (paged_allocator_leak_reporting_enabled) {
				_paged_allocator_report_leak(FUNCTION_STR, __FILE__, __LINE__, typeid(T).name());
			}
		} else {
			_free_pages();
		}
	}
};
