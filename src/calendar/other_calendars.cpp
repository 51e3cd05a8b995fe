// Other calendars: the reading thread (libical, inotify, the state file) and the frame side
// (their entries planned in instant order, the notices owed at a scan, the view's see and
// dismiss). The rule itself is mark_owed in notices.cpp, the same as for the owl's events.
#include "calendar/other_calendars.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "calendar/calendar.h"
#include "calendar/civil_time.h"
#include "calendar/text_latin1.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace {

// Reads calendar sources on a background thread and tells their occurrences from the frame thread.
// run() reads what changed, plans one Entry per item and leaves the result in pending_. refresh()
// swaps it in, collect() takes entries from schedule_ when their instant comes and holds them in
// active_ while a notice is owed, and replan_entry() moves an entry to its next occurrence. What
// both threads use, such as told_ and pending_, is guarded by mutex_; schedule_, active_ and seen_
// belong to the frame side, and stop() joins the thread before clearing them.
constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kAllDayNoticeHour = 8;  // an all-day item is told from 08:00 of its day
// The top bit of the same mask that holds the seen marks, so one unsigned in seen_ tells the whole
// state of an occurrence.
constexpr unsigned kDueSeen = 1u << 31;        // the due moment seen in the view
constexpr std::size_t kNameChars = 19;         // Event::name holds 19 and its terminator
constexpr std::size_t kTextChars = 511;        // Event::description
constexpr int kQuietMs = 150;                  // changes gathered before a reading
constexpr int kRetryMs = 1000;                 // a missing path is looked for again
constexpr std::size_t kMaxStateBytes = 2u << 20;

std::int64_t now_instant_s() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::tm local_of(std::int64_t instant) {
  const auto t = static_cast<time_t>(instant);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// Steps the calendar day instead of adding 86400 seconds, so a 23 or 25 hour day still ends at
// midnight. On 31 January it passes day 32, which local_instant() has to carry into February.
std::int64_t next_local_day_start(std::int64_t instant) {
  const std::tm l = local_of(instant);
  return local_instant(l.tm_mday + 1, l.tm_mon + 1, l.tm_year + 1900, 0, 0);
}

}  // namespace

// Held by unique_ptr and not moved while in use: by_event_ is keyed by the address of `shown`,
// notices carry that address, and schedule_ and active_ hold raw pointers to the entry.
struct OtherCalendars::Entry {
  Event shown;  // what the list, the notices and the view read: the occurrence to tell
  OtherEntryInfo info;
  std::shared_ptr<const IcsSource> source;
  // Points into source->items, so `source` must be held for as long as this is read.
  const IcsItem* item = nullptr;
  std::vector<int> marks;  // minutes before the due moment (none for an all-day item)
  bool has_occurrence = false;
  // Keeps its last value when has_occurrence turns false, so test the flag first.
  IcsOccurrence occurrence;
  std::int64_t due = 0;     // the instant it is told as due (an all-day item: 08:00 of its day)
  std::int64_t expiry = 0;  // owed nothing after this: the later of its end and the end of its day
  // Half of the key in schedule_: take the entry out with unschedule() before changing it, or the
  // erase misses.
  std::int64_t planned = kNeverDue;
  bool scheduled = false, active = false;

  // Key of seen_, such as "1700000000 meeting-1". The source is not part of it, so the same UID
  // and occurrence key in two calendars share their seen marks, as they share a told record.
  std::string identity() const { return std::to_string(occurrence.key) + " " + item->uid; }
};

struct OtherCalendars::Reading {
  std::int64_t planned_at = 0;  // the instant its entries were planned at
  std::vector<std::shared_ptr<const IcsSource>> sources;
  std::vector<std::unique_ptr<Entry>> entries;
};

