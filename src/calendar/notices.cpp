// The notice rule: real-time due moments of appointments and weekly events, which notice each
// is owed and when next, and the weekly told-occurrence bookkeeping kept in the record's date
// and notified_due.
#include "calendar/notices.h"

#include "calendar/event.h"

// Works out which notice an event is owed, and when the next one falls, from its type, its
// notified flags and the local clock. An event is first turned into a wall-clock due time, then
// into minutes left, and mark_owed sets those against the marks not yet seen. For weekly events,
// date and notified_due together act as a cursor that the telling functions move forward and the
// lookups read through weekly_done_day. Reminders skip the clock and depend on remind_timer alone.
// Callers that pass now_instant must derive it from the same now.
std::int64_t weekly_done_day(const Event& event) {
  const std::int64_t day = day_number(event.date.day, event.date.month, event.date.year);
  return event.notified_due ? day : day - 1;
}

std::optional<WeeklyOccurrence> occurrence_to_tell(const Event& event, const std::tm& now) {
  if (event.type != kTypeWeekly) return std::nullopt;
  return weekly_occurrence(event.wday, event.time.hour, event.time.minute, weekly_done_day(event), now);
}

namespace {

constexpr std::int64_t kNoticeWindow = 60 * 60;  // the 60-minute notice, in seconds

// The wall clock at which the event falls due: an appointment's own date and time, a weekly
// event's occurrence to tell. None for the other types and weekdays outside 0..6.
std::optional<std::int64_t> due_wall(const Event& event, const std::tm& now, std::int64_t now_instant) {
  if (event.type == kTypeAppointment)
    return static_cast<std::int64_t>(
               ConvertDAM(event.date.day, event.date.month, event.date.year, event.time.hour, event.time.minute)) *
           60;
  if (event.type != kTypeWeekly) return std::nullopt;
  const auto day =
      weekly_occurrence_day(event.wday, event.time.hour, event.time.minute, weekly_done_day(event), now, now_instant);
  if (!day) return std::nullopt;
  return weekly_occurrence_wall(*day, event.time.hour, event.time.minute);
}

}  // namespace

double due_minutes_left(const Event& event, const std::tm& now) {
  const std::int64_t now_instant = instant_of(now);
  const auto wall = due_wall(event, now, now_instant);
  // The 999 returned for no due time lies above both marks, so mark_owed finds nothing owed for
  // it.
  return wall ? minutes_between(now_instant, instant_of_wall(*wall)) : kNoTimeToday;
}

double notice_minutes_left(const Event& event, const std::tm& now, std::int64_t now_instant) {
  const auto wall = due_wall(event, now, now_instant);
  if (!wall) return kNoTimeToday;
  // This is a difference of wall clocks, which is off from elapsed time by any change of zone
  // offset in between. The spread added on both sides keeps that error from mattering, so the zone
  // lookup is made only near the window.
  const std::int64_t ahead = *wall - wall_seconds(now);
  if (ahead > kNoticeWindow + kMaxOffsetSpread || ahead < -kMaxOffsetSpread) return static_cast<double>(ahead) / 60;
  return minutes_between(now_instant, instant_of_wall(*wall));
}

void tell_occurrence(Event& event, const std::tm& now) {
  const auto occurrence = occurrence_to_tell(event, now);
  if (!occurrence || minutes_until(occurrence->instant, now) > 0) return;
  // Moving the date to the told day, with notified_due set, makes weekly_done_day return that day.
  // After Monday the 3rd is told, the next lookup gives Monday the 10th.
  event.date = date_of_day(occurrence->day);
  event.notified_due = true;
  event.notified_60 = false;
  event.notified_30 = false;
}

void arm_weekly_from_today(Event& event, const std::tm& now) {
  // With notified_due clear, weekly_done_day gives yesterday, so an occurrence earlier today still
  // counts as untold.
  event.date = {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900};
  event.notified_due = false;
}

void assume_told_before(Event& event, const std::tm& start) {
  if (event.type != kTypeWeekly || event.notified_due) return;
  const auto occurrence = occurrence_to_tell(event, start);
  if (!occurrence || occurrence->instant > instant_of(start)) return;
  event.date = date_of_day(occurrence->day);
  event.notified_due = true;
  event.notified_60 = false;
  event.notified_30 = false;
}

bool told_late(const Event& event, const std::tm& now) {
  const auto occurrence = occurrence_to_tell(event, now);
  // The day decides, not the delay: an occurrence at 23:50 is merely due at 23:55 but late at
  // 00:05.
  return occurrence && occurrence->day < day_number_of(now) && minutes_until(occurrence->instant, now) <= 0;
}

double minutes_left(const Event& event, const std::tm& now) { return due_minutes_left(event, now); }

std::optional<std::size_t> mark_owed(const NoticeMarks& marks, double left) {
  if (left <= 0) return kDueMark;
  // Runs from the smallest mark up, so with 25 minutes left and nothing seen the 30-minute mark
  // wins over the 60. The test before the decrement lets the unsigned index stop at zero and copes
  // with an empty list.
  for (std::size_t i = marks.minutes_before.size(); i-- > 0;) {
    if (left <= marks.minutes_before[i] && !(marks.seen & (1u << i))) return i;
  }
  return std::nullopt;
}

