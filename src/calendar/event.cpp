// The event store: the record's defaults, the minute count and ordering, the weekday names,
// and database.bin read through a bounds-checked cursor and replaced atomically on save.
#include "calendar/event.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "calendar/due_times.h"
#include "calendar/screen_common.h"
#include "calendar/store_file.h"
#include "platform/local_time.h"
#include "platform/regular_file.h"
#include "platform/runtime_files.h"

// The record is read and written field by field, never as memory; its in-memory shape still
// matches the file's so it stays the plain, copyable block that callers copy freely.
static_assert(std::is_trivially_copyable_v<Event> && std::is_standard_layout_v<Event>);
static_assert(sizeof(Event) == kEventRecordSize && offsetof(Event, date) == 532 &&
              offsetof(Event, remind_timer) == 564);

std::list<Event> events;
char wdaystr[5] = {};

Event::Event()
    : name{}, description{}, wday(0), type(0), remind_every(0), remind_timer(0), notified_60(false), notified_30(false),
      notified_due(false) {
  const std::tm now = local_time_now();
  date = {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900};
  time = {now.tm_hour, 0};
  wday = now.tm_wday;
}

// ---------------------------------------------------------------------------------------------
// Minutes and order

namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days from 1 January 1970 to the first of month `month` (1..12) of `year`, Gregorian.
// March-based years put the leap day last, so every month but February has a fixed offset.
std::int64_t days_to_month_start(std::int64_t year, std::int64_t month) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;          // 0..399
  const std::int64_t month_from_march = (month + 9) % 12;  // March 0 .. February 11
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// Every input is at most about 2^33 in size, so the count stays below 2^53: exact as a double.
double wall_clock_minutes(std::int64_t day, std::int64_t month, std::int64_t year, std::int64_t hour,
                          std::int64_t minute) {
  const std::int64_t months_from_january = month - 1;
  const std::int64_t whole_years = floor_div(months_from_january, 12);
  const std::int64_t month_in_year = months_from_january - whole_years * 12 + 1;
  const std::int64_t days = days_to_month_start(year + whole_years, month_in_year) + day - 1;
  return static_cast<double>(days * 1440 + hour * 60 + minute);
}

// When a non-reminder next falls due: an appointment at its own date and time, a weekly
// event on its next weekday (today counts, whatever the hour) at its time.
double due_key(const Event& e, const std::tm& now) {
  if (e.type != kTypeWeekly) return ConvertDAM(e.date.day, e.date.month, e.date.year, e.time.hour, e.time.minute);
  std::int64_t days_ahead = static_cast<std::int64_t>(e.wday) - now.tm_wday;
  if (days_ahead < 0) days_ahead += 7;
  return wall_clock_minutes(now.tm_mday + days_ahead, now.tm_mon + 1, now.tm_year + 1900LL, e.time.hour, e.time.minute);
}

}  // namespace

double ConvertDAM(int day, int month, int year, int hour, int minute) {
  return wall_clock_minutes(day, month, year, hour, minute);
}

int days_in_month(int month, int year) {
  if (month < 1 || month > 12) return 31;
  return static_cast<int>(days_to_month_start(static_cast<std::int64_t>(year) + month / 12, month % 12 + 1) -
                          days_to_month_start(year, month));
}

bool sort_by_date_at(const Event& a, const Event& b, const std::tm& now) {
  if (a.type == kTypeReminder) return b.type != kTypeReminder;
  if (b.type == kTypeReminder) return false;
  return due_key(a, now) < due_key(b, now);
}

bool sort_by_date(const Event& a, const Event& b) { return sort_by_date_at(a, b, local_time_now()); }

void sort_events() {
  // Each event's key is computed once per sort, not once per comparison; the list is
  // usually still in order from the last frame, and then nothing moves.
  struct Keyed {
    bool reminder;
    double key;
    std::list<Event>::iterator event;
  };
  static std::vector<Keyed> order;  // reused from frame to frame
  const std::tm now = local_time_now();
  order.clear();
  for (auto it = events.begin(); it != events.end(); ++it)
    order.push_back({it->type == kTypeReminder, it->type == kTypeReminder ? 0.0 : due_key(*it, now), it});
  // The same ordering as sort_by_date_at: reminders first, then by key.
  const auto before = [](const Keyed& a, const Keyed& b) {
    if (a.reminder) return !b.reminder;
    if (b.reminder) return false;
    return a.key < b.key;
  };
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::stable_sort(order.begin(), order.end(), before);
  // Splicing relinks the nodes in the new order; no event moves in memory.
  for (const Keyed& k : order) events.splice(events.end(), events, k.event);
}

