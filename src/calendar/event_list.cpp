// Event list screen (screen 0): twelve rows of the sorted events, scrolling, add and open.
// Editing is in event_editor.cpp.
#include "calendar/event_list.h"

#include <GL/gl.h>

#include <algorithm>

#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/screen_common.h"
#include "calendar/screens.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

// Texts in screen units; the buttons are in shared/layout.h.
constexpr float kFirstTextY = 381;
constexpr float kNameX = 18, kDateX = 283.5f, kTimeX = 390;
constexpr float kAddLabelX = 372, kAddLabelY = 436.5f;
constexpr float kTextSize = 10;
// Another calendar's row: a small mark before its name (read-only, opens the due-event view).
constexpr float kOtherMarkX = 6;
constexpr const char* kOtherMark = "\xbb";  // Latin-1 right-pointing double angle

EventListState state;

Button make_button(const FrameInput& in, GLuint texture, const WidgetRect& r) {
  return Button(in, texture, r.x, r.y, r.half_width, r.half_height);
}

// Screen y grows upward, so lower rows have smaller y: row 3 sits three pitches below the first.
float row_y(int row) { return kFirstRowRect.y - kRowPitch * static_cast<float>(row); }

void white() { glColor4f(1, 1, 1, 1); }

void grey_when(bool grey) {
  if (grey) glColor4f(0.5f, 0.5f, 0.5f, 1);
  else white();
}

// The tabs are plain decoration here: each gets the face the editor gives an unselected tab, and
// no click on them is read.
void draw_tabs(const FrameInput& in) {
  for (const WidgetRect& tab : kTabRects) make_button(in, button[0], tab).Display(false);
}

bool add_button(const FrameInput& in) {
  Button add = make_button(in, button_add, kAddRect);
  add.Display(true);
  return add.isClicked();
}

bool close_button(const FrameInput& in) {
  Button close = make_button(in, button_close, kCloseRect);
  close.Display(true);
  return close.isClicked();
}

// The event of the clicked row, if a row showing an event was clicked.
const Event* row_bars(const FrameInput& in) {
  const std::size_t count = calendar().row_count();
  const Event* clicked = nullptr;
  for (int r = 0; r < kListRows; ++r) {
    Button bar(in, 0, kFirstRowRect.x, row_y(r), kFirstRowRect.half_width, kFirstRowRect.half_height);
    // The cast needs a scroll offset that is not negative; event_list_screen clamps it before
    // calling this. With swap 5, row 2 shows entry 7.
    const std::size_t index = static_cast<std::size_t>(r + state.swap);
    const RowColour c = row_colour(r, state.swap, count, bar.isSelected());
    glColor4f(c.r, c.g, c.b, c.a);
    bar.Display(false);
    // The bound matters because bars past the end can be clicked too: with 5 entries, rows 5 and
    // up must not reach row().
    if (bar.isClicked() && index < count) clicked = &calendar().row(index, in.now);
  }
  return clicked;
}

void row_texts(const FrameInput& in) {
  white();
  const std::size_t count = calendar().row_count();
  for (int r = 0; r < kListRows; ++r) {
    const std::size_t index = static_cast<std::size_t>(r + state.swap);
    // Indices rise with r, so the first one past the end finishes the texts.
    if (index >= count) break;
    const Event& event = calendar().row(index, in.now);
    const OtherEntryInfo* other = calendar().other_info(&event);
    const float y = kFirstTextY - kRowPitch * static_cast<float>(r);
    if (other) glPrintText(kOtherMarkX, y, kTextSize, false, "%s", kOtherMark);
    glPrintText(kNameX, y, kTextSize, false, "%s", list_name_text(event).c_str());
    glPrintText(kDateX, y, kTextSize, true, "%s", list_date_text(event, in.now).c_str());
    // The temporary string lives until the end of the full expression, so its c_str() stays valid
    // during the call.
    glPrintText(kTimeX, y, kTextSize, true, "%s", other && other->all_day ? "giorno" : list_time_text(event).c_str());
  }
}

