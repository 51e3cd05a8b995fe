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

// A press and its release sent together, then time for the change to show.
void tap_screen(ProgramUnderTest& app, float sx, float sy) {
  app.click(window_px(sx), window_py(sy), 0);
  sleep_seconds(0.3);
}

// Home -> event list -> a new event in the editor -> its name typed at full speed, then
// Return (which ends typing) and a key that must therefore go nowhere.
void type_a_new_events_name(ProgramUnderTest& app) {
  tap_screen(app, 44.5f, 465);       // "pianifica un nuovo evento"
  tap_screen(app, 447.12f, 436.5f);  // add
  tap_screen(app, 120, 220);         // the name field
  app.type("Ciao mondo", 0);
  app.press_key("Tab", 0);
  app.press_key("Return", 0);
  app.type("X", 0);
  sleep_seconds(0.3);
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
  ProgramUnderTest app;
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  type_a_new_events_name(app);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  expect_saved_name(saved_database(app), "Ciao mondo");
}

TEST(Input, ClosingTheWindowWhileEditingKeepsTheEdit) {
  ProgramUnderTest app;
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  type_a_new_events_name(app);
  app.close_window();
  EXPECT_EQ(app.wait_for_exit(), 0) << app.stderr_text();
  expect_saved_name(saved_database(app), "Ciao mondo");
}

TEST(Input, AHeldArrowRunsThroughTheMinutesInFives) {
  ProgramUnderTest app;
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  tap_screen(app, 44.5f, 465);                          // the event list
  tap_screen(app, 447.12f, 436.5f);                     // a new event at minute 0
  app.click(window_px(150), window_py(289 + 25), 1.0);  // the minute's up arrow, held a second
  sleep_seconds(0.3);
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
  ProgramUnderTest app;
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  tap_screen(app, 44.5f, 465);  // the event list
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_FALSE(std::filesystem::exists(app.dir() / "database.bin"));
}

}  // namespace
