#pragma once

// Growable array of plain elements stored in fixed-size pages drawn from a
// shared pool. Pages freed by one array are reused by the next without
// touching the heap, elements never move, and arrays can be concatenated by
// handing over pages.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"
#include "core/typedefs.h"

#include <type_traits>

template <typename T>
class PagedArrayPool {
	T **pages = nullptr;
	uint32_t pages_allocated = 0;

	uint32_t *free_page_ids = nullptr;
	uint32_t pages_available = 0;

	uint32_t page_size = 4096;

	SpinLock lock;

public:
	struct Page {
		uint32_t id = 0;
		T *memory = nullptr;
	};

	uint32_t get_page_size_shift() const {
		return get_shift_from_power_of_2(page_size);
	}

	uint32_t get_page_size_mask() const {
		return page_size - 1;
	}

	_FORCE_INLINE_ uint32_t get_page_size() const { return page_size; }
	_FORCE_INLINE_ uint32_t get_pages_allocated() const { return pages_allocated; }
	_FORCE_INLINE_ uint32_t get_pages_available() const { return pages_available; }

	Page take_page() {
		lock.lock();
		if (unlikely(pages_available == 0)) {
			const uint32_t new_id = pages_allocated;
			T **new_pages = (T **)Memory::realloc_static(pages, sizeof(T *) * (pages_allocated + 1));
			uint32_t *new_free_ids = new_pages ? (uint32_t *)Memory::realloc_static(free_page_ids, sizeof(uint32_t) * (pages_allocated + 1)) : nullptr;
			T *new_page = new_free_ids ? (T *)Memory::alloc_static(sizeof(T) * page_size) : nullptr;
			if (new_pages) {
				pages = new_pages;
			}
			if (new_free_ids) {
				free_page_ids = new_free_ids;
			}
			if (unlikely(!new_page)) {
				lock.unlock();
				CRASH_NOW_MSG("Out of memory");
			}
			pages_allocated++;
			pages[new_id] = new_page;
			free_page_ids[0] = new_id;
			pages_available = 1;
		}

		pages_available--;
		Page page;
		page.id = free_page_ids[pages_available];
		page.memory = pages[page.id];
		lock.unlock();
		return page;
	}

	void return_page(uint32_t p_id) {
		lock.lock();
		free_page_ids[pages_available] = p_id;
		pages_available++;
		lock.unlock();
	}

	// Frees every page; only allowed while none is in use.
	void reset() {
		ERR_FAIL_COND(pages_available < pages_allocated);
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(pages[i]);
		}
		if (pages) {
			Memory::free_static(pages);
			Memory::free_static(free_page_ids);
		}
		pages = nullptr;
		free_page_ids = nullptr;
		pages_allocated = 0;
		pages_available = 0;
	}

	// Page size in elements, a power of two; only before any page is made.
	void configure(uint32_t p_page_size) {
		ERR_FAIL_COND(pages_allocated > 0);
		ERR_FAIL_COND(p_page_size == 0);
		ERR_FAIL_COND_MSG(!is_power_of_2(p_page_size), "The page size must be a power of two.");
		page_size = p_page_size;
	}

	explicit PagedArrayPool(uint32_t p_page_size = 4096) {
		configure(p_page_size);
	}

	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;

	~PagedArrayPool() {
		ERR_FAIL_COND_MSG(pages_available < pages_allocated, "Pages in use exist at exit in PagedArrayPool");
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(pages[i]);
		}
		if (pages) {
			Memory::free_static(pages);
			Memory::free_static(free_page_ids);
		}
	}
};

template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;

	T **pages = nullptr;
	uint32_t *pool_ids = nullptr;
	uint32_t max_pages_used = 0;
	uint32_t index_shift = 0;
	uint32_t index_mask = 0;

	uint64_t count = 0;

	_FORCE_INLINE_ uint32_t _get_pages_in_use() const {
		if (count == 0) {
			return 0;
		}
		return ((count - 1) >> index_shift) + 1;
	}

	void _grow_page_array() {
		const uint32_t new_max = max_pages_used == 0 ? 1 : max_pages_used * 2;
		T **new_pages = (T **)Memory::realloc_static(pages, sizeof(T *) * new_max);
		CRASH_COND_MSG(!new_pages, "Out of memory");
		pages = new_pages;
		uint32_t *new_ids = (uint32_t *)Memory::realloc_static(pool_ids, sizeof(uint32_t) * new_max);
		CRASH_COND_MSG(!new_ids, "Out of memory");
		pool_ids = new_ids;
		max_pages_used = new_max;
	}

	// Removes the last element; its page goes back to the pool when it empties.
	_FORCE_INLINE_ void _drop_last() {
		if ((count & index_mask) == 1 || index_mask == 0) {
			const uint32_t page = (count - 1) >> index_shift;
			if constexpr (!std::is_trivially_destructible_v<T>) {
				pages[page][(count - 1) & index_mask].~T();
			}
			page_pool->return_page(pool_ids[page]);
		} else if constexpr (!std::is_trivially_destructible_v<T>) {
			pages[(count - 1) >> index_shift][(count - 1) & index_mask].~T();
		}
		count--;
	}

