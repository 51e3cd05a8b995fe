// Emitters frame by frame, seeded: bursts, their counts over many seeds, limits, delays,
// non-looping ends, motion at the effect's size factor, and their drawing read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <vector>

#include "fx/vortex_fx.h"
#include "support/gl_test_env.h"

namespace {

constexpr float kLongLife = 1000;

class Emitter : public testing::Test {
 protected:
  void SetUp() override {
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    e.texture = white_;
    e.texture_blend = 1;
    e.active = true;
    e.particles_timelife[0] = e.particles_timelife[1] = kLongLife;
    e.particles_scale[0] = e.particles_scale[1] = 20;  // half-size 20 units at scale 0.5
    srand(1234);
  }
  void TearDown() override {
    glDeleteTextures(1, &white_);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // One frame of the emitter at the middle of the screen, drawn into a cleared back buffer.
  void frame(float dt, float scale = 0.5f) {
    begin_test_frame();
    e.render(256, 256, 0, scale, dt);
    end_test_frame();
  }

  void set_colours(float r, float g, float b) {
    for (auto& bound : e.particles_color_start) bound[0] = r, bound[1] = g, bound[2] = b;
    for (auto& bound : e.particles_color_end) bound[0] = r, bound[1] = g, bound[2] = b;
  }

  VortexParticlesFX e;
  GLuint white_ = 0;
};

TEST_F(Emitter, BurstOfZeroToZeroStillSpawnsOne) {
  e.spawn_particles[0] = e.spawn_particles[1] = 0;
  e.spawn_time[0] = e.spawn_time[1] = 0;  // a burst every frame
  for (int i = 1; i <= 5; ++i) {
    frame(0.01f);
    EXPECT_EQ(e.particles.size(), static_cast<std::size_t>(i));
    EXPECT_EQ(e.burst_count, 1);
  }
}

// Bursts of 2 to 5 over many seeds: every count from 2 to 5 and none other, 5 seldom. The
// count is the drawn share of the range, truncated, so only the top of 101 shares gives 5.
TEST_F(Emitter, BurstOfTwoToFiveGivesEveryCountAndFiveSeldom) {
  e.spawn_particles[0] = 2;
  e.spawn_particles[1] = 5;
  constexpr int kBursts = 3000;
  std::map<std::size_t, int> counts;
  begin_test_frame();  // one frame for them all: each burst comes with its emitter's first render
  for (unsigned seed = 1; seed <= kBursts; ++seed) {
    srand(seed);
    e.reset();
    e.render(256, 256, 0, 0.5f, 0);
    ++counts[e.particles.size()];
  }
  end_test_frame();
  EXPECT_EQ(counts.size(), 4u);
  for (std::size_t n = 2; n <= 4; ++n) EXPECT_GT(counts[n], kBursts / 5) << n;  // each about a third
  EXPECT_GT(counts[5], 0);
  EXPECT_LT(counts[5], kBursts / 30) << "about one burst in 101";
}

// The particles of an emitter set by `configure`, from two bursts of five seeded with `seed`,
// the first burst's particles gone (as if dead) before the second.
std::list<VortexParticlesFX::Particle> second_burst(VortexParticlesFX& e, unsigned seed) {
  srand(seed);
  e.burst_count = 5;
  e.spawn_particle(1);
  e.particles.clear();
  e.spawn_particle(1);
  return e.particles;
}

// A limit only drops particles: those it keeps are the ones an emitter without a limit makes
// from the same seed, also after earlier particles were dropped; bursts every frame keep the
// list full, never fuller.
TEST_F(Emitter, ALimitDropsParticlesWithoutChangingTheOthers) {
  e.origin = {256, 256, 0};
  e.spawn_position[0] = {-10, -10, 0};
  e.spawn_position[1] = {10, 10, 0};
  e.particles_scale[0] = 5;
  e.particles_timelife[0] = 1;  // every particle drawn differs from the next
  VortexParticlesFX unlimited = e;
  e.particles_limit = 3;
  const std::list<VortexParticlesFX::Particle> kept = second_burst(e, 77), all = second_burst(unlimited, 77);
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(all.size(), 5u);
  auto same = [](const VortexParticlesFX::Particle& a, const VortexParticlesFX::Particle& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.half_size == b.half_size &&
           a.lifetime == b.lifetime;
  };
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.begin(), same)) << "the kept particles are the first three";
  EXPECT_FALSE(same(all.front(), *std::next(all.begin()))) << "the particles differ, so the check can tell";

