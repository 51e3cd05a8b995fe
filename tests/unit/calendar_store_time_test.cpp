// The event store's minute count, weekday names, record defaults and the calendar's ordering.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <random>

#include "calendar_store_support.h"

namespace {

using namespace store_test;

struct WallClock {
  int day, month, year, hour, minute;
};

// The tests compare differences between two counts, so the starting point of the count is left
// open.
double count(const WallClock& w) { return ConvertDAM(w.day, w.month, w.year, w.hour, w.minute); }

// The C library's own calendar arithmetic (UTC, so no daylight saving) as the reference.
long long reference_minutes(const WallClock& w) {
  // tm counts months from 0 and years from 1900. timegm normalises fields outside their range, so
  // the same odd inputs can go to both sides. Seconds stay 0, which makes the division by 60 exact
  // for dates before 1970 as well.
  std::tm t{};
  t.tm_mday = w.day;
  t.tm_mon = w.month - 1;
  t.tm_year = w.year - 1900;
  t.tm_hour = w.hour;
  t.tm_min = w.minute;
  return static_cast<long long>(timegm(&t)) / 60;
}

// The expected value is `to` minus `from`. A 0 says that two spellings name the same moment, such
// as 31 February and 3 March 2027.
struct MinuteCase {
  const char* what;
  WallClock from, to;
  double minutes;
};

// Covers month lengths, the leap rules for centuries, and fields outside their range, which must
// carry into the next larger unit in either direction.
TEST(EventStoreConvertDAM, DifferencesAreRealMinutes) {
  const MinuteCase cases[] = {
      {"end of a short month", {28, 2, 2027, 23, 30}, {1, 3, 2027, 0, 30}, 60},
      {"new year", {31, 12, 2026, 23, 59}, {1, 1, 2027, 0, 0}, 1},
      {"leap day 2028", {28, 2, 2028, 12, 0}, {1, 3, 2028, 12, 0}, 2 * 1440},
      {"1900 is not leap", {28, 2, 1900, 12, 0}, {1, 3, 1900, 12, 0}, 1440},
      {"2000 is leap", {28, 2, 2000, 12, 0}, {1, 3, 2000, 12, 0}, 2 * 1440},
      {"a common year", {1, 1, 2026, 0, 0}, {1, 1, 2027, 0, 0}, 365 * 1440},
      {"a leap year", {1, 1, 2028, 0, 0}, {1, 1, 2029, 0, 0}, 366 * 1440},
      {"30-day month", {30, 4, 2027, 0, 0}, {1, 5, 2027, 0, 0}, 1440},
      {"31 February is 3 March", {31, 2, 2027, 8, 0}, {3, 3, 2027, 8, 0}, 0},
      {"day 0 is the last of the month before", {0, 3, 2028, 8, 0}, {29, 2, 2028, 8, 0}, 0},
      {"negative days roll back", {-1, 1, 2027, 8, 0}, {30, 12, 2026, 8, 0}, 0},
      {"month 13 is January", {5, 13, 2026, 8, 0}, {5, 1, 2027, 8, 0}, 0},
      {"month 0 is December", {5, 0, 2027, 8, 0}, {5, 12, 2026, 8, 0}, 0},
      {"month -11 is January of the year before", {5, -11, 2027, 8, 0}, {5, 1, 2026, 8, 0}, 0},
      {"hour 24 is the next midnight", {17, 12, 2026, 24, 0}, {18, 12, 2026, 0, 0}, 0},
      {"backwards is negative", {1, 3, 2027, 0, 30}, {28, 2, 2027, 23, 30}, -60},
  };
  for (const MinuteCase& c : cases) EXPECT_EQ(count(c.to) - count(c.from), c.minutes) << c.what;
}

TEST(EventStoreConvertDAM, AgreesWithTheCLibraryCalendarAndGrowsAlongIt) {
  // A fixed seed repeats the same draws on each run, so a failure can be reproduced. The ranges
  // reach well past valid values to exercise the carrying between fields.
  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> day(-40, 70), month(-15, 27), year(1890, 2110), hour(-30, 50), minute(-100, 200);
  for (int i = 0; i < 20000; ++i) {
    // Braces evaluate the draws from left to right; the order inside an ordinary call's
    // parentheses would be unspecified.
    const WallClock a{day(random), month(random), year(random), hour(random), minute(random)};
    const WallClock b{day(random), month(random), year(random), hour(random), minute(random)};
    const long long expected = reference_minutes(b) - reference_minutes(a);
    ASSERT_EQ(count(b) - count(a), static_cast<double>(expected))
        << a.day << "/" << a.month << "/" << a.year << " " << a.hour << ":" << a.minute << " -> " << b.day << "/"
        << b.month << "/" << b.year << " " << b.hour << ":" << b.minute;
  }
  // Day by day through two centuries and the leap rules: each step is exactly one day.
  for (long long d = 0; d < 80000; ++d) {
    // The day runs on within January 1890: 0 is 31 December 1889, and 80000 days are about 219
    // years, so the walk ends in 2109 after crossing 1900, 2000 and 2100.
    const int day_number = static_cast<int>(d);
    ASSERT_EQ(ConvertDAM(day_number + 1, 1, 1890, 0, 0) - ConvertDAM(day_number, 1, 1890, 0, 0), 1440.0) << d;
  }
}

TEST(EventStoreConvertDAM, ExtremeInputsStayFiniteAndExact) {
  for (int year : {INT_MAX, INT_MIN, 0, -4713}) {
    for (int month : {INT_MAX, INT_MIN, 1, 12}) {
      const double here = ConvertDAM(10, month, year, 0, 0);
      EXPECT_TRUE(std::isfinite(here));
      // Exactness is possible at this size: about 2.1 billion years of some 526,000 minutes is
      // near 1.1e15, below 2^53 (about 9.0e15), up to which a double holds every whole number.
      EXPECT_EQ(ConvertDAM(11, month, year, 0, 0) - here, 1440.0) << year << " " << month;
    }
  }
  // All fields at their limits together, so carrying one into the next in plain int arithmetic
  // would overflow.
  const double high = ConvertDAM(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  const double low = ConvertDAM(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN);
  EXPECT_TRUE(std::isfinite(high));
  EXPECT_TRUE(std::isfinite(low));
  EXPECT_LT(low, high);
  // A single minute must still be visible in the largest count.
  EXPECT_EQ(ConvertDAM(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX - 1), high - 1);
}

TEST(EventStoreGetWdayStr, NamesTheSevenDaysAndNothingElse) {
  // Index 0 is Sunday, the same numbering as tm_wday.
  const char* const expected[] = {"dom", "lun", "mar", "merc", "giov", "ven", "sab"};
  for (int n = 0; n < 7; ++n) EXPECT_STREQ(GetWdayStr(n), expected[n]) << n;
  for (int n : {7, -1, INT_MIN, INT_MAX}) EXPECT_STREQ(GetWdayStr(n), "") << n;
  // The first pointer is held across a second call, which would expose a shared buffer being
  // overwritten.
  const char* thursday = GetWdayStr(4);
  GetWdayStr(0);
  EXPECT_STREQ(thursday, "giov") << "a later call leaves an earlier name as it was";
}

class EventStoreRecord : public StoreTest {};

TEST_F(EventStoreRecord, DefaultsComeFromTheLocalTimeAtTheStartOfTheHour) {
  const Event e;
  EXPECT_EQ(e.date.day, 17);
  EXPECT_EQ(e.date.month, 12);
  EXPECT_EQ(e.date.year, 2026);
  EXPECT_EQ(e.time.hour, 14);
  // The pinned time is 14:35; the default keeps the hour and drops the minutes.
  EXPECT_EQ(e.time.minute, 0);
  EXPECT_EQ(e.wday, 4);
  EXPECT_EQ(e.type, 0);
  EXPECT_EQ(e.remind_every, 0);
  EXPECT_EQ(e.remind_timer, 0.0f);
  EXPECT_FALSE(e.notified_60 || e.notified_30 || e.notified_due);
  // The whole array is checked, not just the first character, so bytes after the terminator must
  // be zero too.
  for (char c : e.name) ASSERT_EQ(c, '\0');
  for (char c : e.description) ASSERT_EQ(c, '\0');
  const Date d;
  const Time t;
  // The OR of the fields is 0 only if every one of them is 0.
  EXPECT_EQ(d.day | d.month | d.year | t.hour | t.minute, 0);
}

class EventStoreOrder : public StoreTest {
 protected:
  void SetUp() override {
    // The base class resets the state and pins 14:35, so the pin to 10:00 has to come after it.
    StoreTest::SetUp();
    pin(17, 12, 2026, 10, 0, 4);  // Thursday
  }
  // The calendar's rows at the pinned time once it holds `list`.
  std::vector<std::string> sorted(std::list<Event> list) {
    calendar().set_events(std::move(list));
    return rows();
  }
  // Reads the rows in display order at whatever time is pinned when it is called, so a test can
  // move the clock and ask again. calendar_names() gives the stored order instead.
  static std::vector<std::string> rows() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < calendar().size(); ++i) names.emplace_back(calendar().row(i, local_time_now()).name);
    return names;
  }
};

