#pragma once

// Singly linked list that threads may walk while others insert and erase,
// without a lock. Erased nodes are unlinked at once but freed only by
// reclaim(), at a moment when no iterator exists, so a reader standing on an
// erased node can still step on.

#include "core/os/memory.h"
#include "core/typedefs.h"

#include <atomic>
#include <functional>
#include <new>

template <typename T>
class SafeListNode {
public:
	std::atomic<SafeListNode<T> *> next = nullptr;
	std::atomic<SafeListNode<T> *> retired_next = nullptr;
	std::function<void(T)> deletion_fn = [](T) { return; };
	T value;

	explicit SafeListNode(const T &p_value) :
			value(p_value) {}
};

template <typename T, typename A = DefaultAllocator>
class SafeList {
	std::atomic<SafeListNode<T> *> head = nullptr;
	std::atomic<SafeListNode<T> *> retired_head = nullptr;
	std::atomic<uint32_t> live_iterators = 0;

public:
	class Iterator {
		friend class SafeList<T, A>;

		SafeListNode<T> *cursor = nullptr;
		SafeList<T, A> *list = nullptr;

		Iterator(SafeListNode<T> *p_cursor, SafeList<T, A> *p_list) :
				cursor(p_cursor), list(p_list) {
			list->live_iterators.fetch_add(1);
		}

	public:
		Iterator(const Iterator &p_other) :
				cursor(p_other.cursor), list(p_other.list) {
			list->live_iterators.fetch_add(1);
		}

		Iterator &operator=(const Iterator &p_other) {
			if (this == &p_other) {
				return *this;
			}
			// Each iterator counts once on the list it belongs to.
			if (list != p_other.list) {
				p_other.list->live_iterators.fetch_add(1);
				list->live_iterators.fetch_sub(1);
				list = p_other.list;
			}
			cursor = p_other.cursor;
			return *this;
		}

		~Iterator() {
			list->live_iterators.fetch_sub(1);
		}

		T &operator*() { return cursor->value; }
		const T &operator*() const { return cursor->value; }

		Iterator &operator++() {
			cursor = cursor->next.load();
			return *this;
		}

		bool operator==(const Iterator &p_other) const { return cursor == p_other.cursor; }
		bool operator!=(const Iterator &p_other) const { return cursor != p_other.cursor; }
		bool operator==(std::nullptr_t) const { return cursor == nullptr; }
		bool operator!=(std::nullptr_t) const { return cursor != nullptr; }
	};

	Iterator begin() {
		return Iterator(head.load(), this);
	}

	Iterator end() {
		return Iterator(nullptr, this);
	}

	// Inserts at the front; safe against concurrent inserts and walks.
	Iterator insert(const T &p_value) {
		void *mem = A::alloc(sizeof(SafeListNode<T>));
		SafeListNode<T> *new_node = new (mem) SafeListNode<T>(p_value);

		SafeListNode<T> *expected_head = head.load();
		do {
			new_node->next.store(expected_head);
		} while (!head.compare_exchange_strong(expected_head, new_node));

		return Iterator(new_node, this);
	}

	Iterator find(const T &p_value) {
		for (Iterator it = begin(); it != nullptr; ++it) {
			if (*it == p_value) {
				return it;
			}
		}
		return end();
	}

	// Unlinks the iterator's node and retires it. Erasures on one list must not
	// run concurrently with each other; inserts and walks may.
	void erase(const Iterator &p_iterator) {
		SafeListNode<T> *node = p_iterator.cursor;
		if (!node) {
			return;
		}
		if (find(node->value) == nullptr) {
			return; // Not in the list.
		}

		while (true) {
			Iterator prev = begin();
			SafeListNode<T> *expected_head = prev.cursor;
			while (prev != nullptr && prev.cursor->next.load() != node) {
				++prev;
			}

			if (prev != nullptr) {
				prev.cursor->next.store(node->next.load());
				break;
			}

			// No predecessor links to the node: it is the head, or it is not
			// linked at all (a node already erased whose value is still listed
			// by another node). Only the head may be replaced; anything else
			// would drop live nodes and retire the node twice.
			if (expected_head != node) {
				return;
			}
			if (head.compare_exchange_strong(expected_head, node->next.load())) {
				break;
			}
			// Another thread changed the head meanwhile: walk again.
		}

		SafeListNode<T> *expected_retired = retired_head.load();
		do {
			node->retired_next.store(expected_retired);
		} while (!retired_head.compare_exchange_strong(expected_retired, node));
	}

	void erase(const T &p_value, std::function<void(T)> p_deletion_fn) {
		Iterator found = find(p_value);
		if (found != nullptr) {
			found.cursor->deletion_fn = p_deletion_fn;
			erase(found);
		}
	}

	void erase(const T &p_value) {
		erase(p_value, [](T) { return; });
	}

	// Frees the retired nodes, running their deletion functions, unless an
	// iterator exists that might stand on one. Returns whether it freed them.
	bool reclaim() {
		SafeListNode<T> *chain = retired_head.load();
		do {
			if (live_iterators.load() != 0) {
				return false;
			}
		} while (!retired_head.compare_exchange_strong(chain, nullptr));

		while (chain) {
			SafeListNode<T> *next = chain->retired_next.load();
			chain->deletion_fn(chain->value);
			chain->~SafeListNode<T>();
			A::free(chain);
			chain = next;
		}
		return true;
	}

	SafeList() = default;
	SafeList(const SafeList &) = delete;
	SafeList &operator=(const SafeList &) = delete;

	// Retired nodes wait for a reclaim without iterators; live nodes are freed
	// here too (without running a deletion function, as none was set), since
	// nothing can reach them once the list is gone.
	~SafeList() {
		if (!reclaim()) {
			return;
		}
		SafeListNode<T> *node = head.exchange(nullptr);
		while (node) {
			SafeListNode<T> *next = node->next.load();
			node->~SafeListNode<T>();
			A::free(node);
			node = next;
		}
	}
};
