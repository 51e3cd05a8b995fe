// The robustness runs' calendars. Kept apart from X11 code: Xlib's own "Time" would clash
// with the calendar's.
#include "robustness/database_files.h"

#include <cstdio>
#include <string>

#include "calendar/event.h"
#include "calendar/event_store.h"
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

// The program's own writer, into the folder's database.bin.
void save_in(const std::filesystem::path& dir, const std::list<Event>& events) {
  std::string why;
  if (!write_events_file(events, (dir / kDatabaseFile).string(), &why))
    std::fprintf(stderr, "robustness: cannot write the calendar: %s\n", why.c_str());
}

}  // namespace

void write_due_database(const std::filesystem::path& dir) { save_in(dir, {appointment("adesso", local_time_now())}); }

void write_future_database(const std::filesystem::path& dir, int count) {
  std::tm later = local_time_now();
  later.tm_year += 1;
  std::list<Event> events;
  for (int i = 0; i < count; ++i) {
    later.tm_mday = 1 + i % 28;
    events.push_back(appointment(("futuro " + std::to_string(i)).c_str(), later));
  }
  save_in(dir, events);
}
