#include "core/math/bvh.h"

#include "core/math/aabb.h"
#include "core/math/random_pcg.h"
#include "core/math/rect2.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Stand-in for a physics collision object: two objects may pair when the layer of either
// shares a bit with the mask of the other.
struct CollisionObject {
	uint32_t layer = 1;
	uint32_t mask = 1;
};

struct LayerPairTest {
	static bool user_pair_check(const CollisionObject *p_a, const CollisionObject *p_b) {
		return (p_a->layer & p_b->mask) || (p_b->layer & p_a->mask);
	}
};

typedef PairedBVHTree<CollisionObject, AABB, Vector3> Tree3D;
typedef PairedBVHTree<CollisionObject, Rect2, Vector2> Tree2D;
typedef PairedBVHManager<CollisionObject, AABB, Vector3, LayerPairTest> Manager3D;
typedef PairedBVHManager<CollisionObject, Rect2, Vector2, LayerPairTest> Manager2D;

// How the broad phases place objects.
constexpr uint32_t STATIC_TREE = 0;
constexpr uint32_t STATIC_MASK = 2;
constexpr uint32_t DYNAMIC_TREE = 1;
constexpr uint32_t DYNAMIC_MASK = 3;

AABB box_at(float p_x, float p_y = 0.0f, float p_z = 0.0f, float p_size = 1.0f) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(p_size, p_size, p_size));
}

template <typename TREE>
AABB node_bounds(const TREE &p_tree, uint32_t p_node_id) {
	return p_tree.nodes[p_node_id].aabb.to_bounds();
}

bool bounds_equal(const AABB &p_a, const AABB &p_b) {
	return p_a.position.is_equal_approx(p_b.position) && p_a.size.is_equal_approx(p_b.size);
}

// Structural invariants: links mirror each other, heights add up, boxes nest, and every
// live item sits in the leaf slot its link names.
template <typename TREE>
::testing::AssertionResult check_tree(const TREE &p_tree) {
	typedef typename TREE::TreeNode TreeNode;
	size_t items_seen = 0;
	for (int t = 0; t < TREE::NUM_TREES; t++) {
		const uint32_t root = p_tree.root_node_ids[t];
		if (root == BVHCommon::INVALID) {
			continue;
		}
		if (p_tree.nodes[root].parent_id != BVHCommon::INVALID) {
			return ::testing::AssertionFailure() << "root of tree " << t << " has a parent";
		}
		std::vector<uint32_t> stack = { root };
		while (!stack.empty()) {
			const uint32_t id = stack.back();
			stack.pop_back();
			const TreeNode &node = p_tree.nodes[id];
			if (node.is_leaf()) {
				if (node.height != 0) {
					return ::testing::AssertionFailure() << "leaf node " << id << " has height " << node.height;
				}
				const typename TREE::TreeLeaf &leaf = p_tree.leaves[node.get_leaf_id()];
				for (int n = 0; n < leaf.num_items; n++) {
					const uint32_t item = leaf.item_ids[n];
					const BVHItemLink &link = p_tree.item_links[item];
					if (link.node_id != id || link.item_id != (uint32_t)n) {
						return ::testing::AssertionFailure() << "item " << item << " links to node " << link.node_id << " slot " << link.item_id << ", found in node " << id << " slot " << n;
					}
					if (p_tree.item_infos[item].tree_id != (uint32_t)t) {
						return ::testing::AssertionFailure() << "item " << item << " is in the wrong tree";
					}
					if (!node.aabb.is_other_within(leaf.aabbs[n])) {
						return ::testing::AssertionFailure() << "leaf node " << id << " does not contain item " << item;
					}
					items_seen++;
				}
				continue;
			}
			if (node.num_children != 2) {
				return ::testing::AssertionFailure() << "internal node " << id << " has " << node.num_children << " children";
			}
			int max_height = 0;
			for (int c = 0; c < 2; c++) {
				const TreeNode &child = p_tree.nodes[node.child_ids[c]];
				if (child.parent_id != id) {
					return ::testing::AssertionFailure() << "child " << node.child_ids[c] << " of " << id << " names parent " << child.parent_id;
				}
				if (!node.aabb.is_other_within(child.aabb)) {
					return ::testing::AssertionFailure() << "node " << id << " does not contain child " << node.child_ids[c];
				}
				max_height = std::max(max_height, child.height);
				stack.push_back(node.child_ids[c]);
			}
			if (node.height != max_height + 1) {
				return ::testing::AssertionFailure() << "node " << id << " height " << node.height << ", children give " << max_height + 1;
			}
		}
	}
	if (items_seen != p_tree.active_items.size()) {
		return ::testing::AssertionFailure() << "found " << items_seen << " items, " << p_tree.active_items.size() << " active";
	}
	for (uint32_t i = 0; i < p_tree.active_items.size(); i++) {
		if (p_tree.item_infos[p_tree.active_items[i]].active_index != i) {
			return ::testing::AssertionFailure() << "active index of item " << p_tree.active_items[i] << " is stale";
		}
	}
	return ::testing::AssertionSuccess();
}

std::vector<CollisionObject *> cull_box(Tree3D &p_tree, const AABB &p_box, int p_max, uint32_t p_mask = 0xFFFFFFFF, std::vector<int> *r_subindices = nullptr) {
	std::vector<CollisionObject *> results(std::max(p_max, 0) + 4, nullptr);
	std::vector<int> subindices(results.size(), -1);
	Tree3D::CullQuery query;
	query.box.from(p_box);
	query.max_results = p_max;
	query.results = results.data();
	query.subindices = subindices.data();
	query.collision_mask = p_mask;
	p_tree.cull_aabb(query);
	EXPECT_EQ(query.stored_hits, query.total_hits);
	// Nothing is written past the reported count.
	for (size_t i = query.total_hits; i < results.size(); i++) {
		EXPECT_EQ(results[i], nullptr);
	}
	results.resize(query.total_hits);
	subindices.resize(query.total_hits);
	if (r_subindices) {
		*r_subindices = subindices;
	}
	return results;
}

} // namespace

