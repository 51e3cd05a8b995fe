// The boot-time clock (it keeps counting while the machine sleeps), its pin for tests, and the
// seconds between two readings.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/clock.h"

namespace {

TEST(BootClock, CountsAtLeastAsMuchAsTheMonotonicClockAndCanBePinned) {
  // Both start at boot; the boot clock also counts suspended time, so it is never behind.
  const std::uint64_t monotonic = monotonic_ns();
  EXPECT_GE(boottime_ns(), monotonic);
  const std::uint64_t pinned = 42'000'000'000ull;
  pin_boottime_ns(&pinned);
  EXPECT_EQ(boottime_ns(), pinned);
  pin_boottime_ns(nullptr);
  EXPECT_GE(boottime_ns(), monotonic);
}

TEST(BootClock, SecondsBetweenReadingsCountEveryGapAndNeverGoBack) {
  std::uint64_t last = 0;
  EXPECT_EQ(seconds_since(last, 5'000'000'000ull), 0) << "the first reading has nothing before it";
  EXPECT_DOUBLE_EQ(seconds_since(last, 5'016'000'000ull), 0.016);
  EXPECT_DOUBLE_EQ(seconds_since(last, 3'605'016'000'000ull), 3600) << "a suspend of an hour is an hour";
  EXPECT_EQ(seconds_since(last, 1'000'000'000ull), 0) << "a reading that went back counts nothing";
  EXPECT_DOUBLE_EQ(seconds_since(last, 1'500'000'000ull), 0.5) << "and counting goes on from it";
}

}  // namespace
