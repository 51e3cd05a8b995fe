// sort_events computes each key once per sort; its order must be exactly that of a stable
// sort with sort_by_date, and no event may move in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/event.h"
#include "platform/local_time.h"
#include "support/calendar_time.h"

namespace {

TEST(SortEvents, MatchesAStableSortBySortByDateAndKeepsEveryEventInPlace) {
  const std::tm now = local_tm(17, 12, 2026, 10, 0, 4);  // Thursday
  pin_local_time(&now);
  std::srand(7);
  for (int round = 0; round < 20; ++round) {
    events.clear();
    for (int i = 0; i < 300; ++i) {
      events.emplace_back();
      Event& e = events.back();
      std::snprintf(e.name, sizeof e.name, "e%d", i);
      e.type = std::rand() % 4;  // includes a type the editor cannot set
      e.wday = std::rand() % 7;
      e.date = {1 + std::rand() % 3, 12, 2026};  // few distinct keys: many ties
      e.time = {std::rand() % 2 + 9, 0};
    }
    std::list<Event> expected = events;
    expected.sort([&now](const Event& a, const Event& b) { return sort_by_date_at(a, b, now); });
    std::vector<const Event*> addresses;
    for (const Event& e : events) addresses.push_back(&e);

    sort_events();
    auto want = expected.begin();
    for (const Event& got : events) ASSERT_STREQ(got.name, (want++)->name) << "round " << round;
    for (const Event* address : addresses) {
      bool found = false;
      for (const Event& e : events) found = found || &e == address;
      ASSERT_TRUE(found);
    }
    sort_events();  // already sorted: nothing changes
    want = expected.begin();
    for (const Event& got : events) ASSERT_STREQ(got.name, (want++)->name);
  }
  events.clear();
  pin_local_time(nullptr);
}

}  // namespace
