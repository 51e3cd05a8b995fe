// The calendar screens' decisions apart from drawing: the list's rows and scroll clamp,
// minutes left and the notice flags, the arrows' wrapping and the texts of every line.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "calendar/event_editor.h"
#include "calendar/event_list.h"
#include "calendar/notices.h"
#include "calendar_lines_support.h"

namespace {

using namespace lines_test;

// The clock is pinned to the same `now` that the tests pass as an argument, so functions that read
// the local time and functions that are given it agree. Pinning a null pointer afterwards gives
// the real clock back.
class CalendarLines : public testing::Test {
 protected:
  void SetUp() override { pin_local_time(&now); }
  void TearDown() override { pin_local_time(nullptr); }
  const std::tm now = thursday();  // Thursday 17 December 2026, 10:40
};

// "Oggi" needs day, month and year to match, which is why some dates differ from today in just one
// of them. The hour is written without padding and the minute with it, as in 9:05. A weekday
// outside 0 to 6 has an empty name, so its text ends after "ogni ".
TEST_F(CalendarLines, ListRowTexts) {
  struct Case {
    const char* label;
    Event event;
    const char* date;
    const char* time;
  } cases[] = {
      {"appointment today", appointment(17, 12, 2026, 8, 0), "Oggi", "8:00"},
      {"next month", appointment(17, 1, 2027, 10, 30), "17/1/2027", "10:30"},
      {"tomorrow at 09:05", appointment(18, 12, 2026, 9, 5), "18/12/2026", "9:05"},
      {"same day and month a year earlier", appointment(17, 12, 2025, 9, 0), "17/12/2025", "9:00"},
      {"same day a month earlier", appointment(17, 11, 2026, 9, 0), "17/11/2026", "9:00"},
      {"weekly on Thursday", weekly(4, 8, 15), "Oggi", "8:15"},
      {"weekly on Wednesday", weekly(3, 8, 15), "ogni merc", "8:15"},
      {"weekly with a damaged weekday", weekly(99, 8, 15), "ogni ", "8:15"},
      {"reminder", reminder(0), "promemoria", "/"},
      {"unknown type", named("", 7), "", "10:00"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(list_date_text(c.event, now), c.date);
    EXPECT_EQ(list_time_text(c.event), c.time);
  }
  EXPECT_EQ(list_name_text(named("", 0)), "evento senza nome");
  EXPECT_EQ(list_name_text(named("Dentista", 0)), "Dentista");
}

// A page shows 12 rows, so the largest offset is the count less 12, and never below 0: 20 events
// give 8, 19 give 7, and 12 or fewer give 0. The down arrow is grey once the offset has reached
// that limit, since no event lies below the page.
TEST_F(CalendarLines, ScrollOffsetStaysWithinTheLastFullPage) {
  struct Case {
    int swap;
    std::size_t count;
    int clamped;
    bool down_grey;
  } cases[] = {
      {0, 0, 0, true},   {3, 0, 0, true},   {0, 12, 0, true},   {1, 12, 0, true},
      {0, 13, 0, false}, {1, 13, 1, true},  {2, 13, 1, true},   {8, 20, 8, true},
      {8, 19, 7, true},  {5, 20, 5, false}, {-4, 20, 0, false}, {INT_MAX, 20, 8, true},
  };
  for (const Case& c : cases) {
    const int clamped = clamp_swap(c.swap, c.count);
    EXPECT_EQ(clamped, c.clamped) << "swap " << c.swap << " of " << c.count;
    EXPECT_EQ(nothing_below(clamped, c.count), c.down_grey) << "swap " << c.swap << " of " << c.count;
  }
}

// The index is row plus offset, and its parity picks the shade, so an event keeps its colour while
// the list scrolls: 3 + 5 and 2 + 6 are both 8. Hover colour needs an event under the pointer; row
// 5 of a five-event list has index 5, one past the last.
TEST_F(CalendarLines, RowShadingFollowsTheEventIndex) {
  // Dark shades (the white row texts stay legible over them), alternating by event index.
  constexpr RowColour kEven{0.02f, 0.12f, 0.16f, 0.45f}, kOdd{0.02f, 0.12f, 0.16f, 0.35f}, kHover{0.3f, 0.24f, 0, 0.5f};
  struct Case {
    int row, swap;
    std::size_t count;
    bool hovered;
    RowColour want;
  } cases[] = {
      {3, 5, 20, false, kEven},                            // index 8
      {2, 6, 20, false, kEven},                            // the same event one row up
      {3, 6, 20, false, kOdd},                             // index 9
      {0, 0, 0, false, kEven},                             // no events: shading alternates all the same
      {1, 0, 0, false, kOdd},   {3, 5, 20, true, kHover},  // hovered over an event
      {5, 0, 5, true, kOdd},                               // hovered over an empty row: plain shading
  };
  for (const Case& c : cases) {
    const RowColour colour = row_colour(c.row, c.swap, c.count, c.hovered);
    SCOPED_TRACE("row " + std::to_string(c.row) + " swap " + std::to_string(c.swap));
    EXPECT_FLOAT_EQ(colour.r, c.want.r);
    EXPECT_FLOAT_EQ(colour.g, c.want.g);
    EXPECT_FLOAT_EQ(colour.b, c.want.b);
    EXPECT_FLOAT_EQ(colour.a, c.want.a);
  }
}

// Counted from 10:40, so 11:25 is 45 minutes away and 10:30 gives -10. Kinds without a due moment
// give 999, which is above both notice limits and therefore sets no flag in the test below.
TEST_F(CalendarLines, MinutesLeftToday) {
  struct Case {
    const char* label;
    Event event;
    double left;
  } cases[] = {
      {"appointment in 45 minutes", appointment(17, 12, 2026, 11, 25), 45},
      {"appointment 10 minutes ago", appointment(17, 12, 2026, 10, 30), -10},
      {"appointment tomorrow", appointment(18, 12, 2026, 10, 40), 1440},
      {"weekly today at 11:00", weekly(4, 11, 0), 20},
      {"weekly on another day: its next occurrence, tomorrow", weekly(5, 11, 0), 1440 + 20},
      {"reminder", reminder(1), 999},
      {"unknown type", named("", 7), 999},
  };
  // DOUBLE_EQ allows only a few units of rounding, so each result has to be a whole number of
  // minutes in practice.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(minutes_left(c.event, now), c.left) << c.label;
}

// Both limits are inclusive: 60 sets the first flag and 30 sets the first two. The due flag needs
// a time already past, so 0 does not set it and -10 does.
TEST_F(CalendarLines, TheViewRecordsTheNoticesSeen) {
  struct Case {
    double left, left_after;
    bool n60, n30, due;
  } cases[] = {
      {45, 45, true, false, false},    {30, 30, true, true, false}, {60, 60, true, false, false},
      {61, 61, false, false, false},   {0, 0, true, true, false},   {-10, 0, true, true, true},
      {999, 999, false, false, false},
  };
  for (const Case& c : cases) {
    Event e = appointment(17, 12, 2026, 11, 0);
    // A separate variable, because the call takes it by reference and raises a negative value to
    // 0. The table row stays unchanged for the messages.
    double left = c.left;
    record_seen_notices(e, left);
    EXPECT_DOUBLE_EQ(left, c.left_after) << c.left;
    EXPECT_EQ(e.notified_60, c.n60) << c.left;
    EXPECT_EQ(e.notified_30, c.n30) << c.left;
    EXPECT_EQ(e.notified_due, c.due) << c.left;
  }
}

// All flags start set, and each of the two early ones is cleared only when more time is left than
// its limit. At 31 minutes the 30-minute notice can come again while the 60-minute one stays
// marked; at 61 both can.
TEST_F(CalendarLines, TheEditorRearmsNoticesOfAnEventMovedLater) {
  struct Case {
    double left;
    bool n60, n30;
  } cases[] = {{20, true, true}, {30, true, true}, {31, true, false}, {61, false, false}, {-5, true, true}};
  for (const Case& c : cases) {
    Event e = appointment(17, 12, 2026, 11, 0);
    e.notified_60 = e.notified_30 = e.notified_due = true;
    rearm_notices(e, c.left);
    EXPECT_EQ(e.notified_60, c.n60) << c.left;
    EXPECT_EQ(e.notified_30, c.n30) << c.left;
    EXPECT_TRUE(e.notified_due) << "only a change of date or time clears it";
  }
}

// Day, month, weekday, hour and minute wrap at their ends. The year does not: it stops at 1900
// going down and at INT_MAX going up. A value outside its range goes to the lowest one on a step
// up and to the highest on a step down, so day 99 becomes 1 or 31.
TEST_F(CalendarLines, ArrowsWrapAndClearTheDueNotice) {
  struct Case {
    DateField field;
    int before, delta, after;
  } cases[] = {
      {DateField::kDay, 31, +1, 1},
      {DateField::kDay, 1, -1, 31},
      {DateField::kMonth, 12, +1, 1},
      {DateField::kMonth, 1, -1, 12},
      {DateField::kYear, 2026, +1, 2027},
      {DateField::kYear, 1900, -1, 1900},
      {DateField::kWday, 6, +1, 0},
      {DateField::kWday, 0, -1, 6},
      {DateField::kHour, 23, +1, 0},
      {DateField::kHour, 0, -1, 23},
      {DateField::kMinute, 59, +1, 0},
      {DateField::kMinute, 0, -1, 59},
      // Damaged values land back in range without overflowing (a day within December).
      {DateField::kDay, 99, -1, 31},
      {DateField::kDay, 99, +1, 1},
      {DateField::kDay, INT_MIN, -1, 31},
      {DateField::kWday, 99, +1, 0},
      {DateField::kWday, -7, -1, 6},
      {DateField::kYear, INT_MIN, -1, 1900},
      {DateField::kYear, INT_MAX, +1, INT_MAX},
      {DateField::kHour, INT_MIN, -1, 23},
  };
  for (const Case& c : cases) {
    Event e = appointment(17, 12, 2026, 10, 30);
    // The enum value is used as an index, so this array must list the fields in the order
    // DateField declares them.
    int* field[] = {&e.date.day, &e.date.month, &e.date.year, &e.wday, &e.time.hour, &e.time.minute};
    int& value = *field[static_cast<int>(c.field)];
    value = c.before;
    e.notified_due = true;
    step_date_field(e, c.field, c.delta);
    EXPECT_EQ(value, c.after) << "field " << static_cast<int>(c.field) << " from " << c.before;
    // The due flag survives only when the step changed nothing, as at the year's two limits.
    // Otherwise the event has moved and can become due again.
    EXPECT_EQ(e.notified_due, c.after == c.before) << "field " << static_cast<int>(c.field) << " from " << c.before;
  }
}

// The month's length limits the day after any arrow, not only the day's own. A longer day is cut,
// so 31 January plus a month is 28 February, or the 29th in a leap year, and the month itself does
// not roll over. With 31 February stored, a step down gives 28, the last real day, and not 30.
TEST_F(CalendarLines, TheDayStaysWithinItsMonth) {
  struct Case {
    const char* label;
    Date before;
    DateField field;
    int delta;
    Date after;
  } cases[] = {
      {"up past the end of February", {28, 2, 2027}, DateField::kDay, +1, {1, 2, 2027}},
      {"up to the leap day", {28, 2, 2028}, DateField::kDay, +1, {29, 2, 2028}},
      {"up past the leap day", {29, 2, 2028}, DateField::kDay, +1, {1, 2, 2028}},
      {"2100 is no leap year", {28, 2, 2100}, DateField::kDay, +1, {1, 2, 2100}},
      {"2000 is one", {28, 2, 2000}, DateField::kDay, +1, {29, 2, 2000}},
      {"down from 1 in February", {1, 2, 2027}, DateField::kDay, -1, {28, 2, 2027}},
      {"down from 1 in a leap February", {1, 2, 2024}, DateField::kDay, -1, {29, 2, 2024}},
      {"down from 1 in November", {1, 11, 2026}, DateField::kDay, -1, {30, 11, 2026}},
      {"up past 30 November", {30, 11, 2026}, DateField::kDay, +1, {1, 11, 2026}},
      {"31 January, a month on", {31, 1, 2027}, DateField::kMonth, +1, {28, 2, 2027}},
      {"31 January, a month on in a leap year", {31, 1, 2028}, DateField::kMonth, +1, {29, 2, 2028}},
      {"31 December, a month back", {31, 12, 2026}, DateField::kMonth, -1, {30, 11, 2026}},
      {"31 March, a month back", {31, 3, 2027}, DateField::kMonth, -1, {28, 2, 2027}},
      {"29 February, a year on", {29, 2, 2028}, DateField::kYear, +1, {28, 2, 2029}},
      {"29 February, a year back", {29, 2, 2028}, DateField::kYear, -1, {28, 2, 2027}},
      // A stored impossible day is pulled in by the first arrow touched.
      {"31 February stored, day up", {31, 2, 2027}, DateField::kDay, +1, {1, 2, 2027}},
      {"31 February stored, day down", {31, 2, 2027}, DateField::kDay, -1, {28, 2, 2027}},
      {"31 November stored, hour up", {31, 11, 2026}, DateField::kHour, +1, {30, 11, 2026}},
      {"day 0 stored, minute down", {0, 5, 2027}, DateField::kMinute, -1, {1, 5, 2027}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The time is the same in each case, and only the date is compared, so the hour and minute
    // rows show their effect on the day alone.
    Event e = appointment(c.before.day, c.before.month, c.before.year, 10, 30);
    step_date_field(e, c.field, c.delta);
    EXPECT_EQ(e.date.day, c.after.day);
    EXPECT_EQ(e.date.month, c.after.month);
    EXPECT_EQ(e.date.year, c.after.year);
  }
}

// A weekly event goes by its weekday, so its stored date is not corrected: 31 February stays at
// 31, where an appointment would be cut to 28.
TEST_F(CalendarLines, AWeeklyEventsTimeArrowsLeaveItsUnusedDate) {
  Event e = weekly(3, 10, 30);
  e.date = {31, 2, 2027};
  step_date_field(e, DateField::kHour, +1);
  step_date_field(e, DateField::kWday, +1);
  EXPECT_EQ(e.date.day, 31);
}

TEST_F(CalendarLines, DaysInMonth) {
  const int common[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Months are numbered from 1 and the table from 0. Between 2027 and 2028 only February may
  // differ.
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(days_in_month(m, 2027), common[m - 1]) << m;
    EXPECT_EQ(days_in_month(m, 2028), m == 2 ? 29 : common[m - 1]) << m;
  }
  // A century year is a leap year only when 400 divides it.
  EXPECT_EQ(days_in_month(2, 1900), 28);
  EXPECT_EQ(days_in_month(2, 2000), 29);
  EXPECT_EQ(days_in_month(2, INT_MAX), 28);  // 2147483647 is odd
  EXPECT_EQ(days_in_month(0, 2027), 31);     // a damaged month
  EXPECT_EQ(days_in_month(13, 2027), 31);
}

// Moves to the next multiple of five in the given direction instead of adding five: 3 goes up to
// 5, and 7 goes down to 5. Past the end it wraps, so 58 goes to 0 and 0 goes down to 55. Values
// outside 0 to 59 follow the single-step rule, so -7 going down lands on 59 and not on 55.
TEST_F(CalendarLines, HeldMinuteArrowsStepByFives) {
  struct Case {
    int before, direction, after;
  } cases[] = {{0, +1, 5}, {3, +1, 5},  {55, +1, 0}, {58, +1, 0}, {5, -1, 0},
               {7, -1, 5}, {0, -1, 55}, {2, -1, 0},  {61, +1, 0}, {-7, -1, 59}};
  for (const Case& c : cases) {
    Event e = appointment(17, 12, 2026, 10, c.before);
    e.notified_due = true;
    step_minute_by_five(e, c.direction);
    EXPECT_EQ(e.time.minute, c.after) << c.before << " by " << c.direction;
    // Wrapping through 0 does not carry into the hour.
    EXPECT_EQ(e.time.hour, 10);
    EXPECT_FALSE(e.notified_due);
  }
}

TEST_F(CalendarLines, MinuteWrapLeavesTheHour) {
  Event e = appointment(17, 12, 2026, 10, 59);
  step_date_field(e, DateField::kMinute, +1);
  EXPECT_EQ(e.time.minute, 0);
  EXPECT_EQ(e.time.hour, 10);
}

// The interval has three values, 0 to 2. A step whose result is still outside them lands on the
// opposite end: -5 plus 1 is below 0 and gives 2, and 9 minus 1 is above 2 and gives 0.
TEST_F(CalendarLines, ReminderIntervalWrapsBothWays) {
  struct Case {
    int before, delta, after;
  } cases[] = {{0, +1, 1}, {2, +1, 0}, {0, -1, 2}, {1, -1, 0}, {-5, +1, 2}, {9, -1, 0}};
  for (const Case& c : cases) {
    Event e = reminder(c.before);
    e.notified_due = true;
    step_remind_every(e, c.delta);
    EXPECT_EQ(e.remind_every, c.after) << c.before << " by " << c.delta;
    // Unlike the date and time arrows, a change of interval leaves the due flag set.
    EXPECT_TRUE(e.notified_due);
  }
  // The stored number is one less than the hours shown, so 2 reads as 3 hours. Numbers outside the
  // range give an empty text.
  EXPECT_EQ(interval_text(0), "Ricordamelo ogni ora");
  EXPECT_EQ(interval_text(1), "Ricordamelo ogni 2 ore");
  EXPECT_EQ(interval_text(2), "Ricordamelo ogni 3 ore");
  EXPECT_EQ(interval_text(-5), "");
  EXPECT_EQ(interval_text(3), "");
}

// Only the view replaces today's date with "Oggi"; with `in_view` false the weekday or the full
// date is shown even on the day itself. The spacing is part of the expected text: one space after
// the colon for weekly events, two for appointments.
TEST_F(CalendarLines, DateLines) {
  struct Case {
    Event event;
    bool in_view;
    const char* line;
  } cases[] = {
      {weekly(4, 9, 0), false, "Data: ogni giov"},  // on its weekday too
      {weekly(4, 9, 0), true, "Data: Oggi"},
      {weekly(3, 9, 0), true, "Data: ogni merc"},
      {weekly(99, 9, 0), false, "Data: ogni "},
      {appointment(17, 12, 2026, 9, 0), false, "Data:  17 / 12 / 2026"},
      {appointment(17, 12, 2026, 9, 0), true, "Data:  Oggi"},
      {appointment(18, 12, 2026, 9, 0), true, "Data:  18 / 12 / 2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(date_line_text(c.event, now, c.in_view), c.line);
}

// The countdown appears only in the view and only from 1 to 60 minutes; at 0 and at 61 the clock
// time is shown. The hour stays on the 24-hour clock beside the suffix, which is pm from 12 on, so
// 15:05 reads "15 : 05 (pm)" and midnight is 0 (am).
TEST_F(CalendarLines, TimeLines) {
  struct Case {
    Event event;
    // Handed to the function as it stands and not worked out from the event, so 999 can be used
    // for tomorrow's appointments.
    double left;
    bool in_view;
    const char* line;
  } cases[] = {
      {appointment(17, 12, 2026, 11, 25), 45, true, "Ora:  tra 45 minuti"},
      {appointment(17, 12, 2026, 11, 40), 60, true, "Ora:  tra 60 minuti"},
      {appointment(17, 12, 2026, 10, 41), 1, true, "Ora:  tra 1 minuto"},
      {appointment(17, 12, 2026, 10, 42), 2, true, "Ora:  tra 2 minuti"},
      {appointment(17, 12, 2026, 11, 25), 45, false, "Ora:   11 : 25 (am)"},
      {appointment(17, 12, 2026, 10, 40), 0, true, "Ora:   10 : 40 (am)"},
      {appointment(17, 12, 2026, 11, 41), 61, true, "Ora:   11 : 41 (am)"},
      {appointment(18, 12, 2026, 15, 5), 999, true, "Ora:   15 : 05 (pm)"},
      {appointment(18, 12, 2026, 12, 0), 999, false, "Ora:   12 : 00 (pm)"},
      {appointment(18, 12, 2026, 0, 0), 999, false, "Ora:   0 : 00 (am)"},
  };
  for (const Case& c : cases) EXPECT_EQ(time_line_text(c.event, c.left, c.in_view), c.line);
}

}  // namespace
