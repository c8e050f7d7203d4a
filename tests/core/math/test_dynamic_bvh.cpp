#include "core/math/dynamic_bvh.h"

#include "core/math/random_pcg.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Walks the raw structure: parent links must mirror child links, every internal node
// must contain its children, and the leaves must be exactly the ones counted.
struct DynamicBVHInspector {
	static uint32_t path_counter(const DynamicBVH &p_tree) { return p_tree.path_counter; }

	// Nested text of the tree: a leaf is its user pointer, a node "(first,second)".
	static std::string shape(const DynamicBVH &p_tree) {
		if (!p_tree.bvh_root) {
			return "";
		}
		std::function<std::string(const DynamicBVH::Node *)> walk = [&walk](const DynamicBVH::Node *p_node) -> std::string {
			if (p_node->is_leaf()) {
				return std::to_string((uintptr_t)p_node->data);
			}
			return "(" + walk(p_node->children[0]) + "," + walk(p_node->children[1]) + ")";
		};
		return walk(p_tree.bvh_root);
	}

	struct LeafBox {
		Vector3 min, max;
		uintptr_t tag;
	};

	// Leaves depth first, first child first: the order a rebuild fetches them in.
	static std::vector<LeafBox> leaves(const DynamicBVH &p_tree) {
		std::vector<LeafBox> out;
		LocalVector<DynamicBVH::ID> ids;
		p_tree.get_elements(ids);
		for (const DynamicBVH::ID &id : ids) {
			out.push_back({ id.node->volume.min, id.node->volume.max, (uintptr_t)id.node->data });
		}
		return out;
	}

	static ::testing::AssertionResult check(const DynamicBVH &p_tree, bool p_check_volumes = true) {
		if (!p_tree.bvh_root) {
			if (p_tree.leaf_count != 0) {
				return ::testing::AssertionFailure() << "empty tree with leaf_count " << p_tree.leaf_count;
			}
			return ::testing::AssertionSuccess();
		}
		if (p_tree.bvh_root->parent != nullptr) {
			return ::testing::AssertionFailure() << "root has a parent";
		}
		int leaves = 0;
		std::vector<const DynamicBVH::Node *> stack = { p_tree.bvh_root };
		while (!stack.empty()) {
			const DynamicBVH::Node *n = stack.back();
			stack.pop_back();
			if (n->is_leaf()) {
				leaves++;
				continue;
			}
			for (int i = 0; i < 2; i++) {
				const DynamicBVH::Node *c = n->children[i];
				if (c == nullptr) {
					return ::testing::AssertionFailure() << "internal node without child " << i;
				}
				if (c->parent != n) {
					return ::testing::AssertionFailure() << "child's parent link is wrong";
				}
				if (p_check_volumes && !n->volume.contains(c->volume)) {
					return ::testing::AssertionFailure() << "node volume does not contain its child";
				}
				stack.push_back(c);
			}
		}
		if (leaves != p_tree.leaf_count) {
			return ::testing::AssertionFailure() << "found " << leaves << " leaves, leaf_count " << p_tree.leaf_count;
		}
		return ::testing::AssertionSuccess();
	}
};

namespace {

// Leaf user pointers are indices into this table of boxes.
struct Scene {
	std::vector<AABB> boxes;
	std::vector<DynamicBVH::ID> ids;
	std::vector<bool> alive;

	static void *tag(size_t p_i) { return (void *)(uintptr_t)(p_i + 1); }
	static size_t untag(void *p_ptr) { return (size_t)(uintptr_t)p_ptr - 1; }
};

struct Collector {
	std::vector<size_t> hits;
	bool operator()(void *p_data) {
		hits.push_back(Scene::untag(p_data));
		return false;
	}
	std::vector<size_t> sorted() const {
		std::vector<size_t> s = hits;
		std::sort(s.begin(), s.end());
		return s;
	}
};

AABB unit_box_at(float p_x, float p_y = 0.0f, float p_z = 0.0f) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(1, 1, 1));
}

AABB random_box(RandomPCG &p_rng, float p_extent) {
	const Vector3 pos(p_rng.randf() * p_extent, p_rng.randf() * p_extent, p_rng.randf() * p_extent);
	const Vector3 size(p_rng.randf() * 5.0f, p_rng.randf() * 5.0f, p_rng.randf() * 5.0f);
	return AABB(pos, size);
}

