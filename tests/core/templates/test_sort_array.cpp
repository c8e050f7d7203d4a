#include "core/templates/sort_array.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

enum Pattern {
	RANDOM,
	SORTED,
	REVERSED,
	ALL_EQUAL,
	ORGAN_PIPE,
	FEW_UNIQUE,
	SAWTOOTH,
};

std::vector<int> make_input(Pattern p_pattern, int p_count) {
	std::mt19937 rng(1234 + p_count);
	std::vector<int> v(p_count);
	for (int i = 0; i < p_count; i++) {
		switch (p_pattern) {
			case RANDOM:
				v[i] = (int)(rng() % 100000);
				break;
			case SORTED:
				v[i] = i;
				break;
			case REVERSED:
				v[i] = p_count - i;
				break;
			case ALL_EQUAL:
				v[i] = 7;
				break;
			case ORGAN_PIPE:
				v[i] = i < p_count / 2 ? i : p_count - i;
				break;
			case FEW_UNIQUE:
				v[i] = (int)(rng() % 4);
				break;
			case SAWTOOTH:
				v[i] = i % 17;
				break;
		}
	}
	return v;
}

// Counts its calls, so the n log n bound can be checked.
struct CountingLess {
	int64_t *calls;
	bool operator()(int p_a, int p_b) const {
		(*calls)++;
		return p_a < p_b;
	}
};

struct AlwaysTrue {
	bool operator()(int, int) const { return true; }
};

struct Record {
	float axes[3];
	int id;
};

// Selects the axis to sort by; set on the sorter before sorting.
struct AxisLess {
	int axis = 0;
	bool operator()(const Record &p_a, const Record &p_b) const { return p_a.axes[axis] < p_b.axes[axis]; }
};

struct SortCase {
	Pattern pattern;
	int count;
};

class SortArrayPatterns : public ::testing::TestWithParam<SortCase> {};

} // namespace

TEST_P(SortArrayPatterns, SortsLikeTheStandardSort) {
	const SortCase c = GetParam();
	std::vector<int> data = make_input(c.pattern, c.count);
	std::vector<int> expected = data;
	std::sort(expected.begin(), expected.end());

	int64_t calls = 0;
	SortArray<int, CountingLess> sorter{ CountingLess{ &calls } };
	sorter.sort(data.data(), (int64_t)data.size());
	EXPECT_EQ(data, expected);

	if (c.count > 1) {
		// Generous constant; what matters is that no pattern degrades to n^2.
		const double n = c.count;
		EXPECT_LE((double)calls, 4.0 * n * std::log2(n) + 64.0) << "pattern " << c.pattern << " n " << c.count;
	}
}

INSTANTIATE_TEST_SUITE_P(SortArray, SortArrayPatterns,
		::testing::ValuesIn([] {
			std::vector<SortCase> cases;
			const int counts[] = { 0, 1, 2, 3, 15, 16, 17, 18, 33, 100, 1000, 5000 };
			for (int p = RANDOM; p <= SAWTOOTH; p++) {
				for (int n : counts) {
					cases.push_back({ (Pattern)p, n });
				}
			}
			return cases;
		}()));

TEST(SortArray, SmallRangeIsLeftToTheInsertionPass) {
	// Up to 16 elements no partitioning happens: a sorted input costs two comparisons per
	// inserted element (against the front, then against its neighbour).
	std::vector<int> data = make_input(SORTED, 16);
	int64_t calls = 0;
	SortArray<int, CountingLess> sorter{ CountingLess{ &calls } };
	sorter.sort(data.data(), 16);
	EXPECT_EQ(calls, 15 * 2);
}

TEST(SortArray, HeapSortFallbackSorts) {
	// A depth budget of zero sends the whole range to the heap sort.
	for (Pattern p : { RANDOM, REVERSED, FEW_UNIQUE, ALL_EQUAL }) {
		std::vector<int> data = make_input(p, 500);
		std::vector<int> expected = data;
		std::sort(expected.begin(), expected.end());
		SortArray<int> sorter;
		sorter.introsort(0, (int64_t)data.size(), data.data(), 0);
		// The heap-sorted range is complete on its own.
		EXPECT_EQ(data, expected) << "pattern " << p;
	}
}

TEST(SortArray, HeapStepsKeepAPriorityQueue) {
	std::vector<int> heap;
	SortArray<int> sorter;
	std::mt19937 rng(99);
	std::vector<int> inserted;
	for (int i = 0; i < 200; i++) {
		const int value = (int)(rng() % 1000);
		inserted.push_back(value);
		heap.push_back(value);
		sorter.push_heap(0, (int64_t)heap.size() - 1, 0, value, heap.data());
	}
	std::sort(inserted.begin(), inserted.end(), std::greater<int>());
	std::vector<int> popped;
	while (!heap.empty()) {
		sorter.pop_heap(0, (int64_t)heap.size(), heap.data());
		popped.push_back(heap.back());
		heap.pop_back();
	}
	EXPECT_EQ(popped, inserted); // Largest first under less-than.
}

TEST(SortArray, ComparatorStateIsUsed) {
	std::vector<Record> records;
	for (int i = 0; i < 40; i++) {
		records.push_back({ { (float)(i % 7), (float)(40 - i), 0.0f }, i });
	}
	SortArray<Record, AxisLess> sorter;
	sorter.compare.axis = 1;
	sorter.sort(records.data(), (int64_t)records.size());
	for (int i = 0; i < 40; i++) {
		EXPECT_EQ(records[i].id, 39 - i);
	}
}

TEST(SortArray, BadComparatorIsReportedAndLosesNothing) {
	// Ranges of 16 or fewer never leave the guarded insertion, so larger ones are needed.
	for (int n : { 17, 40, 300 }) {
		std::vector<int> data = make_input(RANDOM, n);
		std::vector<int> before = data;
		ErrorCapture capture;
		SortArray<int, AlwaysTrue, true> sorter;
		sorter.sort(data.data(), (int64_t)data.size());
		ASSERT_FALSE(capture.empty()) << n;
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "bad comparison function; sorting will be broken");
			EXPECT_TRUE(e.function == "partitioner" || e.function == "unguarded_linear_insert") << e.function;
			EXPECT_EQ(e.type, ERR_HANDLER_ERROR);
		}
		std::sort(data.begin(), data.end());
		std::sort(before.begin(), before.end());
		EXPECT_EQ(data, before) << "elements lost or duplicated, n " << n;
	}
}

TEST(SortArray, BadComparatorWithoutValidationStaysInBounds) {
	// Not reported, but the sanitizers would catch any access outside the array.
	std::vector<int> data = make_input(RANDOM, 300);
	std::vector<int> before = data;
	ErrorCapture capture;
	SortArray<int, AlwaysTrue> sorter;
	sorter.sort(data.data(), (int64_t)data.size());
	EXPECT_TRUE(capture.empty());
	std::sort(data.begin(), data.end());
	std::sort(before.begin(), before.end());
	EXPECT_EQ(data, before);
}

TEST(SortArray, NonTrivialElements) {
	std::vector<std::string> words;
	for (int i = 0; i < 60; i++) {
		words.push_back(std::string(1 + i % 5, (char)('a' + (i * 7) % 26)));
	}
	std::vector<std::string> expected = words;
	std::sort(expected.begin(), expected.end());
	SortArray<std::string> sorter;
	sorter.sort(words.data(), (int64_t)words.size());
	EXPECT_EQ(words, expected);
}
