#include "core/templates/hash_set.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace {

template <typename K>
std::vector<K> set_keys(const HashSet<K> &p_set) {
	std::vector<K> out;
	for (const K &k : p_set) {
		out.push_back(k);
	}
	return out;
}

// Every key lands on home slot 0 of a 23-slot table, so probe chains build up.
struct CollidingHasher {
	static uint32_t hash(int p_key) { return 23u * (uint32_t)(p_key + 1); }
};

TEST(HashSet, GrowsThroughThePrimeCapacities) {
	HashSet<int> set;
	EXPECT_EQ(set.get_capacity(), 23u);
	for (int i = 0; i < 17; i++) {
		set.insert(i);
	}
	EXPECT_EQ(set.get_capacity(), 23u);
	set.insert(17);
	EXPECT_EQ(set.get_capacity(), 47u);
	for (int i = 18; i < 36; i++) {
		set.insert(i);
	}
	EXPECT_EQ(set.get_capacity(), 97u);
	for (int i = 0; i < 36; i++) {
		EXPECT_TRUE(set.has(i)) << i;
	}
	EXPECT_FALSE(set.has(36));
	std::vector<int> expected;
	for (int i = 0; i < 36; i++) {
		expected.push_back(i);
	}
	EXPECT_EQ(set_keys(set), expected); // Growth keeps positions.
}

TEST(HashSet, InsertReturnsPositionOfNewOrExistingKey) {
	HashSet<String> set;
	auto a = set.insert("a");
	auto b = set.insert("b");
	EXPECT_EQ(a.get_index(), 0);
	EXPECT_EQ(b.get_index(), 1);
	auto again = set.insert("a");
	EXPECT_EQ(again.get_index(), 0);
	EXPECT_EQ(*again, "a");
	EXPECT_EQ(set.size(), 2u);
}

TEST(HashSet, EraseCompactsWithTheLastKey) {
	HashSet<int> set;
	set.insert(1);
	set.insert(2);
	set.insert(3);
	EXPECT_TRUE(set.erase(3)); // Last: nothing moves.
	EXPECT_EQ(set_keys(set), (std::vector<int>{ 1, 2 }));
	set.insert(3);
	EXPECT_TRUE(set.erase(1));
	EXPECT_EQ(set_keys(set), (std::vector<int>{ 3, 2 }));
	EXPECT_EQ(set.find(3).get_index(), 0);
	EXPECT_TRUE(set.has(2));
	EXPECT_FALSE(set.has(1));
	EXPECT_FALSE(set.erase(1));
}

TEST(HashSet, EraseShiftsDisplacedNeighboursBack) {
	HashSet<int, CollidingHasher> set;
	for (int i = 0; i < 12; i++) {
		set.insert(i);
	}
	for (int gone : { 0, 6, 11 }) {
		EXPECT_TRUE(set.erase(gone));
	}
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(set.has(i), i != 0 && i != 6 && i != 11) << i;
	}
}

TEST(HashSet, RandomOperationsAgreeWithReference) {
	std::mt19937 rng(7);
	HashSet<int> set;
	std::set<int> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 700);
		switch (rng() % 3) {
			case 0:
				set.insert(key);
				reference.insert(key);
				break;
			case 1:
				EXPECT_EQ(set.erase(key), reference.erase(key) == 1);
				break;
			default:
				EXPECT_EQ(set.has(key), reference.count(key) == 1);
		}
	}
	ASSERT_EQ(set.size(), reference.size());
	std::vector<int> keys = set_keys(set);
	EXPECT_EQ(std::set<int>(keys.begin(), keys.end()), reference);
}

TEST(HashSet, ClearKeepsCapacity) {
	HashSet<String> set;
	for (int i = 0; i < 30; i++) {
		set.insert(String::num_int64(i));
	}
	const uint32_t capacity = set.get_capacity();
	set.clear();
	EXPECT_TRUE(set.is_empty());
	EXPECT_EQ(set.get_capacity(), capacity);
	EXPECT_TRUE(set_keys(set).empty());
	EXPECT_FALSE(set.has("3"));
	set.insert("again");
	EXPECT_EQ(set_keys(set), (std::vector<String>{ "again" }));
}

TEST(HashSet, CopyAndAssignment) {
	HashSet<String> empty;
	HashSet<String> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), empty.get_capacity());
	EXPECT_TRUE(empty_copy.is_empty());

	HashSet<String> set;
	for (int i = 0; i < 25; i++) {
		set.insert(String::num_int64(i));
	}
	set.erase("4");
	HashSet<String> copy(set);
	EXPECT_EQ(copy.get_capacity(), set.get_capacity());
	EXPECT_EQ(set_keys(copy), set_keys(set));
	copy.erase("5");
	EXPECT_TRUE(set.has("5"));
	EXPECT_FALSE(copy.has("5"));

	HashSet<String> assigned;
	assigned.insert("old");
	assigned = set;
	EXPECT_EQ(set_keys(assigned), set_keys(set));
	EXPECT_FALSE(assigned.has("old"));
	EXPECT_TRUE(assigned.has("24"));
	assigned = empty;
	EXPECT_TRUE(assigned.is_empty());
	EXPECT_EQ(assigned.get_capacity(), 23u);
}

} // namespace
