// Civil dates and times: the Gregorian day count, local wall-clock times turned into instants
// (seconds since the epoch) by the time zone's rules, minutes between instants, and which
// occurrence of a weekly event is the one to tell. Sorting keeps its wall-clock minute count
// (ConvertDAM); only the notices count real time.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

struct Date {
  int day = 0;    // 1 to 31
  int month = 0;  // 1 to 12
  int year = 0;   // full year
};

struct Time {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

// Minutes from a fixed epoch to a local wall-clock time by the Gregorian calendar; a day or
// month outside its range rolls into the neighbouring month or year, so the difference of
// two counts is the real number of minutes between them. Defined for every int input.
double ConvertDAM(int day, int month, int year, int hour, int minute);
// The same count in 64-bit inputs (every input at most about 2^33, so the count is exact).
double wall_clock_minutes(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour,
                          std::int64_t minute);
// Days in `month` (1..12) of `year` by the Gregorian calendar; 31 for a month outside 1..12.
int days_in_month(int month, int year);

// Days since 1 January 1970 of a local date; a day or month out of range rolls over as in
// ConvertDAM.
std::int64_t day_number(int day, int month, int year);
// The date of a day number (the inverse of day_number for dates in range).
Date date_of_day(std::int64_t day);
// Today's day number from a broken-down local time.
std::int64_t day_number_of(const std::tm& local);

// Seconds since the epoch at which the local wall clock shows `wall_s` (seconds since
// 1 January 1970 as if the wall clock were UTC), by the zone's rules. A time the clock skips
// (the hour lost in spring) is read with the offset in force before the gap, so 02:30 falls
// where the clock reads 03:30; a time the clock shows twice (the hour repeated in autumn) is
// its first showing, so no notice comes late.
std::int64_t instant_of_wall(std::int64_t wall_s);
// The instant of a local date and time of day.
std::int64_t local_instant(int day, int month, int year, int hour, int minute);
// The instant of a broken-down local time, to the minute (seconds dropped). In the repeated
// hour its tm_gmtoff tells which showing it is, as localtime_r fills it; a time whose offset
// matches neither showing is read as the first.
std::int64_t instant_of(const std::tm& local);
// Minutes from the minute `now` is in until `due`: negative once it has passed.
double minutes_until(std::int64_t due, const std::tm& now);
// Minutes from one instant to another.
double minutes_between(std::int64_t from, std::int64_t to);

// The largest difference of two UTC offsets (-12 h to +14 h): a difference counted on the
// wall clock is never farther than this from the real one.
inline constexpr std::int64_t kMaxOffsetSpread = 26 * 3600;
// The wall clock of a broken-down local time in seconds since 1970 (as if UTC), seconds dropped.
std::int64_t wall_seconds(const std::tm& local);
// Whether the wall-clock time wall_s has come at `now` (whose instant is now_instant): by the
// wall clock where the two are more than kMaxOffsetSpread apart, by instants near now.
bool wall_time_has_come(std::int64_t wall_s, const std::tm& now, std::int64_t now_instant);

// One occurrence of a weekly event: its local date and the instant it falls due.
struct WeeklyOccurrence {
  std::int64_t day;      // day number of its local date
  std::int64_t instant;  // seconds since the epoch
};

// The occurrence of a weekly event (weekday 0 Sunday..6 Saturday, time of day) to tell about
// at `now`, when every occurrence dated up to `done_day` has been told: the latest one that
// has come (at or before now) and is dated after done_day, or else the first one after now
// dated after done_day. So every occurrence gets its notices once, one missed while nobody
// looked is told late once (only the latest of several), and setting the clock back does
// not bring a told one back. None for a weekday outside 0..6.
std::optional<WeeklyOccurrence> weekly_occurrence(int wday, int hour, int minute, std::int64_t done_day,
                                                  const std::tm& now);
// The same occurrence's day alone, with now's instant known; and the wall clock of an
// occurrence (seconds since 1970 as if UTC), for instant_of_wall.
std::optional<std::int64_t> weekly_occurrence_day(int wday, int hour, int minute, std::int64_t done_day,
                                                  const std::tm& now, std::int64_t now_instant);
std::int64_t weekly_occurrence_wall(std::int64_t day, int hour, int minute);
