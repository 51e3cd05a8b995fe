// The due-event watcher: which events are announced, the count, the event the bubble opens,
// reminders, weekly re-arming, and the notification sound's timing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "home/due_event_watcher.h"
#include "platform/local_time.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/temp_dir.h"

namespace {

// Thursday 17 December 2026, 10:00.
const std::tm kThursday = local_tm(17, 12, 2026, 10, 0, 4);

Event appointment(int day, int month, int year, int hour, int minute, const char* name = "a") {
  Event e;
  e.type = 0;
  e.date = {day, month, year};
  e.time = {hour, minute};
  std::strncpy(e.name, name, sizeof e.name - 1);
  return e;
}

Event weekly(int wday, int hour, int minute) {
  Event e;
  e.type = 1;
  e.wday = wday;
  e.time = {hour, minute};
  return e;
}

Event reminder(int every, float timer) {
  Event e;
  e.type = 2;
  e.remind_every = every;
  e.remind_timer = timer;
  return e;
}

class Watcher : public testing::Test {
 protected:
  void SetUp() override {
    link_assets_into(dir_.path());  // the sounds, beside the database the scan may save
    reset_program_state();
    pin_local_time(&kThursday);
  }
  void TearDown() override { reset_program_state(); }
  int scan_one(const Event& e, const std::tm& now = kThursday, float dt = 0) {
    events.clear();
    events.push_back(e);
    due_event_scan(now, dt);
    return n_notify;
  }
  ScopedTempDir dir_;
};

struct NoticeCase {
  const char* what;
  int minutes_ahead;
  bool n60, n30, ndue;
  bool counted;
};

TEST_F(Watcher, AnnouncesAppointmentsByTheNoticeTable) {
  const NoticeCase cases[] = {
      {"45 min ahead, nothing seen", 45, false, false, false, true},
      {"45 min ahead, 60 seen", 45, true, false, false, false},
      {"20 min ahead, 60 seen, 30 not", 20, true, false, false, true},
      {"20 min ahead, both seen", 20, true, true, false, false},
      {"20 min ahead, nothing seen", 20, false, false, false, true},
      {"61 min ahead", 61, false, false, false, false},
      {"exactly 60 min", 60, false, false, false, true},
      {"exactly 30 min, 60 seen", 30, true, false, false, true},
      {"due now, both seen", 0, true, true, false, true},
      {"10 min overdue, both seen", -10, true, true, false, true},
      {"overdue but already seen after its time", -10, true, true, true, false},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int at = 10 * 60 + c.minutes_ahead;  // minutes into the day, 10:00 plus the offset
    Event e = appointment(17, 12, 2026, at / 60, at % 60);
    e.notified_60 = c.n60;
    e.notified_30 = c.n30;
    e.notified_due = c.ndue;
    EXPECT_EQ(scan_one(e), c.counted ? 1 : 0);
    EXPECT_EQ(new_notify, c.counted);
    if (c.counted) {
      EXPECT_EQ(edit_event, &events.front());
    }
  }
}

TEST_F(Watcher, AnAppointmentJustAfterAShortMonthGetsItsNoticesOnTime) {
  // 28 February 2027 23:30; the appointment is on 1 March at 00:20, 50 minutes later.
  const std::tm before_midnight = local_tm(28, 2, 2027, 23, 30, 0);
  pin_local_time(&before_midnight);
  EXPECT_DOUBLE_EQ(minutes_left(appointment(1, 3, 2027, 0, 20), before_midnight), 50);
  EXPECT_EQ(scan_one(appointment(1, 3, 2027, 0, 20), before_midnight), 1) << "the 60-minute notice";
  Event seen60 = appointment(1, 3, 2027, 0, 20);
  seen60.notified_60 = true;
  const std::tm later = local_tm(28, 2, 2027, 23, 52, 0);
  EXPECT_EQ(scan_one(seen60, later), 1) << "the 30-minute notice, 28 minutes before";
}

TEST_F(Watcher, WeeklyEventsCountOnlyOnTheirWeekdayAndReArmOnOthers) {
  EXPECT_EQ(scan_one(weekly(3, 10, 30)), 0) << "Wednesday's event on a Thursday";
  EXPECT_EQ(scan_one(weekly(4, 9, 0)), 1) << "today's event, time already past, not yet seen";
  EXPECT_EQ(scan_one(weekly(4, 12, 0)), 0) << "today, two hours ahead";

  Event seen = weekly(3, 10, 30);
  seen.notified_due = true;
  seen.notified_60 = true;
  scan_one(seen);
  EXPECT_FALSE(events.front().notified_due);
  EXPECT_TRUE(events.front().notified_60) << "the other notices stay as they were";
  ASSERT_TRUE(std::filesystem::exists("database.bin")) << "re-arming saves";
  std::filesystem::remove("database.bin");
  due_event_scan(kThursday, 0);
  EXPECT_FALSE(std::filesystem::exists("database.bin")) << "and saves only once";
}

TEST_F(Watcher, RemindersFallDueWhenTheirIntervalRunsOut) {
  struct Case {
    int every;
    float timer;
    bool due;
  } cases[] = {
      {0, 3600, false}, {0, 3600.5f, true}, {1, 7200, false}, {1, 7200.5f, true},
      {2, 10799.5f, false}, {2, 10800, true}, {7, 1e6f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.every) + " / " + std::to_string(c.timer));
    EXPECT_EQ(scan_one(reminder(c.every, c.timer)), c.due ? 1 : 0);
  }
  scan_one(reminder(0, 3599.75f), kThursday, 0.5f);
  EXPECT_FLOAT_EQ(events.front().remind_timer, 3600.25f) << "the scan advances the timer by the frame time";
  EXPECT_EQ(n_notify, 1);
}

