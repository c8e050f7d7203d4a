#include "core/object/class_db.h"
#include "core/string/regex.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

std::vector<std::string> S(const Vector<String> &p_v) {
	std::vector<std::string> out;
	for (const String &s : p_v) {
		out.push_back(S(s));
	}
	return out;
}

Ref<RegEx> make(const String &p_pattern) {
	Ref<RegEx> re;
	re.instantiate();
	EXPECT_EQ(re->compile(p_pattern), OK) << S(p_pattern);
	return re;
}

} // namespace

TEST(RegExTest, CompileErrorsAndState) {
	Ref<RegEx> re;
	re.instantiate();
	EXPECT_FALSE(re->is_valid());

	ErrorCapture ec;
	EXPECT_EQ(re->compile("a(b"), FAILED);
	ASSERT_EQ(ec.count(), 1u);
	// Offset, then the library's own message.
	EXPECT_EQ(ec.last().error, "3: missing closing parenthesis");
	EXPECT_FALSE(re->is_valid());
	EXPECT_EQ(re->get_pattern(), "a(b");

	ec.clear();
	EXPECT_EQ(re->compile("[z-a]", false), FAILED);
	EXPECT_TRUE(ec.empty());

	// A failed compile drops the old pattern too.
	ASSERT_EQ(re->compile("x"), OK);
	EXPECT_EQ(re->compile("*", false), FAILED);
	EXPECT_FALSE(re->is_valid());

	ASSERT_EQ(re->compile("x"), OK);
	re->clear();
	EXPECT_FALSE(re->is_valid());
	EXPECT_EQ(re->get_pattern(), "x");

	Ref<RegEx> made = RegEx::create_from_string("(", false);
	ASSERT_TRUE(made.is_valid());
	EXPECT_FALSE(made->is_valid());
	EXPECT_EQ(made->get_pattern(), "(");
	EXPECT_TRUE(ec.empty());
}

TEST(RegExTest, UnusableWithoutPattern) {
	Ref<RegEx> re;
	re.instantiate();
	ErrorCapture ec;
	EXPECT_TRUE(re->search("abc").is_null());
	EXPECT_EQ(ec.last().error, "Condition \"!is_valid()\" is true. Returning: nullptr");
	EXPECT_EQ(re->sub("abc", "x"), "");
	EXPECT_EQ(ec.last().error, "Condition \"!is_valid()\" is true. Returning: String()");
	EXPECT_EQ(re->get_group_count(), 0);
	EXPECT_EQ(ec.last().error, "Condition \"!is_valid()\" is true. Returning: 0");
	EXPECT_TRUE(re->get_names().is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"!is_valid()\" is true. Returning: result");
	EXPECT_TRUE(re->search_all("abc").is_empty());
	EXPECT_EQ(ec.count(), 5u);
}

TEST(RegExTest, SearchGroupsAndNames) {
	Ref<RegEx> re = make("(?<year>\\d{4})-(\\d\\d)(-(?<day>\\d\\d))?");
	EXPECT_EQ(re->get_group_count(), 4);
	EXPECT_EQ(S(re->get_names()), (std::vector<std::string>{ "day", "year" }));

	Ref<RegExMatch> m = re->search("on 2024-05 or so");
	ASSERT_TRUE(m.is_valid());
	EXPECT_EQ(m->get_subject(), "on 2024-05 or so");
	EXPECT_EQ(m->get_group_count(), 4);
	EXPECT_EQ(m->get_string(), "2024-05");
	EXPECT_EQ(m->get_start(), 3);
	EXPECT_EQ(m->get_end(), 10);
	EXPECT_EQ(S(m->get_strings()), (std::vector<std::string>{ "2024-05", "2024", "05", "", "" }));

	struct Lookup {
		Variant group;
		const char *text;
		int start;
		int end;
	};
	const Lookup lookups[] = {
		{ 0, "2024-05", 3, 10 },
		{ 1, "2024", 3, 7 },
		{ 2.0, "05", 8, 10 },
		{ "year", "2024", 3, 7 },
		{ StringName("year"), "2024", 3, 7 },
		{ 3, "", -1, -1 }, // unset group
		{ "day", "", -1, -1 }, // named but did not take part
		{ 5, "", -1, -1 }, // group count + 1
		{ -1, "", -1, -1 },
		{ "nope", "", -1, -1 },
		{ Variant(), "", -1, -1 },
	};
	for (const Lookup &l : lookups) {
		EXPECT_EQ(S(m->get_string(l.group)), l.text) << S(l.group.operator String());
		EXPECT_EQ(m->get_start(l.group), l.start) << S(l.group.operator String());
		EXPECT_EQ(m->get_end(l.group), l.end) << S(l.group.operator String());
	}
	const Dictionary names = m->get_names();
	EXPECT_EQ(names.size(), 1);
	EXPECT_EQ((int)names["year"], 1);

	Ref<RegExMatch> full = re->search("2024-05-17");
	ASSERT_TRUE(full.is_valid());
	EXPECT_EQ(full->get_string("day"), "17");
	EXPECT_EQ(full->get_names().size(), 2);
}

