// Desktop pointer through XQueryPointer on the root window of the toolkit's display.
#include "platform/pointer.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <optional>

namespace {

std::optional<DesktopPoint> pinned_point;

// The connection the window lives on (the GL context's), so `-display` moves the eyes with
// the pointer of that display. A query is a round trip and leaves the event queue alone.
Display* pointer_display() { return glXGetCurrentDisplay(); }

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
