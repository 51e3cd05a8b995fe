// What an iCalendar file holds that the owl's own three kinds of event can hold: a single
// timed event (an appointment), one repeating weekly on one weekday (a weekly event), the
// owl's own exported reminder. Everything else is listed with the reason it was left out.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "calendar/event.h"

struct IcsImport {
  std::vector<Event> events;  // in the file's order, each once (an item repeated in it: once)
  // One line per item left out, in Italian and UTF-8: its summary quoted, then why.
  std::vector<std::string> skipped;
  std::vector<std::string> complaints;  // damaged items or a refused file, one line each
};

// The importable items of a file's text; `file` names it in complaints. `now`: what is past, and
// the day weekly events are told from. Times are placed on the system zone's clock.
IcsImport import_ics_text(const std::string& text, const std::string& file, std::time_t now);
// The same from a file (refused as other calendars are: too large, a FIFO, a device).
IcsImport import_ics_file(const std::string& path, std::time_t now);
