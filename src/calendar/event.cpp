// The event record: its defaults, the list order, the weekday names, and its encoding in
// database.bin, read through a bounds-checked cursor.
#include "calendar/event.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/local_time.h"

// The record is read and written field by field, never as memory; its in-memory shape still
// matches the file's so it stays the plain, copyable block that callers copy freely.
static_assert(std::is_trivially_copyable_v<Event> && std::is_standard_layout_v<Event>);
// Fields are 20 bytes of name, 512 of description (hence 532), eight 4-byte ints up to 564, the
// float, three flags and one spare byte. Moving or adding a field breaks the build here.
static_assert(sizeof(Event) == kEventRecordSize && offsetof(Event, date) == 532 &&
              offsetof(Event, remind_timer) == 564);

// Reads the clock on each default construction; pass a std::tm instead where several events must
// share one moment.
Event::Event() : Event(local_time_now()) {}

// The defaults give an event of type 0, dated today at the start of the current hour: made at
// 14:35 it is set for 14:00, so it is already past.
Event::Event(const std::tm& now)
    : name{}, description{}, wday(0), type(0), remind_every(0), remind_timer(0), notified_60(false), notified_30(false),
      notified_due(false) {
  date = {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900};
  time = {now.tm_hour, 0};
  wday = now.tm_wday;
}

// ---------------------------------------------------------------------------------------------
// Order

double list_order_key(const Event& e, const std::tm& now) {
  // Reminders and unknown types would be keyed by their date too, but sort_by_date_at settles
  // reminders before it asks for a key.
  if (e.type != kTypeWeekly) return ConvertDAM(e.date.day, e.date.month, e.date.year, e.time.hour, e.time.minute);
  // Days to the next such weekday, 0 to 6: on a Friday (5) a Monday event (1) gives -4, then 3.
  // Today counts as 0 even when the hour has passed. The date field is not used, since for weekly
  // events it holds the told-occurrence bookkeeping.
  std::int64_t days_ahead = static_cast<std::int64_t>(e.wday) - now.tm_wday;
  if (days_ahead < 0) days_ahead += 7;
  // The day may run past the month's end and is left to roll over: 30 January plus 3 is day 33,
  // counted as 2 February.
  return wall_clock_minutes(now.tm_mday + days_ahead, now.tm_mon + 1, now.tm_year + 1900LL, e.time.hour, e.time.minute);
}

// Reminders come first and tie with one another, which keeps this a strict weak ordering. Use the
// same `now` for a whole sort, or weekly keys could shift midway.
bool sort_by_date_at(const Event& a, const Event& b, const std::tm& now) {
  if (a.type == kTypeReminder) return b.type != kTypeReminder;
  if (b.type == kTypeReminder) return false;
  return list_order_key(a, now) < list_order_key(b, now);
}

const char* GetWdayStr(int wday) {
  static constexpr const char* kNames[7] = {"dom", "lun", "mar", "merc", "giov", "ven", "sab"};
  return wday >= 0 && wday < 7 ? kNames[wday] : "";
}

namespace {

// Looks at a.type alone, so the caller must have found the two types equal first.
bool same_schedule(const Event& a, const Event& b) {
  switch (a.type) {
    case kTypeAppointment:
      return a.date.day == b.date.day && a.date.month == b.date.month && a.date.year == b.date.year &&
             a.time.hour == b.time.hour && a.time.minute == b.time.minute;
    case kTypeWeekly: return a.wday == b.wday && a.time.hour == b.time.hour && a.time.minute == b.time.minute;
    case kTypeReminder: return a.remind_every == b.remind_every;
    // An unknown type has no schedule to compare, so such an event matches nothing, not even
    // itself.
    default: return false;
  }
}

// Stops at the terminator or at the field's size, so leftover bytes after the zero don't count and
// an unterminated field is not overrun.
bool same_text(const char* a, const char* b, std::size_t size) { return std::strncmp(a, b, size) == 0; }

}  // namespace

// The notice flags and the reminder timer are left out: two events that differ just in what has
// been told still count as the same. The type test must stay ahead of same_schedule.
bool same_event_content(const Event& a, const Event& b) {
  return a.type == b.type && same_text(a.name, b.name, sizeof a.name) &&
         same_text(a.description, b.description, sizeof a.description) && same_schedule(a, b);
}

std::string event_content_key(const Event& event) {
  std::string key = std::to_string(event.type);
  // The separator keeps neighbouring fields apart: name "ab" with description "c" must not give
  // the same key as "a" with "bc".
  key += '\x1f';
  key.append(event.name, strnlen(event.name, sizeof event.name));
  key += '\x1f';
  key.append(event.description, strnlen(event.description, sizeof event.description));
  key += '\x1f';
  // Large enough for the longest case: five ints of up to 11 characters, four separators and the
  // terminator make 60.
  char schedule[96];
  switch (event.type) {
    case kTypeAppointment:
      std::snprintf(schedule, sizeof schedule, "%d-%d-%d %d:%d", event.date.year, event.date.month, event.date.day,
                    event.time.hour, event.time.minute);
      break;
    case kTypeWeekly:
      std::snprintf(schedule, sizeof schedule, "%d %d:%d", event.wday, event.time.hour, event.time.minute);
      break;
    case kTypeReminder: std::snprintf(schedule, sizeof schedule, "%d", event.remind_every + 1); break;  // hours
    default: schedule[0] = '\0';
  }
  return key + schedule;
}

