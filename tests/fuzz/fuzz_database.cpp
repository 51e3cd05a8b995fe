// Fuzz target: the database.bin decoder never reads past its input nor holds more records than
// the bytes give, always yields terminated text, and a saved file loads back and saves the same.
#include <cstdint>
#include <cstring>

#include "calendar/event.h"
#include "platform/local_time.h"

namespace {

// Defaults of a fresh event at a fixed moment, so every run decodes the same way.
const Event& fixed_defaults() {
  static const Event defaults = [] {
    std::tm t{};
    t.tm_mday = 17;
    t.tm_mon = 11;
    t.tm_year = 126;
    t.tm_hour = 14;
    t.tm_wday = 4;
    pin_local_time(&t);
    return Event();
  }();
  return defaults;
}

std::list<Event> load(const std::vector<std::uint8_t>& bytes, std::string* why) {
  std::list<Event> list = decode_events(bytes.data(), bytes.size(), fixed_defaults(), why);
  arm_reminders(list);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const std::list<Event> first = load(std::vector<std::uint8_t>(data, data + size), &why);
  const std::size_t at_most = size < kCountSize ? 0 : (size - kCountSize + kEventRecordSize - 1) / kEventRecordSize;
  if (first.size() > at_most) __builtin_trap();
  for (const Event& e : first)
    if (!std::memchr(e.name, 0, sizeof e.name) || !std::memchr(e.description, 0, sizeof e.description)) __builtin_trap();

  const std::vector<std::uint8_t> saved = encode_events(first);
  if (saved.size() != kCountSize + first.size() * kEventRecordSize) __builtin_trap();
  std::string why_again;
  const std::list<Event> second = load(saved, &why_again);
  if (!why_again.empty() || second.size() != first.size()) __builtin_trap();
  if (encode_events(second) != saved) __builtin_trap();
  return 0;
}
