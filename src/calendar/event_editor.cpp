// Event editor (screen 1) and due-event view (screen 2): one block of drawing for both. The
// editor changes a draft that goes to the calendar when it is confirmed or left; the view
// shows a calendar event read-only and records the notices the user has seen. The list of
// events is in event_list.cpp.
#include "calendar/event_editor.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/notices.h"
#include "calendar/screen_common.h"
#include "calendar/screens.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "platform/local_time.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

// Texts and arrows in screen units; the other buttons are in shared/layout.h.
constexpr float kTabLabelX[3] = {80, 243.5f, 391.5f};
constexpr const char* kTabLabel[3] = {"appuntamento", "settimanale", "promemoria"};
constexpr float kTabLabelY = 475.5f;  // the ink clears the light rims at the tab's top and bottom
constexpr float kConfirmLabelX = 402, kConfirmLabelY = 436.5f;
// The armed bin: tinted red, with a tag hanging below it on the wood.
constexpr float kArmedBinTint[4] = {1, 0.5f, 0.5f, 1};
constexpr WidgetRect kArmedTag = {463, 461.5f, 40, 9.5f};
constexpr float kArmedTagColour[4] = {0.55f, 0.05f, 0.05f, 1};
constexpr float kArmedTagTextSize = 8;
constexpr const char* kArmedText = "elimina?";
constexpr float kNameX = 28, kNameY = 210;
constexpr float kDescriptionX = 28, kDescriptionY = 170;
constexpr int kDescriptionCharsPerLine = 43;
constexpr float kIntervalX = 17, kIntervalY = 330;
constexpr float kDateX = 17, kDateY = 350;
constexpr float kTimeX = 20, kTimeY = 280;
constexpr float kArrowHalf = 15;
// The date line and the arrows move by this much; the time line stays.
constexpr float kEditorOffset = 25, kViewOffset = -20;
constexpr float kTextSize = 10;
constexpr float kBlinkSeconds = 0.5f;

constexpr int kBothTypes = -1;
struct DateArrow {
  DateField field;
  int type;  // the event type it belongs to, or kBothTypes
  float x, up_y, down_y;
};
// Handled in this order, each up arrow before its down arrow.
constexpr DateArrow kDateArrows[] = {
    {DateField::kDay, kTypeAppointment, 105, 385, 337},  {DateField::kMonth, kTypeAppointment, 150, 385, 337},
    {DateField::kYear, kTypeAppointment, 210, 385, 337}, {DateField::kWday, kTypeWeekly, 150, 385, 337},
    {DateField::kHour, kBothTypes, 105, 289, 241},       {DateField::kMinute, kBothTypes, 150, 289, 241},
};

// What one step does past either end of a field's range.
struct WrapRule {
  int low, high, below_low, above_high;
};
constexpr WrapRule kDayRule = {1, 31, 31, 1};
constexpr WrapRule kMonthRule = {1, 12, 12, 1};
constexpr WrapRule kYearRule = {1900, INT_MAX, 1900, INT_MAX};  // no upper bound but int's own
constexpr WrapRule kWdayRule = {0, 6, 6, 0};
constexpr WrapRule kHourRule = {0, 23, 23, 0};
constexpr WrapRule kMinuteRule = {0, 59, 59, 0};
constexpr WrapRule kRemindRule = {0, 2, 2, 0};

EventEditorState state;
DueEventViewState view;

int wrapped_step(int value, int delta, const WrapRule& rule) {
  long long v = static_cast<long long>(value) + delta;
  if (v > rule.high) v = rule.above_high;
  if (v < rule.low) v = rule.below_low;
  return static_cast<int>(v);
}

// Up past the month's length gives 1, down below 1 gives the length; a value that was
// already outside (a damaged file, 31 February) is brought within the month.
int stepped_day(int day, int delta, int length) {
  long long v = static_cast<long long>(day) + delta;
  if (delta > 0 && v > length) v = 1;
  if (delta < 0 && v < 1) v = length;
  if (v > length) v = length;
  if (v < 1) v = 1;
  return static_cast<int>(v);
}

void keep_day_in_month(Date& date) {
  const int length = days_in_month(date.month, date.year);
  if (date.day > length) date.day = length;
  if (date.day < 1) date.day = 1;
}

