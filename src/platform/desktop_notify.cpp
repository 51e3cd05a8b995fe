// libnotify behind desktop_notify.h, on a worker thread that owns its own GLib main context:
// every call to the service blocks there (libnotify waits up to 25 s for an answer), and the
// clicks the service sends back are dispatched there. The library (with GLib and GIO under
// it) is loaded by that thread with the first notification, so a run that never notifies
// pays nothing for it. Without the library, notifications are simply unavailable.
#include "platform/desktop_notify.h"

#include <dlfcn.h>
#include <libnotify/notify.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/loop_wake.h"
#include "platform/program_settings.h"
#include "platform/text_encoding.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAppName = "pennuzzo";
constexpr const char* kLibrary = "libnotify.so.4";
constexpr std::size_t kKeptNotifications = 8;  // the newest ones can still report a click
constexpr std::size_t kMaxWaiting = 16;        // taken while a call is under way
// A call that fails after this long means a service that hangs rather than one that is absent.
constexpr auto kSlowFailure = std::chrono::seconds(1);
// How long a service that hung is left alone before the next notice tries it again.
constexpr auto kSkipHungService = std::chrono::seconds(60);

// The functions used, looked up in the loaded libraries.
struct Api {
  decltype(&notify_init) init;
  decltype(&notify_get_server_caps) get_server_caps;
  decltype(&notify_get_server_info) get_server_info;
  decltype(&notify_notification_new) notification_new;
  decltype(&notify_notification_add_action) add_action;
  decltype(&notify_notification_clear_actions) clear_actions;
  decltype(&notify_notification_update) update;
  decltype(&notify_notification_set_urgency) set_urgency;
  decltype(&notify_notification_set_hint) set_hint;
  decltype(&g_variant_new) variant_new;
  decltype(&g_variant_new_fixed_array) variant_new_fixed_array;
  decltype(&notify_notification_show) show;
  decltype(&g_object_unref) object_unref;
  decltype(&g_free) free;
  decltype(&g_list_free_full) list_free_full;
  decltype(&g_error_free) error_free;
  decltype(&g_markup_escape_text) markup_escape_text;
  decltype(&g_main_context_new) main_context_new;
  decltype(&g_main_context_push_thread_default) push_thread_default;
  decltype(&g_main_context_iteration) main_context_iteration;
  decltype(&g_main_context_wakeup) main_context_wakeup;
};

// What the caller's thread and the worker share. Made once and never destroyed: at exit the
// worker may still be inside a call, and must find all of it still there.
struct Shared {
  std::mutex mutex;
  std::condition_variable settled;  // nothing waiting and nothing being sent
  std::deque<DesktopNotification> waiting;
  bool started = false;  // the worker exists
  bool sending = false;
  bool failed = false;  // the library cannot be loaded: nothing will ever be sent
  Clock::time_point skip_until{};
  GMainContext* context = nullptr;  // the worker's, once it has one
  decltype(&g_main_context_wakeup) wakeup = nullptr;
};

Shared& shared() {
  static Shared* const state = new Shared;  // never deleted, see above
  return *state;
}

std::atomic<bool> activated{false};
constexpr std::size_t kMaxAnswers = 16;  // answers nobody takes are not kept without end
std::mutex answers_mutex;
std::deque<NotificationAnswer>& answers() {
  static auto* const queue = new std::deque<NotificationAnswer>;  // never deleted, as shared()
  return *queue;
}
std::atomic<bool> trouble_reported{false};

void report_trouble_once(const char* why) {
  if (trouble_reported.exchange(true)) return;
  std::fprintf(stderr, "pennuzzo: desktop notifications unavailable (%s)\n", why);
}

template <typename F>
bool find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

bool load_api(Api& api) {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  // libnotify pulls in GLib and GObject, so their functions are found through it.
  return find(library, "notify_init", api.init) && find(library, "notify_get_server_caps", api.get_server_caps) &&
         find(library, "notify_get_server_info", api.get_server_info) &&
         find(library, "notify_notification_new", api.notification_new) &&
         find(library, "notify_notification_add_action", api.add_action) &&
         find(library, "notify_notification_clear_actions", api.clear_actions) &&
         find(library, "notify_notification_update", api.update) &&
         find(library, "notify_notification_set_urgency", api.set_urgency) &&
         find(library, "notify_notification_set_hint", api.set_hint) &&
         find(library, "g_variant_new", api.variant_new) &&
         find(library, "g_variant_new_fixed_array", api.variant_new_fixed_array) &&
         find(library, "notify_notification_show", api.show) && find(library, "g_object_unref", api.object_unref) &&
         find(library, "g_free", api.free) && find(library, "g_list_free_full", api.list_free_full) &&
         find(library, "g_error_free", api.error_free) &&
         find(library, "g_markup_escape_text", api.markup_escape_text) &&
         find(library, "g_main_context_new", api.main_context_new) &&
         find(library, "g_main_context_push_thread_default", api.push_thread_default) &&
         find(library, "g_main_context_iteration", api.main_context_iteration) &&
         find(library, "g_main_context_wakeup", api.main_context_wakeup);
}

