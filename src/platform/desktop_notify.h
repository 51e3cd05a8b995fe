// Desktop notifications through the freedesktop notification service (libnotify over the
// session bus). Knows nothing of the program: it shows what it is given and reports clicks.
// The service is spoken to on a thread of its own, so a server that hangs never holds the
// caller: not a frame, not the exit.
#pragma once

#include <string>

// Every field is UTF-8 (a malformed sequence reaches the server as '?').
struct DesktopNotification {
  std::string title;
  std::string body;  // plain text; escaped for servers that read markup
  std::string icon;  // an icon name of the theme or an absolute path to a picture
};

// Takes one notification to be shown soon, with a default action where the server offers
// actions; never waits for the service. Returns whether it was taken: false without a session
// bus or libnotify, with too many still waiting, and for a while after the service failed to
// answer a call in time (it is then tried again). The first trouble of any kind is one line
// on stderr; later notices try again quietly (the service may have started since).
bool desktop_notify(const DesktopNotification& notification);

// Whether a notification was clicked since the last call; the flag is cleared. Only reads a
// flag the notification thread sets.
bool desktop_notify_take_activation();

// Waits, at most timeout_s, until every notification taken so far has been shown or given
// up; whether that happened. For tests and the like: never call it from a frame.
bool desktop_notify_flush(double timeout_s);
