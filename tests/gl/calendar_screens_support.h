// Shared by the calendar screens' tests: a pinned frame time and the builders for events of
// the unit tests of the screens' logic (unit/calendar_lines_support.h).
#pragma once

#include <ctime>
#include <list>
#include <vector>

#include "calendar/calendar.h"
#include "platform/local_time.h"
#include "unit/calendar_lines_support.h"

namespace screens_test {

using lines_test::appointment;
using lines_test::named;
using lines_test::reminder;
using lines_test::thursday;
using lines_test::weekly;

// Pins the platform's clock (the Event constructor, the calendar's changes, the frame
// routine's input); a frame's input built by a test carries the same time itself.
inline void pin_frame_time(const std::tm& t) { pin_local_time(&t); }

// `e` added to the calendar's events, planned but not saved.
inline const Event* add_without_saving(const Event& e) {
  const std::vector<Event> kept = calendar().snapshot();
  std::list<Event> all(kept.begin(), kept.end());
  all.push_back(e);
  const Event* added = &all.back();
  calendar().set_events(std::move(all));  // the list's nodes move in: `added` stays valid
  return added;
}

}  // namespace screens_test
