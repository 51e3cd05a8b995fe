// Screen units (512 x 512, origin bottom left) to window pixels of the 300 x 300 window, and
// clicks placed in screen units, for the end-to-end tests.
#pragma once

#include <cstdlib>

#include "e2e_support.h"

inline int window_px(float sx) { return static_cast<int>(sx * 300 / 512); }
inline int window_py(float sy) { return static_cast<int>((512 - sy) * 300 / 512); }

// Clicks a screen point and waits for the change to show (it takes effect from the next frame).
inline void click_screen(ProgramUnderTest& app, float sx, float sy, double settle_s = 0.3) {
  app.click(window_px(sx), window_py(sy));
  sleep_seconds(settle_s);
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
