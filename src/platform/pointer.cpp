// Desktop pointer through XQueryPointer on the root window of the program's own display.
#include "platform/pointer.h"

#include <X11/Xlib.h>

#include <optional>

namespace {

std::optional<DesktopPoint> pinned_point;

// A connection of our own, opened on first use and kept for the run, so the toolkit's
// connection is never touched from here.
Display* pointer_display() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

DesktopPoint desktop_pointer() {
  if (pinned_point) return *pinned_point;
  Display* display = pointer_display();
  if (!display) return {};
  Window root_return = 0, child_return = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root_return, &child_return, &root_x, &root_y, &win_x,
                &win_y, &mask);
  return {static_cast<float>(root_x), static_cast<float>(root_y)};
}

void pin_desktop_pointer(const DesktopPoint* pinned) {
  if (pinned) pinned_point = *pinned;
  else pinned_point.reset();
}
