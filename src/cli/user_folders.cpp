// The user's folders as the owl and the terminal commands both find them.
#include "cli/user_folders.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "calendar/event_store.h"
#include "calendar/ics_publish.h"
#include "platform/program_settings.h"
#include "platform/runtime_files.h"
#include "platform/single_instance.h"

namespace {

// find_user_folders loads the settings, then locates the runtime folders and puts them to use; it
// must run before the other functions, which rely on the settings or on database_file(). The lock
// and the inbox are both derived from that one path, so processes that use the same database meet
// at the same places.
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
    // The error_code form does not throw, and a folder that already exists is no error.
    std::error_code error;
    std::filesystem::create_directories(folders.data, error);
  }
}

std::string calendar_lock_path() { return instance_lock_path(database_file(), kLockFile); }

std::string inbox_folder_path() { return instance_lock_path(database_file(), kInboxFolder); }

namespace {

// Whether two paths name one folder or file (links followed); a path not there names nothing.
bool same_place(const std::string& a, const std::string& b) {
  // equivalent compares the files themselves and not their spelling, so a link to the folder
  // matches. A missing path sets the error and gives false, which keeps that calendar in the list.
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

std::vector<std::string> other_calendar_paths(const std::vector<std::string>& extra) {
  std::vector<std::string> named = program_settings().file.calendars;
  named.insert(named.end(), extra.begin(), extra.end());
  const std::string publish = publish_folder_setting();
  std::vector<std::string> paths;
  for (const std::string& path : named) {
    std::string expanded = expand_home(path, program_settings().home);
    // The comparison needs the expanded path, while the message shows the path as the user wrote
    // it.
    if (!publish.empty() && same_place(expanded, publish)) {
      std::fprintf(stderr, "pennuzzo: calendar \"%s\" is the folder the owl publishes its own events to; not read\n",
                   path.c_str());
      continue;
    }
    paths.push_back(std::move(expanded));
  }
  return paths;
}
