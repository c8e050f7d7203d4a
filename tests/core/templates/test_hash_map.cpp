#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

template <typename K, typename V, typename H, typename C, typename A>
std::vector<K> keys_forward(const HashMap<K, V, H, C, A> &p_map) {
	std::vector<K> out;
	for (const KeyValue<K, V> &E : p_map) {
		out.push_back(E.key);
	}
	return out;
}

template <typename K, typename V, typename H, typename C, typename A>
std::vector<K> keys_backward(const HashMap<K, V, H, C, A> &p_map) {
	std::vector<K> out;
	for (auto it = p_map.last(); it; --it) {
		out.push_back(it->key);
	}
	return out;
}

// Every key lands on home slot 0 of a 23-slot table, so probe chains build up.
struct CollidingHasher {
	static uint32_t hash(int p_key) { return 23u * (uint32_t)(p_key + 1); }
};

TEST(HashMap, GrowsThroughThePrimeCapacities) {
	HashMap<int, int> map;
	EXPECT_EQ(map.get_capacity(), 23u);
	struct Step {
		int inserts;
		uint32_t capacity;
	};
	const Step steps[] = { { 1, 23 }, { 17, 23 }, { 18, 47 }, { 35, 47 }, { 36, 97 } };
	int inserted = 0;
	for (const Step &s : steps) {
		while (inserted < s.inserts) {
			map.insert(inserted, inserted * 2);
			inserted++;
		}
		EXPECT_EQ(map.get_capacity(), s.capacity) << s.inserts;
	}
	for (int i = 0; i < inserted; i++) {
		ASSERT_TRUE(map.has(i));
		EXPECT_EQ(map.get(i), i * 2);
	}
}

TEST(HashMap, InsertionOrderAndFrontFlag) {
	HashMap<int, int> map;
	map.insert(1, 10);
	map.insert(2, 20);
	map.insert(0, 0, true);
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 0, 1, 2 }));

	// An existing key keeps its position whatever the flag says; only the value changes.
	auto it = map.insert(2, 99, true);
	ASSERT_TRUE(it);
	EXPECT_EQ(it->key, 2);
	EXPECT_EQ(it->value, 99);
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 0, 1, 2 }));
	EXPECT_EQ(map.size(), 3u);
}

TEST(HashMap, EraseKeepsBothIterationDirectionsConsistent) {
	struct Case {
		const char *name;
		std::vector<int> erase;
		std::vector<int> remaining;
	};
	const Case cases[] = {
		{ "head", { 0 }, { 1, 2, 3 } },
		{ "tail", { 3 }, { 0, 1, 2 } },
		{ "middle", { 2 }, { 0, 1, 3 } },
		{ "all", { 1, 0, 3, 2 }, {} },
	};
	for (const Case &c : cases) {
		HashMap<int, int> map;
		for (int i = 0; i < 4; i++) {
			map.insert(i, i);
		}
		for (int k : c.erase) {
			EXPECT_TRUE(map.erase(k)) << c.name;
		}
		EXPECT_EQ(keys_forward(map), c.remaining) << c.name;
		std::vector<int> reversed(c.remaining.rbegin(), c.remaining.rend());
		EXPECT_EQ(keys_backward(map), reversed) << c.name;
		EXPECT_EQ(map.size(), c.remaining.size());
		EXPECT_FALSE(map.erase(c.erase[0])) << c.name;
	}

	HashMap<int, int> single;
	single.insert(5, 5);
	EXPECT_TRUE(single.erase(5));
	EXPECT_TRUE(single.is_empty());
	EXPECT_FALSE(single.begin());
	EXPECT_FALSE(single.last());
}

TEST(HashMap, EraseShiftsDisplacedNeighboursBack) {
	HashMap<int, int, CollidingHasher> map;
	for (int i = 0; i < 10; i++) {
		map.insert(i, i * 3);
	}
	EXPECT_TRUE(map.erase(0)); // The element at the chain's home slot.
	EXPECT_TRUE(map.erase(5));
	for (int i = 0; i < 10; i++) {
		if (i == 0 || i == 5) {
			EXPECT_FALSE(map.has(i));
		} else {
			ASSERT_TRUE(map.has(i)) << i;
			EXPECT_EQ(map[i], i * 3);
		}
	}
}

