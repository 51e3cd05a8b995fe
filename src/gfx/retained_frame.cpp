// The retained frame: recording draw calls, comparing two frames' lists, replaying a list
// inside the damaged rectangle.
#include "gfx/retained_frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

FrameRecord records[2];
int recording_index = 0;  // records[recording_index] is recorded; the other is the last presented
bool recording = false;
bool dropping = false;
bool have_presented = false;
unsigned long finished = 0;

FrameRecord& recorded() { return records[recording_index]; }
FrameRecord& presented() { return records[1 - recording_index]; }

PixelRect current_viewport() {
  GLint v[4] = {};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[0] + v[2], v[1] + v[3]};
}

DrawState current_draw_state(GLenum mode) {
  DrawState s;
  s.mode = mode;
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  s.textured = glIsEnabled(GL_TEXTURE_2D);
  s.texture = s.textured ? static_cast<GLuint>(texture) : 0;
  s.blend = glIsEnabled(GL_BLEND);
  // State that cannot change the pixels keeps its default, so it makes no draw differ.
  if (s.blend) {
    glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
  }
  glGetFloatv(GL_CURRENT_COLOR, s.colour);
  glGetIntegerv(GL_SHADE_MODEL, &s.shade_model);
  glGetFloatv(GL_MODELVIEW_MATRIX, s.modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, s.projection);
  return s;
}

// Bit for bit, as GL will take them: -0 differs from 0, a NaN equals itself.
bool same_bits(const GLfloat* a, const GLfloat* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
  }
  return true;
}

bool same_state(const DrawState& a, const DrawState& b) {
  return a.mode == b.mode && a.texture == b.texture && a.textured == b.textured && a.blend == b.blend &&
         a.blend_src == b.blend_src && a.blend_dst == b.blend_dst && a.shade_model == b.shade_model &&
         same_bits(a.colour, b.colour, 4) && same_bits(a.modelview, b.modelview, 16) &&
         same_bits(a.projection, b.projection, 16);
}

// Column-major 4x4 times a point (x, y, z, 1).
void transform(const GLfloat m[16], const double in[4], double out[4]) {
  for (int row = 0; row < 4; ++row) {
    out[row] = m[row] * in[0] + m[4 + row] * in[1] + m[8 + row] * in[2] + m[12 + row] * in[3];
  }
}

// Sets only what differs from the state of the previous replayed draw.
void apply_state(const DrawState& s, const DrawState* previous) {
  if (!previous || previous->textured != s.textured) {
    if (s.textured) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
  }
  if (!previous || previous->texture != s.texture) glBindTexture(GL_TEXTURE_2D, s.texture);
  if (!previous || previous->blend != s.blend) {
    if (s.blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
  }
  if (!previous || previous->blend_src != s.blend_src || previous->blend_dst != s.blend_dst) {
    glBlendFunc(static_cast<GLenum>(s.blend_src), static_cast<GLenum>(s.blend_dst));
  }
  glColor4fv(s.colour);
  if (!previous || previous->shade_model != s.shade_model) glShadeModel(static_cast<GLenum>(s.shade_model));
  if (!previous || !same_bits(previous->projection, s.projection, 16)) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(s.projection);
    glMatrixMode(GL_MODELVIEW);
  }
  if (!previous || !same_bits(previous->modelview, s.modelview, 16)) {
    glLoadMatrixf(s.modelview);
  }
}

// The static layers composed once: a texture of the viewport's size holding what the frame's
// first draws leave on a cleared window, and the draws it was made from.
struct ComposedLayers {
  GLuint texture = 0;
  PixelRect size;
  FrameRecord made_from;
  bool valid = false;
};
ComposedLayers composed;

bool same_static_layers(const FrameRecord& frame, const ComposedLayers& layers) {
  if (!layers.valid || frame.static_count != layers.made_from.draws.size()) return false;
  if (!(frame.viewport == layers.size)) return false;
  for (std::size_t i = 0; i < frame.static_count; ++i) {
    if (!frame.same_draw(i, layers.made_from, i)) return false;
  }
  return true;
}

