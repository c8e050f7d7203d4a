#include "core/string/char_utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char32_t LAST_CODE_POINT = 0x10FFFF;

template <size_t N>
void expect_sorted_disjoint(const CharRange (&p_ranges)[N], const char *p_name) {
	SCOPED_TRACE(p_name);
	for (size_t i = 0; i < N; i++) {
		EXPECT_LE(p_ranges[i].start, p_ranges[i].end) << "range " << i;
		EXPECT_LE(p_ranges[i].end, LAST_CODE_POINT) << "range " << i;
		if (i > 0) {
			// Adjacent ranges would have been merged by the generator; a gap of at least one is expected.
			EXPECT_GT(p_ranges[i].start, p_ranges[i - 1].end + 1) << "range " << i;
		}
	}
}

template <size_t N>
void expect_sorted_unique(const CaseMapPair (&p_pairs)[N], const char *p_name) {
	SCOPED_TRACE(p_name);
	for (size_t i = 1; i < N; i++) {
		EXPECT_LT(p_pairs[i - 1].from, p_pairs[i].from) << "pair " << i;
	}
}

// Checks the bisection against a membership map built straight from the table, over every code point.
template <size_t N>
void expect_lookup_matches_table(const CharRange (&p_ranges)[N], bool (*p_test)(char32_t), const char *p_name) {
	SCOPED_TRACE(p_name);
	std::vector<bool> member(LAST_CODE_POINT + 1, false);
	for (const CharRange &r : p_ranges) {
		for (char32_t c = r.start; c <= r.end; c++) {
			member[c] = true;
		}
	}
	int mismatches = 0;
	for (char32_t c = 0; c <= LAST_CODE_POINT && mismatches < 5; c++) {
		if (p_test(c) != member[c]) {
			ADD_FAILURE() << "code point 0x" << std::hex << uint32_t(c);
			mismatches++;
		}
	}
	// Beyond Unicode nothing is a member.
	EXPECT_FALSE(p_test(0x110000));
	EXPECT_FALSE(p_test(0xFFFFFFFF));
}

// Reads "start[..end] ; Property" lines of a derived-property file into a membership map.
bool read_derived_property(const std::string &p_path, const std::string &p_property, std::vector<bool> &r_member) {
	std::ifstream in(p_path);
	if (!in) {
		return false;
	}
	r_member.assign(LAST_CODE_POINT + 1, false);
	std::string line;
	while (std::getline(in, line)) {
		const size_t semicolon = line.find(';');
		if (line.empty() || line[0] == '#' || semicolon == std::string::npos) {
			continue;
		}
		std::string property = line.substr(semicolon + 1);
		property = property.substr(0, property.find('#'));
		property.erase(0, property.find_first_not_of(' '));
		property.erase(property.find_last_not_of(' ') + 1);
		if (property != p_property) {
			continue;
		}
		const std::string range = line.substr(0, semicolon);
		const size_t dots = range.find("..");
		const uint32_t start = std::stoul(range, nullptr, 16);
		const uint32_t end = dots == std::string::npos ? start : std::stoul(range.substr(dots + 2), nullptr, 16);
		for (uint32_t c = start; c <= end; c++) {
			r_member[c] = true;
		}
	}
	return true;
}

} // namespace

