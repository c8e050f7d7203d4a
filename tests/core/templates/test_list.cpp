#include "core/templates/list.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

template <typename T>
std::vector<T> values(const List<T> &p_list) {
	std::vector<T> out;
	for (const T &value : p_list) {
		out.push_back(value);
	}
	return out;
}

// Walks the links in both directions and checks them against each other.
template <typename T>
::testing::AssertionResult links_consistent(const List<T> &p_list) {
	int forward = 0;
	const typename List<T>::Element *prev = nullptr;
	for (const typename List<T>::Element *E = p_list.front(); E; E = E->next()) {
		if (E->prev() != prev) {
			return ::testing::AssertionFailure() << "prev link broken at " << forward;
		}
		prev = E;
		forward++;
	}
	if (prev != p_list.back()) {
		return ::testing::AssertionFailure() << "last element is not back()";
	}
	if (forward != p_list.size()) {
		return ::testing::AssertionFailure() << "walked " << forward << " elements, size() is " << p_list.size();
	}
	return ::testing::AssertionSuccess();
}

List<int> make_list(std::initializer_list<int> p_values) {
	List<int> l;
	for (int v : p_values) {
		l.push_back(v);
	}
	return l;
}

// Sorts by key only, so stability is observable through the tag.
struct Keyed {
	int key;
	int tag;
	bool operator<(const Keyed &p_other) const { return key < p_other.key; }
	bool operator==(const Keyed &p_other) const { return key == p_other.key && tag == p_other.tag; }
};

struct CountingLess {
	static inline int calls = 0;
	bool operator()(int p_a, int p_b) const {
		calls++;
		return p_a < p_b;
	}
};

struct Greater {
	bool operator()(int p_a, int p_b) const { return p_a > p_b; }
};

} // namespace

TEST(List, RecordExistsOnlyWhileElementsDo) {
	List<int> l;
	EXPECT_EQ(l.size(), 0);
	EXPECT_TRUE(l.is_empty());
	EXPECT_EQ(l.front(), nullptr);
	EXPECT_EQ(l.back(), nullptr);

	List<int>::Element *e = l.push_back(1);
	EXPECT_EQ(l.front(), e);
	EXPECT_EQ(l.back(), e);
	EXPECT_EQ(l.size(), 1);
	EXPECT_TRUE(l.erase(e));
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);

	l.push_front(2);
	l.push_front(1);
	l.push_back(3);
	EXPECT_EQ(values(l), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_TRUE(links_consistent(l));
	l.pop_front();
	l.pop_back();
	EXPECT_EQ(values(l), (std::vector<int>{ 2 }));
	l.pop_back();
	l.pop_back(); // Nothing left: no effect.
	EXPECT_TRUE(l.is_empty());
}

TEST(List, HandlesSurviveOtherChanges) {
	List<std::string> l;
	List<std::string>::Element *b = l.push_back("b");
	l.push_front("a");
	List<std::string>::Element *c = l.push_back("c");
	l.push_back("d");
	l.erase(l.front());
	l.pop_back();
	EXPECT_EQ(b->get(), "b");
	EXPECT_EQ(b->next(), c);
	EXPECT_EQ(c->prev(), b);
	EXPECT_EQ(l.find("c"), c);
	EXPECT_EQ(l.find("x"), nullptr);
	c->prev()->get() = "B";
	EXPECT_EQ(l.get(0), "B");
	EXPECT_EQ(l.get(1), "c");
}

TEST(List, ForeignAndNullElementsAreRefused) {
	List<int> a = make_list({ 1, 2 });
	List<int> b = make_list({ 3 });
	ErrorCapture capture;

	EXPECT_FALSE(a.erase(b.front()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "erase");
	EXPECT_EQ(capture.last().error, "Condition \"p_I->data != this\" is true. Returning: false");

	a.move_to_front(b.front());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().function, "move_to_front");
	EXPECT_EQ(capture.last().error, "Condition \"p_I->data != _data\" is true.");

	a.move_to_back(b.front());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.last().function, "move_to_back");
	EXPECT_EQ(capture.last().error, "Condition \"p_I->data != _data\" is true.");

	EXPECT_EQ(values(a), (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(values(b), (std::vector<int>{ 3 }));

	// A null element, or any element while the list is empty, is not an error.
	capture.clear();
	EXPECT_FALSE(a.erase(nullptr));
	List<int> empty;
	EXPECT_FALSE(empty.erase(b.front()));
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(b.size(), 1);
}

TEST(List, MoveToFrontAndBack) {
	struct Case {
		int moved_index;
		bool to_front;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 0, true, { 0, 1, 2, 3 } }, // Already first.
		{ 3, false, { 0, 1, 2, 3 } }, // Already last.
		{ 2, true, { 2, 0, 1, 3 } },
		{ 3, true, { 3, 0, 1, 2 } },
		{ 0, false, { 1, 2, 3, 0 } },
		{ 1, false, { 0, 2, 3, 1 } },
	};
	for (const Case &c : cases) {
		List<int> l = make_list({ 0, 1, 2, 3 });
		List<int>::Element *e = l.front();
		for (int i = 0; i < c.moved_index; i++) {
			e = e->next();
		}
		if (c.to_front) {
			l.move_to_front(e);
		} else {
			l.move_to_back(e);
		}
		EXPECT_EQ(values(l), c.expected) << c.moved_index << (c.to_front ? " to front" : " to back");
		EXPECT_TRUE(links_consistent(l));
	}

	List<int> single = make_list({ 5 });
	single.move_to_front(single.front());
	single.move_to_back(single.front());
	EXPECT_EQ(values(single), (std::vector<int>{ 5 }));
	EXPECT_TRUE(links_consistent(single));
}

