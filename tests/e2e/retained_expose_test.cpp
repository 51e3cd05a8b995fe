// The real program's retained frames under an X server: a window laid over the owl and taken
// away again wipes pixels that the owl's own frames would never redraw (the menu column does
// not move); the exposure makes the next frame whole, so the column comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Xlib after the test framework: its None macro would clash with a name there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "e2e_support.h"

namespace {

// The largest channel difference over the menu column (window pixels 0..44 across, the
// five entries down to y 250), where nothing moves while the pointer is away.
int menu_column_difference(const Screenshot& a, const Screenshot& b) {
  int largest = 0;
  for (int y = 0; y < 250; ++y) {
    for (int x = 0; x < 45; ++x) {
      const Rgb p = a.at(x, y), q = b.at(x, y);
      largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
  }
  return largest;
}

// Whether the root window shows black all over `place` (sampled): the cover is on screen.
bool covered_in_black(Display* display, const WindowPlace& place) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), place.x, place.y, static_cast<unsigned>(place.width),
                            static_cast<unsigned>(place.height), AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long black_pixel = BlackPixel(display, DefaultScreen(display));
  bool black = true;
  for (int y = 0; y < place.height && black; y += 10)
    for (int x = 0; x < place.width && black; x += 10) black = XGetPixel(image, x, y) == black_pixel;
  XDestroyImage(image);
  return black;
}

// A black window over `place`, mapped without a window manager's say, until it shows; then
// taken away again.
void cover_once(const WindowPlace& place) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
  const Window cover =
      XCreateWindow(display, DefaultRootWindow(display), place.x, place.y, static_cast<unsigned>(place.width),
                    static_cast<unsigned>(place.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  EXPECT_TRUE(wait_until([&] { return covered_in_black(display, place); })) << "the cover never showed";
  XDestroyWindow(display, cover);
  XSync(display, False);
  XCloseDisplay(display);
}

TEST(RetainedExpose, AWindowTakenAwayLeavesTheWholePictureBehind) {
  LaunchOptions options;
  options.env = {"PENNUZZO_OPENER=true"};
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(-400, -400);  // away from the menu, so no entry is highlighted
  ASSERT_TRUE(app.wait_for_frames()) << app.stderr_text();
  const Screenshot before = app.screenshot();
  ASSERT_GT(menu_column_difference(before, Screenshot{300, 300, std::vector<std::uint8_t>(300 * 300 * 3, 0)}), 60)
      << "the menu column should not be black to begin with";

  cover_once(app.place());
  // The next frames redraw the column the cover wiped; without the exposure they never would.
  EXPECT_TRUE(wait_until([&] { return menu_column_difference(before, app.screenshot()) <= 2; }))
      << "largest difference " << menu_column_difference(before, app.screenshot());
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

}  // namespace
