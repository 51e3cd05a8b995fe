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
  begin_test_frame();
  const Button hit_area(0, 256, 256, 50, 30);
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
