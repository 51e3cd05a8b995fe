// Exposure, visibility, size and mapping of the program's window, from a connection of its own.
#include "platform/window_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

Display* watch_display = nullptr;
bool watching = false;
int last_width = -1, last_height = -1;

bool wipes_pixels(const XEvent& event) {
  switch (event.type) {
    case Expose:
    case VisibilityNotify:
    case MapNotify: return true;
    case ConfigureNotify: {
      // A move keeps the pixels (the server sends exposures for what it uncovers); a resize does not.
      const bool resized = event.xconfigure.width != last_width || event.xconfigure.height != last_height;
      last_width = event.xconfigure.width;
      last_height = event.xconfigure.height;
      return resized;
    }
    default: return false;
  }
}

}  // namespace

void watch_window(unsigned long window) {
  if (watching || window == 0) return;
  watching = true;
  // The toolkit's display, which -display may have chosen over $DISPLAY.
  Display* toolkit = glXGetCurrentDisplay();
  watch_display = XOpenDisplay(toolkit ? DisplayString(toolkit) : nullptr);
  if (!watch_display) return;
  // Exposure and these notifications may be selected by any number of clients at once.
  XSelectInput(watch_display, static_cast<Window>(window), ExposureMask | VisibilityChangeMask | StructureNotifyMask);
  XFlush(watch_display);
}

bool take_window_wiped() {
  if (!watch_display) return false;
  bool wiped = false;
  while (XPending(watch_display) > 0) {
    XEvent event;
    XNextEvent(watch_display, &event);
    wiped = wiped || wipes_pixels(event);
  }
  return wiped;
}

unsigned long current_window_id() { return glXGetCurrentDrawable(); }
