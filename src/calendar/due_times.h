// When an event falls due in real time, and what a weekly event's record keeps of the
// occurrences already told. A weekly event has no use for its date field, so it keeps there
// the day its telling is counted from: with notified_due set, the day of the occurrence last
// told (that one and all before it are done); with notified_due clear, the day it was set up
// or rescheduled (occurrences from that day on are still to tell). The record keeps its layout.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

#include "calendar/instants.h"

struct Event;

// Minutes from the minute of `now` until the event falls due, between instants: an
// appointment at its date and time, a weekly event at its occurrence to tell (negative once
// that has come). kNoTimeToday for reminders, unknown types and weekdays outside 0..6.
double due_minutes_left(const Event& event, const std::tm& now);
// The same where a notice can hang on it, for the watcher that looks at every event every
// frame: exact near the 60-minute window; an event farther away either way gets its
// wall-clock count, which is on the same side of every notice's threshold (0, 30, 60).
// now_instant is instant_of(now), found once per scan.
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
// The occurrence to tell has come on an earlier day than today: it was missed while the owl
// was not looking (switched off, suspended, the clock moved on) and is told late.
bool told_late(const Event& event, const std::tm& now);