namespace {

using Entry = OtherCalendars::Entry;

// Builds 08:00 from the local date; start plus eight hours would be an hour off on a day when the
// clocks change after midnight.
std::int64_t due_of(const IcsItem& item, const IcsOccurrence& o) {
  if (!item.all_day) return o.start;
  const std::tm l = local_of(o.start);
  return local_instant(l.tm_mday, l.tm_mon + 1, l.tm_year + 1900, kAllDayNoticeHour, 0);
}

// A meeting from 10:00 to 11:00 is owed until midnight, one from 22:00 to 02:00 until 02:00. An
// all-day item lasts at least 24 hours from its start.
std::int64_t expiry_of(const IcsItem& item, const IcsOccurrence& o) {
  return std::max(o.end, item.all_day ? o.start + kDaySeconds : next_local_day_start(o.start));
}

bool is_told(const OtherCalendars::Told& told, const IcsItem& item, const IcsOccurrence& o) {
  return told.count({o.key, item.uid}) != 0;
}

// The occurrence to tell at now_s: the latest that has come and is still owed (not expired,
// not told), else the first still to come.
std::optional<IcsOccurrence> occurrence_to_tell(const IcsItem& item, std::int64_t now_s,
                                                const OtherCalendars::Told& told) {
  // Reaches back by the item's length plus two days, since an occurrence begun that long ago may
  // not have expired. For a one-hour item that is 3600 + 172800 = 176400 seconds; a negative
  // duration counts as zero.
  const std::int64_t lookback = std::max<std::int64_t>(item.duration_s, 0) + 2 * kDaySeconds;
  std::optional<IcsOccurrence> current;
  for (const IcsOccurrence& o : item.occurrences(now_s - lookback, now_s + 1, 64)) {
    // A later match overwrites an earlier one, so the last in the list wins.
    if (due_of(item, o) <= now_s && expiry_of(item, o) > now_s && !is_told(told, item, o)) current = o;
  }
  if (current) return current;
  // Starts a day back because an all-day item begins before it is due: at 07:00 today's has
  // started at midnight but is still to come at 08:00.
  for (const IcsOccurrence& o : item.occurrences(now_s - kDaySeconds, std::numeric_limits<std::int64_t>::max(), 16)) {
    if (due_of(item, o) > now_s && !is_told(told, item, o)) return o;
  }
  return std::nullopt;
}

const IcsOverride* override_of(const IcsItem& item, const IcsOccurrence& o) {
  return o.override_index >= 0 ? &item.overrides[static_cast<std::size_t>(o.override_index)] : nullptr;
}

// The text the view shows: the whole summary where the name field cuts it, the place, the
// description.
std::string view_text(const std::string& summary, const std::string& location, const std::string& description) {
  std::string text;
  // Measured after conversion, because the field holds Latin-1: an accented letter can take two
  // bytes in UTF-8 but one here. A summary that fits is not repeated.
  if (utf8_to_latin1(summary, kTextChars, true).size() > kNameChars) text = summary + "\n";
  if (!location.empty()) text += location + "\n";
  text += description;
  return utf8_to_latin1(text, kTextChars);
}

// Zeroes the field and copies at most size - 1 bytes, so a terminator remains even when the text
// is cut. `size` must be at least 1.
void copy_field(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The stand-in Event of the occurrence: an appointment at its local date and time.
void show_occurrence(Entry& e) {
  const IcsItem& item = *e.item;
  const IcsOverride* o = e.has_occurrence ? override_of(item, e.occurrence) : nullptr;
  // An override replaces just the texts it fills in; an empty one falls back to the item's own.
  const std::string& summary = o && !o->summary.empty() ? o->summary : item.summary;
  const std::string& location = o && !o->location.empty() ? o->location : item.location;
  const std::string& description = o && !o->description.empty() ? o->description : item.description;
  Event& shown = e.shown;
  shown.type = kTypeAppointment;
  copy_field(shown.name, sizeof shown.name, utf8_to_latin1(summary, kNameChars, true));
  copy_field(shown.description, sizeof shown.description, view_text(summary, location, description));
  // Without an occurrence the date is a mere filler taken from instant 0; relist() keeps such an
  // entry out of the rows.
  const std::tm l = local_of(e.has_occurrence ? e.occurrence.start : 0);
  shown.date = {l.tm_mday, l.tm_mon + 1, l.tm_year + 1900};
  shown.time = item.all_day ? Time{static_cast<int>(kAllDayNoticeHour), 0} : Time{l.tm_hour, l.tm_min};
  shown.wday = l.tm_wday;
  // The Event's own reminder fields stay cleared, since the marks live in Entry::marks and what
  // was seen of them in seen_.
  shown.remind_every = 0;
  shown.remind_timer = 0;
  shown.notified_60 = shown.notified_30 = shown.notified_due = false;
  e.info.all_day = item.all_day;
}

// Plans an entry at now_s: its occurrence to tell and the instant of its first notice still
// to come (`seen` the marks seen of that occurrence).
void plan_entry(Entry& e, std::int64_t now_s, const OtherCalendars::Told& told, unsigned seen) {
  const IcsItem& item = *e.item;
  const std::optional<IcsOccurrence> o = occurrence_to_tell(item, now_s, told);
  e.has_occurrence = o.has_value();
  if (o) e.occurrence = *o;
  // Stays so when there is nothing to tell, and schedule() then leaves the entry out.
  e.planned = kNeverDue;
  if (o) {
    e.due = due_of(item, *o);
    e.expiry = expiry_of(item, *o);
    // Already due: the planned instant lies in the past or is now, so the next collect() takes it
    // at once. Otherwise it is the due moment less the first unseen mark: due at 10:00 with a 60
    // minute mark unseen gives 09:00.
    if (e.due <= now_s) e.planned = e.due;
    else e.planned = e.due - first_unseen_mark_s({e.marks, seen});
  }
  show_occurrence(e);
}

// Alarms at or after the start are dropped, as the due moment is told anyway: {15, 0} gives {15},
// and {0} gives an empty list, which leaves the due notice alone. An item without alarms gets the
// owl's own marks.
std::vector<int> marks_of(const IcsItem& item) {
  if (item.all_day) return {};
  if (item.alarm_minutes.empty()) return {std::begin(kOwnMarks), std::end(kOwnMarks)};
  std::vector<int> marks;
  for (const int m : item.alarm_minutes) {
    if (m > 0) marks.push_back(m);
  }
  return marks;
}

bool own_marks(const std::vector<int>& marks) {
  return marks.size() == 2 && marks[0] == kOwnMarks[0] && marks[1] == kOwnMarks[1];
}

// `mark` is an index into e.marks or kDueMark, which is tested before the index is used. An item
// whose alarms equal kOwnMarks in the same order is told with the owl's own kinds too.
NoticeKind kind_of(const Entry& e, std::size_t mark) {
  if (e.item->all_day) return NoticeKind::kToday;
  if (mark == kDueMark) return NoticeKind::kDue;
  if (!own_marks(e.marks)) return NoticeKind::kAlarm;
  return mark == 1 ? NoticeKind::kThirty : NoticeKind::kSixty;
}

// Matches an item with its earlier self across readings. The path is included so that equal UIDs
// in two calendars stay apart.
std::string source_key(const Entry& e) { return e.source->path + "\n" + e.item->uid; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The state file

std::string format_told(const OtherCalendars::Told& told) {
  std::string text = "# Pennuzzo: occurrences of other calendars already told (start, UID)\n";
  for (const auto& [key, uid] : told) text += std::to_string(key) + " " + uid + "\n";
  return text;
}

// Skips malformed lines rather than failing, and takes a last line without a newline. The split is
// at the first space, so a UID may contain spaces: "1700000000 a b" gives the UID "a b".
OtherCalendars::Told parse_told(const std::string& text) {
  OtherCalendars::Told told;
  std::size_t begin = 0;
  while (begin < text.size() && told.size() < kMaxToldOccurrences) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    if (space == std::string::npos || space + 1 >= line.size()) continue;
    char* stop = nullptr;
    const long long key = std::strtoll(line.c_str(), &stop, 10);
    // The number has to end right at the space; "12x uid" is skipped.
    if (stop != line.c_str() + space) continue;
    told.insert({key, line.substr(space + 1)});
  }
  return told;
}

// The set orders by occurrence key first, so begin() is the oldest and both loops drop from that
// end.
void prune_told(OtherCalendars::Told& told, std::int64_t now_s) {
  while (!told.empty() && told.begin()->first < now_s - kToldKeptSeconds) told.erase(told.begin());
  while (told.size() > kMaxToldOccurrences) told.erase(told.begin());
}

namespace {

OtherCalendars::Told load_told(const std::string& path) {
  if (path.empty()) return {};
  std::string why;
  OpenResult result = OpenResult::kMissing;
  std::FILE* file = fopen_regular_file(path.c_str(), &why, &result);
  if (!file) {
    // A missing file is normal before the first dismissal and passes in silence; other failures
    // are reported, and the calendars still start with an empty set.
    if (result != OpenResult::kMissing)
      std::fprintf(stderr, "pennuzzo: %s: %s; nothing is counted as told\n", path.c_str(), why.c_str());
    return {};
  }
  // At most 2 MiB are read; anything beyond is ignored.
  std::string text(kMaxStateBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return parse_told(text);
}

// Takes its own copy, so pruning shortens what is written and leaves the caller's set alone. A
// failed write is only reported; the next attempt comes with the next save request.
void save_told(const std::string& path, OtherCalendars::Told told) {
  if (path.empty()) return;
  prune_told(told, now_instant_s());
  const std::string text = format_told(told);
  std::string why;
  if (!write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0600,
                             &why))
    std::fprintf(stderr, "pennuzzo: %s: %s\n", path.c_str(), why.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reading thread

namespace {

// Folders are watched, not files: a writer that renames a new file over the old one would leave a
// watch on the file tied to the old inode.
constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ATTRIB;

// What one inotify watch stands for: a source's folder, or the folder of a source's file.
struct Watch {
  std::size_t source;
  std::string file_name;  // empty: any change in the folder
};

struct Watcher {
  int fd = -1;
  std::unordered_map<int, Watch> watches;
  // Cleared when the folder goes, which makes watch_missing() try that source again.
  std::vector<bool> watched;  // per source

  // Watches every source not yet watched; true for each that just became watched.
  std::vector<std::size_t> watch_missing(const std::vector<std::string>& paths) {
    std::vector<std::size_t> found;
    watched.resize(paths.size(), false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (watched[i]) continue;
      std::error_code error;
      // The error_code form does not throw. A path that does not exist counts as a file, so its
      // parent folder is the target.
      const bool folder = std::filesystem::is_directory(paths[i], error);
      const std::string target = folder ? paths[i] : std::filesystem::path(paths[i]).parent_path().string();
      // A bare file name has an empty parent path, which stands for the current folder.
      const int wd = inotify_add_watch(fd, target.empty() ? "." : target.c_str(), kFolderEvents);
      if (wd < 0) continue;
      watches[wd] = {i, folder ? "" : std::filesystem::path(paths[i]).filename().string()};
      watched[i] = true;
      found.push_back(i);
    }
    return found;
  }

  // The sources the pending events touch.
  std::vector<std::size_t> changed() {
    // Events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16384];
    std::vector<std::size_t> touched;
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      // The descriptor is non-blocking: once the queue is empty read() returns -1 and the loop
      // ends.
      if (n <= 0) break;
      for (char* p = buffer; p < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(p);
        // Advanced before the skips below, so a `continue` cannot meet the same event again. `len`
        // counts the name bytes that follow the fixed part.
        p += sizeof(inotify_event) + event->len;
        const auto watch = watches.find(event->wd);
        if (watch == watches.end()) continue;
        // A copy, because erasing the watch below invalidates the iterator while the source index
        // is still needed.
        const Watch w = watch->second;
        if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          // The folder went: watched again once it is back.
          if (event->mask & IN_IGNORED) watches.erase(watch);
          if (w.source < watched.size()) watched[w.source] = false;
          touched.push_back(w.source);
          continue;
        }
        if (!w.file_name.empty() && (event->len == 0 || w.file_name != event->name)) continue;
        // A source may be listed several times; run() only sets a flag for it.
        touched.push_back(w.source);
      }
    }
    return touched;
  }
};

std::shared_ptr<const IcsSource> read_source(const std::string& path) {
  std::vector<std::string> complaints;
  auto source = std::make_shared<IcsSource>(read_ics_source(path, &complaints));
  for (const std::string& line : complaints) std::fprintf(stderr, "pennuzzo: %s\n", line.c_str());
  return source;
}

// Runs on the reading thread and so plans with no marks seen, as seen_ belongs to the frame side.
// `sources` is a copy of run()'s vector, which the next reading reuses for calendars that did not
// change.
std::unique_ptr<OtherCalendars::Reading> plan_reading(std::vector<std::shared_ptr<const IcsSource>> sources,
                                                      const OtherCalendars::Told& told) {
  auto reading = std::make_unique<OtherCalendars::Reading>();
  const std::int64_t now_s = now_instant_s();
  reading->planned_at = now_s;
  for (const auto& source : sources) {
    for (const IcsItem& item : source->items) {
      auto e = std::make_unique<Entry>();
      e->source = source;
      e->item = &item;
      e->marks = marks_of(item);
      e->info.calendar_name = utf8_to_latin1(source->name, 40, true);
      plan_entry(*e, now_s, told, 0);
      reading->entries.push_back(std::move(e));
    }
  }
  reading->sources = std::move(sources);
  return reading;
}

}  // namespace

// Each pass checks for a stop, copies the shared state under the lock, saves, reads and publishes,
// then sleeps in poll(). Files are read and written with the lock released, so the frame thread
// does not wait for the disk.
void OtherCalendars::run() {
  Watcher watcher;
  watcher.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  std::vector<std::string> paths;
  std::string state_path;
  {
    std::lock_guard lock(mutex_);
    paths = paths_;
    state_path = state_path_;
  }
  std::vector<std::shared_ptr<const IcsSource>> sources(paths.size());
  std::vector<bool> dirty(paths.size(), true);
  // Watched before the first reading, so a change made during it is queued and read afterwards.
  if (watcher.fd >= 0) watcher.watch_missing(paths);
  for (;;) {
    bool save = false;
    Told told;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      // The flag and told_ are taken under one lock. A dismissal that comes later sets the flag
      // again and is saved on the next pass.
      save = save_state_;
      save_state_ = false;
      told = told_;
    }
    if (save) save_told(state_path, told);
    if (std::find(dirty.begin(), dirty.end(), true) != dirty.end()) {
      for (std::size_t i = 0; i < paths.size(); ++i) {
        // Only changed calendars are read again, but plan_reading() then plans the items of all of
        // them.
        if (dirty[i]) sources[i] = read_source(paths[i]);
        dirty[i] = false;
      }
      auto reading = plan_reading(sources, told);
      std::lock_guard lock(mutex_);
      pending_ = std::move(reading);
      ++readings_;
      ready_.notify_all();
    }
    // poll() skips a negative descriptor, so without a pipe the loop still turns at the timeout.
    // The timeout also drives the search for missing paths.
    pollfd fds[2] = {{wake_fd_[0], POLLIN, 0}, {watcher.fd, POLLIN, 0}};
    const int ready = poll(fds, watcher.fd >= 0 ? 2 : 1, kRetryMs);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      char drain[64];
      // Emptied completely, or poll() would return at once on every pass.
      while (read(wake_fd_[0], drain, sizeof drain) > 0) {}
    }
    if (watcher.fd < 0) continue;
    std::vector<std::size_t> touched;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      // A writer replaces many files at once (a sync): their changes are read as one.
      touched = watcher.changed();
      // Goes on until 150 ms pass without an event: changes at 0, 100 and 200 ms lead to one
      // reading at about 350 ms.
      for (;;) {
        pollfd more{watcher.fd, POLLIN, 0};
        if (poll(&more, 1, kQuietMs) <= 0) break;
        const std::vector<std::size_t> later = watcher.changed();
        touched.insert(touched.end(), later.begin(), later.end());
      }
    }
    // A source just watched counts as touched, since changes made before its watch existed raised
    // no event.
    const std::vector<std::size_t> back = watcher.watch_missing(paths);
    touched.insert(touched.end(), back.begin(), back.end());
    for (const std::size_t i : touched) {
      if (i < dirty.size()) dirty[i] = true;
    }
  }
  if (watcher.fd >= 0) close(watcher.fd);
}

