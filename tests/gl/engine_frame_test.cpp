// The frame routine and the input callbacks: frame time with the stall rule, one-frame input
// flags, BackSpace as delete, balanced matrix stacks, and pacing to the set rate.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/app.h"
#include "engine/input_state.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

class FrameRoutine : public testing::Test {
 protected:
  void SetUp() override {
    show_no_screen_for_test();  // nothing but the frame around it
    reset_keys_state();
    single_touch = false;
  }
  void TearDown() override {
    go_home();
    set_frame_rate(60);
  }
};

void frame_after(double seconds) {
  display();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  display();
}

TEST_F(FrameRoutine, FrameTimeCountsUpToAQuarterSecondAndStallsAsZero) {
  frame_after(0.2);
  EXPECT_GE(global_time, 0.2f);
  EXPECT_LT(global_time, 0.25f);
  frame_after(0.3);
  EXPECT_EQ(global_time, 0.0f);
}

TEST_F(FrameRoutine, ClearsTheOneFrameInputAndBalancesTheStacks) {
  GLint modelview = 0, projection = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview);
  glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection);
  mouse(40, 50);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 1, 2);
  keyboard_down('a', 0, 0);
  EXPECT_TRUE(single_touch);
  display();
  EXPECT_FALSE(single_touch);
  EXPECT_EQ(key_state['a'], 0);
  EXPECT_EQ(touch_coord_x, 40);  // the pointer itself stays where it was
  EXPECT_EQ(touch_coord_y, 50);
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
  EXPECT_EQ(touch_coord_x, 12.0f);
  EXPECT_EQ(touch_coord_y, 34.0f);
  for (int other : {GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON}) {
    mouse_event(other, GLUT_DOWN, 0, 0);
    EXPECT_FALSE(single_touch);
  }
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
  EXPECT_TRUE(single_touch);
  EXPECT_EQ(touch_coord_x, 12.0f);  // the button event's own position is ignored
  EXPECT_TRUE(touch_held);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  EXPECT_TRUE(single_touch) << "released before a frame took it: still a click for the next frame";
  EXPECT_FALSE(touch_held);
  reset_input_state();
}

TEST_F(FrameRoutine, AQuickClickAndFastTypingReachTheNextFrameOnceAndInOrder) {
  reset_input_state();
  mouse(40, 50);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
  mouse_event(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
  mouse(200, 200);
  for (char c : std::string("Ciao mondo")) {
    keyboard_down(static_cast<unsigned char>(c), 0, 0);
    keyboard_up(static_cast<unsigned char>(c), 0, 0);
  }
  keyboard_down(8, 0, 0);  // BackSpace
  // The frame's screen is nothing; what a screen would see is read at the frame's start.
  begin_input_frame();
  EXPECT_TRUE(single_touch);
  EXPECT_EQ(touch_coord_x, 40) << "the click is where it was made";
  EXPECT_EQ(take_typed_text(), "Ciao mondo\x7f");
  end_input_frame();
  display();
  EXPECT_FALSE(single_touch) << "a press never counts twice";
  EXPECT_EQ(touch_coord_x, 200);
  reset_input_state();
}

TEST(InputCallbacks, KeysSetAndClearTheirFlagWithBackSpaceAsDelete) {
  reset_keys_state();
  struct Case {
    unsigned char key;
    int flag;
  };
  for (const Case& c : {Case{'x', 'x'}, Case{8, 127}, Case{127, 127}, Case{255, 255}, Case{0, 0}}) {
    keyboard_down(c.key, 0, 0);
    EXPECT_EQ(key_state[c.flag], 1) << int(c.key);
    if (c.key == 8) {
      EXPECT_EQ(key_state[8], 0);
    }
    keyboard_up(c.key, 0, 0);
    EXPECT_EQ(key_state[c.flag], 0) << int(c.key);
  }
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
