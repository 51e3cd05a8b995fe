// The watch of the calendar, the notification sound and the count badge.
#include "home/due_event_watcher.h"

#include <GL/gl.h>

#include <cmath>

#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "engine/engine.h"
#include "home/desktop_notices.h"
#include "platform/local_time.h"
#include "shared/state.h"

namespace {

constexpr float kNotifyRepeatSeconds = 35;
WatcherState state;

}  // namespace

WatcherState& watcher_state() { return state; }
void reset_watcher_state() { state = WatcherState{}; }

namespace {

// Sums real seconds, ignoring negative steps; below 10 it returns false without looking at the
// zone. The sum restarts from 0, so a single 25 s step makes one check, not two.
bool time_zone_changed(float real_dt) {
  state.zone_check_te += real_dt > 0 ? real_dt : 0;
  if (state.zone_check_te < kZoneCheckSeconds) return false;
  state.zone_check_te = 0;
  return follow_time_zone_change();
}

}  // namespace

void watch_calendar(const std::tm& now, float reminder_dt, float dt) {
  const bool zone_changed = time_zone_changed(reminder_dt);
  if (zone_changed) calendar().replan();
  // The caller's now was taken before the zone change was noticed, so it is read again.
  const auto& notices = calendar().scan(zone_changed ? local_time_now() : now, reminder_dt);
  announce_new_notices(notices);
  notify_sound_tick(state.play_sfx_te, notices.size(), dt);
}

// The resting 999 already exceeds 35, so the first tick with something due plays at once; another
// event joining meanwhile waits out the running interval.
void notify_sound_tick(float& play_sfx_te, std::size_t due, float dt) {
  if (due == 0) {
    play_sfx_te = 999;
    return;
  }
  play_sfx_te += dt;
  if (play_sfx_te > kNotifyRepeatSeconds) {
    AudioEngine.spawn_static(0, "notify.wav", false);
    play_sfx_te = 0;
  }
}

void draw_notify_badge(std::size_t due, float bt) {
  if (due == 0) return;
  // The count is printed after the matrix is popped, so it adds this offset itself to move with
  // the circle.
  const float bob = 3.5f * std::sin(4 * bt);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // clang-format off
  glPushMatrix();
    glTranslatef(194, 145 + bob, 0);
    glBindTexture(GL_TEXTURE_2D, notify_circle);
    glColor4f(0.85f, 0.85f, 0.85f, 1);
    DrawRect(40, 40, 0);
    // glPopMatrix does not restore the colour, so the circle's grey is undone here.
    glColor4f(1, 1, 1, 1);
  glPopMatrix();
  // clang-format on
  glPrintText(459, 401 + bob, 10, true, "%zu", due);
}
