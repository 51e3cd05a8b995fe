// The program's settings: every PENNUZZO_* variable through the one parser (taken, held to a
// bound, or refused with one line naming it), the environment over the settings file, and the
// user's changes written back at once, only when they change the file, without the
// environment's overrides.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/program_settings.h"
#include "support/temp_dir.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Runs the parser on a map in place of the process's environment, so a test needs no setenv and
// nothing leaks between cases. Complaints go into the caller's vector, which the caller supplies
// empty when it means to count them.
ProgramSettings parsed(const Environment& environment, std::vector<std::string>* complaints) {
  return parse_environment_settings(
      [&](const char* name) -> const char* {
        // A name that isn't in the map gives null, as getenv does, while an empty value gives an
        // empty string. The parser treats the two differently. The pointer refers to text owned by
        // the map, which outlives the call.
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      complaints);
}

using Value = std::variant<bool, double, std::string, std::optional<bool>>;

// The field a variable sets.
Value field_of(const ProgramSettings& s, const std::string& variable) {
  // Built afresh from the given settings on each call. The variant compares type as well as value,
  // so a switch that may be unset, an optional bool, never equals a plain bool in the table below.
  const std::map<std::string, Value> fields = {
      {"PENNUZZO_SOUND", s.sound},
      {"PENNUZZO_ABOVE", s.above},
      {"PENNUZZO_ALL_WORKSPACES", s.all_workspaces},
      {"PENNUZZO_SKIP_TASKBAR", s.skip_taskbar},
      {"PENNUZZO_SCALE", s.scale},
      {"PENNUZZO_ASSETS", s.assets},
      {"PENNUZZO_FPS", s.fps},
      {"PENNUZZO_CALM_FPS", s.calm_fps},
      {"PENNUZZO_SEARCH_URL", s.search_url},
      {"PENNUZZO_SEARCH_NAME", s.search_name},
      {"PENNUZZO_DEVELOPER_URL", s.developer_url},
      {"PENNUZZO_OPENER", s.opener},
      {"PENNUZZO_DEBUG_INPUT", s.debug_input},
      {"PENNUZZO_DEBUG_OVERLAY", s.debug_overlay},
      {"PENNUZZO_NOTIFICATIONS", s.notifications},
      {"PENNUZZO_REPORT_FIRST_FRAME", s.report_first_frame},
      {"PENNUZZO_REPORT_SCREENS", s.report_screens},
      {"PENNUZZO_REPORT_FRAMES", s.report_frames},
      {"PENNUZZO_RETAINED", s.retained},
  };
  // Throws for a name that has no row above, so a new variable must be added there before it can
  // be tested.
  return fields.at(variable);
}

TEST(ProgramSettings, EveryVariableIsTakenHeldToItsRangeOrRefusedWithOneLine) {
  struct Case {
    const char* variable;
    const char* text;  // null: unset
    Value want;
    bool complains;
  };
  // What the two address settings fall back to when a text is refused or, for the search address,
  // empty.
  const std::string duck = "https://duckduckgo.com/", dev = "https://github.com/pennuzzo-assistant";
  const std::optional<bool> unset;
  // Numbers outside their range are held to the nearer bound with a complaint: scale "0.1" gives
  // 0.5 and "10" gives 4. Text that isn't a usable number gives the default, and so does a
  // negative rate: "-1" becomes 60, not 0. Zero is accepted silently for both rates, but for the
  // scale it is raised to 0.5, although an unset scale reads as 0. Empty text is refused for the
  // sound switch and the scale, and quietly means the default for the search address, the search
  // name and the opener.
  const Case cases[] = {
      {"PENNUZZO_SOUND", nullptr, unset, false},
      {"PENNUZZO_SOUND", "off", std::optional(false), false},
      {"PENNUZZO_SOUND", "0", std::optional(false), false},
      {"PENNUZZO_SOUND", "yes", std::optional(true), false},
      {"PENNUZZO_SOUND", "maybe", unset, true},
      {"PENNUZZO_SOUND", "", unset, true},
      {"PENNUZZO_ABOVE", "on", std::optional(true), false},
      {"PENNUZZO_ABOVE", " on", unset, true},
      {"PENNUZZO_ALL_WORKSPACES", "true", std::optional(true), false},
      {"PENNUZZO_SKIP_TASKBAR", "sometimes", unset, true},
      {"PENNUZZO_SCALE", nullptr, 0.0, false},
      {"PENNUZZO_SCALE", "2", 2.0, false},
      {"PENNUZZO_SCALE", "1.25", 1.25, false},
      {"PENNUZZO_SCALE", "0.1", 0.5, true},
      {"PENNUZZO_SCALE", "0", 0.5, true},
      {"PENNUZZO_SCALE", "10", 4.0, true},
      {"PENNUZZO_SCALE", "abc", 0.0, true},
      {"PENNUZZO_SCALE", "", 0.0, true},
      {"PENNUZZO_ASSETS", "/opt/owl", std::string("/opt/owl"), false},
      {"PENNUZZO_ASSETS", "", std::string(), false},
      {"PENNUZZO_FPS", "30", 30.0, false},
      {"PENNUZZO_FPS", "0", 0.0, false},
      {"PENNUZZO_FPS", "500", 240.0, true},
      {"PENNUZZO_FPS", "-1", 60.0, true},
      {"PENNUZZO_FPS", "60fps", 60.0, true},
      {"PENNUZZO_CALM_FPS", "5", 5.0, false},
      {"PENNUZZO_CALM_FPS", "0", 0.0, false},
      {"PENNUZZO_CALM_FPS", "nan", 15.0, true},
      {"PENNUZZO_SEARCH_URL", "HTTPS://cerca.example/?q=", std::string("HTTPS://cerca.example/?q="), false},
      {"PENNUZZO_SEARCH_URL", "ftp://cerca.example/", duck, true},
      {"PENNUZZO_SEARCH_URL", "javascript:alert(1)", duck, true},
      {"PENNUZZO_SEARCH_URL", "", duck, false},
      {"PENNUZZO_SEARCH_NAME", "Cercatutto", std::string("Cercatutto"), false},
      {"PENNUZZO_SEARCH_NAME", "", std::string("DuckDuckGo"), false},
      {"PENNUZZO_DEVELOPER_URL", "http://dev.example/", std::string("http://dev.example/"), false},
      {"PENNUZZO_DEVELOPER_URL", "dev.example", dev, true},
      {"PENNUZZO_OPENER", "/usr/bin/firefox", std::string("/usr/bin/firefox"), false},
      {"PENNUZZO_OPENER", "", std::string("xdg-open"), false},
      {"PENNUZZO_DEBUG_INPUT", nullptr, false, false},
      {"PENNUZZO_DEBUG_INPUT", "1", true, false},
      {"PENNUZZO_DEBUG_INPUT", "2", false, true},
      {"PENNUZZO_DEBUG_OVERLAY", "on", true, false},
      {"PENNUZZO_NOTIFICATIONS", nullptr, true, false},
      {"PENNUZZO_NOTIFICATIONS", "0", false, false},
      {"PENNUZZO_NOTIFICATIONS", "off", false, false},
      {"PENNUZZO_REPORT_FIRST_FRAME", "1", true, false},
      {"PENNUZZO_REPORT_SCREENS", "1", true, false},
      {"PENNUZZO_REPORT_FRAMES", "yes", true, false},
      {"PENNUZZO_RETAINED", nullptr, true, false},
      {"PENNUZZO_RETAINED", "0", false, false},
      {"PENNUZZO_RETAINED", "nope", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + (c.text ? c.text : "(unset)"));
    Environment environment;
    // An unset variable is left out of the map altogether, since an empty string would be a
    // different case.
    if (c.text) environment[c.variable] = c.text;
    std::vector<std::string> complaints;
    const ProgramSettings settings = parsed(environment, &complaints);
    EXPECT_EQ(field_of(settings, c.variable), c.want);
    // Has to stop the case on a wrong count, because complaints[0] is read just below.
    ASSERT_EQ(complaints.size(), c.complains ? 1u : 0u);
    if (c.complains) {
      EXPECT_NE(complaints[0].find(c.variable), std::string::npos) << complaints[0];
      EXPECT_EQ(complaints[0].find('\n'), std::string::npos) << complaints[0];
    }
  }
  // A hostile text is shown cut short and on one line.
  std::vector<std::string> complaints;
  // The result is dropped; only the complaint matters here. The limit of 150 covers the whole
  // message, so most of the 500 letters must have been cut.
  parsed({{"PENNUZZO_SEARCH_URL", std::string(500, 'x') + "\nsecond line"}}, &complaints);
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_LT(complaints[0].size(), 150u) << complaints[0];
  EXPECT_EQ(complaints[0].find('\n'), std::string::npos);
}

TEST(ProgramSettings, TheCalmRateStaysWithinTheFullOne) {
  struct Case {
    const char* fps;
    const char* calm;
    double want_fps, want_calm;
    std::size_t complaints;
  };
  // The default calm rate of 15 is lowered without a word when the full rate is below it: "10"
  // gives 10 and 10 with no complaint, and "1e-12" complains once, about itself. A calm rate the
  // user asked for is lowered with a complaint, as 60 under 30. A full rate of 0 sets no ceiling,
  // so 20 stays 20 and 500 is held to its own bound of 240. A calm rate of 0 stays 0 under any
  // full rate.
  const Case cases[] = {
      {nullptr, nullptr, 60, 15, 0}, {"abc", nullptr, 60, 15, 1}, {"1e-12", nullptr, 1, 1, 1},
      {"10", nullptr, 10, 10, 0},    {"30", "60", 30, 30, 1},     {"30", "0", 30, 0, 0},
      {"0", "500", 0, 240, 1},       {"0", "20", 0, 20, 0},       {"-1", "nan", 60, 15, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fps ? c.fps : "-") + " / " + (c.calm ? c.calm : "-"));
    Environment environment;
    if (c.fps) environment["PENNUZZO_FPS"] = c.fps;
    if (c.calm) environment["PENNUZZO_CALM_FPS"] = c.calm;
    std::vector<std::string> complaints;
    const ProgramSettings settings = parsed(environment, &complaints);
    EXPECT_DOUBLE_EQ(settings.fps, c.want_fps);
    EXPECT_DOUBLE_EQ(settings.calm_fps, c.want_calm);
    EXPECT_EQ(complaints.size(), c.complaints);
  }
}