// Grey arrows stay clickable; the clamp makes such a click change nothing.
void scroll_arrows(const FrameInput& in) {
  const std::size_t count = calendar().row_count();
  Button up = make_button(in, button_arrow_u, kListUpRect);
  grey_when(state.swap == 0);
  up.Display(false);
  if (up.isClicked()) state.swap = std::max(0, state.swap - 1);

  white();
  Button down = make_button(in, button_arrow_d, kListDownRect);
  grey_when(nothing_below(state.swap, count));
  down.Display(false);
  if (down.isClicked()) state.swap = clamp_swap(state.swap + 1, count);
  white();
}

}  // namespace

EventListState& event_list_state() { return state; }
void reset_event_list_state() { state = EventListState{}; }

// Largest offset that still fills the screen, never below 0. With 20 entries and 12 rows, swap 15
// leaves only 5 to show and becomes 8; with 5 entries the result is -7, raised to 0. The signed
// 64-bit arithmetic keeps count - swap from wrapping round as an unsigned value would.
int clamp_swap(int swap, std::size_t count) {
  const long long n = static_cast<long long>(count);
  long long s = swap;
  if (n - s < kListRows) s = n - kListRows;
  return static_cast<int>(std::max(0LL, s));
}

bool nothing_below(int swap, std::size_t count) { return static_cast<long long>(count) - swap <= kListRows; }

// Stripes follow the entry's index, not the screen row, so an entry keeps its shade while
// scrolling: row 1 at swap 3 is entry 4, an even one. Empty rows do not light up under the
// pointer.
RowColour row_colour(int row, int swap, std::size_t count, bool hovered) {
  const long long index = static_cast<long long>(row) + swap;
  // Dark shades over the light panel, so the white texts on the rows stay legible.
  if (hovered && index < static_cast<long long>(count)) return {0.3f, 0.24f, 0, 0.5f};
  return {0.02f, 0.12f, 0.16f, index % 2 == 0 ? 0.45f : 0.35f};
}

std::string list_name_text(const Event& event) {
  const std::string name = field_string(event.name, sizeof event.name);
  return name.empty() ? "evento senza nome" : name;
}

std::string list_date_text(const Event& event, const std::tm& now) {
  switch (event.type) {
    case kTypeAppointment:
      if (is_today(event.date, now)) return "Oggi";
      return format_text("%d/%d/%d", event.date.day, event.date.month, event.date.year);
    // Only the weekday is compared, so the row says "Oggi" all day, even after the event's time
    // has passed.
    case kTypeWeekly:
      if (event.wday == now.tm_wday) return "Oggi";
      return format_text("ogni %s", GetWdayStr(event.wday));
    case kTypeReminder: return "promemoria";
    default: return "";
  }
}

// Minutes are padded but hours are not: 9 and 5 give "9:05".
std::string list_time_text(const Event& event) {
  if (event.type == kTypeReminder) return "/";
  return format_text("%d:%02d", event.time.hour, event.time.minute);
}

Transition event_list_screen(const FrameInput& in) {
  white();
  draw_tabs(in);
  const bool adding = add_button(in);
  // The list may have shrunk since the last frame, so the offset is corrected before bars and
  // texts use it; both then agree on which entry a row shows.
  state.swap = clamp_swap(state.swap, calendar().row_count());
  const bool closing = close_button(in);
  const Event* opened = row_bars(in);
  white();
  glPrintText(kAddLabelX, kAddLabelY, kTextSize, true, "aggiungi");
  row_texts(in);
  scroll_arrows(in);
  // Clicks are acted on only once the whole frame is drawn. Adding wins over closing, and closing
  // over opening a row.
  if (adding) return Transition::go(Screen::kEditor);
  if (closing) return Transition::back();
  // Entries with other_info belong to another calendar and go to the read-only view; the rest open
  // in the editor.
  if (opened) return Transition::go(calendar().other_info(opened) ? Screen::kDueEventView : Screen::kEditor, opened);
  return Transition::stay();
}
