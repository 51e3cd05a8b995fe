// The text printers on a real window, with a test atlas whose every cell has its own colour:
// squares land where they should, centring, cutting, blanks, and the state left behind.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine_gl_state.h"
#include "support/gl_test_env.h"

namespace {

constexpr int kCellPx = 16;

// Colour of atlas cell k; cell 0 (the space) is transparent.
Rgba cell_colour(int k) { return {(k * 37) % 256, (k * 91) % 256, 200, k == 0 ? 0 : 255}; }

// 16 x 16 cells of 16 px, row 0 at the top of the picture (the end of the pixel rows).
std::vector<std::uint8_t> coded_atlas() {
  constexpr int size = 16 * kCellPx;
  std::vector<std::uint8_t> rgba(size * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int row_from_top = (size - 1 - y) / kCellPx;
      const Rgba c = cell_colour(row_from_top * 16 + x / kCellPx);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(c.r), p[1] = static_cast<std::uint8_t>(c.g);
      p[2] = static_cast<std::uint8_t>(c.b), p[3] = static_cast<std::uint8_t>(c.a);
    }
  return rgba;
}

class TextPrinting : public testing::Test {
 protected:
  void SetUp() override {
    real_font_ = font;
    font = make_test_texture(16 * kCellPx, 16 * kCellPx, coded_atlas());
    glColor4f(1, 1, 1, 1);
    begin_test_frame();
  }
  void TearDown() override {
    end_test_frame();
    glDeleteTextures(1, &font);
    font = real_font_;
    glColor4f(1, 1, 1, 1);
  }

  static void expect_cell_at(float sx, float sy, char c) {
    const Rgba want = cell_colour(ConvertCharToGlASCII(c));
    EXPECT_TRUE(near_colour(read_screen_pixel(sx, sy), want.r, want.g, want.b))
        << "'" << c << "' at " << sx << ", " << sy;
  }
  static void expect_black_at(float sx, float sy) {
    EXPECT_TRUE(near_colour(read_screen_pixel(sx, sy), 0, 0, 0)) << "something at " << sx << ", " << sy;
  }

 private:
  GLuint real_font_ = 0;
};

TEST_F(TextPrinting, EachCharacterCoversItsOwnSquareAndTheNextOverlapsIt) {
  glPrintText(100, 100, 10, false, "AB");
  glFinish();
  for (float y : {102.0f, 110.0f, 118.0f}) {
    expect_cell_at(102, y, 'A');  // A alone: 100 to 110.25
    expect_cell_at(115, y, 'B');  // B covers A's right half
    expect_cell_at(128, y, 'B');  // up to 130.25
    expect_black_at(98, y);
    expect_black_at(132, y);
  }
  expect_black_at(110, 98);
  expect_black_at(110, 122.5f);
}

TEST_F(TextPrinting, CentredLineStartsHalfItsAdvanceToTheLeft) {
  glPrintText(256, 400, 10, true, "%s", "Oggi");
  glFinish();
  expect_black_at(233, 410);
  expect_cell_at(238, 410, 'O');  // the first cell starts at 235.5
  expect_cell_at(274, 410, 'i');  // the last one ends at 235.5 + 3 * 10.25 + 20 = 286.25
  expect_black_at(288, 410);
}

TEST_F(TextPrinting, Latin1LettersDrawFromTheirCellsAndControlBytesAsBlanks) {
  glPrintText(100, 100, 10, false,
              "\xC3\x88\x01"
              "A");
  glFinish();
  expect_cell_at(105, 110, '\xC3');  // cell 163
  expect_black_at(125, 110);         // a C1 control and a C0 control: blanks
  expect_cell_at(140, 110, 'A');     // the fourth pen position: 100 + 3 * 10.25
}

TEST_F(TextPrinting, AMarkDrawsItsCellLikeACharacter) {
  glPrintMark(100, 100, 10, kCheckMarkCell);
  glFinish();
  const Rgba want = cell_colour(kCheckMarkCell);
  EXPECT_TRUE(near_colour(read_screen_pixel(110, 110), want.r, want.g, want.b));
  expect_black_at(98, 110);
  expect_black_at(122, 110);
}

TEST_F(TextPrinting, FormattedTextIsCutAtTheBuffer) {
  // Pen positions start far left so that the last kept character lands at x = 100: it is
  // an "A", and the "B" after it lies beyond the buffer.
  struct Printer {
    const char* name;
    int kept;
    void (*print)(float x, const char* text);
  };
  const Printer printers[] = {
      {"glPrintText", 255, [](float x, const char* text) { glPrintText(x, 100, 10, false, "%s", text); }},
      {"glPrintTextBox", 511, [](float x, const char* text) { glPrintTextBox(x, 100, 10, 100000, "%s", text); }},
  };
  for (const Printer& p : printers) {
    begin_test_frame();
    const std::string text = std::string(p.kept - 1, ' ') + "AB" + std::string(40, 'B');
    p.print(100 - (p.kept - 1) * 10.25f, text.c_str());
    glFinish();
    SCOPED_TRACE(p.name);
    expect_cell_at(105, 110, 'A');
    expect_black_at(125, 110);
    end_test_frame();
  }
}

TEST_F(TextPrinting, BoxBreaksLinesDownTheScreen) {
  glPrintTextBox(20, 400, 10, 5, "AAA BBB CC");  // lines "AAA", "BBB", "CC"
  glFinish();
  expect_cell_at(45, 410, 'A');  // the third A ends at 60.5
  expect_black_at(63, 410);
  expect_cell_at(45, 410 - 20.5f, 'B');
  expect_cell_at(35, 410 - 41, 'C');  // the second C ends at 50.25
  expect_black_at(53, 410 - 41);
}

TEST_F(TextPrinting, LeavesTheStateItPromisesAndNullDrawsNothing) {
  const GLuint other = make_test_texture(1, 1, {1, 2, 3, 4});
  struct Case {
    const char* name;
    void (*print)();
  };
  const Case cases[] = {
      {"line", [] { glPrintText(10, 10, 10, true, "x%d", 1); }},
      {"box", [] { glPrintTextBox(10, 10, 10, 3, "abcdefgh"); }},
      {"empty", [] { glPrintText(10, 10, 10, false, "%s", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_contrary_state(other);
    const GlStateSnapshot before = GlStateSnapshot::take();
    c.print();
    expect_left_as_promised(before, font);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(-3, -4, 0);
  }
  set_contrary_state(other);
  const GlStateSnapshot before = GlStateSnapshot::take();
  const char* no_format = nullptr;
  glPrintText(10, 10, 10, false, no_format);
  glPrintTextBox(10, 10, 10, 43, no_format);
  const GlStateSnapshot after = GlStateSnapshot::take();
  EXPECT_TRUE(after.blend);
  EXPECT_FALSE(after.depth_mask);
  EXPECT_EQ(after.bound_texture, static_cast<GLint>(other));
  EXPECT_EQ(after.modelview, before.modelview);
  glTranslatef(-3, -4, 0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_TEXTURE_2D);
  glDeleteTextures(1, &other);
}

TEST_F(TextPrinting, TheCallersColourTintsAndFadesTheGlyphs) {
  glColor4f(1, 0, 1, 0.5f);
  glPrintText(100, 100, 10, false, "A");
  glFinish();
  const Rgba a = cell_colour(ConvertCharToGlASCII('A'));
  EXPECT_TRUE(near_colour(read_screen_pixel(105, 110), a.r / 2, 0, a.b / 2));
}

}  // namespace