  e.first_spawn = false;
  e.spawn_time[0] = e.spawn_time[1] = 0;
  e.spawn_interval = 0;
  e.spawn_particles[0] = e.spawn_particles[1] = 1;
  for (int i = 0; i < 5; ++i) {
    frame(0.1f);  // a burst every frame: the list stays full
    EXPECT_EQ(e.particles.size(), 3u);
  }
}

// Whether each of 36 points on a circle through the square's corners is covered: a picture
// of the particle's angle (a quarter turn looks the same).
std::vector<bool> coverage_around(float cx, float cy, float radius) {
  std::vector<bool> covered;
  for (int i = 0; i < 36; ++i) {
    const float a = static_cast<float>(i) * 10 * 3.14159265f / 180;
    covered.push_back(read_screen_pixel(cx + radius * std::cos(a), cy + radius * std::sin(a)).r > 128);
  }
  return covered;
}

// A random-angle emitter draws each particle at a new angle every frame; otherwise a particle
// keeps its own.
TEST_F(Emitter, RandomAngleParticlesTurnFromFrameToFrame) {
  e.spawn_time[0] = e.spawn_time[1] = 100;           // one particle, then none for a long while
  e.particles_scale[0] = e.particles_scale[1] = 40;  // half-size 40 units at scale 0.5
  e.particles_rotation[0] = e.particles_rotation[1] = 20;
  for (const int random_rot : {0, 1}) {
    e.particle_random_rot = random_rot;
    e.reset();
    std::set<std::vector<bool>> looks;
    for (int i = 0; i < 6; ++i) {
      frame(0.01f);
      looks.insert(coverage_around(256, 256, 48));
    }
    ASSERT_EQ(e.particles.size(), 1u);
    if (random_rot) {
      EXPECT_GT(looks.size(), 2u) << "the angle changes";
    } else {
      EXPECT_EQ(looks.size(), 1u) << "the angle stays";
    }
  }
}

TEST_F(Emitter, NegativeLimitCountsAsUnsignedAndAllowsMany) {
  e.particles_limit = -1;
  e.origin = {256, 256, 0};
  e.burst_count = 50;
  e.spawn_particle(1);
  EXPECT_EQ(e.particles.size(), 50u);
}

TEST_F(Emitter, ParticleLivesOutItsLifeAndIsRemovedTheFrameAfter) {
  e.loop = 0;
  e.time_step = 0;
  e.particles_timelife[0] = e.particles_timelife[1] = 1;
  frame(0);  // a dt-0 frame may burst even with time_step 0
  ASSERT_EQ(e.particles.size(), 1u);
  for (int i = 1; i <= 4; ++i) {
    frame(0.25f);
    ASSERT_EQ(e.particles.size(), 1u) << "frame " << i;
    EXPECT_NEAR(e.particles.front().life, 1 - 0.25f * i, 1e-5f);
  }
  frame(0.25f);
  EXPECT_TRUE(e.particles.empty());
  for (int i = 0; i < 8; ++i) frame(0.25f);
  EXPECT_TRUE(e.particles.empty());
}

TEST_F(Emitter, LoopZeroTimeStepZeroNeverBurstsAfterTime) {
  e.loop = 0;
  e.time_step = 0;
  for (int i = 0; i < 5; ++i) frame(0.1f);
  EXPECT_TRUE(e.particles.empty());
}

