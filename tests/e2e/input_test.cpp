// Input as a fast user, a touchpad or a remote desktop sends it, through the real program:
// clicks whose press and release arrive together, a sentence typed with no pause between
// keys, and the edit kept when the program is ended (SIGTERM, the window closed) while the
// event is still open in the editor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_screen.h"
#include "e2e_support.h"

namespace {

// A press and its release sent together, then a wait for the screen it opens (empty: for
// the frames that show it).
void tap_screen(ProgramUnderTest& app, float sx, float sy, const char* screen = "") {
  const std::size_t mark = app.stderr_mark();
  app.click(window_px(sx), window_py(sy), 0);
  if (*screen) {
    EXPECT_TRUE(app.wait_for_screen(screen, mark)) << screen << "\n" << app.stderr_text();
  } else {
    EXPECT_TRUE(app.wait_for_frames()) << app.stderr_text();
  }
}

LaunchOptions reporting() {
  LaunchOptions options;
  options.report_progress = true;
  return options;
}

// Home -> event list -> a new event in the editor -> its name typed at full speed, then
// Return (which ends typing) and a key that must therefore go nowhere.
void type_a_new_events_name(ProgramUnderTest& app) {
  tap_screen(app, 44.5f, 465, "event list");         // "pianifica un nuovo evento"
  tap_screen(app, 447.12f, 436.5f, "event editor");  // add
  tap_screen(app, 120, 220);                         // the name field
  app.type("Ciao mondo", 0);
  app.press_key("Tab", 0);
  app.press_key("Return", 0);
  app.type("X", 0);
  EXPECT_TRUE(app.wait_for_frames()) << app.stderr_text();
}

std::vector<unsigned char> saved_database(const ProgramUnderTest& app) {
  std::ifstream in(app.dir() / "database.bin", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_saved_name(const std::vector<unsigned char>& saved, const char* name) {
  ASSERT_EQ(saved.size(), 4u + 572u) << "one event saved";
  EXPECT_EQ(saved[0], 1);
  const std::string stored(reinterpret_cast<const char*>(&saved[4]),
                           strnlen(reinterpret_cast<const char*>(&saved[4]), 20));
  EXPECT_EQ(stored, name);
}

TEST(Input, QuickClicksAndFastTypingArriveAndATerminationSignalKeepsTheEdit) {
  ProgramUnderTest app(reporting());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  type_a_new_events_name(app);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  expect_saved_name(saved_database(app), "Ciao mondo");
}

TEST(Input, ClosingTheWindowWhileEditingKeepsTheEdit) {
  ProgramUnderTest app(reporting());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  type_a_new_events_name(app);
  app.close_window();
  EXPECT_EQ(app.wait_for_exit(), 0) << app.stderr_text();
  expect_saved_name(saved_database(app), "Ciao mondo");
}

TEST(Input, AHeldArrowRunsThroughTheMinutesInFives) {
  ProgramUnderTest app(reporting());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  tap_screen(app, 44.5f, 465, "event list");
  tap_screen(app, 447.12f, 436.5f, "event editor");     // a new event at minute 0
  app.click(window_px(150), window_py(289 + 25), 1.0);  // the minute's up arrow, held a second
  EXPECT_TRUE(app.wait_for_frames()) << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  const std::vector<unsigned char> saved = saved_database(app);
  ASSERT_EQ(saved.size(), 4u + 572u);
  std::int32_t minute = 0;
  std::memcpy(&minute, &saved[4 + 548], 4);
  // 1 for the press, then a five at 0.4, 0.5 ... s held: about 35 (frames and the X server
  // add some slack either way).
  EXPECT_EQ(minute % 5, 0) << minute;
  EXPECT_GE(minute, 20);
  EXPECT_LE(minute, 45);
}

TEST(Input, EndingTheProgramAnywhereElseSavesNothing) {
  ProgramUnderTest app(reporting());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  tap_screen(app, 44.5f, 465, "event list");
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_FALSE(std::filesystem::exists(app.dir() / "database.bin"));
  EXPECT_EQ(app.stderr_count("pennuzzo: calendar saved"), 0u) << app.stderr_text();
}

}  // namespace
