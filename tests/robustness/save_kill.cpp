// Kills a process that saves database.bin over and over, at random moments, many times, and
// after every kill checks that the file is whole: 4 + 572 * N bytes, a count of N, and the
// program's own loader reads back exactly the old list or the new one.
// Usage: robustness_save_kill SAVE_LOOP_BINARY [KILLS=500] [SEED=20261217]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "calendar/event_store.h"
#include "save_lists.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::int32_t count_field(const Bytes& bytes) {
  if (bytes.size() < kCountSize) return -1;
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24);
}

struct Saver {
  pid_t pid = -1;
};

// Starts the helper in `dir` and waits for its ready byte.
Saver start_saver(const char* binary, const fs::path& dir) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execl(binary, binary, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  char ready = 0;
  const bool started = pid > 0 && ::read(fds[0], &ready, 1) == 1;
  ::close(fds[0]);
  if (!started) {
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return {};
  }
  return {pid};
}

// One save's duration in this folder, so kill moments spread over a few saves.
std::chrono::nanoseconds time_one_save(const std::list<Event>& list) {
  EventStore store(kDatabaseFile);
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 5; ++i) store.save(list);
  return std::chrono::duration_cast<std::chrono::nanoseconds>((Clock::now() - start) / 5);
}

// What the file holds now; empty when it is whole, else why not.
std::string check_file(const fs::path& database, const Bytes& old_file, const Bytes& new_file, int& which) {
  const Bytes now = read_file(database);
  const std::int32_t count = count_field(now);
  if (count < 0 || now.size() != kCountSize + static_cast<std::size_t>(count) * kEventRecordSize)
    return std::to_string(now.size()) + " bytes for a count of " + std::to_string(count);
  // The program's own loader, from the file on disk.
  std::list<Event> events;
  EventStore().load(database_file(), events);
  const Bytes loaded = encode_events(events);
  if (loaded == old_file) which = 0;
  else if (loaded == new_file) which = 1;
  else return "loads as neither list (" + std::to_string(events.size()) + " events)";
  return "";
}

int leftover_temps(const fs::path& dir) {
  int found = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(std::string(kDatabaseFile) + ".tmp-", 0) == 0) ++found;
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SAVE_LOOP_BINARY [KILLS] [SEED]\n", argv[0]);
    return 2;
  }
  const int kills = argc > 2 ? std::atoi(argv[2]) : 500;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20261217u;
  robustness::pin_save_clock();
  const std::string saver_binary = fs::absolute(argv[1]).string();  // the saver starts in another folder

  std::string pattern = (fs::temp_directory_path() / "pennuzzo-save-kill-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 2;
  const fs::path dir = pattern;
  fs::current_path(dir);
  const fs::path database = dir / kDatabaseFile;

  const std::list<Event> old_list = robustness::numbered_events('o', robustness::kOldCount);
  const std::list<Event> new_list = robustness::numbered_events('n', robustness::kNewCount);
  const Bytes old_file = encode_events(old_list), new_file = encode_events(new_list);
  const std::chrono::nanoseconds one_save = time_one_save(old_list);

  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delay_ns(0, one_save.count() * 4 + 200000);
  int saw_old = 0, saw_new = 0, mid_save = 0, broken = 0, lost = 0, stale = 0;
  for (int round = 0; round < kills; ++round) {
    const Saver saver = start_saver(saver_binary.c_str(), dir);
    if (saver.pid < 0) {
      std::fprintf(stderr, "save-kill: cannot start %s\n", saver_binary.c_str());
      return 2;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(delay_ns(random)));
    ::kill(saver.pid, SIGKILL);
    int status = 0;
    ::waitpid(saver.pid, &status, 0);
    if (!WIFSIGNALED(status)) ++lost;

    const int left_behind = leftover_temps(dir);  // the save was killed inside its write
    mid_save += left_behind;
    int which = -1;
    const std::string damage = check_file(database, old_file, new_file, which);  // loads the file
    if (leftover_temps(dir) != 0) {
      ++stale;
      std::fprintf(stderr, "save-kill: round %d: loading left a killed save's temporary file\n", round);
    }
    if (!damage.empty()) {
      ++broken;
      std::fprintf(stderr, "save-kill: round %d: database.bin is not whole: %s\n", round, damage.c_str());
      std::string why;
      write_events_file(old_list, database.string(), &why);  // start the next round whole
    }
    if (which == 0) ++saw_old;
    if (which == 1) ++saw_new;
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);

  std::printf(
      "save-kill: %d kills, whole after every kill: %s; old list %d, new list %d, not whole %d; "
      "killed inside a save (temporary left) %d, left after the next load %d; one save %lld us\n",
      kills, broken == 0 ? "yes" : "NO", saw_old, saw_new, broken, mid_save, stale,
      static_cast<long long>(one_save.count() / 1000));
  // Both outcomes and kills inside a save must have happened, or the run proved nothing.
  const bool meaningful = saw_old > 0 && saw_new > 0 && mid_save > 0 && lost == 0;
  if (!meaningful) std::fprintf(stderr, "save-kill: the kills did not cover both outcomes and mid-save moments\n");
  return broken == 0 && stale == 0 && meaningful ? 0 : 1;
}
