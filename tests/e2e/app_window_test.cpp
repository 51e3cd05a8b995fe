// The real program under an X server: its window, where clicks and keys arrive, what the
// first screen shows, a missing picture, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "e2e_support.h"

namespace {

// Keeps a screenshot for looking at when PENNUZZO_SHOTS names a folder.
void keep(const Screenshot& shot, const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(shot.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
  }
}

// No web page opens while tests click around.
LaunchOptions quiet(std::vector<std::string> env = {}) {
  env.emplace_back("PENNUZZO_OPENER=true");
  LaunchOptions options;
  options.env = env;
  return options;
}

TEST(AppWindow, IsTitledSizedAndCentredAndStopsCleanly) {
  ProgramUnderTest app(quiet());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  const WindowPlace p = app.place();
  EXPECT_EQ(p.width, 300);
  EXPECT_EQ(p.height, 300);
  EXPECT_EQ(p.x, (app.screen_width() - 300) / 2);
  EXPECT_EQ(p.y, (app.screen_height() - 300) / 2);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(AppWindow, ClicksAndKeysArriveWhereTheyWereMade) {
  ProgramUnderTest app(quiet({"PENNUZZO_DEBUG_INPUT=1"}));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  struct Case {
    int x, y;
    const char* screen_point;
  };
  // Points clear of the home menu's column, so nothing but the report happens.
  for (const Case& c : {Case{150, 150, "screen point (256, 256)"}, Case{225, 75, "screen point (384, 384)"},
                        Case{299, 299, "screen point (510, 1)"}}) {
    app.click(c.x, c.y);
    EXPECT_TRUE(app.wait_for_stderr(c.screen_point)) << c.x << ", " << c.y << "\n" << app.stderr_text();
  }
  app.move_to(200, 200);  // keys go to the window under the pointer
  app.type("aZ");
  app.press_key("BackSpace");
  for (const char* key : {"key 97 down", "key 90 down", "key 127 down"})
    EXPECT_TRUE(app.wait_for_stderr(key)) << key << "\n" << app.stderr_text();
}

TEST(AppWindow, ShowsTheBackgroundPictureUprightOverTheWholeWindow) {
  // Every other picture is made fully transparent, so only the backdrop shows, but for the
  // clock line's own dark backdrop in the bottom right corner, which is drawn, not a picture.
  LaunchOptions options = quiet();
  options.prepare = [](const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "background" && entry.path().extension().empty()) write_raw_texture(entry.path(), 1, 1, {0, 0, 0, 0});
    }
  };
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(app.wait_for_frames(2));  // the first frame's pixels are in the window
  const Screenshot shot = app.screenshot();
  keep(shot, "e2e_background");
  ASSERT_EQ(shot.width, 300);
  const RawPicture bg = read_raw_picture(std::filesystem::path(PENNUZZO_ASSET_DIR) / "background");
  ASSERT_GT(bg.width, 0);
  // Window pixel (x, y) shows the texel under its centre; the file's first row is the bottom.
  int compared = 0, off = 0;
  for (int y = 2; y < 298; y += 7)
    for (int x = 2; x < 298; x += 7) {
      if (y >= 276 && x >= 140) continue;  // the clock line's backdrop: screen y below 38, x from 240
      const int tx = static_cast<int>((x + 0.5) / 300 * bg.width);
      const int ty = static_cast<int>((1 - (y + 0.5) / 300) * bg.height);
      const std::uint8_t* t = &bg.rgba[(static_cast<std::size_t>(ty) * bg.width + tx) * 4];
      const Rgb s = shot.at(x, y);
      ++compared;
      // Linear filtering over a 512 -> 300 reduction mixes neighbouring texels a little.
      if (std::abs(s.r - t[0]) > 12 || std::abs(s.g - t[1]) > 12 || std::abs(s.b - t[2]) > 12) ++off;
    }
  EXPECT_LE(off, compared / 50) << off << " of " << compared << " sampled pixels differ from the picture";
}

TEST(AppWindow, AMissingPictureIsReportedAndTheProgramRuns) {
  LaunchOptions options = quiet();
  options.prepare = [](const std::filesystem::path& dir) {
    std::filesystem::remove(dir / "hat");
    write_raw_texture(dir / "cloud", 1000, 1000, {1, 2, 3, 4});  // promises far more than it holds
  };
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  const std::string err = app.stderr_text();
  EXPECT_NE(err.find("texture \"hat\": cannot open file"), std::string::npos) << err;
  EXPECT_NE(err.find("texture \"cloud\": size 1000 x 1000"), std::string::npos) << err;
  EXPECT_TRUE(app.wait_for_frames(10)) << "it goes on drawing\n" << app.stderr_text();
  EXPECT_TRUE(app.running());
}

}  // namespace
