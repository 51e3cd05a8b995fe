// The program as a desktop citizen: its command line, one owl per calendar, its files found,
// its window's identity, size and place, and the settings it remembers between runs.
#pragma once

#include <optional>
#include <string>

// Handles --help and --version (exit status 0) and refuses options it does not know, after
// printing the usage (status 2). nullopt: go on. The toolkit's own options pass.
std::optional<int> handle_command_line(int argc, char** argv);
// The X display named by -display on the command line, if any.
std::optional<std::string> display_option(int argc, char** argv);

// Finds the runtime files and the calendar, and takes the calendar's lock. false: another
// owl keeps this calendar and was asked to come to the front; the caller exits with 0.
bool claim_calendar(int argc, char** argv);

// Reads the window's icon and makes its sizes on a thread of its own while the window is
// created; settle_window takes the result. Call after claim_calendar (which finds the runtime
// files) and glutInit.
void start_preparing_icon();

// The window's side in pixels at a scale (300 at 1).
int window_side_for(double scale);
// PENNUZZO_SCALE when it holds a number from 0.5 to 4, else the desktop's scale.
double chosen_scale(double desktop);

// Before the window: the settings file, read with the environment's overrides, and the
// window's first size and place.
void prepare_window_from_settings();
// After the window exists: identity, square shape, scale, state hints, the lock's record, and
// the watch that writes the settings back when the window moves or the sound is switched.
void settle_window();
