// The program's window as the desktop sees it, through the toolkit's own X connection and
// window (the GL context's display and drawable): its class and name, its icon, its size
// hints and state hints, its frame's place, and the desktop's scale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_file.h"

// The window's X id (0 before the window exists).
unsigned long desktop_window_id();

// WM_CLASS (pennuzzo, Pennuzzo), _NET_WM_NAME, _NET_WM_PID and, unless `icon` is empty,
// _NET_WM_ICON with that payload (as window_icon_data makes it).
void set_window_identity(const char* title, const std::vector<unsigned long>& icon);

// The window's _NET_WM_ICON payload at 16 to 256 px from a square picture (straight alpha,
// bottom row first); empty when the pixels do not make one. Touches no X state: it may be
// made on another thread while the window is being created.
std::vector<unsigned long> window_icon_data(int side, const std::vector<std::uint8_t>& rgba);

// The _NET_WM_ICON payload: for each size, width, height, then ARGB pixels top row first,
// box-filtered from the square picture (each a CARDINAL, held in a long as Xlib wants).
std::vector<unsigned long> net_wm_icon_data(int side, const std::vector<std::uint8_t>& rgba_bottom_first,
                                            const std::vector<int>& sizes);

// Gives the window a new size and place (its frame's top-left corner), as if it had been
// created so: the size hints follow.
void place_window(const WindowPosition& position, int side);

// The window keeps a square shape when resized by the user, from `min_side` to `max_side`;
// maximising, which would stretch it to a screen's shape, is not offered (Motif hints).
void keep_window_square(int min_side, int max_side);

// A -geometry value ("WxH+X+Y", each part optional) with its size held to `max_side`; nullopt
// when it is not one, or gives a width or height of 0.
std::optional<std::string> held_geometry(const char* text, int max_side);

// Above other windows, on every workspace, out of the taskbar and pager: each asked of the
// window manager through EWMH state hints, only when on. A manager that ignores them changes nothing.
void ask_window_states(bool above, bool all_workspaces, bool skip_taskbar);

// The desktop's scale: Xft.dpi / 96 from the display's resources, 1 without one.
double desktop_scale();
// The dpi a resource string (as XResourceManagerString gives it) sets for Xft, if any.
std::optional<double> xft_dpi_of(const char* resources);

// Where the window's frame (decorations included) has its top-left corner on the desktop:
// the position to create the window at to have it reappear in the same place.
std::optional<WindowPosition> window_frame_position();

// Whether a window of side `side` at `position` would show at least a quarter of itself on
// a screen of screen_w x screen_h pixels (a monitor that was unplugged leaves it off-screen).
bool position_on_screen(const WindowPosition& position, int side, int screen_w, int screen_h);
