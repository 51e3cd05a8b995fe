// database.bin on disk: read whole or as much as is whole, and replaced atomically. What the
// load found at the file decides what the saves to it do: a damaged file is kept aside under
// a dated name before it is first replaced, an unreadable one is never replaced.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calendar/event.h"

// What a load found.
enum class LoadOutcome {
  kClean,       // every byte read as records
  kMissing,     // no file: an empty list, and the first save creates it
  kDamaged,     // read, but not cleanly: the first save keeps the old file under a dated name
  kUnreadable,  // there but not readable (permissions, a FIFO or folder in its place, a link to
                // nothing): never saved over
};

// What tells one file from another at a path (links followed): which file it is, and its size
// and modification time, which change when it is written in place.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};
  bool operator==(const FileIdentity& other) const;
};
FileIdentity identity_of_file(const std::string& path);

// The calendar's path: database.bin in the user's data folder (platform/runtime_files.h).
std::string database_file();

// One calendar file. Not thread-safe: the calendar's saver uses it from one thread at a time.
class EventStore {
 public:
  // A store whose saves go to `path` until a load names another file.
  explicit EventStore(std::string path = "") : path_(std::move(path)) {}
  // The records of the file at `path` (empty when it is missing or unusable), every reminder
  // given kLoadedReminderTimer; damage is reported on one stderr line. Later saves go to `path`.
  LoadOutcome load(const std::string& path, std::list<Event>& into);
  // Replaces the file with `events` (see write_events_file); a damaged file is kept first, an
  // unreadable one never replaced, and a file that is not the one loaded or last saved (a
  // backup restored, another program's write) is kept under a dated name first, with one
  // line on stderr. A failed save keeps the old file and prints one line on stderr. Returns
  // whether it saved.
  bool save(std::span<const Event> events);
  bool save(const std::list<Event>& events) { return save(std::vector<Event>(events.begin(), events.end())); }
  const std::string& path() const { return path_; }
  // Whether a save has kept another program's file aside (since the load).
  bool kept_other_file() const { return kept_other_file_; }

 private:
  bool save_checked(std::span<const Event> events, std::string* why);
  bool keep_other_file(std::string* why);
  std::string path_;
  LoadOutcome outcome_ = LoadOutcome::kMissing;
  FileIdentity known_;  // the file as the load found it or the latest save left it
  bool kept_other_file_ = false;
};

// The events of the file at `path` as they are, for a reader that never writes it (no reminder
// armed, no temporary file removed): none when there is no file, nullopt when it cannot be
// read (the cause in *why). What is damaged goes to *damage; every whole event is kept.
std::optional<std::list<Event>> read_events_file(const std::string& path, std::string* why, std::string* damage);

// Writes `list` to `path` through a temporary file beside it, renamed over it once it is on
// disk; through a symlink the real file is replaced, beside itself. Returns false (old file
// untouched, temporary removed, cause in *why) on failure.
bool write_events_file(std::span<const Event> list, const std::string& path, std::string* why);
bool write_events_file(const std::list<Event>& list, const std::string& path, std::string* why);
// Removes temporary files of saves whose process has ended (a save killed midway).
void remove_abandoned_temp_files(const std::string& path);
