// Button outlines for PENNUZZO_DEBUG_OVERLAY and the frame-end checks of debug builds.
#include "engine/debug_overlay.h"

#include <GL/gl.h>

#include <cassert>
#include <cstdio>
#include <vector>

#include "engine/engine.h"
#include "platform/program_settings.h"

namespace {

// Buttons add their rectangles to one shared list as they are built, and draw_debug_overlay
// outlines them and empties it for the next frame. Apart from that, matrix_stack_depths takes a
// reading at the start of a frame that check_frame_end compares with the depths at its end.
struct NotedRect {
  float x, y, w, h;
};

std::vector<NotedRect> noted;

bool& overlay_on() {
  // The setting is read once, at the first call, so the settings must be loaded by then; later
  // changes go through the returned reference.
  static bool on = program_settings().debug_overlay;
  return on;
}

}  // namespace

bool debug_overlay_enabled() { return overlay_on(); }

void set_debug_overlay_enabled(bool on) {
  overlay_on() = on;
  // Rectangles already noted this frame are dropped, or they would still be drawn after switching
  // off.
  if (!on) noted.clear();
}

void note_button_rect(float x, float y, float half_width, float half_height) {
  if (debug_overlay_enabled()) noted.push_back({x, y, half_width, half_height});
}

void draw_debug_overlay() {
  if (noted.empty()) return;
  PushScreenSpace();
  glDisable(GL_TEXTURE_2D);
  glColor4f(1, 0, 1, 1);
  for (const NotedRect& r : noted) {
    glBegin(GL_LINE_LOOP);
    glVertex3f(r.x - r.w, r.y - r.h, 0);
    glVertex3f(r.x + r.w, r.y - r.h, 0);
    glVertex3f(r.x + r.w, r.y + r.h, 0);
    glVertex3f(r.x - r.w, r.y + r.h, 0);
    glEnd();
  }
  // White and texturing are set again for the drawing that follows.
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  PopScreenSpace();
  noted.clear();
}

MatrixStackDepths matrix_stack_depths() {
  MatrixStackDepths depths;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths.modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths.projection);
  return depths;
}

#ifdef NDEBUG
// With NDEBUG the check does nothing, so callers need no condition of their own.
void check_frame_end(const MatrixStackDepths&, const char*) {}
#else
void check_frame_end(const MatrixStackDepths& at_start, const char* screen) {
  const MatrixStackDepths now = matrix_stack_depths();
  const bool balanced = now.modelview == at_start.modelview && now.projection == at_start.projection;
  if (!balanced)
    std::fprintf(stderr, "pennuzzo: the %s frame left the matrix stacks at %d/%d (model-view/projection), not %d/%d\n",
                 screen, now.modelview, now.projection, at_start.modelview, at_start.projection);
  // The depths are printed first because a failing assert aborts the program.
  assert(balanced && "matrix stacks balanced at the frame end");
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) std::fprintf(stderr, "pennuzzo: the %s frame left GL error 0x%04x\n", screen, error);
  assert(error == GL_NO_ERROR && "no GL error pending at the frame end");
}
#endif
