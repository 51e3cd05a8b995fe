// The home scene's clock line: minutes and seconds always in two digits, and the line kept
// on the screen however long the weekday and the date make it.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/engine.h"
#include "home/home_menu.h"

namespace {

std::tm at(int wday, int day, int month, int year, int hour, int minute, int second) {
  std::tm t{};
  t.tm_wday = wday, t.tm_mday = day, t.tm_mon = month - 1, t.tm_year = year - 1900;
  t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
  return t;
}

TEST(ClockLine, MinutesAndSecondsHaveTwoDigits) {
  struct Case {
    std::tm now;
    const char* line;
  } cases[] = {
      {at(4, 17, 12, 2026, 9, 5, 7), "giov 17/12/2026 9:05.07"},
      {at(0, 1, 1, 2027, 0, 0, 0), "dom 1/1/2027 0:00.00"},
      {at(3, 30, 12, 2026, 23, 59, 59), "merc 30/12/2026 23:59.59"},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_line_text(c.now), c.line);
}

TEST(ClockLine, StartsAt266UnlessItWouldRunOffTheScreen) {
  EXPECT_EQ(clock_line_x(20), 266);  // "dom 1/1/2027 0:00.00"
  // The longest line, 24 characters: its last glyph's ink (three quarters into its
  // 20-unit cell) still ends on the 512-unit screen.
  const float x = clock_line_x(24);
  EXPECT_LT(x, 266);
  EXPECT_LE(x + text_advance(10) * 23 + 15, 512);
}

}  // namespace
