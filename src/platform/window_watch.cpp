// The window and the desktop pointer, watched on a connection of the program's own.
#include "platform/window_watch.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

namespace {

Display* watch_display = nullptr;
bool watching = false;
int last_width = -1, last_height = -1;
int xi_opcode = -1;  // the XInput extension's major opcode, -1 when raw motion is not listened to
bool wiped = false, place_changed = true, destroyed = false;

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

// Raw motion from every pointer device, on the root: what a pointer anywhere on the desktop does.
void listen_to_raw_motion(Display* display) {
  int event_base = 0, error_base = 0, opcode = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event_base, &error_base)) return;
  int major = 2, minor = 0;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2) return;
  unsigned char mask_bits[XIMaskLen(XI_RawMotion)] = {};
  XISetMask(mask_bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, sizeof mask_bits, mask_bits};
  if (XISelectEvents(display, DefaultRootWindow(display), &mask, 1) != Success) return;
  xi_opcode = opcode;
}

void note(XEvent& event) {
  if (event.type == GenericEvent && event.xcookie.extension == xi_opcode) {
    // Only that it moved matters; the place is asked once, when it is wanted.
    place_changed = true;
    return;
  }
  if (event.type == ConfigureNotify) place_changed = true;
  if (event.type == DestroyNotify) destroyed = true;
  wiped = wipes_pixels(event) || wiped;
}

unsigned long requests_when_pumped = 0;  // the connection's request count at the last full read

// XPending reads the socket even when nothing came; the takers ask several times a frame, and
// a still window on a still desktop sends nothing: a poll that returns at once tells first.
// A request since the last read may still be buffered, or have waited for a reply while the
// library kept the events it read meanwhile where the poll cannot see them: XPending then.
bool events_may_be_waiting(Display* display) {
  if (XEventsQueued(display, QueuedAlready) > 0 || NextRequest(display) != requests_when_pumped) return true;
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  return poll(&connection, 1, 0) != 0;  // an error too lets XPending find what is wrong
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
  listen_to_raw_motion(watch_display);
  XFlush(watch_display);
}

void pump_window_watch() {
  if (!watch_display || !events_may_be_waiting(watch_display)) return;
  while (XPending(watch_display) > 0) {
    XEvent event;
    XNextEvent(watch_display, &event);
    note(event);
  }
  requests_when_pumped = NextRequest(watch_display);
}

bool take_window_wiped() {
  pump_window_watch();
  const bool was = wiped;
  wiped = false;
  return was;
}

bool window_wipe_pending() {
  pump_window_watch();
  return wiped;
}

bool pointer_place_change_pending() {
  pump_window_watch();
  return place_changed || xi_opcode < 0;
}

bool take_pointer_place_changed() {
  const bool was = pointer_place_change_pending();
  place_changed = false;
  return was;
}

bool pointer_motion_listened() { return xi_opcode >= 0; }

bool window_destroy_seen() {
  pump_window_watch();
  return destroyed;
}

int window_watch_fd() { return watch_display ? ConnectionNumber(watch_display) : -1; }

unsigned long current_window_id() { return glXGetCurrentDrawable(); }
