// Monotonic and boot-time clocks: CLOCK_MONOTONIC and CLOCK_BOOTTIME on Linux.
#include "platform/clock.h"

#include <ctime>
#include <optional>

namespace {

// Reads kernel clocks as nanosecond counts, lets a pinned value replace boot time alone, and turns
// successive readings into elapsed seconds.
std::optional<std::uint64_t> pinned_boottime;

std::uint64_t read_ns(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

}  // namespace

std::uint64_t monotonic_ns() { return read_ns(CLOCK_MONOTONIC); }

std::uint64_t boottime_ns() { return pinned_boottime ? *pinned_boottime : read_ns(CLOCK_BOOTTIME); }

void pin_boottime_ns(const std::uint64_t* pinned) {
  if (pinned) pinned_boottime = *pinned;
  else pinned_boottime.reset();
}

double seconds_since(std::uint64_t& last_ns, std::uint64_t now_ns) {
  const std::uint64_t last = last_ns;
  last_ns = now_ns;
  // The unsigned subtraction would wrap to a huge interval on a step back; last_ns has already
  // moved, so after 500 then 300, a reading of 400 counts 100 ns.
  if (last == 0 || now_ns <= last) return 0;
  return static_cast<double>(now_ns - last) / 1e9;
}
