#pragma once

// Set of keys on the same prime-sized Robin Hood table as HashMap, but with the keys
// in one dense array (insertion order, compacted on erasure) linked to the table
// slots through two index arrays: no allocation per key, iteration is an array walk.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/typedefs.h"

#include <new>
#include <utility>

template <typename TKey,
		typename Hasher = DefaultHasher,
		typename Comparator = DefaultComparator<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // Capacity 23.
	static constexpr float MAX_OCCUPANCY = 0.75;

private:
	TKey *keys = nullptr;
	uint32_t *slot_key_index = nullptr;
	uint32_t *key_slot_index = nullptr;
	uint32_t *hashes = nullptr;

	uint32_t capacity_index = 0;
	uint32_t num_elements = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) { return hash_table_key_hash<Hasher>(p_key); }

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
		return prime_table_probe_length(p_pos, p_hash, p_capacity, p_capacity_inv);
	}

	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (keys == nullptr || num_elements == 0) {
			return false;
		}

		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		const uint32_t hash = _hash(p_key);
		uint32_t pos = fast_remainder(hash, capacity_inv, capacity);
		uint32_t distance = 0;

		while (hashes[pos] != EMPTY_SLOT) {
			if (hashes[pos] == hash && Comparator::compare(keys[slot_key_index[pos]], p_key)) {
				r_pos = slot_key_index[pos];
				return true;
			}
			if (distance > _get_probe_length(pos, hashes[pos], capacity, capacity_inv)) {
				return false;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}
		return false;
	}

	uint32_t _place_with_hash(uint32_t p_hash, uint32_t p_index) {
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		uint32_t pos = fast_remainder(p_hash, capacity_inv, capacity);
		uint32_t distance = 0;
		uint32_t key_index = p_index;
		uint32_t hash = p_hash;

		while (hashes[pos] != EMPTY_SLOT) {
			const uint32_t existing_probe_len = _get_probe_length(pos, hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				key_slot_index[key_index] = pos;
				SWAP(hash, hashes[pos]);
				SWAP(key_index, slot_key_index[pos]);
				distance = existing_probe_len;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}

		hashes[pos] = hash;
		key_slot_index[key_index] = pos;
		slot_key_index[pos] = key_index;
		return pos;
	}

	// Allocates the four arrays at the capacity of p_index; false (nothing allocated)
	// when the engine allocator refuses.
	static bool _alloc_arrays(uint32_t p_index, TKey *&r_keys, uint32_t *&r_hashes, uint32_t *&r_key_to_hash, uint32_t *&r_hash_to_key) {
		const uint32_t capacity = PRIME_CAPACITIES[p_index];
		r_keys = (TKey *)Memory::alloc_static(sizeof(TKey) * capacity);
		r_hashes = (uint32_t *)Memory::alloc_static_cleared(sizeof(uint32_t) * capacity);
		r_key_to_hash = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * capacity);
		r_hash_to_key = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * capacity);
		if (unlikely(!r_keys || !r_hashes || !r_key_to_hash || !r_hash_to_key)) {
			void *arrays[4] = { r_keys, r_hashes, r_key_to_hash, r_hash_to_key };
			for (void *array : arrays) {
				if (array) {
					Memory::free_static(array);
				}
			}
			r_keys = nullptr;
			r_hashes = nullptr;
			r_key_to_hash = nullptr;
			r_hash_to_key = nullptr;
			return false;
		}
		return true;
	}

	// Moves to the next prime capacity, placing every key again from its stored hash.
	// False, set unchanged, when memory runs out.
	bool _resize_and_rehash(uint32_t p_new_capacity_index) {
		const uint32_t new_index = MAX(p_new_capacity_index, MIN_CAPACITY_INDEX);
		const uint32_t real_capacity = PRIME_CAPACITIES[new_index];

		uint32_t *new_hashes = (uint32_t *)Memory::alloc_static_cleared(sizeof(uint32_t) * real_capacity);
		uint32_t *new_key_slot_index = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * real_capacity);
		if (unlikely(!new_hashes || !new_key_slot_index)) {
			if (new_hashes) {
				Memory::free_static(new_hashes);
			}
			if (new_key_slot_index) {
				Memory::free_static(new_key_slot_index);
			}
			return false;
		}
		// Keys keep their positions: grown in place, relocated bitwise.
		TKey *new_keys = (TKey *)Memory::realloc_static(keys, sizeof(TKey) * real_capacity);
		if (unlikely(!new_keys)) {
			Memory::free_static(new_hashes);
			Memory::free_static(new_key_slot_index);
			return false;
		}
		keys = new_keys;
		uint32_t *new_slot_key_index = (uint32_t *)Memory::realloc_static(slot_key_index, sizeof(uint32_t) * real_capacity);
		if (unlikely(!new_slot_key_index)) {
			Memory::free_static(new_hashes);
			Memory::free_static(new_key_slot_index);
			return false;
		}
		slot_key_index = new_slot_key_index;

		uint32_t *old_hashes = hashes;
		uint32_t *old_key_slot_index = key_slot_index;

		capacity_index = new_index;
		hashes = new_hashes;
		key_slot_index = new_key_slot_index;

		for (uint32_t i = 0; i < num_elements; i++) {
			_place_with_hash(old_hashes[old_key_slot_index[i]], i);
		}

		Memory::free_static(old_hashes);
		Memory::free_static(old_key_slot_index);
		return true;
	}

	// Key position of p_key (new or existing); -1 when the insertion failed.
	int32_t _insert(const TKey &p_key) {
		if (unlikely(keys == nullptr)) {
			if (!_alloc_arrays(capacity_index, keys, hashes, key_slot_index, slot_key_index)) {
				return -1;
			}
		}

		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return (int32_t)pos;
		}

		if ((float)(num_elements + 1) > (float)PRIME_CAPACITIES[capacity_index] * MAX_OCCUPANCY) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			if (!_resize_and_rehash(capacity_index + 1)) {
				return -1;
			}
		}

		const uint32_t hash = _hash(p_key);
		new (&keys[num_elements]) TKey(p_key);
		_place_with_hash(hash, num_elements);
		num_elements++;
		return (int32_t)(num_elements - 1);
	}

	void _init_from(const HashSet &p_other) {
		capacity_index = p_other.capacity_index;
		num_elements = p_other.num_elements;

		if (p_other.num_elements == 0) {
			return;
		}

		if (!_alloc_arrays(capacity_index, keys, hashes, key_slot_index, slot_key_index)) {
			num_elements = 0; // Reported by the engine allocator: the copy stays empty.
			return;
		}

		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		for (uint32_t i = 0; i < num_elements; i++) {
			new (&keys[i]) TKey(p_other.keys[i]);
			key_slot_index[i] = p_other.key_slot_index[i];
		}
		for (uint32_t i = 0; i < capacity; i++) {
			hashes[i] = p_other.hashes[i];
			slot_key_index[i] = p_other.slot_key_index[i];
		}
	}

	void _free_arrays() {
		if (keys == nullptr) {
			return;
		}
		Memory::free_static(keys);
		Memory::free_static(hashes);
		Memory::free_static(key_slot_index);
		Memory::free_static(slot_key_index);
		keys = nullptr;
		hashes = nullptr;
		key_slot_index = nullptr;
		slot_key_index = nullptr;
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return PRIME_CAPACITIES[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	void clear() {
		if (keys == nullptr || num_elements == 0) {
			return;
		}
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		for (uint32_t i = 0; i < capacity; i++) {
			hashes[i] = EMPTY_SLOT;
		}
		for (uint32_t i = 0; i < num_elements; i++) {
			keys[i].~TKey();
		}
		num_elements = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}

		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		uint32_t key_pos = pos;
		pos = key_slot_index[pos];

		uint32_t next_pos = fast_remainder(pos + 1, capacity_inv, capacity);
		while (hashes[next_pos] != EMPTY_SLOT && _get_probe_length(next_pos, hashes[next_pos], capacity, capacity_inv) != 0) {
			const uint32_t kpos = slot_key_index[pos];
			const uint32_t kpos_next = slot_key_index[next_pos];
			SWAP(key_slot_index[kpos], key_slot_index[kpos_next]);
			SWAP(hashes[next_pos], hashes[pos]);
			SWAP(slot_key_index[next_pos], slot_key_index[pos]);

			pos = next_pos;
			next_pos++;
			if (next_pos == capacity) {
				next_pos = 0;
			}
		}

		hashes[pos] = EMPTY_SLOT;
		keys[key_pos].~TKey();
		num_elements--;
		if (key_pos < num_elements) {
			// Fill the hole with the last key so the array stays dense.
			new (&keys[key_pos]) TKey(std::move(keys[num_elements]));
			keys[num_elements].~TKey();
			key_slot_index[key_pos] = key_slot_index[num_elements];
			slot_key_index[key_slot_index[num_elements]] = key_pos;
		}

		return true;
	}

	/** Iterator API **/

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			if (index >= (int32_t)num_keys) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			if (index < 0) {
				index = -1;
				keys = nullptr;
				num_keys = 0;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return keys == b.keys && index == b.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return keys != b.keys || index != b.index; }

		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr; }

		_FORCE_INLINE_ Iterator(const TKey *p_keys, uint32_t p_num_keys, int32_t p_index = -1) {
			keys = p_keys;
			num_keys = p_num_keys;
			index = p_index;
		}
		_FORCE_INLINE_ Iterator() {}

		// Key position designated; -1 for the end and for a failed insertion.
		_FORCE_INLINE_ int32_t get_index() const { return index; }

	private:
		const TKey *keys = nullptr;
		uint32_t num_keys = 0;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const {
		return num_elements ? Iterator(keys, num_elements, 0) : Iterator();
	}
	_FORCE_INLINE_ Iterator end() const {
		return Iterator();
	}
	_FORCE_INLINE_ Iterator last() const {
		if (num_elements == 0) {
			return Iterator();
		}
		return Iterator(keys, num_elements, (int32_t)num_elements - 1);
	}

	_FORCE_INLINE_ Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return end();
		}
		return Iterator(keys, num_elements, (int32_t)pos);
	}

	_FORCE_INLINE_ void remove(const Iterator &p_iter) {
		if (p_iter) {
			erase(*p_iter);
		}
	}

	/** Insertion **/

	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		if (pos < 0) {
			return Iterator(nullptr, 0, -1);
		}
		return Iterator(keys, num_elements, pos);
	}

	/** Constructors **/

	HashSet(const HashSet &p_other) {
		_init_from(p_other);
	}

	void operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return;
		}

		clear();
		_free_arrays();

		_init_from(p_other);
	}

	HashSet() :
			capacity_index(MIN_CAPACITY_INDEX) {}

	~HashSet() {
		clear();
		_free_arrays();
	}
};
