// Clocks of the platform: a monotonic one for frame timing, and one that also counts the
// time the machine spends suspended, for timers that follow real time.
#pragma once

#include <cstdint>

// Nanoseconds from an arbitrary fixed origin; never goes backwards.
std::uint64_t monotonic_ns();

// Nanoseconds from boot, suspended time included (CLOCK_BOOTTIME); never goes backwards.
std::uint64_t boottime_ns();
// With a value, every later boottime_ns() returns it (tests simulate a suspend by moving it);
// nullptr goes back to the real clock.
void pin_boottime_ns(const std::uint64_t* pinned);

// Seconds from the reading in `last_ns` to `now_ns`, which then becomes the last reading: 0 for
// the first reading (last_ns 0) and for a reading that went back.
double seconds_since(std::uint64_t& last_ns, std::uint64_t now_ns);