bool closed_overlap(const AABB &p_a, const AABB &p_b) {
	const Vector3 a_max = p_a.position + p_a.size;
	const Vector3 b_max = p_b.position + p_b.size;
	for (int i = 0; i < 3; i++) {
		if (!(p_a.position[i] <= b_max[i] && a_max[i] >= p_b.position[i])) {
			return false;
		}
	}
	return true;
}

// Every live leaf, found by a query over everything (finite boxes only).
std::vector<size_t> elements_of(const DynamicBVH &p_tree) {
	Collector all;
	p_tree.aabb_query(AABB(Vector3(-1e30f, -1e30f, -1e30f), Vector3(2e30f, 2e30f, 2e30f)), all);
	return all.sorted();
}

} // namespace

TEST(DynamicBVH, EmptyTreeAnswersNothing) {
	DynamicBVH tree;
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	EXPECT_EQ(tree.get_index(), 0);
	Collector c;
	tree.aabb_query(unit_box_at(0), c);
	tree.ray_query(Vector3(-5, 0.5f, 0.5f), Vector3(5, 0.5f, 0.5f), c);
	const Plane plane(Vector3(1, 0, 0), 100.0f);
	const Vector3 point(0, 0, 0);
	tree.convex_query(&plane, 1, &point, 1, c);
	EXPECT_TRUE(c.hits.empty());
	LocalVector<DynamicBVH::ID> elements;
	tree.get_elements(elements);
	EXPECT_EQ(elements.size(), 0u);
	tree.optimize_incremental(-1);
	tree.optimize_top_down();
	tree.optimize_bottom_up();
	EXPECT_EQ(DynamicBVHInspector::path_counter(tree), 0u);
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, SingleLeafIsTheRootAndRemovingItEmptiesTheTree) {
	DynamicBVH tree;
	const DynamicBVH::ID id = tree.insert(unit_box_at(0), Scene::tag(0));
	EXPECT_TRUE(id.is_valid());
	EXPECT_FALSE(DynamicBVH::ID().is_valid());
	EXPECT_EQ(tree.get_leaf_count(), 1);
	EXPECT_EQ(tree.get_max_depth(), 1);
	LocalVector<DynamicBVH::ID> elements;
	tree.get_elements(elements);
	ASSERT_EQ(elements.size(), 1u);
	EXPECT_EQ(elements[0].node, id.node);

	tree.remove(id);
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	Collector c;
	tree.aabb_query(unit_box_at(0), c);
	EXPECT_TRUE(c.hits.empty());
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, TwoLeavesHangUnderOneNodeInInsertionOrder) {
	DynamicBVH tree;
	const DynamicBVH::ID first = tree.insert(unit_box_at(0), Scene::tag(0));
	const DynamicBVH::ID second = tree.insert(unit_box_at(5), Scene::tag(1));
	EXPECT_EQ(tree.get_max_depth(), 2);
	LocalVector<DynamicBVH::ID> elements;
	tree.get_elements(elements);
	ASSERT_EQ(elements.size(), 2u);
	EXPECT_EQ(elements[0].node, first.node);
	EXPECT_EQ(elements[1].node, second.node);

	// Removing the first promotes the sibling to the root.
	tree.remove(first);
	EXPECT_EQ(tree.get_max_depth(), 1);
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, GetElementsAppendsDepthFirst) {
	DynamicBVH tree;
	LocalVector<DynamicBVH::ID> elements;
	elements.push_back(DynamicBVH::ID());
	for (int i = 0; i < 3; i++) {
		tree.insert(unit_box_at(i * 10.0f), Scene::tag(i));
	}
	tree.get_elements(elements);
	// Appends after what the list already held.
	ASSERT_EQ(elements.size(), 4u);
	EXPECT_FALSE(elements[0].is_valid());
	// Leaf 2 went next to leaf 1 (nearest), below the root's second child.
	Collector order;
	for (uint32_t i = 1; i < elements.size(); i++) {
		order(elements[i].node->data);
	}
	EXPECT_EQ(order.hits, (std::vector<size_t>{ 0, 1, 2 }));
}