OtherCalendars::OtherCalendars() = default;

OtherCalendars::~OtherCalendars() { stop(); }

OtherCalendars& other_calendars() {
  static OtherCalendars the_other_calendars;
  return the_other_calendars;
}

// The state file is loaded and the shared fields are set before the thread exists. With no paths
// it stays stopped, with the previous entries gone.
void OtherCalendars::start(std::vector<std::string> paths, std::string state_path) {
  stop();
  if (paths.empty()) return;
  Told told = load_told(state_path);
  {
    std::lock_guard lock(mutex_);
    paths_ = std::move(paths);
    state_path_ = std::move(state_path);
    told_ = std::move(told);
    stopping_ = false;
  }
  if (pipe2(wake_fd_, O_NONBLOCK | O_CLOEXEC) != 0) wake_fd_[0] = wake_fd_[1] = -1;
  thread_ = std::thread([this] { run(); });
}

// The thread polls the pipe, so it is joined before the pipe is closed. Entry pointers given out
// earlier are dead afterwards. It does no harm when nothing was started.
void OtherCalendars::stop() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // A failed write is ignored: the thread finds stopping_ set once its poll() times out.
    if (wake_fd_[1] >= 0 && write(wake_fd_[1], "x", 1) < 0) {}
    thread_.join();
    // What was dismissed last is kept.
    std::lock_guard lock(mutex_);
    // run() tests stopping_ before save_state_, so a save asked for just before the stop can still
    // be waiting here.
    if (save_state_) save_told(state_path_, told_);
    save_state_ = false;
  }
  for (int& fd : wake_fd_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  std::lock_guard lock(mutex_);
  pending_.reset();
  paths_.clear();
  told_.clear();
  sources_.clear();
  entries_.clear();
  listed_.clear();
  by_event_.clear();
  schedule_.clear();
  active_.clear();
  seen_.clear();
  // Makes the next refresh() report that the rows are gone.
  changed_ = true;
}

