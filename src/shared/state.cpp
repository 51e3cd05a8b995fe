// Definitions of the shared state.
#include "shared/state.h"

#include "shared/navigation.h"

int menu_case_id = -1;
bool enable_sfx = true;
std::tm frame_local_time{};
vector3f cam;
Event* edit_event = nullptr;

GLuint background = 0, eye_l = 0, eye_r = 0, hat = 0, tree = 0, cloud = 0, circle = 0;
GLuint owl[3] = {}, owl_ce[3] = {};
GLuint button[2] = {};
GLuint button_close = 0, button_add = 0, button_trash = 0, button_check = 0, button_arrow_u = 0, button_arrow_d = 0;
GLuint icns[9] = {};
GLuint GUI[4] = {};
GLuint notify_circle = 0;

bool spawn_question = false;
bool spawn_laugh = false;
bool force_back_hm = false;
int n_notify = 0;
bool new_notify = false;

void reset_shared_flags() {
  go_home();
  take_redraw_request();
  enable_sfx = true;
  frame_local_time = std::tm{};
  edit_event = nullptr;
  spawn_question = false;
  spawn_laugh = false;
  force_back_hm = false;
  n_notify = 0;
  new_notify = false;
}
