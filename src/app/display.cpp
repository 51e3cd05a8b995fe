// The frame routine: local time, clear, the 512-unit projection, the screen shown, present,
// time the frame, clear the one-frame input, request the next frame. A screen that leaves
// itself mid-frame asks for the frame to be drawn again at once, on the screen it opened.
// Frames are retained: only what changed is drawn and presented (PENNUZZO_RETAINED=0 draws
// and swaps every frame whole, as a yardstick).
// PENNUZZO_REPORT_FIRST_FRAME=1 prints one line to stderr once the first frame is presented;
// PENNUZZO_REPORT_SCREENS=1 one line each time a frame of another screen is presented (the
// end-to-end tests read which screen a click opened); PENNUZZO_REPORT_FRAMES=1, about once a
// second, the frames run and presented and the window pixels drawn since the last line.
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/event.h"
#include "calendar/screens.h"
#include "engine/debug_overlay.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "gfx/frame_present.h"
#include "gfx/retained_frame.h"
#include "home/render.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "platform/window_watch.h"
#include "quiz/quiz_screen.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

constexpr float kStallSeconds = 0.25f;  // a longer frame counts as no time at all

std::optional<bool> retained_frames;  // unset: as the settings say

void begin_screen_matrices() {
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

void draw_screen() {
  const Screen screen = current_screen();
  if (screen == Screen::kHome) {
    Render();
    return;
  }
  glBindTexture(GL_TEXTURE_2D, menu_case_id >= 0 && menu_case_id < 4 ? GUI[menu_case_id] : 0);
  spawn_question = false;
  RenderOnViewport();
  mark_static_layers();
  switch (screen) {
    case Screen::kEventList: event_list_screen(); break;
    case Screen::kEditor:
    case Screen::kDueEventView:
      if (edit_event) event_editor_screen();
      break;
    case Screen::kQuiz: quiz_screen(); break;
    default: break;
  }
}

// The overlay is drawn at once over whatever the frame shows, so it needs whole frames.
bool retaining() { return retained_frames.value_or(program_settings().retained) && !debug_overlay_enabled(); }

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

// Everything of a frame up to presenting it.
void draw_frame() {
  reminder_time = take_reminder_seconds();
  frame_local_time = local_time_now();
  begin_picture();
  draw_frame_picture();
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
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    pixels += static_cast<long long>(viewport[2]) * viewport[3];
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

void draw_frame_picture() {
  begin_screen_matrices();
  draw_screen();
  draw_debug_overlay();
  PopScreenSpace();
}

void set_retained_frames(bool on) {
  force_whole_frame();
  retained_frames = on;
}

void display() {
  const MatrixStackDepths depths = matrix_stack_depths();
  const Screen drawn = current_screen();
  begin_input_frame();
  Screen presented = drawn;
  draw_frame();
  while (take_redraw_request()) {
    presented = current_screen();
    draw_frame();
  }
  present_frame();
  // Told as soon as it is on screen: pausing the sound device below waits for its mixer
  // thread, a period long (some 20 ms), and is no part of presenting.
  report_first_frame_once();
  // A retained frame reports what it redrew (0 when nothing changed); a whole frame its window.
  const std::uint64_t window_px = static_cast<std::uint64_t>(window_width_px) * window_height_px;
  note_frame_presented(monotonic_ns(), retaining() ? static_cast<std::uint64_t>(last_frame_damage_px()) : window_px);
  pause_audio_while_silent();
  report_frame_figures();
  report_screen_change(presented);
  GetGlobalTime(global_time);
  if (global_time > kStallSeconds) global_time = 0;
  end_input_frame();
  check_frame_end(depths, screen_name(drawn));
  schedule_next_frame();
}
