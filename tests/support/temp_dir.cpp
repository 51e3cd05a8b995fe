// Temporary working folders for tests that read or write files.
#include "support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>

ScopedTempDir::ScopedTempDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pennuzzo-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void link_assets_into(const std::filesystem::path& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(PENNUZZO_ASSET_DIR)) {
    if (!entry.is_regular_file() && !entry.is_directory()) continue;  // 2x/: the larger pictures
    // A calendar or its lock left in the runtime folder (by `make run` or `make bench`) is no
    // runtime file.
    const std::string name = entry.path().filename().string();
    if (name.rfind("database.bin", 0) == 0 || name.rfind("pennuzzo.lock", 0) == 0) continue;
    std::filesystem::create_symlink(entry.path(), dir / entry.path().filename());
  }
}
