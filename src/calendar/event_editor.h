// The event editor's and the due-event view's state between frames and their decisions
// apart from drawing (the notice rules are with the event record): the arrows' wrapping, text entry, the
// cursor blink and the texts of the date, time and interval lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/event.h"
#include "calendar/notices.h"
#include "calendar/other_entries.h"
#include "engine/frame_input.h"
#include "engine/input_queue.h"
#include "shared/navigation.h"

// The bin deletes only on a second click: the first arms it for kDeleteConfirmSeconds.
inline constexpr float kDeleteConfirmSeconds = 3;
struct BinArming {
  bool armed = false;
  float armed_s = 0;  // seconds since it was armed (editor time)
};

// The editor works on a draft: the calendar's event changes only when the edit is confirmed
// (or the editor is left any other way but the bin).
struct EventEditorState {
  bool open = false;              // a draft is being edited
  Event draft;                    // what the editor shows and changes
  const Event* target = nullptr;  // the calendar's event the draft came from; null for a new one
  int edit_tf = 0;                // the field being edited: 0 none, 1 the name, 2 the description
  bool ec = false;                // the text cursor is in the visible half of its blink
  float ecte = 0;                 // seconds accumulated toward the next blink
  HoldRepeat arrow_hold;          // the arrow held down, repeating
  BinArming bin;
};

// The due-event view shows one of the calendar's events, read-only.
struct DueEventViewState {
  const Event* shown = nullptr;
  std::optional<NoticeKind> kind;  // the notice it opened on, which a snooze puts off
};

EventEditorState& event_editor_state();
DueEventViewState& due_event_view_state();
void reset_event_editor_state();

// The editor opened on a copy of `stored`, or on a new event (today, this hour) when null.
void enter_event_editor(const Event* stored);
// Every way out of the editor but the bin: the draft is saved as confirmed (typing ends).
void leave_event_editor();
Transition event_editor_screen(const FrameInput& input);

void enter_due_event_view(const Event* stored);
Transition due_event_view_screen(const FrameInput& input);

inline constexpr std::size_t kNameLimit = 17;  // characters that can be typed
inline constexpr std::size_t kDescriptionLimit = 345;
inline constexpr std::uint8_t kDeleteKey = 127;
inline constexpr std::uint8_t kBackSpaceKey = 8;
inline constexpr std::uint8_t kReturnKey = 13;
inline constexpr std::uint8_t kEscapeKey = 27;

// The date and time fields the arrows change, and their wrapping.
enum class DateField { kDay, kMonth, kYear, kWday, kHour, kMinute };
// One arrow click: +1 or -1 with the field's wrap; a change also clears notified_due.
// Out-of-range values from a damaged file step without overflow and land back in range.
// The day wraps within its month's length, and any step of an appointment's date or time
// brings its day within the month (31 January a month on is 28 or 29 February).
void step_date_field(Event& event, DateField field, int delta);
// A repeat of a held minute arrow: on to the next multiple of 5 up or down, wrapping.
void step_minute_by_five(Event& event, int direction);
// The reminder interval: 0, 1, 2 wrapping both ways.
void step_remind_every(Event& event, int delta);

// Typed characters, in typing order, into a NUL-terminated field of `size` bytes. The
// delete key (and BackSpace) removes the last character; Escape, and Return where
// `return_ends` (the name), end typing and nothing after them is taken; other control codes
// (below 32, and 128 to 159) are not text and are dropped; every other byte is appended while
// the text is shorter than `limit`. The bytes after the text are zeroed. True when typing ended.
bool take_typed_text(char* field, std::size_t size, std::size_t limit, std::string_view typed, bool return_ends);

// One editor frame of the bin: a first click arms it, a second within kDeleteConfirmSeconds
// deletes (true). Time running out, or a click anywhere else, disarms it.
bool bin_deletes(BinArming& bin, bool bin_clicked, bool clicked, float dt);

// The editor's confirm: the draft goes to the calendar, its reminder interval started
// afresh, and the calendar saves it.
void commit_draft(EventEditorState& editor);

// Adds dt seconds to the blink; past half a second the cursor toggles.
void advance_cursor_blink(EventEditorState& state, float dt);

// The texts of the screen.
// Seconds until the editor's picture changes with no input (the cursor's blink while a field
// is typed in, the armed bin disarming), or a negative value when nothing would change.
float editor_seconds_to_next_change(const EventEditorState& state);

std::string interval_text(int remind_every);  // "" for a value outside 0..2
std::string date_line_text(const Event& event, const std::tm& now, bool in_view);
std::string time_line_text(const Event& event, double minutes_left, bool in_view);
// The view's line of another calendar's entry: its calendar's name, and whether it is all-day.
std::string other_calendar_line_text(const OtherEntryInfo& info);
// A field as shown: its text or, when empty and not being edited, the placeholder; the
// cursor "|" follows while it is being edited and the blink is visible.
std::string field_display_text(const char* field, std::size_t size, const char* placeholder, bool editing,
                               bool cursor_on);
