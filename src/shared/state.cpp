// Definitions of the shared state.
#include "shared/state.h"

#include "shared/navigation.h"

// Texture handles start at 0, which glGenTextures never hands out; reset_shared_flags leaves them
// alone and only returns to the home screen with sound effects on.
bool enable_sfx = true;

GLuint background = 0, eye_l = 0, eye_r = 0, hat = 0, tree = 0, cloud = 0, circle = 0;
GLuint owl[3] = {}, owl_ce[3] = {};
GLuint button[2] = {};
GLuint button_close = 0, button_add = 0, button_trash = 0, button_check = 0, button_arrow_u = 0, button_arrow_d = 0;
GLuint icns[9] = {};
GLuint list_backdrop = 0, editor_backdrop = 0, quiz_backdrop = 0;
GLuint notify_circle = 0;

void reset_shared_flags() {
  show_screen(Screen::kHome);
  enable_sfx = true;
}
