// The damaged rectangle between two recorded frames: which draws match, which add their
// bounds, and the bounds of one draw under its matrices and the viewport. No window needed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/retained_frame.h"

namespace {

// Each test turns a list of squares into a `FrameRecord` through `frame_of`, where `add` records
// the draws whose `bounds` the tests read. Pairs of records then go to `damage_between`, which
// gives one rectangle, or to `damage_region_between`, which gives a list of them. Rectangles are
// in window pixels with the upper edges exclusive. Expected values are a square's edges rounded
// outward, widened by one pixel on each side and clipped to the viewport.
constexpr PixelRect kViewport{0, 0, 512, 512};  // a power of two keeps the sums exact

// Object units are window pixels: identity model-view, projection onto the viewport.
DrawState pixel_state() {
  DrawState s;
  s.mode = GL_QUADS;
  s.texture = 7;
  s.textured = true;
  // Steps of 5 hit elements 0, 5, 10 and 15, the diagonal of the 4x4 matrix.
  for (int i = 0; i < 4; ++i) s.modelview[i * 5] = 1;
  // Maps 0..512 to -1..1 together with the -1 translation below: x = 128 gives 128 * 2 / 512 - 1 =
  // -0.5, a quarter of the way across, which the viewport turns back into pixel 128.
  s.projection[0] = 2.0f / 512;
  s.projection[5] = 2.0f / 512;
  s.projection[10] = -1;
  s.projection[12] = -1;
  s.projection[13] = -1;
  s.projection[15] = 1;
  return s;
}

struct Square {
  float x0, y0, x1, y1;
  DrawState state = pixel_state();
};

// Squares are added in list order, so `draws[i]` belongs to `squares[i]`; the tests index both by
// the same number.
FrameRecord frame_of(const std::vector<Square>& squares, PixelRect viewport = kViewport) {
  FrameRecord f;
  f.viewport = viewport;
  for (const Square& q : squares) {
    const GLfloat xyz[12] = {q.x0, q.y0, 0, q.x1, q.y0, 0, q.x1, q.y1, 0, q.x0, q.y1, 0};
    const GLfloat st[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    f.add(q.state, xyz, st, 4);
  }
  return f;
}

void expect_rect(const PixelRect& r, const PixelRect& expected, const std::string& what) {
  EXPECT_EQ(r.x0, expected.x0) << what;
  EXPECT_EQ(r.y0, expected.y0) << what;
  EXPECT_EQ(r.x1, expected.x1) << what;
  EXPECT_EQ(r.y1, expected.y1) << what;
}

// A backdrop over the whole window, two small sprites and a label: the shape of a screen.
std::vector<Square> scene() {
  return {{0, 0, 512, 512}, {100, 100, 120, 110}, {200, 50, 210.5f, 60}, {10, 480, 60, 490}};
}

TEST(RetainedDamage, BoundsCoverTheTransformedVerticesWithAPixelToSpare) {
  const FrameRecord f = frame_of({{100, 100, 120, 110}, {200.25f, 50.5f, 210.5f, 60}, {-50, 500, 20, 600}});
  expect_rect(f.draws[0].bounds, {99, 99, 121, 111}, "whole pixels");
  // 200.25 rounds down to 200 and loses one more for the margin, giving 199; 210.5 rounds up to
  // 211 and gains one, giving 212.
  expect_rect(f.draws[1].bounds, {199, 49, 212, 61}, "fractions round outward");
  expect_rect(f.draws[2].bounds, {0, 499, 21, 512}, "clipped to the viewport");
  Square moved{0, 0, 10, 10};
  moved.state.modelview[12] = 40;  // the model-view matrix places the draw
  moved.state.modelview[13] = 5;
  expect_rect(frame_of({moved}).draws[0].bounds, {39, 4, 51, 16}, "translated by the model-view");
  Square behind{0, 0, 10, 10};
  behind.state.projection[15] = -1;  // w < 0: no bound can be trusted
  expect_rect(frame_of({behind}).draws[0].bounds, kViewport, "behind the eye");
}

TEST(RetainedDamage, OnlyWhatDiffersIsDamaged) {
  struct Case {
    std::string what;
    std::function<void(std::vector<Square>&)> change;
    PixelRect expected;
  };
  // The changes address `scene()` by position: 0 is the backdrop, 1 and 2 the sprites, 3 the
  // label. A moved sprite damages its old and new places together: 99..121 and 101..123 join into
  // 99..123.
  const std::vector<Case> cases = {
      {"nothing", [](std::vector<Square>&) {}, {}},
      {"a sprite moves", [](std::vector<Square>& s) { s[1].x0 += 2, s[1].x1 += 2; }, {99, 99, 123, 111}},
      {"a sprite's colour", [](std::vector<Square>& s) { s[2].state.colour[1] = 0.5f; }, {199, 49, 212, 61}},
      {"a sprite's texture", [](std::vector<Square>& s) { s[2].state.texture = 8; }, {199, 49, 212, 61}},
      {"blending switched", [](std::vector<Square>& s) { s[3].state.blend = true; }, {9, 479, 61, 491}},
      {"a sprite inserted in the middle",
       [](std::vector<Square>& s) {
         // Later draws shift by one index, yet only the new square's bounds are expected, so draws
         // cannot be matched by index alone.
         s.insert(s.begin() + 2, Square{150, 150, 160, 160});
       },
       {149, 149, 161, 161}},
      {"the last draw removed", [](std::vector<Square>& s) { s.pop_back(); }, {9, 479, 61, 491}},
      {"two changes far apart",
       [](std::vector<Square>& s) {
         s[1].state.colour[0] = 0;
         s[3].state.colour[0] = 0;
       },
       {9, 99, 121, 491}},
      {"the backdrop changes", [](std::vector<Square>& s) { s[0].state.texture = 9; }, kViewport},
  };
  const FrameRecord before = frame_of(scene());
  for (const Case& c : cases) {
    std::vector<Square> squares = scene();
    c.change(squares);
    const FrameRecord after = frame_of(squares);
    expect_rect(damage_between(before, after), c.expected, c.what);
    // Swapping the frames turns an insertion into a removal, and the damage must stay the same.
    expect_rect(damage_between(after, before), c.expected, c.what + ", the other way");
  }
}

TEST(RetainedDamage, ADifferentViewportDamagesTheWholeNewOne) {
  const FrameRecord before = frame_of(scene());
  const FrameRecord after = frame_of(scene(), {0, 0, 600, 512});
  expect_rect(damage_between(before, after), {0, 0, 600, 512}, "resized");
}

TEST(RetainedDamage, TheSameDrawsInAnotherOrderAreDamaged) {
  // Blending makes order matter: the two sprites overlap, so swapping them changes pixels.
  std::vector<Square> squares = scene();
  squares.push_back({105, 95, 125, 115});
  const FrameRecord before = frame_of(squares);
  // Both frames hold the same five draws, so only their order can cause damage; the expected
  // rectangle joins the bounds of the two that swap.
  std::swap(squares[1], squares[4]);
  expect_rect(damage_between(before, frame_of(squares)), {99, 94, 126, 116}, "swapped");
}

bool overlap(const std::vector<PixelRect>& rects) {
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) return true;
  return false;
}

// Tests pixel by pixel, so several rectangles may cover `r` between them; an empty `r` counts as
// covered.
bool covered(const PixelRect& r, const DamageRegion& region) {
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      bool in_one = false;
      for (const PixelRect& d : region.rects) in_one = in_one || (x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1);
      if (!in_one) return false;
    }
  return true;
}

