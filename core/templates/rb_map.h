#pragma once

// Ordered map as a red-black tree whose elements also form a doubly linked
// chain in key order. Shares its tree machinery with RBSet.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/rb_set.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <iterator>
#include <utility>

template <typename K, typename V, typename C = Comparator<K>, typename A = DefaultAllocator>
class RBMap;

template <typename K, typename V>
class RBMapElement : public RBTreeNode {
	template <typename, typename, typename, typename>
	friend class RBMap;
	template <typename, typename, typename, typename>
	friend class RBTree;

	RBMapElement *_next = nullptr;
	RBMapElement *_prev = nullptr;
	K _key;
	V _value;

	_FORCE_INLINE_ const K &_get_key() const { return _key; }

public:
	_FORCE_INLINE_ const RBMapElement *next() const { return _next; }
	_FORCE_INLINE_ RBMapElement *next() { return _next; }
	_FORCE_INLINE_ const RBMapElement *prev() const { return _prev; }
	_FORCE_INLINE_ RBMapElement *prev() { return _prev; }
	_FORCE_INLINE_ const K &key() const { return _key; }
	_FORCE_INLINE_ V &value() { return _value; }
	_FORCE_INLINE_ const V &value() const { return _value; }
	_FORCE_INLINE_ V &get() { return _value; }
	_FORCE_INLINE_ const V &get() const { return _value; }

	RBMapElement() :
			RBTreeNode{ RBTreeNode::RED, &rb_tree_sentinel, &rb_tree_sentinel, &rb_tree_sentinel },
			_key(),
			_value() {}
	RBMapElement(const K &p_key, const V &p_value) :
			RBTreeNode{ RBTreeNode::RED, &rb_tree_sentinel, &rb_tree_sentinel, &rb_tree_sentinel },
			_key(p_key),
			_value(p_value) {}
};

template <typename K, typename V, typename C, typename A>
class RBMap : public RBTree<RBMapElement<K, V>, K, C, A> {
	typedef RBTree<RBMapElement<K, V>, K, C, A> Tree;

protected:
	using Tree::_data;

public:
	typedef RBMapElement<K, V> Element;

	// Iteration visits the elements in key order: `for (const auto &E : map) E.key()`.
	class Iterator {
		Element *E = nullptr;

	public:
		using iterator_category = std::bidirectional_iterator_tag;
		using value_type = Element;
		using difference_type = std::ptrdiff_t;
		using pointer = Element *;
		using reference = Element &;

		_FORCE_INLINE_ Element &operator*() const { return *E; }
		_FORCE_INLINE_ Element *operator->() const { return E; }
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
		using iterator_category = std::bidirectional_iterator_tag;
		using value_type = Element;
		using difference_type = std::ptrdiff_t;
		using pointer = const Element *;
		using reference = const Element &;

		_FORCE_INLINE_ const Element &operator*() const { return *E; }
		_FORCE_INLINE_ const Element *operator->() const { return E; }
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

	const Element *find(const K &p_key) const { return Tree::_find(p_key); }
	Element *find(const K &p_key) { return Tree::_find(p_key); }
	bool has(const K &p_key) const { return Tree::_find(p_key) != nullptr; }

	// An element with an equal key keeps its place (and handle) and takes the new value.
	Element *insert(const K &p_key, const V &p_value) {
		Tree::_create_root();
		RBTreeNode *parent;
		Element *existing = Tree::_descend(p_key, parent);
		if (existing) {
			existing->_value = p_value;
			return existing;
		}
		return Tree::_link_new(memnew_allocator(Element(p_key, p_value), A), parent);
	}

	bool erase(const K &p_key) { return Tree::_erase_key(p_key); }

	Element *front() const { return Tree::_front(); }
	Element *back() const { return Tree::_back(); }

	const V &operator[](const K &p_key) const {
		CRASH_COND(!_data._root);
		const Element *e = find(p_key);
		CRASH_COND(!e);
		return e->_value;
	}

	V &operator[](const K &p_key) {
		Tree::_create_root();
		Element *e = find(p_key);
		if (!e) {
			e = insert(p_key, V());
		}
		return e->_value;
	}

	void operator=(const RBMap &p_map) {
		if (this == &p_map) {
			return;
		}
		Tree::clear();
		for (const Element *e = p_map.front(); e; e = e->next()) {
			insert(e->key(), e->value());
		}
	}

	RBMap() {}
	RBMap(const RBMap &p_map) {
		for (const Element *e = p_map.front(); e; e = e->next()) {
			insert(e->key(), e->value());
		}
	}
	RBMap(std::initializer_list<std::pair<K, V>> p_init) {
		for (const std::pair<K, V> &element : p_init) {
			insert(element.first, element.second);
		}
	}
};
