// Shared by the calendar screens' tests: a pinned frame time and builders for events.
// Needs no window, so the unit tests of the screens' logic use it too.
#pragma once

#include <cstring>
#include <ctime>

#include "calendar/event.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"

namespace screens_test {

// Pins the platform's clock (the Event constructor, the calendar's changes, the frame
// routine's input); a frame's input built by a test carries the same time itself.
inline void pin_frame_time(const std::tm& t) { pin_local_time(&t); }

// Thursday 17 December 2026, 10:40.
inline std::tm thursday() { return local_tm(17, 12, 2026, 10, 40, 4); }

inline Event named(const char* name, int type) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  return e;
}

inline Event appointment(int day, int month, int year, int hour, int minute, const char* name = "") {
  Event e = named(name, 0);
  e.date = {day, month, year};
  e.time = {hour, minute};
  return e;
}

inline Event weekly(int wday, int hour, int minute, const char* name = "") {
  Event e = named(name, 1);
  e.wday = wday;
  e.time = {hour, minute};
  return e;
}

inline Event reminder(int every, const char* name = "") {
  Event e = named(name, 2);
  e.remind_every = every;
  return e;
}

}  // namespace screens_test
