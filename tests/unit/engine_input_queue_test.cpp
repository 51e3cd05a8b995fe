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
// The result comes from the copy that begin_input_frame() returned, so ending the frame first
// cannot change what is reported. Both calls are needed: begin shows the click, and end uses it up
// so that the next frame moves on to the next press.
SeenClick frame() {
  const FrameInput in = begin_input_frame();
  end_input_frame();
  return {in.click, in.pointer_x, in.pointer_y};
}

// The input functions work on state shared by the whole process. Resetting on both sides keeps an
// unread press or a button still down from showing up as a click in another test, whatever order
// the tests run in.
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
  EXPECT_FALSE(current_pointer().held);
}

TEST_F(InputBetweenFrames, AHeldPressIsOneClickToo) {
  input_motion(40, 50);
  input_press();
  EXPECT_TRUE(frame().clicked);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame().clicked);
  EXPECT_TRUE(current_pointer().held);
  // The click was used up long ago, but held follows the button and not the click, so a frame can
  // see the button down with no click. The end call on the next line closes this frame before the
  // release.
  EXPECT_TRUE(begin_input_frame().held) << "the frame sees the button down";
  end_input_frame();
  input_release();
  EXPECT_FALSE(frame().clicked);
  EXPECT_FALSE(current_pointer().held);
}

TEST_F(InputBetweenFrames, EveryPressOfABurstIsAClickOfItsOwnFrameWhereItWasMade) {
  // Five quick clicks at three places, all between two frames, then the pointer moves away.
  const float places[5][2] = {{10, 10}, {10, 10}, {200, 30}, {10, 10}, {120, 260}};
  // The first two places are the same, so a queue that merged equal presses would come up one
  // click short. With five presses pending, it takes five frames to empty the queue.
  for (const auto& p : places) {
    input_motion(p[0], p[1]);
    input_press();
    input_release();
  }
  // This motion comes after the last release but before any frame begins. Each click must
  // therefore carry the position stored with its press; 299 may appear only in the sixth frame,
  // when no press is left.
  input_motion(299, 299);
  for (const auto& p : places) {
    const SeenClick seen = frame();
    EXPECT_TRUE(seen.clicked);
    EXPECT_EQ(seen.x, p[0]);
    EXPECT_EQ(seen.y, p[1]);
  }
  const SeenClick after = frame();
  EXPECT_FALSE(after.clicked);
  EXPECT_EQ(after.x, 299) << "after the clicks the pointer is where it is now";
  EXPECT_EQ(after.y, 299);
}

// A screen that leaves on a click has taken it, and the frame is drawn again on the new screen
// with the rest of the input.
TEST_F(InputBetweenFrames, ATakenClickIsNotSeenAgainAndTheNextPressWaitsItsTurn) {
  // The order matters: the first press is stored at 10, the character is typed, and the second
  // press is stored at 20, all before one frame begins. That frame gets the first press and the
  // character; the second press stays queued.
  input_motion(10, 10);
  input_press();
  input_typed('a');
  input_motion(20, 20);
  input_press();
  const FrameInput in = begin_input_frame();
  ASSERT_TRUE(in.click);
  EXPECT_EQ(in.pointer_x, 10);
  // without_click() leaves `in` as it was and returns a FrameInput with the click and the typed
  // text removed but the pointer still at the click's place, 10, not at the latest position, 20.
  const FrameInput redrawn = in.without_click();
  EXPECT_FALSE(redrawn.click) << "the redrawn screen does not see it";
  EXPECT_EQ(redrawn.typed, "") << "nor what the first screen was given to type";
  EXPECT_EQ(redrawn.pointer_x, 10);
  // Ending the frame drops just the press that this frame showed. If it emptied the queue, the
  // press at 20 would be lost.
  end_input_frame();
  const SeenClick next = frame();
  EXPECT_TRUE(next.clicked) << "the second press is the next frame's click";
  EXPECT_EQ(next.x, 20);
  EXPECT_FALSE(frame().clicked);
}

TEST_F(InputBetweenFrames, AClickNeverSeenByABeginningFrameWaits) {
  input_motion(10, 10);
  input_press();
  // No begin came before this end, so no frame has shown the press and it has to stay. An end that
  // dropped the front press regardless would lose the click.
  end_input_frame();  // a frame that had begun before the press arrived
  EXPECT_TRUE(click_waiting());
  EXPECT_TRUE(frame().clicked);
  EXPECT_FALSE(click_waiting());
}

TEST_F(InputBetweenFrames, TypedCharactersComeInTypingOrderToOneFrameEach) {
  // The cast goes through an unsigned byte because plain char may be signed, and a Latin-1 letter
  // would then be negative.
  for (char c : std::string("Ciao mondo")) input_typed(static_cast<std::uint8_t>(c));
  EXPECT_EQ(begin_input_frame().typed, "Ciao mondo");
  input_typed('x');  // after that frame began: the next frame's
  end_input_frame();
  EXPECT_EQ(begin_input_frame().typed, "x") << "what a frame was given, taken or not, is gone";
  end_input_frame();
  EXPECT_EQ(begin_input_frame().typed, "");
  end_input_frame();
}

// A full queue refuses the new character and keeps the old ones, and push reports it by returning
// false. The letters cycle through the alphabet, so the start of the taken text shows that nothing
// was overwritten. Taking the text empties the queue, which is why the last push succeeds.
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
  // The x of each press is its index, so reading them back checks the order as well as the count.
  // The refused press at 999 must not replace any of them.
  for (std::size_t i = 0; i < PressLatch::kCapacity; ++i) EXPECT_TRUE(latch.press({static_cast<float>(i), 0}));
  EXPECT_FALSE(latch.press({999, 0}));
  for (std::size_t i = 0; i < PressLatch::kCapacity; ++i) {
    latch.begin_frame();
    // click() is null when the frame has no press, so this has to be an ASSERT: the next line
    // dereferences the pointer.
    ASSERT_NE(latch.click(), nullptr);
    EXPECT_EQ(latch.click()->x, static_cast<float>(i));
    latch.end_frame();
  }
  EXPECT_EQ(latch.click(), nullptr);
}

// The first repeat comes at 0.4 s and the others 0.1 s apart, so 2 s give 0.4, 0.5, ... 2.0, which
// is 17. The count depends on time and not on the number of calls: with quarter-second frames the
// second frame reaches 0.5 s and must return 2 at once.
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
    // The first call on a control just starts the count, and its frame time is not added. The loop
    // below therefore holds for exactly `frames` further steps.
    EXPECT_EQ(hold_repeats(hold, 3, c.frame_s), 0) << "the press itself acts as the click";
    int repeats = 0;
    // Adding 0.5 rounds to the nearest frame, since a quotient such as 59.999 would otherwise lose
    // one. For 0.39 s at 60 fps it gives 23 frames, about 0.383 s, still short of the delay.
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
  // Control -1 stands for nothing held. Passing it clears the hold, so the next call with control
  // 2 counts as a new press even though 2 was also the last control held.
  EXPECT_EQ(hold_repeats(hold, -1, 0.02f), 0);
  EXPECT_EQ(hold.control, -1);
  EXPECT_EQ(hold_repeats(hold, 2, 0.5f), 0) << "pressed again: the delay starts anew";
  EXPECT_EQ(hold_repeats(hold, 2, 0.5f), 2) << "0.4 and 0.5 s";
}

}  // namespace
