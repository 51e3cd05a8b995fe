// Due-event scan, notification sound and count badge.
#include "home/due_event_watcher.h"

#include <GL/gl.h>

#include <cmath>

#include "audio/audio_engine.h"
#include "calendar/due_times.h"
#include "calendar/event.h"
#include "engine/engine.h"
#include "home/desktop_notices.h"
#include "shared/state.h"

namespace {

constexpr float kNotifyRepeatSeconds = 35;
void record_notification(Event& event) {
  new_notify = true;
  edit_event = &event;
  ++n_notify;
}

}  // namespace

void due_event_scan(const std::tm& now, float dt) {
  n_notify = 0;
  new_notify = false;
  sort_events();
  // Both passes run from the back, so edit_event ends on the notified event nearest the
  // front: an appointment or weekly event if any, else a reminder.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->type != kTypeReminder) continue;
    it->remind_timer += dt;
    if (reminder_due(*it)) record_notification(*it);
  }
  const std::int64_t now_instant = instant_of(now);
  // A weekly event's record says which of its occurrences are told (due_times.h), so it
  // needs no re-arming here; an appointment is done once seen after its time.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    Event& event = *it;
    if (event.type == kTypeReminder || (event.notified_due && event.type != kTypeWeekly)) continue;
    if (notice_due(event, notice_minutes_left(event, now, now_instant))) record_notification(event);
  }
}

void notify_sound_tick(float& play_sfx_te, float dt) {
  if (n_notify <= 0) {
    play_sfx_te = 999;
    return;
  }
  play_sfx_te += dt;
  if (play_sfx_te > kNotifyRepeatSeconds) {
    AudioEngine.spawn_static(0, "notify.wav", false);
    play_sfx_te = 0;
  }
}

void notify_sound_and_badge(float& play_sfx_te, float bt, float dt) {
  notify_sound_tick(play_sfx_te, dt);
  if (n_notify <= 0) return;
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
    glColor4f(1, 1, 1, 1);
  glPopMatrix();
  // clang-format on
  glPrintText(459, 401 + bob, 10, true, "%d", n_notify);
}

void due_event_watch_tick(float& play_sfx_te, const std::tm& now, float reminder_dt, float dt) {
  due_event_scan(now, reminder_dt);
  announce_new_notices(now);
  notify_sound_tick(play_sfx_te, dt);
}
