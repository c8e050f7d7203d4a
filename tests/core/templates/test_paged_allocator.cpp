#include "core/templates/paged_allocator.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TEST_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_HAS_LSAN 1
#endif
#endif

#ifdef TEST_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The allocator leaks on purpose when destroyed with objects in use: keep the leak
// checker from counting what is allocated in this scope.
struct ExpectedLeakScope {
#ifdef TEST_HAS_LSAN
	ExpectedLeakScope() { __lsan_disable(); }
	~ExpectedLeakScope() { __lsan_enable(); }
#endif
};

struct Counted {
	static inline int live = 0;
	int value;
	explicit Counted(int p_value = 0) :
			value(p_value) { live++; }
	~Counted() { live--; }
};

struct PagedAllocatorTest : public ::testing::Test {
	void SetUp() override { Counted::live = 0; }
};

TEST_F(PagedAllocatorTest, FreshPageHandsOutSlotsFromTheTop) {
	PagedAllocator<int> alloc(4);
	int *a = alloc.alloc();
	int *b = alloc.alloc();
	int *c = alloc.alloc();
	int *d = alloc.alloc();
	// Slots 3, 2, 1, 0 of one page, in that order.
	EXPECT_EQ(a - d, 3);
	EXPECT_EQ(b - d, 2);
	EXPECT_EQ(c - d, 1);

	int *e = alloc.alloc();
	int *f = alloc.alloc();
	// A second page: its slot 3 first, then slot 2.
	EXPECT_EQ(e - f, 1);
	EXPECT_FALSE(e >= d && e <= a);

	for (int *p : { a, b, c, d, e, f }) {
		alloc.free(p);
	}
}

TEST_F(PagedAllocatorTest, MostRecentlyFreedSlotIsReusedFirst) {
	PagedAllocator<Counted> alloc(8);
	Counted *a = alloc.alloc(1);
	Counted *b = alloc.alloc(2);
	Counted *c = alloc.alloc(3);
	EXPECT_EQ(Counted::live, 3);
	EXPECT_EQ(b->value, 2);

	alloc.free(b);
	EXPECT_EQ(Counted::live, 2);
	alloc.free(a);
	EXPECT_EQ(alloc.alloc(7), a);
	Counted *again = alloc.alloc(8);
	EXPECT_EQ(again, b);
	EXPECT_EQ(again->value, 8);

	alloc.free(a);
	alloc.free(again);
	alloc.free(c);
	EXPECT_EQ(Counted::live, 0);
}

TEST_F(PagedAllocatorTest, ConfigureRoundsToPowerOfTwo) {
	struct Case {
		uint32_t requested;
		uint32_t page_size;
	};
	const Case cases[] = { { 1000, 1024 }, { 16, 16 }, { 1, 1 }, { 17, 32 }, { 0x80000000U, 0x80000000U } };
	for (const Case &c : cases) {
		PagedAllocator<int> alloc(4096);
		alloc.configure(c.requested);
		EXPECT_EQ(alloc.get_page_size(), c.page_size) << c.requested;
	}
	EXPECT_EQ((PagedAllocator<int>().get_page_size()), 4096u);
	EXPECT_EQ((PagedAllocator<int, false, 1000>().get_page_size()), 1024u);
}

TEST_F(PagedAllocatorTest, PageSizeOneWorks) {
	PagedAllocator<int> alloc(1);
	std::vector<int *> ptrs;
	for (int i = 0; i < 10; i++) {
		ptrs.push_back(alloc.alloc());
		*ptrs.back() = i;
	}
	EXPECT_EQ(std::set<int *>(ptrs.begin(), ptrs.end()).size(), 10u);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(*ptrs[i], i);
		alloc.free(ptrs[i]);
	}
}

TEST_F(PagedAllocatorTest, ConfigureRejectsBadRequests) {
	PagedAllocator<int> alloc(16);
	{
		ErrorCapture capture;
		alloc.configure(0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_page_size == 0\" is true.");
		EXPECT_EQ(capture.last().function, "configure");
	}
	EXPECT_EQ(alloc.get_page_size(), 16u);

	int *p = alloc.alloc();
	{
		ErrorCapture capture;
		alloc.configure(64);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"page_pool != nullptr\" is true.");
	}
	EXPECT_EQ(alloc.get_page_size(), 16u);
	alloc.free(p);
}

