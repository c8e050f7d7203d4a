#include "core/object/class_db.h"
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

namespace {

String keys_of(const Dictionary &p_dict) {
	String keys;
	const Array list = p_dict.keys();
	for (int i = 0; i < list.size(); i++) {
		keys += (i ? "," : "") + String(list[i]);
	}
	return keys;
}

} // namespace

TEST_F(TimeTest, DictionariesFromUnixTime) {
	const Dictionary full = time.get_datetime_dict_from_unix_time(-1);
	EXPECT_EQ(keys_of(full), "year,month,day,weekday,hour,minute,second");
	EXPECT_EQ((int64_t)full["year"], 1969);
	EXPECT_EQ((int64_t)full["month"], 12);
	EXPECT_EQ((int64_t)full["day"], 31);
	EXPECT_EQ((int64_t)full["weekday"], WEEKDAY_WEDNESDAY);
	EXPECT_EQ((int64_t)full["hour"], 23);
	EXPECT_EQ((int64_t)full["minute"], 59);
	EXPECT_EQ((int64_t)full["second"], 59);
	EXPECT_EQ(full["year"].get_type(), Variant::INT);

	EXPECT_EQ(keys_of(time.get_date_dict_from_unix_time(0)), "year,month,day,weekday");
	EXPECT_EQ((int64_t)time.get_date_dict_from_unix_time(0)["weekday"], WEEKDAY_THURSDAY);
	EXPECT_EQ(keys_of(time.get_time_dict_from_unix_time(0)), "hour,minute,second");

	// Every calendar point survives the dictionary round trip.
	for (const UnixCase &c : unix_cases) {
		const Dictionary d = time.get_datetime_dict_from_unix_time(c.unix_time);
		EXPECT_EQ(time.get_unix_time_from_datetime_dict(d), c.unix_time) << c.datetime;
		EXPECT_EQ(time.get_datetime_string_from_datetime_dict(d, false), c.datetime);
	}
}

TEST_F(TimeTest, DictionaryDefaultsAndFormats) {
	Dictionary only_year;
	only_year["year"] = 2001;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(only_year), 978307200);
	EXPECT_EQ(time.get_datetime_string_from_datetime_dict(only_year, true), "2001-01-01 00:00:00");
	Dictionary leap;
	leap["year"] = 2000;
	leap["month"] = 2;
	leap["day"] = 29;
	leap["weekday"] = 99; // Never read.
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(leap), 951782400);
}

TEST_F(TimeTest, BadDictionariesAreReported) {
	struct Case {
		const char *field;
		int64_t value;
		const char *condition;
		const char *message;
	};
	const Case cases[] = {
		{ "month", 0, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ "month", -2, "month < 0", "Invalid month value of: -2." },
		{ "hour", 24, "hour > 23", "Invalid hour value of: 24." },
		{ "second", 60, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ "day", 30, "day > days_in_this_month", "Invalid day value of: 30 which is larger than the maximum for this month, 28." },
	};
	for (const Case &c : cases) {
		Dictionary d;
		d["year"] = 1900;
		d["month"] = 2;
		d[c.field] = c.value;
		{
			ErrorCapture capture;
			EXPECT_EQ(time.get_unix_time_from_datetime_dict(d), 0) << c.condition;
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
			EXPECT_EQ(capture.last().message, c.message);
			EXPECT_EQ(capture.last().function, "get_unix_time_from_datetime_dict");
		}
		{
			ErrorCapture capture;
			EXPECT_EQ(time.get_datetime_string_from_datetime_dict(d, false), String()) << c.condition;
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last().error, std::string("Condition \"") + c.condition + "\" is true. Returning: \"\"");
			EXPECT_EQ(capture.last().message, c.message);
		}
	}

	ErrorCapture capture;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
	EXPECT_EQ(time.get_datetime_string_from_datetime_dict(Dictionary(), false), String());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_datetime.is_empty()\" is true. Returning: 0");
	EXPECT_EQ(capture.errors[0].message, "Invalid datetime Dictionary: Dictionary is empty");
	EXPECT_EQ(capture.errors[1].message, "Invalid datetime Dictionary: Dictionary is empty.");
}

