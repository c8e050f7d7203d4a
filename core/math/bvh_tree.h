#pragma once

// Item store and spatial index beneath the physics broad phases. Items (user data,
// sub-index, box) live in leaves of up to 128 items, arranged in up to two separate trees
// of nodes with two children each. The tree balances itself with rotations, refits
// lazily, re-inserts one item per update to improve its shape over time and answers box,
// segment and point culls. Next to each item it keeps what the pairing layer needs: a
// pairing box, the current partners and the tick of the last change.
//
// Every record lives in a pooled array addressed by 32-bit id, so any request on a pool
// may move that pool's records: references into a pool are re-fetched after requests.

#include "core/error/error_macros.h"
#include "core/math/bvh_structs.h"
#include "core/templates/local_vector.h"
#include "core/templates/pooled_list.h"
#include "core/typedefs.h"

#include <cstring>

template <typename T, typename BOUNDS, typename POINT>
class PairedBVHTree {
public:
	static constexpr int AXES = POINT::AXIS_COUNT;
	static constexpr int NUM_TREES = 2;
	static constexpr int MAX_CHILDREN = 2;
	static constexpr int MAX_ITEMS = 128;
	static constexpr uint32_t INVALID = BVHCommon::INVALID;

	typedef BVHBox<BOUNDS, POINT> BoxType;
	typedef BVHTreeNode<BoxType> TreeNode;
	typedef BVHTreeLeaf<BoxType, MAX_ITEMS> TreeLeaf;
	typedef BVHItemLink ItemLink;
	typedef BVHItemInfo<T> ItemInfo;
	typedef BVHItemPairList<BOUNDS> ItemPairList;

	// One cull: the shape, the trees it selects and where the translated hits go.
	struct CullQuery {
		int32_t total_hits = 0;
		int32_t stored_hits = 0;
		int32_t max_results = 0;
		T **results = nullptr;
		int32_t *subindices = nullptr;
		BoxType box;
		POINT point;
		POINT segment_from;
		POINT segment_to;
		// Bit n selects tree n.
		uint32_t collision_mask = 0xFFFFFFFF;
	};

	PooledList<ItemLink> item_links;
	PooledList<ItemInfo> item_infos;
	PooledList<ItemPairList> item_pair_lists;
	PooledList<TreeNode> nodes;
	PooledList<TreeLeaf> leaves;

	LocalVector<uint32_t> active_items;
	uint32_t next_active = 0;

	LocalVector<uint32_t> cull_hits;

	uint32_t root_node_ids[NUM_TREES];

	// Margin around items when node boxes are computed.
	float node_expansion = 0.5f;
	// Margin added to moved items' stored boxes.
	float pairing_expansion = 0.1f;
	// Below this much total shrinkage a moved item keeps its stored box.
	float shrink_threshold = 0.0f;

private:
	// Depth of the culls' fixed stack; deeper walks move to the heap.
	static constexpr int ALLOCA_STACK_SIZE = 128;

	// Stack of the iterative walks: a fixed local array first, the heap when it fills.
	template <typename E>
	struct WalkStack {
		E local[ALLOCA_STACK_SIZE];
		LocalVector<E> aux;
		E *stack = local;
		int depth = 0;
		int threshold = ALLOCA_STACK_SIZE - 2;

		void push(const E &p_entry) {
			if (depth > threshold) {
				if (aux.is_empty()) {
					aux.resize(ALLOCA_STACK_SIZE * 2);
					memcpy((void *)aux.ptr(), (const void *)local, sizeof(E) * ALLOCA_STACK_SIZE);
				} else {
					aux.resize(aux.size() * 2);
				}
				stack = aux.ptr();
				threshold = (int)aux.size() - 2;
			}
			stack[depth++] = p_entry;
		}
		bool pop(E &r_entry) {
			if (depth == 0) {
				return false;
			}
			r_entry = stack[--depth];
			return true;
		}
	};

	TreeLeaf &_node_get_leaf(const TreeNode &p_node) { return leaves[p_node.get_leaf_id()]; }