TEST_F(Emitter, NothingHappensBeforeTheDelay) {
  e.time_delay = 2;
  GLuint other = 0;
  glGenTextures(1, &other);
  for (int i = 0; i < 3; ++i) {
    glBindTexture(GL_TEXTURE_2D, other);
    frame(0.5f);
    EXPECT_TRUE(e.particles.empty());
    EXPECT_EQ(e.emit_time, 0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other) << "drew during the delay";
  }
  frame(0.5f);  // age reaches 2
  EXPECT_EQ(e.particles.size(), 1u);
  glDeleteTextures(1, &other);
}

// Bursts while emit_time <= time_step, then the particles fade out and nothing more comes.
TEST_F(Emitter, NonLoopingEmitterStopsAndEmpties) {
  e.loop = 0;
  e.time_step = 1;
  e.spawn_time[0] = e.spawn_time[1] = 0.25f;
  e.particles_timelife[0] = e.particles_timelife[1] = 0.6f;
  int bursts = 0, frames_with_particles = 0;
  std::size_t most = 0;
  for (int i = 0; i < 24; ++i) {
    frame(0.25f);
    if (e.spawn_clock == 0) ++bursts;  // a burst restarts the clock after adding dt
    most = std::max(most, e.particles.size());
    if (!e.particles.empty()) ++frames_with_particles;
  }
  // Bursts at emit_time 0.25, 0.5, 0.75 and 1.0. A particle is listed in the frame of its
  // birth, one more, and the one in which its life runs out (drawn transparent).
  EXPECT_EQ(bursts, 4);
  EXPECT_EQ(most, 3u);
  EXPECT_EQ(frames_with_particles, 6);
  EXPECT_TRUE(e.particles.empty());

  e.loop = 1;  // the same emitter looping keeps going
  e.reset();
  for (int i = 0; i < 24; ++i) frame(0.25f);
  EXPECT_FALSE(e.particles.empty());
}

TEST_F(Emitter, FirstFrameAfterResetBurstsWhateverTheInterval) {
  e.spawn_time[0] = e.spawn_time[1] = 100;
  frame(0.1f);
  frame(0.1f);
  EXPECT_EQ(e.particles.size(), 1u);
  e.reset();
  EXPECT_TRUE(e.particles.empty());
  EXPECT_FLOAT_EQ(e.spawn_interval, 100);  // kept by reset
  frame(0.1f);
  EXPECT_EQ(e.particles.size(), 1u);
}

// Through the effect at size factor 50: offsets x100, speed x50, acceleration x25.
TEST_F(Emitter, MotionScalesWithTheEffectSizeFactor) {
  e.spawn_position[0] = e.spawn_position[1] = {1, -0.5f, 0};
  e.spawn_direction[0] = e.spawn_direction[1] = {3, 0, 4};  // normalised to (0.6, 0, 0.8)
  e.particles_speed[0] = e.particles_speed[1] = 1;
  e.particles_acceleration = {2, 0, 0};
  e.particles_scale[0] = e.particles_scale[1] = 0.5f;
  VortexFX fx;
  fx.emitters.push_back(e);
  const VortexParticlesFX& live = fx.emitters.front();

  begin_test_frame();
  fx.render(10, 20, 0, 50, 0);
  end_test_frame();
  ASSERT_EQ(fx.particle_count(), 1u);
  VortexParticlesFX::Particle p = live.particles.front();
  EXPECT_FLOAT_EQ(p.position.x, 110);
  EXPECT_FLOAT_EQ(p.position.y, -30);
  EXPECT_FLOAT_EQ(p.velocity.x, 30);
  EXPECT_FLOAT_EQ(p.velocity.z, 40);
  EXPECT_FLOAT_EQ(p.half_size, 25);
  EXPECT_FLOAT_EQ(p.life, kLongLife);  // dt 0 ages nothing

  begin_test_frame();
  fx.render(10, 20, 0, 50, 0.5f);
  end_test_frame();
  p = live.particles.front();
  EXPECT_FLOAT_EQ(p.velocity.x, 30 + 2 * 0.5f * 25);
  EXPECT_FLOAT_EQ(p.position.x, 110 + 55 * 0.5f);
  EXPECT_FLOAT_EQ(p.position.z, 40 * 0.5f);
  EXPECT_FLOAT_EQ(p.life, kLongLife - 0.5f);
}

