// The X connections' file descriptors and the frame loop's wake pipe, polled with a time-out.
#include "platform/x_wait.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>

#include "platform/loop_wake.h"
#include "platform/window_watch.h"

namespace {

// Whether events may sit where the poll below cannot see them. XPending would read the socket
// each time, though the toolkit has just read it; only a request since (still buffered, or a
// reply waited for that brought events along) sends it there again. Even XFlush reads.
bool events_may_be_held(Display* display) {
  static unsigned long requests_when_read = 0;
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  if (NextRequest(display) == requests_when_read) return false;
  const bool held = XPending(display) > 0;
  requests_when_read = NextRequest(display);
  return held;
}

}  // namespace

void wait_for_x_input(unsigned wait_ms) {
  Display* display = glXGetCurrentDisplay();
  if (!display) return;
  if (events_may_be_held(display)) return;  // events already queued: the toolkit takes them next
  pump_window_watch();                      // so nothing waits in the watch's queue unseen
  // A descriptor of -1 is skipped by poll.
  pollfd waited[3] = {
      {ConnectionNumber(display), POLLIN, 0}, {window_watch_fd(), POLLIN, 0}, {frame_loop_wake_fd(), POLLIN, 0}};
  if (poll(waited, 3, static_cast<int>(wait_ms)) > 0 && waited[2].revents != 0) drain_frame_loop_wake();
}