TEST_F(Watcher, CountsEveryDueEventAndOpensTheFrontmostAppointment) {
  events.push_back(reminder(2, 10800));
  events.push_back(appointment(17, 12, 2026, 10, 40, "later"));
  events.push_back(appointment(17, 12, 2026, 10, 20, "sooner"));
  events.push_back(appointment(18, 12, 2026, 10, 20, "tomorrow"));
  due_event_scan(kThursday, 0);
  EXPECT_EQ(n_notify, 3);
  ASSERT_NE(edit_event, nullptr);
  EXPECT_STREQ(edit_event->name, "sooner");

  events.clear();
  events.push_back(reminder(0, 5000));
  events.push_back(reminder(2, 10800));
  due_event_scan(kThursday, 0);
  EXPECT_EQ(n_notify, 2);
  EXPECT_EQ(edit_event, &events.front()) << "with no appointment due, the frontmost reminder";
}

TEST_F(Watcher, NothingToAnnounceWithNoEvents) {
  due_event_scan(kThursday, 0.1f);
  EXPECT_EQ(n_notify, 0);
  EXPECT_FALSE(new_notify);
  EXPECT_EQ(edit_event, nullptr);
}

TEST_F(Watcher, TheSoundStartsAtOnceThenRepeatsEvery35Seconds) {
  const bool sfx = enable_sfx;
  enable_sfx = false;  // the notification ignores the sound switch
  float play_sfx_te = 999;
  n_notify = 1;
  const unsigned before = AudioEngine.spawn_count[0];
  notify_sound_tick(play_sfx_te, 0.016f);
  EXPECT_EQ(AudioEngine.spawn_count[0], before + 1);
  EXPECT_STREQ(AudioEngine.last_file[0], "notify.wav");
  for (int i = 0; i < 35 * 10; ++i) notify_sound_tick(play_sfx_te, 0.1f);  // 35.0 s (within rounding)
  const unsigned at35 = AudioEngine.spawn_count[0];
  EXPECT_LE(at35, before + 2);
  for (int i = 0; i < 5; ++i) notify_sound_tick(play_sfx_te, 0.1f);
  EXPECT_EQ(AudioEngine.spawn_count[0], before + 2) << "a second play just after 35 s";
  n_notify = 0;
  notify_sound_tick(play_sfx_te, 0.1f);
  EXPECT_EQ(play_sfx_te, 999) << "nothing due: the next due event sounds at once";
  enable_sfx = sfx;
}

}  // namespace