bool same_date_and_time(const Event& a, const Event& b) {
  return a.date.day == b.date.day && a.date.month == b.date.month && a.date.year == b.date.year && a.wday == b.wday &&
         a.time.hour == b.time.hour && a.time.minute == b.time.minute;
}

int& field_of(Event& event, DateField field) {
  switch (field) {
    case DateField::kDay: return event.date.day;
    case DateField::kMonth: return event.date.month;
    case DateField::kYear: return event.date.year;
    case DateField::kWday: return event.wday;
    case DateField::kHour: return event.time.hour;
    case DateField::kMinute: break;
  }
  return event.time.minute;
}

const WrapRule& rule_of(DateField field) {
  switch (field) {
    case DateField::kDay: return kDayRule;
    case DateField::kMonth: return kMonthRule;
    case DateField::kYear: return kYearRule;
    case DateField::kWday: return kWdayRule;
    case DateField::kHour: return kHourRule;
    case DateField::kMinute: break;
  }
  return kMinuteRule;
}

Button make_button(const FrameInput& in, GLuint texture, const WidgetRect& r) {
  return Button(in, texture, r.x, r.y, r.half_width, r.half_height);
}

bool shown_clicked(Button b) {
  b.Display(true);
  return b.isClicked();
}

// A tab changes only the type: the date an appointment needs stays in the draft whatever the
// tabs went through, and a weekly event's schedule is armed when the draft is confirmed.
void type_tabs(const FrameInput& in, Event& event, bool in_view) {
  for (int t = 0; t < 3; ++t) {
    const bool clicked = shown_clicked(make_button(in, button[event.type == t ? 1 : 0], kTabRects[t]));
    if (!clicked || in_view || event.type == t) continue;
    event.type = t;
  }
}

bool confirm_button(const FrameInput& in) {
  const bool confirmed = shown_clicked(make_button(in, button_check, kConfirmRect));
  glPrintText(kConfirmLabelX, kConfirmLabelY, kTextSize, true, "conferma");
  return confirmed;
}

void draw_armed_tag() {
  glDisable(GL_TEXTURE_2D);
  glColor4fv(kArmedTagColour);
  // clang-format off
  PushScreenSpace();
    glTranslatef(kArmedTag.x, kArmedTag.y, 0);
    DrawRect(2 * kArmedTag.half_width, 2 * kArmedTag.half_height, 0);
  PopScreenSpace();
  // clang-format on
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  const float text_y = kArmedTag.y - kArmedTagTextSize;
  glPrintText(kArmedTag.x, text_y, kArmedTagTextSize, true, "%s", kArmedText);
}

// The bin of the editor: true when this click deletes (the second within the time).
bool bin_clicked_twice(const FrameInput& in) {
  Button bin = make_button(in, button_trash, kCloseRect);
  // Decided first, so the click that arms it shows it armed in the same frame.
  const bool deletes = bin_deletes(state.bin, bin.isClicked(), in.click, in.dt);
  if (!state.bin.armed) {
    bin.Display(true);
    return deletes;
  }
  glColor4fv(kArmedBinTint);
  bin.Display(false);
  glColor4f(1, 1, 1, 1);
  draw_armed_tag();
  return deletes;
}

void type_labels(const Event& event) {
  for (int t = 0; t < 3; ++t) {
    if (event.type == t) glColor4f(0.7f, 1, 0.7f, 1);  // light green: legible on the selected face
    else glColor4f(1, 1, 1, 1);
    glPrintText(kTabLabelX[t], kTabLabelY, kTextSize, true, "%s", kTabLabel[t]);
  }
  glColor4f(1, 1, 1, 1);
}

// The arrow held down this frame, if any, and what each of its repeats does.
struct HeldArrow {
  int id = -1;  // which arrow: ids are distinct for every arrow of the screen
  bool interval = false;
  DateField field = DateField::kDay;
  int delta = 0;
};
constexpr int kIntervalArrowId = 100;

// Draws an arrow and acts on its click; notes it when the pointer holds it down.
bool arrow(const FrameInput& in, GLuint texture, float x, float y, int id, HeldArrow& held) {
  Button b(in, texture, x, y, kArrowHalf, kArrowHalf);
  b.Display(true);
  if (b.isHeld()) held.id = id;
  return b.isClicked();
}

