#pragma once

// Ordered set as a red-black tree whose elements also form a doubly linked
// chain in order. The tree machinery here is shared with RBMap (rb_map.h).

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <initializer_list>
#include <iterator>

// Colour and tree links, the part of an element that the sentinel also has.
struct RBTreeNode {
	enum : int32_t {
		RED = 0,
		BLACK = 1,
	};

	int32_t color;
	RBTreeNode *right;
	RBTreeNode *left;
	RBTreeNode *parent;
};

// The one sentinel of every ordered map and set of every type: BLACK, every
// link pointing at itself. Every empty child link of every tree points here.
// It is constant-initialised, so it exists before any static constructor
// can build a tree, and it is only ever read.
inline constinit RBTreeNode rb_tree_sentinel = { RBTreeNode::BLACK, &rb_tree_sentinel, &rb_tree_sentinel, &rb_tree_sentinel };

// Shared algorithms of RBMap and RBSet. E is the element type: an RBTreeNode
// with `_next`/`_prev` chain links and a `_get_key()` accessor.
template <typename E, typename K, typename C, typename A>
class RBTree {
protected:
	enum : int32_t {
		RED = RBTreeNode::RED,
		BLACK = RBTreeNode::BLACK,
	};

	struct _Data {
		E *_root = nullptr; // The pseudo-root; its left link holds the real tree.
		RBTreeNode *_nil = &rb_tree_sentinel;
		int size_cache = 0;
	};

	_Data _data;

	_FORCE_INLINE_ static E *_elem(RBTreeNode *p_node) { return static_cast<E *>(p_node); }

	void _set_color(RBTreeNode *p_node, int32_t p_color) {
		ERR_FAIL_COND(p_node == _data._nil && p_color == RED);
		if (p_node == _data._nil) {
			return; // Already BLACK; the shared sentinel is never written.
		}
		p_node->color = p_color;
	}

	void _rotate_left(RBTreeNode *p_node) {
		RBTreeNode *r = p_node->right;
		p_node->right = r->left;
		if (r->left != _data._nil) {
			r->left->parent = p_node;
		}
		r->parent = p_node->parent;
		if (p_node == p_node->parent->left) {
			p_node->parent->left = r;
		} else {
			p_node->parent->right = r;
		}
		r->left = p_node;
		p_node->parent = r;
	}

	void _rotate_right(RBTreeNode *p_node) {
		RBTreeNode *l = p_node->left;
		p_node->left = l->right;
		if (l->right != _data._nil) {
			l->right->parent = p_node;
		}
		l->parent = p_node->parent;
		if (p_node == p_node->parent->right) {
			p_node->parent->right = l;
		} else {
			p_node->parent->left = l;
		}
		l->right = p_node;
		p_node->parent = l;
	}

	E *_successor(RBTreeNode *p_node) const {
		RBTreeNode *node = p_node;
		if (node->right != _data._nil) {
			node = node->right;
			while (node->left != _data._nil) {
				node = node->left;
			}
			return _elem(node);
		}
		while (node == node->parent->right) {
			node = node->parent;
		}
		if (node->parent == _data._root) {
			return nullptr;
		}
		return _elem(node->parent);
	}

	E *_predecessor(RBTreeNode *p_node) const {
		RBTreeNode *node = p_node;
		if (node->left != _data._nil) {
			node = node->left;
			while (node->right != _data._nil) {
				node = node->right;
			}
			return _elem(node);
		}
		while (node == node->parent->left) {
			node = node->parent;
		}
		if (node == _data._root) {
			return nullptr;
		}
		return _elem(node->parent);
	}

	void _create_root() {
		if (!_data._root) {
			_data._root = memnew_allocator(E, A);
			_data._root->parent = _data._nil;
			_data._root->left = _data._nil;
			_data._root->right = _data._nil;
			_data._root->color = BLACK;
		}
	}

	void _free_root() {
		if (_data._root) {
			memdelete_allocator<E, A>(_data._root);
			_data._root = nullptr;
		}
	}

