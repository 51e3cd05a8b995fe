// frame_cost: what the program costs, each figure beside its floor measured in the same run:
// CPU per second of wall time on the calm home scene, the home scene while the pointer moves
// over it, the event list and the quiz (the floor: a bare clear-and-swap loop paced by the
// same code at the same rate); the time from start to the first presented frame; peak memory.
// Needs DISPLAY (make bench starts a private Xvfb). Usage: frame_cost [seconds]
// Prints figures only; nothing here passes or fails.
#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// CPU seconds (user + system, all threads) a process has used so far.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string skip;
  for (int i = 3; i <= 13; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory of a process so far, in MiB (VmHWM).
double peak_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

struct Child {
  pid_t pid = -1;
  int stderr_fd = -1;
};

Child spawn(const std::vector<std::string>& command, const std::string& dir, const std::vector<std::string>& extra_env) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv, envp;
    for (const std::string& c : command) argv.push_back(const_cast<char*>(c.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(fds[1]);
  child.stderr_fd = fds[0];
  return child;
}

// Reads the child's stderr until the first-frame line; seconds since start, or -1.
double wait_for_first_frame(const Child& child, Clock::time_point start, double timeout_s) {
  std::string seen;
  while (seconds_since(start) < timeout_s) {
    pollfd p{child.stderr_fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(child.stderr_fd, buffer, sizeof buffer);
    if (n <= 0) return -1;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("first frame presented") != std::string::npos) return seconds_since(start);
  }
  return -1;
}

// CPU seconds per wall second over `seconds`, while `meanwhile` runs every 50 ms.
template <typename Meanwhile>
double cpu_share(pid_t pid, double seconds, Meanwhile meanwhile) {
  const double cpu0 = cpu_seconds(pid);
  const auto t0 = Clock::now();
  while (seconds_since(t0) < seconds) {
    meanwhile();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return (cpu_seconds(pid) - cpu0) / seconds_since(t0);
}

void stop(const Child& child) {
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  close(child.stderr_fd);
}

// The pointer and the left button through XTest, in pixels of the centred 300 x 300 window.
class Pointer {
 public:
  Pointer() : display_(XOpenDisplay(nullptr)) {
    if (!display_) std::exit(1);
    left_ = (DisplayWidth(display_, DefaultScreen(display_)) - 300) / 2;
    top_ = (DisplayHeight(display_, DefaultScreen(display_)) - 300) / 2;
  }
  ~Pointer() { XCloseDisplay(display_); }
  void move(int x, int y) {
    XTestFakeMotionEvent(display_, -1, left_ + x, top_ + y, 0);
    XFlush(display_);
  }
  // A click on a point of the 512-unit screen, held a tenth of a second.
  void click_screen(float sx, float sy) {
    move(static_cast<int>(sx * 300 / 512), static_cast<int>((512 - sy) * 300 / 512));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display_, 1, True, 0);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

 private:
  Display* display_;
  int left_ = 0, top_ = 0;
};

struct Measurement {
  double first_frame_s = -1;
  double home_calm = 0, home_moving = 0, event_list = 0, quiz = 0;  // CPU s per wall s
  double peak_mib = 0;
};

void park_pointer_outside(Pointer& pointer) { pointer.move(-200, -200); }

// The program through its screens: calm home, home with the pointer moving, list, quiz.
Measurement measure_program(const std::string& dir, double seconds, Pointer& pointer) {
  park_pointer_outside(pointer);
  const auto start = Clock::now();
  const Child child = spawn({PENNUZZO_BINARY}, dir, {"PENNUZZO_REPORT_FIRST_FRAME=1", "ALSOFT_DRIVERS=null"});
  Measurement m;
  m.first_frame_s = wait_for_first_frame(child, start, 30);
  std::this_thread::sleep_for(std::chrono::duration<double>(kCalmAfterSeconds + 1));  // left alone: calm
  m.home_calm = cpu_share(child.pid, seconds, [] {});
  int step = 0;
  m.home_moving = cpu_share(child.pid, seconds, [&] {
    ++step;
    pointer.move(150 + (step % 40) * 2, 200);
  });
  pointer.click_screen(44.5f, 465);  // the calendar
  m.event_list = cpu_share(child.pid, seconds, [] {});
  pointer.click_screen(485.12f, 486);  // back home
  pointer.click_screen(44.5f, 360);    // a question offer
  pointer.click_screen(435, 440);      // the bubble opens the quiz
  park_pointer_outside(pointer);
  m.quiz = cpu_share(child.pid, seconds, [] {});
  m.peak_mib = peak_mib(child.pid);
  stop(child);
  return m;
}

struct Floor {
  double first_frame_s = -1, cpu_per_s = 0, peak_mib = 0;
};

// The bare loop at a fixed rate (the calm rate switched off, so it never slows by itself).
Floor measure_bare(const std::string& self, const std::string& dir, double seconds, const char* fps) {
  const auto start = Clock::now();
  const Child child = spawn({self, "--bare-loop"}, dir,
                            {"PENNUZZO_REPORT_FIRST_FRAME=1", "ALSOFT_DRIVERS=null", std::string("PENNUZZO_FPS=") + fps,
                             "PENNUZZO_CALM_FPS=0"});
  Floor f;
  f.first_frame_s = wait_for_first_frame(child, start, 30);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  f.cpu_per_s = cpu_share(child.pid, seconds, [] {});
  f.peak_mib = peak_mib(child.pid);
  stop(child);
  return f;
}

// The bare loop: one 300 x 300 window, clear and swap, paced like the program.
void bare_display() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  glutSwapBuffers();
  static bool reported = false;
  if (!reported) std::fprintf(stderr, "pennuzzo: first frame presented\n");
  reported = true;
  schedule_next_frame();
}

int run_bare_loop(int argc, char** argv) {
  glutInit(&argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(300, 300);
  glutCreateWindow("frame_cost bare loop");
  configure_frame_pacing_from_environment();
  signal(SIGTERM, [](int) { request_quit(); });
  glutDisplayFunc(bare_display);
  glutMainLoop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare-loop") == 0) return run_bare_loop(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::printf("frame_cost: %.0f s per figure, assets in %s\n", seconds, PENNUZZO_ASSET_DIR);
  Pointer pointer;
  const Measurement program = measure_program(PENNUZZO_ASSET_DIR, seconds, pointer);
  const Floor full = measure_bare(self, PENNUZZO_ASSET_DIR, seconds, "60");
  const Floor calm = measure_bare(self, PENNUZZO_ASSET_DIR, seconds, "15");
  std::printf("  CPU seconds per wall second           pennuzzo   floor (bare clear-and-swap)\n");
  std::printf("    home scene, calm (15 frames/s)      %7.3f    %7.3f at 15 frames/s\n", program.home_calm, calm.cpu_per_s);
  std::printf("    home scene, pointer moving (60/s)   %7.3f    %7.3f at 60 frames/s\n", program.home_moving, full.cpu_per_s);
  std::printf("    event list (60/s)                   %7.3f    %7.3f at 60 frames/s\n", program.event_list, full.cpu_per_s);
  std::printf("    quiz (60/s)                         %7.3f    %7.3f at 60 frames/s\n", program.quiz, full.cpu_per_s);
  std::printf("  start to first frame presented        %5.0f ms   %5.0f ms\n", program.first_frame_s * 1000,
              full.first_frame_s * 1000);
  std::printf("  peak memory (VmHWM)                   %5.1f MiB  %5.1f MiB\n", program.peak_mib, full.peak_mib);
  return 0;
}
