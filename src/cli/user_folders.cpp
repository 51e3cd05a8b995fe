// The user's folders as the owl and the terminal commands both find them.
#include "cli/user_folders.h"

#include <cstdio>
#include <filesystem>

#include "calendar/event_store.h"
#include "platform/program_settings.h"
#include "platform/runtime_files.h"
#include "platform/single_instance.h"

namespace {

constexpr const char* kLockFile = "pennuzzo.lock";
constexpr const char* kInboxFolder = "pennuzzo-inbox";

}  // namespace

void find_user_folders() {
  load_program_settings();
  const RuntimeFolders folders = locate_runtime_folders(runtime_lookup_of_process());
  use_runtime_folders(folders);
  if (!folders.found)
    std::fprintf(stderr,
                 "pennuzzo: no folder holds the runtime files (set PENNUZZO_ASSETS); using the working directory\n");
  if (!folders.data.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folders.data, error);
  }
}

std::string calendar_lock_path() { return instance_lock_path(database_file(), kLockFile); }

std::string inbox_folder_path() { return instance_lock_path(database_file(), kInboxFolder); }

std::vector<std::string> other_calendar_paths(const std::vector<std::string>& extra) {
  std::vector<std::string> paths = program_settings().file.calendars;
  paths.insert(paths.end(), extra.begin(), extra.end());
  const std::string& home = program_settings().home;
  for (std::string& path : paths)
    if (path.rfind("~/", 0) == 0 && !home.empty()) path = home + path.substr(1);
  return paths;
}
