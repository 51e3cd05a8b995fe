// The frame loop's wake pipe, made before main so a signal handler never meets it half made.
#include "platform/loop_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct WakePipe {
  int fds[2] = {-1, -1};
  WakePipe() {
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
  }
};

const WakePipe wake_pipe;

}  // namespace

void wake_frame_loop() {
  if (wake_pipe.fds[1] < 0) return;
  const int saved_errno = errno;  // a handler must leave errno as it found it
  const char byte = 1;
  // A full pipe already wakes the loop: a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(wake_pipe.fds[1], &byte, 1);
  errno = saved_errno;
}

int frame_loop_wake_fd() { return wake_pipe.fds[0]; }

void drain_frame_loop_wake() {
  if (wake_pipe.fds[0] < 0) return;
  char bytes[64];
  while (read(wake_pipe.fds[0], bytes, sizeof bytes) > 0) {}
}
