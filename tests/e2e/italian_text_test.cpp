// Italian in the real program: accented letters typed on the keyboard reach the name field,
// are drawn with their accents and saved as Latin-1; the menu's hover label has a backdrop
// and clears when the pointer leaves the window. PENNUZZO_SHOTS=<folder> keeps the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

void keep_shot(const Screenshot& shot, const char* name) {
  if (const char* dir = std::getenv("PENNUZZO_SHOTS"); dir && *dir) {
    EXPECT_TRUE(shot.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
  }
}

LaunchOptions empty_calendar() {
  LaunchOptions options;
  options.report_progress = true;
  options.prepare = [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "database.bin"); };
  return options;
}

// The brightest pixel where an accent goes over character `index` of the name field's text
// (printed at (28, 210), size 10): above a lowercase letter's body, in the glyph's middle.
int accent_zone_light(const Screenshot& shot, int index) {
  const float pen = 28 + 10.25f * static_cast<float>(index);
  int brightest = 0;
  for (int x = window_px(pen + 8); x <= window_px(pen + 12); ++x)
    for (int y = window_py(227.5f); y <= window_py(225); ++y) {
      const Rgb c = shot.at(x, y);
      brightest = std::max(brightest, std::min({c.r, c.g, c.b}));
    }
  return brightest;
}

TEST(ItalianText, AccentedLettersTypedOnTheKeyboardAreDrawnAndSavedAsLatin1) {
  ProgramUnderTest app(empty_calendar());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, 44.5f, 465, "event list")) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, 447.12f, 436.5f, "event editor"));  // add: the editor of a new appointment
  ASSERT_TRUE(click_screen(app, 120, 220));                            // the name field
  app.type("perch\xE9 \xE8 gi\xE0", 0.06);
  ASSERT_TRUE(click_screen(app, 400, 300));  // a click elsewhere ends typing: no cursor
  const Screenshot typed = app.screenshot();
  keep_shot(typed, "e2e_accented_name");
  // "perché è già": é, è and à carry accents where the plain e of "perché" has none.
  const int plain = accent_zone_light(typed, 1);
  for (int accented : {5, 7, 11}) EXPECT_GT(accent_zone_light(typed, accented), plain + 80) << "character " << accented;

  ASSERT_TRUE(click_to_save(app, 476.62f, 436.5f)) << app.stderr_text();  // confirm: saved
  const std::filesystem::path database = app.dir() / "database.bin";
  const std::vector<char> saved = [&] {
    std::ifstream in(database, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  ASSERT_EQ(saved.size(), 4u + 572u) << app.stderr_text();
  EXPECT_EQ(std::string(&saved[4]), "perch\xE9 \xE8 gi\xE0") << "one Latin-1 byte per letter";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

// Very dark pixels in the strip where the label of the web entry goes: its backdrop.
int label_backdrop_pixels(const Screenshot& shot) {
  int dark = 0;
  for (int x = window_px(90); x <= window_px(300); ++x)
    for (int y = window_py(272); y <= window_py(250); ++y) {
      const Rgb c = shot.at(x, y);
      dark += c.r < 80 && c.g < 80 && c.b < 80;
    }
  return dark;
}

TEST(ItalianText, TheHoverLabelHasABackdropAndClearsWhenThePointerLeaves) {
  ProgramUnderTest app(empty_calendar());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(window_px(256), window_py(256));
  ASSERT_TRUE(app.wait_for_frames());
  const int without = label_backdrop_pixels(app.screenshot());
  app.move_to(window_px(44.5f), window_py(255));
  ASSERT_TRUE(app.wait_for_frames());
  const Screenshot hovered = app.screenshot();
  keep_shot(hovered, "e2e_hover_label");
  EXPECT_GT(label_backdrop_pixels(hovered), without + 400) << "the label's backdrop shows";
  app.move_to(-40, window_py(255));  // straight out of the window's left edge
  ASSERT_TRUE(app.wait_for_frames());
  EXPECT_LT(label_backdrop_pixels(app.screenshot()), without + 30) << "the label is gone";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
