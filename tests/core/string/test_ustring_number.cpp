#include "core/string/ustring.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string u8(const String &p_str) {
	const CharString cs = p_str.utf8();
	return std::string(cs.get_data(), cs.length());
}

String S(const char *p_utf8) {
	return String::utf8(p_utf8);
}

constexpr const char *OVERFLOW_INT_COND = "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL - 1)";
constexpr const char *OVERFLOW_SIGN_COND = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)";

double bits_to_double(uint64_t p_bits) {
	double d;
	memcpy(&d, &p_bits, sizeof(d));
	return d;
}

float bits_to_float(uint32_t p_bits) {
	float f;
	memcpy(&f, &p_bits, sizeof(f));
	return f;
}

} // namespace

/* Number to text */

TEST(StringNumber, NumFixedPoint) {
	struct Case {
		double value;
		int decimals;
		const char *expected;
	};
	const Case cases[] = {
		{ 2.5, -1, "2.5" },
		{ 2.0, -1, "2.0" },
		{ 2.0, 0, "2" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ 0.1, -1, "0.1" },
		{ -1.5, -1, "-1.5" },
		{ -0.0, -1, "-0.0" },
		{ 0.0, 3, "0.0" },
		{ 3.14159, 2, "3.14" },
		{ 2.675, 0, "3" },
		{ 1.0 / 3.0, -1, "0.33333333333333" }, // 14 automatic decimals
		{ 123456.789, -1, "123456.789" }, // 14 - 5 decimals
		{ 1.5, 40, "1.5" }, // capped at 32 decimals
		{ 1e-40, 40, "0.0" }, // 32 decimals are all zero
		{ 1234567890123456.0, -1, "1234567890123456.0" }, // automatic count below zero: six digits
		{ std::numeric_limits<double>::quiet_NaN(), -1, "nan" },
		{ std::numeric_limits<double>::infinity(), 3, "inf" },
		{ -std::numeric_limits<double>::infinity(), -1, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String::num(c.value, c.decimals)), c.expected) << c.value << " with " << c.decimals;
	}
	EXPECT_EQ(u8(real_to_string(2.5)), "2.5");

	// The largest double prints all 309 integer digits.
	const std::string big = u8(String::num(DBL_MAX, 32));
	EXPECT_EQ(big.size(), 311u);
	EXPECT_EQ(big.substr(0, 17), "17976931348623157");
	EXPECT_EQ(big.substr(big.size() - 2), ".0");
}

TEST(StringNumber, NumAuto) {
	struct Case {
		double value;
		bool trailing;
		const char *expected;
	};
	const Case cases[] = {
		{ 3.0, true, "3.0" },
		{ 3.0, false, "3" },
		{ -0.0, false, "0" },
		{ -0.0, true, "0.0" },
		{ -42.0, false, "-42" },
		{ 2.5, true, "2.5" },
		{ 1234.5678, true, "1234.5678" },
		{ 1e20, false, "100000000000000000000.0" }, // beyond 64-bit integers
		{ 9223372036854775808.0, false, "9223372036854775808.0" },
		{ -9223372036854775808.0, false, "-9223372036854775808" },
		{ std::numeric_limits<double>::quiet_NaN(), true, "nan" },
		{ -std::numeric_limits<double>::infinity(), true, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String::num_auto(c.value, c.trailing)), c.expected) << c.value;
	}

	// The float overload uses six decimals: 0.1f is 0.100000001490116...
	EXPECT_EQ(u8(String::num_auto(0.1f, true)), "0.1");
	EXPECT_EQ(u8(String::num_auto(123.456f, true)), "123.456");
	EXPECT_EQ(u8(String::num_auto(16777216.0f, false)), "16777216");
	EXPECT_EQ(u8(String::num_auto(16777216.0f, true)), "16777216.0");
	EXPECT_EQ(u8(String::num_auto(std::numeric_limits<float>::infinity(), true)), "inf");
}

