// VortexFX::load on real files: refusals keep the emitters and say so in one line, files
// asking for more than an effect keeps load within its bounds, the textures hold the file's
// bytes the right way up, reloads replace, blocks draw in order.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fx/vfx_file.h"
#include "fx/vortex_fx.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"
#include "unit/fx_vfx_text.h"

namespace {

class EffectLoad : public testing::Test {
 protected:
  void TearDown() override {
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
  }
  // Writes the file and returns its path, valid until the next write.
  const char* write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.file(name), std::ios::binary) << text;
    last_path_ = dir_.file(name).string();
    return last_path_.c_str();
  }
  ScopedTempDir dir_;
  std::string last_path_;
};

std::vector<unsigned char> texture_bytes(const VortexParticlesFX& e) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(e.texture_width) * e.texture_height * 4);
  glBindTexture(GL_TEXTURE_2D, e.texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
  return bytes;
}

TEST_F(EffectLoad, OnePixelHalfTransparentRedIsAdditive) {
  VortexFX fx;
  ASSERT_TRUE(fx.load(write("red.vfx", vfx_header() + vfx_block("1 1 0 255 0 0 128"))));
  ASSERT_EQ(fx.emitter_count(), 1u);
  const VortexParticlesFX& e = fx.emitters.front();
  EXPECT_TRUE(e.active);
  EXPECT_NE(e.texture, 0u);
  EXPECT_EQ(e.texture_blend, 0);
  EXPECT_EQ(texture_bytes(e), (std::vector<unsigned char>{255, 0, 0, 128}));

  ASSERT_TRUE(fx.load(write("wrap.vfx", vfx_header() + vfx_block("1 1 1 256 -1 300 -255"))));
  EXPECT_EQ(texture_bytes(fx.emitters.front()), (std::vector<unsigned char>{0, 255, 44, 1}));
}

TEST_F(EffectLoad, ReloadReplacesTheEmitters) {
  VortexFX fx;
  ASSERT_TRUE(
      fx.load(write("two.vfx", vfx_header() + vfx_block("1 1 0 1 2 3 4", 11) + vfx_block("1 1 0 1 2 3 4", 22))));
  ASSERT_EQ(fx.emitter_count(), 2u);
  EXPECT_EQ(fx.emitters.front().particles_limit, 11);
  EXPECT_EQ(fx.emitters.back().particles_limit, 22);
  ASSERT_TRUE(fx.load(write("one.vfx", vfx_header() + vfx_block("1 1 0 1 2 3 4", 33))));
  ASSERT_EQ(fx.emitter_count(), 1u);
  EXPECT_EQ(fx.emitters.front().particles_limit, 33);
  ASSERT_TRUE(fx.load(write("none.vfx", vfx_header())));
  EXPECT_EQ(fx.emitter_count(), 0u);
}

// Refused files keep whatever the effect had: nothing on a fresh effect, the old emitters
// on a loaded one; each refusal is one line on stderr naming the file.
TEST_F(EffectLoad, RefusedFilesKeepTheEmittersAndSayWhy) {
  const std::string good = vfx_block("1 1 0 1 2 3 4", 5);
  const std::string files[] = {
      std::string(" ").append(vfx_header()).append(good),  // append: GCC 12's -Wrestrict misfires on " " + temp
      "vfx\nver: 2\n" + good,
      vfx_header(1) + good,
      vfx_header(3) + good,
      vfx_header() + good + "stray " + good,
      vfx_header() + good + vfx_block("-1 4 0"),
      vfx_header() + good + vfx_block("40000 40000 0 1 2 3 4"),
      vfx_header() + good.substr(0, good.size() - 8),
  };
  VortexFX fresh, loaded;
  ASSERT_TRUE(loaded.load(write("good.vfx", vfx_header() + good + good)));
  int index = 0;
  for (const std::string& text : files) {
    const std::string path = write("bad" + std::to_string(index) + ".vfx", text);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fresh.load(path.c_str())) << index;
    EXPECT_FALSE(loaded.load(path.c_str())) << index;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fresh.emitter_count(), 0u) << index;
    EXPECT_EQ(loaded.emitter_count(), 2u) << index;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find(path), std::string::npos) << said;
    ++index;
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(loaded.load(dir_.file("missing.vfx").c_str()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.vfx"), std::string::npos);
  EXPECT_EQ(loaded.emitter_count(), 2u);
}

// What the format allows, at its most: its default particles_limit (999) in twelve looping
// emitters, each bursting 1000 particles every frame that live two minutes. The effect loads
// its first emitters, says so in one line, and keeps no more particles alive than its bound.
TEST_F(EffectLoad, AFileAskingBeyondTheBoundsLoadsWithinThem) {
  std::string block = vfx_block("1 1 0 255 255 255 255", 999);
  block.replace(block.find("spawn_time: 0.5 0.75"), 20, "spawn_time: 0 0");
  block.replace(block.find("spawn_particles: 2 5"), 20, "spawn_particles: 1000 1000");
  block.replace(block.find("particles_timelife: 3 4"), 23, "particles_timelife: 120 120");
  block.replace(block.find("time_delay: 0.125"), 17, "time_delay: 0");
  block.replace(block.find("loop: 0"), 7, "loop: 1");
  std::string text = vfx_header();
  for (int i = 0; i < 12; ++i) text += block;
  VortexFX fx;
  const char* path = write("big.vfx", text);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(fx.load(path));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find(path), std::string::npos) << said;
  EXPECT_NE(said.find("particles_limit 999"), std::string::npos) << said;
  EXPECT_NE(said.find("12 emitters"), std::string::npos) << said;
  ASSERT_EQ(fx.emitter_count(), static_cast<std::size_t>(kVfxMaxEmitters));
  EXPECT_FLOAT_EQ(fx.emitters.front().particles_timelife[0], 120);
  std::size_t most_alive = 0;
  for (int frame = 0; frame < 30; ++frame) {
    begin_test_frame();
    fx.render(256, 256, 0, 1, 1.0f / 60);
    end_test_frame();
    most_alive = std::max(most_alive, fx.particle_count());
  }
  EXPECT_EQ(most_alive, static_cast<std::size_t>(kVfxMaxParticles)) << "filled to the bound, never past it";
}