void interval_lines(const FrameInput& in, Event& event, HeldArrow& held) {
  glPrintText(kIntervalX, kIntervalY, kTextSize, false, "%s", interval_text(event.remind_every).c_str());
  for (int delta : {+1, -1}) {
    const WidgetRect& r = delta > 0 ? kIntervalUpRect : kIntervalDownRect;
    const int id = kIntervalArrowId + (delta > 0 ? 0 : 1);
    if (arrow(in, delta > 0 ? button_arrow_u : button_arrow_d, r.x, r.y, id, held)) step_remind_every(event, delta);
    if (held.id == id) held = {id, true, DateField::kDay, delta};
  }
}

void date_time_arrows(const FrameInput& in, Event& event, float offset, HeldArrow& held) {
  int id = 0;
  for (const DateArrow& a : kDateArrows) {
    if (a.type != kBothTypes && a.type != event.type) {
      id += 2;
      continue;
    }
    for (int delta : {+1, -1}) {
      const float y = (delta > 0 ? a.up_y : a.down_y) + offset;
      if (arrow(in, delta > 0 ? button_arrow_u : button_arrow_d, a.x, y, id, held))
        step_date_field(event, a.field, delta);
      if (held.id == id) held = {id, false, a.field, delta};
      ++id;
    }
  }
}

// Held past the delay, an arrow repeats; the minutes then move in fives.
void repeat_held_arrow(Event& event, const HeldArrow& held, float dt) {
  const int repeats = hold_repeats(state.arrow_hold, held.id, dt);
  for (int i = 0; i < repeats; ++i) {
    if (held.interval) step_remind_every(event, held.delta);
    else if (held.field == DateField::kMinute) step_minute_by_five(event, held.delta);
    else step_date_field(event, held.field, held.delta);
  }
}

void type_lines(const FrameInput& in, Event& event, double left, bool in_view, HeldArrow& held) {
  if (event.type == kTypeReminder) {
    if (!in_view) interval_lines(in, event, held);
    return;
  }
  if (event.type != kTypeAppointment && event.type != kTypeWeekly) return;
  const float offset = in_view ? kViewOffset : kEditorOffset;
  glPrintText(kDateX, kDateY + offset, kTextSize, false, "%s", date_line_text(event, in.now, in_view).c_str());
  glPrintText(kTimeX, kTimeY, kTextSize, false, "%s", time_line_text(event, left, in_view).c_str());
  if (!in_view) date_time_arrows(in, event, offset, held);
}

// Not drawn: the places of the two fields in the background picture.
void field_hit_areas(const FrameInput& in, bool in_view) {
  const Button name_area = make_button(in, 0, kNameAreaRect);
  const Button description_area = make_button(in, 0, kDescriptionAreaRect);
  if (in_view) return;
  if (name_area.isClicked()) state.edit_tf = 1;
  if (description_area.isClicked()) state.edit_tf = 2;
}

void field_texts(const Event& event) {
  const bool cursor = state.ec;
  glPrintText(
      kNameX, kNameY, kTextSize, false, "%s",
      field_display_text(event.name, sizeof event.name, "evento senza nome", state.edit_tf == 1, cursor).c_str());
  // The description's cursor is drawn after the wrapped text, not as part of it, so a
  // blinking cursor never moves the last word between lines.
  const bool editing_description = state.edit_tf == 2;
  const std::string description = field_display_text(event.description, sizeof event.description, "nessuna descrizione",
                                                     editing_description, false);
  glPrintTextBox(kDescriptionX, kDescriptionY, kTextSize, kDescriptionCharsPerLine, "%s", description.c_str());
  if (editing_description && cursor) {
    const GlyphPlacement at =
        pen_after_text(description.c_str(), kDescriptionX, kDescriptionY, kTextSize, kDescriptionCharsPerLine);
    glPrintText(at.x, at.y, kTextSize, false, "|");
  }
}

void text_entry(Event& event, const std::string& typed) {
  if (state.edit_tf == 0) return;
  const bool ended = state.edit_tf == 1 ? take_typed_text(event.name, sizeof event.name, kNameLimit, typed, true)
                                        : take_typed_text(event.description, sizeof event.description,
                                                          kDescriptionLimit, typed, false);
  if (ended) state.edit_tf = 0;
}

}  // namespace

