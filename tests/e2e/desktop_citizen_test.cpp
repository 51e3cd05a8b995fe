// The real program as a desktop citizen, under a real window manager (Openbox) where window
// behaviour matters: one owl per calendar, the window's identity, a remembered place and
// sound switch, the settings file's damage, the staying-out-of-the-way options, a `-display`
// start following that display's pointer, and the window's size and sharpness at 192 dpi.
#include <gtest/gtest.h>
// After gtest: Xlib defines None, a name gtest uses.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e_eyes.h"
#include "e2e_screen.h"
#include "e2e_support.h"
#include "support/temp_dir.h"

namespace {

// The y of the point, with x 44.5, that click_screen presses in the sound switch test. The same
// point is pressed to turn the sound off in one run and back on in the next, so it has to stay on
// that menu entry.
constexpr float kMuteEntryY = 45;

// A temporary folder of the test's, removed with everything in it.
class TempDir {
 public:
  // Either the folder exists once this is done or the test stops with an exception; path_ is set
  // after mkdtemp has succeeded, so the destructor has a real folder to remove.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-desktop-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, which is why the pattern is a
    // string of its own and is read back afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The error_code form keeps a failed removal from throwing out of a destructor, which would
    // end the whole test program. A folder that cannot be removed is left behind without a word.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would hold the same path, and the first of the two to go would delete the folder under
  // the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};  // the home menu's last entry: sound effects on or off

// stderr lines other than the reports the harness asks for (the first frame, the counters).
std::vector<std::string> diagnostics(const std::string& text) {
  // Keeps the other lines in their order, without the empty ones. The first-frame report is
  // recognised anywhere in a line, the counters report just at its start: rfind with position 0
  // can match nowhere else. The tests use the count of what remains to tell a quiet run from one
  // that complained.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.find("first frame presented") == std::string::npos &&
        line.rfind("pennuzzo: counters ", 0) != 0)
      lines.push_back(line);
  return lines;
}

// Reads the window manager's _NET_ACTIVE_WINDOW from the root window. Gives 0, which is no window,
// when the property is absent, has another type or is empty, so a comparison with a real window
// then fails and the caller can go on polling.
Window active_window(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window active = 0;
  // Asks for one 32-bit item. Xlib hands such items back as longs, also where a long has 64 bits,
  // so the data can be read as a Window, whose type is an unsigned long.
  if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && count == 1)
    active = *reinterpret_cast<Window*>(data);
  // Xlib allocates the buffer even for a property of zero length, so it is freed on the strength
  // of the pointer and not of the count.
  if (data) XFree(data);
  return active;
}

// IsViewable asks that the window and its ancestors are all mapped. One check therefore serves
// both ways of hiding the owl: unmapping the window itself, or a window manager unmapping the
// frame around it. A failed query counts as not viewable.
bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Polls for effects that arrive from another process, such as the window manager or the owl, and
// returns as soon as one is seen. The condition is run many times, so it should do no more than
// look.
template <typename Condition>
bool within(double seconds, Condition condition) {
  // Counts the sleeps and not the time spent in the condition, so a slow condition, such as one
  // taking a screenshot, stretches the wait beyond the seconds asked for.
  for (double waited = 0; waited < seconds; waited += 0.05) {
    if (condition()) return true;
    sleep_seconds(0.05);
  }
  // A last look after the last sleep. With 0 seconds the loop is skipped and this is the single
  // check.
  return condition();
}

// Reads the number of records from the first four bytes of the database, lowest byte first. A file
// shorter than that counts as holding none.
std::uint32_t record_count(const std::filesystem::path& database) {
  const std::string bytes = file_text(database);
  if (bytes.size() < 4) return 0;
  std::uint32_t count = 0;
  // Goes from the highest byte down: 2C 01 00 00 gives 0, 0, 1 and then 1 * 256 + 44 = 300. The
  // cast to unsigned char keeps bytes from 0x80 up from spreading their sign over the whole count.
  for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(bytes[i]);
  return count;
}

