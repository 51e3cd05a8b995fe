// Retained frames drawn for real: a frame recorded and replayed into its damaged rectangle
// leaves the back buffer as drawing it at once does, a frame without change presents
// nothing, and the whole-swap path (no partial copy) redraws whole or not at all.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/engine.h"
#include "gfx/frame_present.h"
#include "gfx/retained_frame.h"
#include "support/gl_test_env.h"

namespace {

constexpr long kWindowPixels = static_cast<long>(kTestWindowSize) * kTestWindowSize;

std::vector<unsigned char> read_back_buffer() {
  std::vector<unsigned char> rgba(kWindowPixels * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kTestWindowSize, kTestWindowSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

int largest_channel_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// What one test frame shows: a backdrop, a half-transparent sprite, a button and a label.
struct Picture {
  std::string what;
  float sprite_x = 200;
  float sprite_alpha = 0.5f;
  const char* label = "Oggi";
  bool sprite = true;
};

class RetainedFrame : public testing::Test {
 protected:
  void SetUp() override {
    backdrop_ = make_test_texture(2, 2, {40, 80, 120, 255, 60, 90, 30, 255, 10, 200, 90, 255, 220, 20, 60, 255});
    sprite_ = make_test_texture(2, 1, {255, 255, 0, 255, 0, 255, 255, 128});
    glColor4f(1, 1, 1, 1);
    force_whole_frame();
  }
  void TearDown() override {
    allow_partial_present(true);
    glDeleteTextures(1, &backdrop_);
    glDeleteTextures(1, &sprite_);
    glColor4f(1, 1, 1, 1);
  }

  void draw(const Picture& p) {
    glLoadIdentity();
    // clang-format off
    PushScreenSpace();
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, backdrop_);
      RenderOnViewport();
      if (p.sprite) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glPushMatrix();
          glTranslatef(p.sprite_x, 260, 0);
          glBindTexture(GL_TEXTURE_2D, sprite_);
          glColor4f(1, 1, 1, p.sprite_alpha);
          DrawRect(90, 60, 7.5f);
          glColor4f(1, 1, 1, 1);
        glPopMatrix();
        glDisable(GL_BLEND);
      }
      Button(FrameInput{}, sprite_, 100, 80, 40, 20).Display(false);
      glPrintText(300, 440, 10, true, "%s", p.label);
    PopScreenSpace();
    // clang-format on
  }

  std::vector<unsigned char> draw_at_once(const Picture& p) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(p);
    glFinish();
    return read_back_buffer();
  }

  // Records and presents one frame; returns whether it presented.
  bool draw_retained(const Picture& p) {
    glClearColor(0, 0, 0, 0);
    begin_retained_frame();
    draw(p);
    return present_retained_frame();
  }

  GLuint backdrop_ = 0, sprite_ = 0;
};

TEST_F(RetainedFrame, ReplayingTheDamageLeavesThePictureOfDrawingAtOnce) {
  ASSERT_TRUE(partial_present_in_use()) << "the X server's GLX offers no GLX_MESA_copy_sub_buffer";
  const std::vector<Picture> frames = {
      {"first frame"},
      {"nothing changed"},
      {"the sprite moves", 230},
      {"the sprite fades", 230, 0.25f},
      {"the label changes", 230, 0.25f, "Domani"},
      {"the sprite goes", 230, 0.25f, "Domani", false},
      {"the sprite comes back", 120, 0.75f, "Domani", true},
  };
  std::vector<std::vector<unsigned char>> at_once;
  for (const Picture& p : frames) at_once.push_back(draw_at_once(p));

  // A whole frame is swapped, and the one after it drawn whole again into the back buffer
  // the swap left undefined; only then are frames partial.
  draw_retained(frames[0]);
  EXPECT_TRUE(draw_retained(frames[0]));
  EXPECT_EQ(last_frame_damage_px(), kWindowPixels);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const unsigned long presents = frames_presented();
    const bool presented = draw_retained(frames[i]);
    EXPECT_LE(largest_channel_difference(read_back_buffer(), at_once[i]), 1) << frames[i].what;
    EXPECT_EQ(frames_presented() - presents, presented ? 1u : 0u) << frames[i].what;
    if (i == 1) {
      EXPECT_FALSE(presented);
      EXPECT_EQ(last_frame_damage_px(), 0);
    }
    if (i > 1) {
      EXPECT_TRUE(presented) << frames[i].what;
      EXPECT_GT(last_frame_damage_px(), 0) << frames[i].what;
      EXPECT_LT(last_frame_damage_px(), kWindowPixels / 4) << frames[i].what;
    }
  }
}

TEST_F(RetainedFrame, AWholeFrameIsDrawnWhenAsked) {
  draw_retained({"first"});
  draw_retained({"first, into the back buffer the swap left"});
  EXPECT_FALSE(draw_retained({"same"}));
  force_whole_frame();  // an exposure, say: the window's pixels are gone
  EXPECT_TRUE(draw_retained({"same again, swapped"}));
  EXPECT_EQ(last_frame_damage_px(), kWindowPixels);
  EXPECT_TRUE(draw_retained({"same again, copied"}));
  EXPECT_EQ(last_frame_damage_px(), kWindowPixels);
  EXPECT_FALSE(draw_retained({"and again"}));
}

TEST_F(RetainedFrame, WithoutThePartialCopyAChangedFrameIsDrawnWhole) {
  allow_partial_present(false);
  EXPECT_TRUE(draw_retained({"first"}));
  EXPECT_EQ(last_frame_damage_px(), kWindowPixels);
  const unsigned long presents = frames_presented();
  EXPECT_FALSE(draw_retained({"same"}));
  EXPECT_EQ(frames_presented(), presents);
  EXPECT_TRUE(draw_retained({"moved", 230}));
  EXPECT_EQ(last_frame_damage_px(), kWindowPixels);  // the swap left the back buffer undefined
  EXPECT_EQ(frames_presented(), presents + 1);
}

}  // namespace