void step_date_field(Event& event, DateField field, int delta) {
  const Event before = event;
  int& value = field_of(event, field);
  if (field == DateField::kDay) value = stepped_day(value, delta, days_in_month(event.date.month, event.date.year));
  else value = wrapped_step(value, delta, rule_of(field));
  if (event.type == kTypeAppointment && field != DateField::kWday) keep_day_in_month(event.date);
  if (!same_date_and_time(before, event)) event.notified_due = false;
}

void step_minute_by_five(Event& event, int direction) {
  int& minute = event.time.minute;
  if (minute < 0 || minute > 59) {
    step_date_field(event, DateField::kMinute, direction);
    return;
  }
  int next = direction > 0 ? (minute / 5 + 1) * 5 : (minute % 5 != 0 ? minute - minute % 5 : minute - 5);
  if (next > 59) next = 0;
  if (next < 0) next = 55;
  const Event before = event;
  minute = next;
  if (event.type == kTypeAppointment) keep_day_in_month(event.date);
  if (!same_date_and_time(before, event)) event.notified_due = false;
}

void step_remind_every(Event& event, int delta) {
  event.remind_every = wrapped_step(event.remind_every, delta, kRemindRule);
}

namespace {
// Control codes of ASCII and of Latin-1: keys that are not characters.
bool is_control(std::uint8_t c) { return c < 32 || (c >= 127 && c < 160); }
}  // namespace

bool take_typed_text(char* field, std::size_t size, std::size_t limit, std::string_view typed, bool return_ends) {
  if (size == 0) return false;
  std::string text = field_string(field, size);
  bool ended = false;
  for (const char ch : typed) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == kEscapeKey || (c == kReturnKey && return_ends)) {
      ended = true;
      break;
    }
    if (c == kDeleteKey || c == kBackSpaceKey) {
      if (!text.empty()) text.pop_back();
    } else if (!is_control(c) && text.size() < limit) {
      text.push_back(ch);
    }
  }
  if (text.size() > size - 1) text.resize(size - 1);  // the terminator always fits
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size());
  return ended;
}

bool bin_deletes(BinArming& bin, bool bin_clicked, bool clicked, float dt) {
  if (bin.armed) {
    bin.armed_s += dt > 0 ? dt : 0;
    if (bin.armed_s > kDeleteConfirmSeconds) bin = BinArming{};
  }
  if (bin_clicked) {
    if (bin.armed) {
      bin = BinArming{};
      return true;
    }
    bin.armed = true;
    bin.armed_s = 0;
    return false;
  }
  if (clicked) bin = BinArming{};
  return false;
}

void advance_cursor_blink(EventEditorState& s, float dt) {
  s.ecte += dt;
  if (s.ecte <= kBlinkSeconds) return;
  s.ecte = 0;
  s.ec = !s.ec;
}

float editor_seconds_to_next_change(const EventEditorState& s) {
  float next = -1;
  auto sooner = [&next](float seconds) { next = next < 0 ? seconds : std::min(next, seconds); };
  if (s.bin.armed) sooner(std::max(0.0f, kDeleteConfirmSeconds - s.bin.armed_s));
  if (s.edit_tf != 0) sooner(std::max(0.0f, kBlinkSeconds - s.ecte));
  return next;
}

std::string interval_text(int remind_every) {
  switch (remind_every) {
    case 0: return "Ricordamelo ogni ora";
    case 1: return "Ricordamelo ogni 2 ore";
    case 2: return "Ricordamelo ogni 3 ore";
    default: return "";
  }
}

std::string date_line_text(const Event& event, const std::tm& now, bool in_view) {
  if (event.type == kTypeWeekly) {
    if (in_view && told_late(event, now)) return "Data: in ritardo";  // missed on an earlier day
    if (in_view && event.wday == now.tm_wday) return "Data: Oggi";
    return format_text("Data: ogni %s", GetWdayStr(event.wday));
  }
  if (in_view && is_today(event.date, now)) return "Data:  Oggi";
  return format_text("Data:  %d / %d / %d", event.date.day, event.date.month, event.date.year);
}

