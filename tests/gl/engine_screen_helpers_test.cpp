// RenderOnViewport, DrawRect and GetOGLPos on a real window.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_gl_state.h"
#include "support/gl_test_env.h"

namespace {

// 2 x 2: bottom row red, green; top row blue, white (the first pixel row is the bottom).
std::vector<std::uint8_t> quadrants() { return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}; }

// The picture is uploaded and the colour set to white before the frame begins, because the current
// colour multiplies the texels under the default texture environment and a tint would spoil the
// comparisons. The frame ends before the texture is deleted.
class ScreenHelpers : public testing::Test {
 protected:
  void SetUp() override {
    texture_ = make_test_texture(2, 2, quadrants());
    glColor4f(1, 1, 1, 1);
    begin_test_frame();
  }
  void TearDown() override {
    end_test_frame();
    glDeleteTextures(1, &texture_);
  }
  GLuint texture_ = 0;
};

// The four corners have different colours, so a picture that is mirrored, turned or upside down
// fails at least two of the checks.
void expect_quadrants(float left, float right, float bottom, float top) {
  EXPECT_TRUE(near_colour(read_screen_pixel(left, bottom), 255, 0, 0)) << "bottom left";
  EXPECT_TRUE(near_colour(read_screen_pixel(right, bottom), 0, 255, 0)) << "bottom right";
  EXPECT_TRUE(near_colour(read_screen_pixel(left, top), 0, 0, 255)) << "top left";
  EXPECT_TRUE(near_colour(read_screen_pixel(right, top), 255, 255, 255)) << "top right";
}

// The identity projection and the far-off, squashed model-view would put a quad drawn through them
// in the wrong place, so the picture can only fill the screen if RenderOnViewport sets up its own
// matrices.
TEST_F(ScreenHelpers, RenderOnViewportFillsTheScreenWhateverTheMatrices) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1000, 0, 0);
  glScalef(0.01f, 3, 1);
  const GlStateSnapshot before = GlStateSnapshot::take();
  glBindTexture(GL_TEXTURE_2D, texture_);
  RenderOnViewport();
  glFinish();
  expect_quadrants(2, 510, 2, 510);
  const GlStateSnapshot after = GlStateSnapshot::take();
  EXPECT_EQ(after.modelview, before.modelview);
  EXPECT_EQ(after.projection, before.projection);
  EXPECT_EQ(after.modelview_depth, before.modelview_depth);
  EXPECT_EQ(after.projection_depth, before.projection_depth);
  // The test replaced the projection without pushing it, so the 512 x 512 screen projection has to
  // be put back by hand.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 512, 0, 512, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

TEST_F(ScreenHelpers, DrawRectSpansItsSizeAroundTheOriginAndRaisesOnlyTheTop) {
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Scaled by half so the 500-unit quad fits: it spans 256 +- 125.
  for (float top : {0.0f, 10.0f, -20.0f}) {
    SCOPED_TRACE(top);
    begin_test_frame();
    glTranslatef(256, 256, 0);
    glScalef(0.5f, 0.5f, 1);
    const GlStateSnapshot before = GlStateSnapshot::take();
    DrawRect(500, 500, top);
    const GlStateSnapshot after = GlStateSnapshot::take();
    EXPECT_EQ(after.modelview, before.modelview);
    glFinish();
    // Half scale also halves the raise: top 10 gives an edge at 386 and top -20 one at 371. The
    // samples lie 2 units either side of it.
    const float top_edge = 381 + top / 2;
    expect_quadrants(133, 379, 133, top_edge - 2);
    EXPECT_TRUE(near_colour(read_screen_pixel(129, 200), 0, 0, 0));
    EXPECT_TRUE(near_colour(read_screen_pixel(383, 200), 0, 0, 0));
    EXPECT_TRUE(near_colour(read_screen_pixel(200, 129), 0, 0, 0));
    EXPECT_TRUE(near_colour(read_screen_pixel(200, top_edge + 2), 0, 0, 0));
    end_test_frame();
  }
}

TEST_F(ScreenHelpers, GetOGLPosUnprojectsOntoTheZeroPlane) {
  struct Case {
    float tx, ty;  // model-view translation
    int px, py;    // window pixel, origin top left
    float x, y;
  };
  // The 300-pixel window shows 512 units, with y turned over: pixel (150, 150) is (256, 256) and
  // pixel (0, 0) is (0, 512). A model-view translation is undone, so (100, 50) turns the centre
  // into (156, 206).
  for (const Case& c : {Case{0, 0, 150, 150, 256, 256}, Case{0, 0, 0, 0, 0, 512}, Case{0, 0, 300, 300, 512, 0},
                        Case{100, 50, 150, 150, 156, 206}}) {
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(c.tx, c.ty, 0);
    // Has to run before the matrix is popped, since the answer depends on the current model-view
    // matrix.
    const vector3f p = GetOGLPos(c.px, c.py);
    glPopMatrix();
    EXPECT_NEAR(p.x, c.x, 1e-3) << c.px << ", " << c.py;
    EXPECT_NEAR(p.y, c.y, 1e-3) << c.px << ", " << c.py;
    EXPECT_NEAR(p.z, 0, 1e-4);
  }
}

}  // namespace