// Both programs get the same folder and so the same calendar, which is what makes the second give
// way. The window manager has to be running first, since iconifying and the active window are its
// work.
TEST(OneOwlPerCalendar, ASecondStartRaisesTheFirstExitsZeroAndLosesNoEdit) {
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  TempDir config, folder;
  link_assets_into(folder.path());
  LaunchOptions first_options = quiet_in(config.path());
  first_options.folder = folder.path();
  first_options.report_progress = true;
  ProgramUnderTest first(first_options);
  ASSERT_TRUE(first.wait_for_window()) << first.stderr_text();

  // Out of sight (iconified), as an owl left alone all morning may be.
  XIconifyWindow(first.display(), first.window(), DefaultScreen(first.display()));
  // Iconifying is a request to the window manager, carried out in its own time. XSync sends it
  // off, and the next line waits until the window is really hidden; otherwise the later check that
  // it came back could pass before it had gone.
  XSync(first.display(), False);
  ASSERT_TRUE(within(kPatienceS, [&] { return !viewable(first.display(), first.window()); }));

  LaunchOptions second_options = quiet_in(config.path());
  second_options.folder = folder.path();
  ProgramUnderTest second(second_options);
  EXPECT_EQ(second.wait_for_exit(10), 0) << second.stderr_text();
  const std::vector<std::string> lines = diagnostics(second.stderr_text());
  // Asserted, because the next line reads lines[0]. One line is the whole of what the second start
  // may say, the harness's reports aside.
  ASSERT_EQ(lines.size(), 1u) << second.stderr_text();
  EXPECT_NE(lines[0].find("already running"), std::string::npos) << lines[0];
  EXPECT_TRUE(within(kPatienceS, [&] { return viewable(first.display(), first.window()); }))
      << "the first owl stayed hidden";
  EXPECT_TRUE(within(kPatienceS, [&] { return active_window(first.display()) == first.window(); }))
      << "the first owl was not made the active window";

  // An edit made in the first owl after the second start is saved and stays saved.
  // Openbox animates the window back; it can be read (and clicked) once that is over.
  ASSERT_TRUE(within(kPatienceS, [&] { return first.screenshot().width == 300; }));
  ASSERT_TRUE(wm.sync());
  ASSERT_TRUE(first.wait_for_frames()) << first.stderr_text();
  ASSERT_TRUE(click_to_screen(first, 44.5f, 465, "event list")) << first.stderr_text();  // the calendar
  ASSERT_TRUE(click_to_screen(first, 447.12f, 436.5f, "event editor"));                  // add
  EXPECT_TRUE(click_to_save(first, 476.62f, 436.5f)) << first.stderr_text();             // confirm: saved
  // The program is stopped before its database is read, so the count is what is left on disk after
  // a normal exit. One record means the edit was saved and the second start did not put an older
  // state over it.
  EXPECT_EQ(first.stop(), 0);
  EXPECT_EQ(record_count(folder.path() / "database.bin"), 1u) << "the new event was lost";
}

// With no window manager there is nobody to iconify the window, so the test unmaps it directly.
// The second start then has to bring it back without a manager's help.
TEST(OneOwlPerCalendar, WithoutAWindowManagerASecondStartMapsTheFirstAgain) {
  TempDir config, folder;
  link_assets_into(folder.path());
  LaunchOptions options = quiet_in(config.path());
  options.folder = folder.path();
  ProgramUnderTest first(options);
  ASSERT_TRUE(first.wait_for_window()) << first.stderr_text();
  XUnmapWindow(first.display(), first.window());
  XSync(first.display(), False);
  ASSERT_TRUE(within(kPatienceS, [&] { return !viewable(first.display(), first.window()); }));
  ProgramUnderTest second(options);
  EXPECT_EQ(second.wait_for_exit(10), 0) << second.stderr_text();
  EXPECT_TRUE(within(kPatienceS, [&] { return viewable(first.display(), first.window()); })) << second.stderr_text();
}

