// The event editor's and the due-event view's state between frames and their decisions
// apart from drawing (the notice rules are with the event record): the arrows' wrapping, text entry, the
// cursor blink and the texts of the date, time and interval lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

struct Event;

struct EventEditorState {
  int edit_tf = 0;   // the field being edited: 0 none, 1 the name, 2 the description
  bool ec = false;   // the text cursor is in the visible half of its blink
  float ecte = 0;    // seconds accumulated toward the next blink
};

EventEditorState& event_editor_state();
void reset_event_editor_state();

inline constexpr std::size_t kNameLimit = 17;          // characters that can be typed
inline constexpr std::size_t kDescriptionLimit = 345;
inline constexpr std::uint8_t kDeleteKey = 127;


// The date and time fields the arrows change, and their wrapping.
enum class DateField { kDay, kMonth, kYear, kWday, kHour, kMinute };
// One arrow click: +1 or -1 with the field's wrap; a change also clears notified_due.
// Out-of-range values from a damaged file step without overflow and land back in range.
void step_date_field(Event& event, DateField field, int delta);
// The reminder interval: 0, 1, 2 wrapping both ways.
void step_remind_every(Event& event, int delta);

// Typed keys into a NUL-terminated field of `size` bytes: in ascending code order the
// delete key removes the last character and codes 3..255 are appended while the text is
// shorter than `limit`. The bytes after the text are zeroed.
void take_typed_text(char* field, std::size_t size, std::size_t limit, const std::uint8_t keys[256]);

// Adds dt seconds to the blink; past half a second the cursor toggles.
void advance_cursor_blink(EventEditorState& state, float dt);

// The texts of the screen.
std::string interval_text(int remind_every);  // "" for a value outside 0..2
std::string date_line_text(const Event& event, const std::tm& now, bool in_view);
std::string time_line_text(const Event& event, double minutes_left, bool in_view);
// A field as shown: its text or, when empty and not being edited, the placeholder; the
// cursor "|" follows while it is being edited and the blink is visible.
std::string field_display_text(const char* field, std::size_t size, const char* placeholder, bool editing,
                               bool cursor_on);
