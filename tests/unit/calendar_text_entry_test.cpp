// Typing into the editor's fields, the cursor blink and how a field is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calendar/event_editor.h"

namespace {

// Checks how typed text changes a fixed-size character field, when the editing cursor toggles, and
// which string a field is shown as. take_typed_text works in place on a char array and returns
// whether a key ended the editing, so the tests look at both the bytes left behind and the result.
// The blink test carries its state from call to call in one EventEditorState, while
// field_display_text is handed the editing and cursor flags directly.
const std::string k17(17, 'n');
const std::string k16(16, 'n');

struct EntryCase {
  const char* label;
  std::string before;
  std::string typed;  // in typing order
  bool is_name;
  std::string after;
  bool ended;
};

TEST(CalendarTextEntry, TypedCharactersGoInInTypingOrderAndControlKeysAreNotText) {
  // Backspace (8), Return (13) and Escape (27) are left out because they act on the field, and 127
  // because it deletes. Code 0 is included, so the text must travel as a std::string with its
  // length; a C string would end there.
  const std::string every_control = [] {
    std::string s;
    for (int c = 0; c < 32; ++c)
      if (c != 8 && c != 13 && c != 27) s.push_back(static_cast<char>(c));
    for (int c = 128; c < 160; ++c) s.push_back(static_cast<char>(c));
    return s;
  }();
  const EntryCase cases[] = {
      {"appends", "ab", "c", true, "abc", false},
      {"typing order, not code order", "", "Ciao mondo", false, "Ciao mondo", false},
      {"the same letter twice in one frame", "", "ll", true, "ll", false},
      {"full name takes nothing", k17, "x", true, k17, false},
      {"delete removes the 17th", k17, "\x7f", true, k16, false},
      {"BackSpace deletes too", "abc", "\b\b", true, "a", false},
      {"a letter, then delete: full, so only the delete acts", k17, "a\x7f", true, k16, false},
      {"delete, then a letter: room again", k17, "\x7fz", true, k16 + "z", false},
      {"delete on an empty name", "", "\x7f", true, "", false},
      {"Tab and the other control codes store nothing", "a", "\t" + every_control + "b", false, "ab", false},
      {"Return ends the name; what follows is not taken", "", "Pa\rX", true, "Pa", true},
      {"Return in the description is dropped", "", "Pa\rX", false, "PaX", false},
      {"Escape ends the description", "", "Pa\x1bX", false, "Pa", true},
      {"Escape ends the name", "", "P\x1b\tX", true, "P", true},
      {"Latin-1 letters are text", "", "\xE8\xE0", true, "\xE8\xE0", false},
      {"nothing typed", "abc", "", true, "abc", false},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    char field[512] = {};
    std::memcpy(field, c.before.data(), c.before.size());
    // The array is 512 bytes in both cases, but a name is announced as 20, so the function has to
    // work from the size it is given.
    const std::size_t size = c.is_name ? 20 : sizeof field;
    const bool ended = take_typed_text(field, size, c.is_name ? kNameLimit : kDescriptionLimit, c.typed, c.is_name);
    EXPECT_EQ(std::string(field), c.after);
    EXPECT_EQ(ended, c.ended);
    // Where char is signed, 0xE8 is negative and would fail the comparison with 32, hence the cast
    // to unsigned char.
    for (char ch : std::string(field)) EXPECT_GE(static_cast<unsigned char>(ch), 32) << "a control code was stored";
  }
}

TEST(CalendarTextEntry, DescriptionStopsAt345) {
  char description[512] = {};
  // 345 is well under the 512 bytes available, so the limit is what stops the text here, not the
  // end of the array.
  take_typed_text(description, sizeof description, kDescriptionLimit, std::string(400, 'x'), false);
  EXPECT_EQ(std::strlen(description), 345u);
}

TEST(CalendarTextEntry, BytesAfterTheTextAreZeroed) {
  char name[20];
  std::memset(name, 'Z', sizeof name);
  std::memcpy(name, "ab\0", 3);  // stale bytes after the terminator, as a damaged file may hold
  // The delete turns "ab" into "a". Index 1 held 'b' and indexes 3 to 19 held 'Z', so the loop
  // below passes only if the whole tail is cleared.
  take_typed_text(name, sizeof name, kNameLimit, "\x7f", true);
  EXPECT_STREQ(name, "a");
  for (std::size_t i = 1; i < sizeof name; ++i) EXPECT_EQ(name[i], 0) << "byte " << i;
}

TEST(CalendarTextEntry, AFieldWithoutTerminatorGetsOne) {
  char name[20];
  std::memset(name, 'q', sizeof name);  // 20 characters and no terminator
  // The field already holds more than kNameLimit, so 'x' is not taken. Only the last byte gives
  // way to the terminator: the other 19 characters stay and are not cut down to 17.
  take_typed_text(name, sizeof name, kNameLimit, "x", true);
  EXPECT_EQ(name[19], 0);
  EXPECT_EQ(std::string(name), std::string(19, 'q'));
}

TEST(CalendarTextEntry, CursorTogglesOncePastHalfASecond) {
  EventEditorState s;
  // 0.25 and 0.5 are exact in binary floating point, so two steps land on the boundary itself.
  advance_cursor_blink(s, 0.25f);
  advance_cursor_blink(s, 0.25f);
  EXPECT_FALSE(s.ec) << "exactly 0.5 s is not past it";
  EXPECT_FLOAT_EQ(s.ecte, 0.5f);
  advance_cursor_blink(s, 0.1f);
  EXPECT_TRUE(s.ec);
  EXPECT_FLOAT_EQ(s.ecte, 0);
  advance_cursor_blink(s, 0.6f);
  EXPECT_FALSE(s.ec);
}

TEST(CalendarTextEntry, FieldShowsPlaceholderOnlyWhenEmptyAndNotEdited) {
  struct Case {
    const char* text;
    bool editing, cursor_on;
    const char* shown;
  } cases[] = {
      {"", false, false, "evento senza nome"},
      {"", false, true, "evento senza nome"},  // the blink shows only in the field being edited
      {"", true, false, ""},
      {"", true, true, "|"},
      {"Cena", false, true, "Cena"},
      {"Cena", true, true, "Cena|"},
      {"Cena", true, false, "Cena"},
  };
  for (const Case& c : cases) {
    char name[20] = {};
    std::strcpy(name, c.text);
    EXPECT_EQ(field_display_text(name, sizeof name, "evento senza nome", c.editing, c.cursor_on), c.shown)
        << "text '" << c.text << "' editing " << c.editing << " cursor " << c.cursor_on;
  }
}

}  // namespace
