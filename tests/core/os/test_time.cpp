#include "core/os/time.h"
#include "test_error_capture.h"
#include "test_os_double.h"

#include <gtest/gtest.h>

namespace {

class TimeTest : public testing::Test {
protected:
	Time time;
};

struct UnixCase {
	int64_t unix_time;
	const char *datetime;
};

// Calendar points checked against an independent implementation.
const UnixCase unix_cases[] = {
	{ 0, "1970-01-01T00:00:00" },
	{ -1, "1969-12-31T23:59:59" },
	{ 86399, "1970-01-01T23:59:59" },
	{ 86400, "1970-01-02T00:00:00" },
	{ 951782400, "2000-02-29T00:00:00" }, // Leap day of a year divisible by 400.
	{ -2203891200, "1900-03-01T00:00:00" }, // 1900 has no February 29.
	{ 1709634030, "2024-03-05T10:20:30" },
	{ 253402300799, "9999-12-31T23:59:59" },
	{ -62135596800, "0001-01-01T00:00:00" },
	{ -62167219200, "0000-01-01T00:00:00" }, // Year 0 is a leap year.
	{ -62167219201, "-001-12-31T23:59:59" },
};

} // namespace

TEST_F(TimeTest, StringsFromUnixTime) {
	for (const UnixCase &c : unix_cases) {
		const String expected = c.datetime;
		EXPECT_EQ(time.get_datetime_string_from_unix_time(c.unix_time), expected) << c.unix_time;
		EXPECT_EQ(time.get_datetime_string_from_unix_time(c.unix_time, true), expected.replace("T", " ")) << c.unix_time;
		const int t = expected.find("T");
		EXPECT_EQ(time.get_date_string_from_unix_time(c.unix_time), expected.substr(0, t)) << c.unix_time;
		EXPECT_EQ(time.get_time_string_from_unix_time(c.unix_time), expected.substr(t + 1)) << c.unix_time;
	}
}

TEST_F(TimeTest, UnixTimeFromText) {
	for (const UnixCase &c : unix_cases) {
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.datetime), c.unix_time) << c.datetime;
	}

	struct Case {
		const char *text;
		int64_t expected;
	};
	const Case cases[] = {
		{ "2024-03-05 10:20:30", 1709634030 },
		{ "2024-03-05", 1709596800 },
		{ "1970-01-02", 86400 },
		{ "10:20:30", 37230 },
		{ "nothing", 0 }, // The defaults: 1970-01-01 00:00:00.
		{ "", 0 },
		{ "-1", 0 }, // A "-" only at the start does not make a date.
		{ "2024--03--05", 1709596800 }, // Empty parts are dropped.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), c.expected) << c.text;
	}
}

TEST_F(TimeTest, RoundTripsThroughText) {
	// Steps that are prime so the points fall on many hours, days and years.
	for (int64_t t = -80000000000; t < 80000000000; t += 7919 * 86400 + 3613) {
		const String text = time.get_datetime_string_from_unix_time(t);
		ASSERT_EQ(time.get_unix_time_from_datetime_string(text), t) << text.utf8().get_data();
	}
}

TEST_F(TimeTest, ExtremeUnixTimesDoNotOverflow) {
	EXPECT_EQ(time.get_datetime_string_from_unix_time(INT64_MAX), "292277026596-12-04T15:30:07");
	EXPECT_EQ(time.get_datetime_string_from_unix_time(INT64_MIN), "-292277022657-01-27T08:29:52");
}

