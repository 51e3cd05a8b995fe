// Sprite crops: found from the texels once per texture, then drawn as sub-quads.
#include "home/sprite_crop.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/texture.h"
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

// For each texel index along an axis of `size` texels, the cells (bits, one per cell between
// the edges) that hold it or a neighbour one texel either way, wrapping at the ends.
std::vector<std::uint32_t> cells_within_one_texel(const std::vector<int>& edges, int size) {
  std::vector<int> cell_of(size);
  for (std::size_t cell = 0; cell + 1 < edges.size(); ++cell)
    for (int t = edges[cell]; t < edges[cell + 1]; ++t) cell_of[t] = static_cast<int>(cell);
  std::vector<std::uint32_t> reach(size);
  for (int t = 0; t < size; ++t)
    for (int d = -1; d <= 1; ++d) reach[t] |= 1u << cell_of[((t + d) % size + size) % size];
  return reach;
}

// The alpha byte of an RGBA texel read as one 32-bit word, whatever the byte order.
std::uint32_t alpha_mask() {
  const std::uint8_t bytes[4] = {0, 0, 0, 0xFF};
  std::uint32_t mask = 0;
  std::memcpy(&mask, bytes, 4);
  return mask;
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

// A cell is kept when a visible texel lies in it or one texel around it, wrapping: each
// visible texel marks the cells its neighbourhood reaches, in one pass over the alpha. (Six
// 512 px sprites are cropped while the first frame is drawn; scanning every cell's
// neighbourhood texel by texel took some 10 ms of it.)
SpriteCrop crop_for_texels(const std::uint8_t* rgba, int width, int height) {
  static_assert(kCropCells <= 32, "a row of cells is kept as the bits of 32-bit words");
  SpriteCrop crop;
  crop.parts.clear();
  if (width <= 0 || height <= 0) return crop;
  const std::vector<int> xs = cell_edges(width), ys = cell_edges(height);
  const std::vector<std::uint32_t> reach_x = cells_within_one_texel(xs, width);
  const std::vector<std::uint32_t> reach_y = cells_within_one_texel(ys, height);
  const std::uint32_t alpha = alpha_mask();
  std::vector<std::uint32_t> kept_in_row(ys.size() - 1, 0);  // per row of cells, the columns kept
  std::uint32_t all_texels = alpha;  // the alphas of every texel ANDed: still the mask when all are opaque
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::memcpy(row.data(), rgba + static_cast<std::size_t>(y) * width * 4, row.size() * 4);
    // Within a cell only whether some texel shows matters; its first and last texels also
    // reach the cells beside it.
    std::uint32_t columns = 0;
    for (std::size_t cell = 0; cell + 1 < xs.size(); ++cell) {
      std::uint32_t any = 0, every = alpha;
      for (int x = xs[cell]; x < xs[cell + 1]; ++x) {
        any |= row[x];
        every &= row[x];
      }
      all_texels &= every;
      if (!(any & alpha)) continue;
      const int first = xs[cell], last = xs[cell + 1] - 1;
      columns |= 1u << cell;
      if (row[first] & alpha) columns |= reach_x[first];
      if (row[last] & alpha) columns |= reach_x[last];
    }
    if (!columns) continue;
    for (std::uint32_t rows = reach_y[y]; rows; rows &= rows - 1) kept_in_row[std::countr_zero(rows)] |= columns;
  }
  const bool all_opaque = all_texels == alpha;
  if (all_opaque) {
    crop.parts.push_back({0, 0, 1, 1});
    crop.opaque = true;
    return crop;
  }
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // One rectangle per run of kept cells in each row of cells.
  for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
    std::size_t run_start = 0;
    bool in_run = false;
    for (std::size_t i = 0; i + 1 <= xs.size(); ++i) {
      const bool kept = i + 1 < xs.size() && (kept_in_row[j] >> i & 1u);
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

void draw_quad_cropped(GLuint texture, float picture_left, float picture_right, float picture_bottom,
                       float picture_top) {
  // A texture holding only part of its picture is drawn over that part of the quad.
  const PicturePart part = picture_part_of(texture);
  const float width = picture_right - picture_left, height = picture_top - picture_bottom;
  const float left = picture_left + width * part.u0, right = picture_left + width * part.u1;
  const float bottom = picture_bottom + height * part.v0, top = picture_bottom + height * part.v1;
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
  draw_quad_cropped(texture, -w / 2, w / 2, -h / 2, h / 2 + top);
}
