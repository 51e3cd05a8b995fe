// Frame timing, the bitmap-font text printers and the screen-space helpers.
#include "engine/engine.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/retained_frame.h"
#include "platform/clock.h"
#include "platform/local_time.h"

// Draws text, its backdrop and textured quads, and adds a frame timer, a pointer unprojection and
// a random helper. Text takes one path: a printer formats it into a fixed buffer, the layout turns
// characters into atlas cells with pen positions, and one routine draws a square per placement.
// Measuring and drawing use the same advance, so centring, wrapping and backdrops agree with the
// glyphs. Matrix pushes and pops must stay paired.
GLuint font = 0;

void GetGlobalTime(float& elapsed) {
  static std::uint64_t last_reading_ns = 0;
  const std::uint64_t now = monotonic_ns();
  // Both readings become doubles before the subtraction: as unsigned integers, a smaller later
  // reading would wrap to a huge time instead of going negative and being clamped to 0.
  const double seconds = (static_cast<double>(now) - static_cast<double>(last_reading_ns)) / 1e9;
  elapsed = seconds < 0 ? 0.0f : static_cast<float>(seconds);
  last_reading_ns = now;
}

void DrawTexturedSquare(const GLfloat vertices[18], const GLfloat coords[12]) {
  DrawVertexArrays(GL_TRIANGLES, vertices, coords, 6);
}

void PushScreenSpace() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, 512, 0, 512, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPushMatrix();
}

