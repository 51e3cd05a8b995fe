// Input callbacks: pointer position, left-button clicks and character keys.
#include <GL/freeglut.h>

#include "app/app.h"
#include "engine/input_state.h"

namespace {
constexpr unsigned char kBackSpace = 8;
constexpr unsigned char kDelete = 127;

// BackSpace erases like the delete key, so typing can be corrected.
unsigned char normalise_key(unsigned char key) { return key == kBackSpace ? kDelete : key; }
}  // namespace

void reshape(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void mouse(int x, int y) {
  touch_coord_x = static_cast<float>(x);
  touch_coord_y = static_cast<float>(y);
}

void mouse_event(int button, int state, int, int) {
  if (button != GLUT_LEFT_BUTTON) return;
  single_touch = (state == GLUT_DOWN);
  // A press is drawn at once rather than after the rest of a paced frame.
  if (single_touch) glutPostRedisplay();
}

void keyboard_down(unsigned char key, int, int) {
  key_state[normalise_key(key)] = 1;
  glutPostRedisplay();
}

void keyboard_up(unsigned char key, int, int) { key_state[normalise_key(key)] = 0; }
