// The ".vfx" parser on texts in memory: header rules, key-to-field mapping, pixel wrapping,
// and damaged or oversized blocks that must refuse the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fx/vfx_file.h"
#include "unit/fx_vfx_text.h"

namespace {

struct Parsed {
  bool ok = false;
  std::vector<VfxEmitterDescription> blocks;
  std::string why;
};

Parsed parse(const std::string& text) {
  Parsed p;
  std::string copy = text;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "r");
  if (!f) {
    ADD_FAILURE() << "fmemopen failed";
    return p;
  }
  p.ok = parse_vfx(f, copy.size(), p.blocks, p.why);
  std::fclose(f);
  return p;
}

TEST(VfxFile, RefusesABadHeader) {
  const std::string block = vfx_block();
  const std::string cases[] = {" VFX\nver: 2\n", "\nVFX\nver: 2\n",
                               "vfx\nver: 2\n",  "\xEF\xBB\xBFVFX\nver: 2\n",
                               "VFX\nver: 1\n",  "VFX\nver: 3\n",
                               "VFX\nver: x\n",  "VFX\nversion: 2\n",
                               "VFX\nver : 2\n", "VF"};
  for (const std::string& header : cases) {
    const Parsed p = parse(header + block);
    EXPECT_FALSE(p.ok) << header;
    EXPECT_FALSE(p.why.empty()) << header;
  }
}

TEST(VfxFile, HeaderAloneIsAnEffectWithoutEmitters) {
  for (const std::string text : {"VFX\nver: 2\n", "VFX ver:2", "VFXver:2\n\n \t\n", "VFX\n\tver:\n+2  "}) {
    const Parsed p = parse(text);
    EXPECT_TRUE(p.ok) << text << ": " << p.why;
    EXPECT_TRUE(p.blocks.empty()) << text;
  }
}

