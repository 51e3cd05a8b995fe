// The owl's window and the workspaces of an EWMH window manager: brought to the workspace the
// user is on and activated as a pager asks (source indication 2), and the attention state
// asked while something is due. A display without such a manager gets a map and a raise.
#pragma once

// Xlib's Display, declared without Xlib (whose names clash with the program's).
struct _XDisplay;

// Moves `window` to the current workspace (unless it is on all of them) and asks for it to be
// activated; without a manager that activates windows, maps and raises it.
void bring_to_current_workspace(_XDisplay* display, unsigned long window);
// Whether the manager reports `window` as the active one (a display without a manager: it is
// viewable). Waits up to timeout_s for that to become true.
bool window_became_active(_XDisplay* display, unsigned long window, double timeout_s);
// _NET_WM_STATE_DEMANDS_ATTENTION added or removed, as EWMH asks clients to.
void ask_attention(_XDisplay* display, unsigned long window, bool on);
// Whether the manager holds `window` as active now.
bool window_active(_XDisplay* display, unsigned long window);

// The same for the program's own window, through the toolkit's connection.
void bring_own_window_forward();
void ask_own_window_attention(bool on);
bool own_window_active();
