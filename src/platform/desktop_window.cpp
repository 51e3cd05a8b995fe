// Window properties and hints over the toolkit's own X connection.
#include "platform/desktop_window.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Tells the window manager about the program's window by writing X properties and sending client
// messages, and reads back its frame and the desktop's scale. The X functions fetch display and
// window afresh from the current GLX context, so they must run on the thread where it is current;
// without one they change nothing. The icon, geometry, dpi and on-screen calculations touch no X
// state. place_window and keep_window_square both read the size hints, add their own and write
// them back, so either may come first. window_frame_position yields the outer corner that
// place_window takes again later.
struct Toolkit {
  Display* display = nullptr;
  Window window = 0;
};

// Null and 0 when the calling thread has no current context, which is what callers test before any
// Xlib call. The drawable serves as a Window because the toolkit draws straight into it.
Toolkit toolkit() { return {glXGetCurrentDisplay(), glXGetCurrentDrawable()}; }

// False has the server create a name it does not know yet, so a property can be set before a
// window manager has used that name.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// With format 32 Xlib reads an array of C longs, 8 bytes each on 64-bit Linux, and count is in
// items, not bytes. An array of 32-bit integers passed here would be read past its end.
void set_cardinals(const Toolkit& t, const char* property, const unsigned long* values, int count) {
  XChangeProperty(t.display, t.window, atom(t.display, property), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), count);
}

// Straight RGBA of the box [x0, x1) x [y0, y1) of the picture (top row first), averaged with
// alpha weights, each channel rounded half up. The 256 px icon is made at every start: integer
// sums, and a box of one pixel is that pixel (its colour kept only where it shows), rather
// than four divisions for each of its 65536 pixels.
unsigned long box_average_argb(const std::uint8_t* rgba, int side, int x0, int x1, int y0, int y1) {
  if (x1 - x0 == 1 && y1 - y0 == 1) {
    const std::uint8_t* p = rgba + (static_cast<std::size_t>(y0) * side + x0) * 4;
    // The same result as the averaging below, which gives 0 for each colour when the alpha sum is
    // 0.
    if (p[3] == 0) return 0;
    return static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
           static_cast<unsigned long>(p[1]) << 8 | p[2];
  }
  // Colours are weighted by alpha so that transparent pixels do not darken an edge. A box of one
  // opaque red pixel and one clear pixel has r = 65025 and a = 255: red stays 255, alpha becomes
  // 128, and the result is 0x80FF0000.
  std::uint64_t r = 0, g = 0, b = 0, a = 0;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * side + x0) * 4;
    for (int x = x0; x < x1; ++x, p += 4) {
      const std::uint64_t alpha = p[3];
      r += p[0] * alpha;
      g += p[1] * alpha;
      b += p[2] * alpha;
      a += alpha;
    }
  }
  // A weighted mean of bytes is at most 255: nothing to clamp.
  auto channel = [a](std::uint64_t sum) -> unsigned long { return a > 0 ? (2 * sum + a) / (2 * a) : 0; };
  // Alpha is averaged over the whole box, clear pixels included, while the colours are divided by
  // the alpha sum. The floor of 1 keeps an empty box from dividing by zero.
  const std::uint64_t count = static_cast<std::uint64_t>(std::max(1, (x1 - x0) * (y1 - y0)));
  const auto alpha = static_cast<unsigned long>((2 * a + count) / (2 * count));
  return alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Asks a running window manager to add one state. Slot 2 stays 0 from the initialiser, which means
