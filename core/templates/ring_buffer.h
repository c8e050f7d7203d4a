#pragma once

// Fixed-size circular queue with one reader and one writer position. The size
// is a power of two so positions wrap with a mask; one slot always stays free
// so that equal positions mean "empty".

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

template <typename T>
class RingBuffer {
	LocalVector<T> slots;
	int read_index = 0;
	int write_index = 0;
	int position_mask = 0;

	// Largest power accepted: 2^30 elements still fits the signed positions.
	static constexpr int MAX_POWER = 30;

	_FORCE_INLINE_ int _size() const { return (int)slots.size(); }

	// Copies p_count elements starting at ring position p_pos into p_to, in at
	// most two spans (to the end of the storage, then from position 0).
	void _copy_out(T *p_to, int p_pos, int p_count) const {
		int done = 0;
		while (done < p_count) {
			const int span = MIN(p_count - done, _size() - p_pos);
			for (int i = 0; i < span; i++) {
				p_to[done + i] = slots[p_pos + i];
			}
			done += span;
			p_pos = (p_pos + span) & position_mask;
		}
	}

public:
	int space_left() const {
		const int size = _size();
		if (read_index > write_index) {
			return read_index - write_index - 1;
		}
		if (read_index == write_index) {
			return size - 1;
		}
		return read_index - write_index + size - 1;
	}

	_FORCE_INLINE_ int data_left() const {
		return _size() - space_left() - 1;
	}

	int write(const T *p_from, int p_count) {
		int to_write = MIN(p_count, space_left());
		if (to_write <= 0) {
			return 0;
		}
		ERR_FAIL_NULL_V(p_from, 0);

		int done = 0;
		int pos = write_index;
		while (done < to_write) {
			const int span = MIN(to_write - done, _size() - pos);
			for (int i = 0; i < span; i++) {
				slots[pos + i] = p_from[done + i];
			}
			done += span;
			pos = (pos + span) & position_mask;
		}
		write_index = pos;
		return to_write;
	}

	int read(T *p_to, int p_count, bool p_advance = true) {
		const int to_read = MIN(p_count, data_left());
		if (to_read <= 0) {
			return 0;
		}
		ERR_FAIL_NULL_V(p_to, 0);

		_copy_out(p_to, read_index, to_read);
		if (p_advance) {
			read_index = (read_index + to_read) & position_mask;
		}
		return to_read;
	}

	// Peek of p_count elements starting p_offset elements after the read position.
	int copy(T *p_to, int p_offset, int p_count) const {
		const int left = data_left();
		if (p_offset < 0 || p_count <= 0) {
			return 0;
		}
		if ((int64_t)p_offset + p_count > left) {
			p_count = left - p_offset;
			if (p_count <= 0) {
				return 0;
			}
		}
		ERR_FAIL_NULL_V(p_to, 0);

		const int to_read = MIN(p_count, left);
		_copy_out(p_to, (read_index + p_offset) & position_mask, to_read);
		return to_read;
	}

	// Skips up to p_count readable elements without copying them.
	int advance_read(int p_count) {
		const int to_skip = CLAMP(p_count, 0, data_left());
		read_index = (read_index + to_skip) & position_mask;
		return to_skip;
	}

	void resize(int p_power) {
		ERR_FAIL_COND_MSG(p_power < 0 || p_power > MAX_POWER, "Ring buffer power must be between 0 and 30.");

		const int old_size = _size();
		const int new_size = 1 << p_power;
		const int mask = new_size - 1;

		slots.resize((uint32_t)new_size);

		if (new_size > old_size && read_index > write_index) {
			// The data wraps: put the wrapped head behind the old end so it runs
			// contiguously from read_index.
			for (int i = 0; i < write_index; i++) {
				slots[(old_size + i) & mask] = slots[i];
			}
			write_index = (old_size + write_index) & mask;
		} else {
			read_index &= mask;
			write_index &= mask;
		}

		position_mask = mask;
	}

	_FORCE_INLINE_ int size() const { return _size(); }

	explicit RingBuffer(int p_power = 0) {
		resize(p_power);
		if (slots.size() == 0) {
			resize(0); // A refused power still leaves a usable (empty) ring.
		}
	}
};
