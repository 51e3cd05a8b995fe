// Input callbacks: pointer position, left-button clicks and character keys.
// PENNUZZO_DEBUG_INPUT=1 prints every click (with its screen point) and key to stderr.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>

#include "app/app.h"
#include "engine/button.h"
#include "engine/input_state.h"
#include "gfx/frame_present.h"
#include "platform/program_settings.h"

namespace {
constexpr unsigned char kBackSpace = 8;
constexpr unsigned char kDelete = 127;
constexpr float kPointerOutside = -1000;  // window pixels left of and above every button

// BackSpace erases like the delete key, so typing can be corrected.
unsigned char normalise_key(unsigned char key) { return key == kBackSpace ? kDelete : key; }

bool debug_input() { return program_settings().debug_input; }

// A click is located where the last motion event left the pointer, as the buttons see it.
void report_click() {
  const FrameInput at = current_pointer();
  std::fprintf(stderr, "pennuzzo: click at window pixel (%g, %g) = screen point (%d, %d)\n", at.pointer_x, at.pointer_y,
               at.screen_x(), at.screen_y());
}
}  // namespace

namespace {
int least_side = 1, most_side = 1 << 30;
bool over_size = false;
}  // namespace

void hold_window_size(int least, int most) {
  least_side = least;
  most_side = most;
}

bool window_over_size() { return over_size; }

void reshape(int width, int height) {
  over_size = width > most_side || height > most_side;
  if (over_size || width != height) {
    const int side = std::clamp(std::min(width, height), least_side, most_side);
    glutReshapeWindow(side, side);
  }
  if (over_size) return;
  input_window_size(width, height);
  force_whole_frame();
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void mouse(int x, int y) {
  input_motion(static_cast<float>(x), static_cast<float>(y));
  note_user_activity();
}

void pointer_entry(int state) {
  if (state != GLUT_LEFT) return;
  // No motion event follows the pointer out of the window: forget where it was, so no
  // button stays hovered and the hover label clears.
  input_motion(kPointerOutside, kPointerOutside);
  glutPostRedisplay();
}

// A press is kept until a frame has taken it as a click, however soon the release follows.
void mouse_event(int button, int state, int, int) {
  if (button != GLUT_LEFT_BUTTON) return;
  note_user_activity();
  if (state != GLUT_DOWN) {
    input_release();
    return;
  }
  input_press();
  if (debug_input()) report_click();
  // A press is drawn at once rather than after the rest of a paced frame.
  glutPostRedisplay();
}

// Typed characters queue up in typing order for the text fields.
void keyboard_down(unsigned char key, int, int) {
  input_typed(normalise_key(key));
  note_user_activity();
  if (debug_input()) std::fprintf(stderr, "pennuzzo: key %d down\n", normalise_key(key));
  glutPostRedisplay();
}