// Run on the worker, from its own main context. An action's data is its notification's tag.
void on_activated(NotifyNotification*, char*, gpointer) {
  activated = true;
  wake_frame_loop();
}
void on_action(NotifyNotification*, char* action, gpointer tag) {
  {
    const std::lock_guard lock(answers_mutex);
    if (answers().size() < kMaxAnswers) answers().push_back({*static_cast<std::string*>(tag), action ? action : ""});
  }
  wake_frame_loop();
}
void free_tag(gpointer tag) { delete static_cast<std::string*>(tag); }

// The worker thread's own state: touched by nothing else.
class Worker {
 public:
  void run() {
    if (!load_api(api_) || !api_.init(kAppName)) return give_up("libnotify cannot be loaded");
    GMainContext* context = api_.main_context_new();
    // The service's answers (a click) are dispatched to the context current where libnotify
    // first meets the bus: this one.
    api_.push_thread_default(context);
    {
      const std::lock_guard lock(state_.mutex);
      state_.context = context;
      state_.wakeup = api_.main_context_wakeup;
    }
    for (;;) {
      while (std::optional<DesktopNotification> next = take_next()) send(*next);
      api_.main_context_iteration(context, TRUE);  // until a click comes or a notice is taken
    }
  }

 private:
  void give_up(const char* why) {
    report_trouble_once(why);
    const std::lock_guard lock(state_.mutex);
    state_.failed = true;
    state_.waiting.clear();
    state_.settled.notify_all();
  }

  std::optional<DesktopNotification> take_next() {
    const std::lock_guard lock(state_.mutex);
    state_.sending = !state_.waiting.empty();
    if (!state_.sending) {
      state_.settled.notify_all();
      return std::nullopt;
    }
    DesktopNotification next = std::move(state_.waiting.front());
    state_.waiting.pop_front();
    return next;
  }

  void send(const DesktopNotification& n) {
    const Clock::time_point began = Clock::now();
    std::string error;
    if ((capabilities_known_ || learn_capabilities(error)) && show(n, error)) return;
    capabilities_known_ = false;  // the next notice asks again: the service may have been replaced
    if (Clock::now() - began < kSlowFailure) return report_trouble_once(error.c_str());
    report_trouble_once("the notification service does not answer; tried again after a while");
    const std::lock_guard lock(state_.mutex);
    state_.skip_until = Clock::now() + kSkipHungService;
    state_.waiting.clear();  // they would only wait on it too
  }

  // Asked once while the service keeps answering, not for every notice.
  bool learn_capabilities(std::string& error) {
    gchar *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
    if (!api_.get_server_info(&name, &vendor, &version, &spec)) {
      error = "no notification service";
      return false;
    }
    for (gchar* s : {name, vendor, version, spec}) api_.free(s);
    GList* caps = api_.get_server_caps();
    body_markup_ = actions_ = false;
    for (GList* c = caps; c; c = c->next) {
      const auto* capability = static_cast<const char*>(c->data);
      if (!capability) continue;
      if (std::strcmp(capability, "body-markup") == 0) body_markup_ = true;
      if (std::strcmp(capability, "actions") == 0) actions_ = true;
    }
    api_.list_free_full(caps, api_.free);
    capabilities_known_ = true;
    return true;
  }

  bool show(const DesktopNotification& n, std::string& error) {
    const std::string title = valid_utf8(n.title), body = body_for_server(valid_utf8(n.body)),
                      icon = valid_utf8(n.icon);
    // The same tag: the notification on screen is updated (the server replaces it by its id).
    NotifyNotification* notification = take_kept(n.tag);
    if (notification) api_.update(notification, title.c_str(), body.c_str(), icon.c_str());
    else notification = api_.notification_new(title.c_str(), body.c_str(), icon.c_str());
    dress(notification, n);
    GError* failure = nullptr;
    if (!api_.show(notification, &failure)) {
      error = failure && failure->message ? failure->message : "no notification service";
      if (failure) api_.error_free(failure);
      api_.object_unref(notification);
      return false;
    }
    keep(n.tag, notification);
    return true;
  }

