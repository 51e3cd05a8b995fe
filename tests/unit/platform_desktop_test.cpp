// The desktop start-up's rules apart from the X server: where the runtime files and the
// calendar are looked for, the settings file's text, the instance lock, Xft.dpi, the icon's
// sizes and the off-screen check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/desktop_window.h"
#include "platform/runtime_files.h"
#include "platform/settings_file.h"
#include "platform/single_instance.h"
#include "support/temp_dir.h"

namespace {

// Creates the parent folders first, because an ofstream makes a missing file but not a missing
// folder. The stream is a temporary, so the file is written and closed before the next statement
// runs.
void touch(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(RuntimeFolders, AreLookedUpInOrderAndTheCalendarFollowsTheWorkingDirectoryOrXdg) {
  ScopedTempDir root;
  const std::filesystem::path with_files = root.file("here"), without = root.file("elsewhere"),
                              prefix = root.file("usr"), build = root.file("build");
  // Each of the three places gets one file, and a different one each time, so a lookup that
  // insisted on a single name would fail in some of the rows below.
  touch(with_files / "stand_01");
  // This folder exists but stays empty, so it is passed over for what it lacks and not because it
  // can't be opened.
  std::filesystem::create_directories(without);
  touch(prefix / "share/pennuzzo/assets/notify.wav");
  touch(build / "assets/background");
  struct Case {
    const char* name;
    std::string assets_override, working_dir, executable, xdg;
    std::string assets, data;
  };
  // The expected folders end in a slash because they serve as prefixes: a file name is put
  // straight after them.
  const std::string xdg_data = (root.path() / "xdg/pennuzzo/").string();
  const std::string home_data = (root.path() / "home/.local/share/pennuzzo/").string();
  // An installed program is found through its executable: prefix/bin/pennuzzo leads to
  // prefix/share/pennuzzo/assets/, while build/pennuzzo leads to build/assets/ beside it. In the
  // first row both folders come back empty although the files were found, so names are then
  // relative to the working directory. The last row has empty assets too, and the found flag is
  // what tells the two apart.
  const Case cases[] = {
      {"the working directory holds them", "", with_files, (prefix / "bin/pennuzzo").string(), "", "", ""},
      {"installed, run from elsewhere", "", without, (prefix / "bin/pennuzzo").string(), (root.path() / "xdg").string(),
       (prefix / "share/pennuzzo/assets/").string(), xdg_data},
      {"the build tree", "", without, (build / "pennuzzo").string(), "", (build / "assets/").string(), home_data},
      {"PENNUZZO_ASSETS first, even over the working directory", (prefix / "share/pennuzzo/assets").string(),
       with_files, (build / "pennuzzo").string(), "", (prefix / "share/pennuzzo/assets/").string(), home_data},
      {"a relative XDG_DATA_HOME is ignored", "", without, (build / "pennuzzo").string(), "relative",
       (build / "assets/").string(), home_data},
      {"nothing anywhere", "", without, (without / "pennuzzo").string(), "", "", home_data},
  };
  for (const Case& c : cases) {
    RuntimeLookup lookup;
    lookup.assets_override = c.assets_override;
    lookup.working_dir = c.working_dir;
    lookup.executable = c.executable;
    lookup.xdg_data_home = c.xdg;
    // The home folder is the same in each row, so a blank or relative XDG_DATA_HOME falls back to
    // home/.local/share/pennuzzo/.
    lookup.home = (root.path() / "home").string();
    const RuntimeFolders folders = locate_runtime_folders(lookup);
    EXPECT_EQ(folders.assets, c.assets) << c.name;
    EXPECT_EQ(folders.data, c.data) << c.name;
    // The expected flag is taken from the row's name, so renaming the last row means changing this
    // text as well.
    EXPECT_EQ(folders.found, std::string(c.name) != "nothing anywhere") << c.name;
  }
}

TEST(RuntimeFolders, LargePicturesAreUsedOnlyWhenAskedAndWhereTheyExist) {
  ScopedTempDir root;
  // The larger picture is the one file made here. The ordinary stand_01 and tree don't exist, yet
  // their paths are expected back, so the ordinary path is given without a look at the disk.
  touch(root.file("2x/stand_01"));
  use_runtime_folders({root.path().string() + "/", "", true});
  EXPECT_EQ(picture_path("stand_01"), root.path().string() + "/stand_01");
  use_large_pictures(true);
  EXPECT_EQ(picture_path("stand_01"), root.path().string() + "/2x/stand_01");
  EXPECT_EQ(picture_path("tree"), root.path().string() + "/tree");  // no larger one: the ordinary picture
  // Both choices last for the whole process. Without these two resets, later tests would still
  // look for pictures in this test's folder.
  use_large_pictures(false);
  use_runtime_folders({});
}

TEST(SettingsText, RoundTripsAndRejectsWhatItDoesNotUnderstand) {
  Settings all;
  // A negative coordinate is a legal place, left of the screen's edge, so the sign has to survive
  // the text form.
  all.position = WindowPosition{-40, 1200};
  all.sound = false;
  all.above = all.all_workspaces = all.skip_taskbar = true;
  for (const Settings& settings : {Settings{}, all}) {
    std::string why;
    const std::optional<Settings> back = parse_settings(format_settings(settings), &why);
    // Stops the test here on a failed parse, since the next line dereferences the result.
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, settings);
  }
  std::string why;
  // One text gathers what the parser must put up with: an indented comment, a blank line, no
  // blanks around the equals sign, a comment after a value, a carriage return before the newline
  // and no blank after the comma.
  const std::optional<Settings> spaced =
      parse_settings("  # a comment\n\nsound=off   # quiet\r\nposition = 3,4\n", &why);
  ASSERT_TRUE(spaced) << why;
  EXPECT_FALSE(spaced->sound);
  EXPECT_EQ(spaced->position, (WindowPosition{3, 4}));

  struct Damaged {
    std::string text;
    const char* cause;
  };
  const Damaged damaged[] = {
      {"sound = on\nloud\n", "line 2: expected"},
      {"volume = 11\n", "unknown setting \"volume\""},
      {"sound = maybe\n", "sound must be on or off"},
      {"position = 10\n", "position must be"},
      {"position = 10, 20px\n", "position must be"},
      {"position = 10, 99999999999\n", "position must be"},
      {std::string("above = o\0n\n", 12), "above must be on or off"},
  };
  for (const Damaged& d : damaged) {
    std::string cause;
    EXPECT_FALSE(parse_settings(d.text, &cause)) << d.text;
    EXPECT_NE(cause.find(d.cause), std::string::npos) << d.text << " gave: " << cause;
  }
}

TEST(SettingsFile, IsWrittenWholeAndADamagedOrHugeOneGivesTheDefaults) {
  ScopedTempDir root;
  // The first argument is the XDG folder and wins when it is absolute. A relative one is ignored
  // in favour of .config under the home folder, as the second call shows.
  const std::string path = settings_file_path(root.path().c_str(), "/nonexistent");
  EXPECT_EQ(path, root.path().string() + "/pennuzzo/settings");
  EXPECT_EQ(settings_file_path("relative", "/home/u"), "/home/u/.config/pennuzzo/settings");
  EXPECT_EQ(load_settings_file(path), Settings{});  // not written yet
  Settings changed;
  changed.sound = false;
  changed.position = WindowPosition{5, 6};
  std::string why;
  // Nothing in this test creates the pennuzzo folder, so saving has to make it.
  ASSERT_TRUE(save_settings_file(path, changed, &why)) << why;
  EXPECT_EQ(load_settings_file(path), changed);
  // Counts what is in the folder after a save: the settings file and nothing beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.file("pennuzzo"))) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left";

  // The first line is valid on its own, yet the result must equal the defaults: one bad line
  // discards the whole file, not just that setting. The newline count below holds the report to a
  // single line.
  std::ofstream(path, std::ios::trunc) << "sound = off\nposition = x\n";
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_settings_file(path), Settings{});
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("line 2"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

  // A run of '#' would be a legal comment, so the size alone is what gets this file refused.
  std::ofstream(path, std::ios::trunc) << std::string(200000, '#');
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_settings_file(path), Settings{});
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("larger than"), std::string::npos) << said;

  // A FIFO where the file belongs would block a reader for ever.
  std::filesystem::remove(path);
  // The regular file had to be removed first, because mkfifo fails on a path that exists.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_settings_file(path), Settings{});
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
}