TEST(VfxFile, EveryKeyLandsInItsField) {
  const Parsed p = parse(vfx_header() + vfx_block("2 1 7 1 2 3 4 5 6 7 8", 42));
  ASSERT_TRUE(p.ok) << p.why;
  ASSERT_EQ(p.blocks.size(), 1u);
  const VortexParticlesFX& e = p.blocks[0].emitter;
  EXPECT_EQ(e.texture_width, 2);
  EXPECT_EQ(e.texture_height, 1);
  EXPECT_EQ(e.texture_blend, 7);
  EXPECT_EQ(p.blocks[0].pixels, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(e.particles_limit, 42);
  EXPECT_FLOAT_EQ(e.spawn_time[0], 0.5f);
  EXPECT_FLOAT_EQ(e.spawn_time[1], 0.75f);
  EXPECT_EQ(e.spawn_particles[0], 2);
  EXPECT_EQ(e.spawn_particles[1], 5);
  const float position[6] = {e.spawn_position[0].x, e.spawn_position[0].y, e.spawn_position[0].z,
                             e.spawn_position[1].x, e.spawn_position[1].y, e.spawn_position[1].z};
  const float expected_position[6] = {-1, -2, -3, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(position[i], expected_position[i]) << i;
  EXPECT_FLOAT_EQ(e.spawn_direction[0].y, 1);
  EXPECT_FLOAT_EQ(e.spawn_direction[1].x, 0.5f);
  EXPECT_FLOAT_EQ(e.particles_acceleration.x, 0.1f);
  EXPECT_FLOAT_EQ(e.particles_acceleration.y, -0.2f);
  EXPECT_FLOAT_EQ(e.particles_rotation[0], -15);
  EXPECT_FLOAT_EQ(e.particles_rotation[1], 15);
  EXPECT_EQ(e.particle_random_rot, 1);
  EXPECT_FLOAT_EQ(e.particles_speed[0], 1.5f);
  EXPECT_FLOAT_EQ(e.particles_speed[1], 2.5f);
  EXPECT_FLOAT_EQ(e.particles_timelife[0], 3);
  EXPECT_FLOAT_EQ(e.particles_timelife[1], 4);
  EXPECT_FLOAT_EQ(e.particles_scale[0], 0.25f);
  EXPECT_FLOAT_EQ(e.particles_scale[1], 0.5f);
  EXPECT_FLOAT_EQ(e.particles_color_start[0][1], 250);
  EXPECT_FLOAT_EQ(e.particles_color_start[1][2], 230);
  EXPECT_FLOAT_EQ(e.particles_color_end[0][0], 10);
  EXPECT_FLOAT_EQ(e.particles_color_end[1][2], 300);  // kept unclamped
  EXPECT_EQ(e.billboarding, 2);
  EXPECT_FLOAT_EQ(e.time_delay, 0.125f);
  EXPECT_FLOAT_EQ(e.time_step, 1.5f);
  EXPECT_EQ(e.loop, 0);
  // Left for the loader: no texture yet, not active, run-time state at its defaults.
  EXPECT_EQ(e.texture, 0u);
  EXPECT_FALSE(e.active);
  EXPECT_TRUE(e.first_spawn);
  EXPECT_TRUE(e.particles.empty());
}

TEST(VfxFile, BlocksComeInFileOrderWhateverTheSpacing) {
  std::string compact = vfx_block("1 1 0 1 2 3 4", 11) + vfx_block("1 1 0 5 6 7 8", 22);
  for (char& c : compact)
    if (c == '\n') c = ' ';
  std::string packed = vfx_header() + vfx_block("1 1 0 1 2 3 4", 11) + vfx_block("1 1 0 5 6 7 8", 22);
  packed.pop_back();  // ends right after the last digit
  for (const std::string& text : {vfx_header() + compact, packed, std::string("VFX ver: 2 ") + compact}) {
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.why;
    ASSERT_EQ(p.blocks.size(), 2u);
    EXPECT_EQ(p.blocks[0].emitter.particles_limit, 11);
    EXPECT_EQ(p.blocks[1].emitter.particles_limit, 22);
    EXPECT_EQ(p.blocks[1].pixels[0], 5);
  }
}

TEST(VfxFile, PixelValuesKeepTheirLowestEightBits) {
  const Parsed p = parse(vfx_header() + vfx_block("2 1 0 255 0 0 128 256 -1 511 -256"));
  ASSERT_TRUE(p.ok) << p.why;
  EXPECT_EQ(p.blocks[0].pixels, (std::vector<unsigned char>{255, 0, 0, 128, 0, 255, 255, 0}));
}

TEST(VfxFile, EmptyTextureHasNoPixelValues) {
  const Parsed p = parse(vfx_header() + vfx_block("0 5 1") + vfx_block("3 0 1"));
  ASSERT_TRUE(p.ok) << p.why;
  ASSERT_EQ(p.blocks.size(), 2u);
  EXPECT_TRUE(p.blocks[0].pixels.empty());
  EXPECT_TRUE(p.blocks[1].pixels.empty());
}

std::string without(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A block that stops matching ends the parse with a refusal, never with a stray emitter.
// Sizes beyond what the file can hold are refused before anything is allocated (the
// largest would otherwise throw from the allocation).
TEST(VfxFile, DamagedOrOversizedBlocksRefuseTheFile) {
  const std::string good = vfx_block();
  const std::string cases[] = {
      replaced(good, "particles_limit:", "particle_limit:"),
      replaced(good, "loop: 0", "loop 0"),
      without(good, "billboarding: 2\n"),
      good + "stray",
      good + "texture: 1 1 0 1 2 3",
      good.substr(0, good.size() / 2),
      replaced(good, "spawn_time: 0.5 0.75", "spawn_time: 0.5 x"),
      vfx_block("-1 1 0 1 2 3 4"),
      vfx_block("1 -1 0 1 2 3 4"),
      vfx_block("-2 -2 0 1 2 3 4"),
      vfx_block("30000 30000 0 1 2 3 4"),
      vfx_block("2147483647 2147483647 0 1 2 3 4"),
      vfx_block("65536 65536 0 1 2 3 4"),
      vfx_block("1 1"),
  };
  int index = 0;
  for (const std::string& body : cases) {
    const Parsed p = parse(vfx_header() + good + body);
    EXPECT_FALSE(p.ok) << "case " << index;
    EXPECT_FALSE(p.why.empty()) << "case " << index;
    EXPECT_EQ(p.why.find('\n'), std::string::npos) << "case " << index;
    ++index;
  }
}

// Values past what the scene can draw at full rate refuse the file with one line naming the
// key; the bounds themselves are accepted.
TEST(VfxFile, ValuesBeyondTheDrawableBoundsRefuseTheFile) {
  const std::string good = vfx_block();
  const std::string most = std::to_string(kVfxMaxParticles);
  struct Case {
    std::string block;
    const char* names;  // the key the diagnostic names; null when the block is accepted
  };
  const Case cases[] = {
      {replaced(good, "particles_limit: 50", "particles_limit: 1000000000"), "particles_limit"},
      {replaced(good, "particles_limit: 50", "particles_limit: -1"), "particles_limit"},
      {replaced(good, "particles_limit: 50", "particles_limit: " + most), nullptr},
      {replaced(good, "spawn_particles: 2 5", "spawn_particles: 2 " + std::to_string(kVfxMaxParticles + 1)),
       "spawn_particles"},
      {replaced(good, "spawn_particles: 2 5", "spawn_particles: -3 5"), "spawn_particles"},
      {replaced(good, "spawn_time: 0.5 0.75", "spawn_time: -0.5 0.75"), "spawn_time"},
      {replaced(good, "spawn_time: 0.5 0.75", "spawn_time: 0.5 nan"), "spawn_time"},
      {replaced(good, "spawn_time: 0.5 0.75", "spawn_time: 0 0"), nullptr},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: 3 1e30"), "particles_timelife"},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: 3 inf"), "particles_timelife"},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: 0 60"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block.substr(c.block.find("particles_limit")));
    const Parsed p = parse(vfx_header() + c.block);
    EXPECT_EQ(p.ok, c.names == nullptr) << p.why;
    if (c.names) {
      EXPECT_NE(p.why.find(c.names), std::string::npos) << p.why;
      EXPECT_EQ(p.why.find('\n'), std::string::npos);
    }
  }
  // The bound holds for the emitters together, and for their number.
  const std::string share = vfx_block("1 1 1 255 255 255 255", kVfxMaxParticles / kVfxMaxEmitters);
  std::string many = vfx_header();
  for (int i = 0; i < kVfxMaxEmitters; ++i) many += share;
  EXPECT_TRUE(parse(many).ok) << parse(many).why;
  const Parsed too_many = parse(many + vfx_block("1 1 1 255 255 255 255", 0));
  EXPECT_FALSE(too_many.ok);
  EXPECT_NE(too_many.why.find("emitters"), std::string::npos) << too_many.why;
  const Parsed too_much = parse(vfx_header() + share + vfx_block("1 1 1 255 255 255 255", kVfxMaxParticles));
  EXPECT_FALSE(too_much.ok);
  EXPECT_NE(too_much.why.find("add up"), std::string::npos) << too_much.why;
}

}  // namespace