// The inner block ends the first program and its harness object before the next one starts in the
// same folder.
TEST(OneOwlPerCalendar, ALockLeftByAKilledOwlDoesNotBlockTheNextStart) {
  TempDir config, folder;
  link_assets_into(folder.path());
  LaunchOptions options = quiet_in(config.path());
  options.folder = folder.path();
  {
    ProgramUnderTest killed(options);
    ASSERT_TRUE(killed.wait_for_window()) << killed.stderr_text();
    // SIGKILL cannot be caught, so the owl gets no chance to remove its lock. The wait after it
    // makes sure the process is gone before the next start; its result does not matter here.
    kill(killed.pid(), SIGKILL);
    killed.wait_for_exit(5);
  }
  // Proves the condition the test is about: had the killed owl left no lock file, the next start
  // would have nothing to get past.
  ASSERT_TRUE(std::filesystem::exists(folder.path() / "pennuzzo.lock"));
  ProgramUnderTest next(options);
  EXPECT_TRUE(next.wait_for_window()) << next.stderr_text();
}

TEST(DesktopWindow, CarriesItsClassNameIconAndSquareShape) {
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  TempDir config;
  ProgramUnderTest app(quiet_in(config.path()));
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  // WM_CLASS holds two strings, the instance name and then the class name, and xprop prints them
  // in that order.
  EXPECT_NE(xprop_output(app.window(), "WM_CLASS").find("= \"pennuzzo\", \"Pennuzzo\""), std::string::npos)
      << xprop_output(app.window(), "WM_CLASS");
  EXPECT_NE(xprop_output(app.window(), "_NET_WM_NAME").find("\"Pennuzzo Assistant\""), std::string::npos);
  // xprop heads each picture with its size. The text in front of the 24 x 24 heading is taken
  // below as the small icon; without such a heading the whole text would be searched for ink.
  const std::string icon = xprop_output(app.window(), "_NET_WM_ICON");
  for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)", "Icon (256 x 256)"})
    EXPECT_NE(icon.find(size), std::string::npos) << size << " missing from\n" << icon.substr(0, 400);
  // The small icon shows the owl: the picture has ink (xprop draws it with shade characters).
  EXPECT_NE(icon.substr(0, icon.find("Icon (24 x 24)")).find("\u2591"), std::string::npos) << icon.substr(0, 800);
  const std::string hints = xprop_output(app.window(), "WM_NORMAL_HINTS");
  // The least and the greatest width-to-height ratio are both 1/1, which leaves a window manager
  // that honours the hints no shape but a square when the window is resized.
  EXPECT_NE(hints.find("minimum aspect ratio: 1/1"), std::string::npos) << hints;
  EXPECT_NE(hints.find("maximum aspect ratio: 1/1"), std::string::npos) << hints;
}

// Two runs share one settings folder: the first changes the place and the sound switch, the second
// has to start from what the first wrote.
TEST(RememberedSettings, AMovedWindowReopensWhereItWasAndTheSoundSwitchSurvives) {
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  TempDir config;
  const std::filesystem::path settings = config.path() / "pennuzzo" / "settings";
  WindowPlace moved_to;
  {
    ProgramUnderTest app(quiet_in(config.path()));
    ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
    const WindowPlace centred = app.place();
    XMoveWindow(app.display(), app.window(), 100, 80);
    XSync(app.display(), False);
    // The move goes through the window manager, so the place is read once it has changed. It is
    // that place, not the 100, 80 asked for, that the second run is compared with, as a manager's
    // frame may shift the window.
    ASSERT_TRUE(within(kPatienceS, [&] { return app.place().x != centred.x; })) << "the window manager did not move it";
    moved_to = app.place();
    click_screen(app, 44.5f, kMuteEntryY);  // sound effects off
    // The switch has to reach the file while the program still runs. The position is looked for
    // after the stop, so that check does not say when it is written.
    ASSERT_TRUE(within(kPatienceS, [&] { return file_text(settings).find("sound = off") != std::string::npos; }))
        << file_text(settings);
    EXPECT_EQ(app.stop(), 0);
  }
  EXPECT_NE(file_text(settings).find("position = "), std::string::npos) << file_text(settings);
  ProgramUnderTest again(quiet_in(config.path()));
  ASSERT_TRUE(again.wait_for_window()) << again.stderr_text();
  ASSERT_TRUE(wm.sync());  // it has placed the window as asked
  EXPECT_EQ(again.place().x, moved_to.x);
  EXPECT_EQ(again.place().y, moved_to.y);
  // It started muted: the switch now turns the sound back on.
  EXPECT_TRUE(click_screen(again, 44.5f, kMuteEntryY));
  EXPECT_TRUE(within(kPatienceS, [&] { return file_text(settings).find("sound = on") != std::string::npos; }))
      << file_text(settings);
  EXPECT_TRUE(diagnostics(again.stderr_text()).empty()) << again.stderr_text();
}

