// Calendars written for the end-to-end tests through the program's own store. Kept apart
// from the X11 code: Xlib's own "Time" would clash with the calendar's.
#include "e2e_calendar.h"

#include <cstring>

#include "calendar/event.h"
#include "calendar/event_store.h"

namespace {

Event make_event(const char* name, int type, int hour, int minute) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  e.date = {17, 12, 2026};
  e.time = {hour, minute};
  return e;
}

// The program's own writer, into the folder's database.bin.
void save_calendar(const std::filesystem::path& dir, const std::list<Event>& events) {
  std::string why;
  if (!write_events_file(events, (dir / kDatabaseFile).string(), &why))
    std::fprintf(stderr, "e2e: cannot write the calendar: %s\n", why.c_str());
}

}  // namespace

// A few events of every kind: one appointment 20 minutes ahead and a reminder (announced at
// start-up) fall due at once.
void write_tour_calendar(const std::filesystem::path& dir) {
  std::list<Event> events;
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
  save_calendar(dir, events);
}

void write_weekly_calendar(const std::filesystem::path& dir) {
  std::list<Event> events;
  Event course = make_event("Corso", 1, 10, 0);
  course.wday = 4;
  course.date = {10, 12, 2026};  // the occurrence last told: Thursday a week before
  course.notified_due = true;
  events.push_back(course);
  save_calendar(dir, events);
}

void write_first_release_weekly_calendar(const std::filesystem::path& dir) {
  Event course = make_event("Corso", 1, 10, 0);
  course.wday = 4;
  course.date = {3, 12, 2026};
  course.notified_due = false;
  save_calendar(dir, {course});
}

void write_appointment_calendar(const std::filesystem::path& dir, int hour, int minute) {
  save_calendar(dir, {make_event("Dentista", 0, hour, minute)});
}

std::string read_calendar_names(const std::filesystem::path& dir) {
  std::list<Event> events;
  EventStore().load((dir / kDatabaseFile).string(), events);
  std::string names;
  for (const Event& e : events) names += std::string(e.name) + "\n";
  return names;
}
