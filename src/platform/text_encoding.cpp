// UTF-8 decoding by the Unicode standard's rules (shortest forms only, no surrogates, nothing
// past U+10FFFF), a malformed sequence counted as its longest valid-looking start.
#include "platform/text_encoding.h"

#include <cstddef>

namespace {

constexpr char kReplacement = '?';

struct Decoded {
  char32_t code = 0;
  std::size_t length = 1;  // bytes taken, at least one
  bool valid = false;
};

// The character starting at `at`, or how many bytes make up the malformed sequence there.
Decoded decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t continuations = 0;
  char32_t code = 0;
  unsigned char low = 0x80, high = 0xBF;  // where the first continuation byte may lie
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // shorter forms exist
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {};
  }
  Decoded out{0, 1, false};
  for (std::size_t i = 0; i < continuations; ++i) {
    if (at + out.length >= text.size()) return out;
    const auto next = static_cast<unsigned char>(text[at + out.length]);
    if (next < low || next > high) return out;
    code = (code << 6) | (next & 0x3F);
    ++out.length;
    low = 0x80, high = 0xBF;
  }
  return {code, out.length, true};
}

// What stands in Latin-1 for a character it lacks; each no longer than the character's UTF-8.
const char* latin1_stand_in(char32_t code) {
  switch (code) {
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
    case U'\u201B': return "'";
    case U'\u201C':
    case U'\u201D':
    case U'\u201E': return "\"";
    case U'\u2013':
    case U'\u2014': return "-";
    case U'\u2026': return "...";
    case U'\u20AC': return "EUR";
    default: return "?";
  }
}

}  // namespace

std::string latin1_to_utf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() * 2);
  for (const char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded d = decode_at(utf8, at);
    if (!d.valid) out += kReplacement;
    else if (d.code <= 0xFF) out += static_cast<char>(d.code);
    else out += latin1_stand_in(d.code);
    at += d.length;
  }
  return out;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Decoded d = decode_at(text, at);
    if (d.valid) out.append(text.substr(at, d.length));
    else out += kReplacement;
    at += d.length;
  }
  return out;
}
