// One owl per calendar: a lock held for the program's life on a file beside the database,
// which the kernel releases when the process ends however it ends (a stale file never blocks).
// The owner writes its window there, so a second start can bring that window to the front.
#pragma once

#include <string>

enum class LockOutcome { owned, held_by_other, unavailable };

struct InstanceLock {
  LockOutcome outcome = LockOutcome::unavailable;
  int fd = -1;      // open for the program's life when owned
  std::string why;  // the cause when unavailable
};

// The lock of a calendar: `lock_name` beside the file the database's path resolves to, so
// that two data folders linked to one file share one lock (one owl per file).
std::string instance_lock_path(const std::string& database_path, const std::string& lock_name);
// Opens (creating) `path` and tries to lock it without waiting. A symbolic link, or anything
// but a regular file of this user, is refused (unavailable): the lock file is written to.
InstanceLock take_instance_lock(const std::string& path);
// Records the owner's process and X window in its lock file, for a later start to read.
void record_instance_window(const InstanceLock& lock, unsigned long window);

struct RunningInstance {
  long pid = 0;
  unsigned long window = 0;  // 0 when not recorded (yet)
};
// Reads what the owner recorded.
RunningInstance read_running_instance(const std::string& path);

// Asks the window manager to activate the running owl's window on the X display
// `display_name` (null: $DISPLAY), or maps and raises it when no window manager offers that.
// False when the display cannot be reached or holds no such window of that process.
bool bring_window_to_front(const char* display_name, const RunningInstance& running);