TEST(PairedBVHTree, ShrinkThresholdIsComputedInSinglePrecision) {
	Tree2D tree_2d;
	Tree3D tree_3d;
	EXPECT_EQ(tree_2d.shrink_threshold, std::nextafter(0.44f, 1.0f));
	EXPECT_EQ(tree_3d.shrink_threshold, 0.66f);
	EXPECT_EQ(tree_3d.node_expansion, 0.5f);
	EXPECT_EQ(tree_3d.pairing_expansion, 0.1f);
	EXPECT_EQ(tree_3d.root_node_ids[0], BVHCommon::INVALID);
	EXPECT_EQ(tree_3d.root_node_ids[1], BVHCommon::INVALID);
	// Leaf id 0 is taken at construction.
	EXPECT_EQ(tree_3d.leaves.used_size(), 1u);
}

TEST(PairedBVHTree, FirstItemCreatesARootLeafGrownByTheNodeExpansion) {
	Tree3D tree;
	CollisionObject object;
	const uint32_t id = tree.item_add(&object, AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), 7, DYNAMIC_TREE, DYNAMIC_MASK);
	EXPECT_EQ(id, 0u);
	EXPECT_EQ(tree.root_node_ids[STATIC_TREE], BVHCommon::INVALID);
	const uint32_t root = tree.root_node_ids[DYNAMIC_TREE];
	ASSERT_NE(root, BVHCommon::INVALID);
	ASSERT_TRUE(tree.nodes[root].is_leaf());
	EXPECT_NE(tree.nodes[root].get_leaf_id(), 0u);
	EXPECT_TRUE(bounds_equal(node_bounds(tree, root), AABB(Vector3(0.5f, 1.5f, 2.5f), Vector3(5, 6, 7))));
	EXPECT_EQ(tree.item_get_aabb(id), AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	EXPECT_EQ(tree.item_get_userdata(id), &object);
	EXPECT_EQ(tree.item_get_subindex(id), 7);
	EXPECT_EQ(tree.item_get_tree_id(id), DYNAMIC_TREE);
	EXPECT_TRUE(check_tree(tree));
}

TEST(PairedBVHTree, OutOfRangeTreeIdIsRefused) {
	Tree3D tree;
	CollisionObject object;
	ErrorCapture capture;
	EXPECT_EQ(tree.item_add(&object, box_at(0), 0, 2, 3), BVHCommon::INVALID);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_TRUE(tree.active_items.is_empty());
	const uint32_t id = tree.item_add(&object, box_at(0), 0, 0, 3);
	EXPECT_FALSE(tree.item_set_tree(id, 5, 3));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(tree.item_get_tree_id(id), 0u);
}

TEST(PairedBVHTree, TheItemAfterAFullLeafSplitsIt) {
	Tree3D tree;
	CollisionObject object;
	for (int i = 0; i < 129; i++) {
		tree.item_add(&object, box_at((float)i), i, DYNAMIC_TREE, DYNAMIC_MASK);
	}
	const Tree3D::TreeNode &root = tree.nodes[tree.root_node_ids[DYNAMIC_TREE]];
	ASSERT_FALSE(root.is_leaf());
	ASSERT_EQ(root.num_children, 2);
	EXPECT_EQ(root.height, 1);
	int total = 0;
	for (int c = 0; c < 2; c++) {
		const Tree3D::TreeNode &child = tree.nodes[root.child_ids[c]];
		ASSERT_TRUE(child.is_leaf());
		const int count = tree.leaves[child.get_leaf_id()].num_items;
		EXPECT_GT(count, 0);
		total += count;
	}
	EXPECT_EQ(total, 129);
	// The split is on the longest axis (x) around the centre: the low half and the high half.
	const Tree3D::TreeNode &first = tree.nodes[root.child_ids[0]];
	const Tree3D::TreeLeaf &first_leaf = tree.leaves[first.get_leaf_id()];
	for (int n = 0; n < first_leaf.num_items; n++) {
		EXPECT_LE(tree.item_get_aabb(first_leaf.item_ids[n]).position.x, 64.0f);
	}
	EXPECT_TRUE(check_tree(tree));
}

TEST(PairedBVHTree, IdenticalZeroSizeBoxesSplitOffSlotZero) {
	Tree3D tree;
	CollisionObject object;
	const AABB point_box(Vector3(3, 3, 3), Vector3());
	for (int i = 0; i < 129; i++) {
		tree.item_add(&object, point_box, i, DYNAMIC_TREE, DYNAMIC_MASK);
	}
	const Tree3D::TreeNode &root = tree.nodes[tree.root_node_ids[DYNAMIC_TREE]];
	ASSERT_FALSE(root.is_leaf());
	const Tree3D::TreeLeaf &first = tree.leaves[tree.nodes[root.child_ids[0]].get_leaf_id()];
	const Tree3D::TreeLeaf &second = tree.leaves[tree.nodes[root.child_ids[1]].get_leaf_id()];
	ASSERT_EQ(second.num_items, 1);
	EXPECT_EQ(second.item_ids[0], 0u);
	EXPECT_EQ(first.num_items, 128);
	EXPECT_EQ(tree.item_links[128].node_id, root.child_ids[0]);
	EXPECT_TRUE(check_tree(tree));
}

