// Every notice the calendar's scan finds (60 and 30 minutes before, due, late, a reminder) is
// also sent once to the desktop's notification service, so it reaches a user who is not
// looking at the owl. A click on it brings the owl to the front, on the home scene.
#pragma once

#include <string>
#include <vector>

#include "calendar/calendar.h"

// The notification's body: the event's name and when, e.g. "Dentista: tra 30 minuti".
std::string notice_body(const Event& event, NoticeKind kind, double minutes_left);

// Off until the program switches it on from its setting (so tests that draw the home scene
// send nothing). The setting: PENNUZZO_NOTIFICATIONS=0 turns notifications off.
void set_desktop_notices(bool on);
bool desktop_notices_setting();

// After each scan: sends the notices that were not owed at the previous scan, once each. A
// notice that ends and comes again for a new occurrence (a reminder's next interval, a weekly
// event's next week, an event moved) is sent again; for the same occurrence (the clock set
// back over it) it is not.
void announce_new_notices(const std::vector<Notice>& notices);

// Forgets what was sent (tests).
void reset_desktop_notices();
