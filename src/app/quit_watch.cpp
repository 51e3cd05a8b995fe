// The quit watch: a semaphore posted by the signal handler, a thread that waits on it.
#include "app/quit_watch.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr auto kGrace = std::chrono::milliseconds(1000);  // a running frame loop sees the request at once
constexpr auto kPoll = std::chrono::milliseconds(20);

sem_t quit_signals;
std::atomic<bool> loop_running{false};
std::atomic<bool> exit_claimed{false};
std::atomic<bool> exit_work_done{false};
std::atomic<bool> watcher_ends{false};  // the watcher runs the exit: the frame thread is stuck

bool claim_exit() { return !exit_claimed.exchange(true); }

void wait_for_signal() {
  while (sem_wait(&quit_signals) != 0 && errno == EINTR) {}
}

// Waits up to `limit` for `condition`; whether it came.
template <typename Condition>
bool wait_for(Condition condition, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

[[noreturn]] void watch() {
  wait_for_signal();
  for (;;) {
    if (wait_for([] { return exit_claimed.load(); }, kGrace)) break;
    if (loop_running.load() && claim_exit()) {
      watcher_ends.store(true);
      std::exit(0);  // the frame thread is stuck: the exit runs here
    }
  }
  // The frame thread is ending the program: once its own work is done, nothing else (the
  // toolkit closing a connection to a stopped server) may hold the end back.
  while (!exit_work_done.load()) std::this_thread::sleep_for(kPoll);
  std::this_thread::sleep_for(kGrace);
  _exit(0);
}

}  // namespace

void start_quit_watch() {
  sem_init(&quit_signals, 0, 0);
  std::thread(watch).detach();
}

void quit_signal_arrived() { sem_post(&quit_signals); }

void note_event_loop_running() { loop_running.store(true); }

void end_program() {
  if (claim_exit()) std::exit(0);
  for (;;) pause();  // the watcher runs the exit
}

void note_exit_work_done() {
  exit_work_done.store(true);
  if (watcher_ends.load()) _exit(0);  // the toolkit's handler would wait on the stuck server
}
