// Local times as instants across daylight saving (Europe/Rome: 28 March 2027 the clock jumps
// from 02:00 to 03:00, 31 October 2027 it goes back from 03:00 to 02:00), minutes left between
// instants, and which occurrence of a weekly event is the one to tell.
#include <gtest/gtest.h>

#include <string>

#include "calendar/civil_time.h"
#include "support/calendar_time.h"

namespace {

// The zone is a member, so it is in force before a test body starts and until the fixture is
// destroyed.
class InRome : public testing::Test {
 protected:
  ScopedTimeZone zone_{"Europe/Rome"};
};

// The year is absent because the loop passes 2027 for each case.
struct WallCase {
  const char* what;
  int day, month, hour, minute;
  std::time_t utc;  // the instant the wall clock shows it
};

TEST_F(InRome, WallClockTimesBecomeTheInstantsTheClockShowsThem) {
  // A skipped time is read with the winter offset still in force before the jump: 02:30 less one
  // hour is 01:30 UTC, which the clock shows as 03:30. A repeated time is read with the summer
  // offset: 02:30 less two hours is 00:30 UTC, its first showing. Two different wall times, 02:00
  // and 03:00 in spring, therefore share the instant 01:00 UTC.
  const WallCase cases[] = {
      {"spring, last minute before the jump", 28, 3, 1, 59, utc_instant(28, 3, 2027, 0, 59)},
      {"spring, skipped 02:00 reads as 03:00", 28, 3, 2, 0, utc_instant(28, 3, 2027, 1, 0)},
      {"spring, skipped 02:30 reads as 03:30", 28, 3, 2, 30, utc_instant(28, 3, 2027, 1, 30)},
      {"spring, 03:00 after the jump", 28, 3, 3, 0, utc_instant(28, 3, 2027, 1, 0)},
      {"spring, 03:15", 28, 3, 3, 15, utc_instant(28, 3, 2027, 1, 15)},
      {"autumn, 01:59 summer time", 31, 10, 1, 59, utc_instant(30, 10, 2027, 23, 59)},
      {"autumn, repeated 02:00 is its first showing", 31, 10, 2, 0, utc_instant(31, 10, 2027, 0, 0)},
      {"autumn, repeated 02:30 is its first showing", 31, 10, 2, 30, utc_instant(31, 10, 2027, 0, 30)},
      {"autumn, 03:00 winter time", 31, 10, 3, 0, utc_instant(31, 10, 2027, 2, 0)},
      {"an ordinary winter day", 17, 12, 10, 0, utc_instant(17, 12, 2027, 9, 0)},
  };
  for (const WallCase& c : cases) EXPECT_EQ(local_instant(c.day, c.month, 2027, c.hour, c.minute), c.utc) << c.what;
}

TEST_F(InRome, TheClockTimeOfEveryMinuteAroundBothChangesLeadsBackToItsInstant) {
  // The clock's own broken-down time tells the two showings of the repeated hour apart.
  for (const std::time_t start : {utc_instant(27, 3, 2027, 22, 0), utc_instant(30, 10, 2027, 22, 0)}) {
    // Both changes happen at 01:00 UTC, three hours after the start, so the six hours hold 180
    // minutes on each side.
    for (std::time_t t = start; t < start + 6 * 3600; t += 60) {
      // The last second of the minute is used, so an instant_of that rounded or kept the seconds
      // would miss t.
      const std::tm clock = local_tm_at(t + 59);  // seconds are dropped
      // ASSERT stops at the first wrong minute instead of reporting hundreds. The offset is
      // printed because hour and minute alone do not say which showing of the repeated hour
      // failed.
      ASSERT_EQ(instant_of(clock), t) << "clock showing " << clock.tm_hour << ":" << clock.tm_min << " offset "
                                      << clock.tm_gmtoff;
    }
  }
}

// The appointment is kept as wall-clock fields and turned into an instant only in the loop, while
// now is given as an instant, so that each of the two showings of 02:00 can be named.
struct LeftCase {
  const char* what;
  std::tm appointment_wall;  // date and time as the record holds them
  std::time_t now;
  double minutes;
};

TEST_F(InRome, MinutesLeftAreRealMinutesAcrossTheChange) {
  const std::tm spring_0315 = local_tm(28, 3, 2027, 3, 15, 0);
  const std::tm autumn_0300 = local_tm(31, 10, 2027, 3, 0, 0);
  // 03:15 in spring is 01:15 UTC. At 01:59 on the clock it is 00:59 UTC, so 16 minutes are left
  // where the clock faces differ by 76. In autumn the clock reads 02:00 twice, with 120 and then
  // 60 minutes to go.
  const LeftCase cases[] = {
      {"spring 60-minute notice at 01:15", spring_0315, utc_instant(28, 3, 2027, 0, 15), 60},
      {"spring 30-minute notice at 01:45", spring_0315, utc_instant(28, 3, 2027, 0, 45), 30},
      {"spring, at 01:59 only 16 minutes are left", spring_0315, utc_instant(28, 3, 2027, 0, 59), 16},
      {"spring, at 03:00 15 are left", spring_0315, utc_instant(28, 3, 2027, 1, 0), 15},
      {"autumn, first 02:00: two hours left", autumn_0300, utc_instant(31, 10, 2027, 0, 0), 120},
      {"autumn, second 02:00: one hour left", autumn_0300, utc_instant(31, 10, 2027, 1, 0), 60},
      {"autumn, second 02:59: one minute left", autumn_0300, utc_instant(31, 10, 2027, 1, 59), 1},
  };
  for (const LeftCase& c : cases) {
    const std::tm& w = c.appointment_wall;
    // tm counts months from 0 and years from 1900, while local_instant takes both as written.
    const std::int64_t due = local_instant(w.tm_mday, w.tm_mon + 1, w.tm_year + 1900, w.tm_hour, w.tm_min);
    // Half a minute is added to now, and the answer must still be whole: the seconds of the
    // current time do not count.
    EXPECT_DOUBLE_EQ(minutes_until(due, local_tm_at(c.now + 30)), c.minutes) << c.what;
  }
}

TEST(Instants, WithoutDaylightSavingAWallTimeIsItsUtcInstant) {
  ScopedTimeZone utc("UTC");
  EXPECT_EQ(local_instant(17, 12, 2026, 10, 30), utc_instant(17, 12, 2026, 10, 30));
  // February 2027 has 28 days, so its 31st is three days later, 3 March.
  EXPECT_EQ(local_instant(31, 2, 2027, 8, 0), utc_instant(3, 3, 2027, 8, 0)) << "days roll as in the minute count";
  // A pinned time built by hand carries no offset; away from a change that reads the same.
  EXPECT_DOUBLE_EQ(minutes_until(local_instant(17, 12, 2026, 10, 45), local_tm(17, 12, 2026, 10, 0, 4)), 45);
}

TEST(Instants, DayNumbersAndDatesAreInverse) {
  EXPECT_EQ(day_number(1, 1, 1970), 0);
  // In UTC each day is 86400 seconds, so dividing a midnight by that gives the day number.
  EXPECT_EQ(day_number(17, 12, 2026), utc_instant(17, 12, 2026, 0, 0) / 86400);
  // About 2190 years on each side of 1970, so negative day numbers are covered too. The step of
  // 997 keeps the run short while it falls on varied days and months.
  for (std::int64_t day = -800000; day <= 800000; day += 997) {
    const Date d = date_of_day(day);
    ASSERT_EQ(day_number(d.day, d.month, d.year), day) << d.day << "/" << d.month << "/" << d.year;
    // The round trip alone would accept a date such as 32 January if day_number rolls it over, so
    // the ranges are checked as well.
    ASSERT_TRUE(d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31);
  }
  const Date leap = date_of_day(day_number(29, 2, 2028));
  EXPECT_EQ(leap.day, 29);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.year, 2028);
}

