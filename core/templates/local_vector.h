#pragma once

// Growable array owned by one user: never shared, copies copy the elements,
// and it keeps an explicit capacity so that clearing keeps the memory.
// The slots grow with realloc, so elements must stay valid when their bytes
// are moved (no pointers into themselves).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/sort_array.h"
#include "core/typedefs.h"

#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

// Defined with the print functions; declared here so that this header stays
// free of the text types.
bool is_print_verbose_enabled();

// Tight reserves exactly what is asked instead of growing by half.
template <typename T, bool Tight = false>
class LocalVector {
	uint32_t count = 0;
	uint32_t capacity = 0;
	T *data = nullptr;

	_FORCE_INLINE_ bool _is_inside(const T *p_value) const {
		if (!data) {
			return false;
		}
		std::less<const T *> less;
		return !less(p_value, data) && less(p_value, data + count);
	}

public:
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }
	_FORCE_INLINE_ uint32_t size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity; }

	void reserve(uint32_t p_size) {
		if (p_size > capacity) {
			if constexpr (Tight) {
				capacity = p_size;
			} else {
				const uint32_t grown = MAX(2u, capacity + ((capacity + 1) >> 1));
				capacity = MAX(p_size, grown);
			}
			data = (T *)Memory::realloc_static(data, (size_t)capacity * sizeof(T), false);
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count && is_print_verbose_enabled()) {
			// Only a hint for developers; the request is ignored either way.
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	void resize(uint32_t p_size) {
		if (p_size < count) {
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (uint32_t i = p_size; i < count; i++) {
					data[i].~T();
				}
			}
			count = p_size;
		} else if (p_size > count) {
			reserve(p_size);
			if constexpr (!std::is_trivially_default_constructible_v<T>) {
				for (uint32_t i = count; i < p_size; i++) {
					new (&data[i]) T();
				}
			} else {
				// Plain types start zeroed so that no slot is ever read unset.
				memset((void *)(data + count), 0, (size_t)(p_size - count) * sizeof(T));
			}
			count = p_size;
		}
	}

	_FORCE_INLINE_ void push_back(const T &p_elem) {
		if (unlikely(count == capacity)) {
			if (_is_inside(&p_elem)) {
				// Growing moves the slots the value lives in.
				const T copy = p_elem;
				reserve(count + 1);
				new (&data[count]) T(copy);
				count++;
				return;
			}
			reserve(count + 1);
		}
		new (&data[count]) T(p_elem);
		count++;
	}

	_FORCE_INLINE_ void push_back(T &&p_elem) {
		if (unlikely(count == capacity)) {
			if (_is_inside(&p_elem)) {
				T moved = std::move(p_elem);
				reserve(count + 1);
				new (&data[count]) T(std::move(moved));
				count++;
				return;
			}
			reserve(count + 1);
		}
		new (&data[count]) T(std::move(p_elem));
		count++;
	}

	void insert(uint32_t p_pos, const T &p_val) {
		ERR_FAIL_UNSIGNED_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(p_val);
			return;
		}
		if (_is_inside(&p_val)) {
			// Growing and shifting would move the value before it is copied.
			const T copy = p_val;
			insert(p_pos, copy);
			return;
		}
		resize(count + 1);
		for (uint32_t i = count - 1; i > p_pos; i--) {
			data[i] = std::move(data[i - 1]);
		}
		data[p_pos] = p_val;
	}

	void remove_at(uint32_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		for (uint32_t i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	// Constant time; the last element fills the gap, so order is not kept.
	void remove_at_unordered(uint32_t p_index) {
		ERR_FAIL_UNSIGNED_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = std::move(data[count]);
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			data[count].~T();
		}
	}

	int64_t find(const T &p_val, int64_t p_from = 0) const {
		if (p_from < 0) {
			p_from = (int64_t)count + p_from;
		}
		if (p_from < 0 || p_from >= (int64_t)count) {
			return -1;
		}
		for (int64_t i = p_from; i < (int64_t)count; i++) {
			if (data[i] == p_val) {
				return i;
			}
		}
		return -1;
	}

	bool has(const T &p_val) const { return find(p_val) != -1; }

	void erase(const T &p_val) {
		const int64_t idx = find(p_val);
		if (idx >= 0) {
			remove_at((uint32_t)idx);
		}
	}

	_FORCE_INLINE_ void clear() { resize(0); }

	_FORCE_INLINE_ void reset() {
		clear();
		if (data) {
			Memory::free_static(data, false);
			data = nullptr;
			capacity = 0;
		}
	}

	void sort() { sort_custom<typename DefaultSortComparator<T>::type>(); }

	// The comparator is built from p_args; compare(a, b) is true when a comes first.
	template <typename C, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		if (count == 0) {
			return;
		}
		SortArray<T, C, Validate> sorter{ C(std::forward<Args>(p_args)...) };
		sorter.sort(data, count);
	}

	_FORCE_INLINE_ T &operator[](uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}
	_FORCE_INLINE_ const T &operator[](uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, count);
		return data[p_index];
	}

	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	bool operator==(const LocalVector &p_other) const {
		if (count != p_other.count) {
			return false;
		}
		for (uint32_t i = 0; i < count; i++) {
			if (!(data[i] == p_other.data[i])) {
				return false;
			}
		}
		return true;
	}
	bool operator!=(const LocalVector &p_other) const { return !(*this == p_other); }

	void operator=(const LocalVector &p_from) {
		if (this == &p_from) {
			return;
		}
		resize(p_from.count);
		for (uint32_t i = 0; i < p_from.count; i++) {
			data[i] = p_from.data[i];
		}
	}

	void operator=(LocalVector &&p_from) {
		if (this == &p_from) {
			return;
		}
		reset();
		data = p_from.data;
		count = p_from.count;
		capacity = p_from.capacity;
		p_from.data = nullptr;
		p_from.count = 0;
		p_from.capacity = 0;
	}

	_FORCE_INLINE_ LocalVector() {}
	LocalVector(std::initializer_list<T> p_init) {
		reserve((uint32_t)p_init.size());
		for (const T &element : p_init) {
			push_back(element);
		}
	}
	LocalVector(const LocalVector &p_from) {
		resize(p_from.count);
		for (uint32_t i = 0; i < p_from.count; i++) {
			data[i] = p_from.data[i];
		}
	}
	LocalVector(LocalVector &&p_from) {
		data = p_from.data;
		count = p_from.count;
		capacity = p_from.capacity;
		p_from.data = nullptr;
		p_from.count = 0;
		p_from.capacity = 0;
	}
	_FORCE_INLINE_ ~LocalVector() { reset(); }
};

template <typename T>
using TightLocalVector = LocalVector<T, true>;
