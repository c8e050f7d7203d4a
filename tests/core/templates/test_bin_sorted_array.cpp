#include "core/templates/bin_sorted_array.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Item {
	int name = 0;
	uint64_t bin = 0;
};

// Records every hook call, as the scene culler's owner-index updates would.
class TrackedArray : public BinSortedArray<Item> {
public:
	std::vector<std::pair<int, uint64_t>> hook_calls;

	void update_index(Item &p_element, uint64_t p_new_index) override {
		hook_calls.push_back({ p_element.name, p_new_index });
	}
};

class BinSortedArrayTest : public ::testing::Test {
protected:
	PagedArrayPool<Item> pool{ 4 };
	TrackedArray array;

	void SetUp() override {
		array.set_page_pool(&pool);
	}

	void TearDown() override {
		array.reset();
	}

	uint64_t add(int p_name, uint64_t p_bin) {
		Item item{ p_name, p_bin };
		return array.insert(item, p_bin);
	}

	std::vector<uint64_t> bin_ends() const {
		std::vector<uint64_t> out;
		for (uint64_t v : array.get_bin_ends()) {
			out.push_back(v);
		}
		return out;
	}

	std::string names() const {
		std::string out;
		for (uint64_t i = 0; i < array.size(); i++) {
			out += (char)array[i].name;
		}
		return out;
	}

	// Every element lies inside the range of the bin it was last put in.
	void expect_layout(const std::vector<std::pair<int, uint64_t>> &p_bins) {
		for (const auto &[name, bin] : p_bins) {
			bool found = false;
			for (uint64_t i = 0; i < array.size(); i++) {
				if (array[i].name != name) {
					continue;
				}
				found = true;
				const int start = array.get_bin_start((int)bin);
				const int size = array.get_bin_size((int)bin);
				EXPECT_GE((int)i, start) << name;
				EXPECT_LT((int)i, start + size) << name;
			}
			EXPECT_TRUE(found) << name;
		}
	}
};

TEST_F(BinSortedArrayTest, NewArrayHasOneEntryAndNoBins) {
	EXPECT_EQ(array.get_bin_count(), 0);
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(bin_ends(), (std::vector<uint64_t>{ 0 }));
}

TEST_F(BinSortedArrayTest, HigherBinsSitAtTheFront) {
	EXPECT_EQ(add('A', 0), 0u);
	array.hook_calls.clear();
	EXPECT_EQ(add('B', 2), 0u);

	EXPECT_EQ(names(), "BA");
	EXPECT_EQ(bin_ends(), (std::vector<uint64_t>{ 1, 0, 0 }));
	EXPECT_EQ(array.get_bin_count(), 3);
	EXPECT_EQ(array.get_bin_start(2), 0);
	EXPECT_EQ(array.get_bin_size(2), 1);
	EXPECT_EQ(array.get_bin_start(1), 1);
	EXPECT_EQ(array.get_bin_size(1), 0);
	EXPECT_EQ(array.get_bin_start(0), 1);
	EXPECT_EQ(array.get_bin_size(0), 1);

	// Insert hook for B at its appended index, then one exchange: the displaced
	// element first, then the moving one.
	const std::vector<std::pair<int, uint64_t>> expected = { { 'B', 1 }, { 'A', 1 }, { 'B', 0 } };
	EXPECT_EQ(array.hook_calls, expected);
}

TEST_F(BinSortedArrayTest, MovingBackToBinZeroDropsTheEmptyUpperBins) {
	add('A', 0);
	add('B', 2);
	// B crosses the two empty boundaries without an exchange.
	array.hook_calls.clear();
	EXPECT_EQ(array.move(0, 0), 0u);
	EXPECT_TRUE(array.hook_calls.empty());
	EXPECT_EQ(bin_ends(), (std::vector<uint64_t>{ 1 }));
	EXPECT_EQ(names(), "BA");
	EXPECT_EQ(array.get_bin_count(), 1);
}

TEST_F(BinSortedArrayTest, MoveToTheCurrentBinCallsNoHook) {
	add('A', 0);
	add('B', 1);
	array.hook_calls.clear();
	EXPECT_EQ(array.move(0, 1), 0u);
	EXPECT_EQ(array.move(1, 0), 1u);
	EXPECT_TRUE(array.hook_calls.empty());
}

