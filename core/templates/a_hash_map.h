#pragma once

// Array-backed hash map: all key/value records live in one dense array in entry
// order, indexed by a power-of-two table of 64-bit metadata entries {hash, entry
// index} in Robin Hood order. Entries can be addressed by position; references into
// the map are only valid until the next insertion or erasure (records move).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <new>
#include <utility>

// One 64-bit metadata entry: the stored hash in the low half, the entry index in the
// high half. Hash 0 marks an empty entry; empty entries are all-zero.
struct HashMapData {
	uint32_t hash = 0;
	uint32_t element_idx = 0;
};

static_assert(sizeof(HashMapData) == 8);

template <typename TKey, typename TValue,
		typename Hasher = DefaultHasher,
		typename Comparator = DefaultComparator<TKey>>
class AHashMap {
public:
	// Must be a power of two.
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = 0;
	static constexpr uint32_t MIN_CAPACITY = 4;
	// The largest power-of-two capacity whose mask and doubling still fit 32 bits.
	static constexpr uint32_t MAX_CAPACITY = 0x80000000U;

private:
	typedef KeyValue<TKey, TValue> MapKeyValue;
	MapKeyValue *elements = nullptr;
	HashMapData *map_data = nullptr;

	// Capacity minus one: the capacity is a power of two, so this is the index mask.
	uint32_t capacity = 0;
	uint32_t num_elements = 0;

	// How many entries fit before growing: 3/4 of the capacity, minus one.
	_FORCE_INLINE_ static uint32_t _get_resize_count(uint32_t p_capacity) {
		return p_capacity ^ ((p_capacity + 1) >> 2);
	}

