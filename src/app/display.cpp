// The frame routine: the frame's input and local time, the calendar's watch, clear, the
// 512-unit projection, the screen shown, present, time the frame, request the next frame.
// A screen's frame says where to go next; that transition is applied here and nowhere else,
// after the screen's own leave, and the frame is drawn again at once on the screen it opened.
// Frames are retained: only what changed is drawn and presented (PENNUZZO_RETAINED=0 draws
// and swaps every frame whole, as a yardstick). Screens sleep between frames until input, a
// change of what they show (the minute, the calendar's notices, an editor timer) or an
// exposure; their timers then advance by the real time between frames. The home scene sleeps
// so too while only the owl's own timers, its breath and the clock's seconds change it (and
// the desktop pointer's moves wake it).
// PENNUZZO_REPORT_FIRST_FRAME=1 prints one line to stderr once the first frame is presented;
// PENNUZZO_REPORT_SCREENS=1 one line each time a frame of another screen is presented (the
// end-to-end tests read which screen a click opened); PENNUZZO_REPORT_FRAMES=1, about once a
// second, the frames run and presented and the window pixels drawn since the last line;
// PENNUZZO_REPORT_FRAME_TIMES=1 one line per frame, when it began and how long it took.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event_editor.h"
#include "calendar/screens.h"
#include "engine/debug_overlay.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "gfx/frame_present.h"
#include "gfx/retained_frame.h"
#include "home/due_event_watcher.h"
#include "home/home_calm.h"
#include "home/render.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "platform/window_watch.h"
#include "quiz/quiz_screen.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

void begin_screen_matrices() {
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

// Where "back" leads from each screen: the screen it was last opened from.
Screen opened_from[5] = {Screen::kHome, Screen::kHome, Screen::kHome, Screen::kHome, Screen::kHome};
Screen& opener_of(Screen screen) { return opened_from[static_cast<int>(screen) + 1]; }

// A transition asked for from outside the screens (a desktop notification clicked), applied
// at the start of the next frame.
Transition outside_request;

// What the calendar puts on every screen's picture, apart from the minute.
struct CalendarLook {
  std::size_t notices = 0;
  std::size_t rows = 0;  // events added from outside the screen (the terminal) show at once
  const Event* bubble = nullptr;
  bool save_failed = false;
  bool operator==(const CalendarLook&) const = default;
};

CalendarLook calendar_look() {
  return {calendar().notices().size(), calendar().row_count(), calendar().bubble_event(), calendar().save_failed()};
}

// A sleeping screen's frame comes again on input, at wake_ns, or when the calendar's look changes.
struct SleepPlan {
  bool sleeping = false;
  std::uint64_t began_ns = 0;  // the last frame's start
  std::uint64_t wake_ns = 0;
  std::uint64_t input_serial = 0;
  CalendarLook calendar;
};
SleepPlan sleep_plan;

GLuint screen_backdrop(Screen screen) {
  switch (screen) {
    case Screen::kEventList: return list_backdrop;
    case Screen::kEditor:
    case Screen::kDueEventView: return editor_backdrop;
    case Screen::kQuiz: return quiz_backdrop;
    default: return 0;
  }
}

Transition draw_screen(const FrameInput& in) {
  const Screen screen = current_screen();
  if (screen == Screen::kHome) return Render(in);
  glBindTexture(GL_TEXTURE_2D, screen_backdrop(screen));
  RenderOnViewport();
  mark_static_layers();
  switch (screen) {
    case Screen::kEventList: return event_list_screen(in);
    case Screen::kEditor: return event_editor_screen(in);
    case Screen::kDueEventView: return due_event_view_screen(in);
    case Screen::kQuiz: return quiz_screen(in);
    default: return Transition::stay();
  }
}

// Every way out of a screen passes here.
void leave(Screen screen) {
  switch (screen) {
    case Screen::kHome: leave_home(); break;
    case Screen::kEditor: leave_event_editor(); break;
    case Screen::kQuiz: owl_react(leave_quiz()); break;
    default: break;
  }
}

void enter(Screen screen, const Event* event) {
  switch (screen) {
    case Screen::kEditor: enter_event_editor(event); break;
    case Screen::kDueEventView: enter_due_event_view(event); break;
    case Screen::kQuiz: enter_quiz(); break;
    default: break;
  }
}

void apply(const Transition& transition) {
  const Screen from = current_screen();
  const Screen to = transition.kind == Transition::Kind::kBack ? opener_of(from) : transition.to;
  leave(from);
  if (transition.kind == Transition::Kind::kTo && to != from) opener_of(to) = from;
  enter(to, transition.event);
  show_screen(to);
}

// The overlay is drawn at once over whatever the frame shows, so it needs whole frames.
bool retaining() { return program_settings().retained && !debug_overlay_enabled(); }

// Clears, or begins recording (the replay clears what it draws again).
void begin_picture() {
  glClearColor(0, 0, 0, 0);
  if (!retaining()) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    force_whole_frame();  // a retained frame after this one cannot trust the pixels
    return;
  }
  watch_window(current_window_id());
  if (take_window_wiped()) force_whole_frame();
  begin_retained_frame();
}

