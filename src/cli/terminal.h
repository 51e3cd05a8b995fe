// The owl's command line for the terminal: --add, --add-weekly, --add-reminder (each with an
// optional --description), --list, --export and --import, also with --calendar PATH. They run
// before anything of X, GL or audio starts, and end the program.
#pragma once

#include <optional>

// Exit statuses: 0 done, 1 the calendar could not be read, written or handed its events,
// 2 bad arguments (one line on stderr each time something is wrong).
inline constexpr int kTerminalDone = 0;
inline constexpr int kTerminalFailed = 1;
inline constexpr int kTerminalBadArguments = 2;

// The exit status of the terminal command on the command line; nullopt when it names none
// (the owl starts as usual).
std::optional<int> run_terminal_command(int argc, char** argv);