TEST(DynamicBVH, UpdateIgnoresApproximatelyEqualBoxes) {
	DynamicBVH tree;
	const DynamicBVH::ID a = tree.insert(unit_box_at(0), Scene::tag(0));
	tree.insert(unit_box_at(10), Scene::tag(1));

	// Within the approximate-equality tolerance of every corner.
	EXPECT_FALSE(tree.update(a, AABB(Vector3(0.000001f, 0, 0), Vector3(1, 1, 1))));
	Collector near_origin;
	tree.aabb_query(AABB(Vector3(-0.5f, 0, 0), Vector3(0.1f, 0.1f, 0.1f)), near_origin);
	EXPECT_TRUE(near_origin.hits.empty());

	EXPECT_TRUE(tree.update(a, unit_box_at(20)));
	EXPECT_EQ(tree.get_leaf_count(), 2);
	Collector old_place, new_place;
	tree.aabb_query(unit_box_at(0), old_place);
	tree.aabb_query(unit_box_at(20), new_place);
	EXPECT_TRUE(old_place.hits.empty());
	EXPECT_EQ(new_place.hits, (std::vector<size_t>{ 0 }));
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, UpdateOfTheOnlyLeafKeepsItAsRoot) {
	DynamicBVH tree;
	const DynamicBVH::ID a = tree.insert(unit_box_at(0), Scene::tag(0));
	EXPECT_TRUE(tree.update(a, unit_box_at(3)));
	EXPECT_EQ(tree.get_max_depth(), 1);
	Collector c;
	tree.aabb_query(unit_box_at(3), c);
	EXPECT_EQ(c.hits, (std::vector<size_t>{ 0 }));
}

TEST(DynamicBVH, InvalidIdsAreRejected) {
	DynamicBVH tree;
	tree.insert(unit_box_at(0), Scene::tag(0));
	ErrorCapture capture;
	tree.remove(DynamicBVH::ID());
	EXPECT_FALSE(tree.update(DynamicBVH::ID(), unit_box_at(1)));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!p_id.is_valid()\" is true.");
	EXPECT_EQ(capture.errors[0].function, "remove");
	EXPECT_NE(capture.errors[0].file.find("core/math/dynamic_bvh"), std::string::npos);
	EXPECT_EQ(capture.errors[1].error, "Condition \"!p_id.is_valid()\" is true. Returning: false");
	EXPECT_EQ(tree.get_leaf_count(), 1);
}

TEST(DynamicBVH, IndexIsSettableOnlyWhileEmptyAndSurvivesClear) {
	DynamicBVH tree;
	tree.set_index(1);
	EXPECT_EQ(tree.get_index(), 1);
	tree.insert(unit_box_at(0), Scene::tag(0));
	{
		ErrorCapture capture;
		tree.set_index(5);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"bvh_root != nullptr\" is true.");
	}
	EXPECT_EQ(tree.get_index(), 1);
	tree.optimize_incremental(3);
	tree.clear();
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_index(), 1);
	EXPECT_EQ(DynamicBVHInspector::path_counter(tree), 0u);
	tree.set_index(0);
	EXPECT_EQ(tree.get_index(), 0);
}

TEST(DynamicBVH, ZeroLengthRayFindsOnlyBoxesHoldingTheStartStrictlyInside) {
	DynamicBVH tree;
	tree.insert(AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)), Scene::tag(0)); // strictly inside
	tree.insert(AABB(Vector3(1, 0, 0), Vector3(2, 2, 2)), Scene::tag(1)); // on the min face
	tree.insert(AABB(Vector3(5, 5, 5), Vector3(1, 1, 1)), Scene::tag(2)); // far away
	Collector c;
	tree.ray_query(Vector3(1, 1, 1), Vector3(1, 1, 1), c);
	EXPECT_EQ(c.sorted(), (std::vector<size_t>{ 0 }));
}

