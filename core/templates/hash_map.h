#pragma once

// General associative container: an open-addressing table with Robin Hood probing
// over a prime number of slots (stored 32-bit hash + element pointer per slot), plus
// a doubly linked list of elements (pooled per map by the default allocator).
// Lookups compare keys only where the stored hash matches; iteration follows
// insertion order; element addresses stay valid while the table grows or is
// rehashed, until erased.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"
#include "core/typedefs.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <typename TKey, typename TValue>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<TKey, TValue> pair;
	HashMapElement() {}
	HashMapElement(const TKey &p_key, const TValue &p_value) :
			pair(p_key, p_value) {}
};

// Element allocator used when a map names none. Elements are carved from chunks
// the map owns (each chunk twice the size of the previous one, up to a cap) and
// freed elements are reused first, so inserting and erasing rarely reach the
// system allocator. Chunks never move, so element addresses stay valid; they are
// all returned as soon as the last element is freed.
template <typename T>
class HashMapDefaultAllocator {
	union Slot {
		Slot *next_free;
		alignas(T) unsigned char bytes[sizeof(T)];
	};
	struct Chunk {
		Chunk *previous;
	};
	static constexpr size_t SLOTS_OFFSET = (sizeof(Chunk) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
	static constexpr uint32_t FIRST_CHUNK_SLOTS = 4;
	// Chunks stay below the size the system allocator serves from fresh pages, so
	// emptied and refilled maps do not pay for page faults.
	static constexpr uint32_t LARGEST_CHUNK_SLOTS = MAX(FIRST_CHUNK_SLOTS, (uint32_t)((64 * 1024 - SLOTS_OFFSET) / sizeof(Slot)));
	Chunk *chunks = nullptr;
	Slot *free_slots = nullptr;
	uint32_t next_chunk_slots = FIRST_CHUNK_SLOTS;
	uint32_t live = 0;

	bool _add_chunk() {
		const uint32_t count = next_chunk_slots;
		uint8_t *mem = (uint8_t *)Memory::alloc_static(SLOTS_OFFSET + sizeof(Slot) * count, false);
		if (unlikely(mem == nullptr)) {
			return false; // Reported by the engine allocator.
		}
		Chunk *chunk = (Chunk *)mem;
		chunk->previous = chunks;
		chunks = chunk;
		Slot *slots = (Slot *)(mem + SLOTS_OFFSET);
		// Threaded back to front so the free list hands slots out in address order.
		for (uint32_t i = count; i > 0; i--) {
			slots[i - 1].next_free = free_slots;
			free_slots = &slots[i - 1];
		}
		if (next_chunk_slots < LARGEST_CHUNK_SLOTS) {
			next_chunk_slots *= 2;
		}
		return true;
	}

	void _release_chunks() {
		while (chunks) {
			Chunk *previous = chunks->previous;
			Memory::free_static(chunks, false);
			chunks = previous;
		}
		free_slots = nullptr;
		next_chunk_slots = FIRST_CHUNK_SLOTS;
	}

public:
	// Chunks come from the engine allocator, which aligns to 16 bytes.
	static constexpr bool POOLED = alignof(T) <= 16;

	template <typename... Args>
	_FORCE_INLINE_ T *alloc(Args &&...p_args) {
		if constexpr (POOLED) {
			if (unlikely(free_slots == nullptr) && !_add_chunk()) {
				return nullptr;
			}
			Slot *slot = free_slots;
			free_slots = slot->next_free;
			live++;
			return new (slot->bytes) T(std::forward<Args>(p_args)...);
		} else {
			void *mem = Memory::alloc_static(sizeof(T), false);
			if (unlikely(mem == nullptr)) {
				return nullptr;
			}
			return new (mem) T(std::forward<Args>(p_args)...);
		}
	}

	_FORCE_INLINE_ void free(T *p_element) {
		p_element->~T();
		if constexpr (POOLED) {
			Slot *slot = (Slot *)(void *)p_element;
			slot->next_free = free_slots;
			free_slots = slot;
			if (--live == 0) {
				_release_chunks();
			}
		} else {
			Memory::free_static(p_element, false);
		}
	}

	// Pooled form only: takes back every element at once. The caller has
	// destroyed them.
	void forget_all() {
		live = 0;
		_release_chunks();
	}

	HashMapDefaultAllocator() {}
	// Every map owns its elements: a copied map builds its own pool.
	HashMapDefaultAllocator(const HashMapDefaultAllocator &) {}
	HashMapDefaultAllocator &operator=(const HashMapDefaultAllocator &) { return *this; }
	~HashMapDefaultAllocator() {
		if constexpr (POOLED) {
			_release_chunks();
		}
	}
};

// Whether a map's elements sit in a pool that can be handed back whole.
template <typename A>
struct HashMapPooledElements : std::false_type {};
template <typename T>
struct HashMapPooledElements<HashMapDefaultAllocator<T>> : std::bool_constant<HashMapDefaultAllocator<T>::POOLED> {};

template <typename TKey, typename TValue,
		typename Hasher = DefaultHasher,
		typename Comparator = DefaultComparator<TKey>,
		typename Allocator = HashMapDefaultAllocator<HashMapElement<TKey, TValue>>>
class HashMap {
public:
	static constexpr uint32_t SMALLEST_CAPACITY_INDEX = 2;
	static constexpr float LOAD_LIMIT = 0.75;

private:
	static constexpr bool BULK_CLEAR = HashMapPooledElements<Allocator>::value;

