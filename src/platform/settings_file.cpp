// Reading and writing the settings file.
#include "platform/settings_file.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/settings_parse.h"

namespace {

constexpr std::size_t kLargestFile = 64 * 1024;  // a settings file is a few lines

// '\r' counts as blank, so a file with Windows line ends reads the same. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A whole decimal integer within a desktop's reach, nothing before or after it.
std::optional<int> parse_coordinate(std::string_view value) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that is no digit, so "12px" reads 12 with `end` at the
  // 'p' and is refused here. A leading '+' and a number too large for an int come back as errors.
  if (error != std::errc() || end != value.data() + value.size() || value.empty()) return std::nullopt;
  if (number < -100000 || number > 100000) return std::nullopt;
  return number;
}

// The pointer leads into the caller's `settings` and is good only as long as that object. Null
// means the key is no switch, which lets apply_line go on to its "unknown setting" answer.
bool* switch_named(Settings& settings, std::string_view key) {
  if (key == "sound") return &settings.sound;
  if (key == "above") return &settings.above;
  if (key == "all_workspaces") return &settings.all_workspaces;
  if (key == "skip_taskbar") return &settings.skip_taskbar;
  return nullptr;
}

// "x,y" as two coordinates.
std::optional<WindowPosition> parse_position(std::string_view value) {
  // Only the first comma splits: "10, 20, 30" leaves "20, 30" as the second half, which
  // parse_coordinate refuses.
  const auto comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int> x = parse_coordinate(trimmed(value.substr(0, comma)));
  const std::optional<int> y = parse_coordinate(trimmed(value.substr(comma + 1)));
  if (!x || !y) return std::nullopt;
  return WindowPosition{*x, *y};
}

// One "key = value" line into `settings`; the cause when it is not understood.
std::optional<std::string> apply_line(std::string_view line, Settings& settings) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return "expected \"key = value\"";
  // The first '=' ends the key, so a path may itself contain one: "publish = /a=b" gives "/a=b".
  const std::string_view key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
  if (key == "position") {
    const std::optional<WindowPosition> position = parse_position(value);
    if (!position) return "position must be two whole numbers \"x, y\"";
    settings.position = position;
    return std::nullopt;
  }
  if (key == "calendar") {
    if (value.empty()) return "calendar needs the path of a folder or an .ics file";
    // Each calendar line adds a path, while a repeated position, publish or switch line replaces
    // the earlier value. updated_settings_text relies on that last-one-wins rule.
    settings.calendars.emplace_back(value);
    return std::nullopt;
  }
  if (key == "publish") {
    if (value.empty()) return "publish needs the path of a folder";
    settings.publish = value;
    return std::nullopt;
  }
  if (bool* target = switch_named(settings, key)) {
    const std::optional<bool> on = parse_switch(value);
    if (!on) return std::string(key) + " must be on or off";
    *target = *on;
    return std::nullopt;
  }
  return "unknown setting \"" + std::string(key.substr(0, 40)) + "\"";
}

const char* on_off(bool on) { return on ? "on" : "off"; }

}  // namespace

// Works on a Settings of its own that starts from the defaults and is handed out only when every
// line was understood, so a caller never sees half a file applied.
std::optional<Settings> parse_settings(std::string_view text, std::string* why) {
  Settings settings;
  int line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline. Without this test npos + 1 would wrap to 0, substr would
    // give the same text again and the loop would never end.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    // The comment is cut before the line is split, so a '#' ends the value wherever it stands,
    // with or without a blank before it.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (const std::optional<std::string> cause = apply_line(line, settings)) {
      if (why) *why = "line " + std::to_string(line_number) + ": " + *cause;
      return std::nullopt;
    }
  }
  return settings;
}

std::string format_settings(const Settings& settings) {
  std::ostringstream out;
  out << "# Pennuzzo Assistant's settings, written by the program.\n";
  // An unset position gets no line, and neither does an empty publish below: apply_line refuses
  // both keys without a value, and one such line would make the whole file damaged.
  if (settings.position) out << "position = " << settings.position->x << ", " << settings.position->y << "\n";
  out << "sound = " << on_off(settings.sound) << "\n";
  out << "above = " << on_off(settings.above) << "\n";
  out << "all_workspaces = " << on_off(settings.all_workspaces) << "\n";
  out << "skip_taskbar = " << on_off(settings.skip_taskbar) << "\n";
  for (const std::string& path : settings.calendars) out << "calendar = " << path << "\n";
  if (!settings.publish.empty()) out << "publish = " << settings.publish << "\n";
  return out.str();
}

std::string expand_home(const std::string& path, const std::string& home) {
  if (path.rfind("~/", 0) != 0 || home.empty()) return path;
  // Only the '~' is dropped and its slash kept: "~/cal" with home "/home/u" becomes "/home/u/cal".
  // A form such as "~name/cal" is returned as it stands.
  return home + path.substr(1);
}

std::string settings_file_path(const char* xdg_config_home, const char* home) {
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is passed over as if unset, and HOME decides.
  if (xdg_config_home && xdg_config_home[0] == '/') base = xdg_config_home;
  else if (home && home[0]) base = std::filesystem::path(home) / ".config";
  else return "";
  return (base / "pennuzzo" / "settings").string();
}

