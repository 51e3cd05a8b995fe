// What the list, the editor and the due-event view share: the tests of an event's date and
// weekday against the frame's local time, and text helpers.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

struct Date;
struct Event;

// Day, month (1..12) and full year all equal those of `now`.
bool is_today(const Date& date, const std::tm& now);
// A text field's characters up to its terminator, never past the field.
std::string field_string(const char* field, std::size_t size);
// printf into a string (the screens' texts are short).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
