#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Opens the tree to check the red-black rules, the links and the in-order chain.
template <typename T>
class InspectedSet : public RBSet<T> {
	typedef RBSet<T> Base;

public:
	using Base::_data;

	bool has_pseudo_root() const { return _data._root != nullptr; }
	const RBTreeNode *nil() const { return _data._nil; }
	void set_color(RBTreeNode *p_node, int32_t p_color) { Base::_set_color(p_node, p_color); }

	// Black height of the subtree, or -1 after recording a fault.
	int check_subtree(const RBTreeNode *p_node, std::string &r_fault, int &r_count, int &r_height) const {
		if (p_node == _data._nil) {
			r_height = 0;
			return 1;
		}
		r_count++;
		const T &key = static_cast<const typename Base::Element *>(p_node)->get();
		for (const RBTreeNode *child : { p_node->left, p_node->right }) {
			if (child == _data._nil) {
				continue;
			}
			if (child->parent != p_node) {
				r_fault = "parent link broken";
				return -1;
			}
			if (p_node->color == RBTreeNode::RED && child->color == RBTreeNode::RED) {
				r_fault = "red element with a red child";
				return -1;
			}
		}
		if (p_node->left != _data._nil && !(static_cast<const typename Base::Element *>(p_node->left)->get() < key)) {
			r_fault = "left child not ordered before its parent";
			return -1;
		}
		if (p_node->right != _data._nil && !(key < static_cast<const typename Base::Element *>(p_node->right)->get())) {
			r_fault = "right child not ordered after its parent";
			return -1;
		}
		int left_height = 0;
		int right_height = 0;
		const int left = check_subtree(p_node->left, r_fault, r_count, left_height);
		if (left < 0) {
			return -1;
		}
		const int right = check_subtree(p_node->right, r_fault, r_count, right_height);
		if (right < 0) {
			return -1;
		}
		if (left != right) {
			r_fault = "black heights differ";
			return -1;
		}
		r_height = 1 + std::max(left_height, right_height);
		return left + (p_node->color == RBTreeNode::BLACK ? 1 : 0);
	}

	::testing::AssertionResult valid() const {
		const RBTreeNode &nil_node = rb_tree_sentinel;
		if (nil_node.color != RBTreeNode::BLACK || nil_node.left != &nil_node || nil_node.right != &nil_node || nil_node.parent != &nil_node) {
			return ::testing::AssertionFailure() << "the shared sentinel was written";
		}
		if (!_data._root) {
			if (this->size() != 0 || this->front() || this->back()) {
				return ::testing::AssertionFailure() << "no pseudo-root but not empty";
			}
			return ::testing::AssertionSuccess();
		}
		const RBTreeNode *root = _data._root->left;
		if (_data._root->color != RBTreeNode::BLACK || _data._root->right != _data._nil || _data._root->parent != _data._nil) {
			return ::testing::AssertionFailure() << "pseudo-root malformed";
		}
		if (root != _data._nil && (root->color != RBTreeNode::BLACK || root->parent != _data._root)) {
			return ::testing::AssertionFailure() << "real root malformed";
		}
		std::string fault;
		int count = 0;
		int height = 0;
		if (check_subtree(root, fault, count, height) < 0) {
			return ::testing::AssertionFailure() << fault;
		}
		if (count != this->size()) {
			return ::testing::AssertionFailure() << "tree holds " << count << " elements, size() is " << this->size();
		}
		if (count > 0 && height > 2 * std::log2(count + 1) + 1e-9) {
			return ::testing::AssertionFailure() << "height " << height << " too large for " << count << " elements";
		}
		// The chain visits every element in ascending order, with matching back links.
		int chained = 0;
		const typename Base::Element *prev = nullptr;
		for (const typename Base::Element *e = this->front(); e; e = e->next()) {
			if (e->prev() != prev || (prev && !(prev->get() < e->get()))) {
				return ::testing::AssertionFailure() << "chain broken at position " << chained;
			}
			prev = e;
			chained++;
		}
		if (chained != count || prev != this->back()) {
			return ::testing::AssertionFailure() << "chain does not match the tree";
		}
		return ::testing::AssertionSuccess();
	}
};