// Keeps everything a replay changes, so the program's own state is as it was afterwards.
class SavedGlState {
 public:
  SavedGlState() {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_SCISSOR_BIT |
                 GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    glGetIntegerv(GL_MATRIX_MODE, &matrix_mode_);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
  }
  ~SavedGlState() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(matrix_mode_));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));  // the binding is no attribute
    glPopClientAttrib();
    glPopAttrib();
  }
  SavedGlState(const SavedGlState&) = delete;
  SavedGlState& operator=(const SavedGlState&) = delete;

 private:
  GLint texture_ = 0, matrix_mode_ = GL_MODELVIEW;
};

void scissor_to(const PixelRect& area) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
}

// Draws the recorded calls first..end that can touch `area`.
void replay_draws(const FrameRecord& frame, std::size_t first, std::size_t end, const PixelRect& area) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  const DrawState* previous = nullptr;
  for (std::size_t i = first; i < end; ++i) {
    const RecordedDraw& draw = frame.draws[i];
    if (!draw.bounds.intersects(area)) continue;
    apply_state(draw.state, previous);
    previous = &draw.state;
    glVertexPointer(3, GL_FLOAT, 0, frame.xyz.data() + draw.first * 3);
    glTexCoordPointer(2, GL_FLOAT, 0, frame.st.data() + draw.first * 2);
    if (draw.coloured) {
      glEnableClientState(GL_COLOR_ARRAY);
      glColorPointer(4, GL_FLOAT, 0, frame.rgba.data() + draw.first * 4);
    }
    glDrawArrays(draw.state.mode, 0, static_cast<GLsizei>(draw.count));
    if (draw.coloured) {
      glDisableClientState(GL_COLOR_ARRAY);
      previous = nullptr;  // the current colour is undefined after a colour array
    }
  }
}

bool fits_in_a_texture(const PixelRect& v) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  return v.x1 - v.x0 <= largest && v.y1 - v.y0 <= largest;
}

void forget_cached_layers();

