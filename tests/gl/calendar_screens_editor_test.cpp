// The event editor and the due-event view frame by frame: tabs, every arrow, the notice
// flags, text entry, confirm, delete and dismiss with the nested frame.
#include <climits>
#include <string>

#include "gl/calendar_screens_fixture.h"
#include "shared/layout.h"

namespace {

using namespace screens_test;

constexpr float kTabX[3] = {kTabRects[0].x, kTabRects[1].x, kTabRects[2].x};
constexpr float kTabY = kTabRects[0].y;
constexpr float kConfirmX = kConfirmRect.x, kConfirmY = kConfirmRect.y;
constexpr float kLeaveX = kCloseRect.x, kLeaveY = kCloseRect.y;
constexpr float kNameX = kNameAreaRect.x, kNameY = kNameAreaRect.y;
constexpr float kDescriptionX = kDescriptionAreaRect.x, kDescriptionY = kDescriptionAreaRect.y;
constexpr float kEditorOffset = 25, kViewOffset = -20;

class EventEditor : public CalendarScreens {};

TEST_F(EventEditor, TabsSetTheTypeInTheEditorOnly) {
  Event& e = open(appointment(18, 12, 2026, 9, 0), 1);
  for (int t : {2, 1, 0, 2}) {
    click_at(kTabX[t], kTabY);
    EXPECT_EQ(e.type, t);
  }
  open_event_in_view(edit_event);
  click_at(kTabX[0], kTabY);
  EXPECT_EQ(e.type, 2);
}

TEST_F(EventEditor, EveryArrowWraps) {
  struct Case {
    const char* label;
    Event event;
    float x, y;  // before the editor's offset
    int Event::*plain;
    int Date::*date;
    int Time::*time;
    int before, after;
  };
  const Case cases[] = {
      {"day up", appointment(31, 12, 2026, 9, 0), 105, 385, nullptr, &Date::day, nullptr, 31, 1},
      {"day down", appointment(1, 2, 2026, 9, 0), 105, 337, nullptr, &Date::day, nullptr, 1, 31},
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
    events.clear();
    Event& e = open(c.event, 1);
    e.notified_due = true;
    auto value = [&]() -> int& {
      if (c.plain) return e.*c.plain;
      if (c.date) return e.date.*c.date;
      return e.time.*c.time;
    };
    ASSERT_EQ(value(), c.before);
    frame();
    click_at(c.x, c.y + kEditorOffset);
    EXPECT_EQ(value(), c.after);
    EXPECT_EQ(e.notified_due, c.after == c.before) << "a change clears the due notice";
    EXPECT_EQ(menu_case_id, 1);
  }
}

TEST_F(EventEditor, ReminderIntervalArrowsWrapAndHaveNoPlaceInTheView) {
  Event& e = open(reminder(2), 1);
  click_at(kIntervalUpRect.x, kIntervalUpRect.y);
  EXPECT_EQ(e.remind_every, 0);
  click_at(kIntervalDownRect.x, kIntervalDownRect.y);
  EXPECT_EQ(e.remind_every, 2);
  open_event_in_view(edit_event);
  click_at(kIntervalUpRect.x, kIntervalUpRect.y);
  EXPECT_EQ(e.remind_every, 2);
}

TEST_F(EventEditor, TheViewHasNoArrows) {
  Event& e = open(appointment(18, 12, 2026, 9, 0), 2);
  for (float y : {385.0f, 337.0f}) click_at(105, y + kViewOffset);
  for (float y : {385.0f, 337.0f}) click_at(105, y + kEditorOffset);
  EXPECT_EQ(e.date.day, 18);
  EXPECT_EQ(menu_case_id, 2);
}

// Now is Thursday 17 December 2026, 10:40.
TEST_F(EventEditor, TheViewRecordsNoticesAndDismissRemovesOnlyWhatIsDue) {
  struct Case {
    const char* label;
    Event event;
    bool n60, n30, due, removed;
  };
  const Case cases[] = {
      {"appointment in 45 minutes", appointment(17, 12, 2026, 11, 25), true, false, false, false},
      {"appointment 10 minutes overdue", appointment(17, 12, 2026, 10, 30), true, true, true, true},
      {"appointment at this minute", appointment(17, 12, 2026, 10, 40), true, true, false, true},
      {"weekly event overdue", weekly(4, 10, 0), true, true, true, false},
      {"weekly event on another day", weekly(5, 10, 40), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    events.clear();
    add(appointment(20, 12, 2026, 9, 0, "altro"));
    Event& e = open(c.event, 2);
    frame();
    EXPECT_EQ(e.notified_60, c.n60);
    EXPECT_EQ(e.notified_30, c.n30);
    EXPECT_EQ(e.notified_due, c.due);
    click_at(kLeaveX, kLeaveY);
    EXPECT_EQ(menu_case_id, -1);
    EXPECT_FALSE(single_touch);
    EXPECT_EQ(events.size(), c.removed ? 1u : 2u);
    if (!c.removed) {
      EXPECT_EQ(e.notified_due, c.due);
    }
    EXPECT_EQ(saved_count(), c.removed ? 1 : 2);
  }
}

TEST_F(EventEditor, RaisingTheHourOfAnOverdueAppointmentRearmsItsNotices) {
  Event& e = open(appointment(17, 12, 2026, 10, 0), 1);
  e.notified_60 = e.notified_30 = e.notified_due = true;
  const float hour_up_y = 289 + kEditorOffset;
  frame();
  click_at(105, hour_up_y);
  ASSERT_EQ(e.time.hour, 11);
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

TEST_F(EventEditor, TypingGoesIntoTheFieldClickedUntilTheNextClick) {
  Event& e = open(appointment(18, 12, 2026, 9, 0), 1);
  click_at(kNameX, kNameY);
  EXPECT_EQ(event_editor_state().edit_tf, 1);
  key_state['C'] = key_state['a'] = 1;
  frame();
  EXPECT_STREQ(e.name, "Ca");
  key_state[127] = 1;
  frame();
  EXPECT_STREQ(e.name, "C");

  click_at(kDescriptionX, kDescriptionY);
  EXPECT_EQ(event_editor_state().edit_tf, 2);
  key_state['x'] = 1;
  frame();
  EXPECT_STREQ(e.description, "x");
  EXPECT_STREQ(e.name, "C");

  click_at(300, 300);  // outside both fields
  EXPECT_EQ(event_editor_state().edit_tf, 0);
  key_state['y'] = 1;
  frame();
  EXPECT_STREQ(e.description, "x");
}

TEST_F(EventEditor, AClickOnAFieldInTheViewNeverStartsEditing) {
  Event& e = open(appointment(18, 12, 2026, 9, 0), 2);
  for (auto [x, y] : {std::pair{kNameX, kNameY}, std::pair{kDescriptionX, kDescriptionY}}) {
    click_at(x, y);
    EXPECT_EQ(event_editor_state().edit_tf, 0);
    key_state['z'] = 1;
    frame();
  }
  EXPECT_STREQ(e.name, "");
  EXPECT_STREQ(e.description, "");
}

TEST_F(EventEditor, ConfirmReturnsToTheListOrHomeForABubbleReminder) {
  Event& e = open(appointment(18, 12, 2026, 9, 0), 1);
  click_at(kConfirmX, kConfirmY);
  EXPECT_EQ(menu_case_id, 0);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(edit_event, &e) << "confirm leaves edit_event to whoever opens next";
  EXPECT_EQ(saved_count(), 1);

  Event& r = open(reminder(1), 1);
  r.remind_timer = 7300;
  force_back_hm = true;
  click_at(kConfirmX, kConfirmY);
  EXPECT_EQ(menu_case_id, -1);
  EXPECT_FALSE(force_back_hm);
  EXPECT_FLOAT_EQ(r.remind_timer, 0);
  EXPECT_EQ(saved_count(), 2);
}

TEST_F(EventEditor, DeleteRemovesTheEventAndShowsTheListInTheSameFrame) {
  add(appointment(20, 12, 2026, 9, 0, "resta"));
  open(appointment(18, 12, 2026, 9, 0, "via"), 1);
  force_back_hm = true;
  click_at(kNameX, kNameY);  // editing when the delete click comes
  click_at(kLeaveX, kLeaveY);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events.front().name, "resta");
  EXPECT_EQ(edit_event, nullptr);
  EXPECT_EQ(menu_case_id, 0) << "the list's close button must not take the delete click";
  EXPECT_FALSE(single_touch);
  EXPECT_TRUE(force_back_hm) << "delete leaves it for the next confirm";
  EXPECT_EQ(event_editor_state().edit_tf, 0) << "the delete click ends editing";
  EXPECT_EQ(saved_count(), 1);
}

TEST_F(EventEditor, ADeleteOfAnEventNoLongerListedRemovesNothing) {
  add(appointment(20, 12, 2026, 9, 0, "resta"));
  Event stray = appointment(18, 12, 2026, 9, 0);
  open_event_in_editor(&stray);
  click_at(kLeaveX, kLeaveY);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(menu_case_id, 0);
  EXPECT_EQ(saved_count(), 1);
}

TEST_F(EventEditor, TheEventTypeLabelIsGreen) {
  const GLuint saved[2] = {button[0], button[1]};
  button[0] = make_solid_texture(0, 0, 60);
  button[1] = make_solid_texture(60, 0, 60);
  constexpr float kLabelX[3] = {80, 243.5f, 391.5f};
  for (int type = 0; type < 3; ++type) {
    events.clear();
    Event e = appointment(18, 12, 2026, 9, 0);
    e.type = type;
    open(e, 1);
    frame();
    for (int label = 0; label < 3; ++label) {
      int green = 0, white = 0;
      for (float x = kLabelX[label] - 50; x <= kLabelX[label] + 50; x += 1.5f)
        for (float y = 479; y <= 495; y += 1.5f) {
          const Rgba c = read_screen_pixel(x, y);
          if (c.g > 200 && c.r < 80 && c.b < 80) ++green;
          if (c.g > 200 && c.r > 200 && c.b > 200) ++white;
        }
      EXPECT_EQ(green > 5, label == type) << "type " << type << " label " << label;
      EXPECT_EQ(white > 5, label != type) << "type " << type << " label " << label;
    }
  }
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
  std::memset(bad_day.name, 'n', sizeof bad_day.name);  // no terminator
  std::memset(bad_day.description, 'd', sizeof bad_day.description);
  for (const Event& damaged : {unknown, bad_weekly, bad_reminder, bad_day}) {
    for (int screen : {0, 1, 2}) {
      events.clear();
      Event& e = open(damaged, screen);
      frame();
      EXPECT_EQ(menu_case_id, screen);
      EXPECT_EQ(e.type, damaged.type);
      EXPECT_EQ(e.wday, damaged.wday);
      EXPECT_EQ(e.remind_every, damaged.remind_every);
      EXPECT_EQ(e.date.day, damaged.date.day);
      EXPECT_EQ(e.time.minute, damaged.time.minute);
    }
  }
}

}  // namespace
