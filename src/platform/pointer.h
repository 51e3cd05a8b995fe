// The desktop pointer in global desktop coordinates (origin top left of the root window,
// y grows downward), read over the toolkit's X display connection (the window's display).
#pragma once

struct DesktopPoint {
  float x = 0;
  float y = 0;
};

// The pointer's position now; (0, 0) when no display can be queried.
DesktopPoint desktop_pointer();

// Tests pin the pointer to a fixed point; nullptr unpins.
void pin_desktop_pointer(const DesktopPoint* pinned);
