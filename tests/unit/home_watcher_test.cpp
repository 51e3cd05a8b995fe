// The calendar's scan as the watcher runs it: which events are announced and with which
// notice, the count, the event the bubble opens, reminders, weekly re-arming, and the
// notification sound's timing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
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

// Type 0 happens once, on a fixed date. strncpy copies at most one byte less than the field holds,
// so it never writes the last byte, where a cut name needs its terminator.
Event appointment(int day, int month, int year, int hour, int minute, const char* name = "a") {
  Event e;
  e.type = 0;
  e.date = {day, month, year};
  e.time = {hour, minute};
  std::strncpy(e.name, name, sizeof e.name - 1);
  return e;
}

// Type 1 comes back every week on wday, counted from Sunday as 0 like tm_wday, so 4 is Thursday. A
// test that needs an occurrence already told sets the date and the flags itself.
Event weekly(int wday, int hour, int minute) {
  Event e;
  e.type = 1;
  e.wday = wday;
  e.time = {hour, minute};
  return e;
}

// `every` is a choice of interval, not a number of hours: 0 stands for 3600 seconds, 1 for 7200
// and 2 for 10800. `timer` is the seconds already run.
Event reminder(int every, float timer, const char* name = "r") {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = 2;
  e.remind_every = every;
  e.remind_timer = timer;
  return e;
}

// The calendar is one object for the whole process. A test fills it with set_events, runs scan
// with a time and the seconds elapsed, then reads the notices and the event the bubble would open.
class Watcher : public testing::Test {
 protected:
  // The reset comes first, so the pinned clock and the loaded path are what the test starts from.
  // The folder is new and holds no database, so the calendar starts empty.
  void SetUp() override {
    link_assets_into(dir_.path());  // the sounds, beside the database the calendar saves to
    reset_program_state();
    pin_local_time(&kThursday);
    calendar().load(dir_.file("database.bin").string());
  }
  // Runs before dir_ is destroyed, so the folder still exists during the reset.
  void TearDown() override { reset_program_state(); }
  // The calendar holding only `e`, scanned at `now` with `dt` seconds of real time.
  const std::vector<Notice>& scan_one(const Event& e, const std::tm& now = kThursday, float dt = 0) {
    // set_events replaces the whole calendar, so nothing from an earlier call is counted. The
    // tests read one result before they ask for the next.
    calendar().set_events({e});
    return calendar().scan(now, dt);
  }
  ScopedTempDir dir_;
};

// minutes_ahead is negative for an overdue event. The three flags say which notices the user has
// already seen.
struct NoticeCase {
  const char* what;
  int minutes_ahead;
  bool n60, n30, ndue;
  bool counted;
  NoticeKind kind;  // when counted
};

// The time left picks the notice: 60 and 45 minutes give kSixty, 30 and 20 give kThirty, 0 and -10
// give kDue, and 61 gives none. A notice comes only while its own flag is unset. At 20 minutes
// with nothing seen, the 30-minute notice comes alone, not the missed 60-minute one as well.
TEST_F(Watcher, AnnouncesAppointmentsByTheNoticeTable) {
  const NoticeCase cases[] = {
      {"45 min ahead, nothing seen", 45, false, false, false, true, NoticeKind::kSixty},
      {"45 min ahead, 60 seen", 45, true, false, false, false, {}},
      {"20 min ahead, 60 seen, 30 not", 20, true, false, false, true, NoticeKind::kThirty},
      {"20 min ahead, both seen", 20, true, true, false, false, {}},
      {"20 min ahead, nothing seen", 20, false, false, false, true, NoticeKind::kThirty},
      {"61 min ahead", 61, false, false, false, false, {}},
      {"exactly 60 min", 60, false, false, false, true, NoticeKind::kSixty},
      {"exactly 30 min, 60 seen", 30, true, false, false, true, NoticeKind::kThirty},
      {"due now, both seen", 0, true, true, false, true, NoticeKind::kDue},
      {"10 min overdue, both seen", -10, true, true, false, true, NoticeKind::kDue},
      {"10 min overdue, nothing seen", -10, false, false, false, true, NoticeKind::kDue},
      {"overdue but already seen after its time", -10, true, true, true, false, {}},
  };
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // For example, 45 ahead gives 645, which is 10:45, and -10 gives 590, which is 9:50. The
    // offsets must stay within the day.
    const int at = 10 * 60 + c.minutes_ahead;  // minutes into the day, 10:00 plus the offset
    Event e = appointment(17, 12, 2026, at / 60, at % 60);
    e.notified_60 = c.n60;
    e.notified_30 = c.n30;
    e.notified_due = c.ndue;
    const std::vector<Notice>& notices = scan_one(e);
    // Must stop the test on a mismatch, because front() on an empty vector is undefined.
    ASSERT_EQ(notices.size(), c.counted ? 1u : 0u);
    if (c.counted) {
      EXPECT_EQ(notices.front().kind, c.kind);
      EXPECT_DOUBLE_EQ(notices.front().minutes_left, c.minutes_ahead);
      // Compares addresses: the bubble must point at the calendar's own event, not at a copy.
      EXPECT_EQ(calendar().bubble_event(), &calendar().row(0, kThursday));
    } else {
      EXPECT_EQ(calendar().bubble_event(), nullptr);
    }
  }
}

