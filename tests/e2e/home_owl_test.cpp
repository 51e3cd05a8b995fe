// The owl in the real program: its pupils turn toward the desktop pointer outside the window,
// within ten seconds it blinks, and at one frame a second it still breathes. Assumes only that pupils are darker than
// what is around them and that closed eyes look different from open ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_eyes.h"
#include "e2e_support.h"

namespace {

// Seconds between the shots compared when looking for a blink, which lasts about 0.1 s.
constexpr double kApart = 0.05;

LaunchOptions quiet() {
  LaunchOptions options;
  options.env = {"PENNUZZO_OPENER=true"};
  return options;
}

void keep(const Screenshot& shot, const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(shot.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
  }
}

double mean_abs_difference(const EyePatch& a, const EyePatch& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

TEST(HomeOwl, PupilsTurnTowardThePointerFarLeftAndFarRightOfTheWindow) {
  ProgramUnderTest app(quiet());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  // Both looks within the first seconds, before the owl first stares ahead (5 s at least).
  app.move_to(-400, 70);
  const EyePatch looking_left = steady_eyes(app);
  keep(app.screenshot(), "e2e_home_pointer_left");
  app.move_to(300 + 400, 70);
  const EyePatch looking_right = steady_eyes(app);
  keep(app.screenshot(), "e2e_home_pointer_right");

  int changed = 0;
  const double left_x = dark_x_where_changed(looking_left, looking_right, changed);
  const double right_x = dark_x_where_changed(looking_right, looking_left, changed);
  ASSERT_GT(changed, 10) << "the eyes look the same either way";
  // The pupils travel 10 units (about 6 pixels) between the two looks.
  EXPECT_GT(right_x - left_x, 2) << "darkness moved from x " << left_x << " to " << right_x;
}

struct Shot {
  double t;
  EyePatch eyes;
};

// Each shot's eyes against those of the shot kApart before: the largest change, and the
// largest of the ordinary ones (the 90th percentile). Breathing moves the eyes in small steps
// a few times a second; a blink changes them several times as much.
struct EyeChange {
  double widest = 0, ordinary = 0;
  bool blink() const { return widest > 2 * ordinary + 4; }
};

EyeChange eye_change(const std::vector<Shot>& shots) {
  std::vector<double> change;
  EyeChange c;
  std::size_t back = 0;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    while (shots[back + 1].t <= shots[i].t - kApart) ++back;
    if (shots[i].t < kApart) continue;
    const double d = mean_abs_difference(shots[i].eyes, shots[back].eyes);
    change.push_back(d);
    c.widest = std::max(c.widest, d);
  }
  if (change.empty()) return c;
  std::sort(change.begin(), change.end());
  c.ordinary = change[change.size() * 9 / 10];
  return c;
}

TEST(HomeOwl, BlinksWithinTenSeconds) {
  ProgramUnderTest app(quiet());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  // The pointer inside the window keeps the owl in its first pose looking at it, so only
  // breathing (slow) and blinks (a tenth of a second) change the eyes.
  app.move_to(220, 200);
  ASSERT_TRUE(app.wait_for_frames());  // the pupils have turned to it: what changes now is the owl's own
  std::vector<Shot> shots;
  const auto start = std::chrono::steady_clock::now();
  EyeChange seen;
  // Shots for ten seconds, ended as soon as they hold a blink.
  for (double t = 0; t < 10; t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) {
    shots.push_back({t, eyes_of(app.screenshot())});
    if (shots.size() % 25 == 0 && shots.size() > 100 && (seen = eye_change(shots)).blink()) break;
  }
  ASSERT_GT(shots.size(), 100u) << "too few screenshots to see a blink";
  seen = eye_change(shots);
  std::printf("eye change between shots %.2f s apart: largest %.1f, ordinary %.1f, %zu shots in %.1f s\n", kApart,
              seen.widest, seen.ordinary, shots.size(), shots.back().t);
  EXPECT_TRUE(seen.blink()) << "largest change " << seen.widest << ", ordinary " << seen.ordinary << ", "
                            << shots.size() << " shots";
}

// Pixels of the eye box whose luminance changed by more than a little.
int changed_pixels(const EyePatch& a, const EyePatch& b) {
  int changed = 0;
  for (std::size_t i = 0; i < a.size(); ++i) changed += std::abs(a[i] - b[i]) > 20 ? 1 : 0;
  return changed;
}

// At the slowest rate allowed every frame is a second long: that is time the owl lives, so its
// breathing (a period of about 3 s) moves its eyes between shots taken over four seconds.
TEST(HomeOwl, BreathesAtOneFrameASecond) {
  LaunchOptions options = quiet();
  options.env.push_back("PENNUZZO_FPS=1");
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(220, 200);
  sleep_seconds(1.5);
  const EyePatch first = eyes_of(app.screenshot());
  int most_changed = 0;
  for (int i = 0; i < 8; ++i) {
    sleep_seconds(0.5);
    most_changed = std::max(most_changed, changed_pixels(first, eyes_of(app.screenshot())));
  }
  EXPECT_GT(most_changed, 20) << "the eyes stood still for four seconds";
}

}  // namespace