// Waking the thread makes it look for missing paths at once but forces no reading: if nothing
// changed, this times out and returns false. A reading already under way counts when it is
// published after the call.
bool OtherCalendars::wait_for_reading(double seconds) {
  std::unique_lock lock(mutex_);
  const std::uint64_t before = readings_;
  if (wake_fd_[1] >= 0 && write(wake_fd_[1], "x", 1) < 0) {}
  return ready_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return readings_ > before; });
}

void OtherCalendars::request_state_save() {
  {
    std::lock_guard lock(mutex_);
    save_state_ = true;
  }
  if (wake_fd_[1] >= 0 && write(wake_fd_[1], "x", 1) < 0) {}
}

// ---------------------------------------------------------------------------------------------
// The frame side

void OtherCalendars::unschedule(Entry& e) {
  if (e.scheduled) schedule_.erase({e.planned, &e});
  e.scheduled = false;
  if (e.active) active_.erase(std::find(active_.begin(), active_.end(), &e));
  e.active = false;
}

void OtherCalendars::schedule(Entry& e) {
  if (e.planned == kNeverDue) return;
  schedule_.insert({e.planned, &e});
  e.scheduled = true;
}

void OtherCalendars::replan_entry(Entry& e, std::int64_t now_s) {
  unschedule(e);
  const std::int64_t key_before = e.occurrence.key;
  const bool had = e.has_occurrence;
  if (had) seen_.erase(e.identity());
  {
    std::lock_guard lock(mutex_);  // told_ is small and changes only on the frame thread
    plan_entry(e, now_s, told_, 0);
  }
  const auto seen = e.has_occurrence ? seen_.find(e.identity()) : seen_.end();
  if (seen != seen_.end() && e.due > now_s) e.planned = e.due - first_unseen_mark_s({e.marks, seen->second});
  schedule(e);
  // Noted here and reported by the next refresh() or collect(), so that the rows are sorted again.
  if (had != e.has_occurrence || key_before != e.occurrence.key) changed_ = true;
}

