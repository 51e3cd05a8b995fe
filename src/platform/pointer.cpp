// Desktop pointer through XQueryPointer on the program's window, over the toolkit's display
// connection: the reply gives the pointer both on the root and relative to the window. Where
// the watch hears the pointer's raw motion, the query is made only after the pointer or the
// window moved: a still pointer costs no round trip.
#include "platform/pointer.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <optional>

#include "platform/window_watch.h"

namespace {

std::optional<DesktopPoint> pinned_point;
Window pointer_window = 0;
DesktopPoint last_place;  // kept while the pointer is on another screen, or still
bool place_known = false;

// The connection the window lives on (the GL context's), so `-display` moves the eyes with
// the pointer of that display. A query is a round trip and leaves the event queue alone.
Display* pointer_display() { return glXGetCurrentDisplay(); }

}  // namespace

DesktopPoint desktop_pointer() {
  if (pinned_point) return *pinned_point;
  Display* display = pointer_display();
  if (!display) return {};
  if (!take_pointer_place_changed() && place_known) return last_place;
  Window root_return = 0, child_return = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned int mask = 0;
  const Window relative_to = pointer_window ? pointer_window : DefaultRootWindow(display);
  const Bool same_screen =
      XQueryPointer(display, relative_to, &root_return, &child_return, &root_x, &root_y, &win_x, &win_y, &mask);
  DesktopPoint point = last_place;
  point.x = static_cast<float>(root_x);
  point.y = static_cast<float>(root_y);
  if (same_screen && pointer_window) {
    point.window_left = static_cast<float>(root_x - win_x);
    point.window_top = static_cast<float>(root_y - win_y);
  }
  last_place = point;
  place_known = true;
  return point;
}

// The toolkit draws straight into its X window, so the GLX drawable is that window.
void set_pointer_window_to_current_drawable() {
  pointer_window = glXGetCurrentDrawable();
  place_known = false;
}

void pin_desktop_pointer(const DesktopPoint* pinned) {
  if (pinned) pinned_point = *pinned;
  else pinned_point.reset();
  place_known = false;
}
