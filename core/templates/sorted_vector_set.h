#pragma once

// Small ordered set kept as one sorted copy-on-write Vector: binary-search
// lookups, index iteration in ascending order, insertion and removal shift the
// tail. Elements need only a less-than; two elements are equivalent when
// neither is less than the other.

#include "core/templates/vector.h"
#include "core/typedefs.h"

template <typename T>
class SortedVectorSet {
	Vector<T> elements;

	_FORCE_INLINE_ static bool _equivalent(const T &p_a, const T &p_b) {
		return !(p_a < p_b) && !(p_b < p_a);
	}

public:
	void insert(const T &p_value) {
		int64_t pos = 0;
		if (!elements.is_empty()) {
			pos = elements.bsearch(p_value, true);
			if (pos < elements.size() && _equivalent(elements[pos], p_value)) {
				return;
			}
		}
		// Storage failures are reported by the vector and leave the set unchanged.
		elements.insert(pos, p_value);
	}

	void erase(const T &p_value) {
		if (elements.is_empty()) {
			return;
		}
		const int64_t pos = elements.bsearch(p_value, true);
		if (pos < elements.size() && _equivalent(elements[pos], p_value)) {
			elements.remove_at(pos);
		}
	}

	int32_t find(const T &p_value) const {
		if (elements.is_empty()) {
			return -1;
		}
		const int64_t pos = elements.bsearch(p_value, true);
		if (pos < elements.size() && _equivalent(elements[pos], p_value)) {
			return (int32_t)pos;
		}
		return -1;
	}

	// Writing must not change the element's place in the order: the set is not
	// re-sorted.
	_FORCE_INLINE_ T &operator[](int64_t p_index) {
		return elements.edit[p_index];
	}

	_FORCE_INLINE_ const T &operator[](int64_t p_index) const {
		return elements.get(p_index);
	}

	_FORCE_INLINE_ int64_t size() const { return elements.size(); }
	_FORCE_INLINE_ bool is_empty() const { return elements.is_empty(); }
};
