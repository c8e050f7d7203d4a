#include "core/templates/pooled_list.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

namespace {

struct Node {
	int payload = 0;
};

TEST(PooledList, IdsAreStableAndFreedOnesReusedLastFirst) {
	PooledList<Node> list;
	uint32_t ids[3];
	for (int i = 0; i < 3; i++) {
		Node *n = list.acquire(ids[i]);
		n->payload = 10 + i;
	}
	EXPECT_EQ(ids[0], 0u);
	EXPECT_EQ(ids[1], 1u);
	EXPECT_EQ(ids[2], 2u);

	list.free(1);
	uint32_t id = 99;
	Node *reused = list.acquire(id);
	EXPECT_EQ(id, 1u);
	EXPECT_EQ(list.size(), 3u);
	EXPECT_EQ(reused->payload, 11); // Not cleared: the caller overwrites.

	list.free(0);
	list.free(2);
	list.acquire(id);
	EXPECT_EQ(id, 2u);
	list.acquire(id);
	EXPECT_EQ(id, 0u);
	EXPECT_EQ(list.size(), 3u);
	EXPECT_EQ(list.used_size(), 3u);
	EXPECT_EQ(list[0].payload, 10);
	EXPECT_EQ(list[2].payload, 12);

	list.acquire(id);
	EXPECT_EQ(id, 3u);
	EXPECT_EQ(list.size(), 4u);
}

TEST(PooledList, FreeBeyondTheListIsReported) {
	PooledList<Node> list;
	uint32_t id;
	list.acquire(id);
	list.acquire(id);
	ErrorCapture capture;
	list.free(2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_id = 2 is out of bounds (list.size() = 2).");
	EXPECT_EQ(capture.last().function, "free");
	EXPECT_EQ(list.used_size(), 2u);
	list.acquire(id);
	EXPECT_EQ(id, 2u); // Nothing went on the free list.
}

TEST(PooledList, FreeWithNothingHandedOutReportsOutOfSync) {
	PooledList<Node> list;
	uint32_t id;
	list.acquire(id);
	list.free(id);
	ErrorCapture capture;
	list.free(id);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"!_used_size\" is true.");
	EXPECT_EQ(capture.last().message, "_used_size has become out of sync, have you double freed an item?");
	EXPECT_EQ(capture.last().function, "free");
	EXPECT_EQ(list.used_size(), 0u);
}

TEST(PooledList, RecordsSurviveGrowthById) {
	PooledList<Node> list;
	for (int i = 0; i < 100; i++) {
		uint32_t id;
		list.acquire(id)->payload = i * 3;
	}
	for (uint32_t i = 0; i < 100; i++) {
		EXPECT_EQ(list[i].payload, (int)i * 3);
	}
}

TEST(PooledList, AccessBeyondTheListIsFatal) {
	PooledList<Node> list;
	uint32_t id;
	list.acquire(id);
	EXPECT_DEATH((void)list[1], "FATAL: Index p_index = 1 is out of bounds \\(count = 1\\)\\.");
}

} // namespace