	// The element with an equal key, or null with r_parent set to where a new
	// element with that key belongs.
	E *_descend(const K &p_key, RBTreeNode *&r_parent) const {
		C less;
		r_parent = _data._root;
		RBTreeNode *node = _data._root->left;
		while (node != _data._nil) {
			r_parent = node;
			const K &key = _elem(node)->_get_key();
			if (less(p_key, key)) {
				node = node->left;
			} else if (less(key, p_key)) {
				node = node->right;
			} else {
				return _elem(node);
			}
		}
		return nullptr;
	}

	E *_find(const K &p_key) const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *parent;
		return _descend(p_key, parent);
	}

	void _insert_rb_fix(RBTreeNode *p_new_node) {
		RBTreeNode *node = p_new_node;
		RBTreeNode *nparent = node->parent;
		RBTreeNode *ngrand_parent;

		while (nparent->color == RED) {
			ngrand_parent = nparent->parent;

			if (nparent == ngrand_parent->left) {
				if (ngrand_parent->right->color == RED) {
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent->right, BLACK);
					_set_color(ngrand_parent, RED);
					node = ngrand_parent;
					nparent = node->parent;
				} else {
					if (node == nparent->right) {
						_rotate_left(nparent);
						node = nparent;
						nparent = node->parent;
					}
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent, RED);
					_rotate_right(ngrand_parent);
				}
			} else {
				if (ngrand_parent->left->color == RED) {
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent->left, BLACK);
					_set_color(ngrand_parent, RED);
					node = ngrand_parent;
					nparent = node->parent;
				} else {
					if (node == nparent->left) {
						_rotate_right(nparent);
						node = nparent;
						nparent = node->parent;
					}
					_set_color(nparent, BLACK);
					_set_color(ngrand_parent, RED);
					_rotate_left(ngrand_parent);
				}
			}
		}

		_set_color(_data._root->left, BLACK);
	}

	// Links a freshly allocated element below p_parent (from _descend).
	E *_link_new(E *p_new_node, RBTreeNode *p_parent) {
		C less;
		p_new_node->parent = p_parent;
		p_new_node->right = _data._nil;
		p_new_node->left = _data._nil;
		p_new_node->color = RED;

		if (p_parent == _data._root || less(p_new_node->_get_key(), _elem(p_parent)->_get_key())) {
			p_parent->left = p_new_node;
		} else {
			p_parent->right = p_new_node;
		}

		p_new_node->_next = _successor(p_new_node);
		p_new_node->_prev = _predecessor(p_new_node);
		if (p_new_node->_next) {
			p_new_node->_next->_prev = p_new_node;
		}
		if (p_new_node->_prev) {
			p_new_node->_prev->_next = p_new_node;
		}

		_data.size_cache++;
		_insert_rb_fix(p_new_node);
		return p_new_node;
	}

	void _erase_fix_rb(RBTreeNode *p_node) {
		RBTreeNode *root = _data._root->left;
		RBTreeNode *node = _data._nil;
		RBTreeNode *sibling = p_node;
		RBTreeNode *parent = sibling->parent;

		while (node != root) { // A red element ends the repair with a break.
			if (sibling->color == RED) {
				_set_color(sibling, BLACK);
				_set_color(parent, RED);
				if (sibling == parent->right) {
					sibling = sibling->left;
					_rotate_left(parent);
				} else {
					sibling = sibling->right;
					_rotate_right(parent);
				}
			}
			if ((sibling->left->color == BLACK) && (sibling->right->color == BLACK)) {
				_set_color(sibling, RED);
				if (parent->color == RED) {
					_set_color(parent, BLACK);
					break;
				} else {
					node = parent;
					parent = node->parent;
					sibling = (node == parent->left) ? parent->right : parent->left;
				}
			} else {
				if (sibling == parent->right) {
					if (sibling->right->color == BLACK) {
						_set_color(sibling->left, BLACK);
						_set_color(sibling, RED);
						_rotate_right(sibling);
						sibling = sibling->parent;
					}
					_set_color(sibling, parent->color);
					_set_color(parent, BLACK);
					_set_color(sibling->right, BLACK);
					_rotate_left(parent);
					break;
				} else {
					if (sibling->left->color == BLACK) {
						_set_color(sibling->right, BLACK);
						_set_color(sibling, RED);
						_rotate_left(sibling);
						sibling = sibling->parent;
					}
					_set_color(sibling, parent->color);
					_set_color(parent, BLACK);
					_set_color(sibling->left, BLACK);
					_rotate_right(parent);
					break;
				}
			}
		}

		ERR_FAIL_COND(_data._nil->color != BLACK);
	}

	void _erase(E *p_node) {
		// The element that leaves its place in the tree: p_node itself, or its
		// in-order successor (which has no left child) when p_node has two.
		RBTreeNode *rp = ((p_node->left == _data._nil) || (p_node->right == _data._nil)) ? p_node : p_node->_next;
		if (!rp) {
			rp = _data._nil; // Damaged chain.
		}
		// Checked before anything changes, so damaged links never make us write the sentinel.
		ERR_FAIL_COND(rp == _data._nil);

		RBTreeNode *node = (rp->left == _data._nil) ? rp->right : rp->left;

		RBTreeNode *sibling;
		if (rp == rp->parent->left) {
			rp->parent->left = node;
			sibling = rp->parent->right;
		} else {
			rp->parent->right = node;
			sibling = rp->parent->left;
		}

		if (node->color == RED) {
			node->parent = rp->parent;
			_set_color(node, BLACK);
		} else if (rp->color == BLACK && rp->parent != _data._root) {
			_erase_fix_rb(sibling);
		}

		if (rp != p_node) {
			rp->left = p_node->left;
			rp->right = p_node->right;
			rp->parent = p_node->parent;
			_set_color(rp, p_node->color);
			if (p_node->left != _data._nil) {
				p_node->left->parent = rp;
			}
			if (p_node->right != _data._nil) {
				p_node->right->parent = rp;
			}

			if (p_node == p_node->parent->left) {
				p_node->parent->left = rp;
			} else {
				p_node->parent->right = rp;
			}
		}

		if (p_node->_next) {
			p_node->_next->_prev = p_node->_prev;
		}
		if (p_node->_prev) {
			p_node->_prev->_next = p_node->_next;
		}

		memdelete_allocator<E, A>(p_node);
		_data.size_cache--;
		ERR_FAIL_COND(_data._nil->color == RED);
	}

	void _cleanup_tree(RBTreeNode *p_node) {
		if (p_node == _data._nil) {
			return;
		}
		_cleanup_tree(p_node->left);
		_cleanup_tree(p_node->right);
		memdelete_allocator<E, A>(_elem(p_node));
	}

	bool _erase_key(const K &p_key) {
		if (!_data._root) {
			return false;
		}
		E *e = _find(p_key);
		if (!e) {
			return false;
		}
		_erase(e);
		if (_data.size_cache == 0 && _data._root) {
			_free_root();
		}
		return true;
	}

	E *_front() const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->left != _data._nil) {
			e = e->left;
		}
		return _elem(e);
	}

	E *_back() const {
		if (!_data._root) {
			return nullptr;
		}
		RBTreeNode *e = _data._root->left;
		if (e == _data._nil) {
			return nullptr;
		}
		while (e->right != _data._nil) {
			e = e->right;
		}
		return _elem(e);
	}

	RBTree() {}
	~RBTree() {
		clear();
		_free_root();
	}