TEST(PairedBVHTree, RemovingABoundaryItemMarksTheLeafDirtyUntilUpdate) {
	Tree3D tree;
	CollisionObject object;
	const uint32_t inner = tree.item_add(&object, box_at(4, 0.25f, 0.25f, 0.5f), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	tree.item_add(&object, box_at(0), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	const uint32_t edge = tree.item_add(&object, box_at(10), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	const uint32_t root = tree.root_node_ids[DYNAMIC_TREE];
	const Tree3D::TreeLeaf &leaf = tree.leaves[tree.nodes[root].get_leaf_id()];
	const AABB full(Vector3(-0.5f, -0.5f, -0.5f), Vector3(12, 2, 2));
	EXPECT_TRUE(bounds_equal(node_bounds(tree, root), full));

	tree.item_remove(inner);
	EXPECT_EQ(leaf.dirty, 0);
	tree.item_remove(edge);
	EXPECT_EQ(leaf.dirty, 1);
	EXPECT_TRUE(bounds_equal(node_bounds(tree, root), full));

	tree.update();
	EXPECT_EQ(leaf.dirty, 0);
	EXPECT_TRUE(bounds_equal(node_bounds(tree, root), AABB(Vector3(-0.5f, -0.5f, -0.5f), Vector3(2, 2, 2))));
	EXPECT_TRUE(check_tree(tree));
}

TEST(PairedBVHTree, EmptiedLeafCollapsesItsParent) {
	Tree3D tree;
	CollisionObject object;
	for (int i = 0; i < 129; i++) {
		tree.item_add(&object, box_at((float)i), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	}
	const uint32_t old_root = tree.root_node_ids[DYNAMIC_TREE];
	const uint32_t second_child = tree.nodes[old_root].child_ids[1];
	const uint32_t first_child = tree.nodes[old_root].child_ids[0];
	const Tree3D::TreeLeaf &second = tree.leaves[tree.nodes[second_child].get_leaf_id()];
	std::vector<uint32_t> doomed(second.item_ids, second.item_ids + second.num_items);
	for (uint32_t id : doomed) {
		tree.item_remove(id);
	}
	EXPECT_EQ(tree.root_node_ids[DYNAMIC_TREE], first_child);
	EXPECT_EQ(tree.nodes[first_child].parent_id, BVHCommon::INVALID);
	EXPECT_TRUE(check_tree(tree));

	// Emptying the root leaf keeps it in place.
	std::vector<uint32_t> rest(tree.active_items.begin(), tree.active_items.end());
	for (uint32_t id : rest) {
		tree.item_remove(id);
	}
	EXPECT_EQ(tree.root_node_ids[DYNAMIC_TREE], first_child);
	EXPECT_EQ(tree.leaves[tree.nodes[first_child].get_leaf_id()].num_items, 0);
	EXPECT_TRUE(check_tree(tree));
	// Ids are recycled, most recently freed first.
	EXPECT_EQ(tree.item_add(&object, box_at(0), 0, DYNAMIC_TREE, DYNAMIC_MASK), rest.back());
}

TEST(PairedBVHTree, SmallMovesKeepTheStoredBox) {
	Tree3D tree;
	CollisionObject object;
	const uint32_t id = tree.item_add(&object, box_at(0, 0, 0, 2), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	// The same box again: nothing to store.
	EXPECT_FALSE(tree.item_move(id, box_at(0, 0, 0, 2)));

	// A move inside the node box stores the new box grown by the pairing expansion.
	EXPECT_TRUE(tree.item_move(id, box_at(0.2f, 0.2f, 0.2f, 2)));
	const AABB stored = tree.item_get_aabb(id);
	EXPECT_TRUE(bounds_equal(stored, AABB(Vector3(0.1f, 0.1f, 0.1f), Vector3(2.2f, 2.2f, 2.2f))));

	// Less than 0.1 further on every axis, same size: still enclosed, shrinkage 0.6 < 0.66.
	EXPECT_FALSE(tree.item_move(id, box_at(0.25f, 0.22f, 0.15f, 2)));
	EXPECT_EQ(tree.item_get_aabb(id), stored);

	// Much smaller: the stored box would be too loose.
	EXPECT_TRUE(tree.item_move(id, AABB(Vector3(0.5f, 0.5f, 0.5f), Vector3(1.7f, 1.7f, 1.7f))));
	EXPECT_TRUE(bounds_equal(tree.item_get_aabb(id), AABB(Vector3(0.4f, 0.4f, 0.4f), Vector3(1.9f, 1.9f, 1.9f))));

	// Far away: the slow path moves it through the tree.
	EXPECT_TRUE(tree.item_move(id, box_at(100, 0, 0, 2)));
	EXPECT_TRUE(bounds_equal(tree.item_get_aabb(id), AABB(Vector3(99.9f, -0.1f, -0.1f), Vector3(2.2f, 2.2f, 2.2f))));
	EXPECT_TRUE(check_tree(tree));
}

TEST(PairedBVHTree, PartnersShrinkThePairingExpansion) {
	Tree3D tree;
	CollisionObject object;
	const uint32_t id = tree.item_add(&object, box_at(0, 0, 0, 2), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	struct Case {
		int partners;
		float expansion;
	};
	const Case cases[] = { { 0, 0.1f }, { 3, 0.1f * (2.0f / 3.0f) }, { 9, 0.0f }, { 20, 0.0f } };
	float x = 0.0f;
	for (const Case &c : cases) {
		Tree3D::ItemPairList &pairs = tree.item_pair_lists[id];
		pairs.partners.clear();
		pairs.partner_count = 0;
		for (int p = 0; p < c.partners; p++) {
			pairs.add_partner(1000 + p, nullptr);
		}
		x += 0.3f;
		ASSERT_TRUE(tree.item_move(id, box_at(x, 0, 0, 2)));
		const AABB stored = tree.item_get_aabb(id);
		EXPECT_NEAR(stored.position.x, x - c.expansion, 1e-5f) << c.partners << " partners";
		EXPECT_NEAR(stored.size.y, 2.0f + 2.0f * c.expansion, 1e-5f) << c.partners << " partners";
	}
}

TEST(PairedBVHTree, BoxCullHonoursMaximumMaskAndSubindices) {
	Tree3D tree;
	CollisionObject objects[6];
	for (int i = 0; i < 6; i++) {
		tree.item_add(&objects[i], box_at(i * 3.0f), 10 + i, i < 2 ? STATIC_TREE : DYNAMIC_TREE, i < 2 ? STATIC_MASK : DYNAMIC_MASK);
	}
	const AABB everything(Vector3(-10, -10, -10), Vector3(100, 20, 20));
	EXPECT_TRUE(cull_box(tree, everything, 0).empty());
	EXPECT_EQ(cull_box(tree, everything, 4).size(), 4u);
	EXPECT_EQ(cull_box(tree, everything, 100).size(), 6u);
	EXPECT_EQ(cull_box(tree, everything, 100, 1u << STATIC_TREE).size(), 2u);
	EXPECT_EQ(cull_box(tree, everything, 100, 1u << DYNAMIC_TREE).size(), 4u);
	EXPECT_TRUE(cull_box(tree, everything, 100, 0).empty());

	// Touching counts: box 1 spans x 3..4, the query starts at 4.
	std::vector<int> subindices;
	const std::vector<CollisionObject *> hits = cull_box(tree, AABB(Vector3(4, 0, 0), Vector3(0.5f, 1, 1)), 10, 0xFFFFFFFF, &subindices);
	ASSERT_EQ(hits.size(), 1u);
	EXPECT_EQ(hits[0], &objects[1]);
	EXPECT_EQ(subindices[0], 11);

	// Continuing a query appends after the hits already counted.
	CollisionObject *results[8] = {};
	Tree3D::CullQuery query;
	query.results = results;
	query.max_results = 3;
	query.box.from(everything);
	query.collision_mask = 1u << STATIC_TREE;
	tree.cull_aabb(query);
	EXPECT_EQ(query.total_hits, 2);
	query.collision_mask = 1u << DYNAMIC_TREE;
	tree.cull_aabb(query);
	EXPECT_EQ(query.stored_hits, 1);
	EXPECT_EQ(query.total_hits, 3);
	EXPECT_EQ(results[3], nullptr);
}

TEST(PairedBVHTree, SegmentAndPointCulls) {
	Tree3D tree;
	CollisionObject objects[3];
	tree.item_add(&objects[0], box_at(0), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	tree.item_add(&objects[1], box_at(5), 1, DYNAMIC_TREE, DYNAMIC_MASK);
	tree.item_add(&objects[2], box_at(0, 5), 2, STATIC_TREE, STATIC_MASK);
	CollisionObject *results[4] = {};
	Tree3D::CullQuery query;
	query.results = results;
	query.max_results = 4;
	query.segment_from = Vector3(-1, 0.5f, 0.5f);
	query.segment_to = Vector3(5.5f, 0.5f, 0.5f);
	tree.cull_segment(query);
	ASSERT_EQ(query.total_hits, 2);
	std::set<CollisionObject *> found(results, results + 2);
	EXPECT_EQ(found, (std::set<CollisionObject *>{ &objects[0], &objects[1] }));

	Tree3D::CullQuery point_query;
	point_query.results = results;
	point_query.max_results = 4;
	point_query.point = Vector3(0.5f, 6, 1); // on the boundary of object 2
	tree.cull_point(point_query);
	ASSERT_EQ(point_query.total_hits, 1);
	EXPECT_EQ(results[0], &objects[2]);
	point_query.total_hits = 0;
	point_query.point = Vector3(2.5f, 0.5f, 0.5f);
	tree.cull_point(point_query);
	EXPECT_EQ(point_query.total_hits, 0);
}

TEST(PairedBVHTree, FullLeafRequestIsReported) {
	Tree3D::TreeLeaf leaf;
	leaf.clear();
	for (int i = 0; i < Tree3D::MAX_ITEMS; i++) {
		EXPECT_EQ(leaf.request_item(), (uint32_t)i);
	}
	ErrorCapture capture;
	EXPECT_EQ(leaf.request_item(), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "BVH request_item error.");
	EXPECT_NE(capture.last().file.find("core/math/bvh_structs"), std::string::npos);
	EXPECT_EQ(leaf.num_items, Tree3D::MAX_ITEMS);
}

namespace {
// Its own instance, so the once-per-instance warning has not been spent by other tests.
struct WarnObject {};
} // namespace

TEST(PairedBVHTree, SingleChildNodeIsWalkedThroughWithOneWarning) {
	PairedBVHTree<WarnObject, AABB, Vector3> tree;
	WarnObject object;
	for (int i = 0; i < 129; i++) {
		tree.item_add(&object, box_at((float)i), 0, 0, 1);
	}
	const uint32_t root = tree.root_node_ids[0];
	tree.nodes[root].num_children = 1;
	typename PairedBVHTree<WarnObject, AABB, Vector3>::BoxType far_right;
	far_right.from(box_at(1000));
	ErrorCapture capture;
	EXPECT_EQ(tree._logic_choose_item_add_node(root, far_right), tree.nodes[root].child_ids[0]);
	EXPECT_EQ(tree._logic_choose_item_add_node(root, far_right), tree.nodes[root].child_ids[0]);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "BVH::recursive_choose_item_add_node, node with 1 child, recovering");
	EXPECT_EQ(capture.last().function, "_logic_choose_item_add_node");
	EXPECT_NE(capture.last().file.find("core/math/bvh_logic"), std::string::npos);
	EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	tree.nodes[root].num_children = 2;
}

TEST(PairedBVHTreeDeathTest, BrokenInvariantsStopTheProgram) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				Tree3D tree;
				CollisionObject object;
				for (int i = 0; i < 129; i++) {
					tree.item_add(&object, box_at((float)i), 0, 0, 1);
				}
				// Point an item at the internal root.
				tree.item_links[0].node_id = tree.root_node_ids[0];
				tree.node_remove_item(0, 0);
			},
			"FATAL: Condition \"!tnode.is_leaf\\(\\)\" is true.");
	EXPECT_DEATH(
			{
				Tree3D tree;
				CollisionObject object;
				for (int i = 0; i < 129; i++) {
					tree.item_add(&object, box_at((float)i), 0, 0, 1);
				}
				const uint32_t root = tree.root_node_ids[0];
				tree.nodes[root].height = 2;
				tree.nodes[root].num_children = 3;
				tree._logic_balance(root, 0);
			},
			"FATAL: Condition \"A->num_children != 2\" is true.");
}

TEST(PairedBVHTree, SortedInsertionStaysBalanced) {
	Tree3D tree;
	CollisionObject object;
	const int count = 128 * 64;
	for (int i = 0; i < count; i++) {
		tree.item_add(&object, box_at((float)i), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	}
	ASSERT_TRUE(check_tree(tree));
	// At least 64 leaves; an unbalanced chain would be about as tall.
	EXPECT_LE(tree.nodes[tree.root_node_ids[DYNAMIC_TREE]].height, 16);
}

// Random adds, moves, re-assignments and removals with updates in between; after each
// round the structure is checked and every cull is compared with a scan of the stored
// boxes.
class PairedBVHTreeRandomized : public ::testing::TestWithParam<int> {};

TEST_P(PairedBVHTreeRandomized, CullsMatchBruteForce) {
	Tree3D tree;
	RandomPCG rng(GetParam());
	std::vector<CollisionObject> objects(2000);
	std::vector<uint32_t> live;
	auto random_box = [&rng](float p_extent) {
		return AABB(Vector3(rng.randf() * p_extent, rng.randf() * p_extent, rng.randf() * p_extent),
				Vector3(rng.randf() * 4.0f, rng.randf() * 4.0f, rng.randf() * 4.0f));
	};
	for (int round = 0; round < 8; round++) {
		SCOPED_TRACE(round);
		for (int i = 0; i < 150; i++) {
			const uint32_t tree_id = rng.rand() % 2;
			live.push_back(tree.item_add(&objects[rng.rand() % objects.size()], random_box(200.0f), i, tree_id, tree_id ? DYNAMIC_MASK : STATIC_MASK));
		}
		for (size_t i = 0; i < live.size(); i += 2) {
			const AABB old_box = tree.item_get_aabb(live[i]);
			if (rng.rand() % 2) {
				tree.item_move(live[i], AABB(old_box.position + Vector3(rng.randf() - 0.5f, rng.randf() - 0.5f, 0), old_box.size));
			} else {
				tree.item_move(live[i], random_box(200.0f));
			}
		}
		for (size_t i = 0; i < live.size(); i += 7) {
			const uint32_t tree_id = rng.rand() % 2;
			tree.item_set_tree(live[i], tree_id, tree_id ? DYNAMIC_MASK : STATIC_MASK);
		}
		for (int i = 0; i < 40 && !live.empty(); i++) {
			const size_t k = rng.rand() % live.size();
			tree.item_remove(live[k]);
			live[k] = live.back();
			live.pop_back();
		}
		for (int i = 0; i < 20; i++) {
			tree.update();
		}
		ASSERT_TRUE(check_tree(tree));

		for (int q = 0; q < 20; q++) {
			const AABB query = random_box(200.0f).grow(rng.randf() * 20.0f);
			const uint32_t mask = 1 + rng.rand() % 3;
			Tree3D::CullQuery cull;
			cull.box.from(query);
			cull.max_results = INT32_MAX;
			cull.collision_mask = mask;
			tree.cull_aabb(cull, false);
			std::multiset<uint32_t> got(tree.cull_hits.begin(), tree.cull_hits.end());
			std::multiset<uint32_t> expected;
			for (uint32_t id : live) {
				if (!(mask & (1u << tree.item_get_tree_id(id)))) {
					continue;
				}
				if (cull.box.intersects(tree.leaves[tree.nodes[tree.item_links[id].node_id].get_leaf_id()].aabbs[tree.item_links[id].item_id])) {
					expected.insert(id);
				}
			}
			ASSERT_EQ(got, expected) << "box query " << q;

			const Vector3 from(rng.randf() * 200.0f, rng.randf() * 200.0f, rng.randf() * 200.0f);
			const Vector3 to(rng.randf() * 200.0f, rng.randf() * 200.0f, rng.randf() * 200.0f);
			Tree3D::CullQuery segment;
			segment.segment_from = from;
			segment.segment_to = to;
			segment.max_results = INT32_MAX;
			tree.cull_segment(segment);
			std::multiset<uint32_t> segment_got(tree.cull_hits.begin(), tree.cull_hits.end());
			std::multiset<uint32_t> segment_expected;
			for (uint32_t id : live) {
				if (tree.item_get_aabb(id).intersects_segment(from, to)) {
					segment_expected.insert(id);
				}
			}
			ASSERT_EQ(segment_got, segment_expected) << "segment query " << q;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Seeds, PairedBVHTreeRandomized, ::testing::Values(1, 2, 3));

// Pairing layer.

namespace {

struct PairEvent {
	uint32_t a, b;
	CollisionObject *object_a, *object_b;
	int subindex_a, subindex_b;
	void *data;
};

struct PairRecorder {
	std::vector<PairEvent> pairs;
	std::vector<PairEvent> unpairs;
	int next_data = 1;
	// Optional re-entry into the manager from inside the callback.
	std::function<void()> on_pair;

	static void *pair(void *p_self, uint32_t p_a, CollisionObject *p_object_a, int p_subindex_a, uint32_t p_b, CollisionObject *p_object_b, int p_subindex_b) {
		PairRecorder *self = (PairRecorder *)p_self;
		void *data = (void *)(uintptr_t)(0x1000 + self->next_data++);
		self->pairs.push_back({ p_a, p_b, p_object_a, p_object_b, p_subindex_a, p_subindex_b, data });
		if (self->on_pair) {
			self->on_pair();
		}
		return data;
	}
	static void unpair(void *p_self, uint32_t p_a, CollisionObject *p_object_a, int p_subindex_a, uint32_t p_b, CollisionObject *p_object_b, int p_subindex_b, void *p_data) {
		PairRecorder *self = (PairRecorder *)p_self;
		self->unpairs.push_back({ p_a, p_b, p_object_a, p_object_b, p_subindex_a, p_subindex_b, p_data });
	}

	// Pairs made and not yet unmade, as (a, b).
	std::set<std::pair<uint32_t, uint32_t>> current() const {
		std::multiset<std::pair<uint32_t, uint32_t>> made;
		for (const PairEvent &e : pairs) {
			made.insert({ e.a, e.b });
		}
		for (const PairEvent &e : unpairs) {
			auto it = made.find({ e.a, e.b });
			if (it != made.end()) {
				made.erase(it);
			}
		}
		return std::set<std::pair<uint32_t, uint32_t>>(made.begin(), made.end());
	}
};

class PairedBVHManagerTest : public ::testing::Test {
protected:
	PairRecorder recorder;
	Manager3D manager{ &PairRecorder::pair, &recorder, &PairRecorder::unpair, &recorder };

	uint32_t add_static(CollisionObject *p_object, const AABB &p_box, int p_subindex = 0) {
		return manager.create(p_object, p_box, p_subindex, STATIC_TREE, STATIC_MASK);
	}
	uint32_t add_dynamic(CollisionObject *p_object, const AABB &p_box, int p_subindex = 0) {
		return manager.create(p_object, p_box, p_subindex, DYNAMIC_TREE, DYNAMIC_MASK);
	}
};

} // namespace

// A NaN box overlaps nothing, and does not stop valid items from being found.
TEST_F(PairedBVHManagerTest, NanBoxesNeitherPairNorHideOthers) {
	std::vector<CollisionObject> objects(600);
	std::vector<uint32_t> nan_ids;
	for (int i = 0; i < 600; i++) {
		if (i % 3 == 0) {
			nan_ids.push_back(add_dynamic(&objects[i], AABB(Vector3(NAN, 0, 0), Vector3(1, 1, 1))));
		} else {
			// Touching neighbours along x: each valid item pairs with the next.
			add_dynamic(&objects[i], box_at(i * 1.0f));
		}
	}
	manager.update();
	for (const PairEvent &e : recorder.pairs) {
		EXPECT_EQ(std::count(nan_ids.begin(), nan_ids.end(), e.a), 0);
		EXPECT_EQ(std::count(nan_ids.begin(), nan_ids.end(), e.b), 0);
	}
	EXPECT_GE(recorder.pairs.size(), 199u);
	std::vector<CollisionObject *> results(1000);
	EXPECT_EQ(manager.cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(700, 3, 3)), results.data(), 1000), 400);
	for (uint32_t id : nan_ids) {
		manager.move(id, AABB(Vector3(0, NAN, 0), Vector3(1, 1, 1)));
	}
	manager.update();
	EXPECT_EQ(manager.cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(700, 3, 3)), results.data(), 1000), 400);
	EXPECT_EQ(manager.cull_point(Vector3(301.5f, 0.5f, 0.5f), results.data(), 1000), 1);
}

TEST_F(PairedBVHManagerTest, OverlappingStaticObjectsNeverPair) {
	CollisionObject a, b;
	add_static(&a, box_at(0));
	add_static(&b, box_at(0.5f));
	manager.update();
	EXPECT_TRUE(recorder.pairs.empty());
}

TEST_F(PairedBVHManagerTest, StaticAndDynamicPairOnceAndUnpairAtUpdate) {
	CollisionObject wall, ball;
	const uint32_t dynamic_id = add_dynamic(&ball, box_at(0), 4);
	const uint32_t static_id = add_static(&wall, box_at(0.5f), 9);
	ASSERT_EQ(recorder.pairs.size(), 1u);
	const PairEvent &made = recorder.pairs[0];
	EXPECT_EQ(made.a, dynamic_id);
	EXPECT_EQ(made.b, static_id);
	EXPECT_EQ(made.object_a, &ball);
	EXPECT_EQ(made.object_b, &wall);
	EXPECT_EQ(made.subindex_a, 4);
	EXPECT_EQ(made.subindex_b, 9);

	// Nudging keeps the pair and does not pair again.
	manager.move(dynamic_id, box_at(0.1f));
	manager.update();
	EXPECT_EQ(recorder.pairs.size(), 1u);
	EXPECT_TRUE(recorder.unpairs.empty());

	EXPECT_TRUE(manager.move(dynamic_id, box_at(50)));
	EXPECT_TRUE(recorder.unpairs.empty()); // not before the check
	manager.update();
	ASSERT_EQ(recorder.unpairs.size(), 1u);
	EXPECT_EQ(recorder.unpairs[0].a, dynamic_id);
	EXPECT_EQ(recorder.unpairs[0].b, static_id);
	EXPECT_EQ(recorder.unpairs[0].data, made.data);
}

TEST_F(PairedBVHManagerTest, LowerIdIsAlwaysFirst) {
	CollisionObject a, b;
	const uint32_t first = add_static(&a, box_at(0));
	const uint32_t second = add_dynamic(&b, box_at(0.5f));
	ASSERT_EQ(recorder.pairs.size(), 1u);
	EXPECT_EQ(recorder.pairs[0].a, first);
	EXPECT_EQ(recorder.pairs[0].object_a, &a);
	EXPECT_EQ(recorder.pairs[0].b, second);
}

TEST_F(PairedBVHManagerTest, ShapesOfOneObjectNeverPair) {
	CollisionObject body;
	add_dynamic(&body, box_at(0), 0);
	add_dynamic(&body, box_at(0.2f), 1);
	manager.update();
	EXPECT_TRUE(recorder.pairs.empty());
}

TEST_F(PairedBVHManagerTest, FailedPairTestUnpairsOnlyInAFullCheck) {
	CollisionObject a, b;
	const uint32_t id_a = add_dynamic(&a, box_at(0));
	add_dynamic(&b, box_at(0.5f));
	ASSERT_EQ(recorder.pairs.size(), 1u);

	a.layer = 4;
	a.mask = 4;
	manager.move(id_a, box_at(0.3f));
	manager.update();
	EXPECT_TRUE(recorder.unpairs.empty());

	manager.set_tree(id_a, STATIC_TREE, STATIC_MASK);
	EXPECT_EQ(recorder.unpairs.size(), 1u);
	EXPECT_EQ(manager.get_tree_id(id_a), STATIC_TREE);
}

TEST_F(PairedBVHManagerTest, LayerMismatchNeverPairs) {
	CollisionObject a, b;
	a.layer = 1;
	a.mask = 1;
	b.layer = 2;
	b.mask = 2;
	add_dynamic(&a, box_at(0));
	add_dynamic(&b, box_at(0.5f));
	EXPECT_TRUE(recorder.pairs.empty());
	b.mask = 3; // b now looks for a's layer
	CollisionObject c;
	c.layer = 2;
	c.mask = 1;
	add_dynamic(&c, box_at(0.2f));
	EXPECT_EQ(recorder.pairs.size(), 2u); // c with a (c's mask) and with b (b's mask)
}

TEST_F(PairedBVHManagerTest, EraseUnpairsEveryPartnerFirst) {
	CollisionObject a, b, c;
	const uint32_t id_a = add_dynamic(&a, box_at(0));
	add_dynamic(&b, box_at(0.5f));
	add_static(&c, box_at(-0.5f));
	ASSERT_EQ(recorder.pairs.size(), 3u);
	manager.move(id_a, box_at(0.2f)); // queued for the next check
	manager.erase(id_a);
	ASSERT_EQ(recorder.unpairs.size(), 2u);
	for (const PairEvent &e : recorder.unpairs) {
		EXPECT_TRUE(e.a == id_a || e.b == id_a);
	}
	manager.update();
	EXPECT_EQ(recorder.unpairs.size(), 2u);
	EXPECT_EQ(recorder.current(), (std::set<std::pair<uint32_t, uint32_t>>{ { 1, 2 } }));
}

TEST_F(PairedBVHManagerTest, TickAdvancesOnlyWhenSomethingChanged) {
	CollisionObject a;
	const uint32_t start = manager.get_tick();
	const uint32_t id = add_dynamic(&a, box_at(0));
	EXPECT_EQ(manager.get_tick(), start + 1);
	manager.update();
	EXPECT_EQ(manager.get_tick(), start + 1);
	// A move inside the stored box changes nothing and queues nothing.
	EXPECT_FALSE(manager.move(id, box_at(0)));
	manager.update();
	EXPECT_EQ(manager.get_tick(), start + 1);
	EXPECT_TRUE(manager.move(id, box_at(30)));
	EXPECT_TRUE(manager.move(id, box_at(60)));
	manager.update();
	EXPECT_EQ(manager.get_tick(), start + 2);
}

TEST_F(PairedBVHManagerTest, CallbacksMayReenterTheManager) {
	CollisionObject a, b;
	int seen = -1;
	recorder.on_pair = [&]() {
		CollisionObject *results[4];
		seen = manager.cull_aabb(box_at(0, 0, 0, 3), results, 4);
	};
	add_dynamic(&a, box_at(0));
	add_dynamic(&b, box_at(0.5f));
	EXPECT_EQ(seen, 2);
}

TEST_F(PairedBVHManagerTest, CullsForCallers) {
	CollisionObject a, b, c;
	add_dynamic(&a, box_at(0), 1);
	add_static(&b, box_at(5), 2);
	add_dynamic(&c, box_at(10), 3);
	CollisionObject *results[4] = {};
	int subindices[4] = {};
	EXPECT_EQ(manager.cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(7, 3, 3)), results, 4, subindices), 2);
	std::set<int> found(subindices, subindices + 2);
	EXPECT_EQ(found, (std::set<int>{ 1, 2 }));
	EXPECT_EQ(manager.cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(20, 3, 3)), results, 2), 2);
	EXPECT_EQ(manager.cull_aabb(AABB(Vector3(-1, -1, -1), Vector3(20, 3, 3)), results, 4, nullptr, 1u << STATIC_TREE), 1);
	EXPECT_EQ(results[0], &b);
	EXPECT_EQ(manager.cull_segment(Vector3(-1, 0.5f, 0.5f), Vector3(12, 0.5f, 0.5f), results, 4), 3);
	EXPECT_EQ(manager.cull_point(Vector3(10.5f, 0.5f, 0.5f), results, 4, subindices), 1);
	EXPECT_EQ(results[0], &c);
	EXPECT_EQ(subindices[0], 3);
	EXPECT_EQ(manager.get_userdata(2), &c);
	EXPECT_EQ(manager.get_subindex(2), 3);
}

