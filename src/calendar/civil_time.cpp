// The Gregorian day count, local wall-clock times to instants through the C library's zone
// rules (localtime_r's offsets), and the weekly occurrence rule built on them.
#include "calendar/civil_time.h"

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kDay = 86400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The zone's offset from UTC in seconds at an instant (0 where the C library cannot say).
long utc_offset_at(std::int64_t instant) {
  const std::time_t t = static_cast<std::time_t>(instant);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

// The offsets a day either side of a wall-clock time: one change of offset near it is seen
// whatever its size, and zones never change twice within two days.
struct Around {
  long before, after;
};

Around offsets_around(std::int64_t wall_s) { return {utc_offset_at(wall_s - kDay), utc_offset_at(wall_s + kDay)}; }

// Whether the wall clock shows wall_s at the instant it gives with `offset`.
bool shows_with(std::int64_t wall_s, long offset) { return utc_offset_at(wall_s - offset) == offset; }

// The instant for wall_s given the offsets around it: the only one, the first of two (the
// repeated hour), or for a skipped time the one read with the offset before the gap.
std::int64_t resolve(std::int64_t wall_s, const Around& around) {
  if (around.before == around.after || shows_with(wall_s, around.before)) return wall_s - around.before;
  if (shows_with(wall_s, around.after)) return wall_s - around.after;
  return wall_s - around.before;
}

std::int64_t occurrence_wall(std::int64_t day, int hour, int minute) {
  return day * kDay + static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * kMinute;
}

// Days from 1 January 1970 to the first of month `month` (1..12) of `year`, Gregorian.
// March-based years put the leap day last, so every month but February has a fixed offset.
std::int64_t days_to_month_start(std::int64_t year, std::int64_t month) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;          // 0..399
  const std::int64_t month_from_march = (month + 9) % 12;  // March 0 .. February 11
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

}  // namespace

double wall_clock_minutes(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour,
                          std::int64_t minute) {
  const std::int64_t months_from_january = month - 1;
  const std::int64_t whole_years = floor_div(months_from_january, 12);
  const std::int64_t month_in_year = months_from_january - whole_years * 12 + 1;
  const std::int64_t days = days_to_month_start(year + whole_years, month_in_year) + day - 1;
  return static_cast<double>(days * 1440 + hour * 60 + minute);
}

double ConvertDAM(int day, int month, int year, int hour, int minute) {
  return wall_clock_minutes(day, month, year, hour, minute);
}

int days_in_month(int month, int year) {
  if (month < 1 || month > 12) return 31;
  return static_cast<int>(days_to_month_start(static_cast<std::int64_t>(year) + month / 12, month % 12 + 1) -
                          days_to_month_start(year, month));
}

std::int64_t day_number(int day, int month, int year) {
  return static_cast<std::int64_t>(ConvertDAM(day, month, year, 0, 0)) / 1440;
}

Date date_of_day(std::int64_t day) {
  // Days to a March-based civil date, the leap day last in its year.
  const std::int64_t z = day + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const std::int64_t day_of_month = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(day_of_month), static_cast<int>(month), static_cast<int>(year)};
}

std::int64_t day_number_of(const std::tm& local) {
  return day_number(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

std::int64_t wall_seconds(const std::tm& local) {
  return static_cast<std::int64_t>(
             ConvertDAM(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min)) *
         kMinute;
}

bool wall_time_has_come(std::int64_t wall_s, const std::tm& now, std::int64_t now_instant) {
  const std::int64_t ahead = wall_s - wall_seconds(now);
  if (ahead > kMaxOffsetSpread) return false;
  if (ahead < -kMaxOffsetSpread) return true;
  return instant_of_wall(wall_s) <= now_instant;
}

std::int64_t instant_of_wall(std::int64_t wall_s) { return resolve(wall_s, offsets_around(wall_s)); }

std::int64_t local_instant(int day, int month, int year, int hour, int minute) {
  return instant_of_wall(static_cast<std::int64_t>(ConvertDAM(day, month, year, hour, minute)) * kMinute);
}

std::int64_t instant_of(const std::tm& local) {
  const std::int64_t wall_s = wall_seconds(local);
  const Around around = offsets_around(wall_s);
  // The second showing of a repeated time: the clock's own offset says so.
  if (around.before != around.after && local.tm_gmtoff == around.after && shows_with(wall_s, around.after) &&
      shows_with(wall_s, around.before))
    return wall_s - around.after;
  return resolve(wall_s, around);
}

double minutes_until(std::int64_t due, const std::tm& now) { return minutes_between(instant_of(now), due); }

double minutes_between(std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / kMinute; }

std::optional<WeeklyOccurrence> weekly_occurrence(int wday, int hour, int minute, std::int64_t done_day,
                                                  const std::tm& now) {
  const auto day = weekly_occurrence_day(wday, hour, minute, done_day, now, instant_of(now));
  if (!day) return std::nullopt;
  return WeeklyOccurrence{*day, instant_of_wall(weekly_occurrence_wall(*day, hour, minute))};
}

std::int64_t weekly_occurrence_wall(std::int64_t day, int hour, int minute) {
  return occurrence_wall(day, hour, minute);
}

std::optional<std::int64_t> weekly_occurrence_day(int wday, int hour, int minute, std::int64_t done_day,
                                                  const std::tm& now, std::int64_t now_instant) {
  if (wday < 0 || wday > 6) return std::nullopt;
  const int today_wday = ((now.tm_wday % 7) + 7) % 7;
  std::int64_t latest = day_number_of(now) - (today_wday - wday + 7) % 7;
  if (!wall_time_has_come(occurrence_wall(latest, hour, minute), now, now_instant)) latest -= 7;  // still to come
  if (latest > done_day) return latest;
  // Told already: the first one dated after done_day (weeks ahead if the clock went back).
  std::int64_t next = latest + 7;
  if (next <= done_day) next += (floor_div(done_day - next, 7) + 1) * 7;
  return next;
}
