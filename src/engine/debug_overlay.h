// Debug aids of the frame: PENNUZZO_DEBUG_OVERLAY=1 outlines every button's rectangle (each
// button built in the frame, drawn or only hit-tested), and in debug builds the frame end
// asserts that the matrix stacks are balanced and no GL error is pending.
#pragma once

// Whether the overlay is on: PENNUZZO_DEBUG_OVERLAY=1 at the first call, or as last set.
bool debug_overlay_enabled();
void set_debug_overlay_enabled(bool on);
// A button's rectangle for this frame's overlay: centre and half extents, screen units.
void note_button_rect(float x, float y, float half_width, float half_height);
// Outlines the rectangles noted since the last call, in the 512-unit screen space, and
// forgets them. Leaves the colour white and 2D texturing on, as the screens expect.
void draw_debug_overlay();

// The depths of the model-view and projection stacks.
struct MatrixStackDepths {
  int modelview = 0;
  int projection = 0;
};
MatrixStackDepths matrix_stack_depths();
// Debug builds: asserts, naming `screen`, that the stacks are back at `at_start` and no GL
// error is pending; each fault first gets one stderr line. Release builds: nothing.
void check_frame_end(const MatrixStackDepths& at_start, const char* screen);
