// Sprite crops: found from the texels once per texture, then drawn as sub-quads.
#include "home/sprite_crop.h"

#include <algorithm>
#include <unordered_map>

#include "engine/engine.h"
#include "gfx/retained_frame.h"

namespace {

std::unordered_map<GLuint, SpriteCrop> known_crops;
bool cropping_on = true;

// Cell boundaries along one axis, in texels: cells + 1 ascending values from 0 to size.
std::vector<int> cell_edges(int size) {
  const int cells = std::min(kCropCells, size);
  std::vector<int> edges(cells + 1);
  for (int i = 0; i <= cells; ++i) edges[i] = i * size / cells;
  return edges;
}

// Whether any texel from first - 1 to last + 1 along x (wrapping) in texel rows
// first_row - 1 to last_row + 1 (wrapping) is visible.
bool any_visible_around(const std::vector<std::uint8_t>& visible, int width, int height, int first_x, int last_x,
                        int first_y, int last_y) {
  for (int y = first_y - 1; y <= last_y + 1; ++y) {
    const int row = (y + height) % height;
    for (int x = first_x - 1; x <= last_x + 1; ++x) {
      if (visible[static_cast<std::size_t>(row) * width + (x + width) % width]) return true;
    }
  }
  return false;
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

// All parts as one list of quads.
void draw_parts(const std::vector<TexRect>& parts, float left, float right, float bottom, float top) {
  std::vector<GLfloat> xyz, st;
  xyz.reserve(parts.size() * 12);
  st.reserve(parts.size() * 8);
  for (const TexRect& c : parts) {
    const float x0 = left + (right - left) * c.u0, x1 = left + (right - left) * c.u1;
    const float y0 = bottom + (top - bottom) * c.v0, y1 = bottom + (top - bottom) * c.v1;
    xyz.insert(xyz.end(), {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0});
    st.insert(st.end(), {c.u0, c.v0, c.u1, c.v0, c.u1, c.v1, c.u0, c.v1});
  }
  DrawVertexArrays(GL_QUADS, xyz.data(), st.data(), static_cast<int>(parts.size() * 4));
}

}  // namespace

SpriteCrop crop_for_texels(const std::uint8_t* rgba, int width, int height) {
  SpriteCrop crop;
  crop.parts.clear();
  if (width <= 0 || height <= 0) return crop;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> visible(count);
  bool all_opaque = true;
  for (std::size_t i = 0; i < count; ++i) {
    visible[i] = rgba[i * 4 + 3] != 0;
    all_opaque = all_opaque && rgba[i * 4 + 3] == 255;
  }
  if (all_opaque) {
    crop.parts.push_back({0, 0, 1, 1});
    crop.opaque = true;
    return crop;
  }
  const std::vector<int> xs = cell_edges(width), ys = cell_edges(height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // One rectangle per run of kept cells in each row of cells.
  for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
    std::size_t run_start = 0;
    bool in_run = false;
    for (std::size_t i = 0; i + 1 <= xs.size(); ++i) {
      const bool kept =
          i + 1 < xs.size() && any_visible_around(visible, width, height, xs[i], xs[i + 1] - 1, ys[j], ys[j + 1] - 1);
      if (kept && !in_run) run_start = i;
      if (!kept && in_run) {
        crop.parts.push_back({xs[run_start] / w, ys[j] / h, xs[i] / w, ys[j + 1] / h});
      }
      in_run = kept;
    }
  }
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
    draw_parts({{0, 0, 1, 1}}, left, right, bottom, top);
    return;
  }
  const SpriteCrop& crop = crop_of_texture(texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  if (crop.parts.empty()) return;
  const bool unblend = crop.opaque && glIsEnabled(GL_BLEND);
  if (unblend) glDisable(GL_BLEND);
  draw_parts(crop.parts, left, right, bottom, top);
  if (unblend) glEnable(GL_BLEND);
}

void DrawRectCropped(GLuint texture, float w, float h, float top) {
  if (!cropping_on) {
    glBindTexture(GL_TEXTURE_2D, texture);
    DrawRect(w, h, top);
    return;
  }
  draw_quad_cropped(texture, -w / 2, w / 2, -h / 2, h / 2 + top);
}