public:
	_FORCE_INLINE_ int size() const { return _data.size_cache; }
	_FORCE_INLINE_ bool is_empty() const { return _data.size_cache == 0; }

	void clear() {
		if (!_data._root) {
			return;
		}
		_cleanup_tree(_data._root->left);
		_data._root->left = _data._nil;
		_data.size_cache = 0;
		_free_root();
	}
};

template <typename T, typename C = Comparator<T>, typename A = DefaultAllocator>
class RBSet;

template <typename T>
class RBSetElement : public RBTreeNode {
	template <typename, typename, typename>
	friend class RBSet;
	template <typename, typename, typename, typename>
	friend class RBTree;

	RBSetElement *_next = nullptr;
	RBSetElement *_prev = nullptr;
	T value;

	_FORCE_INLINE_ const T &_get_key() const { return value; }

public:
	_FORCE_INLINE_ const RBSetElement *next() const { return _next; }
	_FORCE_INLINE_ RBSetElement *next() { return _next; }
	_FORCE_INLINE_ const RBSetElement *prev() const { return _prev; }
	_FORCE_INLINE_ RBSetElement *prev() { return _prev; }
	_FORCE_INLINE_ const T &get() const { return value; }

	RBSetElement() :
			RBTreeNode{ RBTreeNode::RED, &rb_tree_sentinel, &rb_tree_sentinel, &rb_tree_sentinel },
			value() {}
	RBSetElement(const T &p_value) :
			RBTreeNode{ RBTreeNode::RED, &rb_tree_sentinel, &rb_tree_sentinel, &rb_tree_sentinel },
			value(p_value) {}
};

