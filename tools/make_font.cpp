// make_font: builds the glyph atlas "font" from a TrueType font with FreeType.
// A 256 x 256 picture of 16 x 16 cells of 16 px; byte c sits in cell c - 32 (row 0 at the
// top): ASCII 33-126 in rows 0-5, Latin-1 161-255 in rows 8-13. Rows 14-15 are beyond any
// byte and hold the answer marks (kCheckMarkCell, kCrossMarkCell of engine/engine.h). The printers advance about half a
// cell per character, so each glyph is centred in the middle half of its cell, all on one baseline: white with a thin
// dark outline. Text at size 10 covers about 12 window pixels per cell, so 16 px cells keep linear filtering (there are
// no mipmaps) from dropping strokes, as 32 px cells did. At scale 2 every size doubles (a 512 x 512 atlas of 32 px
// cells) for windows drawn at twice the size, where the 16 px cells would be magnified and blurred. Usage: make_font
// font.ttf output [scale]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "raw_texture/raw_texture_writer.h"

namespace {

// Sizes at scale 1. Set once by main() from the scale argument, before anything is drawn, and
// constant from then on (hence their names).
int kAtlas = 256;
int kCell = kAtlas / 16;
int kPixelSize = 12;  // em size: a DejaVu Sans Mono advance of about 7 px
int kBaselineFromTop = 12;
float kOutlineRadius = 1.5f;
// Ink stays off the outermost pixels of a cell: linear filtering at a cell's edge reads half
// a texel of its neighbour, which would put a stray line over a glyph ("_" above "o").
int kGuard = 1;

void scale_sizes(int scale) {
  kAtlas *= scale;
  kCell = kAtlas / 16;
  kPixelSize *= scale;
  kBaselineFromTop *= scale;
  kOutlineRadius *= static_cast<float>(scale);
  kGuard *= scale;
}

bool inside_guard(int x, int y) {
  const int cx = x % kCell, cy = y % kCell;
  return cx >= kGuard && cx < kCell - kGuard && cy >= kGuard && cy < kCell - kGuard;
}

struct Plane {
  std::vector<float> v = std::vector<float>(kAtlas * kAtlas, 0.0f);
  float& at(int x, int y) { return v[static_cast<size_t>(y) * kAtlas + x]; }
};

// Marks outside Latin-1: heavy check mark and heavy multiplication x.
constexpr struct {
  FT_ULong code;
  int cell;
} kMarks[] = {{0x2714, 224}, {0x2716, 225}};

// Glyph coverage, placed in its cell: horizontally centred, baseline fixed. A character
// the font lacks leaves its cell blank.
void draw_glyph(FT_Face face, FT_ULong code, int cell, Plane& glyph) {
  if (FT_Get_Char_Index(face, code) == 0 || FT_Load_Char(face, code, FT_LOAD_RENDER)) return;
  const FT_GlyphSlot slot = face->glyph;
  const int cell_x = (cell % 16) * kCell, cell_y = (cell / 16) * kCell;
  const int advance_px = static_cast<int>(slot->advance.x >> 6);
  const int pen_x = cell_x + (kCell - advance_px) / 2;
  for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
    for (unsigned col = 0; col < slot->bitmap.width; ++col) {
      const int x = pen_x + slot->bitmap_left + static_cast<int>(col);
      const int y = cell_y + kBaselineFromTop - slot->bitmap_top + static_cast<int>(row);
      if (x < cell_x || x >= cell_x + kCell || y < cell_y || y >= cell_y + kCell || !inside_guard(x, y)) continue;
      glyph.at(x, y) = slot->bitmap.buffer[row * static_cast<unsigned>(slot->bitmap.pitch) + col] / 255.0f;
    }
  }
}

// The outline: the glyph's coverage spread over a small disc.
Plane dilate(Plane& glyph) {
  Plane out;
  const int r = static_cast<int>(std::ceil(kOutlineRadius));
  for (int y = 0; y < kAtlas; ++y)
    for (int x = 0; x < kAtlas; ++x) {
      if (!inside_guard(x, y)) continue;
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= kAtlas || sy >= kAtlas) continue;
          // Same cell only, so one glyph's outline never reaches into its neighbour's cell.
          if (sx / kCell != x / kCell || sy / kCell != y / kCell) continue;
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          const float weight = std::clamp(kOutlineRadius + 0.5f - d, 0.0f, 1.0f);
          best = std::max(best, glyph.at(sx, sy) * weight);
        }
      out.at(x, y) = best;
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
  if ((argc != 3 && argc != 4) || scale < 1 || scale > 4) {
    std::fprintf(stderr, "usage: make_font font.ttf output [scale 1..4]\n");
    return 2;
  }
  scale_sizes(scale);
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
    std::fprintf(stderr, "make_font: cannot open %s\n", argv[1]);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  Plane glyph;
  // 32, 127, the C1 controls 128-159 and the no-break space 160 stay blank.
  for (int code = 33; code <= 126; ++code) draw_glyph(face, static_cast<FT_ULong>(code), code - 32, glyph);
  for (int code = 161; code <= 255; ++code) draw_glyph(face, static_cast<FT_ULong>(code), code - 32, glyph);
  for (const auto& mark : kMarks) draw_glyph(face, mark.code, mark.cell, glyph);
  Plane outline = dilate(glyph);

  std::vector<unsigned char> rgba;
  rgba.reserve(kAtlas * kAtlas * 4);
  for (int y = kAtlas - 1; y >= 0; --y) {  // bottom row first
    for (int x = 0; x < kAtlas; ++x) {
      // White glyph over a dark outline, composited with straight alpha.
      const float g = glyph.at(x, y), o = outline.at(x, y);
      const float alpha = g + o * (1 - g);
      const float shade = alpha > 0 ? (g * 1.0f + o * (1 - g) * 0.12f) / alpha : 0;
      const auto grey = static_cast<unsigned char>(std::lround(shade * 255));
      rgba.insert(rgba.end(), {grey, grey, grey, static_cast<unsigned char>(std::lround(alpha * 255))});
    }
  }
  if (!write_raw_texture_file(argv[2], kAtlas, kAtlas, rgba)) {
    std::fprintf(stderr, "make_font: cannot write %s\n", argv[2]);
    return 1;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return 0;
}
