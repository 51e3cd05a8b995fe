// Where the user's settings, calendar and lock are, found the same way by the owl and by the
// terminal commands, so both always mean the same database.bin.
#pragma once

#include <string>
#include <vector>

// Reads the settings (load_program_settings), finds the runtime files and the data folder
// (creating the data folder), and uses them. One line on stderr when no folder holds the
// runtime files and the working directory is used.
void find_user_folders();

// The calendar's lock beside the file database.bin resolves to.
std::string calendar_lock_path();
// The folder beside the lock through which the terminal hands events to a running owl.
std::string inbox_folder_path();

// The other calendars to read: the settings' "calendar =" lines, then `extra`, with "~/"
// standing for the home folder. The folder the owl publishes to is left out (one line): its
// events are the owl's own, and would be told twice.
std::vector<std::string> other_calendar_paths(const std::vector<std::string>& extra);
