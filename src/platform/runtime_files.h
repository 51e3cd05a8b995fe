// Where the program's runtime files (pictures, sounds, effects) and the user's calendar live.
// Decided once at start-up; the loaders then open every runtime file through asset_path().
#pragma once

#include <string>

struct RuntimeFolders {
  std::string assets;  // folder of the runtime files, ending in '/'; empty = the working directory
  std::string data;    // folder of database.bin and its lock, ending in '/'; empty = the working directory
  bool found = false;  // false: no folder held the runtime files (the working directory is used)
};

// What the lookup reads from the process (the settings' folders, the working directory, the
// executable), gathered so the rule can be tested on its own.
struct RuntimeLookup {
  std::string assets_override;  // PENNUZZO_ASSETS, empty when unset
  std::string working_dir;
  std::string executable;     // the program's own path (/proc/self/exe)
  std::string xdg_data_home;  // empty when unset
  std::string home;
};

// The runtime files come from, in order: PENNUZZO_ASSETS, the working directory, the installed
// data folder <prefix>/share/pennuzzo/assets beside the executable's bin/, and the build tree
// (assets/ beside the executable). The calendar stays in the working directory when the
// runtime files are there, otherwise it lives in ${XDG_DATA_HOME:-~/.local/share}/pennuzzo/.
RuntimeFolders locate_runtime_folders(const RuntimeLookup& lookup);
RuntimeLookup runtime_lookup_of_process();

// A folder holds the runtime files when some of the principal ones (the owl, the background,
// the glyph atlas, the notification sound, an effect) are in it.
bool folder_holds_runtime_files(const std::string& folder);

// The folders in use (default: the working directory for both).
void use_runtime_folders(const RuntimeFolders& folders);
// The path a runtime file named `name` is opened by.
std::string asset_path(const std::string& name);
// Pictures at twice the size sit in the runtime folder's 2x/ and are used, when asked for,
// wherever one exists (a picture without one keeps its ordinary size).
void use_large_pictures(bool on);
std::string picture_path(const std::string& name);
// The path of a file of the user's data folder (database.bin, its lock).
std::string data_path(const std::string& name);
