// The quiz screen, frame by frame: choosing, colours, the checked face and the reactions.
#include "quiz/quiz_screen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "quiz/question.h"
#include "quiz/quiz_state.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"
#include "support/gl_test_env.h"

namespace {

constexpr float kAnswerX[4] = {kAnswerRects[0].x, kAnswerRects[1].x, kAnswerRects[2].x, kAnswerRects[3].x};
constexpr float kAnswerY[4] = {kAnswerRects[0].y, kAnswerRects[1].y, kAnswerRects[2].y, kAnswerRects[3].y};

class QuizScreen : public testing::Test {
 protected:
  // Tests that run several cases call SetUp and TearDown again themselves: the real faces
  // are kept aside once and put back once.
  void SetUp() override {
    if (faces_made_) {
      glDeleteTextures(2, button);
    } else {
      saved_faces_[0] = button[0];
      saved_faces_[1] = button[1];
    }
    // Light grey faces: the pills' tints show on them plainly.
    button[0] = make_solid_texture(200, 200, 200);
    button[1] = make_solid_texture(200, 200, 200);  // a marked pill's face
    faces_made_ = true;
    reset_program_state();
    enter_quiz();
    question_id = 0;  // the whale question: the right answer is 2
    input_ = input_at_screen(256, 250);
    glColor4f(1, 1, 1, 1);
  }
  void TearDown() override {
    if (faces_made_) {
      glDeleteTextures(2, button);
      button[0] = saved_faces_[0];
      button[1] = saved_faces_[1];
      faces_made_ = false;
    }
    reset_program_state();
  }

  Transition frame() {
    begin_test_frame();
    const Transition next = quiz_screen(input_);
    end_test_frame();
    input_.click = false;
    return next;
  }
  Transition click_at(float sx, float sy) {
    point_at_screen(input_, sx, sy);
    input_.click = true;
    return frame();
  }
  void click_answer(int k) { EXPECT_FALSE(click_at(kAnswerX[k], kAnswerY[k] + 15).leaves()); }  // above the label
  // The close button's frame, then the quiz's leave as the frame routine follows it; returns
  // what the owl is asked to do.
  OwlReaction click_close() {
    const Transition next = click_at(kCloseRect.x, kCloseRect.y);
    EXPECT_EQ(next.kind, Transition::Kind::kBack);
    return next.leaves() ? leave_quiz() : OwlReaction::kNone;
  }

  // Dark green and dark red pill pixels (the light faces tinted) in a screen rectangle.
  static void count_colours(float left, float right, float bottom, float top, int& red, int& green) {
    red = green = 0;
    for (float x = left; x <= right; x += 1.5f)
      for (float y = bottom; y <= top; y += 1.5f) {
        const Rgba c = read_screen_pixel(x, y);
        if (c.r > 120 && c.r > 2 * c.g && c.r > 2 * c.b) ++red;
        if (c.g > 100 && c.g > 2 * c.r && c.g > 2 * c.b) ++green;
      }
  }
  // A strip of answer k's pill above its label, away from the mark.
  static void count_pill_colours(int k, int& red, int& green) {
    count_colours(kAnswerX[k] - 60, kAnswerX[k] + 90, kAnswerY[k] + 14, kAnswerY[k] + 20, red, green);
  }
  // The box of the light pixels around the left end of answer k's pill, in window pixels of the
  // 300 px window: the mark's ink.
  static std::pair<float, float> mark_ink_px(int k) {
    const WidgetRect& face = kAnswerRects[k];
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (float x = face.x - face.half_width; x <= face.x - face.half_width + 30; x += 0.5f)
      for (float y = face.y - 30; y <= face.y + 30; y += 0.5f) {
        const Rgba c = read_screen_pixel(x, y);
        if (c.r < 230 || c.g < 230 || c.b < 230) continue;
        left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
      }
    if (right < left) return {0, 0};
    return {(right - left) * 300 / 512, (top - bottom) * 300 / 512};
  }