public:
	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		const uint32_t page = p_index >> index_shift;
		const uint32_t offset = p_index & index_mask;
		return pages[page][offset];
	}

	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		const uint32_t page = p_index >> index_shift;
		const uint32_t offset = p_index & index_mask;
		return pages[page][offset];
	}

	_FORCE_INLINE_ void push_back(const T &p_value) {
		if (unlikely((count & index_mask) == 0)) {
			const uint32_t page = _get_pages_in_use();
			if (unlikely(max_pages_used < page + 1)) {
				ERR_FAIL_NULL(page_pool);
				_grow_page_array();
			}
			typename PagedArrayPool<T>::Page new_page = page_pool->take_page();
			pages[page] = new_page.memory;
			pool_ids[page] = new_page.id;
		}

		const uint32_t page = count >> index_shift;
		const uint32_t offset = count & index_mask;
		new (&pages[page][offset]) T(p_value);
		count++;
	}

	_FORCE_INLINE_ void pop_back() {
		ERR_FAIL_COND(count == 0);
		_drop_last();
	}

	void remove_at_unordered(uint64_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		const uint64_t last = count - 1;
		if (p_index != last) {
			(*this)[p_index] = (*this)[last];
		}
		_drop_last();
	}

	void clear() {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint64_t i = 0; i < count; i++) {
				pages[i >> index_shift][i & index_mask].~T();
			}
		}
		const uint32_t pages_used = _get_pages_in_use();
		for (uint32_t i = 0; i < pages_used; i++) {
			page_pool->return_page(pool_ids[i]);
		}
		count = 0;
	}

	void reset() {
		clear();
		if (pages) {
			Memory::free_static(pages);
			Memory::free_static(pool_ids);
			pages = nullptr;
			pool_ids = nullptr;
			max_pages_used = 0;
		}
	}

	_FORCE_INLINE_ uint64_t size() const { return count; }

	// Appends all of p_array's elements, moving whole pages where possible;
	// the order of the elements is not kept and p_array ends empty.
	void merge_unordered(PagedArray<T> &p_array) {
		ERR_FAIL_COND(page_pool != p_array.page_pool);
		ERR_FAIL_COND_MSG(&p_array == this, "Cannot merge an array into itself.");

		const uint32_t page_size = index_mask + 1;

		uint32_t remainder = count & index_mask;
		T *remainder_page = nullptr;
		uint32_t remainder_page_id = 0;
		if (remainder > 0) {
			const uint32_t last_page = _get_pages_in_use() - 1;
			remainder_page = pages[last_page];
			remainder_page_id = pool_ids[last_page];
			count -= remainder;
		}

		uint32_t src_page_index = 0;
		while (p_array.count > 0) {
			const uint32_t page = _get_pages_in_use();
			if (max_pages_used < page + 1) {
				_grow_page_array();
			}
			pages[page] = p_array.pages[src_page_index];
			pool_ids[page] = p_array.pool_ids[src_page_index];

			const uint64_t take = MIN(p_array.count, (uint64_t)page_size);
			count += take;
			p_array.count -= take;
			src_page_index++;
		}

		if (remainder > 0) {
			const uint32_t filled = count & index_mask;
			uint32_t moved = 0;
			if (filled > 0) {
				// Top up the partial last page from the end of the remainder page.
				moved = MIN(remainder, page_size - filled);
				const uint32_t last_page = _get_pages_in_use() - 1;
				for (uint32_t i = 0; i < moved; i++) {
					T &from = remainder_page[remainder - moved + i];
					new (&pages[last_page][filled + i]) T(from);
					if constexpr (!std::is_trivially_destructible_v<T>) {
						from.~T();
					}
				}
				count += moved;
				if (moved == remainder) {
					page_pool->return_page(remainder_page_id);
					return;
				}
			}

			const uint32_t page = _get_pages_in_use();
			if (max_pages_used < page + 1) {
				_grow_page_array();
			}
			pages[page] = remainder_page;
			pool_ids[page] = remainder_page_id;
			count += remainder - moved;
		}
	}

	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(max_pages_used > 0);

		page_pool = p_page_pool;
		if (page_pool) {
			index_mask = page_pool->get_page_size_mask();
			index_shift = page_pool->get_page_size_shift();
		}
	}

	PagedArray() = default;
	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;

	~PagedArray() {
		reset();
	}
};