TEST_F(Watcher, AnAppointmentJustAfterAShortMonthGetsItsNoticesOnTime) {
  // 28 February 2027 23:30; the appointment is on 1 March at 00:20, 50 minutes later.
  const std::tm before_midnight = local_tm(28, 2, 2027, 23, 30, 0);
  pin_local_time(&before_midnight);
  // Thirty minutes to midnight and twenty after it. Counting February as longer than its 28 days
  // would add whole days and lose both notices.
  EXPECT_DOUBLE_EQ(minutes_left(appointment(1, 3, 2027, 0, 20), before_midnight), 50);
  const std::vector<Notice>& sixty = scan_one(appointment(1, 3, 2027, 0, 20), before_midnight);
  ASSERT_EQ(sixty.size(), 1u);
  EXPECT_EQ(sixty.front().kind, NoticeKind::kSixty);
  // Stands for the same appointment after the user saw the first notice. At 23:52 there are 8 + 20
  // = 28 minutes left.
  Event seen60 = appointment(1, 3, 2027, 0, 20);
  seen60.notified_60 = true;
  const std::tm later = local_tm(28, 2, 2027, 23, 52, 0);
  const std::vector<Notice>& thirty = scan_one(seen60, later);
  ASSERT_EQ(thirty.size(), 1u) << "the 30-minute notice, 28 minutes before";
  EXPECT_EQ(thirty.front().kind, NoticeKind::kThirty);
}

TEST_F(Watcher, WeeklyEventsCountOnTheirDayAndTheScanHasNothingToSave) {
  EXPECT_EQ(scan_one(weekly(3, 10, 30)).size(), 0u) << "Wednesday's event on a Thursday";
  // An hour past its time but still on its day, so the kind is kDue. kLate is for an occurrence
  // whose day has gone by, as the clock-jump test shows.
  const std::vector<Notice>& past = scan_one(weekly(4, 9, 0));
  ASSERT_EQ(past.size(), 1u) << "today's event, time already past, not yet seen";
  EXPECT_EQ(past.front().kind, NoticeKind::kDue) << "on its own day, not late";
  EXPECT_EQ(scan_one(weekly(4, 12, 0)).size(), 0u) << "today, two hours ahead";

  // The date says which occurrence the flags speak of, here Wednesday the 16th. The scan must stay
  // quiet about it without clearing the flags, since a change to the record would have to be
  // saved.
  Event told = weekly(3, 10, 30);  // yesterday's occurrence told
  told.date = {16, 12, 2026};
  told.notified_due = true;
  told.notified_60 = true;
  EXPECT_EQ(scan_one(told).size(), 0u);
  EXPECT_TRUE(calendar().snapshot().front().notified_due) << "what it has told stays in its record";
  EXPECT_TRUE(calendar().snapshot().front().notified_60);
  // Pending saves are finished before looking for the file, or one still under way could let the
  // check pass too early.
  calendar().finish_saves();
  EXPECT_FALSE(std::filesystem::exists(dir_.file("database.bin"))) << "so the scan never saves";
}

// What the user does with the view after a scan.
enum class Then { kNothing, kLook, kDismiss };