	static_assert(EMPTY_HASH == EMPTY_SLOT);
	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) { return hash_table_key_hash<Hasher>(p_key); }

	// Smallest power of two at or above max(n, MIN_CAPACITY), minus one; 0 when it would not fit.
	_FORCE_INLINE_ static uint32_t _capacity_mask_for(uint32_t p_n) {
		const uint32_t n = MAX(p_n, MIN_CAPACITY);
		if (n > MAX_CAPACITY) {
			return 0;
		}
		return next_power_of_2(n) - 1;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_meta_idx, uint32_t p_hash, uint32_t p_capacity) {
		return (p_meta_idx - (p_hash & p_capacity)) & p_capacity;
	}

	bool _lookup_pos(const TKey &p_key, uint32_t &r_element_pos, uint32_t &r_meta_pos) const {
		if (elements == nullptr) {
			return false;
		}
		return _lookup_pos_with_hash(p_key, r_element_pos, r_meta_pos, _hash(p_key));
	}

	bool _lookup_pos_with_hash(const TKey &p_key, uint32_t &r_element_pos, uint32_t &r_meta_pos, uint32_t p_hash) const {
		uint32_t meta_idx = p_hash & capacity;
		HashMapData data = map_data[meta_idx];
		if (data.hash == p_hash && Comparator::compare(elements[data.element_idx].key, p_key)) {
			r_element_pos = data.element_idx;
			r_meta_pos = meta_idx;
			return true;
		}
		if (data.hash == EMPTY_HASH) {
			return false;
		}

		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & capacity;
		while (true) {
			data = map_data[meta_idx];
			if (data.hash == p_hash) {
				if (Comparator::compare(elements[data.element_idx].key, p_key)) {
					r_element_pos = data.element_idx;
					r_meta_pos = meta_idx;
					return true;
				}
			}
			if (data.hash == EMPTY_HASH) {
				return false;
			}
			if (distance > _get_probe_length(meta_idx, data.hash, capacity)) {
				return false;
			}
			meta_idx = (meta_idx + 1) & capacity;
			distance++;
		}
	}

	uint32_t _insert_metadata(uint32_t p_hash, uint32_t p_element_idx) {
		uint32_t meta_idx = p_hash & capacity;

		if (map_data[meta_idx].hash == EMPTY_HASH) {
			map_data[meta_idx].hash = p_hash;
			map_data[meta_idx].element_idx = p_element_idx;
			return meta_idx;
		}

		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & capacity;
		HashMapData value;
		value.hash = p_hash;
		value.element_idx = p_element_idx;

		while (true) {
			if (map_data[meta_idx].hash == EMPTY_HASH) {
				map_data[meta_idx] = value;
				return meta_idx;
			}

			const uint32_t existing_probe_len = _get_probe_length(meta_idx, map_data[meta_idx].hash, capacity);
			if (existing_probe_len < distance) {
				SWAP(value, map_data[meta_idx]);
				distance = existing_probe_len;
			}

			meta_idx = (meta_idx + 1) & capacity;
			distance++;
		}
	}

	// Grows to the smallest power of two at or above p_new_capacity; keys are not
	// rehashed. False, map unchanged, when memory runs out.
	bool _resize_and_rehash(uint32_t p_new_capacity) {
		const uint32_t new_mask = _capacity_mask_for(p_new_capacity);
		ERR_FAIL_COND_V_MSG(new_mask == 0, false, "AHashMap maximum capacity reached.");

		HashMapData *new_map_data = (HashMapData *)Memory::alloc_static_cleared(sizeof(HashMapData) * ((size_t)new_mask + 1));
		if (unlikely(new_map_data == nullptr)) {
			return false;
		}
		MapKeyValue *new_elements = (MapKeyValue *)Memory::realloc_static(elements, sizeof(MapKeyValue) * ((size_t)_get_resize_count(new_mask) + 1));
		if (unlikely(new_elements == nullptr)) {
			Memory::free_static(new_map_data);
			return false;
		}

		const uint32_t old_capacity = capacity;
		HashMapData *old_map_data = map_data;

		capacity = new_mask;
		elements = new_elements;
		map_data = new_map_data;

		if (num_elements != 0) {
			for (uint32_t i = 0; i < old_capacity + 1; i++) {
				if (old_map_data[i].hash == EMPTY_HASH) {
					continue;
				}
				_insert_metadata(old_map_data[i].hash, old_map_data[i].element_idx);
			}
		}

		Memory::free_static(old_map_data);
		return true;
	}

	// Allocates both arrays at the current capacity.
	bool _allocate() {
		map_data = (HashMapData *)Memory::alloc_static_cleared(sizeof(HashMapData) * ((size_t)capacity + 1));
		if (unlikely(map_data == nullptr)) {
			return false;
		}
		elements = (MapKeyValue *)Memory::alloc_static(sizeof(MapKeyValue) * ((size_t)_get_resize_count(capacity) + 1));
		if (unlikely(elements == nullptr)) {
			Memory::free_static(map_data);
			map_data = nullptr;
			return false;
		}
		return true;
	}

	static constexpr uint32_t INSERT_FAILED = UINT32_MAX;

	// Appends without looking the key up. INSERT_FAILED (map unchanged) when the
	// arrays cannot be allocated or grown; the failure has been reported.
	uint32_t _insert_element(const TKey &p_key, const TValue &p_value, uint32_t p_hash) {
		if (unlikely(elements == nullptr)) {
			if (!_allocate()) {
				return INSERT_FAILED;
			}
		}

		if (unlikely(num_elements > _get_resize_count(capacity))) {
			ERR_FAIL_COND_V_MSG(capacity + 1 >= MAX_CAPACITY, INSERT_FAILED, "AHashMap maximum capacity reached, aborting insertion.");
			if (!_resize_and_rehash((capacity + 1) * 2)) {
				return INSERT_FAILED;
			}
		}

		new (&elements[num_elements]) MapKeyValue(p_key, p_value);

		_insert_metadata(p_hash, num_elements);
		num_elements++;
		return num_elements - 1;
	}

	// Removes the metadata entry at p_meta_idx by shifting the following displaced entries back.
	void _remove_metadata(uint32_t p_meta_idx) {
		uint32_t meta_idx = p_meta_idx;
		uint32_t next_meta_idx = (meta_idx + 1) & capacity;
		while (map_data[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, map_data[next_meta_idx].hash, capacity) != 0) {
			SWAP(map_data[next_meta_idx], map_data[meta_idx]);
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & capacity;
		}
		map_data[meta_idx] = HashMapData();
	}

	void _copy_from(const AHashMap &p_other) {
		capacity = p_other.capacity;
		num_elements = p_other.num_elements;

		if (p_other.num_elements == 0) {
			return;
		}

		map_data = (HashMapData *)Memory::alloc_static(sizeof(HashMapData) * ((size_t)capacity + 1));
		elements = (MapKeyValue *)Memory::alloc_static(sizeof(MapKeyValue) * ((size_t)_get_resize_count(capacity) + 1));
		if (unlikely(map_data == nullptr || elements == nullptr)) {
			// Reported by the engine allocator: the copy stays empty.
			if (map_data) {
				Memory::free_static(map_data);
			}
			if (elements) {
				Memory::free_static(elements);
			}
			map_data = nullptr;
			elements = nullptr;
			num_elements = 0;
			return;
		}

		for (uint32_t i = 0; i < num_elements; i++) {
			new (&elements[i]) MapKeyValue(p_other.elements[i]);
		}
		for (uint32_t i = 0; i < capacity + 1; i++) {
			map_data[i] = p_other.map_data[i];
		}
	}

	template <typename H, typename C, typename A>
	void _append_hash_map(const HashMap<TKey, TValue, H, C, A> &p_other) {
		for (const KeyValue<TKey, TValue> &E : p_other) {
			if (_insert_element(E.key, E.value, _hash(E.key)) == INSERT_FAILED) {
				return;
			}
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return capacity + 1; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	void clear() {
		if (elements == nullptr || num_elements == 0) {
			return;
		}

		memset((void *)map_data, 0, ((size_t)capacity + 1) * sizeof(HashMapData));
		if constexpr (!(std::is_trivially_destructible_v<TKey> && std::is_trivially_destructible_v<TValue>)) {
			for (uint32_t i = 0; i < num_elements; i++) {
				elements[i].key.~TKey();
				elements[i].value.~TValue();
			}
		}

		num_elements = 0;
	}

	TValue &get(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_pos(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return elements[element_idx].value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_pos(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return elements[element_idx].value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_pos(p_key, element_idx, meta_idx)) {
			return &elements[element_idx].value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_pos(p_key, element_idx, meta_idx)) {
			return &elements[element_idx].value;
		}
		return nullptr;
	}

	bool has(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_pos(p_key, element_idx, meta_idx);
	}

	bool erase(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t element_pos = 0;
		if (!_lookup_pos(p_key, element_pos, meta_idx)) {
			return false;
		}

		_remove_metadata(meta_idx);

		elements[element_pos].key.~TKey();
		elements[element_pos].value.~TValue();
		num_elements--;

		if (element_pos < num_elements) {
			// The last record fills the hole; its metadata entry still names the old position.
			memcpy((void *)&elements[element_pos], (const void *)&elements[num_elements], sizeof(MapKeyValue));
			uint32_t moved_element_pos = 0;
			uint32_t moved_meta_idx = 0;
			_lookup_pos(elements[element_pos].key, moved_element_pos, moved_meta_idx);
			map_data[moved_meta_idx].element_idx = element_pos;
		}

		return true;
	}

	// Changes the key of an entry in place: its position and value are kept.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		uint32_t pos = 0;
		uint32_t element_pos = 0;
		ERR_FAIL_COND_V(_lookup_pos(p_new_key, element_pos, pos), false);
		ERR_FAIL_COND_V(!_lookup_pos(p_old_key, element_pos, pos), false);
		MapKeyValue &element = elements[element_pos];
		const_cast<TKey &>(element.key) = p_new_key;

		_remove_metadata(pos);

		_insert_metadata(_hash(p_new_key), element_pos);

		return true;
	}

	// Reserves room for at least p_new_capacity slots; never shrinks.
	void reserve(uint32_t p_new_capacity) {
		if (elements == nullptr) {
			const uint32_t new_mask = _capacity_mask_for(p_new_capacity);
			ERR_FAIL_COND_MSG(new_mask == 0, "AHashMap maximum capacity reached.");
			capacity = new_mask;
			return;
		}
		if (p_new_capacity > capacity + 1) {
			_resize_and_rehash(p_new_capacity);
		} else if (p_new_capacity < num_elements && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	/** Iterator API **/

	struct ConstIterator {
		_FORCE_INLINE_ const MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ const MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			pair++;
			return *this;
		}

		_FORCE_INLINE_ ConstIterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const ConstIterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &b) const { return pair != b.pair; }

		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		_FORCE_INLINE_ ConstIterator(MapKeyValue *p_key, MapKeyValue *p_begin, MapKeyValue *p_end) {
			pair = p_key;
			begin = p_begin;
			end = p_end;
		}
		_FORCE_INLINE_ ConstIterator() {}

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ MapKeyValue &operator*() const { return *pair; }
		_FORCE_INLINE_ MapKeyValue *operator->() const { return pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			pair++;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			pair--;
			if (pair < begin) {
				pair = end;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &b) const { return pair == b.pair; }
		_FORCE_INLINE_ bool operator!=(const Iterator &b) const { return pair != b.pair; }

		_FORCE_INLINE_ explicit operator bool() const { return pair != end; }

		_FORCE_INLINE_ Iterator(MapKeyValue *p_key, MapKeyValue *p_begin, MapKeyValue *p_end) {
			pair = p_key;
			begin = p_begin;
			end = p_end;
		}
		_FORCE_INLINE_ Iterator() {}

		operator ConstIterator() const { return ConstIterator(pair, begin, end); }

	private:
		MapKeyValue *pair = nullptr;
		MapKeyValue *begin = nullptr;
		MapKeyValue *end = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(elements, elements, elements + num_elements); }
	_FORCE_INLINE_ Iterator end() { return Iterator(elements + num_elements, elements, elements + num_elements); }
	_FORCE_INLINE_ Iterator last() {
		if (unlikely(num_elements == 0)) {
			return Iterator(nullptr, nullptr, nullptr);
		}
		return Iterator(elements + num_elements - 1, elements, elements + num_elements);
	}

	Iterator find(const TKey &p_key) {
		uint32_t meta_idx = 0;
		uint32_t element_pos = 0;
		if (!_lookup_pos(p_key, element_pos, meta_idx)) {
			return end();
		}
		return Iterator(elements + element_pos, elements, elements + num_elements);
	}

	void remove(const Iterator &p_iter) {
		if (p_iter) {
			erase(p_iter->key);
		}
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(elements, elements, elements + num_elements); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(elements + num_elements, elements, elements + num_elements); }
	_FORCE_INLINE_ ConstIterator last() const {
		if (unlikely(num_elements == 0)) {
			return ConstIterator(nullptr, nullptr, nullptr);
		}
		return ConstIterator(elements + num_elements - 1, elements, elements + num_elements);
	}

	ConstIterator find(const TKey &p_key) const {
		uint32_t meta_idx = 0;
		uint32_t element_pos = 0;
		if (!_lookup_pos(p_key, element_pos, meta_idx)) {
			return end();
		}
		return ConstIterator(elements + element_pos, elements, elements + num_elements);
	}

	/* Indexing */

	const TValue &operator[](const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const bool exists = _lookup_pos(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return elements[element_idx].value;
	}

	TValue &operator[](const TKey &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (elements != nullptr && _lookup_pos_with_hash(p_key, element_idx, meta_idx, hash)) {
			return elements[element_idx].value;
		}
		element_idx = _insert_element(p_key, TValue(), hash);
		// The failed insertion was reported; there is no entry to hand out.
		CRASH_COND_MSG(element_idx == INSERT_FAILED, "AHashMap insertion failed.");
		return elements[element_idx].value;
	}

	/* Insertion */

	// Inserts or, when the key exists, overwrites its value.
	Iterator insert(const TKey &p_key, const TValue &p_value) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		const uint32_t hash = _hash(p_key);
		if (elements != nullptr && _lookup_pos_with_hash(p_key, element_idx, meta_idx, hash)) {
			elements[element_idx].value = p_value;
		} else {
			element_idx = _insert_element(p_key, p_value, hash);
			if (element_idx == INSERT_FAILED) {
				return end();
			}
		}
		return Iterator(elements + element_idx, elements, elements + num_elements);
	}

	// Inserts a key the caller knows to be absent, without looking it up.
	Iterator insert_new(const TKey &p_key, const TValue &p_value) {
		DEV_ASSERT(!has(p_key));
		const uint32_t element_idx = _insert_element(p_key, p_value, _hash(p_key));
		if (element_idx == INSERT_FAILED) {
			return end();
		}
		return Iterator(elements + element_idx, elements, elements + num_elements);
	}

	/* Array methods. */

	// Unsafe: the index must be below size().
	const MapKeyValue &get_by_index(uint32_t p_index) const {
		CRASH_BAD_UNSIGNED_INDEX(p_index, num_elements);
		return elements[p_index];
	}

	MapKeyValue &get_by_index(uint32_t p_index) {
		CRASH_BAD_UNSIGNED_INDEX(p_index, num_elements);
		return elements[p_index];
	}

	bool erase_by_index(uint32_t p_index) {
		if (p_index >= size()) {
			return false;
		}
		return erase(elements[p_index].key);
	}

	int32_t get_index(const TKey &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_pos(p_key, element_idx, meta_idx)) {
			return (int32_t)element_idx;
		}
		return -1;
	}

	/* Constructors */

	AHashMap(const AHashMap &p_other) {
		_copy_from(p_other);
	}

	template <typename H, typename C, typename A>
	AHashMap(const HashMap<TKey, TValue, H, C, A> &p_other) {
		capacity = _capacity_mask_for(MAX(p_other.size(), MIN_CAPACITY));
		_append_hash_map(p_other);
	}

	void operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return;
		}

		reset();

		_copy_from(p_other);
	}

	template <typename H, typename C, typename A>
	void operator=(const HashMap<TKey, TValue, H, C, A> &p_other) {
		reset();
		reserve(p_other.size());
		_append_hash_map(p_other);
	}

	AHashMap(uint32_t p_initial_capacity) {
		capacity = _capacity_mask_for(p_initial_capacity);
		if (capacity == 0) {
			ERR_PRINT("AHashMap maximum capacity reached.");
			capacity = INITIAL_CAPACITY - 1;
		}
	}

	AHashMap(std::initializer_list<KeyValue<TKey, TValue>> p_init) {
		capacity = _capacity_mask_for((uint32_t)p_init.size());
		if (capacity == 0) {
			capacity = INITIAL_CAPACITY - 1;
		}
		for (const KeyValue<TKey, TValue> &E : p_init) {
			insert(E.key, E.value);
		}
	}

	AHashMap() :
			capacity(INITIAL_CAPACITY - 1) {
	}

	void reset() {
		if (elements != nullptr) {
			if constexpr (!(std::is_trivially_destructible_v<TKey> && std::is_trivially_destructible_v<TValue>)) {
				for (uint32_t i = 0; i < num_elements; i++) {
					elements[i].key.~TKey();
					elements[i].value.~TValue();
				}
			}
			Memory::free_static(elements);
			Memory::free_static(map_data);
			elements = nullptr;
			map_data = nullptr;
		}
		capacity = INITIAL_CAPACITY - 1;
		num_elements = 0;
	}

	~AHashMap() {
		reset();
	}
};