// The committed tables must match the character database that the generator reads.
TEST(CharUtilsTables, MatchTheInstalledCharacterDatabase) {
	const std::string dir = "/usr/share/unicode/";
	std::ifstream data(dir + "UnicodeData.txt");
	if (!data) {
		GTEST_SKIP() << "the unicode-data package is not installed";
	}
	std::vector<std::pair<uint32_t, uint32_t>> upper, lower;
	std::string line;
	while (std::getline(data, line)) {
		std::vector<std::string> fields;
		std::stringstream ss(line);
		std::string field;
		while (std::getline(ss, field, ';')) {
			fields.push_back(field);
		}
		fields.resize(15);
		const uint32_t cp = std::stoul(fields[0], nullptr, 16);
		if (!fields[12].empty()) {
			upper.emplace_back(cp, std::stoul(fields[12], nullptr, 16));
		}
		if (!fields[13].empty()) {
			lower.emplace_back(cp, std::stoul(fields[13], nullptr, 16));
		}
	}
	ASSERT_EQ(upper.size(), std::size(caps_table));
	ASSERT_EQ(lower.size(), std::size(reverse_caps_table));
	for (size_t i = 0; i < upper.size(); i++) {
		EXPECT_EQ(upper[i].first, uint32_t(caps_table[i].from));
		EXPECT_EQ(upper[i].second, uint32_t(caps_table[i].to));
	}
	for (size_t i = 0; i < lower.size(); i++) {
		EXPECT_EQ(lower[i].first, uint32_t(reverse_caps_table[i].from));
		EXPECT_EQ(lower[i].second, uint32_t(reverse_caps_table[i].to));
	}

	struct Property {
		const char *name;
		bool (*test)(char32_t);
	};
	const Property properties[] = {
		{ "Uppercase", is_unicode_upper_case },
		{ "Lowercase", is_unicode_lower_case },
		{ "Alphabetic", is_unicode_letter },
		{ "XID_Start", is_unicode_identifier_start },
		{ "XID_Continue", is_unicode_identifier_continue },
	};
	for (const Property &p : properties) {
		SCOPED_TRACE(p.name);
		std::vector<bool> member;
		ASSERT_TRUE(read_derived_property(dir + "DerivedCoreProperties.txt", p.name, member));
		if (std::string(p.name) == "XID_Start") {
			member['_'] = true; // Identifiers may start with an underscore.
		}
		int mismatches = 0;
		for (char32_t c = 0; c <= LAST_CODE_POINT && mismatches < 5; c++) {
			if (p.test(c) != member[c]) {
				ADD_FAILURE() << "code point 0x" << std::hex << uint32_t(c);
				mismatches++;
			}
		}
	}
}

TEST(CharUtilsTables, RangesAreSortedAndDisjoint) {
	expect_sorted_disjoint(xid_start, "xid_start");
	expect_sorted_disjoint(xid_continue, "xid_continue");
	expect_sorted_disjoint(uppercase_letter, "uppercase_letter");
	expect_sorted_disjoint(lowercase_letter, "lowercase_letter");
	expect_sorted_disjoint(unicode_letter, "unicode_letter");
	expect_sorted_disjoint(punctuation, "punctuation");
	expect_sorted_unique(caps_table, "caps_table");
	expect_sorted_unique(reverse_caps_table, "reverse_caps_table");
}

TEST(CharUtilsTables, TablesBeginAndEndWithTheExpectedRanges) {
	struct Expect {
		const CharRange *ranges;
		std::vector<CharRange> head;
	};
	const Expect cases[] = {
		{ uppercase_letter, { { 0x41, 0x5A }, { 0xC0, 0xD6 } } },
		{ lowercase_letter, { { 0x61, 0x7A }, { 0xAA, 0xAA }, { 0xB5, 0xB5 }, { 0xBA, 0xBA }, { 0xDF, 0xF6 } } },
		{ xid_start, { { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A }, { 0xAA, 0xAA } } },
		{ xid_continue, { { 0x30, 0x39 }, { 0x41, 0x5A }, { 0x5F, 0x5F }, { 0x61, 0x7A } } },
	};
	for (const Expect &e : cases) {
		for (size_t i = 0; i < e.head.size(); i++) {
			EXPECT_EQ(e.ranges[i].start, e.head[i].start) << i;
			EXPECT_EQ(e.ranges[i].end, e.head[i].end) << i;
		}
	}
	const CharRange &last_upper = uppercase_letter[std::size(uppercase_letter) - 1];
	EXPECT_EQ(last_upper.start, 0x1F170u);
	EXPECT_EQ(last_upper.end, 0x1F189u);
}