TEST_F(TimeTest, MalformedTextIsReported) {
	struct Case {
		const char *text;
		int64_t expected;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "no date here", -1, "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 date string." }, // A blank splits date from time.
		{ "2024-03T10:00:00", -1, "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 date string." },
		{ "2024-03-05T10:20", -1, "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 time string." },
		{ "2024-03-05T", -1, "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 time string." },
		{ "2024-00-05", 0, "Condition \"month == 0\" is true. Returning: 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ "2024-13-05", 0, "Condition \"month > 12\" is true. Returning: 0", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ "2024-01-01T24:00:00", 0, "Condition \"hour > 23\" is true. Returning: 0", "Invalid hour value of: 24." },
		{ "2024-01-01T-1:00:00", 0, "Condition \"hour < 0\" is true. Returning: 0", "Invalid hour value of: -1." },
		{ "2024-01-01T00:60:00", 0, "Condition \"minute > 59\" is true. Returning: 0", "Invalid minute value of: 60." },
		{ "2024-01-01T00:00:60", 0, "Condition \"second > 59\" is true. Returning: 0", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ "2024-01-01T00:00:-5", 0, "Condition \"second < 0\" is true. Returning: 0", "Invalid second value of: -5." },
		{ "2024-01-00", 0, "Condition \"day == 0\" is true. Returning: 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ "1900-02-29", 0, "Condition \"day > days_in_this_month\" is true. Returning: 0", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ "2023-04-31", 0, "Condition \"day > days_in_this_month\" is true. Returning: 0", "Invalid day value of: 31 which is larger than the maximum for this month, 30." },
		// Far beyond what 64-bit Unix time can hold: refused instead of overflowing.
		{ "999999999999-01-01", 0, "Condition \"year > YEAR_LIMIT || year < -YEAR_LIMIT\" is true. Returning: 0", "Invalid year value of: 999999999999." },
		{ "-999999999999-01-01", 0, "Condition \"year > YEAR_LIMIT || year < -YEAR_LIMIT\" is true. Returning: 0", "Invalid year value of: -999999999999." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), c.expected) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		EXPECT_EQ(capture.last().error, c.error) << c.text;
		EXPECT_EQ(capture.last().message, c.message) << c.text;
		EXPECT_EQ(capture.last().function, "get_unix_time_from_datetime_string");
		EXPECT_EQ(capture.last().file, "core/os/time.cpp");
	}
}

TEST_F(TimeTest, OffsetStrings) {
	struct Case {
		int64_t minutes;
		const char *expected;
	};
	const Case cases[] = {
		{ -90, "-01:30" },
		{ 330, "+05:30" },
		{ 0, "+00:00" },
		{ -59, "-00:59" },
		{ 6000, "+100:00" },
		{ INT64_MIN, "-153722867280912930:08" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(time.get_offset_string_from_offset_minutes(c.minutes), c.expected) << c.minutes;
	}
}

TEST_F(TimeTest, SystemFormsReadTheOS) {
	TestOS os;
	os.datetime.year = 2024;
	os.datetime.month = MONTH_MARCH;
	os.datetime.day = 5;
	os.datetime.hour = 7;
	os.datetime.minute = 8;
	os.datetime.second = 9;
	os.now_usec = 5500;
	EXPECT_EQ(time.get_datetime_string_from_system(), "2024-03-05T07:08:09");
	EXPECT_EQ(time.get_datetime_string_from_system(true, true), "2024-03-05 07:08:09");
	EXPECT_EQ(time.get_date_string_from_system(), "2024-03-05");
	EXPECT_EQ(time.get_time_string_from_system(), "07:08:09");
	EXPECT_EQ(time.get_ticks_usec(), 5500u);
	EXPECT_EQ(time.get_ticks_msec(), 5u);
}

TEST_F(TimeTest, SystemFormsWithoutOSAreReported) {
	ErrorCapture capture;
	EXPECT_TRUE(time.get_datetime_string_from_system().is_empty());
	EXPECT_EQ(time.get_ticks_usec(), 0u);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(TimeSingleton, SecondInstanceIsRefused) {
	EXPECT_EQ(Time::get_singleton(), nullptr);
	Time first;
	EXPECT_EQ(Time::get_singleton(), &first);
	{
		ErrorCapture capture;
		Time second;
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"singleton\" is true.");
		EXPECT_EQ(capture.last().message, "Singleton for Time already exists.");
		EXPECT_EQ(capture.last().function, "Time");
		EXPECT_EQ(Time::get_singleton(), &first);
	}
	// Destroying the refused instance left the first one registered.
	EXPECT_EQ(Time::get_singleton(), &first);
}
