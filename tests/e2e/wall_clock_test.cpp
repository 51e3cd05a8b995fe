// The owl keeps living whatever the wall clock does: frames are paced on the monotonic clock,
// so a clock that stands still (or is set back) never stalls drawing or the way out.
#include <gtest/gtest.h>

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
  ASSERT_TRUE(app.wait_for_frames()) << app.stderr_text();
  const Screenshot first = app.screenshot();
  // A breath takes a few seconds; whatever the phase the first picture caught, the owl moves
  // clearly away from it (a blink would do as well) if its frames go on.
  EXPECT_TRUE(wait_until([&] { return mean_difference(first, app.screenshot()) > 0.2 / 3; }))
      << "the owl stopped breathing";
  EXPECT_EQ(app.stop(2), 0) << "the program ends on SIGTERM within two seconds";
}

}  // namespace
