// Local calendar time: the one place the program asks the OS what time it is.
// Tests pin it to a fixed broken-down time.
#pragma once

#include <ctime>

// The current local broken-down time (tm_mon from 0, tm_year since 1900, tm_wday 0 = Sunday).
std::tm local_time_now();
// The current calendar time in seconds (seeding the random generator).
std::time_t calendar_time_now();
// Seconds until the wall clock turns its next whole second (a clock showing seconds changes then).
double seconds_to_next_wall_second();

// Reads the system's time zone again (/etc/localtime replaced, as a travelling laptop does;
// TZ, when set, stays what it was). True when the local time's rules differ from those of the
// previous call (never at the first).
bool follow_time_zone_change();

// With a value, every later local_time_now() returns it (tm_wday as given); nullptr unpins.
void pin_local_time(const std::tm* pinned);
