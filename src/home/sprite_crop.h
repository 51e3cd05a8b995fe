// Cheaper drawing of the home scene's sprites, pixel for pixel the same as DrawRect: each
// layer is drawn only over the parts of its texture that can show (cells of a grid holding
// non-zero alpha, with a margin for linear filtering and wrap-around), and fully opaque
// layers without blending. The scene runs all day on a software renderer, where every
// textured fragment costs.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// A rectangle of a texture, in texture coordinates.
struct TexRect {
  float u0, v0, u1, v1;
};

// The parts of a texture worth drawing: disjoint rectangles covering every point whose
// filtered sample can have non-zero alpha. No parts: drawing it changes nothing.
struct SpriteCrop {
  std::vector<TexRect> parts{{0, 0, 1, 1}};
  bool opaque = false;  // every texel is opaque: blending changes nothing
};

// The grid the crop is found on: up to this many cells along each axis.
inline constexpr int kCropCells = 16;

// The crop for straight-alpha RGBA texels, bottom row first. Under linear filtering with
// repeat wrapping, a sample mixes a texel with its neighbours, across the edges too: a cell
// is kept when a visible texel lies in it or one texel around it, wrapping at the edges.
SpriteCrop crop_for_texels(const std::uint8_t* rgba, int width, int height);

// The crop of a texture name, read back from the graphics library on first use and kept.
const SpriteCrop& crop_of_texture(GLuint texture);
// Textures are filled once at start-up; whoever refills or reuses a name forgets the crops.
void forget_sprite_crops();

// Off, the scene draws each texture as one quad over the part of its picture it holds (the
// whole quad of DrawRect for most), uncropped (kept for comparison and benches).
void set_sprite_cropping(bool on);

// Binds `texture` and draws what DrawRect(w, h, top) would draw with it.
void DrawRectCropped(GLuint texture, float w, float h, float top);
// Binds `texture` and draws it on the screen-aligned quad left..right by bottom..top, its
// picture's texture coordinates 0..1 across it, as its cropped parts only.
void draw_quad_cropped(GLuint texture, float left, float right, float bottom, float top);
