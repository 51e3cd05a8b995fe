// database.bin read through a bounded reader and replaced atomically, keeping the file's identity.
#include "calendar/event_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "calendar/store_file.h"
#include "platform/atomic_file.h"
#include "platform/local_time.h"
#include "platform/regular_file.h"
#include "platform/runtime_files.h"

namespace {

void append_up_to(int fd, std::vector<std::uint8_t>& bytes, std::uint64_t limit, bool& failed) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::uint64_t taken = 0;
  while (taken < limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, limit - taken));
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + want);
    const ssize_t got = ::read(fd, bytes.data() + old_size, want);
    if (got < 0 && errno == EINTR) {
      bytes.resize(old_size);
      continue;
    }
    bytes.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0) failed = true;
    if (got <= 0) break;
    taken += static_cast<std::uint64_t>(got);
  }
}

// The file's bytes, no more than the largest list a load accepts (plus one byte to notice
// more). A FIFO, a folder or a device in its place is never waited on: it is unreadable.
OpenResult read_database(const char* path, std::vector<std::uint8_t>& bytes, std::string* why) {
  int fd = -1;
  const OpenResult opened = open_regular_file(path, &fd, why);
  if (opened != OpenResult::kOpened) return opened;
  bool failed = false;
  constexpr std::uint64_t kMostRead = kCountSize + kMaxLoadedEvents * kEventRecordSize;
  append_up_to(fd, bytes, kMostRead + 1, failed);
  if (failed) {
    *why = "read error after " + std::to_string(bytes.size()) + " bytes";
  } else if (bytes.size() > kMostRead) {
    struct stat status {};
    const std::string size = ::fstat(fd, &status) == 0 ? std::to_string(status.st_size) + " bytes" : "the file";
    bytes.resize(kMostRead);
    *why = size + " hold more than " + std::to_string(kMaxLoadedEvents) + " records; the rest are not loaded";
  }
  ::close(fd);
  return opened;
}

}  // namespace

bool write_events_file(const std::list<Event>& list, const std::string& path, std::string* why) {
  return write_events_file(std::vector<Event>(list.begin(), list.end()), path, why);
}

bool write_events_file(std::span<const Event> list, const std::string& path, std::string* why) {
  if (list.size() > static_cast<std::size_t>(INT32_MAX)) {
    *why = "too many events for the record count";
    return false;
  }
  // The calendar is written by the same atomic writer as the settings: through a symlink
  // its real target is replaced, beside itself, and the file keeps its identity. A new
  // calendar is private, as the settings are.
  return write_file_atomically(path, encode_events(list), 0600, why);
}

// A save killed midway leaves its temporary file beside the database; the saver's process is
// gone, so the file is of no use to anyone. A running saver's file is never touched.
void remove_abandoned_temp_files(const std::string& path) {
  const std::filesystem::path database(path);
  const std::filesystem::path folder = database.has_parent_path() ? database.parent_path() : ".";
  const std::string prefix = database.filename().string() + ".tmp-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    const pid_t saver = static_cast<pid_t>(std::stol(digits));
    if (saver == ::getpid() || (::kill(saver, 0) != 0 && errno == ESRCH)) std::filesystem::remove(entry.path(), error);
  }
}

namespace {

const char* closing_words(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kDamaged: return "; the first save keeps the file aside under a dated name";
    case LoadOutcome::kUnreadable: return "; it is never saved over";
    default: return "";
  }
}

// Before a damaged file is first replaced, its bytes go under a dated name beside it.
bool keep_damaged_file(const std::string& path, std::string* why) {
  const std::string real = resolve_symlink_chain(path);
  const std::string kept = keep_damaged_copy(real, local_time_now(), why);
  if (kept.empty()) return why->empty();
  std::fprintf(stderr, "pennuzzo: %s: the damaged file is kept as %s\n", path.c_str(), kept.c_str());
  return true;
}

}  // namespace

