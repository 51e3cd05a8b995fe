// UTF-8 to Latin-1 and back.
#include "calendar/text_latin1.h"

namespace {

// The length of the UTF-8 sequence a lead byte opens (0: not a lead byte).
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character at `at` and its length in bytes; -1 for a malformed sequence (one byte long).
char32_t decode_at(std::string_view text, std::size_t at, std::size_t* length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t n = sequence_length(lead);
  *length = 1;
  if (n == 0 || at + n > text.size()) return static_cast<char32_t>(-1);
  char32_t c = n == 1 ? lead : lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!continuation(byte)) return static_cast<char32_t>(-1);
    c = (c << 6) | (byte & 0x3F);
  }
  // Overlong three- and four-byte forms and surrogates are not characters.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return static_cast<char32_t>(-1);
  *length = n;
  return c;
}

char latin1_of(char32_t c, bool one_line) {
  if (c == '\n' || c == '\t') return one_line || c == '\t' ? ' ' : '\n';
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0xFF) return kNotLatin1;
  return static_cast<char>(static_cast<unsigned char>(c));
}

}  // namespace

std::string utf8_to_latin1(std::string_view utf8, std::size_t limit, bool one_line) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size() && out.size() < limit) {
    std::size_t length = 1;
    const char32_t c = decode_at(utf8, at, &length);
    at += length;
    if (c == '\r') continue;  // CRLF line ends
    out.push_back(latin1_of(c, one_line));
  }
  return out;
}

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
      continue;
    }
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
  }
  return out;
}
