// vector3f: component-wise arithmetic, length, normalisation and exact comparison.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/vector3f.h"

namespace {

// Exact comparison, but EXPECT_EQ takes 0 and -0 as equal, so a test that cares about the sign of
// zero must check it separately.
void expect_same(const vector3f& v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

TEST(Vector3f, LengthAndNormalize) {
  vector3f v(3, 4, 0);
  EXPECT_EQ(v.length(), 5.0f);
  EXPECT_EQ(v.quadratic_length(), 25.0f);
  v.normalize();
  // 3/5 and 4/5 have no exact float value, so these two allow a few units in the last place. The
  // zero component must stay exactly 0.
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(v.z, 0.0f);
}

TEST(Vector3f, LengthSumsInSinglePrecision) {
  // 1e8^2 + 1 + 1 is 1e16 in float arithmetic: the small components vanish before the root.
  const vector3f v(1e8f, 1, 1);
  EXPECT_EQ(v.length(), 1e8f);
}

TEST(Vector3f, ComponentWiseOperators) {
  const vector3f a(1, 2, 3), b(4, 5, 6);
  expect_same(a * b, 4, 10, 18);
  expect_same(a + b, 5, 7, 9);
  // Subtraction and division take b first: swapped operands would give -3, and 0.25 in place of 4.
  // The quotients 4, 2.5 and 2 are exact in float, so no tolerance is needed.
  expect_same(b - a, 3, 3, 3);
  expect_same(b / a, 4, 2.5f, 2);
  expect_same(a * 2.0f, 2, 4, 6);
  expect_same(2.0f * a, 2, 4, 6);
  expect_same(b / 2.0f, 2, 2.5f, 3);
  expect_same(+a, 1, 2, 3);
  expect_same(a, 1, 2, 3);  // operands untouched
}

TEST(Vector3f, InPlaceOperatorsAndSet) {
  vector3f v(1, 1, 1);
  v += vector3f(1, 2, 3);
  expect_same(v, 2, 3, 4);
  v -= vector3f(2, 2, 2);
  expect_same(v, 0, 1, 2);
  vector3f w;
  expect_same(w, 0, 0, 0);
  // The assignment is itself the argument, so it has to return the assigned vector.
  expect_same(w = v, 0, 1, 2);
  w.set(7, 8, 9);
  expect_same(w, 7, 8, 9);
}

TEST(Vector3f, NegationFlipsTheSignOfZero) {
  const vector3f n = -vector3f(0, 1, -2);
  expect_same(n, -0.0f, -1, 2);
  // The check above would accept +0. Computing the negation as 0 - x would give +0 here, and this
  // line would catch it.
  EXPECT_TRUE(std::signbit(n.x));
}

TEST(Vector3f, EqualityIsExact) {
  EXPECT_TRUE(vector3f(0, 0, 0) == vector3f(-0.0f, 0, 0));
  // 3.0000002f is the next float above 3, the smallest difference there can be, so any tolerance
  // in the operator would fail here.
  EXPECT_FALSE(vector3f(1, 2, 3) == vector3f(1, 2, 3.0000002f));
  EXPECT_TRUE(vector3f(1, 2, 3) != vector3f(1, 2, 3.0000002f));
  // NaN differs from itself, so a vector holding one is unequal even to its own copy, and both
  // operators must agree on that.
  const vector3f nan(std::nanf(""), 0, 0);
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

}  // namespace
