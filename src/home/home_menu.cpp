// Home menu: five icon buttons down the left edge, the clock line, the hover label, and the
// bubble button. Actions take effect from the next frame.
#include "home/home_menu.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "home/owl_behaviour.h"
#include "platform/browser.h"
#include "platform/program_settings.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

constexpr float kTextSize = 10;

HomeMenuState state;

void open_site(const FrameInput& in, const std::string& url) {
  open_url(url);
  state.hover_suppressed = true;
  state.suppressed_at_x = in.pointer_x;
  state.suppressed_at_y = in.pointer_y;
}

// Leaving the window moves the pointer too: input places it far outside then.
void lift_hover_suppression_once_moved(const FrameInput& in) {
  if (in.pointer_x != state.suppressed_at_x || in.pointer_y != state.suppressed_at_y) state.hover_suppressed = false;
}

// Leaving the scene for another screen stops the laugh and the sound it made.
void settle_owl_for_leaving(SceneClocks clocks) {
  AudioEngine.kill_static(0);
  clocks.laugh = false;
  clocks.bt = 0;
  clocks.lte = 0;
}

// One entry: draw, act when clicked, and offer its label while hovered.
template <typename Action>
void menu_entry(const FrameInput& in, int index, GLuint icon, bool highlight, const char* label, Action action) {
  const WidgetRect& place = kMenuEntryRects[index];
  Button entry(in, icon, place.x, place.y, place.half_width, place.half_height);
  if (highlight && state.hover_suppressed) glColor4f(1, 1, 1, 1);  // as when not hovered
  entry.Display(highlight && !state.hover_suppressed);
  if (entry.isClicked()) action();
  if (!state.hover_suppressed && entry.isSelected())
    std::strncpy(state.hover_label, label, sizeof state.hover_label - 1);
}

void print_clock_line(const std::tm& now) {
  const std::string line = clock_line_text(now);
  const float x = clock_line_x(line.size());
  DrawTextBackdrop(line.c_str(), x, 10, kTextSize, false);
  glPrintText(x, 10, kTextSize, false, "%s", line.c_str());
}

const char* calendar_notice_text() {
  if (calendar().save_failed()) return kSaveNoticeText;
  if (calendar().full()) return kFullNoticeText;
  if (calendar().kept_other_file()) return kKeptNoticeText;
  return nullptr;
}

// Just above the clock line, in red on a dark shadow, while the calendar is not on disk (the
// user must not believe an event is kept when it would be lost at exit), is full, or has
// kept another file aside.
void print_save_notice() {
  const char* text = calendar_notice_text();
  if (!text) return;
  glColor4f(0, 0, 0, 1);
  glPrintText(kSaveNoticeX + 1.5f, kSaveNoticeY - 1.5f, kTextSize, false, "%s", text);
  glColor4f(1, 0.15f, 0.15f, 1);
  glPrintText(kSaveNoticeX, kSaveNoticeY, kTextSize, false, "%s", text);
  glColor4f(1, 1, 1, 1);
}

// ---- The glance and where labels go.
struct Place {
  float x, y;
};
// The badge's square (it bobs by 3.5 units) and the bubble's, in screen units.
constexpr WidgetRect kBadgeRect = {465, 410, 20, 24};
constexpr WidgetRect kBubbleGlanceRect = {kBubbleRect.x, kBubbleRect.y, kBubbleRect.half_width,
                                          kBubbleRect.half_height + 4};
// Labels stay above the clock line's backdrop, and above the save notice's while it shows.
constexpr float kLabelFloorY = 36, kLabelFloorWithSaveNoticeY = 60;
constexpr float kLabelGap = 15, kScreenRight = 510, kScreenLeft = 2;

bool pointer_over(const FrameInput& in, const WidgetRect& r) {
  const float x = static_cast<float>(in.screen_x()), y = static_cast<float>(in.screen_y());
  return x >= r.x - r.half_width && x <= r.x + r.half_width && y >= r.y - r.half_height && y <= r.y + r.half_height;
}

void glance_at_due(const FrameInput& in) {
  const auto& notices = calendar().notices();
  if (notices.empty() || state.hover_suppressed) return;
  if (!pointer_over(in, kBadgeRect) && !pointer_over(in, kBubbleGlanceRect)) return;
  std::strncpy(state.hover_label, due_glance_text(notices).c_str(), sizeof state.hover_label - 1);
}

// Beside the pointer, right of it where the label fits, else left of it; never over the clock
// line or the save notice below.
Place hover_label_place(const FrameInput& in) {
  const auto x = static_cast<float>(in.screen_x()), y = static_cast<float>(in.screen_y());
  const TextBox box = text_box(state.hover_label, 0, 0, kTextSize, false);
  float label_x = x + kLabelGap;
  if (label_x + box.right > kScreenRight) label_x = std::max(kScreenLeft, x - kLabelGap - box.right);
  const float floor = calendar().save_failed() ? kLabelFloorWithSaveNoticeY : kLabelFloorY;
  return {label_x, std::max(y, floor)};
}

