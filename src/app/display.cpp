// The frame routine: local time, clear, the 512-unit projection, the screen shown, present,
// time the frame, clear the one-frame input, request the next frame. A screen that leaves
// itself mid-frame asks for the frame to be drawn again at once, on the screen it opened.
// PENNUZZO_REPORT_FIRST_FRAME=1 prints one line to stderr once the first frame is presented;
// PENNUZZO_REPORT_SCREENS=1 one line each time a frame of another screen is presented (the
// end-to-end tests read which screen a click opened).
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "audio/audio_engine.h"
#include "calendar/event.h"
#include "calendar/screens.h"
#include "engine/debug_overlay.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/render.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "quiz/quiz_screen.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

constexpr float kStallSeconds = 0.25f;  // a longer frame counts as no time at all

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

// Everything of a frame up to presenting it.
void draw_frame() {
  reminder_time = take_reminder_seconds();
  frame_local_time = local_time_now();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  begin_screen_matrices();
  draw_screen();
  draw_debug_overlay();
  PopScreenSpace();
}

bool env_switch_on(const char* name) {
  const char* value = std::getenv(name);
  return value && std::strcmp(value, "1") == 0;
}

void report_first_frame_once() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  if (env_switch_on("PENNUZZO_REPORT_FIRST_FRAME")) std::fprintf(stderr, "pennuzzo: first frame presented\n");
}

void report_screen_change(Screen presented) {
  static const bool reporting = env_switch_on("PENNUZZO_REPORT_SCREENS");
  static bool reported_any = false;
  static Screen last = Screen::kHome;
  if (!reporting || (reported_any && presented == last)) return;
  reported_any = true;
  last = presented;
  std::fprintf(stderr, "pennuzzo: screen shown: %s\n", screen_name(presented));
}

}  // namespace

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
  glFlush();
  glFinish();
  glutSwapBuffers();
  note_frame_presented(monotonic_ns(), static_cast<std::uint64_t>(window_width_px) * window_height_px);
  pause_audio_while_silent();
  report_first_frame_once();
  report_screen_change(presented);
  GetGlobalTime(global_time);
  if (global_time > kStallSeconds) global_time = 0;
  end_input_frame();
  check_frame_end(depths, screen_name(drawn));
  schedule_next_frame();
}
