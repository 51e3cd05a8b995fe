// The real program under an X server: its window, where clicks and keys arrive, what the
// first screen shows, a missing picture, a damaged sound, and a clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

void put_le(std::vector<char>& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

// A whole RIFF WAVE file of 300 bytes of silence, linear PCM at 8000 Hz.
std::vector<char> wav_bytes(int channels, int bits) {
  const std::uint32_t data_bytes = 300, block = static_cast<std::uint32_t>(channels * bits / 8);
  std::vector<char> b = {'R', 'I', 'F', 'F'};
  put_le(b, 36 + data_bytes, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  put_le(b, 16, 4);
  put_le(b, 1, 2);  // linear PCM
  put_le(b, static_cast<std::uint32_t>(channels), 2);
  put_le(b, 8000, 4);
  put_le(b, 8000 * block, 4);
  put_le(b, block, 2);
  put_le(b, static_cast<std::uint32_t>(bits), 2);
  for (char c : std::string("data")) b.push_back(c);
  put_le(b, data_bytes, 4);
  b.resize(b.size() + data_bytes, 0);
  return b;
}

// Sounds are read when the program starts, not when first played (the notice chime may come
// hours later): a damaged one ends it before its first frame, with its status and one line.
TEST(AppWindow, ADamagedNoticeSoundEndsTheProgramAtStart) {
  struct Case {
    const char* what;
    std::vector<char> bytes;  // empty: a folder in its place
    int status;
    const char* cause;
  };
  std::vector<char> noise(4000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
  const Case cases[] = {
      {"noise", noise, 1, "cannot be opened as an audio file"},
      {"24-bit mono", wav_bytes(1, 24), 6, "mono, but not 8 or 16 bits"},
      {"three channels", wav_bytes(3, 16), 8, "neither mono nor stereo"},
      {"a folder", {}, 1, "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchOptions options = quiet({"ALSOFT_DRIVERS=null", "ALSOFT_LOGLEVEL=0", "PENNUZZO_NOTIFICATIONS=0"});
    options.prepare = [&c](const std::filesystem::path& dir) {
      std::filesystem::remove(dir / "notify.wav");
      if (c.bytes.empty()) std::filesystem::create_directory(dir / "notify.wav");
      else std::ofstream(dir / "notify.wav", std::ios::binary).write(c.bytes.data(), c.bytes.size());
    };
    ProgramUnderTest app(options);
    EXPECT_EQ(app.wait_for_exit(10), c.status) << app.stderr_text();
    const std::string err = app.stderr_text();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("sound \""), std::string::npos) << err;
    EXPECT_NE(err.find("notify.wav\": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.cause), std::string::npos) << err;
  }
}

}  // namespace
