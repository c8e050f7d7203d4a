#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

String S(const char *p_utf8) {
	return String::utf8(p_utf8);
}

struct TextCase {
	const char *input;
	const char *expected;
};

} // namespace

TEST(StringCase, UpperAndLower) {
	struct Case {
		const char *text, *upper, *lower;
	};
	const Case cases[] = {
		{ "straße", "STRAßE", "straße" }, // no single-character upper case for ß
		{ "Hello World 42", "HELLO WORLD 42", "hello world 42" },
		{ "ÉTÉ été", "ÉTÉ ÉTÉ", "été été" },
		{ "ΣΊΣΥΦΟΣ ς", "ΣΊΣΥΦΟΣ Σ", "σίσυφοσ ς" }, // simple mappings only: no final sigma rule
		{ "ǅ", "Ǆ", "ǆ" }, // title case maps both ways
		{ "İı", "İI", "iı" },
		{ "𐐨𐐀", "𐐀𐐀", "𐐨𐐨" }, // outside the basic plane
		{ "", "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(S(c.text).to_upper()), c.upper) << c.text;
		EXPECT_EQ(u8(S(c.text).to_lower()), c.lower) << c.text;
	}
}

TEST(StringCase, UnchangedTextSharesStorage) {
	const String lower = S("abc 1");
	const String upper = S("ABC 1");
	EXPECT_EQ(lower.to_lower().ptr(), lower.ptr());
	EXPECT_EQ(upper.to_upper().ptr(), upper.ptr());
	EXPECT_NE(lower.to_upper().ptr(), lower.ptr());
	// The receiving text is never changed.
	EXPECT_EQ(u8(lower.to_upper()), "ABC 1");
	EXPECT_EQ(u8(lower), "abc 1");
}

TEST(StringCase, HasNoUpperCase) {
	const std::pair<const char *, bool> cases[] = {
		{ "", true },
		{ "abc 123", true },
		{ "abC", false },
		{ "é", true },
		{ "É", false },
		{ "Ⅰ", false }, // Roman numeral one is Uppercase by derivation
		{ "ǅ", true }, // title case is neither upper nor lower case
	};
	for (const auto &[text, expected] : cases) {
		EXPECT_EQ(S(text).has_no_upper_case(), expected) << text;
	}
}

TEST(StringCase, SplitCompoundWords) {
	const TextCase cases[] = {
		{ "XMLParser", "xml parser" },
		{ "myVar2D", "my var 2d" },
		{ "abc2def", "abc 2 def" },
		{ "HelloWorld", "hello world" },
		{ "snake_case_name", "snake case name" },
		{ "kebab-case‐name‑x", "kebab case name x" }, // the Unicode hyphens separate too
		{ "a\u00A0b\u3000c", "a b c" },
		{ "Vector2i", "vector 2i" },
		{ "2Aa", "2 aa" },
		{ "Node3D", "node 3d" },
		{ "__init__", "  init  " }, // repeated spaces stay
		{ "ÉcoleNormale", "école normale" },
		{ "A", "a" },
		{ "", "" },
	};
	for (const TextCase &c : cases) {
		EXPECT_EQ(u8(S(c.input).split_compound_words()), c.expected) << c.input;
	}
}

TEST(StringCase, WordForms) {
	struct Case {
		const char *text, *capitalized, *pascal, *camel, *snake, *kebab;
	};
	const Case cases[] = {
		{ "snake_case_name", "Snake Case Name", "SnakeCaseName", "snakeCaseName", "snake_case_name", "snake-case-name" },
		{ "  padded__name ", "Padded Name", "PaddedName", "paddedName", "__padded__name_", "--padded--name-" },
		{ "HelloWorld", "Hello World", "HelloWorld", "helloWorld", "hello_world", "hello-world" },
		{ "hello world", "Hello World", "HelloWorld", "helloWorld", "hello_world", "hello-world" },
		{ "Hello_world", "Hello World", "HelloWorld", "helloWorld", "hello_world", "hello-world" },
		{ "XMLParser", "Xml Parser", "XmlParser", "xmlParser", "xml_parser", "xml-parser" },
		{ "myVar2D", "My Var 2d", "MyVar2d", "myVar2d", "my_var_2d", "my-var-2d" },
		{ "école", "École", "École", "école", "école", "école" },
		{ "", "", "", "", "", "" },
		{ "___", "", "", "", "___", "---" },
	};
	for (const Case &c : cases) {
		const String s = S(c.text);
		EXPECT_EQ(u8(s.capitalize()), c.capitalized) << c.text;
		EXPECT_EQ(u8(s.to_pascal_case()), c.pascal) << c.text;
		EXPECT_EQ(u8(s.to_camel_case()), c.camel) << c.text;
		EXPECT_EQ(u8(s.to_snake_case()), c.snake) << c.text;
		EXPECT_EQ(u8(s.to_kebab_case()), c.kebab) << c.text;
	}
}