// The lock serialises callers on different threads; the callbacks see a consistent
// manager and every pair made is eventually unmade.
TEST(PairedBVHManagerThreads, ConcurrentCallersKeepTheTreeWhole) {
	struct Counter {
		std::atomic<int> pairs{ 0 };
		std::atomic<int> unpairs{ 0 };
		static void *pair(void *p_self, uint32_t, CollisionObject *, int, uint32_t, CollisionObject *, int) {
			((Counter *)p_self)->pairs++;
			return nullptr;
		}
		static void unpair(void *p_self, uint32_t, CollisionObject *, int, uint32_t, CollisionObject *, int, void *) {
			((Counter *)p_self)->unpairs++;
		}
	} counter;
	Manager3D manager(&Counter::pair, &counter, &Counter::unpair, &counter);
	std::vector<CollisionObject> objects(400);
	auto worker = [&](int p_first) {
		RandomPCG rng(p_first + 1);
		std::vector<uint32_t> ids;
		for (int i = p_first; i < p_first + 100; i++) {
			ids.push_back(manager.create(&objects[i], box_at(rng.randf() * 30.0f, rng.randf() * 30.0f, 0, 2), 0, DYNAMIC_TREE, DYNAMIC_MASK));
		}
		for (int step = 0; step < 30; step++) {
			for (uint32_t id : ids) {
				manager.move(id, box_at(rng.randf() * 30.0f, rng.randf() * 30.0f, 0, 2));
			}
			manager.update();
		}
		for (uint32_t id : ids) {
			manager.erase(id);
		}
	};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back(worker, t * 100);
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_GT(counter.pairs.load(), 0);
	EXPECT_EQ(counter.pairs.load(), counter.unpairs.load());
	EXPECT_TRUE(manager.get_tree().active_items.is_empty());
	EXPECT_TRUE(check_tree(manager.get_tree()));
}