TEST(ProgramSettings, TheFoldersComeFromXdgOrHome) {
  std::vector<std::string> complaints;
  // With no XDG_CONFIG_HOME the settings go under .config in the home folder. XDG_DATA_HOME has no
  // say in that path.
  ProgramSettings s = parsed({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, &complaints);
  EXPECT_EQ(s.settings_path, "/home/u/.config/pennuzzo/settings");
  EXPECT_EQ(s.home, "/home/u");
  EXPECT_EQ(s.xdg_data_home, "/data");
  s = parsed({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, &complaints);
  EXPECT_EQ(s.settings_path, "/cfg/pennuzzo/settings");
  EXPECT_EQ(parsed({}, &complaints).settings_path, "");  // nowhere to keep the user's changes
  // The one vector collected complaints from all three calls, so this covers each of them.
  EXPECT_TRUE(complaints.empty());
}

TEST(ProgramSettings, TheEnvironmentOverridesTheFileForTheRunOnly) {
  std::vector<std::string> complaints;
  ProgramSettings s = parsed({{"PENNUZZO_ABOVE", "0"}, {"PENNUZZO_SKIP_TASKBAR", "1"}}, &complaints);
  // The file's part is filled in by hand, since parsing the environment alone leaves it to the
  // caller.
  s.file.above = true;
  s.file.all_workspaces = true;
  s.file.sound = false;
  // Each switch is taken from the environment if it was named there and from the file otherwise.
  // The result is a separate value, which keeps the overrides out of what is later saved.
  const Settings run = s.run_settings();
  EXPECT_FALSE(run.above);
  EXPECT_TRUE(run.all_workspaces);  // not named: the file's
  EXPECT_TRUE(run.skip_taskbar);
  EXPECT_FALSE(run.sound);
  EXPECT_TRUE(s.file.above) << "the file's own value is kept to be written back";
}

// Reads in binary, so the bytes come back as they are on disk. A file that can't be opened gives
// an empty string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives 0 when stat fails. While a replacement is being written the old file still exists, so the
// two can't share an inode number and a single rewrite is sure to show.
ino_t inode_of(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The process's own settings: loaded from its environment and its settings file, the user's
// changes written back at once (every write a new file renamed into place: a new inode).
TEST(ProgramSettings, TheUsersChangesAreWrittenAtOnceAndOnlyWhenTheyChangeTheFile) {
  ScopedTempDir root;
  const std::filesystem::path settings = root.file("pennuzzo/settings");
  std::filesystem::create_directories(settings.parent_path());
  // The file says "on" for sound while the environment below says "off", so the two sources can be
  // told apart afterwards.
  std::ofstream(settings) << "sound = on\nabove = on\n";
  // Points the settings path into the temporary folder. Without it the test would read and rewrite
  // the settings of whoever runs it.
  setenv("XDG_CONFIG_HOME", root.path().c_str(), 1);
  setenv("PENNUZZO_SOUND", "off", 1);
  setenv("PENNUZZO_FPS", "many", 1);
  testing::internal::CaptureStderr();
  load_program_settings();
  const std::string said = testing::internal::GetCapturedStderr();
  // The variables are removed before the checks so that later tests don't inherit them. The path
  // was settled while loading, so the changes below still go to this test's file.
  unsetenv("PENNUZZO_SOUND");
  unsetenv("PENNUZZO_FPS");
  unsetenv("XDG_CONFIG_HOME");
  // Compares everything that was printed, so a second complaint would fail it too.
  EXPECT_EQ(said, "pennuzzo: setting PENNUZZO_FPS=\"many\" is not a number from 0 up; using 60\n");
  EXPECT_FALSE(program_settings().run_settings().sound);
  EXPECT_TRUE(program_settings().run_settings().above);

  const ino_t before = inode_of(settings);
  testing::internal::CaptureStderr();
  remember_sound_switch(true);       // what the file already says
  // Counts as a change even at 0, 0, because the file had no position at all, which is not the
  // same as a position of zero.
  remember_window_position({0, 0});  // a first place: written
  const ino_t after_move = inode_of(settings);
  remember_window_position({0, 0});  // the same place again
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(after_move, before);
  EXPECT_EQ(inode_of(settings), after_move) << "nothing changed, yet the file was written";
  // The environment's "off" is this run's only: the file keeps its own "on".
  EXPECT_NE(file_text(settings).find("sound = on"), std::string::npos) << file_text(settings);
  EXPECT_NE(file_text(settings).find("position = 0, 0"), std::string::npos) << file_text(settings);

  // Now the switch differs from the file's "on" and is written. The other setting in the file must
  // survive that rewrite.
  remember_sound_switch(false);
  EXPECT_NE(file_text(settings).find("sound = off"), std::string::npos) << file_text(settings);
  EXPECT_NE(file_text(settings).find("above = on"), std::string::npos) << file_text(settings);
  // Puts blank settings back for the process, so that later tests don't go on with this test's
  // path and values.
  use_program_settings(ProgramSettings{});
}

}  // namespace
