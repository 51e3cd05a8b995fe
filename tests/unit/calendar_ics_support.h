// Shared by the iCalendar export, publish and round-trip tests: the owl's three kinds of event
// on fixed dates, nothing told, so what is written from them does not depend on today.
#pragma once

#include <cstring>

#include "calendar/civil_time.h"
#include "calendar/event.h"

namespace ics_test {

// Monday 22 December 2026 at 17:00, no description, nothing told, no reminder timer run.
inline Event blank_event(const char* name, int type) {
  Event event;  // texts empty, flags clear
  std::strncpy(event.name, name, sizeof event.name - 1);
  event.type = type;
  event.date = {22, 12, 2026};
  event.time = {17, 0};
  event.wday = 1;
  return event;
}

inline Event appointment(const char* name, Date date, Time time) {
  Event event = blank_event(name, kTypeAppointment);
  event.date = date;
  event.time = time;
  return event;
}

inline Event weekly(const char* name, int wday, Time time) {
  Event event = blank_event(name, kTypeWeekly);
  event.wday = wday;
  event.time = time;
  return event;
}

inline Event reminder(const char* name, int remind_every, float timer_s = 0) {
  Event event = blank_event(name, kTypeReminder);
  event.remind_every = remind_every;
  event.remind_timer = timer_s;
  return event;
}

inline Event described(Event event, const char* description) {
  std::strncpy(event.description, description, sizeof event.description - 1);
  return event;
}

}  // namespace ics_test
