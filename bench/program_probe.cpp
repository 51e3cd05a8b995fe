// The benches' shared probe of the running program (program_probe.h).
#include "program_probe.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Launches a program as a child process, drives it through X and measures it through /proc. A
// bench spawns the child, hands its pipe to a StderrLog and waits there for the first-frame line
// before it meters CPU time or sends clicks. The pid and pipe in Child stay the caller's until
// stop gives both back. The yardstick at the end prints the same first-frame line, so it can be
// started and measured in the same way.
extern char** environ;

namespace probe {

// The command name in the second field may itself hold spaces or brackets, so parsing starts after
// the last ')', at field 3. Eleven fields are skipped to reach utime and stime: 250 and 50 ticks
// at 100 a second give 3.0. A process that is gone gives 0.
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

ThreadsCpu threads_cpu(pid_t pid) {
  ThreadsCpu sum;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (!folder) return sum;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
    double on_cpu_ns = 0;
    // A thread that ended since the folder was listed is left out of both the sum and the set.
    if (!(in >> on_cpu_ns)) continue;
    sum.seconds += on_cpu_ns / 1e9;
    sum.threads.insert(entry->d_name);
  }
  closedir(folder);
  return sum;
}

CpuMeter::CpuMeter(pid_t pid) : pid_(pid), threads_(threads_cpu(pid)), ticks_(cpu_seconds(pid)) {}

double CpuMeter::seconds_used() const {
  const ThreadsCpu now = threads_cpu(pid_);
  // The sets must match, or a thread that came or went would distort the difference. An empty set
  // means schedstat gave nothing.
  if (!now.threads.empty() && now.threads == threads_.threads) return now.seconds - threads_.seconds;
  return cpu_seconds(pid_) - ticks_;
}

double peak_mib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// The command's first word is a path, not looked up in PATH; a relative one is resolved after the
// change to `dir`. Exit status 126 means that folder could not be entered, 127 that the program
// could not be started.
Child spawn(const std::vector<std::string>& command, const std::string& dir,
            const std::vector<std::string>& extra_env) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  // The first of two entries of one name is the one getenv finds: the bench's own go first.
  std::vector<std::string> env = extra_env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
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
  // While the parent held this write end, reading would never see the end of the child's output.
  close(fds[1]);
  child.stderr_fd = fds[0];
  return child;
}

void stop(const Child& child) {
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  close(child.stderr_fd);
}

Pointer::Pointer() : display_(XOpenDisplay(nullptr)) {
  if (!display_) std::exit(1);
  // On a 1920 x 1080 screen the window's corner is taken to be at 810, 390.
  left_ = (DisplayWidth(display_, DefaultScreen(display_)) - 300) / 2;
  top_ = (DisplayHeight(display_, DefaultScreen(display_)) - 300) / 2;
}

Pointer::~Pointer() { XCloseDisplay(display_); }

void Pointer::move(int x, int y) {
  XTestFakeMotionEvent(display_, -1, left_ + x, top_ + y, 0);
  XFlush(display_);
}

void Pointer::button(bool down) {
  XTestFakeButtonEvent(display_, 1, down ? True : False, 0);
  XFlush(display_);
}

void Pointer::move_screen(float sx, float sy) {
  // Screen units count upwards from the bottom, pixels downwards from the top: (256, 128) becomes
  // pixel (150, 225).
  move(static_cast<int>(sx * 300 / 512), static_cast<int>((512 - sy) * 300 / 512));
}

void Pointer::click_screen(float sx, float sy) {
  move_screen(sx, sy);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  button(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  button(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
}

void park_pointer_outside(Pointer& pointer) { pointer.move(-200, -200); }

// Waits up to `wait_ms` for the first piece, then takes what is already there without waiting.
// Returns all text since the start, so a line split between two reads is still found whole.
const std::string& StderrLog::read_now(int wait_ms) {
  pollfd p{fd_, POLLIN, 0};
  while (poll(&p, 1, wait_ms) > 0) {
    char buffer[4096];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    text_.append(buffer, static_cast<std::size_t>(n));
    wait_ms = 0;
  }
  return text_;
}

// A timeout is not reported apart: a result of `timeout_s` or more can mean the line never came.
double wait_first_frame(StderrLog& log, Clock::time_point start, double timeout_s) {
  while (seconds_since(start) < timeout_s && log.read_now(50).find("first frame presented") == std::string::npos) {}
  return seconds_since(start);
}

unsigned long find_program_window(Display* display) {
  Window root_return = 0, parent_return = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent_return, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, "Pennuzzo Assistant") == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

void hide_program_window(bool hidden) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  if (const Window window = find_program_window(display)) {
    if (hidden) XUnmapWindow(display, window);
    else XMapWindow(display, window);
  }
  // Closing the connection also sends the queued map or unmap request.
  XCloseDisplay(display);
}

namespace {

std::uint64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

void yardstick_display() {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  glutSwapBuffers();
  static bool reported = false;
  if (!reported) std::fprintf(stderr, "pennuzzo: first frame presented\n");
  reported = true;
}

// Sleeping until an absolute time keeps the drawing time from adding to the 16.67 ms period. A
// late frame restarts the grid from now, so missed frames are not made up in a burst.
void yardstick_idle() {
  static std::uint64_t next = now_ns();
  next += 1000000000ull / 60;
  const std::uint64_t now = now_ns();
  if (next < now) next = now;
  const timespec until{static_cast<time_t>(next / 1000000000ull), static_cast<long>(next % 1000000000ull)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
  glutPostRedisplay();
}

}  // namespace

int run_yardstick(int argc, char** argv) {
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA);
  glutInitWindowSize(300, 300);
  // The title differs from the one find_program_window looks for, so this window is not taken for
  // the program's.
  glutCreateWindow("frame_cost yardstick");
  glutDisplayFunc(yardstick_display);
  glutIdleFunc(yardstick_idle);
  glutMainLoop();
  return 0;
}

const std::vector<std::string>& yardstick_env() {
  static const std::vector<std::string> env{"LP_NUM_THREADS=0", "ALSOFT_DRIVERS=null"};
  return env;
}

}  // namespace probe
