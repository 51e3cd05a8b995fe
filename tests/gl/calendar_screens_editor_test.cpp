// The event editor and the due-event view frame by frame: tabs, every arrow, the notice
// flags, text entry on the draft, confirm, delete and dismiss through the frame routine.
#include <climits>
#include <cstring>
#include <string>

#include "calendar/notices.h"
#include "gl/calendar_screens_fixture.h"
#include "shared/layout.h"

namespace {

using namespace screens_test;

// A rectangle's x and y serve directly as the point to click, so these tests follow the shared
// layout when a control moves. The arrows are clicked at plain numbers instead, and those need
// changing by hand.
constexpr float kTabX[3] = {kTabRects[0].x, kTabRects[1].x, kTabRects[2].x};
constexpr float kTabY = kTabRects[0].y;
constexpr float kConfirmX = kConfirmRect.x, kConfirmY = kConfirmRect.y;
// One spot with a different job on each screen: the bin in the editor, the dismiss in the
// due-event view, the close button in the list. Tests that change screen on a click here also
// check that the next screen does not take the same click.
constexpr float kLeaveX = kCloseRect.x, kLeaveY = kCloseRect.y;
constexpr float kNameX = kNameAreaRect.x, kNameY = kNameAreaRect.y;
constexpr float kDescriptionX = kDescriptionAreaRect.x, kDescriptionY = kDescriptionAreaRect.y;
// The editor and the view share one set of coordinates, shifted vertically. An arrow listed at y
// 385 is clicked at 410 in the editor, and its place in the view would be 365.
constexpr float kEditorOffset = 25, kViewOffset = -20;

class EventEditor : public CalendarScreens {};

TEST_F(EventEditor, TabsSetTheTypeInTheEditorOnly) {
  const Event* e = open(appointment(18, 12, 2026, 9, 0), Screen::kEditor);
  // Starts with a tab other than the event's own type 0 and ends on 2, so every click has a change
  // to show and the final type differs from the stored one.
  for (int t : {2, 1, 0, 2}) {
    EXPECT_FALSE(click_at(kTabX[t], kTabY).leaves());
    EXPECT_EQ(draft().type, t);
  }
  EXPECT_EQ(e->type, 0) << "the calendar's event waits for the confirm";
  // Leaving is what copies the draft into the calendar's event; until then e keeps type 0.
  leave_event_editor();
  EXPECT_EQ(e->type, 2);
  show(Screen::kDueEventView, e);
  // The same spot in the view must do nothing: a working tab 0 would turn the stored 2 into 0.
  click_at(kTabX[0], kTabY);
  EXPECT_EQ(e->type, 2);
}

TEST_F(EventEditor, EveryArrowWraps) {
  // Each case sets exactly one of the three member pointers and leaves the others null; the value
  // lambda below reads the field through the one that is set.
  struct Case {
    const char* label;
    Event event;
    float x, y;  // before the editor's offset
    int Event::*plain;
    int Date::*date;
    int Time::*time;
    int before, after;
  };
  // A field wraps within itself and carries nothing over: 1 March down gives day 31 with the month
  // left alone, and 1 February 2026 gives 28. The year is the exception, stopping at 1900, so its
  // before and after are equal. The weekday arrows lie where an appointment has its month arrows.
  const Case cases[] = {
      {"day up", appointment(31, 12, 2026, 9, 0), 105, 385, nullptr, &Date::day, nullptr, 31, 1},
      {"day down", appointment(1, 3, 2026, 9, 0), 105, 337, nullptr, &Date::day, nullptr, 1, 31},
      {"day down in February", appointment(1, 2, 2026, 9, 0), 105, 337, nullptr, &Date::day, nullptr, 1, 28},
      {"month up", appointment(5, 12, 2026, 9, 0), 150, 385, nullptr, &Date::month, nullptr, 12, 1},
      {"month down", appointment(5, 1, 2026, 9, 0), 150, 337, nullptr, &Date::month, nullptr, 1, 12},
      {"year up", appointment(5, 1, 2026, 9, 0), 210, 385, nullptr, &Date::year, nullptr, 2026, 2027},
      {"year down at 1900", appointment(5, 1, 1900, 9, 0), 210, 337, nullptr, &Date::year, nullptr, 1900, 1900},
      {"weekday up", weekly(6, 9, 0), 150, 385, &Event::wday, nullptr, nullptr, 6, 0},
      {"weekday down", weekly(0, 9, 0), 150, 337, &Event::wday, nullptr, nullptr, 0, 6},
      {"hour up", appointment(5, 1, 2027, 23, 0), 105, 289, nullptr, nullptr, &Time::hour, 23, 0},
      {"hour down, weekly", weekly(2, 0, 0), 105, 241, nullptr, nullptr, &Time::hour, 0, 23},
      {"minute up", appointment(5, 1, 2027, 9, 59), 150, 289, nullptr, nullptr, &Time::minute, 59, 0},
      {"minute down, weekly", weekly(2, 9, 0), 150, 241, nullptr, nullptr, &Time::minute, 0, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    calendar().clear();
    Event told = c.event;
    // Set beforehand so that the clearing of the flag by a change can be seen.
    told.notified_due = true;
    open(told, Screen::kEditor);
    // Looks the field up in the draft at each call, so the same lambda gives the value before and
    // after the click.
    auto value = [&]() -> int& {
      if (c.plain) return draft().*c.plain;
      if (c.date) return draft().date.*c.date;
      return draft().time.*c.time;
    };
    ASSERT_EQ(value(), c.before);
    frame();
    EXPECT_FALSE(click_at(c.x, c.y + kEditorOffset).leaves());
    EXPECT_EQ(value(), c.after);
    // Only the 1900 case has equal values: a click that changes nothing must leave the notice as
    // told.
    EXPECT_EQ(draft().notified_due, c.after == c.before) << "a change clears the due notice";
  }
}

TEST_F(EventEditor, ReminderIntervalArrowsWrapAndHaveNoPlaceInTheView) {
  // The interval runs over 0, 1 and 2: up from 2 wraps to 0, and down from 0 wraps back to 2.
  const Event* e = open(reminder(2), Screen::kEditor);
  click_at(kIntervalUpRect.x, kIntervalUpRect.y);
  EXPECT_EQ(draft().remind_every, 0);
  click_at(kIntervalDownRect.x, kIntervalDownRect.y);
  EXPECT_EQ(draft().remind_every, 2);
  click_at(kIntervalUpRect.x, kIntervalUpRect.y);
  leave_event_editor();
  ASSERT_EQ(e->remind_every, 0);
  show(Screen::kDueEventView, e);
  // The stored interval is 0 by now, so an arrow working in the view would make it 1.
  click_at(kIntervalUpRect.x, kIntervalUpRect.y);
  EXPECT_EQ(e->remind_every, 0);
}

TEST_F(EventEditor, TheViewHasNoArrows) {
  const Event* e = open(appointment(18, 12, 2026, 9, 0), Screen::kDueEventView);
  // Tries the heights the day arrows would have with the view's own offset, 365 and 317; the next
  // line tries the editor's, 410 and 362.
  for (float y : {385.0f, 337.0f}) EXPECT_FALSE(click_at(105, y + kViewOffset).leaves());
  for (float y : {385.0f, 337.0f}) EXPECT_FALSE(click_at(105, y + kEditorOffset).leaves());
  EXPECT_EQ(e->date.day, 18);
}

// Now is Thursday 17 December 2026, 10:40. Through the frame routine: the view opened from
// home, dismissed, and the home frame drawn at once.
TEST_F(EventEditor, TheViewRecordsNoticesAndDismissRemovesOnlyWhatIsDue) {
  // The first three flags are expected right after the view opens, the other two after the
  // dismiss.
  struct Case {
    const char* label;
    Event event;
    bool n60, n30, due, removed;
    bool due_after_dismiss;  // a weekly occurrence is marked told by the dismiss
  };
  // With 45 minutes left only the 60-minute notice is recorded. At 0 minutes left the due flag is
  // still unset on opening, yet the dismiss already removes the appointment. A weekly event is
  // never removed: if its time has come the dismiss marks it told, and Friday's, a full day away,
  // stays untouched.
  const Case cases[] = {
      {"appointment in 45 minutes", appointment(17, 12, 2026, 11, 25), true, false, false, false, false},
      {"appointment 10 minutes overdue", appointment(17, 12, 2026, 10, 30), true, true, true, true, true},
      {"appointment at this minute", appointment(17, 12, 2026, 10, 40), true, true, false, true, false},
      {"weekly event overdue", weekly(4, 10, 0), true, true, false, false, true},
      {"weekly event in its due minute", weekly(4, 10, 40), true, true, false, false, true},
      {"weekly event on another day", weekly(5, 10, 40), false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    calendar().clear();
    // A second event that is not due, so a dismiss that removed too much would leave 0 events
    // instead of 1.
    add(appointment(20, 12, 2026, 9, 0, "altro"));
    const Event* e = add(c.event);
    show_screen(Screen::kHome);
    routine_open(Screen::kDueEventView, e);
    ASSERT_EQ(current_screen(), Screen::kDueEventView);
    EXPECT_EQ(e->notified_60, c.n60);
    EXPECT_EQ(e->notified_30, c.n30);
    EXPECT_EQ(e->notified_due, c.due);
    routine_click_at(kLeaveX, kLeaveY);
    EXPECT_EQ(current_screen(), Screen::kHome);
    EXPECT_EQ(calendar().size(), c.removed ? 1u : 2u);
    // Only the pointer is passed here. The event's fields are read solely in the branch where it
    // is still listed, because e must not be followed after a removal.
    EXPECT_EQ(calendar().contains(e), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(e->notified_due, c.due_after_dismiss);
    }
    EXPECT_EQ(saved_count(), c.removed ? 1 : 2);
    EXPECT_TRUE(calendar().notices().empty()) << "the home frame drawn at once has nothing to announce";
  }
}

TEST_F(EventEditor, AWeeklyEventRescheduledOrSetUpIsToldFromTodayNotForThePast) {
  // Thursday 10:40. Neither event may be told late for a Wednesday before it was set so.
  Event told_friday = weekly(5, 10, 0);  // last Friday's occurrence told
  // 11 December 2026 is the Friday before the current Thursday. Together with the due flag it says
  // which occurrence has been told.
  told_friday.date = {11, 12, 2026};
  told_friday.notified_due = true;
  const Event* moved = open(told_friday, Screen::kEditor);
  click_at(150, 337 + kEditorOffset);  // weekday down twice: Wednesday
  click_at(150, 337 + kEditorOffset);
  leave_event_editor();  // the schedule is armed as the change goes to the calendar
  ASSERT_EQ(moved->wday, 3);
  EXPECT_FALSE(told_late(*moved, thursday()));
  // From Thursday 10:40 to Wednesday 10:00 is six days less 40 minutes, 8600 minutes. A count from
  // yesterday's Wednesday would be negative.
  EXPECT_DOUBLE_EQ(minutes_left(*moved, thursday()), 6 * 1440 - 40) << "next Wednesday at 10:00";

  calendar().clear();
  // The second way into the same trap: an appointment long past, already carrying weekday 3,
  // becomes weekly through the tab. Its January date must not pass for a missed occurrence.
  Event old_appointment = appointment(1, 1, 2026, 10, 0);
  old_appointment.wday = 3;
  const Event* converted = open(old_appointment, Screen::kEditor);
  click_at(kTabX[1], kTabY);
  leave_event_editor();
  ASSERT_EQ(converted->type, 1);
  EXPECT_FALSE(told_late(*converted, thursday()));
  EXPECT_DOUBLE_EQ(minutes_left(*converted, thursday()), 6 * 1440 - 40);
}

TEST_F(EventEditor, RaisingTheHourOfAnOverdueAppointmentRearmsItsNotices) {
  Event told = appointment(17, 12, 2026, 10, 0);
  // At 10:40 this 10:00 appointment is 40 minutes overdue, so all three notices count as given.
  told.notified_60 = told.notified_30 = told.notified_due = true;
  open(told, Screen::kEditor);
  const Event& e = draft();
  const float hour_up_y = 289 + kEditorOffset;
  frame();
  click_at(105, hour_up_y);
  ASSERT_EQ(e.time.hour, 11);
  // Each flag is cleared only if its threshold lies ahead again: 20 minutes left re-arms the due
  // notice but is still inside both 30 and 60, while 80 minutes re-arms those two as well.
  frame();  // 20 minutes left
  EXPECT_FALSE(e.notified_due);
  EXPECT_TRUE(e.notified_30);
  EXPECT_TRUE(e.notified_60);
  click_at(105, hour_up_y);
  ASSERT_EQ(e.time.hour, 12);
  frame();  // 80 minutes left
  EXPECT_FALSE(e.notified_30);
  EXPECT_FALSE(e.notified_60);
}

// Light pixels in a screen rectangle: drawn text.
int light_pixels(float left, float right, float bottom, float top) {
  // Counts samples taken every 1.5 units, not real pixels: a 60 by 16 area gives 41 by 11, or 451
  // at most. Only red is tested, so the background must be dark in red.
  int light = 0;
  for (float x = left; x <= right; x += 1.5f)
    for (float y = bottom; y <= top; y += 1.5f) light += read_screen_pixel(x, y).r > 120;
  return light;
}

TEST_F(EventEditor, TheBlinkingCursorNeverMovesTheLastWordOfTheDescription) {
  Event e = appointment(18, 12, 2026, 9, 0);
  std::strcpy(e.description, (std::string(36, 'a') + " parola").c_str());  // 43: the first line, full
  open(e, Screen::kEditor);
  click_at(kDescriptionX, kDescriptionY);
  ASSERT_EQ(event_editor_state().edit_tf, 2);
  // Characters are 10.25 wide from x 28, and the last word starts after 37 of them (36 letters and
  // a space), at 407.25. Lines are 20.5 apart, which puts the second at y 149.5.
  const float word_left = 28 + 37 * 10.25f, line_y = 170, next_y = 170 - 20.5f;
  // The text is the same in both passes. Since it fills the line exactly, a cursor counted as a
  // 44th character during wrapping would drag the whole word down with it.
  for (bool cursor : {false, true}) {
    SCOPED_TRACE(cursor ? "cursor shown" : "cursor hidden");
    event_editor_state().ec = cursor;
    frame();
    EXPECT_GT(light_pixels(word_left, word_left + 60, line_y + 2, line_y + 18), 20) << "the word on the first line";
    EXPECT_EQ(light_pixels(word_left, word_left + 60, next_y + 2, next_y + 18), 0) << "nothing of it below";
    EXPECT_EQ(light_pixels(28, 48, next_y + 2, next_y + 18) > 3, cursor) << "the cursor starts the next line";
  }
}

TEST_F(EventEditor, TypingGoesIntoTheFieldClickedUntilTheNextClick) {
  open(appointment(18, 12, 2026, 9, 0), Screen::kEditor);
  const Event& e = draft();
  click_at(kNameX, kNameY);
  EXPECT_EQ(event_editor_state().edit_tf, 1);
  type("Ciao mondo");  // all between two frames
  frame();
  EXPECT_STREQ(e.name, "Ciao mondo");
  // The delete character takes away the last letter typed.
  type("\x7f");
  frame();
  EXPECT_STREQ(e.name, "Ciao mond");

  click_at(kDescriptionX, kDescriptionY);
  EXPECT_EQ(event_editor_state().edit_tf, 2);
  // The description drops a return and goes on typing, unlike the name, where a return ends it.
  type("x\ry");
  frame();
  EXPECT_STREQ(e.description, "xy");
  EXPECT_STREQ(e.name, "Ciao mond");

  click_at(300, 300);  // outside both fields
  EXPECT_EQ(event_editor_state().edit_tf, 0);
  type("z");
  frame();
  EXPECT_STREQ(e.description, "xy");
}

TEST_F(EventEditor, ReturnInTheNameAndEscapeEndTyping) {
  open(appointment(18, 12, 2026, 9, 0), Screen::kEditor);
  const Event& e = draft();
  click_at(kNameX, kNameY);
  // Escape ends typing in the middle of a batch: the tab, return and X queued behind it in the
  // same frame must be dropped too, not only what is typed later.
  type("Palestra\x1b\t\rX");
  frame();
  EXPECT_STREQ(e.name, "Palestra");
  EXPECT_EQ(event_editor_state().edit_tf, 0);
  type("Y");
  frame();
  EXPECT_STREQ(e.name, "Palestra");

  click_at(kNameX, kNameY);
  // Clicking the field again appends to what it holds. The tab is ignored, X is added, the return
  // ends typing, and Y is lost.
  type("\tX\rY");
  frame();
  EXPECT_STREQ(e.name, "PalestraX");
  EXPECT_EQ(event_editor_state().edit_tf, 0);

  click_at(kDescriptionX, kDescriptionY);
  // The literal is split because a hex escape takes every hex digit that follows: joined, the b
  // would become part of the escape.
  type(
      "a\x1b"
      "b");
  frame();
  EXPECT_STREQ(e.description, "a");
  EXPECT_EQ(event_editor_state().edit_tf, 0);
}

TEST_F(EventEditor, AHeldArrowRepeatsAfterADelayAndMinutesMoveInFives) {
  // From 17:00 to 09:30 without 37 clicks.
  open(appointment(18, 12, 2026, 17, 0), Screen::kEditor);
  const Event& e = draft();
  // Repeats are timed by dt, so each frame here has to last a real sixtieth of a second.
  input_.dt = 1.0f / 60;
  auto hold = [&](float sx, float sy, int frames) {
    point_at_screen(input_, sx, sy);
    input_.click = input_.held = true;  // the press
    for (int i = 0; i < frames; ++i) frame();
    input_.held = false;
    // One frame with the button up lets the editor see the release before the pointer moves away.
    frame();
    point_at_screen(input_, kNowhereX, kNowhereY);
  };
  hold(105, 241 + kEditorOffset, 60);  // the press, then 59 frames held: repeats at 0.4 .. 0.9 s
  // One step from the press and six from the repeats at 0.4, 0.5 and so on to 0.9 s: 17 becomes
  // 10. The 59 held frames last about 0.98 s, just short of an eighth step.
  EXPECT_EQ(e.time.hour, 17 - 1 - 6);
  hold(150, 289 + kEditorOffset, 60);
  EXPECT_EQ(e.time.minute, 30) << "1, then 5, 10 ... 30";
  EXPECT_EQ(e.time.hour, 10);
  hold(105, 241 + kEditorOffset, 1);  // a plain click steps once
  EXPECT_EQ(e.time.hour, 9);
  EXPECT_EQ(e.time.minute, 30);
  // A full second, well past the 0.4 s delay, so a hold that had not ended would show.
  for (int i = 0; i < 60; ++i) frame();  // released: nothing more
  EXPECT_EQ(e.time.hour, 9);
}

TEST_F(EventEditor, AClickOnAFieldInTheViewNeverStartsEditing) {
  const Event* e = open(appointment(18, 12, 2026, 9, 0), Screen::kDueEventView);
  for (auto [x, y] : {std::pair{kNameX, kNameY}, std::pair{kDescriptionX, kDescriptionY}}) {
    click_at(x, y);
    EXPECT_EQ(event_editor_state().edit_tf, 0);
    // Typed after each click, so a field that had silently taken the focus would end up holding a
    // z.
    type("z");
    frame();
  }
  EXPECT_STREQ(e->name, "");
  EXPECT_STREQ(e->description, "");
}

// Through the frame routine: confirm goes back to where the editor was opened from.
TEST_F(EventEditor, ConfirmReturnsToTheListOrHomeForABubbleReminder) {
  const Event* e = add(appointment(18, 12, 2026, 9, 0));
  routine_open(Screen::kEditor, e);  // from the list
  ASSERT_EQ(current_screen(), Screen::kEditor);
  routine_click_at(kConfirmX, kConfirmY);
  EXPECT_EQ(current_screen(), Screen::kEventList);
  EXPECT_EQ(calendar().size(), 1u);
  EXPECT_EQ(saved_count(), 1);

  Event due = reminder(1);
  due.remind_timer = 7300;
  const Event* r = add(due);
  // The confirm before this left the list on screen. The editor returns to the screen it was
  // opened from, so home must be current before the reminder is opened.
  show_screen(Screen::kHome);
  routine_open(Screen::kEditor, r);  // as the bubble opens a due reminder
  routine_click_at(kConfirmX, kConfirmY);
  EXPECT_EQ(current_screen(), Screen::kHome);
  EXPECT_EQ(calendar().size(), 2u);
  // Index 1 is the reminder, added second.
  EXPECT_FLOAT_EQ(calendar().snapshot().at(1).remind_timer, 0) << "its interval starts again";
  EXPECT_EQ(saved_count(), 2);
}

// Through the frame routine, from the list: the bin lies where the list has its close button.
TEST_F(EventEditor, DeleteRemovesTheEventAndShowsTheListInTheSameFrame) {
  add(appointment(20, 12, 2026, 9, 0, "resta"));
  const Event* going = add(appointment(18, 12, 2026, 9, 0, "via"));
  routine_open(Screen::kEditor, going);
  routine_click_at(kLeaveX, kLeaveY);  // arms the bin
  ASSERT_EQ(calendar().size(), 2u);
  routine_click_at(kNameX, kNameY);  // editing when the delete click comes; this click disarms
  ASSERT_EQ(event_editor_state().edit_tf, 1);
  routine_click_at(kLeaveX, kLeaveY);
  ASSERT_EQ(calendar().size(), 2u) << "a click elsewhere disarmed it";
  // The count stays at -1 until something is saved: neither arming nor disarming the bin writes
  // the calendar.
  EXPECT_EQ(saved_count(), -1);
  routine_click_at(kLeaveX, kLeaveY);
  ASSERT_EQ(calendar().size(), 1u);
  EXPECT_STREQ(calendar().row(0, thursday()).name, "resta");
  EXPECT_EQ(current_screen(), Screen::kEventList) << "the list's close button must not take the delete click";
  EXPECT_FALSE(event_editor_state().open) << "nothing left to save or type into";
  EXPECT_EQ(saved_count(), 1);
}

TEST_F(EventEditor, ADeleteOfAnEventNoLongerListedRemovesNothing) {
  add(appointment(20, 12, 2026, 9, 0, "resta"));
  const Event* gone = open(appointment(18, 12, 2026, 9, 0, "via"), Screen::kEditor);
  // The draft is still open while its event leaves the calendar. The delete must look for that
  // very event, not for a position in the list, or the remaining one would go in its place.
  calendar().remove(gone);  // while it is open
  click_at(kLeaveX, kLeaveY);
  const Transition deleted = click_at(kLeaveX, kLeaveY);
  EXPECT_EQ(deleted.kind, Transition::Kind::kBack);
  ASSERT_EQ(calendar().size(), 1u);
  EXPECT_STREQ(calendar().row(0, thursday()).name, "resta");
  EXPECT_EQ(saved_count(), 1);
}

TEST_F(EventEditor, TheBinAsksOnceMoreTurningRedAndDeletesOnlyOnTheSecondClickInTime) {
  const Event* e = open(appointment(18, 12, 2026, 9, 0, "resta"), Screen::kEditor);
  // Near-white pixels of the bin's picture, and the tag's dark red and white text below it.
  auto bin_white = [] {
    // The bin's white is sampled over a square around its centre; the count in the unarmed state
    // is the reference for the later comparisons.
    int n = 0;
    for (float x = kLeaveX - 14; x <= kLeaveX + 14; x += 1.5f)
      for (float y = kLeaveY - 13; y <= kLeaveY + 13; y += 1.5f) {
        const Rgba c = read_screen_pixel(x, y);
        if (c.r > 200 && c.g > 200 && c.b > 200) ++n;
      }
    return n;
  };
  auto tag_pixels = [](int& dark_red, int& white) {
    dark_red = white = 0;
    for (float x = 424; x <= 498; x += 1.5f)
      for (float y = 455; y <= 469; y += 1.5f) {
        const Rgba c = read_screen_pixel(x, y);
        // The ranges do not overlap: the tag's red has green and blue under 40, its text has all
        // three channels over 200.
        if (c.r > 100 && c.r < 180 && c.g < 40 && c.b < 40) ++dark_red;
        if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
      }
  };
  frame();
  int dark_red = 0, white = 0;
  const int white_unarmed = bin_white();
  tag_pixels(dark_red, white);
  EXPECT_GT(white_unarmed, 10);
  EXPECT_EQ(dark_red, 0);

  EXPECT_FALSE(click_at(kLeaveX, kLeaveY).leaves());
  EXPECT_EQ(calendar().size(), 1u);
  EXPECT_EQ(saved_count(), -1) << "nothing saved by arming";
  EXPECT_EQ(bin_white(), 0) << "the armed bin is red from the click's own frame";
  tag_pixels(dark_red, white);
  EXPECT_GT(dark_red, 100) << "the tag";
  EXPECT_GT(white, 10) << "its text";

  // Seven frames of 0.5 s make 3.5 s, past the limit of 3. Setting dt back to 0 stops time, so the
  // clicks and checks that follow use up none of it.
  input_.dt = 0.5f;  // 3 s and a little more pass
  for (int i = 0; i < 7; ++i) frame();
  input_.dt = 0;
  EXPECT_EQ(bin_white(), white_unarmed) << "disarmed after 3 s";
  click_at(kLeaveX, kLeaveY);
  EXPECT_EQ(calendar().size(), 1u) << "a click after the time arms again, no more";
  input_.dt = 0.5f;
  // Only 2.5 s this time, so the bin is still armed for the next click.
  for (int i = 0; i < 5; ++i) frame();
  input_.dt = 0;
  EXPECT_STREQ(e->name, "resta");
  const Transition deleted = click_at(kLeaveX, kLeaveY);
  EXPECT_TRUE(calendar().empty()) << "the second click within 3 s deletes";
  EXPECT_EQ(deleted.kind, Transition::Kind::kBack);
}

TEST_F(EventEditor, TheEventTypeLabelIsLightGreen) {
  // The button pictures are swapped for flat dark colours, so that only label text can count as
  // light. They are shared with other code and must be put back at the end.
  const GLuint saved[2] = {button[0], button[1]};
  button[0] = make_solid_texture(0, 0, 60);
  button[1] = make_solid_texture(60, 0, 60);
  constexpr float kLabelX[3] = {80, 243.5f, 391.5f};
  for (int type = 0; type < 3; ++type) {
    calendar().clear();
    Event e = appointment(18, 12, 2026, 9, 0);
    e.type = type;
    open(e, Screen::kEditor);
    frame();
    for (int label = 0; label < 3; ++label) {
      int green = 0, white = 0;
      for (float x = kLabelX[label] - 50; x <= kLabelX[label] + 50; x += 1.5f)
        for (float y = 477; y <= 493; y += 1.5f) {
          const Rgba c = read_screen_pixel(x, y);
          // 0.7 of 255 is about 179, between 120 and 200, while white needs every channel over
          // 200; no sample counts as both.
          if (c.g > 200 && c.r > 120 && c.r < 200 && c.b > 120 && c.b < 200) ++green;  // (0.7, 1, 0.7)
          if (c.g > 200 && c.r > 200 && c.b > 200) ++white;
        }
      EXPECT_EQ(green > 5, label == type) << "type " << type << " label " << label;
      EXPECT_EQ(white > 5, label != type) << "type " << type << " label " << label;
    }
  }
  // Deletes the two flat textures while the array still names them; after the restore this call
  // would destroy the real ones.
  glDeleteTextures(2, button);
  button[0] = saved[0];
  button[1] = saved[1];
}

TEST_F(EventEditor, DamagedValuesDrawOnEveryScreenWithoutChange) {
  Event unknown = appointment(99, 14, INT_MIN, 30, -7);
  unknown.type = 7;
  Event bad_weekly = weekly(99, 25, 61);
  Event bad_reminder = reminder(-5);
  Event bad_day = appointment(INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MIN);
  // With no zero byte in either array, drawing has to stop at the array's size.
  std::memset(bad_day.name, 'n', sizeof bad_day.name);  // no terminator
  std::memset(bad_day.description, 'd', sizeof bad_day.description);
  for (const Event& damaged : {unknown, bad_weekly, bad_reminder, bad_day}) {
    for (Screen screen : {Screen::kEventList, Screen::kEditor, Screen::kDueEventView}) {
      SCOPED_TRACE(screen_name(screen));
      calendar().clear();
      const Event* stored = open(damaged, screen);
      EXPECT_FALSE(frame().leaves());
      // In the editor both the stored event and its draft are checked; on the other screens there
      // is no draft to look at, so the stored one appears twice.
      const Event* shown[] = {stored, screen == Screen::kEditor ? &draft() : stored};
      for (const Event* e : shown) {
        // Drawing may limit what it shows but must not write a corrected value back, for example
        // turning type 7 into a known one.
        EXPECT_EQ(e->type, damaged.type);
        EXPECT_EQ(e->wday, damaged.wday);
        EXPECT_EQ(e->remind_every, damaged.remind_every);
        EXPECT_EQ(e->date.day, damaged.date.day);
        EXPECT_EQ(e->time.minute, damaged.time.minute);
      }
    }
  }
}

}  // namespace