TEST(HashMap, RandomOperationsAgreeWithReference) {
	std::mt19937 rng(1234);
	HashMap<int, int> map;
	std::map<int, int> reference;
	for (int step = 0; step < 20000; step++) {
		const int key = (int)(rng() % 600);
		switch (rng() % 3) {
			case 0:
				map.insert(key, step);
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
	EXPECT_EQ(map.size(), reference.size());
}

// Text keys (elements with destructors) through inserts, erasures, emptying and
// clearing: order, values and element addresses must match a reference throughout,
// also while the element storage is given back and taken again.
TEST(HashMap, TextKeysKeepOrderAndAddressesThroughChurn) {
	std::mt19937 rng(99);
	HashMap<String, int> map;
	std::vector<std::pair<String, const int *>> reference; // Insertion order.
	auto find_ref = [&](const String &p_key) {
		for (size_t i = 0; i < reference.size(); i++) {
			if (reference[i].first == p_key) {
				return (int)i;
			}
		}
		return -1;
	};
	for (int step = 0; step < 6000; step++) {
		const String key = "key_" + String::num_int64(rng() % 300);
		const int op = (int)(rng() % 16);
		if (op < 8) {
			const int at = find_ref(key);
			map.insert(key, step);
			if (at < 0) {
				reference.emplace_back(key, map.getptr(key));
			} else {
				ASSERT_EQ(map.getptr(key), reference[at].second);
			}
		} else if (op < 15) {
			const int at = find_ref(key);
			ASSERT_EQ(map.erase(key), at >= 0);
			if (at >= 0) {
				reference.erase(reference.begin() + at);
			}
		} else if (rng() % 8 == 0) {
			map.clear();
			reference.clear();
		}
		if (step % 500 == 0 || reference.empty()) {
			ASSERT_EQ(map.size(), reference.size());
			size_t i = 0;
			for (const KeyValue<String, int> &E : map) {
				ASSERT_LT(i, reference.size());
				ASSERT_EQ(E.key, reference[i].first);
				ASSERT_EQ(&E.value, reference[i].second);
				i++;
			}
		}
	}
	HashMap<String, int> copy = map;
	EXPECT_EQ(keys_forward(copy), keys_forward(map));
}

TEST(HashMap, ElementAddressesSurviveGrowth) {
	HashMap<int, int> map;
	map.insert(7, 70);
	int *value = map.getptr(7);
	const KeyValue<int, int> *pair = &*map.find(7);
	for (int i = 100; i < 1000; i++) {
		map.insert(i, i);
	}
	map.reserve(100000);
	EXPECT_EQ(map.getptr(7), value);
	EXPECT_EQ(&*map.find(7), pair);
	EXPECT_EQ(*value, 70);
}

TEST(HashMap, ReplaceKey) {
	{
		HashMap<int, int> empty;
		ErrorCapture capture;
		EXPECT_FALSE(empty.replace_key(1, 2));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"elements == nullptr || num_elements == 0\" is true. Returning: false");
	}

	HashMap<int, int> map;
	map.insert(1, 10);
	map.insert(2, 20);
	map.insert(3, 30);

	ErrorCapture capture;
	EXPECT_TRUE(map.replace_key(2, 2));
	EXPECT_TRUE(capture.empty());

	EXPECT_FALSE(map.replace_key(1, 3));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"_lookup_pos_unchecked(p_new_key, new_hash, pos)\" is true. Returning: false");
	EXPECT_EQ(capture.last().function, "replace_key");

	EXPECT_FALSE(map.replace_key(9, 8));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Condition \"!_lookup_pos(p_old_key, pos)\" is true. Returning: false");

	EXPECT_TRUE(map.replace_key(2, 42));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_FALSE(map.has(2));
	EXPECT_EQ(map[42], 20);
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 1, 42, 3 }));
}

TEST(HashMap, Reserve) {
	HashMap<int, int> map;
	map.reserve(100);
	EXPECT_EQ(map.get_capacity(), 193u); // 97 < 100.
	for (int i = 0; i < 50; i++) {
		map.insert(i, i);
	}
	EXPECT_EQ(map.get_capacity(), 193u);

	ErrorCapture capture;
	map.reserve(10); // Below the size: ignored (the warning is verbose-only).
	EXPECT_EQ(map.get_capacity(), 193u);
	EXPECT_TRUE(capture.empty());

	map.reserve(2000000000u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"new_index + 1 == (uint32_t)HASH_TABLE_SIZE_MAX\" is true.");
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(map.get_capacity(), 193u);

	map.reserve(1000);
	EXPECT_EQ(map.get_capacity(), 1543u);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(map[i], i);
	}
	EXPECT_EQ(keys_forward(map).size(), 50u);
}