TEST(InstanceLock, OneHolderAtATimeAndAnEndedHolderFreesIt) {
  ScopedTempDir root;
  const std::string path = root.file("pennuzzo.lock").string();
  const InstanceLock first = take_instance_lock(path);
  ASSERT_EQ(first.outcome, LockOutcome::owned) << first.why;
  record_instance_window(first, 0x2a00007);
  // The second attempt comes from the same process and must still be refused. A classic fcntl
  // record lock belongs to the process and would be granted again here.
  EXPECT_EQ(take_instance_lock(path).outcome, LockOutcome::held_by_other);
  // Read after the refused attempt, so this also shows that a failed try leaves the holder's pid
  // and window in the file.
  const RunningInstance running = read_running_instance(path);
  EXPECT_EQ(running.pid, static_cast<long>(getpid()));
  EXPECT_EQ(running.window, 0x2a00007ul);
  // Closing the descriptor gives the lock up. The child below needs it free.
  close(first.fd);
  // A holder that ends without a word (killed) leaves the file; its lock goes with it.
  const pid_t child = fork();
  // The child leaves through _exit, which skips the exit handlers and the flush of stdio buffers
  // copied from the parent, so no test output appears twice.
  if (child == 0) {
    take_instance_lock(path);
    _exit(0);
  }
  // Waits for the child to be gone. Without this the parent might try while the child still holds
  // the lock.
  waitpid(child, nullptr, 0);
  const InstanceLock after = take_instance_lock(path);
  EXPECT_EQ(after.outcome, LockOutcome::owned);
  close(after.fd);
  // The missing folder is not created, and the outcome differs from a lock that somebody else
  // holds.
  EXPECT_EQ(take_instance_lock(root.file("no/such/folder/lock").string()).outcome, LockOutcome::unavailable);
}

