// A FIFO (no writer), a folder or a device in place of a runtime file is refused at once: the
// program never waits on it. Each case runs in a child with an alarm, so a hang fails the case
// instead of the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "audio/wav_file.h"
#include "calendar/calendar.h"
#include "engine/texture.h"
#include "fx/vortex_fx.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kSecondsAllowed = 5;

// Runs `refused` in a child that has kSecondsAllowed to answer; true when it answered true.
::testing::AssertionResult answers_in_time(const std::function<bool()>& refused) {
  const pid_t child = fork();
  if (child < 0) return ::testing::AssertionFailure() << "fork failed";
  if (child == 0) {
    alarm(kSecondsAllowed);
    std::freopen("/dev/null", "w", stderr);
    _exit(refused() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return ::testing::AssertionFailure() << "hung (ended by signal " << WTERMSIG(status) << ")";
  if (WEXITSTATUS(status) != 0) return ::testing::AssertionFailure() << "was not refused";
  return ::testing::AssertionSuccess();
}

struct Reader {
  const char* what;
  std::function<bool(const char* path)> refuses;
};

TEST(OddRuntimeFiles, AreRefusedWithoutWaiting) {
  ScopedTempDir dir;
  calendar().finish_saves();  // the children start with no save under way
  const Reader readers[] = {
      {"texture", [](const char* path) { return !read_raw_texture_file(path, nullptr); }},
      {"effect",
       [](const char* path) {
         VortexFX fx;
         return !fx.load(path) && fx.emitter_count() == 0;
       }},
      {"sound",
       [](const char* path) {
         WavSamples samples;
         return read_wav_file(path, samples).status == 1;
       }},
      {"database",
       [](const char* path) { return calendar().load(path) == LoadOutcome::kUnreadable && calendar().empty(); }},
  };
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_directory("folder");
  for (const Reader& r : readers) {
    for (const char* path : {"fifo", "folder", "/dev/zero"}) {
      SCOPED_TRACE(std::string(r.what) + " in place of " + path);
      EXPECT_TRUE(answers_in_time([&] { return r.refuses(path); }));
    }
  }
}

}  // namespace
