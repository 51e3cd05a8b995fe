// Start-up steps that make the owl behave on a desktop; the X and file work is in platform/.
#include "app/desktop_start.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.h"
#include "calendar/event_store.h"
#include "cli/user_folders.h"
#include "engine/texture.h"
#include "home/desktop_notices.h"
#include "platform/desktop_window.h"
#include "platform/program_settings.h"
#include "platform/runtime_files.h"
#include "platform/single_instance.h"
#include "shared/state.h"

#ifndef PENNUZZO_VERSION
#define PENNUZZO_VERSION "0.0.0"
#endif

namespace {

constexpr int kBaseWindowSide = 300;
// The largest window: larger ones cost the software renderer buffers of gigabytes.
constexpr int kMostWindowSide = 8 * kBaseWindowSide;
constexpr unsigned kMoveQuietMs = 300;
constexpr unsigned kSettleMs = 1000;  // the window manager has placed the window by then
constexpr const char* kTitle = "Pennuzzo Assistant";

// Other calendars named by --calendar PATH, read beside the settings file's.
std::vector<std::string> command_line_calendar_paths;

constexpr const char* kUsage =
    "Usage: pennuzzo [--help] [--version] [--calendar PATH]... [-display DISPLAY]\n"
    "       pennuzzo COMMAND [--calendar PATH]...\n"
    "Pennuzzo Assistant: a desktop owl that keeps your calendar and asks trivia questions.\n"
    "Run in a folder holding its runtime files (as `make run` does), it uses them and the\n"
    "database.bin there; otherwise it finds its installed files and keeps the calendar in\n"
    "${XDG_DATA_HOME:-~/.local/share}/pennuzzo/. Settings: ${XDG_CONFIG_HOME:-~/.config}/pennuzzo/settings\n"
    "and environment variables; see the README. --calendar PATH also reads (never writes) an\n"
    "iCalendar file or a folder of .ics files, as the settings' \"calendar = PATH\" lines do.\n"
    "\n"
    "Commands for the terminal (no window opens; a running owl is handed the new events):\n"
    "  --add NAME DATE TIME        an appointment; DATE 2026-12-21, oggi, domani or a weekday\n"
    "                              (lunedì, lun, ...: the next one), TIME 15:30 or 9.05\n"
    "                                pennuzzo --add Dentista lun 15:30\n"
    "  --add-weekly NAME WEEKDAY TIME   a weekly event:  pennuzzo --add-weekly Yoga giovedì 18:00\n"
    "  --add-reminder NAME HOURS   every 1, 2 or 3 hours:  pennuzzo --add-reminder Acqua 2\n"
    "  --description TEXT          after an add, its description:\n"
    "                                pennuzzo --add Dentista 2026-12-21 9:30 --description \"Via Roma 3\"\n"
    "  --list [DAYS]               the next DAYS days (7; 1 to 366) of every calendar:  pennuzzo --list 3\n"
    "  --export FILE               the owl's events as iCalendar (- for stdout):  pennuzzo --export owl.ics\n"
    "  --import FILE               an iCalendar file's events into the owl's:  pennuzzo --import work.ics\n"
    "Exit status: 0 done, 1 the calendar could not be read, written or handed the events,\n"
    "2 bad arguments.\n";

// The toolkit's own options, and whether each takes a value.
struct ToolkitOption {
  const char* name;
  bool takes_value;
};
constexpr ToolkitOption kToolkitOptions[] = {{"-display", true},   {"-geometry", true}, {"-direct", false},
                                             {"-indirect", false}, {"-iconic", false},  {"-gldebug", false},
                                             {"-sync", false}};

const ToolkitOption* toolkit_option(const char* argument) {
  for (const ToolkitOption& option : kToolkitOptions)
    if (!std::strcmp(argument, option.name)) return &option;
  return nullptr;
}

InstanceLock calendar_lock;
Settings effective;  // what this run uses: the file's settings under the environment's
int window_side = kBaseWindowSide;
bool placed_by_settings = false;
// Where the window stands as far as the settings go: where it was put, then each place kept.
// Unset with -geometry until the first look, which takes where the window is as no move.
std::optional<WindowPosition> kept_position;
std::optional<WindowPosition> latest_position;  // where the toolkit's last report of a move found it
bool settled = false;                           // the window manager has placed the window: moves are kept as they come
unsigned moves_seen = 0;                        // each move starts its own quiet wait; only the last one's counts
bool geometry_given = false;  // -geometry: the user's size and place win over the settings and the scale

// The latest place into the settings file when it is not the kept one. Needs no X call, so
// it also runs at exit.
void keep_latest_position() {
  if (!latest_position || latest_position == kept_position) return;
  const bool first_look_after_geometry = !kept_position;
  kept_position = latest_position;
  if (!first_look_after_geometry) remember_window_position(*latest_position);
}

void keep_when_still(int move) {
  if (static_cast<unsigned>(move) == moves_seen) keep_latest_position();
}

// The toolkit reports the window's moves (a window manager moving the frame sends the window
// a synthetic ConfigureNotify). A drag sends a stream of them: the place is written once the
// window has stood still for kMoveQuietMs, so a drag costs one write; and at exit if sooner.
// Until the window has settled the manager's own placing comes too: the place is only noted.
void window_moved(int, int) {
  if (const std::optional<WindowPosition> now = window_frame_position()) latest_position = now;
  if (!settled) return;
  ++moves_seen;
  start_toolkit_timer(kMoveQuietMs, keep_when_still, static_cast<int>(moves_seen));
}

void settle(int) {
  settled = true;
  if (const std::optional<WindowPosition> now = window_frame_position()) latest_position = now;
  keep_latest_position();  // a manager that placed the window elsewhere: that place is kept
}

// The _NET_WM_ICON payload, or why the picture could not be used (empty data and no reason: a
// picture smaller than every icon size).
struct PreparedIcon {
  std::vector<unsigned long> data;
  std::string why;
};

PreparedIcon prepare_icon(const std::string& path) {
  PreparedIcon prepared;
  const std::optional<RawImage> icon = read_raw_texture_file(path.c_str(), &prepared.why);
  if (!icon || icon->width != icon->height) {
    if (icon) prepared.why = "the picture is not square";
    return prepared;
  }
  prepared.data = window_icon_data(icon->width, icon->pixels);
  return prepared;
}

// Reading and filtering the icon took some 5 ms of the start on the main thread; made while
// the window and its GL context are created, it is ready when the window asks for it.
// (Started before glutInit, it slowed the loading of the graphics driver by about as much
// as it saved.)
std::future<PreparedIcon> icon_being_prepared;

// The desktop notices' picture: the largest size of the window icon up to 128 px (ARGB longs,
// top row first) as RGBA bytes.
std::shared_ptr<const DesktopImage> notice_picture(const std::vector<unsigned long>& icon) {
  constexpr unsigned long kLargest = 128;
  auto picture = std::make_shared<DesktopImage>();
  for (std::size_t at = 0; at + 2 <= icon.size();) {
    const unsigned long side = icon[at], pixels = icon[at] * icon[at + 1];
    if (side > 4096 || icon[at + 1] > 4096 || pixels > icon.size() - at - 2) break;
    if (side <= kLargest && static_cast<int>(side) > picture->width) {
      picture->width = picture->height = static_cast<int>(side);
      picture->rgba.clear();
      for (std::size_t p = 0; p < pixels; ++p) {
        const unsigned long argb = icon[at + 2 + p];
        for (int shift : {16, 8, 0, 24}) picture->rgba.push_back(static_cast<std::uint8_t>(argb >> shift));
      }
    }
    at += 2 + pixels;
  }
  return picture->width > 0 ? picture : nullptr;
}

void set_icon_from_runtime_files() {
  const std::string path = asset_path("icon");
  PreparedIcon icon = icon_being_prepared.valid() ? icon_being_prepared.get() : prepare_icon(path);
  if (!icon.why.empty())
    std::fprintf(stderr, "pennuzzo: icon \"%s\": %s; the window has no icon\n", path.c_str(), icon.why.c_str());
  set_window_identity(kTitle, icon.data);
  set_desktop_notice_image(notice_picture(icon.data));
}

// The toolkit reads -geometry after us: its size is held to kMostWindowSide in place, and a
// value that is none (no size and place, or a size of 0) is refused before Xlib sees it.
bool hold_geometry_argument(char*& value) {
  static std::string held;
  const std::optional<std::string> usable = held_geometry(value, kMostWindowSide);
  if (!usable) {
    std::fprintf(stderr, "pennuzzo: -geometry \"%s\" is no window size and place (such as 300x300+10+10)\n", value);
    return false;
  }
  held = *usable;
  value = held.data();
  return true;
}

}  // namespace

