#pragma once

// Doubly linked list. Element handles stay valid until that element is erased.
// All state lives in a separately allocated record that exists only while the
// list holds elements, so an empty list owns no memory and moving a list moves
// one pointer.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <iterator>

template <typename T, typename A = DefaultAllocator>
class List {
	struct _Data;

public:
	class Element {
	private:
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		_Data *data = nullptr;

	public:
		_FORCE_INLINE_ const Element *next() const { return next_ptr; }
		_FORCE_INLINE_ Element *next() { return next_ptr; }
		_FORCE_INLINE_ const Element *prev() const { return prev_ptr; }
		_FORCE_INLINE_ Element *prev() { return prev_ptr; }

		_FORCE_INLINE_ const T &operator*() const { return value; }
		_FORCE_INLINE_ const T *operator->() const { return &value; }
		_FORCE_INLINE_ T &operator*() { return value; }
		_FORCE_INLINE_ T *operator->() { return &value; }

		_FORCE_INLINE_ T &get() { return value; }
		_FORCE_INLINE_ const T &get() const { return value; }
		_FORCE_INLINE_ void set(const T &p_value) { value = p_value; }

		// Unlinks and frees this element. The list keeps its (possibly empty)
		// record; the next erase through the list or its destruction frees it.
		void erase() { data->erase(this); }

		Element(const T &p_value) :
				value(p_value) {}
	};

	class Iterator {
		Element *E = nullptr;

	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = T;
		using difference_type = std::ptrdiff_t;
		using pointer = T *;
		using reference = T &;

		_FORCE_INLINE_ T &operator*() const { return E->get(); }
		_FORCE_INLINE_ T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }

		Iterator() {}
		Iterator(Element *p_E) :
				E(p_E) {}
	};

	class ConstIterator {
		const Element *E = nullptr;

	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = T;
		using difference_type = std::ptrdiff_t;
		using pointer = const T *;
		using reference = const T &;

		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ ConstIterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const ConstIterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const ConstIterator &p_it) const { return E != p_it.E; }

		ConstIterator() {}
		ConstIterator(const Element *p_E) :
				E(p_E) {}
	};

	_FORCE_INLINE_ Iterator begin() { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(front()); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

private:
	struct _Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		bool erase(Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			if (first == p_I) {
				first = p_I->next_ptr;
			}
			if (last == p_I) {
				last = p_I->prev_ptr;
			}
			if (p_I->prev_ptr) {
				p_I->prev_ptr->next_ptr = p_I->next_ptr;
			}
			if (p_I->next_ptr) {
				p_I->next_ptr->prev_ptr = p_I->prev_ptr;
			}

			memdelete_allocator<Element, A>(p_I);
			size_cache--;
			return true;
		}
	};

	_Data *_data = nullptr;

	_FORCE_INLINE_ void _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(_Data, A);
		}
	}

	// Stable top-down merge sort of the run head .. tail (tail->next_ptr is null).
	template <typename C>
	static void _merge_sort(Element *&r_head, Element *&r_tail, C &p_compare) {
		if (r_head == r_tail) {
			return;
		}
		// The first half gets the larger half.
		Element *slow = r_head;
		Element *fast = r_head;
		while (fast->next_ptr && fast->next_ptr->next_ptr) {
			fast = fast->next_ptr->next_ptr;
			slow = slow->next_ptr;
		}
		Element *a_head = r_head;
		Element *a_tail = slow;
		Element *b_head = slow->next_ptr;
		Element *b_tail = r_tail;
		a_tail->next_ptr = nullptr;
		b_head->prev_ptr = nullptr;

		_merge_sort(a_head, a_tail, p_compare);
		_merge_sort(b_head, b_tail, p_compare);
		_merge(a_head, a_tail, b_head, b_tail, r_head, r_tail, p_compare);
	}

	// Merges two sorted runs; on ties the element of the first run comes first.
	template <typename C>
	static void _merge(Element *p_a_head, Element *p_a_tail, Element *p_b_head, Element *p_b_tail, Element *&r_head, Element *&r_tail, C &p_compare) {
		Element *a = p_a_head;
		Element *b = p_b_head;
		Element *last;
		if (p_compare(b->value, a->value)) {
			last = b;
			b = b->next_ptr;
		} else {
			last = a;
			a = a->next_ptr;
		}
		last->prev_ptr = nullptr;
		r_head = last;

		while (true) {
			if (!a) {
				last->next_ptr = b;
				b->prev_ptr = last;
				r_tail = p_b_tail;
				return;
			}
			if (!b) {
				last->next_ptr = a;
				a->prev_ptr = last;
				r_tail = p_a_tail;
				return;
			}
			Element *taken;
			if (p_compare(b->value, a->value)) {
				taken = b;
				b = b->next_ptr;
			} else {
				taken = a;
				a = a->next_ptr;
			}
			taken->prev_ptr = last;
			last->next_ptr = taken;
			last = taken;
		}
	}

	// Sorts the chain head .. tail in place, possibly inside a longer chain.
	// An already ordered chain is left untouched.
	template <typename C>
	static void _sort_chain(Element *&r_head, Element *&r_tail, C &p_compare) {
		Element *E = r_head;
		while (E != r_tail) {
			if (p_compare(E->next_ptr->value, E->value)) {
				break;
			}
			E = E->next_ptr;
		}
		if (E == r_tail) {
			return;
		}

		Element *before = r_head->prev_ptr;
		Element *after = r_tail->next_ptr;
		r_head->prev_ptr = nullptr;
		r_tail->next_ptr = nullptr;

		// The sorted prefix ends at E; the rest is sorted and merged into it.
		Element *b_head = E->next_ptr;
		Element *b_tail = r_tail;
		E->next_ptr = nullptr;
		b_head->prev_ptr = nullptr;
		_merge_sort(b_head, b_tail, p_compare);
		_merge(r_head, E, b_head, b_tail, r_head, r_tail, p_compare);

		if (before) {
			before->next_ptr = r_head;
			r_head->prev_ptr = before;
		}
		if (after) {
			r_tail->next_ptr = after;
			after->prev_ptr = r_tail;
		}
	}

