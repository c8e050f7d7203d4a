#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/templates/paged_allocator.h"
#include "test_error_capture.h"
#include "tests/core/os/test_os_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// The interned-name table is set up by the shared test main, as the core type registration does.

TEST(StringName, CStringAndStringShareOneRecord) {
	StringName a("position_sn_test");
	StringName b(String("position_sn_test"));
	ASSERT_NE(a._get_data(), nullptr);
	EXPECT_EQ(a._get_data(), b._get_data());
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a._get_data()->refcount.get(), 2u);
	EXPECT_EQ(a.hash(), String("position_sn_test").hash());
	EXPECT_EQ(a.length(), 16);
	EXPECT_EQ(a[0], U'p');
	EXPECT_EQ(String(a), "position_sn_test");
	EXPECT_TRUE(a == "position_sn_test");
	EXPECT_TRUE("position_sn_test" == a);
	EXPECT_TRUE(a == String("position_sn_test"));
	EXPECT_TRUE(String("position_sn_test") == a);
	EXPECT_TRUE(a != "position_sn_tes");
	EXPECT_TRUE(a != StringName("other_sn_test"));
}

TEST(StringName, Latin1BytesAndCodePointsMeetInOneRecord) {
	// A C string is taken byte for byte, so "\xe9" is U+00E9 either way.
	StringName from_bytes("caf\xe9");
	const char32_t text[] = { U'c', U'a', U'f', 0xE9, 0 };
	StringName from_text{ String(text) };
	EXPECT_EQ(from_bytes, from_text);
	EXPECT_TRUE(from_bytes == "caf\xe9");
}

TEST(StringName, EmptyTextGivesTheNullName) {
	struct Case {
		const char *label;
		StringName name;
	};
	const Case cases[] = {
		{ "default", StringName() },
		{ "empty C string", StringName("") },
		{ "null C string", StringName((const char *)nullptr) },
		{ "empty String", StringName(String()) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.name._get_data(), nullptr) << c.label;
		EXPECT_TRUE(c.name.is_empty()) << c.label;
		EXPECT_TRUE(c.name == "") << c.label;
		EXPECT_TRUE(c.name == String()) << c.label;
		EXPECT_FALSE(c.name == "x") << c.label;
		EXPECT_EQ(c.name.hash(), 5381u) << c.label;
		EXPECT_EQ(c.name.length(), 0) << c.label;
		EXPECT_EQ(String(c.name), String()) << c.label;
	}
	EXPECT_EQ(StringName::get_empty_hash(), 5381u);
}

TEST(StringName, CopiesAndMovesCountReferences) {
	StringName a("refcount_sn_test");
	const StringName::_Data *record = a._get_data();
	{
		StringName copy(a);
		EXPECT_EQ(record->refcount.get(), 2u);
		StringName assigned;
		assigned = a;
		EXPECT_EQ(record->refcount.get(), 3u);
		assigned = assigned;
		EXPECT_EQ(record->refcount.get(), 3u);
		StringName moved;
		moved = std::move(assigned);
		EXPECT_EQ(assigned._get_data(), nullptr);
		EXPECT_EQ(moved._get_data(), record);
		EXPECT_EQ(record->refcount.get(), 3u);
		// Moving between two names of the same record changes nothing.
		moved = std::move(copy);
		EXPECT_EQ(copy._get_data(), record);
		EXPECT_EQ(record->refcount.get(), 3u);
	}
	EXPECT_EQ(record->refcount.get(), 1u);
	a.unref();
	EXPECT_EQ(a._get_data(), nullptr);
	// A fresh record is made after the last reference went.
	StringName again("refcount_sn_test");
	EXPECT_EQ(again._get_data()->refcount.get(), 1u);
}

TEST(StringName, StaticReferenceReleasedToZeroIsReported) {
	ErrorCapture capture;
	{
		StringName s("static_sn_test", true);
		EXPECT_EQ(s._get_data()->static_count.load(), 1u);
		StringName t("static_sn_test", true);
		EXPECT_EQ(s._get_data()->static_count.load(), 2u);
		EXPECT_EQ(s._get_data()->refcount.get(), 2u);
	}
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "BUG: Unreferenced static string to 0: static_sn_test");
	EXPECT_EQ(capture.last().function, "unref");

	capture.clear();
	paged_allocator_leak_reporting_enabled = false;
	{
		StringName s("static_sn_test", true);
	}
	paged_allocator_leak_reporting_enabled = true;
	EXPECT_TRUE(capture.empty());

	{
		StringName plain("plain_sn_test");
	}
	EXPECT_TRUE(capture.empty());
}

// Known to the class system but never registered: its name is held only by its static.
class SnUnregistered : public RefCounted {
	ZVCLASS(SnUnregistered, RefCounted);
};

// A program that ends without tearing the table down (a fuzz target, a benchmark) exits
// silently: names in static storage stay referenced to the end, and the table outlives the
// class table and every other holder destroyed at exit.
TEST(StringNameDeathTest, ExitWithoutTeardownReportsNothing) {
	EXPECT_EXIT(
			{
				ClassDB::register_class<RefCounted>();
				Ref<SnUnregistered> instance;
				instance.instantiate();
				(void)SnUnregistered::get_class_static();
				static const StaticStringName held("held_for_the_run");
				(void)held;
				instance.unref();
				// Values are taken down as the engine's shut-down does; names are not.
				Variant::unregister_types();
				fflush(stderr);
				exit(0);
			},
			::testing::ExitedWithCode(0), "^$");
}