TEST(List, SelfErasedElementsLeaveAnEmptyRecord) {
	List<int> l = make_list({ 1, 2 });
	l.front()->erase();
	l.front()->erase();
	EXPECT_EQ(l.size(), 0);
	EXPECT_EQ(l.front(), nullptr);
	// The empty record is reused by the next insertion.
	l.push_back(3);
	EXPECT_EQ(values(l), (std::vector<int>{ 3 }));
	EXPECT_TRUE(links_consistent(l));

	List<int> other = make_list({ 7 });
	other.front()->erase();
	ErrorCapture capture;
	other = make_list({ 8, 9 }); // Move-assign over an empty record: no leak (the sanitizer checks).
	EXPECT_EQ(values(other), (std::vector<int>{ 8, 9 }));
	EXPECT_TRUE(capture.empty());
}

TEST(List, SortIsStableMergeSort) {
	std::mt19937 rng(7);
	for (int n : { 0, 1, 2, 3, 7, 64, 513 }) {
		List<Keyed> l;
		std::vector<Keyed> expected;
		for (int i = 0; i < n; i++) {
			const Keyed k = { (int)(rng() % 10), i };
			l.push_back(k);
			expected.push_back(k);
		}
		std::stable_sort(expected.begin(), expected.end());
		l.sort();
		EXPECT_EQ(values(l), expected) << n;
		EXPECT_TRUE(links_consistent(l));
	}
}

TEST(List, SortedListIsNotTouched) {
	List<int> l = make_list({ 1, 2, 2, 5, 9 });
	std::vector<const List<int>::Element *> before;
	for (const List<int>::Element *E = l.front(); E; E = E->next()) {
		before.push_back(E);
	}
	CountingLess::calls = 0;
	l.sort_custom<CountingLess>();
	EXPECT_EQ(CountingLess::calls, 4); // n - 1 comparisons.
	size_t i = 0;
	for (const List<int>::Element *E = l.front(); E; E = E->next(), i++) {
		EXPECT_EQ(E, before[i]);
	}
}

TEST(List, DisorderedTailIsMergedIntoThePrefix) {
	List<int> l = make_list({ 1, 3, 5, 7, 4 });
	List<int>::Element *four = l.back();
	l.sort();
	EXPECT_EQ(values(l), (std::vector<int>{ 1, 3, 4, 5, 7 }));
	EXPECT_EQ(four->prev()->get(), 3);
	EXPECT_EQ(four->next()->get(), 5);
	EXPECT_EQ(l.back()->get(), 7);
	EXPECT_TRUE(links_consistent(l));

	l.sort_custom<Greater>();
	EXPECT_EQ(values(l), (std::vector<int>{ 7, 5, 4, 3, 1 }));
	EXPECT_TRUE(links_consistent(l));
}

TEST(List, CopyAndMoveAssignment) {
	List<int> a = make_list({ 1, 2, 3 });
	List<int> b(a);
	EXPECT_EQ(values(b), (std::vector<int>{ 1, 2, 3 }));
	EXPECT_NE(a.front(), b.front());

	List<int> &alias = a;
	a = alias;
	EXPECT_EQ(values(a), (std::vector<int>{ 1, 2, 3 }));
	a = std::move(alias);
	EXPECT_EQ(values(a), (std::vector<int>{ 1, 2, 3 }));

	List<int> c = make_list({ 9 });
	c = a;
	EXPECT_EQ(values(c), (std::vector<int>{ 1, 2, 3 }));

	List<int>::Element *first_of_b = b.front();
	a = std::move(b);
	EXPECT_EQ(a.front(), first_of_b); // Elements move with the record.
	EXPECT_EQ(b.size(), 0);
	EXPECT_EQ(b.front(), nullptr);
	// The moved elements still belong to their list.
	EXPECT_TRUE(a.erase(first_of_b));
	EXPECT_EQ(values(a), (std::vector<int>{ 2, 3 }));

	List<int> d(std::move(a));
	EXPECT_EQ(values(d), (std::vector<int>{ 2, 3 }));
	EXPECT_TRUE(a.is_empty());
	d.clear();
	EXPECT_TRUE(d.is_empty());
	EXPECT_EQ(d.front(), nullptr);
}

TEST(ListDeathTest, GetOutOfBoundsIsFatal) {
	List<int> l = make_list({ 1, 2 });
	EXPECT_DEATH(l.get(2), "FATAL: Index p_index = 2 is out of bounds \\(size\\(\\) = 2\\)\\.");
	EXPECT_DEATH(l.get(-1), "FATAL: Index p_index = -1 is out of bounds \\(size\\(\\) = 2\\)\\.");
}
