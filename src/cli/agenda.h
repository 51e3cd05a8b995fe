// The terminal's agenda (--list): the owl's own events and the other calendars' items of the
// next days, one line per occurrence in time order, in the owl's Italian wording. Reminders,
// which have no time of their own, come first, once each.
#pragma once

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/ics_calendar.h"

inline constexpr int kDefaultAgendaDays = 7;
inline constexpr int kMostAgendaDays = 366;
// Occurrences of one item of another calendar listed at most (an hourly rule over a year).
inline constexpr std::size_t kMostItemOccurrences = 10000;

// The lines (UTF-8) for the `days` days from `now` (the minute now is in counts): e.g.
//   ogni 2 ore: Acqua
//   oggi 15:30  Dentista
//   giov 24 dic 10:00  Corso (ogni giov)
//   ven 25 dic giorno  Natale » Festività
// One line saying so when nothing falls in them.
std::vector<std::string> agenda_lines(std::span<const Event> own, std::span<const IcsSource> others, const std::tm& now,
                                      int days);
