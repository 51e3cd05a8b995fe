// The program's settings: the one reader of the process environment, and the writer of the
// user's changes to the settings file.
#include "platform/program_settings.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/settings_parse.h"

namespace {

// Turns environment variables into one ProgramSettings held for the whole process, and writes
// remembered changes to the settings file. Tables pair each variable with a member pointer, and
// parse_environment_settings walks them, collecting complaints instead of printing them.
// load_program_settings adds the file's settings and replaces the shared object; before that,
// current() holds the environment's values with no file path. The remember functions alter only
// the file's part, while run_settings lays the overrides on a copy, so an override for one run is
// not saved.
struct SwitchOption {
  const char* variable;
  bool ProgramSettings::*field;
};
constexpr SwitchOption kSwitches[] = {
    {"PENNUZZO_DEBUG_INPUT", &ProgramSettings::debug_input},
    {"PENNUZZO_DEBUG_OVERLAY", &ProgramSettings::debug_overlay},
    {"PENNUZZO_NOTIFICATIONS", &ProgramSettings::notifications},
    {"PENNUZZO_REPORT_FIRST_FRAME", &ProgramSettings::report_first_frame},
    {"PENNUZZO_REPORT_SCREENS", &ProgramSettings::report_screens},
    {"PENNUZZO_REPORT_FRAMES", &ProgramSettings::report_frames},
    {"PENNUZZO_REPORT_FRAME_TIMES", &ProgramSettings::report_frame_times},
    {"PENNUZZO_REPORT_SAVES", &ProgramSettings::report_saves},
    {"PENNUZZO_RETAINED", &ProgramSettings::retained},
};

// Optional, unlike the switches above, because unset must differ from off: an empty value lets the
// settings file decide in run_settings.
struct OverrideOption {
  const char* variable;
  std::optional<bool> ProgramSettings::*field;
};
constexpr OverrideOption kOverrides[] = {
    {"PENNUZZO_SOUND", &ProgramSettings::sound},
    {"PENNUZZO_ABOVE", &ProgramSettings::above},
    {"PENNUZZO_ALL_WORKSPACES", &ProgramSettings::all_workspaces},
    {"PENNUZZO_SKIP_TASKBAR", &ProgramSettings::skip_taskbar},
};

// With web_address set, a text that is not an http or https address is refused and the field keeps
// its value.
struct TextOption {
  const char* variable;
  std::string ProgramSettings::*field;
  bool web_address;
};
constexpr TextOption kTexts[] = {
    {"PENNUZZO_ASSETS", &ProgramSettings::assets, false},
    {"PENNUZZO_SEARCH_URL", &ProgramSettings::search_url, true},
    {"PENNUZZO_SEARCH_NAME", &ProgramSettings::search_name, false},
    {"PENNUZZO_DEVELOPER_URL", &ProgramSettings::developer_url, true},
    {"PENNUZZO_OPENER", &ProgramSettings::opener, false},
};

struct FolderOption {
  const char* variable;
  std::string ProgramSettings::*field;
};
constexpr FolderOption kFolders[] = {
    {"HOME", &ProgramSettings::home},
    {"XDG_CONFIG_HOME", &ProgramSettings::xdg_config_home},
    {"XDG_DATA_HOME", &ProgramSettings::xdg_data_home},
};

// Only the scheme is compared, in any letter case; what follows it is not examined.
bool is_web_address(const char* text) {
  return strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0;
}

const char* on_off(bool on) { return on ? "on" : "off"; }

// The switch `text` sets; nullopt when unset or refused (with a complaint naming `fallback`).
std::optional<bool> read_switch(const char* variable, const char* text, const char* fallback,
                                std::vector<std::string>* complaints) {
  // Unset passes in silence, while a refused text adds a complaint; both return nullopt, and the
  // caller supplies the fallback.
  if (!text) return std::nullopt;
  if (const std::optional<bool> on = parse_switch(text)) return on;
  complaints->push_back(quoted_setting(variable, text) + " is not on or off; using " + fallback);
  return std::nullopt;
}

void read_text(const TextOption& option, const char* text, ProgramSettings& settings,
               std::vector<std::string>* complaints) {
  // An empty variable counts as unset, so it cannot blank a default.
  if (!text || !*text) return;
  std::string& field = settings.*option.field;
  if (option.web_address && !is_web_address(text)) {
    // The field has not been assigned yet, so the complaint names the value that stays in use.
    complaints->push_back(quoted_setting(option.variable, text) +
                          " is not a web address (http:// or https://); using " + field);
    return;
  }
  field = text;
}

double read_number(const NumberSetting& setting, const char* text, std::vector<std::string>* complaints) {
  // The value is used whether or not there is a complaint.
  SettingValue v = read_number_setting(setting, text);
  if (!v.complaint.empty()) complaints->push_back(std::move(v.complaint));
  return v.value;
}

// The two frame rates, the calm one at most the full one (any rate when frames are not paced).
void read_frame_rates(const EnvironmentLookup& environment, ProgramSettings& settings,
                      std::vector<std::string>* complaints) {
  constexpr double kLeast = 1, kMost = 240;
  settings.fps = read_number({"PENNUZZO_FPS", 60, kLeast, kMost, true}, environment("PENNUZZO_FPS"), complaints);
  // The full rate is read first because it bounds the calm one. At 10 frames a second the calm
  // default is min(15, 10) = 10 and its range 1 to 10; with a full rate of 0 the bound is 240.
  const double full = settings.fps > 0 ? settings.fps : kMost;
  settings.calm_fps = read_number({"PENNUZZO_CALM_FPS", std::min(15.0, full), kLeast, full, true},
                                  environment("PENNUZZO_CALM_FPS"), complaints);
}

const char* process_variable(const char* name) { return std::getenv(name); }

void print_complaints(const std::vector<std::string>& complaints) {
  for (const std::string& line : complaints) std::fprintf(stderr, "pennuzzo: setting %s\n", line.c_str());
}

// Quiet: the program itself loads its settings first thing, and says there what it refused.
ProgramSettings of_environment_alone() {
  std::vector<std::string> complaints;
  ProgramSettings settings = parse_environment_settings(process_variable, &complaints);
  settings.settings_path.clear();  // a test's process keeps its hands off the user's file
  return settings;
}

ProgramSettings& current() {
  // Made at first use and later only assigned to, so a reference from program_settings() stays
  // valid and shows the new values after a load.
  static ProgramSettings settings = of_environment_alone();
  return settings;
}

void save_changed_file(const Settings& changed) {
  ProgramSettings& settings = current();
  if (changed == settings.file) return;
  // Copied before the assignment below, since update_settings_file needs the old and new settings
  // to tell which lines changed.
  const Settings before = settings.file;
  // Memory changes first, so the choice holds for this run even without a path or when the write
  // fails.
  settings.file = changed;
  if (settings.settings_path.empty()) return;
  // The reason for the unreadable case, where the || below stops before update_settings_file and
  // the file stays untouched.
  std::string why = settings.settings_path + " could not be read at start, so it is left as it is";
  // Only the changed lines are written: the user's comments and lines of their own stay.
  if (settings.file_unreadable || !update_settings_file(settings.settings_path, before, settings.file, &why))
    std::fprintf(stderr, "pennuzzo: settings not saved: %s\n", why.c_str());
}

}  // namespace

