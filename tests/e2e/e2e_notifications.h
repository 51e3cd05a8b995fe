// A real notification server for the tests: dunst on a private session bus of its own
// (dbus-run-session with a bus that starts no services, so nothing else answers in its
// place), recording every notification it shows through a script rule in a private dunstrc.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct ReceivedNotification {
  std::string app_name, summary, body, icon, urgency;
};

class NotificationServer {
 public:
  // with_dunst false: the same private bus with no notification service on it.
  explicit NotificationServer(bool with_dunst = true);
  ~NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;

  // Waits until the bus is up and (with dunst) dunst owns the notification name.
  bool ready(double timeout_s = 10);
  // "DBUS_SESSION_BUS_ADDRESS=..." for a program that should talk to this bus.
  std::string bus_env() const;
  const std::string& bus_address() const { return address_; }

  // What dunst has shown so far, in order.
  std::vector<ReceivedNotification> received() const;
  // Waits until at least `count` notifications have arrived; false on timeout.
  bool wait_for(std::size_t count, double timeout_s) const;
  // Clicks the newest notification's default action, as a user would (dunstctl action).
  bool invoke_newest_action() const;

  // Chooses the button labelled `label` on the shown notifications, as a user would from dunst's
  // context menu (dunstctl context, answered by a menu program that picks that line).
  bool invoke_action(const std::string& label) const;
  // Everything the service was called with since watch_calls (dbus-monitor's text).
  std::string calls_text() const;
  // Freezes dunst (SIGSTOP) as a hung server: it keeps its name on the bus and answers
  // nothing. It is let go when this object ends.
  bool stop_answering();
  // Records, from now on, every call made to the notification service (dbus-monitor); true
  // once recording.
  bool watch_calls(double timeout_s = 5);
  // Waits until a call of this method (e.g. "Notify") has been made; false on timeout.
  bool wait_for_call(const std::string& method, double timeout_s) const;

 private:
  bool name_owned() const;
  pid_t server_pid() const;
  std::filesystem::path dir_;
  std::string address_;
  pid_t session_pid_ = -1, monitor_pid_ = -1;
  bool with_dunst_, stopped_ = false;
};
