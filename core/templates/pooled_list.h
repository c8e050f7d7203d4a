#pragma once

// Records addressed by small integer ids that stay stable for the record's
// life: freed ids are reused (last freed first) before the array grows, so
// the storage may move without invalidating anyone's references.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

template <typename T>
class PooledList {
	LocalVector<T> list;
	LocalVector<uint32_t> free_ids;
	uint32_t _used_size = 0;

public:
	// Ids ever handed out, free ones included.
	uint32_t size() const { return list.size(); }
	uint32_t used_size() const { return _used_size; }

	const T &operator[](uint32_t p_index) const {
		return list[p_index];
	}
	T &operator[](uint32_t p_index) {
		return list[p_index];
	}

	// A reused id returns its record as it was left: callers overwrite every
	// field they use.
	T *acquire(uint32_t &r_id) {
		_used_size++;

		if (free_ids.size()) {
			const uint32_t new_size = free_ids.size() - 1;
			r_id = free_ids[new_size];
			free_ids.resize(new_size);
			return &list[r_id];
		}

		r_id = list.size();
		list.resize(r_id + 1);
		return &list[r_id];
	}

	void free(uint32_t p_id) {
		ERR_FAIL_UNSIGNED_INDEX(p_id, list.size());
		free_ids.push_back(p_id);
		ERR_FAIL_COND_MSG(!_used_size, "_used_size has become out of sync, have you double freed an item?");
		_used_size--;
	}
};
