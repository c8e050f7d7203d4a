#pragma once

// Records the largest single heap block requested while an instance is alive, through the
// address sanitizer's allocation hooks, so that the mallocs of outside libraries count too.
// Without the sanitizer nothing is recorded: available() is false and tests skip.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZV_TEST_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_TEST_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef ZV_TEST_ALLOCATION_HOOKS
// Declared here: not every compiler ships the sanitizer's interface headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*p_malloc_hook)(const volatile void *, size_t), void (*p_free_hook)(const volatile void *));
#endif

class LargestAllocation {
	static inline std::atomic<size_t> largest{ 0 };
	static inline std::atomic<bool> armed{ false };

	static void _on_malloc(const volatile void * /*p_ptr*/, size_t p_size) {
		if (!armed.load(std::memory_order_relaxed)) {
			return;
		}
		size_t seen = largest.load(std::memory_order_relaxed);
		while (p_size > seen && !largest.compare_exchange_weak(seen, p_size)) {
		}
	}
	static void _on_free(const volatile void * /*p_ptr*/) {}

public:
	static bool available() {
#ifdef ZV_TEST_ALLOCATION_HOOKS
		return true;
#else
		return false;
#endif
	}

	LargestAllocation() {
#ifdef ZV_TEST_ALLOCATION_HOOKS
		// The sanitizer keeps a few hook slots and cannot remove one: install once.
		static const bool installed = __sanitizer_install_malloc_and_free_hooks(_on_malloc, _on_free) != 0;
		(void)installed;
#endif
		largest = 0;
		armed = true;
	}
	~LargestAllocation() { armed = false; }

	size_t get() const { return largest.load(); }
};
