// The emitters' two number helpers, and the vector they normalise directions with.
#include <gtest/gtest.h>

#include "fx/vortex_fx.h"

namespace {

// The rate is 100 * value / total, held between 0 and 100: 2.5 of 10 gives 25, and 20 of 10 would
// give 200 but stops at 100. The last case has a total of 0; a slightly negative value must still
// give 0, not an infinity.
TEST(FxRates, GetRateIsAClampedPercentage) {
  struct Case {
    float value, total, rate;
  } const cases[] = {{5, 10, 50}, {-1, 10, 0},    {20, 10, 100}, {10, 10, 100},
                     {0, 10, 0},  {2.5f, 10, 25}, {-0.01f, 0, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VortexParticlesFX::get_rate(c.value, c.total), c.rate) << c.value << " of " << c.total;
}

// The rate is a percentage, not a fraction: from 10 to 20 at 25 the result is 10 + 10 * 0.25 =
// 12.5. The bounds may fall as well as rise, so 20 to 10 gives 17.5.
TEST(FxRates, RateInterpoleRunsFromFirstToSecond) {
  struct Case {
    float a, b, rate, value;
  } const cases[] = {{0, 255, 50, 127.5f}, {0, 255, 0, 0}, {0, 255, 100, 255}, {10, 20, 25, 12.5f},
                     {20, 10, 25, 17.5f},  {-4, 4, 50, 0}, {3, 3, 37, 3}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(VortexParticlesFX::rate_interpole(c.a, c.b, c.rate), c.value) << c.a << " " << c.b << " " << c.rate;
  // At the ends the result is the bound itself, up to single-precision rounding.
  for (const float a : {0.3f, -7.25f, 1e6f, 255.0f})
    for (const float b : {0.7f, 123.4f, -1e5f}) {
      // The tolerance grows with the bounds because float spacing does. At rate 100 both bounds
      // count: going from 1e6 to 0.7 rounds at the scale of 1e6, so the small result carries an
      // error of that size.
      EXPECT_NEAR(VortexParticlesFX::rate_interpole(a, b, 0), a, 1e-6f * (1 + std::abs(a)));
      EXPECT_NEAR(VortexParticlesFX::rate_interpole(a, b, 100), b, 1e-6f * (1 + std::abs(a) + std::abs(b)));
    }
}

TEST(FxRates, NormalizeLeavesAZeroVectorAlone) {
  VortexParticlesFX::Vector3d v{3, 0, 4};
  EXPECT_FLOAT_EQ(v.length(), 5);
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  // Dividing by a length of 0 would fill the vector with NaN, which fails the comparisons below.
  VortexParticlesFX::Vector3d zero;
  zero.normalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_EQ(zero.z, 0);
}

}  // namespace