using Names = std::vector<std::string>;

// From Thursday the 17th, W falls on Monday 21 December, after A on the 18th. Reminders come
// before both and keep their stored order, whatever their interval.
TEST_F(EventStoreOrder, RemindersFirstThenByWhenTheyNextFallDue) {
  const Names once =
      sorted({appointment("A", 18, 12, 2026, 9, 0), reminder("R1", 0), weekly("W", 1, 8, 0), reminder("R2", 2)});
  EXPECT_EQ(once, (Names{"R1", "R2", "A", "W"}));
  EXPECT_EQ(rows(), once) << "asked again, the order is the same";
  EXPECT_EQ(calendar_names(), (Names{"A", "R1", "W", "R2"})) << "the file keeps its own order";
}

// Each weekly event is placed between two appointments, so a wrong day or hour would change the
// order. The pinned time is 10:00, so the 08:00 event today has passed and still counts as
// today's.
TEST_F(EventStoreOrder, WeeklyEventsFallOnTheirNextWeekdayTodayIncluded) {
  // Wednesday is six days ahead: 23 December at 08:00.
  EXPECT_EQ(sorted({appointment("23 Dec 08:01", 23, 12, 2026, 8, 1), weekly("Wed", 3, 8, 0),
                    appointment("22 Dec 23:59", 22, 12, 2026, 23, 59)}),
            (Names{"22 Dec 23:59", "Wed", "23 Dec 08:01"}));
  // Thursday is today, even at an hour already past.
  EXPECT_EQ(sorted({appointment("today 09:00", 17, 12, 2026, 9, 0), weekly("Thu 08:00", 4, 8, 0),
                    appointment("today 07:00", 17, 12, 2026, 7, 0)}),
            (Names{"today 07:00", "Thu 08:00", "today 09:00"}));
}

