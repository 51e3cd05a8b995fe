// Latin-1 and UTF-8 at the program's edges: the calendar, the keyboard and database.bin carry
// Latin-1, while D-Bus and iCalendar speak UTF-8. Text is converted where it leaves or enters.
#pragma once

#include <string>
#include <string_view>

// Every Latin-1 byte as its UTF-8 character; never fails. At most twice the input's length.
std::string latin1_to_utf8(std::string_view latin1);

// Each UTF-8 character as its Latin-1 byte. A character beyond Latin-1 becomes '?' (a few
// typographic ones their plain look-alikes: ’ as ', “ as ", … as ...), and each malformed or
// cut-off sequence one '?'. Never longer than the input.
std::string utf8_to_latin1(std::string_view utf8);

// The text with each malformed or cut-off sequence replaced by '?' and every well-formed
// character kept, so that a consumer that insists on UTF-8 takes it. Never longer than the input.
std::string valid_utf8(std::string_view text);