// Room for the RGBA pixels of `rect` in `pixels`; false when there is no memory for them.
bool make_room_for_pixels(const PixelRect& rect, std::vector<unsigned char>& pixels) {
  try {
    pixels.resize(static_cast<std::size_t>(rect.area()) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void set_nearest_clamped() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The back buffer's pixels of `rect` kept in `texture` (made when 0), texel for pixel, sampled
// nearest. Read back and uploaded rather than copied inside GL: the software renderer's copy
// path builds shaders of its own, which cost megabytes for the life of the program.
void keep_back_buffer_pixels(const PixelRect& rect, std::vector<unsigned char>& pixels, GLuint& texture) {
  const int width = rect.x1 - rect.x0, height = rect.y1 - rect.y0;
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glReadPixels(rect.x0, rect.y0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  set_nearest_clamped();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
}

// Draws the frame's static layers over the whole viewport and keeps the result as a texture.
// The cached layers lay on the picture it replaces, so they go.
bool compose_static_layers(const FrameRecord& frame) {
  forget_cached_layers();
  SavedGlState saved;
  const PixelRect& v = frame.viewport;
  scissor_to(v);
  glClear(GL_COLOR_BUFFER_BIT);
  replay_draws(frame, 0, frame.static_count, v);
  std::vector<unsigned char> pixels;
  if (!make_room_for_pixels(v, pixels)) return false;  // no memory for the copy: the frame is drawn whole instead
  keep_back_buffer_pixels(v, pixels, composed.texture);
  composed.size = v;
  composed.made_from.clear();
  composed.made_from.viewport = v;
  for (std::size_t i = 0; i < frame.static_count; ++i) {
    const RecordedDraw& d = frame.draws[i];
    composed.made_from.add(d.state, frame.xyz.data() + d.first * 3, frame.st.data() + d.first * 2, d.count);
  }
  composed.valid = true;
  return true;
}

// `texture` texel for pixel over `rect` of `viewport`, without blending: opaque wherever it
// lies. Normalised device coordinates of the rectangle's pixel edges, so each pixel centre
// samples its texel's centre and white keeps it as it is; nearest sampling takes that texel as
// linear filtering would, for a quarter of the fetches.
void draw_texture_over(GLuint texture, const PixelRect& rect, const PixelRect& viewport) {
  glDisable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float width = static_cast<float>(viewport.x1 - viewport.x0);
  const float height = static_cast<float>(viewport.y1 - viewport.y0);
  const float x0 = 2.0f * static_cast<float>(rect.x0 - viewport.x0) / width - 1;
  const float x1 = 2.0f * static_cast<float>(rect.x1 - viewport.x0) / width - 1;
  const float y0 = 2.0f * static_cast<float>(rect.y0 - viewport.y0) / height - 1;
  const float y1 = 2.0f * static_cast<float>(rect.y1 - viewport.y0) / height - 1;
  const GLfloat corners[12] = {x0, y0, 0, x1, y0, 0, x1, y1, 0, x0, y1, 0};
  static const GLfloat coords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glTexCoordPointer(2, GL_FLOAT, 0, coords);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glDrawArrays(GL_QUADS, 0, 4);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// The composed layers over the whole viewport they were composed for.
void draw_composed_layers() { draw_texture_over(composed.texture, composed.size, composed.size); }

// A layer composed over the static layers: the pixels its draws leave within its bounds.
struct CachedLayer {
  GLuint texture = 0;
  PixelRect rect;         // window pixels, the texture's texels one for one
  FrameRecord made_from;  // the layer's draws, on the viewport they were drawn in
  unsigned long last_used = 0;
};
std::vector<CachedLayer> cached_layers;  // at most kMostCachedLayers
bool layer_caching_on = true;
unsigned long layer_uses = 0;  // the clock of last_used
unsigned long layers_composed_count = 0;

void forget_cached_layers() {
  for (CachedLayer& layer : cached_layers) glDeleteTextures(1, &layer.texture);
  cached_layers.clear();
}

bool has_cached_layer(const FrameRecord& frame) { return frame.cached_end > frame.static_count; }

PixelRect cached_layer_bounds(const FrameRecord& frame) {
  PixelRect r;
  for (std::size_t i = frame.static_count; i < frame.cached_end; ++i) r.unite(frame.draws[i].bounds);
  return r;
}

bool made_from_layer_of(const CachedLayer& layer, const FrameRecord& frame) {
  const std::size_t count = frame.cached_end - frame.static_count;
  if (layer.made_from.draws.size() != count || !(layer.made_from.viewport == frame.viewport)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!frame.same_draw(frame.static_count + i, layer.made_from, i)) return false;
  }
  return true;
}

CachedLayer* find_cached_layer(const FrameRecord& frame) {
  for (CachedLayer& layer : cached_layers) {
    if (made_from_layer_of(layer, frame)) return &layer;
  }
  return nullptr;
}

// A new entry, or the least recently used one once there are kMostCachedLayers.
CachedLayer& slot_for_new_layer() {
  if (cached_layers.size() < kMostCachedLayers) return cached_layers.emplace_back();
  return *std::min_element(cached_layers.begin(), cached_layers.end(),
                           [](const CachedLayer& a, const CachedLayer& b) { return a.last_used < b.last_used; });
}

// Draws the composed static layers and the frame's cached layer inside its bounds, as a
// replay would, and keeps those pixels. Leaves them drawn there: the caller draws it again.
CachedLayer* compose_cached_layer(const FrameRecord& frame, const PixelRect& rect) {
  std::vector<unsigned char> pixels;
  if (!make_room_for_pixels(rect, pixels)) return nullptr;  // no memory for the copy: the layer is drawn as recorded
  SavedGlState saved;
  scissor_to(rect);
  draw_composed_layers();
  replay_draws(frame, frame.static_count, frame.cached_end, rect);
  CachedLayer& layer = slot_for_new_layer();
  keep_back_buffer_pixels(rect, pixels, layer.texture);
  ++layers_composed_count;
  layer.rect = rect;
  layer.made_from.clear();
  layer.made_from.viewport = frame.viewport;
  for (std::size_t i = frame.static_count; i < frame.cached_end; ++i) {
    const RecordedDraw& d = frame.draws[i];
    layer.made_from.add(d.state, frame.xyz.data() + d.first * 3, frame.st.data() + d.first * 2, d.count,
                        d.coloured ? frame.rgba.data() + d.first * 4 : nullptr);
  }
  return &layer;
}

bool touches(const DamageRegion& region, const PixelRect& rect) {
  return std::any_of(region.rects.begin(), region.rects.end(),
                     [&](const PixelRect& area) { return area.intersects(rect); });
}

// The frame's cached layer, composed now when it is new and this frame draws where it lies;
// composing draws inside its bounds, which then count as damaged.
const CachedLayer* cached_layer_for(const FrameRecord& frame, DamageRegion& damage) {
  if (!layer_caching_on || !has_cached_layer(frame)) return nullptr;
  CachedLayer* layer = find_cached_layer(frame);
  if (!layer) {
    const PixelRect rect = cached_layer_bounds(frame);
    if (rect.empty() || !touches(damage, rect)) return nullptr;
    layer = compose_cached_layer(frame, rect);
    if (!layer) return nullptr;
    damage.add(rect);
  }
  layer->last_used = ++layer_uses;
  return layer;
}

// The parts of `area` outside `hole`: up to four rectangles, below, above, left and right.
std::vector<PixelRect> outside_of(const PixelRect& area, const PixelRect& hole) {
  const PixelRect h = hole.clipped_to(area);
  if (h.empty()) return {area};
  const PixelRect parts[4] = {{area.x0, area.y0, area.x1, h.y0},
                              {area.x0, h.y1, area.x1, area.y1},
                              {area.x0, h.y0, h.x0, h.y1},
                              {h.x1, h.y0, area.x1, h.y1}};
  std::vector<PixelRect> out;
  for (const PixelRect& p : parts) {
    if (!p.empty()) out.push_back(p);
  }
  return out;
}

// Stands in for the clear inside `area`: the composed static layers, and the cached layer
// over its bounds (the static layers are not drawn under it). Returns the first draw left.
std::size_t draw_composed_under(const FrameRecord& frame, const PixelRect& area, const CachedLayer* layer) {
  if (!layer) {
    scissor_to(area);
    draw_composed_layers();
    return frame.static_count;
  }
  for (const PixelRect& part : outside_of(area, layer->rect)) {
    scissor_to(part);
    draw_composed_layers();
  }
  scissor_to(area);
  if (layer->rect.intersects(area)) draw_texture_over(layer->texture, layer->rect, frame.viewport);
  return frame.cached_end;
}

// Clears each rectangle of `region` and draws every recorded call that can touch it, clipped
// to it; the static layers come from their composed picture when it is current, and the
// cached layer, when there is one, from its own. The GL state is put back.
void replay(const FrameRecord& frame, const DamageRegion& region, bool layers_composed, const CachedLayer* layer) {
  SavedGlState saved;
  for (const PixelRect& area : region.rects) {
    std::size_t first = 0;
    if (layers_composed) {
      // Drawn without blending over every pixel, the composed layers stand in for the clear.
      first = draw_composed_under(frame, area, layer);
      scissor_to(area);
    } else {
      scissor_to(area);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    replay_draws(frame, first, frame.draws.size(), area);
  }
}

DamageRegion whole_viewport(const PixelRect& viewport) {
  DamageRegion region;
  region.add(viewport);
  return region;
}

// The pixels drawing the bounding rectangle of a and b costs beyond drawing them apart.
long merge_growth(const PixelRect& a, const PixelRect& b) {
  PixelRect u = a;
  u.unite(b);
  return u.area() - a.area() - b.area();
}

bool worth_merging(const PixelRect& a, const PixelRect& b) {
  return a.intersects(b) || merge_growth(a, b) <= DamageRegion::kMergeSlackPx;
}

// Takes out the two rectangles that grow least when merged and returns their bounds.
PixelRect take_cheapest_pair(std::vector<PixelRect>& rects) {
  std::size_t best_i = 0, best_j = 1;
  long best = merge_growth(rects[0], rects[1]);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const long growth = merge_growth(rects[i], rects[j]);
      if (growth < best) {
        best = growth;
        best_i = i;
        best_j = j;
      }
    }
  }
  PixelRect merged = rects[best_i];
  merged.unite(rects[best_j]);
  rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_j));
  rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(best_i));
  return merged;
}

}  // namespace

