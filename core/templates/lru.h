#pragma once

// Key-value cache holding at most `capacity` entries; an insertion past the
// capacity drops the entries used least recently. The list keeps the order of
// use (most recent first) and the map finds a key's list element, so lookup,
// use and eviction all take constant time.

#include "core/error/error_macros.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/typedefs.h"

template <typename TKey, typename TData, typename Hasher = DefaultHasher, typename Comparator = DefaultComparator<TKey>, void (*BeforeEvict)(TKey &, TData &) = nullptr>
class LRUCache {
public:
	struct Pair {
		TKey key;
		TData value;

		Pair(const TKey &p_key, const TData &p_value) :
				key(p_key), value(p_value) {}
	};

	typedef typename List<Pair>::Element *Element;

private:
	List<Pair> recency_list;
	HashMap<TKey, Element, Hasher, Comparator> key_index;
	uint64_t capacity = 64;

	void _evict_back() {
		Element e = recency_list.back();
		if constexpr (BeforeEvict != nullptr) {
			BeforeEvict(e->get().key, e->get().value);
		}
		key_index.erase(e->get().key);
		recency_list.pop_back();
	}

public:
	// Returns the new entry; null when the capacity is 0, since the entry is
	// then evicted at once and no live entry could be returned.
	const Pair *insert(const TKey &p_key, const TData &p_value) {
		Element *old = key_index.getptr(p_key);
		Element old_element = old ? *old : nullptr;

		// The new entry goes in before the old one comes out, so replacing a
		// key never evicts another entry.
		Element n = recency_list.push_front(Pair(p_key, p_value));

		if (old_element) {
			if constexpr (BeforeEvict != nullptr) {
				BeforeEvict(old_element->get().key, old_element->get().value);
			}
			recency_list.erase(old_element);
			key_index.erase(p_key);
		}

		key_index[p_key] = n;

		while (key_index.size() > capacity) {
			_evict_back();
		}

		if (capacity == 0) {
			return nullptr;
		}
		return &n->get();
	}

	// Does not change the order of use.
	bool has(const TKey &p_key) const {
		return key_index.getptr(p_key) != nullptr;
	}

	const TData &get(const TKey &p_key) {
		Element *e = key_index.getptr(p_key);
		CRASH_COND(!e);
		recency_list.move_to_front(*e);
		return (*e)->get().value;
	}

	const TData *getptr(const TKey &p_key) {
		Element *e = key_index.getptr(p_key);
		if (!e) {
			return nullptr;
		}
		recency_list.move_to_front(*e);
		return &(*e)->get().value;
	}

	_FORCE_INLINE_ uint64_t get_capacity() const { return capacity; }
	_FORCE_INLINE_ uint32_t get_size() const { return key_index.size(); }

	// A cache whose capacity is 0 keeps it.
	void set_capacity(uint64_t p_capacity) {
		if (capacity > 0) {
			capacity = p_capacity;
			while (key_index.size() > capacity) {
				_evict_back();
			}
		}
	}

	LRUCache() {}

	explicit LRUCache(uint64_t p_capacity) {
		capacity = p_capacity;
	}

	~LRUCache() {
		key_index.clear();
		recency_list.clear();
	}
};
