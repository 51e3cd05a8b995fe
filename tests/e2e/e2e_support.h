// End-to-end harness: runs the real program in a temporary working folder under the test's
// X server (DISPLAY), finds its window, drives it with synthetic pointer and key events
// (XTest) and takes screenshots (XGetImage). One ProgramUnderTest per run of the program.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct LaunchOptions {
  std::vector<std::string> env;     // "NAME=value" pairs added to the inherited environment
  std::vector<std::string> prefix;  // a wrapper run in front of the program, e.g. {"faketime", "@2025-05-12 09:00:00"}
  std::vector<std::string> args;    // the program's own arguments
  // Runs on the working folder after the runtime files are linked into it and before the
  // start: remove, replace or add files (database.bin, a damaged texture, ...).
  std::function<void(const std::filesystem::path& dir)> prepare;
  // Runs in this folder (kept afterwards) instead of a fresh one; nothing is linked into it.
  std::filesystem::path folder;
  // The X display the harness watches and drives (the program's `-display`); empty: DISPLAY.
  std::string x_display;
  // The program reports each screen it presents and each save of its calendar
  // (PENNUZZO_REPORT_SCREENS=1, PENNUZZO_REPORT_SAVES=1), which wait_for_screen and
  // wait_for_save read.
  bool report_progress = false;
};

// How long a wait on the program gives it before the test fails: generous, since the
// machines are shared and a frame can take a long while under load.
inline constexpr double kPatienceS = 30;

// The program's own counters (SIGUSR1): frames run, frames that put pixels on the screen, and
// ticks (the seconds in which no frame ran, as when the window is hidden). -1: no answer.
struct ProgramCounters {
  long frames = -1, presented = -1, ticks = -1;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct Screenshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, 3 bytes a pixel

  Rgb at(int x, int y) const;  // window pixel, origin top left
  // Writes a PNG; false when that fails.
  bool save_png(const std::filesystem::path& path) const;
};

struct WindowPlace {
  int x = 0, y = 0;           // top-left corner on the root window
  int width = 0, height = 0;  // inside size in pixels
};

class ProgramUnderTest {
 public:
  // Makes the working folder, links every runtime file of build/assets into it, runs
  // `prepare`, and starts build/pennuzzo there with stderr captured. XDG_CONFIG_HOME and
  // XDG_DATA_HOME point into the run's own folder unless the options set them. The first frame is
  // reported on stderr (PENNUZZO_REPORT_FIRST_FRAME=1), which wait_for_window() awaits.
  explicit ProgramUnderTest(LaunchOptions options = {});
  // Stops the program (SIGTERM, then SIGKILL after 5 s) and removes the folder.
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  const std::filesystem::path& dir() const { return work_dir_; }
  pid_t pid() const { return pid_; }
  bool running();

  // Waits until the window titled "Pennuzzo Assistant" is mapped and has presented its
  // first frame. False on timeout or when the program ended first.
  bool wait_for_window(double timeout_s = 20);
  Window window() const { return window_; }
  WindowPlace place() const;
  int screen_width() const;
  int screen_height() const;

  // Pointer at a window pixel (origin top left). Keys go to the window under the pointer.
  void move_to(int x, int y);
  // Moves there, then holds the left button for hold_s seconds (0: press and release sent
  // together, as a touchpad tap or a remote desktop does).
  void click(int x, int y, double hold_s = 0.1);
  // Types printable ASCII and Latin-1, each key held hold_s (a few frames) with Shift where
  // needed (0: every press and release sent at once, with no pause anywhere); a Latin-1
  // letter no key has is put on a spare key for its press.
  void type(const std::string& text, double hold_s = 0.05);
  // Presses one key by its X name ("BackSpace", "Return", "Delete", "F1", "Left", ...).
  void press_key(const char* keysym_name, double hold_s = 0.05);

  Screenshot screenshot() const;