TEST(StringNumber, NumScientificLayout) {
	struct Case {
		double value;
		const char *expected;
	};
	const Case cases[] = {
		{ 1e20, "1e+20" },
		{ 123.456, "123.456" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 1.5e-5, "1.5e-05" },
		{ 1e15, "1e+15" },
		{ 1e14, "100000000000000" },
		{ 100.0, "100" },
		{ 0.1, "0.1" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ -2.5, "-2.5" },
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ 1e100, "1e+100" },
		{ 1e-100, "1e-100" },
		{ 123456789012345680000.0, "1.2345678901234568e+20" },
		{ DBL_MAX, "1.7976931348623157e+308" },
		{ DBL_MIN, "2.2250738585072014e-308" },
		{ bits_to_double(1), "5e-324" }, // smallest denormal
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ std::numeric_limits<double>::infinity(), "inf" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String::num_scientific(c.value)), c.expected) << c.expected;
	}

	struct FloatCase {
		float value;
		const char *expected;
	};
	const FloatCase float_cases[] = {
		{ 0.1f, "0.1" }, // the binary32 neighbours, not the double ones
		{ 1e10f, "10000000000" },
		{ 16777216.0f, "16777216" },
		{ FLT_MAX, "3.4028235e+38" },
		{ bits_to_float(1), "1e-45" },
		{ -0.0f, "-0" },
		{ 1e-5f, "1e-05" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(u8(String::num_scientific(c.value)), c.expected) << c.expected;
	}
}

TEST(StringNumber, NumScientificRoundTripsRandomValues) {
	std::mt19937_64 rng(12345);
	for (int i = 0; i < 20000; i++) {
		const double d = bits_to_double(rng());
		if (!std::isfinite(d)) {
			continue;
		}
		const std::string text = u8(String::num_scientific(d));
		ASSERT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
		// Never more digits than needed for 17 significant ones, sign, point and exponent.
		ASSERT_LE(text.size(), 24u) << text;
	}
	for (int i = 0; i < 20000; i++) {
		const float f = bits_to_float((uint32_t)rng());
		if (!std::isfinite(f)) {
			continue;
		}
		const std::string text = u8(String::num_scientific(f));
		ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
	}
}

