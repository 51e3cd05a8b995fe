// Desktop notifications through the freedesktop notification service (libnotify over the
// session bus). Knows nothing of the program: it shows what it is given and reports clicks.
// The service is spoken to on a thread of its own, so a server that hangs never holds the
// caller: not a frame, not the exit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A picture sent with a notification: straight-alpha RGBA rows, top row first.
struct DesktopImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Every text is UTF-8 (a malformed sequence reaches the server as '?').
struct DesktopNotification {
  DesktopNotification() = default;
  DesktopNotification(std::string title_text, std::string body_text, std::string icon_name)
      : title(std::move(title_text)), body(std::move(body_text)), icon(std::move(icon_name)) {}
  std::string title;
  std::string body;  // plain text; escaped for servers that read markup
  std::string icon;  // an icon name of the theme or an absolute path to a picture
  // A notification with the tag of one still kept replaces it on screen; answers name it.
  std::string tag;
  bool critical = false;  // urgency critical, else normal
  // Buttons (action name, label) beside the default action, where the server offers actions.
  std::vector<std::pair<std::string, std::string>> actions;
  std::shared_ptr<const DesktopImage> image;  // sent as image data; null: none
};

// An action the user chose on a notification, other than the default one.
struct NotificationAnswer {
  std::string tag;
  std::string action;
};
// The oldest answer not yet taken; reads what the notification thread queued.
std::optional<NotificationAnswer> desktop_notify_take_answer();

// Takes one notification to be shown soon, with a default action where the server offers
// actions; never waits for the service. Returns whether it was taken: false without a session
// bus or libnotify, with too many still waiting, and for a while after the service failed to
// answer a call in time (it is then tried again). The first trouble of any kind is one line
// on stderr; later notices try again quietly (the service may have started since).
bool desktop_notify(const DesktopNotification& notification);

// Whether a notification was clicked (its default action) since the last call; the flag is cleared. Only reads a
// flag the notification thread sets.
bool desktop_notify_take_activation();

// Waits, at most timeout_s, until every notification taken so far has been shown or given
// up; whether that happened. For tests and the like: never call it from a frame.
bool desktop_notify_flush(double timeout_s);
