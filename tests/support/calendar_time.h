// Broken-down local times for tests, written as the calendar records hold dates.
#pragma once

#include <ctime>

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
