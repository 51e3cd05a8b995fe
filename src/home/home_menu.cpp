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
#include "calendar/event.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/owl_behaviour.h"
#include "platform/browser.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "quiz/quiz_screen.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

constexpr float kTextSize = 10;

HomeMenuState state;

void open_site(const std::string& url) {
  open_url(url);
  // Move the stored pointer away from the menu column.
  touch_coord_x = 256;
  touch_coord_y = 256;
}

void leave_for_event_list(SceneClocks clocks) {
  AudioEngine.kill_static(0);
  clocks.laugh = false;
  clocks.bt = 0;
  clocks.lte = 0;
  open_event_list();
}

// One entry: draw, act when clicked, and offer its label while hovered.
template <typename Action>
void menu_entry(int index, GLuint icon, bool highlight, const char* label, Action action) {
  const WidgetRect& place = kMenuEntryRects[index];
  Button entry(icon, place.x, place.y, place.half_width, place.half_height);
  entry.Display(highlight);
  if (entry.isClicked()) action();
  if (entry.isSelected()) std::strncpy(state.hover_label, label, sizeof state.hover_label - 1);
}

void print_clock_line(const std::tm& now) {
  const std::string line = clock_line_text(now);
  const float x = clock_line_x(line.size());
  DrawTextBackdrop(line.c_str(), x, 10, kTextSize, false);
  glPrintText(x, 10, kTextSize, false, "%s", line.c_str());
}

// Just above the clock line, in red on a dark shadow, while the calendar is not on disk: the
// user must not believe an event is kept when it would be lost at exit.
void print_save_notice() {
  if (!calendar_save_failed()) return;
  glColor4f(0, 0, 0, 1);
  glPrintText(kSaveNoticeX + 1.5f, kSaveNoticeY - 1.5f, kTextSize, false, "%s", kSaveNoticeText);
  glColor4f(1, 0.15f, 0.15f, 1);
  glPrintText(kSaveNoticeX, kSaveNoticeY, kTextSize, false, "%s", kSaveNoticeText);
  glColor4f(1, 1, 1, 1);
}

void print_hover_label() {
  if (!state.hover_label[0]) return;
  const float width = static_cast<float>(window_width_px);
  const float height = static_cast<float>(window_height_px);
  const int x = static_cast<int>(proportional(width, 512.0f, touch_coord_x));
  const int y = static_cast<int>(512.0f * touch_coord_y / height);
  const float label_x = static_cast<float>(x + 15), label_y = static_cast<float>(512 - y);
  DrawTextBackdrop(state.hover_label, label_x, label_y, kTextSize, false);  // legible over the owl
  glPrintText(label_x, label_y, kTextSize, false, "%s", state.hover_label);
}

}  // namespace

const WebSettings& web_settings() {
  static const WebSettings settings{program_settings().search_url, program_settings().search_name,
                                    program_settings().developer_url};
  return settings;
}

std::tm home_menu(SceneClocks clocks) {
  reap_finished_openers();
  std::memset(state.hover_label, 0, sizeof state.hover_label);
  const bool calm = n_notify == 0;  // while anything is due, the first two entries rest
  if (n_notify > 0) glColor4f(0.5f, 0.5f, 0.5f, 1);
  menu_entry(0, icns[0], calm, "pianifica un nuovo evento", [&] {
    if (calm) leave_for_event_list(clocks);
  });
  menu_entry(1, icns[2], calm, "interagisci con Pennuzzo", [&] {
    if (calm) spawn_question = true;
  });
  glColor4f(1, 1, 1, 1);
  const std::string search_label = "apri il browser su " + web_settings().search_site_name;
  menu_entry(2, icns[7], true, search_label.c_str(), [] { open_site(web_settings().search_site_url); });
  menu_entry(3, icns[8], true, "visita il sito degli sviluppatori!",
             [] { open_site(web_settings().developer_site_url); });
  glColor4f(1, 1, 1, 1);
  menu_entry(4, enable_sfx ? icns[3] : icns[4], true, "abilita/disabilita il sonoro", [] {
    enable_sfx = !enable_sfx;
    remember_sound_switch(enable_sfx);
    AudioEngine.kill_static(0);
  });
  const std::tm now = local_time_now();
  print_clock_line(now);
  print_save_notice();
  print_hover_label();
  return now;
}

const char* last_hover_label() { return state.hover_label; }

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

void bubble_button(SceneClocks clocks) {
  if (!((new_notify && edit_event) || spawn_question)) return;
  Button bubble(spawn_question ? icns[5] : icns[6], kBubbleRect.x,
                kBubbleRect.y + 3.5f * std::sin(4 * slow_motion_clock(clocks.bt, clocks.laugh)), kBubbleRect.half_width,
                kBubbleRect.half_height);
  bubble.Display(true);
  if (!bubble.isClicked()) return;
  if (new_notify && edit_event) {
    if (edit_event->type == kTypeReminder) {
      open_event_in_editor(edit_event);
      force_back_hm = true;
    } else {
      open_event_in_view(edit_event);
    }
    return;
  }
  AudioEngine.kill_static(0);
  clocks.laugh = false;
  clocks.bt = 0;
  clocks.lte = 0;
  start_quiz_on_random_question();
}
