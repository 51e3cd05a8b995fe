// Fuzz target: the database.bin decoder never reads past its input nor holds more records than
// the bytes give, always yields terminated text, loses no whole record of the input (every
// record the count claims, and every further one that decodes, up to the load's bound), and a
// saved file loads back and saves the same.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "calendar/event.h"
#include "platform/local_time.h"

namespace {

// A fixed local time, so constructing events never depends on the clock.
void pin_time_once() {
  static const bool pinned = [] {
    std::tm t{};
    t.tm_mday = 17;
    t.tm_mon = 11;
    t.tm_year = 126;
    t.tm_hour = 14;
    t.tm_wday = 4;
    pin_local_time(&t);
    return true;
  }();
  (void)pinned;
}

std::list<Event> load(const std::vector<std::uint8_t>& bytes, std::string* why) {
  std::list<Event> list = decode_events(bytes.data(), bytes.size(), why);
  arm_reminders(list);
  return list;
}

std::int32_t count_of(const std::uint8_t* data) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                   static_cast<std::uint32_t>(data[2]) << 16 |
                                   static_cast<std::uint32_t>(data[3]) << 24);
}

// The one event a single record decodes to, as the file would hold it after a save.
std::vector<std::uint8_t> saved_form_of(const std::uint8_t* record) {
  std::vector<std::uint8_t> one = {1, 0, 0, 0};
  one.insert(one.end(), record, record + kEventRecordSize);
  const std::list<Event> decoded = load(one, nullptr);
  if (decoded.size() != 1) __builtin_trap();
  return encode_events(decoded);
}

// Every whole record the count claims, and every later one that decodes, appears in the list in
// file order (the list stops only at the bound).
void expect_no_whole_record_lost(const std::uint8_t* data, std::size_t size, const std::list<Event>& list) {
  if (size < kCountSize) return;
  const std::int32_t count = count_of(data);
  const std::size_t claimed = count > 0 ? static_cast<std::size_t>(count) : 0;
  const std::size_t whole = (size - kCountSize) / kEventRecordSize;
  auto next = list.begin();
  for (std::size_t i = 0; i < whole && next != list.end(); ++i) {
    const std::uint8_t* record = data + kCountSize + i * kEventRecordSize;
    if (i >= claimed && !record_decodes(record)) continue;
    if (encode_events({*next}) != saved_form_of(record)) __builtin_trap();
    ++next;
  }
  if (next != list.end()) __builtin_trap();  // nothing but whole records becomes an event
  std::size_t expected = 0;
  for (std::size_t i = 0; i < whole; ++i)
    if (i < claimed || record_decodes(data + kCountSize + i * kEventRecordSize)) ++expected;
  if (list.size() != std::min(expected, kMaxLoadedEvents)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pin_time_once();
  std::string why;
  const std::list<Event> first = load(std::vector<std::uint8_t>(data, data + size), &why);
  const std::size_t at_most = size < kCountSize ? 0 : (size - kCountSize) / kEventRecordSize;
  if (first.size() > at_most) __builtin_trap();
  for (const Event& e : first)
    if (!std::memchr(e.name, 0, sizeof e.name) || !std::memchr(e.description, 0, sizeof e.description))
      __builtin_trap();
  expect_no_whole_record_lost(data, size, first);

  const std::vector<std::uint8_t> saved = encode_events(first);
  if (saved.size() != kCountSize + first.size() * kEventRecordSize) __builtin_trap();
  std::string why_again;
  const std::list<Event> second = load(saved, &why_again);
  if (!why_again.empty() || second.size() != first.size()) __builtin_trap();
  if (encode_events(second) != saved) __builtin_trap();
  return 0;
}
