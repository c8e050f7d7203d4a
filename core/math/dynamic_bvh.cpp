#include "core/math/dynamic_bvh.h"

#include <functional>

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, void *p_data) {
	Node *node = node_allocator.alloc();
	node->parent = p_parent;
	node->data = p_data;
	node->children[1] = nullptr;
	return node;
}

DynamicBVH::Node *DynamicBVH::_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data) {
	Node *node = _create_node(p_parent, p_data);
	node->volume = p_volume;
	return node;
}

DynamicBVH::Node *DynamicBVH::_create_node_merged(Node *p_parent, const Volume &p_volume1, const Volume &p_volume2, void *p_data) {
	Node *node = _create_node(p_parent, p_data);
	node->volume = p_volume1.merge(p_volume2);
	return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
	node_allocator.free(p_node);
}

void DynamicBVH::_recurse_delete_node(Node *p_node) {
	// Iterative: a tree fed sorted input can be as deep as it has leaves.
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (!node->is_leaf()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		}
		_delete_node(node);
	}
}

void DynamicBVH::_insert_leaf(Node *p_root, Node *p_leaf) {
	if (!bvh_root) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	Node *root = p_root;
	while (!root->is_leaf()) {
		root = root->children[p_leaf->volume.select_by_proximity(
				root->children[0]->volume,
				root->children[1]->volume)];
	}
	Node *prev = root->parent;
	Node *node = _create_node_merged(prev, p_leaf->volume, root->volume, nullptr);
	if (prev) {
		prev->children[root->get_index_in_parent()] = node;
		node->children[0] = root;
		root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		do {
			if (!prev->volume.contains(node->volume)) {
				prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			} else {
				break;
			}
			node = prev;
		} while (nullptr != (prev = node->parent));
	} else {
		node->children[0] = root;
		root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

void DynamicBVH::_remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return;
	}
	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev) {
		prev->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = prev;
		_delete_node(parent);
		// Refit from the children only: boxes may stay loose, but the walk stops as
		// soon as nothing changes.
		while (prev) {
			const Volume old_volume = prev->volume;
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			if (old_volume.is_not_equal_to(prev->volume)) {
				prev = prev->parent;
			} else {
				break;
			}
		}
	} else {
		bvh_root = sibling;
		sibling->parent = nullptr;
		_delete_node(parent);
	}
}

void DynamicBVH::_fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves, int p_depth) {
	struct Entry {
		Node *node;
		int depth;
	};
	LocalVector<Entry> stack;
	stack.push_back({ p_root, p_depth });
	while (!stack.is_empty()) {
		const Entry entry = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (entry.node->is_internal() && entry.depth != 0) {
			// Second child below the first on the stack, so the first is fetched first.
			stack.push_back({ entry.node->children[1], entry.depth - 1 });
			stack.push_back({ entry.node->children[0], entry.depth - 1 });
			_delete_node(entry.node);
		} else {
			r_leaves.push_back(entry.node);
		}
	}
}

int DynamicBVH::_split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis) {
	int begin = 0;
	int end = p_count;
	for (;;) {
		while (begin != end && p_leaves[begin]->volume.is_left_of_axis(p_org, p_axis)) {
			begin++;
		}

		if (begin == end) {
			break;
		}

		while (begin != end && !p_leaves[end - 1]->volume.is_left_of_axis(p_org, p_axis)) {
			end--;
		}

		if (begin == end) {
			break;
		}

		// Swap out of place nodes.
		end--;
		Node *temp = p_leaves[begin];
		p_leaves[begin] = p_leaves[end];
		p_leaves[end] = temp;
		begin++;
	}

	return begin;
}

DynamicBVH::Volume DynamicBVH::_bounds(Node **p_leaves, int p_count) {
	Volume volume = p_leaves[0]->volume;
	for (int i = 1, ni = p_count; i < ni; ++i) {
		volume = volume.merge(p_leaves[i]->volume);
	}
	return volume;
}

