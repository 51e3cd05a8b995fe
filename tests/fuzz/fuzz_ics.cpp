// Fuzz target: iCalendar bytes read through libical into the other calendars' items must never
// crash, every complaint must be one line, and asking an item for its occurrences must stay
// within the limit asked for, in start order, whatever its repeat rule says. The same bytes
// imported as the owl's own events must give records that the calendar file takes back.
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "calendar/ics_calendar.h"
#include "calendar/ics_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IcsSource source;
  std::vector<std::string> complaints;
  read_ics_text(text, "fuzz.ics", source, &complaints);
  for (const std::string& line : complaints)
    if (line.find('\n') != std::string::npos) __builtin_trap();
  constexpr std::size_t kLimit = 16;
  constexpr std::int64_t kFrom = 1893456000;           // 2030-01-01
  constexpr std::int64_t kTo = kFrom + 400LL * 86400;  // a year and a bit on
  for (const IcsItem& item : source.items) {
    const std::vector<IcsOccurrence> found = item.occurrences(kFrom, kTo, kLimit);
    if (found.size() > kLimit) __builtin_trap();
    for (std::size_t i = 1; i < found.size(); ++i)
      if (found[i].start < found[i - 1].start) __builtin_trap();
  }
  const IcsImport imported = import_ics_text(text, "fuzz.ics", kFrom);
  const std::vector<std::uint8_t> file = encode_events(imported.events);
  for (std::size_t at = kCountSize; at + kEventRecordSize <= file.size(); at += kEventRecordSize)
    if (!record_decodes(file.data() + at)) __builtin_trap();
  for (const std::string& line : imported.skipped)
    if (line.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
