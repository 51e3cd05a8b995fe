// The parts of a sprite texture worth drawing. Under linear filtering with repeat wrapping a
// sample at a point mixes the texels around it, across the edges too; every point whose
// texels include a visible one must be drawn, exactly once, and little else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "home/sprite_crop.h"

namespace {

struct Texture {
  int width, height;
  std::vector<std::uint8_t> rgba;
};

// A transparent texture but for the listed texels (x, y).
Texture texture(int width, int height, std::initializer_list<std::pair<int, int>> visible, std::uint8_t alpha = 200) {
  Texture t{width, height, std::vector<std::uint8_t>(width * height * 4, 0)};
  for (const auto& [x, y] : visible) t.rgba[(y * width + x) * 4 + 3] = alpha;
  return t;
}

bool visible_at(const Texture& t, int x, int y) {
  x = (x % t.width + t.width) % t.width;
  y = (y % t.height + t.height) % t.height;
  return t.rgba[(y * t.width + x) * 4 + 3] != 0;
}

// How many parts hold the point (u, v).
int parts_holding(const SpriteCrop& crop, float u, float v) {
  int n = 0;
  for (const TexRect& r : crop.parts) n += u >= r.u0 && u < r.u1 && v >= r.v0 && v < r.v1;
  return n;
}

// Checks the crop on a fine grid of sample points (four per texel, none on a texel edge):
// where a sample's 2 x 2 filter texels hold a visible one, exactly one part holds it; no point
// is held twice. Returns the share of sample points drawn.
double check_coverage(const Texture& t, const std::string& what) {
  const SpriteCrop crop = crop_for_texels(t.rgba.data(), t.width, t.height);
  int drawn = 0, total = 0;
  for (int sy = 0; sy < t.height * 4; ++sy) {
    for (int sx = 0; sx < t.width * 4; ++sx) {
      const float u = (sx + 0.5f) / (t.width * 4), v = (sy + 0.5f) / (t.height * 4);
      const int x0 = static_cast<int>(std::floor(u * t.width - 0.5f));
      const int y0 = static_cast<int>(std::floor(v * t.height - 0.5f));
      const bool needed = visible_at(t, x0, y0) || visible_at(t, x0 + 1, y0) || visible_at(t, x0, y0 + 1) ||
                          visible_at(t, x0 + 1, y0 + 1);
      const int held = parts_holding(crop, u, v);
      EXPECT_LE(held, 1) << what << ": drawn twice at " << u << ", " << v;
      if (needed) {
        EXPECT_EQ(held, 1) << what << ": missing at " << u << ", " << v;
      }
      drawn += held;
      ++total;
    }
  }
  return static_cast<double>(drawn) / total;
}

TEST(SpriteCrop, DrawsEveryPointAVisibleTexelReachesOnceAndSkipsMostOfTheRest) {
  const struct {
    const char* what;
    Texture t;
    double at_most;  // share of the texture drawn
  } cases[] = {
      {"two texels inside", texture(64, 64, {{20, 12}, {40, 50}}), 0.04},
      {"faintest texel counts", texture(64, 64, {{33, 33}}, 1), 0.03},
      {"left column wraps to the right edge", texture(64, 64, {{0, 30}}), 0.03},
      {"top right corner wraps to all corners", texture(64, 64, {{63, 63}}), 0.03},
      {"a texel on a cell edge", texture(64, 64, {{31, 32}}), 0.03},
      {"texture smaller than the grid", texture(5, 3, {{2, 1}}), 1.0},
      {"odd size", texture(100, 37, {{99, 0}, {50, 20}}), 0.2},
  };
  for (const auto& c : cases) EXPECT_LE(check_coverage(c.t, c.what), c.at_most) << c.what;
}

TEST(SpriteCrop, TransparentDrawsNothingAndOpaqueDrawsWholeWithoutBlending) {
  const Texture clear = texture(8, 8, {});
  EXPECT_TRUE(crop_for_texels(clear.rgba.data(), 8, 8).parts.empty());

  std::vector<std::uint8_t> solid(8 * 8 * 4, 255);
  const SpriteCrop crop = crop_for_texels(solid.data(), 8, 8);
  EXPECT_TRUE(crop.opaque);
  ASSERT_EQ(crop.parts.size(), 1u);
  EXPECT_EQ(crop.parts[0].u0, 0);
  EXPECT_EQ(crop.parts[0].v0, 0);
  EXPECT_EQ(crop.parts[0].u1, 1);
  EXPECT_EQ(crop.parts[0].v1, 1);

  solid[(3 * 8 + 3) * 4 + 3] = 254;  // one texel not quite opaque: blending matters
  const SpriteCrop nearly = crop_for_texels(solid.data(), 8, 8);
  EXPECT_FALSE(nearly.opaque);
  EXPECT_DOUBLE_EQ(check_coverage({8, 8, solid}, "nearly opaque"), 1.0);
}

}  // namespace
