#include "core/os/time.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#define UNIX_EPOCH_DAYS_AFTER_YEAR_ZERO 719528
#define SECONDS_PER_DAY (24 * 60 * 60)

// Beyond this many years either way the Unix time of January 1 no longer fits
// in 64 bits.
static constexpr int64_t YEAR_LIMIT = INT64_C(292277022000);

static constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 }
};

static inline bool is_leap_year(int64_t p_year) {
	return (p_year % 4 == 0) && ((p_year % 100 != 0) || (p_year % 400 == 0));
}

static inline int64_t leap_days_before_year(int64_t p_year) {
	if (p_year > 0) {
		const int64_t z = p_year - 1;
		return 1 + z / 4 - z / 100 + z / 400;
	}
	return p_year / 4 - p_year / 100 + p_year / 400;
}

// Counted from year 0.
static inline int64_t days_before_year(int64_t p_year) {
	return p_year * 365 + leap_days_before_year(p_year);
}

static inline int64_t year_of_day(int64_t p_day) {
	int64_t year = 400 * p_day / 146097;
	if (year < 0) {
		year -= 1;
	}
	if (days_before_year(year) > p_day) {
		year -= 1;
	}
	if (days_before_year(year + 1) <= p_day) {
		year += 1;
	}
	return year;
}

// Day numbers count from 1970-01-01, a Thursday.
static inline Weekday weekday_of_day(int64_t p_day) {
	int64_t weekday = (p_day + 4) % 7;
	if (weekday < 0) {
		weekday += 7;
	}
	return (Weekday)weekday;
}

struct DateTimeFields {
	int64_t year = 1970;
	int32_t month = 1;
	int32_t day = 1;
	Weekday weekday = WEEKDAY_THURSDAY;
	int32_t hour = 0;
	int32_t minute = 0;
	int32_t second = 0;
};

static DateTimeFields fields_from_unix_time(int64_t p_unix_time_val) {
	DateTimeFields f;

	int64_t day_seconds = p_unix_time_val % SECONDS_PER_DAY;
	if (day_seconds < 0) {
		day_seconds += SECONDS_PER_DAY;
	}
	f.hour = (int32_t)(day_seconds / 3600);
	f.minute = (int32_t)((day_seconds / 60) % 60);
	f.second = (int32_t)(day_seconds % 60);

	const int64_t day_number = (int64_t)std::floor(p_unix_time_val / (double)SECONDS_PER_DAY);
	int64_t day = day_number + UNIX_EPOCH_DAYS_AFTER_YEAR_ZERO;
	f.year = year_of_day(day);
	day -= days_before_year(f.year);

	const uint8_t *month_days = MONTH_DAYS_TABLE[is_leap_year(f.year)];
	f.month = MONTH_JANUARY;
	while (f.month < MONTH_DECEMBER && day >= month_days[f.month - 1]) {
		day -= month_days[f.month - 1];
		f.month++;
	}
	f.day = (int32_t)day + 1;
	f.weekday = weekday_of_day(day_number);
	return f;
}

static String format_datetime(int64_t p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second, bool p_use_space) {
	char buf[96];
	snprintf(buf, sizeof(buf), p_use_space ? "%04" PRId64 "-%02d-%02d %02d:%02d:%02d" : "%04" PRId64 "-%02d-%02dT%02d:%02d:%02d", p_year, p_month, p_day, p_hour, p_minute, p_second);
	return String(buf);
}

static String format_date(int64_t p_year, int p_month, int p_day) {
	char buf[64];
	snprintf(buf, sizeof(buf), "%04" PRId64 "-%02d-%02d", p_year, p_month, p_day);
	return String(buf);
}

static String format_time(int p_hour, int p_minute, int p_second) {
	char buf[48];
	snprintf(buf, sizeof(buf), "%02d:%02d:%02d", p_hour, p_minute, p_second);
	return String(buf);
}

// Message of a failed field check: the field's opening text, the value, the ending.
static String field_message(const char *p_field, int64_t p_value, const char *p_ending) {
	char buf[256];
	snprintf(buf, sizeof(buf), "Invalid %s value of: %" PRId64 "%s", p_field, p_value, p_ending);
	return String(buf);
}

