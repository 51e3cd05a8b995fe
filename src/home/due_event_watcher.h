// The due-event watcher: every frame, and every background tick while no frame is drawn,
// whatever the screen, it runs the calendar's scan, sends the desktop notices of what newly
// fell due and repeats the notification sound; the home scene draws the badge with the count.
#pragma once

#include <cstddef>
#include <ctime>

struct WatcherState {
  float play_sfx_te = 999;  // seconds since the notification sound last started (999 at rest)
  float zone_check_te = 0;  // real seconds since the system's time zone was last looked at
};
WatcherState& watcher_state();
void reset_watcher_state();

// One watch: the scan (reminders advanced by reminder_dt seconds of real time), its desktop
// notices, and the notification sound (dt seconds on). Every kZoneCheckSeconds the system's
// time zone is read again; a change plans the calendar anew and the scan takes the new time.
inline constexpr float kZoneCheckSeconds = 10;
void watch_calendar(const std::tm& now, float reminder_dt, float dt);

// The notification sound alone: at once when something falls due, then every 35 s while
// anything is due, whatever enable_sfx says.
void notify_sound_tick(float& play_sfx_te, std::size_t due, float dt);

// The badge with the count, bobbing with the cloud.
void draw_notify_badge(std::size_t due, float bt);
