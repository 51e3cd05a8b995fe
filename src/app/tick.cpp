// The tick apart from the picture. Frames stop whenever the toolkit does not draw the window
// (unmapped, minimised, fully covered, on another workspace), yet the due-event watcher, the
// reminders and the notification sound must go on in real time: once a second without a
// frame, a tick runs them with the same rules and draws nothing. The desktop notifications'
// answers, the terminal's inbox, the audio device's pause and the frame counters for
// benchmarks live here too.
#include <GL/freeglut.h>

#include <csignal>
#include <cstdio>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "cli/inbox.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/desktop_notices.h"
#include "home/due_event_watcher.h"
#include "platform/clock.h"
#include "platform/desktop_notify.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "platform/workspace.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

std::uint64_t last_frame_or_tick_ns = 0;
std::uint64_t last_reminder_reading_ns = 0;  // boot clock, at the last frame's start or tick
bool shown = true;                           // the toolkit draws the window
std::uint64_t frames_run = 0, frames_presented = 0, pixels_presented = 0, ticks_run = 0;
volatile std::sig_atomic_t counters_requested = 0;

void bring_owl_forward() {
  glutShowWindow();            // maps a minimised or unmapped window
  bring_own_window_forward();  // onto the user's workspace, with focus
  // Home, where the bubble opens the event; through the open screen's own way out.
  if (current_screen() != Screen::kHome) request_transition(Transition::go(Screen::kHome));
  glutPostRedisplay();
}

// While anything is due and the window is not the active one, it asks for attention (the
// taskbar entry flags); seen, or nothing due, the request is withdrawn. Looked at twice a second.
constexpr std::uint64_t kAttentionPeriodNs = 500'000'000;
std::uint64_t attention_checked_ns = 0;
bool attention_asked = false;

void update_attention(std::uint64_t now_ns) {
  if (now_ns < attention_checked_ns + kAttentionPeriodNs) return;
  attention_checked_ns = now_ns;
  const bool wanted = !calendar().notices().empty() && !own_window_active();
  if (wanted == attention_asked) return;
  attention_asked = wanted;
  ask_own_window_attention(wanted);
}

void report_counters() {
  counters_requested = 0;
  std::fprintf(stderr, "pennuzzo: counters frames=%llu presented=%llu pixels=%llu ticks=%llu\n",
               static_cast<unsigned long long>(frames_run), static_cast<unsigned long long>(frames_presented),
               static_cast<unsigned long long>(pixels_presented), static_cast<unsigned long long>(ticks_run));
}

}  // namespace

float take_reminder_seconds() { return static_cast<float>(seconds_since(last_reminder_reading_ns, boottime_ns())); }

bool tick_due(std::uint64_t last_frame_or_tick, std::uint64_t now_ns) {
  return now_ns >= last_frame_or_tick + kTickPeriodNs;
}

void note_frame_presented(std::uint64_t now_ns, std::uint64_t pixels) {
  last_frame_or_tick_ns = now_ns;
  ++frames_run;
  if (pixels == 0) return;
  ++frames_presented;
  pixels_presented += pixels;
}

void note_frame_not_needed() { ++frames_run; }

void background_tick(std::uint64_t now_ns) {
  last_frame_or_tick_ns = now_ns;
  ++ticks_run;
  float dt = 0;
  // Hidden, the time since the last frame or tick is counted here and the next frame counts
  // from here, so the scene does not jump by the time unseen. Shown, frames come (a second
  // apart at the slowest) and count their own time: a tick just before one must not take it.
  if (!shown) GetGlobalTime(dt);
  watch_calendar(local_time_now(), take_reminder_seconds(), dt);
  pause_audio_while_silent();
}

void between_frames(std::uint64_t now_ns) {
  if (desktop_notify_take_activation()) bring_owl_forward();
  while (const auto answer = desktop_notify_take_answer()) answer_desktop_notice(*answer, local_time_now());
  if (counters_requested) report_counters();
  update_attention(now_ns);
  serve_inbox(now_ns);  // events handed over from the terminal; one stat a second
  if (tick_due(last_frame_or_tick_ns, now_ns)) background_tick(now_ns);
}

std::uint64_t next_tick_ns() { return last_frame_or_tick_ns + kTickPeriodNs; }

void window_status(int status) {
  const bool now_shown = status == GLUT_FULLY_RETAINED || status == GLUT_PARTIALLY_RETAINED;
  // The picture is current at once (a frame that redraws only what changed must draw it
  // whole here: the window's pixels may be gone).
  if (now_shown && !shown) glutPostRedisplay();
  shown = now_shown;
}

bool window_shown() { return shown; }

void request_counters() { counters_requested = 1; }

void use_window_for_pointer() { set_pointer_window_to_current_drawable(); }