template <typename T, typename C, typename A>
class RBSet : public RBTree<RBSetElement<T>, T, C, A> {
	typedef RBTree<RBSetElement<T>, T, C, A> Tree;

protected:
	using Tree::_data;

public:
	typedef RBSetElement<T> Element;

	class Iterator {
		const Element *E = nullptr;

	public:
		using iterator_category = std::bidirectional_iterator_tag;
		using value_type = T;
		using difference_type = std::ptrdiff_t;
		using pointer = const T *;
		using reference = const T &;

		_FORCE_INLINE_ const T &operator*() const { return E->get(); }
		_FORCE_INLINE_ const T *operator->() const { return &E->get(); }
		_FORCE_INLINE_ Iterator &operator++() {
			E = E->next();
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return E != p_it.E; }

		Iterator() {}
		Iterator(const Element *p_E) :
				E(p_E) {}
	};

	_FORCE_INLINE_ Iterator begin() const { return Iterator(front()); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(nullptr); }

	const Element *find(const T &p_value) const { return Tree::_find(p_value); }
	Element *find(const T &p_value) { return Tree::_find(p_value); }
	bool has(const T &p_value) const { return Tree::_find(p_value) != nullptr; }

	// An equal element that is already there is returned unchanged.
	Element *insert(const T &p_value) {
		Tree::_create_root();
		RBTreeNode *parent;
		Element *existing = Tree::_descend(p_value, parent);
		if (existing) {
			return existing;
		}
		return Tree::_link_new(memnew_allocator(Element(p_value), A), parent);
	}

	bool erase(const T &p_value) { return Tree::_erase_key(p_value); }

	Element *front() const { return Tree::_front(); }
	Element *back() const { return Tree::_back(); }

	// The first element not ordered before p_value, or null.
	Element *lower_bound(const T &p_value) const {
		if (!_data._root) {
			return nullptr;
		}
		C less;
		RBTreeNode *node = _data._root->left;
		RBTreeNode *prev = nullptr;
		while (node != _data._nil) {
			prev = node;
			const T &key = Tree::_elem(node)->_get_key();
			if (less(p_value, key)) {
				node = node->left;
			} else if (less(key, p_value)) {
				node = node->right;
			} else {
				return Tree::_elem(node);
			}
		}
		if (prev == nullptr) {
			return nullptr;
		}
		Element *last = Tree::_elem(prev);
		if (less(last->_get_key(), p_value)) {
			return last->_next;
		}
		return last;
	}

	void operator=(const RBSet &p_set) {
		if (this == &p_set) {
			return;
		}
		Tree::clear();
		for (const Element *e = p_set.front(); e; e = e->next()) {
			insert(e->get());
		}
	}

	RBSet() {}
	RBSet(const RBSet &p_set) {
		for (const Element *e = p_set.front(); e; e = e->next()) {
			insert(e->get());
		}
	}
	RBSet(std::initializer_list<T> p_init) {
		for (const T &element : p_init) {
			insert(element);
		}
	}
};
