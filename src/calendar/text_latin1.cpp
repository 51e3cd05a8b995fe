// Other calendars' texts for the screen.
#include "calendar/text_latin1.h"

#include "platform/text_encoding.h"

// The one-argument overload converts first, so each byte here is one character and stopping at the
// limit cannot split one. Dropped carriage returns do not count towards the limit.
std::string utf8_to_latin1(std::string_view utf8, std::size_t limit, bool one_line) {
  std::string out;
  for (const char ch : utf8_to_latin1(utf8)) {
    if (out.size() >= limit) break;
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\r') continue;  // CRLF line ends
    if (ch == '\t' || (ch == '\n' && one_line)) out.push_back(' ');
    else if (ch == '\n') out.push_back('\n');
    else if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0)) out.push_back('?');
    else out.push_back(ch);
  }
  return out;
}
