// What keeps the editor from losing an event by accident: the bin's second click, and the
// save at exit of an event open in the editor.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "app/program_state.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/screen_common.h"
#include "gl/calendar_screens_support.h"
#include "shared/navigation.h"
#include "support/temp_dir.h"

namespace {

using namespace screens_test;

constexpr float kFrame = 1.0f / 60;

// Runs `frames` editor frames of dt seconds with no click; true if the bin stays armed.
bool idle_frames(BinArming& bin, int frames, float dt = kFrame) {
  for (int i = 0; i < frames; ++i)
    if (bin_deletes(bin, false, false, dt)) return false;
  return bin.armed;
}
bool idle(BinArming& bin, float seconds) { return idle_frames(bin, static_cast<int>(seconds / kFrame)); }

TEST(BinArming, OnlyASecondClickWithinThreeSecondsDeletes) {
  BinArming bin;
  EXPECT_FALSE(bin_deletes(bin, true, true, kFrame)) << "the first click arms";
  EXPECT_TRUE(bin.armed);
  EXPECT_TRUE(idle(bin, 2.9f));
  EXPECT_TRUE(bin_deletes(bin, true, true, kFrame));
  EXPECT_FALSE(bin.armed);
}

TEST(BinArming, ClicksInARowDeleteOnlyOnEverySecondOne) {
  // The reported fault: a user dismissing due events clicks the same place again and again.
  BinArming bin;
  EXPECT_FALSE(bin_deletes(bin, true, true, kFrame));
  idle(bin, 3.5f);
  EXPECT_FALSE(bin.armed) << "disarmed after 3 s";
  EXPECT_FALSE(bin_deletes(bin, true, true, kFrame)) << "a click after the time arms again";
  EXPECT_TRUE(bin.armed);
  idle(bin, 0.5f);
  EXPECT_TRUE(bin_deletes(bin, true, true, kFrame));
}

TEST(BinArming, AClickElsewhereDisarms) {
  BinArming bin;
  bin_deletes(bin, true, true, kFrame);
  EXPECT_FALSE(bin_deletes(bin, false, true, kFrame));
  EXPECT_FALSE(bin.armed);
  EXPECT_FALSE(bin_deletes(bin, true, true, kFrame)) << "so the next bin click only arms";
}

TEST(BinArming, StalledFramesCountNoTime) {
  BinArming bin;
  bin_deletes(bin, true, true, kFrame);
  EXPECT_TRUE(idle_frames(bin, 1000, 0)) << "0-second frames (stalls) do not run the time out";
}

class ExitSave : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    pin_frame_time(thursday());
  }
  void TearDown() override { reset_program_state(); }
  ScopedTempDir dir_;
};

TEST_F(ExitSave, AnEventOpenInTheEditorIsSavedAsIfConfirmed) {
  events.push_back(appointment(18, 12, 2026, 9, 0, "Dentista"));
  Event& open = events.back();
  open.type = kTypeReminder;
  open.remind_timer = 5000;
  open_event_in_editor(&open);
  std::strcpy(open.name, "Palestra");  // typed, not confirmed
  save_edit_at_exit();
  events.clear();
  LoadEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events.front().name, "Palestra");
  EXPECT_FLOAT_EQ(events.front().remind_timer, kLoadedReminderTimer) << "a loaded reminder is announced at once";
}

TEST_F(ExitSave, OnlyTheEditorWithAnEventSaves) {
  Event e;
  for (Screen screen : {Screen::kHome, Screen::kEventList, Screen::kDueEventView, Screen::kQuiz}) {
    EXPECT_FALSE(exit_saves_edit(screen, &e)) << screen_name(screen);
  }
  EXPECT_FALSE(exit_saves_edit(Screen::kEditor, nullptr));
  EXPECT_TRUE(exit_saves_edit(Screen::kEditor, &e));
}

TEST_F(ExitSave, TheDueEventViewSavesNothing) {
  events.push_back(appointment(17, 12, 2026, 11, 0, "Dentista"));
  open_event_in_view(&events.back());
  save_edit_at_exit();
  EXPECT_FALSE(std::filesystem::exists(dir_.file(kDatabaseFile)));
}

}  // namespace