TEST(RememberedSettings, ADamagedOrOffScreenFileStartsCentredWithAtMostOneLine) {
  struct Case {
    const char* name;
    std::string text;
    bool reported;
  };
  // The first case is well formed and just lies off the screen, so the place is dropped without a
  // word; the other three cannot be read and cost one line each. The noise is given a length of
  // 24: its 23 characters and the literal's closing zero, so the file holds a zero byte too.
  const Case cases[] = {
      {"an unplugged monitor's place", "position = 5000, 4000\n", false},
      {"a line of noise", std::string("sound = on\n\x01\xff\x7f garbage\n", 24), true},
      {"a switch that is neither on nor off", "above = maybe\n", true},
      {"a coordinate that is not a number", "position = 10, 1e3\n", true},
  };
  for (const Case& c : cases) {
    TempDir config;
    std::filesystem::create_directories(config.path() / "pennuzzo");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the program starts.
    std::ofstream(config.path() / "pennuzzo" / "settings", std::ios::binary) << c.text;
    ProgramUnderTest app(quiet_in(config.path()));
    ASSERT_TRUE(app.wait_for_window()) << c.name << "\n" << app.stderr_text();
    const WindowPlace p = app.place();
    // No window manager runs in this test, so none can place the window or add a frame. On a
    // screen 1280 wide the expected x would be (1280 - 300) / 2 = 490.
    EXPECT_EQ(p.x, (app.screen_width() - 300) / 2) << c.name;
    EXPECT_EQ(p.y, (app.screen_height() - 300) / 2) << c.name;
    const std::vector<std::string> lines = diagnostics(app.stderr_text());
    EXPECT_EQ(lines.size(), c.reported ? 1u : 0u) << c.name << "\n" << app.stderr_text();
    // The count above is an EXPECT and lets the test go on, so an empty list is ruled out before
    // lines[0] is read.
    if (c.reported && !lines.empty()) {
      EXPECT_NE(lines[0].find("default settings"), std::string::npos) << lines[0];
    }
  }
}

TEST(StayingOutOfTheWay, OptionsComeFromTheFileOrTheEnvironmentAndAreOffByDefault) {
  WindowManager wm;
  ASSERT_TRUE(wm.ready());
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> env;
    bool above, sticky, skip_taskbar;  // sticky: on every workspace
  };
  // The last case mixes the two sources: the file turns above on and the environment's 0 turns it
  // off again, while skip_taskbar comes from the environment alone. all_workspaces is in neither
  // and stays off.
  const Case cases[] = {
      {"defaults", "", {}, false, false, false},
      {"all three in the file", "above = on\nall_workspaces = on\nskip_taskbar = on\n", {}, true, true, true},
      {"the environment over the file",
       "above = on\n",
       {"PENNUZZO_ABOVE=0", "PENNUZZO_SKIP_TASKBAR=1"},
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    TempDir config;
    std::filesystem::create_directories(config.path() / "pennuzzo");
    std::ofstream(config.path() / "pennuzzo" / "settings") << c.file;
    ProgramUnderTest app(quiet_in(config.path(), c.env));
    ASSERT_TRUE(app.wait_for_window()) << c.name << "\n" << app.stderr_text();
    ASSERT_TRUE(wm.sync()) << c.name;  // it has taken the window's requests to stay out of the way
    const std::string state = xprop_output(app.window(), "_NET_WM_STATE");
    // Compares presence with the expected value, so an option that is set without being asked for
    // fails as well as one that is missing.
    EXPECT_EQ(state.find("_NET_WM_STATE_ABOVE") != std::string::npos, c.above) << c.name << ": " << state;
    EXPECT_EQ(state.find("_NET_WM_STATE_SKIP_TASKBAR") != std::string::npos, c.skip_taskbar) << c.name << ": " << state;
    // Openbox shows "every workspace" as the desktop number 0xFFFFFFFF rather than a state.
    const std::string desktop = xprop_output(app.window(), "_NET_WM_DESKTOP");
    EXPECT_EQ(desktop.find("4294967295") != std::string::npos, c.sticky) << c.name << ": " << desktop;
  }
}