// ---------------------------------------------------------------------------------------------
// Record encoding

namespace {

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u32(std::uint32_t v) {
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  // The text up to its terminator, zeros after it; a field without one ends in a forced zero.
  void text(const char* field, std::size_t size) {
    const void* end = std::memchr(field, '\0', size);
    const std::size_t length = end ? static_cast<const char*>(end) - field : size - 1;
    // Bytes left in memory after the terminator are written as zeros, so equal text gives equal
    // bytes in the file.
    for (std::size_t i = 0; i < size; ++i) out_.push_back(i < length ? static_cast<std::uint8_t>(field[i]) : 0);
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Reads forward through a buffer; past its end it yields nothing and answers false.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Cannot wrap below zero, because pos_ moves only after bytes() has checked that the step fits.
  std::size_t remaining() const { return size_ - pos_; }
  bool bytes(void* out, std::size_t n) {
    // Comparing with what remains avoids a sum that could overflow. On failure neither the output
    // nor the position changes.
    if (n > remaining()) return false;
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  bool u8(std::uint8_t& v) { return bytes(&v, 1); }
  bool u32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!bytes(b, 4)) return false;
    // Each byte is widened to 32 unsigned bits before the shift; promoted to int, a high byte
    // shifted by 24 would reach the sign bit.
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
    // Goes through a byte because a bool may not hold a raw value other than 0 or 1; any nonzero
    // byte reads as true.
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
  // Empty when nothing was noted, otherwise for example "first; second (and 3 more)".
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

// This order is the file format: decode_record and record_decodes must read the same fields in the
// same sequence.
void encode_record(const Event& e, ByteWriter& w) {
  w.text(e.name, sizeof e.name);
  w.text(e.description, sizeof e.description);
  for (int v : {e.date.day, e.date.month, e.date.year, e.time.hour, e.time.minute, e.wday, e.type, e.remind_every})
    w.i32(v);
  w.f32(e.remind_timer);
  w.u8(e.notified_60 ? 1 : 0);
  w.u8(e.notified_30 ? 1 : 0);
  w.u8(e.notified_due ? 1 : 0);
  // Brings the record to its full 572 bytes; the readers stop before it and ignore its value.
  w.u8(0);  // reserved
}

using RecordImage = std::array<std::uint8_t, kEventRecordSize>;

// Zeros everything after the first terminator; a field without one loses its last byte.
bool terminate_text(char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  const std::size_t length = end ? static_cast<const char*>(end) - field : size - 1;
  // At least one byte is cleared, since length is at most size - 1.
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
  // The image is full size, so the reads below cannot fail and their results are not checked.
  // Numbers are taken as they stand; just the two texts are repaired.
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
  // The span overload needs contiguous storage, so the list is copied into a vector first.
  return encode_events(std::vector<Event>(list.begin(), list.end()));
}

std::vector<std::uint8_t> encode_events(std::span<const Event> list) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kCountSize + list.size() * kEventRecordSize);
  ByteWriter w(bytes);
  w.i32(static_cast<std::int32_t>(list.size()));
  for (const Event& e : list) encode_record(e, w);
  return bytes;
}

// `record` must point at kEventRecordSize readable bytes. Stricter than decode_record, as it
// decides whether bytes beyond the count are a record at all. The day is not checked against its
// month, so 31 February passes, and the year may be anything.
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

// `why` may be null; otherwise it is overwritten, with an empty string when nothing was wrong.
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
  // Division drops a partial record at the end. With a count of 2 and 5 whole records, two are
  // loaded as claimed and three must pass record_decodes; a negative count claims none, so each
  // one is tested.
  const std::size_t whole = r.remaining() / kEventRecordSize;
  if (count < 0) problems.note("negative record count " + std::to_string(count));
  if (whole < claimed)
    problems.note("count " + std::to_string(count) + " but only " + std::to_string(whole) + " whole records present");
  std::size_t unclaimed_kept = 0, skipped = 0, index = 0;
  // The cap applies to records kept, so skipped ones don't use it up. Leaving the loop with index
  // below whole means the cap was reached.
  for (; index < whole && list.size() < kMaxLoadedEvents; ++index) {
    RecordImage image;
    // Read before the test, so that a skipped record still moves the reader on to the next
    // boundary.
    r.bytes(image.data(), image.size());
    const bool is_claimed = index < claimed;
    // Claimed records are loaded even with values out of range; the test applies just to those
    // past the count.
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

// decode_events keeps the timer stored in the file, so a loaded list needs this call afterwards
// for its reminders to start from kLoadedReminderTimer.
void arm_reminders(std::list<Event>& list) {
  for (Event& e : list)
    if (e.type == kTypeReminder) e.remind_timer = kLoadedReminderTimer;
}
