// Being written: the iCalendar reader for imports.
#include "calendar/ics_import.h"

IcsImport import_ics_text(const std::string&, const std::string&, std::time_t) { return {}; }
IcsImport import_ics_file(const std::string&, std::time_t) { return {}; }