TEST(DynamicBVH, RayQueryHonoursSegmentEnds) {
	DynamicBVH tree;
	tree.insert(unit_box_at(0), Scene::tag(0));
	tree.insert(unit_box_at(10), Scene::tag(1));
	tree.insert(unit_box_at(-10), Scene::tag(2));
	struct Case {
		Vector3 from, to;
		std::vector<size_t> expected;
	};
	const Case cases[] = {
		{ Vector3(-20, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), { 0, 1, 2 } },
		{ Vector3(-5, 0.5f, 0.5f), Vector3(5, 0.5f, 0.5f), { 0 } },
		{ Vector3(5, 0.5f, 0.5f), Vector3(-5, 0.5f, 0.5f), { 0 } },
		{ Vector3(2, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), { 1 } },
		{ Vector3(0.5f, -5, 0.5f), Vector3(0.5f, 5, 0.5f), { 0 } },
		{ Vector3(0.5f, 3, 0.5f), Vector3(0.5f, 5, 0.5f), {} },
		{ Vector3(-1, -1, -1), Vector3(0.5f, 0.5f, 0.5f), { 0 } },
		{ Vector3(-3, 0.5f, 0.5f), Vector3(-0.5f, 0.5f, 0.5f), {} },
		{ Vector3(-20, 0.5f, 0.5f), Vector3(20, 0.5f, 9.5f), {} },
	};
	for (const Case &c : cases) {
		Collector hits;
		tree.ray_query(c.from, c.to, hits);
		EXPECT_EQ(hits.sorted(), c.expected) << "from " << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
	}
}

TEST(DynamicBVH, VisitorReturningTrueStopsEveryQueryAtOnce) {
	DynamicBVH tree;
	for (int i = 0; i < 50; i++) {
		tree.insert(unit_box_at(i * 0.1f), Scene::tag(i));
	}
	int calls = 0;
	auto stop = [&calls](void *) {
		calls++;
		return true;
	};
	tree.aabb_query(AABB(Vector3(-1, -1, -1), Vector3(20, 3, 3)), stop);
	EXPECT_EQ(calls, 1);
	calls = 0;
	tree.ray_query(Vector3(-5, 0.5f, 0.5f), Vector3(20, 0.5f, 0.5f), stop);
	EXPECT_EQ(calls, 1);
	calls = 0;
	const Vector3 points[2] = { Vector3(-1, -1, -1), Vector3(20, 2, 2) };
	const Plane plane(Vector3(1, 0, 0), 100.0f);
	tree.convex_query(&plane, 1, points, 2, stop);
	EXPECT_EQ(calls, 1);
}

TEST(DynamicBVH, DeepTreesStillAnswerQueries) {
	// Leaves along a line chain up: each new one pairs with the previous one.
	DynamicBVH tree;
	const int count = 400;
	for (int i = 0; i < count; i++) {
		tree.insert(unit_box_at(i * 2.0f), Scene::tag(i));
	}
	ASSERT_GT(tree.get_max_depth(), 200);

	Collector all;
	tree.aabb_query(AABB(Vector3(-1, -1, -1), Vector3(count * 2.0f + 2, 3, 3)), all);
	EXPECT_EQ(all.hits.size(), (size_t)count);
	Collector last;
	tree.ray_query(Vector3(count * 2.0f - 1.5f, 0.5f, 0.5f), Vector3(count * 2.0f + 5, 0.5f, 0.5f), last);
	EXPECT_EQ(last.hits, (std::vector<size_t>{ (size_t)count - 1 }));
	const Vector3 points[2] = { Vector3(-1, -1, -1), Vector3(count * 2.0f + 1, 2, 2) };
	Collector convex;
	tree.convex_query(nullptr, 0, points, 2, convex);
	EXPECT_EQ(convex.hits.size(), (size_t)count);

	tree.optimize_top_down();
	EXPECT_LT(tree.get_max_depth(), 20);
	EXPECT_EQ(elements_of(tree).size(), (size_t)count);
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, IncrementalPassesCountLeavesWhenNegative) {
	DynamicBVH tree;
	for (int i = 0; i < 7; i++) {
		tree.insert(unit_box_at(i * 3.0f, (float)(i % 2)), Scene::tag(i));
	}
	tree.optimize_incremental(-1);
	EXPECT_EQ(DynamicBVHInspector::path_counter(tree), 7u);
	tree.optimize_incremental(0);
	EXPECT_EQ(DynamicBVHInspector::path_counter(tree), 7u);
	tree.optimize_incremental(2);
	EXPECT_EQ(DynamicBVHInspector::path_counter(tree), 9u);
	EXPECT_EQ(tree.get_leaf_count(), 7);
	EXPECT_EQ(elements_of(tree), (std::vector<size_t>{ 0, 1, 2, 3, 4, 5, 6 }));
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, TopDownRejectsThresholdOneAndKeepsTheTree) {
	DynamicBVH tree;
	for (int i = 0; i < 5; i++) {
		tree.insert(unit_box_at(i * 3.0f), Scene::tag(i));
	}
	const int depth = tree.get_max_depth();
	{
		ErrorCapture capture;
		tree.optimize_top_down(1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_bu_threshold <= 1\" is true.");
	}
	EXPECT_EQ(tree.get_max_depth(), depth);
	EXPECT_EQ(elements_of(tree), (std::vector<size_t>{ 0, 1, 2, 3, 4 }));
	EXPECT_TRUE(DynamicBVHInspector::check(tree));
}

