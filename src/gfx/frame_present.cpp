// Presenting retained frames: partial copies where possible, whole swaps otherwise.
#include "gfx/frame_present.h"

#include <GL/freeglut.h>

#include "gfx/retained_frame.h"
#include "platform/present.h"

namespace {
bool whole_requested = true;
// A whole frame presented by a swap: the driver finds the window's new size on a swap, and a
// partial copy from a back buffer of the old size fails.
bool swap_requested = true;
bool partial_allowed = true;
long damage_px = 0;
unsigned long presents = 0;
}  // namespace

void force_whole_frame() {
  whole_requested = true;
  swap_requested = true;
}

bool partial_present_in_use() { return partial_allowed && partial_present_available(); }

bool present_retained_frame() {
  if (dropping_frame()) {
    finish_retained_frame(false, false);
    damage_px = 0;
    return false;
  }
  if (!recording_frame()) return false;  // the frame was presented already, by a frame run inside it
  const bool partial = partial_present_in_use() && !swap_requested;
  const DamageRegion damage = finish_retained_frame(whole_requested, partial);
  // After the swap the back buffer is undefined: the next frame is drawn whole once more.
  whole_requested = swap_requested && partial_present_in_use();
  swap_requested = false;
  damage_px = damage.area();
  if (damage.empty()) return false;
  glFlush();
  glFinish();
  if (partial) {
    for (const PixelRect& r : damage.rects) present_back_buffer_rect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  } else {
    glutSwapBuffers();
  }
  ++presents;
  return true;
}

bool whole_frame_pending() { return whole_requested; }

long last_frame_damage_px() { return damage_px; }

unsigned long frames_presented() { return presents; }

void allow_partial_present(bool allowed) {
  if (allowed != partial_allowed) whole_requested = true;
  partial_allowed = allowed;
}
