// The instance lock (flock) and raising the running owl's window over a connection of our own:
// the second start has no window and no toolkit of its own.
#include "platform/single_instance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/workspace.h"

namespace {

bool x_error_seen = false;
int note_x_error(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// How long a second start waits to see the window manager make the owl's window active.
constexpr double kActivationWaitS = 2;

// The window's _NET_WM_PID, 0 when it has none: a recorded id on another display, or reused
// after the owner's window went, must not raise a stranger's window.
long pid_of_window(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 1)
    pid = *reinterpret_cast<const long*>(data);
  if (data) XFree(data);
  return pid;
}

}  // namespace

std::string instance_lock_path(const std::string& database_path, const std::string& lock_name) {
  namespace fs = std::filesystem;
  const fs::path real(resolve_symlink_chain(database_path));
  if (!real.has_parent_path()) return lock_name;  // in the working directory
  const fs::path folder = real.parent_path();
  std::error_code error;
  // A link whose target's folder is not there (yet): the lock stays beside the link.
  if (!fs::is_directory(folder, error)) return (fs::path(database_path).parent_path() / lock_name).string();
  return (folder / lock_name).string();
}

InstanceLock take_instance_lock(const std::string& path) {
  InstanceLock lock;
  // Never through a link, never waiting on a FIFO: the lock file is truncated and rewritten.
  lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (lock.fd < 0) {
    lock.why = "cannot open " + path + ": " + (errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    return lock;
  }
  struct stat status {};
  if (::fstat(lock.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
    lock.why = "cannot use " + path + ": not a regular file of this user";
    ::close(lock.fd);
    lock.fd = -1;
    return lock;
  }
  if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
    lock.outcome = LockOutcome::owned;
    return lock;
  }
  const int error = errno;
  ::close(lock.fd);
  lock.fd = -1;
  if (error == EWOULDBLOCK) lock.outcome = LockOutcome::held_by_other;
  else lock.why = "cannot lock " + path + ": " + std::strerror(error);
  return lock;
}

void record_instance_window(const InstanceLock& lock, unsigned long window) {
  if (lock.outcome != LockOutcome::owned) return;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%ld %lu\n", static_cast<long>(::getpid()), window);
  if (::ftruncate(lock.fd, 0) != 0 || ::pwrite(lock.fd, line, static_cast<size_t>(length), 0) != length)
    std::fprintf(stderr, "pennuzzo: cannot record the window in the lock file: %s\n", std::strerror(errno));
}

RunningInstance read_running_instance(const std::string& path) {
  RunningInstance running;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);  // never waits on a FIFO
  if (fd < 0) return running;
  char text[64] = {};
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return running;
  long pid = 0;
  unsigned long window = 0;
  if (std::sscanf(text, "%ld %lu", &pid, &window) == 2 && pid > 0) running = {pid, window};
  return running;
}

bool bring_window_to_front(const char* display_name, const RunningInstance& running) {
  const Window window = running.window;
  if (!window) return false;
  Display* display = XOpenDisplay(display_name);
  if (!display) return false;
  XErrorHandler previous = XSetErrorHandler(note_x_error);
  x_error_seen = false;
  XWindowAttributes attributes;
  bool reached = XGetWindowAttributes(display, window, &attributes) != 0 && !x_error_seen &&
                 pid_of_window(display, window) == running.pid && !x_error_seen;
  if (reached) {
    // Onto the user's workspace; "brought to the front" only once it is there.
    bring_to_current_workspace(display, window);
    XSync(display, False);
    reached = !x_error_seen && window_became_active(display, window, kActivationWaitS);
  }
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return reached;
}
