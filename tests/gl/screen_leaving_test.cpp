// The frame routine and the screens: the calendar is watched whatever screen is open, and
// every way out of a screen (its own buttons, a desktop notification clicked) passes through
// that screen's leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/event_editor.h"
#include "home/due_event_watcher.h"
#include "platform/local_time.h"
#include "platform/pointer.h"
#include "quiz/question.h"
#include "quiz/quiz_screen.h"
#include "quiz/quiz_state.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/calendar_time.h"
#include "support/gl_test_env.h"

namespace {

// The arguments run day, month, year, hour, minute, weekday; the weekday counts from Sunday as 0,
// so 4 is Thursday.
const std::tm kThursday1000 = local_tm(17, 12, 2026, 10, 0, 4);

// Month and year are fixed to December 2026, so only the day, hour and minute place the event
// against the pinned clock. A name too long for the field is cut short by snprintf, still
// terminated.
Event appointment(const char* name, int day, int hour, int minute) {
  Event e;
  std::snprintf(e.name, sizeof e.name, "%s", name);
  e.type = kTypeAppointment;
  e.date = {day, 12, 2026};
  e.time = {hour, minute};
  return e;
}

class LeavingScreens : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    pin_local_time(&kThursday1000);
    const DesktopPoint far_away{5000, 5000};
    pin_desktop_pointer(&far_away);
  }
  void TearDown() override { reset_program_state(); }

  // Opens `screen` the way the frame routine does, through a transition from home.
  void open(Screen screen, const Event* event = nullptr) {
    // The request alone changes nothing the test can see; the frame run by display() carries it
    // out. The ASSERT below ends only this helper when it fails, so the calling test would run on.
    request_transition(Transition::go(screen, event));
    display();
    ASSERT_EQ(current_screen(), screen);
  }
};

TEST_F(LeavingScreens, NoticesAreToldWhateverScreenIsOpen) {
  for (const Screen screen : {Screen::kEventList, Screen::kEditor, Screen::kQuiz}) {
    SCOPED_TRACE(screen_name(screen));
    // Each pass starts afresh, so one notice and one chime are counted per screen and not added to
    // those of the screen before.
    reset_program_state();
    pin_local_time(&kThursday1000);
    open(screen);
    // Set only once the screen is open, so the frame that first finds the event due is one of that
    // screen's and not one of home's. From 10:00 to 11:00 is 60 minutes, hence kSixty below.
    calendar().set_events({appointment("Dentista", 17, 11, 0)});  // 60 minutes ahead
    const unsigned chimes = AudioEngine.spawn_count[0];
    display();
    EXPECT_EQ(current_screen(), screen);
    ASSERT_EQ(calendar().notices().size(), 1u);
    EXPECT_EQ(calendar().notices().front().kind, NoticeKind::kSixty);
    EXPECT_EQ(AudioEngine.spawn_count[0], chimes + 1) << "the chime comes at once";
    EXPECT_STREQ(AudioEngine.last_file[0], "notify.wav");
  }
}

TEST_F(LeavingScreens, ANotificationClickInTheQuizGivesTheReactionAndForgetsTheAnswer) {
  open(Screen::kQuiz);
  // Looked up from the question now showing, so the test holds whichever one the quiz opened with.
  const int right = questions[static_cast<std::size_t>(question_id)].right_answer;
  quiz_state().user_answer = right;
  // Counted after the quiz has opened, so only sounds started by leaving it make up the difference
  // of one.
  const unsigned played = AudioEngine.spawn_count[0];
  request_transition(Transition::go(Screen::kHome));
  display();
  EXPECT_EQ(current_screen(), Screen::kHome);
  EXPECT_EQ(quiz_state().user_answer, -1) << "the next quiz opens with no answer chosen";
  EXPECT_EQ(AudioEngine.spawn_count[0], played + 1);
  EXPECT_STREQ(AudioEngine.last_file[0], "right.wav") << "the owl reacts as to the close button";
}

TEST_F(LeavingScreens, ANotificationClickInTheEditorSavesTheTypingAndEndsIt) {
  open(Screen::kEditor);  // a new event
  event_editor_state().edit_tf = 1;
  // One byte above 127 ends the name, so the comparison below also shows that such a byte survives
  // saving. A hex escape takes in every hex digit after it, so it has to stand last in the
  // literal.
  std::strcpy(event_editor_state().draft.name, "Caff\xE8");
  request_transition(Transition::go(Screen::kHome));
  display();
  EXPECT_EQ(current_screen(), Screen::kHome);
  ASSERT_EQ(calendar().size(), 1u) << "the open edit is kept, as at exit";
  EXPECT_STREQ(calendar().row(0, kThursday1000).name, "Caff\xE8");
  EXPECT_FALSE(event_editor_state().open);
  EXPECT_EQ(event_editor_state().edit_tf, 0) << "typing ended with the editor";
  open(Screen::kEditor, &calendar().row(0, kThursday1000));
  EXPECT_EQ(event_editor_state().edit_tf, 0) << "the next event opens with no field being typed";
}

// The editor's tabs, clicked as the user does, then its confirm.
void click_in_editor(const WidgetRect& place) {
  begin_test_frame();
  FrameInput input = input_at_screen(place.x, place.y, true);
  input.now = kThursday1000;
  const Transition next = event_editor_screen(input);
  end_test_frame();
  if (next.leaves()) leave_event_editor();
}

TEST_F(LeavingScreens, SwitchingAnAppointmentToWeeklyAndBackKeepsItsDate) {
  const Event* stored = calendar().add(appointment("Visita", 23, 16, 30));  // next Wednesday
  // The editor is given the stored event itself, and the checks at the end read through the same
  // pointer.
  enter_event_editor(stored);
  click_in_editor(kTabRects[kTypeWeekly]);
  EXPECT_EQ(event_editor_state().draft.type, kTypeWeekly);
  click_in_editor(kTabRects[kTypeAppointment]);
  click_in_editor(kConfirmRect);
  // Asserted before the pointer is read: if confirming had replaced the event instead of updating
  // it, the test stops here and does not touch a stale one.
  ASSERT_TRUE(calendar().contains(stored));
  EXPECT_EQ(stored->type, kTypeAppointment);
  // Day 23 differs from the pinned day, 17, so a date reset to today on the way through weekly
  // would show.
  EXPECT_EQ(stored->date.day, 23);
  EXPECT_EQ(stored->date.month, 12);
  EXPECT_TRUE(calendar().scan(kThursday1000, 0).empty()) << "a week ahead: nothing to tell";
}

}  // namespace
