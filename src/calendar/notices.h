// The notice rule: when an event falls due in real time, which notice it is owed at a given
// moment, when it will next be owed one, and what a weekly event's record keeps of the
// occurrences already told. A weekly event has no use for its date field, so it keeps there
// the day its telling is counted from: with notified_due set, the day of the occurrence last
// told (that one and all before it are done); with notified_due clear, the day it was set up
// or rescheduled (occurrences from that day on are still to tell). The record keeps its layout.
#pragma once

#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <span>

#include "calendar/civil_time.h"

struct Event;

// The notices an event can be owed: 60 and 30 minutes before, when due, a weekly occurrence
// that came while nobody looked (told late), a reminder whose interval has run out; and for
// another calendar's items, one of their own alarms before the start, and an all-day item's day.
enum class NoticeKind { kSixty, kThirty, kDue, kLate, kReminder, kAlarm, kToday };

// Where an item stands against its notices: the minutes before its due moment at which it is
// told (largest first; the owl's own events 60 and 30), and which of them were seen (bit i for
// minutes_before[i]). The due moment itself is always told.
struct NoticeMarks {
  std::span<const int> minutes_before;
  unsigned seen = 0;
};
inline constexpr int kOwnMarks[] = {60, 30};
inline constexpr std::size_t kDueMark = static_cast<std::size_t>(-1);
// The one rule on marks, shared by the owl's events and other calendars' items: with
// `minutes_left` to go, the nearest mark passed and not seen (its index), or kDueMark once the
// moment has come; none while no mark has come or every one passed was seen.
std::optional<std::size_t> mark_owed(const NoticeMarks& marks, double minutes_left);
// Seconds before the due moment of the first notice still to come: the largest mark not seen,
// else 0 (the moment itself).
std::int64_t first_unseen_mark_s(const NoticeMarks& marks);
// The marks passed with `minutes_left` to go (an overdue item passed them all), as seen bits.
unsigned marks_passed(const NoticeMarks& marks, double minutes_left);

// Minutes from the minute of `now` until the event falls due, between instants: an
// appointment at its date and time, a weekly event at its occurrence to tell (negative once
// that has come). kNoTimeToday for reminders, unknown types and weekdays outside 0..6.
inline constexpr double kNoTimeToday = 999;
double due_minutes_left(const Event& event, const std::tm& now);
double minutes_left(const Event& event, const std::tm& now);

// Whether an appointment or weekly event is announced with `minutes_left` to go: once due,
// and at 30 and 60 minutes unless that notice was already seen.
bool notice_due(const Event& event, double minutes_left);
// Whether a reminder's interval has run out: more than 1 or 2 hours, or at least 3 hours.
bool reminder_due(const Event& event);

// The one rule: the notice `event` is owed at `now` (instant_of(now) given), if any. An
// appointment seen after its time is owed nothing more; a weekly event is owed its occurrence
// to tell; a reminder is owed one once its interval has run out.
std::optional<NoticeKind> notice_owed(const Event& event, const std::tm& now, std::int64_t now_instant);

// The first instant at which an appointment or weekly event can be owed a notice, as things
// stand at `now`: the 60-minute mark unless seen, else the 30-minute mark unless seen, else
// its time. kNeverDue for reminders, told appointments, unknown types and damaged weekdays.
inline constexpr std::int64_t kNeverDue = std::numeric_limits<std::int64_t>::max();
std::int64_t next_notice_instant(const Event& event, const std::tm& now, std::int64_t now_instant);
// The reminder's seconds still to run before it is due (0 once due); kNeverDue for an
// interval the editor cannot set.
double reminder_seconds_left(const Event& event);

// The view records the notices seen; an overdue event counts as 0 minutes left. A weekly
// occurrence is told by the dismiss, not here, so the view keeps showing the one it opened on.
void record_seen_notices(Event& event, double& minutes_left);
// The view's dismiss: true when the event is to be removed (its time has come and it is not
// weekly). A weekly event seen at or after its time has that occurrence told instead.
bool dismiss_seen_event(Event& event, double minutes_left, const std::tm& now);
// The editor re-arms the notices of an event moved later than them.
void rearm_notices(Event& event, double minutes_left);

// The same where a notice can hang on it: exact near the 60-minute window; an event farther
// away either way gets its wall-clock count, which is on the same side of every notice's
// threshold (0, 30, 60). now_instant is instant_of(now).
double notice_minutes_left(const Event& event, const std::tm& now, std::int64_t now_instant);

// The last day whose occurrence a weekly event has told.
std::int64_t weekly_done_day(const Event& event);
// The occurrence of a weekly event to tell at `now` (none for a weekday outside 0..6).
std::optional<WeeklyOccurrence> occurrence_to_tell(const Event& event, const std::tm& now);
// A weekly event seen at or after the time of its occurrence to tell: that occurrence is done,
// and the next one gets its 60- and 30-minute notices afresh. Nothing while it is still ahead.
void tell_occurrence(Event& event, const std::tm& now);
// A weekly event set up or rescheduled: its occurrences are told from today on (today's too,
// even if its time has passed), none from before.
void arm_weekly_from_today(Event& event, const std::tm& now);
// A weekly event read from a file that keeps no record of what was told (notified_due clear):
// every occurrence before `start` counts as told, so only one missed from now on is told late.
void assume_told_before(Event& event, const std::tm& start);
// The occurrence to tell has come on an earlier day than today: it was missed while the owl
// was not looking (switched off, suspended, the clock moved on) and is told late.
bool told_late(const Event& event, const std::tm& now);
