// libnotify behind desktop_notify.h. The library (with GLib and GIO under it) is loaded with
// the first notification, so a run that never notifies pays nothing for it: no start-up
// time, no memory. Without the library, notifications are simply unavailable.
#include "platform/desktop_notify.h"

#include <dlfcn.h>
#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/program_settings.h"

namespace {

constexpr const char* kAppName = "pennuzzo";
constexpr const char* kLibrary = "libnotify.so.4";
constexpr std::size_t kKeptNotifications = 8;  // the newest ones can still report a click

// The functions used, looked up in the loaded libraries.
struct Api {
  decltype(&notify_init) init;
  decltype(&notify_get_server_caps) get_server_caps;
  decltype(&notify_get_server_info) get_server_info;
  decltype(&notify_notification_new) notification_new;
  decltype(&notify_notification_add_action) add_action;
  decltype(&notify_notification_show) show;
  decltype(&g_object_unref) object_unref;
  decltype(&g_free) free;
  decltype(&g_list_free_full) list_free_full;
  decltype(&g_error_free) error_free;
  decltype(&g_markup_escape_text) markup_escape_text;
  decltype(&g_main_context_iteration) main_context_iteration;
};

enum class Start { kNotYet, kReady, kFailed };
Start start = Start::kNotYet;
Api api{};
bool unavailable_reported = false;
bool activated = false;
// A notification must stay alive for its action to reach us; the oldest are let go.
std::deque<NotifyNotification*> kept;

template <typename F>
bool find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

bool load_api() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  // libnotify pulls in GLib and GObject, so their functions are found through it.
  return find(library, "notify_init", api.init) && find(library, "notify_get_server_caps", api.get_server_caps) &&
         find(library, "notify_get_server_info", api.get_server_info) &&
         find(library, "notify_notification_new", api.notification_new) &&
         find(library, "notify_notification_add_action", api.add_action) &&
         find(library, "notify_notification_show", api.show) && find(library, "g_object_unref", api.object_unref) &&
         find(library, "g_free", api.free) && find(library, "g_list_free_full", api.list_free_full) &&
         find(library, "g_error_free", api.error_free) &&
         find(library, "g_markup_escape_text", api.markup_escape_text) &&
         find(library, "g_main_context_iteration", api.main_context_iteration);
}

void report_unavailable_once(const char* why) {
  if (unavailable_reported) return;
  unavailable_reported = true;
  std::fprintf(stderr, "pennuzzo: desktop notifications unavailable (%s)\n", why ? why : "no notification service");
}

bool start_library() {
  if (start == Start::kNotYet) start = load_api() && api.init(kAppName) ? Start::kReady : Start::kFailed;
  return start == Start::kReady;
}

bool server_has(const char* capability) {
  GList* caps = api.get_server_caps();
  bool found = false;
  for (GList* c = caps; c; c = c->next)
    if (c->data && std::strcmp(static_cast<const char*>(c->data), capability) == 0) found = true;
  api.list_free_full(caps, api.free);
  return found;
}

void on_activated(NotifyNotification*, char*, gpointer) { activated = true; }

void keep(NotifyNotification* notification) {
  kept.push_back(notification);
  if (kept.size() <= kKeptNotifications) return;
  api.object_unref(kept.front());
  kept.pop_front();
}

std::string body_for_server(const std::string& body) {
  if (!server_has("body-markup")) return body;
  gchar* escaped = api.markup_escape_text(body.c_str(), -1);
  std::string text = escaped;
  api.free(escaped);
  return text;
}

// Without a known session bus GLib tries to start one through the X server (autolaunch),
// which can hold the frame for seconds; a desktop that shows notifications names its bus in
// the environment or keeps it in the runtime folder.
bool session_bus_known() {
  const char* address = library_environment_variable("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = library_environment_variable("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat bus {};
  return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}
bool service_answers() {
  gchar *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  if (!api.get_server_info(&name, &vendor, &version, &spec)) return false;
  for (gchar* s : {name, vendor, version, spec}) api.free(s);
  return true;
}

}  // namespace

bool desktop_notify(const DesktopNotification& n) {
  if (!session_bus_known()) {
    report_unavailable_once("no session bus");
    return false;
  }
  if (!start_library()) {
    report_unavailable_once("libnotify cannot be loaded");
    return false;
  }
  if (!service_answers()) {
    report_unavailable_once(nullptr);
    return false;
  }
  NotifyNotification* notification =
      api.notification_new(n.title.c_str(), body_for_server(n.body).c_str(), n.icon.c_str());
  if (server_has("actions")) api.add_action(notification, "default", "Apri", on_activated, nullptr, nullptr);
  GError* error = nullptr;
  if (!api.show(notification, &error)) {
    report_unavailable_once(error ? error->message : nullptr);
    if (error) api.error_free(error);
    api.object_unref(notification);
    return false;
  }
  keep(notification);
  return true;
}

void desktop_notify_pump() {
  if (start != Start::kReady) return;
  while (api.main_context_iteration(nullptr, FALSE)) {}
}

bool desktop_notify_take_activation() {
  const bool was = activated;
  activated = false;
  return was;
}