static String day_message(int64_t p_day, int p_days_in_this_month) {
	char buf[256];
	snprintf(buf, sizeof(buf), "Invalid day value of: %" PRId64 " which is larger than the maximum for this month, %d.", p_day, p_days_in_this_month);
	return String(buf);
}

// Expects year, month, day, hour, minute and second in scope. Reports the first
// bad field and returns m_ret from the calling method.
#define VALIDATE_YMDHMS(m_ret)                                                                                                                                   \
	ERR_FAIL_COND_V_MSG(month == 0, m_ret, field_message("month", month, ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.")); \
	ERR_FAIL_COND_V_MSG(month < 0, m_ret, field_message("month", month, "."));                                                                                  \
	ERR_FAIL_COND_V_MSG(month > 12, m_ret, field_message("month", month, ". See the Time.Month enum for valid values."));                                     \
	ERR_FAIL_COND_V_MSG(hour > 23, m_ret, field_message("hour", hour, "."));                                                                                    \
	ERR_FAIL_COND_V_MSG(hour < 0, m_ret, field_message("hour", hour, "."));                                                                                     \
	ERR_FAIL_COND_V_MSG(minute > 59, m_ret, field_message("minute", minute, "."));                                                                              \
	ERR_FAIL_COND_V_MSG(minute < 0, m_ret, field_message("minute", minute, "."));                                                                               \
	ERR_FAIL_COND_V_MSG(second > 59, m_ret, field_message("second", second, " (leap seconds are not supported)."));                                            \
	ERR_FAIL_COND_V_MSG(second < 0, m_ret, field_message("second", second, "."));                                                                               \
	ERR_FAIL_COND_V_MSG(day == 0, m_ret, field_message("day", day, ", days are 1-indexed and cannot be 0."));                                                   \
	ERR_FAIL_COND_V_MSG(day < 0, m_ret, field_message("day", day, "."));                                                                                        \
	/* The month is known to be valid here, so the table read is safe. */                                                                                      \
	const int days_in_this_month = MONTH_DAYS_TABLE[is_leap_year(year)][month - 1];                                                                            \
	ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_ret, day_message(day, days_in_this_month));                                                                \
	/* Keeps the day count below from overflowing. */                                                                                                           \
	ERR_FAIL_COND_V_MSG(year > YEAR_LIMIT || year < -YEAR_LIMIT, m_ret, field_message("year", year, "."));

// Expects year, month, day, hour, minute and second in scope, already validated.
#define YMDHMS_TO_UNIX_TIME(m_unix_time)                                                          \
	int64_t day_number = days_before_year(year);                                                    \
	for (int m = 0; m < month - 1; m++) {                                                           \
		day_number += MONTH_DAYS_TABLE[is_leap_year(year)][m];                                      \
	}                                                                                               \
	day_number += day - 1;                                                                          \
	day_number -= UNIX_EPOCH_DAYS_AFTER_YEAR_ZERO;                                                  \
	const int64_t m_unix_time = day_number * SECONDS_PER_DAY + hour * 3600 + minute * 60 + second;

// Splits ISO 8601 text into year, month, day, hour, minute and second (which must
// be in scope, holding the defaults). Reports malformed text and returns m_ret.
#define PARSE_ISO8601_STRING(m_ret)                                                                \
	{                                                                                              \
		String date_text;                                                                          \
		String time_text;                                                                          \
		bool has_date = false;                                                                     \
		bool has_time = false;                                                                     \
		if (p_datetime.find("T") > 0) {                                                            \
			Vector<String> array = p_datetime.split("T");                                          \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date_text = array[0];                                                                  \
			time_text = array[1];                                                                  \
			has_date = has_time = true;                                                            \
		} else if (p_datetime.find(" ") > 0) {                                                     \
			Vector<String> array = p_datetime.split(" ");                                          \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_ret, "Invalid ISO 8601 date/time string."); \
			date_text = array[0];                                                                  \
			time_text = array[1];                                                                  \
			has_date = has_time = true;                                                            \
		} else if (p_datetime.find("-", 1) > 0) {                                                  \
			date_text = p_datetime;                                                                \
			has_date = true;                                                                       \
		} else if (p_datetime.find(":") > 0) {                                                     \
			time_text = p_datetime;                                                                \
			has_time = true;                                                                       \
		}                                                                                          \
		if (has_date) {                                                                            \
			Vector<String> array = date_text.split("-", false);                                    \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 date string.");      \
			year = array[0].to_int();                                                              \
			month = (int32_t)array[1].to_int();                                                    \
			day = (int32_t)array[2].to_int();                                                      \
			if (p_datetime.begins_with("-")) {                                                     \
				year = -year;                                                                      \
			}                                                                                      \
		}                                                                                          \
		if (has_time) {                                                                            \
			Vector<String> array = time_text.split(":", false);                                    \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_ret, "Invalid ISO 8601 time string.");      \
			hour = (int32_t)array[0].to_int();                                                     \
			minute = (int32_t)array[1].to_int();                                                   \
			second = (int32_t)array[2].to_int();                                                   \
		}                                                                                          \
	}

// Reads the fields of a date-time dictionary into year, month, day, hour, minute and
// second (in scope); absent keys keep the defaults.
static void fields_from_dict(const Dictionary &p_datetime, int64_t &r_year, int32_t &r_month, int32_t &r_day, int32_t &r_hour, int32_t &r_minute, int32_t &r_second) {
	static const Variant k_year = "year", k_month = "month", k_day = "day", k_hour = "hour", k_minute = "minute", k_second = "second";
	r_year = p_datetime.has(k_year) ? (int64_t)p_datetime[k_year] : 1970;
	r_month = p_datetime.has(k_month) ? (int32_t)(int64_t)p_datetime[k_month] : 1;
	r_day = p_datetime.has(k_day) ? (int32_t)(int64_t)p_datetime[k_day] : 1;
	r_hour = p_datetime.has(k_hour) ? (int32_t)(int64_t)p_datetime[k_hour] : 0;
	r_minute = p_datetime.has(k_minute) ? (int32_t)(int64_t)p_datetime[k_minute] : 0;
	r_second = p_datetime.has(k_second) ? (int32_t)(int64_t)p_datetime[k_second] : 0;
}

static void put_date(Dictionary &r_dict, int64_t p_year, int p_month, int p_day, int p_weekday) {
	r_dict["year"] = p_year;
	r_dict["month"] = (int64_t)p_month;
	r_dict["day"] = (int64_t)p_day;
	r_dict["weekday"] = (int64_t)p_weekday;
}

static void put_time(Dictionary &r_dict, int p_hour, int p_minute, int p_second) {
	r_dict["hour"] = (int64_t)p_hour;
	r_dict["minute"] = (int64_t)p_minute;
	r_dict["second"] = (int64_t)p_second;
}

Time *Time::singleton = nullptr;

Time *Time::get_singleton() {
	return singleton;
}

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	Dictionary dict;
	put_date(dict, f.year, f.month, f.day, f.weekday);
	put_time(dict, f.hour, f.minute, f.second);
	return dict;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	Dictionary dict;
	put_date(dict, f.year, f.month, f.day, f.weekday);
	return dict;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	Dictionary dict;
	put_time(dict, f.hour, f.minute, f.second);
	return dict;
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	int64_t year = 1970;
	int32_t month = 1;
	int32_t day = 1;
	int32_t hour = 0;
	int32_t minute = 0;
	int32_t second = 0;
	PARSE_ISO8601_STRING(Dictionary())
	Dictionary dict;
	dict["year"] = year;
	dict["month"] = (int64_t)month;
	dict["day"] = (int64_t)day;
	if (p_weekday) {
		// The fields are not validated. The calendar repeats every 400 years (a whole
		// number of weeks), so the year is reduced first to keep the sums in range.
		int64_t day_number = days_before_year(year % 400);
		for (int m = 0; m < CLAMP(month - 1, 0, 12); m++) {
			day_number += MONTH_DAYS_TABLE[is_leap_year(year % 400)][m];
		}
		day_number += (int64_t)day - 1;
		day_number -= UNIX_EPOCH_DAYS_AFTER_YEAR_ZERO;
		dict["weekday"] = (int64_t)weekday_of_day(day_number);
	}
	put_time(dict, hour, minute, second);
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	int64_t year;
	int32_t month, day, hour, minute, second;
	fields_from_dict(p_datetime, year, month, day, hour, minute, second);
	VALIDATE_YMDHMS("")
	return format_datetime(year, month, day, hour, minute, second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	int64_t year;
	int32_t month, day, hour, minute, second;
	fields_from_dict(p_datetime, year, month, day, hour, minute, second);
	VALIDATE_YMDHMS(0)
	YMDHMS_TO_UNIX_TIME(unix_time)
	return unix_time;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	return format_datetime(f.year, f.month, f.day, f.hour, f.minute, f.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	return format_date(f.year, f.month, f.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	const DateTimeFields f = fields_from_unix_time(p_unix_time_val);
	return format_time(f.hour, f.minute, f.second);
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	int64_t year = 1970;
	int32_t month = 1;
	int32_t day = 1;
	int32_t hour = 0;
	int32_t minute = 0;
	int32_t second = 0;
	PARSE_ISO8601_STRING(-1)
	VALIDATE_YMDHMS(0)
	YMDHMS_TO_UNIX_TIME(unix_time)
	return unix_time;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	const char *sign = "+";
	uint64_t minutes = (uint64_t)p_offset_minutes;
	if (p_offset_minutes < 0) {
		sign = "-";
		minutes = 0 - minutes; // Well defined even for the most negative value.
	}
	char buf[64];
	snprintf(buf, sizeof(buf), "%s%02" PRIu64 ":%02" PRIu64, sign, minutes / 60, minutes % 60);
	return String(buf);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	Dictionary dict;
	put_date(dict, dt.year, (int)dt.month, dt.day, dt.weekday);
	put_time(dict, dt.hour, dt.minute, dt.second);
	dict["dst"] = dt.dst;
	return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	Dictionary dict;
	put_date(dict, dt.year, (int)dt.month, dt.day, dt.weekday);
	return dict;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	Dictionary dict;
	put_time(dict, dt.hour, dt.minute, dt.second);
	return dict;
}

Dictionary Time::get_time_zone_from_system() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), Dictionary());
	const OS::TimeZoneInfo info = OS::get_singleton()->system_time_zone();
	Dictionary dict;
	dict["bias"] = (int64_t)info.bias;
	dict["name"] = info.name;
	return dict;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	return format_datetime(dt.year, (int)dt.month, dt.day, dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	return format_date(dt.year, (int)dt.month, dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	ERR_FAIL_NULL_V(OS::get_singleton(), String());
	const OS::DateTime dt = OS::get_singleton()->system_datetime(p_utc);
	return format_time(dt.hour, dt.minute, dt.second);
}

double Time::get_unix_time_from_system() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0.0);
	return OS::get_singleton()->system_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0);
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	ERR_FAIL_NULL_V(OS::get_singleton(), 0);
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, DEFVAL(false), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	static const char *const month_names[] = { "MONTH_JANUARY", "MONTH_FEBRUARY", "MONTH_MARCH", "MONTH_APRIL", "MONTH_MAY", "MONTH_JUNE",
		"MONTH_JULY", "MONTH_AUGUST", "MONTH_SEPTEMBER", "MONTH_OCTOBER", "MONTH_NOVEMBER", "MONTH_DECEMBER" };
	for (int i = 0; i < 12; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Month", month_names[i], MONTH_JANUARY + i);
	}
	static const char *const weekday_names[] = { "WEEKDAY_SUNDAY", "WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY",
		"WEEKDAY_THURSDAY", "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Weekday", weekday_names[i], WEEKDAY_SUNDAY + i);
	}
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// A rejected second instance must not unregister the first.
	if (singleton == this) {
		singleton = nullptr;
	}
}
