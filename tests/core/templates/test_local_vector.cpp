#include "core/templates/local_vector.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counted {
	static inline int live = 0;
	static inline int default_constructed = 0;
	int value = -1;

	Counted() {
		live++;
		default_constructed++;
	}
	Counted(int p_value) :
			value(p_value) { live++; }
	Counted(const Counted &p_other) :
			value(p_other.value) { live++; }
	Counted(Counted &&p_other) :
			value(p_other.value) {
		p_other.value = -2;
		live++;
	}
	Counted &operator=(const Counted &) = default;
	Counted &operator=(Counted &&p_other) {
		value = p_other.value;
		p_other.value = -2;
		return *this;
	}
	~Counted() { live--; }
	bool operator==(const Counted &p_other) const { return value == p_other.value; }
};

class LocalVectorTest : public ::testing::Test {
protected:
	void SetUp() override {
		Counted::live = 0;
		Counted::default_constructed = 0;
	}
	void TearDown() override { EXPECT_EQ(Counted::live, 0) << "elements leaked or destroyed twice"; }
};

template <typename V>
std::vector<int> values(const V &p_vector) {
	std::vector<int> out;
	for (const auto &element : p_vector) {
		if constexpr (std::is_same_v<std::decay_t<decltype(element)>, Counted>) {
			out.push_back(element.value);
		} else {
			out.push_back(element);
		}
	}
	return out;
}

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

} // namespace

TEST_F(LocalVectorTest, CapacityGrowsByHalf) {
	LocalVector<int> v;
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);
	const uint32_t expected[] = { 2, 2, 3, 5, 5, 8, 8, 8, 12, 12, 12, 12, 18 };
	for (uint32_t i = 0; i < ARRAY_SIZE(expected); i++) {
		v.push_back((int)i);
		EXPECT_EQ(v.get_capacity(), expected[i]) << "after " << i + 1 << " appends";
	}
	for (int i = 13; i < 41; i++) {
		v.push_back(i);
	}
	EXPECT_EQ(v.get_capacity(), 41u); // 18 -> 27 -> 41.
	for (uint32_t i = 0; i < v.size(); i++) {
		EXPECT_EQ(v[i], (int)i);
	}
}

TEST_F(LocalVectorTest, ReserveRules) {
	struct Case {
		uint32_t start_capacity;
		uint32_t request;
		uint32_t growing;
		uint32_t tight;
	};
	const Case cases[] = {
		{ 3, 10, 10, 10 },
		{ 3, 4, 5, 4 },
		{ 0, 1, 2, 1 },
		{ 8, 9, 12, 9 },
		{ 5, 5, 5, 5 },
		{ 5, 2, 5, 5 }, // Never shrinks.
	};
	for (const Case &c : cases) {
		LocalVector<int> growing;
		TightLocalVector<int> tight;
		if (c.start_capacity) {
			growing.reserve(c.start_capacity);
			tight.reserve(c.start_capacity);
		}
		ASSERT_EQ(tight.get_capacity(), c.start_capacity);
		growing.reserve(c.request);
		tight.reserve(c.request);
		EXPECT_EQ(growing.get_capacity(), c.growing) << c.start_capacity << " -> " << c.request;
		EXPECT_EQ(tight.get_capacity(), c.tight) << c.start_capacity << " -> " << c.request;
	}
}

TEST_F(LocalVectorTest, ReserveBelowSizeChangesNothing) {
	LocalVector<int> v = { 1, 2, 3 };
	const uint32_t capacity = v.get_capacity();
	const int *data = v.ptr();
	ErrorCapture capture;
	v.reserve(1);
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_EQ(v.ptr(), data);
	EXPECT_EQ(v.size(), 3u);
	EXPECT_TRUE(capture.empty()); // The warning is for verbose runs only.
}

TEST_F(LocalVectorTest, ResizeConstructsAndKeepsCapacity) {
	LocalVector<Counted> v;
	v.resize(6);
	EXPECT_EQ(Counted::live, 6);
	EXPECT_EQ(Counted::default_constructed, 6);
	for (uint32_t i = 0; i < 6; i++) {
		v[i].value = (int)i;
	}
	const uint32_t capacity = v.get_capacity();
	v.resize(2);
	EXPECT_EQ(Counted::live, 2);
	EXPECT_EQ(v.get_capacity(), capacity);
	v.resize(4);
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, -1, -1 })); // Re-grown elements are new.

	LocalVector<uint64_t> plain;
	plain.resize(5);
	EXPECT_EQ(values(plain), (std::vector<int>{ 0, 0, 0, 0, 0 }));
}

TEST_F(LocalVectorTest, InsertPositions) {
	LocalVector<Counted> v;
	v.insert(0, Counted(2));
	v.insert(0, Counted(0));
	v.insert(1, Counted(1));
	v.insert(v.size(), Counted(3)); // Appends.
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 2, 3 }));

	ErrorCapture capture;
	v.insert(v.size() + 1, Counted(9));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "insert");
	EXPECT_EQ(capture.last().error, "Index p_pos = 5 is out of bounds (count + 1 = 5).");
	EXPECT_EQ(v.size(), 4u);
}

