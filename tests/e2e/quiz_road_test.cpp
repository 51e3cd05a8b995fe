// The road of one question through the real program, with the sound captured: ask the owl
// from the menu (the hat and "question.wav"), open the quiz with the bubble, answer, close,
// and hear the owl's reaction: "right.wav", one of the three wrong sounds, or its laugh.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e_screen.h"
#include "e2e_sound.h"
#include "e2e_support.h"
#include "shared/layout.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

constexpr const char* kReactions[] = {"right.wav", "wrong_1.wav", "wrong_2.wav", "wrong_3.wav", "laugh.wav"};

std::vector<float> asset_sound(const char* name) {
  return audio_fixture::read_mono(std::string(PENNUZZO_ASSET_DIR) + "/" + name);
}

TEST(QuizRoad, AskOpenAnswerCloseAndHearTheReaction) {
  ScopedTempDir capture;
  {
    LaunchOptions options;
    options.env = capture_sound_env(capture.path());
    options.env.push_back("PENNUZZO_OPENER=true");
    options.report_progress = true;
    ProgramUnderTest app(options);
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    // "interagisci con Pennuzzo": the offer and its sound, heard to the end before the quiz
    // opens, so the reaction later rises out of silence.
    ASSERT_TRUE(click_screen(app, kMenuEntryRects[1].x, kMenuEntryRects[1].y));
    EXPECT_TRUE(wait_until_heard(capture.path(), asset_sound("question.wav"), true, kPatienceS)) << "the offer's sound";
    // The bubble with the question mark opens the quiz.
    ASSERT_TRUE(click_to_screen(app, kBubbleRect.x, kBubbleRect.y, "quiz")) << app.stderr_text();
    ASSERT_TRUE(click_screen(app, kAnswerRects[0].x, kAnswerRects[0].y));  // the first answer
    ASSERT_TRUE(
        click_to_screen(app, kCloseRect.x, kCloseRect.y, "home"));  // close: the reaction plays (or the owl laughs)
    std::vector<std::vector<float>> reactions;
    for (const char* name : kReactions) reactions.push_back(asset_sound(name));
    const bool reacted = wait_until(
        [&] {
          const std::vector<float> so_far = capture_so_far(capture.path());
          return std::any_of(reactions.begin(), reactions.end(),
                             [&](const std::vector<float>& sound) { return capture_contains(so_far, sound); });
        },
        kPatienceS);
    EXPECT_TRUE(reacted) << "no reaction heard";
    EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  }
  const std::vector<float> heard = audio_fixture::read_mono(capture.path() / "capture.wav");
  ASSERT_FALSE(heard.empty()) << "nothing was captured";
  EXPECT_TRUE(capture_contains(heard, asset_sound("question.wav"))) << "the offer's sound";
  int reactions = 0;
  std::string which;
  for (const char* name : kReactions) {
    if (capture_contains(heard, asset_sound(name))) {
      ++reactions;
      which += std::string(name) + " ";
    }
  }
  EXPECT_EQ(reactions, 1) << "reactions heard: " << which;
}

}  // namespace
