// frame_cost: what the program costs at its normal pace, beside a bare clear-and-swap loop
// paced by the same code, and how long it takes from start to its first presented frame.
// Needs DISPLAY (make bench starts a private Xvfb). Usage: frame_cost [seconds]
// Prints figures only; nothing here passes or fails.
#include <GL/freeglut.h>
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

// CPU seconds per wall second over `seconds`, after a settling second.
double cpu_share(pid_t pid, double seconds) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpu0 = cpu_seconds(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return (cpu_seconds(pid) - cpu0) / seconds_since(t0);
}

void stop(const Child& child) {
  kill(child.pid, SIGTERM);
  waitpid(child.pid, nullptr, 0);
  close(child.stderr_fd);
}

struct Measurement {
  double first_frame_s = -1, cpu_per_s = 0;
};

Measurement measure(const std::vector<std::string>& command, const std::string& dir, double seconds) {
  const auto start = Clock::now();
  const Child child = spawn(command, dir, {"PENNUZZO_REPORT_FIRST_FRAME=1", "ALSOFT_DRIVERS=null"});
  Measurement m;
  m.first_frame_s = wait_for_first_frame(child, start, 30);
  m.cpu_per_s = cpu_share(child.pid, seconds);
  stop(child);
  return m;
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
  const char* fps = std::getenv("PENNUZZO_FPS");
  std::printf("frame_cost: %.0f s per run, PENNUZZO_FPS=%s, assets in %s\n", seconds, fps ? fps : "(default 60)",
              PENNUZZO_ASSET_DIR);
  const Measurement program = measure({PENNUZZO_BINARY}, PENNUZZO_ASSET_DIR, seconds);
  const Measurement bare = measure({self, "--bare-loop"}, PENNUZZO_ASSET_DIR, seconds);
  std::printf("  start to first frame presented: %6.0f ms (pennuzzo)  %6.0f ms (bare loop)\n",
              program.first_frame_s * 1000, bare.first_frame_s * 1000);
  std::printf("  CPU seconds per wall second:    %6.3f    (pennuzzo, home scene)  %6.3f (bare clear-and-swap)\n",
              program.cpu_per_s, bare.cpu_per_s);
  return 0;
}