TEST(CharUtilsTables, BisectionAgreesWithTablesForEveryCodePoint) {
	expect_lookup_matches_table(xid_start, is_unicode_identifier_start, "xid_start");
	expect_lookup_matches_table(xid_continue, is_unicode_identifier_continue, "xid_continue");
	expect_lookup_matches_table(uppercase_letter, is_unicode_upper_case, "uppercase_letter");
	expect_lookup_matches_table(lowercase_letter, is_unicode_lower_case, "lowercase_letter");
	expect_lookup_matches_table(unicode_letter, is_unicode_letter, "unicode_letter");
	expect_lookup_matches_table(punctuation, is_punct, "punctuation");
}

TEST(CharUtilsCase, EveryTablePairIsFoundAndOthersMapToThemselves) {
	std::vector<char32_t> upper(LAST_CODE_POINT + 1), lower(LAST_CODE_POINT + 1);
	for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
		upper[c] = lower[c] = c;
	}
	for (const CaseMapPair &p : caps_table) {
		upper[p.from] = p.to;
	}
	for (const CaseMapPair &p : reverse_caps_table) {
		lower[p.from] = p.to;
	}
	int mismatches = 0;
	for (char32_t c = 0; c <= LAST_CODE_POINT && mismatches < 5; c++) {
		if (_find_upper(c) != upper[c] || _find_lower(c) != lower[c]) {
			ADD_FAILURE() << "code point 0x" << std::hex << uint32_t(c);
			mismatches++;
		}
	}
}

TEST(CharUtilsCase, SimpleMappings) {
	struct Case {
		char32_t c, upper, lower;
	};
	const Case cases[] = {
		{ U'a', U'A', U'a' },
		{ U'Z', U'Z', U'z' },
		{ U'5', U'5', U'5' },
		{ U'_', U'_', U'_' },
		{ 0xE9, 0xC9, 0xE9 }, // é
		{ 0xC9, 0xC9, 0xE9 }, // É
		{ 0xFF, 0x178, 0xFF }, // ÿ maps out of Latin-1
		{ 0xDF, 0xDF, 0xDF }, // ß has no one-character upper case
		{ 0xB5, 0x39C, 0xB5 }, // micro sign upper-cases to Greek capital mu
		{ 0x3C2, 0x3A3, 0x3C2 }, // final sigma
		{ 0x3A3, 0x3A3, 0x3C3 }, // capital sigma lower-cases to the medial form
		{ 0x130, 0x130, 0x69 }, // capital I with dot above
		{ 0x131, 0x49, 0x131 }, // dotless i
		{ 0x1C5, 0x1C4, 0x1C6 }, // title-case digraph maps both ways
		{ 0x436, 0x416, 0x436 }, // Cyrillic zhe
		{ 0x10428, 0x10400, 0x10428 }, // Deseret, outside the basic plane
		{ 0x10400, 0x10400, 0x10428 },
		{ 0, 0, 0 },
		{ 0x10FFFF, 0x10FFFF, 0x10FFFF },
		{ 0x110000, 0x110000, 0x110000 },
		{ 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uint32_t(_find_upper(c.c)), uint32_t(c.upper)) << std::hex << uint32_t(c.c);
		EXPECT_EQ(uint32_t(_find_lower(c.c)), uint32_t(c.lower)) << std::hex << uint32_t(c.c);
	}
}