TEST(OtherDisplay, ADisplayOptionStartFollowsThatDisplaysPointer) {
  PrivateXServer other(1280, 1024);
  ASSERT_FALSE(other.name().empty());
  TempDir config;
  LaunchOptions options = quiet_in(config.path());
  // The display is named twice: args tells the program where to open, x_display tells the harness
  // where to look for the window and move the pointer. The two have to agree.
  options.args = {"-display", other.name()};
  options.x_display = other.name();
  ProgramUnderTest app(options);
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  app.move_to(-400, 70);  // far left of the window, on the other display
  const EyePatch looking_left = steady_eyes(app);
  app.move_to(300 + 400, 70);  // far right
  const EyePatch looking_right = steady_eyes(app);
  int changed = 0;
  // The same two pictures are compared both ways round, to get where the dark part lies in each of
  // them within the area that differs.
  const double left_x = dark_x_where_changed(looking_left, looking_right, changed);
  const double right_x = dark_x_where_changed(looking_right, looking_left, changed);
  // Checked before the positions are compared: with hardly a changed pixel the two x values would
  // rest on next to nothing.
  ASSERT_GT(changed, 10) << "the eyes did not follow the other display's pointer";
  EXPECT_GT(right_x - left_x, 2) << "darkness moved from x " << left_x << " to " << right_x;
}

// Sum of squared Laplacians of the luminance, per pixel: how much fine detail a picture holds.
double high_frequency_energy(const std::vector<double>& luma, int width, int height) {
  // A flat area or an even slope gives 0, which is why a picture enlarged by interpolation scores
  // low. A single pixel of 10 on a ground of 0 gives 40 at its place and -10 at each of its four
  // neighbours: 1600 + 4 * 100 = 2000 before the division.
  double sum = 0;
  // The outermost pixels are left out as they lack a neighbour. They still count in the divisor,
  // which is the same for pictures of one size, so those can be compared.
  for (int y = 1; y + 1 < height; ++y)
    for (int x = 1; x + 1 < width; ++x) {
      const auto at = [&](int px, int py) { return luma[static_cast<std::size_t>(py) * width + px]; };
      const double laplacian = 4 * at(x, y) - at(x - 1, y) - at(x + 1, y) - at(x, y - 1) - at(x, y + 1);
      sum += laplacian * laplacian;
    }
  return sum / (static_cast<double>(width) * height);
}

std::vector<double> luma_of(const Screenshot& shot) {
  // Filled row by row, the order in which the functions around this one index it (y * width + x).
  // The three weights add up to 1, so white stays at 255.
  std::vector<double> luma;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const Rgb c = shot.at(x, y);
      luma.push_back(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    }
  return luma;
}

