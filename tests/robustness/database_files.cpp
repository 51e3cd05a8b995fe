// The robustness runs' calendars. Kept apart from X11 code: Xlib's own "Time" would clash
// with the calendar's.
#include "robustness/database_files.h"

#include <cstdio>
#include <string>

#include "calendar/event.h"
#include "platform/local_time.h"

namespace {

Event appointment(const char* name, const std::tm& when) {
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.description, sizeof e.description, "robustezza: %s", name);
  e.type = 0;
  e.date = {when.tm_mday, when.tm_mon + 1, when.tm_year + 1900};
  e.time = {when.tm_hour, when.tm_min};
  return e;
}

// SaveEvents writes into the working folder.
void save_in(const std::filesystem::path& dir) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  SaveEvents();
  events.clear();
  std::filesystem::current_path(previous);
}

}  // namespace

void write_due_database(const std::filesystem::path& dir) {
  events.clear();
  events.push_back(appointment("adesso", local_time_now()));
  save_in(dir);
}

void write_future_database(const std::filesystem::path& dir, int count) {
  std::tm later = local_time_now();
  later.tm_year += 1;
  events.clear();
  for (int i = 0; i < count; ++i) {
    later.tm_mday = 1 + i % 28;
    events.push_back(appointment(("futuro " + std::to_string(i)).c_str(), later));
  }
  save_in(dir);
}