// Seconds from the frame's time until the picture of `screen` changes with no input; a
// negative value: never before the next minute.
float seconds_to_screen_change(Screen screen, const FrameInput& in) {
  if (in.held) return 0;  // an arrow held down repeats, a pressed button shows it
  if (screen == Screen::kEditor) return editor_seconds_to_next_change(event_editor_state());
  return -1;
}

// The home scene sleeps while only its own timers, its breath and its clock change it: its
// next frame comes then, or with input, the pointer moving, a notice or an exposure.
// Seconds from now, or a negative value while it must draw every frame.
double home_sleep_seconds(const FrameInput& in) {
  constexpr float kLongestSleepSeconds = 1;  // the clock's seconds turn sooner anyway
  const float quiet_s = home_seconds_quiet(static_cast<float>(paced_frame_period_s()), kLongestSleepSeconds);
  if (!(quiet_s > 0) || !home_scene_calm() || !pointer_motion_listened()) return -1;
  // The clock line shows seconds; a little past their turn, so the frame finds the new one.
  const bool second_turned = local_time_now().tm_sec != in.now.tm_sec;
  const double to_second = second_turned ? 0 : seconds_to_next_wall_second();
  const double since_began_s = static_cast<double>(monotonic_ns() - sleep_plan.began_ns) / 1e9;
  const double to_owl_change = std::max(0.0, static_cast<double>(quiet_s) - since_began_s);
  // A new second waits for the owl's change that follows within a frame period, and both are
  // drawn in one frame: the clock is no later than it was with a frame every period.
  const bool together = to_owl_change <= to_second + paced_frame_period_s();
  return (together ? to_owl_change : to_second) + 0.001;
}

// Seconds from now until a sleeping screen other than home changes with no input.
double screen_sleep_seconds(Screen screen, const FrameInput& in) {
  // A little past the minute's turn, so the frame finds the new minute.
  double wait_s = 60 - in.now.tm_sec + 0.05;
  const float change_s = seconds_to_screen_change(screen, in);
  if (change_s >= 0) wait_s = std::min(wait_s, change_s + 0.001);
  return wait_s;
}

void plan_sleep(const FrameInput& in, std::uint64_t began_ns) {
  const Screen screen = current_screen();
  sleep_plan.began_ns = began_ns;
  const double wait_s = screen == Screen::kHome ? home_sleep_seconds(in) : screen_sleep_seconds(screen, in);
  sleep_plan.sleeping = retaining() && wait_s >= 0;
  sleep_plan.wake_ns = monotonic_ns() + static_cast<std::uint64_t>(std::max(0.0, wait_s) * 1e9);
  sleep_plan.calendar = calendar_look();
}

// The longest gap between two frames that counts as the scene's time rather than a stall:
// a sleep of the home scene's is as long as it planned.
double expected_frame_gap_s() {
  const double period_s = paced_frame_period_s();
  if (!sleep_plan.sleeping || current_screen() != Screen::kHome) return period_s;
  return std::max(period_s, static_cast<double>(sleep_plan.wake_ns - sleep_plan.began_ns) / 1e9);
}

FrameInput take_frame_input(std::uint64_t began_ns) {
  sleep_plan.input_serial = input_serial();
  FrameInput in = begin_input_frame();
  // The time since the last frame began (or the last tick, which counted what came before).
  float since_last_s = 0;
  GetGlobalTime(since_last_s);
  in.dt = counted_frame_seconds(since_last_s, expected_frame_gap_s());
  // A screen that slept counts the real time since its last frame (its bin and cursor follow it).
  if (sleep_plan.sleeping && current_screen() != Screen::kHome) {
    std::uint64_t last = sleep_plan.began_ns;
    in.dt = static_cast<float>(std::min(3600.0, seconds_since(last, began_ns)));
  }
  in.reminder_dt = take_reminder_seconds();
  in.now = local_time_now();
  return in;
}

// Everything of a frame up to presenting it.
Transition draw_frame(const FrameInput& in) {
  begin_picture();
  return draw_frame_picture(in);
}

void present_frame() {
  if (retaining()) {
    present_retained_frame();
    return;
  }
  glFlush();
  glFinish();
  glutSwapBuffers();
}