char* GetWdayStr(int wday) {
  static constexpr const char* kNames[7] = {"dom", "lun", "mar", "merc", "giov", "ven", "sab"};
  std::memset(wdaystr, 0, sizeof wdaystr);
  if (wday >= 0 && wday < 7) std::memcpy(wdaystr, kNames[wday], std::strlen(kNames[wday]));
  return wdaystr;
}

// ---------------------------------------------------------------------------------------------
// Notices

double minutes_left(const Event& event, const std::tm& now) { return due_minutes_left(event, now); }

bool notice_due(const Event& event, double left) {
  if (left <= 0) return true;
  if (left <= 30 && !event.notified_30) return true;
  return left <= 60 && !event.notified_60;
}

bool reminder_due(const Event& event) {
  switch (event.remind_every) {
    case 0: return event.remind_timer > 3600;
    case 1: return event.remind_timer > 7200;
    case 2: return event.remind_timer >= 10800;
    default: return false;  // an interval the editor cannot set: never announced
  }
}

void record_seen_notices(Event& event, double& left) {
  if (left < 0) {
    left = 0;
    // A weekly occurrence is told when the view is dismissed (tell_occurrence): telling it
    // here would move the view on to next week's while it still shows this one.
    if (event.type != kTypeWeekly) event.notified_due = true;
  }
  if (left <= 60) event.notified_60 = true;
  if (left <= 30) event.notified_30 = true;
}

bool dismiss_seen_event(Event& event, double left, const std::tm& now) {
  if (event.type != kTypeWeekly) return left <= 0;
  tell_occurrence(event, now);  // only once its time has come
  return false;
}

void rearm_notices(Event& event, double left) {
  if (left > 30) event.notified_30 = false;
  if (left > 60) event.notified_60 = false;
}

// ---------------------------------------------------------------------------------------------
// Record encoding

namespace {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  // The text up to its terminator, zeros after it; a field without one ends in a forced zero.
  void text(const char* field, std::size_t size) {
    const void* end = std::memchr(field, '\0', size);
    const std::size_t length = end ? static_cast<const char*>(end) - field : size - 1;
    for (std::size_t i = 0; i < size; ++i) out_.push_back(i < length ? static_cast<std::uint8_t>(field[i]) : 0);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads forward through a buffer; past its end it yields nothing and answers false.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t remaining() const { return size_ - pos_; }
  bool bytes(void* out, std::size_t n) {
    if (n > remaining()) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool u8(std::uint8_t& v) { return bytes(&v, 1); }
  bool u32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!bytes(b, 4)) return false;
    v = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
        static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return true;
  }
  bool i32(std::int32_t& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool f32(float& v) {
    std::uint32_t u = 0;
    if (!u32(u)) return false;
    v = std::bit_cast<float>(u);
    return true;
  }
  bool flag(bool& v) {
    std::uint8_t b = 0;
    if (!u8(b)) return false;
    v = b != 0;
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Keeps the first two kinds of damage found and counts the rest, for one line of diagnostic.
class Problems {
 public:
  void note(const std::string& what) {
    if (shown_.size() < 2) shown_.push_back(what);
    else ++more_;
  }
  std::string summary() const {
    std::string text;
    for (const std::string& what : shown_) text += (text.empty() ? "" : "; ") + what;
    if (more_ > 0) text += " (and " + std::to_string(more_) + " more)";
    return text;
  }

 private:
  std::vector<std::string> shown_;
  int more_ = 0;
};

void encode_record(const Event& e, ByteWriter& w) {
  w.text(e.name, sizeof e.name);
  w.text(e.description, sizeof e.description);
  for (int v : {e.date.day, e.date.month, e.date.year, e.time.hour, e.time.minute, e.wday, e.type, e.remind_every})
    w.i32(v);
  w.f32(e.remind_timer);
  w.u8(e.notified_60 ? 1 : 0);
  w.u8(e.notified_30 ? 1 : 0);
  w.u8(e.notified_due ? 1 : 0);
  w.u8(0);  // reserved
}

using RecordImage = std::array<std::uint8_t, kEventRecordSize>;

// Zeros everything after the first terminator; a field without one loses its last byte.
bool terminate_text(char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  const std::size_t length = end ? static_cast<const char*>(end) - field : size - 1;
  std::memset(field + length, 0, size - length);
  return end != nullptr;
}

void read_text(ByteReader& r, char* field, std::size_t size, const char* what, std::int32_t index, Problems& problems) {
  r.bytes(field, size);
  if (!terminate_text(field, size))
    problems.note("record " + std::to_string(index) + ": " + what + " without terminating zero, cut to fit");
}

// A whole record's bytes (the image always holds kEventRecordSize of them).
Event decode_record(const RecordImage& image, std::int32_t index, Problems& problems) {
  ByteReader r(image.data(), image.size());
  Event e;
  read_text(r, e.name, sizeof e.name, "name", index, problems);
  read_text(r, e.description, sizeof e.description, "description", index, problems);
  std::int32_t* const ints[] = {&e.date.day,    &e.date.month, &e.date.year, &e.time.hour,
                                &e.time.minute, &e.wday,       &e.type,      &e.remind_every};
  for (std::int32_t* field : ints) r.i32(*field);
  r.f32(e.remind_timer);
  r.flag(e.notified_60);
  r.flag(e.notified_30);
  r.flag(e.notified_due);
  return e;
}

}  // namespace

std::vector<std::uint8_t> encode_events(const std::list<Event>& list) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kCountSize + list.size() * kEventRecordSize);
  ByteWriter w(bytes);
  w.i32(static_cast<std::int32_t>(list.size()));
  for (const Event& e : list) encode_record(e, w);
  return bytes;
}

