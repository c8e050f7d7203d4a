#pragma once

// Elements of one paged array grouped by a small bin number, so that each bin
// is one contiguous index range. The highest bin sits at the front and bin 0
// at the end; moving an element costs one exchange per bin boundary crossed.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"
#include "core/typedefs.h"

template <typename T>
class BinSortedArray {
	PagedArray<T> array;
	// Entry b is the index of the last element of bin b.
	LocalVector<uint64_t> bin_ends;

	_FORCE_INLINE_ void _swap(uint64_t p_a, uint64_t p_b) {
		SWAP(array[p_a], array[p_b]);
		update_index(array[p_a], p_a);
		update_index(array[p_b], p_b);
	}

public:
	// Told every time an element lands on a new index.
	virtual void update_index(T &p_element, uint64_t p_new_index) {
		(void)p_element;
		(void)p_new_index;
	}

	uint64_t move(uint64_t p_idx, uint64_t p_bin) {
		ERR_FAIL_UNSIGNED_INDEX_V(p_idx, array.size(), ~0ULL);

		uint64_t current_bin = bin_ends.size() - 1;
		while (p_idx > bin_ends[current_bin]) {
			current_bin--;
		}

		if (p_bin == current_bin) {
			return p_idx;
		}

		uint64_t current_idx = p_idx;
		if (p_bin > current_bin) {
			while (p_bin > current_bin) {
				uint64_t swap_idx = 0;

				if (current_bin == bin_ends.size() - 1) {
					bin_ends.push_back(0);
				} else {
					bin_ends[current_bin + 1]++;
					swap_idx = bin_ends[current_bin + 1];
				}

				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
					current_idx = swap_idx;
				}

				current_bin++;
			}
		} else {
			while (p_bin < current_bin) {
				const uint64_t swap_idx = bin_ends[current_bin];

				if (current_idx != swap_idx) {
					_swap(current_idx, swap_idx);
				}

				if (current_bin == bin_ends.size() - 1 && bin_ends[current_bin] == 0) {
					bin_ends.resize(bin_ends.size() - 1);
				} else {
					bin_ends[current_bin]--;
				}

				current_idx = swap_idx;
				current_bin--;
			}
		}

		return current_idx;
	}

	uint64_t insert(T &p_element, uint64_t p_bin) {
		const uint64_t old_size = array.size();
		array.push_back(p_element);
		// Without a page pool nothing was appended (already reported).
		ERR_FAIL_COND_V(array.size() == old_size, ~0ULL);
		uint64_t new_idx = old_size;
		update_index(p_element, new_idx);
		bin_ends[0] = new_idx;
		if (p_bin != 0) {
			new_idx = move(new_idx, p_bin);
		}
		return new_idx;
	}

	void remove_at(uint64_t p_idx) {
		ERR_FAIL_UNSIGNED_INDEX(p_idx, array.size());
		const uint64_t new_idx = move(p_idx, 0);
		const uint64_t swap_idx = array.size() - 1;

		if (new_idx != swap_idx) {
			_swap(new_idx, swap_idx);
		}

		if (bin_ends[0] > 0) {
			bin_ends[0]--;
		}

		array.pop_back();
	}

	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		array.set_page_pool(p_page_pool);
	}

	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		return array[p_index];
	}

	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		return array[p_index];
	}

	int get_bin_count() const {
		if (array.size() == 0) {
			return 0;
		}
		return (int)bin_ends.size();
	}

	int get_bin_start(int p_bin) const {
		ERR_FAIL_COND_V(p_bin < 0, ~0U);
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), ~0U);
		if ((unsigned int)p_bin == bin_ends.size() - 1) {
			return 0;
		}
		return (int)(bin_ends[p_bin + 1] + 1);
	}

	int get_bin_size(int p_bin) const {
		ERR_FAIL_COND_V(p_bin < 0, 0);
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), 0);
		if ((unsigned int)p_bin == bin_ends.size() - 1) {
			return (int)(bin_ends[p_bin] + 1);
		}
		return (int)(bin_ends[p_bin] - bin_ends[p_bin + 1]);
	}

	_FORCE_INLINE_ uint64_t size() const { return array.size(); }

	// Read access to the bin ends, for checks of the layout.
	_FORCE_INLINE_ const LocalVector<uint64_t> &get_bin_ends() const { return bin_ends; }

	void reset() {
		array.reset();
		bin_ends.clear();
		bin_ends.push_back(0);
	}

	BinSortedArray() {
		bin_ends.push_back(0);
	}

	virtual ~BinSortedArray() {
		reset();
	}
};
