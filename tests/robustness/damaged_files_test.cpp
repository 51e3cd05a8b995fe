// The real program started in a folder holding every runtime file, with one of them damaged
// or missing, against what it is meant to do:
//   texture     -> placeholder, one stderr line, keeps running
//   effect      -> empty effect, one stderr line, keeps running; one asking for more than an
//                  effect keeps is kept within its bounds, one stderr line, keeps running
//   sound       -> at start, before the first frame, the process ends with status 1..11 and
//                  one stderr line, whether or not the sound would be played soon
//   database    -> loads what is whole, one stderr line, keeps running, the file is left as
//                  it was (a record cut short is kept, fresh-event values in its missing bytes)
//   no database -> empty list, no line, and no file appears
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "robustness/database_files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstFrameLine = "pennuzzo: first frame presented";
// After the first frame, a few dozen more before the program is judged to keep running:
// effects and animations start from the first frames, not at load time.
constexpr double kKeepsRunningSeconds = 0.5;

using Bytes = std::vector<char>;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces a linked runtime file by a real file of these bytes.
void replace(const fs::path& path, const Bytes& bytes) {
  fs::remove(path);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Bytes first_bytes_of_asset(const char* name, std::size_t count) {
  Bytes bytes = read_bytes(fs::path(PENNUZZO_ASSET_DIR) / name);
  if (bytes.size() > count) bytes.resize(count);
  return bytes;
}

Bytes random_bytes(std::size_t count) {
  std::mt19937 generator(20261218);
  Bytes bytes(count);
  for (char& b : bytes) b = static_cast<char>(generator());
  return bytes;
}

void overwrite_count(const fs::path& database, std::uint32_t count) {
  std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
  for (int i = 0; i < 4; ++i) file.put(static_cast<char>(count >> (8 * i)));
}

std::vector<std::string> diagnostics_of(const std::string& stderr_text) {
  std::vector<std::string> lines;
  std::istringstream in(stderr_text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.find(kFirstFrameLine) == std::string::npos) lines.push_back(line);
  return lines;
}

// Strongly magenta pixels (the placeholder's colour) in the window.
int magenta_pixels(const Screenshot& shot) {
  int count = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const Rgb p = shot.at(x, y);
      if (p.r > 153 && p.g < 64 && p.b > 153) ++count;
    }
  return count;
}

enum class Outcome { kKeepsRunning, kEndsAtStart };

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& dir)> damage;
  Outcome outcome = Outcome::kKeepsRunning;
  int diagnostic_lines = 1;
  const char* line_names = nullptr;    // text the diagnostic must hold
  const char* stderr_holds = nullptr;  // e.g. how many events were loaded
  bool database_left_as_it_was = false;
  bool placeholder_on_screen = false;
  bool no_database_appears = false;
};

// Test names and failure messages show the case's name, not its bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

std::vector<DamageCase> damage_cases() {
  return {
      {.name = "TextureBackgroundCutToSixBytes",
       .damage = [](const fs::path& dir) { replace(dir / "background", first_bytes_of_asset("background", 6)); },
       .line_names = "background",
       .placeholder_on_screen = true},
      {.name = "TextureTreeMissing",
       .damage = [](const fs::path& dir) { fs::remove(dir / "tree"); },
       .line_names = "tree"},
      {.name = "TextureFontClaiming65536By65536",
       .damage =
           [](const fs::path& dir) {
             Bytes bytes = {0, 0, 1, 0, 0, 0, 1, 0};
             bytes.resize(8 + 4096, 0);
             replace(dir / "font", bytes);
           },
       .line_names = "font"},
      {.name = "EffectSleepOfAnotherKindOfText",
       .damage =
           [](const fs::path& dir) {
             std::string text;
             for (int i = 0; i < 50; ++i) text += "not an effect\n";
             replace(dir / "sleep.vfx", Bytes(text.begin(), text.end()));
           },
       .line_names = "sleep.vfx"},
      {.name = "EffectSmokeCutInsideItsFirstTexture",
       .damage = [](const fs::path& dir) { replace(dir / "smoke.vfx", first_bytes_of_asset("smoke.vfx", 600)); },
       .line_names = "smoke.vfx"},
      {.name = "EffectSmokeMissing",
       .damage = [](const fs::path& dir) { fs::remove(dir / "smoke.vfx"); },
       .line_names = "smoke.vfx"},
      {.name = "EffectSmokeAskingForABillionParticles",
       .damage =
           [](const fs::path& dir) {
             const Bytes whole = read_bytes(fs::path(PENNUZZO_ASSET_DIR) / "smoke.vfx");
             std::string text(whole.begin(), whole.end());
             const std::size_t at = text.find("particles_limit:");
             text.replace(at, text.find('\n', at) - at, "particles_limit: 1000000000");
             replace(dir / "smoke.vfx", Bytes(text.begin(), text.end()));
           },
       .line_names = "particles_limit 1000000000 -> 128"},
      {.name = "SoundNotifyCutTo30Bytes",
       .damage = [](const fs::path& dir) { replace(dir / "notify.wav", first_bytes_of_asset("notify.wav", 30)); },
       .outcome = Outcome::kEndsAtStart,
       .line_names = "notify.wav"},
      {.name = "SoundNotifyOfRandomBytes",
       .damage = [](const fs::path& dir) { replace(dir / "notify.wav", random_bytes(20000)); },
       .outcome = Outcome::kEndsAtStart,
       .line_names = "notify.wav"},
      {.name = "SoundNotifyMissing",
       .damage = [](const fs::path& dir) { fs::remove(dir / "notify.wav"); },
       .outcome = Outcome::kEndsAtStart,
       .line_names = "notify.wav"},
      {.name = "SoundLaughDamagedThoughNotPlayedSoon",
       .damage = [](const fs::path& dir) { replace(dir / "laugh.wav", first_bytes_of_asset("laugh.wav", 30)); },
       .outcome = Outcome::kEndsAtStart,
       .line_names = "laugh.wav"},
      {.name = "DatabaseOfFiveEventsTheLastCutInHalf",
       .damage =
           [](const fs::path& dir) {
             write_future_database(dir, 5);
             fs::resize_file(dir / "database.bin", 4 + 572 * 4 + 286);
           },
       // The half record is reported, not made into an event; a save would first keep it aside.
       .stderr_holds = "loaded 4 events",
       .database_left_as_it_was = true},
      {.name = "DatabaseCountOfAMillionOverThreeRecords",
       .damage =
           [](const fs::path& dir) {
             write_future_database(dir, 3);
             overwrite_count(dir / "database.bin", 1000000);
           },
       .stderr_holds = "loaded 3 events",
       .database_left_as_it_was = true},
      {.name = "DatabaseNegativeCount",
       .damage =
           [](const fs::path& dir) {
             write_future_database(dir, 2);
             overwrite_count(dir / "database.bin", 0xffffffffu);
           },
       .database_left_as_it_was = true},
      {.name = "DatabaseOfThreeBytes",
       .damage =
           [](const fs::path& dir) {
             replace(dir / "database.bin", {'a', 'b', 'c'});
           },
       .database_left_as_it_was = true},
      {.name = "DatabaseIsAFolder", .damage = [](const fs::path& dir) { fs::create_directory(dir / "database.bin"); }},
      {.name = "DatabaseMissing", .damage = [](const fs::path&) {}, .diagnostic_lines = 0, .no_database_appears = true},
  };
}