	[[no_unique_address]] Allocator element_allocator;
	HashMapElement<TKey, TValue> **elements = nullptr;
	uint32_t *hashes = nullptr;
	HashMapElement<TKey, TValue> *first_element = nullptr;
	HashMapElement<TKey, TValue> *last_element = nullptr;

	uint32_t capacity_index = 0;
	uint32_t num_elements = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) { return hash_table_key_hash<Hasher>(p_key); }

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
		return prime_table_probe_length(p_pos, p_hash, p_capacity, p_capacity_inv);
	}

	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (elements == nullptr || num_elements == 0) {
			return false;
		}
		return _lookup_pos_unchecked(p_key, _hash(p_key), r_pos);
	}

	// The arrays must exist.
	bool _lookup_pos_unchecked(const TKey &p_key, uint32_t p_hash, uint32_t &r_pos) const {
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		uint32_t pos = fast_remainder(p_hash, capacity_inv, capacity);
		uint32_t distance = 0;

		while (true) {
			const uint32_t stored = hashes[pos];
			// A resident with the wanted hash shares its home slot, so its probe length
			// is the distance walked: testing it first changes no answer and spares the
			// probe-length computation on hits.
			if (stored == p_hash && Comparator::compare(elements[pos]->pair.key, p_key)) {
				r_pos = pos;
				return true;
			}
			if (stored == EMPTY_SLOT || distance > _get_probe_length(pos, stored, capacity, capacity_inv)) {
				return false;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}
	}

	void _place_with_hash(uint32_t p_hash, HashMapElement<TKey, TValue> *p_value) {
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		uint32_t hash = p_hash;
		HashMapElement<TKey, TValue> *value = p_value;
		uint32_t distance = 0;
		uint32_t pos = fast_remainder(hash, capacity_inv, capacity);

		while (hashes[pos] != EMPTY_SLOT) {
			const uint32_t existing_probe_len = _get_probe_length(pos, hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				SWAP(hash, hashes[pos]);
				SWAP(value, elements[pos]);
				distance = existing_probe_len;
			}
			pos++;
			if (pos == capacity) {
				pos = 0;
			}
			distance++;
		}

		hashes[pos] = hash;
		elements[pos] = value;
		num_elements++;
	}

	// Takes the element at p_pos out of the table by shifting the following displaced
	// slots back; no tombstones. The element itself is left alone.
	void _remove_from_table(uint32_t p_pos) {
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		const uint64_t capacity_inv = PRIME_CAPACITY_MULTIPLIERS[capacity_index];
		uint32_t pos = p_pos;
		uint32_t next_pos = fast_remainder(pos + 1, capacity_inv, capacity);
		while (hashes[next_pos] != EMPTY_SLOT && _get_probe_length(next_pos, hashes[next_pos], capacity, capacity_inv) != 0) {
			SWAP(hashes[next_pos], hashes[pos]);
			SWAP(elements[next_pos], elements[pos]);
			pos = next_pos;
			next_pos++;
			if (next_pos == capacity) {
				next_pos = 0;
			}
		}
		hashes[pos] = EMPTY_SLOT;
		elements[pos] = nullptr;
		num_elements--;
	}

	// Allocates the arrays of the capacity at p_index, hashes zero-filled; false (arrays
	// untouched) when the engine allocator refuses. A slot is empty by its hash, so the
	// pointer array needs no clearing.
	static bool _alloc_arrays(uint32_t p_index, HashMapElement<TKey, TValue> **&r_elements, uint32_t *&r_hashes) {
		const uint32_t capacity = PRIME_CAPACITIES[p_index];
		r_elements = (HashMapElement<TKey, TValue> **)Memory::alloc_static(sizeof(HashMapElement<TKey, TValue> *) * capacity, false);
		r_hashes = (uint32_t *)Memory::alloc_static_cleared(sizeof(uint32_t) * capacity);
		if (unlikely(r_elements == nullptr || r_hashes == nullptr)) {
			if (r_elements) {
				Memory::free_static(r_elements);
			}
			if (r_hashes) {
				Memory::free_static(r_hashes);
			}
			r_elements = nullptr;
			r_hashes = nullptr;
			return false;
		}
		return true;
	}

	// Rebuilds the table at a larger capacity from the stored hashes (keys are not
	// rehashed, elements do not move). False, map unchanged, when memory runs out.
	bool _grow_table(uint32_t p_new_capacity_index) {
		const uint32_t new_index = MAX(p_new_capacity_index, SMALLEST_CAPACITY_INDEX);
		HashMapElement<TKey, TValue> **new_elements;
		uint32_t *new_hashes;
		if (!_alloc_arrays(new_index, new_elements, new_hashes)) {
			return false;
		}

		const uint32_t old_capacity = PRIME_CAPACITIES[capacity_index];
		HashMapElement<TKey, TValue> **old_elements = elements;
		uint32_t *old_hashes = hashes;

		capacity_index = new_index;
		elements = new_elements;
		hashes = new_hashes;
		num_elements = 0;

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_SLOT) {
				continue;
			}
			_place_with_hash(old_hashes[i], old_elements[i]);
		}

		Memory::free_static(old_elements);
		Memory::free_static(old_hashes);
		return true;
	}

	HashMapElement<TKey, TValue> *_insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		const uint32_t hash = _hash(p_key);

		if (elements != nullptr && num_elements > 0) {
			uint32_t pos = 0;
			if (_lookup_pos_unchecked(p_key, hash, pos)) {
				elements[pos]->pair.value = p_value;
				return elements[pos];
			}
		}

		if (elements == nullptr) {
			if (!_alloc_arrays(capacity_index, elements, hashes)) {
				return nullptr;
			}
		}

		if ((float)(num_elements + 1) > (float)PRIME_CAPACITIES[capacity_index] * LOAD_LIMIT) {
			ERR_FAIL_COND_V_MSG(capacity_index + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			if (!_grow_table(capacity_index + 1)) {
				return nullptr;
			}
		}

		HashMapElement<TKey, TValue> *elem = element_allocator.alloc(p_key, p_value);
		if (unlikely(elem == nullptr)) {
			return nullptr;
		}

		if (last_element == nullptr) {
			first_element = elem;
			last_element = elem;
		} else if (p_front_insert) {
			first_element->prev = elem;
			elem->next = first_element;
			first_element = elem;
		} else {
			last_element->next = elem;
			elem->prev = last_element;
			last_element = elem;
		}

		_place_with_hash(hash, elem);
		return elem;
	}

	void _copy_from(const HashMap &p_other) {
		for (const HashMapElement<TKey, TValue> *E = p_other.first_element; E; E = E->next) {
			_insert(E->pair.key, E->pair.value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return PRIME_CAPACITIES[capacity_index]; }
	_FORCE_INLINE_ uint32_t size() const { return num_elements; }
	_FORCE_INLINE_ bool is_empty() const { return num_elements == 0; }

	void clear() {
		if (elements == nullptr || num_elements == 0) {
			return;
		}
		const uint32_t capacity = PRIME_CAPACITIES[capacity_index];
		if constexpr (BULK_CLEAR) {
			// Destroyed in list order, which is mostly address order, then the
			// pool is handed back whole.
			if constexpr (!std::is_trivially_destructible_v<HashMapElement<TKey, TValue>>) {
				for (HashMapElement<TKey, TValue> *E = first_element; E;) {
					HashMapElement<TKey, TValue> *next = E->next;
					E->~HashMapElement<TKey, TValue>();
					E = next;
				}
			}
			element_allocator.forget_all();
			memset(hashes, 0, sizeof(uint32_t) * capacity);
		} else {
			for (uint32_t i = 0; i < capacity; i++) {
				if (hashes[i] == EMPTY_SLOT) {
					continue;
				}
				hashes[i] = EMPTY_SLOT;
				element_allocator.free(elements[i]);
				elements[i] = nullptr;
			}
		}
		first_element = nullptr;
		last_element = nullptr;
		num_elements = 0;
	}

	TValue &get(const TKey &p_key) {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return elements[pos]->pair.value;
	}

	const TValue &get(const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return elements[pos]->pair.value;
	}

	const TValue *getptr(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &elements[pos]->pair.value;
		}
		return nullptr;
	}

	TValue *getptr(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return &elements[pos]->pair.value;
		}
		return nullptr;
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

		HashMapElement<TKey, TValue> *elem = elements[pos];
		_remove_from_table(pos);

		if (first_element == elem) {
			first_element = elem->next;
		}
		if (last_element == elem) {
			last_element = elem->prev;
		}
		if (elem->prev) {
			elem->prev->next = elem->next;
		}
		if (elem->next) {
			elem->next->prev = elem->prev;
		}
		element_allocator.free(elem);
		return true;
	}

	// Changes the key of an element in place: iteration position and value are kept.
	bool replace_key(const TKey &p_old_key, const TKey &p_new_key) {
		ERR_FAIL_COND_V(elements == nullptr || num_elements == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t pos = 0;
		ERR_FAIL_COND_V(_lookup_pos_unchecked(p_new_key, new_hash, pos), false);
		ERR_FAIL_COND_V(!_lookup_pos(p_old_key, pos), false);

		HashMapElement<TKey, TValue> *element = elements[pos];
		_remove_from_table(pos);
		const_cast<TKey &>(element->pair.key) = p_new_key;
		_place_with_hash(new_hash, element);
		return true;
	}

	// Grows the table to hold at least p_new_capacity slots; never shrinks.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_index = capacity_index;

		while (PRIME_CAPACITIES[new_index] < p_new_capacity) {
			ERR_FAIL_COND(new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_index++;
		}

		if (new_index == capacity_index) {
			if (p_new_capacity < num_elements && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}

		if (elements == nullptr) {
			capacity_index = new_index;
			return;
		}
		_grow_table(new_index);
	}

	/** Iterator API **/

	struct ConstIterator {
		_FORCE_INLINE_ const KeyValue<TKey, TValue> &operator*() const { return E->pair; }
		_FORCE_INLINE_ const KeyValue<TKey, TValue> *operator->() const { return &E->pair; }
		_FORCE_INLINE_ ConstIterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ ConstIterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ ConstIterator(const HashMapElement<TKey, TValue> *p_E) { E = p_E; }
		_FORCE_INLINE_ ConstIterator() {}

	private:
		const HashMapElement<TKey, TValue> *E = nullptr;
	};

	struct Iterator {
		_FORCE_INLINE_ KeyValue<TKey, TValue> &operator*() const { return E->pair; }
		_FORCE_INLINE_ KeyValue<TKey, TValue> *operator->() const { return &E->pair; }
		_FORCE_INLINE_ Iterator &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}

		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

		_FORCE_INLINE_ Iterator(HashMapElement<TKey, TValue> *p_E) { E = p_E; }
		_FORCE_INLINE_ Iterator() {}

		operator ConstIterator() const { return ConstIterator(E); }

	private:
		HashMapElement<TKey, TValue> *E = nullptr;
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(first_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ Iterator last() { return Iterator(last_element); }

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(first_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(last_element); }

	_FORCE_INLINE_ Iterator find(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return Iterator(elements[pos]);
		}
		return end();
	}

	_FORCE_INLINE_ ConstIterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return ConstIterator(elements[pos]);
		}
		return end();
	}

	/** Indexing **/

	const TValue &operator[](const TKey &p_key) const {
		uint32_t pos = 0;
		const bool exists = _lookup_pos(p_key, pos);
		CRASH_COND(!exists);
		return elements[pos]->pair.value;
	}

	TValue &operator[](const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return elements[pos]->pair.value;
		}
		HashMapElement<TKey, TValue> *elem = _insert(p_key, TValue());
		// The failed insertion was reported; there is no element to hand out.
		CRASH_COND_MSG(elem == nullptr, "HashMap insertion failed.");
		return elem->pair.value;
	}

	/** Insertion **/

	Iterator insert(const TKey &p_key, const TValue &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	/** Constructors **/

	HashMap(const HashMap &p_other) {
		reserve(PRIME_CAPACITIES[p_other.capacity_index]);
		_copy_from(p_other);
	}

	void operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return;
		}
		if (num_elements != 0) {
			clear();
		}
		reserve(PRIME_CAPACITIES[p_other.capacity_index]);
		if (p_other.elements == nullptr) {
			return;
		}
		_copy_from(p_other);
	}

	HashMap() :
			capacity_index(SMALLEST_CAPACITY_INDEX) {}

	~HashMap() {
		clear();
		if (elements != nullptr) {
			Memory::free_static(elements);
			Memory::free_static(hashes);
		}
	}
};
