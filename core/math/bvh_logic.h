#pragma once

// Placement and balancing of the paired bounding-volume tree.

#include "core/math/bvh_tree.h"

// Descends to the leaf node nearest the box; a full leaf is split first.
template <typename T, typename BOUNDS, typename POINT>
uint32_t PairedBVHTree<T, BOUNDS, POINT>::_logic_choose_item_add_node(uint32_t p_node_id, const BoxType &p_box) {
	while (true) {
		const TreeNode &tnode = nodes[p_node_id];
		if (tnode.is_leaf()) {
			if (_node_get_leaf(tnode).num_items < MAX_ITEMS) {
				return p_node_id;
			}
			return split_leaf(p_node_id, p_box);
		}

		if (tnode.num_children == 1) {
			WARN_PRINT_ONCE("BVH::recursive_choose_item_add_node, node with 1 child, recovering");
			p_node_id = tnode.child_ids[0];
			continue;
		}

		const uint32_t child0 = tnode.child_ids[0];
		const uint32_t child1 = tnode.child_ids[1];
		const float d0 = p_box.find_proximity(nodes[child0].aabb);
		const float d1 = p_box.find_proximity(nodes[child1].aabb);
		p_node_id = (d0 < d1) ? child0 : child1;
	}
}

// Rotates the taller grandchild side up when the two children's heights differ by more
// than one. Returns the node now in A's place.
template <typename T, typename BOUNDS, typename POINT>
uint32_t PairedBVHTree<T, BOUNDS, POINT>::_logic_balance(uint32_t p_node_id, uint32_t p_tree_id) {
	const uint32_t iA = p_node_id;
	TreeNode *A = &nodes[iA];
	if (A->is_leaf() || A->height == 1) {
		return iA;
	}

	CRASH_COND(A->num_children != 2);

	const uint32_t iB = A->child_ids[0];
	const uint32_t iC = A->child_ids[1];
	TreeNode *B = &nodes[iB];
	TreeNode *C = &nodes[iC];

	const int32_t balance = C->height - B->height;

	// C is higher: promote C.
	if (balance > 1) {
		const uint32_t iF = C->child_ids[0];
		const uint32_t iG = C->child_ids[1];
		TreeNode *F = &nodes[iF];
		TreeNode *G = &nodes[iG];

		C->child_ids[0] = iA;
		C->parent_id = A->parent_id;
		A->parent_id = iC;

		if (C->parent_id != INVALID) {
			TreeNode &parent = nodes[C->parent_id];
			if (parent.child_ids[0] == iA) {
				parent.child_ids[0] = iC;
			} else {
				parent.child_ids[1] = iC;
			}
		} else {
			_set_root(iC, p_tree_id);
		}

		if (F->height > G->height) {
			C->child_ids[1] = iF;
			A->child_ids[1] = iG;
			G->parent_id = iA;
			A->aabb = B->aabb;
			A->aabb.merge(G->aabb);
			C->aabb = A->aabb;
			C->aabb.merge(F->aabb);
			A->height = 1 + MAX(B->height, G->height);
			C->height = 1 + MAX(A->height, F->height);
		} else {
			C->child_ids[1] = iG;
			A->child_ids[1] = iF;
			F->parent_id = iA;
			A->aabb = B->aabb;
			A->aabb.merge(F->aabb);
			C->aabb = A->aabb;
			C->aabb.merge(G->aabb);
			A->height = 1 + MAX(B->height, F->height);
			C->height = 1 + MAX(A->height, G->height);
		}
		return iC;
	}

	// B is higher: promote B.
	if (balance < -1) {
		const uint32_t iD = B->child_ids[0];
		const uint32_t iE = B->child_ids[1];
		TreeNode *D = &nodes[iD];
		TreeNode *E = &nodes[iE];

		B->child_ids[1] = iA;
		B->parent_id = A->parent_id;
		A->parent_id = iB;

		if (B->parent_id != INVALID) {
			TreeNode &parent = nodes[B->parent_id];
			if (parent.child_ids[0] == iA) {
				parent.child_ids[0] = iB;
			} else {
				parent.child_ids[1] = iB;
			}
		} else {
			_set_root(iB, p_tree_id);
		}

		if (D->height > E->height) {
			B->child_ids[0] = iD;
			A->child_ids[0] = iE;
			E->parent_id = iA;
			A->aabb = C->aabb;
			A->aabb.merge(E->aabb);
			B->aabb = A->aabb;
			B->aabb.merge(D->aabb);
			A->height = 1 + MAX(C->height, E->height);
			B->height = 1 + MAX(A->height, D->height);
		} else {
			B->child_ids[0] = iE;
			A->child_ids[0] = iD;
			D->parent_id = iA;
			A->aabb = C->aabb;
			A->aabb.merge(D->aabb);
			B->aabb = A->aabb;
			B->aabb.merge(E->aabb);
			A->height = 1 + MAX(C->height, D->height);
			B->height = 1 + MAX(A->height, E->height);
		}
		return iB;
	}

	return iA;
}
