// Sprite crops: found from the texels once per texture, then used to draw sub-quads.
#include "home/sprite_crop.h"

#include <unordered_map>
#include <vector>

#include "engine/engine.h"

namespace {

std::unordered_map<GLuint, SpriteCrop> known_crops;
bool cropping_on = true;

// Texel range [first, last] with visible texels along one axis, as texture coordinates
// of the texel edges to draw between.
void crop_axis(int first, int last, int size, float& from, float& to) {
  int begin = first - 1;  // one texel of margin: its samples mix with the visible one
  int end = last + 2;
  // With repeat wrapping, samples at one edge mix with the texels of the other edge.
  if (first == 0) end = size;
  if (last == size - 1) begin = 0;
  if (begin < 0) begin = 0;
  if (end > size) end = size;
  from = static_cast<float>(begin) / static_cast<float>(size);
  to = static_cast<float>(end) / static_cast<float>(size);
}

SpriteCrop read_crop_from_texture(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (width <= 0 || height <= 0) return SpriteCrop{};  // unknown: draw it whole
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return crop_for_texels(texels.data(), width, height);
}

// Texture coordinates and corners of the cropped part of a quad.
void draw_sub_quad(const SpriteCrop& c, float left, float right, float bottom, float top) {
  const float x0 = left + (right - left) * c.u0, x1 = left + (right - left) * c.u1;
  const float y0 = bottom + (top - bottom) * c.v0, y1 = bottom + (top - bottom) * c.v1;
  glBegin(GL_QUADS);
  glTexCoord2f(c.u0, c.v0); glVertex3f(x0, y0, 0);
  glTexCoord2f(c.u1, c.v0); glVertex3f(x1, y0, 0);
  glTexCoord2f(c.u1, c.v1); glVertex3f(x1, y1, 0);
  glTexCoord2f(c.u0, c.v1); glVertex3f(x0, y1, 0);
  glEnd();
}

}  // namespace

SpriteCrop crop_for_texels(const std::uint8_t* rgba, int width, int height) {
  int min_x = width, max_x = -1, min_y = height, max_y = -1;
  bool all_opaque = true;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t alpha = rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
      if (alpha != 255) all_opaque = false;
      if (alpha == 0) continue;
      if (x < min_x) min_x = x;
      if (x > max_x) max_x = x;
      if (y < min_y) min_y = y;
      if (y > max_y) max_y = y;
    }
  }
  SpriteCrop crop;
  if (max_x < 0) {
    crop.empty = true;
    return crop;
  }
  crop.opaque = all_opaque;
  crop_axis(min_x, max_x, width, crop.u0, crop.u1);
  crop_axis(min_y, max_y, height, crop.v0, crop.v1);
  return crop;
}

const SpriteCrop& crop_of_texture(GLuint texture) {
  auto found = known_crops.find(texture);
  if (found == known_crops.end()) found = known_crops.emplace(texture, read_crop_from_texture(texture)).first;
  return found->second;
}

void forget_sprite_crops() { known_crops.clear(); }

void set_sprite_cropping(bool on) { cropping_on = on; }

bool sprite_cropping() { return cropping_on; }

void draw_quad_cropped(GLuint texture, float left, float right, float bottom, float top) {
  if (!cropping_on) {
    glBindTexture(GL_TEXTURE_2D, texture);
    draw_sub_quad(SpriteCrop{}, left, right, bottom, top);
    return;
  }
  const SpriteCrop& crop = crop_of_texture(texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (crop.empty) return;
  const bool blending = glIsEnabled(GL_BLEND);
  if (crop.opaque && blending) glDisable(GL_BLEND);
  draw_sub_quad(crop, left, right, bottom, top);
  if (crop.opaque && blending) glEnable(GL_BLEND);
}

void DrawRectCropped(GLuint texture, float w, float h, float top) {
  if (!cropping_on) {
    glBindTexture(GL_TEXTURE_2D, texture);
    DrawRect(w, h, top);
    return;
  }
  draw_quad_cropped(texture, -w / 2, w / 2, -h / 2, h / 2 + top);
}
