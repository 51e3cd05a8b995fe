// Being written: the iCalendar writer.
#include "calendar/ics_export.h"

std::vector<std::string> event_uids(std::span<const Event> events) { return std::vector<std::string>(events.size()); }
std::string export_ics(std::span<const Event>, std::time_t) { return {}; }
std::string export_event_ics(const Event&, const std::string&, std::time_t) { return {}; }