  GLuint saved_faces_[2] = {};
  bool faces_made_ = false;
  FrameInput input_;
};

TEST_F(QuizScreen, ClosingWithoutAnAnswerIsSilent) {
  const unsigned played = AudioEngine.spawn_count[0];
  EXPECT_EQ(click_close(), OwlReaction::kNone);
  EXPECT_EQ(AudioEngine.spawn_count[0], played);
  EXPECT_EQ(quiz_state().user_answer, -1);
}

TEST_F(QuizScreen, TheFirstAnswerStaysChosen) {
  click_answer(1);
  EXPECT_EQ(quiz_state().user_answer, 1);
  click_answer(3);
  EXPECT_EQ(quiz_state().user_answer, 1);
}

TEST_F(QuizScreen, TheWholePillTurnsGreenOrRedFromTheFrameAfterTheClick) {
  int red = 0, green = 0;
  frame();
  for (int k = 0; k < 4; ++k) {
    count_pill_colours(k, red, green);
    EXPECT_EQ(red + green, 0) << "no colour before an answer";
  }
  click_answer(0);  // wrong: the right answer is 2
  frame();
  count_pill_colours(0, red, green);
  EXPECT_GT(red, 50);
  EXPECT_EQ(green, 0);
  count_pill_colours(2, red, green);
  EXPECT_GT(green, 50);
  EXPECT_EQ(red, 0);
  count_pill_colours(1, red, green);
  EXPECT_EQ(red + green, 0);
}

TEST_F(QuizScreen, TheMarksAreAtLeastNinePixelsAtThreeHundred) {
  click_answer(0);
  for (int k : {0, 2}) {
    const auto [width, height] = mark_ink_px(k);
    EXPECT_GE(width, 9) << k;
    EXPECT_GE(height, 9) << k;
  }
  EXPECT_EQ(mark_ink_px(1), std::pair(0.0f, 0.0f)) << "no mark on an answer not picked";
}

// An atlas with only the two marks, solid in distinct colours: which mark lands where.
GLuint marks_only_atlas() {
  constexpr int kSize = 256, kCell = 16;
  std::vector<std::uint8_t> rgba(kSize * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int cell = ((kSize - 1 - y) / kCell) * 16 + x / kCell;
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kSize + x) * 4];
      if (cell == kCheckMarkCell) p[2] = p[3] = 255;         // blue
      if (cell == kCrossMarkCell) p[0] = p[1] = p[3] = 255;  // yellow
    }
  return make_test_texture(kSize, kSize, rgba);
}

TEST_F(QuizScreen, TheRightAnswerGetsACheckAndAWrongPickACross) {
  const GLuint real_font = font;
  font = marks_only_atlas();
  click_answer(0);  // wrong: the right answer is 2
  auto mark_beside = [](int k) {
    int check = 0, cross = 0;
    const WidgetRect& face = kAnswerRects[k];
    for (float x = face.x - face.half_width - 15; x <= face.x - face.half_width + 10; x += 1.5f)
      for (float y = face.y - 8; y <= face.y + 8; y += 1.5f) {
        const Rgba c = read_screen_pixel(x, y);
        check += c.b > 100 && c.r < 30;
        cross += c.r > 200 && c.g > 100 && c.b < 30;
      }
    return std::pair{check, cross};
  };
  EXPECT_EQ(mark_beside(2).second, 0);
  EXPECT_GT(mark_beside(2).first, 5) << "a check beside the right answer";
  EXPECT_EQ(mark_beside(0).first, 0);
  EXPECT_GT(mark_beside(0).second, 5) << "a cross beside the wrong pick";
  EXPECT_EQ(mark_beside(1), std::pair(0, 0));
  EXPECT_EQ(mark_beside(3), std::pair(0, 0));
  glDeleteTextures(1, &font);
  font = real_font;
}

// Closing after a wrong answer: the laugh (whose sound plays at home) or one of three wrong
// sounds, never both; with sound effects off, the laugh or nothing. Over many draws every
// reaction turns up.
TEST_F(QuizScreen, AWrongAnswerGetsOneOfFourReactionsWithOrWithoutSound) {
  const std::set<std::string> wrong_sounds = {"wrong_1.wav", "wrong_2.wav", "wrong_3.wav"};
  for (bool sound_on : {true, false}) {
    std::map<std::string, int> seen;  // "laugh", a sound's name, or "silent"
    for (unsigned seed = 1; seed <= 100; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (sound_on ? " sound on" : " sound off"));
      SetUp();
      enable_sfx = sound_on;
      click_answer(1);
      const unsigned played = AudioEngine.spawn_count[0];
      std::srand(seed);
      const bool laughed = click_close() == OwlReaction::kLaugh;
      EXPECT_EQ(quiz_state().user_answer, -1);
      const unsigned sounds = AudioEngine.spawn_count[0] - played;
      const std::string sound = sounds ? AudioEngine.last_file[0] : "";
      if (laughed) {
        EXPECT_EQ(sounds, 0u);
      } else if (sound_on) {
        EXPECT_EQ(sounds, 1u);
        EXPECT_EQ(wrong_sounds.count(sound), 1u) << sound;
      } else {
        EXPECT_EQ(sounds, 0u);
      }
      ++seen[laughed ? "laugh" : sounds ? sound : "silent"];
      TearDown();
    }
    // Each seed's reaction is one of those allowed (above), so all of them turned up.
    EXPECT_EQ(seen.size(), sound_on ? 4u : 2u);
  }
}

TEST_F(QuizScreen, ARightAnswerPlaysRightWavOnlyWithSoundOn) {
  for (bool sound_on : {true, false}) {
    SetUp();
    enable_sfx = sound_on;
    click_answer(2);
    const unsigned played = AudioEngine.spawn_count[0];
    EXPECT_EQ(click_close(), OwlReaction::kNone);
    EXPECT_EQ(AudioEngine.spawn_count[0], played + (sound_on ? 1 : 0));
    if (sound_on) {
      EXPECT_STREQ(AudioEngine.last_file[0], "right.wav");
    }
    TearDown();
  }
}

}  // namespace
