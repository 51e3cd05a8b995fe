// The terminal's words for when (dates, weekdays, times, hours) and the events its --add
// commands make or refuse, against a fixed now: Thursday 17 December 2026, 10:30.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "calendar/event_editor.h"
#include "cli/new_event.h"
#include "cli/when.h"
#include "support/calendar_time.h"

namespace {

// Feeds words as they would be typed on a command line to the parsers for times, days and hours,
// then to the functions that make whole events from them. The parsers return an empty optional for
// what they refuse; the make functions return either an event or an error text. Anything relative,
// such as "domani" or a weekday, is worked out from the now passed in, so the results don't depend
// on the day the tests run. added_line then turns a finished event back into the sentence shown.
const std::tm kNow = local_tm(17, 12, 2026, 10, 30, 4);

struct TimeCase {
  const char* text;
  int hour, minute;  // -1: refused
};

TEST(TerminalWords, TimesOfDay) {
  // The hour may have one digit or two, but the minutes need exactly two: "9:05" is taken and
  // "9:5" is not. Colon and full stop both separate, and nothing may follow the minutes.
  const TimeCase cases[] = {
      {"15:30", 15, 30}, {"9:05", 9, 5},      {"15.30", 15, 30}, {"0:00", 0, 0},  {"23:59", 23, 59}, {"09:05", 9, 5},
      {"24:00", -1, 0},  {"9:5", -1, 0},      {"15:60", -1, 0},  {"1530", -1, 0}, {":30", -1, 0},    {"15:", -1, 0},
      {"-1:00", -1, 0},  {"15:30:00", -1, 0}, {"", -1, 0},       {"a:bc", -1, 0}, {"123:00", -1, 0}, {"1 :30", -1, 0}};
  for (const TimeCase& c : cases) {
    const std::optional<Time> time = parse_time_of_day(c.text);
    // The -1 stands only for a refusal in this table; the parser itself reports one with an empty
    // optional, so there is no hour to compare.
    if (c.hour < 0) {
      EXPECT_FALSE(time) << c.text;
      continue;
    }
    ASSERT_TRUE(time) << c.text;
    EXPECT_EQ(time->hour, c.hour) << c.text;
    EXPECT_EQ(time->minute, c.minute) << c.text;
  }
}

struct DayCase {
  const char* text;
  int hour, minute;      // the appointment's time, which decides whether today's weekday is today
  int day, month, year;  // day 0: refused
};

TEST(TerminalWords, DaysOfAppointments) {
  // Weekdays are accepted in full, with or without the accent, and in short forms, in either case.
  // "LUNEDÌ" needs more than ASCII lowering, as its last letter takes two bytes in UTF-8. Dates
  // must be year-month-day with all their digits and exist in the calendar: 29 February is taken
  // for 2028 and refused for 2027.
  const DayCase cases[] = {{"2026-12-21", 9, 0, 21, 12, 2026},
                           {"2027-02-28", 9, 0, 28, 2, 2027},
                           {"2028-02-29", 9, 0, 29, 2, 2028},
                           {"oggi", 11, 0, 17, 12, 2026},
                           {"Oggi", 11, 0, 17, 12, 2026},
                           {"domani", 9, 0, 18, 12, 2026},
                           {"DOMANI", 9, 0, 18, 12, 2026},
                           {"lunedì", 9, 0, 21, 12, 2026},
                           {"lunedi", 9, 0, 21, 12, 2026},
                           {"lun", 9, 0, 21, 12, 2026},
                           {"Lunedì", 9, 0, 21, 12, 2026},
                           {"LUNEDÌ", 9, 0, 21, 12, 2026},
                           {"giovedì", 10, 31, 17, 12, 2026},
                           {"giovedì", 10, 30, 24, 12, 2026},
                           {"gio", 9, 0, 24, 12, 2026},
                           {"giov", 11, 0, 17, 12, 2026},
                           {"mer", 9, 0, 23, 12, 2026},
                           {"merc", 9, 0, 23, 12, 2026},
                           {"mercoledì", 9, 0, 23, 12, 2026},
                           {"venerdì", 9, 0, 18, 12, 2026},
                           {"sabato", 9, 0, 19, 12, 2026},
                           {"dom", 9, 0, 20, 12, 2026},
                           {"domenica", 9, 0, 20, 12, 2026},
                           {"martedì", 9, 0, 22, 12, 2026},
                           {"2027-02-29", 9, 0, 0, 0, 0},
                           {"2026-13-01", 9, 0, 0, 0, 0},
                           {"2026-00-10", 9, 0, 0, 0, 0},
                           {"2026-12-32", 9, 0, 0, 0, 0},
                           {"2026-12-00", 9, 0, 0, 0, 0},
                           {"21-12-2026", 9, 0, 0, 0, 0},
                           {"2026-1-05", 9, 0, 0, 0, 0},
                           {"2026/12/21", 9, 0, 0, 0, 0},
                           {"ieri", 9, 0, 0, 0, 0},
                           {"lunedìx", 9, 0, 0, 0, 0},
                           {"", 9, 0, 0, 0, 0},
                           {"lu", 9, 0, 0, 0, 0}};
  for (const DayCase& c : cases) {
    // The time is needed to settle today's own weekday. At 10:30 on a Thursday, "giovedì" with
    // 10:31 is still today, the 17th, but with 10:30 it is the 24th, because the current minute
    // counts as gone.
    const std::optional<Date> date = parse_day(c.text, Time{c.hour, c.minute}, kNow);
    const std::string what = std::string(c.text) + " at " + std::to_string(c.hour) + ":" + std::to_string(c.minute);
    if (c.day == 0) {
      EXPECT_FALSE(date) << what;
      continue;
    }
    ASSERT_TRUE(date) << what;
    EXPECT_EQ(date->day, c.day) << what;
    EXPECT_EQ(date->month, c.month) << what;
    EXPECT_EQ(date->year, c.year) << what;
  }
}

TEST(TerminalWords, TomorrowAndNextWeekdayCrossTheYear) {
  // 31 December 2026 is a Thursday, so "domani" has to carry into 1 January 2027 and "lun" into
  // the 4th. Adding to the day number alone would give 32 and 35.
  const std::tm new_years_eve = local_tm(31, 12, 2026, 20, 0, 4);
  const std::optional<Date> tomorrow = parse_day("domani", Time{9, 0}, new_years_eve);
  ASSERT_TRUE(tomorrow);
  EXPECT_EQ(tomorrow->day, 1);
  EXPECT_EQ(tomorrow->year, 2027);
  const std::optional<Date> monday = parse_day("lun", Time{9, 0}, new_years_eve);
  ASSERT_TRUE(monday);
  EXPECT_EQ(monday->day, 4);
  EXPECT_EQ(monday->month, 1);
}

TEST(TerminalWords, ReminderHours) {
  // The result is the stored form, one less than the hours typed, so "1" gives 0. That 0 is a
  // valid value; a refusal is the empty optional.
  EXPECT_EQ(parse_reminder_hours("1"), 0);
  EXPECT_EQ(parse_reminder_hours("2"), 1);
  EXPECT_EQ(parse_reminder_hours("3"), 2);
  for (const char* bad : {"0", "4", "2h", "", "-1", "01", " 2"}) EXPECT_FALSE(parse_reminder_hours(bad)) << bad;
}

TEST(TerminalEvents, AnAppointmentIsMadeAsTheEditorWouldKeepIt) {
  const MadeEvent made = make_appointment("Caffè", "al bar", "lun", "15:30", kNow);
  ASSERT_TRUE(made.event) << made.error;
  const Event& e = *made.event;
  EXPECT_EQ(e.type, kTypeAppointment);
  EXPECT_STREQ(e.name, "Caff\xe8");  // Latin-1, as the record keeps it
  EXPECT_STREQ(e.description, "al bar");
  EXPECT_EQ(e.date.day, 21);
  EXPECT_EQ(e.time.hour, 15);
  EXPECT_EQ(e.time.minute, 30);
  // "lun" gives Monday the 21st, and wday is filled in to match even though an appointment is
  // placed by its date.
  EXPECT_EQ(e.wday, 1);
  EXPECT_FALSE(e.notified_60 || e.notified_30 || e.notified_due);
  // The name is stored with one byte for è and has to be turned back into UTF-8 for this line.
  EXPECT_EQ(added_line(e, kNow), "aggiunto: Caffè, lun 21 dic 15:30");
  // 10:31 is the earliest time today that is accepted, one minute after now.
  const MadeEvent today = make_appointment("Dentista", "", "oggi", "10:31", kNow);
  ASSERT_TRUE(today.event) << today.error;
  EXPECT_EQ(added_line(*today.event, kNow), "aggiunto: Dentista, oggi 10:31");
}

TEST(TerminalEvents, WeeklyEventsAndRemindersAreMade) {
  const MadeEvent weekly = make_weekly_event("Yoga", "", "giovedì", "9:05", kNow);
  ASSERT_TRUE(weekly.event) << weekly.error;
  EXPECT_EQ(weekly.event->type, kTypeWeekly);
  EXPECT_EQ(weekly.event->wday, 4);
  // At 10:30 this Thursday's 9:05 is already over, yet the date is still today and not the 24th.
  EXPECT_EQ(weekly.event->date.day, 17) << "told from today on, as the editor sets one up";
  EXPECT_FALSE(weekly.event->notified_due);
  EXPECT_EQ(added_line(*weekly.event, kNow), "aggiunto: Yoga, ogni giov 9:05");
  const MadeEvent reminder = make_reminder("Acqua", "un bicchiere", "3", kNow);
  ASSERT_TRUE(reminder.event) << reminder.error;
  EXPECT_EQ(reminder.event->type, kTypeReminder);
  // Three hours are kept as 2, and added_line below adds the one back to say "ogni 3 ore".
  EXPECT_EQ(reminder.event->remind_every, 2);
  EXPECT_EQ(reminder.event->remind_timer, 0);
  EXPECT_EQ(added_line(*reminder.event, kNow), "aggiunto: Acqua, ogni 3 ore");
}

TEST(TerminalEvents, WhatTheEditorCouldNotMakeIsRefusedWithItsReason) {
  const std::string seventeen(kNameLimit, 'a');
  // The limit counts characters after conversion to Latin-1. Counting UTF-8 bytes would find 18
  // here and refuse a name that fits.
  const std::string accented_seventeen = "è" + std::string(kNameLimit - 1, 'a');  // 18 bytes, 17 characters
  struct Case {
    std::string name, description, day, time;
    const char* reason;  // empty: accepted
  };
  // Each limit is tried at its last accepted length and one beyond. Three different inputs lead to
  // the Latin-1 reason: € has no place in that set, a tab is a control code, and a lone 0xC3 is
  // the start of a UTF-8 character that never ends.
  const Case cases[] = {
      {"Dentista", "", "oggi", "10:30", "already passed"},  // the minute now is in has come
      {"Dentista", "", "2026-12-17", "9:00", "already passed"},
      {"Dentista", "", "2025-01-01", "9:00", "already passed"},
      {"", "", "domani", "9:00", "empty"},
      {seventeen, "", "domani", "9:00", ""},
      {accented_seventeen, "", "domani", "9:00", ""},
      {seventeen + "a", "", "domani", "9:00", "longer than 17"},
      {"Euro €", "", "domani", "9:00", "Latin-1"},
      {"Tab\there", "", "domani", "9:00", "Latin-1"},
      {std::string("Rotto \xc3"), "", "domani", "9:00", "Latin-1"},
      {"Dentista", std::string(kDescriptionLimit, 'd'), "domani", "9:00", ""},
      {"Dentista", std::string(kDescriptionLimit + 1, 'd'), "domani", "9:00", "description is longer"},
      {"Dentista", "emoji 🦉", "domani", "9:00", "description holds"},
      {"Dentista", "", "2026-02-30", "9:00", "no date"},
      {"Dentista", "", "domani", "25:00", "no time"},
  };
  for (const Case& c : cases) {
    const MadeEvent made = make_appointment(c.name, c.description, c.day, c.time, kNow);
    if (std::strlen(c.reason) == 0) {
      EXPECT_TRUE(made.event) << c.name << ": " << made.error;
      continue;
    }
    EXPECT_FALSE(made.event) << c.name << " " << c.day << " " << c.time;
    // Only a fragment of the message is compared, enough to tell that the refusal came for the
    // expected reason and not for some other fault in the input.
    EXPECT_NE(made.error.find(c.reason), std::string::npos) << made.error;
    EXPECT_EQ(made.error.find('\n'), std::string::npos) << "one line";
  }
  // "giorno" begins with the accepted short form "gio", so matching weekdays by their first
  // letters alone would let it through as Thursday.
  EXPECT_FALSE(make_weekly_event("Yoga", "", "giorno", "9:00", kNow).event);
  EXPECT_FALSE(make_weekly_event("Yoga", "", "lun", "9", kNow).event);
  EXPECT_FALSE(make_reminder("Acqua", "", "4", kNow).event);
  // Reminders have no day or time to check, but an empty name is refused for them as it is for
  // appointments.
  EXPECT_FALSE(make_reminder("", "", "1", kNow).event);
}

}  // namespace
