// What wipes the window's pixels on screen (exposure, a change of visibility or size, being
// mapped), watched on an X connection of its own so the toolkit's event handling is untouched.
#pragma once

// Starts watching the window (an X window id) on the first call; later calls do nothing.
void watch_window(unsigned long window);
// True when such an event came since the last call; reads what the server has sent.
bool take_window_wiped();
// The X window of the current GL context's drawable (0 without one).
unsigned long current_window_id();
