#include "core/templates/vector.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

Vector<int> ints(std::initializer_list<int> p_values) {
	return Vector<int>(p_values);
}

std::vector<int> to_std(const Vector<int> &p_vector) {
	return std::vector<int>(p_vector.begin(), p_vector.end());
}

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

// Orders by the remainder of a divisor held in the comparator.
struct ByRemainder {
	int divisor;
	explicit ByRemainder(int p_divisor) :
			divisor(p_divisor) {}
	bool operator()(int p_a, int p_b) const { return p_a % divisor < p_b % divisor; }
};

} // namespace

TEST(Vector, WriteAccessorTakesNoRoom) {
	EXPECT_EQ(sizeof(Vector<int>), sizeof(void *));
	EXPECT_EQ(sizeof(Vector<std::string>), sizeof(void *));
}

TEST(Vector, PushBackAllocatesAndLeavesCopiesAlone) {
	Vector<int> v;
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_FALSE(v.push_back(7));
	ASSERT_EQ(v.size(), 1);
	EXPECT_EQ(v[0], 7);

	Vector<int> copy = v;
	EXPECT_EQ(copy.ptr(), v.ptr());
	EXPECT_FALSE(v.push_back(8));
	EXPECT_EQ(to_std(v), (std::vector<int>{ 7, 8 }));
	EXPECT_EQ(to_std(copy), (std::vector<int>{ 7 }));

	for (int i = 0; i < 1000; i++) {
		EXPECT_FALSE(v.push_back(i));
	}
	EXPECT_EQ(v.size(), 1002);
	EXPECT_EQ(v[1001], 999);
}

TEST(Vector, PushBackOfOwnElementSurvivesGrowth) {
	Vector<std::string> v;
	for (int i = 0; i < 4; i++) {
		v.push_back(std::string(50, char('a' + i)));
	}
	// The fifth element forces a reallocation while the argument points into the block.
	v.push_back(v[1]);
	ASSERT_EQ(v.size(), 5);
	EXPECT_EQ(v[4], std::string(50, 'b'));
}

