// The frame routine and the input callbacks: frame time with the stall rule, one-frame
// input, BackSpace as delete, balanced matrix stacks, and pacing to the set rate.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/program_state.h"
#include "engine/input_state.h"
#include "home/owl_behaviour.h"
#include "shared/navigation.h"

namespace {

// The frames run on the home scene, a calendar without events.
class FrameRoutine : public testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override {
    reset_program_state();
    set_frame_rate(60);
  }
};

// The time since the last frame began reaches the frame's screen as its dt: the seconds the
// home scene's breathing clock counts in the frame after this pause. A question offer keeps
// the scene moving, so no frame plans to sleep longer.
float frame_time_after(double seconds) {
  owl_state().question_offered = true;
  for (int i = 0; i < 3; ++i) display();  // the renderer's first frames compile its shaders
  const float before = owl_state().bt;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  display();
  return owl_state().bt - before;
}

TEST_F(FrameRoutine, FrameTimeCountsUpToAQuarterSecondAndStallsAsZero) {
  // 0.15 s leaves room for the frame's own drawing (slow under the sanitizers) below 0.25 s.
  const float counted = frame_time_after(0.15);
  EXPECT_GE(counted, 0.15f);
  EXPECT_LT(counted, 0.25f);
  EXPECT_EQ(frame_time_after(0.3), 0.0f);
}

// A click and a key on a part of the home scene that holds no control.
constexpr int kEmptyX = 260, kEmptyY = 30;

TEST_F(FrameRoutine, ClearsTheOneFrameInputAndBalancesTheStacks) {
  GLint modelview = 0, projection = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
  mouse(kEmptyX, kEmptyY);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 2);
  keyboard_down('a', 0, 0);
  EXPECT_TRUE(click_waiting());
  display();
  EXPECT_EQ(current_screen(), Screen::kHome);
  EXPECT_FALSE(click_waiting());
  const FrameInput next = begin_input_frame();
  end_input_frame();
  EXPECT_FALSE(next.click);
  EXPECT_EQ(next.typed, "") << "the key went to the frame that ran";
  EXPECT_EQ(next.pointer_x, kEmptyX);  // the pointer itself stays where it was
  EXPECT_EQ(next.pointer_y, kEmptyY);
  GLint modelview_after = 0, projection_after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview_after);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection_after);
  EXPECT_EQ(modelview_after, modelview);
  EXPECT_EQ(projection_after, projection);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(InputCallbacks, OnlyTheLeftButtonClicksAtTheLastMotionPoint) {
  reset_input_state();
  mouse(12, 34);
  EXPECT_EQ(current_pointer().pointer_x, 12.0f);
  EXPECT_EQ(current_pointer().pointer_y, 34.0f);
  for (int other : {GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON}) {
    mouse_event(other, GLUT_DOWN, 0, 0);
    EXPECT_FALSE(click_waiting());
    EXPECT_FALSE(current_pointer().held);
  }
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
  EXPECT_TRUE(click_waiting());
  EXPECT_EQ(current_pointer().pointer_x, 12.0f);  // the button event's own position is ignored
  EXPECT_TRUE(current_pointer().held);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  EXPECT_TRUE(click_waiting()) << "released before a frame took it: still a click for the next frame";
  EXPECT_FALSE(current_pointer().held);
  const FrameInput frame = begin_input_frame();
  end_input_frame();
  EXPECT_TRUE(frame.click);
  EXPECT_EQ(frame.pointer_x, 12.0f);
  EXPECT_EQ(frame.pointer_y, 34.0f);
  reset_input_state();
}

TEST_F(FrameRoutine, AQuickClickAndFastTypingReachTheNextFrameOnceAndInOrder) {
  mouse(40, 50);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  mouse(200, 200);
  for (char c : std::string("Ciao mondo")) keyboard_down(static_cast<unsigned char>(c), 0, 0);
  keyboard_down(8, 0, 0);  // BackSpace
  const FrameInput frame = begin_input_frame();
  EXPECT_TRUE(frame.click);
  EXPECT_EQ(frame.pointer_x, 40) << "the click is where it was made";
  EXPECT_EQ(frame.pointer_y, 50);
  EXPECT_EQ(frame.typed, "Ciao mondo\x7f");
  end_input_frame();
  const FrameInput after = begin_input_frame();
  end_input_frame();
  EXPECT_FALSE(after.click) << "a press never counts twice";
  EXPECT_EQ(after.typed, "");
  EXPECT_EQ(after.pointer_x, 200);
}

TEST(InputCallbacks, KeysReachTheFrameAsTypedWithBackSpaceAsDelete) {
  reset_input_state();
  for (int key : {int{'x'}, 8, 127, 255, 0}) keyboard_down(static_cast<unsigned char>(key), 0, 0);
  const FrameInput frame = begin_input_frame();
  end_input_frame();
  EXPECT_EQ(frame.typed, std::string("x\x7f\x7f\xff\0", 5));
  reset_input_state();
}

int frames_drawn = 0;
void counting_display() {
  ++frames_drawn;
  display();
}

// Runs the toolkit's loop for a while and counts the frames it draws.
int frames_in(double seconds) {
  frames_drawn = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  glutPostRedisplay();
  while (std::chrono::steady_clock::now() < until) {
    glutMainLoopEvent();
    pace_idle();  // what the toolkit's own loop calls between rounds of events
  }
  return frames_drawn;
}

void draw_nothing() {}

// Other test windows on the same server may cover this one, and the toolkit does not redraw
// a covered window, so only the upper bound is certain here; the schedule itself is
// unit-tested, and make bench measures the real rate and its cost.
TEST_F(FrameRoutine, PacedLoopNeverDrawsFasterThanTheRate) {
  glutDisplayFunc(counting_display);
  glutPopWindow();
  set_frame_rate(20);
  EXPECT_LE(frames_in(1.0), 22);
  glutDisplayFunc(draw_nothing);
  frames_in(0.1);  // lets the last paced frame pass
}

}  // namespace
