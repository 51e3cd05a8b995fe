// The home scene's menu column, clock line, hover label and the bubble button in the
// owl's thought cloud, with their actions and the three web settings.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "engine/frame_input.h"
#include "shared/navigation.h"

// The scene clocks the menu's actions set back: a laugh and its clock, and the base clock.
struct SceneClocks {
  float& bt;
  bool& laugh;
  float& lte;
};

// Where the web entries lead; read once from the environment, with defaults.
struct WebSettings {
  std::string search_site_url;
  std::string search_site_name;
  std::string developer_site_url;
};
const WebSettings& web_settings();

// Shown just above the clock line while the latest save of the calendar failed; else while an
// event could not be added to a full calendar; else once a save has kept another program's
// calendar file aside (for the rest of the run).
inline constexpr const char* kSaveNoticeText = "calendario non salvato";
inline constexpr const char* kFullNoticeText = "calendario pieno";
inline constexpr const char* kKeptNoticeText = "altra copia conservata";
inline constexpr float kSaveNoticeX = 266;
inline constexpr float kSaveNoticeY = 34;

// Menu, then the clock line (with the save notice) and the hover label; the first two
// entries rest while something is due. Returns where a click on an entry leads.
Transition home_menu(const FrameInput& input, SceneClocks clocks, bool something_due);

// What the menu keeps: the label of the entry under the pointer, rebuilt by every menu frame
// and shown beside the pointer; and, once a site is opened, no hover at all (no label, no
// tint) while the pointer stays where the click left it, since the browser now has the user's
// eyes. A move of the pointer, or its leaving the window, brings the hover back.
struct HomeMenuState {
  char hover_label[512] = {};
  bool hover_suppressed = false;
  float suppressed_at_x = 0, suppressed_at_y = 0;  // the pointer as the click's frame saw it, window pixels
};
void reset_home_menu_state();
// The label the menu frame chose, beside the pointer: drawn last, over the bubble and the badge.
void draw_hover_label(const FrameInput& input);

bool home_hover_suppressed();
// The label the last menu frame showed beside the pointer ("" for none).
const char* last_hover_label();

// The clock line: weekday, date and time with two-digit minutes and seconds.
std::string clock_line_text(const std::tm& now);
// Its first pen x: from 266, or further left when a long line would run off the screen.
float clock_line_x(std::size_t length);

// The glance: what is due, as the label over the badge or the bubble shows it (Latin-1, as
// the font draws): "Dentista tra 30 minuti", "2 eventi: Dentista, Yoga"; "" for nothing.
std::string due_glance_text(const std::vector<Notice>& notices);
// The label of a menu entry resting while something is due: why it rests.
inline constexpr const char* kRestingEntryLabel = "prima guarda l'avviso";

// The bubble button: opens a due event (a reminder in the editor, others in the view), or
// accepts the question offer and opens the quiz.
Transition bubble_button(const FrameInput& input, SceneClocks clocks);
