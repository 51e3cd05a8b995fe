// Broken-down local times for tests, written as the calendar records hold dates, and a
// time zone set for one test.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Local time with a 1-based month and a full year; wday 0 = Sunday.
inline std::tm local_tm(int day, int month, int year, int hour, int minute, int wday) {
  std::tm t{};
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_wday = wday;
  return t;
}

// The local broken-down time at an instant in the process's time zone, as the clock gives it
// (offset and daylight-saving flag included).
inline std::tm local_tm_at(std::time_t instant) {
  std::tm t{};
  localtime_r(&instant, &t);
  return t;
}

// The instant of a UTC date and time, for writing expected instants plainly.
inline std::time_t utc_instant(int day, int month, int year, int hour, int minute) {
  std::tm t = local_tm(day, month, year, hour, minute, 0);
  return timegm(&t);
}

// The process's time zone (TZ) for one test, put back when it ends.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};