// there is no second state in the message.
void send_state(const Toolkit& t, const char* state) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = t.window;
  event.xclient.message_type = atom(t.display, "_NET_WM_STATE");
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(atom(t.display, state));
  event.xclient.data.l[3] = 1;  // asked by an application
  // It goes to the root window with these two masks because that is where a window manager
  // listens; sent to the window itself, it would only come back to the program.
  XSendEvent(t.display, DefaultRootWindow(t.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void send_desktop(const Toolkit& t, unsigned long desktop) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = t.window;
  event.xclient.message_type = atom(t.display, "_NET_WM_DESKTOP");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(desktop);
  // The source of the request: an ordinary application, as in send_state, though here it sits in
  // slot 1.
  event.xclient.data.l[1] = 1;
  XSendEvent(t.display, DefaultRootWindow(t.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// left, right, top, bottom of the frame the window manager put around the window; zeros without one.
std::vector<long> frame_extents(const Toolkit& t) {
  std::vector<long> extents(4, 0);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(t.display, t.window, atom(t.display, "_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    // Format 32 data arrives as longs, whatever their size. A property of another length or format
    // leaves the four zeros, so callers can index the result without checking.
    if (format == 32 && count == 4) std::copy_n(reinterpret_cast<const long*>(data), 4, extents.begin());
    // Xlib allocated the data, and it must be freed even when its contents were not accepted.
    XFree(data);
  }
  return extents;
}

}  // namespace

unsigned long desktop_window_id() { return toolkit().window; }

std::vector<unsigned long> net_wm_icon_data(int side, const std::vector<std::uint8_t>& rgba_bottom_first,
                                            const std::vector<int>& sizes) {
  std::vector<unsigned long> data;
  // The products are taken in size_t, so a large side does not overflow int. A picture of the
  // wrong length gives an empty payload, which set_window_identity takes as no icon.
  if (side <= 0 || rgba_bottom_first.size() != static_cast<std::size_t>(side) * side * 4) return data;
  // Top row first, as the property wants.
  std::vector<std::uint8_t> rgba(rgba_bottom_first.size());
  const std::size_t row = static_cast<std::size_t>(side) * 4;
  for (int y = 0; y < side; ++y)
    std::memcpy(&rgba[y * row], &rgba_bottom_first[(static_cast<std::size_t>(side) - 1 - y) * row], row);
  // Counted first so the vector is allocated once; the condition must match the one in the loop
  // below. A 256 px picture at the seven sizes of window_icon_data needs 90190 longs, two for each
  // header and one for each pixel.
  std::size_t total = 0;
  for (int size : sizes)
    if (size > 0 && size <= side) total += 2 + static_cast<std::size_t>(size) * size;
  data.reserve(total);
  for (int size : sizes) {
    // Sizes above the picture's own are left out, not enlarged: a 100 px picture gives 16, 24, 32,
    // 48 and 64. This also makes each box at least one pixel wide.
    if (size <= 0 || size > side) continue;
    data.push_back(static_cast<unsigned long>(size));
    data.push_back(static_cast<unsigned long>(size));
    // Box edges: pixel i of the size covers source columns (and rows) edge[i] to edge[i + 1].
    std::vector<int> edge(static_cast<std::size_t>(size) + 1);
    // Whole-number division makes neighbouring boxes meet without gap or overlap, and the last
    // edge is exactly side. From 100 to 48 px the edges run 0, 2, 4, 6, and pixel 11 covers
    // columns 22 to 24, one more than its neighbours.
    for (int i = 0; i <= size; ++i) edge[i] = i * side / size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        data.push_back(box_average_argb(rgba.data(), side, edge[x], edge[x + 1], edge[y], edge[y + 1]));
  }
  return data;
}

std::vector<unsigned long> window_icon_data(int side, const std::vector<std::uint8_t>& rgba) {
  return net_wm_icon_data(side, rgba, {16, 24, 32, 48, 64, 128, 256});
}

void set_window_identity(const char* title, const std::vector<unsigned long>& icon) {
  const Toolkit t = toolkit();
  if (!t.display || !t.window) return;
  // Writable arrays, because XClassHint holds plain char pointers. XSetClassHint sends the text to
  // the server, so they need not outlive the call.
  char name[] = "pennuzzo", class_name[] = "Pennuzzo";
  XClassHint hint{name, class_name};
  XSetClassHint(t.display, t.window, &hint);
  // Format 8 counts bytes, without the closing NUL. The title must not be null and should be
  // UTF-8, as the property's type says.
  XChangeProperty(t.display, t.window, atom(t.display, "_NET_WM_NAME"), atom(t.display, "UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  const unsigned long pid = static_cast<unsigned long>(::getpid());
  set_cardinals(t, "_NET_WM_PID", &pid, 1);
  if (!icon.empty()) set_cardinals(t, "_NET_WM_ICON", icon.data(), static_cast<int>(icon.size()));
  // Requests wait in Xlib's buffer until something sends them; this sends them now without waiting
  // for a reply.
  XFlush(t.display);
}

void place_window(const WindowPosition& position, int side) {
  const Toolkit t = toolkit();
  if (!t.display || !t.window) return;
  XSizeHints hints{};
  long supplied = 0;
  // XSetWMNormalHints replaces the whole property, so the present hints are read first; otherwise
  // the aspect and size limits of keep_window_square would be lost.
  XGetWMNormalHints(t.display, t.window, &hints, &supplied);
  // These flags say the user chose the place and size, which window managers tend to respect over
  // their own placement.
  hints.flags |= USPosition | USSize;
  hints.x = position.x;
  hints.y = position.y;
  hints.width = hints.height = side;
  XSetWMNormalHints(t.display, t.window, &hints);
  // The hints alone move nothing. The side must be above 0, since X refuses a window of zero width
  // or height.
  XMoveResizeWindow(t.display, t.window, position.x, position.y, static_cast<unsigned>(side),
                    static_cast<unsigned>(side));
  XFlush(t.display);
}

namespace {

// _MOTIF_WM_HINTS: the functions offered are move, resize, minimise and close.
void offer_no_maximise(const Toolkit& t) {
  constexpr unsigned long kFunctions = 1, kResize = 2, kMove = 4, kMinimise = 8, kClose = 32;
  // The first item marks only the functions field as valid and the second lists them; maximise,
  // bit 16 in Motif's scheme, is absent. The property's type is its own atom.
  const unsigned long hints[5] = {kFunctions, kResize | kMove | kMinimise | kClose, 0, 0, 0};
  const Atom motif = atom(t.display, "_MOTIF_WM_HINTS");
  XChangeProperty(t.display, t.window, motif, motif, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                  5);
}

}  // namespace

void keep_window_square(int min_side, int max_side) {
  const Toolkit t = toolkit();
  if (!t.display || !t.window) return;
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(t.display, t.window, &hints, &supplied);
  hints.flags |= PAspect | PMinSize | PMaxSize;
  // Equal lowest and highest ratios of 1:1 leave the square as the only shape allowed.
  hints.min_aspect.x = hints.min_aspect.y = hints.max_aspect.x = hints.max_aspect.y = 1;
  hints.min_width = hints.min_height = min_side;
  hints.max_width = hints.max_height = max_side;
  XSetWMNormalHints(t.display, t.window, &hints);
  offer_no_maximise(t);
  XFlush(t.display);
}

std::optional<std::string> held_geometry(const char* text, int max_side) {
  int x = 0, y = 0;
  unsigned width = 0, height = 0;
  const int given = XParseGeometry(text, &x, &y, &width, &height);
  // The mask tells a part that was left out from one given as 0; only the latter is refused.
  if (given == NoValue || ((given & WidthValue) && width == 0) || ((given & HeightValue) && height == 0))
    return std::nullopt;
  const unsigned most = static_cast<unsigned>(max_side);
  std::string held;
  // Only the parts given are written back. With max_side 600, "900x900-0+40" becomes
  // "600x600-0+40" and "x700" becomes "x600".
  if (given & WidthValue) held = std::to_string(std::min(width, most));
  if (given & HeightValue) held += "x" + std::to_string(std::min(height, most));
  // The sign is taken from the mask because -0 and +0 both parse to 0, yet one means the right
  // edge and the other the left.
  if (given & XValue) held += ((given & XNegative) ? "-" : "+") + std::to_string(std::abs(x));
  if (given & YValue) held += ((given & YNegative) ? "-" : "+") + std::to_string(std::abs(y));
  return held;
}

void ask_window_states(bool above, bool all_workspaces, bool skip_taskbar) {
  const Toolkit t = toolkit();
  if (!t.display || !t.window) return;
  std::vector<const char*> states;
  if (above) states.push_back("_NET_WM_STATE_ABOVE");
  if (all_workspaces) states.push_back("_NET_WM_STATE_STICKY");
  if (skip_taskbar) {
    states.push_back("_NET_WM_STATE_SKIP_TASKBAR");
    states.push_back("_NET_WM_STATE_SKIP_PAGER");
  }
  // The property is what a manager reads when it takes the window on; the messages reach one
  // that has taken it on already.
  std::vector<Atom> atoms;
  atoms.reserve(states.size());
  for (const char* state : states) atoms.push_back(atom(t.display, state));
  // With no state asked for, the property is left alone instead of being replaced by an empty
  // list.
  if (!atoms.empty())
    XChangeProperty(t.display, t.window, atom(t.display, "_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  for (const char* state : states) send_state(t, state);
  if (all_workspaces) {
    // In EWMH this number means all desktops, while the sticky state concerns scrolling within a
    // large one, so both are asked. Property and message are paired here as for the states.
    const unsigned long every_desktop = 0xFFFFFFFFul;
    set_cardinals(t, "_NET_WM_DESKTOP", &every_desktop, 1);
    send_desktop(t, every_desktop);
  }
  XFlush(t.display);
}

std::optional<double> xft_dpi_of(const char* resources) {
  if (!resources) return std::nullopt;
  const std::string text = resources;
  std::size_t at = 0;
  while (at < text.size()) {
    // A last line without a newline makes find return npos, which min turns into the end of the
    // text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("Xft.dpi:", 0) != 0) continue;
    char* parsed_end = nullptr;
    const double dpi = std::strtod(line.c_str() + 8, &parsed_end);
    // A line with no number or one outside 24 to 960 is passed over, and the search goes on to a
    // later line. The 8 is the length of "Xft.dpi:"; strtod skips the blanks after it.
    if (parsed_end != line.c_str() + 8 && dpi >= 24 && dpi <= 960) return dpi;
  }
  return std::nullopt;
}

double desktop_scale() {
  const Toolkit t = toolkit();
  if (!t.display) return 1;
  // Xlib keeps this string from when the connection was opened, so a later change of dpi is not
  // seen. It may be null, which xft_dpi_of accepts. A dpi of 144 gives a scale of 1.5.
  const std::optional<double> dpi = xft_dpi_of(XResourceManagerString(t.display));
  return dpi ? *dpi / 96.0 : 1;
}

std::optional<WindowPosition> window_frame_position() {
  const Toolkit t = toolkit();
  if (!t.display || !t.window) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(t.display, t.window, DefaultRootWindow(t.display), 0, 0, &x, &y, &child))
    return std::nullopt;
  const std::vector<long> extents = frame_extents(t);
  // The translated point is the corner of the client area, so the left and top borders are taken
  // off. A client area at 105, 230 with borders of 5 and 30 gives 100, 200.
  return WindowPosition{x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2])};
}

bool position_on_screen(const WindowPosition& position, int side, int screen_w, int screen_h) {
  const int visible_w = std::min(position.x + side, screen_w) - std::max(position.x, 0);
  const int visible_h = std::min(position.y + side, screen_h) - std::max(position.y, 0);
  // Both overlaps are tested first because two negative ones would multiply to a positive area. A
  // side of 400 at -200, -200 on a large screen shows 200 x 200, exactly a quarter, and passes; at
  // -201, -200 it fails.
  return visible_w > 0 && visible_h > 0 &&
         static_cast<long>(visible_w) * visible_h * 4 >= static_cast<long>(side) * side;
}
