// Helpers without a window: rand_intvf's grid and first-call reseed, proportional, and the
// text layout shared by both printers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

struct Interval {
  float min, max, precision;
};

TEST(RandIntvf, ValuesStayOnTheGridInsideTheInterval) {
  for (const Interval& c : {Interval{900, 1800, 1}, Interval{1.5f, 6, 10}, Interval{0, 1, 10}, Interval{3, 3, 10}}) {
    const int steps = static_cast<int>((c.max - c.min) * c.precision);
    std::vector<bool> seen(steps + 1, false);
    for (int i = 0; i < 5000; ++i) {
      const float v = rand_intvf(c.min, c.max, c.precision);
      ASSERT_GE(v, c.min);
      ASSERT_LE(v, c.max + 1e-4f);
      const float k = (v - c.min) * c.precision;
      ASSERT_NEAR(k, std::round(k), 1e-3f) << v << " is off the grid of " << c.min << ".." << c.max;
      seen[static_cast<int>(std::lround(k))] = true;
    }
    if (steps <= 50) {  // every grid value turns up, the last one included
      for (int k = 0; k <= steps; ++k) EXPECT_TRUE(seen[k]) << "never drew " << c.min + k / c.precision;
    }
  }
}

// Twenty values of rand_intvf after srand(seed), the generator taken as `seeded` or not.
std::vector<float> draws_after(unsigned seed, bool seeded) {
  set_rand_intvf_seeded(seeded);
  std::srand(seed);
  std::vector<float> values;
  for (int i = 0; i < 20; ++i) values.push_back(rand_intvf(0, 1000000, 1));
  return values;
}

TEST(RandIntvf, FirstCallReseedsFromTheClockAndLaterCallsNever) {
  // The first call replaces whatever seed it finds with the clock's: two pinned seeds give
  // the same values, those of the clock's second. The second may tick between the runs; a
  // few tries settle it.
  bool from_the_clock = false;
  for (int attempt = 0; attempt < 3 && !from_the_clock; ++attempt) {
    const std::vector<float> a = draws_after(12345, false), b = draws_after(777, false);
    from_the_clock = a == b && a == draws_after(static_cast<unsigned>(std::time(nullptr)), true);
  }
  EXPECT_TRUE(from_the_clock);
  // Later calls keep the sequence they find: a pinned seed replays, another seed differs.
  EXPECT_EQ(draws_after(777, true), draws_after(777, true));
  EXPECT_NE(draws_after(777, true), draws_after(778, true));
}

TEST(Proportional, MultipliesBeforeDividing) {
  EXPECT_EQ(proportional(300.0f, 512.0f, 150.0f), 256.0f);
  EXPECT_EQ(proportional(3, 2, 5), 3);  // 2 * 5 / 3 in integers, not 2 * (5 / 3) = 2
}

TEST(ConvertCharToGlASCII, CellIsCodeMinus32ForAsciiAndLatin1) {
  EXPECT_EQ(ConvertCharToGlASCII(' '), 0);
  EXPECT_EQ(ConvertCharToGlASCII('!'), 1);
  EXPECT_EQ(ConvertCharToGlASCII('0'), 16);
  EXPECT_EQ(ConvertCharToGlASCII('A'), 33);
  EXPECT_EQ(ConvertCharToGlASCII('a'), 65);
  EXPECT_EQ(ConvertCharToGlASCII(127), 95);
  EXPECT_EQ(ConvertCharToGlASCII('\n'), -22);
  EXPECT_EQ(ConvertCharToGlASCII(static_cast<char>(0xA0)), 128);  // Latin-1 fills rows 8 to 13
  EXPECT_EQ(ConvertCharToGlASCII(static_cast<char>(0xE8)), 200);
  EXPECT_EQ(ConvertCharToGlASCII(static_cast<char>(0xFF)), 223);
  EXPECT_LT(ConvertCharToGlASCII(static_cast<char>(0x80)), 0);  // C1 controls are blanks
  EXPECT_LT(ConvertCharToGlASCII(static_cast<char>(0x9F)), 0);
}

std::vector<int> line_lengths(const std::vector<GlyphPlacement>& glyphs) {
  std::vector<int> lengths;
  float y = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (i == 0 || glyphs[i].y != y) lengths.push_back(0);
    y = glyphs[i].y;
    ++lengths.back();
  }
  return lengths;
}

