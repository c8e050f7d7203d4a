#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct CmpCase {
	const char32_t *a;
	const char32_t *b;
	int expected;
};

std::string trace(const CmpCase &p_case) {
	return std::string("'") + String(p_case.a).utf8().get_data() + "' vs '" + String(p_case.b).utf8().get_data() + "'";
}

// Runs a table in both directions: swapping the operands must negate the result.
template <typename F>
void check_table(const std::vector<CmpCase> &p_cases, F p_cmp) {
	for (const CmpCase &c : p_cases) {
		SCOPED_TRACE(trace(c));
		EXPECT_EQ(p_cmp(String(c.a), String(c.b)), c.expected);
		EXPECT_EQ(p_cmp(String(c.b), String(c.a)), -c.expected);
	}
}

} // namespace

TEST(StringCompare, PlainAndCaseInsensitive) {
	check_table({
						{ U"", U"", 0 },
						{ U"", U"a", -1 },
						{ U"abc", U"abc", 0 },
						{ U"abc", U"abd", -1 },
						{ U"ab", U"abc", -1 },
						{ U"B", U"a", -1 },
						{ U"\u00e9", U"f", 1 },
				},
			[](const String &a, const String &b) { return a.casecmp_to(b); });
	check_table({
						{ U"", U"", 0 },
						{ U"abc", U"ABC", 0 },
						{ U"B", U"a", 1 },
						{ U"abc", U"ABD", -1 },
						{ U"\u00e9t\u00e9", U"\u00c9T\u00c9", 0 },
						{ U"\u0444", U"\u0424", 0 }, // Cyrillic ef
						{ U"a", U"", 1 },
				},
			[](const String &a, const String &b) { return a.nocasecmp_to(b); });
}

TEST(StringCompare, NaturalOrder) {
	check_table({
						{ U"file9", U"file10", -1 },
						{ U"file010", U"file10", 0 },
						{ U"file0", U"file00", 0 },
						{ U".hidden", U"visible", -1 },
						{ U"..a", U".a", -1 },
						{ U"a1b", U"a1c", -1 },
						{ U"1", U"a", -1 },
						{ U"x", U"x2", -1 },
						{ U"12", U"13", -1 },
						{ U"", U"", 0 },
						{ U"", U"a", -1 },
						{ U".", U".", 0 },
						{ U"..", U"..", 0 },
						{ U".", U"..", -1 },
				},
			[](const String &a, const String &b) { return a.naturalnocasecmp_to(b); });
	// Only the case-insensitive form folds letters.
	EXPECT_EQ(String("File2").naturalnocasecmp_to("file10"), -1);
	EXPECT_EQ(String("B").naturalnocasecmp_to("a"), 1);
	EXPECT_EQ(String("B").naturalcasecmp_to("a"), -1);
	EXPECT_EQ(String("abc").naturalcasecmp_to("ABC"), 1);
	EXPECT_EQ(String("abc").naturalnocasecmp_to("ABC"), 0);
}

TEST(StringCompare, FileNameOrder) {
	check_table({
						{ U"_a", U"a", -1 },
						{ U"_a", U".a", 1 },
						{ U"__a", U"_b", -1 },
						{ U"_1", U"_2", -1 },
						{ U"_", U"", 1 },
						{ U"a_", U"a_", 0 },
						{ U"img2", U"img10", -1 },
				},
			[](const String &a, const String &b) { return a.filenocasecmp_to(b); });
	EXPECT_EQ(String("_B").filecasecmp_to("_a"), -1);
	EXPECT_EQ(String("_B").filenocasecmp_to("_a"), 1);

	// A sort by this order puts "_" names first, after dot names.
	std::vector<String> names = { "b", "_c", "a10", ".d", "a2" };
	std::sort(names.begin(), names.end(), [](const String &a, const String &b) { return a.filenocasecmp_to(b) < 0; });
	const std::vector<String> expected = { ".d", "_c", "a2", "a10", "b" };
	EXPECT_EQ(names, expected);
}

