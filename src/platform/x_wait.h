// Waiting on the X connection of the current GL context, for the frame pacing.
#pragma once

// Blocks until the X connection (or the window watch's) has something to read, the frame loop
// is woken (wake_frame_loop) or wait_ms have passed; returns at once when events are already
// queued or no context is current.
void wait_for_x_input(unsigned wait_ms);
