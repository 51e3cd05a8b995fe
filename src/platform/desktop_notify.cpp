// libnotify behind desktop_notify.h. libnotify and its bus connection start with the first
// notification, so a run that never notifies pays nothing for them.
#include "platform/desktop_notify.h"

#include <libnotify/notify.h>

#include <cstdio>
#include <deque>

namespace {

constexpr const char* kAppName = "pennuzzo";
constexpr std::size_t kKeptNotifications = 8;  // the newest ones can still report a click

bool started = false;
bool unavailable_reported = false;
bool activated = false;
// A notification must stay alive for its action to reach us; the oldest are let go.
std::deque<NotifyNotification*> kept;

bool start_library() {
  if (!started) started = notify_init(kAppName);
  return started;
}

bool server_has(const char* capability) {
  GList* caps = notify_get_server_caps();
  bool found = false;
  for (GList* c = caps; c; c = c->next)
    if (g_strcmp0(static_cast<const char*>(c->data), capability) == 0) found = true;
  g_list_free_full(caps, g_free);
  return found;
}

void report_unavailable_once(const char* why) {
  if (unavailable_reported) return;
  unavailable_reported = true;
  std::fprintf(stderr, "pennuzzo: desktop notifications unavailable (%s)\n", why ? why : "no notification service");
}

void on_activated(NotifyNotification*, char*, gpointer) { activated = true; }

void keep(NotifyNotification* notification) {
  kept.push_back(notification);
  if (kept.size() <= kKeptNotifications) return;
  g_object_unref(kept.front());
  kept.pop_front();
}

std::string body_for_server(const std::string& body) {
  if (!server_has("body-markup")) return body;
  gchar* escaped = g_markup_escape_text(body.c_str(), -1);
  std::string text = escaped;
  g_free(escaped);
  return text;
}

}  // namespace

bool desktop_notify(const DesktopNotification& n) {
  if (!start_library()) {
    report_unavailable_once("libnotify did not start");
    return false;
  }
  // Asking for the capabilities first also tells whether a service answers at all.
  gchar *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  if (!notify_get_server_info(&name, &vendor, &version, &spec)) {
    report_unavailable_once(nullptr);
    return false;
  }
  g_free(name), g_free(vendor), g_free(version), g_free(spec);
  NotifyNotification* notification =
      notify_notification_new(n.title.c_str(), body_for_server(n.body).c_str(), n.icon.c_str());
  if (server_has("actions"))
    notify_notification_add_action(notification, "default", "Apri", on_activated, nullptr, nullptr);
  GError* error = nullptr;
  if (!notify_notification_show(notification, &error)) {
    report_unavailable_once(error ? error->message : nullptr);
    if (error) g_error_free(error);
    g_object_unref(notification);
    return false;
  }
  keep(notification);
  return true;
}

void desktop_notify_pump() {
  if (!started) return;
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool desktop_notify_take_activation() {
  const bool was = activated;
  activated = false;
  return was;
}
