#include "core/os/memory.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

TEST(Memory, HeaderKeepsLastRequestedSize) {
	ErrorCapture capture;
	void *p = Memory::alloc_static(0, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_ptr(p), 0u);
	EXPECT_EQ((uintptr_t)p % 16, 0u);

	p = Memory::realloc_static(p, 100, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_ptr(p), 100u);
	memset(p, 0xAB, 100);
	p = Memory::realloc_static(p, 40, true);
	EXPECT_EQ(*Memory::get_size_ptr(p), 40u);
	EXPECT_EQ(((uint8_t *)p)[39], 0xAB);

	// A padded block shrunk to zero is freed, silently.
	EXPECT_EQ(Memory::realloc_static(p, 0, true), nullptr);
	EXPECT_TRUE(capture.empty());
}

TEST(Memory, ReallocOfNullAllocates) {
	void *p = Memory::realloc_static(nullptr, 24, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_ptr(p), 24u);
	Memory::free_static(p, true);

	void *q = Memory::realloc_static(nullptr, 8, false);
	ASSERT_NE(q, nullptr);
	Memory::free_static(q, false);
}

TEST(Memory, ClearedBlockIsZeroIncludingCountWord) {
	uint8_t *p = (uint8_t *)Memory::alloc_static_cleared(64, true);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(*Memory::get_size_ptr(p), 64u);
	EXPECT_EQ(*Memory::get_element_count_ptr(p), 0u);
	for (int i = 0; i < 64; i++) {
		ASSERT_EQ(p[i], 0);
	}
	Memory::free_static(p, true);
}

TEST(Memory, FreeOfNullIsReported) {
	ErrorCapture capture;
	Memory::free_static(nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_ptr\" is null.");
	EXPECT_EQ(capture.last().function, "free_static");
	EXPECT_EQ(capture.last().file, "core/os/memory.cpp");
}

TEST(Memory, FailedAllocationsAreReported) {
	ErrorCapture capture;
	// Sizes no allocator can satisfy; the sanitizer's allocator must return null rather than abort.
	const size_t huge = SIZE_MAX - 4096;
	EXPECT_EQ(Memory::alloc_static(huge - 64), nullptr);
	EXPECT_TRUE(capture.has("Parameter \"mem\" is null."));
	capture.clear();
	void *p = Memory::alloc_static(16);
	EXPECT_EQ(Memory::realloc_static(p, huge), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"mem == nullptr && p_bytes > 0\" is true. Returning: nullptr");
	Memory::free_static(p);
}

TEST(Memory, AlignedBlocks) {
	for (size_t alignment : { 16u, 64u, 256u, 4096u }) {
		void *p = Memory::alloc_aligned_static(100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ((uintptr_t)p % alignment, 0u) << alignment;
		memset(p, 7, 100);
		// Growing keeps the old bytes; shrinking copies only what fits.
		p = Memory::realloc_aligned_static(p, 300, 100, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ((uintptr_t)p % alignment, 0u);
		EXPECT_EQ(((uint8_t *)p)[99], 7);
		p = Memory::realloc_aligned_static(p, 10, 300, alignment);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(((uint8_t *)p)[9], 7);
		Memory::free_aligned_static(p);
	}
}

TEST(Memory, UsageQueriesAnswerFixedValues) {
	EXPECT_EQ(Memory::get_mem_available(), UINT64_MAX);
	EXPECT_EQ(Memory::get_mem_usage(), 0u);
	EXPECT_EQ(Memory::get_mem_max_usage(), 0u);
}

namespace {
struct Counted {
	static inline int alive = 0;
	int value = 42;
	Counted() { alive++; }
	~Counted() { alive--; }
};
} // namespace

TEST(Memory, ArraysKeepTheirCountAndDestroyEveryElement) {
	EXPECT_EQ(memnew_arr(Counted, 0), nullptr);
	Counted *arr = memnew_arr(Counted, 5);
	ASSERT_NE(arr, nullptr);
	EXPECT_EQ(Counted::alive, 5);
	EXPECT_EQ(memarr_len(arr), 5u);
	EXPECT_EQ(*((uint64_t *)arr - 1), 5u); // The count stands directly in front of the first element.
	EXPECT_EQ(arr[4].value, 42);
	memdelete_arr(arr);
	EXPECT_EQ(Counted::alive, 0);

	Counted *one = memnew(Counted);
	EXPECT_EQ(Counted::alive, 1);
	memdelete(one);
	EXPECT_EQ(Counted::alive, 0);
}

namespace {
struct Huge {
	static inline int constructed = 0;
	uint8_t bytes[SIZE_MAX / 4];
	Huge() { constructed++; }
};
} // namespace

TEST(Memory, FailedCreationSkipsTheConstructor) {
	ErrorCapture capture;
	Huge *h = memnew(Huge);
	EXPECT_EQ(h, nullptr);
	EXPECT_EQ(Huge::constructed, 0);
	EXPECT_TRUE(capture.has("Parameter \"mem\" is null."));
}

TEST(Memory, PlacementOnCharStorageConstructsInPlace) {
	// Placement new on char storage must construct in place, not go through the creation operator.
	char storage[4] = { 0, 0, 0, 0 };
	char *p = ::new (&storage[1]) char('z');
	EXPECT_EQ(p, &storage[1]);
	EXPECT_EQ(storage[1], 'z');
	char *q = memnew_placement(&storage[2], char('y'));
	EXPECT_EQ(q, &storage[2]);
	EXPECT_EQ(storage[2], 'y');
}
