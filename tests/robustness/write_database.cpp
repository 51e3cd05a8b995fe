// Writes database.bin in the working folder through the program's own SaveEvents.
//   robustness_write_database due        one appointment due at this very minute, so a
//                                        program started there plays notify.wav at once
//   robustness_write_database future N   N appointments next year, none of them due
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calendar/event.h"
#include "platform/local_time.h"

namespace {

Event appointment(const char* name, const std::tm& when) {
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  std::snprintf(e.description, sizeof e.description, "robustezza: %s", name);
  e.type = 0;
  e.date = {when.tm_mday, when.tm_mon + 1, when.tm_year + 1900};
  e.time = {when.tm_hour, when.tm_min};
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  const std::tm now = local_time_now();
  events.clear();
  if (argc == 2 && !std::strcmp(argv[1], "due")) {
    events.push_back(appointment("adesso", now));
  } else if (argc == 3 && !std::strcmp(argv[1], "future")) {
    std::tm later = now;
    later.tm_year += 1;
    for (int i = 0, n = std::atoi(argv[2]); i < n; ++i) {
      later.tm_mday = 1 + i % 28;
      events.push_back(appointment(("futuro " + std::to_string(i)).c_str(), later));
    }
  } else {
    std::fprintf(stderr, "usage: %s due | future N\n", argv[0]);
    return 2;
  }
  SaveEvents();
  return 0;
}
