// The debug overlay outlines every button built in the frame, drawn or not, and only then.
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/debug_overlay.h"
#include "support/gl_test_env.h"

namespace {

// Magenta pixels on a row of window pixels across the screen-space span x0..x1 at y.
int magenta_across(float x0, float x1, float y) {
  int count = 0;
  for (int x = window_x_of(x0); x <= window_x_of(x1); ++x)
    if (near_colour(read_window_pixel(x, window_y_of(y)), 255, 0, 255, 2)) ++count;
  return count;
}

// One frame with an undrawn hit area of 100 x 60 units around (256, 256).
void frame_with_hit_area() {
  const FrameInput input;
  begin_test_frame();
  const Button hit_area(input, 0, 256, 256, 50, 30);
  (void)hit_area;
  draw_debug_overlay();
  end_test_frame();
}

TEST(DebugOverlay, OutlinesEachButtonOfTheFrameOnlyWhenOn) {
  set_debug_overlay_enabled(true);
  frame_with_hit_area();
  EXPECT_GE(magenta_across(200, 212, 256), 1) << "left edge";
  EXPECT_GE(magenta_across(300, 312, 256), 1) << "right edge";
  EXPECT_EQ(magenta_across(215, 297, 256), 0) << "inside stays clear";
  begin_test_frame();  // a frame's rectangles are drawn once, then forgotten
  draw_debug_overlay();
  end_test_frame();
  EXPECT_EQ(magenta_across(200, 312, 256), 0);

  set_debug_overlay_enabled(false);
  frame_with_hit_area();
  EXPECT_EQ(magenta_across(200, 312, 256), 0);
}

}  // namespace

namespace {

// Debug builds stop a frame that leaves a matrix pushed or a GL error pending, and say which
// screen it was; a clean frame passes.
TEST(FrameEndChecksDeathTest, AnUnbalancedStackOrAPendingErrorStopsNamingTheScreen) {
#ifdef NDEBUG
  GTEST_SKIP() << "the checks are compiled in debug builds only";
#else
  testing::FLAGS_gtest_death_test_style = "fast";
  const MatrixStackDepths start = matrix_stack_depths();
  check_frame_end(start, "quiz");  // balanced, no error: nothing happens
  EXPECT_DEATH(
      {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        check_frame_end(start, "quiz");
      },
      "the quiz frame left the matrix stacks");
  EXPECT_DEATH(
      {
        glEnable(0xFFFF);  // GL_INVALID_ENUM
        check_frame_end(start, "event list");
      },
      "the event list frame left GL error 0x0500");
#endif
}

}  // namespace
