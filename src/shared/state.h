// The program's shared state: whether sound effects are on and the texture handles filled at
// start-up. It sits below every screen. Defined in shared/state.cpp.
#pragma once

#include <GL/gl.h>

extern bool enable_sfx;  // sound effects on (the notification sound ignores it)

// Texture handles, filled by init() in the fixed load order.
extern GLuint background, eye_l, eye_r, hat, tree, cloud, circle;
extern GLuint owl[3], owl_ce[3];
extern GLuint button[2];
extern GLuint button_close, button_add, button_trash, button_check, button_arrow_u, button_arrow_d;
extern GLuint icns[9];
extern GLuint list_backdrop, editor_backdrop, quiz_backdrop;  // the other screens' pictures
extern GLuint notify_circle;

// Sound on, as at start-up; the textures stay.
void reset_shared_flags();
