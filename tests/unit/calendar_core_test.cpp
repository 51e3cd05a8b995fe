// The calendar as one owner of the events: what a start tells of a file that keeps no record
// of what was told, the notices a weekly event gets in every week, plans that follow the
// clock, reminders that count the scans' real time, and saves that reach the disk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "calendar/calendar.h"
#include "calendar/event_store.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

Event weekly_on(int wday, int hour, int minute, Date date, bool told) {
  Event e;
  std::strcpy(e.name, "Corso");
  e.type = kTypeWeekly;
  e.wday = wday;
  e.time = {hour, minute};
  e.date = date;
  e.notified_due = told;
  return e;
}

class CalendarCore : public testing::Test {
 protected:
  void SetUp() override { calendar().clear(); }
  void TearDown() override {
    calendar().finish_saves();
    calendar().clear();
    pin_local_time(nullptr);
  }
  // Starts the owl at `now` on a database.bin holding `events`.
  void start_at(const std::tm& now, const std::list<Event>& events) {
    std::string why;
    ASSERT_TRUE(write_events_file(events, database().string(), &why)) << why;
    pin_local_time(&now);
    calendar().load(database().string());
  }
  std::filesystem::path database() const { return dir_.file(kDatabaseFile); }
  std::vector<NoticeKind> kinds_at(const std::tm& now, float seconds = 0) {
    std::vector<NoticeKind> kinds;
    for (const Notice& n : calendar().scan(now, seconds)) kinds.push_back(n.kind);
    return kinds;
  }
  ScopedTimeZone zone_{"UTC"};
  ScopedTempDir dir_;
};

using Kinds = std::vector<NoticeKind>;

TEST_F(CalendarCore, AWeeklyEventWithNoRecordOfWhatWasToldIsNotToldLateAtStart) {
  // As the first release wrote it: the day it was made, never marked told.
  start_at(local_tm(18, 12, 2026, 9, 0, 5), {weekly_on(4, 10, 0, {3, 12, 2026}, false)});
  EXPECT_EQ(kinds_at(local_tm(18, 12, 2026, 9, 0, 5)), Kinds{}) << "Thursday's was before the start: told";
  // The next Thursday is told as usual, from its 60-minute notice on.
  EXPECT_EQ(kinds_at(local_tm(24, 12, 2026, 9, 0, 4)), Kinds{NoticeKind::kSixty});
  EXPECT_EQ(kinds_at(local_tm(24, 12, 2026, 10, 0, 4)), Kinds{NoticeKind::kDue});
}

TEST_F(CalendarCore, AWeeklyOccurrenceMissedAfterAToldOneIsToldLateOnce) {
  // The record says Thursday 10 December was told; the owl was off on the 17th.
  start_at(local_tm(18, 12, 2026, 9, 0, 5), {weekly_on(4, 10, 0, {10, 12, 2026}, true)});
  EXPECT_EQ(kinds_at(local_tm(18, 12, 2026, 9, 0, 5)), Kinds{NoticeKind::kLate});
  calendar().dismiss(&calendar().row(0, local_tm(18, 12, 2026, 9, 0, 5)), local_tm(18, 12, 2026, 9, 0, 5));
  EXPECT_EQ(kinds_at(local_tm(18, 12, 2026, 9, 1, 5)), Kinds{});
}

TEST_F(CalendarCore, AWeeklyEventIsOwedEveryNoticeInEveryWeek) {
  start_at(local_tm(14, 12, 2026, 8, 0, 1), {weekly_on(4, 10, 0, {14, 12, 2026}, false)});
  const Event* course = &calendar().row(0, local_tm(14, 12, 2026, 8, 0, 1));
  for (int day : {17, 24, 31}) {
    SCOPED_TRACE(day);
    EXPECT_EQ(kinds_at(local_tm(day, 12, 2026, 9, 0, 4)), Kinds{NoticeKind::kSixty});
    calendar().see(course, local_tm(day, 12, 2026, 9, 0, 4));
    EXPECT_EQ(kinds_at(local_tm(day, 12, 2026, 9, 30, 4)), Kinds{NoticeKind::kThirty});
    calendar().see(course, local_tm(day, 12, 2026, 9, 30, 4));
    EXPECT_EQ(kinds_at(local_tm(day, 12, 2026, 10, 0, 4)), Kinds{NoticeKind::kDue});
    calendar().dismiss(course, local_tm(day, 12, 2026, 10, 1, 4));
    EXPECT_EQ(kinds_at(local_tm(day, 12, 2026, 10, 2, 4)), Kinds{}) << "told until next week";
  }
}

TEST_F(CalendarCore, PlansFollowTheClockWhenItJumps) {
  Event dentist;
  dentist.type = kTypeAppointment;
  dentist.date = {20, 12, 2026};
  dentist.time = {15, 0};
  start_at(local_tm(17, 12, 2026, 9, 0, 4), {dentist});
  EXPECT_EQ(kinds_at(local_tm(17, 12, 2026, 9, 0, 4), 1), Kinds{});
  // Three days on in one second of real time (the clock set forward): told at once.
  EXPECT_EQ(kinds_at(local_tm(20, 12, 2026, 14, 45, 0), 1), Kinds{NoticeKind::kThirty});
  // And back: nothing is owed a week before.
  EXPECT_EQ(kinds_at(local_tm(13, 12, 2026, 15, 0, 0), 1), Kinds{});
}

TEST_F(CalendarCore, RemindersCountTheScansRealTimeAndTheirTimerIsSaved) {
  Event water;
  water.type = kTypeReminder;
  water.remind_every = 0;  // every hour
  water.remind_timer = 0;
  start_at(local_tm(17, 12, 2026, 9, 0, 4), {});
  const Event* reminder = calendar().add(water);
  const std::tm now = local_tm(17, 12, 2026, 9, 0, 4);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(kinds_at(now, 100), Kinds{}) << i;  // 3600 s: not more than an hour
  EXPECT_EQ(kinds_at(now, 1), Kinds{NoticeKind::kReminder});
  EXPECT_EQ(calendar().bubble_event(), reminder);
  ASSERT_TRUE(calendar().save_and_wait());
  std::list<Event> saved;
  EventStore().load(database().string(), saved);
  ASSERT_EQ(saved.size(), 1u);
  // A load gives every reminder the full interval; the record before that held the timer.
  std::ifstream in(database(), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  float timer = 0;
  std::memcpy(&timer, bytes.data() + kCountSize + 564, sizeof timer);
  EXPECT_FLOAT_EQ(timer, 3601);
}

TEST_F(CalendarCore, TheListsOrderFollowsChangesAndTheDay) {
  start_at(local_tm(17, 12, 2026, 9, 0, 4), {});
  const std::tm thursday = local_tm(17, 12, 2026, 9, 0, 4);
  Event later = weekly_on(1, 8, 0, {17, 12, 2026}, false);  // Mondays: four days ahead
  std::strcpy(later.name, "lunedi");
  Event sooner = weekly_on(5, 8, 0, {17, 12, 2026}, false);  // Fridays: tomorrow
  std::strcpy(sooner.name, "venerdi");
  calendar().add(later);
  calendar().add(sooner);
  EXPECT_STREQ(calendar().row(0, thursday).name, "venerdi");
  // On Saturday Monday's comes first.
  EXPECT_STREQ(calendar().row(0, local_tm(19, 12, 2026, 9, 0, 6)).name, "lunedi");
}

}  // namespace