TEST(DynamicBVH, TopDownWithNanCentresKeepsEveryLeaf) {
	// A leaf with a NaN coordinate counts on the low side of the split axis but is
	// sorted to the high side; with all other leaves above the centre the partition
	// lands on an end, and the build splits in the middle instead.
	DynamicBVH tree;
	tree.insert(AABB(Vector3(0, NAN, 0), Vector3(1, 1, 1)), Scene::tag(0));
	tree.insert(AABB(Vector3(10, 0, 0), Vector3(1, 1, 1)), Scene::tag(1));
	tree.insert(AABB(Vector3(10, 0, 0), Vector3(1, 1, 1)), Scene::tag(2));
	{
		ErrorCapture capture;
		tree.optimize_top_down(2);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"partition == 0 || partition == p_count\" is true.");
	}
	EXPECT_EQ(tree.get_leaf_count(), 3);
	LocalVector<DynamicBVH::ID> elements;
	tree.get_elements(elements);
	EXPECT_EQ(elements.size(), 3u);
	EXPECT_TRUE(DynamicBVHInspector::check(tree, false));
}

TEST(DynamicBVH, DegenerateBoxesNeverBreakTheTree) {
	DynamicBVH tree;
	RandomPCG rng(7);
	std::vector<DynamicBVH::ID> ids;
	for (int i = 0; i < 300; i++) {
		AABB box;
		switch (i % 5) {
			case 0:
				box = AABB(Vector3(NAN, NAN, NAN), Vector3(NAN, NAN, NAN));
				break;
			case 1:
				box = AABB(Vector3(rng.randf(), 0, 0), Vector3());
				break;
			case 2:
				box = AABB(Vector3(-INFINITY, 0, 0), Vector3(INFINITY, 1, 1));
				break;
			case 3:
				box = AABB(Vector3(3e38f, 3e38f, 3e38f), Vector3(3e38f, 3e38f, 3e38f));
				break;
			default:
				box = random_box(rng, 50.0f);
				break;
		}
		ids.push_back(tree.insert(box, Scene::tag(i)));
	}
	ErrorCapture capture; // NaN partitions may be reported
	tree.optimize_incremental(-1);
	tree.optimize_top_down(2);
	tree.optimize_top_down();
	for (size_t i = 0; i < ids.size(); i += 3) {
		tree.update(ids[i], AABB(Vector3(NAN, 1, 1), Vector3(1, 1, 1)));
	}
	tree.optimize_incremental(50);
	tree.optimize_bottom_up();
	EXPECT_EQ(tree.get_leaf_count(), 300);
	LocalVector<DynamicBVH::ID> elements;
	tree.get_elements(elements);
	EXPECT_EQ(elements.size(), 300u);
	EXPECT_TRUE(DynamicBVHInspector::check(tree, false));
	Collector c;
	tree.aabb_query(AABB(Vector3(-10, -10, -10), Vector3(100, 100, 100)), c);
	tree.ray_query(Vector3(-10, 0.5f, 0.5f), Vector3(100, 0.5f, 0.5f), c);
	for (size_t i = 0; i < ids.size(); i++) {
		tree.remove(ids[i]);
	}
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
}

