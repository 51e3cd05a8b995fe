// Shared by the unit tests of the calendar screens' logic: a pinned local time and builders
// for events, with the name last (most cases need none).
#pragma once

#include <cstring>
#include <ctime>

#include "calendar/event.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"

namespace lines_test {

// Thursday 17 December 2026, 10:40.
inline std::tm thursday() { return local_tm(17, 12, 2026, 10, 40, 4); }

inline Event named(const char* name, int type) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  return e;
}

inline Event appointment(int day, int month, int year, int hour, int minute, const char* name = "") {
  Event e = named(name, kTypeAppointment);
  e.date = {day, month, year};
  e.time = {hour, minute};
  return e;
}

inline Event weekly(int wday, int hour, int minute, const char* name = "") {
  Event e = named(name, kTypeWeekly);
  e.wday = wday;
  e.time = {hour, minute};
  return e;
}

inline Event reminder(int every, const char* name = "") {
  Event e = named(name, kTypeReminder);
  e.remind_every = every;
  return e;
}

}  // namespace lines_test
