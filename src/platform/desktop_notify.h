// Desktop notifications through the freedesktop notification service (libnotify over the
// session bus). Knows nothing of the program: it shows what it is given and reports clicks.
#pragma once

#include <string>

struct DesktopNotification {
  std::string title;
  std::string body;  // plain text; escaped for servers that read markup
  std::string icon;  // an icon name of the theme or an absolute path to a picture
};

// Shows one notification, with a default action where the server offers actions. Returns
// whether the service took it. Without a bus or service: false, and one line on stderr the
// first time only (later notices try again quietly: the service may have started since).
// The call waits for the service's answer, which a running server gives in milliseconds.
bool desktop_notify(const DesktopNotification& notification);

// Runs, without waiting, whatever the service has sent back since the last call (a click on
// a notification's action). Cheap when nothing was ever sent.
void desktop_notify_pump();

// Whether a notification was clicked since the last call; the flag is cleared.
bool desktop_notify_take_activation();
