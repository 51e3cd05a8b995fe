// The program as a desktop citizen: its command line, one owl per calendar, its files found,
// its window's identity, size and place, and the settings it remembers between runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Handles --help and --version (exit status 0) and refuses options it does not know, after
// printing the usage (status 2). nullopt: go on. The toolkit's own options pass.
std::optional<int> handle_command_line(int argc, char** argv);
// The --calendar PATH options handle_command_line took, in order.
const std::vector<std::string>& command_line_calendars();
// The X display named by -display on the command line, if any.
std::optional<std::string> display_option(int argc, char** argv);

// Reads the settings (load_program_settings), finds the runtime files and the calendar, and
// takes the calendar's lock. false: another
// owl keeps this calendar and was asked to come to the front; the caller exits with 0.
bool claim_calendar(int argc, char** argv);

// Reads the window's icon and makes its sizes on a thread of its own while the window is
// created; settle_window takes the result. Call after claim_calendar (which finds the runtime
// files) and glutInit.
void start_preparing_icon();

// The window's side in pixels at a scale (300 at 1).
int window_side_for(double scale);
// The settings' scale (PENNUZZO_SCALE, held to 0.5 to 4) when given, else the desktop's.
double chosen_scale(double desktop);

// Before the window: the sound switch and the window's first size and place, from the
// settings file under the environment's overrides.
void prepare_window_from_settings();
// After the window exists: identity, square shape, scale, state hints, the lock's record, and
// the watch that writes the window's place to the settings file when the user moves it.
void settle_window();