TEST(RegExTest, DuplicateNamesKeepTheGroupThatMatched) {
	Ref<RegEx> re = make("(?<n>a)|(?<n>b)");
	EXPECT_EQ(S(re->get_names()), (std::vector<std::string>{ "n" }));
	Ref<RegExMatch> m = re->search("b");
	ASSERT_TRUE(m.is_valid());
	EXPECT_EQ((int)m->get_names()["n"], 2);
	EXPECT_EQ(m->get_string("n"), "b");
}

TEST(RegExTest, OffsetsAndEnd) {
	Ref<RegEx> re = make("b+");
	ErrorCapture ec;
	EXPECT_TRUE(re->search("abc", 5).is_null());
	EXPECT_TRUE(ec.empty());

	EXPECT_TRUE(re->search("abc", -1).is_null());
	EXPECT_EQ(ec.last().error, "Condition \"p_offset < 0\" is true. Returning: nullptr");
	EXPECT_EQ(ec.last().message, "RegEx search offset must be >= 0");
	EXPECT_TRUE(re->search_all("abc", -2).is_empty());
	EXPECT_EQ(ec.last().error, "Condition \"p_offset < 0\" is true. Returning: Array()");
	EXPECT_EQ(re->sub("abc", "x", false, -1), "");
	EXPECT_EQ(ec.last().error, "Condition \"p_offset < 0\" is true. Returning: String()");
	EXPECT_EQ(ec.last().message, "RegEx sub offset must be >= 0");
	ec.clear();

	// The end hides the rest of the subject from the match...
	Ref<RegEx> tail = make("c.*$");
	EXPECT_TRUE(tail->search("abcdef", 0, 2).is_null());
	Ref<RegExMatch> m = tail->search("abcdef", 0, 4);
	ASSERT_TRUE(m.is_valid());
	EXPECT_EQ(m->get_string(), "cd");
	EXPECT_EQ(m->get_subject(), "abcdef");
	// ...and sub keeps it unchanged.
	Ref<RegEx> any = make(".");
	EXPECT_EQ(any->sub("abcdef", "X", true, 0, 2), "XXcdef");
	EXPECT_EQ(any->sub("abcdef", "X", true, 3), "abcXXX");
	EXPECT_EQ(any->sub("abcdef", "X", false, 3, 5), "abcXef");
	EXPECT_TRUE(ec.empty());
}

TEST(RegExTest, SubOffsetBeyondTheTextIsALibraryError) {
	Ref<RegEx> re = make("a");
	ErrorCapture ec;
	EXPECT_EQ(re->sub("abc", "x", false, 9), "");
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error.rfind("PCRE2 Error: ", 0), 0u);
	EXPECT_TRUE(re->search("abc", 9).is_null());
	EXPECT_EQ(ec.count(), 1u);
}

TEST(RegExTest, SearchAllAndEmptyMatches) {
	Ref<RegEx> digits = make("\\d+");
	TypedArray<RegExMatch> all = digits->search_all("a1 b22 c333");
	ASSERT_EQ(all.size(), 3);
	const char *expected[] = { "1", "22", "333" };
	for (int i = 0; i < 3; i++) {
		Ref<RegExMatch> m = all[i];
		EXPECT_EQ(m->get_string(), expected[i]);
	}

	Ref<RegEx> empty = make("");
	Ref<RegExMatch> m = empty->search("abc", 2);
	ASSERT_TRUE(m.is_valid());
	EXPECT_EQ(m->get_start(), 2);
	EXPECT_EQ(m->get_end(), 2);
	EXPECT_EQ(empty->search_all("abcd").size(), 5);
	EXPECT_EQ(empty->search_all("").size(), 1);
}

