// The one door between screens: menu_case_id changes only here. A change shows from the
// next frame, unless a screen asks for the frame to be drawn again at once.
#pragma once

struct Event;

// The values of menu_case_id.
enum class Screen : int { kHome = -1, kEventList = 0, kEditor = 1, kDueEventView = 2, kQuiz = 3 };

Screen current_screen();
const char* screen_name(Screen screen);

void go_home();
void open_event_list();
// edit_event becomes `event` (the editor and the view show edit_event).
void open_event_in_editor(Event* event);
void open_event_in_view(Event* event);
// The quiz on question_id as it stands; the quiz module picks the question.
void start_quiz();

// The screen just left drew nothing worth showing: the frame routine draws the frame again,
// on the new screen, before presenting it.
void request_redraw_at_once();
// Whether a redraw was asked for since the last call; clears the request.
bool take_redraw_request();

// Tests: a screen number no screen answers to, so a frame draws only the frame around it.
void show_no_screen_for_test();
