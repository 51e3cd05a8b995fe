// The end of a retained frame: what changed is drawn and presented, what did not is skipped.
// A partial copy presents just the damaged rectangle where the window system offers it;
// elsewhere a frame that changed anywhere is drawn and swapped whole.
#pragma once

// The next frame is drawn and presented whole: the window was exposed, resized, or shown. It
// is swapped (so the driver takes the window's new size), and the frame after it is drawn
// whole once more, into the back buffer the swap left undefined.
void force_whole_frame();
// Finishes the recording begun by begin_retained_frame and presents what changed. Returns
// false, having drawn and presented nothing, when the frame equals the last presented one
// (or when nothing is being recorded: a frame run inside it presented already).
bool present_retained_frame();
// A whole frame is asked for (exposure, resize, the back buffer a swap left): no frame may be
// dropped as unchanged until it is drawn.
bool whole_frame_pending();
// Window pixels drawn by the last finished frame (0 when it changed nothing).
long last_frame_damage_px();
// Frames presented since start-up.
unsigned long frames_presented();
// Tests: with false, frames are presented as if the partial copy were missing.
void allow_partial_present(bool allowed);
bool partial_present_in_use();
