// The event list screen frame by frame: shading that follows the events, scrolling and its
// clamp, add, open and close, and the list as the editor's delete leaves it.
#include "gl/calendar_screens_fixture.h"
#include "shared/layout.h"

namespace {

using namespace screens_test;

constexpr float kBarSampleX = 240;
// Below the row's texts, which start at 381 - 32 r.
float bar_sample_y(int row) { return 377.0f - 32.0f * static_cast<float>(row); }

constexpr float kArrowX = kListUpRect.x, kUpY = kListUpRect.y, kDownY = kListDownRect.y;
constexpr float kAddX = kAddRect.x, kAddY = kAddRect.y;
constexpr float kCloseX = kCloseRect.x, kCloseY = kCloseRect.y;
constexpr float kRowX = kFirstRowRect.x;
float row_centre_y(int row) { return kFirstRowRect.y - kRowPitch * static_cast<float>(row); }

// The dark shades' blue over black, blended by alpha: 0.16 at 0.45 and 0.35 give 18 and 14.
constexpr int kEvenShade = 18, kOddShade = 14;

class EventList : public CalendarScreens {
 protected:
  void SetUp() override {
    CalendarScreens::SetUp();
    saved_up_ = button_arrow_u;
    saved_down_ = button_arrow_d;
    button_arrow_u = button_arrow_d = make_solid_texture(255, 255, 255);
  }
  void TearDown() override {
    glDeleteTextures(1, &button_arrow_u);
    button_arrow_u = saved_up_;
    button_arrow_d = saved_down_;
    CalendarScreens::TearDown();
  }

  // Appointments that sort in the order they are added.
  void add_appointments(int n) {
    for (int i = 0; i < n; ++i) add(appointment(18, 12, 2026, i, 0, "evento"));
  }
  int bar_shade(int row) const { return read_screen_pixel(kBarSampleX, bar_sample_y(row)).b; }
  bool arrow_grey(float y) const { return near_colour(read_screen_pixel(kArrowX, y), 128, 128, 128); }
  bool arrow_white(float y) const { return near_colour(read_screen_pixel(kArrowX, y), 255, 255, 255); }

