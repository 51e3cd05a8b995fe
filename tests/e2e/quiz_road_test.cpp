// The road of one question through the real program, with the sound captured: ask the owl
// from the menu (the hat and "question.wav"), open the quiz with the bubble, answer, close,
// and hear the owl's reaction: "right.wav", one of the three wrong sounds, or its laugh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_screen.h"
#include "e2e_sound.h"
#include "e2e_support.h"
#include "shared/layout.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

std::vector<float> asset_sound(const char* name) {
  return audio_fixture::read_mono(std::string(PENNUZZO_ASSET_DIR) + "/" + name);
}

TEST(QuizRoad, AskOpenAnswerCloseAndHearTheReaction) {
  ScopedTempDir capture;
  {
    LaunchOptions options;
    options.env = capture_sound_env(capture.path());
    options.env.push_back("PENNUZZO_OPENER=true");
    ProgramUnderTest app(options);
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    click_screen(app, kMenuEntryRects[1].x, kMenuEntryRects[1].y,
                 1.2);                                        // "interagisci con Pennuzzo": the offer and its sound
    click_screen(app, kBubbleRect.x, kBubbleRect.y);          // the bubble with the question mark opens the quiz
    click_screen(app, kAnswerRects[0].x, kAnswerRects[0].y);  // the first answer
    click_screen(app, kCloseRect.x, kCloseRect.y, 3);         // close: the reaction plays (or the owl laughs)
    EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  }
  const std::vector<float> heard = audio_fixture::read_mono(capture.path() / "capture.wav");
  ASSERT_FALSE(heard.empty()) << "nothing was captured";
  EXPECT_TRUE(capture_contains(heard, asset_sound("question.wav"))) << "the offer's sound";
  int reactions = 0;
  std::string which;
  for (const char* name : {"right.wav", "wrong_1.wav", "wrong_2.wav", "wrong_3.wav", "laugh.wav"}) {
    if (capture_contains(heard, asset_sound(name))) {
      ++reactions;
      which += std::string(name) + " ";
    }
  }
  EXPECT_EQ(reactions, 1) << "reactions heard: " << which;
}

}  // namespace