public:
	_FORCE_INLINE_ const Element *front() const { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ Element *front() { return _data ? _data->first : nullptr; }
	_FORCE_INLINE_ const Element *back() const { return _data ? _data->last : nullptr; }
	_FORCE_INLINE_ Element *back() { return _data ? _data->last : nullptr; }

	Element *push_back(const T &p_value) {
		_ensure_data();
		Element *n = memnew_allocator(Element(p_value), A);
		n->data = _data;
		n->next_ptr = nullptr;
		n->prev_ptr = _data->last;
		if (_data->last) {
			_data->last->next_ptr = n;
		}
		_data->last = n;
		if (!_data->first) {
			_data->first = n;
		}
		_data->size_cache++;
		return n;
	}

	Element *push_front(const T &p_value) {
		_ensure_data();
		Element *n = memnew_allocator(Element(p_value), A);
		n->data = _data;
		n->prev_ptr = nullptr;
		n->next_ptr = _data->first;
		if (_data->first) {
			_data->first->prev_ptr = n;
		}
		_data->first = n;
		if (!_data->last) {
			_data->last = n;
		}
		_data->size_cache++;
		return n;
	}

	void pop_back() {
		if (_data && _data->last) {
			erase(_data->last);
		}
	}

	void pop_front() {
		if (_data && _data->first) {
			erase(_data->first);
		}
	}

	bool erase(const Element *p_I) {
		if (_data && p_I) {
			const bool ret = _data->erase(const_cast<Element *>(p_I));
			if (_data->size_cache == 0) {
				memdelete_allocator<_Data, A>(_data);
				_data = nullptr;
			}
			return ret;
		}
		return false;
	}

	_FORCE_INLINE_ bool is_empty() const { return !_data || !_data->size_cache; }
	_FORCE_INLINE_ int size() const { return _data ? _data->size_cache : 0; }

	void clear() {
		while (front()) {
			erase(front());
		}
	}

	template <typename T_v>
	Element *find(const T_v &p_val) {
		Element *it = front();
		while (it) {
			if (it->value == p_val) {
				return it;
			}
			it = it->next();
		}
		return nullptr;
	}

	template <typename T_v>
	const Element *find(const T_v &p_val) const {
		const Element *it = front();
		while (it) {
			if (it->value == p_val) {
				return it;
			}
			it = it->next();
		}
		return nullptr;
	}

	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *I = front();
		for (int c = 0; c < p_index; c++) {
			I = I->next_ptr;
		}
		return I->value;
	}

	void move_to_back(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->next_ptr) {
			return;
		}
		if (_data->first == p_I) {
			_data->first = p_I->next_ptr;
		}
		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		if (p_I->prev_ptr) {
			p_I->prev_ptr->next_ptr = p_I->next_ptr;
		}
		p_I->next_ptr->prev_ptr = p_I->prev_ptr;

		_data->last->next_ptr = p_I;
		p_I->prev_ptr = _data->last;
		p_I->next_ptr = nullptr;
		_data->last = p_I;
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return;
		}
		if (_data->first == p_I) {
			_data->first = p_I->next_ptr;
		}
		if (_data->last == p_I) {
			_data->last = p_I->prev_ptr;
		}
		p_I->prev_ptr->next_ptr = p_I->next_ptr;
		if (p_I->next_ptr) {
			p_I->next_ptr->prev_ptr = p_I->prev_ptr;
		}

		_data->first->prev_ptr = p_I;
		p_I->next_ptr = _data->first;
		p_I->prev_ptr = nullptr;
		_data->first = p_I;
	}

	// Stable; costs n - 1 comparisons when the list is already sorted.
	void sort() { sort_custom<Comparator<T>>(); }

	template <typename C>
	void sort_custom() {
		if (!_data || _data->size_cache < 2) {
			return;
		}
		C compare;
		_sort_chain(_data->first, _data->last, compare);
	}

	void operator=(const List &p_list) {
		if (this == &p_list) {
			return;
		}
		clear();
		const Element *it = p_list.front();
		while (it) {
			push_back(it->get());
			it = it->next();
		}
	}

	void operator=(List &&p_list) {
		if (unlikely(this == &p_list)) {
			return;
		}
		clear();
		if (_data) {
			// Only a record whose elements erased themselves is left here.
			memdelete_allocator<_Data, A>(_data);
		}
		_data = p_list._data;
		p_list._data = nullptr;
	}

	List() {}
	List(const List &p_list) {
		const Element *it = p_list.front();
		while (it) {
			push_back(it->get());
			it = it->next();
		}
	}
	List(List &&p_list) {
		_data = p_list._data;
		p_list._data = nullptr;
	}

	~List() {
		clear();
		if (_data) {
			ERR_FAIL_COND(_data->size_cache);
			memdelete_allocator<_Data, A>(_data);
		}
	}
};
