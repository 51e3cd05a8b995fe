// Local time through the C library, with a pin for tests.
#include "platform/local_time.h"

#include <time.h>

#include <optional>
#include <string>

namespace {
std::optional<std::tm> pinned_time;
}

std::tm local_time_now() {
  if (pinned_time) return *pinned_time;
  const std::time_t now = std::time(nullptr);
  std::tm result{};
  localtime_r(&now, &result);
  return result;
}

std::time_t calendar_time_now() { return std::time(nullptr); }

double seconds_to_next_wall_second() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return 1.0 - static_cast<double>(now.tv_nsec) / 1e9;
}

bool follow_time_zone_change() {
  static std::optional<std::string> previous;
  tzset();  // reads the zone file again when it changed (the C library compares its identity)
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string rules = std::string(tzname[0]) + "|" + tzname[1] + "|" + std::to_string(timezone) + "|" +
                      std::to_string(daylight) + "|" + std::to_string(local.tm_gmtoff);
  const bool changed = previous && *previous != rules;
  previous = std::move(rules);
  return changed;
}

void pin_local_time(const std::tm* pinned) {
  if (pinned) pinned_time = *pinned;
  else pinned_time.reset();
}
