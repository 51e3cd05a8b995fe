// The owl's export read back by its import: the same events (kind, texts, schedule) in every
// zone the export may be written in, and the same UIDs when the imported events are exported
// again, so moving a calendar out and back duplicates nothing elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/ics_export.h"
#include "calendar/ics_import.h"
#include "support/calendar_time.h"

namespace {

Event event_of(int type, const char* name, const char* description) {
  Event event;
  std::memset(event.name, 0, sizeof event.name);
  std::memset(event.description, 0, sizeof event.description);
  std::memcpy(event.name, name, std::min(std::strlen(name), kNameLimit));
  std::memcpy(event.description, description, std::min(std::strlen(description), kDescriptionLimit));
  event.type = type;
  event.remind_timer = 0;
  event.notified_60 = event.notified_30 = event.notified_due = false;
  return event;
}

Event appointment(const char* name, Date date, Time time, const char* description = "") {
  Event event = event_of(kTypeAppointment, name, description);
  event.date = date;
  event.time = time;
  return event;
}

Event weekly(const char* name, int wday, Time time) {
  Event event = event_of(kTypeWeekly, name, "");
  event.wday = wday;
  event.time = time;
  return event;
}

Event reminder(const char* name, int remind_every) {
  Event event = event_of(kTypeReminder, name, "ogni tanto");
  event.remind_every = remind_every;
  return event;
}

// A calendar with what is hard to carry: accents, a full name and description, the last
// minute of the year, a day the clocks go forward, every weekday, every interval.
std::vector<Event> varied_calendar() {
  const std::string long_description(kDescriptionLimit, '\xe8');
  std::vector<Event> events = {
      appointment("Caff\xe8 con Zo\xeb", {21, 12, 2026}, {15, 30}, "Portare \xab il libro \xbb, 20\xb0"),
      appointment("Diciassette lette", {31, 12, 2026}, {23, 59}, long_description.c_str()),
      appointment("Ora legale", {28, 3, 2027}, {3, 30}),
      appointment("Mezzanotte", {1, 1, 2027}, {0, 0}),
  };
  for (int wday = 0; wday < 7; ++wday) events.push_back(weekly("Corso", wday, {wday * 3, wday * 8}));
  for (int every = 0; every < 3; ++every) events.push_back(reminder("Acqua", every));
  return events;
}

void expect_same_events(const std::vector<Event>& got, const std::vector<Event>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_TRUE(same_event_content(got[i], want[i]))
        << "event " << i << " \"" << want[i].name << "\" came back as \"" << got[i].name << "\" type " << got[i].type
        << " " << got[i].date.day << "/" << got[i].date.month << "/" << got[i].date.year << " " << got[i].time.hour
        << ":" << got[i].time.minute << " wday " << got[i].wday << " every " << got[i].remind_every;
}

// Saturday 19 December 2026, 08:40 UTC: every appointment above is still to come.
const std::time_t kNow = utc_instant(19, 12, 2026, 8, 40);

TEST(IcsRoundTrip, AnExportReadBackGivesTheSameEventsInEveryZone) {
  for (const char* zone : {"Europe/Rome", "UTC", "America/New_York", "Asia/Kolkata", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone in_zone(zone);
    const std::vector<Event> events = varied_calendar();
    const IcsImport back = import_ics_text(export_ics(events, kNow), "owl.ics", kNow);
    EXPECT_TRUE(back.skipped.empty()) << back.skipped.front();
    EXPECT_TRUE(back.complaints.empty()) << back.complaints.front();
    expect_same_events(back.events, events);
  }
}

TEST(IcsRoundTrip, ImportedEventsExportUnderTheSameUids) {
  ScopedTimeZone in_zone("Europe/Rome");
  const std::vector<Event> events = varied_calendar();
  const IcsImport back = import_ics_text(export_ics(events, kNow), "owl.ics", kNow);
  ASSERT_EQ(back.events.size(), events.size());
  EXPECT_EQ(event_uids(back.events), event_uids(events));
}

}  // namespace
