// Input kept between frames: every press is one click of one frame, at the place it was
// made; typed characters in typing order; a held control repeating.
#include <gtest/gtest.h>

#include <string>

#include "engine/input_queue.h"
#include "engine/input_state.h"

namespace {

// A frame as the frame routine runs it, reporting whether it saw a click and where.
struct SeenClick {
  bool clicked;
  float x, y;
};
SeenClick frame() {
  begin_input_frame();
  const SeenClick seen{single_touch, touch_coord_x, touch_coord_y};
  end_input_frame();
  return seen;
}

class InputBetweenFrames : public testing::Test {
 protected:
  void SetUp() override { reset_input_state(); }
  void TearDown() override { reset_input_state(); }
};

TEST_F(InputBetweenFrames, APressAndReleaseBetweenTwoFramesIsOneClick) {
  input_motion(40, 50);
  input_press();
  input_release();
  const SeenClick first = frame();
  EXPECT_TRUE(first.clicked);
  EXPECT_FALSE(frame().clicked) << "a press never counts twice";
  EXPECT_FALSE(touch_held);
}

TEST_F(InputBetweenFrames, AHeldPressIsOneClickToo) {
  input_motion(40, 50);
  input_press();
  EXPECT_TRUE(frame().clicked);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame().clicked);
  EXPECT_TRUE(touch_held);
  input_release();
  EXPECT_FALSE(frame().clicked);
  EXPECT_FALSE(touch_held);
}

TEST_F(InputBetweenFrames, EveryPressOfABurstIsAClickOfItsOwnFrameWhereItWasMade) {
  // Five quick clicks at three places, all between two frames, then the pointer moves away.
  const float places[5][2] = {{10, 10}, {10, 10}, {200, 30}, {10, 10}, {120, 260}};
  for (const auto& p : places) {
    input_motion(p[0], p[1]);
    input_press();
    input_release();
  }
  input_motion(299, 299);
  for (const auto& p : places) {
    const SeenClick seen = frame();
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(seen.x, p[0]);
    EXPECT_EQ(seen.y, p[1]);
  }
  EXPECT_FALSE(frame().clicked);
  EXPECT_EQ(touch_coord_x, 299) << "after the clicks the pointer is where it is now";
  EXPECT_EQ(touch_coord_y, 299);
}

// A screen that leaves on a click retires it, and the frame is drawn again on the new screen.
TEST_F(InputBetweenFrames, AConsumedClickIsNotSeenAgainAndTheNextPressWaitsItsTurn) {
  input_motion(10, 10);
  input_press();
  input_motion(20, 20);
  input_press();
  begin_input_frame();
  ASSERT_TRUE(single_touch);
  EXPECT_EQ(touch_coord_x, 10);
  consume_click();
  EXPECT_FALSE(single_touch) << "the redrawn screen does not see it";
  end_input_frame();
  const SeenClick next = frame();
  EXPECT_TRUE(next.clicked) << "the second press is the next frame's click";
  EXPECT_EQ(next.x, 20);
  EXPECT_FALSE(frame().clicked);
}

TEST_F(InputBetweenFrames, AClickNeverSeenByABeginningFrameWaits) {
  input_motion(10, 10);
  input_press();
  end_input_frame();  // a frame that had begun before the press arrived
  EXPECT_TRUE(single_touch);
  EXPECT_TRUE(frame().clicked);
}

TEST_F(InputBetweenFrames, TypedCharactersComeInTypingOrderAndOnlyUntilTheFrameEnds) {
  for (char c : std::string("Ciao mondo")) input_typed(static_cast<std::uint8_t>(c));
  begin_input_frame();
  EXPECT_EQ(take_typed_text(), "Ciao mondo");
  EXPECT_EQ(take_typed_text(), "");
  input_typed('x');  // typed while no field takes it: gone with the frame
  end_input_frame();
  begin_input_frame();
  EXPECT_EQ(take_typed_text(), "");
  end_input_frame();
}

TEST(TypedQueue, KeepsABurstUpToItsCapacityAndDropsTheRest) {
  TypedQueue q;
  for (std::size_t i = 0; i < TypedQueue::kCapacity; ++i) EXPECT_TRUE(q.push(static_cast<std::uint8_t>('a' + i % 26)));
  EXPECT_FALSE(q.push('z'));
  const std::string all = q.take();
  ASSERT_EQ(all.size(), TypedQueue::kCapacity);
  EXPECT_EQ(all.substr(0, 3), "abc");
  EXPECT_TRUE(q.push('z'));
}

TEST(PressLatch, BoundedAndInOrder) {
  PressLatch latch;
  for (std::size_t i = 0; i < PressLatch::kCapacity; ++i) EXPECT_TRUE(latch.press({static_cast<float>(i), 0}));
  EXPECT_FALSE(latch.press({999, 0}));
  for (std::size_t i = 0; i < PressLatch::kCapacity; ++i) {
    latch.begin_frame();
    ASSERT_NE(latch.click(), nullptr);
    EXPECT_EQ(latch.click()->x, static_cast<float>(i));
    latch.end_frame();
  }
  EXPECT_EQ(latch.click(), nullptr);
}

TEST(HoldRepeat, RepeatsAboutTenTimesASecondAfterTheDelay) {
  struct Case {
    const char* label;
    float frame_s, held_s;
    int repeats;
  } cases[] = {
      {"60 fps, just short of the delay", 1.0f / 60, 0.39f, 0},
      {"60 fps, one second", 1.0f / 60, 1.0f, 7},  // at 0.4, 0.5, ... 1.0
      {"60 fps, two seconds", 1.0f / 60, 2.0f, 17},
      {"15 fps, two seconds", 1.0f / 15, 2.0f, 17},
      {"quarter-second frames, two seconds", 0.25f, 2.0f, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HoldRepeat hold;
    EXPECT_EQ(hold_repeats(hold, 3, c.frame_s), 0) << "the press itself acts as the click";
    int repeats = 0;
    const int frames = static_cast<int>(c.held_s / c.frame_s + 0.5f);
    for (int i = 0; i < frames; ++i) repeats += hold_repeats(hold, 3, c.frame_s);
    EXPECT_EQ(repeats, c.repeats);
  }
}

TEST(HoldRepeat, LettingGoOrMovingToAnotherControlStartsAgain) {
  HoldRepeat hold;
  hold_repeats(hold, 1, 0);
  for (int i = 0; i < 30; ++i) hold_repeats(hold, 1, 0.02f);  // 0.6 s held
  EXPECT_EQ(hold_repeats(hold, 2, 0.02f), 0) << "another control";
  int repeats = 0;
  for (int i = 0; i < 15; ++i) repeats += hold_repeats(hold, 2, 0.02f);
  EXPECT_EQ(repeats, 0) << "0.3 s on the new one";
  EXPECT_EQ(hold_repeats(hold, -1, 0.02f), 0);
  EXPECT_EQ(hold.control, -1);
  EXPECT_EQ(hold_repeats(hold, 2, 0.5f), 0) << "pressed again: the delay starts anew";
  EXPECT_EQ(hold_repeats(hold, 2, 0.5f), 2) << "0.4 and 0.5 s";
}

}  // namespace
