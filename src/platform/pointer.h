// The desktop pointer in global desktop coordinates (origin top left of the root window,
// y grows downward), read over the toolkit's X display connection (the window's display).
// One query gives the window's place on the desktop too, so neither costs a round trip of its own.
#pragma once

struct DesktopPoint {
  float x = 0;
  float y = 0;
  // The top-left corner of the program's window on the desktop (0, 0 until a window is set).
  float window_left = 0;
  float window_top = 0;
};

// The pointer's position now; (0, 0) when no display can be queried.
DesktopPoint desktop_pointer();

// The window whose place desktop_pointer reports: the window of the current GL context.
void set_pointer_window_to_current_drawable();

// Tests pin the pointer (and the window's place) to fixed values; nullptr unpins.
void pin_desktop_pointer(const DesktopPoint* pinned);