void print_hover_label(const FrameInput& in) {
  if (!state.hover_label[0]) return;
  const Place at = hover_label_place(in);
  const float label_x = at.x, label_y = at.y;
  DrawTextBackdrop(state.hover_label, label_x, label_y, kTextSize, false);  // legible over the owl
  glPrintText(label_x, label_y, kTextSize, false, "%s", state.hover_label);
}

}  // namespace

const WebSettings& web_settings() {
  static const WebSettings settings{program_settings().search_url, program_settings().search_name,
                                    program_settings().developer_url};
  return settings;
}

Transition home_menu(const FrameInput& in, SceneClocks clocks, bool something_due) {
  reap_finished_openers();
  std::memset(state.hover_label, 0, sizeof state.hover_label);
  lift_hover_suppression_once_moved(in);
  Transition next;
  const bool calm = !something_due;  // while anything is due, the first two entries rest
  if (something_due) glColor4f(0.5f, 0.5f, 0.5f, 1);
  menu_entry(in, 0, icns[0], calm, calm ? "pianifica un nuovo evento" : kRestingEntryLabel, [&] {
    if (!calm) return;
    settle_owl_for_leaving(clocks);
    next = Transition::go(Screen::kEventList);
  });
  menu_entry(in, 1, icns[2], calm, calm ? "interagisci con Pennuzzo" : kRestingEntryLabel, [&] {
    if (calm) owl_state().question_offered = true;
  });
  glColor4f(1, 1, 1, 1);
  const std::string search_label = "apri il browser su " + web_settings().search_site_name;
  menu_entry(in, 2, icns[7], true, search_label.c_str(), [&] { open_site(in, web_settings().search_site_url); });
  menu_entry(in, 3, icns[8], true, "visita il sito degli sviluppatori!",
             [&] { open_site(in, web_settings().developer_site_url); });
  glColor4f(1, 1, 1, 1);
  menu_entry(in, 4, enable_sfx ? icns[3] : icns[4], true, "abilita/disabilita il sonoro", [] {
    enable_sfx = !enable_sfx;
    remember_sound_switch(enable_sfx);
    AudioEngine.kill_static(0);
  });
  glance_at_due(in);
  print_clock_line(in.now);
  print_save_notice();
  return next;
}

const char* last_hover_label() { return state.hover_label; }

bool home_hover_suppressed() { return state.hover_suppressed; }

void draw_hover_label(const FrameInput& in) { print_hover_label(in); }

std::string due_glance_text(const std::vector<Notice>& notices) {
  constexpr std::size_t kNamesShown = 3;
  const auto name_of = [](const Event& e) {
    const std::string name(e.name, strnlen(e.name, sizeof e.name));
    return name.empty() ? std::string("Evento") : name;
  };
  if (notices.empty()) return "";
  if (notices.size() == 1) {
    const Notice& n = notices.front();
    const std::string name = name_of(*n.event);
    switch (n.kind) {
      case NoticeKind::kDue: return name + ": \xE8 ora";
      case NoticeKind::kLate: return name + ": in ritardo";
      case NoticeKind::kToday: return name + ": oggi";
      case NoticeKind::kReminder: return name + ": promemoria";
      default: break;
    }
    const long minutes = std::max(1L, std::lround(n.minutes_left));
    return name + " tra " + std::to_string(minutes) + (minutes == 1 ? " minuto" : " minuti");
  }
  std::string text = std::to_string(notices.size()) + " eventi: ";
  for (std::size_t k = 0; k < notices.size() && k < kNamesShown; ++k)
    text += (k ? ", " : "") + name_of(*notices[k].event);
  if (notices.size() > kNamesShown) text += ", ...";
  return text;
}

void reset_home_menu_state() { state = HomeMenuState{}; }

std::string clock_line_text(const std::tm& now) {
  char line[64];
  std::snprintf(line, sizeof line, "%s %d/%d/%d %d:%02d.%02d", GetWdayStr(now.tm_wday), now.tm_mday, now.tm_mon + 1,
                now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec);
  return line;
}

float clock_line_x(std::size_t length) {
  // The last glyph's ink ends three quarters into its cell; keep it on the screen.
  constexpr float kStartX = 266, kRightEdge = 510;
  const float ink_width = text_advance(kTextSize) * static_cast<float>(length > 0 ? length - 1 : 0) + 1.5f * kTextSize;
  return std::min(kStartX, kRightEdge - ink_width);
}

Transition bubble_button(const FrameInput& in, SceneClocks clocks) {
  const bool offered = owl_state().question_offered;
  const Event* due = calendar().bubble_event();
  if (!due && !offered) return Transition::stay();
  Button bubble(in, offered ? icns[5] : icns[6], kBubbleRect.x,
                kBubbleRect.y + 3.5f * std::sin(4 * slow_motion_clock(clocks.bt, clocks.laugh)), kBubbleRect.half_width,
                kBubbleRect.half_height);
  bubble.Display(true);
  if (!bubble.isClicked()) return Transition::stay();
  if (due) return Transition::go(due->type == kTypeReminder ? Screen::kEditor : Screen::kDueEventView, due);
  settle_owl_for_leaving(clocks);
  return Transition::go(Screen::kQuiz);
}