// Row indexes change with it, so it has to follow any change of has_occurrence before size() or
// entry() is used.
void OtherCalendars::relist() {
  listed_.clear();
  for (const auto& e : entries_) {
    if (e->has_occurrence) listed_.push_back(e.get());
  }
}

bool OtherCalendars::refresh(const std::tm& now) {
  std::unique_ptr<Reading> reading;
  Told told;
  {
    std::lock_guard lock(mutex_);
    reading = std::move(pending_);
    // The thread planned with an older copy of told_; the current one shows below which
    // occurrences were dismissed since.
    if (reading) told = told_;
  }
  if (reading) {
    // Entries of an item still there keep their address: the view open on one stays open.
    std::unordered_map<std::string, std::unique_ptr<Entry>> old;
    for (auto& e : entries_) old.emplace(source_key(*e), std::move(e));
    // These three hold raw pointers into the old entries and are emptied before those can be
    // destroyed.
    schedule_.clear();
    active_.clear();
    by_event_.clear();
    entries_.clear();
    const std::int64_t now_s = instant_of(now) + now.tm_sec;
    for (auto& fresh : reading->entries) {
      fresh->scheduled = fresh->active = false;
      const auto kept = old.find(source_key(*fresh));
      if (kept != old.end()) {
        *kept->second = std::move(*fresh);
        fresh = std::move(kept->second);
        old.erase(kept);
      }
      Entry& e = *fresh;
      const bool marked =
          e.has_occurrence && (seen_.count(e.identity()) || told.count({e.occurrence.key, e.item->uid}));
      if (marked) replan_entry(e, now_s);
      else schedule(e);
      by_event_.emplace(&e.shown, &e);
      entries_.push_back(std::move(fresh));
    }
    sources_ = std::move(reading->sources);
    // Planned at another time than this scan's (the clock moved while it was read): again.
    if (reading->planned_at > now_s + 60 || reading->planned_at < now_s - 60) {
      for (auto& e : entries_) replan_entry(*e, now_s);
    }
    relist();
    ++swaps_;
    changed_ = true;
  }
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

bool OtherCalendars::collect(const std::tm& now, std::int64_t now_instant, std::vector<Notice>& out) {
  const std::int64_t now_s = now_instant + now.tm_sec;
  // The set is ordered by instant, so the loop stops at the first entry still to come.
  while (!schedule_.empty() && schedule_.begin()->first <= now_s) {
    Entry* e = schedule_.begin()->second;
    schedule_.erase(schedule_.begin());
    e->scheduled = false;
    if (!e->active) active_.push_back(e);
    e->active = true;
  }
  std::vector<Entry*> still_active;
  // Walks a copy because replan_entry() erases from active_.
  for (Entry* e : std::vector<Entry*>(active_)) {
    if (!e->has_occurrence || now_s >= e->expiry) {
      replan_entry(*e, now_s);  // on to its next occurrence
      // Usually the next occurrence lies ahead and the entry waits in schedule_. One already due
      // is taken out again and told in this same scan.
      if (!e->scheduled || e->planned > now_s) continue;
      schedule_.erase({e->planned, e});
      e->scheduled = false;
    }
    const auto seen_at = seen_.find(e->identity());
    const unsigned seen = seen_at == seen_.end() ? 0 : seen_at->second;
    const double left = minutes_between(now_instant, e->due);
    const std::optional<std::size_t> mark = seen & kDueSeen ? std::nullopt : mark_owed({e->marks, seen}, left);
    if (mark) {
      out.push_back({&e->shown, kind_of(*e, *mark), left});
      e->active = true;
      still_active.push_back(e);
      continue;
    }
    // Owed nothing now: back in the order at its next mark, never earlier than the next second.
    e->active = false;
    // With the due moment seen nothing more is owed, so the entry sleeps until it expires and then
    // moves on to its next occurrence.
    if (seen & kDueSeen) e->planned = std::max(e->expiry, now_s + 1);
    else e->planned = std::max(e->due - first_unseen_mark_s({e->marks, seen}), now_s + 1);
    schedule(*e);
  }
  active_.swap(still_active);
  if (changed_) relist();
  const bool changed = changed_;
  changed_ = false;
  return changed;
}

void OtherCalendars::replan(const std::tm& now) {
  const std::int64_t now_s = instant_of(now) + now.tm_sec;
  for (auto& e : entries_) replan_entry(*e, now_s);
  relist();
}

const Event& OtherCalendars::entry(std::size_t index) const { return listed_.at(index)->shown; }

const OtherEntryInfo* OtherCalendars::info(const Event* entry) const {
  const auto found = by_event_.find(entry);
  return found == by_event_.end() ? nullptr : &found->second->info;
}

// Opened at 09:40 for an item due at 10:00, it marks the 60 and 30 minute notices as passed and
// returns 20; at 10:05 it sets kDueSeen and returns 0. An unknown entry gives kNoTimeToday.
double OtherCalendars::see(const Event* entry, const std::tm& now) {
  const auto found = by_event_.find(entry);
  if (found == by_event_.end() || !found->second->has_occurrence) return kNoTimeToday;
  Entry& e = *found->second;
  double left = minutes_between(instant_of(now), e.due);
  unsigned& seen = seen_[e.identity()];
  seen |= marks_passed({e.marks, seen}, left);
  if (left <= 0) {
    seen |= kDueSeen;
    left = 0;
  }
  return left;
}

void OtherCalendars::dismiss(const Event* entry, const std::tm& now) {
  const double left = see(entry, now);
  const auto found = by_event_.find(entry);
  // Before the due moment a dismissal only counts as having seen the entry; the occurrence is not
  // recorded as told.
  if (found == by_event_.end() || left > 0) return;
  Entry& e = *found->second;
  {
    // The block ends before the calls below, which lock the same non-recursive mutex. The insert
    // must come before replan_entry(), which would otherwise pick this occurrence again.
    std::lock_guard lock(mutex_);
    told_.insert({e.occurrence.key, e.item->uid});
  }
  request_state_save();
  replan_entry(e, instant_of(now) + now.tm_sec);
}
