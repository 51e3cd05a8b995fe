// frame_cost: what the program costs on a desktop it shares, in one run on one X server:
// CPU seconds per wall second (the threads' schedstat from /proc, to the nanosecond) in each state (calm and awake;
// left alone for minutes, dozing with its z's; the pointer moving over the desktop; the event list and the quiz doing
// nothing; the window unmapped), each divided by the yardstick (a bare GLUT clear-and-swap loop paced to 60 frames a
// second with llvmpipe's threads off), beside two small X companions (oneko and xeyes) measured the same way; with the
// frames presented per second and the window pixels each presented frame drew (the program reports its counters on
// SIGUSR1); beside each, the X server's CPU over the same interval (Xvfb's schedstat: a client that asks the server
// much costs there too) and client plus server over the yardstick plus its server; then the start to the first frame
// and the peak memory. Needs DISPLAY (make bench starts a private Xvfb). Usage: frame_cost [seconds per state] [seconds
// left alone]   (defaults 10 and 150) PENNUZZO_BENCH_PROGRAM names another build of the program to measure instead;
// PENNUZZO_BENCH_BASELINE names an older build measured too, in the same run, beside it.
// Prints figures only; nothing here passes or fails.
#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "app/app.h"
#include "program_probe.h"

namespace {

using namespace probe;

struct Counters {
  bool known = false;
  double frames = 0, presented = 0, pixels = 0, ticks = 0;
};

// SIGUSR1 asks the program for its counters; the newest line that follows is read.
Counters ask_counters(pid_t pid, StderrLog& log) {
  const std::size_t before = log.read_now().size();
  kill(pid, SIGUSR1);
  const auto t0 = Clock::now();
  static const std::regex line("counters frames=(\\d+) presented=(\\d+) pixels=(\\d+) ticks=(\\d+)");
  while (seconds_since(t0) < 3) {
    const std::string fresh = log.read_now(50).substr(before);
    std::smatch m;
    if (std::regex_search(fresh, m, line))
      return {true, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  }
  return {};
}

// The X server of $DISPLAY, from the lock file it keeps (its pid); -1 when unknown.
pid_t x_server_pid() {
  const char* display = std::getenv("DISPLAY");
  if (!display || display[0] != ':') return -1;
  std::ifstream lock("/tmp/.X" + std::to_string(std::atoi(display + 1)) + "-lock");
  long pid = -1;
  return lock >> pid ? static_cast<pid_t>(pid) : -1;
}

pid_t x_server() {
  static const pid_t server = x_server_pid();
  return server;
}

struct Figure {
  double cpu_per_s = 0;
  double server_cpu_per_s = 0;             // the X server's over the same interval
  double fps = -1, pixels_per_frame = -1;  // -1: not reported by this build
};

// One state measured over `seconds`, while `meanwhile` runs every 50 ms.
template <typename Meanwhile>
Figure measure_state(const Child& child, StderrLog* log, double seconds, Meanwhile meanwhile) {
  const Counters c0 = log ? ask_counters(child.pid, *log) : Counters{};
  const CpuMeter program(child.pid);
  const std::optional<CpuMeter> server = x_server() > 0 ? std::optional<CpuMeter>(x_server()) : std::nullopt;
  const auto t0 = Clock::now();
  while (seconds_since(t0) < seconds) {
    meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Figure f;
  const double wall = seconds_since(t0);
  f.cpu_per_s = program.seconds_used() / wall;
  f.server_cpu_per_s = server ? server->seconds_used() / wall : 0;
  const Counters c1 = log ? ask_counters(child.pid, *log) : Counters{};
  if (c0.known && c1.known) {
    const double presented = c1.presented - c0.presented;
    f.fps = presented / wall;
    f.pixels_per_frame = presented > 0 ? (c1.pixels - c0.pixels) / presented : 0;
  }
  return f;
}

Figure measure_still(const Child& child, StderrLog* log, double seconds) {
  return measure_state(child, log, seconds, [] {});
}

enum State { kCalm, kLeftAlone, kPointerMoving, kEventList, kQuiz, kHidden, kStateCount };
constexpr const char* kStateNames[kStateCount] = {
    "calm, awake", "left alone (dozing, z's)", "pointer moving", "event list, idle", "quiz, idle", "hidden (unmapped)"};

struct ProgramFigures {
  Figure states[kStateCount];
  double first_frame_s = -1, peak_mib = 0;
};

// The pointer's path over the desktop, away from the window: the pupils follow it.
void move_over_desktop(Pointer& pointer, int& step) {
  ++step;
  pointer.move(-450 + (step % 60) * 10, -300 + (step % 17) * 12);
}

ProgramFigures measure_program(const std::string& program, const std::string& dir, double seconds,
                               double left_alone_seconds, Pointer& pointer, bool counters) {
  park_pointer_outside(pointer);
  const auto start = Clock::now();
  // No session bus: the measurement must not depend on a notification service.
  const Child child = spawn({program}, dir,
                            {"PENNUZZO_REPORT_FIRST_FRAME=1", "ALSOFT_DRIVERS=null",
                             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/pennuzzo-bench"});
  StderrLog log(child.stderr_fd);
  StderrLog* counter_log = counters ? &log : nullptr;
  ProgramFigures m;
  m.first_frame_s = wait_first_frame(log, start);
  std::this_thread::sleep_for(std::chrono::duration<double>(kCalmAfterSeconds + 1));
  m.states[kCalm] = measure_still(child, counter_log, seconds);
  int step = 0;
  m.states[kPointerMoving] = measure_state(child, counter_log, seconds, [&] { move_over_desktop(pointer, step); });
  pointer.click_screen(44.5f, 465);  // the calendar
  park_pointer_outside(pointer);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  m.states[kEventList] = measure_still(child, counter_log, seconds);
  pointer.click_screen(485.12f, 486);  // back home
  pointer.click_screen(44.5f, 360);    // a question offer
  pointer.click_screen(435, 440);      // the bubble opens the quiz
  park_pointer_outside(pointer);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  m.states[kQuiz] = measure_still(child, counter_log, seconds);
  pointer.click_screen(485.12f, 486);  // closed without an answer: home
  park_pointer_outside(pointer);
  std::this_thread::sleep_for(std::chrono::seconds(6));  // the reaction plays out
  m.states[kLeftAlone] = measure_still(child, counter_log, left_alone_seconds);
  Display* display = XOpenDisplay(nullptr);
  const Window window = find_program_window(display);
  XUnmapWindow(display, window);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  m.states[kHidden] = measure_still(child, counter_log, 3 * seconds);  // little to count: a longer look
  XMapWindow(display, window);
  XCloseDisplay(display);
  m.peak_mib = peak_mib(child.pid);
  stop(child);
  return m;
}

struct Other {
  double first_frame_s = -1, peak_mib = 0;
  Figure still, moving;
};

// The yardstick: started from this binary, its own clear-and-swap loop, measured still.
Other measure_yardstick(const std::string& self, const std::string& dir, double seconds) {
  const auto start = Clock::now();
  const Child child = spawn({self, "--yardstick"}, dir, yardstick_env());
  StderrLog log(child.stderr_fd);
  Other y;
  y.first_frame_s = wait_first_frame(log, start);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  y.still = measure_still(child, nullptr, seconds);
  y.peak_mib = peak_mib(child.pid);
  stop(child);
  return y;
}

// A peer X companion, still and with the pointer moving over the desktop.
Other measure_peer(const std::string& path, double seconds, Pointer& pointer) {
  park_pointer_outside(pointer);
  const Child child = spawn({path}, "/", {});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  Other p;
  p.still = measure_still(child, nullptr, seconds);
  int step = 0;
  p.moving = measure_state(child, nullptr, seconds, [&] { move_over_desktop(pointer, step); });
  p.peak_mib = peak_mib(child.pid);
  stop(child);
  return p;
}

// Client CPU s/s and its ratio to the yardstick; the server's CPU s/s; client plus server
// over the yardstick plus its server.
void print_cpu(const Figure& f, const Figure& yardstick) {
  const double y = yardstick.cpu_per_s > 0 ? yardstick.cpu_per_s : 1e-9;
  const double y_both =
      yardstick.cpu_per_s + yardstick.server_cpu_per_s > 0 ? yardstick.cpu_per_s + yardstick.server_cpu_per_s : 1e-9;
  std::printf(" %7.4f  %6.2f  %7.4f  %6.2f", f.cpu_per_s, f.cpu_per_s / y, f.server_cpu_per_s,
              (f.cpu_per_s + f.server_cpu_per_s) / y_both);
}

void print_figure(const char* name, const Figure& f, const Figure& yardstick, const Figure* baseline = nullptr) {
  std::printf("  %-28s", name);
  if (baseline) {
    print_cpu(*baseline, yardstick);
    std::printf("  |");
  }
  print_cpu(f, yardstick);
  if (f.fps >= 0) std::printf("  %6.1f  %9.0f\n", f.fps, f.pixels_per_frame);
  else std::printf("       -          -\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--yardstick") == 0) return run_yardstick(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  const double left_alone = argc > 2 ? std::atof(argv[2]) : 150;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const char* other_program = std::getenv("PENNUZZO_BENCH_PROGRAM");
  const std::string program = other_program && *other_program ? other_program : PENNUZZO_BINARY;
  std::printf("frame_cost: %s; %.0f s per state, %.0f s left alone; assets in %s\n", program.c_str(), seconds,
              left_alone, PENNUZZO_ASSET_DIR);
  std::fflush(stdout);
  Pointer pointer;
  // An older build knows no counters (and SIGUSR1 would end it).
  const ProgramFigures m = measure_program(program, PENNUZZO_ASSET_DIR, seconds, left_alone, pointer, !other_program);
  const char* baseline_program = std::getenv("PENNUZZO_BENCH_BASELINE");
  const bool with_baseline = baseline_program && *baseline_program;
  const ProgramFigures base =
      with_baseline ? measure_program(baseline_program, PENNUZZO_ASSET_DIR, seconds, left_alone, pointer, false)
                    : ProgramFigures{};
  const Other yard = measure_yardstick(self, PENNUZZO_ASSET_DIR, seconds);
  const Other oneko = measure_peer("/usr/games/oneko", seconds, pointer);
  const Other xeyes = measure_peer("/usr/bin/xeyes", seconds, pointer);
  const Figure& y = yard.still;
  std::printf("  yardstick (bare clear-and-swap, 60 frames/s, LP_NUM_THREADS=0): %.4f CPU s per s, X server %.4f\n",
              y.cpu_per_s, y.server_cpu_per_s);
  std::printf("  columns: client CPU s/s, its ratio to the yardstick, X server CPU s/s, client+server ratio\n");
  if (with_baseline) std::printf("  baseline: %s\n  %-28s %33s  |", baseline_program, "", "baseline");
  if (with_baseline) std::printf(" %33s\n", "this build");
  std::printf("  %-28s", "state");
  if (with_baseline) std::printf(" %7s  %6s  %7s  %6s  |", "CPU s/s", "ratio", "X s/s", "both");
  std::printf(" %7s  %6s  %7s  %6s  %6s  %9s\n", "CPU s/s", "ratio", "X s/s", "both", "fps", "px/frame");
  for (int s = 0; s < kStateCount; ++s)
    print_figure(kStateNames[s], m.states[s], y, with_baseline ? &base.states[s] : nullptr);
  print_figure("oneko, pointer still", oneko.still, y);
  print_figure("oneko, pointer moving", oneko.moving, y);
  print_figure("xeyes, pointer still", xeyes.still, y);
  print_figure("xeyes, pointer moving", xeyes.moving, y);
  std::printf("  start to first frame presented   %5.0f ms   (yardstick %5.0f ms", m.first_frame_s * 1000,
              yard.first_frame_s * 1000);
  if (with_baseline) std::printf(", baseline %5.0f ms", base.first_frame_s * 1000);
  std::printf(")\n  peak memory (VmHWM)              %5.1f MiB  (yardstick %5.1f MiB", m.peak_mib, yard.peak_mib);
  if (with_baseline) std::printf(", baseline %5.1f MiB", base.peak_mib);
  std::printf(")\n");
  return 0;
}
