// Locating the runtime files and the calendar from the settings, the working directory and
// the executable's own path.
#include "platform/runtime_files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/program_settings.h"

namespace {

RuntimeFolders current;
bool large_pictures = false;

std::string as_folder(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().string();
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

bool regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string user_data_folder(const RuntimeLookup& lookup) {
  std::filesystem::path base;
  if (!lookup.xdg_data_home.empty() && lookup.xdg_data_home[0] == '/') base = lookup.xdg_data_home;
  else if (!lookup.home.empty()) base = std::filesystem::path(lookup.home) / ".local/share";
  else return "";  // nowhere better: the working directory
  return as_folder(base / "pennuzzo");
}

}  // namespace

bool folder_holds_runtime_files(const std::string& folder) {
  const std::filesystem::path base = folder.empty() ? "." : folder;
  // Any of them will do: a folder missing one file is still the folder meant, and the loader
  // of that file says what is missing.
  for (const char* name : {"stand_01", "background", "font", "notify.wav", "sleep.vfx"})
    if (regular_file(base / name)) return true;
  return false;
}

RuntimeFolders locate_runtime_folders(const RuntimeLookup& lookup) {
  RuntimeFolders folders;
  if (lookup.assets_override.empty() && folder_holds_runtime_files(lookup.working_dir)) {
    folders.found = true;  // both in the working directory, as `make run` and the tests use it
    return folders;
  }
  folders.data = user_data_folder(lookup);
  std::vector<std::filesystem::path> candidates;
  if (!lookup.assets_override.empty()) candidates.emplace_back(lookup.assets_override);
  else if (!lookup.executable.empty()) {
    const std::filesystem::path bin = std::filesystem::path(lookup.executable).parent_path();
    candidates.push_back(bin.parent_path() / "share/pennuzzo/assets");
    candidates.push_back(bin / "assets");
  }
  for (const std::filesystem::path& candidate : candidates) {
    if (folder_holds_runtime_files(candidate.string())) {
      folders.assets = as_folder(candidate);
      folders.found = true;
      break;
    }
  }
  // Given explicitly, the folder is used even when incomplete: each missing file says so itself.
  if (!folders.found && !lookup.assets_override.empty()) folders.assets = as_folder(lookup.assets_override);
  return folders;
}

RuntimeLookup runtime_lookup_of_process() {
  const ProgramSettings& settings = program_settings();
  RuntimeLookup lookup;
  lookup.assets_override = settings.assets;
  std::error_code error;
  lookup.working_dir = std::filesystem::current_path(error).string();
  lookup.executable = std::filesystem::read_symlink("/proc/self/exe", error).string();
  lookup.xdg_data_home = settings.xdg_data_home;
  lookup.home = settings.home;
  return lookup;
}

void use_runtime_folders(const RuntimeFolders& folders) { current = folders; }

std::string asset_path(const std::string& name) { return current.assets + name; }

void use_large_pictures(bool on) { large_pictures = on; }

std::string picture_path(const std::string& name) {
  if (large_pictures) {
    std::string large = current.assets + "2x/" + name;
    if (regular_file(large)) return large;
  }
  return asset_path(name);
}

std::string data_path(const std::string& name) { return current.data + name; }