TEST(DesktopScale, XftDpiIsReadFromTheResourceString) {
  struct Case {
    const char* resources;
    std::optional<double> dpi;
  };
  // The name has to match from the start of a line, so NotXft.dpi doesn't count, while other
  // resources before or after it do no harm. A zero or a word gives no value, and so does a null
  // string, which Xlib returns when the server has no resources set.
  const Case cases[] = {
      {"Xft.dpi:\t192\n", 192},
      {"Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n", 144},
      {"Xft.dpi: 96", 96},
      {"Xft.dpi:\tlots\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"NotXft.dpi:\t192\n", std::nullopt},
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(xft_dpi_of(c.resources), c.dpi) << (c.resources ? c.resources : "null");
}

TEST(WindowIcon, EachSizeAveragesItsSourceBoxTopRowFirst) {
  // 4 x 4, bottom row first: the bottom half opaque red, the top half transparent.
  std::vector<std::uint8_t> rgba;
  // Rows 0 and 1 come first in the buffer and are the bottom ones, so the red half is stored
  // before the transparent half.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool bottom = y < 2;
      rgba.insert(rgba.end(),
                  {static_cast<std::uint8_t>(bottom ? 255 : 0), 0, 0, static_cast<std::uint8_t>(bottom ? 255 : 0)});
    }
  // Each size gives its width, its height and then its pixels, one ARGB value per unsigned long.
  // Size 2 takes 2 + 4 entries and size 1 takes 2 + 1, nine in all, so the single pixel of the
  // last icon is at index 8. Its alpha is 8 * 255 / 16 = 127.5, rounded to 128, or 0x80.
  const std::vector<unsigned long> data = net_wm_icon_data(4, rgba, {2, 1, 8});
  ASSERT_EQ(data.size(), 2u + 4 + 2 + 1) << "sizes above the source are left out";
  EXPECT_EQ(data[0], 2u);
  EXPECT_EQ(data[1], 2u);
  EXPECT_EQ(data[2], 0u);            // top left: transparent
  EXPECT_EQ(data[4], 0xFFFF0000ul);  // bottom left: opaque red
  EXPECT_EQ(data[8], 0x80FF0000ul);  // 1 x 1: half covered, colour of the covered half
  // A 4 x 4 picture needs 64 bytes. With 10 the answer is empty.
  EXPECT_TRUE(net_wm_icon_data(4, std::vector<std::uint8_t>(10), {2}).empty());
}

TEST(WindowIcon, OnePixelBoxesKeepTheirPixelAndUnevenAlphaRoundsItsWeightedMean) {
  // 2 x 2, bottom row first: a transparent pixel that still has a colour, half-covered
  // grey-blue; above them opaque red and a faint blue.
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 0, 40, 50, 60, 128, 255, 0, 0, 255, 0, 0, 255, 64};
  const std::vector<unsigned long> data = net_wm_icon_data(2, rgba, {2, 1});
  // At its own size each pixel as it is, the hidden colour dropped. At 1 x 1: alpha 447/4 -> 112;
  // red (255*255 + 40*128)/447 -> 157, green 50*128/447 -> 14, blue (255*64 + 60*128)/447 -> 54.
  const std::vector<unsigned long> expected = {2, 2, 0xFFFF0000ul, 0x400000FFul, 0, 0x8028323Cul, 1, 1, 0x709D0E36ul};
  // The output starts with the top row, so the two pixels stored last come first. The half-covered
  // one becomes 0x8028323C: alpha 128, then 40, 50 and 60 unchanged.
  EXPECT_EQ(data, expected);
}

TEST(WindowPlace, ASavedPlaceCountsOnlyWhenAQuarterOfTheWindowShows) {
  struct Case {
    WindowPosition position;
    bool on;
  };
  // The window is 300 units a side on a 1280 x 1024 screen, so a quarter of it is 22500. At (1130,
  // 874) exactly 150 x 150 shows and counts; at (1131, 874) 149 x 150 = 22350 falls short. The
  // rule is about area, not about each side: at (-151, 0) 149 x 300 = 44700 is plenty, though less
  // than half the width is visible.
  const Case cases[] = {
      {{0, 0}, true},       {{980, 724}, true}, {{1130, 874}, true},   {{1131, 874}, false},
      {{-150, -150}, true}, {{-151, 0}, true},  {{-151, -151}, false}, {{3000, 100}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(position_on_screen(c.position, 300, 1280, 1024), c.on) << c.position.x << ", " << c.position.y;
}

}  // namespace
