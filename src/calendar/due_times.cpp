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

double due_minutes_left(const Event& event, const std::tm& now) {
  if (event.type == kAppointment)
    return minutes_until(
        local_instant(event.date.day, event.date.month, event.date.year, event.time.hour, event.time.minute), now);
  if (const auto occurrence = occurrence_to_tell(event, now)) return minutes_until(occurrence->instant, now);
  return kNoTimeToday;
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
