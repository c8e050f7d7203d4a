#include "core/templates/paged_array.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <thread>
#include <vector>

namespace {

std::vector<int> contents(const PagedArray<int> &p_array) {
	std::vector<int> out;
	for (uint64_t i = 0; i < p_array.size(); i++) {
		out.push_back(p_array[i]);
	}
	return out;
}

std::vector<int> sorted(std::vector<int> p_values) {
	std::sort(p_values.begin(), p_values.end());
	return p_values;
}

// Pool with 4-element pages, so page boundaries are easy to reach.
class PagedArrayTest : public ::testing::Test {
protected:
	PagedArrayPool<int> pool{ 4 };

	uint32_t pages_out() const { return pool.get_pages_allocated() - pool.get_pages_available(); }

	void fill(PagedArray<int> &p_array, int p_from, int p_count) {
		for (int i = 0; i < p_count; i++) {
			p_array.push_back(p_from + i);
		}
	}
};

TEST_F(PagedArrayTest, PagesAreTakenAndReturnedAtBoundaries) {
	PagedArray<int> array;
	array.set_page_pool(&pool);
	fill(array, 0, 5);
	EXPECT_EQ(array.size(), 5u);
	EXPECT_EQ(pages_out(), 2u);
	EXPECT_EQ(contents(array), (std::vector<int>{ 0, 1, 2, 3, 4 }));

	array.pop_back();
	EXPECT_EQ(pages_out(), 1u); // The second page emptied.
	for (int i = 0; i < 3; i++) {
		array.pop_back();
	}
	EXPECT_EQ(pages_out(), 1u);
	array.pop_back();
	EXPECT_EQ(pages_out(), 0u);
	EXPECT_EQ(array.size(), 0u);

	// The last page returned is the next one taken: no new page is made.
	fill(array, 0, 4);
	EXPECT_EQ(pool.get_pages_allocated(), 2u);
	array.clear();
	EXPECT_EQ(pages_out(), 0u);
}

TEST_F(PagedArrayTest, ElementsNeverMove) {
	PagedArray<int> array;
	array.set_page_pool(&pool);
	array.push_back(7);
	const int *first = &array[0];
	fill(array, 0, 40);
	EXPECT_EQ(first, &array[0]);
	EXPECT_EQ(*first, 7);
	array.reset();
}

TEST_F(PagedArrayTest, RemoveAtUnorderedMovesTheLastIntoTheGap) {
	PagedArray<int> array;
	array.set_page_pool(&pool);
	array.push_back('a');
	array.push_back('b');
	array.push_back('c');
	array.remove_at_unordered(0);
	EXPECT_EQ(contents(array), (std::vector<int>{ 'c', 'b' }));
	array.remove_at_unordered(1); // The last one: a self-copy.
	EXPECT_EQ(contents(array), (std::vector<int>{ 'c' }));
	array.remove_at_unordered(0);
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(pages_out(), 0u);
}

TEST_F(PagedArrayTest, MisuseIsReportedAndChangesNothing) {
	PagedArray<int> array;
	{
		ErrorCapture capture;
		array.push_back(1); // No pool.
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Parameter \"page_pool\" is null.");
		EXPECT_EQ(capture.last().function, "push_back");
		EXPECT_EQ(array.size(), 0u);
	}
	array.set_page_pool(&pool);
	{
		ErrorCapture capture;
		array.pop_back();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"count == 0\" is true.");
		EXPECT_EQ(capture.last().function, "pop_back");
	}
	fill(array, 0, 3);
	{
		ErrorCapture capture;
		array.remove_at_unordered(3);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_index = 3 is out of bounds (count = 3).");
		EXPECT_EQ(capture.last().function, "remove_at_unordered");
		EXPECT_EQ(contents(array), (std::vector<int>{ 0, 1, 2 }));
	}
	{
		PagedArrayPool<int> other_pool(4);
		ErrorCapture capture;
		array.set_page_pool(&other_pool);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"max_pages_used > 0\" is true.");
		EXPECT_EQ(capture.last().function, "set_page_pool");
		array.reset();
		capture.clear();
		array.set_page_pool(&other_pool); // Accepted again after reset.
		EXPECT_TRUE(capture.empty());
		array.push_back(1);
		EXPECT_EQ(other_pool.get_pages_allocated(), 1u);
		array.reset();
	}
}

TEST_F(PagedArrayTest, OutOfRangeAccessIsFatal) {
	PagedArray<int> array;
	array.set_page_pool(&pool);
	fill(array, 0, 3);
	EXPECT_DEATH((void)array[3], "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");
	array.reset();
}

struct MergeCase {
	int into;
	int from;
	uint32_t pages_after;
};

class PagedArrayMergeTest : public PagedArrayTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(PagedArrayMergeTest, MergeMovesPagesAndKeepsEveryElement) {
	const MergeCase &c = GetParam();
	PagedArray<int> a;
	PagedArray<int> b;
	a.set_page_pool(&pool);
	b.set_page_pool(&pool);
	fill(a, 0, c.into);
	fill(b, 1000, c.from);
	const uint32_t out_before = pages_out();
	const uint32_t allocated_before = pool.get_pages_allocated();

