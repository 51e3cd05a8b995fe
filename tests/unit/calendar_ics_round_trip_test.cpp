// The owl's export read back by its import: the same events (kind, texts, schedule) in every
// zone the export may be written in, and the same UIDs when the imported events are exported
// again, so moving a calendar out and back duplicates nothing elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/ics_export.h"
#include "calendar/ics_import.h"
#include "calendar_ics_support.h"
#include "support/calendar_time.h"

namespace {

using namespace ics_test;

// A calendar with what is hard to carry: accents, a full name and description, the last
// minute of the year, a day the clocks go forward, every weekday, every interval.
std::vector<Event> varied_calendar() {
  const std::string long_description(kDescriptionLimit, '\xe8');
  std::vector<Event> events = {
      described(appointment("Caff\xe8 con Zo\xeb", {21, 12, 2026}, {15, 30}), "Portare \xab il libro \xbb, 20\xb0"),
      described(appointment("Diciassette lette", {31, 12, 2026}, {23, 59}), long_description.c_str()),
      appointment("Ora legale", {28, 3, 2027}, {3, 30}),
      appointment("Mezzanotte", {1, 1, 2027}, {0, 0}),
  };
  for (int wday = 0; wday < 7; ++wday) events.push_back(weekly("Corso", wday, {wday * 3, wday * 8}));
  for (int every = 0; every < 3; ++every) events.push_back(described(reminder("Acqua", every), "ogni tanto"));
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