TEST(HashMap, ClearKeepsCapacityAndAllowsReuse) {
	HashMap<int, int> map;
	for (int i = 0; i < 30; i++) {
		map.insert(i, i);
	}
	const uint32_t capacity = map.get_capacity();
	map.clear();
	EXPECT_EQ(map.size(), 0u);
	EXPECT_EQ(map.get_capacity(), capacity);
	EXPECT_FALSE(map.begin());
	EXPECT_FALSE(map.has(3));
	map.insert(3, 33);
	EXPECT_EQ(keys_forward(map), (std::vector<int>{ 3 }));
	EXPECT_EQ(map.get_capacity(), capacity);
}

TEST(HashMap, CopyAndAssignment) {
	HashMap<String, int> empty;
	empty.reserve(200);
	HashMap<String, int> empty_copy(empty);
	EXPECT_EQ(empty_copy.get_capacity(), empty.get_capacity());
	EXPECT_TRUE(empty_copy.is_empty());

	HashMap<String, int> map;
	for (int i = 0; i < 40; i++) {
		map.insert(String("k") + String::num_int64(i), i, i % 2 == 0);
	}
	HashMap<String, int> copy(map);
	EXPECT_EQ(copy.get_capacity(), map.get_capacity());
	EXPECT_EQ(keys_forward(copy), keys_forward(map));
	copy[String("k3")] = 300;
	EXPECT_EQ(map[String("k3")], 3); // Independent storage.

	HashMap<String, int> assigned;
	assigned.insert("old", 1);
	assigned = map;
	EXPECT_FALSE(assigned.has("old"));
	EXPECT_EQ(keys_forward(assigned), keys_forward(map));
	assigned = assigned;
	EXPECT_EQ(assigned.size(), map.size());
}

TEST(HashMap, IndexOperatorInsertsDefaultValue) {
	HashMap<String, Vector<int>> map;
	map["a"].push_back(1);
	map["a"].push_back(2);
	EXPECT_EQ(map["a"].size(), 2);
	EXPECT_EQ(map["b"].size(), 0);
	EXPECT_EQ(map.size(), 2u);
	const HashMap<String, Vector<int>> &cmap = map;
	EXPECT_EQ(cmap["a"][1], 2);
	EXPECT_EQ(cmap.getptr("zz"), nullptr);
}

TEST(HashMap, LookupsOnUnallocatedMapDoNotAllocate) {
	HashMap<int, int> map;
	EXPECT_FALSE(map.has(1));
	EXPECT_EQ(map.getptr(1), nullptr);
	EXPECT_FALSE(map.erase(1));
	EXPECT_FALSE(map.find(1));
	EXPECT_EQ(map.begin(), map.end());
}

TEST(HashMapDeathTest, GetOfMissingKeyIsFatal) {
	HashMap<int, int> map;
	map.insert(1, 1);
	EXPECT_DEATH(map.get(2), "HashMap key not found.");
	const HashMap<int, int> &cmap = map;
	EXPECT_DEATH(cmap[2], "FATAL: Condition \"!exists\" is true.");
}

TEST(HashMap, PagedAllocatorElements) {
	typedef HashMap<uint64_t, int, DefaultHasher, DefaultComparator<uint64_t>, PagedAllocator<HashMapElement<uint64_t, int>, false, 1024>> PagedMap;
	PagedMap map;
	for (uint64_t i = 0; i < 5000; i++) {
		map.insert(i * 0x100000001ULL, (int)i);
	}
	for (uint64_t i = 0; i < 5000; i += 2) {
		EXPECT_TRUE(map.erase(i * 0x100000001ULL));
	}
	for (uint64_t i = 1; i < 5000; i += 2) {
		ASSERT_EQ(map[i * 0x100000001ULL], (int)i);
	}
	EXPECT_EQ(map.size(), 2500u);
	// The destructor returns every element before the allocator checks for leaks.
}

} // namespace
