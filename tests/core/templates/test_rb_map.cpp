#include "core/templates/rb_map.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename K, typename V>
std::vector<std::pair<K, V>> entries(const RBMap<K, V> &p_map) {
	std::vector<std::pair<K, V>> out;
	for (const auto &E : p_map) {
		out.emplace_back(E.key(), E.value());
	}
	return out;
}

// Walks the chain both ways and checks it against the key order.
template <typename K, typename V>
::testing::AssertionResult chain_consistent(const RBMap<K, V> &p_map) {
	int count = 0;
	const typename RBMap<K, V>::Element *prev = nullptr;
	for (const typename RBMap<K, V>::Element *e = p_map.front(); e; e = e->next()) {
		if (e->prev() != prev || (prev && !(prev->key() < e->key()))) {
			return ::testing::AssertionFailure() << "chain broken at " << count;
		}
		prev = e;
		count++;
	}
	if (prev != p_map.back() || count != p_map.size()) {
		return ::testing::AssertionFailure() << "chain does not match size " << p_map.size();
	}
	return ::testing::AssertionSuccess();
}

} // namespace

TEST(RBMap, InsertOfExistingKeyReplacesTheValueInPlace) {
	RBMap<std::string, int> m;
	RBMap<std::string, int>::Element *e = m.insert("one", 1);
	m.insert("two", 2);
	EXPECT_EQ(m.insert("one", 10), e);
	EXPECT_EQ(e->value(), 10);
	EXPECT_EQ(m.size(), 2);
	EXPECT_EQ(m.find("one"), e);
	EXPECT_TRUE(m.has("two"));
	EXPECT_FALSE(m.has("three"));
	EXPECT_EQ(entries(m), (std::vector<std::pair<std::string, int>>{ { "one", 10 }, { "two", 2 } }));
}

TEST(RBMap, WritableIndexInsertsDefault) {
	RBMap<int, std::string> m;
	EXPECT_EQ(m[5], "");
	EXPECT_EQ(m.size(), 1);
	m[3] = "three";
	m[5] += "five";
	EXPECT_EQ(entries(m), (std::vector<std::pair<int, std::string>>{ { 3, "three" }, { 5, "five" } }));
	const RBMap<int, std::string> &cm = m;
	EXPECT_EQ(cm[3], "three");
}

TEST(RBMapDeathTest, ReadOnlyIndexOfMissingKeyIsFatal) {
	const RBMap<int, int> empty;
	EXPECT_DEATH((void)empty[1], "FATAL: Condition \"!_data\\._root\" is true\\.");
	RBMap<int, int> m;
	m.insert(1, 1);
	const RBMap<int, int> &cm = m;
	EXPECT_DEATH((void)cm[2], "FATAL: Condition \"!e\" is true\\.");
}

TEST(RBMap, EraseAndIterateInBothDirections) {
	RBMap<int, int> m;
	std::map<int, int> reference;
	std::mt19937 rng(11);
	for (int step = 0; step < 3000; step++) {
		const int key = (int)(rng() % 300);
		if (rng() % 3 == 0) {
			EXPECT_EQ(m.erase(key), reference.erase(key) == 1);
		} else {
			m.insert(key, step);
			reference[key] = step;
		}
	}
	ASSERT_TRUE(chain_consistent(m));
	ASSERT_EQ(entries(m), (std::vector<std::pair<int, int>>(reference.begin(), reference.end())));

	std::vector<int> backwards;
	for (const RBMap<int, int>::Element *e = m.back(); e; e = e->prev()) {
		backwards.push_back(e->key());
	}
	std::vector<int> expected;
	for (auto it = reference.rbegin(); it != reference.rend(); ++it) {
		expected.push_back(it->first);
	}
	EXPECT_EQ(backwards, expected);

	for (const auto &kv : reference) {
		ASSERT_TRUE(m.erase(kv.first));
	}
	EXPECT_EQ(m.size(), 0);
	EXPECT_EQ(m.front(), nullptr);
	EXPECT_EQ(m.back(), nullptr);
	EXPECT_FALSE(m.erase(0));
}

TEST(RBMap, CopiesAreIndependent) {
	RBMap<std::string, std::vector<int>> a;
	a["x"] = { 1, 2 };
	a["y"] = { 3 };
	RBMap<std::string, std::vector<int>> b(a);
	b["x"].push_back(9);
	EXPECT_EQ(a["x"].size(), 2u);
	EXPECT_EQ(b["x"].size(), 3u);

	RBMap<std::string, std::vector<int>> c;
	c["z"] = {};
	c = a;
	EXPECT_FALSE(c.has("z"));
	EXPECT_EQ(c.size(), 2);
	RBMap<std::string, std::vector<int>> &alias = c;
	c = alias;
	EXPECT_EQ(c.size(), 2);

	c.clear();
	EXPECT_EQ(c.size(), 0);
	EXPECT_EQ(c.front(), nullptr);
	c["w"] = { 4 };
	EXPECT_EQ(c.size(), 1);
}

TEST(RBMap, InitializerListAndMutableIteration) {
	RBMap<int, int> m = { { 3, 30 }, { 1, 10 }, { 2, 20 } };
	for (auto &E : m) {
		E.value() += 1;
	}
	EXPECT_EQ(entries(m), (std::vector<std::pair<int, int>>{ { 1, 11 }, { 2, 21 }, { 3, 31 } }));
	EXPECT_TRUE(chain_consistent(m));
}