TEST(StringName, SetupTwiceIsReported) {
	ErrorCapture capture;
	StringName::setup();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"configured\" is true.");
	EXPECT_EQ(capture.last().function, "setup");
	EXPECT_TRUE(StringName::is_configured());
}

TEST(StringName, TextCompareOrdersByCodePoints) {
	std::vector<StringName> names = { StringName("b"), StringName("B"), StringName("a"), StringName("ab"), StringName(), StringName("\xe9") };
	std::sort(names.begin(), names.end(), StringName::TextCompare());
	std::vector<String> texts;
	for (const StringName &n : names) {
		texts.push_back(n);
	}
	EXPECT_EQ(texts, (std::vector<String>{ String(), "B", "a", "ab", "b", "\xe9" }));
	StringName::TextCompare less;
	EXPECT_FALSE(less(StringName("a"), StringName("a")));
	EXPECT_FALSE(less(StringName(), StringName()));
}

TEST(StringName, TextsSharingABucketAreBothFound) {
	// Find two texts whose hashes agree in the low 16 bits.
	std::unordered_map<uint32_t, std::string> seen;
	std::string first, second;
	for (int i = 0; first.empty(); i++) {
		const std::string text = "bucket_sn_" + std::to_string(i);
		const uint32_t bucket = String::hash(text.c_str()) & 0xFFFF;
		auto it = seen.find(bucket);
		if (it != seen.end()) {
			first = it->second;
			second = text;
		} else {
			seen[bucket] = text;
		}
	}
	StringName older(first.c_str());
	StringName newer(second.c_str());
	ASSERT_NE(older, newer);
	EXPECT_EQ(newer._get_data()->next, older._get_data()); // The newer record heads the chain.
	EXPECT_EQ(older._get_data()->prev, newer._get_data());
	EXPECT_EQ(StringName(first.c_str()), older);
	EXPECT_EQ(StringName(String(second.c_str())), newer);

	// Unlinking either end of the chain keeps the other reachable.
	const StringName::_Data *older_record = older._get_data();
	newer.unref();
	EXPECT_EQ(older_record->prev, nullptr);
	EXPECT_EQ(StringName(first.c_str())._get_data(), older_record);
	StringName newer_again(second.c_str());
	older = StringName();
	EXPECT_EQ(newer_again._get_data()->next, nullptr);
	EXPECT_EQ(StringName(second.c_str()), newer_again);
}

TEST(StringName, ConcurrentInterningAndReleaseStayConsistent) {
	const int thread_count = 4;
	std::vector<std::thread> threads;
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([t]() {
			for (int round = 0; round < 3000; round++) {
				const std::string text = "mt_sn_" + std::to_string((round + t) % 37);
				StringName a(text.c_str());
				StringName b(String(text.c_str()));
				if (a != b || a != text.c_str()) {
					ADD_FAILURE() << text;
					return;
				}
			}
		});
	}
	StringName kept("mt_sn_5");
	for (std::thread &th : threads) {
		th.join();
	}
	EXPECT_EQ(kept._get_data()->refcount.get(), 1u);
	EXPECT_EQ(StringName("mt_sn_5"), kept);
}

TEST(StringNameDeathTest, IndexingTheNullNameIsFatal) {
	EXPECT_DEATH(StringName()[0], "FATAL: Index p_index = 0 is out of bounds \\(0 = 0\\)\\.");
	EXPECT_DEATH(StringName()[3], "FATAL: Index p_index = 3 is out of bounds \\(0 = 0\\)\\.");
}

// Teardown ends the table for the whole process, so it runs in a child process.
TEST(StringNameDeathTest, TeardownReportsOrphansWhenVerbose) {
	EXPECT_EXIT(
			{
				// The value-type tables hold names of their own until they are unregistered.
				Variant::unregister_types();
				TestOS os;
				os.set_stdout_verbose(true);
				CaptureLogger *log = os.capture();
				StringName a("orphan_sn_test");
				StringName a2(a);
				StringName a3("orphan_sn_test", true);
				StringName s("static_only_sn_test", true);
				StringName s2("static_only_sn_test", true);
				StringName::teardown();
				fprintf(stderr, "[%s]", log->out.c_str());

				// From now on names stay null and report.
				ErrorCapture capture;
				StringName late("late_sn_test");
				StringName copy(a);
				fprintf(stderr, "{%d %d %s}", (int)capture.count(), late.is_empty() && copy.is_empty() ? 1 : 0, capture.count() ? capture.last().error.c_str() : "");
				fflush(stderr);
				_exit(0);
			},
			::testing::ExitedWithCode(0),
			"\\[Orphan StringName: orphan_sn_test \\(static: 1, total: 3\\)\n"
			"StringName: 1 unclaimed string names at exit\\.\n\\]"
			"\\{2 1 Condition \"!configured\" is true\\.\\}");
}

TEST(StringNameDeathTest, TeardownIsSilentWhenNotVerbose) {
	EXPECT_EXIT(
			{
				TestOS os;
				CaptureLogger *log = os.capture();
				StringName a("quiet_orphan_sn_test");
				StringName::teardown();
				fprintf(stderr, "[%s]", log->out.c_str());
				fflush(stderr);
				_exit(0);
			},
			::testing::ExitedWithCode(0),
			"\\[\\]");
}

} // namespace
