// The window going away from outside is an ordinary end of the program, not a failure: the X
// connection killed (xdotool windowkill, the X server ending) or the window destroyed by
// another client (XDestroyWindow; the toolkit ignores that event).
#pragma once

// Installs an Xlib I/O error handler that ends the program with status 0 through exit(), so
// the exit handlers run (audio released, captured sound complete).
void end_normally_when_display_is_lost();

// Watches the window of the current GL context: once it is gone, `on_gone` is called (once)
// and the errors the toolkit's own clean-up then meets on it are ignored. Other X errors keep
// their usual handling. Nothing happens without a current context.
void watch_current_window(void (*on_gone)());
// One round trip asking whether the watched window still exists; calls on_gone if not.
// Returns whether it still exists (true when nothing is watched).
bool watched_window_exists();
