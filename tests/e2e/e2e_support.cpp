// The end-to-end harness: process start and stop, window search, XTest input, screenshots.
#include "e2e_support.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

#include "raw_texture/raw_texture_writer.h"
#include "support/png_file.h"
#include "support/temp_dir.h"

// Starts a program in a temporary folder on an X display, drives it with XTest events and learns
// what it did from its window and its captured output. A run goes from fork to wait_for_window,
// which fills in the window that place, input, screenshots and close_window then work on. Progress
// arrives as text: the child's stdout and stderr share one file, and the waits poll it, often from
// a mark taken before the action. The process id and exit status are shared state that running()
// keeps up to date by reaping the child. A window manager and a private X server can be started
// alongside, each ended by its destructor.
extern char** environ;

namespace {

// Compared in full by find_titled, so this has to equal the program's window title character for
// character.
constexpr const char* kTitle = "Pennuzzo Assistant";
constexpr const char* kFirstFrameMarker = "pennuzzo: first frame presented";

using Clock = std::chrono::steady_clock;

// A steady clock keeps the deadline fixed when the wall clock is set. The cast turns fractional
// seconds into whole clock ticks, which would not convert implicitly.
Clock::time_point deadline_after(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::filesystem::path make_temp_root() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-e2e-XXXXXX").string();
  // mkdtemp creates the folder and overwrites the six X's in place, so pattern afterwards holds
  // the real path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The window with this title among the root's children (the toolkit's window, with no
// window manager under Xvfb) or below them (a window manager's frame).
Window find_titled(Display* display, Window parent) {
  Window root_return = 0, parent_return = 0, *children = nullptr;
  unsigned count = 0;
  // A window that vanished makes the query fail, which counts as having no match below it.
  if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, kTitle) == 0) found = children[i];
      XFree(name);
    }
    // Depth first: a child's own title is tried before its descendants, and the loop ends at the
    // first match.
    if (!found) found = find_titled(display, children[i]);
  }
  if (children) XFree(children);
  return found;
}

