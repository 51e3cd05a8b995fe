// The terminal's words for when: dates (2026-12-21, oggi, domani, a weekday's Italian name),
// times of day (15:30, 9:05, 15.30) and a reminder's hours, read as the editor would set them;
// and the Italian wording of a day and time for what the terminal prints.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/civil_time.h"

// A time of day: H:MM or HH:MM, with ':' or '.'.
std::optional<Time> parse_time_of_day(std::string_view text);
// A weekday (0 Sunday .. 6 Saturday) by its Italian name, with or without its accent, or its
// abbreviation (lun, mar, mer/merc, gio/giov, ven, sab, dom); any case. UTF-8.
std::optional<int> parse_weekday(std::string_view text);
// The day an appointment at `time` falls on: YYYY-MM-DD, "oggi", "domani", or a weekday's
// next day (today when `time` is still to come at `now`). Not a date: nullopt. UTF-8.
std::optional<Date> parse_day(std::string_view text, Time time, const std::tm& now);
// A reminder's interval in hours, 1 to 3, as the record's remind_every (0 to 2).
std::optional<int> parse_reminder_hours(std::string_view text);

// Whether the minute of `date` and `time` is still to come at `now` (the minute now is in has
// come already).
bool still_to_come(const Date& date, Time time, const std::tm& now);
// The weekday (0 Sunday .. 6 Saturday) of a date.
int weekday_of(const Date& date);

// "oggi", "domani", else the weekday's abbreviation, the day and the month's: "lun 21 dic".
std::string day_words(const Date& date, const std::tm& now);
// "15:30", "9:05".
std::string time_words(Time time);
// "ogni ora", "ogni 2 ore", "ogni 3 ore" for a record's remind_every.
std::string interval_words(int remind_every);