const std::vector<std::string>& command_line_calendars() { return command_line_calendar_paths; }

std::optional<int> handle_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--version")) {
      std::printf("pennuzzo %s\n", PENNUZZO_VERSION);
      return 0;
    }
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--calendar") && i + 1 < argc) {
      command_line_calendar_paths.emplace_back(argv[++i]);
      continue;
    }
    const ToolkitOption* option = toolkit_option(argv[i]);
    if (option && (!option->takes_value || i + 1 < argc)) {
      const bool geometry = !std::strcmp(option->name, "-geometry");
      geometry_given = geometry_given || geometry;
      if (geometry && !hold_geometry_argument(argv[i + 1])) return 2;
      if (option->takes_value) ++i;
      continue;
    }
    std::fprintf(stderr, "pennuzzo: %s \"%s\"\n%s", option ? "missing value for" : "unknown option", argv[i], kUsage);
    return 2;
  }
  return std::nullopt;
}

std::optional<std::string> display_option(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "-display")) return std::string(argv[i + 1]);
  return std::nullopt;
}

bool claim_calendar(int argc, char** argv) {
  find_user_folders();
  const std::string lock_path = calendar_lock_path();
  calendar_lock = take_instance_lock(lock_path);
  if (calendar_lock.outcome == LockOutcome::unavailable) {
    // Without a lock the owl still runs: losing the guard is better than losing the owl.
    std::fprintf(stderr, "pennuzzo: %s; a second owl on this calendar would not be stopped\n",
                 calendar_lock.why.c_str());
    return true;
  }
  if (calendar_lock.outcome == LockOutcome::owned) return true;
  // The owner records its window once it has one: a moment after its own start.
  RunningInstance running = read_running_instance(lock_path);
  for (int tries = 0; tries < 50 && !running.window; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running = read_running_instance(lock_path);
  }
  const std::optional<std::string> display = display_option(argc, argv);
  const bool raised = bring_window_to_front(display ? display->c_str() : nullptr, running);
  std::fprintf(stderr, "pennuzzo: already running on %s (process %ld); %s\n", database_file().c_str(), running.pid,
               raised ? "brought its window to the front" : "its window could not be brought to the front");
  return false;
}

