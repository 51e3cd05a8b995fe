// The owl out of sight: unmapped, or covered by another window under a window manager, the
// real program draws nothing yet still ticks, and the 30-minute notice comes on time: heard
// (sound captured by OpenAL Soft's wave writer) and received by a real notification server.
// The clock is pinned by libfaketime just before the notice's minute.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e_clock.h"
#include "e2e_notifications.h"
#include "e2e_sound.h"
#include "e2e_support.h"
#include "support/temp_dir.h"
#include "unit/audio_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wednesday 10 March 2027, 8 s before 09:30, when a 10:00 appointment gets its 30-minute notice.
constexpr const char* kStart = "@2027-03-10 09:29:52";
constexpr double kNoticeAfterSeconds = 8;

// database.bin with one appointment at 10:00 whose 60-minute notice has already been seen
// (the record's layout: name, description, day, month, year, hour, minute, wday, type,
// remind_every, remind_timer, then the three notice flags).
void write_database(const std::filesystem::path& dir) {
  std::vector<std::uint8_t> bytes(4 + 572, 0);
  bytes[0] = 1;
  std::uint8_t* record = &bytes[4];
  std::memcpy(record, "Dentista", 8);
  const std::int32_t fields[] = {10, 3, 2027, 10, 0, 3, 0, 0};
  std::memcpy(record + 532, fields, sizeof fields);  // little-endian host
  record[568] = 1;
  std::filesystem::remove(dir / "database.bin");
  std::ofstream(dir / "database.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The counters once the program has stopped drawing: the first tick after `since` runs only
// after a second without a frame. Empty counters when that never comes.
ProgramCounters counters_once_hidden(ProgramUnderTest& app, const ProgramCounters& since) {
  ProgramCounters now;
  wait_until([&] { return (now = app.counters()).ticks > since.ticks || now.ticks < 0; }, kPatienceS, 0.2);
  return now.ticks > since.ticks ? now : ProgramCounters{};
}

bool viewable(Window window) {
  Display* display = XOpenDisplay(nullptr);
  XWindowAttributes attributes{};
  const bool yes = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
  XCloseDisplay(display);
  return yes;
}

bool becomes_viewable(Window window, double timeout_s) {
  const auto until = Clock::now() + std::chrono::duration<double>(timeout_s);
  while (Clock::now() < until) {
    if (viewable(window)) return true;
    sleep_seconds(0.05);
  }
  return false;
}

// Openbox on the test's X server for the life of the object.
class WindowManager {
 public:
  WindowManager() {
    pid_ = fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("openbox", "openbox", "--sm-disable", nullptr);
      _exit(127);
    }
  }
  // Openbox leaves its check property on the root behind, naming a window that is gone;
  // the toolkit of the next program to start reads it and dies of the error.
  ~WindowManager() {
    if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
    Display* display = XOpenDisplay(nullptr);
    for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_ACTIVE_WINDOW"})
      XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False));
    XCloseDisplay(display);
  }
  // Openbox has taken the screen once it names itself on the root window.
  bool running(double timeout_s = 10) const {
    Display* display = XOpenDisplay(nullptr);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto until = Clock::now() + std::chrono::duration<double>(timeout_s);
    bool found = false;
    while (!found && Clock::now() < until) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                             &count, &left, &data) == Success &&
          count == 1)
        found = true;
      if (data) XFree(data);
      if (!found) sleep_seconds(0.05);
    }
    XCloseDisplay(display);
    return found;
  }

 private:
  pid_t pid_ = -1;
};

// A plain window laid over the whole screen, on top of everything (the window manager does
// not move it), for as long as the object lives.
class Cover {
 public:
  Cover() : display_(XOpenDisplay(nullptr)) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, DisplayWidth(display_, 0),
                            DisplayHeight(display_, 0), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, window_);
    XSync(display_, False);
  }
  ~Cover() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

enum class Hide { kUnmapped, kCovered };

struct Outcome {
  double notice_after_s = -1;
  ProgramCounters hidden_start, hidden_end;
  double two_ticks_s = -1;  // how long the two ticks after hidden_start took
  std::vector<ReceivedNotification> received;
  std::vector<float> heard;
  bool shown_by_click = false;
};

