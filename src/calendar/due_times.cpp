// Real-time due moments of appointments and weekly events, and the weekly told-occurrence
// bookkeeping kept in the record's date and notified_due.
#include "calendar/due_times.h"

#include "calendar/event.h"

namespace {
constexpr int kAppointment = 0, kWeekly = 1;
}

std::int64_t weekly_done_day(const Event& event) {
  const std::int64_t day = day_number(event.date.day, event.date.month, event.date.year);
  return event.notified_due ? day : day - 1;
}

std::optional<WeeklyOccurrence> occurrence_to_tell(const Event& event, const std::tm& now) {
  if (event.type != kWeekly) return std::nullopt;
  return weekly_occurrence(event.wday, event.time.hour, event.time.minute, weekly_done_day(event), now);
}

namespace {

constexpr std::int64_t kNoticeWindow = 60 * 60;  // the 60-minute notice, in seconds

// The wall clock at which the event falls due: an appointment's own date and time, a weekly
// event's occurrence to tell. None for the other types and weekdays outside 0..6.
std::optional<std::int64_t> due_wall(const Event& event, const std::tm& now, std::int64_t now_instant) {
  if (event.type == kAppointment)
    return static_cast<std::int64_t>(
               ConvertDAM(event.date.day, event.date.month, event.date.year, event.time.hour, event.time.minute)) *
           60;
  if (event.type != kWeekly) return std::nullopt;
  const auto day =
      weekly_occurrence_day(event.wday, event.time.hour, event.time.minute, weekly_done_day(event), now, now_instant);
  if (!day) return std::nullopt;
  return weekly_occurrence_wall(*day, event.time.hour, event.time.minute);
}

}  // namespace

double due_minutes_left(const Event& event, const std::tm& now) {
  const std::int64_t now_instant = instant_of(now);
  const auto wall = due_wall(event, now, now_instant);
  return wall ? minutes_between(now_instant, instant_of_wall(*wall)) : kNoTimeToday;
}

double notice_minutes_left(const Event& event, const std::tm& now, std::int64_t now_instant) {
  const auto wall = due_wall(event, now, now_instant);
  if (!wall) return kNoTimeToday;
  const std::int64_t ahead = *wall - wall_seconds(now);
  if (ahead > kNoticeWindow + kMaxOffsetSpread || ahead < -kMaxOffsetSpread) return static_cast<double>(ahead) / 60;
  return minutes_between(now_instant, instant_of_wall(*wall));
}

void tell_occurrence(Event& event, const std::tm& now) {
  const auto occurrence = occurrence_to_tell(event, now);
  if (!occurrence || minutes_until(occurrence->instant, now) > 0) return;
  event.date = date_of_day(occurrence->day);
  event.notified_due = true;
  event.notified_60 = false;
  event.notified_30 = false;
}

void arm_weekly_from_today(Event& event, const std::tm& now) {
  event.date = {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900};
  event.notified_due = false;
}

bool told_late(const Event& event, const std::tm& now) {
  const auto occurrence = occurrence_to_tell(event, now);
  return occurrence && occurrence->day < day_number_of(now) && minutes_until(occurrence->instant, now) <= 0;
}
