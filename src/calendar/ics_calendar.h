// Other calendars' items as libical reads them: one .ics file, or a folder of them (a vdir, one
// item a file, as vdirsyncer and khal keep it). Every iCalendar byte is read by libical; this
// keeps of each item what telling it needs, and expands its repeats lazily: asking for the
// occurrences near a moment costs the same for a rule without end as for a single event.
#pragma once

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The limits of what is read: a larger file or folder is refused with one line.
inline constexpr std::uintmax_t kMaxIcsFileBytes = 16u << 20;
inline constexpr std::size_t kMaxVdirItems = 50000;
// Repeats followed from the start of a rule with COUNT, once when read; the rest is dropped.
inline constexpr std::size_t kMaxCountedRepeats = 100000;

// One occurrence: `key` is the instant it had by its rule (what a RECURRENCE-ID names, and what
// the owl's record of told occurrences keeps); `start` and `end` where it really is.
struct IcsOccurrence {
  std::int64_t key = 0;
  std::int64_t start = 0, end = 0;  // seconds since the epoch; an all-day item from local midnight
  int override_index = -1;          // into IcsItem::overrides when moved or retitled
};

// An occurrence moved, retitled or cancelled by a RECURRENCE-ID component.
struct IcsOverride {
  std::int64_t key = 0;
  std::int64_t start = 0, end = 0;
  bool cancelled = false;
  std::string summary, description, location;  // UTF-8; empty: the item's
};

// A VEVENT, or a VTODO with a due time, with everything of its UID in the same source.
struct IcsItem {
  std::string uid, summary, description, location;  // UTF-8 as libical unescaped it
  bool todo = false;
  bool all_day = false;
  bool cancelled = false;    // STATUS:CANCELLED (a VTODO also COMPLETED): never told
  bool detached = false;     // made from a RECURRENCE-ID whose repeating item is not in the source
  std::string remind_hours;  // the owl's own reminder interval property as written; empty: none
  // Minutes before the start at which its display and audio alarms ring, largest first; empty:
  // the owl's own 60 and 30.
  std::vector<int> alarm_minutes;

  icaltimetype start{};  // DTSTART (a VTODO's DUE), its zone one the source keeps alive
  std::int64_t duration_s = 0;
  std::optional<icalrecurrencetype> rule;
  std::vector<icaltimetype> rdates;
  std::set<std::int64_t> exdates;
  std::vector<IcsOverride> overrides;

  // Occurrences starting in [from, to), in start order, at most `limit`; cancelled ones left out.
  std::vector<IcsOccurrence> occurrences(std::int64_t from, std::int64_t to, std::size_t limit) const;
};

// The time zones of one source (its VTIMEZONE components), kept as long as its items are.
class IcsZones;

// What one path gave: its name, its items, and what it kept alive for them.
struct IcsSource {
  std::string path;
  std::string name;  // the folder's "displayname" file, the file's X-WR-CALNAME, else the file name
  std::vector<IcsItem> items;
  // VEVENTs without a start and VTODOs without a due time, never told: summary and kind alone.
  std::vector<IcsItem> unstarted;
  std::shared_ptr<IcsZones> zones;
};

// Reads a folder or a file. Each damaged or unreadable item, and a refused path, adds one line
// naming its file to *complaints; the rest is kept.
IcsSource read_ics_source(const std::string& path, std::vector<std::string>* complaints);
// The same from bytes (tests and the fuzz target); `file` names them in complaints.
void read_ics_text(const std::string& text, const std::string& file, IcsSource& into,
                   std::vector<std::string>* complaints);

// The instant of an iCalendar time: UTC, in its zone, or floating (the local clock's rules); a
// date at local midnight.
std::int64_t ics_instant(const icaltimetype& t);
