// Publishing the owl's events as a vdir folder of its own .ics files.
#include "calendar/ics_publish.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "calendar/ics_export.h"
#include "platform/atomic_file.h"
#include "platform/program_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnPrefix = "pennuzzo-";
constexpr std::string_view kItemExtension = ".ics";
// A file of ours is a few KiB; anything larger is rewritten rather than read whole.
constexpr std::uintmax_t kLargestItemBytes = 1u << 20;

bool is_own_item(std::string_view file_name) {
  return file_name.size() > kOwnPrefix.size() + kItemExtension.size() && file_name.starts_with(kOwnPrefix) &&
         file_name.ends_with(kItemExtension);
}

// The text without its DTSTAMP lines: the moment of writing is no change of the event.
std::string without_stamp(const std::string& text) {
  std::string kept;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, 8, "DTSTAMP:") != 0 && text.compare(at, 8, "DTSTAMP;") != 0) kept.append(text, at, end - at);
    at = end;
  }
  return kept;
}

// Whether the file at `path` already says `text`, DTSTAMP aside.
bool holds_already(const fs::path& path, const std::string& text) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kLargestItemBytes || error) return false;
  std::ifstream in(path, std::ios::binary);
  const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !in.bad() && without_stamp(old) == without_stamp(text);
}

// The folder made when missing (private: it holds the user's plans). Why not, else empty.
std::string ready_folder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return "";
  if (fs::exists(fs::symlink_status(folder, error))) return "not a folder";
  if (!folder.parent_path().empty()) fs::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, error)) return "cannot create the folder";
  return "";
}

// The names of the files of ours in the folder.
std::vector<std::string> own_items(const fs::path& folder, std::string* why) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (is_own_item(name)) names.push_back(name);
  }
  if (error && why->empty()) *why = "cannot list the folder: " + error.message();
  return names;
}

struct Outcome {
  std::string first_failure;
  int failures = 0;
  void fail(const std::string& why) {
    if (failures++ == 0) first_failure = why;
  }
};

}  // namespace

bool publish_events(const std::string& folder_name, std::span<const Event> events, std::time_t now) {
  const fs::path folder(folder_name);
  Outcome outcome;
  if (const std::string why = ready_folder(folder); !why.empty()) {
    std::fprintf(stderr, "pennuzzo: calendar not published to %s: %s\n", folder_name.c_str(), why.c_str());
    return false;
  }
  const std::vector<std::string> uids = event_uids(events);
  std::set<std::string> current;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string text = export_event_ics(events[i], uids[i], now);
    if (text.empty()) continue;  // a damaged record no calendar can say
    const std::string name = uids[i] + std::string(kItemExtension);
    current.insert(name);
    const fs::path path = folder / name;
    if (holds_already(path, text)) continue;
    std::string why;
    if (!write_file_atomically(path.string(), {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0600,
                               &why))
      outcome.fail(name + ": " + why);
  }
  std::string why;
  for (const std::string& name : own_items(folder, &why)) {
    std::error_code error;
    if (!current.count(name) && !fs::is_directory(fs::symlink_status(folder / name, error)) &&
        !fs::remove(folder / name, error) && error)
      outcome.fail(name + ": cannot remove it: " + error.message());
  }
  if (!why.empty()) outcome.fail(why);
  if (outcome.failures == 0) return true;
  const std::string more = outcome.failures > 1 ? " (and " + std::to_string(outcome.failures - 1) + " more)" : "";
  std::fprintf(stderr, "pennuzzo: calendar not wholly published to %s: %s%s\n", folder_name.c_str(),
               outcome.first_failure.c_str(), more.c_str());
  return false;
}

std::string publish_folder_setting() {
  const ProgramSettings& settings = program_settings();
  return expand_home(settings.file.publish, settings.home);
}