void PopScreenSpace() {
  // This pop acts on whichever stack is current, so the model-view stack must be current on entry,
  // as PushScreenSpace leaves it.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

namespace {

// Draws one glyph square of half-size `size` centred on the current origin.
void draw_glyph(int cell, float size) {
  int column = 0, row = 0;
  if (cell >= 0) {
    column = cell % 16;
    row = cell / 16;
  }
  // The atlas is 16 cells a side, 0.0625 each, with row 0 at the top, where t is 1. 'A' is cell
  // 33: column 1, row 2, so s runs from 0.0625 to 0.125 and t from 0.8125 to 0.875.
  const float s0 = column * 0.0625f, s1 = (column + 1) * 0.0625f;
  const float t0 = 1.0f - (row + 1) * 0.0625f, t1 = 1.0f - row * 0.0625f;
  const GLfloat vertices[18] = {-size, size, 0, -size, -size, 0, size,  size,  0,
                                size,  size, 0, size,  -size, 0, -size, -size, 0};
  const GLfloat coords[12] = {s0, t1, s0, t0, s1, t1, s1, t1, s1, t0, s0, t0};
  DrawTexturedSquare(vertices, coords);
}

// Shared body of both printers: the font's state around the glyphs of one layout.
void draw_text(const std::vector<GlyphPlacement>& glyphs, float size) {
  glBindTexture(GL_TEXTURE_2D, font);
  // clang-format off
  PushScreenSpace();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Pen positions are lower-left cell corners; the glyph squares are drawn around centres.
    glTranslatef(size, size, 0);
    for (const GlyphPlacement& glyph : glyphs) {
      // Placements are absolute; without this push the offsets would add up from glyph to glyph.
      glPushMatrix();
        glTranslatef(glyph.x, glyph.y, 0);
        draw_glyph(glyph.cell, size);
      glPopMatrix();
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  PopScreenSpace();
  // clang-format on
}

}  // namespace

// Fills each line as far as it goes. "ab cde" at width 3 looks back from index 3 to the space at
// 2, giving [0, 2), then [3, 6) as the rest that fits.
std::vector<LineSpan> wrap_lines(const char* text, int chars_per_line) {
  const std::size_t length = std::strlen(text);
  // At least 1, or begin would not advance and the loop would not end.
  const std::size_t width = static_cast<std::size_t>(chars_per_line < 1 ? 1 : chars_per_line);
  std::vector<LineSpan> lines;
  std::size_t begin = 0;
  while (begin < length) {
    if (length - begin <= width) {
      lines.push_back({begin, length});
      break;
    }
    // The last space within the line's width, or the one just past it.
    std::size_t space = begin + width;
    while (space > begin && text[space] != ' ') --space;
    if (space == begin) {
      lines.push_back({begin, begin + width});  // a word longer than a line
      begin += width;
    } else {
      lines.push_back({begin, space});
      begin = space + 1;
    }
  }
  return lines;
}

// The cell in the result is just a blank 0. A negative chars_per_line counts as 1 here, whereas
// layout_text takes it as one unbroken line.
GlyphPlacement pen_after_text(const char* text, float x, float y, float size, int chars_per_line) {
  const std::vector<LineSpan> lines = wrap_lines(text, chars_per_line);
  if (lines.empty()) return {0, x, y};
  const LineSpan& last = lines.back();
  const float last_y = y - text_advance(size) * 2 * static_cast<float>(lines.size() - 1);
  const std::size_t width = static_cast<std::size_t>(chars_per_line < 1 ? 1 : chars_per_line);
  // "abc " at width 3 wraps to [0, 3), which ends short of the text's 4 bytes because the space
  // was dropped, so the pen goes to the next line.
  if (last.end < std::strlen(text) || last.end - last.begin >= width) return {0, x, last_y - text_advance(size) * 2};
  return {0, x + text_advance(size) * static_cast<float>(last.end - last.begin), last_y};
}

std::vector<GlyphPlacement> layout_text(const char* text, float x, float y, float size, int chars_per_line) {
  std::vector<GlyphPlacement> glyphs;
  if (chars_per_line < 0) {
    for (const char* c = text; *c; ++c, x += text_advance(size)) glyphs.push_back({ConvertCharToGlASCII(*c), x, y});
    return glyphs;
  }
  for (const LineSpan& line : wrap_lines(text, chars_per_line)) {
    float pen_x = x;
    for (std::size_t i = line.begin; i < line.end; ++i, pen_x += text_advance(size))
      glyphs.push_back({ConvertCharToGlASCII(text[i]), pen_x, y});
    y -= text_advance(size) * 2;
  }
  return glyphs;
}

float centred_start_x(const char* text, float x, float size) {
  return x - text_advance(size) * static_cast<float>(std::strlen(text)) * 0.5f;
}

TextBox text_box(const char* text, float x, float y, float size, bool centered) {
  if (centered) x = centred_start_x(text, x, size);
  const std::size_t length = std::strlen(text);
  // n characters have n - 1 advances between the first pen and the last. The test keeps an empty
  // text from wrapping the unsigned length below 0.
  const float last = text_advance(size) * static_cast<float>(length > 0 ? length - 1 : 0);
  // A cell is 2 * size wide, so its middle half runs from 0.5 to 1.5 sizes past the pen. Four
  // characters of size 10 at x 100 give left 105 and right 100 + 30.75 + 15 = 145.75.
  return {x + size * 0.5f, y, x + last + size * 1.5f, y + size * 2};
}

namespace {

constexpr float kBackdropMargin = 3, kBackdropFeather = 5;
constexpr float kBackdropColour[4] = {0.05f, 0.03f, 0.07f, 0.7f};

// A solid rectangle whose edges fade to nothing over `feather` units: the core and eight
// quads around it, with the outer corners transparent.
void draw_soft_rect(float left, float bottom, float right, float top, float feather) {
  const float xs[4] = {left - feather, left, right, right + feather};
  const float ys[4] = {bottom - feather, bottom, top, top + feather};
  const float r = kBackdropColour[0], g = kBackdropColour[1], b = kBackdropColour[2], a = kBackdropColour[3];
  GLfloat xyz[9 * 4 * 3], rgba[9 * 4 * 4];
  int n = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
      for (const auto& c : corners) {
        // Corners index a 4 x 4 grid of lines; index 1 or 2 on both axes lies on the core's
        // outline, so the centre quad is solid and the others fade outwards.
        const bool inside = c[0] >= 1 && c[0] <= 2 && c[1] >= 1 && c[1] <= 2;
        const GLfloat colour[4] = {r, g, b, inside ? a : 0};
        const GLfloat vertex[3] = {xs[c[0]], ys[c[1]], 0};
        std::copy(colour, colour + 4, rgba + n * 4);
        std::copy(vertex, vertex + 3, xyz + n * 3);
        ++n;
      }
    }
  DrawColouredVertexArrays(GL_QUADS, xyz, rgba, n);
}

}  // namespace

// Call it before printing the text, since it blends over what is already drawn.
void DrawTextBackdrop(const char* text, float x, float y, float size, bool centered) {
  if (!text || !*text) return;
  const TextBox box = text_box(text, x, y, size, centered);
  // clang-format off
  PushScreenSpace();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_soft_rect(box.left - kBackdropMargin, box.bottom - kBackdropMargin, box.right + kBackdropMargin,
                   box.top + kBackdropMargin, kBackdropFeather);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
  PopScreenSpace();
  // clang-format on
}

int ConvertCharToGlASCII(char c) {
  // Through unsigned char first, so the result does not depend on whether plain char is signed.
  // Byte 233 gives cell 201; byte 130 reads as -126 below and gives -158, drawn as the blank.
  const int byte = static_cast<unsigned char>(c);
  if (byte >= 160) return byte - 32;
  return static_cast<int>(static_cast<signed char>(c)) - 32;
}

void glPrintText(float x, float y, float size, bool centered, const char* format, ...) {
  if (!format) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Centred after formatting, since the start depends on the expanded text, of which at most 255
  // characters are kept.
  if (centered) x = centred_start_x(text, x, size);
  draw_text(layout_text(text, x, y, size, -1), size);
}

void glPrintTextBox(float x, float y, float size, int chars_per_line, const char* format, ...) {
  if (!format) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A negative width is raised to 0, since layout_text would take it as no wrapping; text past 511
  // characters is cut.
  draw_text(layout_text(text, x, y, size, chars_per_line < 0 ? 0 : chars_per_line), size);
}

void glPrintMark(float x, float y, float size, int cell) { draw_text({{cell, x, y}}, size); }

void RenderOnViewport() {
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
  glTranslatef(256, 256, 0);
  glNormal3f(0, 0, 1);
  const GLfloat vertices[12] = {-256, -256, 0, 256, -256, 0, 256, 256, 0, -256, 256, 0};
  const GLfloat coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  DrawVertexArrays(GL_QUADS, vertices, coords, 4);
  PopScreenSpace();
}

// The texture stretches over the raised height too: w 100, h 40 and top 10 span y from -20 to 30.
void DrawRect(float w, float h, float top) {
  const GLfloat vertices[12] = {-w / 2, -h / 2, 0, w / 2, -h / 2, 0, w / 2, h / 2 + top, 0, -w / 2, h / 2 + top, 0};
  const GLfloat coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  DrawVertexArrays(GL_QUADS, vertices, coords, 4);
}

vector3f GetOGLPos(int x, int y) {
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double win_x = x;
  // Window pixels count down from the top, GL's up from the bottom: y 100 in a viewport 600 high
  // becomes 500.
  const double win_y = static_cast<double>(viewport[3]) - y;
  // Window depth of the plane z = 0 under the current matrices: project the model-space
  // origin and keep its depth. No depth buffer exists, so nothing is read back.
  GLdouble ox = 0, oy = 0, depth = 0.5;
  gluProject(0, 0, 0, modelview, projection, viewport, &ox, &oy, &depth);
  GLdouble px = 0, py = 0, pz = 0;
  gluUnProject(win_x, win_y, depth, modelview, projection, viewport, &px, &py, &pz);
  return {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
}

namespace {
bool instance_seed = false;
}

float rand_intvf(float min, float max, float precision) {
  if (!instance_seed) {
    std::srand(static_cast<unsigned>(calendar_time_now()));
    instance_seed = true;
  }
  // Needs max at or above min and a positive precision. From 1 to 2 at precision 10, n is 10 and r
  // runs from 0 to 10, so both ends can come up.
  const int n = static_cast<int>((max - min) * precision);
  const int r = std::rand() % (n + 1);
  return min + static_cast<float>(r) / precision;
}

void set_rand_intvf_seeded(bool seeded) { instance_seed = seeded; }
