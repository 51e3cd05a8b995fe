// The terminal's agenda: the owl's events and another calendar's items of the next days, in
// time order and the owl's wording, at a fixed now (Thursday 17 December 2026, 10:30, UTC).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calendar/ics_calendar.h"
#include "cli/agenda.h"
#include "support/calendar_time.h"

namespace {

// Builds small calendars by hand and compares the complete list of lines agenda_lines returns, so
// order, wording and omissions are all checked together. The owl's own events come from the helper
// functions, and the other calendar is ICS text put through read_ics_text. Both go to agenda_lines
// with the fixture's fixed now and a window in days. The window runs from now to the same clock
// time that many days later, which is why many events sit just before or after 10:30.
Event owl_event(const char* name, int type) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  e.notified_60 = e.notified_30 = e.notified_due = false;
  return e;
}

Event appointment(const char* name, int day, int month, int hour, int minute) {
  Event e = owl_event(name, kTypeAppointment);
  // The year is fixed, so a month before December gives an appointment in the past: 3 February
  // 2026 is ten months before the fixture's now.
  e.date = {day, month, 2026};
  e.time = {hour, minute};
  return e;
}

Event weekly(const char* name, int wday, int hour, int minute) {
  Event e = owl_event(name, kTypeWeekly);
  e.wday = wday;
  // The same date is used whatever wday is, because the listed day follows from wday: "Palestra"
  // has wday 1 and appears on Monday the 21st.
  e.date = {17, 12, 2026};
  e.time = {hour, minute};
  return e;
}

Event reminder(const char* name, int every) {
  Event e = owl_event(name, kTypeReminder);
  // The value is one less than the hours shown: 1 is listed as "ogni 2 ore".
  e.remind_every = every;
  return e;
}

// One item for each case: an all-day item outside a week, an all-day item today, a timed one
// tomorrow, and one that ended today at 9:00. In ICS an all-day DTEND is exclusive, so 20261225 to
// 20261226 is a single day.
IcsSource holidays() {
  IcsSource source;
  source.name = "Festività";
  std::vector<std::string> complaints;
  read_ics_text(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//EN\r\n"
      "BEGIN:VEVENT\r\nUID:natale\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Natale\r\n"
      "DTSTART;VALUE=DATE:20261225\r\nDTEND;VALUE=DATE:20261226\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:oggi\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Giornata\r\n"
      "DTSTART;VALUE=DATE:20261217\r\nDTEND;VALUE=DATE:20261218\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:riunione\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Riunione\r\n"
      "DTSTART:20261218T083000Z\r\nDTEND:20261218T093000Z\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:passata\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Passata\r\n"
      "DTSTART:20261217T080000Z\r\nDTEND:20261217T090000Z\r\nEND:VEVENT\r\n"
      "END:VCALENDAR\r\n",
      "festivita.ics", source, &complaints);
  // front() on an empty vector would be undefined, but gtest evaluates the streamed message only
  // when the check fails, and then there is a complaint to show.
  EXPECT_TRUE(complaints.empty()) << complaints.front();
  return source;
}

class Agenda : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, so the zone is in force before now_ is
  // worked out. With UTC, the Z times in the ICS text read as the same clock hours in the agenda.
  ScopedTimeZone utc_{"UTC"};
  const std::tm now_ = local_tm(17, 12, 2026, 10, 30, 4);
};

TEST_F(Agenda, EveryCalendarsOccurrencesInTimeOrderRemindersFirst) {
  const std::vector<Event> own = {
      appointment("Dentista", 17, 12, 15, 30),  // today
      appointment("Colazione", 17, 12, 9, 0),   // today, already past
      appointment("Febbraio", 3, 2, 9, 0),      // beyond the week
      weekly("Corso", 4, 10, 0),                // Thursdays: today's has passed, next week's is in the window
      weekly("Palestra", 1, 9, 5),              // Mondays
      reminder("Acqua", 1),
      appointment("Domani", 18, 12, 8, 0),
  };
  const std::vector<IcsSource> others = {holidays()};
  // Seven days end on Thursday the 24th at 10:30, so "Corso" at 10:00 that day just fits and
  // Natale on the 25th does not. The all-day item comes before the timed ones of its day.
  const std::vector<std::string> expected = {
      "ogni 2 ore: Acqua",
      "oggi giorno  Giornata » Festività",
      "oggi 15:30  Dentista",
      "domani 8:00  Domani",
      "domani 8:30  Riunione » Festività",
      "lun 21 dic 9:05  Palestra (ogni lun)",
      "giov 24 dic 10:00  Corso (ogni giov)",
  };
  EXPECT_EQ(agenda_lines(own, others, now_, 7), expected);
}

TEST_F(Agenda, TheWindowDecidesWhatIsListed) {
  // Both are on Thursdays, one on each side of 10:30, so they differ at the start of the window
  // and again at its end.
  const std::vector<Event> own = {weekly("Corso", 4, 10, 0), weekly("Tardi", 4, 11, 0)};
  const std::vector<IcsSource> others = {holidays()};
  // One day: today's 11:00, tomorrow's meeting before 10:30, not next Thursday's.
  const std::vector<std::string> one_day = {"oggi giorno  Giornata » Festività", "oggi 11:00  Tardi (ogni giov)",
                                            "domani 8:30  Riunione » Festività"};
  EXPECT_EQ(agenda_lines(own, others, now_, 1), one_day);
  // Two weeks, to 10:30 on the 31st: each Thursday occurrence once, and Christmas.
  const std::vector<std::string> two_weeks = agenda_lines(own, others, now_, 14);
  const std::vector<std::string> expected = {
      "oggi giorno  Giornata » Festività",    "oggi 11:00  Tardi (ogni giov)",
      "domani 8:30  Riunione » Festività",    "giov 24 dic 10:00  Corso (ogni giov)",
      "giov 24 dic 11:00  Tardi (ogni giov)", "ven 25 dic giorno  Natale » Festività",
      "giov 31 dic 10:00  Corso (ogni giov)"};  // 11:00 is past its end
  EXPECT_EQ(two_weeks, expected);
}

TEST_F(Agenda, NothingIsSaidInALine) {
  // The sentence depends on the window: one day is worded as 24 hours, longer ones as a number of
  // days.
  EXPECT_EQ(agenda_lines({}, {}, now_, 7), std::vector<std::string>{"nessun evento nei prossimi 7 giorni"});
  const std::vector<Event> later = {appointment("Febbraio", 3, 2, 9, 0)};
  EXPECT_EQ(agenda_lines(later, {}, now_, 1), std::vector<std::string>{"nessun evento nelle prossime 24 ore"});
}

TEST_F(Agenda, NamesAreWrittenInUtf8) {
  // The record holds è as the single Latin-1 byte 0xE8, while the expected line has its two UTF-8
  // bytes. An empty name is listed under a placeholder.
  const std::vector<Event> own = {appointment("Caff\xe8", 17, 12, 12, 0), appointment("", 17, 12, 13, 0)};
  const std::vector<std::string> expected = {"oggi 12:00  Caffè", "oggi 13:00  evento senza nome"};
  EXPECT_EQ(agenda_lines(own, {}, now_, 1), expected);
}

}  // namespace
