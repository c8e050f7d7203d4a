#include "core/templates/cowdata.h"
#include "core/templates/safe_refcount.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Element that counts live instances, so leaks and double destruction show.
struct Tracked {
	static inline int live = 0;
	static inline std::vector<int> destroyed;
	int value = -1;

	Tracked() { live++; }
	Tracked(int p_value) :
			value(p_value) { live++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) { live++; }
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() {
		live--;
		destroyed.push_back(value);
	}
	bool operator==(const Tracked &p_other) const { return value == p_other.value; }
};

class CowDataTest : public ::testing::Test {
protected:
	void SetUp() override {
		Tracked::live = 0;
		Tracked::destroyed.clear();
	}
	void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or destroyed twice"; }
};

// The header words are part of the storage layout: reference count, then element count.
uint64_t header_refcount(const void *p_elements) {
	return *reinterpret_cast<const uint64_t *>(static_cast<const uint8_t *>(p_elements) - 16);
}
uint64_t header_size(const void *p_elements) {
	return *reinterpret_cast<const uint64_t *>(static_cast<const uint8_t *>(p_elements) - 8);
}

CowData<int> make_ints(std::initializer_list<int> p_values) {
	return CowData<int>(p_values);
}

} // namespace

TEST(SharedCount, ShareReleaseAndNoRevival) {
	SharedCount<uint64_t> count;
	EXPECT_EQ(count.get(), 1u);
	EXPECT_EQ(count.share(), 2u);
	EXPECT_FALSE(count.release());
	EXPECT_TRUE(count.release());
	EXPECT_EQ(count.get(), 0u);
	// A count that reached zero belongs to a record being destroyed.
	EXPECT_EQ(count.share(), 0u);
	EXPECT_EQ(count.get(), 0u);
	EXPECT_FALSE(count.ref());
}

TEST(SharedCount, WrapCountsAsFailure) {
	SafeRefCount count;
	count.init(UINT32_MAX);
	EXPECT_EQ(count.share(), 0u);
}

TEST(SafeNumeric, Operations) {
	SafeNumeric<int64_t> n(5);
	EXPECT_EQ(n.increment(), 6);
	EXPECT_EQ(n.postincrement(), 6);
	EXPECT_EQ(n.decrement(), 6);
	EXPECT_EQ(n.add(10), 16);
	EXPECT_EQ(n.postsub(6), 16);
	EXPECT_EQ(n.get(), 10);
	EXPECT_EQ(n.exchange_if_greater(4), 10);
	EXPECT_EQ(n.exchange_if_greater(40), 40);
	n.set(0);
	EXPECT_EQ(n.conditional_increment(), 0);
	EXPECT_EQ(n.get(), 0);

	SafeFlag flag;
	EXPECT_FALSE(flag.is_set());
	flag.set();
	EXPECT_TRUE(flag.is_set());
	flag.set_to(false);
	EXPECT_FALSE(flag.is_set());
}

TEST_F(CowDataTest, NullHandleIsTheOnlyEmptyState) {
	CowData<int> c;
	EXPECT_EQ(c.size(), 0);
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(c.read_ptr(), nullptr);
	EXPECT_EQ(c.resize(0), OK);
	EXPECT_EQ(c.read_ptr(), nullptr);
	EXPECT_EQ(c.write_ptr(), nullptr);

	ASSERT_EQ(c.resize(3), OK);
	EXPECT_FALSE(c.is_empty());
	EXPECT_EQ(header_refcount(c.read_ptr()), 1u);
	EXPECT_EQ(header_size(c.read_ptr()), 3u);
	ASSERT_EQ(c.resize(0), OK);
	EXPECT_EQ(c.read_ptr(), nullptr);
	EXPECT_TRUE(c.is_empty());
}