void DynamicBVH::_bottom_up(Node **p_leaves, int p_count) {
	// Each step merges the pair with the smallest merged size, the first pair in (i, j)
	// order winning ties. Rescanning every pair at every step costs n^3; instead each row
	// i caches its first best partner j > i, and a step only revisits the rows whose
	// cached partner moved or vanished, so large sets stay close to n^2.
	if (p_count <= 1) {
		return;
	}
	LocalVector<float> row_value;
	LocalVector<int> row_best;
	row_value.resize(p_count);
	row_best.resize(p_count);

	auto merged_size = [p_leaves](int p_i, int p_j) -> float {
		return p_leaves[p_i]->volume.merge(p_leaves[p_j]->volume).get_size();
	};
	// Only a size strictly below the running minimum counts, so NaN and infinite sizes
	// never qualify.
	auto scan_row = [&](int p_i, int p_count_now) {
		float best = INFINITY;
		int best_j = -1;
		for (int j = p_i + 1; j < p_count_now; j++) {
			const float size = merged_size(p_i, j);
			if (size < best) {
				best = size;
				best_j = j;
			}
		}
		row_value[p_i] = best;
		row_best[p_i] = best_j;
	};
	auto offer = [&](int p_i, int p_j) {
		const float size = merged_size(p_i, p_j);
		if (size < row_value[p_i] || (size == row_value[p_i] && row_best[p_i] >= 0 && p_j < row_best[p_i])) {
			row_value[p_i] = size;
			row_best[p_i] = p_j;
		}
	};

	for (int i = 0; i < p_count - 1; i++) {
		scan_row(i, p_count);
	}

	while (p_count > 1) {
		// When every merged size is infinite or NaN nothing qualifies: the first pair is
		// merged then, so the build always makes progress.
		float minsize = INFINITY;
		int minidx[2] = { 0, 1 };
		for (int i = 0; i < p_count - 1; i++) {
			if (row_value[i] < minsize) {
				minsize = row_value[i];
				minidx[0] = i;
				minidx[1] = row_best[i];
			}
		}
		Node *n[] = { p_leaves[minidx[0]], p_leaves[minidx[1]] };
		Node *p = _create_node_merged(nullptr, n[0]->volume, n[1]->volume, nullptr);
		p->children[0] = n[0];
		p->children[1] = n[1];
		n[0]->parent = p;
		n[1]->parent = p;
		const int a = minidx[0];
		const int b = minidx[1];
		const int last = p_count - 1;
		p_leaves[a] = p;
		p_leaves[b] = p_leaves[last];
		--p_count;

		for (int k = 0; k < p_count - 1; k++) {
			if (k == a || k == b) {
				continue;
			}
			const int cached = row_best[k];
			if (cached == a || cached == b || cached == last) {
				scan_row(k, p_count);
				continue;
			}
			// The cached partner is still the best of the unchanged entries; only the
			// two rewritten places can beat it.
			if (a > k) {
				offer(k, a);
			}
			if (b > k && b < p_count) {
				offer(k, b);
			}
		}
		if (a < p_count - 1) {
			scan_row(a, p_count);
		}
		if (b < p_count - 1) {
			scan_row(b, p_count);
		}
	}
}

