// What happens to the program's window and the desktop pointer, told by the X server rather
// than asked for, on a connection of its own so the toolkit's event handling is untouched:
// what wipes the window's pixels (exposure, a change of visibility or size, being mapped),
// its moves and its destruction, and (through XInput 2 raw motion on the root window, where
// the server has it) the desktop pointer moving. A still pointer sends nothing.
#pragma once

// Starts watching the window (an X window id) on the first call; later calls do nothing.
void watch_window(unsigned long window);
// Reads what the server has sent so far, without waiting; the takers below call it too.
void pump_window_watch();
// True when such an event came since the last call.
bool take_window_wiped();
// The same, leaving it for take_window_wiped.
bool window_wipe_pending();
// True when the desktop pointer moved, or the window was moved, since the last call (always
// true while the pointer's motion is not listened to: the pointer must then be asked).
bool take_pointer_place_changed();
// The same, leaving it for take_pointer_place_changed.
bool pointer_place_change_pending();
// Whether raw motion reaches the watch (XInput 2 on the server).
bool pointer_motion_listened();
// True once the server told the window was destroyed.
bool window_destroy_seen();
// The watch connection's file descriptor, for a wait that wakes on its events; -1 without one.
int window_watch_fd();
// The X window of the current GL context's drawable (0 without one).
unsigned long current_window_id();
