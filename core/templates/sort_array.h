#pragma once

// In-place introspective sort: median-of-three quicksort with a depth budget,
// heap sort for ranges that exhaust the budget, and one insertion pass at the
// end. Not stable.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

#include <utility>

// Order used by the plain sort() of the array containers. A type whose
// less-than is not the order its lists are sorted by specialises this.
template <typename T>
struct DefaultSortComparator {
	using type = Comparator<T>;
};

template <typename T, typename C = Comparator<T>, bool Validate = false>
class SortArray {
	enum {
		INTROSORT_THRESHOLD = 16
	};

public:
	// Kept by value and public so that callers can give it state before sorting.
	C compare;

	inline int64_t median_of_3_index(const T *p_ptr, int64_t p_a_index, int64_t p_b_index, int64_t p_c_index) {
		const T &a = p_ptr[p_a_index];
		const T &b = p_ptr[p_b_index];
		const T &c = p_ptr[p_c_index];
		if (compare(a, b)) {
			if (compare(b, c)) {
				return p_b_index;
			} else if (compare(a, c)) {
				return p_c_index;
			} else {
				return p_a_index;
			}
		} else if (compare(a, c)) {
			return p_a_index;
		} else if (compare(b, c)) {
			return p_c_index;
		} else {
			return p_b_index;
		}
	}

	inline int64_t bitlog(int64_t n) {
		int64_t k;
		for (k = 0; n != 1; n >>= 1) {
			++k;
		}
		return k;
	}

	// Heap steps. Positions are relative to p_first. They are public so that
	// callers can keep a priority queue in an array.

	// Sift up: moves p_value up from p_hole_idx while its parent comes before it.
	inline void push_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_top_index, T p_value, T *p_array) {
		int64_t parent = (p_hole_idx - 1) / 2;
		while (p_hole_idx > p_top_index && compare(p_array[p_first + parent], p_value)) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
			p_hole_idx = parent;
			parent = (p_hole_idx - 1) / 2;
		}
		p_array[p_first + p_hole_idx] = std::move(p_value);
	}

	// Sift down of p_value into p_hole_idx within a heap of p_len elements.
	inline void adjust_heap(int64_t p_first, int64_t p_hole_idx, int64_t p_len, T p_value, T *p_array) {
		const int64_t top_index = p_hole_idx;
		int64_t second_child = 2 * p_hole_idx + 2;
		while (second_child < p_len) {
			if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) {
				second_child--;
			}
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
			p_hole_idx = second_child;
			second_child = 2 * p_hole_idx + 2;
		}
		if (second_child == p_len) {
			p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
			p_hole_idx = second_child - 1;
		}
		push_heap(p_first, p_hole_idx, top_index, std::move(p_value), p_array);
	}

	// Moves the top of the heap [p_first, p_last) to p_last - 1 and restores the
	// heap on the elements in front of it.
	inline void pop_heap(int64_t p_first, int64_t p_last, T *p_array) {
		T value = std::move(p_array[p_last - 1]);
		p_array[p_last - 1] = std::move(p_array[p_first]);
		adjust_heap(p_first, 0, p_last - p_first - 1, std::move(value), p_array);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) {
		const int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		int64_t parent = (len - 2) / 2;
		while (true) {
			adjust_heap(p_first, parent, len, std::move(p_array[p_first + parent]), p_array);
			if (parent == 0) {
				return;
			}
			parent--;
		}
	}

	inline void sort_heap(int64_t p_first, int64_t p_last, T *p_array) {
		while (p_last - p_first > 1) {
			pop_heap(p_first, p_last, p_array);
			p_last--;
		}
	}

	inline void heap_sort(int64_t p_first, int64_t p_last, T *p_array) {
		make_heap(p_first, p_last, p_array);
		sort_heap(p_first, p_last, p_array);
	}

	// Partitions [p_first, p_last) around the element that starts at p_pivot
	// and returns the first index of the right part. The pivot is compared in
	// place; its position is tracked across exchanges. The scans are bounded by
	// the range in every form, so a comparator that is not a strict weak order
	// can spoil the order but never make the sorter leave the array; only the
	// validating form reports it.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;
		int64_t pivot_pos = p_pivot;

		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], p_array[pivot_pos])) {
				if (unlikely(p_first == unmodified_last - 1)) {
					if constexpr (Validate) {
						ERR_PRINT("bad comparison function; sorting will be broken");
					}
					break;
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(p_array[pivot_pos], p_array[p_last])) {
				if (unlikely(p_last == unmodified_first)) {
					if constexpr (Validate) {
						ERR_PRINT("bad comparison function; sorting will be broken");
					}
					return p_first;
				}
				p_last--;
			}

			if (!(p_first < p_last)) {
				return p_first;
			}

			if (pivot_pos == p_first) {
				pivot_pos = p_last;
			} else if (pivot_pos == p_last) {
				pivot_pos = p_first;
			}
			SWAP(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				heap_sort(p_first, p_last, p_array);
				return;
			}
			const int64_t pivot = median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1);
			const int64_t cut = partitioner(p_first, p_last, pivot, p_array);
			p_max_depth--;
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Inserts p_value into the sorted run ending just before p_last. The run is
	// expected to hold an element not after p_value; the scan still stops at
	// index 0 (reporting it in the validating form) so that a broken comparator
	// cannot make it read in front of the array.
	inline void unguarded_linear_insert(int64_t p_last, T p_value, T *p_array) {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			if (unlikely(next == 0)) {
				if constexpr (Validate) {
					ERR_PRINT("bad comparison function; sorting will be broken");
				}
				break;
			}
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) {
		T val = std::move(p_array[p_last]);
		if (compare(val, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(val);
		} else {
			unguarded_linear_insert(p_last, std::move(val), p_array);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void unguarded_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		for (int64_t i = p_first; i != p_last; i++) {
			unguarded_linear_insert(i, std::move(p_array[i]), p_array);
		}
	}

	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			unguarded_insertion_sort(p_first + INTROSORT_THRESHOLD, p_last, p_array);
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	inline void sort(T *p_array, int64_t p_len) {
		if (p_len <= 0) {
			return;
		}
		introsort(0, p_len, p_array, bitlog(p_len) * 2);
		final_insertion_sort(0, p_len, p_array);
	}
};
