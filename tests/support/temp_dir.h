// A fresh temporary folder that becomes the working directory for the life of the object.
#pragma once

#include <filesystem>
#include <string>

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// Links (or copies) every runtime file of build/assets into `dir`.
void link_assets_into(const std::filesystem::path& dir);
