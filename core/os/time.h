#pragma once

#include "core/object/object.h"
#include "core/os/time_enums.h"
#include "core/string/ustring.h"
#include "core/variant/dictionary.h"

// Conversions between Unix time (seconds since 1970-01-01 00:00:00, possibly
// negative), calendar fields and ISO 8601 text, and the system clock. Proleptic
// Gregorian calendar, 64-bit years, no leap seconds, no time zone applied to
// Unix-time conversions.
class Time : public Object {
	ZVCLASS(Time, Object);

	static Time *singleton;

protected:
	static void _bind_methods();

public:
	static Time *get_singleton();

	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const;
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;

	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	// From the OS clock: local time unless p_utc.
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_zone_from_system() const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	double get_unix_time_from_system() const;
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	Time();
	Time(const Time &) = delete;
	Time &operator=(const Time &) = delete;
	virtual ~Time();
};
