// Text at the calendar's edges: iCalendar (and D-Bus) speak UTF-8, the screen and database.bin
// Latin-1. Converted where the bytes enter or leave, nowhere else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The replacement drawn for a character Latin-1 has no place for, and for bytes that are not
// UTF-8: visible, never garbage.
inline constexpr char kNotLatin1 = '?';

// UTF-8 as Latin-1: each character outside Latin-1, each malformed sequence and each control
// character but the newline becomes one kNotLatin1 (a tab or a newline in `one_line` mode a
// space). At most `limit` characters are kept: the cut falls between characters.
std::string utf8_to_latin1(std::string_view utf8, std::size_t limit = std::string::npos, bool one_line = false);
// Latin-1 as UTF-8 (every byte is a character).
std::string latin1_to_utf8(std::string_view latin1);
