// Local wall-clock times to instants through the C library's zone rules (localtime_r's
// offsets), and the weekly occurrence rule built on them.
#include "calendar/instants.h"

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

// The instants at which the wall clock shows wall_s: one, two (a repeated hour) or none (a
// skipped hour). Offsets are taken a day either side, so one change of offset near the time
// is seen whatever its size; zones never change twice within two days.
struct Showings {
  long offset_before, offset_after;
  bool before_fits, after_fits;
};

Showings showings_of(std::int64_t wall_s) {
  Showings s{};
  s.offset_before = utc_offset_at(wall_s - kDay);
  s.offset_after = utc_offset_at(wall_s + kDay);
  s.before_fits = utc_offset_at(wall_s - s.offset_before) == s.offset_before;
  s.after_fits = utc_offset_at(wall_s - s.offset_after) == s.offset_after;
  return s;
}

std::int64_t wall_seconds(const std::tm& local) {
  return static_cast<std::int64_t>(
             ConvertDAM(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min)) *
         kMinute;
}

std::int64_t occurrence_instant(std::int64_t day, int hour, int minute) {
  return instant_of_wall(day * kDay + static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * kMinute);
}

}  // namespace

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

std::int64_t instant_of_wall(std::int64_t wall_s) {
  const Showings s = showings_of(wall_s);
  if (s.offset_before == s.offset_after || s.before_fits) return wall_s - s.offset_before;
  if (s.after_fits) return wall_s - s.offset_after;
  return wall_s - s.offset_before;  // skipped: read with the offset before the gap
}

std::int64_t local_instant(int day, int month, int year, int hour, int minute) {
  return instant_of_wall(static_cast<std::int64_t>(ConvertDAM(day, month, year, hour, minute)) * kMinute);
}

std::int64_t instant_of(const std::tm& local) {
  const std::int64_t wall_s = wall_seconds(local);
  const Showings s = showings_of(wall_s);
  const bool repeated = s.offset_before != s.offset_after && s.before_fits && s.after_fits;
  if (repeated && local.tm_gmtoff == s.offset_after) return wall_s - s.offset_after;
  return instant_of_wall(wall_s);
}

double minutes_until(std::int64_t due, const std::tm& now) {
  return static_cast<double>(due - instant_of(now)) / kMinute;
}

std::optional<WeeklyOccurrence> weekly_occurrence(int wday, int hour, int minute, std::int64_t done_day,
                                                  const std::tm& now) {
  if (wday < 0 || wday > 6) return std::nullopt;
  const std::int64_t now_instant = instant_of(now);
  const int today_wday = ((now.tm_wday % 7) + 7) % 7;
  std::int64_t latest = day_number_of(now) - (today_wday - wday + 7) % 7;
  if (occurrence_instant(latest, hour, minute) > now_instant) latest -= 7;  // today's is still to come
  if (latest > done_day) return WeeklyOccurrence{latest, occurrence_instant(latest, hour, minute)};
  // Told already: the first one dated after done_day (weeks ahead if the clock went back).
  std::int64_t next = latest + 7;
  if (next <= done_day) next += (floor_div(done_day - next, 7) + 1) * 7;
  return WeeklyOccurrence{next, occurrence_instant(next, hour, minute)};
}
