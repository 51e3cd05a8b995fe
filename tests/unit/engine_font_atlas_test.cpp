// The built glyph atlases "font" and "2x/font" (twice the size): 16 x 16 cells, printable
// ASCII in rows 0 to 5 and Latin-1 161-255 in rows 8 to 13 on one baseline, the two answer
// marks in row 14, each glyph in about the middle half of its cell, everything else blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/texture.h"

namespace {

class FontAtlas : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::string why;
    std::optional<RawImage> image = read_raw_texture_file(GetParam(), &why);
    ASSERT_TRUE(image) << why;
    atlas_ = std::move(*image);
    ASSERT_EQ(atlas_.width, atlas_.height);
    ASSERT_EQ(atlas_.width % 16, 0);
    cell_ = atlas_.width / 16;
  }

  // Alpha at (x, y) of a cell, origin at the cell's top left as the picture is displayed.
  int alpha(int cell, int x, int y) const {
    const int px = (cell % 16) * cell_ + x;
    const int py_from_top = (cell / 16) * cell_ + y;
    const int row_in_file = atlas_.height - 1 - py_from_top;  // bottom row first
    return atlas_.pixels[(static_cast<std::size_t>(row_in_file) * atlas_.width + px) * 4 + 3];
  }

  struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= 0; }
  };
  Ink ink_of(int cell, int threshold = 128) const {
    Ink ink;
    for (int y = 0; y < cell_; ++y)
      for (int x = 0; x < cell_; ++x)
        if (alpha(cell, x, y) >= threshold) {
          ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
          ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
  }

  RawImage atlas_;
  int cell_ = 0;
};

// "!" to "~", and the Latin-1 characters from the inverted "!" to "\xFF"; the space, 127,
// the C1 controls and the no-break space are blank.
bool printable_cell(int cell) { return (cell >= 1 && cell <= 94) || (cell >= 161 - 32 && cell <= 255 - 32); }
bool mark_cell(int cell) { return cell == kCheckMarkCell || cell == kCrossMarkCell; }

TEST_P(FontAtlas, OnlyThePrintableCharactersAndTheMarksHaveInk) {
  for (int cell = 0; cell < 256; ++cell) {
    // The soft hyphen (173) is drawn as a hyphen by this font: it has ink too.
    EXPECT_EQ(ink_of(cell, 1).any(), printable_cell(cell) || mark_cell(cell)) << "cell " << cell;
  }
}

TEST_P(FontAtlas, GlyphsSitInTheMiddleOfTheirCellsOffTheBorder) {
  for (int cell = 0; cell < 256; ++cell) {
    if (!printable_cell(cell) && !mark_cell(cell)) continue;
    const Ink faint = ink_of(cell, 1), solid = ink_of(cell);
    EXPECT_GE(faint.left, 1) << cell;
    EXPECT_LE(faint.right, cell_ - 2) << cell;
    EXPECT_GE(faint.top, 1) << cell;
    EXPECT_LE(faint.bottom, cell_ - 2) << cell;
    if (!solid.any()) continue;
    // The pen advances 0.5125 of a cell: solid ink stays within about the middle half.
    EXPECT_GE(solid.left, cell_ / 4 - 2) << "cell " << cell;
    EXPECT_LE(solid.right, cell_ * 3 / 4 + 1) << "cell " << cell;
  }
}

TEST_P(FontAtlas, LettersShareOneBaseline) {
  const int baseline = ink_of('H' - 32).bottom;
  // Exact at 16 px cells; the larger atlas resolves the overshoot of round letters (one pixel).
  const int overshoot = cell_ / 32;
  for (char c : std::string("ABEHMXZabcemnorsuvwxz0123456789"))
    EXPECT_NEAR(ink_of(c - 32).bottom, baseline, overshoot) << c;
  for (char c : std::string("gjpqy")) EXPECT_GT(ink_of(c - 32).bottom, baseline) << c;
  // Latin-1 letters: accents above, cedillas below, the letter itself on the baseline.
  for (unsigned char c : std::string("\xC0\xC8\xC9\xCC\xD2\xD9\xE0\xE8\xE9\xEC\xED\xF2\xF3\xF9\xFA\xF1"))
    EXPECT_NEAR(ink_of(c - 32).bottom, baseline, overshoot) << int{c};
  for (unsigned char c : std::string("\xC7\xE7")) EXPECT_GT(ink_of(c - 32).bottom, baseline) << int{c};
  // An accented capital reaches above its plain letter.
  EXPECT_LT(ink_of(0xC8 - 32).top, ink_of('E' - 32).top);
  EXPECT_LT(ink_of(0xE8 - 32).top, ink_of('e' - 32).top);
}

TEST_P(FontAtlas, GlyphsAreWhiteWithADarkerOutline) {
  const int cell = 'H' - 32;
  int white = 0, dark_edge = 0;
  for (int y = 0; y < cell_; ++y)
    for (int x = 0; x < cell_; ++x) {
      const int px = (cell % 16) * cell_ + x, row = atlas_.height - 1 - ((cell / 16) * cell_ + y);
      const std::uint8_t* p = &atlas_.pixels[(static_cast<std::size_t>(row) * atlas_.width + px) * 4];
      white += p[3] == 255 && p[0] > 240;
      dark_edge += p[3] > 100 && p[0] < 60;
    }
  EXPECT_GT(white, 10);
  EXPECT_GT(dark_edge, 10);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, FontAtlas, testing::Values("font", "2x/font"));

TEST(FontAtlasSizes, TheLargeAtlasIsTwiceTheOrdinaryOne) {
  std::string why;
  const std::optional<RawImage> ordinary = read_raw_texture_file("font", &why);
  const std::optional<RawImage> large = read_raw_texture_file("2x/font", &why);
  ASSERT_TRUE(ordinary && large) << why;
  EXPECT_EQ(large->width, 2 * ordinary->width);
  EXPECT_EQ(large->height, 2 * ordinary->height);
}

}  // namespace