// IsViewable requires the window and all its ancestors to be mapped, so a mapped window inside an
// unmapped frame does not pass.
bool viewable(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The pointers lead into the strings of words, which must outlive the result and stay unchanged
// until exec. The closing null is the end mark that exec needs.
std::vector<char*> as_argv(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

// Other tests' windows come and go on the same server: a window that vanishes between
// XQueryTree and XFetchName must not end the test process (Xlib's default handler exits).
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Counts the zero bits below a channel's mask: 0xFF00 gives 8, 0xFF gives 0. An empty mask also
// gives 0 instead of looping forever.
int shift_of(unsigned mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}

}  // namespace

// The caller keeps x and y inside the picture, as nothing is checked here. In a picture 100 wide,
// pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
Rgb Screenshot::at(int x, int y) const {
  const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  return {p[0], p[1], p[2]};
}

bool Screenshot::save_png(const std::filesystem::path& path) const { return write_rgb_png(path, width, height, rgb); }

ProgramUnderTest::ProgramUnderTest(LaunchOptions options)
    : root_(make_temp_root()), work_dir_(root_ / "work"), stderr_path_(root_ / "stderr.txt") {
  // A folder given by the caller lies outside root_ unless the caller put it there, so the
  // destructor's removal of root_ leaves it in place for a later run.
  if (!options.folder.empty()) {
    work_dir_ = options.folder;
    own_folder_ = false;
  } else {
    std::filesystem::create_directory(work_dir_);
    link_assets_into(work_dir_);
  }
  if (options.prepare) options.prepare(work_dir_);
  display_ = XOpenDisplay(options.x_display.empty() ? nullptr : options.x_display.c_str());
  if (!display_) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
  // The handler belongs to the whole process, so it covers every display connection the test
  // opens, including those of WindowManager.
  XSetErrorHandler(ignore_x_error);

  // With a prefix the wrapper is what gets executed, so pid_ is the wrapper's process and signals
  // go to it.
  std::vector<std::string> command = options.prefix;
  command.push_back(program_binary());
  command.insert(command.end(), options.args.begin(), options.args.end());
  // The options' variables replace inherited ones of the same name (getenv takes the first).
  auto named_in_options = [&options](const std::string& entry) {
    // The name keeps its '=', so that "HOME=" matches "HOME=/x" but not "HOMEPAGE=/x".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& own : options.env)
      if (own.rfind(name, 0) == 0) return true;
    return false;
  };
  std::vector<std::string> env;
  // Inherited values of these two are dropped even when the options do not name them; the loop
  // further down then supplies folders under root_.
  auto own_folder_variable = [](const std::string& entry) {
    return entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0;
  };
  for (char** e = environ; *e; ++e)
    if (!named_in_options(*e) && !own_folder_variable(*e) && std::strncmp(*e, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
      env.emplace_back(*e);
  env.emplace_back("PENNUZZO_REPORT_FIRST_FRAME=1");
  if (options.report_progress) {
    env.emplace_back("PENNUZZO_REPORT_SCREENS=1");
    env.emplace_back("PENNUZZO_REPORT_SAVES=1");
  }
  // Settings and calendars of a run stay in its own folder, never the user's.
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    // The bare "NAME=" is enough for named_in_options, which compares up to and including the '='.
    const std::string entry = std::string(variable) + "=";
    if (!named_in_options(entry)) env.emplace_back(entry + (root_ / variable).string());
  }
  // No session bus unless the test brings one: the desktop's own notification service (or
  // one the bus would start for the program) must not be reached from the tests.
  if (!named_in_options("DBUS_SESSION_BUS_ADDRESS="))
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "no-bus").string());
  env.insert(env.end(), options.env.begin(), options.env.end());
  // Built before the fork, so the child has its argument arrays ready and allocates nothing for
  // them. Neither command nor env may change after this.
  std::vector<char*> argv = as_argv(command), envp = as_argv(env);

  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Ends with the test process however that ends, and never holds the test's output
    // pipes open (ctest waits for them to close).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, the death signal would not come any more; a
    // changed parent id reveals that. The exit codes 125 to 127 tell a lost parent, a failed setup
    // and a failed exec apart.
    if (getppid() != parent) _exit(125);
    const int err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both streams are copies of one descriptor and share its file offset, so their output is
    // appended in turn instead of overwriting each other. The folder is changed in the child,
    // which leaves the test's own working folder alone.
    if (err < 0 || dup2(err, STDERR_FILENO) < 0 || dup2(err, STDOUT_FILENO) < 0 || chdir(work_dir_.c_str()) != 0)
      _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ProgramUnderTest::~ProgramUnderTest() {
  // The program has to be gone before its folder is removed, or it could still be writing there. A
  // status of 0 or more means it was already reaped.
  if (pid_ > 0 && exit_status_ < 0) stop();
  if (display_) XCloseDisplay(display_);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

bool ProgramUnderTest::running() {
  // Once a status is stored the child has been reaped and its id may belong to another process, so
  // it is not waited for again.
  if (pid_ <= 0 || exit_status_ >= 0) return false;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    // A death by signal is stored as 128 plus the signal, as shells do: SIGTERM (15) becomes 143.
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

bool ProgramUnderTest::wait_for_window(double timeout_s) {
  const auto until = deadline_after(timeout_s);
  // The running() check ends the wait early when the program exits, instead of using up the
  // timeout.
  while (Clock::now() < until && running()) {
    if (!window_) window_ = find_titled(display_, DefaultRootWindow(display_));
    // Both conditions are needed: a mapped window may still be blank, and the marker alone says
    // nothing about the window being visible to this connection.
    if (window_ && viewable(display_, window_) && stderr_text().find(kFirstFrameMarker) != std::string::npos) {
      XRaiseWindow(display_, window_);  // on top of any other client's window
      XSync(display_, False);
      return true;
    }
    sleep_seconds(0.05);
  }
  return false;
}

WindowPlace ProgramUnderTest::place() const {
  WindowPlace place;
  XWindowAttributes attributes;
  // No window, or one that is gone, gives the all-zero place; screenshot() takes its width of 0 as
  // nothing to capture.
  if (!window_ || !XGetWindowAttributes(display_, window_, &attributes)) return place;
  Window child = 0;
  // Under a window manager the window's own position is relative to its frame, so its corner is
  // translated to root coordinates, which XTest motion needs.
  XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &place.x, &place.y, &child);
  place.width = attributes.width;
  place.height = attributes.height;
  return place;
}

int ProgramUnderTest::screen_width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int ProgramUnderTest::screen_height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

void ProgramUnderTest::move_to(int x, int y) {
  // Asked anew for each move, so a window that was moved is still hit. With its corner at (100,
  // 50), pixel (10, 20) becomes (110, 70) on the root.
  const WindowPlace p = place();
  XTestFakeMotionEvent(display_, DefaultScreen(display_), p.x + x, p.y + y, CurrentTime);
  XSync(display_, False);
  sleep_seconds(0.05);  // a frame or two, so the motion is seen before what follows
}

void ProgramUnderTest::click(int x, int y, double hold_s) {
  move_to(x, y);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  // Without a hold nothing is flushed between press and release, so both leave in the same XSync.
  // With one, the press must be sent before the sleep, or it would wait in Xlib's buffer and
  // arrive with the release.
  if (hold_s > 0) {
    XSync(display_, False);
    sleep_seconds(hold_s);
  }
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
  sleep_seconds(0.05);
}

// With hold_s of 0 the events stay in Xlib's buffer and the caller has to XSync, as type() and
// press_key() do. Shift goes down before the key and up after it, so that it covers the whole
// press.
void ProgramUnderTest::tap_keycode(unsigned keycode, bool shift, double hold_s) {
  const unsigned shift_code = XKeysymToKeycode(display_, XK_Shift_L);
  if (shift) XTestFakeKeyEvent(display_, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  if (hold_s > 0) {
    XSync(display_, False);
    sleep_seconds(hold_s);
  }
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shift_code, False, CurrentTime);
  if (hold_s <= 0) return;
  XSync(display_, False);
  // The pause after the release keeps two equal letters in a row apart as separate presses.
  sleep_seconds(hold_s);
}

namespace {

// A keycode with no keysyms at all in the server's map, for characters no key types.
KeyCode spare_keycode(Display* display) {
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  // The map is one flat array with per_code keysyms for each code, starting at min_code. With
  // min_code 8 and per_code 7, level 1 of code 10 is entry (10 - 8) * 7 + 1 = 15.
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  KeyCode spare = 0;
  // Searches from the highest code downwards; 0 means that every key has a keysym.
  for (int code = max_code; code >= min_code && !spare; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i) empty = empty && map[(code - min_code) * per_code + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  return spare;
}

}  // namespace

// Text is taken byte by byte as Latin-1, so a UTF-8 string with accents would be typed as several
// characters. A character that no key can give throws, after the ones before it have been sent.
void ProgramUnderTest::type(const std::string& text, double hold_s) {
  for (char c : text) {
    // Printable ASCII and Latin-1 characters are their own keysyms.
    const KeySym keysym = static_cast<KeySym>(static_cast<unsigned char>(c));
    KeyCode keycode = XKeysymToKeycode(display_, keysym);
    KeyCode borrowed = 0;
    // The key was found by its keysym, so when its unshifted level holds something else, Shift is
    // assumed to give it: for 'A' the first level is 'a', so Shift is held.
    bool shift = keycode && XkbKeycodeToKeysym(display_, keycode, 0, 0) != keysym;
    if (!keycode && keysym >= 0xA0) {
      // As an Italian keyboard would: a key whose two levels are the letter's two cases.
      borrowed = keycode = spare_keycode(display_);
      if (!keycode) throw std::runtime_error(std::string("no spare key for byte ") + std::to_string(keysym));
      KeySym lower = 0, upper = 0;
      // For byte 0xC9 this gives lower 0xE9 and upper 0xC9, so Shift is held. A sign without case
      // gets itself on both levels and needs no Shift.
      XConvertCase(keysym, &lower, &upper);
      KeySym levels[2] = {lower, upper};
      XChangeKeyboardMapping(display_, keycode, 2, levels, 1);
      shift = keysym != lower;
      XSync(display_, False);
      sleep_seconds(0.05);  // the program reloads the map on the notice before the key comes
    }
    if (!keycode) throw std::runtime_error(std::string("no key for '") + c + "'");
    tap_keycode(keycode, shift, hold_s);
    // Emptying the key again lets spare_keycode find it for the next such letter and leaves the
    // server's map as it was.
    if (borrowed) {
      KeySym none[2] = {NoSymbol, NoSymbol};
      XChangeKeyboardMapping(display_, borrowed, 2, none, 1);
      XSync(display_, False);
    }
  }
  XSync(display_, False);
}

void ProgramUnderTest::press_key(const char* keysym_name, double hold_s) {
  // An unknown name and a keysym that no key carries end in the same exception. The key is pressed
  // without Shift, so the name should be one from its unshifted level.
  const KeySym keysym = XStringToKeysym(keysym_name);
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_, keysym);
  if (!keycode) throw std::runtime_error(std::string("no key named ") + keysym_name);
  tap_keycode(keycode, false, hold_s);
  XSync(display_, False);
}

Screenshot ProgramUnderTest::screenshot() const {
  Screenshot shot;
  const WindowPlace p = place();
  // The window must be viewable and wholly on the screen, or the X server refuses the request. The
  // error handler swallows that error, the image is null and the caller gets an empty shot.
  XImage* image = p.width > 0 ? XGetImage(display_, window_, 0, 0, p.width, p.height, AllPlanes, ZPixmap) : nullptr;
  if (!image) return shot;
  shot.width = p.width;
  shot.height = p.height;
  shot.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
  // The masks tell where each channel sits in a pixel. With red in 0xFF0000, green in 0xFF00 and
  // blue in 0xFF, the value 0x336699 gives 51, 102 and 153.
  const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask), bs = shift_of(image->blue_mask);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const unsigned long v = XGetPixel(image, x, y);
      std::uint8_t* out = &shot.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
      out[0] = static_cast<std::uint8_t>((v & image->red_mask) >> rs);
      out[1] = static_cast<std::uint8_t>((v & image->green_mask) >> gs);
      out[2] = static_cast<std::uint8_t>((v & image->blue_mask) >> bs);
    }
  XDestroyImage(image);
  return shot;
}