	void _node_free_node_and_leaf(uint32_t p_node_id) {
		TreeNode &tnode = nodes[p_node_id];
		if (tnode.is_leaf()) {
			leaves.free(tnode.get_leaf_id());
		}
		nodes.free(p_node_id);
	}

	void _create_root_node(int p_tree_id) {
		if (root_node_ids[p_tree_id] != INVALID) {
			return;
		}
		uint32_t root_node_id;
		TreeNode *node = nodes.acquire(root_node_id);
		node->clear();
		root_node_ids[p_tree_id] = root_node_id;

		uint32_t leaf_id;
		TreeLeaf *leaf = leaves.acquire(leaf_id);
		leaf->clear();
		nodes[root_node_id].set_leaf_id(leaf_id);
	}

	void _set_root(uint32_t p_node_id, uint32_t p_tree_id) {
		root_node_ids[p_tree_id] = p_node_id;
		nodes[p_node_id].parent_id = INVALID;
	}

	// The stored box of a live item.
	const BoxType &_item_box(uint32_t p_item_id) const {
		const ItemLink &link = item_links[p_item_id];
		const TreeNode &tnode = nodes[link.node_id];
		return leaves[tnode.get_leaf_id()].aabbs[link.item_id];
	}

	void _cull_hit(uint32_t p_item_id) { cull_hits.push_back(p_item_id); }
	bool _cull_hits_full(const CullQuery &p_query) const {
		return (int64_t)cull_hits.size() >= (int64_t)p_query.max_results;
	}

	void _cull_translate_hits(CullQuery &p_query);
	void _cull_aabb_iterative(uint32_t p_node_id, CullQuery &p_query);
	void _cull_segment_iterative(uint32_t p_node_id, CullQuery &p_query);
	void _cull_point_iterative(uint32_t p_node_id, CullQuery &p_query);

	void _split_groups(uint16_t *p_group_a, int &r_num_a, uint16_t *p_group_b, int &r_num_b, const BoxType *p_boxes, const POINT &p_center, int p_axis);

public:
	// Building blocks, in the order of the data flow.
	uint32_t _logic_choose_item_add_node(uint32_t p_node_id, const BoxType &p_box);
	uint32_t _logic_balance(uint32_t p_node_id, uint32_t p_tree_id);

	bool node_add_item(uint32_t p_node_id, uint32_t p_item_id, const BoxType &p_box);
	uint32_t split_leaf(uint32_t p_node_id, const BoxType &p_box);
	void node_remove_item(uint32_t p_item_id, uint32_t p_tree_id, BoxType *r_old_box = nullptr);
	uint32_t node_remove_child(uint32_t p_node_id, uint32_t p_child_id, uint32_t p_tree_id);
	void node_update_aabb(uint32_t p_node_id);
	void refit_upwards(uint32_t p_node_id);
	void refit_upwards_balanced(uint32_t p_node_id, uint32_t p_tree_id);

	uint32_t item_add(T *p_userdata, const BOUNDS &p_bounds, int32_t p_subindex, uint32_t p_tree_id, uint32_t p_collision_mask);
	void item_remove(uint32_t p_item_id);
	bool item_move(uint32_t p_item_id, const BOUNDS &p_bounds);
	bool item_set_tree(uint32_t p_item_id, uint32_t p_tree_id, uint32_t p_collision_mask);
	BOUNDS item_get_aabb(uint32_t p_item_id) const { return _item_box(p_item_id).to_bounds(); }
	T *item_get_userdata(uint32_t p_item_id) const { return item_infos[p_item_id].userdata; }
	int32_t item_get_subindex(uint32_t p_item_id) const { return item_infos[p_item_id].subindex; }
	uint32_t item_get_tree_id(uint32_t p_item_id) const { return item_infos[p_item_id].tree_id; }

	void update();

