// The program's shared state: the flags through which screens meet, the texture handles
// filled at start-up and the frame's local time. It sits below every screen, so the screens
// meet here without reaching up into the application shell. Defined in shared/state.cpp.
#pragma once

#include <GL/gl.h>

#include <ctime>

#include "engine/vector3f.h"

struct Event;

extern int menu_case_id;          // the screen shown; written only through shared/navigation.h
extern bool enable_sfx;           // sound effects on (the notification sound ignores it)
extern std::tm frame_local_time;  // local time read at the start of the current frame
extern vector3f cam;              // viewer position for the particle watcher, always (0, 0, 0)
extern Event* edit_event;         // the event the editor or the view shows; null when none

// Texture handles, filled by init() in the fixed load order.
extern GLuint background, eye_l, eye_r, hat, tree, cloud, circle;
extern GLuint owl[3], owl_ce[3];
extern GLuint button[2];
extern GLuint button_close, button_add, button_trash, button_check, button_arrow_u, button_arrow_d;
extern GLuint icns[9];
extern GLuint GUI[4];
extern GLuint notify_circle;

// Flags between the home scene and the other screens.
extern bool spawn_question;  // a question offer is under way
extern bool spawn_laugh;     // the quiz asks the owl to laugh
extern bool force_back_hm;   // the editor's confirm returns home (a due reminder was opened)
extern int n_notify;         // events found due by the last scan
extern bool new_notify;      // the last scan found at least one due event

// Every flag above and the screen as at start-up (home, sound on, nothing open, no redraw
// asked for); the textures and cam stay.
void reset_shared_flags();