TEST(DynamicBVH, NanLeavesNeverHideValidOnes) {
	DynamicBVH tree;
	RandomPCG rng(1);
	std::vector<DynamicBVH::ID> ids;
	std::vector<bool> valid;
	for (int i = 0; i < 1000; i++) {
		const bool is_nan = i % 4 == 0;
		const AABB box = is_nan ? AABB(Vector3(NAN, rng.randf() * 50.0f, 0), Vector3(1, 1, 1)) : random_box(rng, 50.0f);
		ids.push_back(tree.insert(box, Scene::tag(i)));
		valid.push_back(!is_nan);
	}
	for (int i = 0; i < 1000; i += 5) {
		tree.remove(ids[i]);
		valid[i] = false;
	}
	for (int i = 1; i < 1000; i += 3) {
		if (i % 5 != 0) {
			tree.update(ids[i], valid[i] ? random_box(rng, 50.0f) : AABB(Vector3(1, NAN, 1), Vector3(1, 1, 1)));
		}
	}
	std::vector<size_t> expected;
	for (size_t i = 0; i < valid.size(); i++) {
		if (valid[i]) {
			expected.push_back(i);
		}
	}
	const AABB everything(Vector3(-10, -10, -10), Vector3(100, 100, 100));
	struct Step {
		const char *name;
		std::function<void()> run;
	};
	ErrorCapture capture; // NaN partitions are reported
	const Step steps[] = {
		{ "edits", [] {} },
		{ "incremental", [&] { tree.optimize_incremental(300); } },
		{ "top-down", [&] { tree.optimize_top_down(); } },
		{ "bottom-up", [&] { tree.optimize_bottom_up(); } },
		{ "small top-down", [&] { tree.optimize_top_down(2); } },
	};
	for (const Step &step : steps) {
		step.run();
		Collector found;
		tree.aabb_query(everything, found);
		EXPECT_EQ(found.sorted(), expected) << step.name;
		EXPECT_TRUE(DynamicBVHInspector::check(tree, false)) << step.name;
	}
}

// The rebuild that merges the cheapest pair first, written the plain way: every pair is
// rescanned at every step.
static std::string naive_bottom_up(const std::vector<DynamicBVHInspector::LeafBox> &p_leaves) {
	struct Entry {
		Vector3 min, max;
		std::string text;
	};
	std::vector<Entry> work;
	for (const DynamicBVHInspector::LeafBox &leaf : p_leaves) {
		work.push_back({ leaf.min, leaf.max, std::to_string(leaf.tag) });
	}
	auto merge = [](const Entry &p_a, const Entry &p_b) {
		Entry r;
		for (int i = 0; i < 3; ++i) {
			r.min[i] = (std::isnan(p_a.min[i]) || p_b.min[i] < p_a.min[i]) ? p_b.min[i] : p_a.min[i];
			r.max[i] = (std::isnan(p_a.max[i]) || p_b.max[i] > p_a.max[i]) ? p_b.max[i] : p_a.max[i];
		}
		return r;
	};
	size_t count = work.size();
	while (count > 1) {
		float minsize = INFINITY;
		size_t minidx[2] = { 0, 1 };
		for (size_t i = 0; i < count; ++i) {
			for (size_t j = i + 1; j < count; ++j) {
				const Entry m = merge(work[i], work[j]);
				const Vector3 edges = m.max - m.min;
				const float sz = edges.x * edges.y * edges.z + edges.x + edges.y + edges.z;
				if (sz < minsize) {
					minsize = sz;
					minidx[0] = i;
					minidx[1] = j;
				}
			}
		}
		Entry p = merge(work[minidx[0]], work[minidx[1]]);
		p.text = "(" + work[minidx[0]].text + "," + work[minidx[1]].text + ")";
		work[minidx[0]] = p;
		work[minidx[1]] = work[count - 1];
		--count;
	}
	return work[0].text;
}

TEST(DynamicBVH, BottomUpMergesTheCheapestPairFirst) {
	RandomPCG rng(31);
	for (int round = 0; round < 40; round++) {
		DynamicBVH tree;
		const int count = 2 + (int)(rng.rand() % 120);
		for (int i = 0; i < count; i++) {
			AABB box;
			const uint32_t kind = rng.rand() % 10;
			if (kind < 5) {
				// Small integer grid: many merged sizes tie exactly.
				box = AABB(Vector3((float)(rng.rand() % 4), (float)(rng.rand() % 4), (float)(rng.rand() % 2)), Vector3(1, 1, 1));
			} else if (kind < 9) {
				box = random_box(rng, 20.0f);
			} else {
				box = AABB(Vector3(NAN, 0, 0), Vector3(1, 1, 1));
			}
			tree.insert(box, Scene::tag(i));
		}
		const std::string expected = naive_bottom_up(DynamicBVHInspector::leaves(tree));
		tree.optimize_bottom_up();
		ASSERT_EQ(DynamicBVHInspector::shape(tree), expected) << "round " << round << ", " << count << " leaves";
		ASSERT_TRUE(DynamicBVHInspector::check(tree, false));
	}
}

