// A GL test fixture for the calendar screens: a temporary working folder for database.bin,
// a pinned Thursday, fresh screen state, and frames dispatched on menu_case_id as the frame
// routine does (without the background, so pixels read over black).
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/program_state.h"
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
    reset_program_state();
    pin_frame_time(thursday());
    open_event_list();
    point_at_screen(kNowhereX, kNowhereY);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override { reset_program_state(); }

  // One frame of whichever calendar screen is selected (again at once when a screen asks, as
  // the frame routine does), then the frame end's input clear.
  void frame() {
    do {
      begin_test_frame();
      if (menu_case_id == 0) event_list_screen();
      if ((menu_case_id == 1 || menu_case_id == 2) && edit_event) event_editor_screen();
      end_test_frame();
    } while (take_redraw_request());
    single_touch = false;
    end_input_frame();
  }
  void click_at(float sx, float sy) {
    point_at_screen(sx, sy);
    single_touch = true;
    frame();
    point_at_screen(kNowhereX, kNowhereY);
  }
  // Characters typed between this frame and the last, as the keyboard callback queues them.
  void type(const std::string& text) {
    for (char c : text) input_typed(static_cast<std::uint8_t>(c));
  }

  Event& add(const Event& e) {
    events.push_back(e);
    return events.back();
  }
  Event& open(const Event& e, int screen) {
    Event& added = add(e);
    show(screen, &added);
    return added;
  }
  // Opens `event` on calendar screen 0 (list), 1 (editor) or 2 (due-event view).
  static void show(int screen, Event* event) {
    edit_event = event;
    if (screen == 1) open_event_in_editor(event);
    else if (screen == 2) open_event_in_view(event);
    else open_event_list();
  }
  Event* at(int index) { return &*std::next(events.begin(), index); }

  // The record count at the head of database.bin, or -1 without a file.
  long saved_count() const {
    const auto path = dir_.file(kDatabaseFile);
    if (!std::filesystem::exists(path)) return -1;
    return static_cast<long>((std::filesystem::file_size(path) - kCountSize) / kEventRecordSize);
  }

  ScopedTempDir dir_;
};

}  // namespace screens_test
