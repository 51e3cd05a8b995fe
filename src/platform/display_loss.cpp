#include "platform/display_loss.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool ending = false;
Display* watched_display = nullptr;
Window watched = 0;
bool window_gone = false;
void (*gone_callback)() = nullptr;
XErrorHandler previous_handler = nullptr;
constexpr int kGlxBadDrawable = 2;  // the GLX protocol's error number, offset by the extension's base
int glx_bad_drawable = -1;          // its code on this display

// Xlib must not be called again on a lost display; should an exit handler do so, this runs a
// second time and ends the process at once.
int on_display_lost(Display*) {
  if (ending) _exit(0);
  ending = true;
  std::fprintf(stderr, "pennuzzo: the window's display connection is gone; ending\n");
  std::exit(0);
}

void note_window_gone() {
  if (window_gone) return;
  window_gone = true;
  std::fprintf(stderr, "pennuzzo: the window was destroyed from outside; ending\n");
  if (gone_callback) gone_callback();
}

// No Xlib call may be made from here: the callback only asks the frame loop to end.
// Only the errors that say the window no longer exists count; any other keeps its handling.
bool says_window_gone(const XErrorEvent* error) {
  const int code = error->error_code;
  return error->resourceid == watched && (code == BadWindow || code == BadDrawable || code == glx_bad_drawable);
}

int on_x_error(Display* display, XErrorEvent* error) {
  if (watched && says_window_gone(error)) {
    note_window_gone();
    return 0;
  }
  if (window_gone) return 0;  // the toolkit tidying up a window that no longer exists
  return previous_handler ? previous_handler(display, error) : 0;
}

}  // namespace

void end_normally_when_display_is_lost() { XSetIOErrorHandler(on_display_lost); }

void watch_current_window(void (*on_gone)()) {
  Display* display = glXGetCurrentDisplay();
  if (!display) return;
  watched_display = display;
  watched = glXGetCurrentDrawable();
  int error_base = 0, event_base = 0;
  if (glXQueryExtension(display, &error_base, &event_base)) glx_bad_drawable = error_base + kGlxBadDrawable;
  gone_callback = on_gone;
  previous_handler = XSetErrorHandler(on_x_error);
}

bool watched_window_exists() {
  if (!watched_display || !watched) return true;
  if (window_gone) return false;
  XWindowAttributes attributes;
  // A round trip: a BadWindow for it reaches on_x_error before this returns.
  if (!XGetWindowAttributes(watched_display, watched, &attributes)) note_window_gone();
  return !window_gone;
}
