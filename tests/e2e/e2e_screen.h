// Screen units (512 x 512, origin bottom left) to window pixels of the 300 x 300 window, and
// clicks placed in screen units, for the end-to-end tests.
#pragma once

#include <cstdlib>

#include "e2e_support.h"

inline int window_px(float sx) { return static_cast<int>(sx * 300 / 512); }
inline int window_py(float sy) { return static_cast<int>((512 - sy) * 300 / 512); }

// Clicks a screen point and waits until the frames that show what it did are drawn (it takes
// effect from the next frame). False when they never come.
inline bool click_screen(ProgramUnderTest& app, float sx, float sy) {
  app.click(window_px(sx), window_py(sy));
  return app.wait_for_frames();
}

// As above, then lets settle_s more seconds pass in the program, for effects that take time.
inline bool click_screen(ProgramUnderTest& app, float sx, float sy, double settle_s) {
  const bool drawn = click_screen(app, sx, sy);
  sleep_seconds(settle_s);
  return drawn;
}

// Clicks a screen point and waits until the program presents a frame of `screen` ("event
// list", ...): the screen the click opens (LaunchOptions::report_progress).
inline bool click_to_screen(ProgramUnderTest& app, float sx, float sy, const char* screen) {
  const std::size_t mark = app.stderr_mark();
  app.click(window_px(sx), window_py(sy));
  return app.wait_for_screen(screen, mark);
}

// Clicks a screen point and waits until the program has saved its calendar (report_progress).
inline bool click_to_save(ProgramUnderTest& app, float sx, float sy) {
  const std::size_t mark = app.stderr_mark();
  app.click(window_px(sx), window_py(sy));
  return app.wait_for_save(mark);
}

// Mean absolute difference of two screenshots of the same size, over every pixel and channel.
inline double mean_difference(const Screenshot& a, const Screenshot& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
  return sum / (a.width * a.height * 3.0);
}

// Reddish pixels in the badge's square (its disc is red-orange; nothing there is red without it).
inline int badge_pixels(const Screenshot& shot) {
  int count = 0;
  for (int x = window_px(447); x <= window_px(483); ++x)
    for (int y = window_py(428); y <= window_py(392); ++y) {
      const Rgb c = shot.at(x, y);
      if (c.r > 140 && c.r > c.g + 60 && c.r > c.b + 60) ++count;
    }
  return count;
}
