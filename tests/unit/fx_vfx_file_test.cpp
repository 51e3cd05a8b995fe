// The ".vfx" parser on texts in memory: header rules, key-to-field mapping, pixel wrapping,
// damaged or oversized blocks that must refuse the file, and values beyond the effect's
// bounds that are brought within them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fx/vfx_file.h"
#include "unit/fx_vfx_text.h"

namespace {

// What one parse produced: `why` gives the reason for a refusal, while `capped` belongs to a file
// that loads and names the values that were changed. The default is a refusal.
struct Parsed {
  bool ok = false;
  std::vector<VfxEmitterDescription> blocks;
  std::string why;
  std::string capped;
};

// Runs the parser on a string through an in-memory stream. The stream reads straight from `copy`,
// which must therefore outlive it and stay unchanged until fclose. ADD_FAILURE is used because
// ASSERT macros cannot return a value from a function.
Parsed parse(const std::string& text) {
  Parsed p;
  std::string copy = text;
  std::FILE* f = fmemopen(copy.data(), copy.size(), "r");
  if (!f) {
    ADD_FAILURE() << "fmemopen failed";
    return p;
  }
  // The size goes in beside the stream because the parser uses it to refuse textures that the file
  // is too short to hold.
  p.ok = parse_vfx(f, copy.size(), p.blocks, p.why, p.capped);
  std::fclose(f);
  return p;
}

TEST(VfxFile, RefusesABadHeader) {
  // The block after each header is a good one, so a refusal can come from the header alone.
  const std::string block = vfx_block();
  const std::string cases[] = {" VFX\nver: 2\n", "\nVFX\nver: 2\n",
                               "vfx\nver: 2\n",  "\xEF\xBB\xBFVFX\nver: 2\n",
                               "VFX\nver: 1\n",  "VFX\nver: 3\n",
                               "VFX\nver: x\n",  "VFX\nversion: 2\n",
                               "VFX\nver : 2\n", "VF"};
  // The cases cover blanks or a byte order mark before the signature, the wrong letter case,
  // versions other than 2, a misspelt key, a space before the colon and a cut signature.
  for (const std::string& header : cases) {
    const Parsed p = parse(header + block);
    EXPECT_FALSE(p.ok) << header;
    EXPECT_FALSE(p.why.empty()) << header;
  }
}

TEST(VfxFile, HeaderAloneIsAnEffectWithoutEmitters) {
  // Blanks after the signature are free: none, several, or tabs and newlines, even between the key
  // and its number. The number may carry a plus sign. A file with no block is valid and gives an
  // empty list.
  for (const std::string text : {"VFX\nver: 2\n", "VFX ver:2", "VFXver:2\n\n \t\n", "VFX\n\tver:\n+2  "}) {
    const Parsed p = parse(text);
    EXPECT_TRUE(p.ok) << text << ": " << p.why;
    EXPECT_TRUE(p.blocks.empty()) << text;
  }
}

TEST(VfxFile, EveryKeyLandsInItsField) {
  // A 2 x 1 texture takes 2 * 1 * 4 = 8 values after its blend value, 7. The limit of 42 is below
  // the bound of 128, so it must come through unchanged.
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
  // The two corners are laid out as x, y, z of the first and then of the second, in the order of
  // the text, so a mix-up of axis or corner shows in the index printed.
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

// The limits 11 and 22 and the first pixel values 1 and 5 tell the blocks apart, so a swapped or
// merged pair is noticed.
TEST(VfxFile, BlocksComeInFileOrderWhateverTheSpacing) {
  std::string compact = vfx_block("1 1 0 1 2 3 4", 11) + vfx_block("1 1 0 5 6 7 8", 22);
  for (char& c : compact)
    if (c == '\n') c = ' ';
  std::string packed = vfx_header() + vfx_block("1 1 0 1 2 3 4", 11) + vfx_block("1 1 0 5 6 7 8", 22);
  // Removing the last newline makes the final number end at the end of the file. Reaching the end
  // there must count as a finished block, not as a damaged one.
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
  // Worked out: 256 is 0x100 and gives 0, -1 has all its bits set and gives 255, 511 is 0x1FF and
  // gives 255, and -256 gives 0. Values out of range are wrapped here, neither clamped nor
  // refused.
  const Parsed p = parse(vfx_header() + vfx_block("2 1 0 255 0 0 128 256 -1 511 -256"));
  ASSERT_TRUE(p.ok) << p.why;
  EXPECT_EQ(p.blocks[0].pixels, (std::vector<unsigned char>{255, 0, 0, 128, 0, 255, 255, 0}));
}

TEST(VfxFile, EmptyTextureHasNoPixelValues) {
  // One zero side is enough to make the texture empty. The next key must then follow the blend
  // value directly; a parser that still read a pixel would run into that key and refuse the file.
  const Parsed p = parse(vfx_header() + vfx_block("0 5 1") + vfx_block("3 0 1"));
  ASSERT_TRUE(p.ok) << p.why;
  ASSERT_EQ(p.blocks.size(), 2u);
  EXPECT_TRUE(p.blocks[0].pixels.empty());
  EXPECT_TRUE(p.blocks[1].pixels.empty());
}

// Removes the first occurrence only, and returns the text as it was when the part is missing. A
// misspelt part would leave a good block, which the refusal test then reports as a failure.
std::string without(std::string text, const std::string& part) {
  const std::size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// Like without(), it changes the first match only and leaves the text alone when there is none, so
// `from` must match the text of vfx_block() exactly.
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
  // Some sizes are chosen for their arithmetic. -2 x -2 has a positive product, so each side must
  // be checked by itself. 65536 x 65536 x 4 is 2^34, which is 0 in 32 bits. 30000 x 30000 x 4 is
  // 3.6e9, past a signed 32-bit integer. The last block lacks its blend value, so the next key
  // stands where a number belongs.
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
    // A good block comes first, so the damage is met after one emitter has already been read. The
    // parse must still fail as a whole and not report success with the part that was read.
    const Parsed p = parse(vfx_header() + good + body);
    EXPECT_FALSE(p.ok) << "case " << index;
    EXPECT_FALSE(p.why.empty()) << "case " << index;
    // The reason has to fit on one line, even when the text around the damage holds newlines.
    EXPECT_EQ(p.why.find('\n'), std::string::npos) << "case " << index;
    ++index;
  }
}

// What the format allows (its own default particles_limit of 999, long lifetimes) and values
// past what the scene keeps load within the bounds, with one line naming each value changed.
TEST(VfxFile, ValuesBeyondTheBoundsAreKeptWithinThem) {
  const std::string good = vfx_block();
  const int most = kVfxMaxParticles;
  struct Case {
    std::string block;
    const char* names;  // what the line must name; null when nothing is changed
    int limit;          // the particles_limit kept
    int bursts[2];
    float spawn_time[2];
    float lifetime[2];
  };
  // The first row is the control: an ordinary block changes nothing and reports nothing. A limit
  // of exactly 128 is also unreported, since the bound itself is allowed. A negative limit becomes
  // the maximum, while negative bursts and times become 0. NaN, which compares false with every
  // bound, must end as 0 too.
  const Case cases[] = {
      {good, nullptr, 50, {2, 5}, {0.5f, 0.75f}, {3, 4}},
      {replaced(good, "particles_limit: 50", "particles_limit: 999"),
       "particles_limit 999 -> 128",
       most,
       {2, 5},
       {0.5f, 0.75f},
       {3, 4}},
      {replaced(good, "particles_limit: 50", "particles_limit: 1000000000"),
       "particles_limit 1000000000 -> 128",
       most,
       {2, 5},
       {0.5f, 0.75f},
       {3, 4}},
      {replaced(good, "particles_limit: 50", "particles_limit: -1"),
       "particles_limit -1 -> 128",
       most,
       {2, 5},
       {0.5f, 0.75f},
       {3, 4}},
      {replaced(good, "particles_limit: 50", "particles_limit: " + std::to_string(most)),
       nullptr,
       most,
       {2, 5},
       {0.5f, 0.75f},
       {3, 4}},
      {replaced(good, "spawn_particles: 2 5", "spawn_particles: -3 1000000"),
       "spawn_particles -3 -> 0",
       50,
       {0, most},
       {0.5f, 0.75f},
       {3, 4}},
      {replaced(good, "spawn_time: 0.5 0.75", "spawn_time: -0.5 nan"),
       "spawn_time -0.5 -> 0",
       50,
       {2, 5},
       {0, 0},
       {3, 4}},
      {replaced(good, "spawn_time: 0.5 0.75", "spawn_time: 0 1e9"),
       "spawn_time 1e+09 -> 3600",
       50,
       {2, 5},
       {0, 3600},
       {3, 4}},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: 90 600"),
       nullptr,
       50,
       {2, 5},
       {0.5f, 0.75f},
       {90, 600}},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: 3 inf"),
       "particles_timelife inf -> 3600",
       50,
       {2, 5},
       {0.5f, 0.75f},
       {3, kVfxMaxLifetime}},
      {replaced(good, "particles_timelife: 3 4", "particles_timelife: -1 1e30"),
       "particles_timelife -1 -> 0",
       50,
       {2, 5},
       {0.5f, 0.75f},
       {0, kVfxMaxLifetime}},
  };
  for (const Case& c : cases) {
    // Labels a failure with the block's text from particles_limit on, leaving out the texture
    // values before it.
    SCOPED_TRACE(c.block.substr(c.block.find("particles_limit")));
    const Parsed p = parse(vfx_header() + c.block);
    ASSERT_TRUE(p.ok) << p.why;
    ASSERT_EQ(p.blocks.size(), 1u);
    const VortexParticlesFX& e = p.blocks[0].emitter;
    EXPECT_EQ(e.particles_limit, c.limit);
    EXPECT_EQ(e.spawn_particles[0], c.bursts[0]);
    EXPECT_EQ(e.spawn_particles[1], c.bursts[1]);
    // Exact comparison works because 0.5, 0.75 and the whole numbers used here are all exact in
    // float.
    EXPECT_EQ(e.spawn_time[0], c.spawn_time[0]);
    EXPECT_EQ(e.spawn_time[1], c.spawn_time[1]);
    EXPECT_EQ(e.particles_timelife[0], c.lifetime[0]);
    EXPECT_EQ(e.particles_timelife[1], c.lifetime[1]);
    // A row may change two values, but `names` holds just one of them, so the line is searched for
    // that part and not compared whole. The numeric checks above cover the other value.
    if (c.names) EXPECT_NE(p.capped.find(c.names), std::string::npos) << p.capped;
    else EXPECT_EQ(p.capped, "");
    EXPECT_EQ(p.capped.find('\n'), std::string::npos);
  }
}

