// EWMH requests about the owl's window: the current workspace, activation, attention.
#include "platform/workspace.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

constexpr long kSourcePager = 2;  // the user asked for it: focus-stealing rules do not apply
constexpr unsigned long kAllDesktops = 0xFFFFFFFF;
constexpr long kStateRemove = 0, kStateAdd = 1;

// False lets the server create an atom it does not know yet, instead of answering None.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// One CARDINAL or WINDOW property's first value.
bool read_long(Display* display, Window window, const char* property, Atom kind, unsigned long& value) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Asks for one 32-bit item. A missing property or one of another type still returns Success, but
  // with no items, so the count has to be tested too; `value` then keeps what the caller put in
  // it.
  const bool read = XGetWindowProperty(display, window, atom(display, property), 0, 1, False, kind, &type, &format,
                                       &count, &after, &data) == Success &&
                    data && format == 32 && count == 1;
  // Xlib hands over format 32 items as C longs, even where a long has 64 bits.
  if (read) value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return read;
}

// Looks for the hint in the list a window manager publishes on the root window. Without that list
// the answer is false, and atoms past the first 4096 are not looked at.
bool manager_supports(Display* display, const char* hint) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) != Success ||
      !data)
    return false;
  const Atom wanted = atom(display, hint);
  bool found = false;
  for (unsigned long i = 0; i < count && !found; ++i) found = reinterpret_cast<Atom*>(data)[i] == wanted;
  XFree(data);
  return found;
}

// The event names the window it concerns but goes to the root, where the window manager listens
// through the substructure masks. The data fields not set here stay zero. It is only queued: the
// callers flush.
void send_to_root(Display* display, Window window, const char* message, long l0, long l1, long l2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = atom(display, message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Null unless the calling thread has a current GLX context, so the own-window functions below do
// nothing, or answer false, without one.
Display* toolkit_display() { return glXGetCurrentDisplay(); }
Window toolkit_window() { return glXGetCurrentDrawable(); }

}  // namespace

void bring_to_current_workspace(Display* display, Window window) {
  // With no manager to ask, the window is mapped and raised directly.
  if (!manager_supports(display, "_NET_ACTIVE_WINDOW")) {
    XMapRaised(display, window);
    XFlush(display);
    return;
  }
  unsigned long current = 0, on = 0;
  // Both desktops must be known before a move is asked for: on 0 with 2 current, the request
  // carries 2. If either property is missing, the move is skipped and activation is still
  // requested.
  const bool moves = read_long(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP", XA_CARDINAL, current) &&
                     read_long(display, window, "_NET_WM_DESKTOP", XA_CARDINAL, on) && on != kAllDesktops &&
                     on != current;
  if (moves) send_to_root(display, window, "_NET_WM_DESKTOP", static_cast<long>(current), kSourcePager, 0);
  // Sent after the move, so that the manager handles the change of desktop first.
  send_to_root(display, window, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime, 0);
  XFlush(display);
}

bool window_active(Display* display, Window window) {
  unsigned long active = 0;
  return read_long(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW, active) && active == window;
}

// Blocks the calling thread, looking about every 20 ms until the deadline. The test comes before
// the clock, so even a zero timeout looks once. Without a manager that publishes the active
// window, being viewable counts instead.
bool window_became_active(Display* display, Window window, double timeout_s) {
  const bool managed = manager_supports(display, "_NET_ACTIVE_WINDOW");
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    XWindowAttributes attributes{};
    const bool shown = managed
                           ? window_active(display, window)
                           : XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    if (shown) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A request to the manager, which keeps the window's state: the first value adds (1) or removes
// (0) the atom in the second, and the zero after it means no second state to change.
void ask_attention(Display* display, Window window, bool on) {
  send_to_root(display, window, "_NET_WM_STATE", on ? kStateAdd : kStateRemove,
               static_cast<long>(atom(display, "_NET_WM_STATE_DEMANDS_ATTENTION")), 0);
  XFlush(display);
}

void bring_own_window_forward() {
  if (Display* display = toolkit_display()) bring_to_current_workspace(display, toolkit_window());
}

void ask_own_window_attention(bool on) {
  if (Display* display = toolkit_display()) ask_attention(display, toolkit_window(), on);
}

bool own_window_active() {
  Display* display = toolkit_display();
  return display && window_active(display, toolkit_window());
}