// The scan at `now` (the clock pinned there too), then the user's part as the view does it.
// The notice found, if any.
std::optional<NoticeKind> scan_and_answer(const Event* event, const std::tm& now, Then then) {
  pin_local_time(&now);
  const std::vector<Notice>& notices = calendar().scan(now, 0);
  EXPECT_LE(notices.size(), 1u);
  // Taken as a value before see and dismiss act on the calendar, so the answer does not depend on
  // what the notices hold afterwards.
  const std::optional<NoticeKind> found =
      notices.empty() ? std::nullopt : std::optional<NoticeKind>(notices.front().kind);
  if (then == Then::kNothing) return found;
  // A dismissal always follows a look, as in the view. Looking alone does not end a late notice,
  // which the steps below check.
  calendar().see(event, now);
  if (then == Then::kDismiss) {
    calendar().dismiss(event, now);
    EXPECT_TRUE(calendar().contains(event)) << "a weekly event is kept";
  }
  return found;
}

TEST_F(Watcher, AWeeklyEventIsToldOncePerOccurrenceAcrossClockJumps) {
  // Weekly on Thursday at 10:00, set up on Monday 14 December 2026.
  const std::tm monday = local_tm(14, 12, 2026, 8, 0, 1);
  pin_local_time(&monday);
  calendar().set_events({weekly(4, 10, 0)});
  // The address is kept through all the steps. That works because set_events is not called again
  // and dismissing a weekly event does not remove it.
  const Event* e = &calendar().row(0, monday);
  using K = NoticeKind;
  struct Step {
    const char* what;
    std::tm now;
    std::optional<NoticeKind> notice;
    Then then;
  };
  // The steps share one calendar and build on each other, so their order matters. All three
  // notices of the 17th are dismissed, so moving the clock to the 18th and back finds nothing. On
  // the 24th no scan runs at 10:00, so that occurrence is still untold on the 25th and comes as
  // kLate until dismissed. Going back to 9:55 on the 24th, five minutes before it, must not revive
  // it.
  const Step steps[] = {
      {"60 minutes before", local_tm(17, 12, 2026, 9, 0, 4), K::kSixty, Then::kDismiss},
      {"the 60-minute notice seen", local_tm(17, 12, 2026, 9, 1, 4), {}, Then::kNothing},
      {"30 minutes before", local_tm(17, 12, 2026, 9, 30, 4), K::kThirty, Then::kDismiss},
      {"its minute", local_tm(17, 12, 2026, 10, 0, 4), K::kDue, Then::kDismiss},
      {"dismissed in its due minute: not back", local_tm(17, 12, 2026, 10, 0, 4), {}, Then::kNothing},
      {"nor after it", local_tm(17, 12, 2026, 10, 1, 4), {}, Then::kNothing},
      {"the clock a day forward", local_tm(18, 12, 2026, 10, 1, 5), {}, Then::kNothing},
      {"and back", local_tm(17, 12, 2026, 10, 2, 4), {}, Then::kNothing},
      {"next week's 60-minute notice", local_tm(24, 12, 2026, 9, 0, 4), K::kSixty, Then::kDismiss},
      {"next week's 30-minute notice", local_tm(24, 12, 2026, 9, 30, 4), K::kThirty, Then::kDismiss},
      {"asleep across its time: told late the next day", local_tm(25, 12, 2026, 9, 0, 5), K::kLate, Then::kLook},
      {"until dismissed", local_tm(25, 12, 2026, 9, 1, 5), K::kLate, Then::kDismiss},
      {"then done", local_tm(25, 12, 2026, 9, 2, 5), {}, Then::kNothing},
      {"the clock back before it: not again", local_tm(24, 12, 2026, 9, 55, 4), {}, Then::kNothing},
      {"the week after gets its 60-minute notice", local_tm(31, 12, 2026, 9, 0, 4), K::kSixty, Then::kNothing},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Read before the answer, while the late occurrence is still waiting.
    if (step.then == Then::kLook) {
      EXPECT_EQ(date_line_text(*e, step.now, true), "Data: in ritardo");
    }
    EXPECT_EQ(scan_and_answer(e, step.now, step.then), step.notice);
  }
  // The last step left its notice unanswered, so the line now speaks of the 31st, no longer of the
  // late occurrence.
  EXPECT_EQ(date_line_text(*e, local_tm(31, 12, 2026, 9, 0, 4), true), "Data: Oggi") << "on time, not late";
}