template <typename T>
std::vector<T> values(const RBSet<T> &p_set) {
	return std::vector<T>(p_set.begin(), p_set.end());
}

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

} // namespace

TEST(RBSet, InsertOfExistingValueReturnsTheElement) {
	InspectedSet<int> s;
	RBSet<int>::Element *e = s.insert(5);
	EXPECT_EQ(e->get(), 5);
	EXPECT_EQ(s.insert(5), e);
	EXPECT_EQ(s.size(), 1);
	EXPECT_TRUE(s.has(5));
	EXPECT_FALSE(s.has(4));
	EXPECT_EQ(s.find(5), e);
	EXPECT_EQ(s.find(6), nullptr);
	EXPECT_TRUE(s.valid());
}

TEST(RBSet, EmptySetHoldsNoPseudoRoot) {
	InspectedSet<int> s;
	EXPECT_FALSE(s.has_pseudo_root());
	EXPECT_EQ(s.front(), nullptr);
	EXPECT_EQ(s.find(1), nullptr);
	EXPECT_EQ(s.lower_bound(1), nullptr);

	ErrorCapture capture;
	EXPECT_FALSE(s.erase(1));
	s.insert(1);
	s.insert(2);
	EXPECT_TRUE(s.has_pseudo_root());
	EXPECT_FALSE(s.erase(3));
	EXPECT_TRUE(s.erase(1));
	EXPECT_TRUE(s.erase(2));
	EXPECT_TRUE(capture.empty());
	EXPECT_FALSE(s.has_pseudo_root());
	EXPECT_EQ(s.front(), nullptr);
	EXPECT_EQ(s.back(), nullptr);
	EXPECT_EQ(s.size(), 0);

	s.insert(3); // A new pseudo-root.
	EXPECT_TRUE(s.has_pseudo_root());
	EXPECT_EQ(values(s), (std::vector<int>{ 3 }));
	s.clear();
	EXPECT_FALSE(s.has_pseudo_root());
	EXPECT_TRUE(s.valid());
}

TEST(RBSet, AscendingInsertionStaysBalanced) {
	InspectedSet<int> s;
	for (int i = 1; i <= 1000; i++) {
		s.insert(i);
		if (i % 50 == 0) {
			ASSERT_TRUE(s.valid()) << "after inserting " << i;
		}
	}
	EXPECT_EQ(s.front()->get(), 1);
	EXPECT_EQ(s.back()->get(), 1000);
	for (int i = 2; i <= 1000; i += 2) {
		ASSERT_TRUE(s.erase(i));
		ASSERT_TRUE(s.valid()) << "after erasing " << i;
	}
	EXPECT_EQ(s.size(), 500);
	int expected = 1;
	for (int v : s) {
		EXPECT_EQ(v, expected);
		expected += 2;
	}
	// Backwards along the chain.
	expected = 999;
	for (const RBSet<int>::Element *e = s.back(); e; e = e->prev()) {
		EXPECT_EQ(e->get(), expected);
		expected -= 2;
	}
}

TEST(RBSet, RandomOperationsMatchStdSet) {
	InspectedSet<int> s;
	std::set<int> reference;
	std::mt19937 rng(2024);
	for (int step = 0; step < 6000; step++) {
		const int value = (int)(rng() % 400);
		if (rng() % 3 == 0) {
			EXPECT_EQ(s.erase(value), reference.erase(value) == 1);
		} else {
			s.insert(value);
			reference.insert(value);
		}
		if (step % 97 == 0) {
			ASSERT_TRUE(s.valid()) << "step " << step;
			ASSERT_EQ(values(s), std::vector<int>(reference.begin(), reference.end()));
		}
	}
	ASSERT_TRUE(s.valid());
	while (!reference.empty()) {
		const int value = *std::next(reference.begin(), rng() % reference.size());
		reference.erase(value);
		ASSERT_TRUE(s.erase(value));
		ASSERT_TRUE(s.valid());
	}
	EXPECT_FALSE(s.has_pseudo_root());
}

