#include "core/templates/sorted_vector_set.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <typename T>
std::vector<T> elements_of(const SortedVectorSet<T> &p_set) {
	std::vector<T> out;
	for (int64_t i = 0; i < p_set.size(); i++) {
		out.push_back(p_set[i]);
	}
	return out;
}

// Pair ordered by first, then second; the flag takes no part in the order.
struct ShapePair {
	int32_t first = 0;
	int32_t second = 0;
	uint8_t flag = 0;

	bool operator<(const ShapePair &p_other) const {
		if (first == p_other.first) {
			return second < p_other.second;
		}
		return first < p_other.first;
	}
};

TEST(SortedVectorSet, InsertKeepsOrderAndRefusesDuplicates) {
	SortedVectorSet<int> set;
	for (int v : { 5, 1, 3, 1 }) {
		set.insert(v);
	}
	EXPECT_EQ(elements_of(set), (std::vector<int>{ 1, 3, 5 }));
}

TEST(SortedVectorSet, EraseRemovesOnlyPresentValues) {
	SortedVectorSet<int> set;
	for (int v : { 1, 3, 5 }) {
		set.insert(v);
	}
	set.erase(4);
	EXPECT_EQ(elements_of(set), (std::vector<int>{ 1, 3, 5 }));
	set.erase(3);
	EXPECT_EQ(elements_of(set), (std::vector<int>{ 1, 5 }));
	set.erase(1);
	set.erase(5);
	EXPECT_TRUE(set.is_empty());
	set.erase(5); // Empty set: nothing happens.
	EXPECT_EQ(set.size(), 0);
}

TEST(SortedVectorSet, PairsOrderByFirstThenSecond) {
	SortedVectorSet<ShapePair> set;
	set.insert({ 2, 1, 0 });
	set.insert({ 1, 7, 0 });
	set.insert({ 2, 0, 0 });
	set.insert({ 2, 1, 9 }); // Equivalent to (2, 1): refused, flag ignored.
	const std::vector<ShapePair> got = elements_of(set);
	ASSERT_EQ(got.size(), 3u);
	EXPECT_EQ(got[0].first, 1);
	EXPECT_EQ(got[0].second, 7);
	EXPECT_EQ(got[1].first, 2);
	EXPECT_EQ(got[1].second, 0);
	EXPECT_EQ(got[2].first, 2);
	EXPECT_EQ(got[2].second, 1);
	EXPECT_EQ(got[2].flag, 0);
	EXPECT_EQ(set.find({ 2, 1, 5 }), 2);
}

TEST(SortedVectorSet, FindGivesIndexOrMinusOne) {
	SortedVectorSet<uint64_t> set;
	EXPECT_EQ(set.find(7), -1);
	for (uint64_t v : { 40u, 10u, 30u, 20u }) {
		set.insert(v);
	}
	struct Case {
		uint64_t value;
		int32_t index;
	};
	const Case cases[] = { { 10, 0 }, { 20, 1 }, { 30, 2 }, { 40, 3 }, { 5, -1 }, { 25, -1 }, { 50, -1 } };
	for (const Case &c : cases) {
		EXPECT_EQ(set.find(c.value), c.index) << c.value;
	}
}

TEST(SortedVectorSet, CopiesAreIndependent) {
	SortedVectorSet<int> set;
	set.insert(1);
	set.insert(2);
	SortedVectorSet<int> copy = set;
	set.insert(3);
	set.erase(1);
	EXPECT_EQ(elements_of(copy), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(elements_of(set), (std::vector<int>{ 2, 3 }));

	SortedVectorSet<ShapePair> pairs;
	pairs.insert({ 1, 1, 0 });
	SortedVectorSet<ShapePair> pairs_copy = pairs;
	pairs[0].flag = 4; // The write detaches first.
	EXPECT_EQ(pairs_copy[0].flag, 0);
	EXPECT_EQ(pairs[0].flag, 4);
}

TEST(SortedVectorSet, OutOfRangeAccessIsFatal) {
	SortedVectorSet<int> set;
	set.insert(1);
	EXPECT_DEATH((void)static_cast<const SortedVectorSet<int> &>(set)[1], "FATAL: Index p_index = 1 is out of bounds \\(size\\(\\) = 1\\)\\.");
	EXPECT_DEATH((void)set[1], "FATAL: Index p_index = 1 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 1\\)\\.");
}

} // namespace
