// Snoozing a notice: it is owed nothing for the snooze's minutes, comes back after them (one
// before the event's time by that time at the latest), and the event's record is as it was
// before the view saw it until it is dismissed.
#include <gtest/gtest.h>

#include <cstring>

#include "calendar/calendar.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"

namespace {

// Drives the shared calendar() with hand-made times, so no test has to wait. A test adds an event,
// scans at a chosen moment so that a notice is owed, snoozes it, then scans at other moments and
// compares the kinds that come out. That first scan has to come before view_and_snooze, which
// looks the notice up among those the calendar already holds. The fixture pins the clock and
// empties the calendar around each test, so no event carries over to the next.
Event appointment_at(int hour, int minute) {
  Event e;
  std::strcpy(e.name, "Dentista");
  e.type = kTypeAppointment;
  e.date = {17, 12, 2026};
  e.time = {hour, minute};
  return e;
}

Event hourly_reminder() {
  Event e;
  std::strcpy(e.name, "Acqua");
  e.type = kTypeReminder;
  e.remind_every = 0;
  return e;
}

// Thursday 17 December 2026, UTC.
std::tm at(int hour, int minute, int second = 0) {
  std::tm t = local_tm(17, 12, 2026, hour, minute, 4);
  t.tm_sec = second;
  return t;
}

class CalendarSnooze : public testing::Test {
 protected:
  void SetUp() override {
    pin_local_time(&start_);
    calendar().clear();
  }
  void TearDown() override {
    calendar().clear();
    pin_local_time(nullptr);
  }
  const Event* add(const Event& e) { return calendar().add(e); }
  // Scans a second apart, as the frames do: real time and the wall clock agree.
  std::vector<NoticeKind> kinds_at(const std::tm& now, float seconds = 1) {
    // The tests jump whole minutes between scans yet pass one second, so a snooze's expected end
    // follows from `now`, not from the seconds added up.
    std::vector<NoticeKind> kinds;
    for (const Notice& n : calendar().scan(now, seconds)) kinds.push_back(n.kind);
    return kinds;
  }
  // What the view does: opens on the notice, sees it, and the user snoozes it.
  void view_and_snooze(const Event* event, const std::tm& now, int minutes) {
    const Notice* notice = calendar().notice_of(event);
    ASSERT_NE(notice, nullptr);
    // Copied out first, so nothing reads through the notice pointer once see and snooze have
    // changed the calendar.
    const NoticeKind kind = notice->kind;
    calendar().see(event, now);
    calendar().snooze(event, kind, now, minutes);
  }
  // Declared before start_, so the zone is already UTC when start_ is made, and is restored only
  // after start_ is gone.
  ScopedTimeZone zone_{"UTC"};
  std::tm start_ = at(8, 0);
};

using Kinds = std::vector<NoticeKind>;

TEST_F(CalendarSnooze, ASnoozedNoticeComesBackAfterItsMinutesWithTheRecordUntouched) {
  struct Case {
    const char* what;
    std::tm owed_at;
    NoticeKind kind;
    int minutes;
  };
  const Case cases[] = {
      {"the 60-minute notice", at(10, 5), NoticeKind::kSixty, 10},
      {"the 30-minute notice", at(10, 35), NoticeKind::kThirty, 5},
      {"the due notice", at(11, 0), NoticeKind::kDue, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calendar().clear();
    Event before = appointment_at(11, 0);
    // Notices earlier than the case's own are marked as given, leaving one kind owed: the
    // 30-minute case sets notified_60, the due case both flags.
    before.notified_60 = c.kind != NoticeKind::kSixty;
    before.notified_30 = c.kind == NoticeKind::kDue;
    const Event* dentist = add(before);
    std::tm now = c.owed_at;
    ASSERT_EQ(kinds_at(now, 0), Kinds{c.kind});
    view_and_snooze(dentist, now, c.minutes);
    EXPECT_EQ(calendar().notices().size(), 0u) << "gone at once, before the next scan";
    EXPECT_EQ(dentist->notified_60, before.notified_60);
    EXPECT_EQ(dentist->notified_30, before.notified_30);
    EXPECT_EQ(dentist->notified_due, before.notified_due);
    std::tm last_held = now, back = now;
    // For the first case 10:05 plus 10 minutes gives 10:14:59 as the last held second and 10:15:00
    // as the return. No case carries the minutes past 59, so tm_hour can stay as it is.
    last_held.tm_min += c.minutes - 1, last_held.tm_sec = 59;
    back.tm_min += c.minutes;
    EXPECT_EQ(kinds_at(now), Kinds{});
    EXPECT_EQ(kinds_at(last_held), Kinds{});
    EXPECT_EQ(kinds_at(back), Kinds{c.kind}) << "back when the snooze ends";
  }
}

TEST_F(CalendarSnooze, ANoticeBeforeTheEventComesBackAtItsTimeAtTheLatest) {
  Event e = appointment_at(11, 0);
  e.notified_60 = true;
  const Event* dentist = add(e);
  ASSERT_EQ(kinds_at(at(10, 50), 0), Kinds{NoticeKind::kThirty});
  // Thirty minutes from 10:50 would end at 11:20, but the event's own time cuts the snooze short,
  // and what comes back is the due notice.
  view_and_snooze(dentist, at(10, 50), 30);
  EXPECT_EQ(kinds_at(at(10, 59, 59)), Kinds{});
  EXPECT_EQ(kinds_at(at(11, 0)), Kinds{NoticeKind::kDue}) << "at 11:00, not at 11:20";
}

TEST_F(CalendarSnooze, ALaterNoticeOfTheEventIsNotHeldBack) {
  const Event* dentist = add(appointment_at(11, 0));
  ASSERT_EQ(kinds_at(at(10, 25), 0), Kinds{NoticeKind::kSixty});
  view_and_snooze(dentist, at(10, 25), 30);  // would end at 10:55
  EXPECT_EQ(kinds_at(at(10, 29, 59)), Kinds{});
  EXPECT_EQ(kinds_at(at(10, 30)), Kinds{NoticeKind::kThirty});
}

TEST_F(CalendarSnooze, DismissingEndsTheSnoozeAndTellsTheEvent) {
  const Event* dentist = add(appointment_at(11, 0));
  ASSERT_EQ(kinds_at(at(10, 5), 0), Kinds{NoticeKind::kSixty});
  view_and_snooze(dentist, at(10, 5), 10);
  // Dismissed inside the snooze, which would have run until 10:15; the scan at that minute shows
  // nothing is left of it.
  calendar().dismiss(dentist, at(10, 6));
  EXPECT_TRUE(dentist->notified_60) << "the dismiss records what was seen";
  EXPECT_EQ(kinds_at(at(10, 15)), Kinds{}) << "the snooze does not bring it back";
  EXPECT_EQ(kinds_at(at(10, 30)), Kinds{NoticeKind::kThirty});
}

TEST_F(CalendarSnooze, AReminderIsHeldBackToo) {
  Event water = hourly_reminder();
  // Already past an hour, so the scan with zero seconds finds the reminder owed.
  water.remind_timer = 3601;
  const Event* reminder = add(water);
  ASSERT_EQ(kinds_at(at(9, 0), 0), Kinds{NoticeKind::kReminder});
  calendar().snooze(reminder, NoticeKind::kReminder, at(9, 0), 10);
  EXPECT_EQ(kinds_at(at(9, 9, 59)), Kinds{});
  EXPECT_EQ(kinds_at(at(9, 10)), Kinds{NoticeKind::kReminder});
}

TEST_F(CalendarSnooze, TheClockSetBackDoesNotStretchASnooze) {
  const Event* dentist = add(appointment_at(11, 0));
  ASSERT_EQ(kinds_at(at(10, 5), 0), Kinds{NoticeKind::kSixty});
  view_and_snooze(dentist, at(10, 5), 5);
  // Set back by three quarters of an hour: still 55 minutes to 11:00, well past the snooze.
  EXPECT_EQ(kinds_at(at(9, 20)), Kinds{});
  // By the wall clock the snooze would have run to 10:10; after the step back the notice is owed
  // again at 10:05, without waiting for that minute.
  EXPECT_EQ(kinds_at(at(10, 5)), Kinds{NoticeKind::kSixty});
}

}  // namespace
