// The program's shared state: the flags through which screens meet, the texture handles
// filled at start-up, and the frame's local time. Each variable is defined once, in the
// module named beside it.
#pragma once

#include <GL/gl.h>

#include <ctime>

#include "engine/vector3f.h"

// app/state.cpp
extern int menu_case_id;        // -1 home, 0 event list, 1 editor, 2 due-event view, 3 quiz
extern bool enable_sfx;         // sound effects on (the notification sound ignores it)
extern std::tm frame_local_time;  // local time read at the start of the current frame
extern vector3f cam;            // viewer position for the particle watcher, always (0, 0, 0)

// app/state.cpp: texture handles, filled by init() in the fixed load order.
extern GLuint background, eye_l, eye_r, hat, tree, cloud, circle;
extern GLuint owl[3], owl_ce[3];
extern GLuint button[2];
extern GLuint button_close, button_add, button_trash, button_check, button_arrow_u, button_arrow_d;
extern GLuint icns[9];
extern GLuint GUI[4];
extern GLuint notify_circle;

// home/home_state.cpp
extern bool spawn_question;     // a question offer is under way
extern bool spawn_laugh;        // the quiz asks the owl to laugh
extern bool force_back_hm;      // the editor's confirm returns home (a due reminder was opened)
extern int n_notify;            // events found due by the last scan
extern bool new_notify;         // the last scan found at least one due event

// app/display.cpp: one whole frame; the editor runs it nested after delete and dismiss.
void display();