// The file's first row is the bottom of the particle: a 1 x 2 texture with a red first row
// and a green second row shows red below the particle's centre and green above it.
TEST_F(EffectLoad, FirstRowIsDrawnAtTheBottom) {
  std::string block = vfx_block("1 2 1 255 0 0 255 0 255 0 255");
  block.replace(block.find("particles_scale: 0.25 0.5"), 25, "particles_scale: 0.4 0.4");
  block.replace(block.find("particle_random_rot: 1"), 22, "particle_random_rot: 0");
  block.replace(block.find("particles_rotation: -15 15"), 26, "particles_rotation: 0 0");
  block.replace(block.find("spawn_position: -1 -2 -3 1 2 3"), 30, "spawn_position: 0 0 0 0 0 0");
  block.replace(block.find("time_delay: 0.125"), 17, "time_delay: 0");
  block.replace(block.find("particles_color_end: 10 20 30 40 50 300"), 39,
                "particles_color_end: 255 255 255 255 255 255");
  block.replace(block.find("particles_color_start: 255 250 245 240 235 230"), 46,
                "particles_color_start: 255 255 255 255 255 255");
  VortexFX fx;
  ASSERT_TRUE(fx.load(write("updown.vfx", vfx_header() + block)));
  begin_test_frame();
  fx.render(256, 256, 0, 100, 0);  // half-size 0.4 x 100 = 40 units
  end_test_frame();
  // The texel centres sit a quarter of the way in from each edge (the texture repeats, so
  // nearer the edges the rows mix).
  const Rgba below = read_screen_pixel(256, 256 - 20), above = read_screen_pixel(256, 256 + 20);
  EXPECT_TRUE(near_colour(below, 255, 0, 0, 8)) << below.r << " " << below.g << " " << below.b;
  EXPECT_TRUE(near_colour(above, 0, 255, 0, 8)) << above.r << " " << above.g << " " << above.b;
}

// Two blocks over the same spot: the second is drawn over the first.
TEST_F(EffectLoad, LaterEmittersDrawOverEarlierOnes) {
  auto block = [](const std::string& pixel) {
    std::string b = vfx_block("1 1 1 " + pixel);
    b.replace(b.find("spawn_position: -1 -2 -3 1 2 3"), 30, "spawn_position: 0 0 0 0 0 0");
    b.replace(b.find("time_delay: 0.125"), 17, "time_delay: 0");
    b.replace(b.find("particles_color_end: 10 20 30 40 50 300"), 39, "particles_color_end: 255 255 255 255 255 255");
    b.replace(b.find("particles_color_start: 255 250 245 240 235 230"), 46,
              "particles_color_start: 255 255 255 255 255 255");
    return b;
  };
  VortexFX fx;
  ASSERT_TRUE(fx.load(write("order.vfx", vfx_header() + block("255 0 0 255") + block("0 0 255 255"))));
  begin_test_frame();
  fx.render(256, 256, 0, 100, 0);
  end_test_frame();
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 0, 0, 255, 3));
}

}  // namespace