// A weekly event on Thursday at 10:00, looked at around Thursday 17 December 2026 (UTC).
struct WeeklyCase {
  const char* what;
  std::tm now;
  std::int64_t done_day;      // occurrences dated up to this day have been told
  std::int64_t expected_day;  // the occurrence to tell
  // Negative once the occurrence is overdue: Friday 09:00 for Thursday 10:00 is 23 hours late,
  // -1380.
  double minutes_left;
};

TEST(WeeklyOccurrence, EachOccurrenceOnceTheMissedOneLateAndNothingTwice) {
  ScopedTimeZone utc("UTC");
  const std::int64_t thu = day_number(17, 12, 2026);
  const std::int64_t last_thu = thu - 7, next_thu = thu + 7;
  // done_day decides as much as the clock does. At Thursday 10:00 with last Thursday done, today's
  // is due with 0 left; with today done, the answer moves on 7 x 1440 minutes. A clock set back to
  // 19 November does not reopen weeks already told, so the wait is 35 days and an hour. For an
  // event set up on Monday 21 December, done_day is the Sunday, so the Thursday before it counts
  // as told.
  const WeeklyCase cases[] = {
      {"the hour before: today's, 60 left", local_tm(17, 12, 2026, 9, 0, 4), thu - 1, thu, 60},
      {"its minute: today's, due", local_tm(17, 12, 2026, 10, 0, 4), last_thu, thu, 0},
      {"past its time, not told: today's, overdue", local_tm(17, 12, 2026, 10, 20, 4), last_thu, thu, -20},
      {"told in its minute: next week's", local_tm(17, 12, 2026, 10, 0, 4), thu, next_thu, 7 * 1440},
      {"a day forward across it: yesterday's, late", local_tm(18, 12, 2026, 9, 0, 5), last_thu, thu, -1380},
      {"told, then a day forward: next week's", local_tm(18, 12, 2026, 9, 0, 5), thu, next_thu, 6 * 1440 + 60},
      {"told, clock set back before it: not again", local_tm(17, 12, 2026, 9, 0, 4), thu, next_thu, 7 * 1440 + 60},
      {"three weeks away: only the latest, late", local_tm(19, 12, 2026, 10, 0, 6), thu - 21, thu, -2 * 1440},
      {"clock set back a month: the first after the told one", local_tm(19, 11, 2026, 9, 0, 4), thu, next_thu,
       35 * 1440 + 60},
      {"set up on a Monday: no past one", local_tm(21, 12, 2026, 8, 0, 1), day_number(21, 12, 2026) - 1, thu + 7,
       3 * 1440 + 120},
  };
  for (const WeeklyCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Weekdays count from Sunday as 0, so 4 is Thursday.
    const auto occurrence = weekly_occurrence(4, 10, 0, c.done_day, c.now);
    // ASSERT, since the checks below dereference the optional.
    ASSERT_TRUE(occurrence.has_value());
    EXPECT_EQ(occurrence->day, c.expected_day);
    EXPECT_DOUBLE_EQ(minutes_until(occurrence->instant, c.now), c.minutes_left);
  }
  // The weekdays run from 0 to 6; a value outside gives no occurrence rather than being wrapped
  // round.
  EXPECT_FALSE(weekly_occurrence(7, 10, 0, thu, local_tm(17, 12, 2026, 9, 0, 4))) << "no such weekday";
  EXPECT_FALSE(weekly_occurrence(-1, 10, 0, thu, local_tm(17, 12, 2026, 9, 0, 4)));
}