TEST_F(Emitter, ZeroDirectionStaysWhereBorn) {
  e.particles_speed[0] = e.particles_speed[1] = 5;
  e.spawn_time[0] = e.spawn_time[1] = 100;
  frame(0);
  for (int i = 0; i < 5; ++i) frame(0.2f);
  ASSERT_EQ(e.particles.size(), 1u);
  EXPECT_FLOAT_EQ(e.particles.front().position.x, 256);
  EXPECT_FLOAT_EQ(e.particles.front().position.y, 256);
}

// Two particles on one spot, colour 100 red: added they make 200, alpha-blended 100.
TEST_F(Emitter, BlendModeAddsOrCovers) {
  set_colours(100, 0, 0);
  e.spawn_time[0] = e.spawn_time[1] = 100;
  for (const int blend : {0, 1, 7}) {
    e.texture_blend = blend;
    e.reset();
    e.first_spawn = false;
    e.origin = {256, 256, 0};
    e.burst_count = 2;
    e.spawn_particle(1);
    frame(0);
    ASSERT_EQ(e.particles.size(), 2u);
    const Rgba c = read_screen_pixel(256, 256);
    const int expected = blend == 0 ? 200 : 100;
    EXPECT_TRUE(near_colour(c, expected, 0, 0)) << "blend " << blend << ": " << c.r << " " << c.g << " " << c.b;
    EXPECT_TRUE(near_colour(read_screen_pixel(256 + 30, 256), 0, 0, 0));  // outside the 40-unit square
  }
}

TEST_F(Emitter, ColourBytesAreTruncatedAndWrapped) {
  struct Case {
    float value;
    int byte;
  } const cases[] = {{300, 44}, {127.9f, 127}, {256, 0}, {-1, 255}, {255, 255}, {511.5f, 255}};
  for (const Case& c : cases) {
    set_colours(c.value, 0, 0);
    e.reset();
    frame(0);
    const Rgba px = read_screen_pixel(256, 256);
    EXPECT_TRUE(near_colour(px, c.byte, 0, 0, 0)) << c.value << " -> " << px.r;
  }
}

// Half way through its life a particle is half way from its end colour to its start colour
// and half transparent; at the end of its life it is invisible but still listed.
TEST_F(Emitter, ColourAndOpacityFollowTheLife) {
  for (auto& bound : e.particles_color_start) bound[0] = 200, bound[1] = 0, bound[2] = 0;
  for (auto& bound : e.particles_color_end) bound[0] = 0, bound[1] = 0, bound[2] = 200;
  e.particles_timelife[0] = e.particles_timelife[1] = 1;
  e.spawn_time[0] = e.spawn_time[1] = 100;
  frame(0);
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 200, 0, 0));
  frame(0.5f);
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 50, 0, 50));  // (100, 0, 100) at 127/255
  frame(0.5f);
  EXPECT_EQ(e.particles.size(), 1u);
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 0, 0, 0, 0));
}

void expect_state_left(GLuint texture, const char* when) {
  GLboolean depth_writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);
  EXPECT_TRUE(depth_writes) << when;
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << when;
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture) << when;
  EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY) || std::string(when) == "no particles") << when;
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << when;
}

void dirty_state() {
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

TEST_F(Emitter, LeavesWhiteNoBlendingAndDepthWrites) {
  e.texture_blend = 0;
  set_colours(10, 20, 30);
  begin_test_frame();
  dirty_state();
  e.render(256, 256, 0, 0.5f, 0.1f);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour[i], 1) << i;
  expect_state_left(white_, "one particle");

  // An emitter with nothing alive still binds its texture and switches blending on and off.
  e.loop = 0;
  e.time_step = 0;
  e.reset();
  dirty_state();
  e.render(256, 256, 0, 0.5f, 0.1f);
  EXPECT_TRUE(e.particles.empty());
  expect_state_left(white_, "no particles");
  end_test_frame();
}

}  // namespace