bool record_decodes(const std::uint8_t* record) {
  ByteReader r(record, kEventRecordSize);
  char name[20], description[512];
  r.bytes(name, sizeof name);
  r.bytes(description, sizeof description);
  if (!std::memchr(name, '\0', sizeof name) || !std::memchr(description, '\0', sizeof description)) return false;
  std::int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, wday = 0, type = 0, every = 0;
  for (std::int32_t* field : {&day, &month, &year, &hour, &minute, &wday, &type, &every}) r.i32(*field);
  float timer = 0;
  r.f32(timer);
  std::uint8_t flags[3] = {};
  for (std::uint8_t& flag : flags) r.u8(flag);
  const auto within = [](std::int32_t v, std::int32_t least, std::int32_t most) { return v >= least && v <= most; };
  return within(day, 1, 31) && within(month, 1, 12) && within(hour, 0, 23) && within(minute, 0, 59) &&
         within(wday, 0, 6) && within(type, 0, 2) && within(every, 0, 2) && std::isfinite(timer) && flags[0] <= 1 &&
         flags[1] <= 1 && flags[2] <= 1;
}

std::list<Event> decode_events(const std::uint8_t* data, std::size_t size, std::string* why) {
  Problems problems;
  std::list<Event> list;
  ByteReader r(data, size);
  std::int32_t count = 0;
  if (!r.i32(count)) {
    problems.note(size == 0 ? "empty file" : std::to_string(size) + " bytes, too short for the record count");
    if (why) *why = problems.summary();
    return list;
  }
  // The count is a claim and the bytes are the data: every record it claims is read, and so
  // is every further whole record that decodes as one.
  const std::size_t claimed = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t whole = r.remaining() / kEventRecordSize;
  if (count < 0) problems.note("negative record count " + std::to_string(count));
  if (whole < claimed)
    problems.note("count " + std::to_string(count) + " but only " + std::to_string(whole) + " whole records present");
  std::size_t unclaimed_kept = 0, skipped = 0, index = 0;
  for (; index < whole && list.size() < kMaxLoadedEvents; ++index) {
    RecordImage image;
    r.bytes(image.data(), image.size());
    const bool is_claimed = index < claimed;
    if (!is_claimed && !record_decodes(image.data())) {
      ++skipped;
      continue;
    }
    if (!is_claimed) ++unclaimed_kept;
    list.push_back(decode_record(image, static_cast<std::int32_t>(std::min<std::size_t>(index, INT32_MAX)), problems));
  }
  if (unclaimed_kept > 0)
    problems.note("count " + std::to_string(count) + " but " + std::to_string(unclaimed_kept) +
                  " more records follow; loaded them too");
  if (skipped > 0) problems.note(std::to_string(skipped) + " records past the count do not decode; skipped");
  if (index < whole) {
    problems.note("more than " + std::to_string(kMaxLoadedEvents) + " records; the rest are not loaded");
  } else if (r.remaining() > 0) {
    // Less than a record: what it held goes to the kept copy, never into an appointment that
    // the defaults would make due at once.
    problems.note(std::to_string(r.remaining()) + " bytes after the last whole record, less than a record; not loaded");
  }
  if (why) *why = problems.summary();
  return list;
}

void arm_reminders(std::list<Event>& list) {
  for (Event& e : list)
    if (e.type == kTypeReminder) e.remind_timer = kLoadedReminderTimer;
}

// ---------------------------------------------------------------------------------------------
// The file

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

