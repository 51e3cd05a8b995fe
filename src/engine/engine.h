// Engine functions shared by every screen: frame timing, bitmap-font text, screen-space
// drawing helpers and random intervals. All drawing is in the 512 x 512 unit screen space.
#pragma once

#include <GL/gl.h>

#include <vector>

#include "engine/vector3f.h"

// Seconds since the previous call, from the monotonic clock; never negative.
void GetGlobalTime(float& elapsed);

// Texture name of the glyph atlas; the text printers bind it.
extern GLuint font;

// Cell of the glyph atlas for a character: c - 32 with c taken as a signed byte.
int ConvertCharToGlASCII(char c);
// Pen advance per character, in screen units; measuring and drawing share it.
inline float text_advance(float size) { return size * 1.025f; }
// Where one character of a printed text goes: its atlas cell and its pen position, the
// lower-left corner of its 2 * size square, in screen units.
struct GlyphPlacement {
  int cell;
  float x, y;
};
// The printers' layout: fixed pitch; with chars_per_line >= 0 the pen returns to x and moves
// down a line after the count reaches chars_per_line; below 0, one line without breaks.
std::vector<GlyphPlacement> layout_text(const char* text, float x, float y, float size, int chars_per_line);
// The first pen x of a line centred on x (every character counts, blanks too).
float centred_start_x(const char* text, float x, float size);
// One line at (x, y), the lower-left corner of the first cell; size is half the cell edge.
void glPrintText(float x, float y, float size, bool centered, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// A block broken after chars_per_line characters (the first line holds one more).
void glPrintTextBox(float x, float y, float size, int chars_per_line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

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