// The shot enlarged twice by linear interpolation, as a magnified 1x picture looks.
std::vector<double> doubled(const std::vector<double>& luma, int width, int height) {
  std::vector<double> out(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height * 2; ++y)
    for (int x = 0; x < width * 2; ++x) {
      // Lines up pixel centres: x = 0, 1, 2 fall on -0.25, 0.25 and 0.75 of the small picture. The
      // first is clamped to 0; the second mixes three quarters of pixel 0 with one quarter of
      // pixel 1.
      const double sx = std::clamp((x + 0.5) / 2 - 0.5, 0.0, width - 1.0),
                   sy = std::clamp((y + 0.5) / 2 - 0.5, 0.0, height - 1.0);
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      // At the right and lower edges the neighbour would lie outside the picture, so the last
      // pixel stands in for it; its share there is 0 anyway.
      const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
      const double fx = sx - x0, fy = sy - y0;
      const auto at = [&](int px, int py) { return luma[static_cast<std::size_t>(py) * width + px]; };
      out[static_cast<std::size_t>(y) * width * 2 + x] =
          (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    }
  return out;
}

TEST(HiDpi, At192DpiTheWindowIs600PxAndItsPicturesAreSharperThanTheOrdinaryOnesEnlarged) {
  PrivateXServer server(1920, 1200);
  ASSERT_FALSE(server.name().empty());
  {
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    // Xft.dpi is the X resource desktops use to announce their density, and 192 is twice the usual
    // 96. It has to be on the root window before the program starts. The length passed leaves out
    // the closing zero.
    const char resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), sizeof resources - 1);
    XCloseDisplay(display);
  }
  TempDir config;
  // Both with the pointer parked in the same place, once the frames after it are drawn.
  auto shot_of = [&](std::vector<std::string> env, bool large_pictures, WindowPlace& place) {
    LaunchOptions options = quiet_in(config.path(), env);
    options.args = {"-display", server.name()};
    options.x_display = server.name();
    // Without the 2x folder the program has just its ordinary pictures to draw at 600 px, which
    // shows what the large ones add.
    if (!large_pictures)
      options.prepare = [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "2x"); };
    ProgramUnderTest app(options);
    // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns a
    // screenshot.
    EXPECT_TRUE(app.wait_for_window()) << app.stderr_text();
    // The eyes follow the pointer, so it is put in one corner for the three shots; a different
    // gaze would change the detail that is measured.
    XTestFakeMotionEvent(app.display(), DefaultScreen(app.display()), 0, 0, CurrentTime);
    XSync(app.display(), False);
    EXPECT_TRUE(app.wait_for_frames());
    place = app.place();
    return app.screenshot();
  };
  WindowPlace sharp_place, enlarged_place, ordinary_place;
  const Screenshot sharp = shot_of({}, true, sharp_place);
  EXPECT_EQ(sharp_place.width, 600);
  EXPECT_EQ(sharp_place.height, 600);
  EXPECT_EQ(sharp_place.x, (1920 - 600) / 2);
  const Screenshot enlarged = shot_of({}, false, enlarged_place);  // 1x pictures drawn at 600 px
  // The environment's scale of 1 overrules the display's 192 dpi, so this window is 300 px again
  // on the same server.
  const Screenshot ordinary = shot_of({"PENNUZZO_SCALE=1"}, true, ordinary_place);
  // The sizes are written out as numbers in the calls below and used there to index the pixels, so
  // a shot of another size must stop the test here.
  ASSERT_EQ(ordinary.width, 300);
  ASSERT_EQ(enlarged.width, 600);
  const double sharp_energy = high_frequency_energy(luma_of(sharp), 600, 600);
  const double enlarged_energy = high_frequency_energy(luma_of(enlarged), 600, 600);
  const double doubled_energy = high_frequency_energy(doubled(luma_of(ordinary), 300, 300), 600, 600);
  std::printf("fine detail at 600 px: 2x pictures %.1f, 1x pictures drawn large %.1f, 1x shot doubled %.1f\n",
              sharp_energy, enlarged_energy, doubled_energy);
  // The factor of 1.5 asks for a clear gain in detail over both kinds of enlargement, not a
  // difference that drawing noise could make.
  EXPECT_GT(sharp_energy, 1.5 * enlarged_energy);
  EXPECT_GT(sharp_energy, 1.5 * doubled_energy);
}

}  // namespace