// Starts the program, hides it the given way and waits for the notice.
Outcome run_hidden(Hide hide, const NotificationServer& server, const std::filesystem::path& capture) {
  LaunchOptions options;
  options.env = faketime_env(kStart);
  const std::vector<std::string> sound = capture_sound_env(capture);
  options.env.insert(options.env.end(), sound.begin(), sound.end());
  options.env.push_back(server.bus_env());
  options.env.push_back("PENNUZZO_OPENER=true");
  options.prepare = write_database;
  Outcome out;
  const auto started = Clock::now();
  ProgramUnderTest app(options);
  if (!app.wait_for_window()) {
    ADD_FAILURE() << app.stderr_text();
    return out;
  }
  const ProgramCounters shown = app.counters();
  std::unique_ptr<Cover> cover;
  if (hide == Hide::kUnmapped) {
    const std::string command = "xdotool windowunmap " + std::to_string(app.window());
    EXPECT_EQ(std::system(command.c_str()), 0);
  } else {
    cover = std::make_unique<Cover>();
  }
  out.hidden_start = counters_once_hidden(app, shown);  // the toolkit has heard of it
  // Two more ticks: two more seconds hidden, in which no frame may run.
  const auto hidden_since = Clock::now();
  wait_until([&] { return (out.hidden_end = app.counters()).ticks >= out.hidden_start.ticks + 2; }, kPatienceS, 0.2);
  out.two_ticks_s = std::chrono::duration<double>(Clock::now() - hidden_since).count();
  if (server.wait_for(1, 20)) out.notice_after_s = std::chrono::duration<double>(Clock::now() - started).count();
  out.received = server.received();
  if (hide == Hide::kUnmapped && server.invoke_newest_action()) out.shown_by_click = becomes_viewable(app.window(), 5);
  EXPECT_TRUE(wait_until_heard(capture, audio_fixture::read_mono(PENNUZZO_ASSET_DIR "/notify.wav"), false, kPatienceS))
      << "the chime sounds";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  out.heard = audio_fixture::read_mono(capture / "capture.wav");
  return out;
}

void expect_told_on_time(const Outcome& out) {
  // Drawn nothing, ticked at least once a second.
  EXPECT_GE(out.hidden_start.frames, 0);
  EXPECT_LE(out.hidden_end.frames - out.hidden_start.frames, 1) << "no frames while hidden";
  EXPECT_GE(out.hidden_end.ticks - out.hidden_start.ticks, 2) << "ticks while hidden";
  EXPECT_LE(out.two_ticks_s, 3) << "two ticks took " << out.two_ticks_s << " s";
  // On time: the minute comes 8 s after the start, and a tick follows within a second.
  EXPECT_GE(out.notice_after_s, kNoticeAfterSeconds - 1);
  EXPECT_LE(out.notice_after_s, kNoticeAfterSeconds + 2.5);
  ASSERT_EQ(out.received.size(), 1u);
  EXPECT_EQ(out.received[0].summary, "Pennuzzo");
  EXPECT_EQ(out.received[0].body, "Dentista: tra 30 minuti");
  EXPECT_EQ(out.received[0].icon, "pennuzzo");
  const std::vector<float> notify = audio_fixture::read_mono(PENNUZZO_ASSET_DIR "/notify.wav");
  ASSERT_FALSE(out.heard.empty()) << "nothing was captured";
  EXPECT_TRUE(capture_contains(out.heard, notify)) << "notify.wav sounded while hidden";
}

TEST(HiddenOwl, UnmappedItHearsTheThirtyMinuteNoticeOnTimeAndAClickBringsItBack) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  ScopedTempDir capture;
  const Outcome out = run_hidden(Hide::kUnmapped, server, capture.path());
  expect_told_on_time(out);
  EXPECT_TRUE(out.shown_by_click) << "a click on the notification maps the window again";
}

TEST(HiddenOwl, CoveredUnderAWindowManagerItHearsTheThirtyMinuteNoticeOnTime) {
  if (!kFaketimeUsable) GTEST_SKIP() << "libfaketime cannot run inside a sanitized program";
  WindowManager openbox;
  ASSERT_TRUE(openbox.running());
  NotificationServer server;
  ASSERT_TRUE(server.ready());
  ScopedTempDir capture;
  expect_told_on_time(run_hidden(Hide::kCovered, server, capture.path()));
}

}  // namespace
