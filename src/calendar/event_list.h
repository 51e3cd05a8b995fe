// The event list screen's state between frames and its decisions apart from drawing:
// the scroll offset and its clamp, the rows' shading and the texts of a row.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

struct Event;

inline constexpr int kListRows = 12;

struct EventListState {
  int swap = 0;  // index in `events` of the event on the first row; survives between visits
};

EventListState& event_list_state();
void reset_event_list_state();

// The scroll offset with at most `count` events: never past the last full page, never below 0.
int clamp_swap(int swap, std::size_t count);
// Whether the down arrow has nothing below to show (at most a page left from `swap` on).
bool nothing_below(int swap, std::size_t count);

struct RowColour {
  float r, g, b, a;
};
// A row's bar: dark gold while hovered over an event, otherwise a dark shade by the index of the
// event it shows, so the shading follows the events when the list scrolls.
RowColour row_colour(int row, int swap, std::size_t count, bool hovered);

// The texts of one row: the name, the date column (today's date and weekday are "Oggi"),
// and the time column.
std::string list_name_text(const Event& event);
std::string list_date_text(const Event& event, const std::tm& now);
std::string list_time_text(const Event& event);
