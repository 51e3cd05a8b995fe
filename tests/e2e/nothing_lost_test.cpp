// The real program never loses or overwrites what the user has: one owl per calendar file,
// links and other programs' files met on the way, the settings file's own lines, the bound on
// events, the window's size, signals at any moment, a stopped X server, the clock and the
// time zone changed under it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_calendar.h"
#include "e2e_clock.h"
#include "e2e_notifications.h"
#include "e2e_screen.h"
#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

constexpr float kPlanX = 44.5f, kPlanY = 465;  // "pianifica un nuovo evento"
constexpr float kAddX = 447.12f, kAddY = 436.5f;
constexpr float kConfirmX = 476.62f, kConfirmY = 436.5f;
constexpr float kCloseX = 485.12f, kCloseY = 486;
constexpr float kSoundEntryX = 44.5f, kSoundEntryY = 45;
constexpr std::size_t kRecord = 572;
constexpr std::size_t kYearOffset = 540;      // of an appointment's date, in its record
constexpr std::int32_t kMostEvents = 100000;  // what a load reads

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of the test's own, removed at the end.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "pennuzzo-kept-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

LaunchOptions reporting(std::function<void(const fs::path&)> prepare = {}) {
  LaunchOptions options;
  options.report_progress = true;
  options.env = {"PENNUZZO_OPENER=true", "PENNUZZO_NOTIFICATIONS=0"};
  options.prepare = std::move(prepare);
  return options;
}

// Adds an empty event as the user does: the list, its "+", the editor's confirm (which saves).
bool add_event_by_clicks(ProgramUnderTest& app) {
  return click_to_screen(app, kPlanX, kPlanY, "event list") && click_to_screen(app, kAddX, kAddY, "event editor") &&
         click_to_screen(app, kConfirmX, kConfirmY, "event list");
}