TEST(StringCompare, Wildcards) {
	struct Case {
		const char *text;
		const char *pattern;
		bool match;
		bool matchn;
	};
	const Case cases[] = {
		{ "a.txt", "*.txt", true, true },
		{ "abc", "a?c", true, true },
		{ "a.c", "a?c", false, false },
		{ "abc", "", false, false },
		{ "", "*", false, false },
		{ "abc", "A*", false, true },
		{ "abc", "*", true, true },
		{ "abc", "***", true, true },
		{ "abc", "a*b*c*", true, true },
		{ "abc", "ab", false, false },
		{ "ab", "abc", false, false },
		{ "abc", "*d", false, false },
		{ "x.tar.gz", "*.gz", true, true },
		{ "x.tar.gz", "*.tar", false, false },
		{ "mississippi", "m*iss*ppi", true, true },
		{ "mississippi", "m*iss*pi?", false, false },
		{ "ABC", "a?c", false, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
		EXPECT_EQ(String(c.text).match(c.pattern), c.match);
		EXPECT_EQ(String(c.text).matchn(c.pattern), c.matchn);
	}
	// Many stars against a long text that does not match finish quickly.
	const String long_text = String("a").repeat(5000);
	EXPECT_FALSE(long_text.match("*a*a*a*a*a*a*a*a*a*a*b"));
	EXPECT_TRUE(long_text.match("*a*a*a*a*a*a*a*a*a*a"));
}

namespace {

// The matching rules written out literally: "*" tries the rest first, then eats one character.
bool reference_match(const char *p_pattern, const char *p_text) {
	switch (*p_pattern) {
		case '\0':
			return *p_text == '\0';
		case '*':
			return reference_match(p_pattern + 1, p_text) || (*p_text && reference_match(p_pattern, p_text + 1));
		case '?':
			return *p_text && *p_text != '.' && reference_match(p_pattern + 1, p_text + 1);
		default:
			return *p_text == *p_pattern && reference_match(p_pattern + 1, p_text + 1);
	}
}

// Every string of up to p_max characters over the alphabet.
std::vector<std::string> all_strings(const std::string &p_alphabet, int p_max) {
	std::vector<std::string> out = { "" };
	size_t begin = 0;
	for (int len = 1; len <= p_max; len++) {
		const size_t end = out.size();
		for (size_t i = begin; i < end; i++) {
			for (char c : p_alphabet) {
				out.push_back(out[i] + c);
			}
		}
		begin = end;
	}
	return out;
}

} // namespace

TEST(StringCompare, WildcardsAgreeWithTheRulesExhaustively) {
	const std::vector<std::string> patterns = all_strings("a.*?", 4);
	const std::vector<std::string> texts = all_strings("ab.", 4);
	int mismatches = 0;
	for (const std::string &pattern : patterns) {
		const String p(pattern.c_str());
		for (const std::string &text : texts) {
			const bool expected = !pattern.empty() && !text.empty() && reference_match(pattern.c_str(), text.c_str());
			if (String(text.c_str()).match(p) != expected && mismatches++ < 5) {
				ADD_FAILURE() << "'" << text << "' ~ '" << pattern << "' should give " << expected;
			}
		}
	}
	EXPECT_EQ(mismatches, 0);
}

TEST(StringCompare, FindForms) {
	const String s = "hello world, hello";
	EXPECT_EQ(s.find("hello"), 0);
	EXPECT_EQ(s.find("hello", 1), 13);
	EXPECT_EQ(s.find(String("hello"), 14), -1);
	EXPECT_EQ(s.find("o"), 4);
	EXPECT_EQ(s.find(String("o"), 5), 7);
	EXPECT_EQ(s.find("xyz"), -1);
	EXPECT_EQ(s.find(""), -1);
	EXPECT_EQ(String().find("a"), -1);
	EXPECT_EQ(s.find("hello", -1), -1); // Unlike find_char, a negative start finds nothing.
	EXPECT_EQ(s.find("hello", 100), -1);
	EXPECT_EQ(s.find((const char *)nullptr), -1);

	// A negative start counts from the end, so only the last characters are examined.
	EXPECT_EQ(s.find_char(U'o', -1), 17);
	EXPECT_EQ(s.find("o", -1), -1);
	EXPECT_EQ(s.find_char(U'l', -2), 16);
	EXPECT_EQ(s.find_char(U'l', -1), -1);
	EXPECT_EQ(s.find_char(U'h', -5), 13);
	EXPECT_EQ(s.find_char(U'h', -100), -1);
	EXPECT_EQ(s.find_char(U'h', s.length()), -1);
	EXPECT_EQ(String("abc").find_char(U'c', -1), 2);

	// C-string bytes above 127 are signed and match no character.
	const String latin(U"caf\u00e9");
	EXPECT_EQ(latin.find("\xE9"), -1);
	EXPECT_EQ(latin.find("f\xE9"), -1);
	EXPECT_EQ(latin.find(String::chr(0xE9)), 3);

	EXPECT_EQ(s.findn("WORLD"), 6);
	EXPECT_EQ(s.findn(String("O")), 4);
	EXPECT_EQ(String(U"\u00c9COLE").findn(U"\u00e9cole"), 0);
	EXPECT_EQ(s.findn("x", -1), -1);
}

// Long texts are scanned in blocks: matches and near-matches at every offset around
// the block edges, and first characters that repeat, must give the standard answer.
TEST(StringCompare, FindAgreesWithStandardSearchAtEveryOffset) {
	const std::u32string needles[] = { U"ab", U"aab", U"abcab", U"\U0001F600x" };
	for (const std::u32string &needle : needles) {
		for (int len = 0; len < 70; len++) {
			for (int at = 0; at + (int)needle.size() <= len; at += 3) {
				// Filler full of the needle's first character, but never the needle.
				std::u32string text(len, needle[0]);
				text.replace(at, needle.size(), needle);
				const String s(text.c_str(), (int)text.size());
				const String n(needle.c_str(), (int)needle.size());
				for (int from : { 0, 1, at, at + 1, 17 }) {
					if (from > len) {
						continue;
					}
					const size_t expected = text.find(needle, from);
					SCOPED_TRACE(::testing::Message() << "len " << len << " at " << at << " from " << from);
					ASSERT_EQ(s.find(n, from), expected == std::u32string::npos ? -1 : (int)expected);
				}
			}
		}
	}
}

TEST(StringCompare, ReverseFind) {
	struct Case {
		const char *text;
		const char *needle;
		int from;
		int expected;
	};
	const Case cases[] = {
		{ "aXa", "a", 5, 2 },
		{ "aXa", "a", 1, 0 },
		{ "aXa", "a", -1, 2 },
		{ "aXa", "a", -3, 2 }, // Any negative start begins at the last candidate.
		{ "abcabc", "bc", -1, 4 },
		{ "abcabc", "bc", 3, 1 },
		{ "abcabc", "bc", 4, 4 },
		{ "abc", "abcd", -1, -1 },
		{ "abc", "", -1, -1 },
		{ "", "a", -1, -1 },
		{ "abc", "abc", 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " from " + std::to_string(c.from));
		EXPECT_EQ(String(c.text).rfind(c.needle, c.from), c.expected);
		EXPECT_EQ(String(c.text).rfind(String(c.needle), c.from), c.expected);
	}
	EXPECT_EQ(String("aBcAbC").rfindn("abc"), 3);
	EXPECT_EQ(String("aBcAbC").rfindn(String("ABC"), 2), 0);

	const String s = "abcabc";
	EXPECT_EQ(s.rfind_char(U'a'), 3);
	EXPECT_EQ(s.rfind_char(U'a', 2), 0);
	EXPECT_EQ(s.rfind_char(U'c', -2), 2);
	EXPECT_EQ(s.rfind_char(U'a', -7), -1);
	EXPECT_EQ(s.rfind_char(U'a', 6), -1);
	EXPECT_EQ(String().rfind_char(U'a'), -1);
}

TEST(StringCompare, FindAnyOfKeys) {
	const String s = "one, two; three";
	const Vector<String> keys = { ";", ", " };
	int key = -1;
	EXPECT_EQ(s.find_any_of_keys(keys, 0, &key), 3);
	EXPECT_EQ(key, 1);
	EXPECT_EQ(s.find_any_of_keys(keys, 4, &key), 8);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(s.find_any_of_keys(keys, 9, &key), -1);
	EXPECT_EQ(s.find_any_of_keys(keys, -1), -1);
	EXPECT_EQ(s.find_any_of_keys(Vector<String>()), -1);
	EXPECT_EQ(String().find_any_of_keys(keys), -1);
	// Keys are tried in list order at each position; an empty key matches at once.
	EXPECT_EQ(String("abc").find_any_of_keys({ "bc", "b" }, 0, &key), 1);
	EXPECT_EQ(key, 0);
	EXPECT_EQ(String("abc").find_any_of_keys({ "z", "" }, 1, &key), 1);
	EXPECT_EQ(key, 1);
	// A key that would run past the end does not match.
	EXPECT_EQ(String("abc").find_any_of_keys({ "cd" }), -1);
}

TEST(StringCompare, ContainsAndCount) {
	const String s = "Hello";
	EXPECT_TRUE(s.contains("ell"));
	EXPECT_FALSE(s.contains("ELL"));
	EXPECT_TRUE(s.containsn("ELL"));
	EXPECT_FALSE(s.contains(""));
	EXPECT_FALSE(s.containsn(""));

	struct Case {
		const char *text;
		const char *needle;
		int from;
		int to;
		int expected;
	};
	const Case cases[] = {
		{ "aaaa", "aa", 0, 0, 2 },
		{ "aaaa", "aa", 1, 3, 1 },
		{ "aaaa", "aa", 1, 0, 1 }, // End 0: to the end.
		{ "aaaa", "a", 0, 0, 4 },
		{ "aaaa", "", 0, 0, 0 },
		{ "aa", "aaa", 0, 0, 0 },
		{ "aaaa", "aa", -1, 0, 0 },
		{ "aaaa", "aa", 0, -1, 0 },
		{ "aaaa", "aa", 3, 2, 0 },
		{ "aaaa", "aa", 4, 0, 0 },
		{ "abcabc", "bc", 0, 5, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.needle + " [" + std::to_string(c.from) + "," + std::to_string(c.to) + ")");
		EXPECT_EQ(String(c.text).count(c.needle, c.from, c.to), c.expected);
		EXPECT_EQ(String(c.text).count(String(c.needle), c.from, c.to), c.expected);
	}
	EXPECT_EQ(String("aAaA").countn("aa"), 2);
	EXPECT_EQ(String("aAaA").count("aa"), 0);
	EXPECT_EQ(String("aAaA").countn(String("A"), 1, 3), 2);
}

TEST(StringCompare, PrefixesAndSuffixes) {
	const String s = "prefix.suffix";
	EXPECT_TRUE(s.begins_with("pre"));
	EXPECT_TRUE(s.begins_with(String("prefix.suffix")));
	EXPECT_FALSE(s.begins_with("prefix.suffix!"));
	EXPECT_FALSE(s.begins_with(String("suf")));
	EXPECT_TRUE(s.begins_with(""));
	EXPECT_TRUE(s.begins_with(String()));
	EXPECT_FALSE(s.begins_with((const char *)nullptr));
	EXPECT_TRUE(String().begins_with(""));
	EXPECT_TRUE(String().ends_with(""));
	EXPECT_FALSE(String().begins_with("a"));

	EXPECT_TRUE(s.ends_with("suffix"));
	EXPECT_TRUE(s.ends_with(String(".suffix")));
	EXPECT_FALSE(s.ends_with("!prefix.suffix"));
	EXPECT_FALSE(s.ends_with(String("pre")));
	EXPECT_TRUE(s.ends_with(""));
	EXPECT_FALSE(s.ends_with((const char *)nullptr));

	const String latin(U"\u00e9t\u00e9");
	EXPECT_FALSE(latin.begins_with("\xE9"));
	EXPECT_FALSE(latin.ends_with("\xE9"));
	EXPECT_TRUE(latin.begins_with(String("\xE9")));

	EXPECT_TRUE(String("*bold*").is_wrapped_in("*"));
	EXPECT_FALSE(String("*bold").is_wrapped_in("*"));
	EXPECT_TRUE(String("x").is_wrapped_in(""));
}

TEST(StringCompare, SubsequenceAndSimilarity) {
	EXPECT_TRUE(String("ace").is_subsequence_of("abcde"));
	EXPECT_FALSE(String("aec").is_subsequence_of("abcde"));
	EXPECT_TRUE(String().is_subsequence_of(String()));
	EXPECT_TRUE(String().is_subsequence_of("x"));
	EXPECT_FALSE(String("abc").is_subsequence_of("ab"));
	EXPECT_FALSE(String("ACE").is_subsequence_of("abcde"));
	EXPECT_TRUE(String("ACE").is_subsequence_ofn("abcde"));

	struct Case {
		const char *a;
		const char *b;
		float expected;
	};
	const Case cases[] = {
		{ "ab", "ab", 1.0f },
		{ "ab", "ba", 0.0f },
		{ "a", "a", 1.0f },
		{ "a", "b", 0.0f },
		{ "", "", 1.0f },
		{ "abc", "a", 0.0f },
		{ "night", "nacht", 0.25f }, // Bigram ht in common: 2 * 1 / (4 + 4).
		// Each of the three aa bigrams finds the one of the other text: 2 * 3 / (3 + 1).
		{ "aaaa", "aa", 1.5f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " ~ " + c.b);
		EXPECT_FLOAT_EQ(String(c.a).similarity(c.b), c.expected);
	}

	const Vector<String> b = String("abcd").bigrams();
	ASSERT_EQ(b.size(), 3);
	EXPECT_EQ(b[0], "ab");
	EXPECT_EQ(b[1], "bc");
	EXPECT_EQ(b[2], "cd");
	EXPECT_TRUE(String("a").bigrams().is_empty());
	EXPECT_TRUE(String().bigrams().is_empty());
}
