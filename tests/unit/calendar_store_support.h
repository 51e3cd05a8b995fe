// Shared by the event store tests: a pinned local time, builders for the three event types and
// the names of what the calendar holds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar/event.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"

namespace store_test {

using Bytes = std::vector<std::uint8_t>;

// A whole file's bytes; empty when it cannot be read.
inline Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void pin(int day, int month, int year, int hour, int minute, int wday) {
  const std::tm t = local_tm(day, month, year, hour, minute, wday);
  pin_local_time(&t);
}

inline Event named(const char* name, int type) {
  Event e;
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.type = type;
  return e;
}

inline Event appointment(const char* name, int day, int month, int year, int hour, int minute) {
  Event e = named(name, 0);
  e.date = {day, month, year};
  e.time = {hour, minute};
  return e;
}

inline Event weekly(const char* name, int wday, int hour, int minute) {
  Event e = named(name, 1);
  e.wday = wday;
  e.time = {hour, minute};
  return e;
}

inline Event reminder(const char* name, int every) {
  Event e = named(name, 2);
  e.remind_every = every;
  return e;
}

template <typename Events>
std::vector<std::string> names_of(const Events& list) {
  std::vector<std::string> names;
  for (const Event& e : list) names.emplace_back(e.name);
  return names;
}

// The calendar's events in the file's order.
inline std::vector<std::string> calendar_names() { return names_of(calendar().snapshot()); }

// Thursday 17 December 2026 at 14:35, and a clean list; unpins afterwards.
class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    pin(17, 12, 2026, 14, 35, 4);
  }
  void TearDown() override { reset_program_state(); }
};

}  // namespace store_test
