#include "core/templates/self_list.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Listed {
	int key = 0;
	int tag = 0;
	SelfList<Listed> elem;

	explicit Listed(int p_key, int p_tag = 0) :
			key(p_key), tag(p_tag), elem(this) {}
};

struct ByKey {
	bool operator()(const Listed &p_a, const Listed &p_b) const { return p_a.key < p_b.key; }
};

// Walks the list both ways, checking every link, and returns the keys in order.
std::vector<int> keys_checked(SelfList<Listed>::List &p_list) {
	std::vector<int> keys;
	const SelfList<Listed> *prev = nullptr;
	for (SelfList<Listed> *e = p_list.first(); e; e = e->next()) {
		EXPECT_EQ(e->prev(), prev);
		EXPECT_EQ(e->root(), &p_list);
		keys.push_back(e->item()->key);
		prev = e;
	}
	EXPECT_EQ(p_list.last(), prev);
	return keys;
}

class SelfListTest : public ::testing::Test {
protected:
	std::vector<std::unique_ptr<Listed>> objects;
	SelfList<Listed>::List list;

	Listed *make(int p_key, int p_tag = 0) {
		objects.push_back(std::make_unique<Listed>(p_key, p_tag));
		return objects.back().get();
	}

	void TearDown() override {
		list.clear();
	}
};

TEST_F(SelfListTest, AddLinksAtFrontAndAddLastAtBack) {
	Listed *a = make(1);
	Listed *b = make(2);
	Listed *c = make(3);
	list.add(&a->elem);
	list.add(&b->elem);
	list.add_last(&c->elem);

	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 2, 1, 3 }));
	EXPECT_EQ(list.first()->prev(), nullptr);
	EXPECT_EQ(list.last()->next(), nullptr);
	EXPECT_TRUE(a->elem.in_list());
	EXPECT_EQ(a->elem.item(), a);
}

TEST_F(SelfListTest, AddOfListedElementReportsAndChangesNothing) {
	SelfList<Listed>::List other;
	Listed *a = make(1);
	Listed *b = make(2);
	list.add(&a->elem);
	list.add(&b->elem);

	struct Case {
		const char *function;
		bool add_last;
		SelfList<Listed>::List *target;
	};
	const Case cases[] = {
		{ "add", false, &list },
		{ "add", false, &other },
		{ "add_last", true, &list },
		{ "add_last", true, &other },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		if (c.add_last) {
			c.target->add_last(&a->elem);
		} else {
			c.target->add(&a->elem);
		}
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last().error, "Condition \"p_elem->_root\" is true.");
		EXPECT_EQ(capture.last().function, c.function);
		EXPECT_EQ(keys_checked(list), (std::vector<int>{ 2, 1 }));
		EXPECT_EQ(other.first(), nullptr);
		EXPECT_EQ(a->elem.root(), &list);
	}
}

TEST_F(SelfListTest, RemoveMovesEndsAndUnlinks) {
	Listed *a = make(1);
	Listed *b = make(2);
	Listed *c = make(3);
	list.add_last(&a->elem);
	list.add_last(&b->elem);
	list.add_last(&c->elem);

	list.remove(&b->elem); // Middle.
	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 1, 3 }));
	EXPECT_FALSE(b->elem.in_list());
	EXPECT_EQ(b->elem.next(), nullptr);
	EXPECT_EQ(b->elem.prev(), nullptr);

	list.remove(&a->elem); // First.
	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 3 }));
	EXPECT_EQ(list.first(), &c->elem);

	list.add_last(&a->elem);
	list.remove(&a->elem); // Last.
	EXPECT_EQ(list.last(), &c->elem);

	list.remove(&c->elem); // Only.
	EXPECT_EQ(list.first(), nullptr);
	EXPECT_EQ(list.last(), nullptr);
}

TEST_F(SelfListTest, RemoveOfForeignOrUnlistedElementReports) {
	SelfList<Listed>::List other;
	Listed *a = make(1);
	Listed *b = make(2);
	Listed *loose = make(3);
	list.add(&a->elem);
	other.add(&b->elem);

	for (Listed *victim : { b, loose }) {
		ErrorCapture capture;
		list.remove(&victim->elem);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"p_elem->_root != this\" is true.");
		EXPECT_EQ(capture.last().function, "remove");
	}
	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 1 }));
	EXPECT_EQ(b->elem.root(), &other);
	EXPECT_FALSE(loose->elem.in_list());
	other.clear();
}

