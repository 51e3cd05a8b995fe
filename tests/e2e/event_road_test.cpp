// The road of one event through the real program, with the clock pinned by libfaketime and
// the sound captured by OpenAL Soft's wave writer: plan an appointment 45 minutes ahead from
// the menu, be told on the home scene (badge and notify.wav), open it from the bubble, dismiss
// it, and find it saved with its 60-minute notice recorded and listed again after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_clock.h"
#include "e2e_screen.h"
#include "e2e_sound.h"
#include "e2e_support.h"
#include "shared/layout.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

// Wednesday 10 March 2027, 09:15, and running from there ("@": the clock is not frozen,
// since the toolkit's timers follow the wall clock): a new event defaults to today at 09:00.
constexpr const char* kPinnedTime = "2027-03-10 09:15:00";

// Keeps a screenshot for looking at when PENNUZZO_SHOTS names a folder.
void keep_shot(const Screenshot& shot, const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(shot.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
  }
}

LaunchOptions pinned_program(const std::filesystem::path& capture_dir, bool capture) {
  LaunchOptions options;
  options.report_progress = true;
  options.env = faketime_env(std::string("@") + kPinnedTime);
  options.env.push_back("PENNUZZO_OPENER=true");
  if (capture) {
    const std::vector<std::string> sound = capture_sound_env(capture_dir);
    options.env.insert(options.env.end(), sound.begin(), sound.end());
  }
  return options;
}

// Near-white pixels of the first row's name column in the event list: its text.
int first_row_text_pixels(const Screenshot& shot) {
  int count = 0;
  for (int x = window_px(18); x <= window_px(200); ++x)
    for (int y = window_py(403); y <= window_py(377); ++y) {
      const Rgb c = shot.at(x, y);
      if (c.r > 235 && c.g > 235 && c.b > 235) ++count;
    }
  return count;
}

std::vector<unsigned char> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EventRoad, PlanBeToldOpenDismissAndFindItAgainAfterARestart) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  ScopedTempDir capture;
  std::vector<unsigned char> saved;
  int empty_list_text = -1;
  {
    ProgramUnderTest app(pinned_program(capture.path(), true));
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    app.move_to(150, 150);
    ASSERT_TRUE(app.wait_for_frames()) << app.stderr_text();
    EXPECT_EQ(badge_pixels(app.screenshot()), 0) << "nothing is due yet";

    // "pianifica un nuovo evento"
    ASSERT_TRUE(click_to_screen(app, kMenuEntryRects[0].x, kMenuEntryRects[0].y, "event list")) << app.stderr_text();
    empty_list_text = first_row_text_pixels(app.screenshot());
    ASSERT_TRUE(click_to_screen(app, kAddRect.x, kAddRect.y, "event editor"));  // add: a new appointment today at 09:00
    ASSERT_TRUE(click_screen(app, 105, 314));                                   // hour up: 10:00, 45 minutes ahead
    ASSERT_TRUE(click_screen(app, kNameAreaRect.x, kNameAreaRect.y));           // the name field
    app.type("Dentista");
    ASSERT_TRUE(app.wait_for_frames());
    const std::size_t before_confirm = app.stderr_mark();
    ASSERT_TRUE(click_to_screen(app, kConfirmRect.x, kConfirmRect.y, "event list"));  // confirm: back to the list
    EXPECT_TRUE(app.wait_for_save(before_confirm)) << "saved on confirming\n" << app.stderr_text();
    ASSERT_TRUE(click_to_screen(app, kCloseRect.x, kCloseRect.y, "home"));  // close the list: home
    app.move_to(150, 250);
    ASSERT_TRUE(app.wait_for_frames());
    const Screenshot told = app.screenshot();
    keep_shot(told, "e2e_event_due_home");
    EXPECT_GT(badge_pixels(told), 150) << "the badge shows the due event";
    EXPECT_TRUE(
        wait_until_heard(capture.path(), audio_fixture::read_mono(PENNUZZO_ASSET_DIR "/notify.wav"), false, kPatienceS))
        << "notify.wav sounds when the event falls due";

    ASSERT_TRUE(click_to_screen(app, kBubbleRect.x, kBubbleRect.y, "due-event view"));  // the bubble opens it
    keep_shot(app.screenshot(), "e2e_event_due_view");
    const std::size_t before_dismiss = app.stderr_mark();
    ASSERT_TRUE(click_to_screen(app, kCloseRect.x, kCloseRect.y, "home"));  // dismiss: saved, home again
    EXPECT_TRUE(app.wait_for_save(before_dismiss)) << "saved on dismissing\n" << app.stderr_text();
    EXPECT_EQ(app.stop(), 0) << app.stderr_text();
    saved = bytes_of(app.dir() / "database.bin");
    // The next run starts from this file.
    std::filesystem::copy_file(app.dir() / "database.bin", capture.path() / "database.bin");
  }

  ASSERT_EQ(saved.size(), 4u + 572u) << "one event saved";
  EXPECT_EQ(saved[0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(&saved[4]), "Dentista");
  auto field = [&](std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, &saved[4 + offset], 4);
    return v;
  };
  EXPECT_EQ(field(532), 10);    // day
  EXPECT_EQ(field(536), 3);     // month
  EXPECT_EQ(field(540), 2027);  // year
  EXPECT_EQ(field(544), 10);    // hour
  EXPECT_EQ(field(548), 0);     // minute
  EXPECT_EQ(saved[4 + 568], 1) << "the 60-minute notice is recorded";
  EXPECT_EQ(saved[4 + 569], 0);
  EXPECT_EQ(saved[4 + 570], 0);

  const std::vector<float> notify = audio_fixture::read_mono(PENNUZZO_ASSET_DIR "/notify.wav");
  const std::vector<float> heard = audio_fixture::read_mono(capture.path() / "capture.wav");
  ASSERT_FALSE(notify.empty());
  ASSERT_FALSE(heard.empty()) << "nothing was captured";
  EXPECT_TRUE(capture_contains(heard, notify)) << "notify.wav is in the capture";

  LaunchOptions again = pinned_program(capture.path(), false);
  const std::filesystem::path db = capture.path() / "database.bin";
  again.prepare = [db](const std::filesystem::path& dir) { std::filesystem::copy_file(db, dir / "database.bin"); };
  ProgramUnderTest restarted(again);
  ASSERT_TRUE(restarted.wait_for_window()) << restarted.stderr_text();
  ASSERT_TRUE(click_to_screen(restarted, 44.5f, 465, "event list")) << restarted.stderr_text();
  const Screenshot listed = restarted.screenshot();
  keep_shot(listed, "e2e_event_listed");
  EXPECT_LT(empty_list_text, 3) << "the first row of an empty list has no text";
  EXPECT_GT(first_row_text_pixels(listed), 15) << "the event is listed after the restart";
}

}  // namespace