  // Urgency, picture and actions, as this notice wants them.
  void dress(NotifyNotification* notification, const DesktopNotification& n) {
    api_.set_urgency(notification, n.critical ? NOTIFY_URGENCY_CRITICAL : NOTIFY_URGENCY_NORMAL);
    if (n.image && n.image->width > 0 && n.image->rgba.size() == std::size_t(n.image->width) * n.image->height * 4) {
      GVariant* pixels =
          api_.variant_new_fixed_array(G_VARIANT_TYPE_BYTE, n.image->rgba.data(), n.image->rgba.size(), 1);
      api_.set_hint(
          notification, "image-data",
          api_.variant_new("(iiibii@ay)", n.image->width, n.image->height, n.image->width * 4, TRUE, 8, 4, pixels));
    }
    api_.clear_actions(notification);
    if (!actions_) return;
    api_.add_action(notification, "default", "Apri", on_activated, nullptr, nullptr);
    for (const auto& [name, label] : n.actions)
      api_.add_action(notification, name.c_str(), valid_utf8(label).c_str(), on_action, new std::string(n.tag),
                      free_tag);
  }

  std::string body_for_server(const std::string& body) const {
    if (!body_markup_) return body;
    gchar* escaped = api_.markup_escape_text(body.c_str(), -1);
    std::string text = escaped;
    api_.free(escaped);
    return text;
  }

  // A notification must stay alive for its action to reach us; the oldest are let go.
  void keep(const std::string& tag, NotifyNotification* notification) {
    kept_.emplace_back(tag, notification);
    if (kept_.size() <= kKeptNotifications) return;
    api_.object_unref(kept_.front().second);
    kept_.pop_front();
  }

  // The kept notification of this tag, taken out of the kept ones; null for none.
  NotifyNotification* take_kept(const std::string& tag) {
    if (tag.empty()) return nullptr;
    for (auto at = kept_.begin(); at != kept_.end(); ++at) {
      if (at->first != tag) continue;
      NotifyNotification* found = at->second;
      kept_.erase(at);
      return found;
    }
    return nullptr;
  }

  Shared& state_ = shared();
  Api api_{};
  std::deque<std::pair<std::string, NotifyNotification*>> kept_;
  bool capabilities_known_ = false, body_markup_ = false, actions_ = false;
};

void run_worker() {
  pthread_setname_np(pthread_self(), "pennuzzo-notify");
  Worker().run();
}

// Signals sent to the program (a termination, SIGUSR1) go to the main thread, whose loop acts
// on them; the worker's own faults still reach it. Called with the mutex held.
bool start_worker(Shared& state) {
  sigset_t sent_signals, before;
  sigfillset(&sent_signals);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&sent_signals, fault);
  pthread_sigmask(SIG_SETMASK, &sent_signals, &before);
  try {
    std::thread(run_worker).detach();  // never joined: the exit must not wait on the service
    state.started = true;
  } catch (const std::system_error& e) {
    report_trouble_once(e.what());
    state.failed = true;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return state.started;
}

// Without a known session bus GLib tries to start one through the X server (autolaunch),
// which can take seconds; a desktop that shows notifications names its bus in the
// environment or keeps it in the runtime folder.
bool session_bus_known() {
  const char* address = library_environment_variable("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = library_environment_variable("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat bus {};
  return stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

}  // namespace

bool desktop_notify(const DesktopNotification& notification) {
  if (!session_bus_known()) {
    report_trouble_once("no session bus");
    return false;
  }
  Shared& state = shared();
  GMainContext* context = nullptr;
  decltype(&g_main_context_wakeup) wakeup = nullptr;
  {
    const std::lock_guard lock(state.mutex);
    if (state.failed || Clock::now() < state.skip_until || state.waiting.size() >= kMaxWaiting) return false;
    if (!state.started && !start_worker(state)) return false;
    state.waiting.push_back(notification);
    context = state.context;
    wakeup = state.wakeup;
  }
  if (context) wakeup(context);  // otherwise the worker, still starting, looks at the queue first
  return true;
}

bool desktop_notify_take_activation() { return activated.exchange(false); }

std::optional<NotificationAnswer> desktop_notify_take_answer() {
  const std::lock_guard lock(answers_mutex);
  if (answers().empty()) return std::nullopt;
  NotificationAnswer next = std::move(answers().front());
  answers().pop_front();
  return next;
}

bool desktop_notify_flush(double timeout_s) {
  Shared& state = shared();
  std::unique_lock lock(state.mutex);
  return state.settled.wait_for(lock, std::chrono::duration<double>(timeout_s),
                                [&] { return state.failed || (state.waiting.empty() && !state.sending); });
}
