// Where the screens go. A screen's frame returns a Transition; the frame routine applies it in
// one place, after the screen's own leave, so every way out of a screen passes through it.
#pragma once

struct Event;

enum class Screen : int { kHome = -1, kEventList = 0, kEditor = 1, kDueEventView = 2, kQuiz = 3 };

// What a screen's frame asks for: stay, go to a screen (with the event it opens: the editor
// with none makes a new one), or go back to where the screen was opened from.
struct Transition {
  enum class Kind { kStay, kTo, kBack };
  Kind kind = Kind::kStay;
  Screen to = Screen::kHome;
  const Event* event = nullptr;

  static Transition stay() { return {}; }
  static Transition go(Screen screen, const Event* event = nullptr) { return {Kind::kTo, screen, event}; }
  static Transition back() { return {Kind::kBack, Screen::kHome, nullptr}; }
  bool leaves() const { return kind != Kind::kStay; }
};

// The screen shown. Only the frame routine changes it, when it applies a transition.
Screen current_screen();
void show_screen(Screen screen);
const char* screen_name(Screen screen);
