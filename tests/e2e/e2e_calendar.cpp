// Calendars written for the end-to-end tests through the program's own store. Kept apart
// from the X11 code: Xlib's own "Time" would clash with the calendar's.
#include "e2e_calendar.h"

#include <cstring>

#include "calendar/event.h"

namespace {

Event make_event(const char* name, int type, int hour, int minute) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  e.date = {17, 12, 2026};
  e.time = {hour, minute};
  return e;
}

}  // namespace

// A few events of every kind: one appointment 20 minutes ahead and a reminder (announced at
// start-up) fall due at once.
void write_tour_calendar(const std::filesystem::path& dir) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  events.clear();
  Event dentist = make_event("Dentista", 0, 17, 30);
  std::strcpy(dentist.description,
              "Controllo annuale, gi\xE0 prenotato. Portare la tessera sanitaria e le analisi pi\xF9 recenti.");
  events.push_back(dentist);
  Event gym = make_event("Palestra", 1, 19, 5);
  gym.wday = 1;
  events.push_back(gym);
  Event water = make_event("Bere acqua", 2, 0, 0);
  water.remind_every = 1;
  events.push_back(water);
  Event birthday = make_event("Festa di Niccol\xF2", 0, 20, 30);
  birthday.date = {9, 1, 2027};
  events.push_back(birthday);
  SaveEvents();
  events.clear();
  std::filesystem::current_path(previous);
}

void write_weekly_calendar(const std::filesystem::path& dir) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  events.clear();
  Event course = make_event("Corso", 1, 10, 0);
  course.wday = 4;
  course.date = {14, 12, 2026};
  events.push_back(course);
  SaveEvents();
  events.clear();
  std::filesystem::current_path(previous);
}