namespace {

// The file's text, or why it cannot be had (a FIFO or a device would block the start, a
// folder cannot be read, a large file is no settings file).
std::optional<std::string> settings_text(const std::string& path, std::string* why) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return std::string();  // never written yet
  // An empty text parses to the defaults, so a first run is not reported as an error.
  if (!std::filesystem::is_regular_file(status)) {
    *why = "not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot open the file";
    return std::nullopt;
  }
  // One byte more than the limit is asked for: a file of exactly 65536 bytes passes, while a
  // longer one fills the extra byte and is refused without being read whole.
  std::string text(kLargestFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Reaching the end early sets eofbit and failbit on any file of ordinary size, so only bad() is
  // taken as a read error.
  if (in.bad()) *why = "cannot read the file";
  else if (text.size() > kLargestFile) *why = "larger than " + std::to_string(kLargestFile) + " bytes";
  else return text;
  return std::nullopt;
}

std::string key_of_line(std::string_view line) {
  // A setting that is commented out, as in "# sound = on", yields an empty key and is therefore
  // never picked for rewriting.
  line = line.substr(0, line.find('#'));
  const auto equals = line.find('=');
  return equals == std::string_view::npos ? std::string() : std::string(trimmed(line.substr(0, equals)));
}

// The line with its value replaced, what follows the value (a comment) as it was.
std::string with_value(std::string_view line, const std::string& value) {
  // The line must hold an '=' ahead of any '#'. The caller ensures it by passing only lines in
  // which key_of_line found the key.
  const auto equals = line.find('=');
  const auto hash = line.find('#', equals);
  std::string_view rest;
  if (hash != std::string_view::npos) {
    // Walks back over the blanks before the '#', so they stay with the comment: "sound = on  # x"
    // set to off becomes "sound = off  # x".
    std::size_t spaces = hash;
    while (spaces > equals + 1 && (line[spaces - 1] == ' ' || line[spaces - 1] == '\t')) --spaces;
    rest = line.substr(spaces == equals + 1 ? hash : spaces);
  }
  // split_lines leaves a '\r' at the end of the line. With a comment it is already part of `rest`;
  // without one it went with the old value and is put back here.
  const std::string_view end = !line.empty() && line.back() == '\r' && rest.empty() ? "\r" : "";
  return std::string(line.substr(0, equals + 1)) + " " + value + std::string(rest) + std::string(end);
}

struct SettingLine {
  const char* key;
  std::string before, after;  // the values as written; empty: unset
};

// Values are compared in their written form. Calendar lines are not in this table, so a rewrite
// passes them through untouched.
std::vector<SettingLine> setting_lines(const Settings& before, const Settings& after) {
  const auto position = [](const Settings& s) {
    return s.position ? std::to_string(s.position->x) + ", " + std::to_string(s.position->y) : std::string();
  };
  return {{"position", position(before), position(after)},
          {"sound", on_off(before.sound), on_off(after.sound)},
          {"above", on_off(before.above), on_off(after.above)},
          {"all_workspaces", on_off(before.all_workspaces), on_off(after.all_workspaces)},
          {"skip_taskbar", on_off(before.skip_taskbar), on_off(after.skip_taskbar)},
          {"publish", before.publish, after.publish}};
}

// A final newline makes no extra empty line: "a\nb\n" and "a\nb" both give two lines, and
// updated_settings_text ends each with a newline again.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

SettingsFileText read_settings_file(const std::string& path, bool quiet) {
  SettingsFileText file;
  if (path.empty()) return file;
  std::string why;
  std::optional<std::string> text = settings_text(path, &why);
  if (text) {
    file.text = std::move(*text);
    if (const std::optional<Settings> settings = parse_settings(file.text, &why)) return {*settings, file.text, true};
  }
  // Tells whether the text was had, not whether it parsed. A damaged file thus keeps readable true
  // and its text beside default settings, so update_settings_file can still change a line in it.
  // Moving the string out above leaves the optional engaged.
  file.readable = text.has_value();
  if (!quiet)
    std::fprintf(stderr, "pennuzzo: %s: %s; using the default settings%s\n", path.c_str(), why.c_str(),
                 file.readable ? "" : ", and the file is never written");
  return file;
}

Settings load_settings_file(const std::string& path) { return read_settings_file(path).settings; }

std::string updated_settings_text(std::string_view text, const Settings& before, const Settings& after) {
  std::vector<std::string> lines = split_lines(text);
  for (const SettingLine& setting : setting_lines(before, after)) {
    if (setting.before == setting.after || setting.after.empty()) continue;
    // The last line with the key is the one parse_settings obeys, so changing an earlier duplicate
    // would have no effect. The pointer is looked up anew for each setting because push_back below
    // may move the lines.
    std::string* last = nullptr;
    for (std::string& line : lines)
      if (key_of_line(line) == setting.key) last = &line;
    if (last) *last = with_value(*last, setting.after);
    else lines.push_back(std::string(setting.key) + " = " + setting.after);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

bool update_settings_file(const std::string& path, const Settings& before, const Settings& after, std::string* why) {
  if (path.empty()) return save_settings_file(path, after, why);
  // Read afresh, so edits made to the file since start-up survive: only settings that differ
  // between `before` and `after` are touched.
  const SettingsFileText file = read_settings_file(path, true);
  if (!file.readable) {
    if (why) *why = path + " could not be read, so it is left as it is";
    return false;
  }
  std::error_code error;
  // With no lines to preserve, the whole of `after` is written instead of the changed settings
  // alone.
  if (!std::filesystem::exists(path, error) || file.text.empty()) return save_settings_file(path, after, why);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string text = updated_settings_text(file.text, before, after);
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0600,
                               why);
}

bool save_settings_file(const std::string& path, const Settings& settings, std::string* why) {
  if (path.empty()) {
    if (why) *why = "no folder for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  std::error_code error;
  // The error is not looked at here; success or failure is what the write below reports.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string text = format_settings(settings);
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0600,
                               why);
}