Settings ProgramSettings::run_settings() const {
  // A copy, so the overrides do not enter file and get saved with the next change. With sound on
  // in the file and PENNUZZO_SOUND set to off, the run is silent and the file still says on.
  Settings run = file;
  run.sound = sound.value_or(run.sound);
  run.above = above.value_or(run.above);
  run.all_workspaces = all_workspaces.value_or(run.all_workspaces);
  run.skip_taskbar = skip_taskbar.value_or(run.skip_taskbar);
  return run;
}

ProgramSettings parse_environment_settings(const EnvironmentLookup& environment, std::vector<std::string>* complaints) {
  ProgramSettings settings;
  for (const FolderOption& option : kFolders)
    if (const char* text = environment(option.variable)) settings.*option.field = text;
  settings.settings_path = settings_file_path(environment("XDG_CONFIG_HOME"), environment("HOME"));
  for (const OverrideOption& option : kOverrides)
    settings.*option.field =
        read_switch(option.variable, environment(option.variable), "the settings file's", complaints);
  for (const SwitchOption& option : kSwitches) {
    bool& field = settings.*option.field;
    // The field's initial value serves twice: named in a complaint, and kept when the variable is
    // unset or refused.
    field = read_switch(option.variable, environment(option.variable), on_off(field), complaints).value_or(field);
  }
  for (const TextOption& option : kTexts) read_text(option, environment(option.variable), settings, complaints);
  // The 0 lies outside the accepted 0.5 to 4, so it can stand for no scale given.
  settings.scale = read_number({"PENNUZZO_SCALE", 0, 0.5, 4, false, "the desktop's scale"},
                               environment("PENNUZZO_SCALE"), complaints);
  read_frame_rates(environment, settings, complaints);
  return settings;
}

void load_program_settings() {
  std::vector<std::string> complaints;
  ProgramSettings settings = parse_environment_settings(process_variable, &complaints);
  print_complaints(complaints);
  const SettingsFileText file = read_settings_file(settings.settings_path);
  settings.file = file.settings;
  // Blocks later saves: without knowing what the file holds, save_changed_file leaves it alone.
  settings.file_unreadable = !file.readable;
  current() = settings;
}

const ProgramSettings& program_settings() { return current(); }

void use_program_settings(const ProgramSettings& settings) { current() = settings; }

void remember_sound_switch(bool on) {
  // Starts from the file's settings, not from run_settings, so other overrides are not written
  // with it. An override of the sound still wins in run_settings afterwards.
  Settings changed = current().file;
  changed.sound = on;
  save_changed_file(changed);
}

void remember_window_position(const WindowPosition& position) {
  Settings changed = current().file;
  changed.position = position;
  save_changed_file(changed);
}

// Null when unset. The text belongs to the process environment: do not free it, and copy it if the
// environment may change.
const char* library_environment_variable(const char* name) { return std::getenv(name); }
