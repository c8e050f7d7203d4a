#include "core/templates/safe_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<int> values_of(SafeList<int> &p_list) {
	std::vector<int> values;
	for (SafeList<int>::Iterator it = p_list.begin(); it != p_list.end(); ++it) {
		values.push_back(*it);
	}
	return values;
}

TEST(SafeList, InsertGoesToTheFront) {
	SafeList<int> list;
	EXPECT_EQ(list.begin(), list.end());
	SafeList<int>::Iterator a = list.insert(1);
	EXPECT_EQ(*a, 1);
	EXPECT_EQ(list.begin(), a);
	list.insert(2);
	EXPECT_EQ(values_of(list), (std::vector<int>{ 2, 1 }));
}

TEST(SafeList, FindReturnsFirstEqualOrEnd) {
	SafeList<int> list;
	list.insert(5);
	SafeList<int>::Iterator front = list.insert(5);
	list.insert(7);
	SafeList<int>::Iterator found = list.find(5);
	EXPECT_EQ(found, front);
	EXPECT_EQ(list.find(9), list.end());
	EXPECT_TRUE(list.find(9) == nullptr);
}

struct EraseCase {
	const char *name;
	int erased;
	std::vector<int> remaining;
};

class SafeListEraseTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(SafeListEraseTest, EraseUnlinksAndDefersDeletion) {
	const EraseCase &c = GetParam();
	std::vector<int> deleted;
	{
		SafeList<int> list;
		for (int v : { 1, 2, 3 }) {
			list.insert(v); // Order: 3, 2, 1.
		}
		list.erase(c.erased, [&deleted](int p_value) { deleted.push_back(p_value); });
		EXPECT_EQ(values_of(list), c.remaining);
		EXPECT_TRUE(deleted.empty()); // Only at reclamation.
		EXPECT_TRUE(list.reclaim());
		EXPECT_EQ(values_of(list), c.remaining);
	}
	if (c.remaining.size() == 3) {
		EXPECT_TRUE(deleted.empty());
	} else {
		EXPECT_EQ(deleted, std::vector<int>{ c.erased });
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeListEraseTest,
		::testing::Values(
				EraseCase{ "head", 3, { 2, 1 } },
				EraseCase{ "middle", 2, { 3, 1 } },
				EraseCase{ "tail", 1, { 3, 2 } },
				EraseCase{ "absent", 9, { 3, 2, 1 } }),
		[](const ::testing::TestParamInfo<EraseCase> &p_info) { return std::string(p_info.param.name); });

TEST(SafeList, IteratorOnErasedNodeStepsOn) {
	SafeList<int> list;
	for (int v : { 1, 2, 3, 4 }) {
		list.insert(v); // 4, 3, 2, 1.
	}
	SafeList<int>::Iterator it = list.begin();
	++it; // On 3.
	list.erase(3);
	EXPECT_EQ(values_of(list), (std::vector<int>{ 4, 2, 1 }));
	EXPECT_EQ(*it, 3); // Still readable: not reclaimed while the iterator lives.
	EXPECT_FALSE(list.reclaim());
	++it;
	EXPECT_EQ(*it, 2);
	++it;
	EXPECT_EQ(*it, 1);
}

TEST(SafeList, ReclaimWaitsForIterators) {
	int deletions = 0;
	SafeList<int> list;
	list.insert(1);
	list.insert(2);
	list.erase(1, [&deletions](int) { deletions++; });
	list.erase(2, [&deletions](int) { deletions++; });
	{
		SafeList<int>::Iterator it = list.end();
		SafeList<int>::Iterator copy = it;
		EXPECT_FALSE(list.reclaim());
		EXPECT_EQ(deletions, 0);
	}
	EXPECT_TRUE(list.reclaim());
	EXPECT_EQ(deletions, 2); // Both deletion functions, once each.
	EXPECT_TRUE(list.reclaim());
	EXPECT_EQ(deletions, 2);
}

TEST(SafeList, EraseByIteratorKeepsDeletionFunction) {
	int deletions = 0;
	SafeList<int> list;
	list.insert(1);
	list.erase(list.find(1));
	EXPECT_EQ(list.begin(), list.end());
	EXPECT_TRUE(list.reclaim());
	EXPECT_EQ(deletions, 0);
}

TEST(SafeList, ErasingAnErasedNodeAgainChangesNothing) {
	// A stale iterator whose value is still listed by another node must not
	// unlink live nodes nor retire its node twice.
	int deletions = 0;
	SafeList<int> list;
	list.insert(5);
	list.insert(7);
	SafeList<int>::Iterator stale = list.insert(5); // 5, 7, 5.
	list.erase(stale);
	EXPECT_EQ(values_of(list), (std::vector<int>{ 7, 5 }));
	list.erase(stale);
	EXPECT_EQ(values_of(list), (std::vector<int>{ 7, 5 }));
	list.erase(5, [&deletions](int) { deletions++; });
	EXPECT_EQ(values_of(list), (std::vector<int>{ 7 }));
	// `stale` still exists, so nothing may be freed yet.
	EXPECT_FALSE(list.reclaim());
}

TEST(SafeList, PointerValuesAreFreedByTheirDeletionFunction) {
	SafeList<int *> list;
	int *owned = new int(42);
	list.insert(owned);
	list.erase(owned, [](int *p_value) { delete p_value; });
	EXPECT_TRUE(list.reclaim()); // LeakSanitizer checks the delete ran.
}

TEST(SafeListConcurrency, ReadersWalkWhileWritersInsertAndErase) {
	SafeList<int> list;
	for (int i = 0; i < 16; i++) {
		list.insert(-1000 - i); // Permanent values; the temporary ones are positive.
	}

	std::atomic<bool> stop = false;
	std::atomic<int> deletions = 0;
	std::atomic<bool> reader_failed = false;

	std::vector<std::thread> readers;
	for (int r = 0; r < 3; r++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				int permanent = 0;
				for (SafeList<int>::Iterator it = list.begin(); it != list.end(); ++it) {
					const int v = *it;
					if (v <= -1000) {
						permanent++;
					} else if (v <= 0) {
						reader_failed = true;
					}
				}
				if (permanent != 16) {
					reader_failed = true;
				}
			}
		});
	}

	// Inserters run concurrently with each other; one thread erases.
	std::vector<std::thread> inserters;
	for (int w = 0; w < 2; w++) {
		inserters.emplace_back([&list, w]() {
			for (int i = 0; i < 2000; i++) {
				list.insert(w * 100000 + i + 1);
			}
		});
	}
	int erased = 0;
	std::thread eraser([&]() {
		for (int w = 0; w < 2; w++) {
			for (int i = 0; i < 2000; i++) {
				const int v = w * 100000 + i + 1;
				while (list.find(v) == nullptr) {
					std::this_thread::yield();
				}
				list.erase(v, [&deletions](int) { deletions++; });
				erased++;
			}
		}
	});

	for (std::thread &t : inserters) {
		t.join();
	}
	eraser.join();
	stop = true;
	for (std::thread &t : readers) {
		t.join();
	}

	EXPECT_FALSE(reader_failed.load());
	EXPECT_EQ(erased, 4000);
	EXPECT_TRUE(list.reclaim());
	EXPECT_EQ(deletions.load(), 4000);

	int remaining = 0;
	for (SafeList<int>::Iterator it = list.begin(); it != list.end(); ++it) {
		EXPECT_LE(*it, -1000);
		remaining++;
	}
	EXPECT_EQ(remaining, 16);
}

} // namespace
