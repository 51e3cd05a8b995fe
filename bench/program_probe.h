// What the benches that run the real program share: starting it with its stderr piped back,
// its CPU time and peak memory from /proc, clicks through XTest, its window found by title,
// and the yardstick loop every cost is divided by. No X or GL header comes in with it (the
// calendar's Time would meet X's).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

struct _XDisplay;

namespace probe {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU seconds (user + system, all threads, ended ones too) a process has used so far, in
// whole clock ticks.
double cpu_seconds(pid_t pid);

// The CPU time of a process's living threads to the nanosecond (schedstat), with the threads
// it was summed over: a thread that ends takes its time with it.
struct ThreadsCpu {
  double seconds = 0;
  std::set<std::string> threads;
};
ThreadsCpu threads_cpu(pid_t pid);

// CPU seconds over an interval: from schedstat when the same threads lived at both ends,
// otherwise from the clock ticks, which keep ended threads' time.
class CpuMeter {
 public:
  explicit CpuMeter(pid_t pid);
  double seconds_used() const;

 private:
  pid_t pid_;
  ThreadsCpu threads_;
  double ticks_;
};

// Peak resident memory of a process so far, in MiB (VmHWM).
double peak_mib(pid_t pid);

struct Child {
  pid_t pid = -1;
  int stderr_fd = -1;
};

// Starts `command` in `dir` with the bench's environment, `extra_env` overriding it; its
// stderr comes back through a pipe.
Child spawn(const std::vector<std::string>& command, const std::string& dir, const std::vector<std::string>& extra_env);
// SIGTERM, and waits for it.
void stop(const Child& child);

// The pointer and the left button through XTest, in pixels of the centred 300 x 300 window.
class Pointer {
 public:
  Pointer();
  ~Pointer();
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;
  void move(int x, int y);
  void button(bool down);
  // Onto a point of the 512-unit screen.
  void move_screen(float sx, float sy);
  // A click on a point of the 512-unit screen, held a tenth of a second.
  void click_screen(float sx, float sy);

 private:
  _XDisplay* display_;
  int left_ = 0, top_ = 0;
};

void park_pointer_outside(Pointer& pointer);

// The child's stderr, gathered as it comes (the first-frame line, counter lines).
class StderrLog {
 public:
  explicit StderrLog(int fd) : fd_(fd) {}
  const std::string& read_now(int wait_ms = 0);

 private:
  int fd_;
  std::string text_;
};

// Waits (at most `timeout_s`) for the program's first-frame line; the seconds it took.
double wait_first_frame(StderrLog& log, Clock::time_point start, double timeout_s = 30);

// The program's window (an X Window id), found by its title among the root's children (no
// window manager); 0 when there is none.
unsigned long find_program_window(_XDisplay* display);
// The program's window unmapped (true) or mapped again (false).
void hide_program_window(bool hidden);

// The yardstick: one 300 x 300 window cleared and swapped on a 60-per-second grid, started
// with yardstick_env (LP_NUM_THREADS=0). A bench runs it as a child of its own binary.
int run_yardstick(int argc, char** argv);
const std::vector<std::string>& yardstick_env();

}  // namespace probe
