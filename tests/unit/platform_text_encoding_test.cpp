// Latin-1 and UTF-8 at the edges: what each conversion makes of well-formed, foreign and
// malformed text, and the notice text a Latin-1 event name gives the desktop.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "calendar/event.h"
#include "home/desktop_notices.h"
#include "platform/text_encoding.h"

namespace {

using namespace std::string_literals;

TEST(TextEncoding, Latin1BecomesUtf8AndComesBackWhole) {
  EXPECT_EQ(latin1_to_utf8(""), "");
  EXPECT_EQ(latin1_to_utf8("Dentista"), "Dentista");
  EXPECT_EQ(latin1_to_utf8("Caff\xE8"), "Caff\xC3\xA8");
  EXPECT_EQ(latin1_to_utf8("\xAB\xB0\xBB"), "\xC2\xAB\xC2\xB0\xC2\xBB");
  EXPECT_EQ(latin1_to_utf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(latin1_to_utf8("a\0b"s), "a\0b"s);
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::string utf8 = latin1_to_utf8(every_byte);
  EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
  EXPECT_EQ(valid_utf8(utf8), utf8) << "well-formed throughout";
  EXPECT_EQ(utf8_to_latin1(utf8), every_byte);
}

TEST(TextEncoding, Utf8BecomesLatin1WithAVisibleStandInForWhatItCannotHold) {
  struct Case {
    std::string utf8, latin1;
  } cases[] = {
      {"", ""},
      {"Dentista: tra 30 minuti", "Dentista: tra 30 minuti"},
      {"Caff\xC3\xA8 \xC3\xA0 \xC3\xA7 \xC3\xBF", "Caff\xE8 \xE0 \xE7 \xFF"},
      {"«Roma» 20°", "\xABRoma\xBB 20\xB0"},
      // Typography from other programs: its plain look-alike.
      {"l\xE2\x80\x99ora", "l'ora"},
      {"“oggi”", "\"oggi\""},
      {"A–Z", "A-Z"},
      {"e poi\xE2\x80\xA6", "e poi..."},
      {"5 \xE2\x82\xAC", "5 EUR"},
      // Beyond Latin-1: one '?' a character.
      {"\xE4\xB8\xAD\xE6\x96\x87", "??"},
      {"gufo \xF0\x9F\xA6\x89!", "gufo ?!"},
      // Malformed: one '?' for each broken piece, the rest kept.
      {"Caff\xE8", "Caff?"},         // Latin-1 taken for UTF-8: a cut-off lead
      {"\xE8 ora", "? ora"},         // a lead without its continuation
      {"\x80z\xBF", "?z?"},          // lone continuations
      {"\xC0\xAF", "??"},            // an overlong '/'
      {"\xE0\x80\xAF", "???"},       // an overlong '/' in three bytes
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\xF0\x9F\xA6", "?"},         // a four-byte character cut short
      {"\xF0\x9F\xA6x", "?x"},       // ... and followed on
      {"\xFE\xFF", "??"},
      {"a\0b"s, "a\0b"s},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_to_latin1(c.utf8), c.latin1) << c.utf8;
}

TEST(TextEncoding, ValidUtf8KeepsEveryCharacterAndMendsOnlyTheBrokenPieces) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Caff\xC3\xA8 \xE4\xB8\xAD \xF0\x9F\xA6\x89", "Caff\xC3\xA8 \xE4\xB8\xAD \xF0\x9F\xA6\x89"},
      {"Caff\xE8: \xC3\xA8 ora", "Caff?: \xC3\xA8 ora"},
      {"\xF0\x9F\xA6 \xED\xA0\x80", "? ???"},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out) << c.in;
}

// Any bytes at all: never longer than the input, and what comes out is well-formed.
TEST(TextEncoding, AnyBytesGiveBoundedWellFormedText) {
  std::mt19937 random(20270310);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(length(random), '\0');
    for (char& b : bytes) b = static_cast<char>(byte(random));
    const std::string mended = valid_utf8(bytes), latin1 = utf8_to_latin1(bytes);
    ASSERT_LE(mended.size(), bytes.size());
    ASSERT_LE(latin1.size(), bytes.size());
    ASSERT_EQ(valid_utf8(mended), mended) << "mended text is well-formed";
    ASSERT_EQ(utf8_to_latin1(latin1_to_utf8(latin1)), latin1);
  }
}

Event named(const std::string& latin1_name) {
  Event e;
  std::memset(e.name, 0, sizeof e.name);
  latin1_name.copy(e.name, sizeof e.name - 1);
  return e;
}

TEST(NoticeText, ALatin1NameReachesTheDesktopAsUtf8) {
  EXPECT_EQ(notice_body(named("Caff\xE8"), NoticeKind::kDue, 0), "Caff\xC3\xA8: \xC3\xA8 ora");
  EXPECT_EQ(notice_body(named("Citt\xE0 \xABRoma\xBB"), NoticeKind::kThirty, 30), "Città «Roma»: tra 30 minuti");
  const std::string longest = notice_body(
      named("\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8\xE8"), NoticeKind::kReminder, 0);
  EXPECT_EQ(longest, latin1_to_utf8(std::string(19, '\xE8')) + ": promemoria");
  EXPECT_EQ(valid_utf8(longest), longest);
}

}  // namespace