  GLuint saved_up_ = 0, saved_down_ = 0;
};

TEST_F(EventList, WithoutEventsBarsAlternateArrowsAreGreyAndBarsIgnoreClicks) {
  frame();
  for (int r = 0; r < kListRows; ++r) EXPECT_NEAR(bar_shade(r), r % 2 ? kOddShade : kEvenShade, 1) << "row " << r;
  EXPECT_TRUE(arrow_grey(kUpY));
  EXPECT_TRUE(arrow_grey(kDownY));
  EXPECT_FALSE(click_at(kRowX, row_centre_y(0)).leaves());
}

TEST_F(EventList, TwelveEventsFitAndThirteenScrollByOne) {
  add_appointments(12);
  frame();
  EXPECT_TRUE(arrow_grey(kUpY));
  EXPECT_TRUE(arrow_grey(kDownY));

  add_appointments(1);
  frame();
  EXPECT_TRUE(arrow_white(kDownY));
  click_at(kArrowX, kDownY);
  EXPECT_EQ(event_list_state().swap, 1);
  frame();
  EXPECT_TRUE(arrow_grey(kDownY));
  EXPECT_TRUE(arrow_white(kUpY));
  click_at(kArrowX, kDownY);  // grey but clickable: the clamp keeps the offset
  EXPECT_EQ(event_list_state().swap, 1);
  click_at(kArrowX, kUpY);
  click_at(kArrowX, kUpY);
  EXPECT_EQ(event_list_state().swap, 0);
}

TEST_F(EventList, AnOffsetBeyondTheListIsClampedAtTheFirstFrame) {
  add_appointments(15);
  event_list_state().swap = 40;
  frame();
  EXPECT_EQ(event_list_state().swap, 3);
}

TEST_F(EventList, ShadingFollowsTheEventsWhenScrolling) {
  add_appointments(20);
  event_list_state().swap = 5;
  frame();
  EXPECT_NEAR(bar_shade(3), kEvenShade, 1) << "index 8";
  click_at(kArrowX, kDownY);
  EXPECT_EQ(event_list_state().swap, 6);
  frame();
  EXPECT_NEAR(bar_shade(2), kEvenShade, 1) << "index 8, one row up";
  EXPECT_NEAR(bar_shade(3), kOddShade, 1) << "index 9";

  point_at_screen(input_, kRowX, row_centre_y(3));
  frame();
  EXPECT_TRUE(near_colour(read_screen_pixel(kBarSampleX, bar_sample_y(3)), 38, 31, 0)) << "hovered";
  const Transition opened = click_at(kRowX, row_centre_y(3));
  EXPECT_EQ(opened.kind, Transition::Kind::kTo);
  EXPECT_EQ(opened.to, Screen::kEditor);
  EXPECT_EQ(opened.event, at(9));
}

// The add button opens the editor on a new event (today, this hour); confirmed, it joins the
// calendar sorted into place.
TEST_F(EventList, AddOpensADefaultEventThatIsSortedIntoPlaceWhenConfirmed) {
  add(appointment(18, 12, 2026, 9, 0, "domani"));
  add(reminder(0, "pillola"));
  const Transition adding = click_at(kAddX, kAddY);
  EXPECT_EQ(adding.kind, Transition::Kind::kTo);
  EXPECT_EQ(adding.to, Screen::kEditor);
  EXPECT_EQ(adding.event, nullptr) << "a new event";
  show(Screen::kEditor, adding.event);
  EXPECT_EQ(editor().target, nullptr);
  EXPECT_EQ(calendar().size(), 2u) << "nothing added before it is confirmed";
  EXPECT_EQ(draft().type, 0);
  EXPECT_EQ(draft().date.day, 17);
  EXPECT_EQ(draft().time.hour, 10);
  EXPECT_EQ(draft().time.minute, 0);
  EXPECT_STREQ(draft().name, "");
  leave_event_editor();
  ASSERT_EQ(calendar().size(), 3u);
  // The reminder first, then today 10:00, then tomorrow.
  EXPECT_STREQ(at(0)->name, "pillola");
  EXPECT_STREQ(at(1)->name, "");
  EXPECT_EQ(at(1)->date.day, 17);
  EXPECT_EQ(at(1)->time.hour, 10);
  EXPECT_STREQ(at(2)->name, "domani");
  EXPECT_EQ(saved_count(), 3);
}

TEST_F(EventList, CloseReturnsHome) {
  add_appointments(3);
  show_screen(Screen::kHome);
  routine_open(Screen::kEventList);
  ASSERT_EQ(current_screen(), Screen::kEventList);
  routine_click_at(kCloseX, kCloseY);
  EXPECT_EQ(current_screen(), Screen::kHome);
}

// Through the frame routine: the list opens the editor, whose bin lies where the list has its
// close button; the list drawn at once after the delete must not take that click.
TEST_F(EventList, DeletingFromTheLastPageShowsTheListOneUp) {
  add_appointments(20);
  event_list_state().swap = 8;
  show_screen(Screen::kHome);
  routine_open(Screen::kEventList);
  const Event* ninth = at(8);
  routine_click_at(kRowX, row_centre_y(0));
  ASSERT_EQ(current_screen(), Screen::kEditor);
  ASSERT_EQ(event_editor_state().target, ninth);
  routine_click_at(kCloseX, kCloseY);  // the editor's bin: armed
  ASSERT_EQ(current_screen(), Screen::kEditor);
  routine_click_at(kCloseX, kCloseY);  // and deleting
  EXPECT_EQ(calendar().size(), 19u);
  EXPECT_FALSE(calendar().contains(ninth));
  EXPECT_EQ(current_screen(), Screen::kEventList) << "the list's close button must not take the delete click";
  EXPECT_EQ(event_list_state().swap, 7) << "clamped by the list frame drawn at once";
  EXPECT_EQ(saved_count(), 19);
}

}  // namespace
