// Engine functions shared by every screen: frame timing, bitmap-font text, screen-space
// drawing helpers and random intervals. All drawing is in the 512 x 512 unit screen space.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

#include "engine/vector3f.h"

// Seconds since the previous call, from the monotonic clock; never negative.
void GetGlobalTime(float& elapsed);

// Texture name of the glyph atlas; the text printers bind it.
extern GLuint font;

// Cell of the glyph atlas for a character byte: c - 32 for ASCII and for Latin-1 160-255
// (cells 128-223); negative, so the blank cell 0, for controls below 32 and 128-159.
int ConvertCharToGlASCII(char c);
// Atlas cells no byte reaches: the marks of a right and a wrong answer.
inline constexpr int kCheckMarkCell = 224;
inline constexpr int kCrossMarkCell = 225;
// Pen advance per character, in screen units; measuring and drawing share it.
inline float text_advance(float size) { return size * 1.025f; }
// Where one character of a printed text goes: its atlas cell and its pen position, the
// lower-left corner of its 2 * size square, in screen units.
struct GlyphPlacement {
  int cell;
  float x, y;
};
// The printers' layout: fixed pitch; below 0 chars_per_line gives one line without breaks.
// Otherwise lines hold at most chars_per_line characters (at least 1) and break at the last
// space that fits, which is not drawn; a word longer than a line breaks inside it.
std::vector<GlyphPlacement> layout_text(const char* text, float x, float y, float size, int chars_per_line);
// Where layout_text breaks a text into lines: the [begin, end) byte ranges of each line.
struct LineSpan {
  std::size_t begin, end;
};
std::vector<LineSpan> wrap_lines(const char* text, int chars_per_line);
// The pen position of a character typed after a wrapped text: after its last glyph, or at
// the start of the next line when the last line is full or ended at a space.
GlyphPlacement pen_after_text(const char* text, float x, float y, float size, int chars_per_line);
// The first pen x of a line centred on x (every character counts, blanks too).
float centred_start_x(const char* text, float x, float size);
// One line at (x, y), the lower-left corner of the first cell; size is half the cell edge.
void glPrintText(float x, float y, float size, bool centered, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A block of lines of at most chars_per_line characters, wrapped at spaces, 2 * advance apart.
void glPrintTextBox(float x, float y, float size, int chars_per_line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// One atlas cell (e.g. kCheckMarkCell) drawn like a character at pen position (x, y).
void glPrintMark(float x, float y, float size, int cell);

// The box a printed line's ink covers: each glyph's middle half, the cell's full height.
struct TextBox {
  float left, bottom, right, top;
};
TextBox text_box(const char* text, float x, float y, float size, bool centered);
// A soft dark backdrop that makes a line of text legible over any picture: solid over the
// text's box and a margin, fading out around it. Blending and texturing are left as the
// printers leave them (blending off, 2D texturing on); the colour is set back to white.
void DrawTextBackdrop(const char* text, float x, float y, float size, bool centered);

// The 512-unit screen space: pushes an orthographic 0..512 projection and a fresh model-view
// (pushed twice, so a screen may load its own), leaving the model-view stack current.
// PopScreenSpace undoes it; the caller's matrices are as they were.
void PushScreenSpace();
void PopScreenSpace();

// Draws a square as a list of two triangles from 6 vertices of 3 floats and 6 texture
// coordinates of 2 floats; the vertex array is left enabled, the coordinate array disabled.
void DrawTexturedSquare(const GLfloat vertices[18], const GLfloat coords[12]);

// Draws the bound texture over the whole screen; the caller's matrices are left unchanged.
void RenderOnViewport();
// Draws the bound texture on a w x h quad around the current origin, its top edge raised by top.
void DrawRect(float w, float h, float top);
// The scene point under a window pixel (origin top left) in the current model-view frame.
// The window has no depth buffer: the depth used is that of the plane z = 0.
vector3f GetOGLPos(int x, int y);

template <typename T>
T proportional(T a, T b, T v) {
  return b * v / a;
}

// A value from min to max in steps of 1 / precision; the first call reseeds the generator.
float rand_intvf(float min, float max, float precision);
// Tests mark the generator as already reseeded (or not) so a pinned srand() sequence holds.
void set_rand_intvf_seeded(bool seeded);
