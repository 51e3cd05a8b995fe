// The shipped effects played as the home scene plays them, under the owl origin (271, 265):
// the z's rise up and to the right of the eyes; the smoke is a short puff that clears.
// With PENNUZZO_FX_PREVIEW set to a folder, frames are saved there as PNG files.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fx/vortex_fx.h"
#include "support/gl_test_env.h"

namespace {

constexpr float kOwlX = 271, kOwlY = 265;
constexpr float kFrame = 1.0f / 60;
constexpr int kBackground[3] = {58, 66, 104};  // a plain dusk blue

void play_frame(VortexFX& fx, float x, float y, float scale, float dt) {
  begin_test_frame();
  glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // clang-format off
  glPushMatrix();
    glTranslatef(kOwlX, kOwlY, 0);
    fx.render(x, y, 0, scale, dt);
  glPopMatrix();
  // clang-format on
  end_test_frame();
}

void preview(const std::string& name) {
  const char* dir = std::getenv("PENNUZZO_FX_PREVIEW");
  if (dir && *dir) {
    EXPECT_TRUE(save_back_buffer_png(std::string(dir) + "/" + name + ".png"));
  }
}

// Window pixels inside the screen rectangle [x0, x1) x [y0, y1) that differ from the background.
int changed_pixels(float x0, float y0, float x1, float y1) {
  const int left = window_x_of(x0), right = window_x_of(x1), top = window_y_of(y1), bottom = window_y_of(y0);
  int changed = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, kTestWindowSize); ++y)
    for (int x = std::max(left, 0); x < std::min(right, kTestWindowSize); ++x)
      if (!near_colour(read_window_pixel(x, y), kBackground[0], kBackground[1], kBackground[2], 2)) ++changed;
  return changed;
}

class ShippedEffects : public testing::Test {
 protected:
  void SetUp() override { srand(2024); }
  void TearDown() override {
    glDisableClientState(GL_VERTEX_ARRAY);
    glClearColor(0, 0, 0, 0);
  }
};

TEST_F(ShippedEffects, LoadedAtStartUp) {
  for (const VortexFX* fx : {&sleep_fx, &smoke_fx}) {
    ASSERT_EQ(fx->emitter_count(), 1u);
    const VortexParticlesFX& e = fx->emitters.front();
    EXPECT_TRUE(e.active);
    EXPECT_NE(e.texture_blend, 0);  // alpha blending: readable over light and dark
    EXPECT_GE(e.texture_width, 16);
    EXPECT_LE(e.texture_width, 32);
  }
}

// Screen (307, 395): a few z's at a time, one about every 0.8 s, all up and to the right.
TEST_F(ShippedEffects, SleepDriftsUpAndRight) {
  VortexFX fx = sleep_fx;  // a copy: the home scene's own effect stays untouched
  fx.reset();
  std::size_t most = 0;
  for (int i = 1; i <= 6 * 60; ++i) {
    play_frame(fx, 36, 130, 50, kFrame);
    most = std::max(most, fx.particle_count());
    if (i == 60) preview("sleep_1s");
    if (i == 3 * 60) preview("sleep_3s");
  }
  preview("sleep_6s");
  EXPECT_GE(most, 3u);
  EXPECT_LE(most, 6u);
  for (const VortexParticlesFX::Particle& p : fx.emitters.front().particles) {
    EXPECT_GE(p.position.x, 33);
    EXPECT_GE(p.position.y, 127);
  }
  EXPECT_GT(changed_pixels(307, 395, 512, 512), 100);
  EXPECT_EQ(changed_pixels(0, 0, 512, 370), 0);
  EXPECT_EQ(changed_pixels(0, 0, 285, 512), 0);
}

// Screen (263, 450), five times real time: a burst around the point that is gone in about
// a second and does not come back.
TEST_F(ShippedEffects, SmokeIsAShortPuff) {
  VortexFX fx = smoke_fx;
  fx.reset();
  for (int i = 1; i <= 12; ++i) play_frame(fx, -8, 185, 45, 5 * kFrame);
  preview("smoke_0.2s");
  EXPECT_GE(fx.particle_count(), 10u);
  EXPECT_GT(changed_pixels(263 - 40, 450 - 40, 263 + 40, 450 + 40), 300);
  for (int i = 13; i <= 30; ++i) play_frame(fx, -8, 185, 45, 5 * kFrame);
  preview("smoke_0.5s");
  for (int i = 31; i <= 48; ++i) play_frame(fx, -8, 185, 45, 5 * kFrame);
  preview("smoke_0.8s");
  EXPECT_EQ(changed_pixels(0, 0, 512, 340), 0);  // stays around the hat
  for (int i = 49; i <= 180; ++i) {
    play_frame(fx, -8, 185, 45, 5 * kFrame);
    if (i >= 75) {
      ASSERT_EQ(fx.particle_count(), 0u) << "frame " << i;
    }
  }
  EXPECT_EQ(changed_pixels(0, 0, 512, 512), 0);
}

}  // namespace
