#include "core/string/string_builder.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

TEST(StringBuilder, EmptyBuilderAndEmptyPiecesGiveTheEmptyString) {
	StringBuilder empty;
	EXPECT_TRUE(empty.as_string().is_empty());

	StringBuilder sb;
	sb.append(String());
	sb.append(String(""));
	EXPECT_EQ(sb.num_strings_appended(), 0);
	EXPECT_EQ(sb.get_string_length(), 0);
	EXPECT_TRUE(sb.as_string().is_empty());
}

TEST(StringBuilder, KeepsTheOrderOfMixedPieces) {
	const String s1 = String::utf8("\xc3\xa9t\xc3\xa9 ");
	const String s2 = String::utf8("\xf0\x9f\x98\x80");
	StringBuilder sb;
	sb.append(s1);
	sb.append("and ");
	sb.append(String());
	sb += s2;
	sb += "!";
	sb.append("");

	EXPECT_EQ(sb.num_strings_appended(), 5); // The empty String is not a piece; the empty C string is.
	EXPECT_EQ(sb.get_string_length(), 4 + 4 + 1 + 1);
	const String result = sb.as_string();
	EXPECT_EQ(result, String::utf8("\xc3\xa9t\xc3\xa9 and \xf0\x9f\x98\x80!"));
	EXPECT_EQ(result.length(), 10);
	// Building again gives the same text: the builder keeps its pieces.
	EXPECT_EQ(String(sb), result);
}

TEST(StringBuilder, CStringBytesAreWidenedAsLatin1) {
	StringBuilder sb;
	sb.append("caf\xe9");
	const String result = sb.as_string();
	ASSERT_EQ(result.length(), 4);
	EXPECT_EQ(result[3], (char32_t)0xe9);
}

TEST(StringBuilder, NullCStringIsReportedAndIgnored) {
	ErrorCapture capture;
	StringBuilder sb;
	sb.append("a");
	sb.append((const char *)nullptr);
	sb.append("b");
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Parameter \"p_cstring\" is null.");
	EXPECT_EQ(sb.as_string(), "ab");
}
