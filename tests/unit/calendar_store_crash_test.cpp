// A save killed at any moment leaves database.bin whole: the list before or the list after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "calendar/calendar.h"
#include "calendar_store_support.h"
#include "support/temp_dir.h"

namespace {

using namespace store_test;
namespace fs = std::filesystem;
std::list<Event> numbered(const char* prefix, int n) {
  std::list<Event> list;
  for (int i = 0; i < n; ++i) {
    Event e = appointment((prefix + std::to_string(i)).c_str(), 1 + i, 3, 2027, 8, i);
    std::memset(e.description, 'a' + i, 300);
    list.push_back(e);
  }
  return list;
}

// In a forked child: a calendar of its own, whose saver thread runs in this process.
[[noreturn]] void save_forever(const fs::path& database, const std::list<Event>& first,
                               const std::list<Event>& second) {
  Calendar own;
  own.load(database.string());
  for (;;) {
    own.set_events(first);
    own.save_and_wait();
    own.set_events(second);
    own.save_and_wait();
  }
}

using Clock = std::chrono::steady_clock;

class EventStoreCrash : public StoreTest {};

TEST_F(EventStoreCrash, AKilledSaveLeavesTheOldFileOrTheNewOne) {
  ScopedTempDir dir;
  const fs::path database = dir.file(kDatabaseFile);
  const std::list<Event> old_list = numbered("old", 3), new_list = numbered("new", 40);
  const Bytes old_file = encode_events(old_list), new_file = encode_events(new_list);

  // Kill moments spread over a few saves' time, so they land in every step of one.
  calendar().load(database.string());
  calendar().set_events(old_list);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(calendar().save_and_wait());
  const auto one_save = (Clock::now() - start) / 5;
  std::mt19937 random(1217);
  std::uniform_int_distribution<long long> delay_ns(0, std::chrono::nanoseconds(one_save * 4).count() + 200000);

  int saw_old = 0, saw_new = 0, killed_mid_save = 0;
  for (int round = 0; round < 200; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) save_forever(database, new_list, old_list);
    std::this_thread::sleep_for(std::chrono::nanoseconds(delay_ns(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

    const Bytes now = read_file(database);
    if (now == old_file) ++saw_old;
    else if (now == new_file) ++saw_new;
    else FAIL() << "round " << round << ": database.bin holds " << now.size() << " bytes of neither list";

    const fs::path temp = dir.file(std::string(kDatabaseFile) + ".tmp-" + std::to_string(child));
    if (fs::exists(temp)) ++killed_mid_save;
    fs::remove(temp);
  }
  // Both outcomes and kills inside a save really happened, or the test proved nothing.
  EXPECT_GT(saw_old, 0);
  EXPECT_GT(saw_new, 0);
  EXPECT_GT(killed_mid_save, 0);
  RecordProperty("killed_mid_save", killed_mid_save);
  std::printf("old %d, new %d, killed inside a save %d, one save %lld us\n", saw_old, saw_new, killed_mid_save,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(one_save).count()));
}

}  // namespace