// Ignores the time left: with only the 60 seen it gives 1800, even if that moment has passed.
std::int64_t first_unseen_mark_s(const NoticeMarks& marks) {
  for (std::size_t i = 0; i < marks.minutes_before.size(); ++i) {
    if (!(marks.seen & (1u << i))) return static_cast<std::int64_t>(marks.minutes_before[i]) * 60;
  }
  return 0;
}

unsigned marks_passed(const NoticeMarks& marks, double left) {
  unsigned passed = 0;
  for (std::size_t i = 0; i < marks.minutes_before.size(); ++i) {
    if (left <= marks.minutes_before[i]) passed |= 1u << i;
  }
  return passed;
}

namespace {
NoticeMarks own_marks(const Event& event) {
  // The bits must follow the order of kOwnMarks: bit 0 for 60, bit 1 for 30. notice_owed relies on
  // the same order when it reads index 1 as thirty.
  return {kOwnMarks, (event.notified_60 ? 1u : 0u) | (event.notified_30 ? 2u : 0u)};
}
}  // namespace

bool notice_due(const Event& event, double left) { return mark_owed(own_marks(event), left).has_value(); }

namespace {

// Seconds after which each interval counts as run out, and whether the bound itself counts.
struct ReminderBound {
  float seconds;
  bool inclusive;
};
std::optional<ReminderBound> reminder_bound(int remind_every) {
  switch (remind_every) {
    case 0: return ReminderBound{3600, false};
    case 1: return ReminderBound{7200, false};
    case 2: return ReminderBound{10800, true};
    default: return std::nullopt;  // an interval the editor cannot set: never announced
  }
}

}  // namespace

bool reminder_due(const Event& event) {
  const auto bound = reminder_bound(event.remind_every);
  if (!bound) return false;
  return bound->inclusive ? event.remind_timer >= bound->seconds : event.remind_timer > bound->seconds;
}

double reminder_seconds_left(const Event& event) {
  const auto bound = reminder_bound(event.remind_every);
  // As a double this rounds up to 2^63, which no longer fits std::int64_t, so compare it as a
  // double.
  if (!bound) return static_cast<double>(kNeverDue);
  if (reminder_due(event)) return 0;
  const double left = static_cast<double>(bound->seconds) - static_cast<double>(event.remind_timer);
  // A timer at exactly 3600 with the one-hour interval gives 0 here although reminder_due is still
  // false, its bound being exclusive.
  return left > 0 ? left : 0;
}

std::optional<NoticeKind> notice_owed(const Event& event, const std::tm& now, std::int64_t now_instant) {
  if (event.type == kTypeReminder) return reminder_due(event) ? std::optional(NoticeKind::kReminder) : std::nullopt;
  if (event.type != kTypeAppointment && event.type != kTypeWeekly) return std::nullopt;
  // Only appointments stop here; on a weekly event the flag says how to read its date.
  if (event.type == kTypeAppointment && event.notified_due) return std::nullopt;
  const double left = notice_minutes_left(event, now, now_instant);
  const std::optional<std::size_t> mark = mark_owed(own_marks(event), left);
  if (!mark) return std::nullopt;
  if (*mark == kDueMark)
    return event.type == kTypeWeekly && told_late(event, now) ? NoticeKind::kLate : NoticeKind::kDue;
  return *mark == 1 ? NoticeKind::kThirty : NoticeKind::kSixty;
}

std::int64_t next_notice_instant(const Event& event, const std::tm& now, std::int64_t now_instant) {
  if (event.type == kTypeAppointment && event.notified_due) return kNeverDue;
  const auto wall = due_wall(event, now, now_instant);
  if (!wall) return kNeverDue;
  // Subtracting from the instant keeps the lead in real minutes across a clock change. The result
  // may lie in the past, when a notice is already owed.
  return instant_of_wall(*wall) - first_unseen_mark_s(own_marks(event));
}

void record_seen_notices(Event& event, double& left) {
  if (left < 0) {
    // Clamping the caller's value also makes both tests below true, so an overdue event has its
    // earlier notices marked seen.
    left = 0;
    // A weekly occurrence is told when the view is dismissed (tell_occurrence): telling it
    // here would move the view on to next week's while it still shows this one.
    if (event.type != kTypeWeekly) event.notified_due = true;
  }
  if (left <= 60) event.notified_60 = true;
  if (left <= 30) event.notified_30 = true;
}

bool dismiss_seen_event(Event& event, double left, const std::tm& now) {
  if (event.type != kTypeWeekly) return left <= 0;
  tell_occurrence(event, now);  // only once its time has come
  return false;
}

void rearm_notices(Event& event, double left) {
  // Each flag is cleared on its own: moved to 45 minutes ahead, an event gets its 30-minute notice
  // again but not the 60.
  if (left > 30) event.notified_30 = false;
  if (left > 60) event.notified_60 = false;
}