std::string time_line_text(const Event& event, double left, bool in_view) {
  if (in_view && left > 0 && left <= 60) {
    const long minutes = std::lround(left);
    return format_text("Ora:  tra %ld %s", minutes, minutes == 1 ? "minuto" : "minuti");
  }
  return format_text("Ora:   %d : %02d (%s)", event.time.hour, event.time.minute, event.time.hour < 12 ? "am" : "pm");
}

std::string field_display_text(const char* field, std::size_t size, const char* placeholder, bool editing,
                               bool cursor_on) {
  std::string text = field_string(field, size);
  if (text.empty() && !editing) return placeholder;
  if (editing && cursor_on) text.push_back('|');
  return text;
}

namespace {

// What the editor and the view share: the tabs, the labels, the lines of the event's type and
// its two text fields. The view's event is a copy: nothing it draws changes the calendar.
void draw_event_block(const FrameInput& in, Event& event, double left, bool in_view, HeldArrow& held) {
  type_labels(event);
  type_lines(in, event, left, in_view, held);
}

void draw_fields(const FrameInput& in, Event& event, bool in_view) {
  advance_cursor_blink(state, in.dt);
  if (in.click) state.edit_tf = 0;
  field_hit_areas(in, in_view);
  field_texts(event);
  if (!in_view) text_entry(event, in.typed);
}

}  // namespace

EventEditorState& event_editor_state() { return state; }
DueEventViewState& due_event_view_state() { return view; }
void reset_event_editor_state() {
  state = EventEditorState{};
  view = DueEventViewState{};
}

void enter_event_editor(const Event* stored) {
  state = EventEditorState{};
  state.open = true;
  state.target = stored && calendar().contains(stored) ? stored : nullptr;
  if (state.target) state.draft = *state.target;
}

void commit_draft(EventEditorState& editor) {
  if (!editor.open) return;
  editor.open = false;
  editor.edit_tf = 0;
  editor.draft.remind_timer = 0;
  if (editor.target && calendar().contains(editor.target)) {
    calendar().replace(editor.target, editor.draft);
    return;
  }
  Event added = editor.draft;
  if (added.type == kTypeWeekly) arm_weekly_from_today(added, local_time_now());
  calendar().add(added);
}

void leave_event_editor() { commit_draft(state); }

Transition event_editor_screen(const FrameInput& in) {
  if (!state.open) return Transition::back();
  Event& event = state.draft;
  const double left = minutes_left(event, in.now);
  rearm_notices(event, left);
  type_tabs(in, event, false);
  if (confirm_button(in)) {
    commit_draft(state);
    return Transition::back();
  }
  if (bin_clicked_twice(in)) {
    state.open = false;  // nothing to save: the event goes
    if (state.target) calendar().remove(state.target);
    return Transition::back();
  }
  HeldArrow held;
  draw_event_block(in, event, left, false, held);
  repeat_held_arrow(event, held, in.dt);
  draw_fields(in, event, false);
  return Transition::stay();
}

void enter_due_event_view(const Event* stored) { view.shown = stored; }

namespace {
// Another calendar's entry: where it comes from, drawn under the date (and "all day" over the
// time an all-day item is told at).
constexpr float kSourceX = 17, kSourceY = 305;
void other_calendar_lines(const OtherEntryInfo& info) {
  glPrintText(kSourceX, kSourceY, kTextSize, false, "%s", other_calendar_line_text(info).c_str());
}
}  // namespace

std::string other_calendar_line_text(const OtherEntryInfo& info) {
  return (info.all_day ? "Tutto il giorno - da " : "Da ") + info.calendar_name.substr(0, 30);
}

Transition due_event_view_screen(const FrameInput& in) {
  if (!view.shown || !calendar().knows(view.shown)) return Transition::go(Screen::kHome);
  const double left = calendar().see(view.shown, in.now);
  Event shown = *view.shown;
  type_tabs(in, shown, true);
  if (shown_clicked(make_button(in, button_check, kCloseRect))) {
    calendar().dismiss(view.shown, in.now);
    view.shown = nullptr;
    return Transition::go(Screen::kHome);
  }
  HeldArrow held;
  draw_event_block(in, shown, left, true, held);
  draw_fields(in, shown, true);
  if (const OtherEntryInfo* other = calendar().other_info(view.shown)) other_calendar_lines(*other);
  return Transition::stay();
}