TEST(PairedBVHManager2D, PairsAndCullsRectangles) {
	PairRecorder recorder;
	Manager2D manager(&PairRecorder::pair, &recorder, &PairRecorder::unpair, &recorder);
	CollisionObject a, b;
	const uint32_t id_a = manager.create(&a, Rect2(0, 0, 1, 1), 0, DYNAMIC_TREE, DYNAMIC_MASK);
	manager.create(&b, Rect2(0.5f, 0.5f, 1, 1), 0, STATIC_TREE, STATIC_MASK);
	EXPECT_EQ(recorder.pairs.size(), 1u);
	manager.move(id_a, Rect2(10, 10, 1, 1));
	manager.update();
	EXPECT_EQ(recorder.unpairs.size(), 1u);
	CollisionObject *results[2] = {};
	EXPECT_EQ(manager.cull_segment(Vector2(-1, 1), Vector2(3, 1), results, 2), 1);
	EXPECT_EQ(results[0], &b);
	EXPECT_EQ(manager.cull_aabb(Rect2(9, 9, 5, 5), results, 2), 1);
	EXPECT_EQ(results[0], &a);
}

// After any mix of operations and an update, the pairs reported and not withdrawn are
// exactly the overlapping pairs that pass the tree and layer tests.
TEST(PairedBVHManagerRandomized, PairsMatchOverlapsAfterEachUpdate) {
	PairRecorder recorder;
	Manager3D manager(&PairRecorder::pair, &recorder, &PairRecorder::unpair, &recorder);
	RandomPCG rng(99);
	std::vector<CollisionObject> objects(60);
	for (CollisionObject &o : objects) {
		o.layer = 1u << (rng.rand() % 3);
		o.mask = 1 + rng.rand() % 7;
	}
	struct Live {
		uint32_t id;
		size_t object;
	};
	std::vector<Live> live;
	auto random_box = [&rng]() {
		return AABB(Vector3(rng.randf() * 40.0f, rng.randf() * 40.0f, rng.randf() * 10.0f), Vector3(1 + rng.randf() * 4.0f, 1 + rng.randf() * 4.0f, 1 + rng.randf() * 4.0f));
	};
	size_t pairs_checked = 0;
	for (int round = 0; round < 30; round++) {
		SCOPED_TRACE(round);
		for (int i = 0; i < 6; i++) {
			const size_t object = rng.rand() % objects.size();
			const bool is_static = rng.rand() % 4 == 0;
			live.push_back({ manager.create(&objects[object], random_box(), i, is_static ? STATIC_TREE : DYNAMIC_TREE, is_static ? STATIC_MASK : DYNAMIC_MASK), object });
		}
		for (const Live &l : live) {
			if (rng.rand() % 3 == 0) {
				const AABB old_box = manager.get_tree().item_get_aabb(l.id);
				manager.move(l.id, AABB(old_box.position + Vector3(rng.randf() * 2 - 1, rng.randf() * 2 - 1, 0), Vector3(2, 2, 2)));
			}
		}
		if (rng.rand() % 2 && !live.empty()) {
			const size_t k = rng.rand() % live.size();
			manager.erase(live[k].id);
			live[k] = live.back();
			live.pop_back();
		}
		if (rng.rand() % 3 == 0 && !live.empty()) {
			const size_t k = rng.rand() % live.size();
			const bool is_static = rng.rand() % 2;
			manager.set_tree(live[k].id, is_static ? STATIC_TREE : DYNAMIC_TREE, is_static ? STATIC_MASK : DYNAMIC_MASK);
		}
		manager.update();
		ASSERT_TRUE(check_tree(manager.get_tree()));

		std::set<std::pair<uint32_t, uint32_t>> expected;
		for (size_t i = 0; i < live.size(); i++) {
			for (size_t j = i + 1; j < live.size(); j++) {
				const Live &p = live[i];
				const Live &q = live[j];
				if (p.object == q.object) {
					continue;
				}
				if (manager.get_tree_id(p.id) == STATIC_TREE && manager.get_tree_id(q.id) == STATIC_TREE) {
					continue;
				}
				if (!LayerPairTest::user_pair_check(&objects[p.object], &objects[q.object])) {
					continue;
				}
				const AABB pb = manager.get_tree().item_get_aabb(p.id);
				const AABB qb = manager.get_tree().item_get_aabb(q.id);
				typename Manager3D::BoxType pbox, qbox;
				pbox.from(pb);
				qbox.from(qb);
				if (pbox.intersects(qbox)) {
					expected.insert({ MIN(p.id, q.id), MAX(p.id, q.id) });
				}
			}
		}
		ASSERT_EQ(recorder.current(), expected);
		pairs_checked += expected.size();
	}
	EXPECT_GT(pairs_checked, 100u);
}
