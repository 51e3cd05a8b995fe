// Real-time due moments of events, and the weekly event's told occurrence kept in its own
// record: across a restart, a switched-off owl, a reschedule, and in the file's layout.
#include <gtest/gtest.h>

#include <cstring>

#include "calendar/notices.h"
#include "calendar_store_support.h"

namespace {

using namespace store_test;

// Days around Thursday 17 December 2026, in UTC.
const std::tm kMonday0900 = local_tm(14, 12, 2026, 9, 0, 1);
const std::tm kThursday0900 = local_tm(17, 12, 2026, 9, 0, 4);
const std::tm kThursday1000 = local_tm(17, 12, 2026, 10, 0, 4);
const std::tm kThursday1005 = local_tm(17, 12, 2026, 10, 5, 4);
const std::tm kFriday0900 = local_tm(18, 12, 2026, 9, 0, 5);

class DueTimes : public testing::Test {
 protected:
  void SetUp() override { pin_local_time(&kMonday0900); }
  void TearDown() override { pin_local_time(nullptr); }
  // A weekly event on Thursday at 10:00, set up on Monday.
  Event thursday_weekly() {
    Event e = weekly("corso", 4, 10, 0);
    arm_weekly_from_today(e, kMonday0900);
    return e;
  }
  // Saved and read back, as at the next start.
  Event restarted(const Event& e) {
    const Bytes bytes = encode_events({e});
    std::string why;
    const auto loaded = decode_events(bytes.data(), bytes.size(), &why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(loaded.size(), 1u);
    return loaded.front();
  }
  ScopedTimeZone zone_{"UTC"};
};

TEST_F(DueTimes, AToldOccurrenceStaysToldAcrossARestartAndTheNextGetsAllItsNotices) {
  Event e = thursday_weekly();
  EXPECT_DOUBLE_EQ(due_minutes_left(e, kThursday0900), 60);
  e.notified_60 = e.notified_30 = true;  // both advance notices seen
  tell_occurrence(e, kThursday0900);
  EXPECT_FALSE(e.notified_due) << "an occurrence still ahead is not told by looking at it";
  tell_occurrence(e, kThursday1000);  // seen in its due minute
  EXPECT_FALSE(e.notified_60 || e.notified_30) << "next week's notices are armed";

  const Event after = restarted(e);
  EXPECT_DOUBLE_EQ(due_minutes_left(after, kThursday1005), 7 * 1440 - 5) << "not told again after a restart";
  EXPECT_DOUBLE_EQ(due_minutes_left(after, kFriday0900), 6 * 1440 + 60);
  EXPECT_FALSE(told_late(after, kFriday0900));
}

TEST_F(DueTimes, AnOccurrenceMissedWhileSwitchedOffIsToldLateAtTheNextStartOnce) {
  const Event saved_monday = restarted(thursday_weekly());  // the owl is off from Monday to Friday
  Event e = saved_monday;
  EXPECT_DOUBLE_EQ(due_minutes_left(e, kFriday0900), -23 * 60);
  EXPECT_TRUE(told_late(e, kFriday0900));
  tell_occurrence(e, kFriday0900);
  EXPECT_FALSE(told_late(e, kFriday0900));
  EXPECT_GT(due_minutes_left(e, kFriday0900), 60) << "only next week's is left";
  EXPECT_FALSE(told_late(saved_monday, kThursday1000)) << "on its own day it is simply due";
}

TEST_F(DueTimes, ARescheduleTellsTodaysOccurrenceAndNoneFromBefore) {
  Event e = thursday_weekly();
  tell_occurrence(e, kThursday1005);
  e.time.hour = 11;  // moved to 11:00 the same morning
  arm_weekly_from_today(e, kThursday1005);
  EXPECT_DOUBLE_EQ(due_minutes_left(e, kThursday1005), 55);
  e.time.hour = 9;  // or to 09:00, already past: told at once, not late
  EXPECT_DOUBLE_EQ(due_minutes_left(e, kThursday1005), -65);
  EXPECT_FALSE(told_late(e, kThursday1005));

  Event set_up_friday = weekly("nuovo", 4, 10, 0);
  arm_weekly_from_today(set_up_friday, kFriday0900);
  EXPECT_FALSE(told_late(set_up_friday, kFriday0900)) << "yesterday's occurrence was before it existed";
  EXPECT_GT(due_minutes_left(set_up_friday, kFriday0900), 60);
}

TEST_F(DueTimes, TheToldOccurrenceChangesOnlyTheDateAndFlagsOfTheRecord) {
  Event e = thursday_weekly();
  const Bytes before = encode_events({e});
  tell_occurrence(e, kFriday0900);
  const Bytes after = encode_events({e});
  ASSERT_EQ(after.size(), kCountSize + kEventRecordSize);
  for (std::size_t i = kCountSize; i < after.size(); ++i) {
    const std::size_t offset = i - kCountSize;
    const bool date = offset >= 532 && offset < 544, flags = offset >= 568 && offset < 571;
    if (!date && !flags) {
      EXPECT_EQ(after[i], before[i]) << "byte " << offset << " of the record";
    }
  }
  EXPECT_EQ(e.date.day, 17) << "the date of the occurrence told";
  EXPECT_EQ(e.date.month, 12);
  EXPECT_EQ(e.date.year, 2026);
  EXPECT_TRUE(e.notified_due);
}

TEST_F(DueTimes, RemindersAndDamagedWeekdaysHaveNoDueTime) {
  EXPECT_EQ(due_minutes_left(reminder("r", 0), kThursday1000), kNoTimeToday);
  Event bad = thursday_weekly();
  bad.wday = 9;
  EXPECT_EQ(due_minutes_left(bad, kThursday1000), kNoTimeToday);
  tell_occurrence(bad, kThursday1000);
  EXPECT_FALSE(bad.notified_due);
}

TEST(DueTimesInRome, AnAppointmentCountsRealMinutesAcrossBothChanges) {
  ScopedTimeZone rome("Europe/Rome");
  const Event spring = appointment("a", 28, 3, 2027, 3, 15);
  EXPECT_DOUBLE_EQ(due_minutes_left(spring, local_tm_at(utc_instant(28, 3, 2027, 0, 15))), 60);
  const Event autumn = appointment("b", 31, 10, 2027, 3, 0);
  EXPECT_DOUBLE_EQ(due_minutes_left(autumn, local_tm_at(utc_instant(31, 10, 2027, 0, 0))), 120);
  EXPECT_DOUBLE_EQ(due_minutes_left(autumn, local_tm_at(utc_instant(31, 10, 2027, 1, 0))), 60);
}

// Which notice the watcher would give for a count of minutes left.
int notice_class(double left) { return left <= 0 ? 0 : left <= 30 ? 1 : left <= 60 ? 2 : 3; }

TEST(DueTimesInRome, TheWatchersShortCountGivesTheSameNoticesAsTheExactOne) {
  ScopedTimeZone rome("Europe/Rome");
  // Appointments and weekly events from three days before to three days after each change,
  // every 37 minutes, seen from every hour around the change.
  for (const std::time_t change : {utc_instant(28, 3, 2027, 1, 0), utc_instant(31, 10, 2027, 1, 0)}) {
    for (std::time_t seen = change - 4 * 3600; seen <= change + 4 * 3600; seen += 3600 + 60 * 7) {
      const std::tm now = local_tm_at(seen);
      for (std::time_t at = change - 3 * 86400; at <= change + 3 * 86400; at += 37 * 60) {
        const std::tm when = local_tm_at(at);
        Event a = appointment("a", when.tm_mday, when.tm_mon + 1, when.tm_year + 1900, when.tm_hour, when.tm_min);
        Event w = weekly("w", when.tm_wday, when.tm_hour, when.tm_min);
        arm_weekly_from_today(w, local_tm_at(change - 7 * 86400));
        for (const Event& e : {a, w}) {
          const double exact = due_minutes_left(e, now);
          const double short_count = notice_minutes_left(e, now, instant_of(now));
          ASSERT_EQ(notice_class(short_count), notice_class(exact))
              << "type " << e.type << " at " << at << " seen at " << seen << ": " << short_count << " vs " << exact;
          if (exact > -1440 && exact < 1440) {
            ASSERT_DOUBLE_EQ(short_count, exact) << "exact within a day";
          }
        }
      }
    }
  }
}

}  // namespace
