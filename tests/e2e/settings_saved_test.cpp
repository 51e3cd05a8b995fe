// The real program and its settings: the sound switch is in the settings file by the time the
// switch shows its new state (nothing waits for a later look), and a scale out of range is
// held to the nearest bound with one line naming it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

constexpr float kSoundEntryX = 44.5f, kSoundEntryY = 45;  // the home menu's last entry
constexpr float kSoundEntryHalf = 40;

class ConfigFolder {
 public:
  ConfigFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-config-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ConfigFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

LaunchOptions quiet_in(const ConfigFolder& config, std::vector<std::string> env = {}) {
  return ::quiet_in(config.path(), std::move(env));
}

// The sound entry's icon as on screen, window pixels row by row.
std::vector<int> sound_icon_pixels(const ProgramUnderTest& app) {
  const Screenshot shot = app.screenshot();
  std::vector<int> pixels;
  if (shot.width != 300) return pixels;
  for (int y = window_py(kSoundEntryY + kSoundEntryHalf); y < window_py(kSoundEntryY - kSoundEntryHalf); ++y)
    for (int x = window_px(kSoundEntryX - kSoundEntryHalf); x < window_px(kSoundEntryX + kSoundEntryHalf); ++x) {
      const Rgb c = shot.at(x, y);
      pixels.push_back(c.r << 16 | c.g << 8 | c.b);
    }
  return pixels;
}

template <typename Condition>
bool within(double seconds, Condition condition) {
  for (double waited = 0; waited < seconds; waited += 0.01) {
    if (condition()) return true;
    sleep_seconds(0.01);
  }
  return condition();
}

// The switch acts in the frame of the click and its icon changes in the next one: once the
// new icon is on screen the file must already say so. The program is then killed, so no
// later look and no exit handler can write it.
TEST(SettingsSaved, TheSoundSwitchIsInTheFileWhenItsIconChanges) {
  ConfigFolder config;
  ASSERT_FALSE(config.path().empty());
  const std::filesystem::path settings = config.path() / "pennuzzo" / "settings";
  ProgramUnderTest app(quiet_in(config));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  // Hovered first, so the tint and the label are already there and only the icon changes.
  app.move_to(window_px(kSoundEntryX), window_py(kSoundEntryY));
  std::vector<int> hovered;
  ASSERT_TRUE(within(5, [&] {
    const std::vector<int> now = sound_icon_pixels(app);
    const bool steady = !now.empty() && now == hovered;
    hovered = now;
    sleep_seconds(0.1);
    return steady;
  }));
  ASSERT_FALSE(std::filesystem::exists(settings)) << "written before anything changed:\n" << file_text(settings);
  app.click(window_px(kSoundEntryX), window_py(kSoundEntryY), 0);
  ASSERT_TRUE(within(5, [&] { return sound_icon_pixels(app) != hovered; })) << "the switch did not change";
  kill(app.pid(), SIGKILL);
  app.wait_for_exit(5);
  EXPECT_NE(file_text(settings).find("sound = off"), std::string::npos) << "the file holds:\n" << file_text(settings);
}

// A move long after the start, with the owl left running: the toolkit's report of the move is
// what writes it (the owl is then killed, so nothing at exit can). Moved twice in a row, as a
// drag does, it reopens where the last move left it.
TEST(SettingsSaved, AMoveOfTheRunningOwlIsKeptWhereItEnded) {
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  ConfigFolder config;
  const std::filesystem::path settings = config.path() / "pennuzzo" / "settings";
  WindowPlace moved_to;
  {
    ProgramUnderTest app(quiet_in(config));
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    sleep_seconds(1.5);  // past the start, when the window manager's own placing is over
    const WindowPlace centred = app.place();
    XMoveWindow(app.display(), app.window(), 60, 40);
    XMoveWindow(app.display(), app.window(), 120, 90);
    XSync(app.display(), False);
    ASSERT_TRUE(within(3, [&] { return app.place().x != centred.x; })) << "the window manager did not move it";
    ASSERT_TRUE(within(3, [&] { return file_text(settings).find("position = ") != std::string::npos; }))
        << "the move was not written";
    moved_to = app.place();
    kill(app.pid(), SIGKILL);
    app.wait_for_exit(5);
  }
  ProgramUnderTest again(quiet_in(config));
  ASSERT_TRUE(again.wait_for_window()) << again.stderr_text();
  EXPECT_TRUE(within(3, [&] { return again.place().x == moved_to.x && again.place().y == moved_to.y; }))
      << "reopened at " << again.place().x << ", " << again.place().y << "; left at " << moved_to.x << ", "
      << moved_to.y << "\n"
      << file_text(settings);
}

TEST(SettingsSaved, AScaleOutOfRangeIsHeldToTheNearestBoundWithOneLine) {
  ConfigFolder config;
  ProgramUnderTest app(quiet_in(config, {"PENNUZZO_SCALE=0.1"}));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  EXPECT_TRUE(within(3, [&] { return app.place().width == 150; })) << "width " << app.place().width;
  std::vector<std::string> lines;
  std::istringstream said(app.stderr_text());
  for (std::string line; std::getline(said, line);)
    if (line.find("first frame presented") == std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << app.stderr_text();
  EXPECT_NE(lines[0].find("PENNUZZO_SCALE"), std::string::npos) << lines[0];
}

}  // namespace