// Collects the limits after sharing, in file order, so that one comparison checks how many
// emitters were kept, which ones, and their shares.
std::vector<int> limits_of(const Parsed& p) {
  std::vector<int> limits;
  for (const VfxEmitterDescription& d : p.blocks) limits.push_back(d.emitter.particles_limit);
  return limits;
}

// The emitters share the bound: what one asks within its share it keeps; the first
// kVfxMaxEmitters are kept, and a damaged block past them still refuses the file.
TEST(VfxFile, EmittersShareTheBoundAndTheFirstOnesAreKept) {
  auto block = [](int limit) { return vfx_block("1 1 1 255 255 255 255", limit); };
  struct Case {
    std::vector<int> asked;
    std::vector<int> kept;
  };
  // Small requests are met first and the large ones split the rest equally. In {10, 999} the 10 is
  // kept and 128 - 10 = 118 is left. In {100, 100, 5} the 5 leaves 123, and 123 / 2 rounds down to
  // 61 each, with one particle unused. In {-1, 0, 999} the -1 asks for the most, the 0 stays 0,
  // and the other two get 64 each.
  const Case cases[] = {
      {{16, 16, 16, 16, 16, 16, 16, 16}, {16, 16, 16, 16, 16, 16, 16, 16}},
      {{999, 999}, {64, 64}},
      {{10, 999}, {10, 118}},
      {{60, 6}, {60, 6}},
      {{100, 100, 5}, {61, 61, 5}},
      {{-1, 0, 999}, {64, 0, 64}},
  };
  for (const Case& c : cases) {
    std::string text = vfx_header();
    for (int limit : c.asked) text += block(limit);
    const Parsed p = parse(text);
    ASSERT_TRUE(p.ok) << p.why;
    EXPECT_EQ(limits_of(p), c.kept) << text;
    // The line is empty exactly when every emitter kept what it asked for, so a change is not made
    // silently and an unchanged file is not reported.
    EXPECT_EQ(p.capped.empty(), c.asked == c.kept) << p.capped;
  }
  std::string many = vfx_header();
  // Each block asks for its own index. The sum from 0 to 11 is 66, below 128, so sharing alters
  // nothing and the limits tell which blocks were kept.
  for (int i = 0; i < 12; ++i) many += block(i);
  const Parsed kept = parse(many);
  ASSERT_TRUE(kept.ok) << kept.why;
  EXPECT_EQ(limits_of(kept), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_NE(kept.capped.find("12 emitters, the first 8 kept"), std::string::npos) << kept.capped;
  // The extra block has three of its four pixel values. It is the thirteenth, well past the eight
  // kept, so blocks beyond the bound must still be parsed and counted, with numbering from 1 in
  // the message.
  const Parsed damaged = parse(many + "texture: 1 1 0 1 2 3");
  EXPECT_FALSE(damaged.ok);
  EXPECT_NE(damaged.why.find("emitter 13"), std::string::npos) << damaged.why;
}

}  // namespace