TEST(StringNumber, IntegersInBases) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *expected;
	};
	const Case cases[] = {
		{ -255, 16, true, "-FF" },
		{ 255, 16, false, "ff" },
		{ 0, 2, false, "0" },
		{ 5, 2, false, "101" },
		{ 35, 36, false, "z" },
		{ 8, 8, false, "10" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MAX, 36, false, "1y2p0ij32e8e7" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(u8(String::num_int64(c.value, c.base, c.capitalize)), c.expected);
	}
	EXPECT_EQ(u8(String::num_int64(INT64_MIN, 2)), "-1" + std::string(63, '0'));
	EXPECT_EQ(u8(String::num_uint64(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(u8(String::num_uint64(UINT64_MAX, 16, true)), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(u8(int_to_string(-7)), "-7");
	EXPECT_EQ(u8(uint_to_string(7)), "7");
}

TEST(StringNumber, IntegerBaseOutOfRangeIsReported) {
	struct Case {
		int base;
		const char *message;
	};
	const Case cases[] = {
		{ 1, "Cannot convert to base 1, since the value is less than 2." },
		{ -3, "Cannot convert to base -3, since the value is less than 2." },
		{ 37, "Cannot convert to base 37, since the value is greater than 36." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(String::num_int64(10, c.base).is_empty());
		EXPECT_TRUE(String::num_uint64(10, c.base).is_empty());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].function, "num_int64");
		EXPECT_EQ(capture.errors[1].function, "num_uint64");
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
			EXPECT_EQ(e.message, c.message);
		}
	}
}

TEST(StringNumber, DecimalLength) {
	const std::pair<int64_t, int> cases[] = {
		{ 0, 1 }, { 9, 1 }, { 10, 2 }, { -1, 2 }, { -10, 3 }, { 999999, 6 }, { INT64_MAX, 19 }, { INT64_MIN, 20 }
	};
	for (const auto &[value, expected] : cases) {
		EXPECT_EQ(String::decimal_length(value), expected) << value;
		EXPECT_EQ(String::decimal_length(value), int_to_string(value).length()) << value;
	}
}

TEST(StringNumber, HumanizeSize) {
	const std::pair<uint64_t, const char *> cases[] = {
		{ 0, "0 B" },
		{ 1024, "1024 B" },
		{ 1025, "1.00 KiB" },
		{ 1536, "1.50 KiB" },
		{ 2047, "1.99 KiB" }, // cut, not rounded
		{ 150 * 1024, "150.0 KiB" },
		{ 1024 * 1024, "1024 KiB" },
		{ 1024 * 1024 + 1, "1.00 MiB" },
		{ 5ULL << 30, "5.00 GiB" },
		{ 3ULL << 40, "3.00 TiB" },
		{ 7ULL << 50, "7.00 PiB" },
		{ UINT64_MAX, "16.00 EiB" }, // no unit after EiB
	};
	for (const auto &[size, expected] : cases) {
		EXPECT_EQ(u8(String::humanize_size(size)), expected) << size;
	}
}

TEST(StringNumber, PadDecimalsAndZeros) {
	struct Case {
		const char *text;
		int digits;
		const char *expected;
	};
	const Case decimals[] = {
		{ "3", 2, "3.00" },
		{ "3.14159", 2, "3.14" },
		{ "3.7", 0, "3" },
		{ "3", 0, "3" },
		{ "3", -1, "3" },
		{ "3.", 2, "3.00" },
		{ ".5", 0, "" },
		{ "1.999", 2, "1.99" },
		{ "abc", 1, "abc.0" },
	};
	for (const Case &c : decimals) {
		EXPECT_EQ(u8(S(c.text).pad_decimals(c.digits)), c.expected) << c.text;
	}
	const Case zeros[] = {
		{ "-5.2", 3, "-005.2" },
		{ "5", 3, "005" },
		{ "12345", 3, "12345" },
		{ ".5", 3, ".5" }, // empty integer part
		{ "+7", 2, "+07" },
		{ "", 3, "" },
	};
	for (const Case &c : zeros) {
		EXPECT_EQ(u8(S(c.text).pad_zeros(c.digits)), c.expected) << c.text;
	}
}

/* Text to number */

TEST(StringNumber, ToIntReadsDigitsUpToThePoint) {
	const std::pair<const char *, int64_t> cases[] = {
		{ "a1b2", 12 },
		{ "12.9", 12 },
		{ "1-2", 12 },
		{ "--5", 5 },
		{ "-", 0 },
		{ "", 0 },
		{ "-42", -42 },
		{ "0-5", -5 }, // the sign may flip while the value is still 0
		{ " +7 ", 7 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "000000000000000000000000001", 1 },
		{ "1.99999999999999999999999", 1 }, // nothing after the point is read
	};
	ErrorCapture capture;
	for (const auto &[text, expected] : cases) {
		EXPECT_EQ(S(text).to_int(), expected) << text;
		EXPECT_EQ(String::to_int(text), expected) << text;
		const String s = S(text);
		const Char16String u16 = s.utf16();
		EXPECT_EQ(String::to_int(u16.get_data()), expected) << text;
	}
	EXPECT_TRUE(capture.empty());

	// With a length only those characters are read.
	EXPECT_EQ(String::to_int("1234", 2), 12);
	EXPECT_EQ(String::to_int(u"1234", 3), 123);
	EXPECT_EQ(String::to_int((const char *)nullptr), 0);
}

TEST(StringNumber, ToIntOverflowIsReported) {
	struct Case {
		const char *text;
		int64_t expected;
		const char *message;
	};
	const Case cases[] = {
		{ "9223372036854775808", INT64_MAX, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." },
		{ "-9223372036854775809", INT64_MIN, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small." },
		{ "x99999999999999999999.5", INT64_MAX, "Cannot represent x99999999999999999999.5 as a 64-bit signed integer, since the value is too large." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(S(c.text).to_int(), c.expected);
		EXPECT_EQ(String::to_int(c.text), c.expected);
		ASSERT_EQ(capture.count(), 2u);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.function, "_to_int");
			EXPECT_EQ(e.error, OVERFLOW_INT_COND);
			EXPECT_EQ(e.message, c.message);
		}
	}
}

TEST(StringNumber, BoundedToInt) {
	struct Case {
		const char32_t *text;
		int len;
		int64_t expected;
	};
	const Case cases[] = {
		{ U"x-12y", -1, -12 },
		{ U"--5", -1, 0 },
		{ U"+5", -1, 5 },
		{ U"abc", -1, 0 },
		{ U"", -1, 0 },
		{ U"123", 0, 0 },
		{ U"12345", 3, 123 },
		{ U"  42  7", -1, 42 },
		{ U"12.5", -1, 12 },
		{ U"-9223372036854775808", -1, INT64_MIN },
		{ U"9223372036854775807", -1, INT64_MAX },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.expected);
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(String::to_int((const char32_t *)nullptr, 5), 0);
}

TEST(StringNumber, BoundedToIntOverflowClampsOrReports) {
	{
		ErrorCapture capture;
		EXPECT_EQ(String::to_int(U"99999999999999999999", -1, true), INT64_MAX);
		EXPECT_EQ(String::to_int(U"-99999999999999999999", -1, true), INT64_MIN);
		EXPECT_TRUE(capture.empty());
	}
	ErrorCapture capture;
	EXPECT_EQ(String::to_int(U"a9223372036854775808b", 20), INT64_MAX);
	EXPECT_EQ(String::to_int(U"-9223372036854775809"), INT64_MIN);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].function, "to_int");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)");
	// The text is the characters up to the length.
	EXPECT_EQ(capture.errors[0].message, "Cannot represent a9223372036854775808 as a 64-bit signed integer, since the value is too large.");
	EXPECT_EQ(capture.errors[1].message, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small.");
}

TEST(StringNumber, ToFloat) {
	struct Case {
		const char *text;
		double expected;
		int end; // Characters consumed.
	};
	const Case cases[] = {
		{ "  -1.5e3", -1500.0, 8 },
		{ "1.5e", 1.5, 3 }, // the exponent mark without digits is not part of the number
		{ "1.5e+", 1.5, 3 },
		{ "2.5E-1x", 0.25, 6 },
		{ ".5", 0.5, 2 },
		{ "5.", 5.0, 2 },
		{ "abc", 0.0, 0 },
		{ "  abc", 0.0, 0 }, // the end goes back before the whitespace
		{ "-", 0.0, 0 },
		{ ".", 0.0, 0 },
		{ "+3", 3.0, 2 },
		{ "\t\n7", 7.0, 3 },
		{ "\r7", 0.0, 0 }, // only space, tab and line feed are skipped
		{ "0x10", 0.0, 1 },
		{ "1.2.3", 1.2, 3 },
		{ "1e2", 100.0, 3 },
		{ "-0", -0.0, 2 },
		{ "123456789", 123456789.0, 9 },
		{ "1234567890123456789012345", 1.2345678901234568e24, 25 }, // only 18 digits are used
		{ "0.0000000000000000000001234", 1.234e-22, 27 }, // leading zeros do not use up the 18 digits
		{ "2.2250738585072014e-308", DBL_MIN, 23 },
		{ "4.9406564584124654e-324", bits_to_double(1), 23 }, // the smallest denormal
		{ "1e-400", 0.0, 6 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const String s = S(c.text);
		// Long mantissas are scaled in double arithmetic, so allow a few units in the last place.
		const double value = s.to_float();
		EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
		EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << c.text;
		EXPECT_EQ(String::to_float(c.text), value) << c.text;
		EXPECT_EQ(String::to_float(s.utf16().get_data()), value) << c.text;
		const char32_t *end = nullptr;
		EXPECT_EQ(String::to_float(s.get_data(), &end), value) << c.text;
		EXPECT_EQ(end - s.get_data(), c.end) << c.text;
	}
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(String().to_float(), 0.0);
	EXPECT_EQ(String::to_float((const char *)nullptr), 0.0);
}

TEST(StringNumber, ToFloatExponentTooHigh) {
	struct Case {
		const char *text;
		double expected;
	};
	const Case cases[] = {
		{ "1e600", std::numeric_limits<double>::infinity() }, // 511 still overflows
		{ "-1e600", -std::numeric_limits<double>::infinity() },
		{ "1e-600", 0.0 },
		{ "0e600", 0.0 }, // zero stays zero rather than becoming 0 * inf
		{ "1e99999999999999999999999", std::numeric_limits<double>::infinity() },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(S(c.text).to_float(), c.expected) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		EXPECT_EQ(capture.last().function, "built_in_strtod");
		EXPECT_EQ(capture.last().error, "Exponent too high");
		EXPECT_EQ(capture.last().message, "");
		EXPECT_EQ(capture.last().type, ERR_HANDLER_WARNING);
	}
}

TEST(StringNumber, ToFloatReadsBackScientificText) {
	std::mt19937_64 rng(777);
	for (int i = 0; i < 20000; i++) {
		const double d = bits_to_double(rng());
		if (!std::isfinite(d)) {
			continue;
		}
		const double back = String::num_scientific(d).to_float();
		// The scaling by powers of ten is not correctly rounded; a few units in the last place are allowed.
		if (d == 0) {
			ASSERT_EQ(back, 0.0);
		} else if (std::fabs(d) >= DBL_MIN) {
			ASSERT_LE(std::fabs(back - d) / std::fabs(d), 1e-15) << u8(String::num_scientific(d));
		} else {
			ASSERT_LE(std::fabs(back - d), 4 * bits_to_double(1)) << u8(String::num_scientific(d));
		}
	}
}

TEST(StringNumber, HexAndBinToInt) {
	struct Case {
		std::string text;
		int64_t hex;
		int64_t bin;
	};
	const Case cases[] = {
		{ "", 0, 0 },
		{ "0x1F", 31, 0 },
		{ "1f", 31, 0 },
		{ "0X1f", 31, 0 },
		{ "-0x10", -16, 0 },
		{ "0b101", 0xB101, 5 },
		{ "-0b11", -0xB11, -3 },
		{ "0B11", 0xB11, 3 },
		{ "101", 0x101, 5 },
		{ "-0x8000000000000000", INT64_MIN, 0 },
		{ "0x7FFFFFFFFFFFFFFF", INT64_MAX, 0 },
		{ "-", 0, 0 },
		{ "-0x", 0, 0 },
		{ "0", 0, 0 },
		{ "-0", 0, 0 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const String s = S(c.text.c_str());
		EXPECT_EQ(s.hex_to_int(), c.hex) << c.text;
		EXPECT_EQ(s.bin_to_int(), c.bin) << c.text;
		EXPECT_TRUE(capture.empty()) << c.text;
	}

	ErrorCapture capture;
	EXPECT_EQ(S(("-0b1" + std::string(63, '0')).c_str()).bin_to_int(), INT64_MIN);
	EXPECT_EQ(S(("0b" + std::string(63, '1')).c_str()).bin_to_int(), INT64_MAX);
	// Any character outside the digits gives 0 silently in binary.
	EXPECT_EQ(S("102").bin_to_int(), 0);
	EXPECT_EQ(S("0b").bin_to_int(), 0);
	EXPECT_EQ(S("0b1").bin_to_int(), 1);
	EXPECT_EQ(S("0b1 ").bin_to_int(), 0);
	EXPECT_TRUE(capture.empty());
}

TEST(StringNumber, HexToIntInvalidCharacterIsReported) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
		{ "0x", "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
		{ "12g4", "Invalid hexadecimal notation character \"g\" (U+0067) in string \"12g4\"." },
		{ "+1", "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\"." },
		{ "1\xE2\x82\xAC", "Invalid hexadecimal notation character \"\xE2\x82\xAC\" (U+20AC) in string \"1\xE2\x82\xAC\"." },
		{ "1\xF0\x9F\x98\x80", "Invalid hexadecimal notation character \"\xF0\x9F\x98\x80\" (U+1F600) in string \"1\xF0\x9F\x98\x80\"." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(S(c.text).hex_to_int(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "hex_to_int");
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: 0");
		EXPECT_EQ(capture.last().message, c.message);
	}
}

TEST(StringNumber, HexAndBinOverflowIsReported) {
	struct Case {
		std::string text;
		bool hex;
		int64_t expected;
		const char *sign_word;
	};
	const Case cases[] = {
		{ "0x8000000000000000", true, INT64_MAX, "too large." },
		{ "-0x8000000000000001", true, INT64_MIN, "too small." },
		{ "0x10000000000000000", true, INT64_MAX, "too large." },
		{ "-0x80000000000000000", true, INT64_MIN, "too small." },
		{ "0b1" + std::string(63, '0'), false, INT64_MAX, "too large." },
		{ "-0b1" + std::string(62, '0') + "1", false, INT64_MIN, "too small." },
		{ "-0b1" + std::string(64, '0'), false, INT64_MIN, "too small." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const String s = S(c.text.c_str());
		EXPECT_EQ(c.hex ? s.hex_to_int() : s.bin_to_int(), c.expected) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		EXPECT_EQ(capture.last().function, c.hex ? "hex_to_int" : "bin_to_int");
		EXPECT_EQ(capture.last().error, OVERFLOW_SIGN_COND);
		EXPECT_EQ(capture.last().message, "Cannot represent " + c.text + " as a 64-bit signed integer, since the value is " + c.sign_word);
	}
}

/* Validity tests */

TEST(StringNumber, ValidityTests) {
	struct Case {
		const char *text;
		bool valid_int, valid_hex, valid_hex_prefixed, valid_float, plain_decimal;
	};
	const Case cases[] = {
		{ "", false, false, false, false, false },
		{ "5", true, true, false, true, true },
		{ "+5", true, true, false, true, false },
		{ "-5", true, true, false, true, true },
		{ "+", false, false, false, false, false },
		{ "-", false, false, false, false, true },
		{ ".", false, false, false, false, true },
		{ "12a", false, true, false, false, false },
		{ "0x1F", false, false, true, false, false },
		{ "-0x1f", false, false, true, false, false },
		{ "0X1F", false, false, false, false, false },
		{ "0x", false, false, false, false, false },
		{ "-0x", false, false, false, false, false },
		{ "1e5", false, true, false, true, false },
		{ "1.", false, false, false, true, true },
		{ ".5", false, false, false, true, true },
		{ "1e", false, true, false, true, false },
		{ "-1.5E-3", false, false, false, true, false },
		{ "1e+5", false, false, false, true, false },
		{ "e5", false, true, false, false, false },
		{ "1.2.3", false, false, false, false, false },
		{ "1e5.0", false, false, false, false, false },
		{ "1e5-", false, false, false, false, false },
		{ "1e--5", false, false, false, false, false },
		{ "1-e5", false, false, false, false, false },
		{ " 5", false, false, false, false, false },
		{ "--5", false, false, false, false, false },
		{ "-.5", false, false, false, true, true },
		{ "\xD9\xA3", false, false, false, false, false }, // Arabic-Indic digit three
	};
	for (const Case &c : cases) {
		const String s = S(c.text);
		EXPECT_EQ(s.is_valid_int(), c.valid_int) << c.text;
		EXPECT_EQ(s.is_valid_hex_number(false), c.valid_hex) << c.text;
		EXPECT_EQ(s.is_valid_hex_number(true), c.valid_hex_prefixed) << c.text;
		EXPECT_EQ(s.is_valid_float(), c.valid_float) << c.text;
		EXPECT_EQ(s.is_plain_decimal(), c.plain_decimal) << c.text;
	}
}

TEST(StringNumberRoundTrip, ShortestTextReadsBackToTheSameDouble) {
	// Values whose text the writer gives with 16-17 digits: scaling by products of powers of
	// ten would land a few units in the last place off.
	const double values[] = { 9.5e30, 9.499999999999999e30, 0.1, 1.0 / 3.0, 123456.789e-200, 2.2250738585072014e-308, 4.9406564584124654e-324, 1.7976931348623157e308, 6.02214076e23 };
	for (double v : values) {
		for (double sv : { v, -v }) {
			const String text = String::num_scientific(sv);
			EXPECT_EQ(text.to_float(), sv) << text.utf8().get_data();
		}
	}
	EXPECT_EQ(String("1e400").to_float(), std::numeric_limits<double>::infinity());
	EXPECT_EQ(String("1e-400").to_float(), 0.0);
	EXPECT_EQ(String("0.000000000000000000000001234").to_float(), 1.234e-24);
}
