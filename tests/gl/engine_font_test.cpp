// The built glyph atlas as the printers draw it: text at the sizes the screens use lands as
// light glyphs inside its line box and nowhere else. PENNUZZO_SHOTS=<folder> saves a picture.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/texture.h"
#include "shared/state.h"
#include "support/gl_test_env.h"

namespace {

void save_shot(const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(save_back_buffer_png(std::string(dir) + "/" + name + ".png"));
  }
}

struct Line {
  float x, y, size;
  const char* text;
};

constexpr Line kLines[] = {
    {10, 470, 10, "Oggi: Lunedi 12/05/2025"},
    {10, 440, 10, "pianifica un nuovo evento"},
    {10, 410, 10, "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {10, 380, 10, "abcdefghijklmnopqrstuvwxyz !?.,:;()+-*/"},
    {10, 350, 8, "Promemoria ogni 2 ore: bevi un bicchiere d'acqua."},
    {10, 330, 8, "Qual e' il fiume piu' lungo d'Italia? Il Po."},
};

TEST(BuiltFont, TextSitsInItsLineBoxesOnAnyBackground) {
  for (bool on_background : {false, true}) {
    begin_test_frame();
    glColor4f(1, 1, 1, 1);
    if (on_background) {
      glBindTexture(GL_TEXTURE_2D, background);
      RenderOnViewport();
    }
    for (const Line& l : kLines) glPrintText(l.x, l.y, l.size, false, "%s", l.text);
    glColor4f(0.3f, 1, 0.3f, 1);
    glPrintText(10, 300, 10, false, "Risposta giusta!");
    glColor4f(1, 1, 1, 1);
    glFinish();
    save_shot(on_background ? "font_on_background" : "font_on_black");
    if (!on_background) {
      // Every line has light glyph pixels; the gap between two lines stays dark.
      for (const Line& l : kLines) {
        int light = 0;
        for (float x = l.x; x < l.x + 200; x += 1)
          for (float y = l.y + l.size * 0.5f; y < l.y + l.size * 1.5f; y += 1) light += read_screen_pixel(x, y).r > 200;
        EXPECT_GT(light, 40) << l.text;
      }
      for (float x = 10; x < 300; x += 2) EXPECT_LT(read_screen_pixel(x, 325).r, 40) << x;  // between 320 and 330
    }
    end_test_frame();
  }
}

// Every Latin-1 character, and the two answer marks, drawn one texel to one window pixel:
// each must show its own atlas cell (over black, colour times alpha), not a neighbour's, not
// a blank. Cells are 16 texels, so a printed cell of 16 pixels is 16 * 512 / 300 units.
TEST(BuiltFont, EveryLatin1GlyphAndMarkIsDrawnFromItsAtlasCell) {
  std::string why;
  const std::optional<RawImage> atlas = read_raw_texture_file("font", &why);
  ASSERT_TRUE(atlas) << why;
  const int cell_px = atlas->width / 16;
  const float unit_per_px = 512.0f / kTestWindowSize;
  const float size = cell_px * unit_per_px / 2;
  // Atlas texel (x, y) of a cell, origin at its top left, as colour times alpha.
  auto expected = [&](int cell, int x, int y) {
    const int px = (cell % 16) * cell_px + x;
    const int row = atlas->height - 1 - ((cell / 16) * cell_px + y);
    const std::uint8_t* p = &atlas->pixels[(static_cast<std::size_t>(row) * atlas->width + px) * 4];
    return Rgba{p[0] * p[3] / 255, p[1] * p[3] / 255, p[2] * p[3] / 255, 255};
  };
  std::vector<int> cells;
  for (int c = 160; c <= 255; ++c) cells.push_back(c - 32);
  cells.push_back(kCheckMarkCell);
  cells.push_back(kCrossMarkCell);
  constexpr int kPerRow = 16;
  for (std::size_t first = 0; first < cells.size(); first += kPerRow * 4) {
    begin_test_frame();
    glColor4f(1, 1, 1, 1);
    // Four rows of 16 glyphs, each in its own 16-pixel square with a gap of one cell.
    struct Placed {
      int cell, left_px, top_px;
    };
    std::vector<Placed> placed;
    for (std::size_t i = first; i < std::min(cells.size(), first + kPerRow * 4); ++i) {
      const int k = static_cast<int>(i - first);
      const int left_px = 4 + (k % kPerRow) * (cell_px + 2), top_px = 20 + (k / kPerRow) * (cell_px * 2);
      const float x = left_px * unit_per_px, y = 512 - (top_px + cell_px) * unit_per_px;
      const int cell = cells[i];
      if (cell < 224) glPrintText(x, y, size, false, "%c", static_cast<char>(cell + 32));
      else glPrintMark(x, y, size, cell);
      placed.push_back({cell, left_px, top_px});
    }
    glFinish();
    for (const Placed& p : placed) {
      int worst = 0, ink = 0;
      for (int y = 0; y < cell_px; ++y)
        for (int x = 0; x < cell_px; ++x) {
          const Rgba want = expected(p.cell, x, y), got = read_window_pixel(p.left_px + x, p.top_px + y);
          worst = std::max({worst, std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
          ink += want.r > 100;
        }
      EXPECT_LE(worst, 4) << "cell " << p.cell;
      const bool blank = p.cell == 160 - 32;  // the no-break space
      EXPECT_EQ(ink > 0, !blank) << "cell " << p.cell;
    }
    save_shot(("latin1_" + std::to_string(first)).c_str());
    end_test_frame();
  }
}

}  // namespace