// Every minute from `from` to `to` (UTC) in Rome, a minute of real time apart: the scan, and
// each notice it gives is seen in the view and dismissed at once. The notices as (instant,
// time line).
std::vector<std::pair<std::time_t, std::string>> notices_in_rome(const Event& appointment, std::time_t from,
                                                                 std::time_t to) {
  // local_tm_at follows the time zone in force, so the caller sets Rome first.
  const std::tm start = local_tm_at(from);
  pin_local_time(&start);
  calendar().set_events({appointment});
  std::vector<std::pair<std::time_t, std::string>> seen;
  // Steps through instants rather than local times, so each step is 60 real seconds even where the
  // local clock skips or repeats an hour. The loop ends early once the dismissed appointment has
  // left the calendar.
  for (std::time_t t = from; t <= to && !calendar().empty(); t += 60) {
    const std::tm now = local_tm_at(t);
    pin_local_time(&now);
    if (calendar().scan(now, 60).empty()) continue;
    const Event* e = calendar().bubble_event();
    // The text is made before the dismissal, which can remove the appointment and leave `e`
    // pointing at nothing.
    const double left = calendar().see(e, now);
    seen.emplace_back(t, time_line_text(*e, left, true));
    calendar().dismiss(e, now);
  }
  return seen;
}

// Rome is one hour ahead of UTC in winter and two in summer. 03:15 on 28 March is therefore 01:15
// UTC, and its 60-minute notice falls at 00:15 UTC. 03:00 on 31 October is 02:00 UTC, while the
// first 02:00 that night is 00:00 UTC, two real hours earlier, too soon for a notice.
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
  // No time passes in these scans, so the given timer alone decides. Choice 7 does not fall due
  // even after a million seconds.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.every) + " / " + std::to_string(c.timer));
    const std::vector<Notice>& notices = scan_one(reminder(c.every, c.timer));
    ASSERT_EQ(notices.size(), c.due ? 1u : 0u);
    if (c.due) {
      EXPECT_EQ(notices.front().kind, NoticeKind::kReminder);
    }
  }
  // 3599.75 + 0.5 = 3600.25, due in this same scan: the timer is advanced before it is compared.
  EXPECT_EQ(scan_one(reminder(0, 3599.75f), kThursday, 0.5f).size(), 1u);
  EXPECT_FLOAT_EQ(calendar().snapshot().front().remind_timer, 3600.25f)
      << "the scan advances the timer by the frame time";
}

// An hour is about 216000 frames. Near 3600 a float moves in steps of about 0.00024 s, so summing
// 1/60 s in a float would drift by far more than the two frames allowed here. The 3700 limit ends
// the loop if no notice comes.
TEST_F(Watcher, AReminderFallsDueOnceItsIntervalHasRunOutInRealTime) {
  calendar().set_events({reminder(0, 0)});
  constexpr float kFrameS = 1.0f / 60;
  double counted_s = 0;  // the real time the scans were given, as the calendar counts it
  do {
    counted_s += kFrameS;
  } while (counted_s < 3700 && calendar().scan(kThursday, kFrameS).empty());
  EXPECT_GT(counted_s, 3600) << "not before the hour has run out";
  EXPECT_LT(counted_s, 3600 + 2 * kFrameS) << "and at the first scan after it";
  EXPECT_EQ(calendar().notices().front().kind, NoticeKind::kReminder);
}

TEST_F(Watcher, CountsEveryDueEventAndOpensTheFrontmostAppointment) {
  // Three are due: the reminder and the appointments 40 and 20 minutes ahead. The bubble takes the
  // soonest appointment, though the reminder and the later one were given first.
  calendar().set_events({reminder(2, 10800), appointment(17, 12, 2026, 10, 40, "later"),
                         appointment(17, 12, 2026, 10, 20, "sooner"), appointment(18, 12, 2026, 10, 20, "tomorrow")});
  EXPECT_EQ(calendar().scan(kThursday, 0).size(), 3u);
  ASSERT_NE(calendar().bubble_event(), nullptr);
  EXPECT_STREQ(calendar().bubble_event()->name, "sooner");

  calendar().set_events({reminder(0, 5000), reminder(2, 10800)});
  EXPECT_EQ(calendar().scan(kThursday, 0).size(), 2u);
  EXPECT_EQ(calendar().bubble_event(), &calendar().row(0, kThursday))
      << "with no appointment due, the frontmost reminder";
}

