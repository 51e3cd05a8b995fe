// Typing into the editor's fields, the cursor blink and how a field is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "calendar/event_editor.h"

namespace {

struct Keys {
  std::uint8_t state[256] = {};
  Keys(std::initializer_list<int> codes) {
    for (int k : codes) state[k] = 1;
  }
};

struct EntryCase {
  const char* label;
  std::string before;
  std::initializer_list<int> keys;
  std::string after;
};

const std::string k17(17, 'n');
const std::string k16(16, 'n');

TEST(CalendarTextEntry, NameTakesKeysInAscendingOrderUpToItsLimit) {
  const EntryCase cases[] = {
      {"appends", "ab", {'c'}, "abc"},
      {"codes in ascending order, not pressing order", "", {'b', 'a'}, "ab"},
      {"full name takes nothing", k17, {'x'}, k17},
      {"delete removes the 17th", k17, {127}, k16},
      {"the letter comes before delete: full, so only the delete acts", k17, {'a', 127}, k16},
      {"one short: the letter goes in and delete takes it out again", k16, {'a', 127}, k16},
      {"delete on an empty name", "", {127}, ""},
      {"codes 0 to 2 are ignored, 3 and return are typed", "", {0, 1, 2, 3, 13}, "\x03\r"},
      {"bytes above 127 are typed", "", {200}, "\xC8"},
      {"no keys", "abc", {}, "abc"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.label);
    char name[20] = {};
    std::memcpy(name, c.before.data(), c.before.size());
    Keys keys(c.keys);
    take_typed_text(name, sizeof name, kNameLimit, keys.state);
    EXPECT_EQ(std::string(name), c.after);
  }
}

TEST(CalendarTextEntry, DescriptionStopsAt345) {
  char description[512] = {};
  Keys keys{'x'};
  for (int i = 0; i < 400; ++i) take_typed_text(description, sizeof description, kDescriptionLimit, keys.state);
  EXPECT_EQ(std::strlen(description), 345u);
}

TEST(CalendarTextEntry, BytesAfterTheTextAreZeroed) {
  char name[20];
  std::memset(name, 'Z', sizeof name);
  std::memcpy(name, "ab\0", 3);  // stale bytes after the terminator, as a damaged file may hold
  Keys keys{127};
  take_typed_text(name, sizeof name, kNameLimit, keys.state);
  EXPECT_STREQ(name, "a");
  for (std::size_t i = 1; i < sizeof name; ++i) EXPECT_EQ(name[i], 0) << "byte " << i;
}

TEST(CalendarTextEntry, AFieldWithoutTerminatorGetsOne) {
  char name[20];
  std::memset(name, 'q', sizeof name);  // 20 characters and no terminator
  Keys keys{'x'};
  take_typed_text(name, sizeof name, kNameLimit, keys.state);
  EXPECT_EQ(name[19], 0);
  EXPECT_EQ(std::string(name), std::string(19, 'q'));
}

TEST(CalendarTextEntry, CursorTogglesOncePastHalfASecond) {
  EventEditorState s;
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
