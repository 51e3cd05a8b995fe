// The owl's own events as iCalendar 2.0, written through libical for other calendar programs
// (khal, GNOME Calendar, Thunderbird) and for a published vdir folder. Each event keeps its UID
// from one export to the next while it is unchanged: the UID is made from what the event is.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "calendar/event.h"

// The property that carries a reminder's interval, in hours (1 to 3), so that the owl reads
// its own export back as the same reminder; other programs see a repeating hourly item.
inline constexpr const char* kReminderHoursProperty = "X-PENNUZZO-REMIND-HOURS";

// The UID of each event, in the list's order: made from its type, name, description and
// schedule (not from what was told), so an unchanged event keeps it; the n-th identical event
// of a list (n from 2) gets "-n" after it.
std::vector<std::string> event_uids(std::span<const Event> events);

// A whole VCALENDAR holding `events` (Latin-1 texts written as UTF-8), with the system time
// zone's VTIMEZONE (none, and times in UTC, when the zone has no name libical knows). `now`
// places the weekly events' and the reminders' first occurrences.
std::string export_ics(std::span<const Event> events, std::time_t now);
// A VCALENDAR of one event with the UID given (one file of a vdir folder); empty for a damaged
// record that none of the three kinds can say (another type, a day the month lacks).
std::string export_event_ics(const Event& event, const std::string& uid, std::time_t now);