DynamicBVH::Node *DynamicBVH::_top_down(Node **p_leaves, int p_count, int p_bu_threshold) {
	static const Vector3 axis[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

	ERR_FAIL_COND_V(p_bu_threshold <= 1, nullptr);
	if (p_count <= 1) {
		return p_leaves[0];
	}
	if (p_count <= p_bu_threshold) {
		_bottom_up(p_leaves, p_count);
		return p_leaves[0];
	}

	const Volume vol = _bounds(p_leaves, p_count);
	const Vector3 org = vol.get_center();
	int partition;
	int bestaxis = -1;
	int bestmidp = p_count;
	int splitcount[3][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	for (int i = 0; i < p_count; ++i) {
		const Vector3 x = p_leaves[i]->volume.get_center() - org;
		for (int j = 0; j < 3; ++j) {
			++splitcount[j][x.dot(axis[j]) > 0 ? 1 : 0];
		}
	}
	for (int i = 0; i < 3; ++i) {
		if ((splitcount[i][0] > 0) && (splitcount[i][1] > 0)) {
			const int midp = (int)Math::abs((float)(splitcount[i][0] - splitcount[i][1]));
			if (midp < bestmidp) {
				bestaxis = i;
				bestmidp = midp;
			}
		}
	}
	if (bestaxis >= 0) {
		partition = _split(p_leaves, p_count, org, axis[bestaxis]);
		if (unlikely(partition == 0 || partition == p_count)) {
			// Leaves with a NaN centre count on one side but sort to the other, so the
			// partition can land on an end. Splitting in the middle instead keeps every
			// leaf in the tree.
			ERR_PRINT("Condition \"partition == 0 || partition == p_count\" is true.");
			partition = p_count / 2 + 1;
		}
	} else {
		partition = p_count / 2 + 1;
	}

	Node *node = _create_node_with_volume(nullptr, vol, nullptr);
	node->children[0] = _top_down(&p_leaves[0], partition, p_bu_threshold);
	node->children[1] = _top_down(&p_leaves[partition], p_count - partition, p_bu_threshold);
	node->children[0]->parent = node;
	node->children[1]->parent = node;
	return node;
}

DynamicBVH::Node *DynamicBVH::_node_sort(Node *n, Node *&r) {
	Node *p = n->parent;
	ERR_FAIL_COND_V(!n->is_internal(), nullptr);
	// Ordering by address keeps parents before children in memory over time.
	if (p != nullptr && std::less<Node *>()(n, p)) {
		const int i = n->get_index_in_parent();
		const int j = 1 - i;
		Node *s = p->children[j];
		Node *q = p->parent;
		if (q) {
			q->children[p->get_index_in_parent()] = n;
		} else {
			r = n;
		}
		s->parent = n;
		p->parent = n;
		n->parent = q;
		p->children[0] = n->children[0];
		p->children[1] = n->children[1];
		n->children[0]->parent = p;
		n->children[1]->parent = p;
		n->children[i] = p;
		n->children[j] = s;
		SWAP(p->volume, n->volume);
		return p;
	}
	return n;
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	const Volume volume(p_box);
	Node *leaf = _create_node_with_volume(nullptr, volume, p_userdata);
	_insert_leaf(bvh_root, leaf);
	++leaf_count;

	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;

	const Volume volume(p_box);
	if (leaf->volume.min.is_equal_approx(volume.min) && leaf->volume.max.is_equal_approx(volume.max)) {
		return false;
	}

	_remove_leaf(leaf);
	leaf->volume = volume;
	_insert_leaf(bvh_root, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_remove_leaf(leaf);
	_delete_node(leaf);
	--leaf_count;
}

void DynamicBVH::clear() {
	if (bvh_root) {
		_recurse_delete_node(bvh_root);
	}
	bvh_root = nullptr;
	leaf_count = 0;
	path_counter = 0;
}

void DynamicBVH::set_index(int32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

int32_t DynamicBVH::get_index() const {
	return index;
}

int DynamicBVH::get_max_depth() const {
	if (!bvh_root) {
		return 0;
	}
	struct Entry {
		const Node *node;
		int depth;
	};
	LocalVector<Entry> stack;
	stack.push_back({ bvh_root, 1 });
	int max_depth = 0;
	while (!stack.is_empty()) {
		const Entry entry = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (entry.node->is_internal()) {
			stack.push_back({ entry.node->children[1], entry.depth + 1 });
			stack.push_back({ entry.node->children[0], entry.depth + 1 });
		} else {
			max_depth = MAX(max_depth, entry.depth);
		}
	}
	return max_depth;
}

void DynamicBVH::get_elements(LocalVector<ID> &r_elements) const {
	if (!bvh_root) {
		return;
	}
	LocalVector<Node *> stack;
	stack.push_back(bvh_root);
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		} else {
			ID id;
			id.node = node;
			r_elements.push_back(id);
		}
	}
}

void DynamicBVH::optimize_bottom_up() {
	if (bvh_root) {
		LocalVector<Node *> leaves;
		_fetch_leaves(bvh_root, leaves);
		_bottom_up(&leaves[0], leaves.size());
		bvh_root = leaves[0];
	}
}

void DynamicBVH::optimize_top_down(int p_bu_threshold) {
	// Checked before the leaves are fetched: a refused build must leave the tree whole.
	ERR_FAIL_COND(p_bu_threshold <= 1);
	if (bvh_root) {
		LocalVector<Node *> leaves;
		_fetch_leaves(bvh_root, leaves);
		bvh_root = _top_down(&leaves[0], leaves.size(), p_bu_threshold);
		bvh_root->parent = nullptr;
	}
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}

	if (bvh_root && (p_passes > 0)) {
		do {
			Node *node = bvh_root;
			unsigned bit = 0;
			while (node->is_internal()) {
				node = _node_sort(node, bvh_root)->children[(path_counter >> bit) & 1];
				bit = (bit + 1) & (sizeof(unsigned) * 8 - 1);
			}
			_remove_leaf(node);
			_insert_leaf(bvh_root, node);
			++path_counter;
		} while (--p_passes);
	}
}

DynamicBVH::~DynamicBVH() {
	clear();
}
