// The owl keeps living whatever the wall clock does: frames are paced on the monotonic clock,
// so a clock that stands still (or is set back) never stalls drawing or the way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "e2e_clock.h"
#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

TEST(WallClock, AFrozenWallClockNeitherStallsTheOwlNorItsExit) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  LaunchOptions options;
  // No "@": the wall clock stands still at this moment; the monotonic clock runs.
  options.env = faketime_env("2027-03-10 09:15:00");
  options.env.push_back("PENNUZZO_OPENER=true");
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(150, 200);  // over the owl: it keeps looking at the pointer, and breathes
  sleep_seconds(0.3);
  const Screenshot first = app.screenshot();
  // A quarter and a half of a breath later: whatever the phase the first picture caught, one of
  // the two differs clearly from it (a quarter alone can straddle a turning point of the breath).
  sleep_seconds(0.8);
  const Screenshot quarter = app.screenshot();
  sleep_seconds(0.8);
  const Screenshot half = app.screenshot();
  EXPECT_GT(std::max(mean_difference(first, quarter), mean_difference(first, half)), 0.2 / 3)
      << "the owl stopped breathing";
  EXPECT_EQ(app.stop(2), 0) << "the program ends on SIGTERM within two seconds";
}

}  // namespace