LaunchOptions quiet_launch(std::function<void(const fs::path&)> prepare) {
  LaunchOptions options;
  // No desktop notifications: without a service they would add a line of their own.
  options.env = {"ALSOFT_DRIVERS=null", "ALSOFT_LOGLEVEL=0", "PENNUZZO_OPENER=true", "PENNUZZO_NOTIFICATIONS=0"};
  options.prepare = std::move(prepare);
  return options;
}

// The intact program's magenta pixels, or -1 when it showed no window. Measured while no
// other program's window is up: windows at the same place hide each other.
int intact_magenta_pixels() {
  ProgramUnderTest app(quiet_launch(nullptr));
  if (!app.wait_for_window()) return -1;
  sleep_seconds(kKeepsRunningSeconds);
  return magenta_pixels(app.screenshot());
}

class DamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, BehavesAsIntended) {
  const DamageCase& c = GetParam();
  const int intact_magenta = c.placeholder_on_screen ? intact_magenta_pixels() : 0;
  std::optional<Bytes> database_before;
  ProgramUnderTest app(quiet_launch([&](const fs::path& dir) {
    c.damage(dir);
    if (c.database_left_as_it_was) database_before = read_bytes(dir / "database.bin");
  }));

  if (c.outcome == Outcome::kEndsAtStart) {
    const int status = app.wait_for_exit(10);
    EXPECT_GE(status, 1) << app.stderr_text();
    EXPECT_LE(status, 11) << app.stderr_text();
    EXPECT_EQ(app.stderr_text().find(kFirstFrameLine), std::string::npos) << "ended only after its first frame";
  } else {
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    sleep_seconds(kKeepsRunningSeconds);
    EXPECT_TRUE(app.running()) << app.stderr_text();
    if (c.placeholder_on_screen) {
      ASSERT_GE(intact_magenta, 0) << "the intact program showed no window";
      EXPECT_GT(magenta_pixels(app.screenshot()), intact_magenta + 1000) << "no placeholder colour on screen";
    }
    EXPECT_EQ(app.stop(), 0) << "SIGTERM must end it cleanly\n" << app.stderr_text();
  }

  const std::string err = app.stderr_text();
  const std::vector<std::string> lines = diagnostics_of(err);
  EXPECT_EQ(static_cast<int>(lines.size()), c.diagnostic_lines) << err;
  if (c.line_names) {
    EXPECT_NE(err.find(c.line_names), std::string::npos) << "the line does not name it\n" << err;
  }
  if (c.stderr_holds) {
    EXPECT_NE(err.find(c.stderr_holds), std::string::npos) << err;
  }
  if (database_before) {
    EXPECT_EQ(read_bytes(app.dir() / "database.bin"), *database_before) << "database.bin changed";
  }
  if (c.no_database_appears) {
    EXPECT_FALSE(fs::exists(app.dir() / "database.bin")) << "a database.bin appeared without a save";
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, DamagedFile, testing::ValuesIn(damage_cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The baseline: every runtime file whole, the program runs with nothing to report.
TEST(DamagedFile, AllRuntimeFilesWholeRunQuietly) {
  ProgramUnderTest app(quiet_launch(nullptr));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  sleep_seconds(kKeepsRunningSeconds);
  EXPECT_TRUE(app.running());
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_TRUE(diagnostics_of(app.stderr_text()).empty()) << app.stderr_text();
}

}  // namespace
