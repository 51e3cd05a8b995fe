// The two event lists that the save-kill run alternates between, built the same way by the
// saving helper and by the checker, at a pinned local time so both build identical records.
#pragma once

#include <cstdio>
#include <cstring>
#include <list>

#include "calendar/event.h"
#include "platform/local_time.h"

namespace robustness {

inline void pin_save_clock() {
  std::tm t{};
  t.tm_mday = 17;
  t.tm_mon = 11;
  t.tm_year = 126;
  t.tm_hour = 14;
  t.tm_min = 35;
  t.tm_wday = 4;
  pin_local_time(&t);
}

// `count` events of all three types, each with a long description so a save takes a while.
// Reminders already hold the timer a load gives them, so a loaded list encodes as saved.
inline std::list<Event> numbered_events(char tag, int count) {
  std::list<Event> list;
  for (int i = 0; i < count; ++i) {
    Event e;
    std::snprintf(e.name, sizeof e.name, "%c-%d", tag, i);
    std::memset(e.description, tag, 400);
    e.description[400] = '\0';
    e.type = i % 3;
    e.date = {1 + i % 28, 1 + i % 12, 2027};
    e.time = {i % 24, (7 * i) % 60};
    e.wday = i % 7;
    e.remind_every = i % 3;
    if (e.type == 2) e.remind_timer = kLoadedReminderTimer;
    list.push_back(e);
  }
  return list;
}

inline constexpr int kOldCount = 3;
inline constexpr int kNewCount = 60;

}  // namespace robustness
