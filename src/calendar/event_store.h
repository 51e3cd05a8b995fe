// database.bin on disk: read whole or as much as is whole, and replaced atomically. What the
// load found at the file decides what the saves to it do: a damaged file is kept aside under
// a dated name before it is first replaced, an unreadable one is never replaced.
#pragma once

#include <list>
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
  kUnreadable,  // there but not readable (permissions, a FIFO or folder in its place): never saved over
};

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
  // unreadable one never replaced. A failed save keeps the old file and prints one line on
  // stderr. Returns whether it saved.
  bool save(std::span<const Event> events);
  bool save(const std::list<Event>& events) { return save(std::vector<Event>(events.begin(), events.end())); }
  const std::string& path() const { return path_; }

 private:
  bool save_checked(std::span<const Event> events, std::string* why);
  std::string path_;
  LoadOutcome outcome_ = LoadOutcome::kMissing;
};

// Writes `list` to `path` through a temporary file beside it, renamed over it once it is on
// disk; through a symlink the real file is replaced, beside itself. Returns false (old file
// untouched, temporary removed, cause in *why) on failure.
bool write_events_file(std::span<const Event> list, const std::string& path, std::string* why);
bool write_events_file(const std::list<Event>& list, const std::string& path, std::string* why);
// Removes temporary files of saves whose process has ended (a save killed midway).
void remove_abandoned_temp_files(const std::string& path);
