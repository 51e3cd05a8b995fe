// Frame pacing through the toolkit's timer. Mesa's software renderer has no working swap
// control (and glXSwapIntervalEXT crashes there), so without pacing the loop would redraw as
// fast as the CPU allows. Between frames the event loop waits inside the toolkit; input
// posts a redisplay at once, and the pending timer still draws the next paced frame.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "app/app.h"
#include "platform/clock.h"

namespace {

constexpr unsigned kQuitWatchMs = 100;  // how soon a termination signal is noticed when idle

double target_fps = 60.0;
std::uint64_t last_deadline_ns = 0;  // start time the latest paced frame was scheduled for
bool timer_pending = false;
volatile std::sig_atomic_t quit_requested = 0;

void on_frame_timer(int) {
  timer_pending = false;
  glutPostRedisplay();
}

// Frames stop while the window is unmapped or covered, so the signal is watched on its own
// timer rather than at the end of a frame. The exit handlers close the audio device.
void on_quit_watch(int) {
  if (quit_requested) std::exit(0);
  glutTimerFunc(kQuitWatchMs, on_quit_watch, 0);
}

std::uint64_t frame_period_ns() { return static_cast<std::uint64_t>(1e9 / target_fps); }

}  // namespace

std::uint64_t next_frame_deadline(std::uint64_t last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns) {
  const std::uint64_t deadline = last_deadline_ns + period_ns;
  // Late (a slow frame, or the first one): start now and keep the schedule from here.
  return deadline <= now_ns ? now_ns : deadline;
}

unsigned wait_ms_until(std::uint64_t deadline_ns, std::uint64_t now_ns) {
  // The toolkit's timer counts whole milliseconds; rounding up never starts a frame early.
  return deadline_ns > now_ns ? static_cast<unsigned>((deadline_ns - now_ns + 999999) / 1000000) : 0;
}

void set_frame_rate(double frames_per_second) { target_fps = frames_per_second > 0 ? frames_per_second : 0; }

double frame_rate() { return target_fps; }

void configure_frame_pacing_from_environment() {
  if (const char* value = std::getenv("PENNUZZO_FPS")) set_frame_rate(std::atof(value));
  glutTimerFunc(kQuitWatchMs, on_quit_watch, 0);
}

void schedule_next_frame() {
  if (target_fps <= 0) {
    glutPostRedisplay();
    return;
  }
  // An input-driven frame came early: the paced frame already scheduled still follows.
  if (timer_pending) return;
  const std::uint64_t now = monotonic_ns();
  last_deadline_ns = next_frame_deadline(last_deadline_ns, now, frame_period_ns());
  timer_pending = true;
  glutTimerFunc(wait_ms_until(last_deadline_ns, now), on_frame_timer, 0);
}

void request_quit() { quit_requested = 1; }
