// The due-event watcher: which events are announced, the count, the event the bubble opens,
// reminders, weekly re-arming, and the notification sound's timing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

TEST_F(Watcher, WeeklyEventsCountOnTheirDayAndTheScanHasNothingToSave) {
  EXPECT_EQ(scan_one(weekly(3, 10, 30)), 0) << "Wednesday's event on a Thursday";
  EXPECT_EQ(scan_one(weekly(4, 9, 0)), 1) << "today's event, time already past, not yet seen";
  EXPECT_EQ(scan_one(weekly(4, 12, 0)), 0) << "today, two hours ahead";

  Event told = weekly(3, 10, 30);  // yesterday's occurrence told
  told.date = {16, 12, 2026};
  told.notified_due = true;
  told.notified_60 = true;
  EXPECT_EQ(scan_one(told), 0);
  EXPECT_TRUE(events.front().notified_due) << "what it has told stays in its record";
  EXPECT_TRUE(events.front().notified_60);
  EXPECT_FALSE(std::filesystem::exists("database.bin")) << "so the scan never saves";
}

// What the user does with the view after a scan.
enum class Then { kNothing, kLook, kDismiss };

// The scan at `now` (the clock pinned there too), then the user's part as the view does it.
bool scan_and_answer(Event& event, const std::tm& now, Then then) {
  pin_local_time(&now);
  due_event_scan(now, 0);
  const bool counted = n_notify == 1;
  if (then == Then::kNothing) return counted;
  double left = minutes_left(event, now);
  record_seen_notices(event, left);
  if (then == Then::kDismiss) {
    EXPECT_FALSE(dismiss_seen_event(event, left, now)) << "a weekly event is kept";
  }
  return counted;
}

TEST_F(Watcher, AWeeklyEventIsToldOncePerOccurrenceAcrossClockJumps) {
  // Weekly on Thursday at 10:00, set up on Monday 14 December 2026.
  const std::tm monday = local_tm(14, 12, 2026, 8, 0, 1);
  pin_local_time(&monday);
  events.clear();
  events.push_back(weekly(4, 10, 0));
  Event& e = events.front();
  struct Step {
    const char* what;
    std::tm now;
    bool counted;
    Then then;
  };
  const Step steps[] = {
      {"60 minutes before", local_tm(17, 12, 2026, 9, 0, 4), true, Then::kDismiss},
      {"the 60-minute notice seen", local_tm(17, 12, 2026, 9, 1, 4), false, Then::kNothing},
      {"30 minutes before", local_tm(17, 12, 2026, 9, 30, 4), true, Then::kDismiss},
      {"its minute", local_tm(17, 12, 2026, 10, 0, 4), true, Then::kDismiss},
      {"dismissed in its due minute: not back", local_tm(17, 12, 2026, 10, 0, 4), false, Then::kNothing},
      {"nor after it", local_tm(17, 12, 2026, 10, 1, 4), false, Then::kNothing},
      {"the clock a day forward", local_tm(18, 12, 2026, 10, 1, 5), false, Then::kNothing},
      {"and back", local_tm(17, 12, 2026, 10, 2, 4), false, Then::kNothing},
      {"next week's 60-minute notice", local_tm(24, 12, 2026, 9, 0, 4), true, Then::kDismiss},
      {"next week's 30-minute notice", local_tm(24, 12, 2026, 9, 30, 4), true, Then::kDismiss},
      {"asleep across its time: told late the next day", local_tm(25, 12, 2026, 9, 0, 5), true, Then::kLook},
      {"until dismissed", local_tm(25, 12, 2026, 9, 1, 5), true, Then::kDismiss},
      {"then done", local_tm(25, 12, 2026, 9, 2, 5), false, Then::kNothing},
      {"the clock back before it: not again", local_tm(24, 12, 2026, 9, 55, 4), false, Then::kNothing},
      {"the week after gets its 60-minute notice", local_tm(31, 12, 2026, 9, 0, 4), true, Then::kNothing},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.then == Then::kLook) {
      EXPECT_EQ(date_line_text(e, step.now, true), "Data: in ritardo");
    }
    EXPECT_EQ(scan_and_answer(e, step.now, step.then), step.counted);
  }
  EXPECT_EQ(date_line_text(e, local_tm(31, 12, 2026, 9, 0, 4), true), "Data: Oggi") << "on time, not late";
}

// Every minute from `from` to `to` (UTC) in Rome: the watcher scans, and each notice it
// gives is seen in the view and dismissed at once. The notices as (instant, time line).
std::vector<std::pair<std::time_t, std::string>> notices_in_rome(const Event& appointment, std::time_t from,
                                                                 std::time_t to) {
  events.clear();
  events.push_back(appointment);
  std::vector<std::pair<std::time_t, std::string>> seen;
  for (std::time_t t = from; t <= to && !events.empty(); t += 60) {
    const std::tm now = local_tm_at(t);
    pin_local_time(&now);
    due_event_scan(now, 0);
    if (n_notify == 0) continue;
    Event& e = events.front();
    double left = minutes_left(e, now);
    record_seen_notices(e, left);
    seen.emplace_back(t, time_line_text(e, left, true));
    if (dismiss_seen_event(e, left, now)) events.clear();
  }
  return seen;
}

TEST_F(Watcher, NoticesComeAtTheirRealInstantsAcrossDaylightSavingInRome) {
  ScopedTimeZone rome("Europe/Rome");
  using Notices = std::vector<std::pair<std::time_t, std::string>>;
  // 28 March 2027: 02:00 becomes 03:00. A 03:15 appointment: 60 and 30 real minutes before are
  // 01:15 and 01:45 winter time.
  EXPECT_EQ(
      notices_in_rome(appointment(28, 3, 2027, 3, 15), utc_instant(27, 3, 2027, 23, 0), utc_instant(28, 3, 2027, 2, 0)),
      (Notices{{utc_instant(28, 3, 2027, 0, 15), "Ora:  tra 60 minuti"},
               {utc_instant(28, 3, 2027, 0, 45), "Ora:  tra 30 minuti"},
               {utc_instant(28, 3, 2027, 1, 15), "Ora:   3 : 15 (am)"}}));
  // 31 October 2027: 03:00 goes back to 02:00. A 03:00 appointment: "tra 60 minuti" at the
  // second 02:00, none at the first.
  EXPECT_EQ(notices_in_rome(appointment(31, 10, 2027, 3, 0), utc_instant(30, 10, 2027, 22, 0),
                            utc_instant(31, 10, 2027, 3, 0)),
            (Notices{{utc_instant(31, 10, 2027, 1, 0), "Ora:  tra 60 minuti"},
                     {utc_instant(31, 10, 2027, 1, 30), "Ora:  tra 30 minuti"},
                     {utc_instant(31, 10, 2027, 2, 0), "Ora:   3 : 00 (am)"}}));
}

TEST_F(Watcher, RemindersFallDueWhenTheirIntervalRunsOut) {
  struct Case {
    int every;
    float timer;
    bool due;
  } cases[] = {
      {0, 3600, false},     {0, 3600.5f, true}, {1, 7200, false}, {1, 7200.5f, true},
      {2, 10799.5f, false}, {2, 10800, true},   {7, 1e6f, false},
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
