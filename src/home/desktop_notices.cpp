// The calendar's notices as desktop notifications, remembered between scans by the event's
// identity so that each notice goes out once.
#include "home/desktop_notices.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "calendar/calendar.h"
#include "calendar/event.h"
#include "calendar/notices.h"
#include "platform/desktop_notify.h"
#include "platform/local_time.h"
#include "platform/program_settings.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kTitle = "Pennuzzo";
constexpr const char* kIcon = "pennuzzo";  // the owl's icon, installed in the icon theme
// Notices wait for the notification worker in a small queue: a calendar with thousands of
// events due at once sends a few per scan, and the rest at the scans after.
constexpr int kMaxSentPerScan = 8;

bool enabled = false;
// Event identity -> the notice sent for it and still counted at the last scan.
std::map<std::string, NoticeKind> counted;
// The notices sent, each for its occurrence (identity, kind and, for a weekly event, the day
// of its occurrence): one that ends because the clock was set back, and comes again for the
// same occurrence, is not sent again. Reminders are not kept: each interval is a new notice.
// The oldest are forgotten past kMostRemembered.
constexpr std::size_t kMostRemembered = 4096;
std::set<std::string> sent_for_occurrence;
std::deque<std::string> sent_in_order;

// Pointers into the list are not kept: what identifies an event is what the user set.
std::string identity(const Event& e) {
  char key[128];
  std::snprintf(key, sizeof key, "%d|%d-%d-%d|%d:%d|%d|%d|", e.type, e.date.year, e.date.month, e.date.day, e.time.hour,
                e.time.minute, e.wday, e.remind_every);
  return key + std::string(e.name, strnlen(e.name, sizeof e.name));
}

std::string occurrence_key(const Event& event, NoticeKind kind, const std::tm& now) {
  std::string key = identity(event) + "|" + std::to_string(static_cast<int>(kind));
  if (event.type == kTypeWeekly)
    if (const std::optional<WeeklyOccurrence> occurrence = occurrence_to_tell(event, now))
      key += "|" + std::to_string(occurrence->day);
  // A notice back from a snooze is sent again: the user asked to be told once more.
  const unsigned rounds = calendar().snooze_rounds(&event);
  if (rounds > 0) key += "|snoozed " + std::to_string(rounds);
  return key;
}

// Whether the notice was sent for this occurrence before; remembers it from now on.
bool sent_before(const Event& event, NoticeKind kind, const std::tm& now) {
  if (kind == NoticeKind::kReminder) return false;
  std::string key = occurrence_key(event, kind, now);
  if (!sent_for_occurrence.insert(key).second) return true;
  sent_in_order.push_back(std::move(key));
  if (sent_in_order.size() > kMostRemembered) {
    sent_for_occurrence.erase(sent_in_order.front());
    sent_in_order.pop_front();
  }
  return false;
}

std::string event_name(const Event& e) {
  const std::string name(e.name, strnlen(e.name, sizeof e.name));
  return name.empty() ? "Evento" : name;
}

// ---- Answerable notices: urgency, the owl's picture, the buttons and their answers.
std::shared_ptr<const DesktopImage> notice_image;
constexpr const char* kSnoozeAction = "snooze";
constexpr const char* kDoneAction = "done";

// Tagged by the event's identity: a later notice of the event replaces this one on screen.
DesktopNotification answerable_notice(const Event& event, NoticeKind kind, double minutes) {
  DesktopNotification n;
  n.title = kTitle;
  n.body = notice_body(event, kind, minutes);
  n.icon = kIcon;
  n.tag = identity(event);
  n.critical = kind == NoticeKind::kDue || kind == NoticeKind::kLate;
  n.actions = {{kSnoozeAction, "Rimanda 10 minuti"}, {kDoneAction, "Fatto"}};
  n.image = notice_image;
  return n;
}

}  // namespace

void set_desktop_notice_image(std::shared_ptr<const DesktopImage> image) { notice_image = std::move(image); }

void answer_desktop_notice(const NotificationAnswer& answer, const std::tm& now) {
  const Notice* answered = nullptr;
  for (const Notice& notice : calendar().notices())
    if (identity(*notice.event) == answer.tag) answered = &notice;
  if (!answered) return;
  const Event* event = answered->event;
  if (answer.action == kSnoozeAction) {
    calendar().snooze(event, answered->kind, now, kDesktopSnoozeMinutes);
  } else if (answer.action == kDoneAction && event->type == kTypeReminder) {
    Event restarted = *event;
    restarted.remind_timer = 0;
    calendar().replace(event, restarted);
  } else if (answer.action == kDoneAction) {
    calendar().dismiss(event, now);
  }
}

// The name is Latin-1, as the calendar holds it; the notification speaks UTF-8.
std::string notice_body(const Event& event, NoticeKind kind, double minutes) {
  const std::string name = latin1_to_utf8(event_name(event));
  switch (kind) {
    case NoticeKind::kDue:
    case NoticeKind::kLate: return name + ": è ora";
    case NoticeKind::kReminder: return name + ": promemoria";
    case NoticeKind::kToday: return name + ": oggi";
    default: break;
  }
  const long whole = minutes < 1 ? 1 : static_cast<long>(minutes);
  return name + ": tra " + std::to_string(whole) + (whole == 1 ? " minuto" : " minuti");
}

void set_desktop_notices(bool on) { enabled = on; }

bool desktop_notices_setting() { return program_settings().notifications; }

void announce_new_notices(const std::vector<Notice>& notices) {
  if (!enabled) return;
  const std::tm now = local_time_now();
  std::map<std::string, NoticeKind> now_counted;
  int sent = 0;
  for (const Notice& notice : notices) {
    const std::string key = identity(*notice.event);
    const auto before = counted.find(key);
    const bool already_sent = before != counted.end() && before->second == notice.kind;
    // Events alike in all the user set are one notice; one not sent yet waits for a later scan.
    if (!already_sent && (now_counted.count(key) || sent == kMaxSentPerScan)) continue;
    now_counted[key] = notice.kind;
    if (already_sent || sent_before(*notice.event, notice.kind, now)) continue;
    desktop_notify(answerable_notice(*notice.event, notice.kind, notice.minutes_left));
    ++sent;
  }
  counted.swap(now_counted);
}

void reset_desktop_notices() {
  counted.clear();
  sent_for_occurrence.clear();
  sent_in_order.clear();
}