// Random inserts, moves, removals and every kind of optimisation, checked against a
// brute-force scan of the live boxes after each phase.
class DynamicBVHRandomized : public ::testing::TestWithParam<int> {
protected:
	DynamicBVH tree;
	Scene scene;
	RandomPCG rng{ 12345 };

	void verify(const char *p_phase) {
		SCOPED_TRACE(p_phase);
		ASSERT_TRUE(DynamicBVHInspector::check(tree));
		for (int q = 0; q < 40; q++) {
			const AABB query = random_box(rng, 100.0f).grow(rng.randf() * 10.0f);
			Collector hits;
			tree.aabb_query(query, hits);
			std::vector<size_t> expected;
			for (size_t i = 0; i < scene.boxes.size(); i++) {
				if (scene.alive[i] && closed_overlap(scene.boxes[i], query)) {
					expected.push_back(i);
				}
			}
			ASSERT_EQ(hits.sorted(), expected) << "aabb query " << q;

			const Vector3 from(rng.randf() * 100.0f, rng.randf() * 100.0f, rng.randf() * 100.0f);
			const Vector3 to(rng.randf() * 100.0f, rng.randf() * 100.0f, rng.randf() * 100.0f);
			Collector ray_hits;
			tree.ray_query(from, to, ray_hits);
			std::vector<size_t> ray_expected;
			for (size_t i = 0; i < scene.boxes.size(); i++) {
				if (scene.alive[i] && scene.boxes[i].intersects_segment(from, to)) {
					ray_expected.push_back(i);
				}
			}
			ASSERT_EQ(ray_hits.sorted(), ray_expected) << "ray query " << q;

			// The six planes and eight corners of the query box select what overlaps it.
			const Vector3 qmin = query.position;
			const Vector3 qmax = query.position + query.size;
			const Plane planes[6] = {
				Plane(Vector3(1, 0, 0), qmax.x), Plane(Vector3(-1, 0, 0), -qmin.x),
				Plane(Vector3(0, 1, 0), qmax.y), Plane(Vector3(0, -1, 0), -qmin.y),
				Plane(Vector3(0, 0, 1), qmax.z), Plane(Vector3(0, 0, -1), -qmin.z)
			};
			Vector3 corners[8];
			for (int k = 0; k < 8; k++) {
				corners[k] = query.get_endpoint(k);
			}
			Collector convex_hits;
			tree.convex_query(planes, 6, corners, 8, convex_hits);
			ASSERT_EQ(convex_hits.sorted(), expected) << "convex query " << q;
		}
	}
};

TEST_P(DynamicBVHRandomized, MatchesBruteForce) {
	const int count = GetParam();
	for (int i = 0; i < count; i++) {
		scene.boxes.push_back(random_box(rng, 100.0f));
		scene.alive.push_back(true);
		scene.ids.push_back(tree.insert(scene.boxes.back(), Scene::tag(i)));
	}
	verify("after inserts");

	for (int i = 0; i < count; i += 2) {
		scene.boxes[i] = random_box(rng, 100.0f);
		tree.update(scene.ids[i], scene.boxes[i]);
	}
	verify("after moves");

	for (int i = 0; i < count; i += 3) {
		tree.remove(scene.ids[i]);
		scene.alive[i] = false;
	}
	EXPECT_EQ(tree.get_leaf_count(), count - (count + 2) / 3);
	verify("after removals");

	tree.optimize_incremental(count / 2);
	verify("after incremental passes");
	tree.optimize_top_down(4);
	verify("after top-down rebuild");
	if (count <= 200) {
		tree.optimize_bottom_up();
		verify("after bottom-up rebuild");
	}
	tree.optimize_incremental(-1);
	verify("after a full incremental sweep");
}

INSTANTIATE_TEST_SUITE_P(Sizes, DynamicBVHRandomized, ::testing::Values(1, 2, 3, 17, 200, 1500));