TEST_F(LocalVectorTest, RemoveOrderedAndUnordered) {
	struct Case {
		bool unordered;
		uint32_t index;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ false, 0, { 1, 2 } },
		{ true, 0, { 2, 1 } },
		{ false, 2, { 0, 1 } },
		{ true, 2, { 0, 1 } },
		{ true, 1, { 0, 2 } },
	};
	for (const Case &c : cases) {
		LocalVector<Counted> v = { Counted(0), Counted(1), Counted(2) };
		if (c.unordered) {
			v.remove_at_unordered(c.index);
		} else {
			v.remove_at(c.index);
		}
		EXPECT_EQ(values(v), c.expected) << (c.unordered ? "unordered " : "ordered ") << c.index;
		EXPECT_EQ(Counted::live, 2);
	}

	LocalVector<int> v = { 0, 1, 2 };
	ErrorCapture capture;
	v.remove_at(3);
	v.remove_at_unordered(3);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].function, "remove_at");
	EXPECT_EQ(capture.errors[0].error, "Index p_index = 3 is out of bounds (count = 3).");
	EXPECT_EQ(capture.errors[1].function, "remove_at_unordered");
	EXPECT_EQ(capture.errors[1].error, "Index p_index = 3 is out of bounds (count = 3).");
	EXPECT_EQ(values(v), (std::vector<int>{ 0, 1, 2 }));
}

TEST_F(LocalVectorTest, FindAndErase) {
	LocalVector<int> v = { 5, 1, 5, 2 };
	struct Case {
		int value;
		int64_t from;
		int64_t expected;
	};
	const Case cases[] = {
		{ 5, 0, 0 }, { 5, 1, 2 }, { 5, 3, -1 }, { 2, -1, 3 }, { 1, -1, -1 }, { 5, -4, 0 }, { 5, -5, -1 }, { 5, 4, -1 }, { 9, 0, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.find(c.value, c.from), c.expected) << c.value << " from " << c.from;
	}
	v.erase(5);
	EXPECT_EQ(values(v), (std::vector<int>{ 1, 5, 2 }));
	v.erase(9);
	EXPECT_EQ(v.size(), 3u);
	EXPECT_TRUE(v.has(2));
}

TEST_F(LocalVectorTest, ClearKeepsSlotsResetFreesThem) {
	LocalVector<Counted> v = { Counted(1), Counted(2), Counted(3) };
	const uint32_t capacity = v.get_capacity();
	v.clear();
	EXPECT_EQ(v.size(), 0u);
	EXPECT_EQ(v.get_capacity(), capacity);
	EXPECT_NE(v.ptr(), nullptr);
	EXPECT_EQ(Counted::live, 0);
	v.push_back(Counted(4));
	v.reset();
	EXPECT_EQ(v.get_capacity(), 0u);
	EXPECT_EQ(v.ptr(), nullptr);
}

TEST_F(LocalVectorTest, CopyAndMove) {
	LocalVector<Counted> a = { Counted(1), Counted(2) };
	LocalVector<Counted> b(a);
	EXPECT_EQ(values(b), (std::vector<int>{ 1, 2 }));
	EXPECT_NE(a.ptr(), b.ptr());
	b[0].value = 10;
	EXPECT_EQ(a[0].value, 1);

	LocalVector<Counted> c = { Counted(7), Counted(8), Counted(9) };
	c = a;
	EXPECT_EQ(values(c), (std::vector<int>{ 1, 2 }));
	LocalVector<Counted> &same = c;
	c = same;
	EXPECT_EQ(values(c), (std::vector<int>{ 1, 2 }));

	const Counted *data = b.ptr();
	c = std::move(b);
	EXPECT_EQ(c.ptr(), data);
	EXPECT_EQ(values(c), (std::vector<int>{ 10, 2 }));
	EXPECT_EQ(b.size(), 0u);
	EXPECT_EQ(b.get_capacity(), 0u);
	EXPECT_EQ(b.ptr(), nullptr);

	LocalVector<Counted> &alias = c;
	c = std::move(alias);
	EXPECT_EQ(values(c), (std::vector<int>{ 10, 2 }));

	LocalVector<Counted> d(std::move(c));
	EXPECT_EQ(values(d), (std::vector<int>{ 10, 2 }));
	EXPECT_EQ(c.ptr(), nullptr);
	EXPECT_TRUE(a != d);
	d[0].value = 1;
	EXPECT_TRUE(a == d);
}

TEST_F(LocalVectorTest, PushBackOfOwnElementSurvivesGrowth) {
	LocalVector<std::string> v;
	v.push_back(std::string(40, 'a'));
	v.push_back(std::string(40, 'b'));
	ASSERT_EQ(v.size(), v.get_capacity());
	v.push_back(v[0]); // Grows while the argument points into the old slots.
	EXPECT_EQ(v[2], std::string(40, 'a'));
	ASSERT_EQ(v.size(), 3u);
	v.push_back(std::string(40, 'c'));
	v.push_back(std::string(40, 'd'));
	ASSERT_EQ(v.size(), v.get_capacity());
	v.insert(1, v[4]); // Grows and shifts the element being inserted.
	EXPECT_EQ(v[1], std::string(40, 'd'));
	EXPECT_EQ(v[5], std::string(40, 'd'));
}

TEST_F(LocalVectorTest, Sort) {
	LocalVector<int> v;
	for (int i = 0; i < 100; i++) {
		v.push_back((i * 37) % 101);
	}
	v.sort();
	for (uint32_t i = 1; i < v.size(); i++) {
		EXPECT_LE(v[i - 1], v[i]);
	}
	v.sort_custom<Greater>();
	for (uint32_t i = 1; i < v.size(); i++) {
		EXPECT_GE(v[i - 1], v[i]);
	}
	LocalVector<int> empty;
	empty.sort();
	EXPECT_TRUE(empty.is_empty());
}

TEST(LocalVectorDeathTest, IndexOutOfBoundsIsFatal) {
	LocalVector<int> v = { 1, 2, 3 };
	EXPECT_DEATH(v[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(count = 3\\)\\.");
	const LocalVector<int> &cv = v;
	EXPECT_DEATH((void)cv[7], "FATAL: Index p_index = 7 is out of bounds \\(count = 3\\)\\.");
}