std::string ProgramUnderTest::stderr_text() const {
  // The file is opened and read whole on each call, so new output is seen. Before the child has
  // created it the result is empty.
  std::ifstream in(stderr_path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ProgramUnderTest::wait_for_stderr(const std::string& needle, double timeout_s) const {
  const auto until = deadline_after(timeout_s);
  // The text is looked at once even when the timeout is 0.
  do {
    if (stderr_text().find(needle) != std::string::npos) return true;
    sleep_seconds(0.02);
  } while (Clock::now() < until);
  return false;
}

// A byte offset into the output, which stays valid because the file is truncated just once, at the
// start. Take it before the action whose report is awaited, or a quick report falls before the
// mark.
std::size_t ProgramUnderTest::stderr_mark() const { return stderr_text().size(); }

bool ProgramUnderTest::wait_for_stderr_after(std::size_t mark, const std::string& needle, double timeout_s) const {
  return wait_until([&] { return stderr_text().find(needle, mark) != std::string::npos; }, timeout_s);
}

std::size_t ProgramUnderTest::stderr_count(const std::string& needle) const {
  const std::string text = stderr_text();
  std::size_t count = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaa". The needle needs at least one character,
  // since the search advances by its length.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

bool ProgramUnderTest::wait_for_screen(const std::string& screen, std::size_t mark, double timeout_s) const {
  // The newline makes the name match in full, so waiting for "quiz" is not satisfied by a longer
  // name that starts with it.
  return wait_for_stderr_after(mark, "pennuzzo: screen shown: " + screen + "\n", timeout_s);
}

bool ProgramUnderTest::wait_for_save(std::size_t mark, double timeout_s) const {
  return wait_for_stderr_after(mark, "pennuzzo: calendar saved\n", timeout_s);
}

ProgramCounters ProgramUnderTest::counters(double timeout_s) {
  // The newline at the end keeps a half-written line from matching with a number cut short.
  static const std::regex line("pennuzzo: counters frames=(\\d+) presented=(\\d+) pixels=\\d+ ticks=(\\d+)\n");
  const std::size_t mark = stderr_mark();
  // Also protects the kill: after a forced stop pid_ is -1, and kill would take that as every
  // process it may signal.
  if (!running()) return {};
  kill(pid_, SIGUSR1);
  ProgramCounters found;
  wait_until(
      [&] {
        const std::string fresh = stderr_text().substr(mark);
        std::smatch m;
        // Returning true when the program has ended stops the wait at once; found then still holds
        // its -1 values, which callers read as no answer.
        if (!std::regex_search(fresh, m, line)) return !running();
        found = {std::stol(m[1]), std::stol(m[2]), std::stol(m[3])};
        return true;
      },
      timeout_s);
  return found;
}

bool ProgramUnderTest::wait_for_frames(long frames, double timeout_s) {
  const auto until = deadline_after(timeout_s);
  // The count is relative to this first answer: with 120 frames at the start and 3 wanted, the
  // wait ends at 123 or more.
  const long first = counters(timeout_s).frames;
  if (first < 0) return false;
  while (Clock::now() < until) {
    sleep_seconds(0.03);
    // Each request gets just the time left, so a slow answer does not stretch the total by a full
    // timeout.
    const ProgramCounters now = counters(std::chrono::duration<double>(until - Clock::now()).count());
    if (now.frames < 0) return false;
    if (now.frames >= first + frames) return true;
  }
  return false;
}

void ProgramUnderTest::close_window() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  // Format 32 means the data is read as longs: the protocol atom first, then the time.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, whatever events
  // it selected.
  XSendEvent(display_, window_, False, NoEventMask, &event);
  XSync(display_, False);
}

int ProgramUnderTest::wait_for_exit(double timeout_s) {
  const auto until = deadline_after(timeout_s);
  while (Clock::now() < until) {
    if (!running()) return exit_status_;
    sleep_seconds(0.02);
  }
  return -1;
}

int ProgramUnderTest::stop(double timeout_s) {
  // Stopping a program that has already ended is harmless and returns the status stored before.
  if (!running()) return exit_status_;
  kill(pid_, SIGTERM);
  const auto until = deadline_after(timeout_s);
  while (Clock::now() < until) {
    if (!running()) return exit_status_;
    sleep_seconds(0.02);
  }
  kill(pid_, SIGKILL);
  // This wait has no time limit, because SIGKILL can be neither caught nor ignored.
  waitpid(pid_, nullptr, 0);
  exit_status_ = -1;
  // Forgetting the id makes running() and the destructor leave the reaped process alone.
  pid_ = -1;
  return -1;
}

void write_raw_texture(const std::filesystem::path& path, int width, int height,
                       const std::vector<std::uint8_t>& rgba) {
  if (!write_raw_texture_file(path, width, height, rgba)) throw std::runtime_error("cannot write " + path.string());
}

RawPicture read_raw_picture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RawPicture picture;
  // The header is two 32-bit integers, 8 bytes in all; a shorter file gives the empty picture.
  if (bytes.size() < 8) return picture;
  std::int32_t size[2];
  std::memcpy(size, bytes.data(), 8);  // little-endian host
  // The product is taken in 64 bits, where the two largest positive sizes times 4 still fit; in 32
  // bits 65536 x 65536 x 4 would wrap to 0 and pass. A 2 x 2 picture needs 16 bytes after the
  // header, and extra bytes are ignored.
  if (size[0] <= 0 || size[1] <= 0 ||
      static_cast<std::uint64_t>(size[0]) * static_cast<std::uint64_t>(size[1]) * 4 > bytes.size() - 8)
    return picture;
  picture.width = size[0];
  picture.height = size[1];
  picture.rgba.assign(bytes.begin() + 8, bytes.begin() + 8 + static_cast<std::ptrdiff_t>(size[0]) * size[1] * 4);
  return picture;
}

std::string program_binary() {
  const char* other = std::getenv("PENNUZZO_E2E_BINARY");
  // A variable that is set but empty counts as unset.
  return other && *other ? other : PENNUZZO_BINARY;
}

void sleep_seconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LaunchOptions quiet_in(const std::filesystem::path& config, std::vector<std::string> env) {
  env.emplace_back("PENNUZZO_OPENER=true");
  // Naming the variable here keeps ProgramUnderTest from pointing it into the run's own folder, so
  // several runs can share config. An entry of the same name that the caller passed in env stands
  // earlier and wins.
  env.emplace_back("XDG_CONFIG_HOME=" + config.string());
  LaunchOptions options;
  options.env = std::move(env);
  return options;
}

bool wait_until(const std::function<bool()>& condition, double timeout_s, double poll_s) {
  const auto until = deadline_after(timeout_s);
  do {
    if (condition()) return true;
    sleep_seconds(poll_s);
  } while (Clock::now() < until);
  // A last look after the deadline catches a condition that came true during the final sleep. The
  // condition is therefore called repeatedly and has to bear that.
  return condition();
}

namespace {

// Forks `argv` with stdout and stderr sent to `log`, ended with the test process.
pid_t spawn_quietly(std::vector<std::string> argv, const std::filesystem::path& log,
                    const std::vector<std::string>& extra_env) {
  std::vector<char*> args = as_argv(argv);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(126);
    // putenv keeps the pointer instead of copying, which is fine as the child's copy of extra_env
    // lives until exec.
    for (const std::string& entry : extra_env) putenv(const_cast<char*>(entry.c_str()));
    execvp(args[0], args.data());
    _exit(127);
  }
  // A program that could not be started shows up later as a child that exits with 127; a failed
  // fork gives -1, which end_child ignores.
  return pid;
}

void end_child(pid_t pid) {
  // Zero and negative ids mean groups of processes to kill, so an unset pid_ must not get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // 100 looks 0.02 s apart give the child about 2 seconds to end by itself before it is killed.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    sleep_seconds(0.02);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool has_supporting_wm(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // One item is enough: the property holds the id of the window by which a manager announces
  // itself.
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                        &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return found;
}

}  // namespace