bool PixelRect::intersects(const PixelRect& other) const {
  return !empty() && !other.empty() && x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
}

PixelRect PixelRect::clipped_to(const PixelRect& bounds) const {
  PixelRect r{std::max(x0, bounds.x0), std::max(y0, bounds.y0), std::min(x1, bounds.x1), std::min(y1, bounds.y1)};
  return r.empty() ? PixelRect{} : r;
}

void PixelRect::unite(const PixelRect& other) {
  if (other.empty()) return;
  if (empty()) {
    *this = other;
    return;
  }
  x0 = std::min(x0, other.x0);
  y0 = std::min(y0, other.y0);
  x1 = std::max(x1, other.x1);
  y1 = std::max(y1, other.y1);
}

long DamageRegion::area() const {
  long sum = 0;
  for (const PixelRect& r : rects) sum += r.area();
  return sum;
}

PixelRect DamageRegion::bounds() const {
  PixelRect b;
  for (const PixelRect& r : rects) b.unite(r);
  return b;
}

void DamageRegion::add(const PixelRect& r) {
  if (r.empty()) return;
  PixelRect grown = r;
  // A merge grows the rectangle, which may then be worth merging with one passed before.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      if (!worth_merging(grown, rects[i])) continue;
      grown.unite(rects[i]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
  rects.push_back(grown);
  if (rects.size() > kMostRects) add(take_cheapest_pair(rects));  // may now reach a third one
}

PixelRect window_bounds(const DrawState& state, const GLfloat* xyz, std::size_t count, const PixelRect& viewport) {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  const double width = viewport.x1 - viewport.x0, height = viewport.y1 - viewport.y0;
  for (std::size_t i = 0; i < count; ++i) {
    const double object[4] = {xyz[i * 3], xyz[i * 3 + 1], xyz[i * 3 + 2], 1};
    double eye[4], clip[4];
    transform(state.modelview, object, eye);
    transform(state.projection, eye, clip);
    // Behind the eye or degenerate: no bound can be trusted, so assume the whole viewport.
    if (!(clip[3] > 0) || !std::isfinite(clip[0]) || !std::isfinite(clip[1])) return viewport;
    const double x = viewport.x0 + (clip[0] / clip[3] + 1) * width / 2;
    const double y = viewport.y0 + (clip[1] / clip[3] + 1) * height / 2;
    if (!any) {
      min_x = max_x = x;
      min_y = max_y = y;
      any = true;
    }
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  if (!any) return {};
  // A pixel more each way covers the rasteriser's rounding of vertex positions.
  auto clamp = [](double v) { return static_cast<int>(std::clamp(v, -1e6, 1e6)); };
  const PixelRect r{clamp(std::floor(min_x)) - 1, clamp(std::floor(min_y)) - 1, clamp(std::ceil(max_x)) + 1,
                    clamp(std::ceil(max_y)) + 1};
  return r.clipped_to(viewport);
}

void FrameRecord::clear() {
  static_count = 0;
  cached_end = 0;
  rgba.clear();
  draws.clear();
  xyz.clear();
  st.clear();
  viewport = {};
}

void FrameRecord::add(const DrawState& state, const GLfloat* vertices, const GLfloat* coords, std::size_t count,
                      const GLfloat* colours) {
  RecordedDraw draw;
  draw.state = state;
  draw.first = xyz.size() / 3;
  draw.count = count;
  draw.bounds = window_bounds(state, vertices, count, viewport);
  xyz.insert(xyz.end(), vertices, vertices + count * 3);
  st.insert(st.end(), coords, coords + count * 2);
  draw.coloured = colours != nullptr;
  if (colours) rgba.insert(rgba.end(), colours, colours + count * 4);
  else rgba.resize(rgba.size() + count * 4);
  draws.push_back(draw);
}

bool FrameRecord::same_draw(std::size_t index, const FrameRecord& other, std::size_t other_index) const {
  const RecordedDraw& a = draws[index];
  const RecordedDraw& b = other.draws[other_index];
  if (a.count != b.count || a.coloured != b.coloured || !same_state(a.state, b.state)) return false;
  if (a.coloured && !same_bits(rgba.data() + a.first * 4, other.rgba.data() + b.first * 4, a.count * 4)) return false;
  return same_bits(xyz.data() + a.first * 3, other.xyz.data() + b.first * 3, a.count * 3) &&
         same_bits(st.data() + a.first * 2, other.st.data() + b.first * 2, a.count * 2);
}

DamageRegion damage_region_between(const FrameRecord& before, const FrameRecord& after) {
  const PixelRect& v = after.viewport;
  if (v.x0 != before.viewport.x0 || v.y0 != before.viewport.y0 || v.x1 != before.viewport.x1 ||
      v.y1 != before.viewport.y1) {
    return whole_viewport(after.viewport);
  }
  const std::size_t n_before = before.draws.size(), n_after = after.draws.size();
  std::size_t prefix = 0;
  while (prefix < n_before && prefix < n_after && before.same_draw(prefix, after, prefix)) ++prefix;
  std::size_t suffix = 0;
  while (suffix < n_before - prefix && suffix < n_after - prefix &&
         before.same_draw(n_before - 1 - suffix, after, n_after - 1 - suffix)) {
    ++suffix;
  }
  DamageRegion damage;
  const std::size_t end_before = n_before - suffix, end_after = n_after - suffix;
  for (std::size_t i = prefix; i < std::max(end_before, end_after); ++i) {
    const bool in_before = i < end_before, in_after = i < end_after;
    if (in_before && in_after && before.same_draw(i, after, i)) continue;
    if (in_before) damage.add(before.draws[i].bounds);
    if (in_after) damage.add(after.draws[i].bounds);
  }
  return damage;
}

PixelRect damage_between(const FrameRecord& before, const FrameRecord& after) {
  return damage_region_between(before, after).bounds();
}

void DrawVertexArrays(GLenum mode, const GLfloat* xyz, const GLfloat* st, int count) {
  if (count <= 0 || dropping) return;
  if (recording) {
    recorded().add(current_draw_state(mode), xyz, st, static_cast<std::size_t>(count));
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz);
  glTexCoordPointer(2, GL_FLOAT, 0, st);
  glDrawArrays(mode, 0, count);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void DrawColouredVertexArrays(GLenum mode, const GLfloat* xyz, const GLfloat* rgba, int count) {
  if (count <= 0 || dropping) return;
  if (recording) {
    const std::vector<GLfloat> no_coords(static_cast<std::size_t>(count) * 2, 0.0f);
    recorded().add(current_draw_state(mode), xyz, no_coords.data(), static_cast<std::size_t>(count), rgba);
    return;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, xyz);
  glColorPointer(4, GL_FLOAT, 0, rgba);
  glDrawArrays(mode, 0, count);
  glDisableClientState(GL_COLOR_ARRAY);
}

void begin_retained_frame() {
  recorded().clear();
  recorded().viewport = current_viewport();
  recording = true;
  dropping = false;  // a frame begun afresh inside a dropped one (its screen left) is drawn
}

bool recording_frame() { return recording; }

void drop_retained_frame() {
  if (!recording) return;
  recording = false;
  dropping = true;
}

bool dropping_frame() { return dropping; }

unsigned long retained_frames_finished() { return finished; }

void mark_static_layers() {
  if (recording) recorded().static_count = recorded().draws.size();
}

void mark_cached_layer() {
  if (recording && recorded().static_count > 0) recorded().cached_end = recorded().draws.size();
}

void set_layer_caching(bool on) { layer_caching_on = on; }

std::size_t cached_layer_count() { return cached_layers.size(); }

unsigned long cached_layers_composed() { return layers_composed_count; }

std::size_t cached_layer_bytes() {
  std::size_t bytes = 0;
  for (const CachedLayer& layer : cached_layers) bytes += static_cast<std::size_t>(layer.rect.area()) * 4;
  return bytes;
}

DamageRegion finish_retained_frame(bool whole, bool back_buffer_kept) {
  if (dropping) {
    dropping = false;
    return {};
  }
  recording = false;
  ++finished;
  const FrameRecord& frame = recorded();
  if (whole) composed.valid = false;  // textures may have changed under their names
  DamageRegion damage =
      whole || !have_presented ? whole_viewport(frame.viewport) : damage_region_between(presented(), frame);
  if (!damage.empty() && !back_buffer_kept) damage = whole_viewport(frame.viewport);
  bool layers_composed = frame.static_count > 0 && same_static_layers(frame, composed);
  if (frame.static_count > 0 && !layers_composed && !damage.empty() && fits_in_a_texture(frame.viewport)) {
    // It draws over the whole window, so all of it is drawn again.
    layers_composed = compose_static_layers(frame);
    damage = whole_viewport(frame.viewport);
  }
  const CachedLayer* layer = layers_composed && !damage.empty() ? cached_layer_for(frame, damage) : nullptr;
  if (!damage.empty()) replay(frame, damage, layers_composed, layer);
  recording_index = 1 - recording_index;
  have_presented = true;
  return damage;
}
