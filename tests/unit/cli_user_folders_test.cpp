// The other calendars the owl and the terminal read: "~/" expanded, and the folder the owl
// publishes its own events to left out (named directly, with "~/" or through a link), so its
// events are not told twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/user_folders.h"
#include "platform/program_settings.h"
#include "support/temp_dir.h"

namespace {

TEST(OtherCalendarPaths, ThePublishedFolderIsLeftOutHoweverItIsNamed) {
  ScopedTempDir home;
  const std::string root = home.path().string();
  std::filesystem::create_directories(home.file("pub"));
  std::filesystem::create_directories(home.file("work"));
  std::filesystem::create_directory_symlink(home.file("pub"), home.file("pub-link"));
  ProgramSettings settings;
  settings.home = root;
  settings.file.publish = "~/pub";
  settings.file.calendars = {"~/work", "~/pub", root + "/pub/", "~/missing"};
  use_program_settings(settings);
  EXPECT_EQ(other_calendar_paths({root + "/pub-link", "~/work"}),
            (std::vector<std::string>{root + "/work", root + "/missing", root + "/work"}));
  settings.file.publish.clear();
  use_program_settings(settings);
  EXPECT_EQ(other_calendar_paths({}).size(), 4u) << "nothing published: every calendar read";
  use_program_settings(ProgramSettings{});
}

}  // namespace
