// Other calendars' texts for the screen: UTF-8 as Latin-1 (platform/text_encoding.h converts),
// cut to a field's length between characters, control characters made visible.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The Latin-1 text of `utf8` (a character outside Latin-1, or a malformed sequence, as '?'),
// at most `limit` characters. Control characters but the newline become '?'; a tab, and a
// newline in `one_line` mode, a space.
std::string utf8_to_latin1(std::string_view utf8, std::size_t limit, bool one_line = false);
