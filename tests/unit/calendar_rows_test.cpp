// The calendar's rows: their order is that of a stable sort by sort_by_date_at from the file's
// order, kept while nothing changes, made again when an event is added or the day changes;
// the events never move in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "calendar/calendar.h"
#include "calendar_store_support.h"
#include "support/temp_dir.h"

namespace {

using namespace store_test;

// The names of the calendar's rows at `now`, and the rows' addresses.
std::vector<std::string> row_names(const std::tm& now) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < calendar().size(); ++i) names.emplace_back(calendar().row(i, now).name);
  return names;
}
std::vector<const Event*> row_addresses(const std::tm& now) {
  std::vector<const Event*> rows;
  for (std::size_t i = 0; i < calendar().size(); ++i) rows.push_back(&calendar().row(i, now));
  return rows;
}

std::vector<std::string> stable_sorted_names(std::list<Event> list, const std::tm& now) {
  list.sort([&now](const Event& a, const Event& b) { return sort_by_date_at(a, b, now); });
  return names_of(list);
}

class CalendarRows : public testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override { reset_program_state(); }
};

TEST_F(CalendarRows, FollowAStableSortBySortByDateAtOnEachDayAndKeepEveryEventInPlace) {
  const std::tm thursday = local_tm(17, 12, 2026, 10, 0, 4);
  const std::tm friday = local_tm(18, 12, 2026, 10, 0, 5);
  pin_local_time(&thursday);
  std::srand(7);
  for (int round = 0; round < 20; ++round) {
    std::list<Event> list;
    for (int i = 0; i < 300; ++i) {
      Event e;
      std::snprintf(e.name, sizeof e.name, "e%d", i);
      e.type = std::rand() % 4;  // includes a type the editor cannot set
      e.wday = std::rand() % 7;
      e.date = {1 + std::rand() % 3, 12, 2026};  // few distinct keys: many ties
      e.time = {std::rand() % 2 + 9, 0};
      list.push_back(e);
    }
    calendar().set_events(list);
    const std::vector<const Event*> before = row_addresses(thursday);
    ASSERT_EQ(row_names(thursday), stable_sorted_names(list, thursday)) << "round " << round;
    ASSERT_EQ(row_addresses(thursday), before) << "asked again, nothing changes";

    // The next day the weekly events fall on other dates.
    ASSERT_EQ(row_names(friday), stable_sorted_names(list, friday)) << "round " << round;
    for (const Event* address : before) ASSERT_TRUE(calendar().contains(address)) << "no event moved";
  }
}

TEST_F(CalendarRows, AnAddedEventTakesItsPlaceInTheRows) {
  ScopedTempDir dir;  // the add saves
  const std::tm thursday = local_tm(17, 12, 2026, 10, 0, 4);
  pin_local_time(&thursday);
  testing::internal::CaptureStderr();
  calendar().load(dir.file(kDatabaseFile).string());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  calendar().set_events({appointment("A", 18, 12, 2026, 9, 0), appointment("C", 20, 12, 2026, 9, 0)});
  EXPECT_EQ(row_names(thursday), (std::vector<std::string>{"A", "C"}));
  const Event* b = calendar().add(appointment("B", 19, 12, 2026, 9, 0));
  calendar().add(reminder("R", 1));
  EXPECT_EQ(row_names(thursday), (std::vector<std::string>{"R", "A", "B", "C"}));
  EXPECT_EQ(&calendar().row(2, thursday), b) << "the row is the added event itself";
  calendar().finish_saves();
}

}  // namespace
