// Local time through the C library, with a pin for tests.
#include "platform/local_time.h"

#include <optional>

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

void pin_local_time(const std::tm* pinned) {
  if (pinned) pinned_time = *pinned;
  else pinned_time.reset();
}
