// The due-event watcher of the home scene: every frame it looks through the events for
// appointments and weekly events 60 and 30 minutes before their time or past it, and for
// reminders whose interval has run out; then the repeating notification sound and badge.
#pragma once

#include <ctime>

#include "calendar/event.h"  // the notice rules: reminder_due, notice_due, minutes_left

// One scan: recomputes n_notify and new_notify, points edit_event at the event the bubble
// opens and advances reminders by dt seconds of real time.
void due_event_scan(const std::tm& now, float dt);

// The notification sound alone: at once when something falls due, then every 35 s.
void notify_sound_tick(float& play_sfx_te, float dt);

// The repeating sound (every 35 s while anything is due, whatever enable_sfx says) and the
// badge with the count. play_sfx_te: seconds since the sound last started (999 at rest).
void notify_sound_and_badge(float& play_sfx_te, float bt, float dt);

// The watcher without the picture, for a window that is not drawn: the scan with its desktop
// notices (reminders advanced by reminder_dt seconds) and the notification sound (dt seconds).
void due_event_watch_tick(float& play_sfx_te, const std::tm& now, float reminder_dt, float dt);
