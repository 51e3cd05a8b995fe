// Frame pacing. Mesa's software renderer has no working swap control (and glXSwapIntervalEXT
// crashes there), so without pacing the loop would redraw as fast as the CPU allows. The
// toolkit's own timers follow the wall clock, which a user or NTP may set back; instead the
// idle function waits on the X connection with a deadline on the monotonic clock, so input
// wakes it at once and nothing stalls. While the home scene only breathes and blinks and
// nobody touches anything, frames come at the calm rate.
#include <GL/freeglut.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/app.h"
#include "app/quit_watch.h"
#include "engine/input_state.h"
#include "home/home_calm.h"
#include "home/owl_behaviour.h"
#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/program_settings.h"
#include "platform/window_watch.h"
#include "platform/x_wait.h"

namespace {

double target_fps = 60.0;
double calm_fps = 15.0;
std::uint64_t last_deadline_ns = 0;  // the start time the latest paced frame was due at
bool frame_posted = false;           // a paced frame was asked for and has not been drawn yet
bool calm_at_last_frame = false;
bool asleep_at_last_frame = false;
double paced_period_s = 0;  // the period the latest frame was started at
volatile std::sig_atomic_t quit_requested = 0;
// The toolkit's timers the program started and the toolkit has not run yet (it runs them
// between waits); each leaves the list as it runs.
struct ToolkitTimer {
  int id;
  std::uint64_t due_ns;  // monotonic
  void (*callback)(int);
  int value;
};
std::vector<ToolkitTimer> pending_toolkit_timers;
int last_toolkit_timer_id = 0;

void run_toolkit_timer(int id) {
  const auto timer = std::find_if(pending_toolkit_timers.begin(), pending_toolkit_timers.end(),
                                  [id](const ToolkitTimer& t) { return t.id == id; });
  if (timer == pending_toolkit_timers.end()) return;
  const ToolkitTimer due = *timer;
  pending_toolkit_timers.erase(timer);
  due.callback(due.value);
}

// The toolkit ignores its window being destroyed by another client; the program ends then.
// The watch hears of it; one round trip confirms it (and names it on stderr).
void end_when_window_destroyed() {
  if (window_destroy_seen() && !watched_window_exists()) request_quit();
}

// The calm rate for the scene the latest frame showed.
double calm_rate_now() { return calm_rate_for(asleep_at_last_frame, calm_fps); }

std::uint64_t current_period_ns(std::uint64_t now) {
  const std::uint64_t last_activity = last_user_activity_ns();
  return frame_period_ns(calm_at_last_frame, now > last_activity ? now - last_activity : 0, target_fps,
                         calm_rate_now());
}

// A termination signal and a notification's answer wake any wait at once; X input too.
void wait_for_input(std::uint64_t until_ns, std::uint64_t now_ns) {
  for (const ToolkitTimer& timer : pending_toolkit_timers) until_ns = std::min(until_ns, timer.due_ns);
  wait_for_x_input(wait_ms_until(until_ns, now_ns));
}

}  // namespace

std::uint64_t next_frame_deadline(std::uint64_t last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns) {
  const std::uint64_t deadline = last_deadline_ns + period_ns;
  // Waking a little after the slot keeps the slot, so the rate is the rate asked for; a whole
  // period late (a slow frame, or the first one) starts now and keeps the schedule from here.
  return now_ns >= deadline + period_ns ? now_ns : deadline;
}

PaceStep pace_step(std::uint64_t& last_deadline_ns, std::uint64_t now_ns, std::uint64_t period_ns) {
  const std::uint64_t due = last_deadline_ns + period_ns;
  if (due > now_ns) return {false, wait_ms_until(due, now_ns)};
  last_deadline_ns = next_frame_deadline(last_deadline_ns, now_ns, period_ns);
  return {true, 0};
}

unsigned wait_ms_until(std::uint64_t deadline_ns, std::uint64_t now_ns) {
  // Rounding up never starts a frame early.
  return deadline_ns > now_ns ? static_cast<unsigned>((deadline_ns - now_ns + 999999) / 1000000) : 0;
}

std::uint64_t frame_period_ns(bool calm_scene, std::uint64_t since_activity_ns, double fps, double calm) {
  const bool left_alone = since_activity_ns >= static_cast<std::uint64_t>(kCalmAfterSeconds * 1e9);
  const double rate = calm_scene && left_alone && calm > 0 && calm < fps ? calm : fps;
  return static_cast<std::uint64_t>(1e9 / rate);
}

