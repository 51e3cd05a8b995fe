// Calendars written for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>

// database.bin in `dir` for a clock at Thursday 17 December 2026, 17:10: an appointment at
// 17:30 ("Dentista"), a weekly event on Mondays, a reminder every 2 hours (announced at
// start-up) and an appointment next month.
void write_tour_calendar(const std::filesystem::path& dir);

// database.bin in `dir` with one weekly event, "Corso", on Thursdays at 10:00, whose record says
// its occurrence of Thursday 10 December 2026 was told (so the next, on the 17th, is still to tell).
void write_weekly_calendar(const std::filesystem::path& dir);

// The same event as the first release kept it: made on 3 December 2026, never marked told.
void write_first_release_weekly_calendar(const std::filesystem::path& dir);

// database.bin in `dir` with one appointment, "Dentista", on 17 December 2026 at hour:minute.
void write_appointment_calendar(const std::filesystem::path& dir, int hour, int minute);

// The names of the events in dir/database.bin, each followed by a newline, in file order.
std::string read_calendar_names(const std::filesystem::path& dir);