// Thursday 17 December 2026 at 10:00 and `seconds` after it.
std::tm thursday_plus(int seconds) {
  // The hour is not carried, so `seconds` must stay under 3600: 700 gives 10:11:40.
  std::tm t = kThursday;
  t.tm_min += seconds / 60;
  t.tm_sec += seconds % 60;
  return t;
}

TEST_F(Watcher, WithOnlyRemindersDueTheBubbleOpensTheFrontmostInTheList) {
  // Both due at once, the first in the list made later in memory.
  std::list<Event> list{reminder(0, 4000, "primo"), reminder(0, 4000, "secondo")};
  // reverse relinks the nodes without moving them, so the front event then has the higher address.
  // The names are written again because they moved with their nodes.
  if (&list.front() < &list.back()) list.reverse();
  std::strcpy(list.front().name, "primo");
  std::strcpy(list.back().name, "secondo");
  calendar().set_events(std::move(list));
  ASSERT_EQ(calendar().scan(kThursday, 0).size(), 2u);
  EXPECT_STREQ(calendar().bubble_event()->name, "primo") << "not the one first in memory";

  // The second in the list (given at once, or added later) falls due first; then both are due.
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "added" : "given at once");
    if (added) {
      calendar().set_events({reminder(0, 3000, "primo")});
      calendar().add(reminder(0, 3500, "secondo"));
    } else {
      calendar().set_events({reminder(0, 3000, "primo"), reminder(0, 3500, "secondo")});
    }
    // The timers stand at 3000 and 3500, both short of 3600. After 200 s they are 3200 and 3700,
    // so only the second is due; after 500 more they are 3700 and 4200, and the bubble must switch
    // to the first.
    ASSERT_EQ(calendar().scan(kThursday, 0).size(), 0u);
    ASSERT_EQ(calendar().scan(thursday_plus(200), 200).size(), 1u);
    EXPECT_STREQ(calendar().bubble_event()->name, "secondo");
    ASSERT_EQ(calendar().scan(thursday_plus(700), 500).size(), 2u);
    EXPECT_STREQ(calendar().bubble_event()->name, "primo") << "not the one that fell due first";
  }
  // No save may still be writing when the temporary folder is removed.
  calendar().finish_saves();
}

TEST_F(Watcher, NothingToAnnounceWithNoEvents) {
  EXPECT_TRUE(calendar().scan(kThursday, 0.1f).empty());
  EXPECT_EQ(calendar().bubble_event(), nullptr);
}

TEST_F(Watcher, TheSoundStartsAtOnceThenRepeatsEvery35Seconds) {
  const bool sfx = enable_sfx;
  enable_sfx = false;  // the notification ignores the sound switch
  // Holds the seconds since the last play. 999 is past the 35-second gap, so the first tick plays
  // at once.
  float play_sfx_te = 999;
  const unsigned before = AudioEngine.spawn_count[0];
  notify_sound_tick(play_sfx_te, 1, 0.016f);
  EXPECT_EQ(AudioEngine.spawn_count[0], before + 1);
  EXPECT_STREQ(AudioEngine.last_file[0], "notify.wav");
  // 350 float steps of 0.1 may end just under or just over 35, so the second play may or may not
  // have come yet. Five more steps reach about 35.5, where it must have come exactly once.
  for (int i = 0; i < 35 * 10; ++i) notify_sound_tick(play_sfx_te, 1, 0.1f);  // 35.0 s (within rounding)
  const unsigned at35 = AudioEngine.spawn_count[0];
  EXPECT_LE(at35, before + 2);
  for (int i = 0; i < 5; ++i) notify_sound_tick(play_sfx_te, 1, 0.1f);
  EXPECT_EQ(AudioEngine.spawn_count[0], before + 2) << "a second play just after 35 s";
  notify_sound_tick(play_sfx_te, 0, 0.1f);
  EXPECT_EQ(play_sfx_te, 999) << "nothing due: the next due event sounds at once";
  // The switch is global, so later tests need its old value back.
  enable_sfx = sfx;
}

}  // namespace