TEST(Vector, EditDetachesAndChecksIndex) {
	Vector<int> a = ints({ 1, 2, 3 });
	Vector<int> b = a;
	b.edit[1] = 20;
	EXPECT_EQ(to_std(a), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_EQ(to_std(b), (std::vector<int>{ 1, 20, 3 }));
	EXPECT_NE(a.ptr(), b.ptr());
}

TEST(VectorDeathTest, EditOutOfBoundsIsFatal) {
	Vector<int> v = ints({ 1, 2, 3 });
	EXPECT_DEATH(v.edit[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\.");
	EXPECT_DEATH((void)v[-1], "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 3\\)\\.");
}

TEST(Vector, EraseRemovesFirstOccurrenceOnly) {
	Vector<int> v = ints({ 4, 5, 4, 6 });
	EXPECT_TRUE(v.erase(4));
	EXPECT_EQ(to_std(v), (std::vector<int>{ 5, 4, 6 }));
	EXPECT_FALSE(v.erase(9));
	EXPECT_EQ(v.size(), 3);
	EXPECT_TRUE(v.has(6));
	EXPECT_FALSE(Vector<int>().has(0));
}

TEST(Vector, Reverse) {
	struct Case {
		std::vector<int> in;
		std::vector<int> out;
	};
	const Case cases[] = {
		{ {}, {} },
		{ { 1 }, { 1 } },
		{ { 1, 2, 3, 4 }, { 4, 3, 2, 1 } },
		{ { 1, 2, 3, 4, 5 }, { 5, 4, 3, 2, 1 } },
	};
	for (const Case &c : cases) {
		Vector<int> v;
		for (int x : c.in) {
			v.push_back(x);
		}
		Vector<int> shared = v;
		v.reverse();
		EXPECT_EQ(to_std(v), c.out);
		EXPECT_EQ(to_std(shared), c.in);
	}
}

TEST(Vector, BinarySearch) {
	const Vector<int> v = ints({ 1, 2, 2, 3 });
	struct Case {
		int value;
		bool before;
		int64_t expected;
	};
	const Case cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 0, false, 0 },
		{ 9, false, 4 },
		{ 9, true, 4 },
		{ 3, true, 3 },
		{ 3, false, 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.bsearch(c.value, c.before), c.expected) << c.value << (c.before ? " before" : " after");
	}
	EXPECT_EQ(Vector<int>().bsearch(5, true), 0);

	const Vector<int> descending = ints({ 9, 7, 7, 1 });
	EXPECT_EQ(descending.bsearch_custom<Greater>(7, true), 1);
	EXPECT_EQ(descending.bsearch_custom<Greater>(7, false), 3);
	EXPECT_EQ(descending.bsearch_custom<Greater>(0, true), 4);
}

TEST(Vector, Slice) {
	const Vector<int> v = ints({ 0, 1, 2, 3, 4 });
	struct Case {
		int64_t begin;
		int64_t end;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 1, -1, { 1, 2, 3 } },
		{ -100, 100, { 0, 1, 2, 3, 4 } },
		{ 0, INT64_MAX, { 0, 1, 2, 3, 4 } },
		{ 2, 2, {} },
		{ -2, 5, { 3, 4 } },
		{ 4, 5, { 4 } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(to_std(v.slice(c.begin, c.end)), c.expected) << c.begin << ", " << c.end;
		EXPECT_TRUE(capture.empty());
	}

	ErrorCapture capture;
	EXPECT_TRUE(v.slice(3, 1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "slice");
	EXPECT_EQ(capture.last().error, "Condition \"begin > end\" is true. Returning: result");
	EXPECT_TRUE(Vector<int>().slice(0, 0).is_empty());
}

TEST(Vector, ToByteArrayIsMemoryOrder) {
	const Vector<uint32_t> v = { 0x04030201u, 0x08070605u, 0x0C0B0A09u };
	const Vector<uint8_t> bytes = v.to_byte_array();
	ASSERT_EQ(bytes.size(), 12);
	for (int i = 0; i < 12; i++) {
		EXPECT_EQ(bytes[i], i + 1); // The host is little-endian.
	}
	EXPECT_TRUE(Vector<uint32_t>().to_byte_array().is_empty());
}

TEST(Vector, FillAndClear) {
	Vector<int> empty;
	empty.fill(3);
	EXPECT_TRUE(empty.is_empty());

	Vector<int> v = ints({ 1, 2, 3 });
	Vector<int> shared = v;
	v.fill(v[2]); // A value read from the vector itself.
	EXPECT_EQ(to_std(v), (std::vector<int>{ 3, 3, 3 }));
	EXPECT_EQ(to_std(shared), (std::vector<int>{ 1, 2, 3 }));
	v.clear();
	EXPECT_TRUE(v.is_empty());
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST(Vector, AppendArray) {
	Vector<int> v = ints({ 1, 2 });
	v.append_array(ints({ 3, 4 }));
	EXPECT_EQ(to_std(v), (std::vector<int>{ 1, 2, 3, 4 }));
	v.append_array(Vector<int>());
	EXPECT_EQ(v.size(), 4);
	v.append_array(v); // Appends what it held before the call.
	EXPECT_EQ(to_std(v), (std::vector<int>{ 1, 2, 3, 4, 1, 2, 3, 4 }));

	Vector<std::string> s = { "a", "b" };
	const Vector<std::string> kept = s;
	s.append_array(s);
	EXPECT_EQ(s.size(), 4);
	EXPECT_EQ(s[3], "b");
	EXPECT_EQ(kept.size(), 2);
}

TEST(Vector, InsertRemoveSetForward) {
	Vector<int> v = ints({ 1, 3 });
	EXPECT_EQ(v.insert(1, 2), OK);
	EXPECT_EQ(v.insert(3, 4), OK);
	EXPECT_EQ(to_std(v), (std::vector<int>{ 1, 2, 3, 4 }));
	v.remove_at(0);
	v.set(0, 9);
	EXPECT_EQ(to_std(v), (std::vector<int>{ 9, 3, 4 }));
	EXPECT_EQ(v.find(4), 2);
	EXPECT_EQ(v.rfind(9), 0);
	EXPECT_EQ(v.count(3), 1);

	ErrorCapture capture;
	EXPECT_EQ(v.insert(5, 0), ERR_INVALID_PARAMETER);
	v.remove_at(3);
	v.set(3, 0);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_EQ(v.size(), 3);
}

TEST(Vector, Sort) {
	Vector<int> v = ints({ 5, 3, 9, 1, 3, 7, 0, 2, 8, 6, 4, 11, 15, 13, 12, 14, 10, 16, 19, 18 });
	Vector<int> shared = v;
	v.sort();
	for (int64_t i = 1; i < v.size(); i++) {
		EXPECT_LE(v[i - 1], v[i]);
	}
	EXPECT_EQ(shared[0], 5);

	v.sort_custom<Greater>();
	for (int64_t i = 1; i < v.size(); i++) {
		EXPECT_GE(v[i - 1], v[i]);
	}

	Vector<int> by_rem = ints({ 13, 20, 31, 2 });
	by_rem.sort_custom<ByRemainder>(10);
	EXPECT_EQ(to_std(by_rem), (std::vector<int>{ 20, 31, 2, 13 }));

	Vector<std::string> words = { "pear", "apple", "fig" };
	words.sort();
	EXPECT_EQ(words[0], "apple");
	EXPECT_EQ(words[2], "pear");

	Vector<int> empty;
	empty.sort();
	EXPECT_TRUE(empty.is_empty());
}

TEST(Vector, EqualityAndIteration) {
	EXPECT_TRUE(ints({ 1, 2 }) == ints({ 1, 2 }));
	EXPECT_TRUE(ints({ 1, 2 }) != ints({ 2, 1 }));
	EXPECT_TRUE(Vector<int>() == ints({}));
	// Element-wise, even for two handles on one block.
	const Vector<float> nan = { 1.0f, std::nanf("") };
	const Vector<float> same_block = nan;
	EXPECT_FALSE(nan == same_block);

	Vector<int> v = ints({ 1, 2, 3 });
	const Vector<int> shared = v;
	for (int &x : v) {
		x *= 10; // Writable iteration detaches first.
	}
	EXPECT_EQ(to_std(v), (std::vector<int>{ 10, 20, 30 }));
	EXPECT_EQ(to_std(shared), (std::vector<int>{ 1, 2, 3 }));

	int visited = 0;
	for (const int &x : Vector<int>()) {
		(void)x;
		visited++;
	}
	EXPECT_EQ(visited, 0);
}