TEST_F(SelfListTest, DestroyedObjectLeavesItsList) {
	Listed *a = make(1);
	list.add_last(&a->elem);
	{
		Listed temp(2);
		list.add_last(&temp.elem);
		EXPECT_EQ(keys_checked(list), (std::vector<int>{ 1, 2 }));
	}
	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 1 }));

	ErrorCapture capture;
	{
		Listed unlisted(3);
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(keys_checked(list), (std::vector<int>{ 1 }));
}

TEST_F(SelfListTest, ClearUnlistsEveryElement) {
	for (int i = 0; i < 4; i++) {
		list.add(&make(i)->elem);
	}
	list.clear();
	EXPECT_EQ(list.first(), nullptr);
	EXPECT_EQ(list.last(), nullptr);
	for (const auto &o : objects) {
		EXPECT_FALSE(o->elem.in_list());
		EXPECT_EQ(o->elem.next(), nullptr);
		EXPECT_EQ(o->elem.prev(), nullptr);
	}
}

TEST_F(SelfListTest, DestroyedListUnlinksItsElements) {
	Listed *a = make(1);
	{
		SelfList<Listed>::List temp;
		temp.add(&a->elem);
	}
	EXPECT_FALSE(a->elem.in_list());
}

// Sorting: keys to sort (tags record the original position).
struct SortCase {
	const char *name;
	std::vector<int> keys;
};

class SelfListSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SelfListSortTest, SortsStablyByItem) {
	const SortCase &c = GetParam();
	std::vector<std::unique_ptr<Listed>> objects;
	SelfList<Listed>::List list;
	for (size_t i = 0; i < c.keys.size(); i++) {
		objects.push_back(std::make_unique<Listed>(c.keys[i], (int)i));
		list.add_last(&objects.back()->elem);
	}
	std::vector<const Listed *> addresses;
	for (const auto &o : objects) {
		addresses.push_back(o.get());
	}

	list.sort_custom<ByKey>();

	std::vector<int> expected = c.keys;
	std::stable_sort(expected.begin(), expected.end());
	EXPECT_EQ(keys_checked(list), expected);

	// Equal keys keep their original order; objects did not move.
	int last_key = 0;
	int last_tag = -1;
	for (SelfList<Listed> *e = list.first(); e; e = e->next()) {
		if (e != list.first() && e->item()->key == last_key) {
			EXPECT_GT(e->item()->tag, last_tag);
		}
		last_key = e->item()->key;
		last_tag = e->item()->tag;
		EXPECT_EQ(addresses[e->item()->tag], e->item());
	}
	if (list.first()) {
		EXPECT_EQ(list.first()->prev(), nullptr);
		EXPECT_EQ(list.last()->next(), nullptr);
	}
	list.clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, SelfListSortTest,
		::testing::Values(
				SortCase{ "empty", {} },
				SortCase{ "one", { 7 } },
				SortCase{ "sorted", { 1, 2, 3, 4, 5 } },
				SortCase{ "reversed", { 5, 4, 3, 2, 1 } },
				SortCase{ "last_out_of_place", { 1, 3, 5, 7, 2 } },
				SortCase{ "duplicates", { 3, 1, 3, 2, 1, 3, 2 } },
				SortCase{ "all_equal", { 4, 4, 4, 4 } },
				SortCase{ "two_swapped", { 2, 1 } },
				SortCase{ "odd_mixed", { 9, 0, 8, 1, 7, 2, 6, 3, 5, 4, 4 } }),
		[](const ::testing::TestParamInfo<SortCase> &p_info) { return std::string(p_info.param.name); });

TEST(SelfListSort, SortedListKeepsItsLinks) {
	std::vector<std::unique_ptr<Listed>> objects;
	SelfList<Listed>::List list;
	for (int i = 0; i < 5; i++) {
		objects.push_back(std::make_unique<Listed>(i));
		list.add_last(&objects.back()->elem);
	}
	std::vector<SelfList<Listed> *> before;
	for (SelfList<Listed> *e = list.first(); e; e = e->next()) {
		before.push_back(e);
	}
	list.sort_custom<ByKey>();
	std::vector<SelfList<Listed> *> after;
	for (SelfList<Listed> *e = list.first(); e; e = e->next()) {
		after.push_back(e);
	}
	EXPECT_EQ(before, after);
	list.clear();
}

} // namespace