TEST_F(InRome, AWeeklyEventInTheSkippedHourFallsDueAsTheClockReachesItsPlace) {
  // Sunday 28 March 2027, weekly on Sunday at 02:30: due at 03:30 summer time.
  const std::int64_t sunday = day_number(28, 3, 2027);
  // The clock has just jumped from 02:00 to 03:00, and 02:30 was never shown. The occurrence keeps
  // Sunday as its day and is still ahead.
  const auto at_0300 = weekly_occurrence(0, 2, 30, sunday - 1, local_tm_at(utc_instant(28, 3, 2027, 1, 0)));
  ASSERT_TRUE(at_0300);
  EXPECT_EQ(at_0300->day, sunday);
  EXPECT_EQ(at_0300->instant, utc_instant(28, 3, 2027, 1, 30));
  EXPECT_DOUBLE_EQ(minutes_until(at_0300->instant, local_tm_at(utc_instant(28, 3, 2027, 1, 0))), 30);
  // A week later the same wall time is an ordinary summer-time instant.
  const auto next = weekly_occurrence(0, 2, 30, sunday, local_tm_at(utc_instant(28, 3, 2027, 2, 0)));
  ASSERT_TRUE(next);
  // 02:30 on 4 April at +02:00 is 00:30 UTC, which is 167 hours after the previous occurrence and
  // not 168.
  EXPECT_EQ(next->instant, utc_instant(4, 4, 2027, 0, 30));
}

}  // namespace