std::vector<fs::path> files_named(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

// Strongly red pixels where the calendar's notice is drawn, above the clock line, bottom right.
int notice_pixels(const Screenshot& shot) {
  int count = 0;
  for (int y = window_py(44); y <= window_py(28); ++y)
    for (int x = window_px(266); x < 300; ++x) {
      const Rgb c = shot.at(x, y);
      if (c.r > 180 && c.g < 90 && c.b < 90) ++count;
    }
  return count;
}

// ---- One calendar per file, and the files met on the way

TEST(NothingLost, TwoDataFoldersLinkedToOneFileRunOneOwl) {
  ProgramUnderTest first(reporting([](const fs::path& dir) { write_appointment_calendar(dir, 11, 0); }));
  ASSERT_TRUE(first.wait_for_window()) << first.stderr_text();
  const fs::path shared = first.dir() / "database.bin";
  ProgramUnderTest second(reporting([&](const fs::path& dir) {
    fs::remove(dir / "database.bin");
    fs::create_symlink(shared, dir / "database.bin");
  }));
  EXPECT_EQ(second.wait_for_exit(15), 0) << "the second owl ends at once:\n" << second.stderr_text();
  EXPECT_NE(second.stderr_text().find("already running"), std::string::npos) << second.stderr_text();
  EXPECT_TRUE(first.running());
  EXPECT_EQ(first.stop(), 0) << first.stderr_text();
}

TEST(NothingLost, ALinkToNothingIsNotSavedOver) {
  ProgramUnderTest app(reporting([](const fs::path& dir) {
    fs::remove(dir / "database.bin");
    fs::create_directory(dir / "synced");
    fs::create_symlink(dir / "synced" / "database.bin", dir / "database.bin");
  }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  EXPECT_TRUE(app.wait_for_stderr("which is not there", 5)) << app.stderr_text();
  ASSERT_TRUE(add_event_by_clicks(app)) << app.stderr_text();
  EXPECT_TRUE(app.wait_for_stderr("not saved", 10)) << app.stderr_text();
  EXPECT_FALSE(fs::exists(app.dir() / "synced" / "database.bin")) << "the link's target was made";
  EXPECT_TRUE(fs::is_symlink(app.dir() / "database.bin"));
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(NothingLost, ALinkedLockFileIsNeverWrittenThrough) {
  ProgramUnderTest app(reporting([](const fs::path& dir) {
    write_text(dir / "precious.txt", "the user's own words\n");
    fs::create_symlink(dir / "precious.txt", dir / "pennuzzo.lock");
  }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  EXPECT_TRUE(app.wait_for_stderr("symbolic link", 5)) << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_EQ(file_text(app.dir() / "precious.txt"), "the user's own words\n");
}

TEST(NothingLost, ACalendarReplacedWhileRunningIsKeptAsideBeforeTheNextSave) {
  ProgramUnderTest app(reporting([](const fs::path& dir) { fs::remove(dir / "database.bin"); }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  const std::size_t first_save = app.stderr_mark();
  ASSERT_TRUE(add_event_by_clicks(app)) << app.stderr_text();
  ASSERT_TRUE(app.wait_for_save(first_save)) << app.stderr_text();
  // A backup restored over it: another file, renamed into place.
  Folder backup;
  write_weekly_calendar(backup.path());
  const std::string restored = file_text(backup.path() / "database.bin");
  fs::copy_file(backup.path() / "database.bin", app.dir() / "restored.tmp");
  fs::rename(app.dir() / "restored.tmp", app.dir() / "database.bin");
  // Another event, from the list still open (the first, made for now, is due: the home menu rests).
  const std::size_t mark = app.stderr_mark();
  ASSERT_TRUE(click_to_screen(app, kAddX, kAddY, "event editor") &&
              click_to_screen(app, kConfirmX, kConfirmY, "event list"))
      << app.stderr_text();
  ASSERT_TRUE(app.wait_for_save(mark)) << app.stderr_text();
  const std::vector<fs::path> kept = files_named(app.dir(), "database.bin.replaced-");
  ASSERT_EQ(kept.size(), 1u) << app.stderr_text();
  EXPECT_EQ(file_text(kept[0]), restored);
  EXPECT_NE(app.stderr_text().find("changed by another program"), std::string::npos) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, kCloseX, kCloseY, "home")) << app.stderr_text();
  app.move_to(150, 250);  // the pointer off the menu
  ASSERT_TRUE(app.wait_for_frames());
  EXPECT_GT(notice_pixels(app.screenshot()), 50) << "the visible notice";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(NothingLost, ANewCalendarIsPrivate) {
  ProgramUnderTest app(reporting([](const fs::path& dir) { fs::remove(dir / "database.bin"); }));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  const std::size_t mark = app.stderr_mark();
  ASSERT_TRUE(add_event_by_clicks(app)) << app.stderr_text();
  ASSERT_TRUE(app.wait_for_save(mark)) << app.stderr_text();
  struct stat status {};
  ASSERT_EQ(::stat((app.dir() / "database.bin").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(NothingLost, AnAddAtTheBoundIsRefusedAndTheFileStaysReadable) {
  // One appointment's record, moved to 2030 so that nothing is due, as many times as a file
  // may hold.
  Folder data;
  write_appointment_calendar(data.path(), 11, 0);
  std::string one = file_text(data.path() / "database.bin");
  ASSERT_EQ(one.size(), 4 + kRecord);
  const std::int32_t year = 2030;
  one.replace(4 + kYearOffset, 4, reinterpret_cast<const char*>(&year), 4);
  std::string full(reinterpret_cast<const char*>(&kMostEvents), 4);
  full.reserve(4 + kRecord * kMostEvents);
  for (std::int32_t i = 0; i < kMostEvents; ++i) full.append(one, 4, kRecord);
  write_text(data.path() / "database.bin", full);
  const auto size = fs::file_size(data.path() / "database.bin");
  ProgramUnderTest app(reporting([&](const fs::path& dir) {
    fs::copy_file(data.path() / "database.bin", dir / "database.bin", fs::copy_options::overwrite_existing);
  }));
  ASSERT_TRUE(app.wait_for_window(60)) << app.stderr_text();
  ASSERT_TRUE(add_event_by_clicks(app)) << app.stderr_text();
  EXPECT_TRUE(app.wait_for_stderr("nothing added", 10)) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, kCloseX, kCloseY, "home")) << app.stderr_text();
  app.move_to(150, 250);
  ASSERT_TRUE(app.wait_for_frames());
  EXPECT_GT(notice_pixels(app.screenshot()), 50) << "the visible notice";
  EXPECT_EQ(app.stop(30), 0) << app.stderr_text();
  EXPECT_EQ(fs::file_size(app.dir() / "database.bin"), size);
  EXPECT_TRUE(files_named(app.dir(), "database.bin.damaged-").empty());
}

// ---- The settings file

TEST(NothingLost, ADamagedSettingsFileKeepsItsLinesAndItsLink) {
  Folder config;
  const std::string original =
      "# my own notes\n"
      "position = 10, 20   # where I like it\n"
      "colour = green\n"
      "sound = on\n";
  write_text(config.path() / "real" / "settings", original);
  fs::create_directories(config.path() / "pennuzzo");
  fs::create_symlink(config.path() / "real" / "settings", config.path() / "pennuzzo" / "settings");
  LaunchOptions options = reporting();
  options.env.push_back("XDG_CONFIG_HOME=" + config.path().string());
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  EXPECT_TRUE(app.wait_for_stderr("colour")) << "the line not understood is named\n" << app.stderr_text();
  app.click(window_px(kSoundEntryX), window_py(kSoundEntryY), 0);
  const fs::path real = config.path() / "real" / "settings";
  EXPECT_TRUE(wait_until([&] { return file_text(real).find("sound = off") != std::string::npos; }, 10))
      << file_text(real) << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_EQ(file_text(real),
            "# my own notes\n"
            "position = 10, 20   # where I like it\n"
            "colour = green\n"
            "sound = off\n");
  EXPECT_TRUE(fs::is_symlink(config.path() / "pennuzzo" / "settings"));
}

TEST(NothingLost, ASettingsFileThatCannotBeReadIsNeverReplaced) {
  // Larger than any settings file (64 KiB): not read, so not written either.
  Folder config;
  const fs::path settings = config.path() / "pennuzzo" / "settings";
  const std::string original = "sound = on\n# " + std::string(70 * 1024, 'x') + "\n";
  write_text(settings, original);
  LaunchOptions options = reporting();
  options.env.push_back("XDG_CONFIG_HOME=" + config.path().string());
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.click(window_px(kSoundEntryX), window_py(kSoundEntryY), 0);
  EXPECT_TRUE(app.wait_for_stderr("settings not saved", 10)) << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_TRUE(file_text(settings) == original) << "the file was replaced";
}

// ---- The window's size

struct GeometryCase {
  const char* geometry;
  int status;
};

TEST(NothingLost, AGeometryThatIsNoSizeGetsOneLineAndStatus2) {
  for (const GeometryCase& c : {GeometryCase{"0x0", 2}, GeometryCase{"abc", 2}, GeometryCase{"300x0+5+5", 2}}) {
    LaunchOptions options = reporting();
    options.args = {"-geometry", c.geometry};
    ProgramUnderTest app(options);
    EXPECT_EQ(app.wait_for_exit(10), c.status) << c.geometry << "\n" << app.stderr_text();
    const std::string said = app.stderr_text();
    EXPECT_NE(said.find("-geometry"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
    EXPECT_EQ(said.find("BadValue"), std::string::npos) << said;
  }
}

// The sanitizers reserve terabytes of address space for their shadow memory at start, so a
// sanitized program cannot start under an address-space limit; and their start-up runs before
// main, where no program can yet take a signal.
#ifdef PENNUZZO_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Under an address-space limit a window of 32767 pixels a side would not get its buffers.
LaunchOptions limited(std::vector<std::string> args = {}) {
  LaunchOptions options = reporting();
  options.prefix = {"bash", "-c", "ulimit -v 3000000; exec \"$0\" \"$@\""};
  options.args = std::move(args);
  return options;
}

TEST(NothingLost, AHugeGeometryIsHeldToTheLargestSide) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
  ProgramUnderTest app(limited({"-geometry", "65535x65535"}));
  ASSERT_TRUE(app.wait_for_window(60)) << app.stderr_text();
  EXPECT_LE(app.place().width, 2400);
  EXPECT_EQ(app.place().width, app.place().height);
  EXPECT_NE(xprop_output(app.window(), "WM_NORMAL_HINTS").find("maximum size: 2400 by 2400"), std::string::npos)
      << xprop_output(app.window(), "WM_NORMAL_HINTS");
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(NothingLost, AWindowMadeHugeFromOutsideIsAskedBack) {
  if (kSanitized) GTEST_SKIP() << "a sanitized program cannot start under an address-space limit";
  ProgramUnderTest app(limited());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  XResizeWindow(app.display(), app.window(), 32767, 32767);
  XSync(app.display(), False);
  sleep_seconds(1);
  ASSERT_TRUE(app.wait_for_frames()) << "still drawing\n" << app.stderr_text();
  EXPECT_TRUE(app.running()) << app.stderr_text();
  EXPECT_LE(app.place().width, 2400);
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

// ---- Signals and the X server

// Whether the process catches `signal` (its handler is installed), from /proc/<pid>/status.
bool catches_signal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

// Before main nothing can catch a signal; the moment the handler exists (the first thing main
// does), one must end the owl as asked, however little of the start has run. On a loaded
// machine the loader alone can take longer than any fixed delay, so the test waits for it.
TEST(NothingLost, ATerminationSignalAtTheStartEndsWithStatus0) {
  for (int signal : {SIGTERM, SIGHUP}) {
    ProgramUnderTest app(reporting());
    for (int tries = 0; tries < 5000 && !catches_signal(app.pid(), signal); ++tries) sleep_seconds(0.001);
    ::kill(app.pid(), signal);
    EXPECT_EQ(app.wait_for_exit(20), 0) << "signal " << signal << "\n" << app.stderr_text();
  }
}

TEST(NothingLost, TheExitDoesNotWaitForAStoppedXServer) {
  PrivateXServer server(640, 480);
  ASSERT_FALSE(server.name().empty());
  LaunchOptions options = reporting();
  options.x_display = server.name();
  options.args = {"-display", server.name()};
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ::kill(server.pid(), SIGSTOP);
  sleep_seconds(1);  // the frame thread is now waiting on the server
  ::kill(app.pid(), SIGTERM);
  const int status = app.wait_for_exit(5);
  ::kill(server.pid(), SIGCONT);
  EXPECT_EQ(status, 0) << app.stderr_text();
}

// ---- The clock and the time zone

std::string offset_from_now(std::time_t target) {
  const long offset = static_cast<long>(target - std::time(nullptr));
  return (offset >= 0 ? "+" : "") + std::to_string(offset);
}

std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

std::string bodies(const NotificationServer& server) {
  std::string all;
  for (const ReceivedNotification& n : server.received()) all += "[" + n.body + "] ";
  return all;
}

TEST(NothingLost, TheClockSetBackOverANoticeSentDoesNotSendItAgain) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  Folder clock;
  const fs::path clock_file = clock.path() / "faketime";
  // 10:00 is the 60-minute notice of an 11:00 appointment.
  write_text(clock_file, offset_from_now(utc(2026, 12, 17, 9, 59, 58)) + "\n");
  LaunchOptions options = reporting([](const fs::path& dir) { write_appointment_calendar(dir, 11, 0); });
  options.env = {"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                 "FAKETIME_TIMESTAMP_FILE=" + clock_file.string(), "FAKETIME_NO_CACHE=1",
                 "FAKETIME_DONT_FAKE_MONOTONIC=1", "TZ=UTC", server.bus_env(), "PENNUZZO_OPENER=true",
                 // No sound device: OpenAL's null backend paces its mixer by sleeps, which the
                 // faked clock set back would stretch by the hour.
                 "ALSOFT_DRIVERS=oss"};
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(server.wait_for(1, 20)) << app.stderr_text();
  write_text(clock_file, offset_from_now(utc(2026, 12, 17, 9, 0, 0)) + "\n");  // an hour back
  sleep_seconds(3);
  write_text(clock_file, offset_from_now(utc(2026, 12, 17, 10, 1, 0)) + "\n");  // and on again
  sleep_seconds(3);
  EXPECT_EQ(server.received().size(), 1u) << "sent once for this occurrence: " << bodies(server);
  write_text(clock_file, offset_from_now(utc(2026, 12, 17, 10, 30, 5)) + "\n");  // the 30-minute notice
  EXPECT_TRUE(server.wait_for(2, 20)) << "a new notice is still sent: " << bodies(server) << "\n" << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

TEST(NothingLost, ASystemTimeZoneChangedWhileRunningIsFollowed) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  if (geteuid() != 0 || ::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs a mount namespace";
  if (std::getenv("TZ")) GTEST_SKIP() << "TZ is set for the tests: the system zone is not followed";
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  Folder zone;
  const fs::path zone_file = zone.path() / "localtime";
  fs::copy_file("/usr/share/zoneinfo/Etc/UTC", zone_file);
  // 07:00 UTC; the appointment is at 10:30 where the owl travels to (UTC+3), 30 minutes on.
  LaunchOptions options = reporting([](const fs::path& dir) { write_appointment_calendar(dir, 10, 30); });
  options.env = {"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1", "FAKETIME=@2026-12-17 07:00:00",
                 "FAKETIME_DONT_FAKE_MONOTONIC=1", server.bus_env(), "PENNUZZO_OPENER=true"};
  // The system's zone file is this test's own, in a mount namespace of the program's own.
  options.prefix = {"unshare", "-m", "sh", "-c", "mount --bind \"$ZONE\" /etc/localtime && exec \"$0\" \"$@\""};
  options.env.push_back("ZONE=" + zone_file.string());
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  sleep_seconds(2);
  EXPECT_TRUE(server.received().empty()) << "3 h 30 min away in UTC";
  const std::string moscow = file_text("/usr/share/zoneinfo/Etc/GMT-3");
  std::ofstream(zone_file, std::ios::binary | std::ios::trunc) << moscow;  // in place: the mount shows it
  EXPECT_TRUE(server.wait_for(1, 40)) << "told in the new zone\n" << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
