#include "core/templates/a_hash_map.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

template <typename K, typename V>
std::vector<K> entry_keys(const AHashMap<K, V> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &E : p_map) {
		out.push_back(E.key);
	}
	return out;
}

// Every key has the same home slot, so probe chains build up.
struct SameHomeHasher {
	static uint32_t hash(int p_key) { return 64u * (uint32_t)(p_key + 1); }
};

TEST(AHashMap, GrowsByDoubling) {
	AHashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 16u);
	struct Step {
		int inserts;
		uint32_t capacity;
	};
	const Step steps[] = { { 1, 16 }, { 12, 16 }, { 13, 32 }, { 24, 32 }, { 25, 64 }, { 48, 64 }, { 49, 128 } };
	int inserted = 0;
	for (const Step &s : steps) {
		while (inserted < s.inserts) {
			map.insert(inserted, -inserted);
			inserted++;
		}
		EXPECT_EQ(map.get_capacity(), s.capacity) << s.inserts;
	}
	for (int i = 0; i < inserted; i++) {
		EXPECT_EQ(map.get(i), -i);
		EXPECT_EQ(map.get_index(i), i);
	}
}

TEST(AHashMap, ReserveAndInitialCapacity) {
	struct Case {
		uint32_t requested;
		uint32_t capacity;
	};
	const Case cases[] = { { 5, 8 }, { 3, 4 }, { 0, 4 }, { 16, 16 }, { 17, 32 } };
	for (const Case &c : cases) {
		AHashMap<int, int> reserved;
		reserved.reserve(c.requested);
		EXPECT_EQ(reserved.get_capacity(), c.capacity) << c.requested;
		AHashMap<int, int> constructed(c.requested);
		EXPECT_EQ(constructed.get_capacity(), c.capacity) << c.requested;
	}

	// Capacity 4 holds 3 entries (resize count 2); the 4th doubles it.
	AHashMap<int, int> small;
	small.reserve(3);
	for (int i = 0; i < 3; i++) {
		small.insert(i, i);
	}
	EXPECT_EQ(small.get_capacity(), 4u);
	small.insert(3, 3);
	EXPECT_EQ(small.get_capacity(), 8u);

	// Allocated: only growth, never shrinking.
	small.reserve(2);
	EXPECT_EQ(small.get_capacity(), 8u);
	small.reserve(100);
	EXPECT_EQ(small.get_capacity(), 128u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(small[i], i);
	}
}

TEST(AHashMap, EraseMovesLastEntryIntoTheHole) {
	AHashMap<String, int> map;
	map.insert("a", 1);
	map.insert("b", 2);
	map.insert("c", 3);

	EXPECT_TRUE(map.erase("c")); // Last: nothing moves.
	EXPECT_EQ(entry_keys(map), (std::vector<String>{ "a", "b" }));

	map.insert("c", 3);
	EXPECT_TRUE(map.erase("a"));
	EXPECT_EQ(map.get_by_index(0).key, "c");
	EXPECT_EQ(map.get_by_index(0).value, 3);
	EXPECT_EQ(map.get_index("c"), 0);
	EXPECT_EQ(map.get_index("b"), 1);
	EXPECT_EQ(map.get_index("a"), -1);
	EXPECT_FALSE(map.erase("a"));
}

TEST(AHashMap, EraseShiftsDisplacedEntriesBack) {
	AHashMap<int, int, SameHomeHasher> map;
	for (int i = 0; i < 10; i++) {
		map.insert(i, i * 7);
	}
	EXPECT_TRUE(map.erase(0));
	EXPECT_TRUE(map.erase(4));
	for (int i = 0; i < 10; i++) {
		if (i == 0 || i == 4) {
			EXPECT_FALSE(map.has(i));
			continue;
		}
		ASSERT_TRUE(map.has(i)) << i;
		EXPECT_EQ(map[i], i * 7);
		const int32_t index = map.get_index(i);
		ASSERT_GE(index, 0);
		EXPECT_EQ(map.get_by_index(index).key, i);
	}
}

TEST(AHashMap, RandomOperationsAgreeWithReference) {
	std::mt19937 rng(99);
	AHashMap<int, int> map;
	std::map<int, int> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 500);
		switch (rng() % 3) {
			case 0:
				map[key] = step;
				reference[key] = step;
				break;
			case 1:
				EXPECT_EQ(map.erase(key), reference.erase(key) == 1);
				break;
			default: {
				const int *v = map.getptr(key);
				auto it = reference.find(key);
				ASSERT_EQ(v != nullptr, it != reference.end());
				if (v) {
					EXPECT_EQ(*v, it->second);
				}
			}
		}
	}
	ASSERT_EQ(map.size(), reference.size());
	for (uint32_t i = 0; i < map.size(); i++) {
		EXPECT_EQ(map.get_index(map.get_by_index(i).key), (int32_t)i);
	}
}

