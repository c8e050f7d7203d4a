#pragma once

// Intrusive doubly linked list: the element lives inside the listed object,
// so adding and removing never allocate and an element knows its list.

#include "core/error/error_macros.h"
#include "core/typedefs.h"

template <typename T>
class SelfList {
public:
	class List {
		SelfList<T> *_first = nullptr;
		SelfList<T> *_last = nullptr;

	public:
		void add(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = _first;
			p_elem->_prev = nullptr;

			if (_first) {
				_first->_prev = p_elem;
			} else {
				_last = p_elem;
			}

			_first = p_elem;
		}

		void add_last(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = nullptr;
			p_elem->_prev = _last;

			if (_last) {
				_last->_next = p_elem;
			} else {
				_first = p_elem;
			}

			_last = p_elem;
		}

		void remove(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root != this);

			if (p_elem->_next) {
				p_elem->_next->_prev = p_elem->_prev;
			}
			if (p_elem->_prev) {
				p_elem->_prev->_next = p_elem->_next;
			}

			if (_first == p_elem) {
				_first = p_elem->_next;
			}
			if (_last == p_elem) {
				_last = p_elem->_prev;
			}

			p_elem->_next = nullptr;
			p_elem->_prev = nullptr;
			p_elem->_root = nullptr;
		}

		void clear() {
			while (_first) {
				remove(_first);
			}
		}

		_FORCE_INLINE_ SelfList<T> *first() { return _first; }
		_FORCE_INLINE_ const SelfList<T> *first() const { return _first; }
		_FORCE_INLINE_ SelfList<T> *last() { return _last; }
		_FORCE_INLINE_ const SelfList<T> *last() const { return _last; }
		_FORCE_INLINE_ bool is_empty() const { return _first == nullptr; }

		// Stable merge sort on the links only: objects stay where they are and an
		// already sorted list costs a single walk.
		template <typename C>
		void sort_custom() {
			if (_first == _last) {
				return;
			}

			// Longest sorted prefix.
			SelfList<T> *prefix_end = _first;
			while (prefix_end != _last && !_less<C>(prefix_end->_next, prefix_end)) {
				prefix_end = prefix_end->_next;
			}
			if (prefix_end == _last) {
				return;
			}

			SelfList<T> *rest = prefix_end->_next;
			prefix_end->_next = nullptr;
			rest->_prev = nullptr;

			SelfList<T> *rest_head = rest;
			SelfList<T> *rest_tail = _last;
			_merge_sort<C>(rest_head, rest_tail);

			SelfList<T> *head = nullptr;
			SelfList<T> *tail = nullptr;
			_merge<C>(_first, prefix_end, rest_head, rest_tail, head, tail);

			head->_prev = nullptr;
			tail->_next = nullptr;
			_first = head;
			_last = tail;
		}

		// Users empty their lists before destroying them; a list destroyed while
		// holding elements would leave them pointing at freed memory, so unlink them.
		~List() {
			clear();
		}

	private:
		template <typename C>
		static _FORCE_INLINE_ bool _less(const SelfList<T> *p_a, const SelfList<T> *p_b) {
			C less;
			return less(*p_a->_item, *p_b->_item);
		}

		// Merges two null-terminated runs; on equal elements the first run wins,
		// which keeps the sort stable.
		template <typename C>
		static void _merge(SelfList<T> *p_a, SelfList<T> *p_a_tail, SelfList<T> *p_b, SelfList<T> *p_b_tail, SelfList<T> *&r_head, SelfList<T> *&r_tail) {
			SelfList<T> *taken = nullptr;
			if (_less<C>(p_b, p_a)) {
				taken = p_b;
				p_b = p_b->_next;
			} else {
				taken = p_a;
				p_a = p_a->_next;
			}
			r_head = taken;
			taken->_prev = nullptr;

			while (true) {
				if (!p_a) {
					taken->_next = p_b;
					p_b->_prev = taken;
					r_tail = p_b_tail;
					return;
				}
				if (!p_b) {
					taken->_next = p_a;
					p_a->_prev = taken;
					r_tail = p_a_tail;
					return;
				}
				SelfList<T> *next_taken = nullptr;
				if (_less<C>(p_b, p_a)) {
					next_taken = p_b;
					p_b = p_b->_next;
				} else {
					next_taken = p_a;
					p_a = p_a->_next;
				}
				next_taken->_prev = taken;
				taken->_next = next_taken;
				taken = next_taken;
			}
		}

		template <typename C>
		static void _merge_sort(SelfList<T> *&r_head, SelfList<T> *&r_tail) {
			if (r_head == r_tail) {
				return;
			}

			// The first half takes the larger share.
			SelfList<T> *slow = r_head;
			SelfList<T> *fast = r_head;
			while (fast->_next && fast->_next->_next) {
				fast = fast->_next->_next;
				slow = slow->_next;
			}

			SelfList<T> *a_head = r_head;
			SelfList<T> *a_tail = slow;
			SelfList<T> *b_head = slow->_next;
			SelfList<T> *b_tail = r_tail;
			a_tail->_next = nullptr;
			b_head->_prev = nullptr;

			_merge_sort<C>(a_head, a_tail);
			_merge_sort<C>(b_head, b_tail);
			_merge<C>(a_head, a_tail, b_head, b_tail, r_head, r_tail);
		}
	};

private:
	List *_root = nullptr;
	T *_item = nullptr;
	SelfList<T> *_next = nullptr;
	SelfList<T> *_prev = nullptr;

public:
	_FORCE_INLINE_ bool in_list() const { return _root != nullptr; }
	_FORCE_INLINE_ List *root() const { return _root; }
	_FORCE_INLINE_ SelfList<T> *next() { return _next; }
	_FORCE_INLINE_ const SelfList<T> *next() const { return _next; }
	_FORCE_INLINE_ SelfList<T> *prev() { return _prev; }
	_FORCE_INLINE_ const SelfList<T> *prev() const { return _prev; }
	_FORCE_INLINE_ T *item() const { return _item; }

	explicit SelfList(T *p_item) :
			_item(p_item) {}

	// The element is part of its object; copying it would duplicate list links.
	SelfList(const SelfList &) = delete;
	SelfList &operator=(const SelfList &) = delete;

	~SelfList() {
		if (_root) {
			_root->remove(this);
		}
	}
};