  // Everything the program wrote to stderr (and stdout) so far.
  std::string stderr_text() const;
  // Waits until stderr contains `needle`; false on timeout.
  bool wait_for_stderr(const std::string& needle, double timeout_s = kPatienceS) const;
  // Where stderr ends now: the waits below that take a mark look only at what comes after it.
  std::size_t stderr_mark() const;
  bool wait_for_stderr_after(std::size_t mark, const std::string& needle, double timeout_s = kPatienceS) const;
  // How often stderr holds `needle` (a second "screen shown: event list" is also waited for
  // with a mark taken before the click that opens it).
  std::size_t stderr_count(const std::string& needle) const;
  // Waits until a frame of `screen` ("event list", "quiz", ...) is presented after `mark`,
  // or the calendar is saved after it (report_progress).
  bool wait_for_screen(const std::string& screen, std::size_t mark, double timeout_s = kPatienceS) const;
  bool wait_for_save(std::size_t mark, double timeout_s = kPatienceS) const;
  // Asks for the counters (each answer is one line on stderr).
  ProgramCounters counters(double timeout_s = kPatienceS);
  // Waits until the program has run `frames` more frames, so input sent before is drawn
  // (it takes effect in the next frame; a few more leave room for a frame under way).
  bool wait_for_frames(long frames = 3, double timeout_s = kPatienceS);

  // Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
  void close_window();
  // Waits for the program to end by itself; its exit status, or -1 on timeout.
  int wait_for_exit(double timeout_s = 5);
  Display* display() const { return display_; }

  // SIGTERM and wait. Returns the exit status, 128 + signal when killed by one, or -1 when
  // it had to be killed after timeout_s.
  int stop(double timeout_s = 5);

 private:
  void tap_keycode(unsigned keycode, bool shift, double hold_s);

  std::filesystem::path root_, work_dir_, stderr_path_;
  bool own_folder_ = true;
  Display* display_ = nullptr;
  Window window_ = 0;
  pid_t pid_ = -1;
  int exit_status_ = -1;
};

// Writes a raw texture file (little-endian width and height, RGBA rows bottom row first),
// replacing a link into build/assets rather than writing through it; throws when it cannot.
void write_raw_texture(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// Reads one; empty image (width 0) when unreadable.
struct RawPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // bottom row first
};
RawPicture read_raw_picture(const std::filesystem::path& path);

// The program the harness runs: build/pennuzzo, or the one PENNUZZO_E2E_BINARY names (to see a
// test fail on an older build).
std::string program_binary();

void sleep_seconds(double s);

// A file's bytes as text; empty when it cannot be read.
std::string file_text(const std::filesystem::path& path);
// A run whose settings live in `config` (XDG_CONFIG_HOME) and whose web entries open nothing,
// with `env` added.
LaunchOptions quiet_in(const std::filesystem::path& config, std::vector<std::string> env = {});
// Polls `condition` every poll_s until it holds; false when it still does not after timeout_s.
bool wait_until(const std::function<bool()>& condition, double timeout_s = kPatienceS, double poll_s = 0.02);

// A window manager (Openbox) on the test's display for as long as this lives.
class WindowManager {
 public:
  explicit WindowManager(const std::string& x_display = "");
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool ready() const { return ready_; }  // it has announced itself on the root window
  // Waits until the manager has dealt with everything sent to it before this call (a
  // program's requests to change its window's state, say): it answers a request for frame
  // extents, which it reads after them. False on timeout.
  bool sync(double timeout_s = kPatienceS) const;

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string display_name_;
  std::filesystem::path home_;
};

// An X server of the test's own (Xvfb) of the given size, on a free display number.
class PrivateXServer {
 public:
  PrivateXServer(int width, int height);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& name() const { return name_; }  // ":N", empty when none could start
  pid_t pid() const { return pid_; }                 // the server's process (to stop it, say)

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// What `xprop -id WINDOW PROPERTY` prints for a window on `x_display` (empty: DISPLAY).
std::string xprop_output(unsigned long window, const char* property, const std::string& x_display = "");
