// The watcher's notices as desktop notifications: which notice each event is counted for,
// remembered between scans by the event's identity so that each notice goes out once.
#include "home/desktop_notices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "calendar/event.h"
#include "home/due_event_watcher.h"
#include "platform/desktop_notify.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kReminderType = 2;
constexpr const char* kTitle = "Pennuzzo";
constexpr const char* kIcon = "pennuzzo";  // the owl's icon, installed in the icon theme
// Each send is a round trip to the service: a calendar with thousands of events due at once
// sends a few per scan, and the rest at the scans after, so no frame waits on all of them.
constexpr int kMaxSentPerScan = 8;

bool enabled = false;
// Event identity -> the notice sent for it and still counted at the last scan.
std::map<std::string, NoticeKind> counted;

// Pointers into the list are not kept: what identifies an event is what the user set.
std::string identity(const Event& e) {
  char key[128];
  std::snprintf(key, sizeof key, "%d|%d-%d-%d|%d:%d|%d|%d|", e.type, e.date.year, e.date.month, e.date.day, e.time.hour,
                e.time.minute, e.wday, e.remind_every);
  return key + std::string(e.name, strnlen(e.name, sizeof e.name));
}

std::string event_name(const Event& e) {
  const std::string name(e.name, strnlen(e.name, sizeof e.name));
  return name.empty() ? "Evento" : name;
}

}  // namespace

NoticeKind notice_kind(const Event& event, const std::tm& now) {
  if (event.type == kReminderType) return reminder_due(event) ? NoticeKind::kReminder : NoticeKind::kNone;
  if (event.notified_due) return NoticeKind::kNone;
  const double left = minutes_left(event, now);
  if (!notice_due(event, left)) return NoticeKind::kNone;
  if (left <= 0) return NoticeKind::kDue;
  return left <= 30 && !event.notified_30 ? NoticeKind::kThirty : NoticeKind::kSixty;
}

// The name is Latin-1, as the calendar holds it; the notification speaks UTF-8.
std::string notice_body(const Event& event, NoticeKind kind, double minutes) {
  const std::string name = latin1_to_utf8(event_name(event));
  switch (kind) {
    case NoticeKind::kDue: return name + ": è ora";
    case NoticeKind::kReminder: return name + ": promemoria";
    default: break;
  }
  const long whole = minutes < 1 ? 1 : static_cast<long>(minutes);
  return name + ": tra " + std::to_string(whole) + (whole == 1 ? " minuto" : " minuti");
}

void set_desktop_notices(bool on) { enabled = on; }

// Read from the environment for now; a settings file can take its place here.
bool desktop_notices_setting() {
  const char* value = std::getenv("PENNUZZO_NOTIFICATIONS");
  return !(value && std::strcmp(value, "0") == 0);
}

void announce_new_notices(const std::tm& now) {
  if (!enabled) return;
  std::map<std::string, NoticeKind> now_counted;
  int sent = 0;
  for (const Event& event : events) {
    const NoticeKind kind = notice_kind(event, now);
    if (kind == NoticeKind::kNone) continue;
    const std::string key = identity(event);
    const auto before = counted.find(key);
    const bool already_sent = before != counted.end() && before->second == kind;
    // Events alike in all the user set are one notice; one not sent yet waits for a later scan.
    if (!already_sent && (now_counted.count(key) || sent == kMaxSentPerScan)) continue;
    now_counted[key] = kind;
    if (already_sent) continue;
    desktop_notify({kTitle, notice_body(event, kind, minutes_left(event, now)), kIcon});
    ++sent;
  }
  counted.swap(now_counted);
}

void reset_desktop_notices() { counted.clear(); }