TEST_F(CowDataTest, CopiesShareUntilWritten) {
	CowData<int> a = make_ints({ 1, 2, 3 });
	CowData<int> b = a;
	EXPECT_EQ(a.read_ptr(), b.read_ptr());
	EXPECT_EQ(header_refcount(a.read_ptr()), 2u);

	// Same size: nothing happens, the block stays shared.
	EXPECT_EQ(b.resize(3), OK);
	EXPECT_EQ(a.read_ptr(), b.read_ptr());

	b.set(0, 10);
	EXPECT_NE(a.read_ptr(), b.read_ptr());
	EXPECT_EQ(a.get(0), 1);
	EXPECT_EQ(b.get(0), 10);
	EXPECT_EQ(header_refcount(a.read_ptr()), 1u);
	EXPECT_EQ(header_refcount(b.read_ptr()), 1u);

	// A different size detaches and leaves the other handle's size and contents alone.
	CowData<int> c = a;
	ASSERT_EQ(c.resize(5), OK);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(c.size(), 5);
	EXPECT_EQ(c.get(2), 3);
	CowData<int> d = a;
	ASSERT_EQ(d.resize(1), OK);
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(a.get(2), 3);
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(d.get(0), 1);
}

TEST_F(CowDataTest, AssignmentToSameBlockKeepsCount) {
	CowData<int> a = make_ints({ 1, 2 });
	CowData<int> b = a;
	const int *block = a.read_ptr();
	CowData<int> &same = a;
	a = same;
	a = b;
	b = a;
	EXPECT_EQ(a.read_ptr(), block);
	EXPECT_EQ(header_refcount(block), 2u);
	a = std::move(b); // Both hold the block already: nothing happens.
	EXPECT_EQ(header_refcount(block), 2u);

	CowData<int> c;
	c = std::move(a);
	EXPECT_EQ(a.read_ptr(), nullptr);
	EXPECT_EQ(c.read_ptr(), block);
	EXPECT_EQ(header_refcount(block), 2u);

	a = CowData<int>();
	c = a; // Sharing a null handle empties this one.
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(header_refcount(b.read_ptr()), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer the usable size of a block is exactly what was requested,
// so the capacity rule (a power of two in bytes, plus the 16-byte header) is visible.
TEST_F(CowDataTest, CapacityIsPowerOfTwoBytes) {
	struct Step {
		int64_t size;
		size_t block_bytes;
	};
	const Step steps[] = {
		{ 1, 8 + 16 },
		{ 2, 16 + 16 },
		{ 3, 32 + 16 },
		{ 4, 32 + 16 },
		{ 5, 64 + 16 },
		{ 4, 32 + 16 }, // Shrinking gives memory back at each halving.
		{ 9, 128 + 16 },
		{ 2, 16 + 16 },
	};
	CowData<uint64_t> c;
	for (const Step &step : steps) {
		ASSERT_EQ(c.resize(step.size), OK);
		void *block = (uint8_t *)c.read_ptr() - 16;
		EXPECT_EQ(malloc_usable_size(block), step.block_bytes) << "size " << step.size;
	}

	struct Big {
		uint8_t bytes[24];
	};
	CowData<Big> big;
	ASSERT_EQ(big.resize(3), OK);
	EXPECT_EQ(malloc_usable_size((uint8_t *)big.read_ptr() - 16), 128u + 16u);
}
#endif

TEST_F(CowDataTest, BadSizesAreRefused) {
	CowData<int64_t> c;
	ASSERT_EQ(c.resize(2), OK);
	c.set(0, 7);
	const int64_t *block = c.read_ptr();

	struct Case {
		int64_t size;
		Error error;
		const char *function;
		const char *text;
	};
	const Case cases[] = {
		{ -1, ERR_INVALID_PARAMETER, "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		{ INT64_MIN, ERR_INVALID_PARAMETER, "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER" },
		// 2^61 elements of 8 bytes: the byte count wraps to 0.
		{ int64_t(1) << 61, ERR_OUT_OF_MEMORY, "_fork_allocate", "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY" },
		// Just above 2^63 bytes: no power of two fits.
		{ (int64_t(1) << 60) + 1, ERR_OUT_OF_MEMORY, "_fork_allocate", "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY" },
		{ INT64_MAX, ERR_OUT_OF_MEMORY, "_fork_allocate", "Condition \"!_get_alloc_size_checked(p_size, &alloc_size)\" is true. Returning: ERR_OUT_OF_MEMORY" },
	};
	for (const Case &test_case : cases) {
		ErrorCapture capture;
		EXPECT_EQ(c.resize(test_case.size), test_case.error) << test_case.size;
		ASSERT_EQ(capture.count(), 1u) << test_case.size;
		EXPECT_EQ(capture.last().function, test_case.function);
		EXPECT_EQ(capture.last().error, test_case.text);
		EXPECT_NE(capture.last().file.find("core/templates/cowdata"), std::string::npos);
		EXPECT_EQ(capture.last().type, ERR_HANDLER_ERROR);
		// Unchanged.
		EXPECT_EQ(c.size(), 2);
		EXPECT_EQ(c.read_ptr(), block);
		EXPECT_EQ(c.get(0), 7);
	}
}

TEST_F(CowDataTest, WrappingByteCountIsRefused) {
	// 24-byte elements: (2^62 + 1) * 24 wraps to 24 bytes, which would be a block far
	// too small for the element count. It must be refused, not allocated.
	struct Rec {
		uint8_t bytes[24];
	};
	CowData<Rec> c;
	ErrorCapture capture;
	EXPECT_EQ(c.resize((int64_t(1) << 62) + 1), ERR_OUT_OF_MEMORY);
	EXPECT_TRUE(c.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "_fork_allocate");
}

TEST_F(CowDataTest, ResizeZeroedFillsPlainElements) {
	CowData<uint32_t> c;
	ASSERT_EQ(c.resize(1), OK);
	c.set(0, 0xDEADBEEF);
	ASSERT_EQ(c.resize_zeroed(9), OK);
	EXPECT_EQ(c.get(0), 0xDEADBEEFu);
	for (int64_t i = 1; i < 9; i++) {
		EXPECT_EQ(c.get(i), 0u) << i;
	}
}

TEST_F(CowDataTest, FindRfindCount) {
	const CowData<int> c = make_ints({ 5, 1, 5, 2, 5 });
	struct Case {
		int value;
		int64_t from;
		int64_t find;
		int64_t rfind;
	};
	const Case cases[] = {
		{ 5, 0, 0, 0 },
		{ 5, 1, 2, 0 },
		{ 5, 4, 4, 4 },
		{ 5, -1, 4, 4 }, // -1 looks only at the last element forwards, at everything backwards.
		{ 1, -1, -1, 1 },
		{ 2, -2, 3, 3 },
		{ 5, -5, 0, 0 },
		{ 5, -6, -1, -1 }, // Still negative after counting from the end.
		{ 5, 5, -1, -1 },
		{ 9, 0, -1, -1 },
	};
	for (const Case &t : cases) {
		EXPECT_EQ(c.find(t.value, t.from), t.find) << t.value << " from " << t.from;
		EXPECT_EQ(c.rfind(t.value, t.from), t.rfind) << t.value << " from " << t.from;
	}
	EXPECT_EQ(c.rfind(5), 4);
	EXPECT_EQ(c.count(5), 3);
	EXPECT_EQ(c.count(9), 0);

	const CowData<int> empty;
	EXPECT_EQ(empty.find(0), -1);
	EXPECT_EQ(empty.rfind(0), -1);
	EXPECT_EQ(empty.count(0), 0);
}

TEST_F(CowDataTest, InsertAndRemove) {
	CowData<Tracked> c;
	ASSERT_EQ(c.insert(0, Tracked(2)), OK);
	ASSERT_EQ(c.insert(0, Tracked(0)), OK);
	ASSERT_EQ(c.insert(1, Tracked(1)), OK);
	ASSERT_EQ(c.insert(c.size(), Tracked(3)), OK); // Appends.
	ASSERT_EQ(c.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(c.get(i).value, i);
	}

	{
		ErrorCapture capture;
		EXPECT_EQ(c.insert(5, Tracked(9)), ERR_INVALID_PARAMETER);
		EXPECT_EQ(c.insert(-1, Tracked(9)), ERR_INVALID_PARAMETER);
		c.remove_at(4);
		c.set(-1, Tracked(9));
		ASSERT_EQ(capture.count(), 4u);
		EXPECT_EQ(capture.errors[0].function, "insert");
		EXPECT_EQ(capture.errors[0].error, "Index p_pos = 5 is out of bounds (new_size = 5).");
		EXPECT_EQ(capture.errors[1].error, "Index p_pos = -1 is out of bounds (new_size = 5).");
		EXPECT_EQ(capture.errors[2].function, "remove_at");
		EXPECT_EQ(capture.errors[2].error, "Index p_index = 4 is out of bounds (size() = 4).");
		EXPECT_EQ(capture.errors[3].function, "set");
		EXPECT_EQ(capture.errors[3].error, "Index p_index = -1 is out of bounds (size() = 4).");
		EXPECT_EQ(c.size(), 4);
	}

	CowData<Tracked> shared = c;
	c.remove_at(1);
	ASSERT_EQ(c.size(), 3);
	EXPECT_EQ(c.get(0).value, 0);
	EXPECT_EQ(c.get(1).value, 2);
	EXPECT_EQ(c.get(2).value, 3);
	EXPECT_EQ(shared.size(), 4);
	EXPECT_EQ(shared.get(1).value, 1);

	while (c.size() > 0) {
		c.remove_at(0);
	}
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(c.read_ptr(), nullptr);
}

TEST_F(CowDataTest, InsertOfOwnElementSurvivesGrowth) {
	CowData<std::string> c;
	for (int i = 0; i < 4; i++) {
		ASSERT_EQ(c.insert(c.size(), std::string(40, char('a' + i))), OK);
	}
	// Growing to 5 elements reallocates: the value must be read before that.
	ASSERT_EQ(c.insert(0, c.get(3)), OK);
	EXPECT_EQ(c.get(0), std::string(40, 'd'));
	EXPECT_EQ(c.get(4), std::string(40, 'd'));
}

TEST_F(CowDataTest, ElementLifetimes) {
	{
		CowData<Tracked> c;
		ASSERT_EQ(c.resize(5), OK);
		EXPECT_EQ(Tracked::live, 5);
		for (int i = 0; i < 5; i++) {
			c.set(i, Tracked(i));
		}
		Tracked::destroyed.clear();
		ASSERT_EQ(c.resize(2), OK);
		// Shrinking destroys from the end, last first.
		EXPECT_EQ(Tracked::destroyed, (std::vector<int>{ 4, 3, 2 }));
		EXPECT_EQ(Tracked::live, 2);

		CowData<Tracked> copy = c;
		ASSERT_EQ(copy.resize(4), OK); // Detach: copies 2, constructs 2.
		EXPECT_EQ(Tracked::live, 6);
		EXPECT_EQ(copy.get(1).value, 1);
		EXPECT_EQ(copy.get(3).value, -1);
	}
	EXPECT_EQ(Tracked::live, 0);
}

TEST_F(CowDataTest, Equality) {
	EXPECT_TRUE(CowData<int>() == CowData<int>());
	EXPECT_TRUE(make_ints({ 1, 2 }) == make_ints({ 1, 2 }));
	EXPECT_FALSE(make_ints({ 1, 2 }) == make_ints({ 1, 3 }));
	EXPECT_TRUE(make_ints({ 1, 2 }) != make_ints({ 1, 2, 3 }));
	EXPECT_TRUE(make_ints({}) != make_ints({ 0 }));
}

TEST_F(CowDataTest, CopiesOnOtherThreadsAreIndependent) {
	CowData<int> original = make_ints({ 1, 2, 3, 4 });
	const int *block = original.read_ptr();
	std::atomic<int> wrong = 0;
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&original, &wrong, t]() {
			for (int i = 0; i < 2000; i++) {
				CowData<int> copy = original;
				if (i % 4 == 0) {
					copy.set(0, t);
					if (copy.get(0) != t) {
						wrong++;
					}
				}
				if (copy.get(3) != 4) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(original.read_ptr(), block);
	EXPECT_EQ(header_refcount(block), 1u);
	EXPECT_EQ(original.get(0), 1);
}

TEST(CowDataDeathTest, GetOutOfBoundsIsFatal) {
	const CowData<int> c = make_ints({ 1, 2, 3 });
	EXPECT_DEATH(c.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
	EXPECT_DEATH(c.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
}
