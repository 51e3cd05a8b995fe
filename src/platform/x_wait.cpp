// The X connection's file descriptor, polled with a time-out.
#include "platform/x_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

void wait_for_x_input(unsigned wait_ms) {
  Display* display = glXGetCurrentDisplay();
  if (!display) return;
  if (XPending(display) > 0) return;  // events already queued: the toolkit takes them next
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  poll(&connection, 1, static_cast<int>(wait_ms));
}