TEST_F(PagedAllocatorTest, ConstructionWithZeroPageSizeStaysUsable) {
	ErrorCapture capture;
	PagedAllocator<int> alloc(0);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(alloc.get_page_size(), 4096u);
	int *p = alloc.alloc();
	*p = 5;
	alloc.free(p);
}

TEST_F(PagedAllocatorTest, ResetWithoutPermissionRefusesWhileInUse) {
	PagedAllocator<Counted> alloc(4);
	Counted *a = alloc.alloc(1);
	{
		ErrorCapture capture;
		alloc._reset(false);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"allocs_available < pages_allocated * page_size\" is true.");
		EXPECT_EQ(capture.last().function, "_reset");
	}
	// Nothing was freed: the object is still intact.
	EXPECT_EQ(a->value, 1);
	alloc.free(a);
	ErrorCapture capture;
	alloc._reset(false);
	EXPECT_TRUE(capture.empty());
}

TEST_F(PagedAllocatorTest, ResetWithPermissionDropsObjectsWithoutDestroying) {
	PagedAllocator<Counted> alloc(4);
	alloc.alloc(1);
	alloc.alloc(2);
	alloc.alloc(3);
	ErrorCapture capture;
	alloc._reset(true);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(Counted::live, 3); // Not destroyed, only released.
	Counted::live = 0;

	// Empty again: a fresh page, handed out from its top slot.
	Counted *a = alloc.alloc(4);
	Counted *b = alloc.alloc(5);
	EXPECT_EQ(a - b, 1);
	alloc.free(a);
	alloc.free(b);
	// The destructor finds nothing in use.
}

TEST_F(PagedAllocatorTest, DestructionWithObjectsInUseReportsAndLeaks) {
	ExpectedLeakScope leaks;
	ErrorCapture capture;
	auto *alloc = new PagedAllocator<Counted>(4);
	Counted *leaked = alloc->alloc(42);
	delete alloc;
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, std::string("Pages in use exist at exit in PagedAllocator: ") + typeid(Counted).name());
	EXPECT_EQ(capture.last().message, "");
	EXPECT_EQ(capture.last().function, "~PagedAllocator");
	// The page was not freed under the object.
	EXPECT_EQ(leaked->value, 42);
}

TEST_F(PagedAllocatorTest, DestructionWithSwitchOffLeaksSilently) {
	ExpectedLeakScope leaks;
	ErrorCapture capture;
	paged_allocator_leak_reporting_enabled = false;
	auto *alloc = new PagedAllocator<int>(2);
	int *leaked = alloc->alloc();
	delete alloc;
	paged_allocator_leak_reporting_enabled = true;
	EXPECT_TRUE(capture.empty());
	EXPECT_NE(leaked, nullptr);
}

TEST_F(PagedAllocatorTest, ThreadSafeFormNeverHandsOutALiveSlotTwice) {
	PagedAllocator<int, true> alloc(16);
	std::atomic<bool> failed = false;
	auto worker = [&](int p_id) {
		std::vector<int *> mine;
		for (int round = 0; round < 2000; round++) {
			int *p = alloc.alloc();
			*p = p_id;
			mine.push_back(p);
			if (mine.size() > 20) {
				for (int *q : mine) {
					if (*q != p_id) {
						failed = true; // Another thread got our live slot.
					}
					alloc.free(q);
				}
				mine.clear();
			}
		}
		for (int *q : mine) {
			if (*q != p_id) {
				failed = true;
			}
			alloc.free(q);
		}
	};
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back(worker, i);
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_FALSE(failed);
}

} // namespace

namespace {

TEST_F(PagedAllocatorTest, UnusedAllocatorDestroysQuietly) {
	ErrorCapture capture;
	{
		PagedAllocator<int> never_used;
		PagedAllocator<Counted, true> thread_safe_never_used(64);
	}
	{
		PagedAllocator<int> reset_only;
		reset_only._reset(false);
	}
	EXPECT_TRUE(capture.empty());
}

} // namespace
