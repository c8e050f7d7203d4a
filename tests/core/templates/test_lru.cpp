#include "core/templates/lru.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, int>> evicted;

void record_eviction(int &p_key, int &p_value) {
	evicted.push_back({ p_key, p_value });
}

using Cache = LRUCache<int, int, DefaultHasher, DefaultComparator<int>, record_eviction>;

class LRUCacheTest : public ::testing::Test {
protected:
	void SetUp() override { evicted.clear(); }

	// Fills keys 1..n with value key * 10, key n the most recent.
	static void fill(Cache &p_cache, int p_count) {
		for (int k = 1; k <= p_count; k++) {
			p_cache.insert(k, k * 10);
		}
	}

	static std::vector<int> keys_of(Cache &p_cache, int p_max_key) {
		std::vector<int> keys;
		for (int k = 1; k <= p_max_key; k++) {
			if (p_cache.has(k)) {
				keys.push_back(k);
			}
		}
		return keys;
	}
};

TEST_F(LRUCacheTest, StartsEmptyWithCapacity64) {
	Cache cache;
	EXPECT_EQ(cache.get_capacity(), 64u);
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_EQ(cache.getptr(1), nullptr);
	EXPECT_FALSE(cache.has(1));
}

TEST_F(LRUCacheTest, InsertReturnsTheNewEntry) {
	Cache cache(4);
	const Cache::Pair *entry = cache.insert(7, 70);
	ASSERT_NE(entry, nullptr);
	EXPECT_EQ(entry->key, 7);
	EXPECT_EQ(entry->value, 70);
	EXPECT_EQ(cache.get(7), 70);
}

TEST_F(LRUCacheTest, ReplacingAKeyEvictsOnlyItsOldEntry) {
	Cache cache(3);
	fill(cache, 3);
	cache.insert(1, 111); // Full cache: replacing must not evict key 2.
	EXPECT_EQ(evicted, (std::vector<std::pair<int, int>>{ { 1, 10 } }));
	EXPECT_EQ(cache.get_size(), 3u);
	EXPECT_EQ(*cache.getptr(1), 111);

	// Key 1 is now the most recent: the next insertion evicts key 2.
	evicted.clear();
	cache.insert(4, 40);
	EXPECT_EQ(evicted, (std::vector<std::pair<int, int>>{ { 2, 20 } }));
	EXPECT_EQ(keys_of(cache, 4), (std::vector<int>{ 1, 3, 4 }));
}

struct TouchCase {
	const char *name;
	int touched; // 0: no touch.
	bool use_get;
	bool use_has;
	int expected_evicted;
};

class LRUCacheTouchTest : public LRUCacheTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(LRUCacheTouchTest, InsertIntoAFullCacheEvictsTheLeastRecent) {
	const TouchCase &c = GetParam();
	Cache cache(3);
	fill(cache, 3);
	if (c.touched) {
		if (c.use_has) {
			EXPECT_TRUE(cache.has(c.touched));
		} else if (c.use_get) {
			EXPECT_EQ(cache.get(c.touched), c.touched * 10);
		} else {
			ASSERT_NE(cache.getptr(c.touched), nullptr);
		}
	}
	cache.insert(9, 90);
	ASSERT_EQ(evicted.size(), 1u);
	EXPECT_EQ(evicted[0].first, c.expected_evicted);
	EXPECT_EQ(evicted[0].second, c.expected_evicted * 10);
	EXPECT_FALSE(cache.has(c.expected_evicted));
	EXPECT_EQ(cache.get_size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LRUCacheTouchTest,
		::testing::Values(
				TouchCase{ "untouched", 0, false, false, 1 },
				TouchCase{ "get_protects", 1, true, false, 2 },
				TouchCase{ "getptr_protects", 1, false, false, 2 },
				TouchCase{ "has_does_not_protect", 1, false, true, 1 },
				TouchCase{ "touching_the_newest", 3, true, false, 1 }),
		[](const ::testing::TestParamInfo<TouchCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(LRUCacheTest, LoweringTheCapacityEvictsFromTheBack) {
	Cache cache(5);
	fill(cache, 5);
	cache.set_capacity(2);
	EXPECT_EQ(evicted, (std::vector<std::pair<int, int>>{ { 1, 10 }, { 2, 20 }, { 3, 30 } }));
	EXPECT_EQ(keys_of(cache, 5), (std::vector<int>{ 4, 5 }));

	evicted.clear();
	cache.set_capacity(10);
	EXPECT_TRUE(evicted.empty());
	EXPECT_EQ(cache.get_capacity(), 10u);
}

TEST_F(LRUCacheTest, ZeroCapacityIsKeptAndInsertGivesNoEntry) {
	Cache cache(3);
	fill(cache, 2);
	cache.set_capacity(0);
	EXPECT_EQ(cache.get_size(), 0u);
	EXPECT_EQ(evicted.size(), 2u);

	cache.set_capacity(5); // Ignored.
	EXPECT_EQ(cache.get_capacity(), 0u);

	evicted.clear();
	EXPECT_EQ(cache.insert(3, 30), nullptr); // Evicted at once: no dangling entry.
	EXPECT_EQ(evicted, (std::vector<std::pair<int, int>>{ { 3, 30 } }));
	EXPECT_FALSE(cache.has(3));
}

TEST_F(LRUCacheTest, DestructionCallsNoEviction) {
	{
		Cache cache(4);
		fill(cache, 4);
	}
	EXPECT_TRUE(evicted.empty());
}

TEST_F(LRUCacheTest, GetOfAMissingKeyIsFatal) {
	Cache cache(2);
	cache.insert(1, 10);
	EXPECT_EQ(cache.getptr(2), nullptr);
	EXPECT_DEATH((void)cache.get(2), "FATAL: Condition \"!e\" is true\\.");
}

TEST(LRUCache, WorksWithoutAnEvictionCallback) {
	LRUCache<int, int> cache(2);
	cache.insert(1, 1);
	cache.insert(2, 2);
	cache.insert(3, 3);
	EXPECT_FALSE(cache.has(1));
	EXPECT_EQ(cache.get(2), 2);
	EXPECT_EQ(cache.get(3), 3);
}

} // namespace