std::string database_file() { return data_path(kDatabaseFile); }

bool FileIdentity::operator==(const FileIdentity& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

FileIdentity identity_of_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

namespace {

// A link to nothing (a synced folder not there yet): a calendar that cannot be read, not a
// missing one, so that the first save does not make its target hold only the new events.
bool is_dangling_link(const std::string& path, std::string* why) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  *why = "a symbolic link to " + resolve_symlink_chain(path) + ", which is not there";
  return true;
}

}  // namespace

std::optional<std::list<Event>> read_events_file(const std::string& path, std::string* why, std::string* damage) {
  std::vector<std::uint8_t> bytes;
  std::string cut;
  const OpenResult opened = read_database(path.c_str(), bytes, &cut);
  if (opened == OpenResult::kMissing) return std::list<Event>{};
  if (opened != OpenResult::kOpened) {
    *why = cut;
    return std::nullopt;
  }
  std::list<Event> events = decode_events(bytes.data(), bytes.size(), damage);
  if (!cut.empty()) *damage = cut;
  return events;
}

LoadOutcome EventStore::load(const std::string& path, std::list<Event>& into) {
  remove_abandoned_temp_files(resolve_symlink_chain(path));
  into.clear();
  std::string why;
  std::vector<std::uint8_t> bytes;
  const OpenResult opened = read_database(path.c_str(), bytes, &why);
  LoadOutcome outcome = LoadOutcome::kMissing;
  if (opened == OpenResult::kOpened) {
    std::string damage;
    into = decode_events(bytes.data(), bytes.size(), &damage);
    if (why.empty()) why = damage;
    arm_reminders(into);
    outcome = why.empty() ? LoadOutcome::kClean : LoadOutcome::kDamaged;
  } else if (opened != OpenResult::kMissing || is_dangling_link(path, &why)) {
    outcome = LoadOutcome::kUnreadable;
  }
  path_ = std::filesystem::absolute(path).string();
  outcome_ = outcome;
  known_ = identity_of_file(path_);
  kept_other_file_ = false;
  if (outcome == LoadOutcome::kDamaged || outcome == LoadOutcome::kUnreadable)
    std::fprintf(stderr, "pennuzzo: %s: %s; loaded %zu events%s\n", path.c_str(), why.c_str(), into.size(),
                 closing_words(outcome));
  return outcome;
}

bool EventStore::save_checked(std::span<const Event> events, std::string* why) {
  if (outcome_ == LoadOutcome::kUnreadable) {
    *why = "the file there could not be read at start, so it is left as it is; the changes stay in memory";
    return false;
  }
  if (outcome_ == LoadOutcome::kDamaged) {
    if (!keep_damaged_file(path_, why)) return false;
    outcome_ = LoadOutcome::kClean;  // kept: later saves replace it as usual
  } else if (!keep_other_file(why)) {
    return false;
  }
  if (!write_events_file(events, path_, why)) return false;
  known_ = identity_of_file(path_);
  return true;
}

// Someone else's calendar in place of ours is kept under a dated name before ours replaces it.
bool EventStore::keep_other_file(std::string* why) {
  const FileIdentity now = identity_of_file(path_);
  if (!now.exists || now == known_) return true;
  const std::string real = resolve_symlink_chain(path_);
  const std::string kept = keep_copy(real, "replaced", local_time_now(), why);
  if (kept.empty()) return why->empty();
  std::fprintf(stderr, "pennuzzo: %s was changed by another program; that file is kept as %s\n", path_.c_str(),
               kept.c_str());
  known_ = now;
  kept_other_file_ = true;
  return true;
}

bool EventStore::save(std::span<const Event> events) {
  std::string why;
  const bool saved = save_checked(events, &why);
  if (!saved)
    std::fprintf(stderr, "pennuzzo: %s not saved, the previous file is kept: %s\n", path_.c_str(), why.c_str());
  return saved;
}