TEST(CharUtilsClasses, AsciiClassesOverTheWholeAsciiRange) {
	for (char32_t c = 0; c < 0x180; c++) {
		const bool digit = c >= '0' && c <= '9';
		const bool upper = c >= 'A' && c <= 'Z';
		const bool lower = c >= 'a' && c <= 'z';
		const bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
		SCOPED_TRACE(uint32_t(c));
		EXPECT_EQ(is_digit(c), digit);
		EXPECT_EQ(is_hex_digit(c), hex);
		EXPECT_EQ(is_binary_digit(c), c == '0' || c == '1');
		EXPECT_EQ(is_ascii_upper_case(c), upper);
		EXPECT_EQ(is_ascii_lower_case(c), lower);
		EXPECT_EQ(is_ascii_alphabet_char(c), upper || lower);
		EXPECT_EQ(is_ascii_alphanumeric_char(c), upper || lower || digit);
		EXPECT_EQ(is_ascii_identifier_char(c), upper || lower || digit || c == '_');
		EXPECT_EQ(is_underscore(c), c == '_');
	}
	// Full-width digits and letters are not ASCII.
	EXPECT_FALSE(is_digit(0xFF10));
	EXPECT_FALSE(is_hex_digit(0xFF21));
	EXPECT_FALSE(is_ascii_alphabet_char(0xC9));
}

TEST(CharUtilsClasses, WhitespaceIsExactlyTheFixedList) {
	const std::vector<char32_t> listed = { 9, 10, 11, 12, 13, 32, 0x85, 0xA0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005,
		0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x200B, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000 };
	std::vector<char32_t> found;
	for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
		if (is_whitespace(c)) {
			found.push_back(c);
		}
	}
	EXPECT_EQ(found, listed);
}

TEST(CharUtilsClasses, ControlAndLinebreak) {
	std::vector<char32_t> controls;
	std::vector<char32_t> breaks;
	for (char32_t c = 0; c <= LAST_CODE_POINT; c++) {
		if (is_control(c)) {
			controls.push_back(c);
		}
		if (is_linebreak(c)) {
			breaks.push_back(c);
		}
	}
	ASSERT_EQ(controls.size(), 32u + 33u); // C0 codes, then DEL and the C1 codes.
	EXPECT_EQ(controls.front(), 0u);
	EXPECT_EQ(controls[31], 0x1Fu);
	EXPECT_EQ(controls[32], 0x7Fu);
	EXPECT_EQ(controls.back(), 0x9Fu);
	EXPECT_EQ(breaks, (std::vector<char32_t>{ 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029 }));
}

TEST(CharUtilsClasses, UnicodeClasses) {
	struct Case {
		char32_t c;
		bool id_start, id_continue, upper, lower, letter, punct;
	};
	const Case cases[] = {
		{ U'A', true, true, true, false, true, false },
		{ U'z', true, true, false, true, true, false },
		{ U'_', true, true, false, false, false, true },
		{ U'5', false, true, false, false, false, false },
		{ U'-', false, false, false, false, false, true },
		{ U'$', false, false, false, false, false, true },
		{ U' ', false, false, false, false, false, false },
		{ 0xE9, true, true, false, true, true, false }, // é
		{ 0xAA, true, true, false, true, true, false }, // feminine ordinal: lower-case, not a cased pair
		{ 0x2160, true, true, true, false, true, false }, // Roman numeral one: Uppercase by derivation
		{ 0x1F170, false, false, true, false, true, false }, // squared Latin capital A
		{ 0x4E2D, true, true, false, false, true, false }, // CJK ideograph
		{ 0x300, false, true, false, false, false, false }, // combining grave accent
		{ 0x660, false, true, false, false, false, false }, // Arabic-Indic digit zero
		{ 0x3001, false, false, false, false, false, true }, // ideographic comma
		{ 0x2010, false, false, false, false, false, true }, // hyphen
		{ 0xD800, false, false, false, false, false, false }, // surrogate
		{ 0x110000, false, false, false, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(uint32_t(c.c));
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.id_start);
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.id_continue);
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper);
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower);
		EXPECT_EQ(is_unicode_letter(c.c), c.letter);
		EXPECT_EQ(is_punct(c.c), c.punct);
	}
}

TEST(CharUtilsClasses, UsableInConstantExpressions) {
	static_assert(_find_upper(U'q') == U'Q');
	static_assert(_find_lower(0x3A3) == 0x3C3);
	static_assert(is_unicode_identifier_start(U'_'));
	static_assert(!is_unicode_identifier_start(U'1'));
	SUCCEED();
}
