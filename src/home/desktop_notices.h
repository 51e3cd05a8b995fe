// Every notice of the due-event watcher (60 and 30 minutes before, due, a reminder) is also
// sent once to the desktop's notification service, so it reaches a user who is not looking
// at the owl. A click on it brings the owl to the front, on the home scene with its bubble.
#pragma once

#include <ctime>
#include <string>

struct Event;

// Which notice an event is counted for now (the watcher's rules), or none.
enum class NoticeKind { kNone, kSixty, kThirty, kDue, kReminder };
NoticeKind notice_kind(const Event& event, const std::tm& now);

// The notification's body: the event's name and when, e.g. "Dentista: tra 30 minuti".
std::string notice_body(const Event& event, NoticeKind kind, double minutes_left);

// Off until the program switches it on from its setting (so tests that draw the home scene
// send nothing). The setting: PENNUZZO_NOTIFICATIONS=0 turns notifications off.
void set_desktop_notices(bool on);
bool desktop_notices_setting();

// After each scan: sends the notices that were not counted at the previous scan, once each.
// A notice that ends (seen in the view, a reminder confirmed) and comes again is sent again.
void announce_new_notices(const std::tm& now);

// Forgets what was sent (tests).
void reset_desktop_notices();