TEST_F(TimeTest, DictionaryFromText) {
	const Dictionary with_weekday = time.get_datetime_dict_from_datetime_string("2024-03-05T10:20:30", true);
	EXPECT_EQ(keys_of(with_weekday), "year,month,day,weekday,hour,minute,second");
	EXPECT_EQ((int64_t)with_weekday["weekday"], WEEKDAY_TUESDAY);
	EXPECT_EQ((int64_t)with_weekday["second"], 30);
	EXPECT_EQ(keys_of(time.get_datetime_dict_from_datetime_string("2024-03-05", false)), "year,month,day,hour,minute,second");
	// A leading '-' makes the year negative; the values are not validated.
	const Dictionary negative = time.get_datetime_dict_from_datetime_string("-0044-03-15T12:00:00", true);
	EXPECT_EQ((int64_t)negative["year"], -44);
	const Dictionary odd = time.get_datetime_dict_from_datetime_string("2024-14-40T99:99:99", true);
	EXPECT_EQ((int64_t)odd["month"], 14);
	EXPECT_EQ((int64_t)odd["hour"], 99);
	// Huge years keep a sound weekday (the calendar repeats every 400 years).
	const Dictionary far = time.get_datetime_dict_from_datetime_string("9223372036854775807-01-01", true);
	const Dictionary near = time.get_datetime_dict_from_datetime_string("1807-01-01", true);
	EXPECT_EQ(far["weekday"], near["weekday"]);
	// Text without a separator keeps the defaults.
	EXPECT_EQ((int64_t)time.get_datetime_dict_from_datetime_string("nothing", false)["year"], 1970);

	ErrorCapture capture;
	EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("2024-03T10:00:00", false).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"array.size() < 3\" is true. Returning: Dictionary()");
	EXPECT_EQ(capture.last().message, "Invalid ISO 8601 date string.");
}

TEST_F(TimeTest, SystemDictionaries) {
	TestOS os;
	os.datetime.year = 2024;
	os.datetime.month = MONTH_MARCH;
	os.datetime.day = 5;
	os.datetime.weekday = WEEKDAY_TUESDAY;
	os.datetime.hour = 7;
	os.datetime.minute = 8;
	os.datetime.second = 9;
	os.datetime.dst = true;
	os.time_zone.bias = -300;
	os.time_zone.name = "EST";
	const Dictionary d = time.get_datetime_dict_from_system();
	EXPECT_EQ(keys_of(d), "year,month,day,weekday,hour,minute,second,dst");
	EXPECT_EQ(d["dst"], Variant(true));
	EXPECT_EQ((int64_t)d["weekday"], WEEKDAY_TUESDAY);
	EXPECT_EQ(keys_of(time.get_date_dict_from_system(true)), "year,month,day,weekday");
	EXPECT_EQ(keys_of(time.get_time_dict_from_system()), "hour,minute,second");
	const Dictionary zone = time.get_time_zone_from_system();
	EXPECT_EQ(keys_of(zone), "bias,name");
	EXPECT_EQ((int64_t)zone["bias"], -300);
	EXPECT_EQ(String(zone["name"]), "EST");
}

TEST_F(TimeTest, ScriptFacingMethodsAndEnums) {
	if (!ClassDB::class_exists("Time")) {
		ClassDB::register_class<Time>();
	}
	Callable::CallError ce;
	const Variant arg = int64_t(86400);
	const Variant *args[] = { &arg };
	const Variant result = time.callp("get_date_string_from_unix_time", args, 1, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result, Variant("1970-01-02"));
	// Defaults fill the trailing arguments.
	EXPECT_EQ(time.callp("get_datetime_string_from_unix_time", args, 1, ce), Variant("1970-01-02T00:00:00"));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER", &valid), 12);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY", &valid), 6);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_MONDAY"), StringName("Weekday"));
}
