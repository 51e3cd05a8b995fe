// A weekly event in the real program across clock jumps, the clock set by libfaketime: the
// owl is off through Thursday's occurrence, so on Friday it is told late; once dismissed it is
// saved as told, and with the clock set back to Thursday after its time it is not told again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_screen.h"
#include "e2e_support.h"
#include "support/temp_dir.h"

namespace {

// Keeps a screenshot for looking at when PENNUZZO_SHOTS names a folder.
void keep_shot(const Screenshot& shot, const char* name) {
  const char* dir = std::getenv("PENNUZZO_SHOTS");
  if (dir && *dir) {
    EXPECT_TRUE(shot.save_png(std::filesystem::path(dir) / (std::string(name) + ".png")));
  }
}

std::vector<unsigned char> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program with the clock running from `when`, on a copy of the calendar at `db`.
LaunchOptions at_clock(const std::string& when, const std::filesystem::path& db) {
  LaunchOptions options;
  options.report_progress = true;
  options.env = faketime_env("@" + when);
  options.env.push_back("TZ=Europe/Rome");
  options.env.push_back("PENNUZZO_OPENER=true");
  options.prepare = [db](const std::filesystem::path& dir) {
    std::filesystem::copy_file(db, dir / "database.bin", std::filesystem::copy_options::overwrite_existing);
  };
  return options;
}

TEST(TimeJump, AWeeklyEventMissedWhileOffIsToldLateOnceAndNotAgainAfterTheClockGoesBack) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  ScopedTempDir keep;
  write_weekly_calendar(keep.path());
  const std::filesystem::path db = keep.path() / "database.bin";
  {
    ProgramUnderTest friday(at_clock("2026-12-18 09:00:00", db));
    ASSERT_TRUE(friday.wait_for_window()) << friday.stderr_text();
    friday.move_to(150, 250);
    ASSERT_TRUE(friday.wait_for_frames()) << friday.stderr_text();
    EXPECT_GT(badge_pixels(friday.screenshot()), 150) << "Thursday's occurrence, told late";
    ASSERT_TRUE(click_to_screen(friday, 435, 440, "due-event view")) << friday.stderr_text();  // the bubble
    keep_shot(friday.screenshot(), "e2e_weekly_late_view");
    const std::size_t before_dismiss = friday.stderr_mark();
    ASSERT_TRUE(click_to_screen(friday, 485.12f, 486, "home"));  // dismiss: told, saved, home again
    EXPECT_TRUE(friday.wait_for_save(before_dismiss)) << friday.stderr_text();
    friday.move_to(150, 250);
    ASSERT_TRUE(friday.wait_for_frames());
    EXPECT_EQ(badge_pixels(friday.screenshot()), 0) << "told once";
    EXPECT_EQ(friday.stop(), 0) << friday.stderr_text();
    std::filesystem::copy_file(friday.dir() / "database.bin", db, std::filesystem::copy_options::overwrite_existing);
  }
  const std::vector<unsigned char> saved = bytes_of(db);
  ASSERT_EQ(saved.size(), 4u + 572u) << "the weekly event is kept, in a record of the same size";
  std::int32_t day = 0;
  std::memcpy(&day, &saved[4 + 532], 4);
  EXPECT_EQ(day, 17) << "the occurrence told: Thursday 17";
  EXPECT_EQ(saved[4 + 570], 1);

  ProgramUnderTest thursday(at_clock("2026-12-17 10:30:00", db));
  ASSERT_TRUE(thursday.wait_for_window()) << thursday.stderr_text();
  thursday.move_to(150, 250);
  ASSERT_TRUE(thursday.wait_for_frames()) << thursday.stderr_text();
  EXPECT_EQ(badge_pixels(thursday.screenshot()), 0) << "the clock set back: the told occurrence stays told";
  EXPECT_EQ(thursday.stop(), 0) << thursday.stderr_text();
}

}  // namespace