float counted_frame_seconds(float measured_s, double period_s) {
  const double longest = std::max(static_cast<double>(kStallSeconds), 2 * period_s);
  return measured_s <= longest ? measured_s : 0;  // not a number counts as a stall too
}

double paced_frame_period_s() { return paced_period_s; }

namespace {

// 0 (or anything not a positive number) stands for "not paced"; the rest is held to the range,
// so a period is always a sensible whole number of nanoseconds.
double held_rate(double frames_per_second) {
  if (!(frames_per_second > 0)) return 0;
  return std::clamp(frames_per_second, kLeastFrameRate, kMostFrameRate);
}

}  // namespace

void set_frame_rate(double frames_per_second) { target_fps = held_rate(frames_per_second); }

double frame_rate() { return target_fps; }

void set_calm_frame_rate(double frames_per_second) { calm_fps = held_rate(frames_per_second); }

double calm_frame_rate() { return calm_fps; }

double calm_rate_for(bool owl_asleep, double calm) {
  return owl_asleep && calm > kAsleepFrameRate ? kAsleepFrameRate : calm;
}

void configure_frame_rates_from_environment() {
  set_frame_rate(program_settings().fps);
  set_calm_frame_rate(program_settings().calm_fps);
}

void configure_frame_pacing_from_environment() {
  configure_frame_rates_from_environment();
  watch_current_window(request_quit);
  watch_window(current_window_id());
  glutIdleFunc(pace_idle);
}

double slow_motion_grid(bool calm_scene, std::uint64_t since_activity_ns, double fps, double calm) {
  if (!(fps > 0 && calm > 0 && calm < fps)) return 0;  // unpaced, or no lower rate
  const bool at_full_rate_for_the_user = frame_period_ns(calm_scene, since_activity_ns, fps, calm) <
                                         frame_period_ns(calm_scene, ~std::uint64_t{0}, fps, calm);
  return at_full_rate_for_the_user ? 1.0 / calm : 0.0;
}

void schedule_next_frame() {
  frame_posted = false;
  calm_at_last_frame = home_scene_calm();
  asleep_at_last_frame = home_scene_asleep();
  const std::uint64_t now = monotonic_ns(), last_activity = last_user_activity_ns();
  slow_motion_grid_s = static_cast<float>(
      slow_motion_grid(calm_at_last_frame, now > last_activity ? now - last_activity : 0, target_fps, calm_rate_now()));
  if (target_fps <= 0) glutPostRedisplay();
}

void pace_idle() {
  note_event_loop_running();
  if (quit_requested) end_program();  // the exit handlers close the audio device
  const std::uint64_t now = monotonic_ns();
  end_when_window_destroyed();
  between_frames(now);
  if (!window_shown()) {
    // Nothing is drawn: sleep until the next tick, or input (the window shown again).
    wait_for_input(next_tick_ns(), now);
    return;
  }
  if (target_fps <= 0) {
    paced_period_s = 0;
    glutPostRedisplay();
    return;
  }
  if (!frame_posted && !sleeping_screen_wants_frame(now)) {
    // Nothing on this screen changes before its wake, input, or the next tick.
    note_frame_not_needed();
    wait_for_input(std::min(sleeping_screen_wake_ns(), next_tick_ns()), now);
    return;
  }
  const std::uint64_t period = current_period_ns(now);
  if (frame_posted) {
    // The toolkit has not drawn yet (the window may be hidden): wait rather than spin.
    wait_for_input(now + period, now);
    return;
  }
  const PaceStep step = pace_step(last_deadline_ns, now, period);
  if (step.start_frame) {
    paced_period_s = static_cast<double>(period) / 1e9;
    frame_posted = true;
    glutPostRedisplay();
    return;
  }
  wait_for_input(now + static_cast<std::uint64_t>(step.wait_ms) * 1000000, now);
}

void request_quit() { quit_requested = 1; }

void start_toolkit_timer(unsigned ms, void (*callback)(int), int value) {
  const int id = ++last_toolkit_timer_id;
  pending_toolkit_timers.push_back({id, monotonic_ns() + static_cast<std::uint64_t>(ms) * 1000000, callback, value});
  glutTimerFunc(ms, run_toolkit_timer, id);
}
