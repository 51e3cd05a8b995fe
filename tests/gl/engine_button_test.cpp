// Button: pointer conversion, strict edges, clicks, colours and the state left behind, and
// the pointer conversions after the window is resized.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <chrono>

#include "app/app.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine_gl_state.h"
#include "support/gl_test_env.h"

namespace {

// Sets the pointer so that it converts to exactly this integer screen point (300 x 300).
void point_at_exact_screen(FrameInput& input, int sx, int sy) {
  // The half unit aims at the middle of a screen unit, so rounding cannot tip the point into its
  // neighbour: sx 100 gives pointer 58.89, which converts back to 100.5 and is cut to 100.
  input.pointer_x = (static_cast<float>(sx) + 0.5f) * kTestWindowSize / 512.0f;
  // Window y grows downwards and screen y upwards, hence the flip: sy 100 gives 241.11, and 512 -
  // 411.5 = 100.5 is cut to 100.
  input.pointer_y = (512.0f - static_cast<float>(sy) - 0.5f) * kTestWindowSize / 512.0f;
  input.window_width = input.window_height = kTestWindowSize;
}

// Buttons here are built on `input_`, and tests move the pointer or set the click afterwards,
// relying on a button reading the input when it is asked, not when it is built.
class ButtonTest : public testing::Test {
 protected:
  void SetUp() override {
    // A single texel makes each drawn pixel plain texture colour times current colour, wherever it
    // is sampled.
    white_ = make_test_texture(1, 1, {255, 255, 255, 255});
    red_ = make_test_texture(1, 1, {255, 0, 0, 255});
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &red_);
    glColor4f(1, 1, 1, 1);
  }
  GLuint white_ = 0, red_ = 0;
  FrameInput input_;
};

TEST_F(ButtonTest, PointerConvertsToScreenUnits) {
  struct Case {
    float tx, ty;
    int sx, sy;
  };
  // The fraction is cut after the flip: y 299 is 510.29 units down, 512 - 510.29 = 1.71, so 1;
  // cutting first would give 2.
  for (const Case& c : {Case{150, 150, 256, 256}, Case{0, 0, 0, 512}, Case{299, 299, 510, 1}, Case{1, 1, 1, 510}}) {
    input_.pointer_x = c.tx;
    input_.pointer_y = c.ty;
    EXPECT_EQ(input_.screen_x(), c.sx) << c.tx;
    EXPECT_EQ(input_.screen_y(), c.sy) << c.ty;
  }
}

TEST_F(ButtonTest, EdgesDoNotCount) {
  const Button b(input_, white_, 100, 100, 20, 10);
  struct Case {
    int sx, sy;
    bool over;
  };
  // The button spans 80 to 120 by 90 to 110. One unit inside a corner counts, while a point
  // exactly on any of the four edges does not.
  for (const Case& c : {Case{119, 109, true}, Case{81, 91, true}, Case{100, 100, true}, Case{120, 100, false},
                        Case{100, 110, false}, Case{80, 100, false}, Case{100, 90, false}}) {
    point_at_exact_screen(input_, c.sx, c.sy);
    ASSERT_EQ(input_.screen_x(), c.sx);
    ASSERT_EQ(input_.screen_y(), c.sy);
    EXPECT_EQ(b.isSelected(), c.over) << c.sx << ", " << c.sy;
  }
}

TEST_F(ButtonTest, ConstructionTakesHalfExtentsAndOneRandomPhase) {
  // Seeding twice alike replays the sequence, so the constructor's first draw must be the phase, 0
  // to 179, for the values to match.
  std::srand(99);
  const int expected_phase = std::rand() % 180;
  std::srand(99);
  const Button b(input_, white_, 87, 486, 75.5f, 15);
  EXPECT_EQ(b.phase, static_cast<float>(expected_phase));
  EXPECT_EQ(b.pos, vector3f(87, 486, 0));
  EXPECT_EQ(b.half_width, 75.5f);
  EXPECT_EQ(b.half_height, 15);
  EXPECT_EQ(b.offset_y, 0);
  // The lower edge is 486 - 15 = 471, so y 472 is inside and x alone decides both checks.
  point_at_exact_screen(input_, 12, 472);
  EXPECT_TRUE(b.isSelected());
  point_at_exact_screen(input_, 11, 472);  // 11.5 is the left edge: 11 < 11.5 lies outside
  EXPECT_FALSE(b.isSelected());
}

