// A GL test fixture for the calendar screens: a temporary working folder for database.bin,
// a pinned Thursday, fresh screen state, and two ways to run frames: one screen's frame over
// black with an input the test builds (its transition returned, not applied), or the frame
// routine itself, fed through the input callbacks, where a test follows a way between screens.
#pragma once

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/event_list.h"
#include "calendar/screens.h"
#include "engine/input_state.h"
#include "gl/calendar_screens_support.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/gl_test_env.h"
#include "support/temp_dir.h"

namespace screens_test {

// A point on no button of any calendar screen.
constexpr float kNowhereX = 500, kNowhereY = 250;

class CalendarScreens : public testing::Test {
 protected:
  void SetUp() override {
    link_assets_into(dir_.path());  // the frame routine's sounds and pictures
    reset_program_state();
    pin_frame_time(thursday());
    calendar().load(kDatabaseFile);  // none yet; saves go to the working folder's file
    show_screen(Screen::kEventList);
    input_ = input_at_screen(kNowhereX, kNowhereY);
    input_.now = thursday();
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override { reset_program_state(); }

  // One frame of the calendar screen shown, with the test's input; the click and the typed
  // characters are the frame's only. Returns where the screen asks to go.
  Transition frame() {
    begin_test_frame();
    Transition next;
    switch (current_screen()) {
      case Screen::kEventList: next = event_list_screen(input_); break;
      case Screen::kEditor: next = event_editor_screen(input_); break;
      case Screen::kDueEventView: next = due_event_view_screen(input_); break;
      default: break;
    }
    end_test_frame();
    input_.click = false;
    input_.typed.clear();
    return next;
  }
  Transition click_at(float sx, float sy) {
    point_at_screen(input_, sx, sy);
    input_.click = true;
    const Transition next = frame();
    point_at_screen(input_, kNowhereX, kNowhereY);
    return next;
  }
  // Characters typed between this frame and the last.
  void type(const std::string& text) { input_.typed += text; }

  // The frame routine: a click through the callbacks at a screen point, then one frame.
  static void routine_click_at(float sx, float sy) {
    mouse(window_x_of(sx), window_y_of(sy));
    mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    mouse_event(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
    display();
    mouse(window_x_of(kNowhereX), window_y_of(kNowhereY));
  }
  // The frame routine opening a screen from the one shown, as a click there would.
  static void routine_open(Screen screen, const Event* event = nullptr) {
    request_transition(Transition::go(screen, event));
    display();
  }

  // Into the calendar (not saved), as the file had it.
  static const Event* add(const Event& e) { return screens_test::add_without_saving(e); }
  // Adds `e` and opens it on the editor or the due-event view, as the frame routine enters them.
  static const Event* open(const Event& e, Screen screen) {
    const Event* added = add(e);
    show(screen, added);
    return added;
  }
  static void show(Screen screen, const Event* event) {
    if (screen == Screen::kEditor) enter_event_editor(event);
    if (screen == Screen::kDueEventView) enter_due_event_view(event);
    show_screen(screen);
  }
  static EventEditorState& editor() { return event_editor_state(); }
  static Event& draft() { return event_editor_state().draft; }
  // The event in row `index` of the list's order.
  static const Event* at(int index) { return &calendar().row(static_cast<std::size_t>(index), thursday()); }

  // The record count at the head of database.bin once every save is done, or -1 without a file.
  long saved_count() const {
    calendar().finish_saves();
    const auto path = dir_.file(kDatabaseFile);
    if (!std::filesystem::exists(path)) return -1;
    return static_cast<long>((std::filesystem::file_size(path) - kCountSize) / kEventRecordSize);
  }

  ScopedTempDir dir_;
  FrameInput input_;
};

}  // namespace screens_test
