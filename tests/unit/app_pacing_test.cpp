// The pacing rule: frame starts one period apart on a fixed schedule, a late frame restarts
// the schedule instead of bursting to catch up, and waits never end early.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app.h"

namespace {

constexpr std::uint64_t kMs = 1000000;
constexpr std::uint64_t kPeriod = 16666666;  // 60 frames a second

TEST(FramePacing, FramesKeepTheirScheduleWhateverEachFrameCost) {
  // Frames that end 3, 10 and 16 ms after their start all lead to the next slot.
  std::uint64_t deadline = 1000 * kMs;
  for (std::uint64_t cost : {3 * kMs, 10 * kMs, 16 * kMs}) {
    const std::uint64_t next = next_frame_deadline(deadline, deadline + cost, kPeriod);
    EXPECT_EQ(next, deadline + kPeriod);
    deadline = next;
  }
}

TEST(FramePacing, ALateFrameStartsTheNextAtOnceAndTheScheduleRestartsThere) {
  const std::uint64_t late_now = 1000 * kMs + 50 * kMs;
  EXPECT_EQ(next_frame_deadline(1000 * kMs, late_now, kPeriod), late_now);
  EXPECT_EQ(next_frame_deadline(late_now, late_now + 2 * kMs, kPeriod), late_now + kPeriod);
  EXPECT_EQ(next_frame_deadline(0, 5000 * kMs, kPeriod), 5000 * kMs);  // the first frame
}

TEST(FramePacing, WaitsRoundUpToWholeMilliseconds) {
  struct Case {
    std::uint64_t deadline, now;
    unsigned ms;
  };
  for (const Case& c : {Case{100 * kMs, 100 * kMs, 0}, Case{100 * kMs, 200 * kMs, 0}, Case{100 * kMs, 99 * kMs, 1},
                        Case{100 * kMs + 1, 90 * kMs, 11}, Case{116666666, 100 * kMs, 17}}) {
    EXPECT_EQ(wait_ms_until(c.deadline, c.now), c.ms) << c.deadline << " " << c.now;
  }
}

TEST(FramePacing, ACalmHomeLeftAloneSlowsDownAndAnyActivityRestoresTheFullRate) {
  constexpr std::uint64_t kSecond = 1000000000;
  const std::uint64_t full = kPeriod, calm = kSecond / 15;
  struct Case {
    bool calm_scene;
    std::uint64_t since_activity;
    double fps, calm_fps;
    std::uint64_t period;
  } cases[] = {
      {true, 5 * kSecond, 60, 15, calm},
      {true, 2 * kSecond, 60, 15, full},   // touched a moment ago
      {false, 60 * kSecond, 60, 15, full}, // something lively on screen
      {true, 5 * kSecond, 60, 0, full},    // calm rate switched off
      {true, 5 * kSecond, 10, 15, kSecond / 10},  // a calm rate above the full one never speeds up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_period_ns(c.calm_scene, c.since_activity, c.fps, c.calm_fps), c.period)
        << c.calm_scene << " " << c.since_activity << " " << c.fps << " " << c.calm_fps;
  }
}

}  // namespace
