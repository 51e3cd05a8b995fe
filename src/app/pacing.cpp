// Frame pacing through the toolkit's timer. Mesa's software renderer has no working swap
// control, so without pacing the loop would redraw as fast as the CPU allows. The event
// loop waits in the toolkit between frames; input posts a redisplay at once.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdlib>

#include "app/app.h"
#include "platform/clock.h"

namespace {

double target_fps = 60.0;
std::uint64_t last_frame_start_ns = 0;
unsigned timer_generation = 0;
volatile std::sig_atomic_t quit_requested = 0;

void on_frame_timer(int generation) {
  if (quit_requested) {
    glutLeaveMainLoop();
    return;
  }
  // Only the latest scheduled timer draws; older ones were overtaken by input-driven frames.
  if (static_cast<unsigned>(generation) == timer_generation) glutPostRedisplay();
}

}  // namespace

void set_frame_rate(double frames_per_second) { target_fps = frames_per_second < 0 ? 0 : frames_per_second; }

double frame_rate() { return target_fps; }

void configure_frame_pacing_from_environment() {
  if (const char* value = std::getenv("PENNUZZO_FPS")) set_frame_rate(std::atof(value));
}

void schedule_next_frame() {
  const std::uint64_t now = monotonic_ns();
  if (quit_requested) {
    glutLeaveMainLoop();
    return;
  }
  if (target_fps <= 0) {
    last_frame_start_ns = now;
    glutPostRedisplay();
    return;
  }
  const std::uint64_t period_ns = static_cast<std::uint64_t>(1e9 / target_fps);
  const std::uint64_t next_start = last_frame_start_ns + period_ns;
  // If we are already late, start the next frame now and re-anchor the schedule.
  const std::uint64_t wait_ns = next_start > now ? next_start - now : 0;
  last_frame_start_ns = wait_ns ? next_start : now;
  glutTimerFunc(static_cast<unsigned>((wait_ns + 999999) / 1000000), on_frame_timer,
                static_cast<int>(++timer_generation));
}

void request_quit() { quit_requested = 1; }