TEST(AHashMap, ReplaceKey) {
	AHashMap<int, String> map;
	map.insert(1, "one");
	map.insert(2, "two");
	map.insert(3, "three");

	ErrorCapture capture;
	EXPECT_TRUE(map.replace_key(2, 2));
	EXPECT_TRUE(map.replace_key(2, 20));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(map.get_index(20), 1);
	EXPECT_EQ(map[20], "two");
	EXPECT_FALSE(map.has(2));

	EXPECT_FALSE(map.replace_key(1, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_lookup_pos(p_new_key, element_pos, pos)\" is true. Returning: false");
	EXPECT_FALSE(map.replace_key(9, 10));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_lookup_pos(p_old_key, element_pos, pos)\" is true. Returning: false");
	EXPECT_EQ(map.size(), 3u);
}

TEST(AHashMap, IteratorsAndIndexAccess) {
	AHashMap<int, int> empty;
	EXPECT_EQ(empty.begin(), empty.end());
	auto empty_last = empty.last();
	EXPECT_FALSE(empty_last);
	EXPECT_FALSE(empty.find(1));

	AHashMap<int, int> map;
	for (int i = 0; i < 3; i++) {
		map.insert(i * 10, i);
	}
	auto it = map.begin();
	--it; // Stepping back from the first entry gives the end iterator.
	EXPECT_EQ(it, map.end());
	EXPECT_FALSE(it);

	std::vector<int> backwards;
	for (auto l = map.last(); l; --l) {
		backwards.push_back(l->key);
	}
	EXPECT_EQ(backwards, (std::vector<int>{ 20, 10, 0 }));

	EXPECT_FALSE(map.erase_by_index(map.size()));
	EXPECT_TRUE(map.erase_by_index(0));
	EXPECT_EQ(map.get_by_index(0).key, 20);

	map.remove(map.find(10));
	map.remove(map.end());
	EXPECT_EQ(map.size(), 1u);
}

TEST(AHashMap, ClearKeepsArraysResetReturnsToDefault) {
	AHashMap<String, String> map;
	for (int i = 0; i < 40; i++) {
		map.insert(String::num_int64(i), String::num_int64(i * 2));
	}
	EXPECT_EQ(map.get_capacity(), 64u);
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), 64u);
	EXPECT_EQ(map.begin(), map.end());
	map.insert("x", "y");
	EXPECT_EQ(map["x"], "y");
	map.reset();
	EXPECT_EQ(map.get_capacity(), 16u);
	EXPECT_TRUE(map.is_empty());
	EXPECT_FALSE(map.has("x"));
}

TEST(AHashMap, CopiesAndConversions) {
	AHashMap<String, int> map;
	for (int i = 0; i < 20; i++) {
		map.insert(String::num_int64(i), i);
	}
	map.erase("3");
	AHashMap<String, int> copy(map);
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	EXPECT_EQ(entry_keys(copy), entry_keys(map));
	copy["5"] = 500;
	EXPECT_EQ(map["5"], 5);

	AHashMap<String, int> assigned;
	assigned.insert("gone", 0);
	assigned = map;
	EXPECT_EQ(entry_keys(assigned), entry_keys(map));
	EXPECT_FALSE(assigned.has("gone"));

	AHashMap<String, int> empty;
	AHashMap<String, int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), 16u);

	HashMap<int, int> source;
	source.insert(5, 50);
	source.insert(1, 10);
	source.insert(3, 30, true);
	AHashMap<int, int> from_map(source);
	EXPECT_EQ(entry_keys(from_map), (std::vector<int>{ 3, 5, 1 }));
	EXPECT_EQ(from_map.get_capacity(), 4u);
	AHashMap<int, int> assigned_from_map;
	assigned_from_map.insert(9, 9);
	assigned_from_map = source;
	EXPECT_EQ(entry_keys(assigned_from_map), (std::vector<int>{ 3, 5, 1 }));

	AHashMap<int, int> listed({ { 1, 1 }, { 2, 2 }, { 1, 3 } });
	EXPECT_EQ(listed.size(), 2u);
	EXPECT_EQ(listed[1], 3);
}

TEST(AHashMapDeathTest, FatalAccesses) {
	AHashMap<int, int> map;
	map.insert(1, 1);
	EXPECT_DEATH(map.get(2), "AHashMap key not found.");
	const AHashMap<int, int> &cmap = map;
	EXPECT_DEATH(cmap[2], "FATAL: Condition \"!exists\" is true.");
	EXPECT_DEATH(map.get_by_index(5), "FATAL: Index p_index = 5 is out of bounds \\(num_elements = 1\\).");
}

} // namespace