void start_preparing_icon() {
  // Deferred instead where no thread can be started: made then when the window asks for it.
  icon_being_prepared = std::async(std::launch::async | std::launch::deferred, prepare_icon, asset_path("icon"));
}

int window_side_for(double scale) { return static_cast<int>(std::lround(kBaseWindowSide * scale)); }

double chosen_scale(double desktop) {
  const double asked = program_settings().scale;
  return asked > 0 ? asked : std::clamp(desktop, 0.5, 4.0);
}

void prepare_window_from_settings() {
  effective = program_settings().run_settings();
  enable_sfx = effective.sound;
  if (geometry_given) return;  // the toolkit took size and place from it
  const int screen_w = glutGet(GLUT_SCREEN_WIDTH), screen_h = glutGet(GLUT_SCREEN_HEIGHT);
  glutInitWindowSize(kBaseWindowSide, kBaseWindowSide);
  placed_by_settings =
      effective.position && position_on_screen(*effective.position, kBaseWindowSide, screen_w, screen_h);
  kept_position = placed_by_settings
                      ? *effective.position
                      : WindowPosition{(screen_w - kBaseWindowSide) / 2, (screen_h - kBaseWindowSide) / 2};
  glutInitWindowPosition(kept_position->x, kept_position->y);
}

void settle_window() {
  set_icon_from_runtime_files();
  const double scale = chosen_scale(desktop_scale());
  window_side = window_side_for(scale);
  use_large_pictures(scale > 1.5);
  if (window_side != kBaseWindowSide && !geometry_given) {
    const int screen_w = glutGet(GLUT_SCREEN_WIDTH), screen_h = glutGet(GLUT_SCREEN_HEIGHT);
    const bool keep_place =
        placed_by_settings && position_on_screen(*effective.position, window_side, screen_w, screen_h);
    kept_position =
        keep_place ? *effective.position : WindowPosition{(screen_w - window_side) / 2, (screen_h - window_side) / 2};
    place_window(*kept_position, window_side);
  }
  keep_window_square(window_side / 4, std::max(window_side, kMostWindowSide));
  hold_window_size(window_side / 4, std::max(window_side, kMostWindowSide));
  ask_window_states(effective.above, effective.all_workspaces, effective.skip_taskbar);
  record_instance_window(calendar_lock, desktop_window_id());
  glutPositionFunc(window_moved);
  start_toolkit_timer(kSettleMs, settle, 0);
  std::atexit(keep_latest_position);
}
