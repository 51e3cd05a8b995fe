// Every notice the calendar's scan finds (60 and 30 minutes before, due, late, a reminder) is
// also sent once to the desktop's notification service, so it reaches a user who is not
// looking at the owl. A click on it brings the owl to the front, on the home scene.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "platform/desktop_notify.h"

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

// The picture every notice carries (the owl's icon); null: none.
void set_desktop_notice_image(std::shared_ptr<const DesktopImage> image);
// The notice's buttons, where the server offers actions: "Apri" (its default action, which
// brings the owl forward), "Rimanda 10 minuti" and "Fatto" (as the view's dismiss; a reminder
// starts its interval again).
inline constexpr int kDesktopSnoozeMinutes = 10;
// An answer to "Rimanda 10 minuti" or "Fatto" on the notice of an event still owed it; any
// other (a notice already answered in the owl) changes nothing.
void answer_desktop_notice(const NotificationAnswer& answer, const std::tm& now);

// Forgets what was sent (tests).
void reset_desktop_notices();
