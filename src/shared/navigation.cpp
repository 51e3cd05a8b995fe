// Screen changes and the redraw request.
#include "shared/navigation.h"

#include "shared/state.h"

namespace {

bool redraw_requested = false;

void show(Screen screen) { menu_case_id = static_cast<int>(screen); }

}  // namespace

Screen current_screen() { return static_cast<Screen>(menu_case_id); }

const char* screen_name(Screen screen) {
  switch (screen) {
    case Screen::kHome: return "home";
    case Screen::kEventList: return "event list";
    case Screen::kEditor: return "event editor";
    case Screen::kDueEventView: return "due-event view";
    case Screen::kQuiz: return "quiz";
  }
  return "no screen";
}

void go_home() { show(Screen::kHome); }
void open_event_list() { show(Screen::kEventList); }

void open_event_in_editor(Event* event) {
  edit_event = event;
  show(Screen::kEditor);
}

void open_event_in_view(Event* event) {
  edit_event = event;
  show(Screen::kDueEventView);
}

void start_quiz() { show(Screen::kQuiz); }

void request_redraw_at_once() { redraw_requested = true; }

bool take_redraw_request() {
  const bool requested = redraw_requested;
  redraw_requested = false;
  return requested;
}

void show_no_screen_for_test() { menu_case_id = 7; }