TEST(RetainedDamage, ChangesFarApartAreDamagedApartAndNearOnesTogether) {
  std::vector<Square> squares = scene();
  const FrameRecord before = frame_of(squares);
  squares[1].state.colour[0] = 0;  // 22 x 12 near the bottom left
  squares[3].state.colour[0] = 0;  // 52 x 12 near the top
  DamageRegion far = damage_region_between(before, frame_of(squares));
  ASSERT_EQ(far.rects.size(), 2u);
  EXPECT_EQ(far.area(), 22 * 12 + 52 * 12) << "not the 112 x 392 rectangle around both";
  expect_rect(far.bounds(), {9, 99, 121, 491}, "bounds");
  // A change 5 pixels beside another: one rectangle costs less than two.
  squares = scene();
  // Its bounds start at 124, three pixels past the sprite's 121. Merged they hold 37 * 12 = 444
  // pixels against 264 + 144 = 408 apart, so a little extra area is accepted for one rectangle
  // fewer.
  squares.push_back({125, 100, 135, 110});
  const FrameRecord with_neighbour = frame_of(squares);
  squares[1].state.colour[0] = 0;
  squares[4].state.colour[0] = 0;
  const DamageRegion near = damage_region_between(with_neighbour, frame_of(squares));
  // Must stop the test on failure, as the next line reads `rects[0]`.
  ASSERT_EQ(near.rects.size(), 1u);
  expect_rect(near.rects[0], {99, 99, 136, 111}, "merged");
}

TEST(RetainedDamage, ManyScatteredChangesStayFewRectanglesThatCoverThemAll) {
  std::vector<Square> squares = {{0, 0, 512, 512}};
  for (int i = 0; i < 40; ++i) {
    // 97 and 61 share no factor with 480, so no two squares get the same x or the same y, and the
    // largest edge, 479 + 8, stays inside the window.
    const float x = static_cast<float>((i * 97) % 480), y = static_cast<float>((i * 61) % 480);
    squares.push_back({x, y, x + 8, y + 8});
  }
  const FrameRecord before = frame_of(squares);
  // Starts at 1 to leave the backdrop alone; changing it would damage the whole viewport.
  for (std::size_t i = 1; i < squares.size(); ++i) squares[i].state.texture = 3;
  const FrameRecord after = frame_of(squares);
  const DamageRegion region = damage_region_between(before, after);
  EXPECT_LE(region.rects.size(), DamageRegion::kMostRects);
  EXPECT_FALSE(overlap(region.rects));
  // The squares keep their places, so the bounds in `after` equal those in `before` and checking
  // one frame is enough.
  for (std::size_t i = 1; i < after.draws.size(); ++i) EXPECT_TRUE(covered(after.draws[i].bounds, region)) << i;
}

}  // namespace