	void cull_aabb(CullQuery &p_query, bool p_translate = true);
	void cull_segment(CullQuery &p_query);
	// Offered by the 3D tree only.
	void cull_point(CullQuery &p_query)
		requires(AXES == 3)
	{
		cull_hits.clear();
		p_query.stored_hits = 0;
		for (int t = 0; t < NUM_TREES; t++) {
			if (root_node_ids[t] == INVALID || !(p_query.collision_mask & (1u << t))) {
				continue;
			}
			_cull_point_iterative(root_node_ids[t], p_query);
		}
		_cull_translate_hits(p_query);
	}

	PairedBVHTree() {
		for (int i = 0; i < NUM_TREES; i++) {
			root_node_ids[i] = INVALID;
		}
		// Leaf ids are stored negated in the node, so id 0 cannot be told apart from an
		// internal node without children: it is taken once and never used.
		uint32_t dummy_leaf_id;
		leaves.acquire(dummy_leaf_id)->clear();

		// Step by step in single precision, as the value is compared in it.
		float threshold = pairing_expansion;
		threshold *= (float)AXES;
		threshold *= 2.0f;
		threshold *= 1.1f;
		shrink_threshold = threshold;
	}
};

template <typename T, typename BOUNDS, typename POINT>
bool PairedBVHTree<T, BOUNDS, POINT>::node_add_item(uint32_t p_node_id, uint32_t p_item_id, const BoxType &p_box) {
	item_links[p_item_id].node_id = p_node_id;
	TreeNode &tnode = nodes[p_node_id];
	TreeLeaf &leaf = _node_get_leaf(tnode);

	BoxType expanded = p_box;
	expanded.expand(node_expansion);

	bool grew = false;
	if (!leaf.num_items) {
		tnode.aabb = expanded;
		grew = true;
	} else if (!tnode.aabb.is_other_within(expanded)) {
		tnode.aabb.merge(expanded);
		grew = true;
	}

	const uint32_t slot = leaf.request_item();
	item_links[p_item_id].item_id = slot;
	// The leaf keeps the item's own box; only node boxes carry the margin.
	leaf.aabbs[slot] = p_box;
	leaf.item_ids[slot] = p_item_id;
	return grew;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::_split_groups(uint16_t *p_group_a, int &r_num_a, uint16_t *p_group_b, int &r_num_b, const BoxType *p_boxes, const POINT &p_center, int p_axis) {
	for (int a = 0; a < r_num_a; a++) {
		const uint16_t candidate = p_group_a[a];
		if (p_boxes[candidate].min[p_axis] > p_center[p_axis]) {
			p_group_b[r_num_b++] = candidate;
			// The last entry fills the hole and is examined next.
			p_group_a[a] = p_group_a[r_num_a - 1];
			r_num_a--;
			a--;
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
uint32_t PairedBVHTree<T, BOUNDS, POINT>::split_leaf(uint32_t p_node_id, const BoxType &p_box) {
	// Two new empty leaf nodes under the split node.
	uint32_t child_ids[MAX_CHILDREN];
	for (int n = 0; n < MAX_CHILDREN; n++) {
		uint32_t child_id;
		TreeNode *child = nodes.acquire(child_id);
		child->clear();
		child->parent_id = p_node_id;
		uint32_t leaf_id;
		TreeLeaf *leaf = leaves.acquire(leaf_id);
		leaf->clear();
		nodes[child_id].set_leaf_id(leaf_id);
		child_ids[n] = child_id;
	}

	TreeNode &tnode = nodes[p_node_id];
	const uint32_t orig_leaf_id = tnode.get_leaf_id();
	tnode.child_ids[0] = child_ids[0];
	tnode.child_ids[1] = child_ids[1];
	tnode.num_children = 2;

	// Candidates: the old items in slot order, then the new one.
	const TreeLeaf &orig_leaf = leaves[orig_leaf_id];
	const int num_items = orig_leaf.num_items;
	const int new_candidate = num_items;
	BoxType boxes[MAX_ITEMS + 1];
	uint32_t item_ids[MAX_ITEMS + 1];
	for (int n = 0; n < num_items; n++) {
		boxes[n] = orig_leaf.aabbs[n];
		item_ids[n] = orig_leaf.item_ids[n];
	}
	boxes[new_candidate] = p_box;
	item_ids[new_candidate] = INVALID;

	const POINT size = tnode.aabb.calculate_size();
	const POINT center = tnode.aabb.min + (size * 0.5f);

	// Axes from the longest to the shortest.
	int order[AXES];
	if constexpr (AXES == 2) {
		order[0] = (size[1] > size[0]) ? 1 : 0;
		order[1] = 1 - order[0];
	} else {
		const float x = size[0];
		const float y = size[1];
		const float z = size[2];
		const int longest = (x < y) ? ((y < z) ? 2 : 1) : ((x < z) ? 2 : 0);
		const int shortest = (x < y) ? ((z <= x) ? 2 : 0) : ((z <= y) ? 2 : 1);
		order[0] = longest;
		order[2] = shortest;
		order[1] = 3 - longest - shortest;
	}

	uint16_t group_a[MAX_ITEMS + 1];
	uint16_t group_b[MAX_ITEMS + 1];
	int num_a = num_items + 1;
	int num_b = 0;
	for (int n = 0; n < num_a; n++) {
		group_a[n] = (uint16_t)n;
	}

	_split_groups(group_a, num_a, group_b, num_b, boxes, center, order[0]);

	// A lopsided split on the longest axis: look for a better axis.
	const int min_threshold = MAX_ITEMS / 4;
	const int first_min = MIN(num_a, num_b);
	if (first_min < min_threshold) {
		for (int n = 0; n < num_b; n++) {
			group_a[num_a++] = group_b[n];
		}
		num_b = 0;

		int best_axis = 0;
		int best_min = first_min;
		for (int a = 1; a < AXES; a++) {
			int count = 0;
			for (int n = 0; n < num_a; n++) {
				if (boxes[group_a[n]].min[order[a]] > center[order[a]]) {
					count++;
				}
			}
			const int axis_min = MIN(count, num_a - count);
			if (axis_min > best_min) {
				best_min = axis_min;
				best_axis = a;
			}
		}

		if (best_min > 0) {
			_split_groups(group_a, num_a, group_b, num_b, boxes, center, order[best_axis]);
		}
	}

	// Never leave a child empty.
	if (!num_b) {
		group_b[num_b++] = group_a[0];
		num_a--;
		group_a[0] = group_a[num_a];
	}
	if (!num_a) {
		group_a[num_a++] = group_b[0];
		num_b--;
		group_b[0] = group_b[num_b];
	}

	uint32_t wanted_node = INVALID;
	for (int n = 0; n < num_a; n++) {
		const uint16_t c = group_a[n];
		if (c == new_candidate) {
			wanted_node = child_ids[0];
			continue;
		}
		node_add_item(child_ids[0], item_ids[c], boxes[c]);
	}
	for (int n = 0; n < num_b; n++) {
		const uint16_t c = group_b[n];
		if (c == new_candidate) {
			wanted_node = child_ids[1];
			continue;
		}
		node_add_item(child_ids[1], item_ids[c], boxes[c]);
	}

	leaves.free(orig_leaf_id);

	for (int ch = 0; ch < MAX_CHILDREN; ch++) {
		const TreeLeaf &leaf = leaves[nodes[child_ids[ch]].get_leaf_id()];
		for (int n = 0; n < leaf.num_items; n++) {
			ItemLink &link = item_links[leaf.item_ids[n]];
			link.node_id = child_ids[ch];
			link.item_id = n;
		}
	}

	refit_upwards(p_node_id);
	return wanted_node;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::node_remove_item(uint32_t p_item_id, uint32_t p_tree_id, BoxType *r_old_box) {
	ItemLink &link = item_links[p_item_id];
	const uint32_t owner_node_id = link.node_id;
	if (owner_node_id == INVALID) {
		return;
	}

	TreeNode &tnode = nodes[owner_node_id];
	CRASH_COND(!tnode.is_leaf());
	TreeLeaf &leaf = _node_get_leaf(tnode);

	// An item well inside the node's box cannot have set it: no refit needed.
	BoxType inner_bound = tnode.aabb;
	inner_bound.expand(-node_expansion - 0.001f);
	const bool inner_item = inner_bound.is_other_within(leaf.aabbs[link.item_id]);

	if (r_old_box) {
		*r_old_box = leaf.aabbs[link.item_id];
	}

	leaf.remove_item_unordered(link.item_id);

	if (leaf.num_items) {
		const uint32_t moved_item_id = leaf.item_ids[link.item_id];
		item_links[moved_item_id].item_id = link.item_id;
		if (!inner_item) {
			leaf.dirty = 1;
		}
	} else {
		// An empty root leaf stays in place.
		const uint32_t parent_id = tnode.parent_id;
		if (parent_id != INVALID) {
			const uint32_t refit_from = node_remove_child(parent_id, owner_node_id, p_tree_id);
			if (refit_from != INVALID) {
				refit_upwards(refit_from);
			}
			_node_free_node_and_leaf(owner_node_id);
		}
	}

	ItemLink &link_after = item_links[p_item_id];
	link_after.node_id = INVALID;
	link_after.item_id = INVALID;
}

// Returns the lowest surviving node whose box needs recomputing, INVALID for none.
template <typename T, typename BOUNDS, typename POINT>
uint32_t PairedBVHTree<T, BOUNDS, POINT>::node_remove_child(uint32_t p_node_id, uint32_t p_child_id, uint32_t p_tree_id) {
	TreeNode &tnode = nodes[p_node_id];
	for (int n = 0; n < tnode.num_children; n++) {
		if (tnode.child_ids[n] == p_child_id) {
			tnode.child_ids[n] = tnode.child_ids[tnode.num_children - 1];
			tnode.num_children--;
			break;
		}
	}

	if (tnode.num_children > 1) {
		return p_node_id;
	}

	const uint32_t grandparent_id = tnode.parent_id;
	if (tnode.num_children == 1) {
		// The sibling takes this node's place.
		const uint32_t sibling_id = tnode.child_ids[0];
		if (grandparent_id == INVALID) {
			_set_root(sibling_id, p_tree_id);
		} else {
			TreeNode &grandparent = nodes[grandparent_id];
			for (int n = 0; n < grandparent.num_children; n++) {
				if (grandparent.child_ids[n] == p_node_id) {
					grandparent.child_ids[n] = sibling_id;
					break;
				}
			}
			nodes[sibling_id].parent_id = grandparent_id;
		}
		_node_free_node_and_leaf(p_node_id);
		return grandparent_id;
	}

	// No child left.
	if (grandparent_id == INVALID) {
		return p_node_id;
	}
	const uint32_t refit_from = node_remove_child(grandparent_id, p_node_id, p_tree_id);
	_node_free_node_and_leaf(p_node_id);
	return refit_from;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::node_update_aabb(uint32_t p_node_id) {
	TreeNode &tnode = nodes[p_node_id];
	tnode.aabb.set_empty();
	tnode.height = 0;

	if (tnode.is_leaf()) {
		const TreeLeaf &leaf = _node_get_leaf(tnode);
		for (int n = 0; n < leaf.num_items; n++) {
			tnode.aabb.merge(leaf.aabbs[n]);
		}
		tnode.aabb.expand(node_expansion);
	} else {
		for (int n = 0; n < tnode.num_children; n++) {
			const TreeNode &child = nodes[tnode.child_ids[n]];
			tnode.aabb.merge(child.aabb);
			tnode.height = MAX(tnode.height, child.height);
		}
		tnode.height++;
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::refit_upwards(uint32_t p_node_id) {
	while (p_node_id != INVALID) {
		node_update_aabb(p_node_id);
		p_node_id = nodes[p_node_id].parent_id;
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::refit_upwards_balanced(uint32_t p_node_id, uint32_t p_tree_id) {
	while (p_node_id != INVALID) {
		p_node_id = _logic_balance(p_node_id, p_tree_id);
		node_update_aabb(p_node_id);
		p_node_id = nodes[p_node_id].parent_id;
	}
}

template <typename T, typename BOUNDS, typename POINT>
uint32_t PairedBVHTree<T, BOUNDS, POINT>::item_add(T *p_userdata, const BOUNDS &p_bounds, int32_t p_subindex, uint32_t p_tree_id, uint32_t p_collision_mask) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_tree_id, (uint32_t)NUM_TREES, INVALID);

	uint32_t item_id;
	ItemLink *link = item_links.acquire(item_id);
	link->node_id = INVALID;
	link->item_id = INVALID;

	// The three pools are requested and freed together, so the ids agree.
	uint32_t info_id;
	ItemInfo *info = item_infos.acquire(info_id);
	uint32_t pairs_id;
	ItemPairList *pairs = item_pair_lists.acquire(pairs_id);
	DEV_ASSERT(info_id == item_id && pairs_id == item_id);
	pairs->clear();

	info->tree_id = p_tree_id;
	info->collision_mask = p_collision_mask;
	info->changed_tick = 0;
	info->subindex = p_subindex;
	info->userdata = p_userdata;
	info->active_index = active_items.size();
	active_items.push_back(item_id);

	BoxType box;
	box.from(p_bounds);

	_create_root_node(p_tree_id);
	const uint32_t node_id = _logic_choose_item_add_node(root_node_ids[p_tree_id], box);
	if (node_add_item(node_id, item_id, box)) {
		const uint32_t parent_id = nodes[node_id].parent_id;
		if (parent_id != INVALID) {
			refit_upwards_balanced(parent_id, p_tree_id);
		}
	}
	return item_id;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::item_remove(uint32_t p_item_id) {
	const uint32_t tree_id = item_infos[p_item_id].tree_id;

	const uint32_t active_index = item_infos[p_item_id].active_index;
	active_items.remove_at_unordered(active_index);
	if (active_index < active_items.size()) {
		item_infos[active_items[active_index]].active_index = active_index;
	}

	node_remove_item(p_item_id, tree_id);

	item_links.free(p_item_id);
	item_infos.free(p_item_id);
	item_pair_lists.free(p_item_id);
}

template <typename T, typename BOUNDS, typename POINT>
bool PairedBVHTree<T, BOUNDS, POINT>::item_move(uint32_t p_item_id, const BOUNDS &p_bounds) {
	BoxType box;
	box.from(p_bounds);

	// Items with many partners get less margin, so their pair lists stay short.
	const double partner_scale = (double)(float)item_pair_lists[p_item_id].partner_count * 0.1111111111111111;
	box.expand((float)(pairing_expansion * (1.0 - MIN(partner_scale, 1.0))));

	const ItemLink &link = item_links[p_item_id];
	if (link.node_id != INVALID) {
		TreeNode &tnode = nodes[link.node_id];
		if (tnode.aabb.is_other_within(box)) {
			// Inside the node: only the stored box may need rewriting.
			BoxType &stored = _node_get_leaf(tnode).aabbs[link.item_id];
			const BOUNDS stored_bounds = stored.to_bounds();
			const POINT stored_end = stored_bounds.position + stored_bounds.size;
			const POINT new_end = p_bounds.position + p_bounds.size;
			bool encloses = true;
			float stored_size_sum = 0.0f;
			float new_size_sum = 0.0f;
			for (int i = 0; i < AXES; i++) {
				if (!(stored_bounds.position[i] <= p_bounds.position[i] && stored_end[i] >= new_end[i])) {
					encloses = false;
				}
				stored_size_sum += stored_bounds.size[i];
				new_size_sum += p_bounds.size[i];
			}
			if (encloses && (stored_size_sum - new_size_sum) < shrink_threshold) {
				return false;
			}
			stored = box;
			return true;
		}
	}

	const uint32_t tree_id = item_infos[p_item_id].tree_id;
	node_remove_item(p_item_id, tree_id);
	_create_root_node(tree_id);
	const uint32_t node_id = _logic_choose_item_add_node(root_node_ids[tree_id], box);
	if (node_add_item(node_id, p_item_id, box)) {
		const uint32_t parent_id = nodes[node_id].parent_id;
		if (parent_id != INVALID) {
			refit_upwards(parent_id);
		}
	}
	return true;
}

template <typename T, typename BOUNDS, typename POINT>
bool PairedBVHTree<T, BOUNDS, POINT>::item_set_tree(uint32_t p_item_id, uint32_t p_tree_id, uint32_t p_collision_mask) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_tree_id, (uint32_t)NUM_TREES, false);
	{
		const ItemInfo &info = item_infos[p_item_id];
		if (info.tree_id == p_tree_id && info.collision_mask == p_collision_mask) {
			return false;
		}
	}

	BoxType box;
	const uint32_t old_tree_id = item_infos[p_item_id].tree_id;
	if (item_links[p_item_id].node_id != INVALID) {
		box = _item_box(p_item_id);
	} else {
		box.set_empty();
	}
	node_remove_item(p_item_id, old_tree_id);

	ItemInfo &info = item_infos[p_item_id];
	info.tree_id = p_tree_id;
	info.collision_mask = p_collision_mask;

	_create_root_node(p_tree_id);
	const uint32_t node_id = _logic_choose_item_add_node(root_node_ids[p_tree_id], box);
	if (node_add_item(node_id, p_item_id, box)) {
		const uint32_t parent_id = nodes[node_id].parent_id;
		if (parent_id != INVALID) {
			refit_upwards_balanced(parent_id, p_tree_id);
		}
	}
	return true;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::update() {
	// Lazy refit of leaves that lost a boundary item.
	for (int t = 0; t < NUM_TREES; t++) {
		if (root_node_ids[t] == INVALID) {
			continue;
		}
		WalkStack<uint32_t> stack;
		stack.push(root_node_ids[t]);
		uint32_t node_id;
		while (stack.pop(node_id)) {
			TreeNode &tnode = nodes[node_id];
			if (tnode.is_leaf()) {
				TreeLeaf &leaf = _node_get_leaf(tnode);
				if (leaf.dirty) {
					leaf.dirty = 0;
					refit_upwards(node_id);
				}
			} else {
				for (int n = 0; n < tnode.num_children; n++) {
					stack.push(tnode.child_ids[n]);
				}
			}
		}
	}

	// Re-insert one item per call: over time every item finds a better leaf.
	if (next_active >= active_items.size()) {
		next_active = 0;
	}
	if (active_items.is_empty()) {
		return;
	}
	const uint32_t item_id = active_items[next_active++];
	if (item_links[item_id].node_id == INVALID) {
		return;
	}
	const uint32_t tree_id = item_infos[item_id].tree_id;
	BoxType box;
	node_remove_item(item_id, tree_id, &box);
	const uint32_t node_id = _logic_choose_item_add_node(root_node_ids[tree_id], box);
	node_add_item(node_id, item_id, box);
	refit_upwards_balanced(node_id, tree_id);
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::_cull_translate_hits(CullQuery &p_query) {
	int64_t num_hits = cull_hits.size();
	const int64_t left = (int64_t)p_query.max_results - (int64_t)p_query.total_hits;
	if (num_hits > left) {
		num_hits = left;
	}
	if (num_hits < 0) {
		num_hits = 0;
	}
	for (int64_t k = 0; k < num_hits; k++) {
		const uint32_t item_id = cull_hits[(uint32_t)k];
		const ItemInfo &info = item_infos[item_id];
		if (p_query.results) {
			p_query.results[p_query.total_hits + k] = info.userdata;
		}
		if (p_query.subindices) {
			p_query.subindices[p_query.total_hits + k] = info.subindex;
		}
	}
	p_query.stored_hits = (int32_t)num_hits;
	p_query.total_hits += (int32_t)num_hits;
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::_cull_aabb_iterative(uint32_t p_node_id, CullQuery &p_query) {
	struct Entry {
		uint32_t node_id;
		bool fully_within;
	};
	WalkStack<Entry> stack;
	stack.push({ p_node_id, false });
	Entry entry;
	while (stack.pop(entry)) {
		const TreeNode &tnode = nodes[entry.node_id];
		if (tnode.is_leaf()) {
			if (_cull_hits_full(p_query)) {
				return;
			}
			// Items are tested even in a leaf wholly inside the query: an item with a NaN
			// component is left out of its node's box (see BVHBox::merge), so that box
			// does not vouch for it, and it must hit nothing.
			const TreeLeaf &leaf = _node_get_leaf(tnode);
			for (int n = 0; n < leaf.num_items; n++) {
				if (leaf.aabbs[n].intersects(p_query.box)) {
					_cull_hit(leaf.item_ids[n]);
				}
			}
		} else if (!entry.fully_within) {
			for (int n = 0; n < tnode.num_children; n++) {
				const uint32_t child_id = tnode.child_ids[n];
				const BoxType &child_box = nodes[child_id].aabb;
				if (child_box.intersects(p_query.box)) {
					stack.push({ child_id, p_query.box.is_other_within(child_box) });
				}
			}
		} else {
			for (int n = 0; n < tnode.num_children; n++) {
				stack.push({ tnode.child_ids[n], true });
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::_cull_segment_iterative(uint32_t p_node_id, CullQuery &p_query) {
	WalkStack<uint32_t> stack;
	stack.push(p_node_id);
	uint32_t node_id;
	while (stack.pop(node_id)) {
		const TreeNode &tnode = nodes[node_id];
		if (tnode.is_leaf()) {
			if (_cull_hits_full(p_query)) {
				return;
			}
			const TreeLeaf &leaf = _node_get_leaf(tnode);
			for (int n = 0; n < leaf.num_items; n++) {
				if (leaf.aabbs[n].intersects_segment(p_query.segment_from, p_query.segment_to)) {
					_cull_hit(leaf.item_ids[n]);
				}
			}
		} else {
			for (int n = 0; n < tnode.num_children; n++) {
				const uint32_t child_id = tnode.child_ids[n];
				if (nodes[child_id].aabb.intersects_segment(p_query.segment_from, p_query.segment_to)) {
					stack.push(child_id);
				}
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::_cull_point_iterative(uint32_t p_node_id, CullQuery &p_query) {
	WalkStack<uint32_t> stack;
	stack.push(p_node_id);
	uint32_t node_id;
	while (stack.pop(node_id)) {
		const TreeNode &tnode = nodes[node_id];
		if (!tnode.aabb.intersects_point(p_query.point)) {
			continue;
		}
		if (tnode.is_leaf()) {
			if (_cull_hits_full(p_query)) {
				return;
			}
			const TreeLeaf &leaf = _node_get_leaf(tnode);
			for (int n = 0; n < leaf.num_items; n++) {
				if (leaf.aabbs[n].intersects_point(p_query.point)) {
					_cull_hit(leaf.item_ids[n]);
				}
			}
		} else {
			for (int n = 0; n < tnode.num_children; n++) {
				stack.push(tnode.child_ids[n]);
			}
		}
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::cull_aabb(CullQuery &p_query, bool p_translate) {
	cull_hits.clear();
	p_query.stored_hits = 0;
	for (int t = 0; t < NUM_TREES; t++) {
		if (root_node_ids[t] == INVALID || !(p_query.collision_mask & (1u << t))) {
			continue;
		}
		_cull_aabb_iterative(root_node_ids[t], p_query);
	}
	if (p_translate) {
		_cull_translate_hits(p_query);
	}
}

template <typename T, typename BOUNDS, typename POINT>
void PairedBVHTree<T, BOUNDS, POINT>::cull_segment(CullQuery &p_query) {
	cull_hits.clear();
	p_query.stored_hits = 0;
	for (int t = 0; t < NUM_TREES; t++) {
		if (root_node_ids[t] == INVALID || !(p_query.collision_mask & (1u << t))) {
			continue;
		}
		_cull_segment_iterative(root_node_ids[t], p_query);
	}
	_cull_translate_hits(p_query);
}

#include "core/math/bvh_logic.h"