WindowManager::WindowManager(const std::string& x_display) : home_(make_temp_root()) {
  display_name_ = x_display.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") : x_display;
  // HOME points to a fresh folder, so the manager does not pick up settings from the user's home.
  pid_ = spawn_quietly({"openbox", "--sm-disable"}, home_ / "openbox.log",
                       {"DISPLAY=" + display_name_, "HOME=" + home_.string()});
  Display* display = XOpenDisplay(display_name_.c_str());
  // Without a display ready_ stays false; the child, if any, is still ended by the destructor.
  if (!display) return;
  const auto until = deadline_after(10);
  while (Clock::now() < until && !(ready_ = has_supporting_wm(display))) sleep_seconds(0.05);
  XCloseDisplay(display);
  ready_ = ready_ && sync();  // set up for clients too: it answers them
}

bool WindowManager::sync(double timeout_s) const {
  Display* display = XOpenDisplay(display_name_.c_str());
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  // The probe is a new window for each call and is not mapped, so it has no extents until the
  // manager answers, and an earlier answer cannot be mistaken for this one.
  const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = probe;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  auto answered = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The answer is four numbers, one for each side of the frame; anything else counts as not
    // answered yet.
    const bool set = XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type, &format, &count,
                                        &after, &data) == Success &&
                     data && count == 4;
    if (data) XFree(data);
    return set;
  };
  // Asked again now and then: a manager still starting may not yet listen on the root window,
  // and a request sent then reaches nobody.
  const auto until = deadline_after(timeout_s);
  bool done = false;
  while (!done && Clock::now() < until) {
    // The request goes to the root window with the substructure masks, which is how a window
    // manager gets messages from clients.
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
    // Waits up to a quarter of a second for this request, or less near the deadline, before the
    // loop sends it again.
    done = wait_until(answered, std::min(0.25, std::chrono::duration<double>(until - Clock::now()).count()));
  }
  XDestroyWindow(display, probe);
  XCloseDisplay(display);
  return done;
}

