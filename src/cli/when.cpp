// Dates, times and hours as typed in a terminal, and the Italian words the terminal prints.
#include "cli/when.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "calendar/event.h"
#include "platform/text_encoding.h"

namespace {

// The parsers return a value or nullopt and print nothing, leaving the message to the caller; the
// _words functions turn values back into text. parse_day tries an ISO date, then "oggi" and
// "domani", then a weekday, and asks still_to_come whether today can still be meant. Days are
// moved and compared as day numbers, so the ends of months and years need no case of their own.
// Weekdays count from 0 for Sunday, as tm_wday does.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number of a run of 1 to 4 digits; nullopt for anything else.
std::optional<int> small_number(std::string_view digits) {
  // At most four digits keeps the value to 9999, so the sum below cannot overflow. Signs and
  // spaces are refused as non-digits.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Latin-1 lower case, so "Lunedì" and "LUNEDÌ" read as "lunedì".
std::string latin1_lower(std::string_view utf8) {
  std::string text = utf8_to_latin1(utf8);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Latin-1 capitals lie 0x20 below their small letters: Ì is 0xCC and ì is 0xEC. 0xD7 is the
    // multiplication sign in the middle of that range and has no small form.
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
  }
  return text;
}

struct WeekdayName {
  const char* name;  // Latin-1
  int wday;
};
// The names are in lower case because parse_weekday compares them whole with what latin1_lower
// returns; \xec is ì.
constexpr WeekdayName kWeekdayNames[] = {
    {"luned\xec", 1},    {"lunedi", 1},    {"lun", 1},        {"marted\xec", 2}, {"martedi", 2},    {"mar", 2},
    {"mercoled\xec", 3}, {"mercoledi", 3}, {"mer", 3},        {"merc", 3},       {"gioved\xec", 4}, {"giovedi", 4},
    {"gio", 4},          {"giov", 4},      {"venerd\xec", 5}, {"venerdi", 5},    {"ven", 5},        {"sabato", 6},
    {"sab", 6},          {"domenica", 0},  {"dom", 0}};

constexpr const char* kMonthAbbreviations[12] = {"gen", "feb", "mar", "apr", "mag", "giu",
                                                 "lug", "ago", "set", "ott", "nov", "dic"};

// tm counts months from 0 and years from 1900, so tm_mon 11 and tm_year 126 give December 2026.
Date today_of(const std::tm& now) { return {now.tm_mday, now.tm_mon + 1, now.tm_year + 1900}; }

std::optional<Date> parse_iso_date(std::string_view text) {
  // With the length fixed at ten, the substr calls below stay in range, and "2026-1-5" is refused
  // for its missing zeros.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = small_number(text.substr(0, 4)), month = small_number(text.substr(5, 2)),
             day = small_number(text.substr(8, 2));
  // The month is checked before days_in_month is asked about it on the next line, which then
  // refuses days such as 2026-02-30.
  if (!year || !month || !day || *year < 1900 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > days_in_month(*month, *year)) return std::nullopt;
  return Date{*day, *month, *year};
}

Date days_after(const Date& date, int days) { return date_of_day(day_number(date.day, date.month, date.year) + days); }

}  // namespace

std::optional<Time> parse_time_of_day(std::string_view text) {
  const std::size_t mark = text.find_first_of(":.");
  // One or two digits must stand before the mark and exactly two characters after it. "9:05" has
  // its mark at 1 and size 4, which fits; "9:5" has size 3 and is refused.
  if (mark == std::string_view::npos || mark == 0 || mark > 2 || text.size() != mark + 3) return std::nullopt;
  const auto hour = small_number(text.substr(0, mark)), minute = small_number(text.substr(mark + 1));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return Time{*hour, *minute};
}

std::optional<int> parse_weekday(std::string_view text) {
  const std::string word = latin1_lower(text);
  for (const WeekdayName& name : kWeekdayNames)
    if (word == name.name) return name.wday;
  return std::nullopt;
}

std::optional<Date> parse_day(std::string_view text, Time time, const std::tm& now) {
  if (const auto date = parse_iso_date(text)) return date;
  const std::string word = latin1_lower(text);
  if (word == "oggi") return today_of(now);
  if (word == "domani") return days_after(today_of(now), 1);
  const auto wday = parse_weekday(text);
  if (!wday) return std::nullopt;
  // Adding 7 keeps the remainder from going negative. On a Wednesday (3), "lun" (1) gives (1 - 3 +
  // 7) % 7 = 5 days ahead, the next Monday.
  int ahead = (*wday - now.tm_wday + 7) % 7;
  // Today's own weekday with an hour already gone means the same day next week.
  if (ahead == 0 && !still_to_come(today_of(now), time, now)) ahead = 7;
  return days_after(today_of(now), ahead);
}

std::optional<int> parse_reminder_hours(std::string_view text) {
  if (text == "1" || text == "2" || text == "3") return text[0] - '1';
  return std::nullopt;
}

bool still_to_come(const Date& date, Time time, const std::tm& now) {
  // Seconds are not passed on, so at 15:30:00 the time 15:30 already counts as come.
  return ConvertDAM(date.day, date.month, date.year, time.hour, time.minute) >
         ConvertDAM(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900, now.tm_hour, now.tm_min);
}

int weekday_of(const Date& date) {
  const std::int64_t day = day_number(date.day, date.month, date.year);
  // Day 0 gives 4, Thursday. The remainder of a negative number is negative in C++, so 7 is added
  // before the second one: day -5 gives -1, then 6, a Saturday.
  return static_cast<int>(((day + 4) % 7 + 7) % 7);  // 1 January 1970 was a Thursday
}

std::string day_words(const Date& date, const std::tm& now) {
  const std::int64_t day = day_number(date.day, date.month, date.year), today = day_number_of(now);
  if (day == today) return "oggi";
  if (day == today + 1) return "domani";
  // A month out of range is shown as January, which keeps the index inside the table.
  const int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
  return std::string(GetWdayStr(weekday_of(date))) + " " + std::to_string(date.day) + " " +
         kMonthAbbreviations[month - 1];
}

std::string time_words(Time time) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", time.hour, time.minute);
  return text;
}

std::string interval_words(int remind_every) {
  // 0 is every hour; a stored 1 prints as "ogni 2 ore".
  if (remind_every <= 0) return "ogni ora";
  return "ogni " + std::to_string(remind_every + 1) + " ore";
}
