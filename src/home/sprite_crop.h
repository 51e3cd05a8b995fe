// Cheaper drawing of the home scene's sprites, pixel for pixel the same as DrawRect: each
// layer is drawn only over the part of its texture that can show (non-zero alpha, plus a
// margin for linear filtering and wrap-around), and fully opaque layers without blending.
// The scene runs all day on a software renderer, where every blended fragment costs.
#pragma once

#include <GL/gl.h>

#include <cstdint>

// The part of a texture worth drawing, in texture coordinates.
struct SpriteCrop {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  bool empty = false;   // every texel is transparent: drawing it changes nothing
  bool opaque = false;  // every texel is opaque: blending changes nothing
};

// The crop for straight-alpha RGBA texels, bottom row first. Under linear filtering with
// repeat wrapping, a sample mixes a texel with its neighbour, across the edge too: the crop
// keeps one texel around the visible ones and reaches the far edge when they touch an edge.
SpriteCrop crop_for_texels(const std::uint8_t* rgba, int width, int height);

// The crop of a texture name, read back from the graphics library on first use and kept.
const SpriteCrop& crop_of_texture(GLuint texture);
// Textures are filled once at start-up; whoever refills or reuses a name forgets the crops.
void forget_sprite_crops();

// Off, the scene draws whole quads exactly as DrawRect (kept for comparison and benches).
void set_sprite_cropping(bool on);
bool sprite_cropping();

// Binds `texture` and draws what DrawRect(w, h, top) would draw with it.
void DrawRectCropped(GLuint texture, float w, float h, float top);
// Binds `texture` and draws it on the screen-aligned quad left..right by bottom..top, texture
// coordinates 0..1 across it, as the cropped part only.
void draw_quad_cropped(GLuint texture, float left, float right, float bottom, float top);
