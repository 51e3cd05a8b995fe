// database.bin files for the robustness runs, written through the program's own SaveEvents.
#pragma once

#include <filesystem>

// One appointment due at this very minute, so a program started there plays notify.wav at once.
void write_due_database(const std::filesystem::path& dir);
// `count` appointments next year, none of them due.
void write_future_database(const std::filesystem::path& dir, int count);