TEST(RegExTest, Substitution) {
	struct Case {
		const char *pattern;
		const char *subject;
		const char *replacement;
		bool all;
		const char *expected;
	};
	const Case cases[] = {
		{ "o", "foo boo", "0", false, "f0o boo" },
		{ "o", "foo boo", "0", true, "f00 b00" },
		{ "(\\w+)@(\\w+)", "me@host", "$2 at $1", false, "host at me" },
		{ "(a)|(b)", "b", "[$1]", false, "[]" }, // unset group expands to nothing
		{ "x", "no match here", "y", true, "no match here" },
		{ "a", "aaaa", "longer replacement text", true, "longer replacement textlonger replacement textlonger replacement textlonger replacement text" },
		{ "", "ab", "-", true, "-a-b-" },
	};
	for (const Case &c : cases) {
		Ref<RegEx> re = make(c.pattern);
		ErrorCapture ec;
		EXPECT_EQ(S(re->sub(c.subject, c.replacement, c.all)), c.expected) << c.pattern << " on " << c.subject;
		EXPECT_TRUE(ec.empty()) << c.pattern;
	}
}

TEST(RegExTest, ReplacementNamingAMissingGroup) {
	Ref<RegEx> re = make("(b)");
	ErrorCapture ec;
	EXPECT_EQ(re->sub("abc", "<$2$1>", true), "a<b>c");
	ASSERT_EQ(ec.count(), 1u);
	EXPECT_EQ(ec.last().error.rfind("PCRE2 Error: ", 0), 0u);
	EXPECT_NE(ec.last().error, "PCRE2 Error: ");
}

TEST(RegExTest, WideCharactersAreSingleUnits) {
	Ref<RegEx> re = make(String::utf8("é+"));
	const String subject = String::utf8("caféé😀é");
	Ref<RegExMatch> m = re->search(subject);
	ASSERT_TRUE(m.is_valid());
	EXPECT_EQ(m->get_start(), 3);
	EXPECT_EQ(m->get_end(), 5);
	EXPECT_EQ(S(re->sub(subject, "e", true)), "cafe😀e");
	Ref<RegEx> dot = make("^.(.)");
	Ref<RegExMatch> d = dot->search(String::utf8("😀😁"));
	ASSERT_TRUE(d.is_valid());
	EXPECT_EQ(S(d->get_string(1)), "😁");
}

TEST(RegExTest, InlineOptionsOnly) {
	Ref<RegEx> re = make("abc");
	EXPECT_TRUE(re->search("ABC").is_null());
	Ref<RegEx> ci = make("(?i)abc");
	EXPECT_TRUE(ci->search("ABC").is_valid());
	Ref<RegEx> ml = make("^b");
	EXPECT_TRUE(ml->search("a\nb").is_null());
	Ref<RegEx> ml2 = make("(?m)^b");
	EXPECT_TRUE(ml2->search("a\nb").is_valid());
}

TEST(RegExTest, ConstructorCompiles) {
	Ref<RegEx> re = memnew(RegEx("a(b)"));
	EXPECT_TRUE(re->is_valid());
	EXPECT_EQ(re->get_group_count(), 1);
}

TEST(RegExTest, RegisteredInterface) {
	ClassDB::register_class<RegExMatch>();
	ClassDB::register_class<RegEx>();
	EXPECT_TRUE(ClassDB::can_instantiate("RegEx"));
	for (const char *m : { "create_from_string", "clear", "compile", "search", "search_all", "sub", "is_valid", "get_pattern", "get_group_count", "get_names" }) {
		EXPECT_TRUE(ClassDB::has_method("RegEx", m)) << m;
	}
	EXPECT_EQ(ClassDB::get_method_argument_count("RegEx", "sub"), 5);
	for (const char *p : { "subject", "names", "strings" }) {
		EXPECT_TRUE(ClassDB::has_property("RegExMatch", p)) << p;
		EXPECT_EQ(ClassDB::get_property_setter("RegExMatch", p), StringName());
	}

	// Registering again is harmless; instances made before registration count too.
	// Called by name, with the bound defaults filling the rest.
	Ref<RegEx> re = make("(?<w>\\w)\\w*");
	Callable::CallError ce;
	const Variant subject = "ab cd";
	const Variant *args[] = { &subject };
	const Variant all = re->callp("search_all", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(((Array)all).size(), 2);
	Ref<RegExMatch> first = ((Array)all)[0];
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get("subject"), subject);
	EXPECT_EQ(first->call("get_string", "w"), Variant("a"));
	EXPECT_EQ(first->call("get_start"), Variant(0));
}