// W, A and V all fall on 23 December at 08:00, so only their stored order can separate them. The
// second list swaps the kinds to show that neither has priority.
TEST_F(EventStoreOrder, EqualKeysKeepTheirOrder) {
  EXPECT_EQ(sorted({weekly("W", 3, 8, 0), appointment("A", 23, 12, 2026, 8, 0), weekly("V", 3, 8, 0)}),
            (Names{"W", "A", "V"}));
  EXPECT_EQ(sorted({appointment("A", 23, 12, 2026, 8, 0), weekly("W", 3, 8, 0)}), (Names{"A", "W"}));
}

TEST_F(EventStoreOrder, AWeeklyDayPastTheMonthEndFallsInTheNextMonth) {
  // Five days on from 25 February is day 30, which in a 28-day month is 2 March.
  pin(25, 2, 2027, 10, 0, 4);  // Thursday; the next Tuesday is 2 March
  EXPECT_EQ(sorted({weekly("Tue", 2, 8, 0), appointment("1 Mar", 1, 3, 2027, 12, 0),
                    appointment("2 Mar 09:00", 2, 3, 2027, 9, 0)}),
            (Names{"1 Mar", "Tue", "2 Mar 09:00"}));
}

// On Thursday the weekly event is due at 08:00, before the appointment at 09:00. On Friday it
// moves to 24 December, while the appointment stays on the 17th, so the pair swaps.
TEST_F(EventStoreOrder, TheOrderFollowsTheDay) {
  const Event thursday = weekly("Thu", 4, 8, 0);
  const Event today_nine = appointment("A", 17, 12, 2026, 9, 0);
  const std::tm thursday_now = local_time_now();
  const std::tm friday_now = local_tm(18, 12, 2026, 10, 0, 5);
  EXPECT_TRUE(sort_by_date_at(thursday, today_nine, thursday_now));
  EXPECT_FALSE(sort_by_date_at(today_nine, thursday, thursday_now));
  // A day later the weekly event is next week's.
  EXPECT_FALSE(sort_by_date_at(thursday, today_nine, friday_now));
  EXPECT_TRUE(sort_by_date_at(today_nine, thursday, friday_now));
  EXPECT_TRUE(sort_by_date_at(reminder("R", 0), today_nine, friday_now));
  // Two reminders compare as equal even with different intervals, as a sort needs if it is to keep
  // their order.
  EXPECT_FALSE(sort_by_date_at(reminder("R", 0), reminder("S", 1), friday_now));
  EXPECT_FALSE(sort_by_date_at(today_nine, reminder("R", 0), friday_now));

  // The rows, sorted once on Thursday, are sorted again when the day changes.
  EXPECT_EQ(sorted({today_nine, thursday}), (Names{"Thu", "A"}));
  pin(18, 12, 2026, 10, 0, 5);
  // No event was changed in between; the new day alone has to bring the new order.
  EXPECT_EQ(rows(), (Names{"A", "Thu"}));
}

TEST_F(EventStoreOrder, ValuesFromADamagedFileStillSortWithoutFault) {
  Event odd_weekly = weekly("odd", INT_MIN, INT_MAX, INT_MIN);
  Event odd_date = appointment("date", INT_MAX, INT_MIN, INT_MAX, 0, 0);
  Event odd_type = appointment("type 7", 18, 12, 2026, 9, 0);
  odd_type.type = 7;  // not weekly and not a reminder: keyed by its date like an appointment
  // Only the number of rows is checked: the sort must finish and lose nothing, while the place of
  // the extreme values is left open.
  EXPECT_EQ(sorted({odd_type, appointment("A", 18, 12, 2026, 10, 0), odd_weekly, odd_date}).size(), 4u);
  EXPECT_TRUE(sort_by_date_at(odd_type, appointment("A", 18, 12, 2026, 10, 0), local_time_now()));
}

}  // namespace
