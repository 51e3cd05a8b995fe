// Everything the user can tell the program, in one value: the settings file's options, the
// PENNUZZO_* environment variables and the folders the XDG variables name. Read once at
// start-up; the modules take what they need from program_settings(). The user's own changes
// (the sound switch, a window moved) go back to the settings file at once; what the
// environment says is never written back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings_file.h"

struct ProgramSettings {
  std::string settings_path;     // where `file` is kept; empty: nowhere, the user's changes last the run
  Settings file;                 // what the settings file says, with the user's changes of this run
  bool file_unreadable = false;  // the file was there but could not be read: it is never written
  // PENNUZZO_SOUND, PENNUZZO_ABOVE, PENNUZZO_ALL_WORKSPACES, PENNUZZO_SKIP_TASKBAR: over the
  // file's for this run (run_settings); unset: the file's.
  std::optional<bool> sound, above, all_workspaces, skip_taskbar;

  double scale = 0;      // PENNUZZO_SCALE, 0.5 to 4; 0: the desktop's (Xft.dpi / 96)
  std::string assets;    // PENNUZZO_ASSETS: the runtime files' folder, searched first; empty: unset
  double fps = 60;       // PENNUZZO_FPS, frames per second at most, 1 to 240; 0: unpaced
  double calm_fps = 15;  // PENNUZZO_CALM_FPS, the calm home scene's rate, 1 to fps; 0: the full rate
  std::string search_url = "https://duckduckgo.com/";                   // PENNUZZO_SEARCH_URL
  std::string search_name = "DuckDuckGo";                               // PENNUZZO_SEARCH_NAME
  std::string developer_url = "https://github.com/pennuzzo-assistant";  // PENNUZZO_DEVELOPER_URL
  std::string opener = "xdg-open";  // PENNUZZO_OPENER: the program that opens a web address
  bool debug_input = false;         // PENNUZZO_DEBUG_INPUT: every click and key on stderr
  bool debug_overlay = false;       // PENNUZZO_DEBUG_OVERLAY: every button's rectangle outlined
  bool notifications = true;        // PENNUZZO_NOTIFICATIONS: desktop notifications sent
  bool report_first_frame = false;  // PENNUZZO_REPORT_FIRST_FRAME: one line once the first frame is shown
  bool report_screens = false;      // PENNUZZO_REPORT_SCREENS: one line for each screen shown
  bool report_frames = false;       // PENNUZZO_REPORT_FRAMES: a line of frame figures each second
  bool report_frame_times = false;  // PENNUZZO_REPORT_FRAME_TIMES: a line for each frame, its start and length
  bool report_saves = false;        // PENNUZZO_REPORT_SAVES: one line for each save of the calendar
  bool retained = true;             // PENNUZZO_RETAINED: only what changed is drawn and presented

  // The user's folders, empty when unset: where the settings file and the calendar live.
  std::string home, xdg_config_home, xdg_data_home;

  // The window options and sound of this run: the file's under the environment's.
  Settings run_settings() const;
};

// A variable of the environment by name; null when unset.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The settings the environment gives, the settings file not yet read (`file` holds the
// defaults, `settings_path` says where it is). A number is read by read_number_setting and a
// switch by parse_switch; web addresses must start with http:// or https://, in any case. An
// empty text leaves a name, an address, the opener or the assets' folder unset. Each value
// not taken as it is (held to a bound, or refused for the default) adds one line to
// *complaints naming its variable.
ProgramSettings parse_environment_settings(const EnvironmentLookup& environment, std::vector<std::string>* complaints);

// This process's settings: the environment's, then the settings file (load_settings_file: the
// defaults, with one line, when it is damaged). Each complaint goes to stderr as one line.
void load_program_settings();

// The settings of this run. Before load_program_settings (tests, and a module's static
// start), the environment's alone, read at the first call without a word: no settings file
// is read or written then.
const ProgramSettings& program_settings();
// Replaces them (tests).
void use_program_settings(const ProgramSettings& settings);

// The user switched the sound effects on or off, or moved the window there (its frame's
// top-left corner): kept in the settings file at once when that changes what the file says,
// and nothing is written otherwise. A failed write is told on stderr in one line.
void remember_sound_switch(bool on);
void remember_window_position(const WindowPosition& position);

// A variable that a library reads itself (OpenAL's ALSOFT_DRIVERS, the session bus's
// DBUS_SESSION_BUS_ADDRESS and XDG_RUNTIME_DIR), read at the moment of asking so the answer
// agrees with what the library sees; null when unset.
const char* library_environment_variable(const char* name);