TEST(RBSet, ErasingAnElementWithTwoChildrenKeepsOtherHandles) {
	InspectedSet<int> s;
	std::vector<RBSet<int>::Element *> handles;
	for (int i = 0; i < 31; i++) {
		handles.push_back(s.insert(i));
	}
	// Find an element with two children; the real root of 31 elements has them.
	const RBTreeNode *root = s._data._root->left;
	ASSERT_NE(root->left, s.nil());
	ASSERT_NE(root->right, s.nil());
	const int erased = static_cast<const RBSet<int>::Element *>(root)->get();
	RBSet<int>::Element *successor = handles[erased + 1];

	ASSERT_TRUE(s.erase(erased));
	ASSERT_TRUE(s.valid());
	EXPECT_EQ(s._data._root->left, successor); // The successor moved into its place.
	for (int i = 0; i < 31; i++) {
		if (i != erased) {
			EXPECT_EQ(handles[i]->get(), i);
			EXPECT_EQ(s.find(i), handles[i]);
		}
	}
	EXPECT_EQ(handles[erased - 1]->next(), successor);
	EXPECT_EQ(successor->prev(), handles[erased - 1]);
}

TEST(RBSet, LowerBound) {
	InspectedSet<int> s;
	for (int v : { 10, 20, 30, 40 }) {
		s.insert(v);
	}
	struct Case {
		int value;
		int expected; // -1 for null.
	};
	const Case cases[] = {
		{ 5, 10 }, { 10, 10 }, { 11, 20 }, { 25, 30 }, { 39, 40 }, { 40, 40 }, { 41, -1 }, { 1000, -1 },
	};
	for (const Case &c : cases) {
		const RBSet<int>::Element *e = s.lower_bound(c.value);
		if (c.expected < 0) {
			EXPECT_EQ(e, nullptr) << c.value;
		} else {
			ASSERT_NE(e, nullptr) << c.value;
			EXPECT_EQ(e->get(), c.expected) << c.value;
		}
	}
}

TEST(RBSet, CustomComparatorAndCopies) {
	RBSet<int, Greater> s;
	for (int v : { 3, 1, 2 }) {
		s.insert(v);
	}
	std::vector<int> order;
	for (int v : s) {
		order.push_back(v);
	}
	EXPECT_EQ(order, (std::vector<int>{ 3, 2, 1 }));

	RBSet<std::string> words = { "b", "a", "c" };
	RBSet<std::string> copy(words);
	words.erase("a");
	EXPECT_EQ(values(copy), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(values(words), (std::vector<std::string>{ "b", "c" }));
	copy = words;
	EXPECT_EQ(values(copy), (std::vector<std::string>{ "b", "c" }));
	RBSet<std::string> &alias = copy;
	copy = alias;
	EXPECT_EQ(values(copy), (std::vector<std::string>{ "b", "c" }));
	RBSet<std::string> empty;
	copy = empty;
	EXPECT_EQ(copy.size(), 0);
	EXPECT_EQ(copy.front(), nullptr);
}

TEST(RBSet, OneSentinelForEveryTree) {
	InspectedSet<int> a;
	InspectedSet<std::string> b;
	EXPECT_EQ(a.nil(), &rb_tree_sentinel);
	EXPECT_EQ(b.nil(), &rb_tree_sentinel);
	a.insert(1);
	EXPECT_EQ(a._data._root->right, &rb_tree_sentinel);
	EXPECT_EQ(a.front()->left, &rb_tree_sentinel);
}

TEST(RBSet, SentinelIsNeverColouredRed) {
	InspectedSet<int> s;
	ErrorCapture capture;
	s.set_color(&rb_tree_sentinel, RBTreeNode::RED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_set_color");
	EXPECT_EQ(capture.last().error, "Condition \"p_node == _data._nil && p_color == RED\" is true.");
	EXPECT_EQ(rb_tree_sentinel.color, RBTreeNode::BLACK);
	capture.clear();
	s.set_color(&rb_tree_sentinel, RBTreeNode::BLACK); // Allowed; changes nothing.
	EXPECT_TRUE(capture.empty());
	EXPECT_TRUE(s.valid());
}