// Frames run, frames presented and pixels drawn, summed over about a second.
void report_frame_figures() {
  static const bool reporting = program_settings().report_frames;
  if (!reporting) return;
  static std::uint64_t since_ns = monotonic_ns();
  static unsigned long frames = 0, presented_before = frames_presented(), swaps = 0;
  static long long pixels = 0;
  ++frames;
  if (retaining()) {
    pixels += last_frame_damage_px();
  } else {
    const FrameInput window = current_pointer();
    pixels += static_cast<long long>(window.window_width) * window.window_height;
    ++swaps;
  }
  const std::uint64_t now = monotonic_ns();
  if (now - since_ns < 1000000000ull) return;
  const unsigned long presented = frames_presented() - presented_before + swaps;
  std::fprintf(stderr, "pennuzzo: %lu frames, %lu presented, %lld pixels drawn in %.3f s\n", frames, presented, pixels,
               static_cast<double>(now - since_ns) / 1e9);
  since_ns = now;
  frames = swaps = 0;
  pixels = 0;
  presented_before = frames_presented();
}

// Monotonic microseconds, so a benchmark can find the longest frame of a moment it chose.
void report_frame_time(std::uint64_t began_ns) {
  static const bool reporting = program_settings().report_frame_times;
  if (!reporting) return;
  std::fprintf(stderr, "pennuzzo: frame at %llu us took %llu us\n", static_cast<unsigned long long>(began_ns / 1000),
               static_cast<unsigned long long>((monotonic_ns() - began_ns) / 1000));
}

void report_first_frame_once() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  if (program_settings().report_first_frame) std::fprintf(stderr, "pennuzzo: first frame presented\n");
}

void report_screen_change(Screen presented) {
  static const bool reporting = program_settings().report_screens;
  static bool reported_any = false;
  static Screen last = Screen::kHome;
  if (!reporting || (reported_any && presented == last)) return;
  reported_any = true;
  last = presented;
  std::fprintf(stderr, "pennuzzo: screen shown: %s\n", screen_name(presented));
}

}  // namespace

bool sleeping_screen_wants_frame(std::uint64_t now_ns) {
  if (!sleep_plan.sleeping) return true;
  const bool pupils_may_follow = current_screen() == Screen::kHome && pointer_place_change_pending();
  return input_serial() != sleep_plan.input_serial || now_ns >= sleep_plan.wake_ns || window_wipe_pending() ||
         pupils_may_follow || !(calendar_look() == sleep_plan.calendar);
}

std::uint64_t sleeping_screen_wake_ns() { return sleep_plan.wake_ns; }

Transition draw_frame_picture(const FrameInput& in) {
  begin_screen_matrices();
  const Transition next = draw_screen(in);
  draw_debug_overlay();
  PopScreenSpace();
  return next;
}

void request_transition(const Transition& transition) { outside_request = transition; }

void leave_at_exit() {
  leave(current_screen());
  calendar().finish_saves();
}

void display() {
  if (window_over_size()) return schedule_next_frame();  // asked back to its size: drawn then
  const std::uint64_t began_ns = monotonic_ns();
  const MatrixStackDepths depths = matrix_stack_depths();
  const Screen drawn = current_screen();
  FrameInput in = take_frame_input(began_ns);
  if (outside_request.leaves()) {
    apply(outside_request);
    outside_request = Transition::stay();
  }
  // Told whatever the screen: the list, the editor and the quiz miss no notice.
  watch_calendar(in.now, in.reminder_dt, in.dt);
  Transition next = draw_frame(in);
  // A screen left mid-frame drew nothing worth showing: the new one is drawn at once, without
  // the click that left (a few rounds at most, so two screens can never bounce forever).
  for (int round = 0; next.leaves() && round < 4; ++round) {
    apply(next);
    in = in.without_click();
    // The home scene is not woken by a sleeping screen's long frame time.
    if (current_screen() == Screen::kHome) in.dt = counted_frame_seconds(in.dt, paced_frame_period_s());
    next = draw_frame(in);
  }
  const Screen presented = current_screen();
  present_frame();
  // Told as soon as it is on screen: pausing the sound device below waits for its mixer
  // thread, a period long (some 20 ms), and is no part of presenting.
  report_first_frame_once();
  // A retained frame reports what it redrew (0 when nothing changed); a whole frame its window.
  const std::uint64_t window_px = static_cast<std::uint64_t>(in.window_width) * in.window_height;
  note_frame_presented(monotonic_ns(), retaining() ? static_cast<std::uint64_t>(last_frame_damage_px()) : window_px);
  pause_audio_while_silent();
  report_frame_figures();
  report_screen_change(presented);
  end_input_frame();
  check_frame_end(depths, screen_name(drawn));
  plan_sleep(in, began_ns);
  schedule_next_frame();
  report_frame_time(began_ns);
}
