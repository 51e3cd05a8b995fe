// What keeps the editor from losing an event by accident: the bin's second click, and the
// draft of an event open in the editor saved when the program ends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/event_editor.h"
#include "calendar/screen_common.h"
#include "calendar_lines_support.h"
#include "shared/navigation.h"
#include "support/temp_dir.h"

namespace {

using namespace lines_test;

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
    pin_local_time(&now_);
    ASSERT_EQ(calendar().load(database()), LoadOutcome::kMissing);
  }
  void TearDown() override { reset_program_state(); }
  std::string database() const { return dir_.file(kDatabaseFile).string(); }
  // What a start of the program would find in the file.
  std::vector<Event> saved_events() {
    Calendar next_start;
    next_start.load(database());
    return next_start.snapshot();
  }
  ScopedTempDir dir_;
  const std::tm now_ = thursday();
};

TEST_F(ExitSave, AnEventOpenInTheEditorIsSavedAsIfConfirmed) {
  Event stored = appointment(18, 12, 2026, 9, 0, "Dentista");
  stored.type = kTypeReminder;
  stored.remind_timer = 5000;
  const Event* open = calendar().add(stored);
  show_screen(Screen::kEditor);
  enter_event_editor(open);
  std::strcpy(event_editor_state().draft.name, "Palestra");  // typed, not confirmed
  leave_at_exit();
  ASSERT_EQ(calendar().size(), 1u);
  EXPECT_STREQ(calendar().row(0, now_).name, "Palestra") << "the calendar holds the draft";
  EXPECT_FLOAT_EQ(calendar().snapshot().front().remind_timer, 0) << "its interval started afresh, as a confirm does";
  const std::vector<Event> saved = saved_events();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_STREQ(saved.front().name, "Palestra");
  EXPECT_FLOAT_EQ(saved.front().remind_timer, kLoadedReminderTimer) << "a loaded reminder is announced at once";
}

TEST_F(ExitSave, ANewEventTypedInTheEditorIsAddedAtExit) {
  show_screen(Screen::kEditor);
  enter_event_editor(nullptr);
  std::strcpy(event_editor_state().draft.name, "Nuovo");
  leave_at_exit();
  const std::vector<Event> saved = saved_events();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_STREQ(saved.front().name, "Nuovo");
}

TEST_F(ExitSave, OnlyTheEditorSavesADraft) {
  for (Screen screen : {Screen::kHome, Screen::kEventList, Screen::kDueEventView, Screen::kQuiz}) {
    SCOPED_TRACE(screen_name(screen));
    reset_program_state();
    pin_local_time(&now_);
    calendar().set_events({appointment(17, 12, 2026, 11, 0, "Dentista")});  // not saved
    const Event* shown = &calendar().row(0, now_);
    show_screen(screen);
    if (screen == Screen::kDueEventView) enter_due_event_view(shown);
    leave_at_exit();
    EXPECT_FALSE(std::filesystem::exists(database())) << "nothing saved";
    EXPECT_STREQ(calendar().row(0, now_).name, "Dentista");
  }
}

}  // namespace

// The editor sleeps between frames until its next change: the cursor's blink while a field is
// typed in, the armed bin's disarming, whichever comes first; nothing otherwise.
TEST(EditorWake, ComesAtTheNextBlinkOrDisarmingAndNeverWithoutEither) {
  struct Case {
    const char* name;
    int edit_tf;
    float ecte;
    bool armed;
    float armed_s;
    float expected;  // negative: no change comes by itself
  };
  const Case cases[] = {
      {"nothing running", 0, 0.3f, false, 0, -1},
      {"typing in the name", 1, 0.2f, false, 0, 0.3f},
      {"typing in the description", 2, 0.5f, false, 0, 0},
      {"bin armed", 0, 0.2f, true, 1, 2},
      {"bin armed past its time", 0, 0, true, 3.5f, 0},
      {"both: the blink first", 1, 0.1f, true, 1, 0.4f},
      {"both: the disarming first", 1, 0.1f, true, 2.9f, 0.1f},
  };
  for (const Case& c : cases) {
    EventEditorState s;
    s.edit_tf = c.edit_tf;
    s.ecte = c.ecte;
    s.bin.armed = c.armed;
    s.bin.armed_s = c.armed_s;
    const float wake = editor_seconds_to_next_change(s);
    if (c.expected < 0) EXPECT_LT(wake, 0) << c.name;
    else EXPECT_NEAR(wake, c.expected, 1e-5) << c.name;
  }
}

// Woken when the blink is due, the frame that takes the real time since the last one toggles it.
TEST(EditorWake, TheFrameAtTheWakeTogglesTheCursor) {
  EventEditorState s;
  s.edit_tf = 1;
  s.ecte = 0.15f;
  const bool before = s.ec;
  advance_cursor_blink(s, editor_seconds_to_next_change(s) + 0.001f);
  EXPECT_NE(s.ec, before);
}
