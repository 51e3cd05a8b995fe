// The user's settings file: where the window was left, whether sound effects are on, the
// options that keep the owl out of the way, the other calendars it reads and the folder it
// publishes its own events to. Lines of "key = value"; '#' starts a comment. Environment
// variables override what the file says for the run, without being written back (program_settings.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WindowPosition {
  int x = 0, y = 0;  // top-left corner of the window's frame on the desktop, pixels
  bool operator==(const WindowPosition&) const = default;
};

struct Settings {
  std::optional<WindowPosition> position;  // unset: centred on the screen
  bool sound = true;                       // sound effects (the notification chime always sounds)
  bool above = false;                      // kept above other windows
  bool all_workspaces = false;             // shown on every workspace
  bool skip_taskbar = false;               // left out of the taskbar and pager
  // "calendar = PATH" lines, in order: other calendars read (never written), each a folder of
  // .ics files (one item a file, as vdirsyncer keeps them) or one .ics file.
  std::vector<std::string> calendars;
  // "publish = FOLDER": the owl's own events kept there as a vdir, one .ics file each; empty: off.
  std::string publish;
  bool operator==(const Settings&) const = default;
};

// The settings a text describes. Any line that is not understood makes the whole text
// damaged: nullopt, with the line and the cause in *why.
std::optional<Settings> parse_settings(std::string_view text, std::string* why);
std::string format_settings(const Settings& settings);

// A path of the settings file with a leading "~/" as the home folder (unchanged without a home).
std::string expand_home(const std::string& path, const std::string& home);

// ${XDG_CONFIG_HOME:-$HOME/.config}/pennuzzo/settings; empty when neither is usable.
std::string settings_file_path(const char* xdg_config_home, const char* home);

// The file's settings; defaults when it is missing, and defaults with one line on stderr when
// it is damaged, unreadable or too large. Never fails.
Settings load_settings_file(const std::string& path);

// The file as read: its settings (as load_settings_file gives them), its text, and whether it
// could be read (false: there, but not a regular file, unopenable, too large or failing to
// read; such a file is never replaced). A missing file reads as an empty, readable text.
struct SettingsFileText {
  Settings settings;
  std::string text;
  bool readable = true;
};
// quiet: no line on stderr.
SettingsFileText read_settings_file(const std::string& path, bool quiet = false);

// `text` with the lines of the settings that differ between `before` and `after` rewritten (the
// value replaced, a comment after it kept), a setting the text lacks added at its end, and
// every other line (comments, lines not understood) as it was.
std::string updated_settings_text(std::string_view text, const Settings& before, const Settings& after);

// The user changed `before` into `after`: the file as it is now gets those lines changed
// (updated_settings_text; a missing file is written whole), atomically. A file that cannot be
// read is left as it is: false, with the cause in *why.
bool update_settings_file(const std::string& path, const Settings& before, const Settings& after, std::string* why);
// Writes the file whole and atomically (write_file_atomically: a link stays a link, a new file
// is private, 0600), creating its folder. False with the cause in *why; the old file is then
// as it was.
bool save_settings_file(const std::string& path, const Settings& settings, std::string* why);
