// The frame routine: local time, clear, the 512-unit projection, one screen chosen by
// menu_case_id, present, time the frame, clear the one-frame input, request the next frame.
// PENNUZZO_REPORT_FIRST_FRAME=1 prints one line to stderr once the first frame is presented.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/shared_state.h"
#include "calendar/event.h"
#include "calendar/screens.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/render.h"
#include "platform/local_time.h"
#include "quiz/quiz_screen.h"

namespace {

constexpr float kStallSeconds = 0.25f;  // a longer frame counts as no time at all

void begin_screen_matrices() {
  glLoadIdentity();
  PushScreenSpace();
  glEnable(GL_TEXTURE_2D);
}

void draw_screen() {
  if (menu_case_id < 0) {
    Render();
    return;
  }
  glBindTexture(GL_TEXTURE_2D, menu_case_id < 4 ? GUI[menu_case_id] : 0);
  spawn_question = false;
  RenderOnViewport();
  switch (menu_case_id) {
    case 0: event_list_screen(); break;
    case 1:
    case 2:
      if (edit_event) event_editor_screen();
      break;
    case 3: quiz_screen(); break;
    default: break;
  }
}

void report_first_frame_once() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  const char* value = std::getenv("PENNUZZO_REPORT_FIRST_FRAME");
  if (value && std::strcmp(value, "1") == 0) std::fprintf(stderr, "pennuzzo: first frame presented\n");
}

}  // namespace

void display() {
  frame_local_time = local_time_now();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  begin_screen_matrices();
  draw_screen();
  PopScreenSpace();
  glFlush();
  glFinish();
  glutSwapBuffers();
  report_first_frame_once();
  GetGlobalTime(global_time);
  if (global_time > kStallSeconds) global_time = 0;
  single_touch = false;
  reset_keys_state();
  schedule_next_frame();
}