WindowManager::~WindowManager() {
  // The manager ends before its properties are deleted, so that it cannot write them again.
  end_child(pid_);
  // Its announcement stays on the root window, naming a window that is gone; the toolkit of
  // the next program started would fail on it (the server is not reset between tests).
  if (Display* display = XOpenDisplay(display_name_.c_str())) {
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST",
                             "_NET_CLIENT_LIST_STACKING"})
      XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False));
    XCloseDisplay(display);
  }
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

PrivateXServer::PrivateXServer(int width, int height) {
  // Tries display numbers 300 to 399 until one server answers; name_ being set is both the result
  // and the end of the search.
  for (int n = 300; n < 400 && name_.empty(); ++n) {
    const std::string number = std::to_string(n);
    // A lock file or socket marks a number as taken, even when it was left behind by a server that
    // is gone.
    if (std::filesystem::exists("/tmp/.X" + number + "-lock") || std::filesystem::exists("/tmp/.X11-unix/X" + number))
      continue;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server would reset when its last client leaves, which the trial
    // connection below already does.
    pid_ = spawn_quietly({"Xvfb", ":" + number, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                         "/tmp/pennuzzo-e2e-xvfb-" + number + ".log", {});
    const auto until = deadline_after(10);
    // waitpid gives 0 while the server runs, so one that exits early, for instance because the
    // number was taken meanwhile, ends the wait and the next number is tried.
    while (Clock::now() < until && waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (Display* display = XOpenDisplay((":" + number).c_str())) {
        XCloseDisplay(display);
        name_ = ":" + number;
        break;
      }
      sleep_seconds(0.05);
    }
    // After a failed try pid_ is -1 again, so the destructor has nothing to end when no number
    // worked.
    if (name_.empty()) end_child(pid_), pid_ = -1;
  }
}

PrivateXServer::~PrivateXServer() { end_child(pid_); }

std::string xprop_output(unsigned long window, const char* property, const std::string& x_display) {
  std::string command = "xprop";
  if (!x_display.empty()) command += " -display '" + x_display + "'";
  // Error messages are merged into the output, so a window that does not exist gives xprop's
  // complaint as the result. An empty result can also mean that the command could not be started.
  command += " -len 4000000 -id " + std::to_string(window) + " " + property + " 2>&1";
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}
