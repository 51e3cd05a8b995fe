// The X connections' file descriptors, polled with a time-out.
#include "platform/x_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "platform/window_watch.h"

void wait_for_x_input(unsigned wait_ms) {
  Display* display = glXGetCurrentDisplay();
  if (!display) return;
  if (XPending(display) > 0) return;  // events already queued: the toolkit takes them next
  pump_window_watch();                // so nothing waits in the watch's queue unseen
  pollfd connections[2] = {{ConnectionNumber(display), POLLIN, 0}, {window_watch_fd(), POLLIN, 0}};
  poll(connections, connections[1].fd >= 0 ? 2 : 1, static_cast<int>(wait_ms));
}
