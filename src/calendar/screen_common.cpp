// Date and text helpers shared by the calendar's screens.
#include "calendar/screen_common.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "calendar/event.h"

// Compares dates with the frame's local time and turns fixed-size fields and printf arguments into
// strings.
bool is_today(const Date& date, const std::tm& now) {
  return date.day == now.tm_mday && date.month == now.tm_mon + 1 && date.year == now.tm_year + 1900;
}

std::string field_string(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::string format_text(const char* format, ...) {
  // A longer result is cut to 127 characters plus the terminator.
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
