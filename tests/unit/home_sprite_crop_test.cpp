// The part of a sprite texture worth drawing: visible texels, one texel of margin for linear
// filtering, and the far edge too when visible texels touch an edge (repeat wrapping).
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "home/sprite_crop.h"

namespace {

constexpr int kSize = 8;

// An 8 x 8 texture, transparent but for the listed texels (x, y) with the given alpha.
std::vector<std::uint8_t> texels(std::initializer_list<std::pair<int, int>> visible, std::uint8_t alpha = 200) {
  std::vector<std::uint8_t> rgba(kSize * kSize * 4, 0);
  for (const auto& [x, y] : visible) {
    std::uint8_t* p = &rgba[(y * kSize + x) * 4];
    p[0] = 10;
    p[3] = alpha;
  }
  return rgba;
}

TEST(SpriteCrop, CoversVisibleTexelsWithAMarginAndWrapsAtTheEdges) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> rgba;
    float u0, u1, v0, v1;
  } cases[] = {
      {"block inside", texels({{3, 2}, {4, 5}}), 2.f / 8, 6.f / 8, 1.f / 8, 7.f / 8},
      {"faintest texel counts", texels({{5, 5}}, 1), 4.f / 8, 7.f / 8, 4.f / 8, 7.f / 8},
      {"left column reaches the right edge", texels({{0, 3}}), 0, 1, 2.f / 8, 5.f / 8},
      {"right column reaches the left edge", texels({{7, 3}}), 0, 1, 2.f / 8, 5.f / 8},
      {"bottom row reaches the top edge", texels({{4, 0}}), 3.f / 8, 6.f / 8, 0, 1},
      {"one texel from the edge keeps its margin only", texels({{1, 6}}), 0, 3.f / 8, 5.f / 8, 1},
  };
  for (const auto& c : cases) {
    const SpriteCrop crop = crop_for_texels(c.rgba.data(), kSize, kSize);
    EXPECT_FALSE(crop.empty) << c.what;
    EXPECT_FALSE(crop.opaque) << c.what;
    EXPECT_FLOAT_EQ(crop.u0, c.u0) << c.what;
    EXPECT_FLOAT_EQ(crop.u1, c.u1) << c.what;
    EXPECT_FLOAT_EQ(crop.v0, c.v0) << c.what;
    EXPECT_FLOAT_EQ(crop.v1, c.v1) << c.what;
  }
}

TEST(SpriteCrop, TransparentIsEmptyAndOpaqueIsWholeWithoutBlending) {
  const std::vector<std::uint8_t> clear = texels({});
  EXPECT_TRUE(crop_for_texels(clear.data(), kSize, kSize).empty);

  std::vector<std::uint8_t> solid(kSize * kSize * 4, 255);
  SpriteCrop crop = crop_for_texels(solid.data(), kSize, kSize);
  EXPECT_TRUE(crop.opaque);
  EXPECT_FALSE(crop.empty);
  EXPECT_EQ(crop.u0, 0);
  EXPECT_EQ(crop.u1, 1);
  EXPECT_EQ(crop.v0, 0);
  EXPECT_EQ(crop.v1, 1);

  solid[(3 * kSize + 3) * 4 + 3] = 254;  // one texel not quite opaque: blending matters
  EXPECT_FALSE(crop_for_texels(solid.data(), kSize, kSize).opaque);
}

}  // namespace
