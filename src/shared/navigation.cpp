// The screen shown.
#include "shared/navigation.h"

namespace {
// Keeps the current screen, home until show_screen replaces it, and names screens for messages; a
// value outside the enum matches no case and gives "no screen".
Screen shown = Screen::kHome;
}  // namespace

Screen current_screen() { return shown; }

void show_screen(Screen screen) { shown = screen; }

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