bool fail(std::string* why, const std::string& step, int error) {
  *why = step + ": " + std::strerror(error);
  return false;
}

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder; the file is
// already whole either way, so that is not a failed save.
void sync_folder(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const char* folder = parent.empty() ? "." : parent.c_str();
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The whole file into `temp`, with the identity of `target`, on disk before it returns true.
bool write_temp_file(const std::string& temp, const std::string& target, const std::vector<std::uint8_t>& bytes,
                     std::string* why) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail(why, "cannot create " + temp, errno);
  copy_file_identity(fd, target);
  if (!write_all(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    return fail(why, "cannot write " + temp, error);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(why, "cannot sync " + temp, error);
  }
  if (::close(fd) != 0) return fail(why, "cannot close " + temp, errno);
  return true;
}

}  // namespace

bool write_events_file(const std::list<Event>& list, const std::string& path, std::string* why) {
  if (list.size() > static_cast<std::size_t>(INT32_MAX)) {
    *why = "too many events for the record count";
    return false;
  }
  // Through a symlink the real file is replaced, beside itself, so the link stays a link.
  const std::string target = resolve_links(path);
  const std::string temp = target + ".tmp-" + std::to_string(::getpid());
  if (!write_temp_file(temp, target, encode_events(list), why)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return fail(why, "cannot replace " + target, error);
  }
  sync_folder(target);
  return true;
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

std::string database_file() { return data_path(kDatabaseFile); }

namespace {

// What the last load found at the file a save is about to replace.
struct StoreState {
  std::string path;
  LoadOutcome outcome = LoadOutcome::kMissing;
  bool save_failed = false;
};
StoreState store;

const char* closing_words(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kDamaged: return "; the first save keeps the file aside under a dated name";
    case LoadOutcome::kUnreadable: return "; it is never saved over";
    default: return "";
  }
}

// Before a damaged file is first replaced, its bytes go under a dated name beside it.
bool keep_damaged_file(const std::string& path, std::string* why) {
  const std::string real = resolve_links(path);
  const std::string kept = keep_damaged_copy(real, local_time_now(), why);
  if (kept.empty()) return why->empty();
  std::fprintf(stderr, "pennuzzo: %s: the damaged file is kept as %s\n", path.c_str(), kept.c_str());
  return true;
}

bool save_events_checked(const std::string& path, std::string* why) {
  const bool loaded_here = store.path == std::filesystem::absolute(path).string();
  if (loaded_here && store.outcome == LoadOutcome::kUnreadable) {
    *why = "the file there could not be read at start, so it is left as it is; the changes stay in memory";
    return false;
  }
  if (loaded_here && store.outcome == LoadOutcome::kDamaged) {
    if (!keep_damaged_file(path, why)) return false;
    store.outcome = LoadOutcome::kClean;  // kept: later saves replace it as usual
  }
  return write_events_file(events, path, why);
}

}  // namespace

LoadOutcome load_events_from(const std::string& path) {
  remove_abandoned_temp_files(resolve_links(path));
  events.clear();
  edit_event = nullptr;
  std::string why;
  std::vector<std::uint8_t> bytes;
  const OpenResult opened = read_database(path.c_str(), bytes, &why);
  LoadOutcome outcome = LoadOutcome::kMissing;
  if (opened == OpenResult::kOpened) {
    std::string damage;
    events = decode_events(bytes.data(), bytes.size(), &damage);
    if (why.empty()) why = damage;
    arm_reminders(events);
    outcome = why.empty() ? LoadOutcome::kClean : LoadOutcome::kDamaged;
  } else if (opened != OpenResult::kMissing) {
    outcome = LoadOutcome::kUnreadable;
  }
  store = {std::filesystem::absolute(path).string(), outcome, false};
  if (outcome == LoadOutcome::kDamaged || outcome == LoadOutcome::kUnreadable)
    std::fprintf(stderr, "pennuzzo: %s: %s; loaded %zu events%s\n", path.c_str(), why.c_str(), events.size(),
                 closing_words(outcome));
  return outcome;
}

bool save_events_to(const std::string& path) {
  std::string why;
  const bool saved = save_events_checked(path, &why);
  store.save_failed = !saved;
  if (!saved)
    std::fprintf(stderr, "pennuzzo: %s not saved, the previous file is kept: %s\n", path.c_str(), why.c_str());
  // PENNUZZO_REPORT_SAVES=1: one line per save, so the end-to-end tests wait for the file.
  static const bool report_saves = [] {
    const char* value = std::getenv("PENNUZZO_REPORT_SAVES");
    return value && std::strcmp(value, "1") == 0;
  }();
  if (saved && report_saves) std::fprintf(stderr, "pennuzzo: calendar saved\n");
  return saved;
}

bool calendar_save_failed() { return store.save_failed; }

void LoadEvents() { load_events_from(database_file()); }

void SaveEvents() { save_events_to(database_file()); }