TEST_F(BinSortedArrayTest, RemovingTheOnlyElementOfTheHighestBinDropsIt) {
	add('A', 0);
	add('B', 0);
	add('C', 3);
	ASSERT_EQ(array.get_bin_count(), 4);
	array.remove_at(0); // C.
	EXPECT_EQ(array.get_bin_count(), 1);
	EXPECT_EQ(array.size(), 2u);
	EXPECT_EQ(bin_ends(), (std::vector<uint64_t>{ 1 }));
	array.remove_at(1);
	array.remove_at(0);
	EXPECT_EQ(array.get_bin_count(), 0);
	EXPECT_EQ(bin_ends(), (std::vector<uint64_t>{ 0 }));
}

TEST_F(BinSortedArrayTest, ManyMovesKeepEveryBinContiguous) {
	// Deterministic shuffle of inserts, moves and removals; the layout is
	// checked against a model after each step.
	std::vector<std::pair<int, uint64_t>> model;
	uint32_t seed = 12345;
	auto next = [&seed]() {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 16) & 0x7fff;
	};
	int name = 1;
	for (int step = 0; step < 300; step++) {
		const uint32_t op = next() % 4;
		if (op < 2 || model.empty()) {
			const uint64_t bin = next() % 5;
			add(name, bin);
			model.push_back({ name, bin });
			name++;
		} else if (op == 2) {
			const uint64_t idx = next() % array.size();
			const int moved = array[idx].name;
			const uint64_t bin = next() % 5;
			const uint64_t new_idx = array.move(idx, bin);
			EXPECT_EQ(array[new_idx].name, moved);
			for (auto &entry : model) {
				if (entry.first == moved) {
					entry.second = bin;
				}
			}
		} else {
			const uint64_t idx = next() % array.size();
			const int removed = array[idx].name;
			array.remove_at(idx);
			for (size_t i = 0; i < model.size(); i++) {
				if (model[i].first == removed) {
					model.erase(model.begin() + i);
					break;
				}
			}
		}
		// Keep the array small so each step's layout check stays cheap.
		if (model.size() > 40) {
			const int removed = model.front().first;
			for (uint64_t i = 0; i < array.size(); i++) {
				if (array[i].name == removed) {
					array.remove_at(i);
					break;
				}
			}
			model.erase(model.begin());
		}
		ASSERT_EQ(array.size(), model.size());
		expect_layout(model);
		// The highest bin is never empty while the array is not.
		if (array.size() > 0) {
			EXPECT_GT(array.get_bin_size(array.get_bin_count() - 1), 0);
		}
	}
}

TEST_F(BinSortedArrayTest, HookSeesEveryNewIndex) {
	add('A', 0);
	add('B', 0);
	add('C', 2);
	add('D', 1);
	// Replay the hook calls: the last index reported for each element must be
	// where it is now.
	std::vector<std::pair<int, uint64_t>> last;
	for (const auto &call : array.hook_calls) {
		bool updated = false;
		for (auto &entry : last) {
			if (entry.first == call.first) {
				entry.second = call.second;
				updated = true;
			}
		}
		if (!updated) {
			last.push_back(call);
		}
	}
	for (const auto &[name, idx] : last) {
		EXPECT_EQ(array[idx].name, name);
	}
}

TEST_F(BinSortedArrayTest, OutOfRangeArgumentsAreReported) {
	add('A', 0);
	add('B', 1);
	{
		ErrorCapture capture;
		EXPECT_EQ(array.move(2, 0), ~0ULL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_idx = 2 is out of bounds (array.size() = 2).");
		EXPECT_EQ(capture.last().function, "move");
	}
	{
		ErrorCapture capture;
		array.remove_at(2);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Index p_idx = 2 is out of bounds (array.size() = 2).");
		EXPECT_EQ(capture.last().function, "remove_at");
		EXPECT_EQ(names(), "BA");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(array.get_bin_start(2), -1);
		EXPECT_EQ(array.get_bin_size(2), 0);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: ~0U");
		EXPECT_EQ(capture.errors[0].function, "get_bin_start");
		EXPECT_EQ(capture.errors[1].error, "Condition \"p_bin >= get_bin_count()\" is true. Returning: 0");
		EXPECT_EQ(capture.errors[1].function, "get_bin_size");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(array.get_bin_start(-3), -1);
		EXPECT_EQ(array.get_bin_size(-3), 0);
		EXPECT_EQ(capture.count(), 2u);
	}
}

TEST(BinSortedArray, InsertWithoutPoolIsReported) {
	BinSortedArray<int> array;
	ErrorCapture capture;
	int value = 1;
	EXPECT_EQ(array.insert(value, 1), ~0ULL);
	EXPECT_TRUE(capture.has("Parameter \"page_pool\" is null."));
	EXPECT_EQ(array.size(), 0u);
	EXPECT_EQ(array.get_bin_count(), 0);
}

} // namespace