	a.merge_unordered(b);

	std::vector<int> expected;
	for (int i = 0; i < c.into; i++) {
		expected.push_back(i);
	}
	for (int i = 0; i < c.from; i++) {
		expected.push_back(1000 + i);
	}
	EXPECT_EQ(a.size(), (uint64_t)(c.into + c.from));
	EXPECT_EQ(sorted(contents(a)), expected);
	EXPECT_EQ(b.size(), 0u);
	EXPECT_EQ(pages_out(), c.pages_after);
	EXPECT_LE(pages_out(), out_before);
	EXPECT_EQ(pool.get_pages_allocated(), allocated_before);

	// Both arrays stay usable: b keeps its tables, a can grow and shrink.
	fill(b, 5000, 5);
	fill(a, 2000, 6);
	EXPECT_EQ(a.size(), (uint64_t)(c.into + c.from + 6));
	while (a.size() > 0) {
		a.pop_back();
	}
	b.clear();
	EXPECT_EQ(pages_out(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagedArrayMergeTest,
		::testing::Values(
				MergeCase{ 5, 6, 3 }, // Remainder tops up the partial last page, one page back.
				MergeCase{ 4, 6, 3 }, // No remainder.
				MergeCase{ 6, 4, 3 }, // Full pages from b, remainder page appended.
				MergeCase{ 3, 3, 2 }, // Remainder only partly fits; rest becomes the last page.
				MergeCase{ 1, 3, 1 }, // Exactly fills b's page; remainder page goes back.
				MergeCase{ 0, 5, 2 },
				MergeCase{ 5, 0, 2 },
				MergeCase{ 0, 0, 0 }));

TEST_F(PagedArrayTest, MergeAcrossPoolsIsRefused) {
	PagedArrayPool<int> other_pool(4);
	PagedArray<int> a;
	PagedArray<int> b;
	a.set_page_pool(&pool);
	b.set_page_pool(&other_pool);
	fill(a, 0, 2);
	fill(b, 10, 2);
	ErrorCapture capture;
	a.merge_unordered(b);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"page_pool != p_array.page_pool\" is true.");
	EXPECT_EQ(capture.last().function, "merge_unordered");
	EXPECT_EQ(contents(a), (std::vector<int>{ 0, 1 }));
	EXPECT_EQ(contents(b), (std::vector<int>{ 10, 11 }));
	a.reset();
	b.reset();
}

TEST(PagedArrayPool, DestroyedWithPagesOutReports) {
	// The pool keeps its pages when it reports, and the array can no longer
	// give them back: that memory stays lost on purpose.
#if defined(__SANITIZE_ADDRESS__)
	__lsan::ScopedDisabler leaks_expected;
#endif
	ErrorCapture capture;
	PagedArray<int> *array = new PagedArray<int>();
	{
		PagedArrayPool<int> pool(4);
		array->set_page_pool(&pool);
		array->push_back(1);
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"pages_available < pages_allocated\" is true.");
	EXPECT_EQ(capture.last().message, "Pages in use exist at exit in PagedArrayPool");
	EXPECT_EQ(capture.last().function, "~PagedArrayPool");
}

TEST(PagedArrayPool, ConfigureAndResetRefuseMisuse) {
	PagedArrayPool<int> pool(4);
	{
		ErrorCapture capture;
		pool.configure(0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_page_size == 0\" is true.");
		EXPECT_EQ(pool.get_page_size(), 4u);
	}
	PagedArray<int> array;
	array.set_page_pool(&pool);
	array.push_back(1);
	{
		ErrorCapture capture;
		pool.reset();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"pages_available < pages_allocated\" is true.");
		EXPECT_EQ(pool.get_pages_allocated(), 1u);
	}
	array.clear();
	pool.reset();
	EXPECT_EQ(pool.get_pages_allocated(), 0u);
	pool.configure(8);
	EXPECT_EQ(pool.get_page_size(), 8u);
	array.reset();
}

TEST(PagedArrayPoolConcurrency, ArraysOnOnePoolFillFromSeveralThreads) {
	PagedArrayPool<int> pool(16);
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 50;
	std::vector<std::thread> threads;
	std::vector<int> failures(THREADS, 0);
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&pool, &failures, t]() {
			PagedArray<int> array;
			array.set_page_pool(&pool);
			for (int round = 0; round < ROUNDS; round++) {
				for (int i = 0; i < 100; i++) {
					array.push_back(t * 1000 + i);
				}
				for (int i = 0; i < 100; i++) {
					if (array[i] != t * 1000 + i) {
						failures[t]++;
					}
				}
				array.clear();
			}
			array.reset();
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	for (int t = 0; t < THREADS; t++) {
		EXPECT_EQ(failures[t], 0);
	}
	EXPECT_EQ(pool.get_pages_available(), pool.get_pages_allocated());
}

} // namespace