TEST_F(ButtonTest, ClickedOnlyInAFrameWithAPressAndUnderThePointer) {
  const Button under(input_, white_, 100, 100, 20, 10), overlapping(input_, white_, 110, 100, 20, 10),
      elsewhere(input_, white_, 300, 300, 20, 10);
  point_at_exact_screen(input_, 105, 100);
  EXPECT_TRUE(under.isSelected());
  EXPECT_FALSE(under.isClicked());
  EXPECT_FALSE(under.isHeld());
  input_.click = true;
  EXPECT_TRUE(under.isClicked());
  // Asking one button does not use up the press: the pointer at 105 lies in both 80 to 120 and 90
  // to 130, and both report the click.
  EXPECT_TRUE(overlapping.isClicked());
  EXPECT_FALSE(elsewhere.isClicked());
  input_.click = false;
  input_.held = true;  // the button still down in a later frame: held, not clicked again
  EXPECT_FALSE(under.isClicked());
  EXPECT_TRUE(under.isHeld());
  EXPECT_FALSE(elsewhere.isHeld());
}

TEST_F(ButtonTest, PlainDisplayKeepsTheCallersColour) {
  begin_test_frame();
  glColor4f(1, 1, 1, 0.5f);
  Button(input_, red_, 256, 256, 50, 50).Display(false);
  glFinish();
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 128, 0, 0)) << "drawn half transparent";
  // The top edge is at 306; one window pixel is about 1.7 units, so 310 is clear of it by two
  // pixels.
  EXPECT_TRUE(near_colour(read_screen_pixel(256, 310), 0, 0, 0)) << "nothing past the edge";
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[3], 0.5f);
  end_test_frame();
}

TEST_F(ButtonTest, HighlightTintsWhileHoveredAndLeavesWhite) {
  for (bool hovered : {true, false}) {
    begin_test_frame();
    // A dim colour shows that the highlight replaces the caller's: had it been kept, white would
    // come out near 51.
    glColor4f(0.2f, 0.2f, 0.2f, 1);
    // `input_` lives through both passes, so the pointer must be moved away explicitly or the
    // second would still hover.
    if (hovered) point_at_exact_screen(input_, 256, 256);
    else point_at_exact_screen(input_, 10, 10);
    Button(input_, white_, 256, 256, 50, 50).Display(true);
    glFinish();
    if (hovered) EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 255, 255, 128));
    else EXPECT_TRUE(near_colour(read_screen_pixel(256, 256), 255, 255, 255));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    // With no component above 1, the sum reaches 4 only if all four are 1.
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    end_test_frame();
  }
}

TEST_F(ButtonTest, DisplayLeavesTheStateItPromises) {
  begin_test_frame();
  set_contrary_state(red_);
  // Taken after the contrary state and before the draw, so that the comparison covers what Display
  // itself changes.
  const GlStateSnapshot before = GlStateSnapshot::take();
  Button(input_, white_, 100, 100, 20, 20).Display(false);
  expect_left_as_promised(before, white_);
  glTranslatef(-3, -4, 0);
  end_test_frame();
}

// Waits until the toolkit reports the window at this size.
bool window_reaches(int w, int h) {
  // A reshape is only a request until events are processed, so the loop keeps pumping them and
  // gives up after three seconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    glutMainLoopEvent();
    if (glutGet(GLUT_WINDOW_WIDTH) == w && glutGet(GLUT_WINDOW_HEIGHT) == h) return true;
  }
  return false;
}

void draw_nothing() {}

TEST(ResizedWindow, PointerConversionsFollowTheNewSize) {
  glutDisplayFunc(draw_nothing);  // the toolkit's events may ask for a redraw
  glutReshapeWindow(600, 300);
  ASSERT_TRUE(window_reaches(600, 300));
  reshape(600, 300);
  // Unequal sides expose a swapped or stale size: 300 * 512 / 600 = 256 across, 512 - 150 * 512 /
  // 300 = 256 up; the old width would give 512.
  input_motion(300, 150);
  const FrameInput input = begin_input_frame();  // the frame's input carries the new size
  end_input_frame();
  EXPECT_EQ(input.window_width, 600);
  EXPECT_EQ(input.screen_x(), 256);
  EXPECT_EQ(input.screen_y(), 256);
  // Texture 0 is enough because the button is only hit-tested, never drawn.
  EXPECT_TRUE(Button(input, 0, 256, 256, 5, 5).isSelected());
  begin_test_frame();
  const vector3f p = GetOGLPos(300, 150);
  EXPECT_EQ(p.x, 256);
  EXPECT_EQ(p.y, 256);
  end_test_frame();
  // The window and the stored size outlast this test, and helpers such as point_at_exact_screen
  // assume kTestWindowSize, so both are put back.
  glutReshapeWindow(kTestWindowSize, kTestWindowSize);
  EXPECT_TRUE(window_reaches(kTestWindowSize, kTestWindowSize));
  reshape(kTestWindowSize, kTestWindowSize);
  reset_input_state();
}

}  // namespace
