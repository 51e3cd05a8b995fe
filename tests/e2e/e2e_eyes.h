// The owl's eyes in screenshots of the real program: a box around both eyes, a steady look
// (a blink in one shot drops out), and where the pupils' darkness sits.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "e2e_support.h"

// Window pixels around both eyes (the eyes sit near (139, 70) and (168, 72)).
inline constexpr int kEyesLeft = 115, kEyesRight = 195, kEyesTop = 45, kEyesBottom = 100;
using EyePatch = std::vector<int>;  // luminance of the eye box, row by row

inline int luminance(const Rgb& c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

inline EyePatch eyes_of(const Screenshot& shot) {
  EyePatch patch;
  for (int y = kEyesTop; y < kEyesBottom; ++y)
    for (int x = kEyesLeft; x < kEyesRight; ++x) patch.push_back(luminance(shot.at(x, y)));
  return patch;
}

// Per-pixel median of three shots a little apart, from the frames after the latest input on:
// a blink (about a tenth of a second) in one of them drops out.
inline EyePatch steady_eyes(ProgramUnderTest& app) {
  app.wait_for_frames();
  std::vector<EyePatch> shots;
  for (int i = 0; i < 3; ++i) {
    shots.push_back(eyes_of(app.screenshot()));
    sleep_seconds(0.12);
  }
  EyePatch median(shots[0].size());
  for (std::size_t i = 0; i < median.size(); ++i) {
    int v[3] = {shots[0][i], shots[1][i], shots[2][i]};
    std::sort(v, v + 3);
    median[i] = v[1];
  }
  return median;
}

// Weighted x of the darkness in `patch` over the pixels that differ between the two patches:
// where the pupils are in one picture and not in the other.
inline double dark_x_where_changed(const EyePatch& patch, const EyePatch& other, int& changed) {
  const int width = kEyesRight - kEyesLeft;
  double sum = 0, sx = 0;
  changed = 0;
  for (std::size_t i = 0; i < patch.size(); ++i) {
    if (std::abs(patch[i] - other[i]) < 40) continue;
    ++changed;
    const double dark = 255 - patch[i];
    sum += dark;
    sx += dark * static_cast<double>(i % width);
  }
  return sum > 0 ? sx / sum : -1;
}
