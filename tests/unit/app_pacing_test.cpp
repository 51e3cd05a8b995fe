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

// The idle function's rule run over a simulated clock: each frame costs some time, each wait
// is the whole milliseconds asked for plus a little wake-up latency. The rate must be the
// rate asked for, not one slot lost to rounding every frame.
int frames_in_ten_seconds(double fps, std::uint64_t frame_cost_ns, std::uint64_t wake_latency_ns) {
  const std::uint64_t period = static_cast<std::uint64_t>(1e9 / fps);
  const std::uint64_t start = 5000 * kMs, end = start + 10000 * kMs;
  std::uint64_t now = start, last_deadline = 0;
  int frames = 0;
  while (now < end) {
    const PaceStep step = pace_step(last_deadline, now, period);
    if (step.start_frame) {
      ++frames;
      now += frame_cost_ns;
    } else {
      EXPECT_GT(step.wait_ms, 0u) << "a wait of nothing would spin";
      now += step.wait_ms * kMs + wake_latency_ns;
    }
  }
  return frames;
}

TEST(FramePacing, SixtyMeansSixtyAndFifteenMeansFifteenOverASimulatedClock) {
  struct Case {
    double fps;
    std::uint64_t cost, latency;
  } cases[] = {
      {60, 2 * kMs, 50000}, {60, 9 * kMs + 300000, 900000}, {60, 16 * kMs, 0},
      {15, 2 * kMs, 50000}, {15, 40 * kMs, 700000},
  };
  for (const Case& c : cases) {
    const int frames = frames_in_ten_seconds(c.fps, c.cost, c.latency);
    EXPECT_NEAR(frames, c.fps * 10, 1) << c.fps << " fps, frames costing " << c.cost << " ns";
  }
}

TEST(FramePacing, AFrameSlowerThanItsPeriodDropsSlotsInsteadOfBursting) {
  // 25 ms frames at 60 a second: every frame is late, none comes sooner than its cost allows.
  const int frames = frames_in_ten_seconds(60, 25 * kMs, 50000);
  EXPECT_LE(frames, 400);
  EXPECT_GE(frames, 380);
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
      {true, 5 * kSecond, 60, 15, calm},         {true, 2 * kSecond, 60, 15, full},  // touched a moment ago
      {false, 60 * kSecond, 60, 15, full},                                           // something lively on screen
      {true, 5 * kSecond, 60, 0, full},                                              // calm rate switched off
      {true, 5 * kSecond, 10, 15, kSecond / 10},  // a calm rate above the full one never speeds up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_period_ns(c.calm_scene, c.since_activity, c.fps, c.calm_fps), c.period)
        << c.calm_scene << " " << c.since_activity << " " << c.fps << " " << c.calm_fps;
  }
}

TEST(FramePacing, TheSleepingOwlIsCalmAtEightFramesASecondOrTheLowerCalmRateChosen) {
  struct Case {
    bool asleep;
    double calm_fps, rate;
  } cases[] = {
      {true, 15, 8}, {false, 15, 15}, {true, 6, 6}, {true, 0, 0},  // no calm rate: asleep too, the full one
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(calm_rate_for(c.asleep, c.calm_fps), c.rate) << c.asleep << " " << c.calm_fps;
}

TEST(FramePacing, SlowMotionsStepOnTheCalmGridOnlyWhileTheUserKeepsACalmSceneAtTheFullRate) {
  constexpr std::uint64_t kSecond = 1000000000;
  struct Case {
    bool calm_scene;
    std::uint64_t since_activity;
    double fps, calm_fps;
    double grid_s;
  } cases[] = {
      {true, 1 * kSecond, 60, 15, 1.0 / 15},  // the pointer moving over a calm owl
      {true, 5 * kSecond, 60, 15, 0},         // left alone: frames come at the calm rate anyway
      {false, 1 * kSecond, 60, 15, 0},        // a laugh or an offer moves at the full rate
      {true, 1 * kSecond, 60, 0, 0},          // no calm rate
      {true, 1 * kSecond, 10, 15, 0},         // a calm rate above the full one
      {true, 1 * kSecond, 0, 15, 0},          // unpaced
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(slow_motion_grid(c.calm_scene, c.since_activity, c.fps, c.calm_fps), c.grid_s)
        << c.calm_scene << " " << c.since_activity << " " << c.fps << " " << c.calm_fps;
  }
}

// A stall is a frame much longer than its period: at the slowest rates a frame of a whole
// period (or a little more) is time the owl lives, not a stall.
TEST(FramePacing, AFrameCountsAsAStallOnlyWhenMuchLongerThanItsPeriod) {
  struct Case {
    float measured_s;
    double fps;  // 0: unpaced
    float counted_s;
  };
  const Case cases[] = {
      {0.2f, 0, 0.2f},   {0.3f, 0, 0},    {0.017f, 60, 0.017f}, {0.24f, 60, 0.24f}, {0.3f, 60, 0},   {0.3f, 15, 0},
      {1.0f, 1, 1.0f},   {1.9f, 1, 1.9f}, {2.1f, 1, 0},         {0.5f, 2, 0.5f},    {0.9f, 2, 0.9f}, {1.1f, 2, 0},
      {0.34f, 3, 0.34f}, {0.6f, 3, 0.6f}, {0.7f, 3, 0},         {0.26f, 4, 0.26f},  {0.6f, 4, 0},    {3600, 1, 0},
  };
  for (const Case& c : cases) {
    const double period_s = c.fps > 0 ? 1 / c.fps : 0;
    EXPECT_EQ(counted_frame_seconds(c.measured_s, period_s), c.counted_s) << c.measured_s << " s at " << c.fps;
  }
}

}  // namespace
