// The retained frame: while a frame records, every draw call of the drawing helpers is kept
// (vertices, texture coordinates, both matrices, colour, texture and blending) instead of
// being drawn. At the frame end the list is compared with the last presented one; only the
// few rectangles in which they differ are cleared, drawn again from the list (scissored) and
// presented; a frame that differs nowhere is neither drawn nor presented. Outside a recording
// (the GL tests' frames, for instance) the helpers draw at once.
//
// Replaying loads the recorded matrices and draws the recorded vertices, so GL transforms
// them exactly as it would have at once: the picture is the same bit for bit. The list knows
// textures by name only: a texture whose texels change under the same name needs a whole
// frame, which also composes the static layers afresh.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

// Window pixels, origin at the bottom left as GL counts them; x1 and y1 are one past the end.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool operator==(const PixelRect&) const = default;
  long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
  bool intersects(const PixelRect& other) const;
  PixelRect clipped_to(const PixelRect& bounds) const;
  void unite(const PixelRect& other);  // grows to the bounding rectangle of both
};

// A few rectangles, apart, that together hold every pixel a frame may change. Rectangles
// that overlap, or whose bounding rectangle costs little more to draw than both, are merged;
// beyond kMostRects the two that grow least when merged become one.
struct DamageRegion {
  static constexpr std::size_t kMostRects = 8;
  static constexpr long kMergeSlackPx = 1024;  // what drawing one more rectangle costs, about

  std::vector<PixelRect> rects;

  bool empty() const { return rects.empty(); }
  long area() const;  // the pixels drawn: the rectangles do not overlap
  PixelRect bounds() const;
  void add(const PixelRect& r);
};

// The GL state one draw call depends on.
struct DrawState {
  GLenum mode = GL_TRIANGLES;  // GL_TRIANGLES or GL_QUADS
  GLuint texture = 0;
  bool textured = false;
  bool blend = false;
  GLint blend_src = GL_ONE, blend_dst = GL_ZERO;
  GLfloat colour[4] = {1, 1, 1, 1};
  GLint shade_model = GL_SMOOTH;
  GLfloat modelview[16] = {};
  GLfloat projection[16] = {};
};

// One recorded draw call: its state, its vertices in the frame's pools, and the window
// pixels it can touch (its transformed vertices' bounding box, one pixel wider each way,
// within the frame's viewport).
struct RecordedDraw {
  DrawState state;
  std::size_t first = 0, count = 0;
  bool coloured = false;  // a colour per vertex (in the rgba pool from first) instead of state.colour
  PixelRect bounds;
};

struct FrameRecord {
  std::vector<RecordedDraw> draws;
  std::vector<GLfloat> xyz;   // 3 floats per vertex
  std::vector<GLfloat> st;    // 2 floats per vertex
  std::vector<GLfloat> rgba;  // 4 floats per vertex, for every vertex (unused by uncoloured draws)
  PixelRect viewport;
  std::size_t static_count = 0;  // the first draws are the static layers (mark_static_layers)
  std::size_t cached_end = 0;    // draws static_count..cached_end are a cached layer (mark_cached_layer)

  void clear();
  // Appends one draw call; its bounds come from the state's matrices and the viewport.
  // colours: one RGBA per vertex, or null for the state's colour.
  void add(const DrawState& state, const GLfloat* vertices, const GLfloat* coords, std::size_t count,
           const GLfloat* colours = nullptr);
  // The same state and bit-identical vertices.
  bool same_draw(std::size_t index, const FrameRecord& other, std::size_t other_index) const;
};

// The window pixels a draw call can touch under its matrices and the viewport.
PixelRect window_bounds(const DrawState& state, const GLfloat* xyz, std::size_t count, const PixelRect& viewport);

// The region outside which both frames leave every pixel the same: the draws that both
// begin and end with are matched in order; of the rest, draws at the same place in the middle
// that match cost nothing, and every other draw of either frame adds its bounds. A different
// viewport damages the whole new one.
DamageRegion damage_region_between(const FrameRecord& before, const FrameRecord& after);
// That region's bounding rectangle.
PixelRect damage_between(const FrameRecord& before, const FrameRecord& after);

// The one drawing helper under every textured quad and triangle list of the program: draws
// `count` vertices of 3 floats with texture coordinates of 2 floats as `mode` (GL_QUADS or
// GL_TRIANGLES) from vertex arrays, or records them while a frame records. Drawing leaves the
// vertex array enabled and the coordinate array disabled.
void DrawVertexArrays(GLenum mode, const GLfloat* xyz, const GLfloat* st, int count);
// The same for untextured shapes with one colour (4 floats) per vertex; afterwards the
// current colour is undefined, as GL leaves it after a colour array.
void DrawColouredVertexArrays(GLenum mode, const GLfloat* xyz, const GLfloat* rgba, int count);

// From now until finish_retained_frame, draw calls are recorded, not drawn.
void begin_retained_frame();
bool recording_frame();
// The draws recorded so far in this frame are its static layers, the same frame after frame
// (a screen's backdrop): they are composed once into a picture of the window's size, which
// replaces them wherever the frame is drawn again, until they or the window's size change.
// Does nothing outside a recording.
void mark_static_layers();
// The draws recorded since the static layers are one layer whose picture recurs (the owl's
// body in one pose and breath step): the first time it is drawn it is composed over the
// static layers into a picture of its bounds, kept among the last kMostCachedLayers used,
// and from then on drawn as that picture, opaque and texel for pixel, pixel for pixel what
// drawing it over the static layers leaves. A window of another size, or a whole frame
// (textures may have changed under their names), forgets them. Does nothing outside a
// recording or before mark_static_layers.
void mark_cached_layer();
// A pose's 13 breath steps and a few blinks. The owl's body takes some 110 KB a picture in a
// 300-pixel window: 1.8 MB at most.
inline constexpr std::size_t kMostCachedLayers = 16;
// Off, cached layers are drawn as recorded (kept for comparison and benches); on by default.
void set_layer_caching(bool on);
// The pictures kept, the bytes of texels they hold, and how many were composed since start-up.
std::size_t cached_layer_count();
std::size_t cached_layer_bytes();
unsigned long cached_layers_composed();
// The frame recorded so far shows nothing new (its screen decided before drawing): the rest
// of its draws go nowhere, and finishing it draws and presents nothing; the last presented
// frame stays the one later frames are compared with.
void drop_retained_frame();
bool dropping_frame();
// Frames finished (drawn or found unchanged) since start-up; a dropped frame does not count.
unsigned long retained_frames_finished();
// Ends the recording and brings the back buffer up to date: clears the damaged region to
// the current clear colour and draws the list again inside it. With whole set, or on the
// first frame, the whole viewport counts as damaged; when the back buffer has not kept the
// last frame's pixels (back_buffer_kept false) any damage grows to the whole viewport.
// Returns the region drawn, empty when nothing changed. The list becomes the last
// presented frame.
DamageRegion finish_retained_frame(bool whole, bool back_buffer_kept);
