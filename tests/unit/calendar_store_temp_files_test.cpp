// Loading clears away the temporary files of saves that were killed midway, and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "calendar/calendar.h"
#include "calendar/event_store.h"
#include "support/temp_dir.h"

namespace {

// Returns a process id that is no longer in use. The waitpid matters: until it is reaped, an ended
// child still counts as existing.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void touch(const std::string& name) { std::ofstream(name) << "x"; }

TEST(EventStoreTempFiles, LoadingRemovesOnlyTheFilesOfSavesThatEnded) {
  ScopedTempDir dir;
  const pid_t running = fork();
  // This child only sleeps, standing in for a save in progress whose id is still alive.
  if (running == 0) {
    pause();
    _exit(0);
  }
  const std::string ended = "database.bin.tmp-" + std::to_string(ended_process());
  const std::string live = "database.bin.tmp-" + std::to_string(running);
  // The last two names must survive: "x1" is not a process id, and "other" is not the database's
  // name.
  for (const std::string& name : {ended, live, std::string("database.bin.tmp-x1"), std::string("other.tmp-1")})
    touch(name);
  calendar().load(database_file());
  EXPECT_FALSE(std::filesystem::exists(ended)) << "a killed save's leftover";
  EXPECT_TRUE(std::filesystem::exists(live)) << "a save still running elsewhere";
  EXPECT_TRUE(std::filesystem::exists("database.bin.tmp-x1"));
  EXPECT_TRUE(std::filesystem::exists("other.tmp-1"));
  EXPECT_TRUE(calendar().empty());
  // The checks above are EXPECTs, so even after a failure the child is ended and reaped.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
}

}  // namespace