TEST(TextLayout, OneLineAdvancesByOnePointZeroTwoFiveSize) {
  const std::vector<GlyphPlacement> g = layout_text("AB", 100, 100, 10, -1);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].cell, 33);
  EXPECT_EQ(g[0].x, 100);
  EXPECT_EQ(g[1].cell, 34);
  EXPECT_EQ(g[1].x, 110.25f);
  EXPECT_EQ(g[1].y, 100);
  EXPECT_EQ(centred_start_x("Oggi", 256, 10), 235.5f);
  EXPECT_EQ(centred_start_x("Oggi  ", 256, 10), 225.25f);  // trailing blanks count
  EXPECT_TRUE(layout_text("", 0, 0, 10, -1).empty());
}

TEST(TextLayout, BoxLinesHoldAtMostTheirWidthAndGoDown) {
  const std::string hundred(100, 'x');
  const std::vector<GlyphPlacement> g = layout_text(hundred.c_str(), 31, 170, 10, 43);
  EXPECT_EQ(line_lengths(g), (std::vector<int>{43, 43, 14}));
  EXPECT_EQ(g[43].x, 31);
  EXPECT_EQ(g[43].y, 170 - 20.5f);
  EXPECT_EQ(g[86].y, 170 - 41.0f);
  EXPECT_EQ(line_lengths(layout_text("abcd", 0, 500, 10, 0)), (std::vector<int>{1, 1, 1, 1}));
}

// The lines of a wrapped text, as the printers draw them.
std::vector<std::string> wrapped(const char* text, int width) {
  std::vector<std::string> lines;
  for (const LineSpan& l : wrap_lines(text, width)) lines.emplace_back(text + l.begin, text + l.end);
  return lines;
}

TEST(TextLayout, BoxesWrapAtSpacesAndBreakOnlyWordsLongerThanALine) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    int width;
    Lines lines;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"corto", 10, {"corto"}},
      {"dieci car.", 10, {"dieci car."}},                 // exactly the width: one line
      {"ciao mondo bello", 10, {"ciao mondo", "bello"}},  // the space after a full line
      {"ciao bel mondo", 10, {"ciao bel", "mondo"}},      // the last space that fits
      {"precipitevolissimevolmente s\xEC", 10, {"precipitev", "olissimevo", "lmente s\xEC"}},
      {"a precipitevolissimevolmente", 10, {"a", "precipitev", "olissimevo", "lmente"}},
      {"due  spazi qui", 5, {"due ", "spazi", "qui"}},  // one space is eaten at the break
      {"perch\xE9 \xE8 gi\xE0 l\xEC", 8, {"perch\xE9 \xE8", "gi\xE0 l\xEC"}},
      {"abc", 0, {"a", "b", "c"}},  // no width still shows every character
  };
  for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text;
  // The layout draws what the wrap chose: the break's space is not drawn, stored text stays.
  const std::vector<GlyphPlacement> g = layout_text("ciao bel mondo", 0, 100, 10, 10);
  EXPECT_EQ(line_lengths(g), (std::vector<int>{8, 5}));
  EXPECT_EQ(g[8].cell, 'm' - 32);
  EXPECT_EQ(g[8].x, 0);
  EXPECT_EQ(g[8].y, 100 - 20.5f);
}

TEST(TextLayout, ATypedCharacterGoesAfterTheWrappedTextOrStartsTheNextLine) {
  struct Case {
    const char* text;
    float x, y;
  } cases[] = {
      {"", 0, 100},                           // an empty text: at the start
      {"ciao", 4 * 10.25f, 100},              // after the last glyph
      {"ciao bel mondo", 5 * 10.25f, 79.5f},  // after the wrapped last line
      {"ciao bel m", 0, 79.5f},               // a full last line: the next line
      {"ciao bel m ", 0, 79.5f},              // the space that ended the line is not drawn
      {"ciao ", 5 * 10.25f, 100},             // a trailing space fits: after it
  };
  for (const Case& c : cases) {
    const GlyphPlacement at = pen_after_text(c.text, 0, 100, 10, 10);
    EXPECT_EQ(at.x, c.x) << c.text;
    EXPECT_EQ(at.y, c.y) << c.text;
  }
}

TEST(TextLayout, ControlBytesAreBlanksAndLatin1LettersHaveTheirCells) {
  // "perchÈ" in UTF-8 (its lead byte is the Latin-1 "Ã"), a newline, then "!"; then "è".
  const std::vector<GlyphPlacement> g = layout_text("perch\xC3\x88\n!\xE8", 0, 0, 10, -1);
  ASSERT_EQ(g.size(), 10u);
  EXPECT_EQ(g[5].cell, 0xC3 - 32);
  for (int i : {6, 7}) EXPECT_LT(g[i].cell, 0) << i;  // drawn from cell 0, the space
  EXPECT_EQ(g[8].cell, 1);
  EXPECT_EQ(g[8].x, 8 * 10.25f);
  EXPECT_EQ(g[8].y, 0);
  EXPECT_EQ(g[9].cell, 0xE8 - 32);
}

}  // namespace
